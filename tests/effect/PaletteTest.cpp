// Palettes and preset colours: the default palette, reading and writing palette files (bad lines as a
// table), preset colour names unique over all palettes, creating and renaming palettes with refused names
// and replace questions.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RegistryFixture.h"
#include "effect/PaletteManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace {

using Effect::Palette;
using Effect::PaletteColor;
using Effect::PaletteDefine;
using Effect::PaletteManager;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class Palettes : public RegistryTest::RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        defaultFolder = dir.path() / "data" / "Default";
        ASSERT_EQ(System::wideToUtf8(System::FileName::expanded(L"%Default%")), defaultFolder.string());
        PaletteManager::Ui ui;
        ui.errorDialog = [this](const std::wstring& text, const std::string& detail) {
            errorTexts.push_back(text);
            errorDetails.push_back(detail);
        };
        ui.exceptionDialog = [this](const std::string& message) { exceptions.push_back(message); };
        ui.confirm = [this](const std::wstring& text) {
            questions.push_back(text);
            return confirmAnswer;
        };
        ui.runEdit = [this](const std::function<void()>& body) {
            ++edits;
            body();
        };
        manager = std::make_unique<PaletteManager>(ui);
    }
    void TearDown() override {
        manager.reset();
        RegistryFixture::TearDown();
    }

    void writePalette(const std::string& fileName, const std::string& text) const {
        dir.write("data/Default/" + fileName, text);
    }
    std::string readPalette(const std::string& fileName) const {
        return ::Test::TempDir::read(defaultFolder / fileName);
    }
    std::vector<std::string> paletteFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(defaultFolder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::wstring> presetColorNames() const {
        std::vector<std::wstring> names;
        for (const auto* define : manager->getPresetColorList()) names.push_back(define->name);
        return names;
    }

    std::filesystem::path defaultFolder;
    std::unique_ptr<PaletteManager> manager;
    std::vector<std::wstring> errorTexts;
    std::vector<std::string> errorDetails;
    std::vector<std::string> exceptions;
    std::vector<std::wstring> questions;
    bool confirmAnswer = false;
    int edits = 0;
};

void expectColor(const PaletteColor& entry, float r, float g, float b) {
    EXPECT_FLOAT_EQ(entry.color[0], r);
    EXPECT_FLOAT_EQ(entry.color[1], g);
    EXPECT_FLOAT_EQ(entry.color[2], b);
    EXPECT_FLOAT_EQ(entry.color[3], 1.0f);
}

TEST_F(Palettes, EmptyFolderGivesTheSavedDefaultPalette) {
    manager->loadPalettes();
    ASSERT_EQ(manager->palettes.size(), 1u);
    const auto palette = manager->findPalette(L"default");
    ASSERT_TRUE(palette);
    ASSERT_EQ(palette->colors.size(), 64u);
    const std::vector<std::wstring> base = {L"white", L"red",  L"yellow",  L"green",
                                            L"aqua",  L"blue", L"magenta", L"black"};
    for (std::size_t b = 0; b < 8; ++b) EXPECT_EQ(palette->colors[8 * b].name, base[b]);
    EXPECT_EQ(palette->colors[1].name, L"");
    expectColor(palette->colors[1], 0.875f, 0.875f, 0.875f);
    expectColor(palette->colors[7], 0.125f, 0.125f, 0.125f);
    expectColor(palette->colors[10], 0.75f, 0.0f, 0.0f);
    expectColor(palette->colors[63], 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(presetColorNames(), base);

    const std::string text = readPalette("default.palette");
    EXPECT_EQ(text.rfind("0=ffffff|white\r\n1=dfdfdf\r\n", 0), 0u) << text;
    EXPECT_THAT(text, HasSubstr("\r\n6=404040\r\n7=202020\r\n8=ff0000|red\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\n63=000000\r\n"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 64);

    // Loading again finds the file: still one palette, and the preset colours take new order numbers.
    manager->loadPalettes();
    EXPECT_EQ(manager->palettes.size(), 1u);
    EXPECT_EQ(manager->nextColorOrder, 16u);
    EXPECT_EQ(presetColorNames(), base);
}

TEST_F(Palettes, FileLinesAreReadOrSkipped) {
    struct Case {
        const char* what;
        std::string text;
        int index;            // the entry to look at
        float r, g, b;        // its colour
        const wchar_t* name;  // its name
    };
    const std::vector<Case> cases = {
        {"plain entry", "3=ff0000", 3, 1, 0, 0, L""},
        {"named entry, CR LF", "3=00ff00|緑\r\n", 3, 0, 1, 0, L"緑"},
        {"two bars: the first name", "3=0000ff|a|b\n", 3, 0, 0, 1, L"a"},
        {"leading space and sign", " +3=ffffff\n", 3, 1, 1, 1, L""},
        {"two equals signs", "3=ff0000=1\n", 3, 0, 0, 0, L""},
        {"no index", "=ff0000\nx=ff0000\n", 0, 0, 0, 0, L""},
        {"index out of range", "64=ff0000\n-1=ff0000\n", 63, 0, 0, 0, L""},
        {"bad colour, later lines still read", "3=zzzzzz\n4=ffff00\n", 4, 1, 1, 0, L""},
        {"short colour", "3=ff00\n", 3, 0, 0, 0, L""},
        {"comment", ";3=ff0000\n", 3, 0, 0, 0, L""},
        {"name not in UTF-8", "3=ff0000|\x90\xd4\n", 3, 0, 0, 0, L""},
        {"byte-order mark keeps the first line",
         "\xEF\xBB\xBF"
         "0=ff0000|bom\n",
         0, 1, 0, 0, L"bom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writePalette("p.palette", c.text);
        const auto colors = PaletteDefine::loadPaletteFile(L"%Default%/p.palette");
        ASSERT_EQ(colors.size(), 64u);
        expectColor(colors[c.index], c.r, c.g, c.b);
        EXPECT_EQ(colors[c.index].name, c.name);
        // Every other entry stays black without a name.
        for (std::size_t i = 0; i < colors.size(); ++i) {
            if (static_cast<int>(i) == c.index) continue;
            EXPECT_EQ(colors[i].name, L"") << i;
            EXPECT_FLOAT_EQ(colors[i].color[0] + colors[i].color[1] + colors[i].color[2], 0.0f) << i;
        }
    }
    EXPECT_TRUE(PaletteDefine::loadPaletteFile(L"%Default%/missing.palette").empty());
}

TEST_F(Palettes, ADamagedFileIsNamedInAWarningAndSavingItLosesNoLine) {
    // Lines 2, 5, 6 and 8 do not read (the name of 8 is not UTF-8: read, it would be saved garbled), and
    // line 9 sets entry 7 again, so line 7 gives nothing either.
    writePalette("hand.palette",
                 "0=ff0000|赤\r\n3=zzzzzz\r\n; a comment\r\n\r\n99=00ff00\r\n5=0000ff=x\r\n7=00ff00\r\n"
                 "9=ff00ff|\x90\xd4\r\n7=0000ff\r\n");
    writePalette("clean.palette", "0=ffffff\r\n");
    ::Test::LogCapture log;
    manager->loadPalettes();
    const auto warnings = log.ofType("WARN");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0].message, HasSubstr((defaultFolder / "hand.palette").string()));
    EXPECT_THAT(warnings[0].message, HasSubstr("(line 2, 5, 6, 7, 8)"));
    EXPECT_TRUE(errorTexts.empty());
    const auto hand = manager->findPalette(L"hand");
    ASSERT_TRUE(hand);
    expectColor(hand->colors[7], 0, 0, 1);

    // Editing the palette writes the lines that gave nothing back before the entries, as they stood.
    manager->setColor(*hand, 7, {1, 1, 0, 1});
    const std::string text = readPalette("hand.palette");
    EXPECT_EQ(text.rfind("3=zzzzzz\r\n99=00ff00\r\n5=0000ff=x\r\n7=00ff00\r\n9=ff00ff|\x90\xd4\r\n0=ff0000|" +
                             System::wideToUtf8(L"赤") + "\r\n",
                         0),
              0u)
        << text;
    EXPECT_THAT(text, HasSubstr("\r\n7=ffff00\r\n"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 69);

    // Read again, the palette is the one edited and still warns about the same lines; a new palette made
    // from it takes the colours only.
    log.clear();
    manager->loadPalettes();
    EXPECT_EQ(log.count("WARN"), 1u);
    expectColor(manager->findPalette(L"hand")->colors[7], 1, 1, 0);
    ASSERT_TRUE(manager->createPalette(L"copy", *manager->findPalette(L"hand")));
    const std::string copy = readPalette("copy.palette");
    EXPECT_EQ(std::count(copy.begin(), copy.end(), '\n'), 64);

    // A file of nothing but bad lines says the first ten line numbers and how many more.
    std::string junk;
    for (int i = 0; i < 30; ++i) junk += "junk\n";
    writePalette("junk.palette", junk);
    log.clear();
    manager->loadPalettes();
    bool said = false;
    for (const auto& warning : log.ofType("WARN"))
        if (warning.message.find("junk.palette") != std::string::npos) {
            said = true;
            EXPECT_THAT(warning.message, HasSubstr("(line 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 20 more)"));
        }
    EXPECT_TRUE(said);
}

TEST_F(Palettes, NamesSortLabelsAndDuplicates) {
    writePalette("b.x.palette", "0=ffffff|w\n");
    writePalette("a.y.palette", "0=ff0000|r\n");
    writePalette("z.palette", "1=00ff00|w\n");
    writePalette("z.PALETTE", "0=000000\n");  // listed too (extensions compare without case): the same name
    manager->loadPalettes();
    ASSERT_EQ(errorTexts.size(), 1u);
    EXPECT_EQ(errorTexts[0], L"Failed to register palette. [z]\n\nDuplicate params with the same key exist.");

    const auto sorted = manager->getSortedPalettes();
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].name, L"y");
    EXPECT_EQ(sorted[0].label, L"a");
    EXPECT_EQ(sorted[1].label, L"b");
    EXPECT_EQ(sorted[2].name, L"z");
    EXPECT_EQ(sorted[2].label, L"");
    EXPECT_THAT(manager->getPaletteLabelList(), ElementsAre(L"a", L"b"));
    EXPECT_EQ(PaletteManager::splitFileName(L"a.b.c"), std::make_pair(std::wstring(L"a.b.c"), std::wstring()));

    // Two palettes naming an entry "w": one preset colour.
    EXPECT_EQ(manager->presetColors.size(), 2u);
    EXPECT_EQ(manager->presetColors.count(L"w"), 1u);
}

TEST_F(Palettes, NamingAnEntryTakesTheNameFromAnotherPalette) {
    writePalette("one.palette", "0=ff0000|赤\n");
    writePalette("two.palette", "5=00ff00\n");
    manager->loadPalettes();
    auto two = manager->findPalette(L"two");
    ASSERT_TRUE(manager->setColorName(*two, 5, std::wstring(L"赤")));
    EXPECT_EQ(manager->findPalette(L"one")->colors[0].name, L"");
    EXPECT_EQ(readPalette("one.palette").rfind("0=ff0000\r\n1=000000\r\n", 0), 0u);
    EXPECT_THAT(readPalette("two.palette"), HasSubstr(System::wideToUtf8(L"\r\n5=00ff00|赤\r\n")));
    ASSERT_EQ(manager->presetColors.count(L"赤"), 1u);
    EXPECT_FLOAT_EQ(manager->presetColors.at(L"赤").color[1], 1.0f);

    // A name the file cannot hold is refused and nothing changes: a "|" would cut it, an "=" would make the
    // reader skip the whole line, and a line break would end it.
    const std::string twoBefore = readPalette("two.palette");
    for (const wchar_t* name : {L"a|b", L"a=b", L"a\nb"}) {
        SCOPED_TRACE(System::wideToUtf8(name));
        errorDetails.clear();
        EXPECT_FALSE(manager->setColorName(*two, 6, std::wstring(name)));
        ASSERT_EQ(errorDetails.size(), 1u);
        EXPECT_THAT(errorDetails[0], HasSubstr("\"|\", \"=\" or control characters"));
        EXPECT_EQ(two->colors[6].name, L"");
        EXPECT_EQ(readPalette("two.palette"), twoBefore);
    }

    // Clearing the name, and a new colour: saved, and the preset colours follow inside an edit.
    const int before = edits;
    ASSERT_TRUE(manager->setColorName(*two, 5, std::nullopt));
    EXPECT_EQ(manager->presetColors.count(L"赤"), 0u);
    manager->setColor(*two, 5, {0.5f, 0.25f, 1.0f, 1.0f});
    EXPECT_THAT(readPalette("two.palette"), HasSubstr("\r\n5=8040ff\r\n"));
    EXPECT_EQ(edits, before + 2);
    EXPECT_THROW(manager->setColor(*two, 64, {0, 0, 0, 1}), std::exception);
}

TEST_F(Palettes, PresetColorSettingsSurviveReload) {
    writePalette("one.palette", "0=ff0000|赤\n1=0000ff|青\n");
    manager->loadPalettes();
    manager->presetColors.at(L"青").label = L"寒色";
    manager->reloadPresetColor();
    EXPECT_EQ(manager->presetColors.at(L"青").label, L"寒色");
    // Kept in mobrix2.ini under "Color." and the name, where the old entry wrote it on the way out.
    const std::string section = "Color." + System::wideToUtf8(L"青");
    ASSERT_TRUE(document().hasSection(section));
    EXPECT_EQ(std::string(document().getSection(section).findValue("label").text), System::wideToUtf8(L"寒色"));
    EXPECT_THAT(manager->getPresetColorLabelList(), ElementsAre(L"寒色"));
    EXPECT_THAT(presetColorNames(), ElementsAre(L"赤", L"青"));
}

TEST_F(Palettes, PresetColorOrderFollowsTheFolderNotTheHashMap) {
    // Hand-edited files naming one colour in several palettes: the first palette listed gives it, and the
    // colours come in listing order; enough palettes that a hash map's order would differ.
    std::vector<std::wstring> expected;
    for (int p = 0; p < 12; ++p) {
        const std::string hex = p < 10 ? "0000" + std::string(1, static_cast<char>('0' + p)) + "0" : "00ff00";
        writePalette("p" + std::string(1, static_cast<char>('a' + p)) + ".palette",
                     "0=" + hex + "|shared\n1=ffffff|own" + std::to_string(p) + "\n");
        if (p == 0) expected.push_back(L"shared");
        expected.push_back(L"own" + std::to_wstring(p));
    }
    manager->loadPalettes();
    ASSERT_EQ(manager->presetColors.count(L"shared"), 1u);
    EXPECT_EQ(manager->presetColors.at(L"shared").color, (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(presetColorNames(), expected);

    // Equal order values in the settings: ties keep the order in which the colours were made.
    for (auto& [name, define] : manager->presetColors) define.order = 7;
    manager->reloadPresetColor();
    ASSERT_EQ(manager->presetColors.at(L"own5").order, 7);
    EXPECT_EQ(presetColorNames(), expected);
}

TEST_F(Palettes, AFolderThatCannotBeWrittenGivesTheSaveErrorAndKeepsTheColours) {
    // The palette folder is a plain file: nothing can be listed or written there.
    std::filesystem::remove_all(defaultFolder);
    dir.write("data/Default", "not a folder");
    manager->loadPalettes();
    ASSERT_EQ(errorTexts.size(), 1u);
    EXPECT_EQ(errorTexts[0], L"パレットの保存に失敗しました");
    const auto palette = manager->findPalette(L"default");
    ASSERT_TRUE(palette);
    EXPECT_EQ(manager->presetColors.size(), 8u) << "the default palette is still used";

    manager->setColor(*palette, 1, {1, 0, 0, 1});
    ASSERT_EQ(errorTexts.size(), 2u);
    EXPECT_EQ(errorTexts[1], L"パレットの保存に失敗しました");
    EXPECT_FLOAT_EQ(palette->colors[1].color[1], 0.0f) << "the change stays in the running program";
    EXPECT_EQ(::Test::TempDir::read(defaultFolder), "not a folder");
}

TEST_F(Palettes, CreatedPaletteHasNoNamesAndAsksBeforeReplacing) {
    manager->loadPalettes();
    const auto source = manager->findPalette(L"default");
    ASSERT_TRUE(manager->createPalette(L"L.new", *source));
    const auto made = manager->findPalette(L"L.new");
    ASSERT_TRUE(made);
    for (const PaletteColor& entry : made->colors) EXPECT_EQ(entry.name, L"");
    expectColor(made->colors[8], 1, 0, 0);
    EXPECT_TRUE(questions.empty());

    // Onto an existing name: asked; no keeps the file, yes replaces it.
    made->colors[0].color = {0, 0, 1, 1};
    ASSERT_TRUE(manager->savePalette(*made));
    const std::string before = readPalette("L.new.palette");
    EXPECT_FALSE(manager->createPalette(L"L.new", *source));
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(readPalette("L.new.palette"), before);
    confirmAnswer = true;
    EXPECT_TRUE(manager->createPalette(L"L.new", *source));
    EXPECT_EQ(readPalette("L.new.palette").rfind("0=ffffff\r\n", 0), 0u);
}

TEST_F(Palettes, RenameMovesTheFileAndAsksBeforeReplacing) {
    writePalette("a.palette", "0=ff0000\n");
    writePalette("b.palette", "0=00ff00\n");
    manager->loadPalettes();

    EXPECT_FALSE(manager->renamePalette(L"a", L"b"));
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(paletteFiles(), (std::vector<std::string>{"a.palette", "b.palette"}));

    confirmAnswer = true;
    EXPECT_TRUE(manager->renamePalette(L"a", L"b"));
    EXPECT_EQ(paletteFiles(), std::vector<std::string>{"b.palette"});
    expectColor(manager->findPalette(L"b")->colors[0], 1, 0, 0);
    EXPECT_FALSE(manager->findPalette(L"a"));

    EXPECT_TRUE(manager->renamePalette(L"b", L"ラベル.c"));
    EXPECT_EQ(paletteFiles(), std::vector<std::string>{System::wideToUtf8(L"ラベル.c.palette")});

    // A failed move shows the exception dialog and the palettes are read again anyway.
    const int before = edits;
    EXPECT_FALSE(manager->renamePalette(L"missing", L"d"));
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_THAT(exceptions[0], HasSubstr("MoveFileEx"));
    EXPECT_THAT(exceptions[0], HasSubstr("Effect::PaletteManager::renamePalette"));
    EXPECT_EQ(edits, before + 1);
}

// A palette file whose extension is written in capitals (copied from a system where case does not matter)
// is saved, replaced and renamed as its own file: a second file of the name beside it would come back at
// the next start as a duplicate, and either copy could win.
TEST_F(Palettes, AFileWithACapitalExtensionIsSavedReplacedAndRenamedInPlace) {
    writePalette("Warm.PALETTE", "0=ff0000\r\n");
    writePalette("Cool.Palette", "0=0000ff\r\n");
    manager->loadPalettes();
    const auto warm = manager->findPalette(L"Warm");
    ASSERT_TRUE(warm);
    manager->setColor(*warm, 1, {0, 1, 0, 1});
    EXPECT_EQ(paletteFiles(), (std::vector<std::string>{"Cool.Palette", "Warm.PALETTE"}));
    EXPECT_THAT(readPalette("Warm.PALETTE"), HasSubstr("\r\n1=00ff00\r\n"));
    manager->loadPalettes();
    EXPECT_TRUE(errorTexts.empty());
    expectColor(manager->findPalette(L"Warm")->colors[1], 0, 1, 0);

    // Replacing Cool (confirmed) writes over its file.
    confirmAnswer = true;
    ASSERT_TRUE(manager->createPalette(L"Cool", *manager->findPalette(L"Warm")));
    EXPECT_EQ(paletteFiles(), (std::vector<std::string>{"Cool.Palette", "Warm.PALETTE"}));
    expectColor(manager->findPalette(L"Cool")->colors[0], 1, 0, 0);

    // Renaming Warm onto Cool moves Warm's file and takes Cool's away.
    ASSERT_TRUE(manager->renamePalette(L"Warm", L"Cool"));
    EXPECT_TRUE(exceptions.empty());
    EXPECT_EQ(paletteFiles(), std::vector<std::string>{"Cool.palette"});
    manager->loadPalettes();
    EXPECT_TRUE(errorTexts.empty());
    ASSERT_EQ(manager->palettes.size(), 1u);
    expectColor(manager->findPalette(L"Cool")->colors[1], 0, 1, 0);
}

TEST_F(Palettes, NamesThatLeaveTheFolderAreRefused) {
    writePalette("a.palette", "0=ff0000\n");
    manager->loadPalettes();
    const auto source = manager->findPalette(L"a");
    const std::vector<std::wstring> names = {L"", L"../up", L"..", L"x/y", L"x\\y", L".hidden", L"a:b", L"tab\t"};
    for (const std::wstring& name : names) {
        SCOPED_TRACE(System::wideToUtf8(name));
        errorTexts.clear();
        EXPECT_FALSE(manager->createPalette(name, *source));
        EXPECT_FALSE(manager->renamePalette(L"a", name));
        ASSERT_EQ(errorTexts.size(), 2u);
        EXPECT_EQ(errorTexts[0], L"パレットの作成に失敗しました");
        EXPECT_EQ(errorTexts[1], L"パレット名の変更に失敗しました");
    }
    EXPECT_EQ(paletteFiles(), std::vector<std::string>{"a.palette"});
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "up.palette"));
    EXPECT_TRUE(questions.empty());
}

}  // namespace
