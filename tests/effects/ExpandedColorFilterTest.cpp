// 拡張色設定: the colour lookup over object effect lists (which colour item follows which 拡張色設定, gaps,
// an input whose output is missing, the switch off), and the image passing through; an input with its output
// behind it is drawn through the render service (ExtendedColourRenderTest).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ScriptRegistryFixture.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectTestSupport.h"
#include "effect/MovementBase.h"
#include "effect/MovementDefine.h"
#include "effects/BokashiFilter.h"
#include "effects/ColorChangeFilter.h"
#include "effects/ExpandedColorFilter.h"
#include "effects/FigureLoad.h"
#include "effects/FilterFixture.h"
#include "effects/MonochromeFilter.h"
#include "system/Utf8.h"

namespace {

using Effect::ExpandedColorFilter;
using Bytes = std::array<std::uint8_t, 3>;

// Settings are built from plain numbers on the byte scale, so expanded(1, 2, 3) is expected back
// as the bytes {1, 2, 3}; no division by 255 happens on the way in.
std::shared_ptr<ExpandedColorFilter> expanded(double r, double g, double b) {
    auto made = FilterTest::instance<ExpandedColorFilter>();
    made->red.setValue(r, 0);
    made->green.setValue(g, 0);
    made->blue.setValue(b, 0);
    return made;
}

// The smallest state the lookup needs: a scene, an object on frames 0 to 9 holding the given
// effects in list order, and a section whose current object is that one. The scene is declared
// before the object because the object's initialiser calls it.
struct Chain {
    Edit::Scene scene{1, 0};
    std::shared_ptr<Edit::Object> object = scene.createEmptyObject(0, 0, 9);
    Render::RenderSection section;

    explicit Chain(std::vector<std::shared_ptr<Effect::EffectBase>> effects) {
        object->effects.assign(effects.begin(), effects.end());
        section.setCurrentObject(object);
        // The switch is set here by hand because no render runs in these tests; with it at 0 the
        // lookup returns the stored colour even when a setting follows the effect.
        section.extendedColor = 1;
    }
};

TEST(ExpandedColorFilterTest, ColourItemsFollowTheSettingsDirectlyBehindTheirEffect) {
    // The only effect here with two colour items. The first belongs to the setting directly behind
    // the effect, the second to the setting behind that one, so {change, (1,2,3), (4,5,6)} gives
    // 4, 5, 6 for the second.
    auto change = FilterTest::instance<Effect::ColorChangeFilter>();  // 変換前の色, 変換後の色
    change->before.setRgb(0x102030);
    change->after.setRgb(0x405060);
    auto mono = FilterTest::instance<Effect::MonochromeFilter>();
    mono->color.setRgb(0x0a0b0c);
    // Has no colour item and serves as the gap. It ends the run of settings: in {change, (1,2,3),
    // blur, (4,5,6)} the second slot behind change holds blur, so the later setting is not
    // reached.
    auto blur = FilterTest::instance<Effect::BokashiFilter>();
    // An input with a setting directly behind it and no output between them. The setting is not
    // taken, so 1, 2, 3 is expected and not 7, 8, 9.
    auto figure = FilterTest::instance<Effect::FigureLoad>();
    figure->color.setRgb(0x010203);

    struct Case {
        const char* name;
        std::vector<std::shared_ptr<Effect::EffectBase>> list;
        // Owner and item are plain pointers into the effects created above, whose shared pointers
        // must outlive the table. In the last case nothing else holds the effect, as it is not in
        // the list.
        const Effect::EffectBase* owner;
        const Effect::EffectItemColor* item;
        Bytes expected;
    };
    const std::vector<Case> cases = {
        {"the first colour follows the first setting",
         {change, expanded(1, 2, 3)},
         change.get(),
         &change->before,
         {1, 2, 3}},
        {"with one setting the second colour keeps its own",
         {change, expanded(1, 2, 3)},
         change.get(),
         &change->after,
         {0x40, 0x50, 0x60}},
        {"two settings drive both",
         {change, expanded(1, 2, 3), expanded(4, 5, 6)},
         change.get(),
         &change->after,
         {4, 5, 6}},
        {"a gap disconnects", {change, blur, expanded(1, 2, 3)}, change.get(), &change->before, {0x10, 0x20, 0x30}},
        {"a gap before the second disconnects it",
         {change, expanded(1, 2, 3), blur, expanded(4, 5, 6)},
         change.get(),
         &change->after,
         {0x40, 0x50, 0x60}},
        {"an effect without a colour item takes none",
         {blur, expanded(1, 2, 3), mono},
         mono.get(),
         &mono->color,
         {0x0a, 0x0b, 0x0c}},
        {"the output is not a setting", {figure, expanded(7, 8, 9)}, figure.get(), &figure->color, {1, 2, 3}},
        {"an effect outside the list keeps its own",
         {change, expanded(1, 2, 3)},
         mono.get(),
         &mono->color,
         {0x0a, 0x0b, 0x0c}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own scene and section, while the effects themselves are shared
        // between cases; the stored colours must therefore stay as set above.
        Chain chain(c.list);
        EXPECT_EQ(ExpandedColorFilter::lookupColorBytes(chain.section, *c.owner, *c.item), c.expected);
    }
}

TEST(ExpandedColorFilterTest, TheLookupNeedsTheSwitchAndDividesByTwoHundredFiftyFive) {
    auto mono = FilterTest::instance<Effect::MonochromeFilter>();
    mono->color.setRgb(0x0a0b0c);
    auto setting = expanded(255, 0, 128);
    Chain chain({mono, setting});
    // The float form gives each byte divided by 255, so 128 becomes about 0.502, and the fourth
    // component is 1.
    const std::array<float, 4> driven = ExpandedColorFilter::lookupColor(chain.section, *mono, mono->color);
    EXPECT_FLOAT_EQ(driven[0], 1.0f);
    EXPECT_FLOAT_EQ(driven[1], 0.0f);
    EXPECT_FLOAT_EQ(driven[2], 128 / 255.0f);
    EXPECT_FLOAT_EQ(driven[3], 1.0f);

    // The setting is still in the list, so only the switch can explain the return to 0x0a, 0x0b,
    // 0x0c.
    chain.section.extendedColor = 0;
    EXPECT_EQ(ExpandedColorFilter::lookupColorBytes(chain.section, *mono, mono->color), (Bytes{10, 11, 12}));
}

// The numbers move like any number item: read at the section's time, rounded to the nearest byte.
TEST(ExpandedColorFilterTest, TheColourFollowsTheSettingsMovementAtTheSectionsTime) {
    auto mono = FilterTest::instance<Effect::MonochromeFilter>();
    auto setting = expanded(0, 10, 20);
    // Red runs in a straight line from 0 to 255 across frames 0 to 9, reaching its end on the last
    // frame. Green and blue must stay at 10 and 20.
    EffectTest::setPoints(setting->red, EffectTest::mode(L"直線移動"), {0, 255});
    Chain chain({mono, setting});
    const struct {
        std::int32_t frame;
        double time;
        std::uint8_t red;
    } cases[] = {{0, 0, 0}, {4, 4.5, 128}, {6, 6, 170}, {9, 9, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        chain.section.frame = c.frame;
        chain.section.time = c.time;
        // The section's frame and time and its object time are set together for each row, so that
        // they describe the same moment.
        Render::RenderSection::setObjectTime(chain.section.sectionTime, *chain.object, c.frame, c.time);
        EXPECT_EQ(ExpandedColorFilter::lookupColorBytes(chain.section, *mono, mono->color), (Bytes{c.red, 10, 20}));
    }
}

// A track script may give R, G and B any number; read, each is held within 0..255 however far beyond the
// range it lies (one past the int32 range too), and one that is no number reads 0.
class ExpandedColorScriptedTest : public RegistryTest::ScriptRegistryFixture {};

TEST_F(ExpandedColorScriptedTest, ValuesBeyondTheRangeAreClampedWhenRead) {
    startScripts();
    // Each @ line names a script, and the table below looks it up by that name. The file has to be
    // written before build() for the names to be found.
    dir.write("script.tra2",
              "@上\nreturn 300\n@遥か上\nreturn 1e10\n@無限\nreturn math.huge\n@下\nreturn -7\n"
              "@遥か下\nreturn -1e10\n@数でない\nreturn 0/0\n");
    build();
    Edit::Scene scene(0, 0);
    auto object = scene.createEmptyObject(0, 0, 10);
    const struct {
        const wchar_t* script;
        std::uint8_t expected;
    } cases[] = {{L"上", 255}, {L"遥か上", 255}, {L"無限", 255}, {L"下", 0}, {L"遥か下", 0}, {L"数でない", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(System::wideToUtf8(c.script)));
        Effect::MovementBase* scripted = registry->findMovement(c.script).movement.get();
        // Stops the test before the pointer is dereferenced below if a script was not registered.
        ASSERT_TRUE(scripted);
        auto mono = FilterTest::instance<Effect::MonochromeFilter>();
        // None of the starting numbers is 0 or 255, so a script that did not take effect could not
        // pass for a clamped result.
        auto setting = expanded(10, 20, 30);
        // R, G and B are linked: the movement is the group's.
        setting->red.setMovement(*scripted, object->getObjectFrames());
        object->effects = {mono, setting};
        Render::RenderSection section;
        section.frame = 3;
        section.time = 3;
        section.setCurrentObject(object);
        section.extendedColor = 1;
        // Read from the setting itself first and then through the lookup, so both paths must hold
        // the value to the byte range. The 0/0 script needs its own rule, since a NaN fails every
        // ordered comparison and plain limits would let it through.
        EXPECT_EQ(setting->getColorBytes(section), (Bytes{c.expected, c.expected, c.expected}));
        EXPECT_EQ(ExpandedColorFilter::lookupColorBytes(section, *mono, mono->color),
                  (Bytes{c.expected, c.expected, c.expected}));
    }
}

TEST(ExpandedColorFilterTest, TheImagePassesThroughUnchanged) {
    // The two pixels differ in colour and alpha, one opaque and one half transparent, so a tint
    // from the setting's 10, 20, 30 or a changed alpha would show.
    const FilterTest::Image source = ShaderTest::makeImage(2, 1, {{0.25f, 0.5f, 0.75f, 1}, {0.1f, 0.05f, 0.0f, 0.5f}});
    auto setting = expanded(10, 20, 30);
    EXPECT_TRUE(ShaderTest::imagesMatch(FilterTest::filter(*setting, source), source, ShaderTest::kHalfAbsolute));
}

}  // namespace
