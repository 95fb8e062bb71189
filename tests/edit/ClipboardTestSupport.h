#pragma once
// A fixture for the clipboard, split and trim commands: the edit services on a root scene, objects made
// with a linearly moving X, selection and frame range setters, short views of what a layer or the
// clipboard holds, and the check that undo and redo give back the exact scenes before and after.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "EditTestSupport.h"
#include "edit/Group.h"
#include "edit/commands/EditCommand.h"
#include "edit/commands/ObjectList.h"
#include "system/EventInstance.h"

namespace ClipboardTest {

using ObjectPtr = std::shared_ptr<Edit::Object>;
using Frames = std::vector<std::pair<std::int32_t, std::int32_t>>;

class Fixture : public ::testing::Test {
protected:
    Fixture() {
        auto& events = services.eventService();
        events.addListener(events.changeSelectFrameHandlers, &listener,
                           [this](int start, int end) { frameRangeCalls.emplace_back(start, end); });
        events.addListener(events.changeFocusObjectHandlers, &listener,
                           [this](std::shared_ptr<Edit::Object>&) { ++focusEvents; });
        events.addListener(events.changeFrameHandlers, &listener, [this](int frame) { cursorEvents.push_back(frame); });
    }

    Edit::EditService& edit() { return services.edit(); }
    Edit::Scene& scene() { return services.scene(); }
    Edit::ObjectList& clipboard() { return edit().objectClipboard; }

    // An object of the figure input on the layer; its X runs linearly from `from` at the start to `to` at the
    // end (or through `values`, one per point, when points are given).
    ObjectPtr add(std::int32_t layer, std::int32_t start, std::int32_t end, std::vector<std::int32_t> points = {},
                  std::vector<double> values = {}) {
        ObjectPtr object = scene().createObject(L"図形", layer, start, end);
        for (std::int32_t p : points) object->sections.push_back(p - start);
        if (values.empty()) {
            values = {static_cast<double>(start), static_cast<double>(end)};
            values.insert(values.begin() + 1, points.begin(), points.end());
        }
        EditTest::setPoints(x(object), L"直線移動", values);
        scene().updateLayerLanes();
        return object;
    }
    static Effect::EffectItemNumber& x(const ObjectPtr& object) { return *EditTest::as(object->effects[0]).x; }

    // The object's X starts at `first` and ends at `last`.
    static void expectValues(const ObjectPtr& object, double first, double last) {
        const std::vector<double> values = EditTest::pointsOf(x(object));
        ASSERT_FALSE(values.empty());
        EXPECT_NEAR(values.front(), first, 0.1) << object->start << ".." << object->end;
        EXPECT_NEAR(values.back(), last, 0.1) << object->start << ".." << object->end;
    }

    void select(const std::vector<ObjectPtr>& objects) {
        for (const ObjectPtr& object : objects) scene().selection.add(object, scene());
    }
    void setRange(std::int32_t first, std::int32_t last) {
        scene().selectFrameStart = first;
        scene().selectFrameEnd = last;
    }
    static std::shared_ptr<Edit::Group> group(const std::vector<ObjectPtr>& objects) {
        auto shared = std::make_shared<Edit::Group>();
        for (const ObjectPtr& object : objects) object->joinGroup(shared);
        return shared;
    }

    // The frames of the objects of a layer, in lane order.
    Frames framesOf(std::int32_t layer) {
        Frames frames;
        for (const ObjectPtr& object : scene().getLayerLane(layer).objects)
            frames.emplace_back(object->start, object->end);
        return frames;
    }
    ObjectPtr at(std::int32_t layer, std::size_t index) { return scene().getLayerLane(layer).objects.at(index); }
    Frames clipboardFrames() {
        Frames frames;
        for (const ObjectPtr& object : clipboard().objects) frames.emplace_back(object->start, object->end);
        return frames;
    }

    std::string snapshot() { return EditTest::serialize(scene()); }
    // The command's step undoes to `before` and redoes to `after`.
    void expectUndoRedo(const std::string& before, const std::string& after) {
        ASSERT_TRUE(services.undo().canUndo());
        services.undo().undo();
        EXPECT_EQ(snapshot(), before) << "after undo";
        services.undo().redo();
        EXPECT_EQ(snapshot(), after) << "after redo";
    }

    EditTest::TestRegistry registry;
    EditTest::Services services;
    struct Listener : Event::EventInstance {
    } listener;
    std::vector<std::pair<int, int>> frameRangeCalls;
    std::vector<int> cursorEvents;
    int focusEvents = 0;
};

}  // namespace ClipboardTest
