// Installing dropped files and packages: the classification, the confirmations, the queue carried out
// when the module service goes, the package records, and reinstalls that drop a file or fail midway.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <future>
#include <optional>
#include <set>
#include <thread>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/zip/ZipWriter.h"
#include "plugin/ModulePackage.h"
#include "plugin/ModuleService.h"
#include "support/AppFolder.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/EventCommandType.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace {

namespace fs = std::filesystem;
using Plugin::ModuleService;
using testing::HasSubstr;

struct Entry {
    std::string name;
    std::string bytes;
};

fs::path makeZip(const fs::path& path, const std::vector<Entry>& entries) {
    Platform::Zip::Writer writer;
    EXPECT_EQ(writer.create(path.string()), 0);
    for (const Entry& e : entries) EXPECT_EQ(writer.addFile(e.name, e.bytes), 0) << e.name;
    EXPECT_EQ(writer.commit(), 0);
    return path;
}

std::wstring wide(const fs::path& path) { return System::utf8ToWide(path.string()); }

// Counts the restarts the editor is asked for: they reach the main window as posted commands.
class RestartRequests {
public:
    RestartRequests() {
        window_ = Platform::Ui::createWindow({},
                                             [this](Platform::Ui::WindowHandle w, Platform::Ui::Message m,
                                                    std::uintptr_t wp, std::intptr_t lp) -> std::intptr_t {
                                                 if (m != Platform::Ui::Message::User)
                                                     return Platform::Ui::defaultWindowProc(w, m, wp, lp);
                                                 posted_.push_back(wp);
                                                 return 0;
                                             });
        Platform::Ui::setMainWindow(window_);
    }
    ~RestartRequests() {
        Platform::Ui::destroyWindow(window_);
        Platform::Ui::setMainWindow(0);
        Platform::Ui::processPendingMessages();
    }
    RestartRequests(const RestartRequests&) = delete;
    RestartRequests& operator=(const RestartRequests&) = delete;

    // The restarts posted so far.
    std::ptrdiff_t count() {
        Platform::Ui::processPendingMessages();
        return std::count(posted_.begin(), posted_.end(),
                          static_cast<std::uintptr_t>(Event::EventCommandType::ApplicationRestart));
    }
    void clear() {
        Platform::Ui::processPendingMessages();
        posted_.clear();
    }

private:
    Platform::Ui::WindowHandle window_{};
    std::vector<std::uintptr_t> posted_;
};

TEST(InstallFileType, ExtensionsIgnoreCaseButThePackageSuffixIsExact) {
    const std::pair<const wchar_t*, int> cases[] = {
        {L"a.mbx2", 1},       {L"C:\\x\\A.MBF2", 1}, {L"a.mbi2", 1},      {L"a.mbo2", 1},         {L"s.anm2", 2},
        {L"s.Mod2", 2},       {L"s.tra", 2},         {L"s.obj", 2},       {L"p.mb2pkg.zip", 3},   {L"mb2pkg.zip", 3},
        {L"P.MB2PKG.ZIP", 0}, {L"plain.zip", 0},     {L"noextension", 0}, {L"dir.mbx2\\file", 0}, {L"a.lua", 0},
    };
    for (const auto& [text, type] : cases) EXPECT_EQ(ModuleService::getInstallFileType(text), type) << text;
}

// A pipe or device named like an object script is never opened to tell a model from a script: the drag over
// the preview asks while the user holds the files, and opening a pipe waits for a writer.
TEST(InstallFileType, ANamedPipeIsClassifiedByItsNameWithoutBeingRead) {
    ::Test::TempDir dir;
    const fs::path pipe = dir.path() / "model.obj";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::future<std::int32_t> type =
        std::async(std::launch::async, [&] { return ModuleService::getDroppedFileType(wide(pipe)); });
    const bool ended = type.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!ended) {
        // Lets a reader that got stuck in the open go.
        const int writer = ::open(pipe.c_str(), O_WRONLY);
        if (writer >= 0) ::close(writer);
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(type.get(), 2);
}

class InstallTest : public testing::Test {
protected:
    void SetUp() override {
        ::Test::makeProgramFolder(dir.path());
        data = dir.path() / "data";
    }
    void TearDown() override {
        ModuleService::hooks() = {};
        System::FileName::clearVariableList();
    }
    fs::path drop(const std::string& name, const std::string& bytes) { return dir.write("drop/" + name, bytes); }

    ::Test::TempDir dir;
    fs::path data;
};

// The install folders are given unexpanded; a script goes into the first sub-folder of the script folder
// that holds its name (never deeper), else into the script folder itself.
TEST_F(InstallTest, InstallFoldersAndTheScriptSubFolderOfADroppedName) {
    EXPECT_EQ(ModuleService::getInstallPluginScriptPath(1, L"sub"), L"%Plugin%/");
    EXPECT_EQ(ModuleService::getInstallPluginScriptPath(2, nullptr), L"%Script%/");
    EXPECT_EQ(ModuleService::getInstallPluginScriptPath(2, L""), L"%Script%/");
    EXPECT_EQ(ModuleService::getInstallPluginScriptPath(2, L"sub"), L"%Script%/sub/");
    EXPECT_EQ(ModuleService::getInstallPluginScriptPath(3, L"sub"), L"%AppData%/");
    for (const std::int32_t type : {0, 4, -1}) {
        try {
            ModuleService::getInstallPluginScriptPath(type, nullptr);
            ADD_FAILURE() << type;
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(),
                         "invalid install file type\n\n[Place]\nPlugin::ModuleService::getInstallPluginScriptPath()");
        }
    }
    dir.write("data/Script/b/s.anm2", "b");
    dir.write("data/Script/c/s.anm2", "c");
    dir.write("data/Script/c/deep/t.anm2", "deep");
    dir.write("data/Script/u.anm2", "root");
    EXPECT_EQ(ModuleService::findScriptFolder(L"s.anm2"), L"b");
    EXPECT_EQ(ModuleService::findScriptFolder(L"t.anm2"), L"");
    EXPECT_EQ(ModuleService::findScriptFolder(L"u.anm2"), L"");
    EXPECT_EQ(ModuleService::findScriptFolder(L"none.anm2"), L"");

    ModuleService service;
    try {
        service.requestInstallPluginScriptFile({wide(drop("x.txt", "x"))});
        ADD_FAILURE() << "a text file was taken";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(),
                     "invalid install file type\n\n[Place]\nPlugin::ModuleService::requestInstallPluginScriptFile()");
    }
}

TEST_F(InstallTest, DroppedFilesAreAskedOneByOneAndCopiedWhenTheServiceGoes) {
    dir.write("data/Script/b/s.anm2", "old b");
    dir.write("data/Script/c/s.anm2", "old c");
    dir.write("data/Plugin/p.mbx2", "old plugin");
    std::vector<std::pair<std::wstring, bool>> asked;
    ModuleService::hooks().confirmInstall = [&](const std::wstring& key, bool exists) {
        asked.emplace_back(key, exists);
        return key != L"q.mbx2";
    };
    const fs::path p = drop("p.mbx2", "new plugin");
    const fs::path q = drop("q.mbx2", "declined");
    const fs::path s = drop("s.anm2", "new script");
    {
        ModuleService service;
        service.requestInstallPluginScriptFile({wide(p), wide(q), wide(s)});
        ASSERT_EQ(service.installQueue().size(), 2u);
        EXPECT_EQ(service.installQueue()[1].destination, wide(data / "Script/b/s.anm2"));
        // Trusted at once, and saved before the restart.
        EXPECT_THAT(::Test::TempDir::read(data / "module.ini"), HasSubstr("[b\\s.anm2]\r\ntrust=1\r\n"));
        EXPECT_THAT(::Test::TempDir::read(data / "module.ini"), HasSubstr("[p.mbx2]\r\ntrust=1\r\n"));
        // Nothing is copied while the program runs.
        EXPECT_EQ(::Test::TempDir::read(data / "Plugin/p.mbx2"), "old plugin");
    }
    const std::vector<std::pair<std::wstring, bool>> expected = {
        {L"p.mbx2", true}, {L"q.mbx2", false}, {L"b\\s.anm2", true}};
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/p.mbx2"), "new plugin");
    EXPECT_EQ(::Test::TempDir::read(data / "Script/b/s.anm2"), "new script");
    EXPECT_EQ(::Test::TempDir::read(data / "Script/c/s.anm2"), "old c");
    EXPECT_FALSE(fs::exists(data / "Plugin/q.mbx2"));
}

TEST_F(InstallTest, TheSameFileDroppedTwiceIsQueuedTwiceAndInstalledAsItIsAtTheEnd) {
    std::vector<std::pair<std::wstring, bool>> asked;
    ModuleService::hooks().confirmInstall = [&](const std::wstring& key, bool exists) {
        asked.emplace_back(key, exists);
        return true;
    };
    const fs::path p = drop("p.mbx2", "first");
    {
        ModuleService service;
        service.requestInstallPluginScriptFile({wide(p)});
        dir.write("drop/p.mbx2", "second");
        service.requestInstallPluginScriptFile({wide(p)});
        ASSERT_EQ(service.installQueue().size(), 2u);
        EXPECT_EQ(service.installQueue()[0].destination, service.installQueue()[1].destination);
    }
    // Nothing was copied between the drops, so neither question saw the file at its destination.
    const std::vector<std::pair<std::wstring, bool>> expected = {{L"p.mbx2", false}, {L"p.mbx2", false}};
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/p.mbx2"), "second");
    EXPECT_EQ(::Test::TempDir::read(data / "module.ini"), "[p.mbx2]\r\ntrust=1\r\n");
}

// Each copy at the service's end is logged before it is made, in the order of the queue, naming the
// dropped file and its destination.
TEST_F(InstallTest, EveryQueuedCopyIsLoggedWithItsSourceAndDestination) {
    ModuleService::hooks().confirmInstall = [](const std::wstring&, bool) { return true; };
    dir.write("data/Script/sub/s.anm2", "old");
    const fs::path s = drop("s.anm2", "script"), p = drop("p.mbx2", "plugin");
    ::Test::LogCapture log;
    {
        ModuleService service;
        service.requestInstallPluginScriptFile({wide(s), wide(p)});
    }
    std::vector<std::string> lines;
    for (const ::Test::LogEntry& entry : log.ofType("INFO"))
        if (entry.place == "Plugin::ModuleService::executeInstallPluginScriptFile") lines.push_back(entry.message);
    const std::vector<std::string> expected = {
        "install : " + s.string() + " -> " + (data / "Script/sub/s.anm2").string(),
        "install : " + p.string() + " -> " + (data / "Plugin/p.mbx2").string()};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(::Test::TempDir::read(data / "Script/sub/s.anm2"), "script");
}

TEST_F(InstallTest, DecliningEverythingQueuesNothingAndAFailedCopyIsShownAfterTheJoin) {
    ModuleService::hooks().confirmInstall = [](const std::wstring&, bool) { return false; };
    {
        ModuleService service;
        service.requestInstallPluginScriptFile({wide(drop("a.mbx2", "a")), wide(drop("b.anm2", "b"))});
        EXPECT_FALSE(service.installPending());
        EXPECT_THROW(service.requestInstallPluginScriptFile({wide(drop("c.txt", "c"))}), std::exception);
    }
    EXPECT_FALSE(fs::exists(data / "module.ini"));

    std::vector<std::string> shown;
    std::thread::id shownOn;
    ModuleService::hooks().confirmInstall = [](const std::wstring&, bool) { return true; };
    ModuleService::hooks().showInstallError = [&](const std::exception& error) {
        shown.push_back(error.what());
        shownOn = std::this_thread::get_id();
    };
    const fs::path gone = drop("gone.mbx2", "x");
    dir.write("data/Script/old/s.anm2", "old");
    ::Test::LogCapture log;
    {
        ModuleService service;
        service.requestInstallPluginScriptFile(
            {wide(gone), wide(drop("kept.mbx2", "kept")), wide(drop("s.anm2", "new"))});
        fs::remove(gone);
        // The script's folder goes before the copy: the source is fine, the destination is what failed.
        fs::remove_all(data / "Script/old");
    }
    ASSERT_EQ(shown.size(), 2u);
    // The platform error of the copy, with both ends named.
    const std::string notFound = "The system cannot find the file specified.";
    for (const std::string& text : shown)
        EXPECT_THAT(text, testing::StartsWith("CopyFile() failed.\n\n[Note]\nHRESULT: 0x80070002\n" + notFound + "\n"));
    EXPECT_THAT(shown[0], HasSubstr("gone.mbx2 -> "));
    EXPECT_THAT(shown[1], HasSubstr(" -> " + (data / "Script/old/s.anm2").string()));
    for (const std::string& text : shown)
        EXPECT_THAT(text, testing::EndsWith("\n\n[Place]\nPlugin::ModuleService::executeInstallPluginScriptFile()"));
    std::size_t platformLines = 0;
    for (const ::Test::LogEntry& entry : log.ofType("ERROR"))
        platformLines +=
            entry.message == "CopyFile() failed in Plugin::ModuleService::executeInstallPluginScriptFile() [" +
                                 notFound + "] (HRESULT: 0x80070002)";
    EXPECT_EQ(platformLines, 2u);
    EXPECT_TRUE(shownOn == std::this_thread::get_id());  // the main thread, after the join
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/kept.mbx2"), "kept");
    EXPECT_FALSE(fs::exists(data / "Plugin/.install.tmp"));
}

// Every file of a drop gets its question first; the trust list is saved and the restart asked for after
// the last one, and only while something is queued in this run. An uninstallable file ends its drop
// before any of that, keeping what was queued before it.
TEST_F(InstallTest, TheRestartFollowsTheLastQuestionOnlyWithSomethingQueued) {
    ASSERT_TRUE(Platform::Ui::ensureApplication());
    RestartRequests requests;
    std::set<std::wstring> accepted;
    std::vector<std::pair<std::wstring, std::ptrdiff_t>> asked;  // the key and the restarts before its question
    ModuleService::hooks().confirmInstall = [&](const std::wstring& key, bool) {
        asked.emplace_back(key, requests.count());
        return accepted.contains(key);
    };
    const std::wstring a = wide(drop("a.mbx2", "a")), b = wide(drop("b.anm2", "b")), c = wide(drop("c.mbo2", "c"));
    const fs::path trust = data / "module.ini";
    {
        ModuleService service;
        service.requestInstallPluginScriptFile({a, b, c});
        EXPECT_EQ(requests.count(), 0) << "all three declined";
        EXPECT_FALSE(fs::exists(trust));

        accepted = {L"b.anm2"};
        service.requestInstallPluginScriptFile({a, b, c});
        EXPECT_EQ(requests.count(), 1);
        EXPECT_EQ(service.installQueue().size(), 1u);
        EXPECT_THAT(::Test::TempDir::read(trust), HasSubstr("[b.anm2]\r\ntrust=1\r\n"));

        fs::remove(trust);
        accepted = {L"a.mbx2", L"c.mbo2"};
        EXPECT_THROW(service.requestInstallPluginScriptFile({a, wide(drop("x.txt", "x")), c}), std::exception);
        EXPECT_EQ(service.installQueue().size(), 2u) << "the file before the refused one stays queued";
        EXPECT_EQ(requests.count(), 1);
        EXPECT_FALSE(fs::exists(trust));

        // Declined now, but the earlier requests are pending: the list is saved and the restart asked again.
        accepted.clear();
        service.requestInstallPluginScriptFile({c});
        EXPECT_EQ(requests.count(), 2);
        EXPECT_THAT(::Test::TempDir::read(trust), HasSubstr("[a.mbx2]\r\ntrust=1\r\n"));
        EXPECT_THAT(::Test::TempDir::read(trust), testing::Not(HasSubstr("c.mbo2")));
    }
    const std::vector<std::pair<std::wstring, std::ptrdiff_t>> expected = {
        {L"a.mbx2", 0}, {L"b.anm2", 0}, {L"c.mbo2", 0}, {L"a.mbx2", 0},
        {L"b.anm2", 0}, {L"c.mbo2", 0}, {L"a.mbx2", 1}, {L"c.mbo2", 1}};
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/a.mbx2"), "a");
    EXPECT_EQ(::Test::TempDir::read(data / "Script/b.anm2"), "b");
    EXPECT_FALSE(fs::exists(data / "Plugin/c.mbo2"));
}

struct Shown {
    std::vector<ModuleService::PackageFile> files;
    std::wstring name, information, text;
};

class PackageTest : public InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        ModuleService::hooks().confirmPackageInstall = [this](const auto& files, const std::wstring& name,
                                                              const std::wstring& information,
                                                              const std::wstring& text) {
            shown = Shown{files, name, information, text};
            return accept;
        };
    }
    // Drops the archive and lets the service go, which installs it.
    void installDropped(const fs::path& archive) {
        ModuleService service;
        service.requestInstallPluginScriptFile({wide(archive)});
    }
    std::optional<Shown> shown;
    bool accept = true;
};

TEST_F(PackageTest, APackageInstallsItsFoldersWritesItsRecordAndTrustsItsFiles) {
    const fs::path archive =
        makeZip(dir.file("tools.mb2pkg.zip"),
                {
                    {"package.ini", "[package]\r\nname=Tools\r\ninformation=Handy\r\nid=my:tools\r\n"},
                    {"package.txt", "説明"},
                    {"Plugin/a.mbx2", "a"},
                    {"Script/sub/b.anm2", "b"},
                    {"Figure/f.png", "f"},
                    {"readme.txt", "ignored"},
                    {"Other/x.txt", "ignored"},
                });
    dir.write("data/Plugin/a.mbx2", "older");
    installDropped(archive);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->name, L"Tools");
    EXPECT_EQ(shown->information, L"Handy");
    EXPECT_EQ(shown->text, L"説明");
    ASSERT_EQ(shown->files.size(), 3u);
    // Sorted by code units; the existing one is an overwrite.
    EXPECT_EQ(shown->files[0].path, L"Figure\\f.png");
    EXPECT_EQ(shown->files[1].path, L"Plugin\\a.mbx2");
    EXPECT_EQ(shown->files[1].state, 1);
    EXPECT_EQ(shown->files[2].state, 0);

    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/a.mbx2"), "a");
    EXPECT_EQ(::Test::TempDir::read(data / "Script/sub/b.anm2"), "b");
    EXPECT_FALSE(fs::exists(data / "readme.txt"));
    EXPECT_EQ(::Test::TempDir::read(data / "Package/my_tools.ini"),
              "[package]\r\nname=Tools\r\ninformation=Handy\r\nfile=tools.mb2pkg.zip\r\n[files]\r\n"
              "0=Figure\\f.png\r\n1=Plugin\\a.mbx2\r\n2=Script\\sub\\b.anm2\r\n");
    const std::string trust = ::Test::TempDir::read(data / "module.ini");
    EXPECT_THAT(trust, HasSubstr("[a.mbx2]\r\ntrust=1\r\n"));
    EXPECT_THAT(trust, HasSubstr("[sub\\b.anm2]\r\ntrust=1\r\n"));

    ModuleService service;
    const auto list = service.getInstalledPackageList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, L"Tools");
    EXPECT_FALSE(list[0].date.empty());
}

TEST_F(PackageTest, AnEntryLeavingItsFolderIsLeftOutAndDefaultsComeFromTheFileName) {
    const fs::path archive =
        makeZip(dir.file("plain.v2.mb2pkg.zip"), {{"../evil.mbx2", "x"}, {"Plugin/ok.mbx2", "ok"}});
    installDropped(archive);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->name, L"plain");
    ASSERT_EQ(shown->files.size(), 1u);
    EXPECT_TRUE(fs::exists(data / "Plugin/ok.mbx2"));
    EXPECT_FALSE(fs::exists(dir.path() / "evil.mbx2"));
    EXPECT_TRUE(fs::exists(data / "Package/plain.v2.mb2pkg.ini"));
}

// The id names the record file: every character a file name or a path variable could trip on becomes "_",
// in the id of "package.ini" and in the one taken from the archive's name alike.
TEST_F(PackageTest, AnIdKeepsNoCharacterARecordNameCannotHold) {
    {
        const fs::path archive =
            makeZip(dir.file("ids.mb2pkg.zip"),
                    {{"package.ini", "[package]\r\nid=a\\/:*?\"'<>|%=,b\r\n"}, {"Plugin/a.mbx2", "a"}});
        ModuleService::Package package(wide(archive));
        EXPECT_EQ(package.getId(), L"a_____________b");
        EXPECT_EQ(package.getRecordPath(), wide(data / "Package/a_____________b.ini"));
    }
    installDropped(makeZip(dir.file("a,b'c%d=e.mb2pkg.zip"), {{"Plugin/named.mbx2", "n"}}));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->name, L"a,b'c%d=e");
    EXPECT_TRUE(fs::exists(data / "Package/a_b_c_d_e.mb2pkg.ini"));
}

// Entry names that would break a line or a section of the record or the trust list are left out like
// traversals: a forged section cannot trust a declined plug-in, and a forged record line cannot make the
// package's uninstall delete another file.
TEST_F(PackageTest, EntryNamesThatWouldForgeRecordOrTrustLinesAreLeftOut) {
    dir.write("data/module.ini", "[victim.mbx2]\r\ntrust=0\r\n");
    dir.write("data/Plugin/victim.mbx2", "declined");
    const std::vector<std::string> forged = {
        "Plugin/e.mbx2\n[victim.mbx2]\ntrust=1\n[z.mbx2",
        "Plugin/a\n1=Plugin/victim.mbx2",
        "Plugin/cr\r.mbx2",
        "Script/tab\t.anm2",
    };
    std::vector<Entry> entries = {{"Plugin/ok.mbx2", "ok"}};
    for (const std::string& name : forged) entries.push_back({name, "forged"});
    ::Test::LogCapture capture;
    installDropped(makeZip(dir.file("forge.mb2pkg.zip"), entries));
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->files.size(), 1u);
    EXPECT_EQ(shown->files[0].path, L"Plugin\\ok.mbx2");
    std::set<std::string> leftOut;  // each named as left out (the archive is opened to ask and to install)
    for (const auto& line : capture.ofType("WARN"))
        if (line.message.find("entry left out") != std::string::npos) leftOut.insert(line.message);
    EXPECT_EQ(leftOut.size(), forged.size());
    EXPECT_EQ(::Test::TempDir::read(data / "Package/forge.mb2pkg.ini"),
              "[package]\r\nname=forge\r\ninformation=\r\nfile=forge.mb2pkg.zip\r\n[files]\r\n0=Plugin\\ok.mbx2\r\n");
    const std::string trust = ::Test::TempDir::read(data / "module.ini");
    EXPECT_THAT(trust, testing::Not(HasSubstr("victim")));
    EXPECT_THAT(trust, HasSubstr("[ok.mbx2]\r\ntrust=1\r\n"));
    for (const fs::path& file : fs::recursive_directory_iterator(data / "Plugin"))
        EXPECT_THAT(file.filename().string(), testing::AnyOf("ok.mbx2", "victim.mbx2"));

    // Uninstalling the package takes its one file and leaves the declined plug-in alone.
    ModuleService::hooks().confirmPackageUninstall = [](std::uintptr_t, const auto&, const std::wstring&,
                                                        const std::wstring&) { return true; };
    {
        ModuleService service;
        service.requestUninstallPackage(0, {wide(data / "Package/forge.mb2pkg.ini")});
    }
    EXPECT_FALSE(fs::exists(data / "Plugin/ok.mbx2"));
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/victim.mbx2"), "declined");
}

// Brackets and "=" break no line of the record ("N=" comes first) nor of the trust list (a section runs from
// its first "[" to its last "]"): such files install, are trusted and recorded, and uninstall like any other.
TEST_F(PackageTest, BracketsAndEqualsSignsInEntryNamesInstallLikeAnyOtherName) {
    ::Test::LogCapture capture;
    installDropped(makeZip(
        dir.file("marks.mb2pkg.zip"),
        {{"Plugin/x[1].mbx2", "x"}, {"Plugin/k=v.mbx2", "k"}, {"Script/[FX]/y].anm2", "y"}, {"Figure/a=b.png", "a"}}));
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->files.size(), 4u);
    for (const auto& line : capture.ofType("WARN")) EXPECT_EQ(line.message.find("left out"), std::string::npos);
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/x[1].mbx2"), "x");
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/k=v.mbx2"), "k");
    EXPECT_EQ(::Test::TempDir::read(data / "Script/[FX]/y].anm2"), "y");
    EXPECT_EQ(::Test::TempDir::read(data / "Figure/a=b.png"), "a");
    const fs::path record = data / "Package/marks.mb2pkg.ini";
    EXPECT_EQ(::Test::TempDir::read(record),
              "[package]\r\nname=marks\r\ninformation=\r\nfile=marks.mb2pkg.zip\r\n[files]\r\n"
              "0=Figure\\a=b.png\r\n1=Plugin\\k=v.mbx2\r\n2=Plugin\\x[1].mbx2\r\n3=Script\\[FX]\\y].anm2\r\n");
    {
        // Read back at the next start: every plug-in and script trusted, every file listed.
        ModuleService service;
        for (const wchar_t* key : {L"x[1].mbx2", L"k=v.mbx2", L"[FX]\\y].anm2"}) {
            const auto found = service.trustList().find(key);
            ASSERT_NE(found, service.trustList().end()) << System::wideToUtf8(key);
            EXPECT_EQ(found->second.trust, 1);
        }
        const ModuleService::InstalledPackage installed(wide(record), L"");
        EXPECT_EQ(installed.files, (std::vector<std::wstring>{L"Figure\\a=b.png", L"Plugin\\k=v.mbx2",
                                                              L"Plugin\\x[1].mbx2", L"Script\\[FX]\\y].anm2"}));
        ModuleService::hooks().confirmPackageUninstall = [](std::uintptr_t, const auto&, const std::wstring&,
                                                            const std::wstring&) { return true; };
        service.requestUninstallPackage(0, {wide(record)});
    }
    EXPECT_FALSE(fs::exists(data / "Plugin/x[1].mbx2"));
    EXPECT_FALSE(fs::exists(data / "Plugin/k=v.mbx2"));
    EXPECT_FALSE(fs::exists(data / "Script/[FX]/y].anm2"));
    EXPECT_FALSE(fs::exists(data / "Figure/a=b.png"));
    EXPECT_FALSE(fs::exists(record));
}

// A path that one entry makes a file and another a folder is left out where it comes second: the question
// lists only what can be copied, and the rest of the package installs instead of failing after the restart.
TEST_F(PackageTest, AnEntryWhoseFileIsAnotherEntrysFolderIsLeftOut) {
    std::vector<std::string> errors;
    ModuleService::hooks().showInstallError = [&](const std::exception& e) { errors.push_back(e.what()); };
    const std::vector<std::string> clashing = {"Plugin/link/x.mbx2", "Script/dir"};
    ::Test::LogCapture capture;
    installDropped(makeZip(dir.file("clash.mb2pkg.zip"), {{"Plugin/link", "file first"},
                                                          {clashing[0], "needs link as a folder"},
                                                          {"Script/dir/y.anm2", "folder first"},
                                                          {clashing[1], "a file where the folder is"},
                                                          {"Plugin/ok.mbx2", "ok"}}));
    ASSERT_TRUE(shown);
    std::vector<std::wstring> listed;
    for (const ModuleService::PackageFile& file : shown->files) listed.push_back(file.path);
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"Plugin\\link", L"Plugin\\ok.mbx2", L"Script\\dir\\y.anm2"}));
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/link"), "file first");
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/ok.mbx2"), "ok");
    EXPECT_EQ(::Test::TempDir::read(data / "Script/dir/y.anm2"), "folder first");
    EXPECT_EQ(::Test::TempDir::read(data / "Package/clash.mb2pkg.ini"),
              "[package]\r\nname=clash\r\ninformation=\r\nfile=clash.mb2pkg.zip\r\n[files]\r\n"
              "0=Plugin\\link\r\n1=Plugin\\ok.mbx2\r\n2=Script\\dir\\y.anm2\r\n");
    for (const std::string& name : clashing) {
        const auto warns = capture.ofType("WARN");
        EXPECT_TRUE(std::any_of(warns.begin(), warns.end(), [&name](const auto& line) {
            return line.message.find("entry left out [" + name + "]") != std::string::npos;
        })) << name;
    }
}

// A TAB in package.ini's values is written as a space, as the question already shows it; another control
// character is refused before the question. Nothing accepted is refused after the restart.
TEST_F(PackageTest, PackageValuesAreCheckedBeforeTheQuestion) {
    std::vector<std::string> errors;
    ModuleService::hooks().showInstallError = [&](const std::exception& e) { errors.push_back(e.what()); };
    installDropped(
        makeZip(dir.file("tab.mb2pkg.zip"),
                {{"package.ini", "[package]\r\nname=Tab\tTools\r\ninformation=one\ttwo\r\n"}, {"Plugin/t.mbx2", "t"}}));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->name, L"Tab Tools");
    EXPECT_EQ(shown->information, L"one two");
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/t.mbx2"), "t");
    EXPECT_EQ(::Test::TempDir::read(data / "Package/tab.mb2pkg.ini"),
              "[package]\r\nname=Tab Tools\r\ninformation=one two\r\nfile=tab.mb2pkg.zip\r\n[files]\r\n"
              "0=Plugin\\t.mbx2\r\n");

    shown.reset();
    {
        ModuleService service;
        service.requestInstallPluginScriptFile({wide(makeZip(
            dir.file("bell.mb2pkg.zip"), {{"package.ini", "[package]\r\nname=Bell\a\r\n"}, {"Plugin/b.mbx2", "b"}}))});
        EXPECT_TRUE(service.installQueue().empty());
    }
    EXPECT_FALSE(shown) << "no question for a package that cannot be recorded";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("control character"));
    EXPECT_THAT(errors[0], HasSubstr("bell.mb2pkg.zip"));
    EXPECT_FALSE(fs::exists(data / "Plugin/b.mbx2"));
}

// A dropped file whose own name would forge a trust section is asked about and queued, but its key is
// never written to the trust list.
TEST_F(InstallTest, ATrustKeyThatWouldBreakItsSectionIsNotWritten) {
    dir.write("data/module.ini", "[victim.mbx2]\r\ntrust=0\r\n");
    ModuleService::hooks().confirmInstall = [](const std::wstring&, bool) { return true; };
    const fs::path forged = drop("v]\r\n[victim.mbx2]\r\ntrust=1\r\n[w.mbx2", "forged");
    ::Test::LogCapture capture;
    {
        ModuleService service;
        service.requestInstallPluginScriptFile({wide(forged)});
        EXPECT_EQ(service.installQueue().size(), 1u);
    }
    // Only the declined entry's own section could have named the victim; the forged key is left out.
    const std::string trust = ::Test::TempDir::read(data / "module.ini");
    EXPECT_THAT(trust, testing::Not(HasSubstr("trust=1")));
    EXPECT_THAT(trust, testing::Not(HasSubstr("w.mbx2")));
    EXPECT_EQ(capture.count("WARN"), 1u);
}

TEST_F(PackageTest, AReinstallRemovesDroppedFilesAndAFailedOneKeepsTheOldVersion) {
    const auto version = [&](const std::string& tag, std::vector<Entry> extra) {
        std::vector<Entry> entries = {{"package.ini", "[package]\r\nid=tool\r\n"}, {"Plugin/a.mbx2", tag}};
        entries.insert(entries.end(), extra.begin(), extra.end());
        return makeZip(dir.file(tag + ".mb2pkg.zip"), entries);
    };
    installDropped(version("v1", {{"Preset/p.txt", "p1"}}));
    ASSERT_TRUE(fs::exists(data / "Preset/p.txt"));

    installDropped(version("v2", {{"Alias/n.txt", "n2"}}));
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->files.size(), 3u);
    EXPECT_EQ(shown->files[2].path, L"Preset\\p.txt");
    EXPECT_EQ(shown->files[2].state, 2);  // removed by the new version
    // The package's own record is no other package: nothing of it conflicts.
    for (const ModuleService::PackageFile& file : shown->files) EXPECT_FALSE(file.conflict) << file.path;
    EXPECT_FALSE(fs::exists(data / "Preset/p.txt"));
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/a.mbx2"), "v2");
    const std::string record = ::Test::TempDir::read(data / "Package/tool.ini");

    // v3 cannot move its file in (its folder is taken by a file): v2 stays whole.
    fs::remove_all(data / "Figure");
    dir.write("data/Figure", "a file where the folder should be");
    std::vector<std::string> errors;
    ModuleService::hooks().showInstallError = [&](const std::exception& e) { errors.push_back(e.what()); };
    installDropped(version("v3", {{"Figure/f.png", "f3"}}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/a.mbx2"), "v2");
    EXPECT_EQ(::Test::TempDir::read(data / "Alias/n.txt"), "n2");
    EXPECT_EQ(::Test::TempDir::read(data / "Package/tool.ini"), record);
}

TEST_F(PackageTest, ConflictsAndUninstallRequests) {
    installDropped(makeZip(dir.file("one.mb2pkg.zip"), {{"Plugin/shared.mbx2", "1"}, {"Plugin/one.mbx2", "1"}}));
    shown.reset();
    accept = false;
    installDropped(makeZip(dir.file("two.mb2pkg.zip"), {{"Plugin/shared.mbx2", "2"}}));
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->files.size(), 1u);
    EXPECT_TRUE(shown->files[0].conflict);
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/shared.mbx2"), "1");  // declined: untouched
    // Accepted, the second package overwrites the file the first one owns.
    accept = true;
    installDropped(makeZip(dir.file("two.mb2pkg.zip"), {{"Plugin/shared.mbx2", "2"}}));
    ASSERT_EQ(shown->files.size(), 1u);
    EXPECT_EQ(shown->files[0].state, 1);
    EXPECT_TRUE(shown->files[0].conflict);
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/shared.mbx2"), "2");
    EXPECT_TRUE(fs::exists(data / "Package/two.mb2pkg.ini"));

    // The confirmation lists every file of the record, also one the user deleted already.
    fs::remove(data / "Plugin/one.mbx2");
    std::vector<ModuleService::PackageFile> removal;
    ModuleService::hooks().confirmPackageUninstall = [&](std::uintptr_t, const auto& files, const std::wstring&,
                                                         const std::wstring&) {
        removal = files;
        return true;
    };
    {
        ModuleService service;
        service.requestUninstallPackage(0, {wide(data / "Package/one.mb2pkg.ini")});
        EXPECT_EQ(service.uninstallQueue().size(), 1u);
        EXPECT_TRUE(fs::exists(data / "Plugin/shared.mbx2"));
    }
    ASSERT_EQ(removal.size(), 2u);
    EXPECT_EQ(removal[0].path, L"Plugin\\one.mbx2");
    EXPECT_EQ(removal[1].path, L"Plugin\\shared.mbx2");
    for (const ModuleService::PackageFile& file : removal) EXPECT_EQ(file.state, 2);
    // Only the file the other package lists too is marked; the record asked about is no other package.
    EXPECT_FALSE(removal[0].conflict);
    EXPECT_TRUE(removal[1].conflict);
    EXPECT_FALSE(fs::exists(data / "Plugin/shared.mbx2"));
    EXPECT_FALSE(fs::exists(data / "Plugin/one.mbx2"));
    EXPECT_FALSE(fs::exists(data / "Package/one.mb2pkg.ini"));
}

// A record that lists no file (an empty value, no files section, only paths that do not install) is
// damaged: it is not listed, not asked about, not queued and not deleted; a sound record's uninstall logs
// the archive and every removal.
TEST_F(PackageTest, DamagedRecordsAreSkippedAndAnUninstallLogsItsArchiveAndRemovals) {
    dir.write("data/Plugin/kept.mbx2", "kept");
    const std::pair<const char*, const char*> damaged[] = {
        {"empty-value", "[package]\r\nname=E\r\n[files]\r\n0=Plugin\\kept.mbx2\r\n1=\r\n"},
        {"no-files", "[package]\r\nname=N\r\n"},
        {"leaving", "[package]\r\nname=L\r\n[files]\r\n0=..\\..\\kept.mbx2\r\n"},
    };
    for (const auto& [id, text] : damaged) dir.write(std::string("data/Package/") + id + ".ini", text);
    installDropped(makeZip(dir.file("sound.mb2pkg.zip"), {{"Plugin/sound.mbx2", "s"}}));
    ASSERT_TRUE(fs::exists(data / "Plugin/sound.mbx2"));

    std::vector<std::wstring> asked;
    ModuleService::hooks().confirmPackageUninstall = [&](std::uintptr_t, const auto&, const std::wstring& name,
                                                         const std::wstring&) {
        asked.push_back(name);
        return true;
    };
    ::Test::LogCapture capture;
    {
        ModuleService service;
        const auto list = service.getInstalledPackageList();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].file, L"sound.mb2pkg.zip");
        std::vector<std::wstring> records;
        for (const auto& [id, text] : damaged) records.push_back(wide(data / "Package" / (std::string(id) + ".ini")));
        service.requestUninstallPackage(0, records);
        EXPECT_TRUE(asked.empty());
        EXPECT_TRUE(service.uninstallQueue().empty());
        records.push_back(wide(data / "Package/sound.mb2pkg.ini"));
        service.requestUninstallPackage(0, records);
        EXPECT_EQ(asked, (std::vector<std::wstring>{L"sound"}));
        EXPECT_EQ(service.uninstallQueue().size(), 1u);
    }
    for (const auto& [id, text] : damaged) EXPECT_TRUE(fs::exists(data / "Package" / (std::string(id) + ".ini"))) << id;
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/kept.mbx2"), "kept");
    EXPECT_FALSE(fs::exists(data / "Plugin/sound.mbx2"));
    EXPECT_FALSE(fs::exists(data / "Package/sound.mb2pkg.ini"));
    std::vector<std::string> infos;
    for (const auto& line : capture.ofType("INFO")) infos.push_back(line.message);
    EXPECT_THAT(infos, testing::Contains("uninstall : sound.mb2pkg.zip"));
    EXPECT_THAT(infos, testing::Contains(HasSubstr("remove : ")));
    EXPECT_THAT(infos, testing::Contains(HasSubstr("sound.mbx2")));
    EXPECT_THAT(infos, testing::Contains("remove : " + (data / "Package/sound.mb2pkg.ini").string()));
}

// A trust key loses only the install folder: a plug-in in a sub-folder named like the other install folder
// is trusted under its own key, not under that of a root file of the same name.
TEST_F(PackageTest, ATrustKeyLosesOnlyItsInstallFolder) {
    installDropped(makeZip(dir.file("deep.mb2pkg.zip"), {{"Plugin/Script/deep.mbx2", "d"}}));
    ASSERT_TRUE(shown);
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/Script/deep.mbx2"), "d");
    const std::string trust = ::Test::TempDir::read(data / "module.ini");
    EXPECT_THAT(trust, HasSubstr("[Script\\deep.mbx2]\r\ntrust=1\r\n"));
    EXPECT_THAT(trust, testing::Not(HasSubstr("[deep.mbx2]")));
}

// The list dates a package by its record's own modification time; a gap in the record's "files" keys ends
// its list; an archive without an installable entry (top-level files, a lower-case first folder) asks
// nothing and installs nothing.
TEST_F(PackageTest, ListDatesRecordGapsAndArchivesWithoutInstallableEntries) {
    dir.write("data/Plugin/a.mbx2", "a");
    dir.write("data/Plugin/c.mbx2", "c");
    const fs::path record = dir.write("data/Package/gap.ini",
                                      "[package]\r\nname=Gap\r\n[files]\r\n"
                                      "0=Plugin\\a.mbx2\r\n2=Plugin\\c.mbx2\r\n");
    const std::time_t stamp = 1709618828;  // March 2024
    fs::last_write_time(record, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(stamp)));
    std::tm local{};
    localtime_r(&stamp, &local);
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y/%m/%d %H:%M:%S", &local);
    {
        ModuleService service;
        const auto list = service.getInstalledPackageList();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].date, System::utf8ToWide(expected));
        EXPECT_EQ(list[0].file, L"gap.zip");
        EXPECT_EQ(list[0].files, (std::vector<std::wstring>{L"Plugin\\a.mbx2"}));
    }

    installDropped(
        makeZip(dir.file("bare.mb2pkg.zip"),
                {{"package.ini", "[package]\r\nname=Bare\r\n"}, {"readme.txt", "r"}, {"plugin/low.mbx2", "l"}}));
    EXPECT_FALSE(shown);
    EXPECT_FALSE(fs::exists(data / "plugin/low.mbx2"));
    EXPECT_FALSE(fs::exists(data / "Plugin/low.mbx2"));
    EXPECT_FALSE(fs::exists(data / "Package/bare.mb2pkg.ini"));
}

// A package that cannot be opened any more when the editor goes (moved away after the drop) is reported
// with the reason and the failed install, both on the main thread after the join: the install thread
// cannot show a box.
TEST_F(PackageTest, AnArchiveGoneByTheShutDownIsShownWithItsReasonAfterTheJoin) {
    std::vector<std::pair<std::string, std::thread::id>> errors;
    ModuleService::hooks().showInstallError = [&errors](const std::exception& e) {
        errors.emplace_back(e.what(), std::this_thread::get_id());
    };
    const fs::path archive = makeZip(dir.file("moved.mb2pkg.zip"), {{"Plugin/m.mbx2", "m"}});
    {
        ModuleService service;
        service.requestInstallPluginScriptFile({wide(archive)});
        ASSERT_EQ(service.installQueue().size(), 1u);
        fs::remove(archive);
    }
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors[0].first, HasSubstr("System::Zip::openFile"));
    EXPECT_THAT(errors[1].first, HasSubstr("package install failed"));
    for (const auto& [text, thread] : errors) EXPECT_TRUE(thread == std::this_thread::get_id()) << text;
    EXPECT_FALSE(fs::exists(data / "Plugin/m.mbx2"));
}

// A record may name a path where a folder stands now: neither the uninstall nor a reinstall of the same id
// removes a folder, and a reinstall reports the old version's files and record as removed.
TEST_F(PackageTest, FoldersInAListedFilesPlaceStayAndAReinstallReportsItsRemovals) {
    dir.write("data/Plugin/kept/inner.txt", "inner");
    fs::create_directories(data / "Plugin/empty");
    dir.write("data/Plugin/old.mbx2", "old");
    dir.write("data/Package/tool.ini", "[package]\r\nname=Tool\r\n[files]\r\n0=Plugin\\kept\r\n1=Plugin\\old.mbx2\r\n");
    ::Test::LogCapture capture;
    installDropped(makeZip(dir.file("tool.mb2pkg.zip"),
                           {{"package.ini", "[package]\r\nid=tool\r\n"}, {"Plugin/empty/new.mbx2", "n"}}));
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/kept/inner.txt"), "inner");
    EXPECT_FALSE(fs::exists(data / "Plugin/old.mbx2"));
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/empty/new.mbx2"), "n");
    std::vector<std::string> infos;
    for (const auto& line : capture.ofType("INFO"))
        if (line.place != "System::Zip::copyFile") infos.push_back(line.message);
    const std::string record = (data / "Package/tool.ini").string();
    const auto at = std::find(infos.begin(), infos.end(), "remove : " + (data / "Plugin/old.mbx2").string());
    ASSERT_NE(at, infos.end());
    ASSERT_GE(infos.end() - at, 3);
    EXPECT_EQ(at[1], "remove : " + record);
    EXPECT_EQ(at[2], "create : " + record);

    // The new record names a file whose folder stays behind; a hand-made one names an empty folder.
    fs::remove(data / "Plugin/empty/new.mbx2");
    dir.write("data/Package/hand.ini", "[package]\r\n[files]\r\n0=Plugin\\empty\r\n1=Plugin\\kept\r\n");
    ModuleService::hooks().confirmPackageUninstall = [](std::uintptr_t, const auto&, const std::wstring&,
                                                        const std::wstring&) { return true; };
    {
        ModuleService service;
        service.requestUninstallPackage(0, {wide(data / "Package/tool.ini"), wide(data / "Package/hand.ini")});
    }
    EXPECT_TRUE(fs::is_directory(data / "Plugin/empty"));
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/kept/inner.txt"), "inner");
    EXPECT_FALSE(fs::exists(data / "Package/tool.ini"));
    EXPECT_FALSE(fs::exists(data / "Package/hand.ini"));
}

// A request that leaves a removal queued asks for the restart, also when its own question was declined:
// the restart an earlier request asked for may have been refused while an export ran.
TEST_F(PackageTest, EveryUninstallRequestWithARemovalQueuedAsksForTheRestart) {
    ASSERT_TRUE(Platform::Ui::ensureApplication());
    RestartRequests requests;
    const auto restarts = [&requests] { return requests.count(); };
    installDropped(makeZip(dir.file("one.mb2pkg.zip"), {{"Plugin/one.mbx2", "1"}}));
    installDropped(makeZip(dir.file("two.mb2pkg.zip"), {{"Plugin/two.mbx2", "2"}}));
    requests.clear();

    bool answer = false;
    ModuleService::hooks().confirmPackageUninstall = [&answer](std::uintptr_t, const auto&, const std::wstring&,
                                                               const std::wstring&) { return answer; };
    {
        ModuleService service;
        service.requestUninstallPackage(0, {wide(data / "Package/two.mb2pkg.ini")});
        EXPECT_EQ(restarts(), 0) << "nothing queued";
        answer = true;
        service.requestUninstallPackage(0, {wide(data / "Package/one.mb2pkg.ini")});
        EXPECT_EQ(restarts(), 1);
        answer = false;
        service.requestUninstallPackage(0, {wide(data / "Package/two.mb2pkg.ini")});
        EXPECT_EQ(restarts(), 2) << "the earlier removal is still queued";
        EXPECT_EQ(service.uninstallQueue().size(), 1u);
    }
    EXPECT_FALSE(fs::exists(data / "Plugin/one.mbx2"));
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/two.mbx2"), "2");
}

}  // namespace

namespace {

// An id as long as a record's file name may be (the file system's name limit) still gets its record, so
// the package is listed and can be uninstalled; the work folders of such an id are named by a hash.
TEST_F(PackageTest, AnIdAsLongAsARecordNameMayBeStillGetsItsRecord) {
    const std::string id(255 - std::string(".ini").size(), 'i');
    installDropped(makeZip(dir.file("long.mb2pkg.zip"),
                           {{"package.ini", "[package]\r\nid=" + id + "\r\n"}, {"Plugin/long.mbx2", "l"}}));
    ASSERT_TRUE(shown);
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/long.mbx2"), "l");
    EXPECT_EQ(::Test::TempDir::read(data / "Package" / (id + ".ini")),
              "[package]\r\nname=long\r\ninformation=\r\nfile=long.mb2pkg.zip\r\n[files]\r\n0=Plugin\\long.mbx2\r\n");
    for (const fs::directory_entry& entry : fs::directory_iterator(data / "Package"))
        EXPECT_EQ(entry.path().extension(), ".ini") << entry.path();  // no temporary left behind
}

// A record that cannot be written is shown; the files copied before it stay, as no record names them.
TEST_F(PackageTest, ARecordThatCannotBeWrittenIsShownAndTheCopiedFilesStay) {
    fs::remove_all(data / "Package");
    dir.write("data/Package", "a file where the record folder should be");
    std::vector<std::string> errors;
    ModuleService::hooks().showInstallError = [&](const std::exception& e) { errors.push_back(e.what()); };
    installDropped(makeZip(dir.file("norecord.mb2pkg.zip"), {{"Plugin/n.mbx2", "n"}}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("norecord.mb2pkg.ini"));
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/n.mbx2"), "n");
    EXPECT_EQ(::Test::TempDir::read(data / "Package"), "a file where the record folder should be");
}

// A backslash is an ordinary character of a file name here. The dropped file is the one copied or opened,
// not the file that the same text would name with the backslash read as a folder separator.
TEST_F(PackageTest, TheDroppedFileIsTheOneInstalledEvenWithABackslashInItsName) {
    ModuleService::hooks().confirmInstall = [](const std::wstring&, bool) { return true; };
    const fs::path plugin = drop("a\\b.mbx2", "dropped");
    drop("a/b.mbx2", "other");
    fs::create_directories(dir.path() / "drop/t");
    const fs::path archive = makeZip(dir.path() / "drop/t\\tools.mb2pkg.zip", {{"Plugin/c.mbx2", "dropped c"}});
    makeZip(dir.path() / "drop/t/tools.mb2pkg.zip", {{"Plugin/c.mbx2", "other c"}});
    {
        ModuleService service;
        service.requestInstallPluginScriptFile({wide(plugin), wide(archive)});
        ASSERT_EQ(service.installQueue().size(), 2u);
    }
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/b.mbx2"), "dropped");
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/c.mbx2"), "dropped c");
}

// A link left in the install folder under the name the copy is first written to is replaced, not followed:
// the copy never writes to a file outside the install folder.
TEST_F(InstallTest, ALinkWhereTheCopyIsStagedIsNotFollowed) {
    ModuleService::hooks().confirmInstall = [](const std::wstring&, bool) { return true; };
    const fs::path outside = dir.write("outside.txt", "outside");
    fs::create_directories(data / "Plugin");
    fs::create_symlink(outside, data / "Plugin/p.mbx2.install");
    {
        ModuleService service;
        service.requestInstallPluginScriptFile({wide(drop("p.mbx2", "plugin"))});
    }
    EXPECT_EQ(::Test::TempDir::read(outside), "outside");
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/p.mbx2"), "plugin");
    EXPECT_FALSE(fs::is_symlink(data / "Plugin/p.mbx2"));
}

// A folder variable spelled inside a dropped name is text of the name: the file goes into the install
// folder under that name, and the question knows the file that is already there.
TEST_F(InstallTest, AVariableSpelledInADroppedNameIsPartOfTheName) {
    std::vector<std::pair<std::wstring, bool>> asked;
    ModuleService::hooks().confirmInstall = [&](const std::wstring& key, bool exists) {
        asked.emplace_back(key, exists);
        return true;
    };
    dir.write("data/Plugin/%Plugin%.mbx2", "old");
    dir.write("data/Script/sub/%Script%.anm2", "old script");
    {
        ModuleService service;
        service.requestInstallPluginScriptFile(
            {wide(drop("%Plugin%.mbx2", "new")), wide(drop("%Script%.anm2", "new script"))});
    }
    const std::vector<std::pair<std::wstring, bool>> expected = {{L"%Plugin%.mbx2", true},
                                                                 {L"sub\\%Script%.anm2", true}};
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/%Plugin%.mbx2"), "new");
    EXPECT_EQ(::Test::TempDir::read(data / "Script/sub/%Script%.anm2"), "new script");
}

// A folder variable spelled inside a package entry is text of the entry's name, from the question to the
// uninstall: the question knows the file already there, and the uninstall deletes the very file the install
// wrote, not the one the name would give with the variable expanded.
TEST_F(PackageTest, AVariableSpelledInAnEntryNameIsPartOfTheName) {
    dir.write("data/Plugin/%AppData%.mbx2", "old");
    installDropped(makeZip(dir.file("var.mb2pkg.zip"), {{"Plugin/%AppData%.mbx2", "new"}}));
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->files.size(), 1u);
    EXPECT_EQ(shown->files[0].path, L"Plugin\\%AppData%.mbx2");
    EXPECT_EQ(shown->files[0].state, 1);
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/%AppData%.mbx2"), "new");

    ModuleService::hooks().confirmPackageUninstall = [](std::uintptr_t, const auto&, const std::wstring&,
                                                        const std::wstring&) { return true; };
    ::Test::LogCapture capture;
    {
        ModuleService service;
        service.requestUninstallPackage(0, {wide(data / "Package/var.mb2pkg.ini")});
    }
    EXPECT_FALSE(fs::exists(data / "Plugin/%AppData%.mbx2"));
    EXPECT_FALSE(fs::exists(data / "Package/var.mb2pkg.ini"));
    std::vector<std::string> infos;
    for (const auto& line : capture.ofType("INFO")) infos.push_back(line.message);
    EXPECT_THAT(infos, testing::Contains("remove : " + (data / "Plugin/%AppData%.mbx2").string()));
}

}  // namespace

namespace {

// A reinstall from an archive whose entry data is damaged stops before anything of the installed version is
// touched, and the box names the damaged entry and its archive.
TEST_F(PackageTest, ADamagedEntryKeepsTheInstalledVersionAndIsNamed) {
    const auto version = [&](const std::string& file, const std::string& bytes) {
        return makeZip(
            dir.file(file),
            {{"package.ini", "[package]\r\nid=tool\r\n"}, {"Plugin/a.mbx2", "a " + file}, {"Plugin/b.mbx2", bytes}});
    };
    installDropped(version("v1.mb2pkg.zip", "b1"));
    const std::string record = ::Test::TempDir::read(data / "Package/tool.ini");
    // Data that does not compress, so that the damage lands inside the second entry's data.
    std::string noise(20000, '\0');
    std::uint32_t seed = 1;
    for (char& c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    const fs::path archive = version("v2.mb2pkg.zip", noise);
    std::string bytes = ::Test::TempDir::read(archive);
    const std::size_t at = bytes.find("Plugin/b.mbx2") + 2000;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    dir.write("v2.mb2pkg.zip", bytes);

    std::vector<std::string> errors;
    ModuleService::hooks().showInstallError = [&](const std::exception& e) { errors.push_back(e.what()); };
    ::Test::LogCapture capture;
    installDropped(archive);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("fileOperation->PerformOperations() failed."));
    EXPECT_THAT(errors[0], HasSubstr("Plugin\\b.mbx2 in " + archive.string()));
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/a.mbx2"), "a v1.mb2pkg.zip");
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/b.mbx2"), "b1");
    EXPECT_EQ(::Test::TempDir::read(data / "Package/tool.ini"), record);
    for (const auto& entry : fs::directory_iterator(data))
        EXPECT_THAT(entry.path().filename().string(), testing::Not(testing::StartsWith(".staging"))) << entry.path();
}

}  // namespace

namespace {

// A reinstall whose new files need a folder where the installed version has a file, and that then fails on
// a later file, puts the installed file back: the folder made for the new file does not stand in its way.
TEST_F(PackageTest, AFailedReinstallPutsBackAFileWhosePlaceANewFolderTook) {
    const auto version = [&](const std::string& file, std::vector<Entry> entries) {
        entries.insert(entries.begin(), {"package.ini", "[package]\r\nid=tool\r\n"});
        return makeZip(dir.file(file), entries);
    };
    installDropped(version("v1.mb2pkg.zip", {{"Plugin/x", "x1"}, {"Plugin/keep.mbx2", "k1"}}));
    ASSERT_EQ(::Test::TempDir::read(data / "Plugin/x"), "x1");
    const std::string record = ::Test::TempDir::read(data / "Package/tool.ini");
    fs::remove_all(data / "Transition");
    dir.write("data/Transition", "a file where the folder should be");
    std::vector<std::string> errors;
    ModuleService::hooks().showInstallError = [&](const std::exception& e) { errors.push_back(e.what()); };
    installDropped(version("v2.mb2pkg.zip",
                           {{"Plugin/x/deep/y.mbx2", "y2"}, {"Plugin/keep.mbx2", "k2"}, {"Transition/t.png", "t2"}}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/x"), "x1");
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/keep.mbx2"), "k1");
    EXPECT_EQ(::Test::TempDir::read(data / "Package/tool.ini"), record);
}

}  // namespace
