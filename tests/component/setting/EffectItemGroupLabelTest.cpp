/*
 * Focuses a new text object so that the setting window holds its rows, then walks every block's
 * item controls and compares the font of each group label with the control font, textFormats[0].
 */
#include <gtest/gtest.h>

#include "SettingProgramFixture.h"
#include "component/setting/EffectItemTextControls.h"
#include "component/setting/EffectSetting.h"
#include "component/setting/SettingComponent.h"
#include "media/resource/ResourceService.h"

namespace {

using SettingTest::SettingProgram;

// The fold-group rows of the object setting window name their group in the small text format: the
// control font's family at 0.8 times its size.
TEST_F(SettingProgram, GroupLabelsAreSetInTheSmallFormat) {
    run([&] {
        const auto text = createObject(L"テキスト", 0);
        // The focus has to be set before the rows are walked, because the labels come from the
        // focused object's effects.
        edit->setFocusObject(text);
        Component::SettingComponent* window = System::Singleton<Component::SettingComponent>::instance();
        ASSERT_NE(window, nullptr);
        const auto control = Resource::ResourceService::instance()->textFormats[0].get();
        std::size_t labels = 0;
        for (const auto& block : window->blocks) {
            for (const auto& row : block->itemControls) {
                const auto* label = dynamic_cast<const Component::EffectItemGroupLabelControl*>(row.get());
                if (!label) continue;
                // Counted before the checks, so a failure message gives the label's position
                // starting from 1.
                ++labels;
                ASSERT_TRUE(label->label.textFormat);
                EXPECT_FLOAT_EQ(label->label.textFormat->fontSize(), control->fontSize() * 0.8f) << labels;
                EXPECT_EQ(label->label.textFormat->familyName(), control->familyName()) << labels;
            }
        }
        // Without this minimum the test would pass with no labels found, since the loop would then
        // compare nothing.
        EXPECT_GE(labels, 2u) << "the text and its standard drawing each head their items";
    });
}

}  // namespace
