// Effect texts follow the active language: effect names in the effect's own section, option names in
// their list's section, group member names in the effect's section; without a language, the texts as
// the code holds them.

#include <gtest/gtest.h>

#include <string>

#include "EffectTestSupport.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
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

}  // namespace
