// Effect texts follow the active language: effect names in the effect's own section, option names in
// their list's section, group member names in the effect's section; without a language, the texts as
// the code holds them.

#include <gtest/gtest.h>

#include <string>

#include "EffectTestSupport.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
#include "effect/MovementDefine.h"
#include "effect/Movements.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"

namespace {

TEST(EffectTranslation, NamesFollowTheActiveLanguage) {
    System::Singleton<Translate::TranslateService> service;
    Translate::TranslateService& translate = *System::Singleton<Translate::TranslateService>::instance();
    translate.sectionTables[L"色調補正"] = {{L"色調補正", L"Color correction"}, {L"明るさ", L"Brightness"}};
    translate.sectionTables[L"合成モード"] = {{L"加算", L"Add"}};
    translate.effectTable = {{L"通常", L"Normal"}, {L"コントラスト", L"Contrast"}};

    EffectTest::PlainEffect effect(L"色調補正");
    Effect::EffectItemNumber brightness(effect.items, L"Filter::明るさ", 100, 0, 200, 0.01);
    Effect::EffectItemNumber contrast(effect.items, L"コントラスト", 100, 0, 200, 0.01);
    Effect::EffectItemNumberGroup group(effect.items, L"Group", {&brightness, &contrast});
    auto withSection = Effect::EffectItemSelect::SharedList::create(L"合成モード");
    withSection->add(1, L"加算");
    withSection->add(2, L"減算");
    auto general = Effect::EffectItemSelect::SharedList::create(nullptr);
    general->add(0, L"通常");

    EXPECT_EQ(effect.getDisplayName(), L"色調補正") << "no language active yet";
    EXPECT_EQ(withSection->displayName(1), L"加算");

    Translate::translationActive = true;
    EXPECT_EQ(effect.getDisplayName(), L"Color correction");
    EXPECT_EQ(withSection->displayName(1), L"Add");
    EXPECT_EQ(withSection->displayName(2), L"減算") << "no translation: the text itself";
    EXPECT_EQ(general->displayName(0), L"Normal") << "a list without a section uses the effect table";
    EXPECT_EQ(group.getDisplayName(effect.name), L"[Brightness,Contrast]") << "scope cut, then translated";
    EXPECT_EQ(std::wstring(withSection->nameOf(1)), L"加算") << "files keep the names";
    // An effect name missing from its own section, or an effect without a section, comes from the
    // effect table; a name in neither stays as it is.
    translate.sectionTables[L"単色化"] = {{L"強さ", L"Strength"}};
    translate.effectTable[L"単色化"] = L"Monochrome";
    translate.effectTable[L"ぼかし"] = L"Blur";
    EXPECT_EQ(EffectTest::PlainEffect(L"単色化").getDisplayName(), L"Monochrome");
    EXPECT_EQ(EffectTest::PlainEffect(L"ぼかし").getDisplayName(), L"Blur");
    EXPECT_EQ(EffectTest::PlainEffect(L"発光").getDisplayName(), L"発光");
    Translate::translationActive = false;
}

// A movement mode's menu text is its name translated in the section of that name, else in the effect
// table; files and lookups keep the name.
TEST(EffectTranslation, MovementNamesFollowTheActiveLanguage) {
    System::Singleton<Translate::TranslateService> service;
    Translate::TranslateService& translate = *System::Singleton<Translate::TranslateService>::instance();
    translate.sectionTables[L"直線移動"] = {{L"直線移動", L"Linear"}};
    translate.sectionTables[L"瞬間移動"] = {{L"別の語", L"Other"}};
    translate.effectTable = {{L"瞬間移動", L"Jump"}, {L"直線移動", L"Straight"}};
    const auto& modes = Effect::Movements::builtin();
    const Effect::MovementDefine linear(modes[2], 2);
    const Effect::MovementDefine jump(modes[7], 7);
    const Effect::MovementDefine speed(modes[8], 8);

    EXPECT_EQ(linear.getDisplayName(), L"直線移動") << "no language active yet";
    Translate::translationActive = true;
    EXPECT_EQ(linear.getDisplayName(), L"Linear") << "its own section first";
    EXPECT_EQ(jump.getDisplayName(), L"Jump") << "a section without the name falls back to the effect table";
    EXPECT_EQ(speed.getDisplayName(), L"移動量指定") << "in neither: the name itself";
    EXPECT_EQ(std::wstring(linear.getName()), L"直線移動");
    EXPECT_EQ(linear.section, "Movement.直線移動");
    Translate::translationActive = false;
}

}  // namespace
