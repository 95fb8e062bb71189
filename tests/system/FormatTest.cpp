/*
 * Checks the printf-style formatter in three parts: narrow conversions, wide formats, and output
 * cut to a limit. The narrow cases sit in one table whose results are computed while the table is
 * built, so the loop after it only compares texts. The other tests compare single calls directly.
 * Limits count units of the result, bytes for narrow text and UTF-16 units for wide text, and the
 * last test pins down where a cut falls when a character does not fit.
 */
#include <gtest/gtest.h>

#include <string>

#include "system/Format.h"

namespace {

// The format field is only a label for the failure message, which is why entries such as "%g
// large" carry extra words. The real format is the literal passed in the third column.
struct NarrowCase {
    const char* format;
    std::string expected;
    std::string actual;
};

TEST(Format, NarrowConversionsMatchPrintf) {
    const std::wstring wide = L"wide\u00e9";
    const NarrowCase cases[] = {
        {"%d", "-42", System::format("%d", -42)},
        {"%5d|%-5d|%05d", "   42|42   |00042", System::format("%5d|%-5d|%05d", 42, 42, 42)},
        {"%08X", "80070005", System::format("%08X", 0x80070005u)},
        {"%08X of -1", "FFFFFFFF", System::format("%08X", -1)},
        {"%x of int64", "ffffffffffffffff", System::format("%x", std::int64_t{-1})},
        {"%u", "4294967295", System::format("%u", 4294967295u)},
        {"%+d % d", "+5  5", System::format("%+d % d", 5, 5)},
        {"%#x %#o", "0x1f 017", System::format("%#x %#o", 31, 15)},
        {"%.3d", "007", System::format("%.3d", 7)},
        {"%f", "120.000000", System::format("%f", 120.0f)},
        {"%.2f", "3.14", System::format("%.2f", 3.14159)},
        {"%8.3f", "  -1.500", System::format("%8.3f", -1.5)},
        {"%e", "1.500000e+03", System::format("%e", 1500.0)},
        {"%g", "0.0001", System::format("%g", 0.0001)},
        {"%g large", "1e+10", System::format("%g", 1e10)},
        {"%s narrow", "abc", System::format("%s", "abc")},
        {"%s wide", "wide\xc3\xa9", System::format("%s", wide)},
        {"%S wide", "wide\xc3\xa9", System::format("%S", wide.c_str())},
        {"%-6s|", "ab    |", System::format("%-6s|", "ab")},
        {"%.2s", "ab", System::format("%.2s", "abc")},
        {"%c", "A", System::format("%c", 'A')},
        {"%%", "100%", System::format("%d%%", 100)},
        {"%p", "00000000DEADBEEF", System::format("%p", reinterpret_cast<void*>(0xDEADBEEF))},
        {"%*d", "   7", System::format("%*d", 4, 7)},
        {"%lld %I64d %zu", "1 2 3", System::format("%lld %I64d %zu", 1LL, 2LL, std::size_t{3})},
        {"missing argument", "a= b=", System::format("a=%d b=%s")},
        {"mismatch %d with text", "x", System::format("%d", "x")},
        {"mismatch %s with number", "12", System::format("%s", 12)},
        {"trailing %", "50%", System::format("50%")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << "format " << c.format;
}

TEST(Format, WideFormatTakesNarrowAndWideStrings) {
    // One %s accepts a narrow and a wide argument in the same call; the narrow one is widened into
    // the result.
    EXPECT_EQ(System::format(L"%s/%s=%d", "narrow", L"\u30c6\u30b9\u30c8", 3), L"narrow/\u30c6\u30b9\u30c8=3");
    EXPECT_EQ(System::format(L"%02d:%02d", 5, 7), L"05:07");
}

TEST(Format, LimitsCutWithoutSplittingCharacters) {
    const std::string longText(2000, 'a');
    // The limit is fully usable, with no unit set aside for a terminator: 1023 of the 2000
    // characters remain.
    EXPECT_EQ(System::formatLimited(1023, "%s", longText).size(), 1023u);
    // Three-byte characters: a cut at 4 bytes keeps one whole character.
    EXPECT_EQ(System::formatLimited(4, "%s", "\xe3\x83\x86\xe3\x82\xb9"), "\xe3\x83\x86");
    EXPECT_EQ(System::formatLimited(3, L"%s", L"\u30c6\u30b9\u30c8\u30c8"), L"\u30c6\u30b9\u30c8");
    // Wide limits count UTF-16 units: a character beyond the BMP takes two and is never cut in half.
    EXPECT_EQ(System::formatLimited(3, L"%s", L"\U0001F600\U0001F600"), L"\U0001F600");
    // The text takes 1 + 2 + 1 = 4 units, so a limit of 4 keeps it whole. A limit of 2 would end
    // inside the pair, so only the letter before it is left.
    EXPECT_EQ(System::formatLimited(4, L"%s", L"a\U0001F600b"), L"a\U0001F600b");
    EXPECT_EQ(System::formatLimited(2, L"%s", L"a\U0001F600b"), L"a");
}

}  // namespace
