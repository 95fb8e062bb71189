// The popup builders over the menu definitions: label paths into nested sub-menus (one cache per call),
// hidden entries, the two forms of marking the current choice and the switch lists of an effect whose
// registry entry is gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "component/MenuDefineMenu.h"
#include "edit/Object.h"
#include "effect/EffectService.h"
#include "effect/MenuDefineBase.h"
#include "effect/PaletteManager.h"
#include "effect/RegistryFixture.h"
#include "media/FontManager.h"
#include "support/LogCapture.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"
#include "window/model/BaseMenu.h"

namespace {

using Effect::EffectBase;
using RegistryTest::Declaration;

// The menu as lines: "text" per item, "-" per separator, a sub-menu as "label/" followed by its entries
// prefixed with "label/"; "(*)" after a checked radio entry.
void dump(const Window::MenuModel& model, const std::wstring& prefix, std::vector<std::wstring>& out) {
    // Walks depth first: an entry's own line comes before the lines of its sub-menu, so the
    // expected lists in the tests fix both the nesting and the order of siblings. A separator
    // keeps the prefix and would read "G/-" inside a sub-menu "G".
    for (const Window::MenuEntry& entry : model.entries) {
        if (entry.type == Window::MenuEntry::Type::kSeparator) {
            out.push_back(prefix + L"-");
            continue;
        }
        std::wstring line = prefix + entry.text;
        if (entry.subMenu) line += L"/";
        // The slash is already in the line, so a checked group reads "G/(*)" and a checked item
        // "G/x(*)". An entry outside radio marking gets no suffix at all, which the tests tell
        // apart from the unchecked "( )".
        if (entry.radioCheck) line += entry.checked ? L"(*)" : L"( )";
        out.push_back(line);
        // The prefix is rebuilt from the entry's text, not from line, so that a group's own mark
        // does not end up in the paths of its children.
        if (entry.subMenu) dump(*entry.subMenu, prefix + entry.text + L"/", out);
    }
}

std::vector<std::wstring> dump(const Window::RootMenu& root) {
    std::vector<std::wstring> out;
    dump(root.model(), L"", out);
    return out;
}

using Lines = std::vector<std::wstring>;

// In the first case "A\B" makes A and B, "A" then reuses that A, so e1 lands behind B, and "A\C"
// adds C last. Two backslashes in a row give a component without text, shown as "A//". An entirely
// empty path means the root menu itself: e1 of the fourth case stands beside X, while e2 goes back
// into the X made first.
TEST(MenuDefinePath, SubMenusFollowTheLabelPathsAndTheirFirstUse) {
    const struct {
        std::vector<std::wstring> paths;  // one item "e<i>" per path, in order
        Lines expected;
    } cases[] = {
        {{L"A\\B", L"A", L"A\\C"}, {L"A/", L"A/B/", L"A/B/e0", L"A/e1", L"A/C/", L"A/C/e2"}},
        {{L"A\\\\B"}, {L"A/", L"A//", L"A//B/", L"A//B/e0"}},
        {{L"A\\", L"A"}, {L"A/", L"A//", L"A//e0", L"A/e1"}},
        {{L"X", L"", L"X"}, {L"X/", L"X/e0", L"X/e2", L"e1"}},
        // A leading empty component is a sub-menu of its own: "\A" is not "A".
        {{L"\\A", L"A"}, {L"/", L"/A/", L"/A/e0", L"A/", L"A/e1"}},
    };
    for (const auto& c : cases) {
        Window::RootMenu root;
        // Lives across all paths of one case: it is what lets a later path find the sub-menus made
        // by an earlier one. Moved into the inner loop, the second "X" would open a second
        // sub-menu.
        Menu::MenuDefineCache cache;
        for (std::size_t i = 0; i < c.paths.size(); ++i)
            Menu::insertMenuDefineItem(c.paths[i].c_str(), root, cache).insertItem(L"e" + std::to_wstring(i), [] {});
        EXPECT_EQ(dump(root), c.expected) << c.paths.size();
    }
}

TEST(MenuDefinePath, EachCallMakesItsOwnSubMenus) {
    Window::RootMenu root;
    for (int call = 0; call < 2; ++call) {
        // The fresh cache makes the second round add another "A" although the root already holds
        // one. Reuse therefore depends on the cache and not on a search through the menu's
        // entries.
        Menu::MenuDefineCache cache;
        Menu::insertMenuDefineItem(L"A", root, cache).insertItem(L"x", [] {});
    }
    EXPECT_EQ(dump(root), (Lines{L"A/", L"A/x", L"A/", L"A/x"}));
}

class MenuDefineBuilders : public RegistryTest::RegistryFixture {
protected:
    // Declares everything first and builds once afterwards. Labels and the hide flag are set on
    // the built entries, so label() has to come after this call.
    Effect::EffectService& registryWith(const std::vector<Declaration>& declarations) {
        for (const Declaration& d : declarations) declare(d);
        return build();
    }
    // Changes the registry's own entry, which the builders read while they make a menu. A test can
    // relabel between two menus, but a menu already built keeps its shape.
    void label(const wchar_t* name, const wchar_t* text) { registry->findEffect(name).label = text; }
};

TEST_F(MenuDefineBuilders, HiddenEntriesMakeNoSubMenuAndReturnInTheirPlace) {
    registryWith({{L"f1", EffectBase::kFilter}, {L"f2", EffectBase::kFilter}, {L"f3", EffectBase::kFilter}});
    label(L"f1", L"G");
    label(L"f2", L"H");
    registry->findEffect(L"f2").hide = 1;
    {
        Window::RootMenu root;
        Menu::appendLayerObjectMenu(root, 0, 0, Menu::kFilterEffectMenu);
        EXPECT_EQ(dump(root), (Lines{L"G/", L"G/f1", L"f3"}));
    }
    // Only the flag changes, yet f2 comes back between f1 and f3 and not at the end: the position
    // follows the order of declaration. While it was hidden, its group H was missing too, with no
    // empty sub-menu left behind.
    registry->findEffect(L"f2").hide = 0;
    Window::RootMenu root;
    Menu::appendLayerObjectMenu(root, 0, 0, Menu::kFilterEffectMenu);
    EXPECT_EQ(dump(root), (Lines{L"G/", L"G/f1", L"H/", L"H/f2", L"f3"}));
}

TEST_F(MenuDefineBuilders, TheCurrentMovementMarksItsOneLevelSubMenuOnly) {
    declare({L"f", EffectBase::kFilter});
    build();
    auto effect = registry->createEffect(L"f");
    auto& item = static_cast<RegistryTest::DeclaredEffect&>(*effect).value;
    // A reference to the registry's entry, so the labels set in the loop below reach the menu. The
    // effect is freshly created and its item stands at this mode, which is why this entry gets the
    // mark.
    Effect::MovementDefine& current = *registry->noMove;
    const struct {
        const wchar_t* label;
        const wchar_t* itemLine;
        const wchar_t* groupLine;  // the group's entry in the given menu
    } cases[] = {
        {L"G", L"G/移動無し(*)", L"G/(*)"},
        {L"G\\H", L"G/H/移動無し(*)", L"G/"},
        {L"", L"移動無し(*)", nullptr},
    };
    // With "G" both the item and its group carry the mark. With "G\H" the item is marked two
    // levels down while G stays plain. With no label the item is at the root and there is no group
    // line to look for, hence the null pointer.
    for (const auto& c : cases) {
        current.label = c.label;
        Window::RootMenu root;
        Effect::MovementDefine* chosen = nullptr;
        Menu::appendMovementMenu(root, item, [&chosen](Effect::MovementDefine* define) { chosen = define; });
        // The count below has to tell marked items from marked groups: "G/(*)" ends in "/(*)" and
        // is left out, "G/移動無し(*)" is counted. For the label "G" that leaves one of the two marked
        // lines.
        const Lines lines = dump(root);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.itemLine), lines.end()) << c.label;
        if (c.groupLine) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.groupLine), lines.end()) << c.label;
        }
        // Exactly one checked item, and the other entries keep the plain look.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::wstring& l) { return l.ends_with(L"(*)") && !l.ends_with(L"/(*)"); }),
                  1)
            << c.label;
        // The item runs the action with its entry.
        const Window::MenuEntry* entry = nullptr;
        // The menu hands out the command ids itself, so the entry is searched by its text, id by
        // id from the first one up to 40099. The text holds no label path, so the same search
        // works at whatever depth the label put the item. An id without an item gives null.
        for (std::uint32_t id = Window::BaseMenu::kFirstCommandId; !entry && id < 40100; ++id) {
            const Window::MenuEntry* found = root.model().findItem(id);
            if (found && found->text == L"移動無し") entry = found;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(root.runCommand(entry->id));
        // Compares addresses: the action must receive the registry's entry itself, not one that
        // merely has the same name.
        EXPECT_EQ(chosen, &current);
    }
}

TEST_F(MenuDefineBuilders, SwitchListsOfferTheGroupWithRadioMarks) {
    registryWith({{L"a", EffectBase::kFilter},
                  {L"b", EffectBase::kFilter},
                  {L"c", EffectBase::kFilter},
                  {L"in1", EffectBase::kInput},
                  {L"in2", EffectBase::kInput},
                  {L"out", EffectBase::kOutput}});
    label(L"a", L"G");
    label(L"b", L"G");
    label(L"c", L"other");
    auto object = std::make_shared<Edit::Object>(nullptr);
    object->effects.push_back(registry->createEffect(L"in1"));
    object->effects.push_back(registry->createEffect(L"b"));
    object->effects.push_back(registry->createEffect(L"out"));
    {
        Window::RootMenu root;
        // The second effect is b, whose label "G" it shares with a; c has another label and is
        // left out. The list is flat: the label selects the group here and makes no sub-menu.
        Menu::appendFilterObjectMenu(root, object, object->effects[1].get());
        EXPECT_EQ(dump(root), (Lines{L"a( )", L"b(*)"}));
    }
    {
        // Every input of the input's group, then a separator and the outputs.
        Window::RootMenu root;
        Menu::appendEffectMenuTree(root, object, object->effects[0].get(), object->effects[2].get());
        EXPECT_EQ(dump(root), (Lines{L"in1(*)", L"in2( )", L"-", L"out(*)"}));
    }
    {
        // An object that controls other layers keeps its input; the separator stays while inputs exist,
        // even when none of them is in the group.
        object->controlsLayers = 1;
        // The blocks of this test share the registry and the object, so this label and
        // controlsLayers still hold in the next block. In2 keeps its empty label and is no longer
        // in the group of in1. Reordering the blocks would change the expected lists.
        label(L"in1", L"elsewhere");
        Window::RootMenu root;
        Menu::appendEffectMenuTree(root, object, object->effects[0].get(), object->effects[2].get());
        EXPECT_EQ(dump(root), (Lines{L"in1(*)", L"-", L"out(*)"}));
    }
    {
        // Its only input hidden, the separator still comes before the outputs.
        registry->findEffect(L"in1").hide = 1;
        Window::RootMenu root;
        Menu::appendEffectMenuTree(root, object, object->effects[0].get(), object->effects[2].get());
        EXPECT_EQ(dump(root), (Lines{L"-", L"out(*)"}));
    }
}

TEST_F(MenuDefineBuilders, TheObjectsOwnInputAndOutputAreMarkedInTheSwitchSubMenus) {
    registryWith({{L"in1", EffectBase::kInput},
                  {L"in2", EffectBase::kInput},
                  {L"out1", EffectBase::kOutput},
                  {L"out2", EffectBase::kOutput}});
    label(L"in2", L"G");
    label(L"out2", L"G\\H");
    auto object = std::make_shared<Edit::Object>(nullptr);
    // The order of the two effects matters: the input goes first and the output after it. The last
    // block removes the input, and out2 loses its mark although it is still in the object.
    object->effects.push_back(registry->createEffect(L"in2"));
    object->effects.push_back(registry->createEffect(L"out2"));
    {
        Window::RootMenu root;
        Menu::appendFilterEffectMenu(root, object, EffectBase::kInput, 0, nullptr);
        // Entries that are not current have no mark at all here, "in1" and not "in1( )", unlike in
        // the switch lists made by appendFilterObjectMenu.
        EXPECT_EQ(dump(root), (Lines{L"in1", L"G/(*)", L"G/in2(*)"}));
    }
    {
        // Two levels down: the group entries keep the plain look.
        Window::RootMenu root;
        Menu::appendFilterEffectMenu(root, object, EffectBase::kOutput, 0, nullptr);
        EXPECT_EQ(dump(root), (Lines{L"out1", L"G/", L"G/H/", L"G/H/out2(*)"}));
    }
    {
        // Without an input first, nothing is the current output.
        object->effects.erase(object->effects.begin());
        Window::RootMenu root;
        Menu::appendFilterEffectMenu(root, object, EffectBase::kOutput, 0, nullptr);
        EXPECT_EQ(dump(root), (Lines{L"out1", L"G/", L"G/H/", L"G/H/out2"}));
    }
}

TEST_F(MenuDefineBuilders, AnEffectWithoutRegistryEntryGivesAnEmptySwitchListAndAWarning) {
    registryWith({{L"a", EffectBase::kFilter}, {L"ctl", EffectBase::kControl}});
    auto object = std::make_shared<Edit::Object>(nullptr);
    // Constructed directly and not through the registry, under a name that was not declared, so
    // looking up its entry finds nothing.
    RegistryTest::DeclaredEffect orphan({L"plug-in gone", EffectBase::kFilter});
    ::Test::LogCapture log;
    Window::RootMenu root;
    EXPECT_NO_THROW(Menu::appendFilterObjectMenu(root, object, &orphan));
    EXPECT_NO_THROW(Menu::appendEffectMenuTree(root, object, &orphan, nullptr));
    EXPECT_NO_THROW(Menu::appendEffectMenuTreeChecked(root, object, &orphan));
    EXPECT_TRUE(root.model().entries.empty());
    // One warning for each of the three builders called above; a builder that gave up silently, or
    // warned twice, would change the sum.
    EXPECT_EQ(log.count("WARN"), 3u);
}

TEST_F(MenuDefineBuilders, AWholeLabelIsTranslatedBeforeItIsSplit) {
    registryWith({{L"f1", EffectBase::kFilter}, {L"f2", EffectBase::kFilter}});
    label(L"f1", L"G\\H");
    label(L"f2", L"G");
    // The Effect table knows the whole path only; its parts then pass through the Menu table.
    writeData("Language/t.mbl2", "[Effect]\nG\\H=Grp\\Sub\n[Menu]\nGrp=GROUP\n");
    {
        System::Singleton<Translate::TranslateService> translate;
        translate.instance()->language = L"t";
        translate.instance()->loadLanguage();
        ASSERT_TRUE(Translate::translationActive);
        Window::RootMenu root;
        Menu::appendLayerObjectMenu(root, 0, 0, Menu::kFilterEffectMenu);
        // "G\H" is found whole and becomes "Grp\Sub"; after the split "Grp" turns into "GROUP",
        // and "Sub" has no Menu entry and stays. The label "G" of f2 is not in the Effect table,
        // so it stays "G" and opens a sub-menu of its own. Splitting before translating would have
        // put both effects under one group.
        EXPECT_EQ(dump(root), (Lines{L"GROUP/", L"GROUP/Sub/", L"GROUP/Sub/f1", L"G/", L"G/f2"}));
        // The active flag is a global that outlives this block, so the language is emptied and
        // loaded again while the service still exists. Without this, later tests could see
        // translated names.
        translate.instance()->language = L"";
        translate.instance()->loadLanguage();
    }
    EXPECT_FALSE(Translate::translationActive);
}

TEST_F(MenuDefineBuilders, NamesTheUserGaveShowAsTypedWhileRegisteredNamesKeepTheirMnemonics) {
    Effect::EffectService& effects = registryWith({{L"F&x", EffectBase::kFilter}});
    auto& presets = effects.palettes.presetColors;
    // Removes the presets already there, since the expected list is compared in full.
    presets.clear();
    presets.try_emplace(L"Red & Blue", std::array<float, 4>{1.0F, 0.0F, 0.0F, 1.0F}, L"Red & Blue", 1U);
    presets.try_emplace(L"Two\tLines\n", std::array<float, 4>{0.0F, 0.0F, 1.0F, 1.0F}, L"Two\tLines\n", 2U);
    Window::RootMenu colours;
    Menu::appendPresetColorMenu(colours, [](Effect::PresetColorDefine*) {});
    // "&&" is a plain "&" on screen; a tab or line break would split the entry.
    EXPECT_EQ(dump(colours), (Lines{L"Red && Blue", L"Two Lines "}));
    Window::RootMenu filters;
    Menu::appendLayerObjectMenu(filters, 0, 0, Menu::kFilterEffectMenu);
    EXPECT_EQ(dump(filters), (Lines{L"F&x"}));
}

TEST_F(MenuDefineBuilders, AHandEditedLabelOfThousandsOfComponentsNestsNoDeeperThanTheLimit) {
    // mobrix2.ini edited by hand: the same label of 5000 components on two movement modes.
    std::string label;
    for (int i = 0; i < 5000; ++i) label += i == 0 ? "a" : "\\a";
    // The settings are loaded before build(), and the labels are then found on the built movement
    // entries. The text has 9999 characters: 5000 letters and 4999 backslashes.
    document().loadMemory("[Movement.直線移動]\nlabel=" + label + "\n[Movement.補間移動]\nlabel=" + label + "\n");
    declare({L"f", EffectBase::kFilter});
    build();
    const Effect::MovementDefine& linear = registry->findMovement(L"直線移動");
    const std::vector<std::wstring> path = linear.labelPath();
    EXPECT_EQ(path.size(), Menu::kMaxLabelDepth);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), L"a");
    // The deepest sub-menu keeps the rest of the label: 5000 - 31 components joined by backslashes.
    EXPECT_EQ(path.back().size(), 2 * (5000 - Menu::kMaxLabelDepth + 1) - 1);

    auto effect = registry->createEffect(L"f");
    auto& item = static_cast<RegistryTest::DeclaredEffect&>(*effect).value;
    Window::RootMenu root;
    Menu::appendMovementMenu(root, item, [](Effect::MovementDefine*) {});
    // Down the single chain of sub-menus to the two modes, which share it.
    const Window::MenuModel* model = &root.model();
    std::vector<std::wstring> texts;
    // Follows the sub-menus whose text starts with "a" and stops at the level that has none, where
    // the modes themselves stand. Should the two modes have made separate chains, the last one
    // would be followed and the item list below would hold one name instead of two. The size check
    // inside also ends the test if the nesting passes the limit.
    for (;;) {
        const Window::MenuEntry* chain = nullptr;
        for (const Window::MenuEntry& entry : model->entries)
            if (entry.subMenu && entry.text.starts_with(L"a")) chain = &entry;
        if (!chain) break;
        texts.push_back(chain->text);
        model = chain->subMenu.get();
        ASSERT_LE(texts.size(), Menu::kMaxLabelDepth);
    }
    EXPECT_EQ(texts, path);
    Lines items;
    for (const Window::MenuEntry& entry : model->entries) items.push_back(entry.text);
    EXPECT_EQ(items, (Lines{L"直線移動", L"補間移動"}));
}

TEST_F(MenuDefineBuilders, MovementNamesAreTranslatedInTheirOwnSectionThenInTheEffectTable) {
    declare({L"f", EffectBase::kFilter});
    build();
    auto effect = registry->createEffect(L"f");
    auto& item = static_cast<RegistryTest::DeclaredEffect&>(*effect).value;
    // Builds a new menu at every call, so the texts are those of the language loaded at that
    // moment: plain before the load, translated after it.
    const auto names = [&] {
        Window::RootMenu root;
        Menu::appendMovementMenu(root, item, [](Effect::MovementDefine*) {});
        Lines texts;
        for (const Window::MenuEntry& entry : root.model().entries) texts.push_back(entry.text);
        return texts;
    };
    const Lines plain = names();
    ASSERT_EQ(plain.size(), 8u);  // every listed built-in mode: 再生範囲 is not offered
    EXPECT_EQ(std::count(plain.begin(), plain.end(), L"再生範囲"), 0);
    // Its own section wins over the Effect table; a section without the name falls back to the table.
    writeData("Language/t.mbl2",
              "[Effect]\n直線移動=EffLinear\n補間移動=Curve\n[直線移動]\n直線移動=Linear\n[瞬間移動]\nother=x\n"
              "[ランダム移動]\n直線移動=Wrong\n");
    System::Singleton<Translate::TranslateService> translate;
    translate.instance()->language = L"t";
    translate.instance()->loadLanguage();
    ASSERT_TRUE(Translate::translationActive);
    EXPECT_EQ(registry->findMovement(L"直線移動").getDisplayName(), L"Linear");
    EXPECT_EQ(registry->findMovement(L"補間移動").getDisplayName(), L"Curve");
    EXPECT_EQ(registry->findMovement(L"瞬間移動").getDisplayName(), L"瞬間移動");
    EXPECT_EQ(registry->findMovement(L"ランダム移動").getDisplayName(), L"ランダム移動");
    // The expected list is the plain one with two names replaced in place, so it also checks that
    // translating neither reorders nor drops a mode. 直線移動 takes "Linear" over "EffLinear", and
    // 補間移動, without a section, takes "Curve". The section of ランダム移動 names another mode; its
    // "Wrong" must not leak to either.
    Lines expected = plain;
    std::replace(expected.begin(), expected.end(), std::wstring(L"直線移動"), std::wstring(L"Linear"));
    std::replace(expected.begin(), expected.end(), std::wstring(L"補間移動"), std::wstring(L"Curve"));
    EXPECT_EQ(names(), expected);
    translate.instance()->language = L"";
    translate.instance()->loadLanguage();
    EXPECT_FALSE(Translate::translationActive);
    EXPECT_EQ(registry->findMovement(L"直線移動").getDisplayName(), L"直線移動");
}

TEST_F(MenuDefineBuilders, TheCurrentFontIsMarkedByItsExactFaceName) {
    System::Singleton<Media::FontManager> installed;
    const Media::FontManager* fonts = installed.instance();
    ASSERT_NE(fonts, nullptr);
    const std::vector<Media::FontDefine*> listed = fonts->getFontDefineList();
    ASSERT_GE(listed.size(), 2u);
    // Two fonts left visible, one a level down and one two levels down.
    for (Media::FontDefine* font : listed) font->hide = 1;
    // These refer to the font manager's own entries, so hiding and labelling them here decides
    // what appendFontMenu lists. All others were hidden above, whatever fonts the machine has,
    // which keeps the expected lists to two items.
    Media::FontDefine& upper = *listed[0];
    Media::FontDefine& deeper = *listed[1];
    upper.hide = 0;
    upper.label = L"G";
    deeper.hide = 0;
    deeper.label = L"G\\H";
    // The same name with the case of its letters swapped. A name without such letters comes out
    // unchanged and would match after all; the last case then uses an empty name instead, for
    // which no mark is expected either.
    std::wstring otherCase = upper.name;
    for (wchar_t& c : otherCase) c = static_cast<wchar_t>(std::iswupper(c) ? std::towlower(c) : std::towupper(c));

    const std::wstring upperItem = L"G/" + upper.name, deeperItem = L"G/H/" + deeper.name;
    // The name with an "x" added and the name one character short rule out a match by prefix in
    // either direction: both must leave the whole menu unmarked.
    const struct {
        std::wstring current;
        Lines expected;
    } cases[] = {
        {upper.name, {L"G/(*)", upperItem + L"(*)", L"G/H/", deeperItem}},
        // Two levels down only the item shows the mark.
        {deeper.name, {L"G/", upperItem, L"G/H/", deeperItem + L"(*)"}},
        {upper.name + L"x", {L"G/", upperItem, L"G/H/", deeperItem}},
        {upper.name.substr(0, upper.name.size() - 1), {L"G/", upperItem, L"G/H/", deeperItem}},
        // No case folding.
        {otherCase == upper.name ? std::wstring() : otherCase, {L"G/", upperItem, L"G/H/", deeperItem}},
    };
    for (const auto& c : cases) {
        Window::RootMenu root;
        Media::FontDefine* chosen = nullptr;
        Menu::appendFontMenu(
            root, [&chosen](Media::FontDefine* font) { chosen = font; }, c.current.c_str());
        EXPECT_EQ(dump(root), c.expected) << System::wideToUtf8(c.current);
        // The item hands its own entry to the action.
        const Window::MenuModel& group = *root.model().entries.at(0).subMenu;
        // G holds the item of the upper font first and the sub-menu H second, so index 0 is the
        // item to run. It is run in every case, marked or not: the mark has no effect on which
        // entry the action receives.
        ASSERT_EQ(group.entries.size(), 2u);
        EXPECT_TRUE(root.runCommand(group.entries[0].id));
        EXPECT_EQ(chosen, &upper);
    }
}

}  // namespace
