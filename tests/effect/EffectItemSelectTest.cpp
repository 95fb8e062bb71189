// Choice and source items: shared option lists, select kinds, font, combo-file, figure, mask and media
// items, with the lists that later services give them replaced by small ones.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemMediaFile.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemSources.h"
#include "system/FileName.h"

namespace {

using namespace Effect;
using Items = std::vector<EffectItem*>;
using SharedList = EffectItemSelect::SharedList;

// The values 3 and 4 are left out on purpose of the tests: SelectTextForms sets 3 to get a value
// without a name, and 5 shows that a value is not a position in the list.
std::shared_ptr<SharedList> blendModes() {
    auto list = SharedList::create(L"合成モード");
    list->add(0, L"通常");
    list->add(1, L"加算");
    list->add(2, L"減算");
    list->add(5, L"乗算");
    return list;
}

// Once installed, this object answers the items' questions about fonts, figures and scenes. The
// figure list is built once in the constructor and shared, so repeated calls to figureList return
// the same object.
class Sources : public EffectItemSources {
public:
    Sources() {
        figures = SharedList::create(nullptr);
        figures->add(0, L"背景");
        figures->add(1, L"円");
        figures->add(2, L"四角形");
    }
    // The order matters, because a font item's value is the position here: Alpha Sans is 0, the
    // default Yu Gothic UI is 1 and Mono is 2.
    std::vector<std::wstring> fontFamilies() const override { return {L"Alpha Sans", L"Yu Gothic UI", L"Mono"}; }
    std::shared_ptr<const SharedList> figureList() const override { return figures; }
    std::wstring sceneName(std::int32_t id) const override {
        const auto found = scenes.find(id);
        return found == scenes.end() ? L"" : found->second;
    }
    std::int32_t findScene(const std::wstring& name) const override {
        // The map is keyed by id, so a name is found by walking it; of two scenes with one name
        // the lower id would win. A result of -1 means no scene, because 0 is a real id.
        for (const auto& [id, sceneName] : scenes) {
            if (sceneName == name) return id;
        }
        return -1;
    }
    std::wstring mediaFileFilter() const override { return L"Media|*.png;*.mp4"; }

    std::shared_ptr<SharedList> figures;
    // Id 0 checks that the root scene is not taken for "no scene", and the gap up to 3 keeps ids
    // apart from positions.
    std::map<std::int32_t, std::wstring> scenes{{0, L"Root"}, {3, L"Scene 3"}};
};

// The sources are process-wide, so they are installed before a test body and removed after it.
// Tests that expect empty lists would otherwise see these fonts, figures and scenes.
class ChoiceItems : public ::testing::Test {
protected:
    void SetUp() override { EffectItemSources::install(std::make_shared<Sources>()); }
    void TearDown() override { EffectItemSources::install(nullptr); }
    Items list;
};

TEST_F(ChoiceItems, SharedListKeepsTheFirstNameAndValue) {
    auto list = SharedList::create(nullptr);
    list->add(1, L"one");
    list->add(1, L"uno");
    // Both directions are kept separately: value 2 gets the name "one", but that name still leads
    // to 1. Going from value to name and back therefore need not return the same value.
    list->add(2, L"one");
    EXPECT_EQ(std::wstring(list->nameOf(1)), L"one") << "the first name of a value stays";
    EXPECT_EQ(list->valueOf(L"one"), 1) << "the first value of a name stays";
    EXPECT_FALSE(list->containsName(L"uno"));
    EXPECT_EQ(std::wstring(list->nameOf(2)), L"one");
    EXPECT_THROW(list->valueOf(L"none"), std::out_of_range);
    EXPECT_THROW(list->nameOf(7), std::out_of_range);
    EXPECT_EQ(list->displayName(2), L"one");
    EXPECT_EQ(list->smallestValue(), 1);
}

TEST_F(ChoiceItems, SelectTextForms) {
    EffectItemSelect select(list, L"合成モード", 0, blendModes());
    select.fromString("乗算");
    EXPECT_EQ(select.value, 5);
    EXPECT_EQ(select.toString(), "乗算");
    select.fromString("存在しない");
    EXPECT_EQ(select.value, 5) << "an unknown name keeps the value";
    select.fromTxoString("1", "blend", L"効果", false);
    EXPECT_EQ(select.value, 1);
    // A text of one character is taken as a number. 9 is not among 0, 1, 2 and 5, so the smallest
    // value, 0, is chosen instead of an error being raised.
    select.fromTxoString("9", "blend", L"効果", false);
    EXPECT_EQ(select.value, 0) << "a short value not in the list takes the smallest";
    select.fromTxoString("減算", "blend", L"効果", false);
    EXPECT_EQ(select.value, 2) << "longer values are names";
    // The unknown name leaves the value at 2 but is remembered. It shows up in the text only after
    // the value is set to 3, which has no name in the list.
    select.fromString("存在しない");
    select.value = 3;
    EXPECT_EQ(select.toString(), "存在しない") << "a value the list lacks writes the unlisted name it read";
    select.fromString("加算");
    EXPECT_EQ(select.unlistedText, "") << "a known name drops the unlisted text";
    select.value = 3;
    EXPECT_EQ(select.toString(), "") << "nothing read: nothing to write, and no failure";

    EffectItemSelectButton button(list, L"揃え", 2, blendModes(), 0.4f, 0.8f);
    EXPECT_EQ(button.toString(), "減算");
    EXPECT_EQ(button.controlKind(), ControlKind::SelectButton);
    const auto copy = button.clone();
    EXPECT_TRUE(copy->equals(button));
    EXPECT_EQ(copy->to<EffectItemSelectButton>().owner, button.owner) << "clones share the list";
}

TEST_F(ChoiceItems, DynamicListsLiveAsLongAsTheirItems) {
    // The inner scope ends the test's own hold on the list, so the item must share ownership of
    // it; with a mere pointer toString would read a destroyed list.
    std::unique_ptr<EffectItemSelect> select;
    {
        auto list2 = SharedList::create(nullptr);
        list2->add(4, L"four");
        select = std::make_unique<EffectItemSelect>(list, L"s", 4, list2);
    }
    EXPECT_EQ(select->toString(), "four");
}

TEST_F(ChoiceItems, FontSelect) {
    EffectItemFontSelect byDefault(list, L"フォント");
    EXPECT_EQ(byDefault.value, 1) << "the configured default family";
    EXPECT_EQ(byDefault.toString(), "Yu Gothic UI");
    EffectItemFontSelect named(list, L"フォント", L"Mono");
    EXPECT_EQ(named.toString(), "Mono");
    named.fromString("Alpha Sans");
    EXPECT_EQ(named.value, 0);
    // A family not installed here is kept by name, not replaced by the one the item held.
    named.fromString("Beta Serif");
    EXPECT_EQ(named.value, EffectItemFontSelect::kUnlisted);
    EXPECT_EQ(named.toString(), "Beta Serif");
    // The clone is taken while "Beta Serif" is held, so the next unlisted name read into the
    // original must not reach it. Both then have the value kUnlisted and differ by text alone.
    const auto kept = named.clone();
    EXPECT_TRUE(kept->equals(named));
    EXPECT_EQ(kept->toString(), "Beta Serif");
    named.fromString("Gamma Mono");
    EXPECT_FALSE(kept->equals(named)) << "two kept families differ by name";
    named.fromString("Mono");
    EXPECT_EQ(named.value, 2);
    EXPECT_EQ(named.toString(), "Mono");
    // The constructor throws for a default family that is not listed. The size of 2 counts
    // byDefault and named, which also shows that the clone did not join the list.
    EXPECT_THROW(EffectItemFontSelect(list, L"フォント", L"Not Installed"), std::out_of_range);
    EXPECT_EQ(list.size(), 2u) << "a refused item is not in the list";
    EXPECT_EQ(EffectItemFontSelect::getFontList().get(), byDefault.list) << "one process-wide list";
}

TEST_F(ChoiceItems, ComboFileAndFigureSelect) {
    EffectItemFigureSelect figure(list, L"図形");
    EXPECT_EQ(figure.value, 1);
    EXPECT_EQ(figure.toString(), "円");
    figure.fromString("noextension");
    EXPECT_EQ(figure.value, 1) << "a text without a point naming no option changes nothing";
    // A text that names no option but contains a point is taken as a file path. The value becomes
    // -1, which marks that the path and not an option is in force.
    figure.fromString("/figures/star.svg");
    EXPECT_EQ(figure.value, -1);
    EXPECT_EQ(figure.toString(), "/figures/star.svg");
    EXPECT_EQ(figure.getDisplayText(), L"star.svg");
    figure.fromString("四角形");
    EXPECT_EQ(figure.value, 2);
    EXPECT_EQ(figure.path(), L"") << "an option clears the path";
    EXPECT_EQ(figure.getDisplayText(), L"四角形");
    figure.setFilePath(L"");
    EXPECT_EQ(figure.value, 2) << "an empty path changes nothing";
    // The display text is cut at backslashes as well as at slashes, so Windows paths show the bare
    // file name too.
    figure.setFilePath(L"C:\\figures\\moon.svg");
    EXPECT_EQ(figure.getDisplayText(), L"moon.svg");
    figure.fromTxoString("0", "figure", L"図形", false);
    EXPECT_EQ(figure.value, 0);
    EXPECT_EQ(figure.path(), L"");

    EffectItemFigureSelect script(list, L"図形", L"四角形", EffectItemFigureSelect::kTypeScript);
    EXPECT_EQ(script.type, 19);
    EXPECT_EQ(script.value, 2);
    EXPECT_THROW(EffectItemFigureSelect(list, L"図形", L"星"), std::out_of_range);
    EXPECT_EQ(list.size(), 2u);
}

// A mask holds one of three choices: a figure, a scene or a path. Taking one resets the others, to
// -1 for the numbers and to an empty path, and the checks follow that through the switches in
// turn.
TEST_F(ChoiceItems, MaskSelect) {
    EffectItemMaskSelect mask(list, L"マスク");
    EffectItemCheck fit(list, L"シーンの長さを合わせる", false);
    mask.fitSceneLength = &fit;
    EXPECT_EQ(mask.toString(), "円") << "figure 1 after construction";
    mask.fromString("Scene 3");
    EXPECT_EQ(mask.scene, 3);
    EXPECT_EQ(mask.figure, -1);
    EXPECT_EQ(mask.toString(), "Scene 3");
    // The leading asterisk makes the text count as a path although it has no extension, while the
    // plain word "nothing" further down is dropped.
    mask.fromString("*buffer");
    EXPECT_EQ(mask.path(), L"*buffer");
    EXPECT_EQ(mask.scene, -1);
    EXPECT_EQ(mask.toString(), "*buffer");
    mask.fromString("nothing");
    EXPECT_EQ(mask.toString(), "*buffer") << "no figure, scene or path: nothing changes";
    mask.fromString("背景");
    EXPECT_EQ(mask.figure, 0);
    EXPECT_EQ(mask.path(), L"");
    mask.setSceneValue(42);
    EXPECT_EQ(mask.scene, -1) << "a scene the project lacks";
    EXPECT_EQ(mask.figure, 0) << "takes the first figure";
    mask.setFilePath(L"/masks/a.png");
    EXPECT_EQ(mask.toString(), "/masks/a.png");
    EXPECT_EQ(mask.figure, -1);

    const auto copy = mask.clone();
    EXPECT_TRUE(copy->equals(mask));
    EXPECT_EQ(copy->to<EffectItemMaskSelect>().fitSceneLength, &fit);
    mask.fromString("星型");
    EXPECT_EQ(mask.path(), L"/masks/a.png") << "an unknown name keeps the choice";
    // Setting a figure directly accepts 77 without looking it up. The name read just before is not
    // written for it; only the one read while 77 is held is remembered and written.
    mask.setFigureValue(77);
    EXPECT_EQ(mask.toString(), "") << "a figure the list lacks writes no figure name";
    mask.fromString("星型");
    EXPECT_EQ(mask.figure, 77);
    EXPECT_EQ(mask.toString(), "星型") << "but the name it read for it";
    const auto held = mask.clone();
    EffectItemMaskSelect other(list, L"マスク");
    other.copyFrom(*held);
    EXPECT_EQ(other.toString(), "星型") << "the unlisted text travels with copies";
    EXPECT_EQ(other.fitSceneLength, nullptr) << "a copy keeps the item's own companion";
    EXPECT_TRUE(other.equals(*held)) << "the companion is no part of the choice";
}

// A file chosen from the setting window or a plug-in replaces a scene as it replaces a figure, with its
// leading path variable expanded; an empty path keeps the choice.
TEST_F(ChoiceItems, AMaskFileReplacesAChosenScene) {
    System::FileName::setVariable(L"%Figure%", L"/data/figure");
    EffectItemMaskSelect mask(list, L"マスク");
    mask.fromString("Scene 3");
    ASSERT_EQ(mask.scene, 3);
    // Expansion also turns backslashes into slashes, so the result can be compared with one
    // spelling of the path.
    mask.setFilePath(L"%Figure%\\masks\\star.png");
    EXPECT_EQ(mask.path(), L"/data/figure/masks/star.png");
    EXPECT_EQ(mask.scene, -1);
    EXPECT_EQ(mask.figure, -1);
    EXPECT_EQ(mask.toString(), "/data/figure/masks/star.png");
    // The cast gives both entries the type const wchar_t*; with a bare nullptr the element type of
    // the braced list could not be deduced.
    for (const wchar_t* empty : {L"", static_cast<const wchar_t*>(nullptr)}) {
        mask.setFilePath(empty);
        EXPECT_EQ(mask.path(), L"/data/figure/masks/star.png");
    }
    // This item reaches the same path by way of a scene. Equality at the end needs the scene to be
    // fully cleared, not just overridden by the path.
    EffectItemMaskSelect scene(list, L"マスク");
    scene.fromString("Scene 3");
    EXPECT_FALSE(scene.equals(mask));
    scene.setFilePath(L"/data/figure/masks/star.png");
    EXPECT_TRUE(scene.equals(mask));
}

TEST_F(ChoiceItems, MediaFile) {
    EffectItemMediaFile media(list, L"ファイル");
    EXPECT_EQ(media.fileFilter, L"Media|*.png;*.mp4");
    EXPECT_EQ(media.toString(), "");
    media.fromString("Scene 3");
    EXPECT_EQ(media.scene, 3);
    EXPECT_EQ(media.path(), L"");
    EXPECT_EQ(media.toString(), "Scene 3");
    media.fromString("Root");
    EXPECT_EQ(media.scene, 0) << "the root scene is a scene too";
    media.fromString("/clips/a.mp4");
    EXPECT_EQ(media.scene, -1);
    EXPECT_EQ(media.toString(), "/clips/a.mp4");
    // The count is set by hand so that its reset to 0 on the next source can be seen.
    media.frameCount = 300;
    media.fromString("*temp");
    EXPECT_TRUE(media.isTemporaryBuffer());
    EXPECT_EQ(media.frameCount, 0) << "a new source is probed again";
    media.fromString("no source");
    EXPECT_EQ(media.toString(), "*temp");
    // An unknown scene id clears the path as well, so nothing is left to write. A mask in the same
    // case falls back to its first figure.
    media.setSceneValue(9);
    EXPECT_EQ(media.scene, -1);
    EXPECT_EQ(media.toString(), "");

    EffectItemMediaFile other(list, L"ファイル");
    other.fromString("Scene 3");
    media.copyFrom(other);
    EXPECT_TRUE(media.equals(other));
}

// A plain TEST without the fixture, so no sources are installed. The items still have to be built,
// read and written without failing.
TEST(ChoiceItemsWithoutSources, FallBackToEmptyLists) {
    Items list;
    EffectItemMaskSelect mask(list, L"マスク");
    mask.fromString("Scene 3");
    EXPECT_EQ(mask.scene, -1) << "no project, no scenes";
    // The value 1 from construction stays although there is no list to name it, which is why the
    // text read is written in its place.
    EXPECT_EQ(mask.figure, 1);
    EXPECT_EQ(mask.toString(), "Scene 3") << "no figure list: the text read is written back";
    EffectItemFigureSelect figure(list, L"図形");
    EXPECT_EQ(figure.toString(), "");
    EXPECT_EQ(figure.getDisplayText(), L"");
    figure.fromString("ハート");
    EXPECT_EQ(figure.toString(), "ハート");
    EffectItemFontSelect font(list, L"フォント");
    EXPECT_EQ(font.toString(), "Yu Gothic UI") << "no fonts installed: the default family is written";
    font.fromString("Noto Sans");
    EXPECT_EQ(font.toString(), "Noto Sans");
    EffectItemMediaFile media(list, L"ファイル");
    EXPECT_EQ(media.fileFilter, L"");
}

TEST(ChoiceItemsWithoutSources, TheFontListFollowsFontsInstalledAfterItsFirstUse) {
    Items list;
    // Made before any fonts are installed, so it takes hold of the empty list; the checks below
    // show that a later installation does not change that list under it.
    EffectItemFontSelect early(list, L"フォント");
    EXPECT_TRUE(early.list->empty());
    class Fonts : public EffectItemSources {
    public:
        std::vector<std::wstring> fontFamilies() const override { return {L"Mono", L"Yu Gothic UI"}; }
    };
    EffectItemSources::install(std::make_shared<Fonts>());
    EffectItemFontSelect late(list, L"フォント");
    EXPECT_EQ(late.toString(), "Yu Gothic UI");
    EXPECT_EQ(late.value, 1);
    EXPECT_EQ(EffectItemFontSelect::getDefaultFontIndex(), 1);
    EXPECT_TRUE(early.list->empty()) << "an item keeps the list it was made with";
    EXPECT_EQ(EffectItemFontSelect::getFontList().get(), late.list) << "unchanged families: the same list";
    // Without a fixture there is no teardown, so the test must remove its fonts itself or later
    // tests would find them.
    EffectItemSources::install(nullptr);
}

}  // namespace
