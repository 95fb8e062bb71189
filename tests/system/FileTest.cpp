#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/LogCapture.h"
#include "support/Sanitizers.h"
#include "support/TempDir.h"
#include "system/AlignedBuffer.h"
#include "system/DataBuffer.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace {

using System::File;
namespace fs = std::filesystem;

std::wstring wide(const fs::path& path) { return System::utf8ToWide(path.string()); }

// The text of the exception that body throws; empty when it throws none.
template <typename F>
std::string thrownText(F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileTest, OpeningAMissingFileLogsTheCallAndThrowsTheMessageWithThePath) {
    ::Test::TempDir dir;
    const struct {
        fs::path path;
        const char* hresult;
        const char* reason;
    } cases[] = {
        {dir.file("missing.txt"), "0x80070002", "The system cannot find the file specified."},
        {dir.file("no-folder/missing.txt"), "0x80070003", "The system cannot find the path specified."},
        {dir.path(), "0x80070005", "Access is denied."},  // a folder is no file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        ::Test::LogCapture log;
        File file;
        const std::string text = thrownText([&] { file.open(wide(c.path), File::kRead); });
        EXPECT_EQ(text, "failed to open file.\n\n[Note]\n" + c.path.string() + "\n" + c.reason +
                            "\n\n[Place]\nSystem::File::open()");
        const auto errors = log.ofType("ERROR");
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_NE(errors[0].message.find(std::string("CreateFileW() failed in System::File::open() [")),
                  std::string::npos);
        EXPECT_NE(errors[0].message.find(c.hresult), std::string::npos) << errors[0].message;
        EXPECT_EQ(errors[1].message,
                  "failed to open file. in System::File::open() [" + c.path.string() + "\n" + c.reason + "]");
        EXPECT_FALSE(file.isOpen());
    }
    ::Test::LogCapture log;
    EXPECT_NE(thrownText([&] { File(wide(dir.file("x")), 5); }).find("failed to open file."), std::string::npos);
}

TEST(FileTest, ModesCreateTruncateOrKeepTheContent) {
    ::Test::TempDir dir;
    const fs::path path = dir.file("a.txt");
    {
        File file(wide(path), File::kOpenAlways);  // a missing file is created
        file.write("hello world");
    }
    EXPECT_EQ(::Test::TempDir::read(path), "hello world");
    {
        File file(wide(path), File::kOpenAlways);  // not truncated; writes start at 0
        file.write("HELLO");
    }
    EXPECT_EQ(::Test::TempDir::read(path), "HELLO world");
    {
        File file(wide(path), File::kWriteShared);  // replaced in place
        file.write("log");
    }
    EXPECT_EQ(::Test::TempDir::read(path), "log");
    {
        File file(wide(path), File::kReplace);
        file.write("new");
        file.commit();
    }
    EXPECT_EQ(::Test::TempDir::read(path), "new");
    {
        File file(wide(path), File::kRead);
        EXPECT_EQ(file.getSize(), 3u);
        char bytes[3];
        file.seek(1);
        file.readBlock(bytes, 2);
        EXPECT_EQ(std::string(bytes, 2), "ew");
    }
}

// A frame-sized write goes to the system in pieces; every byte arrives, in place, after what came before.
TEST(FileTest, AWriteOfManyMegabytesArrivesWhole) {
    ::Test::TempDir dir;
    const fs::path path = dir.file("big.bin");
    std::string bytes(3 * 1024 * 1024 + 12345, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    {
        File file(wide(path), File::kWriteShared);
        file.write("head");
        file.write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        file.write("tail");
    }
    EXPECT_EQ(::Test::TempDir::read(path), "head" + bytes + "tail");
}

TEST(FileTest, SharingBetweenOpenFiles) {
    ::Test::TempDir dir;
    const fs::path path = dir.write("shared.log", "text");
    const struct {
        std::int32_t first;
        std::int32_t second;
        bool allowed;
    } cases[] = {
        {File::kWriteShared, File::kRead, true},
        {File::kRead, File::kWriteShared, true},
        {File::kRead, File::kRead, true},
        {File::kOpenAlways, File::kRead, true},
        {File::kReplace, File::kRead, false},
        {File::kRead, File::kReplace, false},
        {File::kWriteShared, File::kWriteShared, false},
        {File::kWriteShared, File::kReplace, false},
        {File::kScratch, File::kRead, false},
        {File::kReplace, File::kReplace, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        ::Test::LogCapture log;
        File first(wide(path), c.first);
        File second;
        const std::string text = thrownText([&] { second.open(wide(path), c.second); });
        if (c.allowed) {
            EXPECT_EQ(text, "");
        } else {
            EXPECT_NE(text.find("failed to open file."), std::string::npos);
            ASSERT_FALSE(log.ofType("ERROR").empty());
            EXPECT_NE(log.ofType("ERROR")[0].message.find("0x80070020"), std::string::npos);
        }
        second.discard();
        first.discard();
        dir.write("shared.log", "text");  // the scratch file was removed
    }
}

TEST(FileTest, AScratchFileDisappearsWhenClosed) {
    ::Test::TempDir dir;
    const fs::path path = dir.file("scratch.tmp");
    {
        File file(wide(path), File::kScratch);
        file.write("abc");
        file.seek(0);
        char bytes[3];
        file.readBlock(bytes, 3);
        EXPECT_EQ(std::string(bytes, 3), "abc");
        EXPECT_TRUE(fs::exists(path));
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST(FileTest, ShortTransfersAndBadPositionsThrow) {
    ::Test::TempDir dir;
    const fs::path path = dir.write("data.bin", std::string(50, 'x'));
    ::Test::LogCapture log;
    File file(wide(path), File::kRead);
    file.seek(40);
    char buffer[100];
    EXPECT_EQ(thrownText([&] { file.readBlock(buffer, 100); }),
              "The system cannot read from the specified device.\n\n[Place]\nSystem::File::readBlock()");
    EXPECT_EQ(thrownText([&] { file.seek(-1); }),
              "SetFilePointerEx() failed.\n\n[Note]\nHRESULT: 0x80070083\nAn attempt was made to move the file "
              "pointer before the beginning of the file.\n\n[Place]\nSystem::File::seek()");
    EXPECT_NE(thrownText([&] { file.write("x", 1); }).find("WriteFile() failed."), std::string::npos);

    // A full disk: the platform's reason is kept.
    File full(L"/dev/full", File::kWriteShared);
    EXPECT_EQ(thrownText([&] { full.write("abc", 3); }),
              "WriteFile() failed.\n\n[Note]\nHRESULT: 0x80070070\nThere is not enough space on the "
              "disk.\n\n[Place]\nSystem::File::write()");
    File closed;
    EXPECT_NE(thrownText([&] { closed.readBlock(buffer, 1); }).find("ReadFile() failed."), std::string::npos);
}

TEST(FileTest, ReplacingWritesNeverDestroyThePreviousFile) {
    ::Test::TempDir dir;
    const fs::path path = dir.write("project.mbp2", "old");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // While the new content is written, the target still holds the old one.
    {
        File file(wide(path), File::kReplace);
        file.write("new content");
        EXPECT_EQ(::Test::TempDir::read(path), "old");
        file.commit();
    }
    EXPECT_EQ(::Test::TempDir::read(path), "new content");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // An exception while saving drops the new content.
    ::Test::LogCapture log;
    try {
        File file(wide(path), File::kReplace);
        file.write("half");
        throw std::runtime_error("writer failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(::Test::TempDir::read(path), "new content");

    // A failed operation that the writer caught also drops it, and commit reports it.
    {
        File file(wide(path), File::kReplace);
        file.write("half");
        char byte;
        EXPECT_NE(thrownText([&] { file.readBlock(&byte, 1); }), "");
        EXPECT_EQ(thrownText([&] { file.commit(); }),
                  "failed to save file.\n\n[Note]\n" + path.string() + "\n\n[Place]\nSystem::File::commit()");
    }
    EXPECT_EQ(::Test::TempDir::read(path), "new content");

    {
        File file(wide(path), File::kReplace);
        file.write("dropped");
        file.discard();
    }
    EXPECT_EQ(::Test::TempDir::read(path), "new content");

    // Without commit, a normal end of scope commits.
    {
        File file(wide(path), File::kReplace);
        file.write("by destructor");
    }
    EXPECT_EQ(::Test::TempDir::read(path), "by destructor");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"project.mbp2"});  // no temporary file is left
}

// A path with a NUL or a lone surrogate in it names no file: cut at the NUL, or with U+FFFD for the
// surrogate, it would name another one, so every mode refuses it and nothing is created, replaced or removed.
TEST(FileTest, APathTheSystemCannotBeGivenNamesNoFile) {
    ::Test::TempDir dir;
    const fs::path path = dir.write("a.txt", "kept");
    dir.write("\xEF\xBF\xBD.txt", "kept too");  // U+FFFD, what a lone surrogate would become
    const std::wstring base = wide(dir.path()) + L"/";
    for (const std::wstring& odd : {wide(path) + L'\0' + L"b", base + static_cast<wchar_t>(0xD800) + L".txt"}) {
        SCOPED_TRACE(System::wideToUtf8(odd));
        ::Test::LogCapture log;
        for (std::int32_t mode = File::kRead; mode <= File::kScratch; ++mode) {
            SCOPED_TRACE(mode);
            File file;
            EXPECT_EQ(file.tryOpen(odd, mode), 123);
            EXPECT_NE(thrownText([&] { file.open(odd, mode); }).find("failed to open file."), std::string::npos);
            EXPECT_FALSE(file.isOpen());
        }
        EXPECT_FALSE(File::exists(odd));
        EXPECT_NE(File::deleteFile(odd), 0);
        EXPECT_NE(File::copyFile(wide(path), odd), 0);
        EXPECT_NE(File::copyFile(odd, wide(dir.file("c.txt"))), 0);
        EXPECT_NE(thrownText([&] { File::createDirectory(odd + L"/d"); }), "");
        std::wstring text;
        EXPECT_FALSE(File::read(odd, text));
    }
    EXPECT_EQ(::Test::TempDir::read(path), "kept");
    EXPECT_EQ(::Test::TempDir::read(dir.file("\xEF\xBF\xBD.txt")), "kept too");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"a.txt", "\xEF\xBF\xBD.txt"}));
}

TEST(FileTest, ACrashWhileSavingLeavesThePreviousFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The dying child runs this test again from its start: it takes the parent's file from the environment,
    // so that the parent's check reads what the crash left, and makes no folder that its abort would leave.
    constexpr const char* kTarget = "MOBRIX_CRASH_TARGET";
    std::optional<::Test::TempDir> dir;
    fs::path path;
    if (const char* inherited = std::getenv(kTarget)) {
        path = inherited;
    } else {
        dir.emplace();
        path = dir->write("settings.ini", "old");
        setenv(kTarget, path.c_str(), 1);
    }
    EXPECT_DEATH(
        {
            File file(wide(path), File::kReplace);
            file.write("new");
            std::abort();
        },
        "");
    unsetenv(kTarget);
    EXPECT_EQ(::Test::TempDir::read(path), "old");
    // The child did write beside it: its abandoned temporary file is there, until the same file is written
    // again.
    EXPECT_EQ(namesIn(dir->path()).size(), 2u);
    {
        File file(wide(path), File::kReplace);
        file.write("newer");
    }
    EXPECT_EQ(::Test::TempDir::read(path), "newer");
    EXPECT_EQ(namesIn(dir->path()), std::vector<std::string>{"settings.ini"});
}

TEST(FileTest, AbandonedTemporaryFilesGoButALiveWritersFileAndOtherFilesStay) {
    ::Test::TempDir dir;
    // Left by killed writers: one of the target written next, one of another file.
    dir.write(".project.mbp2.a1b2c3d4.tmp", "half a project");
    dir.write(".render.avi.zz99zz99.tmp", "half an export");
    // Not ours: other hidden files, a name without our suffix, a folder of our pattern.
    dir.write(".profile.tmp", "x");
    dir.write(".project.mbp2.ABCDEFGH.tmp", "x");
    dir.write("project.mbp2.a1b2c3d4.tmp", "x");
    fs::create_directories(dir.path() / ".dir.mbp2.00000000.tmp");
    const std::vector<std::string> others = {".dir.mbp2.00000000.tmp", ".profile.tmp", ".project.mbp2.ABCDEFGH.tmp",
                                             "project.mbp2.a1b2c3d4.tmp"};

    // A writer that is still writing: its temporary file survives both cleanings.
    File live(wide(dir.file("live.ini")), File::kReplace);
    live.write("live content");
    std::vector<std::string> expected = others;
    expected.push_back(".render.avi.zz99zz99.tmp");
    std::vector<std::string> names;
    {
        File file(wide(dir.file("project.mbp2")), File::kReplace);
        file.write("saved");
    }
    names = namesIn(dir.path());
    EXPECT_EQ(
        std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.rfind(".live.ini.", 0) == 0; }),
        1);
    EXPECT_EQ(std::count(names.begin(), names.end(), ".project.mbp2.a1b2c3d4.tmp"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), ".render.avi.zz99zz99.tmp"), 1);

    ::Test::LogCapture log;
    EXPECT_EQ(File::removeAbandonedTemporaries(wide(dir.path())), 1u);  // the export's; the live one stays
    live.commit();
    expected = others;
    expected.push_back("live.ini");
    expected.push_back("project.mbp2");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(dir.path()), expected);
    EXPECT_EQ(::Test::TempDir::read(dir.file("live.ini")), "live content");
    EXPECT_EQ(File::removeAbandonedTemporaries(wide(dir.path())), 0u);
    EXPECT_EQ(File::removeAbandonedTemporaries(wide(dir.file("missing-folder"))), 0u);
}

TEST(FileTest, NamesUpToTheLimitSave) {
    ::Test::TempDir dir;
    std::string japanese = "ab";
    for (int i = 0; i < 83; ++i) japanese += "\xE7\xB7\xA8";  // 編, 3 bytes
    const std::string names[] = {
        std::string(255, 'a'), std::string(241, 'b'), std::string(242, 'c'),
        japanese + ".ini",  // 255 bytes, cut for the temporary name inside a character
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        ASSERT_LE(name.size(), 255u);
        const fs::path path = dir.path() / name;
        for (const char* content : {"first", "second"}) {  // a new file, then a replaced one
            File file(wide(path), File::kReplace);
            file.write(content);
            // Its temporary file is there while it is written, with a name the folder can hold.
            for (const std::string& other : namesIn(dir.path())) EXPECT_LE(other.size(), 255u);
            file.commit();
            EXPECT_EQ(::Test::TempDir::read(path), content);
        }
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{name});
        fs::remove(path);
    }
}

// Runs check as a user who is not root: in a forked child that gives up root for the unprivileged user
// (root may write any file, so a read-only file is only read-only for somebody else). The folder is made
// that user's and writable, the files in it stay as the caller made them. Returns the child's failed
// checks, or a reason to skip when the kernel refuses the change of user.
template <typename Check>
std::string asAnotherUser(const fs::path& folder, Check&& check, int& failures) {
    constexpr uid_t kNobody = 65534;
    if (chown(folder.c_str(), kNobody, kNobody) != 0) return "the folder cannot be given to another user";
    const pid_t child = fork();
    if (child < 0) return "no child process";
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(100);
        _exit(std::min(check(), 99));
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return "the child ended by signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) == 100) return "the kernel refuses to change the user";
    failures = WEXITSTATUS(status);
    return {};
}

TEST(FileTest, ReplacingRespectsReadOnlyFilesLinksAndMissingFolders) {
    ::Test::TempDir dir;
    ::Test::LogCapture log;
    const fs::path locked = dir.write("locked.ini", "keep");
    fs::permissions(locked, fs::perms::owner_read);
    // A read-only file in a folder that would allow the rename, and a file in a read-only folder: neither
    // is replaced, and nothing is left beside them.
    const fs::path sealed = dir.write("sealed/settings.ini", "sealed");
    fs::permissions(dir.path() / "sealed", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const auto readOnlyChecks = [&] {
        int failed = 0;
        for (const fs::path& path : {locked, sealed})
            failed += thrownText([&] { File(wide(path), File::kReplace); }).empty();
        failed += ::Test::TempDir::read(locked) != "keep";
        failed += ::Test::TempDir::read(sealed) != "sealed";
        failed += namesIn(dir.path() / "sealed") != std::vector<std::string>{"settings.ini"};
        return failed;
    };
    if (geteuid() != 0) {
        EXPECT_EQ(readOnlyChecks(), 0);
    } else {
        fs::permissions(dir.path(), fs::perms::all, fs::perm_options::replace);
        // The locked file is the other user's own, read-only for its owner too; the sealed folder is root's.
        ASSERT_EQ(chown(locked.c_str(), 65534, 65534), 0);
        int failures = -1;
        const std::string skipped = asAnotherUser(dir.path(), readOnlyChecks, failures);
        if (!skipped.empty()) GTEST_SKIP() << skipped;
        EXPECT_EQ(failures, 0) << "checks that failed as another user";
        fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::replace);
    }

    const fs::path real = dir.write("real.ini", "old");
    const fs::path link = dir.file("link.ini");
    fs::create_symlink(real, link);
    {
        File file(wide(link), File::kReplace);
        file.write("through link");
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(::Test::TempDir::read(real), "through link");

    EXPECT_NE(thrownText([&] { File(wide(dir.file("none/x.ini")), File::kReplace); }), "");
    EXPECT_NE(log.ofType("ERROR").back().message, "");
    EXPECT_FALSE(fs::exists(dir.file("none")));
}

TEST(FileTest, ReadDetectsTheEncodingAndNeverThrows) {
    ::Test::TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {"utf8.txt", "\xE3\x83\xAD\xE3\x82\xB0", L"ログ"},
        {"sjis.txt", "\x83\x8D\x83\x4F", L"ログ"},
        {"sjis-damaged.txt", "\x83\x8D\xFF\x83\x4F", L"ロ\uFFFDグ"},
        {"bom.txt", "\xEF\xBB\xBFok", L"\xFEFFok"},
        {"zero.txt", std::string("before\0after", 12), L"before"},
        {"empty.txt", "", L""},
        {"crlf.txt", "a\r\nb", L"a\r\nb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring text = L"stale";
        EXPECT_TRUE(File::read(wide(dir.write(c.name, c.bytes)), text));
        EXPECT_EQ(text, c.text);
    }
    ::Test::LogCapture log;
    std::wstring text;
    EXPECT_FALSE(File::read(wide(dir.file("missing.txt")), text));
    EXPECT_EQ(log.count("ERROR"), 2u);
    EXPECT_FALSE(File::read(wide(dir.path()), text));
}

TEST(FileTest, FindFilesListsMatchingFilesInNameOrder) {
    ::Test::TempDir dir;
    dir.write("x/b.mbp2", "12345");
    dir.write("x/A.mbp2", "");
    dir.write("x/c.MBP2", "");
    dir.write("x/d.mbp2x", "");
    dir.write("x/e.txt", "");
    dir.write("x/noext", "");
    fs::create_directories(dir.path() / "x" / "folder.mbp2");
    const std::wstring folder = wide(dir.path() / "x");

    const auto full = File::findFiles(folder + L"\\*.mbp2", folder.c_str());
    ASSERT_EQ(full.size(), 3u);
    EXPECT_EQ(full[0].path, folder + L"/A.mbp2");
    EXPECT_EQ(full[1].path, folder + L"/b.mbp2");
    EXPECT_EQ(full[2].path, folder + L"/c.MBP2");
    EXPECT_EQ(full[1].size, 5u);
    // 100-ns units since 1601: a file written now lies after 2020 (132223104000000000).
    EXPECT_GT(full[1].lastWriteTime, 132223104000000000ull);

    const auto names = File::findFiles(folder + L"/*.mbp2");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].path, L"A.mbp2");

    const struct {
        std::wstring pattern;
        std::size_t count;
    } cases[] = {
        {folder + L"/*", 0},
        {folder + L"/*.*", 0},
        {folder + L"/?.mbp2", 3},
        {folder + L"/b.*", 0},
        {folder + L"/*.txt", 1},
        {folder + L"/missing/*.txt", 0},
        {L"", 0},
        {folder + L"/", 0},
        {folder + L"/*.mbp2x", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.pattern));
        EXPECT_EQ(File::findFiles(c.pattern).size(), c.count);
    }

    // A folder given with a path variable is expanded.
    System::FileName::clearVariableList();
    System::FileName::setVariable(L"%Backup%", folder);
    const auto viaVariable = File::findFiles(L"%Backup%\\*.txt", L"%Backup%");
    ASSERT_EQ(viaVariable.size(), 1u);
    EXPECT_EQ(viaVariable[0].path, folder + L"/e.txt");
    System::FileName::clearVariableList();
}

// A listing holds files the program can open by the listed path: a pipe, socket or device named like a
// plug-in would block the start-up that opens it, and a name that is no UTF-8 or holds a "\" would come
// back as the path of another file.
TEST(FileTest, ListingsHoldOnlyWhatTheirPathsOpen) {
    ::Test::TempDir dir;
    const fs::path x = dir.path() / "x";
    dir.write("x/a.mbx2", "plug-in");
    fs::create_symlink(x / "a.mbx2", x / "link.mbx2");
    ASSERT_EQ(mkfifo((x / "pipe.mbx2").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", x / "device.mbx2");
    fs::create_symlink(x / "missing", x / "broken.mbx2");
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (x / "socket.mbx2").string();
    bool haveSocket = socketPath.size() < sizeof address.sun_path;
    if (haveSocket) {
        std::strcpy(address.sun_path, socketPath.c_str());
        haveSocket = bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    dir.write("x/\xff\xfe.mbx2", "");
    dir.write("x/back\\slash.mbx2", "");
    fs::create_directories(x / "plug\\in");
    fs::create_directories(x / "\xff");
    fs::create_directories(x / "real");
    fs::create_symlink(x / "real", x / "linked");

    const std::wstring folder = wide(x);
    std::vector<std::wstring> names;
    for (const auto& info : File::findFiles(folder + L"/*.mbx2")) names.push_back(info.path);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a.mbx2", L"link.mbx2"})) << (haveSocket ? "" : "(no socket made)");
    const auto full = File::findFilesOfPattern(folder + L"/*.mbx2");
    ASSERT_EQ(full.size(), 2u);
    std::wstring text;
    EXPECT_TRUE(File::read(full[1].path, text));
    EXPECT_EQ(text, L"plug-in");

    names.clear();
    for (const auto& info : File::findDirectories(folder + L"/*")) names.push_back(info.path);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"linked", L"real"}));
    close(sock);
}

// The file time of a listing for times before 1970, before 1601 and beyond what a file time holds.
TEST(FileTest, FindFilesGivesFileTimesOverTheirWholeRange) {
    ::Test::TempDir dir;
    const struct {
        const char* name;
        std::int64_t seconds;  // since 1970
        long nanoseconds;
        std::uint64_t fileTime;
        bool anyFileSystem;  // a time every file system here stores; the others are checked where they can be
    } cases[] = {
        {"epoch.txt", 0, 0, 116444736000000000ull, true},
        {"1969.txt", -1, 500, 116444735990000005ull, true},
        {"1960.txt", -315619200, 0, 113288544000000000ull, true},
        {"1601.txt", -11644473600, 100, 1ull, false},
        {"1600.txt", -11644473601, 0, 0ull, false},
        {"far.txt", std::numeric_limits<std::int64_t>::max() / 2, 0, std::numeric_limits<std::uint64_t>::max(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir.write(c.name, "");
        const timespec times[2] = {{static_cast<time_t>(c.seconds), c.nanoseconds},
                                   {static_cast<time_t>(c.seconds), c.nanoseconds}};
        struct stat st {};
        const bool stored = utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 && stat(path.c_str(), &st) == 0 &&
                            st.st_mtim.tv_sec == c.seconds;
        if (!stored) {
            EXPECT_FALSE(c.anyFileSystem);
            fs::remove(path);
            continue;
        }
        const auto list = File::findFiles(wide(path));
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].lastWriteTime, c.fileTime);
    }
}

TEST(FileTest, FindFilesOfPatternGivesPathsInThePatternsOwnFolder) {
    ::Test::TempDir dir;
    dir.write("x/b.txt", "");
    dir.write("x/a.txt", "");
    dir.write("x/sub/c.txt", "");
    dir.write("y/d.txt", "");
    const std::wstring folder = wide(dir.path() / "x");
    const auto paths = [](const std::vector<File::FileInfo>& list) {
        std::vector<std::wstring> result;
        for (const File::FileInfo& info : list) result.push_back(info.path);
        return result;
    };
    EXPECT_EQ(paths(File::findFilesOfPattern(folder + L"/*.txt")),
              (std::vector<std::wstring>{folder + L"/a.txt", folder + L"/b.txt"}));
    EXPECT_EQ(paths(File::findFilesOfPattern(folder + L"/sub/*.txt")),
              (std::vector<std::wstring>{folder + L"/sub/c.txt"}));
    EXPECT_TRUE(File::findFilesOfPattern(folder + L"/missing/*.txt").empty());

    // A folder named by a path variable, with the other separator, is the expanded folder.
    System::FileName::clearVariableList();
    System::FileName::setVariable(L"%Backup%", wide(dir.path() / "y"));
    EXPECT_EQ(paths(File::findFilesOfPattern(L"%Backup%\\*.txt")),
              (std::vector<std::wstring>{wide(dir.path() / "y") + L"/d.txt"}));
    System::FileName::clearVariableList();
}

TEST(FileTest, FindDirectoriesLeavesOutDotNamesAndFiles) {
    ::Test::TempDir dir;
    for (const char* name : {"zeta", "Alpha", ".git", "beta"}) fs::create_directories(dir.path() / name);
    dir.write("file", "");
    const auto list = File::findDirectories(wide(dir.path()) + L"\\*");
    std::vector<std::wstring> names;
    for (const auto& info : list) names.push_back(info.path);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Alpha", L"beta", L"zeta"}));
    EXPECT_TRUE(File::findDirectories(wide(dir.path() / "missing") + L"/*").empty());
}

TEST(FileTest, SortFileListComparesUtf16CodeUnits) {
    const std::vector<File::FileInfo> list = {{L"b", 0, 0},      {L"a", 0, 0},          {L"B", 0, 0},
                                              {L"\xFF21", 0, 0}, {L"\U0001F600", 0, 0}, {L"ab", 0, 0}};
    const auto sorted = File::sortFileList(list);
    std::vector<std::wstring> paths;
    for (const auto* info : sorted) paths.push_back(info->path);
    // A character beyond U+FFFF is a surrogate pair (D83D DE00) and sorts before U+FF21.
    EXPECT_EQ(paths, (std::vector<std::wstring>{L"B", L"a", L"ab", L"b", L"\U0001F600", L"\xFF21"}));
    EXPECT_EQ(sorted[0], &list[2]);
}

TEST(FileTest, CreateDirectoryMakesParentsAndAcceptsAnExistingFolder) {
    ::Test::TempDir dir;
    File::createDirectory(wide(dir.path()) + L"\\a\\b\\c");
    EXPECT_TRUE(fs::is_directory(dir.path() / "a" / "b" / "c"));
    File::createDirectory(wide(dir.path() / "a" / "b"));

    dir.write("file", "");
    const struct {
        fs::path path;
        const char* hresult;
    } failures[] = {{dir.file("file"), "0x80070050"}, {dir.file("file/sub"), "0x80070003"}};
    for (const auto& c : failures) {
        SCOPED_TRACE(c.path.string());
        ::Test::LogCapture log;
        const std::string text = thrownText([&] { File::createDirectory(wide(c.path)); });
        EXPECT_EQ(text.substr(0, 55), std::string("SHCreateDirectory() failed.\n\n[Note]\nHRESULT: ") + c.hresult);
        EXPECT_NE(text.find("[Place]\nSystem::File::createDirectory()"), std::string::npos);
        EXPECT_EQ(log.count("ERROR"), 1u);
    }
}

TEST(FileTest, DeleteAndCopy) {
    ::Test::TempDir dir;
    const fs::path source = dir.write("a.txt", "content");
    const fs::path target = dir.write("b.txt", "old");
    EXPECT_EQ(File::copyFile(wide(source), wide(target)), 0);
    EXPECT_EQ(::Test::TempDir::read(target), "content");
    EXPECT_EQ(File::copyFile(wide(dir.file("missing")), wide(target)), 2);
    EXPECT_EQ(::Test::TempDir::read(target), "content");
    // A file copied onto itself, by the same path or another spelling of it, stays as it was.
    EXPECT_EQ(File::copyFile(wide(target), wide(target)), 0);
    EXPECT_EQ(File::copyFile(wide(target), wide(dir.path() / "." / "b.txt")), 0);
    EXPECT_EQ(::Test::TempDir::read(target), "content");
    {
        File open(wide(target), File::kWriteShared);
        EXPECT_EQ(File::deleteFile(wide(target)), 32);  // the open log file stays
    }
    EXPECT_TRUE(File::exists(wide(target)));
    EXPECT_EQ(File::deleteFile(wide(target)), 0);
    EXPECT_FALSE(File::exists(wide(target)));
    EXPECT_EQ(File::deleteFile(wide(target)), 2);
    EXPECT_TRUE(File::isDirectory(wide(dir.path())));
    EXPECT_FALSE(File::isDirectory(wide(source)));
}

// Another instance clearing old log files deletes whatever is not held open: a log file just created is
// held from the moment its name can be seen, so a deletion racing the creation never takes it.
TEST(FileTest, AFileCreatedForWritingIsNeverDeletedBeforeItIsHeld) {
    ::Test::TempDir dir;
    const auto name = [&dir](int i) { return wide(dir.file("run" + std::to_string(i) + ".log")); };
    std::atomic<int> current{0};
    std::atomic<bool> done{false};
    std::thread cleaner([&] {
        while (!done.load()) (void)File::deleteFile(name(current.load()));
    });
    int lost = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int i = 0;
    for (; i < 20000 && std::chrono::steady_clock::now() < deadline; ++i) {
        current.store(i);
        File file(name(i), i % 2 ? File::kWriteShared : File::kOpenAlways);
        if (!File::exists(name(i))) ++lost;
        file.discard();
    }
    done.store(true);
    cleaner.join();
    EXPECT_EQ(lost, 0) << "of " << i << " files";

    // A new file gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    File created(wide(dir.file("new.log")), File::kWriteShared);
    created.write(std::string("line\n"));
    created.discard();
    EXPECT_EQ(fs::status(dir.file("new.log")).permissions(), static_cast<fs::perms>(0666 & ~mask));
    EXPECT_EQ(::Test::TempDir::read(dir.file("new.log")), "line\n");
}

TEST(FileTest, SystemDirectoryFollowsTheUsersDataFolder) {
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", "/srv/data//", 1);
    EXPECT_EQ(File::getSystemDirectory(), L"/srv/data");
    setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        EXPECT_EQ(File::getSystemDirectory(), System::utf8ToWide(home) + L"/.local/share");
    }
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

// $HOME as given without its trailing separators; a relative one is no home and the account's own folder
// is taken instead.
TEST(FileTest, HomeDirectoryFollowsHomeWithoutTrailingSeparators) {
    const char* old = std::getenv("HOME");
    const std::string saved = old ? old : "";
    const struct {
        const char* home;
        const wchar_t* expected;
    } cases[] = {{"/home/u", L"/home/u"}, {"/home/u//", L"/home/u"}, {"/", L"/"}};
    for (const auto& c : cases) {
        setenv("HOME", c.home, 1);
        EXPECT_EQ(File::getHomeDirectory(), c.expected) << c.home;
    }
    setenv("HOME", "relative", 1);
    const std::wstring fallback = File::getHomeDirectory();
    EXPECT_NE(fallback, L"relative");
    if (!fallback.empty()) {
        EXPECT_EQ(fallback.front(), L'/');
    }
    if (old)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
}

template <typename Buffer>
void checkBuffer() {
    Buffer buffer;
    EXPECT_EQ(buffer.data(), nullptr);
    buffer.allocMemory(64);
    ASSERT_NE(buffer.data(), nullptr);
    std::memset(buffer.data(), 0xAB, 64);
    const std::uint8_t* block = buffer.data();
    // Smaller after larger keeps the block and its content.
    buffer.allocMemory(16);
    EXPECT_EQ(buffer.data(), block);
    EXPECT_EQ(buffer.size(), 16u);
    EXPECT_EQ(buffer.capacity(), 64u);
    EXPECT_EQ(buffer.data()[15], 0xAB);
    buffer.allocMemory(64);
    EXPECT_EQ(buffer.data(), block);
    EXPECT_EQ(buffer.data()[63], 0xAB);
    // Larger than the capacity gives a new block of exactly that size.
    buffer.allocMemory(1000);
    EXPECT_EQ(buffer.size(), 1000u);
    EXPECT_EQ(buffer.capacity(), 1000u);
    buffer.data()[999] = 1;
    Buffer moved(std::move(buffer));
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_EQ(moved.size(), 1000u);
}

TEST(FileTest, BuffersGrowOnlyWhenAskedForMore) {
    checkBuffer<System::DataBuffer>();
    checkBuffer<System::AlignedBuffer>();
    System::AlignedBuffer aligned;
    for (std::uint32_t n : {1u, 33u, 4097u}) {
        aligned.allocMemory(n);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned.data()) % 32, 0u) << n;
    }
}

// In a child whose address space is limited, so that a block of nearly 4 GiB cannot be had: 0 when the
// failed allocation threw the out-of-memory text and left the buffer without a block, else the first
// check that failed.
template <typename Buffer>
int failedAllocationInChild(const char* place) {
    const rlimit limit{512u << 20, 512u << 20};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 10;
    Buffer buffer;
    buffer.allocMemory(64);
    std::string text;
    try {
        buffer.allocMemory(0xFFFFFFF0u);
    } catch (const std::exception& e) {
        text = e.what();
    }
    if (text != std::string("Not enough memory resources are available to complete this operation.\n\n[Place]\n") +
                    place + "()")
        return 11;
    if (buffer.data() != nullptr || buffer.capacity() != 0 || buffer.size() != 0) return 12;
    // The buffer is usable again afterwards.
    buffer.allocMemory(16);
    return buffer.data() != nullptr && buffer.capacity() == 16 ? 0 : 13;
}

TEST(FileTest, AFailedAllocationThrowsAndLeavesTheBufferWithoutABlock) {
    if (::Test::kSanitized) GTEST_SKIP() << "a sanitizer's allocator does not return null when the address space ends";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(failedAllocationInChild<System::DataBuffer>("System::DataBuffer::allocMemory")),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::exit(failedAllocationInChild<System::AlignedBuffer>("System::AlignedBuffer::allocMemory")),
                ::testing::ExitedWithCode(0), "");
}

}  // namespace
