/*
 * Checks System::Zip against real archives that the tests build in a temporary folder: what it
 * lists, the bytes it returns, what it copies and how it fails. Platform::Zip::Writer makes the
 * archives, mostly through makeZip, which turns a list of Entry values into a committed file that
 * System::Zip then opens by its wide path. Results are compared with the returned values, the
 * files left on disk and the lines LogCapture gathered while it was alive. Failure tests also read
 * the exception text, whose first words name the failing step. The path variables and the current
 * directory belong to the whole process, so the tests that change them clear or restore them
 * afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zip/ZipWriter.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/FileName.h"
#include "system/Utf8.h"
#include "system/Zip.h"

namespace {

namespace fs = std::filesystem;

// One archive member to write. The order of the entries in a list is the order in the archive,
// which the listing tests depend on. For a folder, makeZip uses just the name and the hidden flag.
struct Entry {
    std::string name;  // "/" between levels; a folder ends in "/"
    std::string bytes;
    bool hidden = false;
    // Passed on for files only. The name then holds the raw bytes of an old code page rather than
    // UTF-8, as in ReadsEntriesAsUnconvertedBytes.
    bool legacyName = false;
};

// Writes the entries in the given order and returns the path of the finished archive. The checks
// are EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
// has to return a path; a failed step is reported and the test goes on.
fs::path makeZip(const ::Test::TempDir& dir, const std::string& fileName, const std::vector<Entry>& entries) {
    const fs::path path = dir.file(fileName);
    Platform::Zip::Writer writer;
    EXPECT_EQ(writer.create(path.string()), 0);
    for (const auto& e : entries) {
        // The trailing "/" alone decides the kind: "Empty/" becomes a folder entry, while
        // "Script/d.anm2" becomes a file whose folder exists merely as part of its name.
        const auto hr = e.name.ends_with('/') ? writer.addFolder(e.name, e.hidden)
                                              : writer.addFile(e.name, e.bytes, e.hidden, e.legacyName);
        EXPECT_EQ(hr, 0) << e.name;
    }
    EXPECT_EQ(writer.commit(), 0);
    return path;
}

// System::Zip takes wide strings, and the path's narrow form is read as UTF-8 here.
std::wstring wide(const fs::path& path) { return System::utf8ToWide(path.string()); }

// A package: the description first in the archive, folders after it and out of alphabetical order.
const std::vector<Entry> kPackage = {
    {"package.ini", "[package]\r\nname=Test\r\n"},
    {"Script/b/c.anm2", "--script c"},
    {"Plugin/a.mbx2", "plugin a"},
    {"Script/d.anm2", "--script d"},
    {"Empty/", ""},
    {"Secret/", "", true},
    {"Secret/inside.txt", "in a hidden folder"},
    {"Plugin/hidden.txt", "hidden file", true},
    {"readme.txt", "read me"},
};

// Folders are walked before files at each level, and within either group the archive order holds.
// So Script precedes Plugin although P sorts first, Script\b\c.anm2 precedes Script\d.anm2, and
// package.ini, first in the archive, comes after the three files in folders. The hidden folder
// hides its visible file inside.txt as well.
TEST(Zip, ListsSubFoldersBeforeFilesInArchiveOrder) {
    ::Test::TempDir dir;
    System::Zip zip;
    zip.openFile(wide(makeZip(dir, "package.zip", kPackage)));
    ASSERT_TRUE(zip.isOpen());

    std::vector<std::wstring> list;
    zip.getFileList(list);
    EXPECT_EQ(list, (std::vector<std::wstring>{L"Script\\b\\c.anm2", L"Script\\d.anm2", L"Plugin\\a.mbx2",
                                               L"package.ini", L"readme.txt"}));

    // With a prefix, below one folder.
    std::vector<const System::Zip::Item*> folders;
    // The pointers are used after the enumeration has ended, so the items must stay valid while
    // the archive is open, and zip must outlive them.
    zip.enumFileList(zip.rootFolder(), System::Zip::kFolders,
                     [&](const System::Zip::Item& item, const std::wstring&) { folders.push_back(&item); });
    // Fatal, because folders[0] and folders[1] are used below.
    ASSERT_EQ(folders.size(), 3u);  // Script, Plugin, Empty; the hidden folder is left out
    // The list starts non-empty to show that getFileList appends to what the caller passes in and
    // does not clear it first.
    std::vector<std::wstring> scripts{L"kept"};
    zip.getFileList(*folders[0], L"Script\\", scripts);
    EXPECT_EQ(scripts, (std::vector<std::wstring>{L"kept", L"Script\\b\\c.anm2", L"Script\\d.anm2"}));

    // Hidden children are there when asked for.
    std::vector<std::wstring> names;
    // Collects the name as enumFileList hands it over: a direct child's own name without any
    // parent path, so Plugin's file arrives as "a.mbx2".
    const auto collect = [&names](const System::Zip::Item&, const std::wstring& name) { names.push_back(name); };
    zip.enumFileList(zip.rootFolder(), System::Zip::kFolders | System::Zip::kIncludeHidden, collect);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Script", L"Plugin", L"Empty", L"Secret"}));
    names.clear();
    // folders[1] is Plugin. Its hidden.txt shows up here because of the flag, whereas the full
    // listing at the top left it out.
    zip.enumFileList(*folders[1], System::Zip::kNonFolders | System::Zip::kIncludeHidden, collect);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a.mbx2", L"hidden.txt"}));
}

TEST(Zip, ReadsEntriesAsUnconvertedBytes) {
    ::Test::TempDir dir;
    // The byte order mark, the CR LF pairs and an embedded zero byte must come back untouched. The
    // zero is added as a char, since inside a literal it would end the string and drop "tail".
    const std::string withBom = std::string("\xEF\xBB\xBF[package]\r\nname=\xE3\x83\x86\r\n") + '\0' + "tail";
    // Long enough that a read which returned just a first part of the entry would show up in the
    // comparison.
    const std::string large(300000, 'x');
    System::Zip zip;
    zip.openFile(wide(makeZip(dir, "texts.zip",
                              {{"package.txt", withBom},
                               {"empty.ini", ""},
                               {"big/large.bin", large},
                               // A name stored by an older Windows tool: code page 932.
                               {"Script/\x83\x65\x83\x58\x83\x67.anm2", "legacy", false, true},
                               {"Script/\xE3\x83\xAD\xE3\x82\xB0.anm2", "utf8"}})));
    // The zero byte is in the middle, so this comparison also fails if the text is cut at it or if
    // the mark at the front is stripped.
    EXPECT_EQ(zip.getFileText(L"package.txt"), withBom);
    EXPECT_EQ(zip.getFileText(L"empty.ini"), "");
    EXPECT_EQ(zip.getFileText(L"big/large.bin"), large);  // "/" is accepted between levels
    // The six stored bytes 83 65 83 58 83 67 are three double-byte characters in code page 932,
    // and the entry is found under their Unicode form.
    EXPECT_EQ(zip.getFileText(L"Script\\\u30c6\u30b9\u30c8.anm2"), "legacy");
    // The same folder also holds a UTF-8 name, so the encoding has to be settled for each entry
    // and not once for the archive.
    EXPECT_EQ(zip.getFileText(L"Script\\\u30ed\u30b0.anm2"), "utf8");

    std::vector<std::wstring> list;
    zip.getFileList(list);
    // Both encodings land in one Script folder. The two root files come last, although package.txt
    // and empty.ini were written first.
    EXPECT_EQ(list, (std::vector<std::wstring>{L"big\\large.bin", L"Script\\\u30c6\u30b9\u30c8.anm2",
                                               L"Script\\\u30ed\u30b0.anm2", L"package.txt", L"empty.ini"}));
}

TEST(Zip, CopiesEntriesWithTheirFoldersAndOverwrites) {
    ::Test::TempDir dir;
    System::Zip zip;
    zip.openFile(wide(makeZip(dir, "package.zip", kPackage)));
    const fs::path data = dir.path() / "data";
    // An existing target with other content, so that the copy has to replace it and not just
    // create it.
    dir.write("data/Plugin/a.mbx2", "old version");

    ::Test::LogCapture log;
    // The Script\b folders do not exist below data yet; the copy has to make them.
    zip.copyFile({L"Plugin\\a.mbx2", L"Script\\b\\c.anm2", L"package.ini"}, wide(data) + L"\\");
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin" / "a.mbx2"), "plugin a");
    EXPECT_EQ(::Test::TempDir::read(data / "Script" / "b" / "c.anm2"), "--script c");
    EXPECT_EQ(::Test::TempDir::read(data / "package.ini"), "[package]\r\nname=Test\r\n");
    // Its sibling in Script\b was requested, this file was not: making a folder must not bring the
    // rest of its content along.
    EXPECT_FALSE(fs::exists(data / "Script" / "d.anm2"));

    const auto lines = log.ofType("INFO");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].place, "System::Zip::copyFile");
    // The log shows the request and the destination exactly as the caller gave them, final
    // backslash included, and not the full target path.
    EXPECT_EQ(lines[0].message, "copy : Plugin\\a.mbx2 -> " + data.string() + "\\");
    EXPECT_EQ(log.count("ERROR"), 0u);

    // A destination without its final separator still receives the files inside it.
    const fs::path other = dir.path() / "other";
    zip.copyFile({L"Plugin\\a.mbx2"}, wide(other));
    EXPECT_EQ(::Test::TempDir::read(other / "Plugin" / "a.mbx2"), "plugin a");
    // This is where plain joining of "other" and "Plugin\a.mbx2" would have put the file.
    EXPECT_FALSE(fs::exists(dir.path() / "otherPlugin"));

    // A folder entry copies every file below it.
    const fs::path third = dir.path() / "third";
    zip.copyFile({L"Script"}, wide(third) + L"\\");
    EXPECT_EQ(::Test::TempDir::read(third / "Script" / "b" / "c.anm2"), "--script c");
    EXPECT_EQ(::Test::TempDir::read(third / "Script" / "d.anm2"), "--script d");
}

TEST(Zip, CopiesToADestinationGivenByAPathVariable) {
    ::Test::TempDir dir;
    // The variable list is shared by the process, so it is emptied before the test sets its own
    // entry and again at the end.
    System::FileName::clearVariableList();
    System::FileName::setVariable(L"%AppData%", wide(dir.path() / "appdata"));
    System::Zip zip;
    // An entry whose name looks like a variable is a plain name: only the destination is expanded.
    zip.openFile(wide(makeZip(dir, "package.zip", {{"Plugin/a.mbx2", "plugin a"}, {"%AppData%/x.txt", "x"}})));
    dir.write("appdata/Plugin/a.mbx2", "old version");

    ::Test::LogCapture log;
    // The destination expands to the appdata folder. The second request begins with the same text,
    // but as an entry name it stays literal and yields a real folder called %AppData% below the
    // destination.
    zip.copyFile({L"Plugin\\a.mbx2", L"%AppData%\\x.txt"}, L"%AppData%\\");
    EXPECT_EQ(::Test::TempDir::read(dir.path() / "appdata" / "Plugin" / "a.mbx2"), "plugin a");
    EXPECT_EQ(::Test::TempDir::read(dir.path() / "appdata" / "%AppData%" / "x.txt"), "x");
    const auto lines = log.ofType("INFO");
    ASSERT_EQ(lines.size(), 2u);
    // The message keeps the variable unexpanded, as it was passed in.
    EXPECT_EQ(lines[0].message, "copy : Plugin\\a.mbx2 -> %AppData%\\");
    System::FileName::clearVariableList();
}

// If a separator were simply added to the empty destination, the target would become
// "/zip-empty-destination-.../a.txt", an absolute path at the root. The file has to end up below
// the current directory instead.
TEST(Zip, AnEmptyDestinationStaysBelowTheCurrentDirectory) {
    ::Test::TempDir dir;
    // A name no other run uses, so a copy that went to the file system's root is told apart and removed.
    const std::string top = "zip-empty-destination-" + std::to_string(::getpid());
    System::Zip zip;
    zip.openFile(wide(makeZip(dir, "package.zip", {{top + "/a.txt", "a"}})));
    const fs::path before = fs::current_path();
    // The current directory counts for the whole process. It is saved before this and set back
    // right after the copy, before the temporary folder goes away.
    fs::current_path(dir.path());
    std::error_code failed;
    // An exception is turned into a test failure here so that the lines restoring the directory
    // and cleaning the root still run.
    try {
        zip.copyFile({System::utf8ToWide(top + "\\a.txt")}, L"");
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    fs::current_path(before);
    // Looked up before the removal, which would otherwise wipe out the evidence. The removal takes
    // an error_code so that it reports trouble there instead of throwing.
    const bool atRoot = fs::exists(fs::path("/") / top);
    fs::remove_all(fs::path("/") / top, failed);
    EXPECT_FALSE(atRoot) << "copied to the file system's root";
    EXPECT_EQ(::Test::TempDir::read(dir.path() / top / "a.txt"), "a");
}

// The good request stands first on purpose. A copy that worked through the list one by one would
// have replaced a.mbx2 before it met the bad entry, so "old version" surviving shows that the
// whole list is checked ahead.
TEST(Zip, AFailingEntryCopiesNothing) {
    ::Test::TempDir dir;
    System::Zip zip;
    zip.openFile(wide(makeZip(dir, "package.zip", kPackage)));
    const fs::path data = dir.path() / "data";
    dir.write("data/Plugin/a.mbx2", "old version");

    ::Test::LogCapture log;
    EXPECT_THROW(zip.copyFile({L"Plugin\\a.mbx2", L"Script\\missing.anm2"}, wide(data) + L"\\"), std::exception);
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin" / "a.mbx2"), "old version");
    EXPECT_GE(log.count("ERROR"), 1u);

    // A folder that cannot be made (a file stands in its place) fails with the folder-creation error, and
    // the entry before it is not copied either.
    dir.write("data/Script", "a file, not a folder");
    try {
        // The second request needs data/Script as a folder, but a file has that name.
        zip.copyFile({L"Plugin\\a.mbx2", L"Script\\b\\c.anm2"}, wide(data) + L"\\");
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        const std::string text = e.what();
        // rfind with position 0 can match just at the start, so this means "the text begins with".
        // The same idiom is used in the tests below.
        EXPECT_EQ(text.rfind("SHCreateDirectory() failed.", 0), 0u) << text;
    }
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin" / "a.mbx2"), "old version");
    EXPECT_EQ(::Test::TempDir::read(data / "Script"), "a file, not a folder");
}

TEST(Zip, FailuresNameTheStepAndThePlace) {
    ::Test::TempDir dir;
    // Serves the cases whose archive is sound: one file, one folder, and no b.txt.
    const fs::path good = makeZip(dir, "good.zip", {{"a.txt", std::string(5000, 'a')}, {"Folder/", ""}});
    const fs::path notZip = dir.write("not-a-zip.zip", "this is plain text, not an archive");

    // An archive whose only entry is stored with its data damaged: reading notices the checksum.
    const fs::path damaged = dir.file("damaged.zip");
    {
        Platform::Zip::Writer writer;
        ASSERT_EQ(writer.create(damaged.string()), 0);
        ASSERT_EQ(writer.addFile("d.txt", std::string(5000, 'd')), 0);
        ASSERT_EQ(writer.commit(), 0);
        std::string bytes = ::Test::TempDir::read(damaged);
        // XOR with a non-zero value always changes the byte, whatever it was, and the file keeps
        // its length.
        bytes[100] = static_cast<char>(bytes[100] ^ 0x55);  // inside the compressed data
        std::ofstream(damaged, std::ios::binary) << bytes;
    }

    // An archive whose records claim an entry of 256 MB: reading it as text is refused before anything is
    // allocated for it.
    const fs::path oversized = dir.file("oversized.zip");
    {
        Platform::Zip::Writer writer;
        ASSERT_EQ(writer.create(oversized.string()), 0);
        ASSERT_EQ(writer.addFile("o.txt", "small"), 0);
        ASSERT_EQ(writer.commit(), 0);
        std::string bytes = ::Test::TempDir::read(oversized);
        // Overwrites four bytes at an offset from the first match of a record signature. The
        // assertion leaves just the lambda, not the test.
        const auto patch = [&bytes](const std::string& signature, std::size_t offset) {
            const std::size_t at = bytes.find(signature);
            ASSERT_NE(at, std::string::npos) << signature;
            // The length 4 is passed because the text begins with zero bytes. Read as
            // little-endian the bytes are 0x10000000, which is 268435456 or 256 MB.
            bytes.replace(at + offset, 4, "\x00\x00\x00\x10", 4);
        };
        // Offset 24 in a central directory record is the uncompressed size. The archive has a
        // single entry, so the first match is the right one; its real content is the 5 bytes of
        // "small".
        patch("PK\x01\x02", 24);  // the central directory's
        std::ofstream(oversized, std::ios::binary) << bytes;
    }

    // One expected failure: open the archive, run the action, then compare the exception's text
    // with the call and the place.
    struct Case {
        const char* name;
        fs::path archive;
        // Null means that openFile itself has to throw; getting past it is then a failure of the
        // test.
        std::function<void(System::Zip&)> action;
        // The call the message must begin with, without the "() failed." that the loop adds.
        std::string call;
        std::string place;
    };
    // The target already exists, so the damaged copy below would have to replace it.
    dir.write("kept/d.txt", "old");
    dir.write("blocked/a.txt/in-the-way.txt", "");  // a folder where the copy would go
    const Case cases[] = {
        {"missing archive", dir.file("missing.zip"), nullptr, "SHCreateItemFromParsingName", "System::Zip::openFile"},
        {"archive is a folder", dir.path(), nullptr, "SHCreateItemFromParsingName", "System::Zip::openFile"},
        {"not an archive", notZip, nullptr, "zipFile->BindToHandler", "System::Zip::openFile"},
        {"missing entry", good, [](System::Zip& z) { (void)z.getFileText(L"b.txt"); }, "rootFolder->ParseDisplayName",
         "System::Zip::getFileText"},
        {"entry below a file", good, [](System::Zip& z) { (void)z.getFileText(L"a.txt\\x"); },
         "rootFolder->ParseDisplayName", "System::Zip::getFileText"},
        {"folder read as text", good, [](System::Zip& z) { (void)z.getFileText(L"Folder"); }, "src->BindToHandler",
         "System::Zip::getFileText"},
        {"damaged entry", damaged, [](System::Zip& z) { (void)z.getFileText(L"d.txt"); }, "stream->Read",
         "System::Zip::getFileText"},
        {"oversized entry", oversized, [](System::Zip& z) { (void)z.getFileText(L"o.txt"); }, "stream->Read",
         "System::Zip::getFileText"},
        {"missing entry copied", good, [&dir](System::Zip& z) { z.copyFile({L"b.txt"}, wide(dir.file("out"))); },
         "rootFolder->ParseDisplayName", "System::Zip::copyFile"},
        {"damaged entry copied", damaged, [&dir](System::Zip& z) { z.copyFile({L"d.txt"}, wide(dir.file("kept"))); },
         "fileOperation->PerformOperations", "System::Zip::copyFile"},
        {"target that cannot be written", good,
         [&dir](System::Zip& z) { z.copyFile({L"a.txt"}, wide(dir.file("blocked"))); },
         "fileOperation->PerformOperations", "System::Zip::copyFile"},
    };
    // Each case gets a fresh log capture and a fresh Zip, so the error count belongs to that case
    // alone.
    for (const auto& c : cases) {
        ::Test::LogCapture log;
        System::Zip zip;
        try {
            zip.openFile(wide(c.archive));
            // Reached only if the archive opened. For a case without an action this stops the
            // whole test rather than calling an empty function.
            ASSERT_TRUE(c.action) << c.name << ": opened";
            c.action(zip);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const std::exception& e) {
            const std::string text = e.what();
            EXPECT_EQ(text.rfind(c.call + "() failed.", 0), 0u) << c.name << ": " << text;
            // The place follows its heading on a new line, so this checks the labelled field and
            // not a chance mention of the name.
            EXPECT_NE(text.find("[Place]\n" + c.place + "()"), std::string::npos) << c.name << ": " << text;
            if (std::string_view(c.name) == "target that cannot be written") {
                EXPECT_NE(text.find("blocked/a.txt"), std::string::npos) << "names the target: " << text;
            }
        }
        // Exactly one: a failure is logged once on its way out, neither silently nor again at an
        // outer level.
        EXPECT_EQ(log.count("ERROR"), 1u) << c.name;
    }
    // The missing entry was found before the destination folder was made.
    EXPECT_FALSE(fs::exists(dir.file("out")));
    // The oversized entry was refused for its size, not by a read that came after the allocation.
    try {
        ::Test::LogCapture log;
        // The table checks only the step, and a read that failed later would give the same
        // "stream->Read". The HRESULT in the text tells the two apart.
        System::Zip zip;
        zip.openFile(wide(oversized));
        (void)zip.getFileText(L"o.txt");
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("HRESULT: 0x8007000E"), std::string::npos) << e.what();
    }
    // The damaged copy kept the file it would have replaced and left nothing half-written beside it.
    EXPECT_EQ(::Test::TempDir::read(dir.file("kept/d.txt")), "old");
    // The default-constructed iterator is the end, so the distance is the number of names in the
    // folder: d.txt and no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("kept")), fs::directory_iterator()), 1);
}

TEST(Zip, EntriesThatWouldLeaveTheirFolderAreRefused) {
    ::Test::TempDir dir;
    // Two levels deep, so that a path climbing one level above data still lands inside the
    // temporary folder, where the checks at the end can look for it.
    const fs::path data = dir.path() / "nested" / "data";
    // 300 levels of "d/" plus "x.txt" make a name of 605 characters.
    const std::string deep = [] {
        std::string path;
        for (int i = 0; i < 300; ++i) path += "d/";
        return path + "x.txt";
    }();
    const std::string names[] = {
        "../evil.txt",
        "Plugin/../../evil.txt",
        "Plugin\\..\\..\\evil.txt",
        "/tmp/evil.txt",
        "\\evil.txt",
        "C:/evil.txt",
        "C:evil.txt",
        "Plugin/a.txt:stream",
        deep,
        // Needs the file Plugin/ok.txt as its folder.
        "Plugin/ok.txt/inside.txt",
    };
    int n = 0;
    for (const std::string& bad : names) {
        // A sound entry precedes the bad one, so a single bad name has to refuse the whole
        // archive. The counter gives every archive its own file name.
        const fs::path archive =
            makeZip(dir, "bad" + std::to_string(n++) + ".zip", {{"Plugin/ok.txt", "fine"}, {bad, "escaped"}});
        ::Test::LogCapture log;
        // Declared outside the try block so that its state can still be asked after the exception.
        System::Zip zip;
        try {
            zip.openFile(wide(archive));
            ADD_FAILURE() << "opened an archive holding " << bad;
        } catch (const std::exception& e) {
            const std::string text = e.what();
            EXPECT_EQ(text.rfind("zip entry name is not a path inside the archive.", 0), 0u) << text;
            // Only the first 40 characters are compared, which leaves the message free to shorten
            // the 605-character name.
            EXPECT_NE(text.find(bad.substr(0, 40)), std::string::npos) << text;
        }
        EXPECT_EQ(log.count("ERROR"), 1u) << bad;
        EXPECT_FALSE(zip.isOpen()) << bad;
    }

    // Requests that climb out are refused before anything is written, even for a sound archive.
    System::Zip zip;
    zip.openFile(wide(makeZip(dir, "good.zip", {{"Plugin/ok.txt", "fine"}})));
    for (const wchar_t* request : {L"..\\evil.txt", L"Plugin\\..\\..\\ok.txt", L"/Plugin/ok.txt", L"C:\\ok.txt"}) {
        ::Test::LogCapture log;
        try {
            // The sound request comes first again; its absence from data, checked below, shows
            // that nothing was written before the refusal.
            zip.copyFile({L"Plugin\\ok.txt", request}, wide(data) + L"\\");
            ADD_FAILURE() << "copied " << System::wideToUtf8(request);
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind("zip entry name is not a path inside the archive.", 0), 0u)
                << e.what();
        }
        // Reading applies the rule to the same requests, not just copying.
        EXPECT_THROW((void)zip.getFileText(request), std::exception) << System::wideToUtf8(request);
    }
    EXPECT_FALSE(fs::exists(data / "Plugin" / "ok.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "nested" / "evil.txt"));
    // From nested/data, Plugin\..\..\ok.txt would resolve to this path, and ..\evil.txt to the one
    // checked before it.
    EXPECT_FALSE(fs::exists(dir.path() / "nested" / "ok.txt"));
    // "." levels are harmless and read as the entry itself.
    EXPECT_EQ(zip.getFileText(L".\\Plugin\\.\\ok.txt"), "fine");
}

}  // namespace
