// Section points of objects made of the program's own effects: adding points, splitting, joining the two
// halves again, removing a point and changing the length keep every number item of every effect in step
// with the points, and the values at a cut are the values the movement had there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/BuiltinEffectsSupport.h"
#include "edit/LayerObjectManager.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "system/Utf8.h"

namespace {

using Edit::Object;
using EditTest::pointsOf;
using Effect::EffectItemNumber;

class ObjectSectionsBuiltin : public EditTest::BuiltinFixture {
protected:
    // Every number item of every effect of the object, in list order.
    static std::vector<EffectItemNumber*> numberItems(const Object& object) {
        std::vector<EffectItemNumber*> items;
        for (const auto& effect : object.effects)
            for (Effect::EffectItem* item : effect->items)
                if (EffectItemNumber::isNumberType(item->type))
                    if (auto* number = dynamic_cast<EffectItemNumber*>(item)) items.push_back(number);
        return items;
    }
    static std::string nameOf(const EffectItemNumber& item) { return System::wideToUtf8(item.name); }
};

// Points at 30 and 60 of 0..99, every item moving through 1, 30, 60, 99 (from point 1 on, its value is the
// frame), every third one with the time-controlled linear mode. Split at 50, joined again, a point removed,
// shortened:
//
//   |0---30---60---99|  ->  |0---30--49| |50-60---99|  ->  |0---30--50---99|
TEST_F(ObjectSectionsBuiltin, PointsAndCutValuesFollowEveryItemOfTheProgramsEffects) {
    for (const wchar_t* kind : {L"図形", L"テキスト", L"音声ファイル"}) {
        SCOPED_TRACE(System::wideToUtf8(kind));
        Edit::Scene& scene = services->scene();
        const std::shared_ptr<Object> object = scene.createObject(kind, 1, 0, 99);
        scene.updateLayerLanes();
        std::size_t index = 0;
        for (EffectItemNumber* item : numberItems(*object))
            EditTest::setPoints(*item, index++ % 3 == 2 ? L"直線移動(時間制御)" : L"直線移動", {1, 99});
        ASSERT_GT(index, 3u);
        object->insertSection(30, nullptr);
        object->insertSection(60, nullptr);
        for (EffectItemNumber* item : numberItems(*object)) {
            ASSERT_EQ(item->values().size(), 4u) << nameOf(*item);
            item->setValue(30, 1);
            item->setValue(60, 2);
        }

        Object left, right;
        ASSERT_TRUE(object->split(50, left, right, scene));
        EXPECT_EQ(left.sections, (std::vector<std::int32_t>{30}));
        EXPECT_EQ(right.sections, (std::vector<std::int32_t>{10}));
        const std::vector<EffectItemNumber*> leftItems = numberItems(left);
        const std::vector<EffectItemNumber*> rightItems = numberItems(right);
        ASSERT_EQ(leftItems.size(), index);
        ASSERT_EQ(rightItems.size(), index);
        for (std::size_t i = 0; i < index; ++i) {
            SCOPED_TRACE(nameOf(*leftItems[i]));
            // A playback speed keeps the speed of the section that was cut; every other item the value its
            // movement had at the last frame of the left and the first frame of the right.
            const bool speed = leftItems[i]->type == EffectItemNumber::kTypePlaybackSpeed;
            EXPECT_EQ(pointsOf(*leftItems[i]), (std::vector<double>{1, 30, speed ? 30.0 : 49.0}));
            EXPECT_EQ(pointsOf(*rightItems[i]), (std::vector<double>{speed ? 30.0 : 50.0, 60, 99}));
        }

        left.layer = right.layer = 1;
        ASSERT_TRUE(Object::mergeInto(right, left));
        EXPECT_EQ(left.end, 99);
        EXPECT_EQ(left.sections, (std::vector<std::int32_t>{30, 50}));
        for (EffectItemNumber* item : numberItems(left)) {
            const bool speed = item->type == EffectItemNumber::kTypePlaybackSpeed;
            EXPECT_EQ(pointsOf(*item), (std::vector<double>{1, 30, speed ? 30.0 : 49.0, 99})) << nameOf(*item);
        }

        left.removeSection(2);
        for (EffectItemNumber* item : numberItems(left))
            EXPECT_EQ(pointsOf(*item), (std::vector<double>{1, 30, 99})) << nameOf(*item);

        // A shorter object keeps its values; the points keep their places relative to the length.
        scene.setObjectLength(*object, 50);
        EXPECT_EQ(object->end, 49);
        EXPECT_EQ(object->sections, (std::vector<std::int32_t>{14, 29}));
        for (EffectItemNumber* item : numberItems(*object))
            EXPECT_EQ(pointsOf(*item), (std::vector<double>{1, 30, 60, 99})) << nameOf(*item);
        scene.detachObject(*object);
        scene.updateLayerLanes();
    }
}

}  // namespace
