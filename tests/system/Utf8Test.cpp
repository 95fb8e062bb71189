/*
 * Checks the conversions between wide strings, UTF-8 and ANSI or older text against exact results.
 * Malformed input has to come back with U+FFFD in place of the damage, and empty input as empty
 * text. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "system/Utf8.h"

namespace {

TEST(Utf8, RoundTripsEveryPlane) {
    // One character for each UTF-8 length, 1 to 4 bytes, so the result has 1+2+3+4 = 10 bytes.
    const std::wstring text = L"a\u00e9\u30c6\U0001F600";
    const std::string bytes = System::wideToUtf8(text);
    EXPECT_EQ(bytes, "a\xc3\xa9\xe3\x83\x86\xf0\x9f\x98\x80");
    EXPECT_EQ(System::utf8ToWide(bytes), text);
}

TEST(Utf8, InvalidInputBecomesReplacementCharacters) {
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring expected;
    };
    // The number of replacements matters too: the cut-off e3 83 and the surrogate's three bytes
    // give one each, c0 af gives two. The NUL case passes its length, as the string would
    // otherwise end at "ab" before the conversion sees it.
    const Case cases[] = {
        {"lone continuation", "a\x80z", L"a\uFFFDz"},      {"truncated sequence", "a\xe3\x83", L"a\uFFFD"},
        {"overlong slash", "\xc0\xaf", L"\uFFFD\uFFFD"},   {"surrogate", "\xed\xa0\x80", L"\uFFFD"},
        {"stops at NUL", std::string("ab\0cd", 5), L"ab"}, {"empty", "", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(System::utf8ToWide(c.bytes), c.expected) << c.name;
    EXPECT_FALSE(System::isValidUtf8("\xc0\xaf"));
    EXPECT_TRUE(System::isValidUtf8("\xe3\x83\x86"));
}

TEST(Utf8, WideValuesOutsideUnicodeEncodeAsReplacement) {
    std::wstring bad;
    bad += static_cast<wchar_t>(0xD800);
    // One past the last code point, 0x10FFFF. This needs a wchar_t wider than 16 bits, which would
    // cut the value to 0.
    bad += static_cast<wchar_t>(0x110000);
    EXPECT_EQ(System::wideToUtf8(bad), "\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(System::wideToUtf8(static_cast<const wchar_t*>(nullptr)), "");
}

// The system's ANSI code page is UTF-8 on this platform: ini lines, processor names and exception texts
// converted "from ANSI" keep their characters, and an empty text stays empty.
TEST(Utf8, AnsiTextIsTheSystemCodePage) {
    EXPECT_EQ(System::ansiToWide(""), L"");
    // Unlike "", a default view has a null data pointer.
    EXPECT_EQ(System::ansiToWide(std::string_view()), L"");
    EXPECT_EQ(System::ansiToWide("key=\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88"), L"key=\u30c6\u30b9\u30c8");
    EXPECT_EQ(System::toAnsiString(L"\u30ed\u30b0 \u00e9"), "\xe3\x83\xad\xe3\x82\xb0 \xc3\xa9");
}

TEST(Utf8, LegacyTextIsUtf8WhenValidAndShiftJisOtherwise) {
    // 0x82 cannot begin a UTF-8 sequence, which sends the third and fourth inputs to Shift-JIS.
    const std::pair<std::string, std::wstring> cases[] = {
        {"abc", L"abc"},
        {"\xe3\x81\x82\xe3\x81\x84", L"あい"},    // valid UTF-8 stays UTF-8
        {"\x82\xa0\x82\xa2", L"あい"},            // Shift-JIS
        {"\x82\xa0\xff\x82\xa2", L"あ\xFFFDい"},  // a damaged byte costs one character
        {"", L""},
    };
    for (const auto& [bytes, expected] : cases) EXPECT_EQ(System::legacyTextToWide(bytes), expected);
}

}  // namespace
