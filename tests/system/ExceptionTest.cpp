/*
 * Checks the texts that error builders produce and the log lines they leave. The main test walks a
 * table in which a builder is paired with its exact text and log line, under a fresh log capture
 * for each row. The others cover the steps behind those texts: errno to error number, error number
 * to HRESULT, HRESULT to message, the length limit and the module found for a fault address. The
 * last one goes the other way and reduces a finished text to what a box shows.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/os/HResult.h"
#include "support/LogCapture.h"
#include "system/Exception.h"

namespace {

using System::Exception::Error;
using System::Exception::FaultInfo;

// The builder is a function and not a finished Error, because building is what writes the log
// line: it must happen inside the loop, once the capture is there.
struct BuilderCase {
    const char* name;
    Error (*build)();
    const char* logLine;
    const char* text;
};

// One fixed fault shared by both structured exception rows, so that their texts differ only in the
// plugin part.
FaultInfo sampleFault() {
    FaultInfo fault;
    fault.code = 0xC0000005;
    fault.address = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(0x7FF612345678));
    // Bounded by the size of the array, so the name always ends with a null character.
    std::snprintf(fault.module, sizeof fault.module, "%s", "plugin.mbf2");
    return fault;
}

// The rows fix the layout: the message first, then Note, Place and Plugin sections, separated by
// blank lines. A null note leaves its section out, while an empty note keeps the heading in the
// text and an empty pair of brackets in the log line.
const BuilderCase kBuilders[] = {
    {"fromHResult",
     [] { return System::Exception::fromHResult("CreateFileW", "System::File::open", Platform::Os::E_ACCESSDENIED); },
     "CreateFileW() failed in System::File::open() [Access is denied.] (HRESULT: 0x80070005)",
     "CreateFileW() failed.\n\n[Note]\nHRESULT: 0x80070005\nAccess is denied.\n\n[Place]\nSystem::File::open()"},
    {"fromHResult unknown code",
     [] {
         // The literal does not fit a signed 32-bit value, hence the cast. No message is known for
         // this code, so both outputs say "unknown error" but still print the number.
         return System::Exception::fromHResult("D3DCompile", "Media::Shader::compile",
                                               static_cast<std::int32_t>(0x887A0001));
     },
     "D3DCompile() failed in Media::Shader::compile() [unknown error] (HRESULT: 0x887A0001)",
     "D3DCompile() failed.\n\n[Note]\nHRESULT: 0x887A0001\nunknown error\n\n[Place]\nMedia::Shader::compile()"},
    {"fromHResult E_FAIL",
     [] { return System::Exception::fromHResult("SHGetKnownFolderPath", "X::y", Platform::Os::E_FAIL); },
     "SHGetKnownFolderPath() failed in X::y() [Unspecified error] (HRESULT: 0x80004005)",
     "SHGetKnownFolderPath() failed.\n\n[Note]\nHRESULT: 0x80004005\nUnspecified error\n\n[Place]\nX::y()"},
    {"fromWin32Error read fault", [] { return System::Exception::fromWin32Error("System::File::readBlock", 30); },
     "The system cannot read from the specified device. in System::File::readBlock()",
     "The system cannot read from the specified device.\n\n[Place]\nSystem::File::readBlock()"},
    {"fromWin32Error not enough memory",
     [] { return System::Exception::fromWin32Error("System::DataBuffer::allocMemory", 14); },
     "Not enough memory resources are available to complete this operation. in System::DataBuffer::allocMemory()",
     "Not enough memory resources are available to complete this operation.\n\n[Place]\n"
     "System::DataBuffer::allocMemory()"},
    {"fromMessage with note",
     [] { return System::Exception::fromMessage("Edit::Scene::load", "file not found.", "a.mbp2"); },
     "file not found. in Edit::Scene::load() [a.mbp2]",
     "file not found.\n\n[Note]\na.mbp2\n\n[Place]\nEdit::Scene::load()"},
    {"fromMessage without note",
     [] { return System::Exception::fromMessage("Edit::Scene::load", "file not found.", nullptr); },
     "file not found. in Edit::Scene::load()", "file not found.\n\n[Place]\nEdit::Scene::load()"},
    {"fromMessage with empty note", [] { return System::Exception::fromMessage("A::b", "bad.", std::string()); },
     "bad. in A::b() []", "bad.\n\n[Note]\n\n\n[Place]\nA::b()"},
    {"fromMessageFormat",
     [] {
         // Format and arguments are wide, yet the note must come out in the narrow text with its
         // Japanese characters intact.
         return System::Exception::fromMessageFormat("System::File::open", "failed to open file.", L"%s (%d)",
                                                     L"ログ.txt", 7);
     },
     "failed to open file. in System::File::open() [ログ.txt (7)]",
     "failed to open file.\n\n[Note]\nログ.txt (7)\n\n[Place]\nSystem::File::open()"},
    {"fromMessageFormat empty note", [] { return System::Exception::fromMessageFormat("A::b", "bad.", L""); },
     "bad. in A::b() []", "bad.\n\n[Note]\n\n\n[Place]\nA::b()"},
    {"fromMessage keeps percent signs", [] { return System::Exception::fromMessage("A::b", "100% %s done", "%d"); },
     "100% %s done in A::b() [%d]", "100% %s done\n\n[Note]\n%d\n\n[Place]\nA::b()"},
    {"fromStructuredException",
     [] {
         // Code, address and module share one pair of brackets in the log line, but get a line
         // each in the text.
         return System::Exception::fromStructuredException("ICDecompress", "Media::VideoDecoder::decode",
                                                           sampleFault());
     },
     "ICDecompress() structured exception in Media::VideoDecoder::decode() [Code: 0xC0000005 Address: "
     "0x00007FF612345678 Module: plugin.mbf2]",
     "ICDecompress() structured exception\n\n[Note]\nCode: 0xC0000005\nAddress 0x00007FF612345678\nModule: "
     "plugin.mbf2\n\n[Place]\nMedia::VideoDecoder::decode()"},
    {"fromPluginStructuredException",
     [] {
         // The plugin's name comes last in both outputs: as the final item in the brackets and as
         // a section of its own after the place.
         return System::Exception::fromPluginStructuredException("func_proc", "Plugin::FilterPlugin::process",
                                                                 sampleFault(), L"ぼかし.mbf2");
     },
     "func_proc() structured exception in Plugin::FilterPlugin::process() [Code: 0xC0000005 Address: "
     "0x00007FF612345678 Module: plugin.mbf2 Plugin: ぼかし.mbf2]",
     "func_proc() structured exception\n\n[Note]\nCode: 0xC0000005\nAddress 0x00007FF612345678\nModule: "
     "plugin.mbf2\n\n[Place]\nPlugin::FilterPlugin::process()\n\n[Plugin]\nぼかし.mbf2"},
};

TEST(ExceptionTest, BuildersGiveTheirTextAndExactlyOneErrorLine) {
    for (const BuilderCase& c : kBuilders) {
        // Names the row in a failure message, since the checks are the same for all rows.
        SCOPED_TRACE(c.name);
        ::Test::LogCapture log;
        const Error error = c.build();
        EXPECT_EQ(std::string(error.what()), c.text);
        const auto entries = log.entries();
        // Exactly one line for each error built; the test stops here otherwise, because entries[0]
        // is read next.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].type, "ERROR");
        EXPECT_EQ(entries[0].place, "Exception");
        EXPECT_EQ(entries[0].message, c.logLine);
    }
}

TEST(ExceptionTest, AnExceptionCaughtAndIgnoredStillLeavesItsLine) {
    ::Test::LogCapture log;
    try {
        throw System::Exception::fromMessage("A::b", "ignored.", nullptr);
    } catch (const std::exception&) {
    }
    // The line was written when the error was built, so swallowing the exception does not lose it.
    EXPECT_EQ(log.count("ERROR"), 1u);
}

TEST(ExceptionTest, LastErrorIsMappedToItsHResult) {
    ::Test::LogCapture log;
    // Set directly before the builder, which reads errno; a library call in between could change
    // it. EACCES becomes error 5 and so HRESULT 0x80070005.
    errno = EACCES;
    const Error error = System::Exception::fromLastError("CreateFileW", "System::File::open");
    EXPECT_NE(std::string(error.what()).find("HRESULT: 0x80070005\nAccess is denied."), std::string::npos);
    ASSERT_EQ(log.count("ERROR"), 1u);
    EXPECT_NE(log.entries()[0].message.find("(HRESULT: 0x80070005)"), std::string::npos);

    // ENOENT takes the same path: error 2, then 0x80070002 with its own message.
    errno = ENOENT;
    EXPECT_NE(std::string(System::Exception::fromLastError("ReadFile", "A::b").what())
                  .find("HRESULT: 0x80070002\nThe system cannot find the file specified."),
              std::string::npos);
}

TEST(ExceptionTest, HResultOfAPlatformError) {
    using System::Exception::hresultFromError;
    // Zero stays zero, the success value, and does not become 0x80070000.
    EXPECT_EQ(hresultFromError(0), 0);
    EXPECT_EQ(static_cast<std::uint32_t>(hresultFromError(5)), 0x80070005u);
    // 183 is 0xB7 and goes into the low 16 bits under 0x8007.
    EXPECT_EQ(static_cast<std::uint32_t>(hresultFromError(183)), 0x800700B7u);
    // Only the low 16 bits of a positive code survive.
    EXPECT_EQ(static_cast<std::uint32_t>(hresultFromError(0x12345)), 0x80072345u);
    // Negative values are HRESULTs already and pass unchanged.
    EXPECT_EQ(hresultFromError(Platform::Os::E_FAIL), Platform::Os::E_FAIL);
    EXPECT_EQ(hresultFromError(-1), -1);
}

TEST(ExceptionTest, ZeroAndNegativeHResultsPassThroughTheTexts) {
    ::Test::LogCapture log;
    // Even success can be built into an error: 0 has a message text of its own, while -1 prints as
    // 0xFFFFFFFF and has none.
    EXPECT_EQ(std::string(System::Exception::fromHResult("F", "A::b", 0).what()),
              "F() failed.\n\n[Note]\nHRESULT: 0x00000000\nThe operation completed successfully.\n\n[Place]\nA::b()");
    EXPECT_EQ(std::string(System::Exception::fromHResult("F", "A::b", -1).what()),
              "F() failed.\n\n[Note]\nHRESULT: 0xFFFFFFFF\nunknown error\n\n[Place]\nA::b()");
}

TEST(ExceptionTest, ErrnoValuesMapToTheWindowsNumbersTheTextsPrint) {
    // Several errno values may share a number: EACCES, EPERM and EISDIR all give 5. The last row
    // is a value without an entry of its own, which falls back to 31.
    const struct {
        int errnoValue;
        std::int32_t error;
    } cases[] = {{0, 0},           {ENOENT, 2},   {ENOTDIR, 3}, {EACCES, 5},  {EPERM, 5},          {EISDIR, 5},
                 {EEXIST, 183},    {ENOSPC, 112}, {ENOMEM, 8},  {EINVAL, 87}, {ENAMETOOLONG, 206}, {EROFS, 19},
                 {ENOTEMPTY, 145}, {EMFILE, 4},   {EIO, 1117},  {12345, 31}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errnoValue);
        EXPECT_EQ(Platform::Os::errorFromErrno(c.errnoValue), c.error);
        // Whatever number the mapping gives must also have a message, so a new target number needs
        // a text as well.
        EXPECT_NE(Platform::Os::messageOf(Platform::Os::hresultFromError(c.error)), "unknown error");
    }
}

TEST(ExceptionTest, LongTextsAreCutTo1023Bytes) {
    ::Test::LogCapture log;
    const std::string message(2000, 'm');
    const Error error = System::Exception::fromMessage("A::b", message.c_str(), "note");
    // The cut is made at the end, so with a message this long the note and the place are lost
    // entirely.
    EXPECT_EQ(std::string(error.what()), message.substr(0, 1023));
    EXPECT_EQ(log.entries().at(0).message.size(), 1023u);

    // A cut never splits a character: 2000 three-byte characters leave 341 whole ones.
    std::string japanese;
    for (int i = 0; i < 2000; ++i) japanese += "ロ";
    const Error wide = System::Exception::fromMessage("A::b", japanese.c_str(), nullptr);
    // 341 characters of three bytes make exactly 1023, so the text fills the limit without a
    // broken character.
    EXPECT_EQ(std::string(wide.what()), japanese.substr(0, 1023));

    // A long wide note is cut to 1023 characters before it becomes the note.
    const std::wstring note(3000, L'n');
    const Error formatted = System::Exception::fromMessageFormat("A::b", "m", L"%s", note);
    // The 1023 bytes cover the whole text, not just the note: "m", the blank line and the heading
    // take 10, which leaves room for 1013 of the note's letters.
    EXPECT_EQ(std::string(formatted.what()).size(), 1023u);
    EXPECT_EQ(std::string(formatted.what()).substr(0, 12), "m\n\n[Note]\nnn");
}

TEST(ExceptionTest, FaultModuleIsFoundOrUnknown) {
    FaultInfo fault;
    // The address of a function in this test lies inside the running program, so a module must be
    // found for it. The code is only stored.
    EXPECT_TRUE(System::Exception::findFaultModule(0xC0000094, reinterpret_cast<const void*>(&sampleFault), fault));
    EXPECT_EQ(fault.code, 0xC0000094u);
    EXPECT_EQ(fault.address, reinterpret_cast<const void*>(&sampleFault));
    // The program itself is a module too.
    EXPECT_EQ(std::string(fault.module), std::filesystem::read_symlink("/proc/self/exe").filename().string());

    // Address 16 belongs to no module, yet the call still succeeds. The same fault object is used
    // again, so the old name has to be overwritten.
    EXPECT_TRUE(System::Exception::findFaultModule(0xC0000005, reinterpret_cast<const void*>(16), fault));
    EXPECT_STREQ(fault.module, "unknown");
}

// What a box shows of an error: the message and the note's lines, without the marks, the place and the
// code lines, and without the line the box names already.
TEST(ExceptionTest, TheReadableTextKeepsTheMessageAndTheNotesLinesOnly) {
    ::Test::LogCapture log;
    const struct {
        // Kept as strings, because the errors built in the table are temporaries and the pointers
        // from what() would not outlive them.
        std::string text, skip, readable;
    } cases[] = {
        {System::Exception::fromMessage("System::File::open", "failed to open file.", "/a/b.mbp2\nAccess is denied.")
             .what(),
         "", "failed to open file.\n/a/b.mbp2\nAccess is denied."},
        {System::Exception::fromMessage("System::File::open", "failed to open file.", "/a/b.mbp2\nAccess is denied.")
             .what(),
         "/a/b.mbp2", "failed to open file.\nAccess is denied."},
        {System::Exception::fromHResult("WriteFile", "Plugin::AviFileSaveFile::save", 0x80070070).what(), "",
         "WriteFile() failed.\nThere is not enough space on the disk."},
        {System::Exception::fromMessage("A::b", "bad.", nullptr).what(), "", "bad."},
        {"plain text", "", "plain text"},
    };
    // An empty skip removes nothing; otherwise the matching line is dropped, as the path is in the
    // second row. The HRESULT line goes in any case, and a text without section marks comes back
    // as it was.
    for (const auto& c : cases) EXPECT_EQ(System::Exception::readableText(c.text, c.skip), c.readable) << c.text;
}

}  // namespace
