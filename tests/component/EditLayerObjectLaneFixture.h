#pragma once
// The program's own services (the rows of the real service table, in order) in a program folder of the
// test's, with the timeline panel docked in the real main window. Input goes as window messages through the
// main window's procedure and the real dispatcher; the edit, undo and event services are the program's.
// Objects are made in edit sections at the test's layers and frames; the view is set directly (zoom 10000:
// one pixel per frame, left frame 0, top layer 0), so lane x equals the frame.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Lifecycle.h"
#include "app/ServiceStack.h"
#include "app/ServiceTable.h"
#include "component/EditComponent.h"
#include "component/EditLayerObjectControl.h"
#include "component/TimelineOnly.h"
#include "edit/EditService.h"
#include "edit/Group.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoService.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "support/AppFolder.h"
#include "support/ProgramState.h"
#include "support/TempDir.h"
#include "system/ApplicationFlags.h"
#include "system/EventService.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"

namespace LaneTest {

namespace fs = std::filesystem;
namespace Ui = Platform::Ui;
using ObjectPtr = std::shared_ptr<Edit::Object>;
using Lane = Component::EditLayerObjectControl;

// The style sizes the lane's arithmetic is checked against.
inline constexpr int kRow = 30;           // LayerHeight
inline constexpr int kStrip = 4;          // LayerSectionSize
inline constexpr int kBarY = kStrip + 6;  // a y inside the bar of row 0

class LaneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Ui::ensureApplication());
        ::Test::resetProgramState();
        ::Test::makeProgramFolder(dir.path());
        // Every row with its start-up step, as the program starts them (the message loop is the test's).
        for (const App::ServiceRow& row : App::serviceTable()) {
            row.acquire(services);
            rows.push_back(row);
            if (row.started) row.started(idleLifecycle);
        }
        edit = System::Singleton<Edit::EditService>::instance();
        undo = System::Singleton<Undo::UndoService>::instance();
        events = System::Singleton<Event::EventService>::instance();
        dispatcher = Window::WindowMouseService::instance();
        windows = System::Singleton<Window::WindowService>::instance();
        ASSERT_TRUE(edit && undo && events && dispatcher && windows);
        dispatcher->tickCount = [this] { return now; };
        mainWindow = windows->mainWindow;
        // The program's own timeline, made by its row of the service table.
        component = System::Singleton<Component::EditComponent>::instance();
        ASSERT_NE(component, nullptr);
        TimelineTest::showOnlyTimeline();
        Ui::processPendingMessages();
        lane = component->getLane();
        ASSERT_NE(lane, nullptr);
        ASSERT_GT(lane->controlRect.width, 400);
        ASSERT_GT(lane->controlRect.height, 4 * kRow);
        setView(0, 0, 10000);
    }
    void TearDown() override {
        Ui::Testing::clearKeyState();
        Ui::releaseCapture();
        component = nullptr;
        for (const App::ServiceRow& row : rows)
            if (row.stopThreads) row.stopThreads();
        services.releaseAll();
        Ui::processPendingMessages();
        System::FileName::clearVariableList();
        Ui::Testing::reset();
    }

    Edit::Scene& scene() { return *edit->getCurrentScene(); }

    // The view the lane computes with; the panel's ranges follow.
    void setView(std::int32_t left, std::int32_t top, std::int32_t zoom) {
        scene().displayFrame = left;
        scene().displayLayer = top;
        scene().frameZoom = Edit::FrameZoom(zoom);
        scene().frameZoom.setLimit(&Edit::FrameZoom::clampZoom);
        component->refreshView();
    }

    ObjectPtr add(std::int32_t layer, std::int32_t start, std::int32_t end, std::vector<std::int32_t> sections = {}) {
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.refreshLanes = 1;
        ObjectPtr object = scene().createObject(L"図形", layer, start, end);
        object->sections = std::move(sections);
        section.close();
        component->refreshView();
        return object;
    }
    void group(const std::vector<ObjectPtr>& members) {
        auto shared = std::make_shared<Edit::Group>();
        for (const ObjectPtr& member : members) member->joinGroup(shared);
    }
    void lock(std::int32_t layer) { scene().findLayerLane(layer)->layer->lock = 1; }

    // Lane coordinates to the main window's client coordinates.
    int cx(int x) const { return lane->controlRect.left + x; }
    int cy(int y) const { return lane->controlRect.top + y; }
    void send(Ui::Message message, int x, int y, std::uintptr_t wParam = 0) {
        Ui::sendMessage(mainWindow, message, wParam, Ui::packPoint(cx(x), cy(y)));
    }
    // The pointer comes to rest at a lane point (the hover mark follows).
    void hover(int x, int y) { send(Ui::Message::MouseMove, x, y); }
    void press(int x, int y) {
        now += 1000;
        hover(x, y);
        send(Ui::Message::LButtonDown, x, y);
    }
    void dragTo(int x, int y) { send(Ui::Message::MouseMove, x, y, 1); }
    void release(int x, int y) { send(Ui::Message::LButtonUp, x, y); }
    void gesture(int x0, int y0, int x1, int y1) {
        press(x0, y0);
        dragTo(x0 + (x1 > x0 ? 10 : x1 < x0 ? -10 : 0), y0 + (y1 > y0 ? 10 : y1 < y0 ? -10 : 0));
        dragTo(x1, y1);
        release(x1, y1);
    }
    void click(int x, int y) {
        press(x, y);
        release(x, y);
    }
    void doubleClick(int x, int y) {
        click(x, y);
        now += 10;
        send(Ui::Message::LButtonDown, x, y);
        release(x, y);
    }
    void rightGesture(int x0, int y0, int x1, int y1) {
        now += 1000;
        hover(x0, y0);
        send(Ui::Message::RButtonDown, x0, y0);
        send(Ui::Message::MouseMove, x0 + (x1 > x0 ? 10 : -10), y0, 2);
        send(Ui::Message::MouseMove, x1, y1, 2);
        send(Ui::Message::RButtonUp, x1, y1);
    }
    void key(std::uint32_t virtualKey, bool down) { Ui::Testing::setKeyDown(virtualKey, down); }
    void keyPress(std::uint32_t virtualKey) {
        Ui::sendMessage(mainWindow, Ui::Message::KeyDown, virtualKey, 0);
        Ui::sendMessage(mainWindow, Ui::Message::KeyUp, virtualKey, 0);
    }
    // Control goes up: the dispatcher's watch fires.
    void releaseControl() {
        key(Ui::VirtualKey::Control, false);
        dispatcher->checkKeyRelease();
    }

    std::vector<std::uint64_t> selectedIds() {
        std::vector<std::uint64_t> ids;
        for (const ObjectPtr& object : scene().selection.objects) ids.push_back(object->id);
        return ids;
    }
    static std::vector<std::uint64_t> ids(const std::vector<ObjectPtr>& objects) {
        std::vector<std::uint64_t> result;
        for (const ObjectPtr& object : objects) result.push_back(object->id);
        return result;
    }

    ::Test::TempDir dir;
    App::ServiceStack services;
    std::vector<App::ServiceRow> rows;
    App::Lifecycle idleLifecycle{{}};  // an empty table: only handed to the rows' start-up steps
    Edit::EditService* edit = nullptr;
    Undo::UndoService* undo = nullptr;
    Event::EventService* events = nullptr;
    Window::WindowMouseService* dispatcher = nullptr;
    Window::WindowService* windows = nullptr;
    Ui::WindowHandle mainWindow = 0;
    Component::EditComponent* component = nullptr;
    Lane* lane = nullptr;
    std::uint64_t now = 1000000;
};

}  // namespace LaneTest
