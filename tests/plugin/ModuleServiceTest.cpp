// The trust list in module.ini, the initialisation protocol of plug-in libraries and the log and config
// handles they receive, through the fixture libraries built beside the tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/os/SharedLibrary.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginHandleList.h"
#include "plugin/PluginText.h"
#include "support/AppFolder.h"
#include "support/LogCapture.h"
#include "support/Sanitizers.h"
#include "support/TempDir.h"
#include "support/TestLanguage.h"
#include "system/FileName.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"

namespace {

using Plugin::ModuleService;
using testing::HasSubstr;

std::string fixturePath(const std::string& name) { return std::string(MOBRIX_FIXTURE_PLUGINS) + "/" + name + ".mbx2"; }

// Gives each test a program folder of its own under a temporary directory. The hooks and the file
// name variables are reached without an object and so outlive a test, which is why TearDown resets
// both.
class ModuleServiceTest : public testing::Test {
protected:
    void SetUp() override { ::Test::makeProgramFolder(dir.path()); }
    void TearDown() override {
        // The askTrust hooks set by the tests capture local variables by reference. Left in place,
        // such a hook would refer to variables of a test that has already ended.
        ModuleService::hooks() = {};
        System::FileName::clearVariableList();
    }
    std::filesystem::path trustFile() const { return dir.path() / "data" / "module.ini"; }

    ::Test::TempDir dir;
};

struct Found {
    std::wstring name;
    // Null stands for the root folder and makes the key the bare name, as in "a.mbx2". A name such
    // as L"sub" is put in front, giving "sub\b.mbx2".
    const wchar_t* folder;
};

struct TrustCase {
    const char* why;
    // An absent file and a file with content are different starting points, so this is optional
    // instead of using an empty string for "no file".
    std::optional<std::string> stored;   // module.ini before the run; none: no file
    std::vector<Found> found;            // the files the scans ask about, in order
    std::set<std::wstring> accept;       // the keys the user trusts when asked
    // Compared as a whole vector, so a question too many, a missing one or a changed order fails
    // the case.
    std::vector<std::wstring> asked;     // the questions shown, in order
    std::optional<std::string> written;  // module.ini after the save; none: left as it was (or absent)
};

// Runs each case through a whole cycle: lay down the file, ask about the found files, save, then
// compare the questions and the file. A question is expected for a key whose stored value is
// missing, unreadable or 0, and the file should change only when the resulting list differs from
// the stored one.
TEST_F(ModuleServiceTest, TrustListAsksOnlyWhatIsNotTrustedAndRewritesOnlyWhatChanged) {
    // In the case with "trust=yes", a.lua is read as trusted, the reading ends at b.lua, and the 1
    // stored for c.lua is not taken over. So c.lua is asked about and declined, and the file keeps
    // its three sections because no new trust was given.
    const std::vector<TrustCase> cases = {
        {"a trusted key found again: no question, the file stays",
         "[a.mbx2]\r\ntrust=1\r\n",
         {{L"a.mbx2", nullptr}},
         {},
         {},
         std::nullopt},
        {"a stored 0 asks again; declining keeps the file",
         "[a.mbx2]\r\ntrust=0\r\n",
         {{L"a.mbx2", nullptr}},
         {},
         {L"a.mbx2"},
         std::nullopt},
        {"a section named twice is one section whose first value counts",
         "[a.mbx2]\r\ntrust=0\r\n[a.mbx2]\r\ntrust=1\r\n",
         {{L"a.mbx2", nullptr}},
         {},
         {L"a.mbx2"},
         std::nullopt},
        {"a stored 0 accepted becomes 1",
         "[a.mbx2]\r\ntrust=0\r\n",
         {{L"a.mbx2", nullptr}},
         {L"a.mbx2"},
         {L"a.mbx2"},
         "[a.mbx2]\r\ntrust=1\r\n"},
        {"letter case makes another key; the unseen one is dropped",
         "[A.mbx2]\r\ntrust=1\r\n",
         {{L"a.mbx2", nullptr}},
         {L"a.mbx2"},
         {L"a.mbx2"},
         "[a.mbx2]\r\ntrust=1\r\n"},
        {"a declined new file leaves no file", std::nullopt, {{L"a.mbx2", nullptr}}, {}, {L"a.mbx2"}, std::nullopt},
        {"a sub-folder key joins folder and name with a backslash",
         std::nullopt,
         {{L"b.mbx2", L"sub"}},
         {L"sub\\b.mbx2"},
         {L"sub\\b.mbx2"},
         "[sub\\b.mbx2]\r\ntrust=1\r\n"},
        {"an empty trust value counts as 0 and asks again",
         "[a.mbx2]\r\ntrust=\r\n",
         {{L"a.mbx2", nullptr}},
         {},
         {L"a.mbx2"},
         std::nullopt},
        {"a trust value that is no integer stops the reading there",
         "[a.lua]\r\ntrust=1\r\n[b.lua]\r\ntrust=yes\r\n[c.lua]\r\ntrust=1\r\n",
         {{L"a.lua", nullptr}, {L"c.lua", nullptr}},
         {},
         {L"c.lua"},
         std::nullopt},
        {"a section without trust stops the reading there",
         "[a.lua]\r\ntrust=1\r\n[b.lua]\r\nx=1\r\n[c.lua]\r\ntrust=1\r\n",
         {{L"a.lua", nullptr}, {L"c.lua", nullptr}},
         {},
         {L"c.lua"},
         std::nullopt},
    };
    for (const TrustCase& c : cases) {
        SCOPED_TRACE(c.why);
        // The cases share one folder, so the file of the case before must go first, or a case that
        // starts without a file would inherit it. Removing a file that does not exist is no error
        // here.
        std::filesystem::remove(trustFile());
        if (c.stored) dir.write("data/module.ini", *c.stored);
        std::vector<std::wstring> asked;
        // Records the question before answering it. The vector belongs to this pass of the loop
        // and the hook is replaced on the next pass, so the reference stays valid while the
        // service can call it.
        ModuleService::hooks().askTrust = [&](const std::wstring& key) {
            asked.push_back(key);
            return c.accept.count(key) > 0;
        };
        {
            // Made after the file and the hook are in place, and new for each case, so that no
            // answer given in an earlier case is remembered.
            ModuleService service;
            for (const Found& f : c.found) {
                const bool used = service.checkTrust(f.name, f.folder, Plugin::kInstallScript, false);
                const std::wstring key = ModuleService::trustKey(f.name, f.folder);
                // A file may be used if the user accepts it, or if the stored text holds a
                // "trust=1" and its key was not asked about. The check runs after the call, so a
                // question just shown is already in the vector. For the section named twice the
                // text does hold "trust=1", but a.mbx2 was asked about and declined, so false is
                // expected.
                EXPECT_EQ(used,
                          c.accept.count(key) > 0 || (c.stored && c.stored->find("trust=1") != std::string::npos &&
                                                      std::find(asked.begin(), asked.end(), key) == asked.end()));
            }
            service.saveTrustList();
        }
        EXPECT_EQ(asked, c.asked);
        const std::string after = ::Test::TempDir::read(trustFile());
        // Without an expected rewrite the file must equal what was stored. Where nothing was
        // stored either, both sides are empty, since reading an absent file gives an empty text
        // here.
        EXPECT_EQ(after, c.written ? *c.written : c.stored.value_or(""));
        EXPECT_FALSE(std::filesystem::exists(trustFile().string() + ".tmp"));
    }
}

// Two services stand for two runs of the program over the same file. The first finds both plug-ins
// and has nothing to write; the second finds only a.mbx2, so its save drops the section of b.mbx2.
TEST_F(ModuleServiceTest, RemovedFilesLeaveTheListAndTheUntouchedFileKeepsItsTime) {
    dir.write("data/module.ini", "[a.mbx2]\r\ntrust=1\r\n[b.mbx2]\r\ntrust=1\r\n");
    {
        ModuleService service;
        EXPECT_TRUE(service.checkTrust(L"a.mbx2", nullptr, Plugin::kInstallPlugin, false));
        // An empty folder means the root just as null does, so the key is "b.mbx2" and matches the
        // stored section. No question hook is set, so a true result can come only from the file.
        EXPECT_TRUE(service.checkTrust(L"b.mbx2", L"", Plugin::kInstallPlugin, false));
        const auto before = std::filesystem::last_write_time(trustFile());
        service.saveTrustList();
        // Comparing the text alone would not notice a file rewritten with the same content; the
        // unchanged time shows that the save skipped the write.
        EXPECT_EQ(std::filesystem::last_write_time(trustFile()), before);
    }
    ModuleService service;
    // Asking about a file is also what marks it as found. Since b.mbx2 is not asked about before
    // this save, it counts as removed although it was trusted.
    EXPECT_TRUE(service.checkTrust(L"a.mbx2", nullptr, Plugin::kInstallPlugin, false));
    service.saveTrustList();
    EXPECT_EQ(::Test::TempDir::read(trustFile()), "[a.mbx2]\r\ntrust=1\r\n");
}

// Any stored non-zero value trusts and is written back as it was read; plug-ins and scripts share one key.
TEST_F(ModuleServiceTest, StoredValuesStayAsReadAndBothRootsShareOneKey) {
    dir.write("data/module.ini", "[a.mbx2]\r\ntrust=-1\r\n[b.anm2]\r\ntrust=7\r\n");
    std::vector<std::wstring> asked;
    ModuleService::hooks().askTrust = [&](const std::wstring& key) {
        asked.push_back(key);
        return true;
    };
    ModuleService service;
    EXPECT_TRUE(service.checkTrust(L"a.mbx2", nullptr, Plugin::kInstallPlugin, false));
    EXPECT_TRUE(service.checkTrust(L"b.anm2", nullptr, Plugin::kInstallScript, false));
    EXPECT_TRUE(service.checkTrust(L"x.anm2", nullptr, Plugin::kInstallPlugin, false));
    // The same name found under the other root: answered by the first question.
    EXPECT_TRUE(service.checkTrust(L"x.anm2", L"", Plugin::kInstallScript, false));
    EXPECT_EQ(asked, std::vector<std::wstring>{L"x.anm2"});
    // The new x.anm2 makes the list differ from the file, which forces a write. Only so can the
    // next checks see that -1 and 7 are kept and not turned into 1.
    service.saveTrustList();
    const std::string written = ::Test::TempDir::read(trustFile());
    EXPECT_THAT(written, HasSubstr("[a.mbx2]\r\ntrust=-1\r\n"));
    EXPECT_THAT(written, HasSubstr("[b.anm2]\r\ntrust=7\r\n"));
    EXPECT_THAT(written, HasSubstr("[x.anm2]\r\ntrust=1\r\n"));
    // Three sections found plus the exact total length leave no room for further text, without
    // fixing the order in which the sections are written.
    EXPECT_EQ(written.size(),
              std::string("[a.mbx2]\r\ntrust=-1\r\n[b.anm2]\r\ntrust=7\r\n[x.anm2]\r\ntrust=1\r\n").size());
}

TEST_F(ModuleServiceTest, WithoutTheQuestionHookNothingIsTrustedAndPackagesAreNoTrustType) {
    ModuleService service;
    EXPECT_FALSE(service.checkTrust(L"x.mbx2", nullptr, Plugin::kInstallPlugin, false));
    // A package is refused with an exception instead of a plain false, so a caller that passes the
    // wrong type cannot mistake it for a file the user declined.
    try {
        (void)service.checkTrust(L"x.zip", nullptr, Plugin::kInstallPackage, false);
        FAIL() << "no error";
    } catch (const std::exception& error) {
        EXPECT_THAT(error.what(), HasSubstr("invalid trust file type"));
    }
    // The declined x.mbx2 must not be recorded as a 0 entry: with nothing trusted and no file
    // before, the save creates none.
    service.saveTrustList();
    EXPECT_FALSE(std::filesystem::exists(trustFile()));
}

// The list is replaced whole through a temporary file of its own; a leftover in the way of a fixed
// temporary name (here one that cannot be written over) must not cost the answers of every later run.
TEST_F(ModuleServiceTest, ALeftoverBesideTheListDoesNotKeepTheAnswersFromBeingSaved) {
    dir.write("data/module.ini", "[old.mbx2]\r\ntrust=1\r\n");
    // A directory takes the name on purpose: it cannot be opened as a file for writing, so a save
    // that relied on this fixed name would fail.
    std::filesystem::create_directories(trustFile().string() + ".tmp");
    ModuleService::hooks().askTrust = [](const std::wstring&) { return true; };
    ModuleService service;
    EXPECT_TRUE(service.checkTrust(L"new.mbx2", nullptr, Plugin::kInstallPlugin, false));
    service.saveTrustList();
    // The section of old.mbx2 is gone because this run did not ask about it, while the accepted
    // new.mbx2 is written as 1.
    EXPECT_EQ(::Test::TempDir::read(trustFile()), "[new.mbx2]\r\ntrust=1\r\n");
    // Nothing of the write is left beside the list.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(trustFile().parent_path()))
        if (entry.path().filename().string().find("module.ini") != std::string::npos)
            names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    // The second name is the directory made above. A temporary file left by the save with
    // "module.ini" in its name would appear here as a third entry.
    EXPECT_EQ(names, (std::vector<std::string>{"module.ini", "module.ini.tmp"}));
}

// A save that writes names the list as it lies on disk; one that has nothing to write says nothing.
TEST_F(ModuleServiceTest, AWritingSaveLogsTheExpandedPathOfTheList) {
    dir.write("data/module.ini", "[a.mbx2]\r\ntrust=1\r\n");
    ModuleService::hooks().askTrust = [](const std::wstring&) { return true; };
    // Filters by place as well as by type, so verbose lines from other parts of the program do not
    // disturb the comparison.
    const auto saveLines = [](const ::Test::LogCapture& log) {
        std::vector<std::string> lines;
        for (const ::Test::LogEntry& entry : log.ofType("VERBOSE"))
            if (entry.place == "System::IniFile::Save::Save") lines.push_back(entry.message);
        return lines;
    };
    {
        ModuleService service;
        EXPECT_TRUE(service.checkTrust(L"a.mbx2", nullptr, Plugin::kInstallPlugin, false));
        ::Test::LogCapture log;
        // The capture starts after the trust check, so it sees just what the save logs. The list
        // still equals the file, and no line is expected.
        service.saveTrustList();
        EXPECT_TRUE(saveLines(log).empty());
    }
    ModuleService service;
    // Here b.mbx2 is new and a.mbx2 is not found, so the list changes twice over and the save has
    // to write.
    EXPECT_TRUE(service.checkTrust(L"b.mbx2", nullptr, Plugin::kInstallPlugin, false));
    ::Test::LogCapture log;
    service.saveTrustList();
    EXPECT_EQ(saveLines(log), std::vector<std::string>{"saveFile : " + trustFile().string()});
    EXPECT_EQ(::Test::TempDir::read(trustFile()), "[b.mbx2]\r\ntrust=1\r\n");
}

TEST_F(ModuleServiceTest, ANameOrFolderHoldingASeparatorIsRefusedUnasked) {
    // Each would spell the key of another file: "sub\\x.mbx2" in the root is the sub-folder's file's key.
    dir.write("data/module.ini", "[x.mbx2]\r\ntrust=1\r\n[sub\\x.mbx2]\r\ntrust=1\r\n[a\\b\\x.mbx2]\r\ntrust=1\r\n");
    int asked = 0;
    // Counts the question and answers yes to it. If a refused name did reach the user, it would be
    // accepted, so the false results below cannot come from a declined question.
    ModuleService::hooks().askTrust = [&](const std::wstring&) { return ++asked > 0; };
    ModuleService service;
    // Without the refusal this name in the root would match the stored section "sub\x.mbx2" and
    // inherit the trust given to x.mbx2 in the folder sub.
    EXPECT_FALSE(service.checkTrust(L"sub\\x.mbx2", nullptr, Plugin::kInstallPlugin, false));
    // The forward slash is refused as well, although keys are joined with a backslash.
    EXPECT_FALSE(service.checkTrust(L"sub/x.mbx2", nullptr, Plugin::kInstallScript, false));
    EXPECT_FALSE(service.checkTrust(L"x.mbx2", L"a\\b", Plugin::kInstallPlugin, false));
    EXPECT_EQ(asked, 0);
    // The same key spelled properly, as a folder and a plain name, is accepted.
    EXPECT_TRUE(service.checkTrust(L"x.mbx2", L"sub", Plugin::kInstallPlugin, false));
}

// A kind is looked up as an index. 9 still has a name and 10 is the first one past the end;
// numbers outside on either side give an empty name instead of an error.
TEST(ModuleKindNames, KindsOutsideTheTableAreEmpty) {
    EXPECT_EQ(Plugin::moduleKindName(9), L"汎用プラグイン");
    EXPECT_EQ(Plugin::moduleKindName(6), L"入力プラグイン");
    EXPECT_EQ(Plugin::moduleKindName(10), L"");
    EXPECT_EQ(Plugin::moduleKindName(-1), L"");
}

// With a language, the names come from its Dialog table; a name it does not list stays as it is.
TEST_F(ModuleServiceTest, KindNamesAreTranslatedThroughTheDialogTable) {
    ::Test::TestLanguage language("[Dialog]\n汎用プラグイン=Common plug-in\n[Menu]\n入力プラグイン=Input\n");
    ASSERT_TRUE(Translate::translationActive);
    EXPECT_EQ(Plugin::moduleKindName(9), L"Common plug-in");
    // This name has an entry in the file, but under [Menu]. It stays untranslated, which shows
    // that other tables are not searched.
    EXPECT_EQ(Plugin::moduleKindName(6), L"入力プラグイン");
    EXPECT_EQ(Plugin::moduleKindName(10), L"");
}

// ---- initialisation ------------------------------------------------------------------------------------

class PluginInitializeTest : public ModuleServiceTest {
protected:
    // The base comes first so that the program folder exists before the two handle lists do;
    // TearDown undoes this in reverse.
    void SetUp() override {
        ModuleServiceTest::SetUp();
        logs.emplace();
        configs.emplace();
    }
    void TearDown() override {
        // The handles made during a test belong to these lists and end with them, so handle
        // pointers must not be used after this point.
        configs.reset();
        logs.reset();
        ModuleServiceTest::TearDown();
    }
    // The error text of initialising the fixture, "" when it succeeded.
    std::string initialize(const std::string& name, Platform::Os::SharedLibrary& library) {
        // The caller owns the library, so it is still loaded after this returns and can be
        // uninitialised or searched for exports. A failed open gets a text of its own, which keeps
        // a fixture that was not built from passing as a refusal.
        const std::string path = fixturePath(name);
        if (!library.open(path)) return "open failed: " + library.error();
        try {
            ModuleService::InitializePlugin(library, System::utf8ToWide(path));
        } catch (const std::exception& error) {
            return error.what();
        }
        return {};
    }
    std::optional<System::Singleton<Plugin::LogHandleList>> logs;
    std::optional<System::Singleton<Plugin::ConfigHandleList>> configs;
};

TEST_F(PluginInitializeTest, ExportsDecideTheHandlesAndTheVerdict) {
    MOBRIX_SKIP_FAULT_TEST_WHEN_SANITIZED();
    struct Case {
        const char* fixture;
        const char* error;  // "" for success
        // How many handles the case adds to each list, not the size of the lists.
        std::size_t logHandles, configHandles;
    };
    // The expected counts follow the order of the steps: version check, logger, config, then
    // InitializePlugin. A handle is made before the library's function receives it and is not
    // taken back on failure. So a fault in the logger step (init_fault2) leaves one log handle and
    // no config handle, while one in the config step (init_fault3) leaves one of each.
    const Case cases[] = {
        {"init_none", "", 0, 0},
        // The five of a library it links are not its own exports.
        {"init_dependent", "", 0, 0},
        {"init_version_host", "", 0, 0},
        {"init_version_next", "version not supported", 0, 0},  // refused before the logger is offered
        {"init_version_max", "version not supported", 0, 0},   // the comparison is unsigned
        {"init_logger_only", "", 1, 1},
        {"init_refuse", "initialize plugin failed", 1, 1},  // the handles stay
        // Only the low byte of InitializePlugin's result is its verdict.
        {"init_raw_low_byte_set", "", 0, 0},
        {"init_raw_low_byte_clear", "initialize plugin failed", 0, 0},
        {"init_fault1", "requireVersionProc() structured exception", 0, 0},
        {"init_fault2", "initializeLoggerProc() structured exception", 1, 0},
        {"init_fault3", "initializeConfigProc() structured exception", 1, 1},
        {"init_fault4", "initializeProc() structured exception", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        ::Test::LogCapture capture;
        // Handles of earlier cases stay in the lists, because the lists live as long as the test.
        // The sizes are therefore taken before each case and only the difference is compared.
        const std::size_t logsBefore = System::Singleton<Plugin::LogHandleList>::instance()->size();
        const std::size_t configsBefore = System::Singleton<Plugin::ConfigHandleList>::instance()->size();
        Platform::Os::SharedLibrary library;
        const std::string error = initialize(c.fixture, library);
        // An error also carries further text such as the plug-in's path, so a part of it is
        // matched. Success must be exactly empty, which also catches a library that failed to
        // open.
        if (*c.error) {
            EXPECT_THAT(error, HasSubstr(c.error));
        } else {
            EXPECT_EQ(error, "");
        }
        EXPECT_EQ(System::Singleton<Plugin::LogHandleList>::instance()->size() - logsBefore, c.logHandles);
        EXPECT_EQ(System::Singleton<Plugin::ConfigHandleList>::instance()->size() - configsBefore, c.configHandles);
    }
}

TEST_F(PluginInitializeTest, ErrorsNameThePluginAndTheLoggerWritesPluginLines) {
    MOBRIX_SKIP_FAULT_TEST_WHEN_SANITIZED();
    ::Test::LogCapture capture;
    Platform::Os::SharedLibrary library;
    const std::string error = initialize("init_version_next", library);
    EXPECT_THAT(error, HasSubstr("プラグインはこの本体バージョンをサポートしていません"));
    EXPECT_THAT(error, HasSubstr("init_version_next.mbx2"));

    Platform::Os::SharedLibrary logger;
    EXPECT_EQ(initialize("init_logger_only", logger), "");
    const auto lines = capture.ofType("PLUGIN");
    ASSERT_EQ(lines.size(), 1u);
    // The library was opened by its full path, but the place of its lines holds just the file
    // name.
    EXPECT_EQ(lines[0].place, "Plugin::init_logger_only.mbx2");
    EXPECT_EQ(lines[0].message, "fixture logger ready");
    // Done while the library is still loaded, as the call goes into the library's own code.
    ModuleService::UninitializePlugin(logger);

    Platform::Os::SharedLibrary faulting;
    // This fixture initialises without error; its fault comes when it is uninitialised, and there
    // too it must arrive as an ordinary exception.
    EXPECT_EQ(initialize("init_fault5", faulting), "");
    try {
        ModuleService::UninitializePlugin(faulting);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("uninitializeProc() structured exception"));
        // The "[Plugin]" note with the path belongs to initialisation errors and is not added to
        // this one.
        EXPECT_THAT(e.what(), testing::Not(HasSubstr("[Plugin]")));
    }
}

// With a language loaded the refusal of the host version is worded from the language's message table; the
// note and the plug-in's path stay as they are.
TEST_F(PluginInitializeTest, AVersionRefusalIsWordedInTheLoadedLanguage) {
    dir.write("data/Language/English.mbl2",
              "[Message]\nプラグインはこの本体バージョンをサポートしていません=The plug-in does not support this "
              "version of the editor\n");
    System::Config::DocumentReference document;
    // The language has to be chosen, and its file written, before the translate service is
    // constructed below, since the translation is expected to be active straight after that.
    document.get().findOrAddValue("Translate", "Language").text = "English";
    std::optional<System::Singleton<Translate::TranslateService>> translate{std::in_place};
    ASSERT_TRUE(Translate::translationActive);
    Platform::Os::SharedLibrary library;
    const std::string error = initialize("init_version_next", library);
    // The error text is already a string of its own, so the service can go before the checks. The
    // flag is a global and is cleared by hand, so that later tests run untranslated even if a
    // check below fails.
    translate.reset();
    Translate::translationActive = false;
    EXPECT_THAT(error, HasSubstr("version not supported"));
    // The layout is the translated sentence, an empty line, then the "[Plugin]" heading with the
    // path under it.
    EXPECT_THAT(error, HasSubstr("The plug-in does not support this version of the editor\n\n[Plugin]\n"));
    EXPECT_THAT(error, HasSubstr("init_version_next.mbx2"));
    EXPECT_THAT(error, testing::Not(HasSubstr("サポートしていません")));
}

// Every load of a library is initialised anew: a second load of the same file gets handles of its own,
// and those of the first stay in the lists.
TEST_F(PluginInitializeTest, TheSameLibraryLoadedTwiceGetsTwoSetsOfHandles) {
    // These references hide the fixture's members of the same names, which are the optionals that
    // own the lists.
    auto& logs = *System::Singleton<Plugin::LogHandleList>::instance();
    auto& configs = *System::Singleton<Plugin::ConfigHandleList>::instance();
    const std::size_t logsBefore = logs.size(), configsBefore = configs.size();
    ::Test::LogCapture capture;
    Platform::Os::SharedLibrary first;
    ASSERT_EQ(initialize("init_logger_only", first), "");
    using ConfigProc = CONFIG_HANDLE* (*)();
    // The fixture exports a function that returns the config handle it was given, which lets the
    // test compare what two loads received.
    auto handed = first.function<ConfigProc>("fixture_config");
    ASSERT_NE(handed, nullptr);
    CONFIG_HANDLE* firstConfig = handed();
    ModuleService::UninitializePlugin(first);
    // Closed before the second open: opening a file that is still loaded would share the loaded
    // copy and its variables.
    first.close();
    Platform::Os::SharedLibrary second;
    ASSERT_EQ(initialize("init_logger_only", second), "");
    CONFIG_HANDLE* secondConfig = second.function<ConfigProc>("fixture_config")();
    // The first handle still exists in the list, so its address cannot have been reused and a
    // different address does mean a handle of its own.
    EXPECT_NE(secondConfig, firstConfig);
    EXPECT_EQ(logs.size() - logsBefore, 2u);
    EXPECT_EQ(configs.size() - configsBefore, 2u);
    EXPECT_EQ(capture.count("PLUGIN"), 2u);
    // The first load's handle still answers.
    EXPECT_EQ(firstConfig->get_layout_size(firstConfig, "Missing"), 0);
    ModuleService::UninitializePlugin(second);
}

// Each of the five log functions writes one line of its own type, placed under the library's file name,
// with the message as given: it is no format.
TEST_F(PluginInitializeTest, EachLogFunctionWritesItsOwnLineTypeWithTheMessageAsGiven) {
    // Made directly from a name, with no library loaded: the name alone decides the place of the
    // lines.
    LOG_HANDLE* handle = System::Singleton<Plugin::LogHandleList>::instance()->make(L"writer.mbx2");
    using Write = void (*)(LOG_HANDLE*, const char16_t*);
    const std::pair<Write, const char*> functions[] = {
        {handle->log, "PLUGIN"},  {handle->info, "INFO"},       {handle->warn, "WARN"},
        {handle->error, "ERROR"}, {handle->verbose, "VERBOSE"},
    };
    for (const auto& [write, type] : functions) {
        SCOPED_TRACE(type);
        ::Test::LogCapture capture;
        // The percent signs would be replaced or misread if the message went through a formatting
        // function, so the text must come back character for character.
        write(handle, u"100% %s %d done");
        write(handle, nullptr);  // nothing to write: no line
        // Takes lines of every type, so a line written for the null message would be noticed even
        // under a different type.
        const auto lines = capture.entries();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].type, type);
        EXPECT_EQ(lines[0].place, "Plugin::writer.mbx2");
        EXPECT_EQ(lines[0].message, "100% %s %d done");
    }
}

// ---- the config handle --------------------------------------------------------------------------------

class ConfigHandleTest : public testing::Test {
protected:
    void SetUp() override {
        // The test's values in the data folder's style, read before the shipped one.
        ::Test::makeProgramFolder(dir.path());
        dir.write("data/style.conf",
                  "[Font]\r\nDefaultFamily=Noto Sans\r\nTitle=20,Serif Name\r\nSizeOnly=15\r\nNoFamily=12,\r\n"
                  "BadSize=big,Serif\r\n[Color]\r\nBack=ff0000\r\nList=ff0000,00ff00,0000ff\r\nBad=zz\r\n"
                  "Empty=\r\n[Layout]\r\nWidth=42\r\nBadWidth=wide\r\n");
        // Constructed after style.conf is written, so the test's values are there to be read; the
        // config handle is made last.
        settings.emplace();
        configs.emplace();
        handle = System::Singleton<Plugin::ConfigHandleList>::instance()->make(L"fixture.mbx2");
    }
    void TearDown() override {
        configs.reset();
        settings.reset();
        System::FileName::clearVariableList();
    }
    ::Test::TempDir dir;
    std::optional<System::Singleton<Setting::SettingService>> settings;
    std::optional<System::Singleton<Plugin::ConfigHandleList>> configs;
    // Owned by the list in configs, not by the test; it is not valid once TearDown has reset that
    // list.
    CONFIG_HANDLE* handle = nullptr;
};

TEST_F(ConfigHandleTest, StyleValuesReadAsTheHandleFunctionsPromise) {
    ::Test::LogCapture capture;
    struct FontCase {
        const char* key;
        const wchar_t* family;
        float size;
    };
    // A font entry is a size, optionally followed by a comma and a family. "15" keeps the default
    // family, and "12," does too because its family is empty. In "big,Serif" the size is no
    // number, so the whole entry is dropped: the result is Noto Sans at 13, not Serif at 13.
    const FontCase fonts[] = {
        {"DefaultFamily", L"Noto Sans", 13.0f}, {"Title", L"Serif Name", 20.0f},   {"SizeOnly", L"Noto Sans", 15.0f},
        {"Missing", L"Noto Sans", 13.0f},       {"NoFamily", L"Noto Sans", 12.0f}, {"BadSize", L"Noto Sans", 13.0f},
    };
    for (const FontCase& f : fonts) {
        SCOPED_TRACE(f.key);
        FONT_INFO* info = handle->get_font_info(handle, f.key);
        // The answer lies inside the handle and the next lookup overwrites it. A caller that needs
        // two fonts has to copy the first before asking for the second.
        ASSERT_EQ(info, &handle->font);
        EXPECT_EQ(Plugin::fromUtf16(info->name), f.family);
        EXPECT_FLOAT_EQ(info->size, f.size);
    }
    EXPECT_EQ(capture.count("WARN"), 1u);  // the malformed size; a size with an empty family is well formed

    struct IntCase {
        const char* key;
        std::int32_t index;
        std::int32_t expected;
    };
    // Index -1 asks for the number of colours: 3 for List and 0 for an empty value. Indexes from 0
    // pick a colour, and one past the end, such as 3 for List, gives 0, as do missing and
    // malformed entries. A result of 0 therefore does not tell black from an error.
    const IntCase colors[] = {
        {"Back", 0, 0xff0000}, {"List", -1, 3},  {"List", 1, 0x00ff00}, {"List", 2, 0x0000ff},
        {"List", 3, 0},        {"Empty", -1, 0}, {"Missing", 0, 0},     {"Bad", 0, 0},
    };
    for (const IntCase& c : colors) {
        SCOPED_TRACE(std::string(c.key) + ":" + std::to_string(c.index));
        EXPECT_EQ(handle->get_color_code_index(handle, c.key, c.index), c.expected);
    }
    // Without an index the first colour of the list is returned.
    EXPECT_EQ(handle->get_color_code(handle, "List"), 0xff0000);
    EXPECT_EQ(handle->get_layout_size(handle, "Width"), 42);
    EXPECT_EQ(handle->get_layout_size(handle, "BadWidth"), 0);
    EXPECT_EQ(handle->get_layout_size(handle, "Missing"), 0);
    // Nothing was added to the settings document by the lookups of missing keys.
    EXPECT_FALSE(System::Singleton<Setting::SettingService>::instance()->style.getSection("Color").contains("Missing"));
}

TEST_F(ConfigHandleTest, TextsComeBackUnchangedWithoutALanguageAndTheDataFolderEndsInASlash) {
    const char16_t* text = u"設定";
    // Compares addresses, not characters: with no translation the caller gets back its own
    // pointer, so the text lives only as long as the caller keeps it.
    EXPECT_EQ(handle->translate(handle, text), text);
    EXPECT_EQ(handle->get_language_text(handle, u"Menu", text), text);
    const std::wstring folder = Plugin::fromUtf16(handle->app_data_path);
    // The expanded variable has no slash at its end; the handle adds it, so a plug-in can append a
    // file name directly.
    EXPECT_EQ(folder, System::FileName::expanded(L"%AppData%") + L"/");
}

TEST_F(ConfigHandleTest, TextsAreTranslatedFromThePluginsOwnSectionOrTheNamedTable) {
    // The word for "open" is left out of the fixture's own section but appears in two others, so
    // the checks below can tell which section was searched.
    dir.write("data/Language/English.mbl2",
              "[fixture.mbx2]\n設定=Settings\n[Menu]\n開く=Open\n[other.mbx2]\n開く=Opened elsewhere\n");
    System::Config::DocumentReference document;
    document.get().findOrAddValue("Translate", "Language").text = "English";
    std::optional<System::Singleton<Translate::TranslateService>> translate{std::in_place};
    ASSERT_TRUE(Translate::translationActive);

    // The section is found by the name the handle was made with, fixture.mbx2.
    const char16_t* settings = handle->translate(handle, u"設定");
    EXPECT_EQ(Plugin::fromUtf16(settings), L"Settings");
    // The translation stays where it was handed out; a text the section lacks comes back as it was given.
    EXPECT_EQ(handle->translate(handle, u"設定"), settings);
    const char16_t* open = u"開く";
    EXPECT_EQ(handle->translate(handle, open), open);
    EXPECT_EQ(Plugin::fromUtf16(handle->get_language_text(handle, u"Menu", open)), L"Open");
    // The table is chosen by name alone, so a plug-in can also read the section of another one.
    EXPECT_EQ(Plugin::fromUtf16(handle->get_language_text(handle, u"other.mbx2", open)), L"Opened elsewhere");
    EXPECT_EQ(handle->get_language_text(handle, u"Dialog", open), open);

    // Another language chosen while the program runs: the plug-in reads its texts, and what it was handed
    // before still reads as it did.
    dir.write("data/Language/Deutsch.mbl2", "[fixture.mbx2]\n設定=Einstellungen\n[Menu]\n開く=Öffnen\n");
    Translate::TranslateService& service = *System::Singleton<Translate::TranslateService>::instance();
    service.language = L"Deutsch";
    // Setting the name is followed by this call, which loads the language; the lookups after it
    // are expected to use the new texts.
    service.applyLanguage();
    EXPECT_EQ(Plugin::fromUtf16(handle->translate(handle, u"設定")), L"Einstellungen");
    EXPECT_EQ(Plugin::fromUtf16(handle->get_language_text(handle, u"Menu", open)), L"Öffnen");
    // A plug-in may keep a pointer it was handed, so switching to Deutsch must neither free nor
    // overwrite the English text.
    EXPECT_EQ(Plugin::fromUtf16(settings), L"Settings");
    service.language = L"English";
    service.applyLanguage();
    // Back in English the same address is returned, so the kept text is reused and not stored a
    // second time.
    EXPECT_EQ(handle->translate(handle, u"設定"), settings);

    translate.reset();
    Translate::translationActive = false;
}

}  // namespace
