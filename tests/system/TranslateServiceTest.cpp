/*
 * Runs the translation service against language files in a test install folder and a configuration
 * document. Files, stored language and desktop variables have to be in place before create(),
 * because the service picks its language and loads its tables while it is built; service.reset()
 * comes before the tests read what was stored. Lookups give the original text when no table has an
 * answer. Translate::translationActive lives outside the service object, so some tests switch it
 * directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "InstallFolder.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestHooks.h"
#include "system/Config.h"
#include "system/IniFile.h"
#include "system/TranslateService.h"

namespace {

using Translate::TranslateService;

// The desktop language that the automatic choice looks at, set for one test.
class DesktopLanguage {
public:
    // Clears the variables that would outrank LANG, then sets LANG. The object has to live until
    // create() has read the language.
    explicit DesktopLanguage(const char* language) {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            // std::getenv hands out a pointer into the environment, which the calls below change,
            // so the value is copied. An unset variable is kept as nullopt, apart from one set to
            // an empty text.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        setenv("LANG", language, 1);
    }
    ~DesktopLanguage() {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i])
                setenv(kVariables[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kVariables[i]);
        }
    }

private:
    static constexpr const char* kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

// Members are destroyed in reverse order: the service first, then its document reference, then the
// folder holding the files.
class TranslateServiceTest : public ::testing::Test {
protected:
    void setLanguage(const char* name) { document->get().findOrAddValue("Translate", "Language").text = name; }
    void writeLanguage(const std::string& name, const std::string& text) { folder.writeUser("Language/" + name, text); }
    // A second call replaces the service and leaves the earlier reference dangling, as does
    // service.reset().
    TranslateService& create() { return service.emplace(); }
    std::string storedLanguage() { return document->get().getSection("Translate").findValue("Language").text.str(); }

    ::Test::InstallFolder folder;
    std::optional<System::Config::DocumentReference> document{std::in_place};
    std::optional<TranslateService> service;
};

TEST_F(TranslateServiceTest, AutomaticChoiceOnAJapaneseDesktopKeepsTheCodeTexts) {
    DesktopLanguage desktop("ja_JP.UTF-8");
    writeLanguage("English.mbl2", "[Menu]\nファイル=File\n");
    TranslateService& translate = create();
    EXPECT_FALSE(Translate::translationActive);
    EXPECT_EQ(translate.language, L"");
    EXPECT_STREQ(translate.translateMenu(L"ファイル"), L"ファイル");
    service.reset();
    // The key has to exist although its value is empty: the Japanese choice is stored as a choice,
    // not left out.
    ASSERT_TRUE(document->get().getSection("Translate").contains("Language"));
    EXPECT_EQ(storedLanguage(), "");
}

TEST_F(TranslateServiceTest, AutomaticChoiceElsewhereTakesTheFirstListedLanguage) {
    DesktopLanguage desktop("en_US.UTF-8");
    writeLanguage("German.mbl2", "[Menu]\nファイル=Datei\n");
    writeLanguage("English.mbl2", "[Menu]\nファイル=File\n");
    TranslateService& translate = create();
    EXPECT_TRUE(Translate::translationActive);
    EXPECT_EQ(translate.language, L"English");
    EXPECT_STREQ(translate.translateMenu(L"ファイル"), L"File");
    service.reset();
    EXPECT_EQ(storedLanguage(), "English");
}

TEST_F(TranslateServiceTest, NoLanguageFilesLeaveNoLanguage) {
    DesktopLanguage desktop("en_US.UTF-8");
    create();
    EXPECT_FALSE(Translate::translationActive);
    EXPECT_EQ(service->language, L"");
}

TEST_F(TranslateServiceTest, TablesFromEverySectionWithLineBreaksAndEmptyValues) {
    // In these literals "\n" ends a line of the file, while "\\n" writes a backslash and an n,
    // which loading turns into a line break in keys and values alike.
    writeLanguage("English.mbl2",
                  "[Effect]\nぼかし=Blur\n"
                  "[Message]\n保存しました=Saved.\\nDone.\n二行\\n目=Two\\nlines\n空=\n"
                  "[Menu]\nファイル=File\n"
                  "[Dialog]\n名前=Name\n"
                  "[Name]\nLayer=Track\n"
                  "[ぼかし]\n範囲=Range\n");
    setLanguage("English");
    TranslateService& translate = create();
    ASSERT_TRUE(Translate::translationActive);
    EXPECT_STREQ(translate.translateEffect(L"ぼかし"), L"Blur");
    EXPECT_STREQ(translate.translateMessage(L"保存しました"), L"Saved.\nDone.");
    // A key written with backslash-n matches a text with a line break.
    EXPECT_STREQ(translate.translateMessage(L"二行\n目"), L"Two\nlines");
    // An empty value counts as not translated, so the key's text comes back instead of a blank.
    EXPECT_STREQ(translate.translateMessage(L"空"), L"空");
    EXPECT_STREQ(translate.translateMenu(L"ファイル"), L"File");
    EXPECT_EQ(translate.translateMenu(std::wstring(L"ファイル")), L"File");
    EXPECT_STREQ(translate.translateDialog(L"名前"), L"Name");
    EXPECT_STREQ(translate.translateName(L"Layer"), L"Track");
    // The five tables do not leak into one another, nor become section tables.
    EXPECT_STREQ(translate.translateMenu(L"名前"), L"名前");
    // Effect, Message, Menu, Dialog and Name go to their own tables, so of the six sections only
    // the last one is counted here.
    EXPECT_EQ(translate.sectionTables.size(), 1u);
    ASSERT_TRUE(translate.sectionTables.count(L"ぼかし"));
    const wchar_t* unknown = L"未知";
    // This compares pointers: the fallback hands back the caller's own pointer, not a copy, so the
    // result lives only as long as the argument.
    EXPECT_EQ(translate.translateEffect(unknown), unknown);
    EXPECT_EQ(TranslateService::lookup(translate.effectTable, nullptr), nullptr);

    // Without an active language every lookup gives the text itself.
    Translate::translationActive = false;
    const wchar_t* file = L"ファイル";
    // The Menu table still holds "File" for this text; the flag alone turns the lookup off.
    EXPECT_EQ(translate.translateMenu(file), file);
}

TEST_F(TranslateServiceTest, SectionAndPluginLookupsAndTheirFallbacks) {
    writeLanguage("English.mbl2",
                  "[Effect]\nサイズ=Size\n強さ=Strength\n"
                  "[Menu]\n開く=Open\n"
                  "[ぼかし]\nサイズ=Blur size\n"
                  "[MyPlugin]\n設定=Settings\n");
    setLanguage("English");
    TranslateService& translate = create();
    ASSERT_TRUE(Translate::translationActive);
    EXPECT_STREQ(translate.translateSection(L"サイズ", L"ぼかし"), L"Blur size");
    // The section exists but lacks the key, so the Effect table answers; an unknown section, as in
    // the next check, leads there as well.
    EXPECT_STREQ(translate.translateSection(L"強さ", L"ぼかし"), L"Strength");
    EXPECT_STREQ(translate.translateSection(L"サイズ", L"無い"), L"Size");
    EXPECT_EQ(translate.translateSection(nullptr, L"ぼかし"), nullptr);
    EXPECT_EQ(translate.translateSection(std::wstring(L"他"), std::wstring(L"ぼかし")), L"他");

    EXPECT_STREQ(translate.translatePluginText(L"設定", L"MyPlugin"), L"Settings");
    // A plug-in's own section has no fallback to the Effect table.
    EXPECT_STREQ(translate.translatePluginText(L"サイズ", L"MyPlugin"), L"サイズ");
    // Names of fixed tables work as plug-in names too: "Menu" and "Effect" get no section table of
    // their own, yet their entries are found.
    EXPECT_STREQ(translate.translatePluginText(L"開く", L"Menu"), L"Open");
    EXPECT_STREQ(translate.translatePluginText(L"サイズ", L"Effect"), L"Size");
    EXPECT_STREQ(translate.translatePluginText(L"開く", L"Other"), L"開く");
}

TEST_F(TranslateServiceTest, AdditionalFilesJoinTheMainFileWhichWins) {
    writeLanguage("English.mbl2", "[Menu]\n開く=Open\n");
    writeLanguage("English.plugin.mbl2", "[Menu]\n開く=Open (plug-in)\n閉じる=Close\n[MyPlugin]\n設定=Settings\n");
    // "Englishman" begins with the language's name but has no dot after it, so it is another
    // language and its entry must not load.
    writeLanguage("Englishman.mbl2", "[Menu]\n保存=Save\n");
    setLanguage("English");
    TranslateService& translate = create();
    EXPECT_STREQ(translate.translateMenu(L"開く"), L"Open");
    EXPECT_STREQ(translate.translateMenu(L"閉じる"), L"Close");
    EXPECT_STREQ(translate.translateMenu(L"保存"), L"保存");
    EXPECT_STREQ(translate.translatePluginText(L"設定", L"MyPlugin"), L"Settings");
}

TEST_F(TranslateServiceTest, MissingMainFileStillLoadsTheAdditionalFiles) {
    writeLanguage("French.extra.mbl2", "[Menu]\n開く=Ouvrir\n");
    setLanguage("French");
    TranslateService& translate = create();
    EXPECT_TRUE(Translate::translationActive);
    EXPECT_STREQ(translate.translateMenu(L"開く"), L"Ouvrir");
}

TEST_F(TranslateServiceTest, LanguageListNamesEachLanguageOnce) {
    // Only the part before the first dot names a language, so both English files count once. A
    // wrong extension and an empty name are left out, and "Default" stands first without a file.
    writeLanguage("English.mbl2", "");
    writeLanguage("English.plugin.mbl2", "");
    writeLanguage("German.mbl2", "");
    writeLanguage("German.notes.txt", "");
    writeLanguage(".mbl2", "");
    // A stored empty language is a choice of its own: the automatic one does not run although
    // files are present.
    setLanguage("");
    TranslateService& translate = create();
    EXPECT_FALSE(Translate::translationActive);
    EXPECT_EQ(translate.getLanguageList(), (std::vector<std::wstring>{L"Default", L"English", L"German"}));
}

TEST_F(TranslateServiceTest, ApplyRunsTheRebuildStepsOfTheirOwners) {
    writeLanguage("English.mbl2", "[Menu]\n開く=Open\n");
    setLanguage("");
    TranslateService& translate = create();
    std::vector<std::string> steps;
    int windowOwner = 0;
    int editOwner = 0;
    // Records "menu" only if translation is already active, which shows that the language is
    // switched before the steps run.
    translate.addRebuildStep(&windowOwner, [&] { steps.push_back(Translate::translationActive ? "menu" : "off"); });
    translate.addRebuildStep(&editOwner, [&] { steps.push_back("settings"); });
    translate.addRebuildStep(&windowOwner, [&] { steps.push_back("layout"); });

    translate.language = L"English";
    translate.applyLanguage();
    // Steps run in the order they were added, not grouped by owner.
    EXPECT_EQ(steps, (std::vector<std::string>{"menu", "settings", "layout"}));
    EXPECT_STREQ(translate.translateMenu(L"開く"), L"Open");

    steps.clear();
    // Takes out both steps of this owner, the first and the third, and leaves the other owner's in
    // place.
    translate.removeRebuildSteps(&windowOwner);
    translate.language = L"";
    translate.applyLanguage();
    EXPECT_FALSE(Translate::translationActive);
    EXPECT_EQ(steps, (std::vector<std::string>{"settings"}));
}

class RegisterLanguageFileTest : public TranslateServiceTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        // The hooks record message boxes, and a reset before and after keeps those of one test out
        // of the next.
        Platform::Ui::Testing::reset();
    }
    void TearDown() override { Platform::Ui::Testing::reset(); }
};

TEST_F(RegisterLanguageFileTest, CopiesFromTheExpandedPathSelectsAndAnnounces) {
    folder.writeInstall("Français.v2.mbl2",
                        "[Menu]\n開く=Ouvrir\n[Message]\n言語ファイルを設定しました=Langue choisie.\n");
    setLanguage("");
    TranslateService& translate = create();
    translate.registerLanguageFile(L"%AppInstall%/Français.v2.mbl2");

    EXPECT_EQ(::Test::TempDir::read(folder.data("Language/Français.v2.mbl2")),
              ::Test::TempDir::read(folder.install("Français.v2.mbl2")));
    // The name up to the first dot; its additional file is the one just installed.
    EXPECT_EQ(translate.language, L"Français");
    EXPECT_TRUE(Translate::translationActive);
    EXPECT_STREQ(translate.translateMenu(L"開く"), L"Ouvrir");
    const auto boxes = Platform::Ui::Testing::takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The announcement is itself looked up in the Message table; its French text shows that the
    // new file was loaded before the box was raised.
    EXPECT_EQ(boxes[0].request.text, L"Langue choisie.");
    EXPECT_EQ(boxes[0].request.caption, L"Mobrix Tavlek2");
    EXPECT_EQ(boxes[0].request.icon, Platform::Ui::MessageBoxIcon::Information);
}

TEST_F(RegisterLanguageFileTest, FailedCopySwitchesNothing) {
    writeLanguage("English.mbl2", "[Menu]\n開く=Open\n");
    setLanguage("English");
    TranslateService& translate = create();
    try {
        translate.registerLanguageFile(System::utf8ToWide(folder.install("missing.mbl2").string()));
        ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("CopyFile() failed"), std::string::npos) << text;
        EXPECT_NE(text.find("Translate::TranslateService::registerLanguageFile()"), std::string::npos) << text;
    }
    // The copy comes before any change of state, so after the exception the old language and its
    // table are still in use and nothing was announced.
    EXPECT_EQ(translate.language, L"English");
    EXPECT_STREQ(translate.translateMenu(L"開く"), L"Open");
    EXPECT_TRUE(Platform::Ui::Testing::takeMessageBoxes().empty());
}

// A file named only by its extension names no language: installed, it would switch the language off and
// still say that a language file was set.
TEST_F(RegisterLanguageFileTest, AFileThatNamesNoLanguageIsRefused) {
    writeLanguage("English.mbl2", "[Menu]\n開く=Open\n");
    folder.writeInstall(".mbl2", "[Menu]\n開く=Ouvrir\n");
    setLanguage("English");
    TranslateService& translate = create();
    try {
        translate.registerLanguageFile(L"%AppInstall%/.mbl2");
        ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
        // The refusal is reported in the same words as a failed copy, and the next check shows
        // that no file was left in the language folder.
        EXPECT_NE(std::string(e.what()).find("CopyFile() failed"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(folder.data("Language/.mbl2")));
    EXPECT_EQ(translate.language, L"English");
    EXPECT_TRUE(Translate::translationActive);
    EXPECT_STREQ(translate.translateMenu(L"開く"), L"Open");
    EXPECT_TRUE(Platform::Ui::Testing::takeMessageBoxes().empty());
}

TEST_F(RegisterLanguageFileTest, NamesThatDifferOnlyInCaseAreOneLanguageFile) {
    // The listing that offers a language ignores the case of names, so loading and replacing it do too.
    folder.writeInstall("Deutsch.MBL2", "[Menu]\n開く=Öffnen\n");
    writeLanguage("Deutsch.Plugin.MBL2", "[Menu]\n閉じる=Schließen\n");
    setLanguage("");
    TranslateService& translate = create();
    translate.registerLanguageFile(System::utf8ToWide(folder.install("Deutsch.MBL2").string()));
    EXPECT_EQ(translate.language, L"Deutsch");
    EXPECT_STREQ(translate.translateMenu(L"開く"), L"Öffnen");
    EXPECT_STREQ(translate.translateMenu(L"閉じる"), L"Schließen");

    // A newer file of the same language replaces the installed one instead of lying beside it unread.
    folder.writeInstall("new/deutsch.mbl2", "[Menu]\n開く=Aufmachen\n");
    translate.registerLanguageFile(System::utf8ToWide(folder.install("new/deutsch.mbl2").string()));
    // The installed spelling stays: "deutsch" is matched to the existing "Deutsch", and the new
    // text takes the place of the old one.
    EXPECT_EQ(translate.language, L"Deutsch");
    EXPECT_STREQ(translate.translateMenu(L"開く"), L"Aufmachen");
    EXPECT_FALSE(std::filesystem::exists(folder.data("Language/deutsch.mbl2")));
    EXPECT_EQ(translate.getLanguageList(), (std::vector<std::wstring>{L"Default", L"Deutsch"}));
}

}  // namespace

// Language files come from other people's editors: CRLF line ends, a repeated key, a bad line, bytes that are
// not UTF-8 and a very long value all leave the rest of the language usable.
TEST_F(TranslateServiceTest, OddLinesOfALanguageFileLeaveTheRestLoaded) {
    const std::string longValue(100000, 'x');
    // The repeated key, the line without "=" and the invalid bytes stand before good entries, so a
    // loader that gave up at one of them would lose the Message section.
    writeLanguage("English.mbl2",
                  "[Menu]\r\nファイル=File\r\nファイル=Second\r\nbad line\r\n"
                  "k\xFF=v\xFE\r\nlong=" +
                      longValue + "\r\n[Message]\r\n保存=Saved\r\n");
    writeLanguage("English.plugin.mbl2", "[Plug]\r\n色=Colour\r\n[Menu]\r\nファイル=Third\r\n");
    setLanguage("English");
    TranslateService& translate = create();
    ASSERT_TRUE(Translate::translationActive);
    // The first occurrence wins, and the main file comes first.
    EXPECT_STREQ(translate.translateMenu(L"ファイル"), L"File");
    // The value is plain ASCII, so its 100000 bytes become as many wide characters and a cut would
    // show in the size.
    EXPECT_EQ(translate.translateMenu(std::wstring(L"long")).size(), longValue.size());
    // The three entries are "ファイル", the key with the invalid byte and "long"; the line without "="
    // adds none, and neither do the later "Second" and "Third".
    EXPECT_EQ(translate.menuTable.size(), 3u);
    EXPECT_STREQ(translate.translateMessage(L"保存"), L"Saved");
    ASSERT_TRUE(translate.sectionTables.count(L"Plug"));
    EXPECT_STREQ(translate.translatePluginText(L"色", L"Plug"), L"Colour");
}

// A language file dragged from the language folder itself onto the preview is already in place: it is
// selected, and the file keeps its texts, however its path is spelt.
TEST_F(RegisterLanguageFileTest, AFileFromTheLanguageFolderItselfIsSelected) {
    const std::string text = "[Menu]\n開く=Open\n[Message]\n言語ファイルを設定しました=Language set.\n";
    writeLanguage("English.mbl2", text);
    setLanguage("");
    TranslateService& translate = create();
    // An absolute path, one with a folder placeholder and one with "./" all mean the same file, so
    // comparing the path texts alone would not reveal it.
    for (const std::wstring& path :
         {System::utf8ToWide(folder.data("Language/English.mbl2").string()), std::wstring(L"%Language%/English.mbl2"),
          System::utf8ToWide(folder.data("Language/./English.mbl2").string())}) {
        // Starting each pass with the language off makes the checks depend on this call and not on
        // the pass before.
        translate.language = L"";
        Translate::translationActive = false;
        translate.registerLanguageFile(path);
        // Copying a file onto itself can empty it before it is read, hence the comparison with the
        // text first written.
        EXPECT_EQ(::Test::TempDir::read(folder.data("Language/English.mbl2")), text);
        EXPECT_EQ(translate.language, L"English");
        EXPECT_TRUE(Translate::translationActive);
        EXPECT_STREQ(translate.translateMenu(L"開く"), L"Open");
        const auto boxes = Platform::Ui::Testing::takeMessageBoxes();
        // Taking the boxes also removes them, so each pass sees just its own.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].request.text, L"Language set.");
    }
}
