/*
 * Checks how a setting window target, an object with one of its effects and items, is found,
 * labelled, recorded for undo and tested for being live. The cases create objects in the fixture's
 * scene, pass them to the find functions and hand the resulting targets to the label functions.
 * Some targets are put together by hand to reach states the find functions do not return. Changes
 * to effects, names and translation tables are put back within the test that makes them.
 */
#include <gtest/gtest.h>

#include <string>

#include "SettingProgramFixture.h"
#include "component/setting/EffectItemTarget.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemText.h"
#include "effect/EffectService.h"
#include "effect/ItemName.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"

namespace {

using SettingTest::SettingProgram;
using TargetTest = SettingProgram;

// A found target converts to true and carries both the effect and the item. An object of another
// kind and a null object both give an empty target, so callers can test the result without
// checking the object first.
TEST_F(TargetTest, TheTextItemIsFoundByTheTextObjectsDefinitionNotByItsName) {
    run([&] {
        const auto text = createObject(L"テキスト", 0);
        const auto figure = createObject(L"図形", 1);
        const Component::EffectItemTarget found = Component::findTextItem(text);
        ASSERT_TRUE(found);
        EXPECT_EQ(found.effect, text->effects.front());
        EXPECT_EQ(found.item->type, Effect::EffectItemText::kType);
        EXPECT_FALSE(Component::findTextItem(figure));
        EXPECT_FALSE(Component::findTextItem(nullptr));
        // Only the first effect counts: a text item further down the list is no text object's.
        const std::shared_ptr<Effect::EffectBase> later = Effect::EffectService::instance()->createEffect(L"テキスト");
        ASSERT_NE(later, nullptr);
        // Index 1 leaves the figure's own effect at the front, so a search through the whole list
        // would wrongly find this text item.
        figure->effects.insert(figure->effects.begin() + 1, later);
        EXPECT_FALSE(Component::findTextItem(figure));
        figure->effects.erase(figure->effects.begin() + 1);

        // The same text under another pointer is another effect's name: not the text object.
        const std::wstring sameName = L"テキスト";
        const wchar_t* registered = text->effects.front()->name;
        text->effects.front()->name = sameName.c_str();
        EXPECT_FALSE(Component::findTextItem(text));
        // The registered pointer must go back before the lambda ends, because sameName owns the
        // characters and is destroyed there.
        text->effects.front()->name = registered;
    });
}

// A target stands for a whole linked group, yet its item still matters: the label starts at that
// member and wraps round the group.
TEST_F(TargetTest, TimeCurveTargetsListALinkedGroupOnceAndLabelItFromTheTargetMemberOn) {
    run([&] {
        const auto text = createObject(L"テキスト", 0);
        EXPECT_TRUE(Component::findTimeCurveTargets(text).empty());  // no time control yet
        auto& x = SettingProgram::item<Effect::EffectItemNumber>(*text, L"標準描画", L"X");
        auto& zoom = SettingProgram::item<Effect::EffectItemNumber>(*text, L"標準描画", L"拡大率");
        timeControl(*text, x);
        timeControl(*text, zoom);
        const std::vector<Component::EffectItemTarget> targets = Component::findTimeCurveTargets(text);
        // X, Y and Z are linked and count once, and 拡大率 adds one more, giving two.
        ASSERT_EQ(targets.size(), 2u);
        EXPECT_EQ(targets[0].item, &x);
        EXPECT_EQ(targets[1].item, &zoom);
        // The output effect is named after the object's first effect.
        EXPECT_EQ(Component::timeTargetLabel(targets[0]), L"テキスト [X,Y,Z]");
        EXPECT_EQ(Component::timeTargetLabel(targets[1]), L"テキスト [拡大率]");
        Component::EffectItemTarget throughY = targets[0];
        // Member 1 is Y, so the names run Y, Z and then back to X.
        throughY.item = x.group->members[1];
        EXPECT_EQ(Component::timeTargetLabel(throughY), L"テキスト [Y,Z,X]");
        x.group->linked = 0;
        EXPECT_EQ(Component::findTimeCurveTargets(text).size(), 4u);  // unlinked, Y and Z stand alone
        // The label reads the group's link state when it is called, so a target made while the
        // group was linked now names Y alone.
        EXPECT_EQ(Component::timeTargetLabel(throughY), L"テキスト [Y]");
    });
}

// Only the first separator cuts, so later ones stay in the name. A name without a separator is
// kept whole, and an empty prefix is dropped like any other.
TEST(TargetLabelTest, ItemNamesAreCutAfterTheFirstDoubleColon) {
    EXPECT_EQ(Effect::shortItemName(L"a::b::c"), L"b::c");
    EXPECT_EQ(Effect::shortItemName(L"plain"), L"plain");
    EXPECT_EQ(Effect::shortItemName(L"::x"), L"x");
}

TEST_F(TargetTest, ColourLabelsNameSeveralObjectsAndTheUndoRecordsEveryEffect) {
    run([&] {
        const auto a = createObject(L"テキスト", 0);
        const auto b = createObject(L"テキスト", 1);
        Component::ColorTarget target;
        target.object = a;
        target.effect = a->effects.front();
        target.item = target.effect->findItem(L"文字色");
        EXPECT_EQ(Component::colorTargetLabel(target), L"テキスト [文字色]");
        // One further effect is enough for the suffix. The list holds the other effects only, as
        // the target's own is in its effect field.
        target.sameItemEffects.push_back({b, b->effects.front()});
        EXPECT_EQ(Component::colorTargetLabel(target), L"テキスト [文字色] (複数)");
        // An item of the output effect is named after the object's first effect, not 標準描画.
        Component::ColorTarget output;
        output.object = a;
        output.effect = a->effects.back();
        // The label check below means something only if the last effect really is the output
        // effect.
        ASSERT_EQ(output.effect->kind, Effect::EffectBase::kOutput);
        output.item = &SettingProgram::item<Effect::EffectItemNumber>(*a, L"標準描画", L"X");
        EXPECT_EQ(Component::colorTargetLabel(output), L"テキスト [X]");

        // One group holding both effects' values: undo restores both colours.
        auto& colorA = target.item->to<Effect::EffectItemColor>();
        auto& colorB = b->effects.front()->findItem(L"文字色")->to<Effect::EffectItemColor>();
        // Taken just before the section opens, so the comparison below counts only the steps added
        // by the colour change.
        const std::size_t before = undoSteps();
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.openUndoGroup();
            // The undo data must be pushed before the colours are written, or undo would bring
            // back 1 and 2 instead of 255.
            Component::pushColorTargetUndo(target);
            colorA.red = 1;
            colorB.red = 2;
        }
        // The inner braces have ended the update section by now. Two effects changed but one step
        // was added, so a single undo call must restore both.
        EXPECT_EQ(undoSteps(), before + 1);
        System::Singleton<Undo::UndoService>::instance()->undo();
        EXPECT_EQ(colorA.red, 255);
        EXPECT_EQ(colorB.red, 255);
    });
}

// With a language loaded the effect name is translated in its own section, the item names in the section
// of the effect that holds them (the output effect for its X, Y and Z), and "複数" by the Message table.
TEST_F(TargetTest, LabelsTranslateTheEffectInItsOwnSectionAndTheItemsInTheirEffectsSection) {
    run([&] {
        const auto a = createObject(L"テキスト", 0);
        const auto b = createObject(L"テキスト", 1);
        auto& x = SettingProgram::item<Effect::EffectItemNumber>(*a, L"標準描画", L"X");
        timeControl(*a, x);
        const std::vector<Component::EffectItemTarget> targets = Component::findTimeCurveTargets(a);
        ASSERT_EQ(targets.size(), 1u);
        Component::ColorTarget colour;
        colour.object = a;
        colour.effect = a->effects.front();
        colour.item = colour.effect->findItem(L"文字色");
        colour.sameItemEffects.push_back({b, b->effects.front()});

        auto* translate = System::Singleton<Translate::TranslateService>::instance();
        ASSERT_NE(translate, nullptr);
        // The X entry is a trap: looking the item up in the section of the object's first effect
        // would put "wrong" in the time label.
        translate->sectionTables[L"テキスト"] = {{L"テキスト", L"Text"}, {L"文字色", L"Colour"}, {L"X", L"wrong"}};
        translate->sectionTables[L"標準描画"] = {{L"X", L"PosX"}, {L"Y", L"PosY"}, {L"Z", L"PosZ"}};
        translate->messageTable[L"複数"] = L"several";
        // The flag is global, so both labels are stored as strings while it is set. It is then
        // cleared and the added entries are erased before the comparisons, leaving later tests
        // untranslated.
        Translate::translationActive = true;
        const std::wstring timeLabel = Component::timeTargetLabel(targets[0]);
        const std::wstring colourLabel = Component::colorTargetLabel(colour);
        Translate::translationActive = false;
        translate->sectionTables.erase(L"テキスト");
        translate->sectionTables.erase(L"標準描画");
        translate->messageTable.erase(L"複数");
        EXPECT_EQ(timeLabel, L"Text [PosX,PosY,PosZ]");
        EXPECT_EQ(colourLabel, L"Text [Colour] (several)");
    });
}

// The same target is asked about twice and is not altered in between, so the changed answer comes
// from detaching the object.
TEST_F(TargetTest, ATargetIsLiveOnlyWhileItsObjectIsOnALayerWithTheEffect) {
    run([&] {
        const auto text = createObject(L"テキスト", 0);
        const Component::EffectItemTarget target = Component::findTextItem(text);
        EXPECT_TRUE(Component::isTargetLive(&scene(), target));
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.refreshLanes = 1;
            section.scene->detachObject(*text);
        }
        EXPECT_FALSE(Component::isTargetLive(&scene(), target));
    });
}

}  // namespace
