// The text of a refused media file: the first line, the file, and why when that can be told.

#include <gtest/gtest.h>

#include <string>

#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/MediaRefusal.h"
#include "system/Utf8.h"

namespace {

TEST(MediaRefusalTest, AnEmptyOrCutFileOfAReadableKindSaysSoAfterTheFirstLineAndTheFile) {
    ::Test::TempDir dir;
    ::Test::LogCapture log;
    dir.write("empty.avi", "");
    dir.write("cut.avi", "RIFF\\x10");
    dir.write("other.xyz", "some bytes");
    const auto path = [&](const char* name) { return System::utf8ToWide(dir.file(name).string()); };
    const struct {
        const char* name;
        bool readableKind;
        std::wstring reason;
    } cases[] = {
        {"empty.avi", true, L"\nファイルが空です (0 バイト)"},
        {"empty.avi", false, L"\nファイルが空です (0 バイト)"},
        {"cut.avi", true, L"\nファイルが途中で切れているか、壊れています"},
        {"other.xyz", false, L""},  // a kind no reader claims: the first line and the file are all there is
        {"missing.avi", true, L"\nファイルが見つかりません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(System::unsupportedFileText(path(c.name), c.readableKind),
                  std::wstring(L"このファイルには対応していません\n\n") + path(c.name) + c.reason);
    }
    EXPECT_EQ(System::unsupportedFileText(L"", true), L"このファイルには対応していません");
}

}  // namespace
