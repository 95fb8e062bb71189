// The font registry over a folder of made fonts next to the installed ones: copies of an installed font
// with their name and style tables replaced, so that each holds one odd case (a name padded with zeros,
// a family of italics only, two families under one legacy name, Japanese names, the same file twice, a
// cut or broken file, a font whose file goes away while the program runs). The folder is added to the font
// configuration before the first font is listed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "media/FontManager.h"
#include "media/TextDraw.h"
#include "platform/text/FontCollection.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "tests/media/MadeFont.h"

namespace {

using Platform::Text::FontStyle;

using Test::MadeFont::family;
using Test::MadeFont::kSource;
using Test::MadeFont::madeFont;
using Test::MadeFont::Name;

// The folder of made fonts, added to the font configuration once, before anything lists the fonts.
const Test::TempDir& fontFolder() {
    static const Test::TempDir folder;
    static const bool made = [] {
        const Test::TempDir* dir = &folder;
        const std::u16string nul(1, u'\0');
        // A legacy family name padded with zeros, as some font tools write them.
        dir->write("fonts/padded.ttf", madeFont(family(u"Zq Padded" + nul + nul, u"Regular"), 400, false));
        // A family of italics only.
        dir->write("fonts/slanted.ttf", madeFont(family(u"Zq Slanted", u"Italic"), 400, true));
        // A family with a regular and an italic face; the same regular file twice.
        const std::string pairRegular = madeFont(family(u"Zq Pair", u"Regular"), 400, false);
        dir->write("fonts/pair.ttf", pairRegular);
        dir->write("fonts/pair-copy.ttf", pairRegular);
        dir->write("fonts/pair-italic.ttf", madeFont(family(u"Zq Pair", u"Italic"), 400, true));
        // Two typographic families under one legacy name.
        dir->write("fonts/twin-a.ttf", madeFont(family(u"Zq Twin", u"Regular", u"Zq Twin A"), 400, false));
        dir->write("fonts/twin-b.ttf", madeFont(family(u"Zq Twin", u"Regular", u"Zq Twin B"), 400, false));
        dir->write("fonts/twin-c.ttf", madeFont(family(u"Zq Twin C", u"Regular"), 400, false));
        // Numbered families, for the natural order of the pick lists.
        dir->write("fonts/number-2.ttf", madeFont(family(u"Zq Number 2", u"Regular"), 400, false));
        dir->write("fonts/number-10.ttf", madeFont(family(u"Zq Number 10", u"Regular"), 400, false));
        // Japanese and English names.
        std::vector<Name> mincho = family(u"Zq Mincho", u"Regular");
        mincho.push_back({1, 0x0411, u"ズク明朝"});
        dir->write("fonts/mincho.ttf", madeFont(mincho, 400, false));
        // A family named in Japanese only.
        dir->write("fonts/gothic.ttf",
                   madeFont({{1, 0x0411, u"ズクゴシック"}, {2, 0x0411, u"標準"}, {4, 0x0411, u"ズクゴシック 標準"}},
                            400, false));
        // One typographic family whose light face has its own name in Japanese only, between a regular
        // and a heavy face that have English names.
        dir->write("fonts/kana-regular.ttf", madeFont(family(u"Zq Kana", u"Regular", u"Zq Kana"), 400, false));
        dir->write("fonts/kana-light.ttf",
                   madeFont({{1, 0x0411, u"ズクかな細"}, {2, 0x0411, u"標準"}, {16, 0x0409, u"Zq Kana"}}, 300, false));
        dir->write("fonts/kana-heavy.ttf", madeFont(family(u"Zq Kana Heavy", u"Regular", u"Zq Kana"), 700, false));
        // A file cut short and one that is no font.
        dir->write("fonts/cut.ttf", madeFont(family(u"Zq Cut", u"Regular"), 400, false).substr(0, 2000));
        dir->write("fonts/broken.ttf", std::string(4096, '\x5A'));
        // A font whose file a test removes after the fonts were listed.
        dir->write("fonts/gone.ttf", madeFont(family(u"Zq Gone", u"Regular"), 400, false));
        const std::string conf =
            "<?xml version=\"1.0\"?>\n<fontconfig>\n"
            "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n<dir>" +
            (dir->path() / "fonts").string() + "</dir>\n<cachedir>" + (dir->path() / "cache").string() +
            "</cachedir>\n</fontconfig>\n";
        setenv("FONTCONFIG_FILE", dir->write("fonts.conf", conf).c_str(), 1);
        return true;
    }();
    EXPECT_TRUE(made);
    return folder;
}

std::shared_ptr<const Platform::Text::FontCollection> fonts() {
    EXPECT_TRUE(std::filesystem::exists(kSource)) << "the made fonts are copies of it";
    fontFolder();
    std::shared_ptr<const Platform::Text::FontCollection> collection;
    EXPECT_EQ(Platform::Text::FontCollection::system(&collection), Platform::Text::S_OK);
    return collection;
}

std::string fileOf(const Platform::Text::Font& font) {
    return std::filesystem::path(font.filePath()).filename().string();
}

TEST(FontFolder, UprightFacesRegisterOnceAndItalicOnlyFamiliesNot) {
    const Media::FontManager registry(fonts(), "");
    const Media::FontDefine* pair = registry.find(L"Zq Pair");
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->font->style(), FontStyle::Normal);
    EXPECT_NE(fileOf(*pair->font), "pair-italic.ttf");
    EXPECT_EQ(registry.find(L"Zq Slanted"), nullptr);
    EXPECT_EQ(registry.find(L"Zq Cut"), nullptr);
    EXPECT_EQ(registry.getFont(L"Zq Pair", false, true).style(), FontStyle::Italic);
}

TEST(FontFolder, ANamePaddedWithZerosIsRegisteredAndFoundWithoutThem) {
    const Media::FontManager registry(fonts(), "");
    const Media::FontDefine* padded = registry.find(L"Zq Padded");
    ASSERT_NE(padded, nullptr);
    EXPECT_EQ(padded->section, "Font.Zq Padded");
    EXPECT_EQ(fileOf(registry.getFont(L"Zq Padded", false, false)), "padded.ttf");
    for (const std::wstring& name : registry.sortedFamilyNames())
        EXPECT_EQ(name.find(L'\0'), std::wstring::npos) << System::wideToUtf8(name);
}

TEST(FontFolder, TwoFamiliesUnderOneLegacyNameGiveOneEntryAndAGapInTheOrder) {
    const Media::FontManager registry(fonts(), "");
    const Media::FontDefine* twin = registry.find(L"Zq Twin");
    ASSERT_NE(twin, nullptr);
    // The families sort by their names: A's font came first and holds the entry; B's took the next number,
    // so C's is two on.
    EXPECT_EQ(fileOf(*twin->font), "twin-a.ttf");
    const Media::FontDefine* after = registry.find(L"Zq Twin C");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->order.value(), twin->order.value() + 2);
}

TEST(FontFolder, PickListsCountDigitRunsAsNumbers) {
    const Media::FontManager registry(fonts(), "");
    const std::vector<std::wstring> names = registry.sortedFamilyNames();
    const auto at = [&](const wchar_t* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    ASSERT_LT(at(L"Zq Number 10"), static_cast<std::ptrdiff_t>(names.size()));
    EXPECT_EQ(at(L"Zq Number 2") + 1, at(L"Zq Number 10"));
}

// Each entry is logged as it is made, with a star for a name in the user's language.
bool logged(const ::Test::LogCapture& log, const std::string& message) {
    for (const ::Test::LogEntry& e : log.entries())
        if (e.message == message && e.place == "Media::FontManager::registerFont") return true;
    return false;
}

TEST(FontFolder, JapaneseNamesInAJapaneseLocaleEnglishOnesElsewhere) {
    const auto collection = fonts();
    ::Test::LogCapture log;
    const Media::FontManager japanese(collection, "ja-jp");
    EXPECT_TRUE(logged(log, "register font [ズク明朝]*"));
    EXPECT_TRUE(logged(log, "register font [Zq Pair] "));
    EXPECT_FALSE(logged(log, "register font [Zq Slanted] "));
    const Media::FontDefine* mincho = japanese.find(L"ズク明朝");
    ASSERT_NE(mincho, nullptr);
    EXPECT_FALSE(mincho->isHidden());
    EXPECT_EQ(mincho->section, "Font.ズク明朝");
    EXPECT_EQ(japanese.find(L"Zq Mincho"), nullptr);
    const Media::FontDefine* english = japanese.find(L"Zq Pair");
    ASSERT_NE(english, nullptr);
    EXPECT_TRUE(english->isHidden());

    const Media::FontDefine* gothic = japanese.find(L"ズクゴシック");
    ASSERT_NE(gothic, nullptr);
    EXPECT_FALSE(gothic->isHidden());

    // Elsewhere a family without an English name has no name to be offered under: it is left out, and
    // the other families are registered all the same.
    for (const char* locale : {"en-us", ""}) {
        const Media::FontManager plain(fonts(), locale);
        EXPECT_NE(plain.find(L"Zq Mincho"), nullptr) << locale;
        EXPECT_EQ(plain.find(L"ズクゴシック"), nullptr) << locale;
        for (const std::wstring& name : plain.sortedFamilyNames())
            EXPECT_EQ(name.find(L"ズクゴシック"), std::wstring::npos) << locale;
        EXPECT_NE(plain.find(L"Zq Twin C"), nullptr) << locale;
    }
    EXPECT_FALSE(Media::FontManager(fonts(), "en-us").find(L"Zq Mincho")->isHidden());
}

// A face whose own name is in neither the user's language nor English cannot be named: its family is given
// up from that face on, with a warning, and the faces it registered before keep their entries. Where the
// name is in the user's language the family registers whole.
TEST(FontFolder, AFaceNamedInNoLanguageOfTheUserEndsItsFamily) {
    const auto collection = fonts();
    ::Test::LogCapture log;
    const Media::FontManager plain(collection, "");
    const Media::FontDefine* regular = plain.find(L"Zq Kana");
    ASSERT_NE(regular, nullptr);
    EXPECT_EQ(fileOf(*regular->font), "kana-regular.ttf");
    EXPECT_EQ(plain.find(L"Zq Kana Heavy"), nullptr);
    bool warned = false;
    for (const ::Test::LogEntry& e : log.entries())
        warned |= e.message == "register font failed family=Zq Kana" && e.place == "Media::FontManager::registerFont";
    EXPECT_TRUE(warned);
    // The face that failed took no order number: the next family follows on at once.
    const Media::FontDefine* next = plain.find(L"Zq Mincho");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->order.defaultValue, regular->order.defaultValue + 1);

    const Media::FontManager japanese(collection, "ja-jp");
    const Media::FontDefine* light = japanese.find(L"ズクかな細");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(fileOf(*light->font), "kana-light.ttf");
    ASSERT_NE(japanese.find(L"Zq Kana Heavy"), nullptr);
    EXPECT_EQ(fileOf(*japanese.find(L"Zq Kana Heavy")->font), "kana-heavy.ttf");

    // The registry the program makes, in an English environment, gives the family up the same way. Each
    // family it gives up logs the name it could not read; the warning names the family only when its own
    // name was read (the family named in Japanese only has none to give).
    const char* saved = std::getenv("LC_ALL");
    const std::string keep = saved ? saved : "";
    setenv("LC_ALL", "en_US.UTF-8", 1);
    {
        ::Test::LogCapture programLog;
        const System::Singleton<Media::FontManager> program;
        const Media::FontManager* made = System::Singleton<Media::FontManager>::instance();
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made->find(L"Zq Kana"), nullptr);
        EXPECT_EQ(made->find(L"Zq Kana Heavy"), nullptr);
        const auto errors = [&](const std::string& call) {
            const std::string line = call + "() failed in Media::FontManager::registerFont() [";
            int n = 0;
            for (const ::Test::LogEntry& e : programLog.ofType("ERROR"))
                n += e.place == "Exception" && e.message.rfind(line, 0) == 0 &&
                     e.message.find("(HRESULT: 0x80070057)") != std::string::npos;
            return n;
        };
        EXPECT_EQ(errors("fontNames->GetStringLength"), 1);
        EXPECT_EQ(errors("familyNames->GetStringLength"), 1);
        std::vector<std::string> warnings;
        for (const ::Test::LogEntry& e : programLog.ofType("WARN"))
            if (e.place == "Media::FontManager::registerFont") warnings.push_back(e.message);
        EXPECT_EQ(warnings, std::vector<std::string>{"register font failed family=Zq Kana"});
    }
    if (saved)
        setenv("LC_ALL", keep.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

// A size tag naming a font whose file went away after start-up cannot have its face: the tag is laid out
// as text and changes nothing. The text after it keeps the size and border it had, and a relative size
// tag starts from that size.
TEST(FontFolder, ASizeTagInAFontGoneSinceStartUpIsTextAndChangesNothing) {
    fonts();
    const System::Singleton<Media::FontManager> registry;
    ASSERT_NE(System::Singleton<Media::FontManager>::instance()->find(L"Zq Gone"), nullptr);
    std::filesystem::remove(fontFolder().file("fonts/gone.ttf"));
    ASSERT_FALSE(std::filesystem::exists(fontFolder().file("fonts/gone.ttf")));
    const Media::TextDraw::Color white{1, 1, 1, 1}, black{0, 0, 0, 1};
    Media::TextDraw draw(L"a<s40,Zq Gone,,9>b<s+10>c", L"DejaVu Sans", 20, 0.1f, 0, false, false, false, false, 0, 0, 0,
                         1000, 0, white, black);
    draw.drawLines(nullptr);
    std::wstring laid;
    for (const auto& p : draw.placements) laid += static_cast<wchar_t>(p.codePoint);
    ASSERT_EQ(laid, L"a<s40,Zq Gone,,9>bc");
    for (std::size_t i = 0; i + 1 < draw.placements.size(); ++i) {
        EXPECT_FLOAT_EQ(draw.placements[i].size, 20.0f) << i;
        EXPECT_FLOAT_EQ(draw.placements[i].borderWidth, 2.0f) << i;
    }
    EXPECT_FLOAT_EQ(draw.placements.back().size, 30.0f);
}

}  // namespace
