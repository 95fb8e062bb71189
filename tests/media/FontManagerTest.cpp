// The font registry over the installed fonts (scripts/setup.sh installs DejaVu, IPAex Gothic, Noto Sans
// CJK and Noto Color Emoji).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "media/FontManager.h"
#include "platform/text/FontFace.h"
#include "system/IniFile.h"
#include "system/NaturalString.h"
#include "system/SettingService.h"
#include "system/Utf8.h"

using Platform::Text::FontStyle;

namespace {

std::shared_ptr<const Platform::Text::FontCollection> systemFonts() {
    std::shared_ptr<const Platform::Text::FontCollection> fonts;
    EXPECT_EQ(Platform::Text::FontCollection::system(&fonts), Platform::Text::S_OK);
    return fonts;
}

std::wstring englishFamily(const Platform::Text::Font& font) {
    const std::wstring* name = font.family().familyNames().find("en-us");
    return name ? *name : std::wstring();
}

struct DefaultFamilyScope {
    explicit DefaultFamilyScope(std::wstring name) : saved(Setting::DefaultFamily) {
        Setting::DefaultFamily = std::move(name);
    }
    ~DefaultFamilyScope() { Setting::DefaultFamily = saved; }
    std::wstring saved;
};

TEST(FontManager, RegistersEachUprightWin32FamilyOnceInNaturalOrder) {
    const Media::FontManager fonts(systemFonts(), "");
    const std::vector<std::wstring> names = fonts.sortedFamilyNames();
    ASSERT_EQ(names.size(), fonts.size());
    for (std::size_t i = 1; i < names.size(); ++i)
        EXPECT_LE(System::compareNaturalString(names[i - 1], names[i]), 0) << System::wideToUtf8(names[i]);
    EXPECT_EQ(std::set<std::wstring>(names.begin(), names.end()).size(), names.size()) << "a name registered twice";

    // One typographic family of several weights and widths gives one entry for each Win32 family name,
    // each holding an upright font of that name.
    for (const wchar_t* name : {L"DejaVu Sans", L"DejaVu Sans Light", L"DejaVu Sans Condensed", L"IPAexGothic"}) {
        const Media::FontDefine* define = fonts.find(name);
        ASSERT_NE(define, nullptr) << System::wideToUtf8(name);
        EXPECT_EQ(define->font->style(), FontStyle::Normal);
        EXPECT_EQ(define->section, "Font." + System::wideToUtf8(name));
        // Without a user locale, names are English and no family counts as localised: all start hidden.
        EXPECT_TRUE(define->isHidden());
    }
    EXPECT_EQ(englishFamily(*fonts.find(L"DejaVu Sans Light")->font), L"DejaVu Sans");
    EXPECT_EQ(fonts.find(L"DejaVu Sans")->font->weight(), Platform::Text::kWeightRegular);
    EXPECT_EQ(fonts.find(L"IPAexゴシック"), nullptr);

    // Menu order is the order of registration; every upright font took a number, so the list is
    // ascending, and it holds every entry.
    const std::vector<Media::FontDefine*> menu = fonts.getFontDefineList();
    ASSERT_EQ(menu.size(), fonts.size());
    for (std::size_t i = 1; i < menu.size(); ++i) EXPECT_LT(menu[i - 1]->order.value(), menu[i]->order.value());
}

TEST(FontManager, EveryUprightFaceTakesAnOrderNumberSoRepeatedNamesLeaveGaps) {
    const auto collection = systemFonts();
    const Media::FontManager fonts(collection, "");
    // The number each name should get by default: the count of upright faces met before its first one,
    // including the faces whose name was already taken (the bold of a family shares the regular's name).
    std::map<std::wstring, std::int32_t> firstNumber;
    std::int32_t faces = 0;
    for (std::uint32_t f = 0; f < collection->familyCount(); ++f) {
        const Platform::Text::FontFamily& family = collection->family(f);
        const std::wstring* familyName = family.familyNames().find("en-us");
        if (!familyName) continue;
        for (std::uint32_t i = 0; i < family.fontCount(); ++i) {
            const Platform::Text::Font& font = family.font(i);
            if (font.style() != FontStyle::Normal) continue;
            const std::wstring* win32 = font.win32FamilyNames().find("en-us");
            firstNumber.emplace(win32 ? *win32 : *familyName, faces++);
        }
    }
    ASSERT_GT(static_cast<std::size_t>(faces), fonts.size()) << "no name is shared by two upright faces here";
    std::int32_t largest = -1;
    for (const Media::FontDefine* define : fonts.getFontDefineList()) {
        const auto it = firstNumber.find(define->name);
        ASSERT_NE(it, firstNumber.end()) << System::wideToUtf8(define->name);
        EXPECT_EQ(define->order.defaultValue, it->second) << System::wideToUtf8(define->name);
        largest = std::max(largest, define->order.defaultValue);
    }
    EXPECT_GE(largest, static_cast<std::int32_t>(fonts.size())) << "the default orders have no gaps";
}

TEST(FontManager, JapaneseLocaleRegistersLocalNamesVisibleAndEnglishOnlyHidden) {
    const Media::FontManager fonts(systemFonts(), "ja-jp");
    const Media::FontDefine* gothic = fonts.find(L"IPAexゴシック");
    ASSERT_NE(gothic, nullptr);
    EXPECT_FALSE(gothic->isHidden());
    EXPECT_EQ(fonts.find(L"IPAexGothic"), nullptr);
    const Media::FontDefine* dejavu = fonts.find(L"DejaVu Sans");
    ASSERT_NE(dejavu, nullptr);
    EXPECT_TRUE(dejavu->isHidden());
}

// The registry the program makes reads the locale from the environment: under the C locale English names
// are the user's own and start shown, so the font menu is not empty until fonts are unhidden by hand.
TEST(FontManager, WithoutAChosenLocaleEnglishNamesStartShown) {
    const char* saved = std::getenv("LC_ALL");
    const std::string keep = saved ? saved : "";
    setenv("LC_ALL", "C", 1);
    const Media::FontManager fonts;
    if (saved)
        setenv("LC_ALL", keep.c_str(), 1);
    else
        unsetenv("LC_ALL");
    const Media::FontDefine* dejavu = fonts.find(L"DejaVu Sans");
    ASSERT_NE(dejavu, nullptr);
    EXPECT_FALSE(dejavu->isHidden());
    EXPECT_NE(fonts.find(L"IPAexGothic"), nullptr);
    EXPECT_EQ(fonts.find(L"IPAexゴシック"), nullptr);
}

TEST(FontManager, GetFontMatchesBoldAndItalicInTheFamily) {
    const Media::FontManager fonts(systemFonts(), "");
    const Platform::Text::Font& regular = fonts.getFont(L"DejaVu Sans", false, false);
    EXPECT_EQ(&regular, fonts.find(L"DejaVu Sans")->font);
    // Regular 400 + 200 asks for 600, which the family answers with its bold.
    const Platform::Text::Font& bold = fonts.getFont(L"DejaVu Sans", true, false);
    EXPECT_EQ(bold.weight(), Platform::Text::kWeightBold);
    EXPECT_EQ(bold.style(), FontStyle::Normal);
    const Platform::Text::Font& italic = fonts.getFont(L"DejaVu Sans", false, true);
    EXPECT_NE(italic.style(), FontStyle::Normal);  // DejaVu's slanted faces are oblique
    EXPECT_EQ(italic.weight(), Platform::Text::kWeightRegular);
    const Platform::Text::Font& both = fonts.getFont(L"DejaVu Sans", true, true);
    EXPECT_EQ(both.weight(), Platform::Text::kWeightBold);
    EXPECT_NE(both.style(), FontStyle::Normal);
    // The light family made bold is looked for in the whole typographic family: 300 + 200 gives 500,
    // which falls to the regular face.
    EXPECT_EQ(fonts.getFont(L"DejaVu Sans Light", true, false).weight(), Platform::Text::kWeightRegular);
    // Names compare exactly.
    EXPECT_NE(&fonts.getFont(L"dejavu sans", false, false), &regular);
}

TEST(FontManager, UnknownNameFallsBackToTheDefaultFamilyOrJapaneseSansSerif) {
    const auto collection = systemFonts();
    const Media::FontManager fonts(collection, "");
    {
        const DefaultFamilyScope scope(L"DejaVu Serif");
        EXPECT_EQ(englishFamily(fonts.getFont(L"No Such Family", false, false)), L"DejaVu Serif");
        const Platform::Text::Font& bold = fonts.getFont(L"No Such Family", true, false);
        EXPECT_EQ(englishFamily(bold), L"DejaVu Serif");
        EXPECT_EQ(bold.weight(), Platform::Text::kWeightBold);  // 600 asked: the bold face
        EXPECT_EQ(englishFamily(fonts.getFont(nullptr, false, false)), L"DejaVu Serif");
    }
    {
        // The settings' default, not installed here: the family the system picks for Japanese text, which
        // has the kana.
        const DefaultFamilyScope scope(L"Yu Gothic UI");
        const Platform::Text::Font& font = fonts.getFont(L"No Such Family", false, true);
        ASSERT_NE(collection->japaneseSansSerif(), nullptr);
        EXPECT_EQ(&font.family(), collection->japaneseSansSerif());
        EXPECT_TRUE(font.hasCharacter(U'あ'));
    }
}

TEST(FontManager, MenuSettingsAreReadFromAndWrittenToTheFontSection) {
    System::Config::DocumentReference document;
    ASSERT_NE(System::Config::document, nullptr);
    System::Config::document->findOrAddValue("Font.DejaVu Serif", "hide").text = "0";
    System::Config::document->findOrAddValue("Font.DejaVu Serif", "order").text = "-5";
    {
        const Media::FontManager fonts(systemFonts(), "");
        const Media::FontDefine* serif = fonts.find(L"DejaVu Serif");
        ASSERT_NE(serif, nullptr);
        EXPECT_FALSE(serif->isHidden());
        EXPECT_EQ(fonts.getFontDefineList().front(), serif);
        for (Media::FontDefine* define : fonts.getSortedFontDefines())
            if (define->name == L"DejaVu Sans") define->label.set(L"欧文");
    }
    EXPECT_EQ(System::Config::document->findOrAddValue("Font.DejaVu Sans", "label").text.str(), "欧文");
    EXPECT_EQ(System::Config::document->findOrAddValue("Font.DejaVu Sans Light", "hide").text.str(), "1");
}

}  // namespace
