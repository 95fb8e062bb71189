// The object setting window's section arithmetic, its bottom margin and the gauge's mapping and times, over
// objects built in code.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "component/setting/EffectSetting.h"
#include "component/setting/SettingComponent.h"
#include "component/setting/SettingHeaderGaugeControl.h"
#include "edit/Object.h"
#include "system/Singleton.h"
#include "system/TextUtil.h"

namespace {

using Component::SettingComponent;

TEST(SettingSectionTest, TheCurrentIndexIsTheSectionOrItsNearestPointByMode) {
    // Frames 0..99 with midpoints at 40 and 60: sections [0,40), [40,60), [60,99].
    Edit::Object object(nullptr);
    object.start = 0;
    object.end = 99;
    object.sections = {40, 60};
    struct Case {
        std::int32_t frame, mode, current, nearest;
    };
    const Case cases[] = {
        {10, 0, 0, 0}, {10, 1, 0, 0}, {10, 2, 0, 0},  // first half of the first section
        {20, 0, 0, 0}, {20, 2, 0, 0},                 // its middle: the earlier point wins
        {21, 0, 1, 1}, {21, 1, 1, 1}, {21, 2, 0, 1},  // its second half
        {50, 0, 1, 1}, {51, 0, 2, 2}, {51, 2, 1, 2},  // the middle section
        {99, 0, 3, 3}, {99, 1, 3, 3}, {99, 2, 2, 3},  // the end point
    };
    for (const Case& c : cases) {
        const SettingComponent::SectionState state = SettingComponent::computeSection(object, c.frame, c.mode);
        EXPECT_EQ(state.sectionCount, 3);
        EXPECT_EQ(state.currentIndex, c.current) << "frame " << c.frame << " mode " << c.mode;
        EXPECT_EQ(state.nearestPoint, c.nearest) << "frame " << c.frame << " mode " << c.mode;
    }
}

TEST(SettingSectionTest, AnObjectWithoutMidpointsHasOneSection) {
    Edit::Object object(nullptr);
    object.start = 10;
    object.end = 29;
    EXPECT_EQ(SettingComponent::computeSection(object, 12, 0).currentIndex, 0);
    EXPECT_EQ(SettingComponent::computeSection(object, 25, 0).currentIndex, 1);
    EXPECT_EQ(SettingComponent::computeSection(object, 25, 2).currentIndex, 0);
    EXPECT_EQ(SettingComponent::computeSection(object, 25, 2).sectionCount, 1);
}

TEST(SettingSectionTest, TheBottomMarginIsAnEighthClampedToOneToFourRows) {
    const std::int32_t r = 24;
    EXPECT_EQ(SettingComponent::bottomMargin(100, r), r);       // h/8 below one row
    EXPECT_EQ(SettingComponent::bottomMargin(400, r), 50);      // between
    EXPECT_EQ(SettingComponent::bottomMargin(2000, r), 4 * r);  // above four rows
}

TEST(SettingSectionTest, PastedFiltersFitTheObjectsMedia) {
    struct Case {
        std::uint8_t e, o;
        bool fits;
    };
    const Case cases[] = {
        {1, 1, true},  {2, 1, false}, {3, 1, true}, {3, 2, true},  {0, 2, true},
        {5, 5, false}, {1, 3, true},  {2, 3, true}, {4, 3, false}, {1, 4, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Component::EffectSetting::pasteFits(c.e, c.o), c.fits) << int(c.e) << " onto " << int(c.o);
}

TEST(SettingSectionTest, RecreatingTheWindowBeforeItExistsNamesTheSingleton) {
    ASSERT_EQ(System::Singleton<SettingComponent>::instance(), nullptr);
    try {
        System::Singleton<SettingComponent>::recreateInstance("Component::SettingComponent");
        FAIL() << "no exception";
    } catch (const std::exception& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("singleton instance not created."), std::string::npos) << text;
        EXPECT_NE(text.find("System::Singleton<class Component::SettingComponent>::recreateInstance"),
                  std::string::npos)
            << text;
    }
}

TEST(SettingGaugeTest, FramesAndPixelsMapBothWaysAndTinyBarsMapToTheStart) {
    using Gauge = Control::SettingHeaderGaugeControl;
    // 100 frames from 40 on a bar 100 pixels wide, the bar 12 pixels in.
    EXPECT_EQ(Gauge::xOf(40, 40, 100, 100), 0);
    EXPECT_EQ(Gauge::xOf(139, 40, 100, 100), 99);
    EXPECT_EQ(Gauge::xOf(140, 40, 100, 100), -1);
    EXPECT_EQ(Gauge::xOf(39, 40, 100, 100), -1);
    EXPECT_EQ(Gauge::frameOf(12 + 50, 12, 40, 100, 100), 90);
    EXPECT_EQ(Gauge::frameOf(12, 12, 40, 100, 100), 40);
    EXPECT_EQ(Gauge::frameOf(12 + 99, 12, 40, 100, 100), 139);
    // A bar under 2 pixels or a one-frame object: every position is S, every frame x 0.
    EXPECT_EQ(Gauge::frameOf(80, 12, 40, 100, 1), 40);
    EXPECT_EQ(Gauge::frameOf(80, 12, 40, 1, 100), 40);
    EXPECT_EQ(Gauge::xOf(90, 40, 100, 1), 0);
    EXPECT_EQ(Gauge::xOf(40, 40, 1, 100), 0);
    // A pointer dragged far past the bar of a long object stays past that end of the frame range.
    constexpr std::int32_t kLong = 1'000'000'000;
    for (const auto& [px, beyondEnd] : std::vector<std::pair<int, bool>>{
             {12 + 5000, true}, {12 + 250, true}, {12 - 5000, false}, {12 - 250, false}}) {
        SCOPED_TRACE(px);
        const std::int32_t frame = Gauge::frameOf(px, 12, 40, kLong, 100);
        if (beyondEnd)
            EXPECT_GE(frame, 40 + kLong - 1);
        else
            EXPECT_LT(frame, 40);
    }
}

TEST(SettingGaugeTest, TimesAreExactHundredthsOfTheScenesRate) {
    using Gauge = Control::SettingHeaderGaugeControl;
    struct Case {
        std::int64_t frames;
        std::int32_t rate, scale;
        const wchar_t* text;
    };
    // 69 frames at 30 fps and 29 at 25 fps are exact hundredths that a product in doubles reads one
    // hundredth short; a cursor before the object reads negative; a rate or scale below one reads zero.
    for (const Case& c : std::vector<Case>{{69, 30, 1, L"00:02.30"},
                                           {29, 25, 1, L"00:01.16"},
                                           {50, 30, 1, L"00:01.66"},
                                           {-69, 30, 1, L"-00:02.30"},
                                           {30, 30000, 1001, L"00:01.00"},
                                           {108000, 30, 1, L"60:00.00"},
                                           {100, 0, 1, L"00:00.00"},
                                           {100, 30, -1, L"00:00.00"}}) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(Gauge::durationText(c.frames, c.rate, c.scale), c.text);
    }
    // The frame count and the scale at their widest still give a time, not an overflow.
    EXPECT_FALSE(Gauge::durationText(std::int64_t{1} << 40, 1, 2147483647).empty());
    // A point's tooltip takes both of its times exactly as well.
    EXPECT_EQ(Gauge::pointTooltip(69, 0, 30, 1), System::formatTimeCentiseconds(2.305) + L" ( 00:02.30 )");
    EXPECT_EQ(System::formatTimeCentiseconds(2.305), L"00:00:02.30");
}

}  // namespace
