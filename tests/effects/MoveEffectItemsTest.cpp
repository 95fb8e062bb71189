// The placement effects name their own position, zoom and rotation items: every instance made from a
// prototype points into its own item list (never into the prototype's), under the expected names, and
// only the full placement outputs answer as one.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/MoveEffect.h"
#include "effects/BasicOutput.h"
#include "effects/CameraControl.h"
#include "effects/GroupControl.h"
#include "effects/MovieOutput.h"
#include "effects/ParticleOutput.h"
#include "effects/VideoOutput.h"
#include "system/Utf8.h"

namespace {

// A null item becomes "(none)", so a table row can expect a missing item as an ordinary string, as
// the CameraControl row does for its zoom.
std::wstring nameOf(const Effect::EffectItemNumber* item) { return item ? item->name : L"(none)"; }

// Compares addresses, not names, so an item with the same name in another effect's list does not
// count as owned.
bool owns(const Effect::EffectBase& effect, const Effect::EffectItem* item) {
    return std::find(effect.items.begin(), effect.items.end(), item) != effect.items.end();
}

TEST(MoveEffectItems, EachPlacementEffectNamesItsOwnItems) {
    const struct {
        std::function<std::shared_ptr<Effect::EffectBase>()> make;
        std::vector<std::wstring> positions;
        std::wstring zoom;
        std::wstring rotation;
        // True only where asBasicOutput() must return non-null: the VideoOutput and MovieOutput
        // rows.
        bool fullOutput;
    } cases[] = {
        {[] { return std::make_shared<Effect::VideoOutput>(); }, {L"X", L"Y", L"Z"}, L"拡大率", L"Z軸回転", true},
        {[] { return std::make_shared<Effect::MovieOutput>(); }, {L"X", L"Y", L"Z"}, L"拡大率", L"Z軸回転", true},
        {[] { return std::make_shared<Effect::ParticleOutput>(); }, {L"X", L"Y", L"Z"}, L"拡大率", L"回転角", false},
        {[] { return std::make_shared<Effect::GroupControl>(); }, {L"X", L"Y", L"Z"}, L"拡大率", L"Z軸回転", false},
        {[] { return std::make_shared<Effect::CameraControl>(); }, {L"X", L"Y", L"Z"}, L"(none)", L"傾き", false},
    };
    for (const auto& c : cases) {
        // Stays alive for the whole pass, because the ownership checks below search its item list
        // as well as the instance's.
        const std::shared_ptr<Effect::EffectBase> prototype = c.make();
        SCOPED_TRACE(System::wideToUtf8(prototype->name));
        const std::shared_ptr<Effect::EffectBase> instance = prototype->newInstance();
        // A failed cast ends the whole test here, rows still to come included, since everything
        // below dereferences this pointer.
        auto* move = dynamic_cast<Effect::MoveEffect*>(instance.get());
        ASSERT_NE(move, nullptr);

        std::vector<std::wstring> positions;
        for (const Effect::EffectItemNumber* item : move->getPositionItems()) {
            positions.push_back(nameOf(item));
            EXPECT_TRUE(owns(*instance, item)) << System::wideToUtf8(item->name);
            // Catches an instance whose position pointers were carried over from the prototype:
            // the names would still match, but the addresses would be the prototype's.
            EXPECT_FALSE(owns(*prototype, item));
        }
        // Comparing whole vectors pins the count and the order too, so Y, X, Z would fail.
        EXPECT_EQ(positions, c.positions);
        ASSERT_NE(move->getPositionGroup(), nullptr);
        EXPECT_TRUE(owns(*instance, move->getPositionGroup()));
        EXPECT_EQ(nameOf(move->getZoomItem()), c.zoom);
        EXPECT_EQ(nameOf(move->getRotationItem()), c.rotation);
        // Null is skipped here because the name comparisons above have already settled whether it
        // was expected.
        for (const Effect::EffectItemNumber* item : {move->getZoomItem(), move->getRotationItem()})
            if (item) {
                EXPECT_TRUE(owns(*instance, item));
            }
        EXPECT_EQ(move->asBasicOutput() != nullptr, c.fullOutput);
        if (c.fullOutput) {
            // The upcast to EffectBase lets both sides be compared as the same pointer type,
            // proving that the output is this very instance.
            EXPECT_EQ(static_cast<Effect::EffectBase*>(move->asBasicOutput()), instance.get());
        }
    }
}

}  // namespace
