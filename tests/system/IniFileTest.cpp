/*
 * Exercises an INI document from parsing to saving: texts come from memory or temporary files, are
 * read back through section and value lookups, converted to numbers, strings and colours, and
 * written out again. Log output is part of the checked behaviour, so many tests put a capture in
 * scope before the call and compare its entries afterwards. Several save tests load the written
 * file into a second document to see that it reads back the same. Stored values must keep their
 * addresses, since a value's section and key are found by its identity when it is described.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/File.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace {

using System::IniFile;

// A missing section or key gives an empty string here, not an exception, because findValue falls
// back to the shared empty value. Tests that must tell an absent key from an empty one use
// contains or hasSection instead.
std::string sectionText(IniFile& ini, const std::string& section, const std::string& key) {
    return ini.getSection(section).findValue(key).text.str();
}

// The message and note of a conversion failure, as the exception text shows them.
std::string failureText(const char* message, const std::wstring& note, const char* place) {
    // The place is passed without parentheses, in the form the log entries use, and gets its "()"
    // here. The note is converted because what() returns narrow text.
    return std::string(message) + "\n\n[Note]\n" + System::wideToUtf8(note) + "\n\n[Place]\n" + place + "()";
}

std::wstring wide(const std::filesystem::path& path) { return path.wstring(); }

// Every line of a saved file, which must all end in CR LF.
std::vector<std::string> savedLines(const std::filesystem::path& file) {
    const std::string bytes = ::Test::TempDir::read(file);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each round takes the bytes up to the next CR LF and steps over both. For "a\r\nb\r\n" the
    // starts are 0 and 3, and 6 equals the size and ends the loop. An empty file gives no lines.
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            // This failure does not stop the calling test. The unfinished tail is left out of the
            // result, so a comparison of the lines afterwards can fail as well.
            ADD_FAILURE() << "line without CR LF: " << bytes.substr(start);
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// ---- parsing ----------------------------------------------------------------------------------------

TEST(IniFileParse, LinesAreTakenAsTheyStand) {
    struct Case {
        const char* name;
        std::string text;
        std::string section;
        std::string key;
        std::string expected;  // the value's text
        std::uint32_t line;
    };
    // Nothing is trimmed except the CR and LF characters that end a line: "k = v" gives the key "k
    // " and the text " v", so a lookup has to spell the blanks. The first = divides the line and
    // later ones stay in the text.
    const Case cases[] = {
        {"blanks around = stay", "[a]\nk = v\n", "a", "k ", " v", 2},
        {"blanks inside brackets name the section", "[ a b ]\nk=v\n", " a b ", "k", "v", 2},
        {"second = belongs to the value", "[a]\nk=b=c\n", "a", "k", "b=c", 2},
        {"leading = gives the empty key", "[a]\n=v\n", "a", "", "v", 2},
        {"CR LF reads as LF", "[a]\r\nk=v\r\n", "a", "k", "v", 2},
        {"every CR and LF at the end goes", "[a]\r\r\nk=v\r\r\n", "a", "k", "v", 2},
        {"CR inside a value stays", "[a]\nk=v\rw\n", "a", "k", "v\rw", 2},
        {"empty lines and comments count", "; c\n\n[a]\n\r\n;k=x\nk=v", "a", "k", "v", 6},
        {"semicolon inside a line is text", "[a]\nk=v ; not a comment\n", "a", "k", "v ; not a comment", 2},
        {"last line without line end", "[a]\nk=v", "a", "k", "v", 2},
        {"brackets and = inside a name", "[a=[b]]\nk=v\n", "a=[b]", "k", "v", 2},
        {"empty value", "[a]\nk=\n", "a", "k", "", 2},
        {"names are case-sensitive", "[A]\nk=1\n[a]\nk=2\n", "a", "k", "2", 4},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.loadMemory(c.text.c_str());
        const IniFile::SectionRef section = ini.getSection(c.section);
        // This check is fatal because findValue would otherwise hand out the shared empty value,
        // and the checks below would report misleading differences.
        ASSERT_TRUE(section.contains(c.key)) << c.name;
        const IniFile::VALUE& value = section.findValue(c.key);
        EXPECT_EQ(value.text.str(), c.expected) << c.name;
        EXPECT_EQ(value.line, c.line) << c.name;
        // A parsed value points back at its document, which describe needs to name the file. It
        // has no parent, unlike the pieces that split makes.
        EXPECT_EQ(value.document, &ini) << c.name;
        EXPECT_EQ(value.parent, nullptr) << c.name;
    }
}

TEST(IniFileParse, IllegalAndDuplicateLinesAreLoggedAndSkipped) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"value before the first section", "k=v\n[a]\n", {"illegal format. line=1"}},
        {"blank before a section line", "[a]\n [b]\n", {"illegal format. line=2"}},
        {"line without =", "[a]\njunk\n", {"illegal format. line=2"}},
        {"every value after an empty section name",
         "[a]\nk=v\n[]\nx=1\ny=2\n",
         {"illegal format. line=4", "illegal format. line=5"}},
        {"byte-order mark makes the first line text",
         "\xEF\xBB\xBF[a]\nk=v\n",
         {"illegal format. line=1", "illegal format. line=2"}},
        {"duplicate in a reopened section", "[a]\nk=1\n[b]\nk=2\n[a]\nk=3\n", {"parameter duplicate key? line=6"}},
        {"clean text", "[a]\nk=v\n;x\n\n", {}},
    };
    // Each case gets its own capture and document, so warnings and sections cannot carry over to
    // the next one. The VERBOSE count must stay 0 because the "load ini file" message belongs to
    // file loads.
    for (const Case& c : cases) {
        ::Test::LogCapture log;
        IniFile ini;
        ini.loadMemory(c.text.c_str());
        std::vector<std::string> got;
        for (const auto& e : log.ofType("WARN")) {
            EXPECT_EQ(e.place, "System::IniFile::loadMemory") << c.name;
            got.push_back(e.message);
        }
        EXPECT_EQ(got, c.warnings) << c.name;
        EXPECT_EQ(log.count("VERBOSE"), 0u) << c.name;
    }

    IniFile ini;
    ::Test::LogCapture log;
    ini.loadMemory("[a]\nk=1\n[b]\nk=2\n[a]\nk=3\n");
    EXPECT_EQ(sectionText(ini, "a", "k"), "1");
    EXPECT_EQ(ini.getSection("a").findValue("k").line, 2u);
    EXPECT_EQ(sectionText(ini, "b", "k"), "2");
    EXPECT_EQ(ini.sectionCount(), 2u);
}

TEST(IniFileParse, MemoryTextOfANamedFileIsLoggedAsTheFileReaderLogsIt) {
    ::Test::LogCapture log;
    IniFile ini;
    ini.loadMemory(std::string_view("[a]\nk=1\njunk\n[b]\nk=2\n[a]\nk=3\n"), L"/data/p\u00e9.mbp2");
    std::vector<std::string> got;
    for (const auto& e : log.ofType("WARN")) {
        EXPECT_EQ(e.place, "System::IniFile::loadFile");
        got.push_back(e.message);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"ini file line illegal format. file=/data/p\xC3\xA9.mbp2(line 3)",
                                             "ini file parameter duplicate key? file=/data/p\xC3\xA9.mbp2(line 7) "
                                             "section=a key=k"}));
    EXPECT_EQ(sectionText(ini, "a", "k"), "1");
    EXPECT_TRUE(ini.path.empty()) << "the name is only for the messages";
}

TEST(IniFileParse, LoadMemoryAddsToTheDocumentAndKeepsThePath) {
    IniFile ini;
    ini.path = L"/somewhere/x.ini";
    ini.loadMemory("[a]\nk=1\n");
    ::Test::LogCapture log;
    ini.loadMemory("[a]\nk=2\nj=3\n[b]\nz=4\n");
    EXPECT_EQ(sectionText(ini, "a", "k"), "1");
    EXPECT_EQ(sectionText(ini, "a", "j"), "3");
    EXPECT_EQ(sectionText(ini, "b", "z"), "4");
    EXPECT_EQ(ini.path, L"/somewhere/x.ini");
    ASSERT_EQ(log.count("WARN"), 1u);
    EXPECT_EQ(log.ofType("WARN")[0].message, "parameter duplicate key? line=2");
}

TEST(IniFileParse, NulInTextEndsTheMemoryText) {
    IniFile ini;
    const char text[] = "[a]\nk=v\n\0[b]\nx=y\n";
    // The array is measured as a C string here, so the text ends at the NUL between the two
    // sections and the rest is never read.
    ini.loadMemory(text);
    EXPECT_TRUE(ini.hasSection("a"));
    EXPECT_FALSE(ini.hasSection("b"));
}

TEST(IniFileParse, ALoadCutShortByAFailureKeepsWhatItReadIntact) {
    // A failure while a text is parsed (here the log handler throws at the bad line) propagates; the keys
    // read before it still point at live text, so the document can still be read and saved.
    struct RestoreLog {
        // Runs on every way out of the test, also when a check throws, so the throwing handler
        // cannot stay installed for the tests that follow.
        ~RestoreLog() { System::Log::setHandler(System::Log::defaultHandler); }
    } restore;
    ::Test::TempDir dir;
    const std::string text = "[Layout]\nFooterHeight=30\njunk\n";
    const auto file = dir.write("style.conf", text);
    IniFile fromFile;
    IniFile fromMemory;
    System::Log::setHandler(
        [](const System::Log::Type&, const char*, const char*) { throw std::runtime_error("log failed"); });
    EXPECT_THROW(fromFile.loadFile(wide(file), false, false), std::runtime_error);
    EXPECT_THROW(fromMemory.loadMemory(text.c_str()), std::runtime_error);
    System::Log::setHandler(System::Log::defaultHandler);
    // Memory that the load might have let go is taken again and overwritten.
    std::vector<std::unique_ptr<char[]>> reuse;
    // Blocks of the same size as the text are likely to land where a released buffer was, so a
    // value left pointing there would read as x characters instead of 30. They stay alive in the
    // vector until the checks below are done.
    for (int i = 0; i < 256; ++i) {
        reuse.push_back(std::make_unique<char[]>(text.size() + 1));
        std::memset(reuse.back().get(), 'x', text.size() + 1);
    }
    for (IniFile* ini : {&fromFile, &fromMemory}) {
        EXPECT_EQ(sectionText(*ini, "Layout", "FooterHeight"), "30");
        EXPECT_EQ(ini->sections().at(0)->name(), "Layout");
    }
}

// ---- files ------------------------------------------------------------------------------------------

TEST(IniFileLoad, UserFileFirstThenInstallationFileSuppliesMissingKeys) {
    ::Test::TempDir dir;
    const auto user = dir.write("user/style.conf", "; mine\r\n[Layout]\r\nFooterHeight=30\r\n");
    const auto install =
        dir.write("install/style.conf", "[Layout]\nFooterHeight=24\nScrollBarSize=20\n[Color]\nBack=ffffff\n");
    ::Test::LogCapture log;
    IniFile ini;
    // The second argument selects appending. With false the document is emptied and takes over the
    // path; with true both are kept and only missing keys are added. The user's file must
    // therefore come first, or the installation's 24 would win over its 30.
    ini.loadFile(wide(user), false, false);
    ini.loadFile(wide(install), true, false);
    EXPECT_EQ(sectionText(ini, "Layout", "FooterHeight"), "30");
    EXPECT_EQ(sectionText(ini, "Layout", "ScrollBarSize"), "20");
    EXPECT_EQ(sectionText(ini, "Color", "Back"), "ffffff");
    EXPECT_EQ(ini.path, wide(user));
    EXPECT_EQ(ini.getSection("Layout").findValue("FooterHeight").line, 3u);
    EXPECT_EQ(log.count("WARN"), 0u);
    const auto verbose = log.ofType("VERBOSE");
    ASSERT_EQ(verbose.size(), 2u);
    EXPECT_EQ(verbose[0].place, "System::IniFile::loadFile");
    EXPECT_EQ(verbose[0].message, "load ini file : " + user.string() + " (section=1)");
    EXPECT_EQ(verbose[1].message, "load ini file : " + install.string() + " (section=2)");
    // Each value is located in the file that supplied it, also when it is copied or split.
    EXPECT_EQ(ini.getSection("Layout").findValue("FooterHeight").describe(),
              L"file=" + wide(user) + L"(line 3) section=Layout key=FooterHeight");
    EXPECT_EQ(ini.getSection("Layout").findValue("ScrollBarSize").describe(),
              L"file=" + wide(install) + L"(line 3) section=Layout key=ScrollBarSize");
    // The copy lies outside the document, so its section and key can no longer be found and only
    // the file and line remain. A piece made by split still shows them, because it reaches the
    // stored value through its parent.
    const IniFile::VALUE copied = ini.getSection("Color").findValue("Back");
    EXPECT_EQ(copied.describe(), L"file=" + wide(install) + L"(line 5)");
    EXPECT_EQ(ini.getSection("Color").findValue("Back").split(",")[0].describe(),
              L"file=" + wide(install) + L"(line 5) section=Color key=Back");
    // The user's file again, appended: its values are located in the document's own file.
    ini.loadFile(wide(user), true, false);
    EXPECT_EQ(ini.getSection("Layout").findValue("FooterHeight").describe(),
              L"file=" + wide(user) + L"(line 3) section=Layout key=FooterHeight");

    // Replace mode starts over.
    ini.loadFile(wide(install), false, false);
    EXPECT_EQ(sectionText(ini, "Layout", "FooterHeight"), "24");
    EXPECT_EQ(ini.path, wide(install));
}

TEST(IniFileLoad, BadLinesOfAFileNameTheFile) {
    ::Test::TempDir dir;
    const auto file = dir.write("a.ini", "[A]\r\nk=1\r\n[B]\r\nnot a pair\r\n[A]\r\nk=2\r\n");
    // The illegal-line text shows the path as passed, the duplicate text the document's expanded path.
    const std::wstring passed = wide(dir.path()) + L"\\a.ini";
    {
        ::Test::LogCapture log;
        IniFile ini;
        ini.loadFile(passed, false, false);
        // The backslash of the passed path has become the system's separator in the stored one,
        // which is why the two warnings below spell the same file differently.
        EXPECT_EQ(ini.path, wide(file));
        EXPECT_EQ(sectionText(ini, "A", "k"), "1");
        const auto warnings = log.ofType("WARN");
        ASSERT_EQ(warnings.size(), 2u);
        EXPECT_EQ(warnings[0].place, "System::IniFile::loadFile");
        EXPECT_EQ(warnings[0].message, "ini file line illegal format. file=" + System::wideToUtf8(passed) + "(line 4)");
        EXPECT_EQ(warnings[1].message,
                  "ini file parameter duplicate key? file=" + file.string() + "(line 6) section=A key=k");
    }
    {
        // Appending: duplicates are how the second file is meant to work, so they are silent.
        ::Test::LogCapture log;
        IniFile ini;
        ini.loadFile(wide(file), true, false);
        // Appending leaves the path alone even when it is still empty, so a document built only
        // from appended files has no save target until one is set.
        EXPECT_TRUE(ini.path.empty());
        ASSERT_EQ(log.count("WARN"), 1u);
        EXPECT_NE(log.ofType("WARN")[0].message.find("illegal format"), std::string::npos);
    }
}

TEST(IniFileLoad, MissingFileLoadsNothingSilently) {
    ::Test::TempDir dir;
    const std::wstring missing = wide(dir.file("none.ini"));
    ::Test::LogCapture log;
    IniFile ini;
    ini.loadMemory("[old]\nk=v\n");
    // Appending a file that does not exist changes nothing. Replace mode, further down, empties
    // the document and records the path although there was nothing to read.
    ini.loadFile(missing, true, false);
    EXPECT_TRUE(ini.hasSection("old"));
    ini.loadFile(missing, false, false);
    EXPECT_EQ(ini.sectionCount(), 0u);
    EXPECT_EQ(ini.path, missing);
    ini.loadFile(wide(dir.path()), false, false);  // a folder is no file either
    {
        // A file that cannot be opened (here: another writer is replacing it) is as silent as a missing one.
        const auto busy = dir.write("busy.ini", "[a]\nk=1\n");
        System::File writer(wide(busy), System::File::kReplace);
        ini.loadFile(wide(busy), false, false);
        EXPECT_EQ(ini.sectionCount(), 0u);
        EXPECT_EQ(ini.path, wide(busy));
        writer.discard();
    }
    // Checked once after the last load, so it covers the missing file in both modes, the folder
    // and the busy file.
    EXPECT_TRUE(log.entries().empty());

    // The remembered path lets a later save create the file.
    ini.path = missing;
    // findOrAddValue returns a reference into the document, so assigning to its text is what
    // changes the content that Save writes.
    ini.findOrAddValue("new", "k").text = "1";
    IniFile::Save(ini, ini.path);
    EXPECT_EQ(savedLines(missing), (std::vector<std::string>{"[new]", "k=1"}));
}

TEST(IniFileLoad, AnsiConversionRewritesOnlyInvalidLines) {
    ::Test::TempDir dir;
    const auto file = dir.write("old.ini", "[a]\nbad=x\xff\nok=\xE3\x83\xAD\n");
    IniFile ini;
    // The third argument turns on the conversion of lines that are not valid UTF-8. The lone FF
    // byte then comes out as the replacement character EF BF BD, while the valid line keeps its
    // bytes. Without it, as for the second document, the byte is stored as read.
    ini.loadFile(wide(file), false, true);
    EXPECT_EQ(sectionText(ini, "a", "bad"), "x\xEF\xBF\xBD");
    EXPECT_EQ(sectionText(ini, "a", "ok"), "\xE3\x83\xAD");
    IniFile raw;
    raw.loadFile(wide(file), false, false);
    EXPECT_EQ(sectionText(raw, "a", "bad"), "x\xff");
}

TEST(IniFileSave, WritesSectionsAndKeysOnly) {
    ::Test::TempDir dir;
    // The text mixes what a save drops, comments and empty lines, with what it must keep: blanks
    // around a text, a section without keys, and names outside ASCII.
    const auto source = dir.write(
        "in.ini", "; comment\n\n[A]\nk=1\n\nj= x y \n[Empty]\n;c\n[\xE6\x97\xA5]\n\xE9\x8D\xB5=\xE5\x80\xA4\n");
    IniFile ini;
    ini.loadFile(wide(source), false, false);
    const auto target = dir.file("out.ini");
    ::Test::LogCapture log;
    IniFile::Save(ini, wide(target));
    ASSERT_EQ(log.count("VERBOSE"), 1u);
    EXPECT_EQ(log.ofType("VERBOSE")[0].place, "System::IniFile::Save::Save");
    EXPECT_EQ(log.ofType("VERBOSE")[0].message, "saveFile : " + target.string());

    // No order is promised: compare each section's lines as a set.
    std::vector<std::string> lines = savedLines(target);
    // Three headers and three keys make six lines. A blank line between sections would raise the
    // count and stop the test here, before front() below is called on an empty string.
    ASSERT_EQ(lines.size(), 6u);
    std::map<std::string, std::vector<std::string>> sections;
    std::string current;
    for (const std::string& line : lines) {
        if (line.front() == '[') {
            current = line;
            EXPECT_EQ(sections.count(current), 0u) << "section written twice: " << line;
            // Creates the entry even if no key follows; otherwise [Empty] would be absent from the
            // comparison below.
            sections[current];
        } else {
            sections[current].push_back(line);
        }
    }
    for (auto& [name, keys] : sections) std::sort(keys.begin(), keys.end());
    const std::map<std::string, std::vector<std::string>> expected = {
        {"[A]", {"j= x y ", "k=1"}},
        {"[Empty]", {}},
        {"[\xE6\x97\xA5]", {"\xE9\x8D\xB5=\xE5\x80\xA4"}},
    };
    EXPECT_EQ(sections, expected);

    // The saved file reads back to the same document.
    IniFile again;
    again.loadFile(wide(target), false, false);
    EXPECT_EQ(sectionText(again, "A", "j"), " x y ");
    EXPECT_TRUE(again.hasSection("Empty"));

    IniFile empty;
    // A document without sections still creates its file, with no bytes in it.
    IniFile::Save(empty, wide(dir.file("empty.ini")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("empty.ini")));
    EXPECT_EQ(std::filesystem::file_size(dir.file("empty.ini")), 0u);
}

// A name given at run time may hold a line break (a file named so on this system): a section, key or text
// holding one is left out of the file with a warning, so that the rest reads back as it was and nothing
// written under it turns into a line, or a section, of its own.
TEST(IniFileSave, EntriesHoldingALineBreakAreLeftOutOfTheFile) {
    ::Test::TempDir dir;
    IniFile ini;
    // Written out as it is, this text would add a [Player] header and a Volume=0 of its own to the
    // file, competing with the real Volume of 80 set below.
    ini.findOrAddValue("Config", "Language").text = "Zeta\n[Player]\nVolume=0";
    ini.findOrAddValue("Config", "Theme").text = "Dark";
    ini.findOrAddValue("Config", "Trail").text = "name\r";  // the reader takes a last CR for the line end
    ini.findOrAddValue("Player", "Volume").text = "80";
    ini.findOrAddValue("Bad\nSection", "x").text = "1";
    const auto target = dir.file("out.ini");
    ::Test::LogCapture log;
    IniFile::Save(ini, wide(target));
    // One warning each for Language with its LF, Trail with its final CR, and the section name
    // holding an LF. That section is left out as a whole, and its key x adds no warning of its
    // own.
    EXPECT_EQ(log.count("WARN"), 3u);
    IniFile again;
    again.loadFile(wide(target), false, false);
    EXPECT_EQ(sectionText(again, "Config", "Theme"), "Dark");
    EXPECT_FALSE(again.getSection("Config").contains("Language"));
    EXPECT_EQ(again.getSection("Config").size(), 1u);
    EXPECT_EQ(sectionText(again, "Player", "Volume"), "80");
    EXPECT_EQ(again.sectionCount(), 2u);
    for (const std::string& line : savedLines(target)) EXPECT_EQ(line.find('\r'), std::string::npos) << line;
}

// A key that starts with ";" would read back as a comment, and a line that starts with "[" and ends with
// "]" as a section header that takes the keys after it: both are left out with a warning. A key in brackets
// whose text ends otherwise is written.
TEST(IniFileSave, KeysThatWouldReadAsACommentOrASectionAreLeftOut) {
    ::Test::TempDir dir;
    IniFile ini;
    ini.findOrAddValue("Alias", ";note").text = "1";
    // Joined with = this gives the line "[tag=x]", which begins and ends like a section header.
    // The next key gives "[size]=12", which ends in 2 and therefore stays a pair.
    ini.findOrAddValue("Alias", "[tag").text = "x]";
    ini.findOrAddValue("Alias", "[size]").text = "12";
    ini.findOrAddValue("Alias", "width").text = "30";
    const auto target = dir.file("out.ini");
    ::Test::LogCapture log;
    IniFile::Save(ini, wide(target));
    // The two left out are ";note" and "[tag"; the other two keys are written without a warning.
    EXPECT_EQ(log.count("WARN"), 2u);
    IniFile again;
    again.loadFile(wide(target), false, false);
    EXPECT_EQ(again.sectionCount(), 1u);
    EXPECT_EQ(again.getSection("Alias").size(), 2u);
    EXPECT_EQ(sectionText(again, "Alias", "[size]"), "12");
    EXPECT_EQ(sectionText(again, "Alias", "width"), "30");
}

// A line ends only at LF, so a CR inside a name, key or text reads back as itself: a file that holds one
// is saved back as it was read, and so is such a key given at run time.
TEST(IniFileSave, CarriageReturnsInsideALineAreSavedAsRead) {
    ::Test::TempDir dir;
    // Only a CR directly before the LF belongs to the line end. The others here sit inside a
    // section name, a text and a key, and the last text even begins with one, right after the =.
    const std::string text = "[Old\rpanel]\r\nx=1\r\n[Explorer]\r\nFolderPath=/home/u/a\rb\r\nodd\rkey=\r2\r\n";
    const auto file = dir.write("mobrix2.ini", text);
    IniFile ini;
    ini.loadFile(wide(file), false, false);
    ASSERT_EQ(sectionText(ini, "Explorer", "FolderPath"), "/home/u/a\rb");
    ::Test::LogCapture log;
    IniFile::Save(ini, wide(file));
    EXPECT_EQ(log.count("WARN"), 0u);
    // One section of one key each keep their order: the bytes are those that were read.
    EXPECT_EQ(::Test::TempDir::read(file), text);

    ini.findOrAddValue("Config", "run\rtime").text = "a\rb";
    IniFile::Save(ini, wide(file));
    IniFile again;
    again.loadFile(wide(file), false, false);
    EXPECT_EQ(sectionText(again, "Config", "run\rtime"), "a\rb");
    EXPECT_EQ(sectionText(again, "Old\rpanel", "x"), "1");
    EXPECT_EQ(sectionText(again, "Explorer", "odd\rkey"), "\r2");
}

TEST(IniFileSave, FailuresPropagateAndTheDestructorOnlyLogs) {
    ::Test::TempDir dir;
    IniFile ini;
    ini.findOrAddValue("a", "k").text = "1";
    // The folders in this path do not exist, so the file cannot be opened for writing.
    const std::wstring unreachable = wide(dir.file("missing/folder/x.ini"));
    {
        ::Test::LogCapture log;
        try {
            IniFile::Save(ini, unreachable);
            ADD_FAILURE() << "no exception";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("failed to open file."), std::string::npos);
        }
    }
    {
        ::Test::LogCapture log;
        {
            // The inner braces end this document while the capture is still active. Its destructor
            // must log the failed save and not let it out, because an exception leaving a
            // destructor would end the program.
            IniFile doomed;
            doomed.findOrAddValue("a", "k");
            doomed.path = unreachable;
            doomed.saveOnDestroy = true;
        }
        // Other places may log an ERROR for the same failure, so it is enough that one of the
        // entries comes from the destructor.
        bool named = false;
        for (const auto& e : log.ofType("ERROR")) named |= e.place == "System::IniFile::~IniFile";
        EXPECT_TRUE(named);
    }
    {
        // The save happens at the closing brace, so the file can be checked only after this block.
        IniFile saved;
        saved.loadMemory("[a]\nk=2\n");
        saved.path = wide(dir.file("kept.ini"));
        saved.saveOnDestroy = true;
    }
    EXPECT_EQ(savedLines(dir.file("kept.ini")), (std::vector<std::string>{"[a]", "k=2"}));
}

TEST(IniFileSave, AFailedSaveLeavesThePreviousFileWhole) {
    ::Test::TempDir dir;
    const std::string old = "[Edit]\r\nGridX=8\r\n";
    const auto target = dir.write("mobrix2.ini", old);
    const auto fill = [](IniFile& ini) {
        // A line such as "key12345=" with its 40-character text and CR LF takes 9 + 40 + 2 = 51
        // bytes, so 20000 of them come to about 1 MB. The remainder by 50 spreads them over 50
        // sections.
        for (int i = 0; i < 20000; ++i)
            ini.findOrAddValue("s" + std::to_string(i % 50), "key" + std::to_string(i)).text = std::string(40, 'v');
    };
    {
        // The process may not write files past 64 KB here, so the new text (about 1 MB) fails half-way.
        struct FileSizeLimit {
            // The previous limit and signal handler are kept here so that the destructor can put
            // both back; the setting applies to the whole process and would otherwise reach later
            // tests.
            rlimit before{};
            void (*handler)(int) = SIG_DFL;
            FileSizeLimit() {
                getrlimit(RLIMIT_FSIZE, &before);
                rlimit small = before;
                // Only the soft limit is lowered. The hard limit stays as it was, so an ordinary
                // process is allowed to raise the soft one again afterwards.
                small.rlim_cur = 64 << 10;
                // Writing past the limit raises SIGXFSZ, which ends the process by default. While
                // it is ignored, the write returns an error instead, and that error is what the
                // test needs. It is therefore ignored before the limit takes effect.
                handler = std::signal(SIGXFSZ, SIG_IGN);
                setrlimit(RLIMIT_FSIZE, &small);
            }
            ~FileSizeLimit() {
                setrlimit(RLIMIT_FSIZE, &before);
                std::signal(SIGXFSZ, handler);
            }
        } limit;
        IniFile ini;
        fill(ini);
        ::Test::LogCapture log;
        EXPECT_THROW(IniFile::Save(ini, wide(target)), std::exception);
        // The configuration document's save at its end fails the same way, without an exception.
        IniFile configuration;
        fill(configuration);
        configuration.path = wide(target);
        // Locals are destroyed in reverse order, so this document saves at the closing brace while
        // the capture and the limit are still in force. Declaring it ahead of the limit would let
        // the save succeed and replace the old file.
        configuration.saveOnDestroy = true;
    }
    // Read only after the block, when both failing saves are over and the limit has been lifted.
    EXPECT_EQ(::Test::TempDir::read(target), old);
    // The directory must hold exactly one entry, the target itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1)
        << "no temporary file is left behind";
}

TEST(IniFileSave, WriteValueWritesOneUtf8Line) {
    ::Test::TempDir dir;
    const auto target = dir.file("history.ini");
    {
        System::File file(wide(target), System::File::kReplace);
        file.write(std::string_view("[history]\r\n"));
        // The wide text is written as UTF-8 with its backslash unchanged: U+52D5, for example,
        // becomes E5 8B 95. The call supplies the = and the CR LF, whereas the header above is
        // written by hand with its own line end.
        IniFile::writeValue(file, "path.0", L"C:\\\u52d5\u753b.mbp2");
        IniFile::writeValue(file, "empty", L"");
        file.commit();
    }
    EXPECT_EQ(::Test::TempDir::read(target), "[history]\r\npath.0=C:\\\xE5\x8B\x95\xE7\x94\xBB.mbp2\r\nempty=\r\n");
}

// ---- sections and values ----------------------------------------------------------------------------

TEST(IniFileSections, MissingSectionsAndKeysGiveTheSharedEmptyObjects) {
    IniFile ini;
    ini.loadMemory("[a]\nk=v\n");
    // Asking for an absent section does not fail. The result has no name, no keys and equal begin
    // and end, so loops over it simply do nothing.
    const IniFile::SectionRef missing = ini.getSection("nope");
    EXPECT_TRUE(missing.name.empty());
    EXPECT_EQ(missing.size(), 0u);
    EXPECT_EQ(missing.begin(), missing.end());
    // Addresses are compared, not texts, because a stored key can have an empty text too. Only the
    // identity shows that the lookup missed.
    EXPECT_EQ(&missing.findValue("k"), &IniFile::emptyValue());
    EXPECT_EQ(&ini.getSection("a").findValue("other"), &IniFile::emptyValue());
    EXPECT_TRUE(IniFile::emptyValue().text.empty());
    EXPECT_EQ(IniFile::emptyValue().document, nullptr);
    EXPECT_EQ(IniFile::emptyValue().line, 0u);
    EXPECT_FALSE(ini.hasSection("nope"));  // a lookup adds nothing

    ::Test::LogCapture log;
    try {
        (void)missing.getValue("k");
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        // The note shows "section=" with nothing after it because the reference to a missing
        // section carries no name. The misspelt section must therefore be looked for at the
        // caller.
        EXPECT_EQ(std::string(e.what()), failureText("ini file parameter undefined.", L" section= key=k",
                                                     "System::IniFile::SectionRef::getValue"));
    }
    EXPECT_EQ(log.count("ERROR"), 1u);
    EXPECT_THROW((void)ini.getSection("a").getValue("x"), std::exception);
    EXPECT_EQ(ini.getSection("a").getValue("k").text, "v");
    EXPECT_EQ(ini.getSection("a").describeKey("k"), L" section=a key=k");
}

TEST(IniFileSections, IndexedSectionsAndTheirNameLimit) {
    IniFile ini;
    ini.loadMemory("[scene.0]\nk=0\n[scene.1]\nk=1\n[scene.-2]\nk=2\n");
    EXPECT_EQ(ini.getIndexedSection("scene", 1).findValue("k").text, "1");
    // The index is signed, so -2 gives the name "scene.-2".
    EXPECT_EQ(ini.getIndexedSection("scene", -2).name, "scene.-2");
    EXPECT_TRUE(ini.getIndexedSection("scene", 3).empty());

    // "%s.%d" into at most 63 bytes: a long base name loses the tail, index included.
    const std::string base(62, 'x');
    ini.findOrAddValue(base + ".", "k").text = "cut";
    // The full name would take 62 + 1 + 1 = 64 bytes. Cut to 63 it loses the 7 and is just the
    // base and the dot, the section added above. With a base this long, other indexes end up at
    // the same section.
    EXPECT_EQ(ini.getIndexedSection(base, 7).findValue("k").text, "cut");
}

TEST(IniFileSections, FindOrAddCreatesEmptyValuesThatAreSaved) {
    IniFile ini;
    IniFile::VALUE& added = ini.findOrAddValue("Direct3D", "HighDpiMode");
    EXPECT_TRUE(added.text.empty());
    EXPECT_EQ(added.document, &ini);
    EXPECT_EQ(added.line, 0u);
    EXPECT_TRUE(ini.hasSection("Direct3D"));
    // The second call finds the key instead of adding it and returns the same object, so a
    // reference obtained once can go on being used.
    EXPECT_EQ(&ini.findOrAddValue("Direct3D", "HighDpiMode"), &added);

    IniFile::VALUE& inSection = ini.findOrAddSection("Edit").findOrAddValue("GridX");
    EXPECT_EQ(inSection.document, nullptr);  // so it has no locating text
    EXPECT_TRUE(inSection.describe().empty());
    EXPECT_EQ(ini.getSection("Edit").size(), 1u);

    ini.eraseSection("Direct3D");
    EXPECT_FALSE(ini.hasSection("Direct3D"));
    EXPECT_EQ(ini.sectionCount(), 1u);
    // Erasing a section that does not exist is allowed and changes nothing.
    ini.eraseSection("absent");
    // A new section of the same name starts empty.
    EXPECT_TRUE(ini.findOrAddSection("Direct3D").empty());
    EXPECT_EQ(ini.sectionCount(), 2u);
}

TEST(IniFileSections, ValuesStayInPlaceWhileTheDocumentGrows) {
    IniFile ini;
    ini.loadMemory("[a]\nfirst=1\n");
    // The reference and the section pointer below are held across all the insertions that follow.
    // Callers may do the same, so growing the document must not move what it already stores.
    const IniFile::VALUE& first = ini.getSection("a").findValue("first");
    IniFile::Section* section = ini.getSection("a").section;
    for (int i = 0; i < 20000; ++i) ini.findOrAddValue("s" + std::to_string(i % 97), "k" + std::to_string(i));
    ini.loadMemory("[a]\nsecond=2\n");
    EXPECT_EQ(&ini.getSection("a").findValue("first"), &first);
    EXPECT_EQ(ini.getSection("a").section, section);
    EXPECT_EQ(first.text, "1");
    // The lookup by identity still finds section and key after the growth. No path was set, so the
    // text has no file part.
    EXPECT_EQ(first.describe(), L" section=a key=first");
    EXPECT_EQ(ini.sectionCount(), 98u);
    // 20000 is 206 * 97 + 18, so the sections s0 to s17 hold 207 keys each and the rest 206. With
    // the section "a" there are 98 sections in all.
    EXPECT_EQ(ini.getSection("s5").size(), 20000u / 97 + (5 < 20000 % 97 ? 1 : 0));

    // Large sections are found through the hash index: lookups, duplicates and erasing still hold.
    EXPECT_EQ(&ini.findOrAddValue("s5", "k5"), ini.getSection("s5").section->find("k5"));
    // The key k6 was stored in s6, as 6 % 97 is 6, so this tries a miss in a section that is
    // already large.
    EXPECT_EQ(ini.getSection("s5").section->find("k6"), nullptr);
    ::Test::LogCapture log;
    ini.loadMemory("[s5]\nk5=again\nextra=1\n");
    EXPECT_EQ(log.count("WARN"), 1u);
    // The stored k5 has an empty text, yet the loaded "again" is still refused as a duplicate.
    // What counts is whether the key exists, not whether it has content.
    EXPECT_TRUE(ini.getSection("s5").findValue("k5").text.empty());
    EXPECT_EQ(ini.getSection("s5").findValue("extra").text, "1");
    ini.eraseSection("s5");
    EXPECT_FALSE(ini.hasSection("s5"));
    // After erasing, the same section and key can be loaded again without a leftover index entry
    // taking them for duplicates; the size of 1 confirms that none of the old keys came back.
    ini.loadMemory("[s5]\nk5=new\n");
    EXPECT_EQ(ini.getSection("s5").findValue("k5").text, "new");
    EXPECT_EQ(ini.getSection("s5").size(), 1u);
    // Erasing s5 must not disturb the index entries of its neighbours, so a key of s6 is looked up
    // in both ways.
    EXPECT_EQ(ini.getSection("s6").findValue("k6").line, 0u);
    EXPECT_EQ(&ini.getSection("s6").findValue("k6"), &ini.findOrAddValue("s6", "k6"));
}

TEST(IniFileSections, IterationYieldsEveryKeyOnce) {
    IniFile ini;
    ini.loadMemory("[Layout]\na=1\nb=2\nc=x\n");
    std::vector<std::string> keys;
    // The binding refers to the stored entry, so the assignment in the loop changes the document
    // itself. With a copy the last check would still see "x".
    for (auto& [key, value] : ini.getSection("Layout")) {
        keys.emplace_back(key);
        value.text = value.text.str() + "!";  // stored back as the high-DPI scaling does
    }
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(sectionText(ini, "Layout", "c"), "x!");
}

TEST(IniFileSections, TextOwnsItsCopies) {
    // Declared outside the block so that it outlives the document it is copied from.
    IniFile::VALUE copy;
    {
        IniFile ini;
        ini.loadMemory("[a]\nk=borrowed text\n");
        // A parsed text can refer to memory that the document keeps, so the copy has to take the
        // characters along. It is compared only after that memory is gone.
        copy = ini.getSection("a").findValue("k");
        IniFile::VALUE moved = std::move(ini.findOrAddValue("a", "k"));
        EXPECT_EQ(moved.text, "borrowed text");
    }
    EXPECT_EQ(copy.text, "borrowed text");
    // In the loaded text this value is followed by a line feed, not a NUL. Reading it through
    // c_str() checks that the copy has its own terminator in the right place.
    EXPECT_EQ(std::string(copy.text.c_str()), "borrowed text");
}

// ---- conversions ------------------------------------------------------------------------------------

class IniFileValue : public ::testing::Test {
protected:
    void SetUp() override {
        // The path only supplies the file part of the expected notes; the content itself comes
        // from memory.
        ini.path = L"/data/style.conf";
        ini.loadMemory(
            "[Layout]\n"
            "empty=\n"
            "letters=abc\n"
            "padded= 42 \n"
            "suffix=12px\n"
            "hex=0x1F\n"
            "big=2147483648\n"
            "least=-2147483648\n"
            "float=1.5e3\n"
            "floatHuge=1e39\n"
            "floatTiny=1e-40\n"
            "colour= FF800080 \n"
            "short=fff\n"
            "text=\xE3\x83\xAD\xE3\x82\xB0\n"
            "blank= \n");
    }
    // Uses getValue, which throws on an unknown key, so a misspelt key in a test fails at once and
    // is not taken for an empty value.
    const IniFile::VALUE& value(const char* key) { return ini.getSection("Layout").getValue(key); }
    // The line is taken from the value itself, so keys can be added to the text above without
    // adjusting the expected notes.
    std::wstring note(const char* key) {
        return L"file=/data/style.conf(line " + std::to_wstring(value(key).line) + L") section=Layout key=" +
               System::utf8ToWide(key);
    }
    IniFile ini;
};

TEST_F(IniFileValue, ConversionsFollowTheCLibraryRules) {
    EXPECT_EQ(value("padded").toInt(), 42);
    EXPECT_EQ(value("padded").toInt(5), 42);
    // The default replaces only an empty text. A text that is present but malformed throws even
    // when a default is given, as the next test shows.
    EXPECT_EQ(value("empty").toInt(5), 5);
    // Reading stops at the first character that cannot continue a decimal number: "12px" gives 12,
    // and "0x1F" gives 0 because the x ends it.
    EXPECT_EQ(value("suffix").toInt(), 12);
    EXPECT_EQ(value("hex").toInt(), 0);
    EXPECT_EQ(value("least").toInt(), std::numeric_limits<std::int32_t>::min());
    EXPECT_FLOAT_EQ(value("float").toFloat(), 1500.0f);
    EXPECT_FLOAT_EQ(value("padded").toFloat(0.5f), 42.0f);
    EXPECT_FLOAT_EQ(value("empty").toFloat(0.5f), 0.5f);
    // 1e39 fits a double but lies beyond the largest float, about 3.4e38, so the same key fails in
    // toFloat.
    EXPECT_DOUBLE_EQ(value("floatHuge").toDouble(), 1e39);
    EXPECT_EQ(value("text").toString(), L"\u30ED\u30B0");
    EXPECT_EQ(value("empty").toString(L"dflt"), L"dflt");
    // A single blank is content, so it is returned and the default is not used.
    EXPECT_EQ(value("blank").toString(L"dflt"), L" ");

    // The digit pairs are red, green, blue and alpha in that order, and blanks around them are
    // accepted. In FF800080 the second and fourth pair are hexadecimal 80, which is 128 of 255.
    const System::Color::RGBA c = value("colour").toRGBA();
    EXPECT_FLOAT_EQ(c.red, 1.0f);
    EXPECT_FLOAT_EQ(c.green, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.blue, 0.0f);
    EXPECT_FLOAT_EQ(c.alpha, 128.0f / 255.0f);
    const System::Color::RGBA white = value("empty").toRGBA(System::Color::RGBA{1, 1, 1, 1});
    EXPECT_FLOAT_EQ(white.green, 1.0f);
    float rgba[4] = {};
    // This overload fills four floats in the same order, so index 3 holds alpha.
    value("colour").toRGBA(rgba);
    EXPECT_FLOAT_EQ(rgba[3], 128.0f / 255.0f);
}

TEST_F(IniFileValue, FailuresNameMessagePlaceAndValue) {
    struct Case {
        const char* key;
        std::function<void(const IniFile::VALUE&)> convert;
        const char* message;
        const char* place;
    };
    // The wording depends on the overload. Without a default an empty text is an error as well,
    // and the message ends in "or undefined"; with a default only a malformed or out-of-range text
    // can fail. The key "big" is one above the largest 32-bit integer and must throw, not quietly
    // give the default 5.
    const Case cases[] = {
        {"empty", [](const IniFile::VALUE& v) { (void)v.toInt(); },
         "ini file parameter invalid format(int) or undefined.", "System::IniFile::VALUE::toInt"},
        {"letters", [](const IniFile::VALUE& v) { (void)v.toInt(); },
         "ini file parameter invalid format(int) or undefined.", "System::IniFile::VALUE::toInt"},
        {"letters", [](const IniFile::VALUE& v) { (void)v.toInt(5); }, "ini file parameter invalid format(int).",
         "System::IniFile::VALUE::toInt"},
        {"big", [](const IniFile::VALUE& v) { (void)v.toInt(5); }, "ini file parameter invalid format(int).",
         "System::IniFile::VALUE::toInt"},
        {"empty", [](const IniFile::VALUE& v) { (void)v.toFloat(); },
         "ini file parameter invalid format(float) or undefined.", "System::IniFile::VALUE::toFloat"},
        {"letters", [](const IniFile::VALUE& v) { (void)v.toFloat(1.0f); }, "ini file parameter invalid format(float).",
         "System::IniFile::VALUE::toFloat"},
        {"floatHuge", [](const IniFile::VALUE& v) { (void)v.toFloat(1.0f); },
         "ini file parameter invalid format(float).", "System::IniFile::VALUE::toFloat"},
        {"floatTiny", [](const IniFile::VALUE& v) { (void)v.toFloat(1.0f); },
         "ini file parameter invalid format(float).", "System::IniFile::VALUE::toFloat"},
        {"floatTiny", [](const IniFile::VALUE& v) { (void)v.toFloat(); },
         "ini file parameter invalid format(float) or undefined.", "System::IniFile::VALUE::toFloat"},
        {"letters", [](const IniFile::VALUE& v) { (void)v.toDouble(); },
         "ini file parameter invalid format(double) or undefined.", "System::IniFile::VALUE::toDouble"},
        {"empty", [](const IniFile::VALUE& v) { (void)v.toString(); },
         "ini file parameter invalid format(UTF8) or undefined.", "System::IniFile::VALUE::toString"},
        {"empty", [](const IniFile::VALUE& v) { (void)v.toRGBA(); },
         "ini file parameter invalid format(RGB) or undefined.", "System::IniFile::VALUE::toRGBA"},
        {"short", [](const IniFile::VALUE& v) { (void)v.toRGBA(); },
         "ini file parameter invalid format(RGB) or undefined.", "System::IniFile::VALUE::toRGBA"},
        {"letters", [](const IniFile::VALUE& v) { (void)v.toRGBA(System::Color::RGBA{}); },
         "ini file parameter invalid format(RGB).", "System::IniFile::VALUE::toRGBA"},
        {"blank", [](const IniFile::VALUE& v) { (void)v.toRGBA(System::Color::RGBA{}); },
         "ini file parameter invalid format(RGB).", "System::IniFile::VALUE::toRGBA"},
    };
    for (const Case& c : cases) {
        ::Test::LogCapture log;
        try {
            c.convert(value(c.key));
            ADD_FAILURE() << c.key << ": no exception for " << c.message;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), failureText(c.message, note(c.key), c.place)) << c.key;
        }
        // Raising the exception already writes the ERROR entry, exactly one for each failure.
        EXPECT_EQ(log.count("ERROR"), 1u) << c.key;
    }
}

TEST(IniFileNumbers, ParsingRules) {
    struct IntCase {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    // Leading blanks and one sign are accepted, then decimal digits, and whatever follows the
    // digits is ignored. A sign needs a digit directly behind it, so "+-1" fails. The range is
    // that of 32 bits: 2147483647 passes, while 2147483648 fails and does not wrap to a negative
    // number.
    const IntCase ints[] = {
        {"42", true, 42},
        {" \t-7", true, -7},
        {"+8", true, 8},
        {"12abc", true, 12},
        {"0x10", true, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<std::int32_t>::min()},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+-1", false, 0},
        {"abc", false, 0},
        {" ", false, 0},
    };
    for (const IntCase& c : ints) {
        // The start value differs from every expected result, so a success that forgets to store
        // its number is noticed. After a failure the content of out is not checked.
        std::int32_t out = -123;
        EXPECT_EQ(IniFile::parseInt(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.value) << c.text;
        }
    }

    struct FloatCase {
        const char* text;
        bool ok;
        double value;
    };
    // Hexadecimal floats are accepted, unlike hexadecimal integers: "0x1p3" is 1 times 2 to the
    // power 3, or 8. A bare "0x" reads as the 0 in front of the x. The smallest normal float is
    // about 1.175e-38, so 1.2e-38 passes and 1e-40 does not.
    const FloatCase floats[] = {
        {"120.000000", true, 120.0},
        {" .5", true, 0.5},
        {"-1.25e2x", true, -125.0},
        {"+3", true, 3.0},
        {"0x1p3", true, 8.0},
        {"0x", true, 0.0},
        {"1e39", false, 0},
        {"abc", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+-1", false, 0},
        {"5.", true, 5.0},
        // Below the smallest normal float the C library reports a range error, as it does for underflow.
        {"1e-40", false, 0},
        {"1e-50", false, 0},
        {"-0x1p-130", false, 0},
        {"1.2e-38", true, 1.2e-38},
        {"0.0", true, 0.0},
    };
    for (const FloatCase& c : floats) {
        float out = -1;
        EXPECT_EQ(IniFile::parseFloat(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_FLOAT_EQ(out, static_cast<float>(c.value)) << c.text;
        }
    }
    float inf = 0;
    // The word "inf" is a valid input and gives infinity, whereas a number too large for the type,
    // such as 1e39, is refused.
    ASSERT_TRUE(IniFile::parseFloat("inf", inf));
    EXPECT_TRUE(std::isinf(inf));
    double d = 0;
    EXPECT_TRUE(IniFile::parseDouble("1e39", d));
    EXPECT_DOUBLE_EQ(d, 1e39);
    EXPECT_FALSE(IniFile::parseDouble("1e999", d));
    // The same underflow rule applies at the double's own limit, about 2.2e-308. 1e-320 is below
    // it and fails, while 1e-40, too small for a float, is an ordinary double.
    EXPECT_FALSE(IniFile::parseDouble("1e-320", d));
    EXPECT_TRUE(IniFile::parseDouble("1e-40", d));
    EXPECT_DOUBLE_EQ(d, 1e-40);
}

// ---- split and describe -----------------------------------------------------------------------------

TEST(IniFileSplit, KeepsEmptyPiecesAndTheirPlace) {
    IniFile ini;
    ini.path = L"/data/system.conf";
    ini.loadMemory("[FrameRate]\n\nlist=1,,2\nrate=30000/1001,x\nempty=\ntail=a,\n");
    const IniFile::SectionRef section = ini.getSection("FrameRate");

    const auto texts = [](const std::vector<IniFile::VALUE>& parts) {
        std::vector<std::string> out;
        for (const auto& p : parts) out.push_back(p.text.str());
        return out;
    };
    // Pieces are what lies between separators, so two commas give three pieces, the middle one
    // empty. By the same rule "a," ends in an empty piece, and an empty text gives one empty
    // piece, not none.
    const std::vector<IniFile::VALUE> parts = section.getValue("list").split(",");
    EXPECT_EQ(texts(parts), (std::vector<std::string>{"1", "", "2"}));
    for (const auto& part : parts) {
        // The parent is the address of the stored value and not a copy. Through it a piece is
        // described with the section and key it came from.
        EXPECT_EQ(part.parent, &section.getValue("list"));
        EXPECT_EQ(part.describe(), L"file=/data/system.conf(line 3) section=FrameRate key=list");
    }
    // Each character of the argument separates on its own: "/," cuts "30000/1001,x" at the slash
    // and again at the comma.
    EXPECT_EQ(texts(section.getValue("rate").split("/,")), (std::vector<std::string>{"30000", "1001", "x"}));
    EXPECT_EQ(texts(section.getValue("empty").split(",")), (std::vector<std::string>{""}));
    EXPECT_EQ(texts(section.getValue("tail").split(",")), (std::vector<std::string>{"a", ""}));

    // A part of a part is still located at the stored value.
    EXPECT_EQ(section.getValue("rate").split(",")[0].split("/")[1].describe(),
              L"file=/data/system.conf(line 4) section=FrameRate key=rate");
}

TEST(IniFileDescribe, LocatingText) {
    IniFile ini;
    ini.loadMemory("[S\xC3\xA9]\nk\xC3\xA9=v\n");
    const IniFile::VALUE& stored = ini.getSection("S\xC3\xA9").getValue("k\xC3\xA9");
    EXPECT_EQ(stored.describe(), L" section=S\u00e9 key=k\u00e9");  // no path: no file part

    ini.path = L"/p/a.ini";
    // The value was loaded before the path was set, yet the file is named now, so the document's
    // path is looked up at the time of the call. The line has been stored since loading but is
    // shown only together with a file.
    EXPECT_EQ(stored.describe(), L"file=/p/a.ini(line 2) section=S\u00e9 key=k\u00e9");
    // A line passed in takes the place of the stored one, here 9 instead of 2.
    EXPECT_EQ(stored.describe(9), L"file=/p/a.ini(line 9) section=S\u00e9 key=k\u00e9");

    IniFile::VALUE copy = stored;  // not found by identity: file and line only
    EXPECT_EQ(copy.describe(), L"file=/p/a.ini(line 2)");
    EXPECT_EQ(ini.findOrAddValue("New", "x").describe(), L"file=/p/a.ini section=New key=x");
    EXPECT_TRUE(IniFile::emptyValue().describe().empty());

    // A value of another document is not found in this one.
    IniFile other;
    other.loadMemory("[S]\nk=v\n");
    IniFile::VALUE foreign = other.getSection("S").getValue("k");
    // The copy now names a document that does not hold it. The path comes from that document and
    // the line from the copy itself, but section and key are left out because the search by
    // identity finds nothing.
    foreign.document = &ini;
    EXPECT_EQ(foreign.describe(), L"file=/p/a.ini(line 2)");
}

}  // namespace
