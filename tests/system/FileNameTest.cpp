/*
 * Checks the static path functions of FileName: expanding %Name% variables, building the variable
 * list, splitting and completing paths, time stamp names and dialog filters. The variable list is
 * shared by the whole process, so tests that use it run in a fixture that empties it before and
 * after; tests of plain string functions need no fixture. Building the list also creates folders
 * on disk, so tests that trigger it first make a temporary folder and point XDG_DATA_HOME into it.
 * An empty list is what makes an expansion build it, so some tests set a variable first to prevent
 * that and others leave the list empty to provoke it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace {

using System::FileName;
namespace fs = std::filesystem;

// Each name serves twice: as a subfolder of the data folder and, between percent signs, as the
// variable holding that subfolder's path. "Log" stands for both data/Log and %Log%.
const wchar_t* const kDataFolders[] = {L"Plugin",     L"Script",   L"Default", L"Alias", L"Preset", L"Figure",
                                       L"Transition", L"Language", L"Backup",  L"Log",   L"Package"};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // Keeps the pointer to the name, not a copy, so the name must outlive the object; the callers
    // here pass literals.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    // Empty when the variable did not exist, which differs from existing with an empty value: the
    // destructor then removes it instead of setting it.
    std::optional<std::string> old_;
};

class FileNameTest : public ::testing::Test {
protected:
    // Without this, variables left by an earlier test would keep the first expansion from building
    // the list.
    void SetUp() override { FileName::clearVariableList(); }
    // The values may point into a temporary folder that is gone by now, so they must not reach
    // later tests.
    void TearDown() override { FileName::clearVariableList(); }

    static std::wstring wide(const fs::path& path) { return System::utf8ToWide(path.string()); }
};

// The variable has to open the path, but once it does, its later occurrence is replaced too:
// %Log%\a\%Log% becomes /home/u/data/Log/a/ followed by the value again, hence the double slash.
// In C:\%Log% nothing is replaced. Backslashes become slashes in either case, even when the
// variable is unknown.
TEST_F(FileNameTest, ExpandReplacesOnlyALeadingKnownVariable) {
    // Two entries make the list non-empty, so expand looks names up in it and does not build the
    // real one.
    FileName::setVariable(L"%AppData%", L"/home/u/data");
    FileName::setVariable(L"%Log%", L"/home/u/data/Log");
    const struct {
        const wchar_t* path;
        const wchar_t* expanded;
    } cases[] = {
        {L"%AppData%\\style.conf", L"/home/u/data/style.conf"},
        {L"%AppData%/style.conf", L"/home/u/data/style.conf"},
        {L"%appdata%\\style.conf", L"%appdata%/style.conf"},  // the lookup is case-sensitive
        {L"%Log%\\a\\%Log%", L"/home/u/data/Log/a//home/u/data/Log"},
        {L"%Log%", L"/home/u/data/Log"},
        {L"%Foo%\\a", L"%Foo%/a"},
        {L"%%\\a", L"%%/a"},
        {L"%Log", L"%Log"},
        {L"C:\\%Log%", L"C:/%Log%"},
        {L"/abs/%Log%/x", L"/abs/%Log%/x"},
        {L"plain\\name.txt", L"plain/name.txt"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.path));
        std::wstring path = c.path;
        FileName::expand(path);
        EXPECT_EQ(path, c.expanded);
        FileName::expand(path);  // a second expansion changes nothing
        EXPECT_EQ(path, c.expanded);
    }
}

TEST_F(FileNameTest, ADataFolderBesideTheProgramHoldsEveryDataFolder) {
    ::Test::TempDir dir;
    // Only data itself is made here; its subfolders must come from building the list.
    fs::create_directories(dir.path() / "install" / "data");
    // The user's data folder must stay untouched.
    ScopedEnv xdg("XDG_DATA_HOME", (dir.path() / "xdg").string());

    // The trailing slash is there to be dropped: %AppInstall% is expected without it.
    FileName::initializeVariableList(wide(dir.path() / "install") + L"/");
    EXPECT_EQ(FileName::getVariable(L"%AppInstall%"), wide(dir.path() / "install"));
    EXPECT_EQ(FileName::getVariable(L"%AppData%"), wide(dir.path() / "install" / "data"));
    for (const wchar_t* name : kDataFolders) {
        SCOPED_TRACE(System::wideToUtf8(name));
        const fs::path folder = dir.path() / "install" / "data" / System::wideToUtf8(name);
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_EQ(FileName::getVariable(std::wstring(L"%") + name + L"%"), wide(folder));
    }
    // Not even the parent folder may appear when the data folder beside the program is chosen.
    EXPECT_FALSE(fs::exists(dir.path() / "xdg"));
}

TEST_F(FileNameTest, WithoutADataFolderTheUsersDataFolderIsUsed) {
    ::Test::TempDir dir;
    fs::create_directories(dir.path() / "install");
    ScopedEnv xdg("XDG_DATA_HOME", (dir.path() / "xdg").string());

    FileName::initializeVariableList(wide(dir.path() / "install"));
    EXPECT_EQ(FileName::getVariable(L"%AppData%"), wide(dir.path() / "xdg" / "mobrix2"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "xdg" / "mobrix2" / "Package"));
    // Only the variable and the separator change; the wildcard passes through as ordinary text.
    EXPECT_EQ(FileName::expanded(L"%Plugin%\\*.mbx2"), wide(dir.path() / "xdg" / "mobrix2" / "Plugin" / "*.mbx2"));

    // A given data folder wins over both; building again replaces the whole list.
    FileName::setVariable(L"%Extra%", L"/x");
    // The folder "mine" does not exist yet and is created along with its subfolders. Its trailing
    // backslash is dropped like the slash of an install folder.
    FileName::initializeVariableList(wide(dir.path() / "install"), wide(dir.path() / "mine") + L"\\");
    EXPECT_EQ(FileName::getVariable(L"%AppData%"), wide(dir.path() / "mine"));
    EXPECT_EQ(FileName::getVariable(L"%Log%"), wide(dir.path() / "mine" / "Log"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "mine" / "Log"));
    // An unknown variable reads as an empty string, so this shows that %Extra% is gone from the
    // list.
    EXPECT_EQ(FileName::getVariable(L"%Extra%"), L"");
}

TEST_F(FileNameTest, TheFirstExpansionBuildsTheListForTheRunningProgram) {
    ::Test::TempDir dir;
    // If no data folder lies beside the test program, the folders are created here and not in the
    // user's real data folder.
    ScopedEnv xdg("XDG_DATA_HOME", dir.path().string());
    std::wstring path = L"%AppInstall%\\style.conf";
    FileName::expand(path);
    // On Linux this link names the running executable, whose folder is the expected %AppInstall%.
    const fs::path program = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(path, wide(program.parent_path() / "style.conf"));
    EXPECT_TRUE(fs::is_directory(fs::path(System::wideToUtf8(FileName::getVariable(L"%Log%")))));
}

TEST_F(FileNameTest, AFailedFolderCreationThrowsAndKeepsTheVariablesSetBeforeIt) {
    ::Test::TempDir dir;
    fs::create_directories(dir.path() / "install");
    // The user's data folder is a file: the data folder cannot be created in it.
    dir.write("xdg", "not a folder");
    ScopedEnv xdg("XDG_DATA_HOME", (dir.path() / "xdg").string());
    ::Test::LogCapture log;
    // Put in beforehand to show that the old list is emptied even though the build then fails.
    FileName::setVariable(L"%Stale%", L"/old");

    try {
        FileName::initializeVariableList(wide(dir.path() / "install"));
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "SHCreateDirectory() failed.\n\n[Note]\nHRESULT: 0x80070003\nThe system cannot find the path "
                  "specified.\n\n[Place]\nSystem::File::createDirectory()");
    }
    EXPECT_EQ(log.count("ERROR"), 1u);
    EXPECT_EQ(FileName::getVariable(L"%Stale%"), L"");
    // The install folder is entered before any folder is created, so it survives the failure.
    EXPECT_EQ(FileName::getVariable(L"%AppInstall%"), wide(dir.path() / "install"));
    // The list is not empty, so later expansions do not retry; the missing variables stay as written.
    std::wstring path = L"%AppData%\\style.conf";
    // Unlike a first expansion that throws, this one succeeds and still converts the separator.
    FileName::expand(path);
    EXPECT_EQ(path, L"%AppData%/style.conf");
}

// The first expansion builds the list for the running program; when that fails it throws and leaves the
// path exactly as it was, separators included.
TEST_F(FileNameTest, AFirstExpansionThatCannotBuildTheListLeavesThePathAsItWas) {
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path();
    if (fs::exists(program / "data")) GTEST_SKIP() << "a data folder beside the test program is used instead";
    ::Test::TempDir dir;
    dir.write("xdg", "not a folder");
    ScopedEnv xdg("XDG_DATA_HOME", (dir.path() / "xdg").string());
    ::Test::LogCapture log;

    std::wstring path = L"%Log%\\a.log";
    EXPECT_THROW(FileName::expand(path), std::exception);
    EXPECT_EQ(path, L"%Log%\\a.log");
    // The failed build left this entry behind, so the list is no longer empty.
    EXPECT_EQ(FileName::getVariable(L"%AppInstall%"), wide(program));
}

TEST(FileNamePathTest, DirectoryStemAndExtension) {
    // The last separator of either kind ends the directory, which keeps its separators as written.
    // The last dot after it starts the extension, so the dot in C:\a.d\b does not count and
    // b.tar.gz splits into "b.tar" and "gz". Extensions come back in lower case without the dot.
    const struct {
        const wchar_t* path;
        const wchar_t* directory;
        const wchar_t* stem;
        const wchar_t* extension;
    } cases[] = {
        {L"C:\\a\\b.txt", L"C:\\a", L"b", L"txt"},
        {L"b.txt", L"", L"b", L"txt"},
        {L"\\b.txt", L"", L"b", L"txt"},
        {L"C:\\", L"C:", L"", L""},
        {L"C:\\a\\b.tar.gz", L"C:\\a", L"b.tar", L"gz"},
        {L"C:\\a.d\\b", L"C:\\a.d", L"b", L""},
        {L"C:\\dir.old\\file", L"C:\\dir.old", L"file", L""},
        {L".txt", L"", L"", L"txt"},
        {L"a.PNG", L"", L"a", L"png"},
        {L"/home/u/Ä.JPEG", L"/home/u", L"Ä", L"jpeg"},
        {L"/mixed\\sep/x.Mbp2", L"/mixed\\sep", L"x", L"mbp2"},
        {L"", L"", L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.path));
        EXPECT_EQ(FileName::getDirectory(c.path), c.directory);
        EXPECT_EQ(FileName::getStem(c.path), c.stem);
        EXPECT_EQ(FileName::getExtension(c.path), c.extension);
    }
}

TEST_F(FileNameTest, AbsolutePathsTakeARelativeOneFromTheCurrentFolder) {
    // Also keeps the list non-empty, so no case here builds it and creates folders.
    FileName::setVariable(L"%AppData%", L"/home/u/data");
    const std::wstring here = wide(fs::current_path());
    // "." and ".." are resolved, and an empty path stays empty instead of becoming the current
    // folder.
    const struct {
        const wchar_t* path;
        std::wstring absolute;
    } cases[] = {
        {L"/films/cut.mbp2", L"/films/cut.mbp2"},
        {L"%AppData%\\p.mbp2", L"/home/u/data/p.mbp2"},
        {L"cut.mbp2", here + L"/cut.mbp2"},
        {L"./films/../cut.mbp2", here + L"/cut.mbp2"},
        {L"films\\cut.mbp2", here + L"/films/cut.mbp2"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.path));
        EXPECT_EQ(FileName::getAbsolutePath(c.path), c.absolute);
    }
}

TEST_F(FileNameTest, TimeStampNamesCarryTheLocalTimeToTheMillisecond) {
    FileName::setVariable(L"%Log%", L"/data/Log");
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so month 2 is March, "03" in the name.
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 14;
    local.tm_min = 7;
    local.tm_sec = 9;
    // A negative value lets mktime work out whether daylight saving time applies.
    local.tm_isdst = -1;
    // mktime reads the fields as local time, so the expected name holds in any time zone. The
    // milliseconds are added apart because std::tm has no field for them.
    const auto time = std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(42);
    EXPECT_EQ(FileName::makeTimeStampName(L"%Log%\\", L"mobrix2", L"log", time),
              L"/data/Log/mobrix2_2024-03-05_14-07-09-042.log");

    // The name and the stamp keep at most 259 characters; the extension follows them.
    const std::wstring longName(300, L'n');
    // The 300 letters alone exceed the limit, so the stamp is cut off entirely. The folder is not
    // counted, nor is the extension: the file name ends up 264 characters long.
    const std::wstring cut = FileName::makeTimeStampName(L"/f/", longName, L"mbp2", time);
    EXPECT_EQ(cut, L"/f/" + std::wstring(259, L'n') + L".mbp2");
}

TEST(FileNameFilterTest, FilterExtensionsIndexesAndDefaults) {
    using namespace std::string_literals;
    // Pairs of label and patterns, each part ended by a NUL, with an empty part closing the list.
    // The s suffix keeps the embedded NULs; a plain literal would end at the first one.
    const std::wstring project = L"ProjectFile (*.mbp2)\0*.mbp2\0AllFile (*.*)\0*.*\0\0"s;
    EXPECT_EQ(FileName::getFilterExtensions(project), std::vector<std::wstring>{L"mbp2"});
    // findFilterIndex counts pairs from 1 and gives 0 for no match, while getFilterExtension below
    // counts from 0.
    EXPECT_EQ(FileName::findFilterIndex(project, L"a.MBP2"), 1);
    // The *.* pair does not count as a match here, and it adds nothing to the extension list
    // above.
    EXPECT_EQ(FileName::findFilterIndex(project, L"a.txt"), 0);
    EXPECT_EQ(FileName::getFilterExtension(project, 0), L"mbp2");
    EXPECT_EQ(FileName::getFilterExtension(project, 1), L"*");
    EXPECT_EQ(FileName::getFilterExtension(project, 2), L"");
    EXPECT_EQ(FileName::getFilterExtension(project, -1), L"");

    const std::wstring images = L"Video (*.avi)\0*.AVI\0Image (*.png;*.jpg)\0*.png;*.jpg\0Raw\0raw*\0None\0*.\0\0"s;
    EXPECT_EQ(FileName::findFilterIndex(images, L"x.jpg"), 2);
    EXPECT_EQ(FileName::findFilterIndex(images, L"C:\\v.d\\x.Avi"), 1);
    // "*." stands for names without an extension, and the dot in the folder v.d is not mistaken
    // for one. The pair is the fourth, hence 4.
    EXPECT_EQ(FileName::findFilterIndex(images, L"C:\\v.d\\noext"), 4);
    EXPECT_EQ(FileName::getFilterExtensions(images), (std::vector<std::wstring>{L"avi", L"png", L"jpg"}));
    EXPECT_EQ(FileName::getFilterExtension(images, 2), L"");  // "raw*" names no extension

    // Duplicates stay; parts after the first empty one are not read.
    const std::wstring twice = L"A\0*.txt\0B\0*.TXT\0\0C\0*.c\0"s;
    EXPECT_EQ(FileName::getFilterExtensions(twice), (std::vector<std::wstring>{L"txt", L"txt"}));
    // The *.c pair lies behind the empty part, so it is never reached.
    EXPECT_EQ(FileName::findFilterIndex(twice, L"x.c"), 0);
}

// A dialog with "*.*" or "*" lists every file, with an extension or without; other pairs take their own.
TEST(FileNameFilterTest, AFilterTakesTheFilesItsDialogWouldList) {
    using namespace std::string_literals;
    struct Case {
        std::wstring filter;
        const wchar_t* path;
        bool taken;
    };
    // One catch-all among several patterns is enough, blanks around a pattern are ignored and case
    // does not matter. A pattern like raw* that names no extension takes nothing, not even
    // raw.bin.
    const Case cases[] = {
        {L"All (*.*)\0*.*\0\0"s, L"/x/a.txt", true},
        {L"All (*.*)\0*.*\0\0"s, L"/x/noext", true},
        {L"All\0 * \0\0"s, L"/x/a.MOV", true},
        {L"Pictures\0*.png;*.*\0\0"s, L"/x/a.wav", true},
        {L"Pictures\0*.png\0\0"s, L"/x/a.PNG", true},
        {L"Pictures\0*.png\0\0"s, L"/x/a.wav", false},
        {L"Raw\0raw*\0\0"s, L"/x/raw.bin", false},
        // Pairs after the end of the list are not read.
        {L"Pictures\0*.png\0\0All\0*.*\0"s, L"/x/a.wav", false},
    };
    for (const Case& c : cases) EXPECT_EQ(FileName::filterTakesFile(c.filter, c.path), c.taken) << c.path;
    // The dialog's preselected pair stays the one naming the extension.
    EXPECT_EQ(FileName::findFilterIndex(L"All\0*.*\0\0"s, L"/x/a.txt"), 0);
}

}  // namespace
