/*
 * Runs the text helpers over tables of inputs and expected results. Helpers that edit in place get
 * a copy of the input, so the table keeps the original for the failure message. Placeholder tests
 * also pass a callback and compare the names it was asked for, which shows how often and in which
 * order the text was searched. Two tests use very long texts, where stack and time matter as well
 * as the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "system/TextUtil.h"

namespace {

TEST(TextUtil, ReplaceAllScansOnAfterTheInsertedText) {
    struct Case {
        std::wstring text, from, to, expected;
    };
    // With "aaaa" the first "aa" becomes "a" and the search goes on at the third original letter,
    // so the other pair gives a second "a". Searching the result "aa" again would shrink it to
    // "a".
    const Case cases[] = {
        {L"aaaa", L"aa", L"a", L"aa"},   // two replacements, no rescan of the result
        {L"abc", L"b", L"bb", L"abbc"},  // a replacement holding "from" does not loop
        {L"%Log%\\a\\%Log%", L"%Log%", L"/var/log", L"/var/log\\a\\/var/log"},
        {L"x-y-z", L"-", L"", L"xyz"},
        {L"abc", L"d", L"e", L"abc"},
        {L"", L"a", L"b", L""},
        {L"abc", L"", L"x", L"abc"},  // an empty "from" changes nothing
    };
    for (const auto& c : cases) {
        std::wstring text = c.text;
        System::replaceAll(text, c.from, c.to);
        EXPECT_EQ(text, c.expected) << "text " << System::wideToUtf8(c.text);
    }
}

TEST(TextUtil, PlaceholdersExpandOnceFromTheOriginalText) {
    std::vector<std::wstring> names;
    // Answering "a" with "{b}" puts a new placeholder into the result; a second pass would ask for
    // "b" and show up in the recorded names.
    const auto lookup = [&names](const std::wstring& name) {
        names.push_back(name);
        if (name == L"a") return std::wstring(L"{b}");
        return L"<" + name + L">";
    };
    // The cases follow the pattern \{(.+?)\} of the footer formats: the shortest name of at least one
    // character, no line breaks.
    struct Case {
        std::wstring text, expected;
        std::vector<std::wstring> names;  // the lookups made, in order
    };
    // In "{} {b}" the name needs one character, so the first "}" becomes part of it and the name
    // ends at the next one: "} {b". In "{a{b}" the second "{" is plain text of the name.
    const Case cases[] = {
        {L"Frame {frame} / {total}", L"Frame <frame> / <total>", {L"frame", L"total"}},
        {L"{A}{B}", L"<A><B>", {L"A", L"B"}},
        {L"{x} and {x}", L"<x> and <x>", {L"x", L"x"}},  // once per occurrence in the original text
        {L"{a} {c}", L"{b} <c>", {L"a", L"c"}},          // a result with braces is not expanded again,
        {L"{a} {b}", L"{b} <b>", {L"a", L"b"}},          // not even when a later placeholder looks the same
        {L"{a{b}", L"<a{b>", {L"a{b"}},
        {L"{} x", L"{} x", {}},  // "{}" alone is no placeholder
        {L"{}}", L"<}>", {L"}"}},
        {L"{} {b}", L"<} {b>", {L"} {b"}},       // the shortest name runs on to the next "}"
        {L"{a\nb} {c\r}", L"{a\nb} {c\r}", {}},  // no line break inside a name
        {L"{\u30c6\u30b9\u30c8}", L"<\u30c6\u30b9\u30c8>", {L"\u30c6\u30b9\u30c8"}},
        {L"no braces", L"no braces", {}},
        {L"{open", L"{open", {}},
    };
    for (const auto& c : cases) {
        // The callback appends to this one list, so the names of the previous case have to go
        // first.
        names.clear();
        std::wstring text = c.text;
        System::expandPlaceholders(text, lookup);
        EXPECT_EQ(text, c.expected) << "text " << System::wideToUtf8(c.text);
        EXPECT_EQ(names, c.names) << "text " << System::wideToUtf8(c.text);
    }
}

TEST(TextUtil, PlaceholdersInLongTextsDoNotExhaustTheStack) {
    // The library's regular expressions recurse per character and crash on texts of this length.
    std::wstring unclosed = L"{" + std::wstring(300000, L'x');
    const std::wstring copy = unclosed;
    System::expandPlaceholders(unclosed, [](const std::wstring&) { return std::wstring(L"!"); });
    EXPECT_EQ(unclosed, copy);

    std::wstring longName = L"[{" + std::wstring(300000, L'n') + L"}]";
    std::size_t seen = 0;
    System::expandPlaceholders(longName, [&seen](const std::wstring& name) {
        seen = name.size();
        return std::wstring(L"v");
    });
    EXPECT_EQ(seen, 300000u);
    EXPECT_EQ(longName, L"[v]");
}

TEST(TextUtil, PlaceholdersInTextsFullOfUnclosedBracesEnd) {
    // Every "{" here is unclosed up to the line break, so each failed search must not be repeated from
    // the next "{": the whole expansion stays one pass over the text.
    std::wstring text;
    for (int i = 0; i < 200000; ++i) text += L"{a";
    // The second stretch starts after a line break, so the search has to begin anew there, and the
    // "\r" ends that stretch just before the one valid placeholder.
    text += L"\n{" + std::wstring(200000, L'{') + L"\r{b}{";
    // The last four characters are "{b}{"; all before them, the "\r" included, must come back
    // unchanged, and the final "{" stays because nothing closes it.
    const std::wstring prefix = text.substr(0, text.size() - 4);
    std::vector<std::wstring> names;
    const auto started = std::chrono::steady_clock::now();
    System::expandPlaceholders(text, [&names](const std::wstring& name) {
        names.push_back(name);
        return L"<" + name + L">";
    });
    // Searching to the line break from each brace of the first stretch would take about 200000 *
    // 200000 = 4e10 steps, against roughly 600000 for one pass.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << "the expansion hangs";
    EXPECT_EQ(names, std::vector<std::wstring>{L"b"}) << "the placeholder after the line breaks is still found";
    EXPECT_EQ(text, prefix + L"<b>{");
}

TEST(TextUtil, StartsWithAndTrimSpaces) {
    EXPECT_TRUE(System::startsWith("--@name", "--@"));
    EXPECT_TRUE(System::startsWith("abc", ""));
    EXPECT_FALSE(System::startsWith("ab", "abc"));
    EXPECT_FALSE(System::startsWith("Abc", "abc"));

    struct Case {
        std::wstring text, expected;
    };
    const Case cases[] = {
        {L"  a b  ", L"a b"}, {L"\ta \t", L"\ta \t"}, {L"   ", L""}, {L"", L""}, {L"x", L"x"}, {L" \u3000 ", L"\u3000"},
    };
    for (const auto& c : cases) {
        std::wstring text = c.text;
        System::trimSpaces(text);
        EXPECT_EQ(text, c.expected) << "text [" << System::wideToUtf8(c.text) << "]";
    }
}

TEST(TextUtil, EqualsIgnoringCaseComparesWholeTexts) {
    EXPECT_TRUE(System::equalsIgnoringCase(L"Zeta", L"zETA"));
    EXPECT_TRUE(System::equalsIgnoringCase(L"", L""));
    EXPECT_FALSE(System::equalsIgnoringCase(L"zeta", L"zet")) << "a prefix is not equal";
    EXPECT_FALSE(System::equalsIgnoringCase(L"zet", L"zeta"));
    EXPECT_FALSE(System::equalsIgnoringCase(L"a-b", L"a_b"));
}

TEST(TextUtil, TokenReadersStopAtDelimiterOrControlCharacter) {
    struct Case {
        const char* name;
        const char* text;
        char delimiter;
        std::string token, until;
        std::size_t next;  // offset returned by all three readers
    };
    // The readers step over the delimiter but stop on a control character: the "=" in "  key  =
    // value" is at 7 and gives 8, while the tab in "a b\tc=d" is at 3 and gives 3. A tab that is
    // itself the delimiter is passed. A NUL delimiter is not, as stepping over it would leave the
    // text.
    const Case cases[] = {
        {"spaces around key", "  key  = value", '=', "key", "  key  ", 8},
        {"line break first", "key\nrest=1", '=', "key", "key", 3},
        {"end of text", "  tail  ", '=', "tail", "  tail  ", 8},
        {"tab is a control character", "a b\tc=d", '=', "a b", "a b", 3},
        {"empty token", "=x", '=', "", "", 1},
        {"UTF-8 bytes are text", "\xe3\x83\xad\xe3\x82\xb0=1", '=', "\xe3\x83\xad\xe3\x82\xb0",
         "\xe3\x83\xad\xe3\x82\xb0", 7},
        {"NUL delimiter stays at the end", "ab", '\0', "ab", "ab", 2},
        {"tab delimiter is passed", "ab\tcd", '\t', "ab", "ab", 3},
    };
    for (const auto& c : cases) {
        // The old contents must be replaced, also by the empty token of "=x".
        std::string token = "old";
        std::string until = "old";
        EXPECT_EQ(System::readToken(token, c.text, c.delimiter) - c.text, static_cast<std::ptrdiff_t>(c.next))
            << c.name;
        EXPECT_EQ(token, c.token) << c.name;
        EXPECT_EQ(System::readUntil(until, c.text, c.delimiter) - c.text, static_cast<std::ptrdiff_t>(c.next))
            << c.name;
        EXPECT_EQ(until, c.until) << c.name;
        EXPECT_EQ(System::skipUntil(c.text, c.delimiter) - c.text, static_cast<std::ptrdiff_t>(c.next)) << c.name;
    }
}

TEST(TextUtil, TimeTextsTruncateAndKeepTheSign) {
    struct Case {
        double seconds;
        std::wstring time, centiseconds;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // 3725.678 s is 1 h, 2 min and 5.678 s, cut to "05.67". The sign survives even when the whole
    // seconds are zero, but -0.0 gets none. 69.0 / 30 is stored slightly below 2.3 and still has
    // to give ".30", so the cut needs a tolerance, one too small to lift 59.999.
    const Case cases[] = {
        {3725.678, L"01:02:05", L"01:02:05.67"},
        {-0.5, L"-00:00:00", L"-00:00:00.50"},
        {-1.5, L"-00:00:01", L"-00:00:01.50"},
        {-0.0, L"00:00:00", L"00:00:00.00"},
        {360000, L"100:00:00", L"100:00:00.00"},
        {59.999, L"00:00:59", L"00:00:59.99"},  // hundredths truncated, not rounded
        {86399, L"23:59:59", L"23:59:59.00"},
        // Frame times that double holds just below their exact hundredth.
        {69.0 / 30, L"00:00:02", L"00:00:02.30"},
        {29.0 / 25, L"00:00:01", L"00:00:01.16"},
        {2100.0 * 1001 / 30000, L"00:01:10", L"00:01:10.07"},
        {nan, L"00:00:00", L"00:00:00.00"},
        // Too large for the buffer: cut to 15 characters rather than overflowing.
        {infinity, L"2500000000000:0", L"2500000000000:0"},
        {-1e300, L"-2500000000000:", L"-2500000000000:"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(System::formatTime(c.seconds), c.time) << "seconds " << c.seconds;
        EXPECT_EQ(System::formatTimeCentiseconds(c.seconds), c.centiseconds) << "seconds " << c.seconds;
        // Fifteen characters and the terminator fit here. The filler makes a missing terminator
        // visible, and the second call below writes a text that is often shorter over the first
        // one, so it has to end its text itself.
        wchar_t buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), L'#');
        System::formatTimeCentiseconds(buffer, c.seconds);
        EXPECT_EQ(std::wstring(buffer), c.centiseconds) << "seconds " << c.seconds;
        System::formatTime(buffer, c.seconds);
        EXPECT_EQ(std::wstring(buffer), c.time) << "seconds " << c.seconds;
    }
}

TEST(TextUtil, FormatStringCutsAt1023Characters) {
    // "%s" takes a narrow text here and a std::wstring below, so the argument's type decides the
    // conversion.
    EXPECT_EQ(System::formatString(L"%s=%d", "key", 5), L"key=5");
    const std::wstring long2000(2000, L'w');
    const std::wstring result = System::formatString(L"%s", long2000);
    EXPECT_EQ(result, long2000.substr(0, 1023));
}

TEST(TextUtil, SplitKeepsEmptyPieces) {
    using Pieces = std::vector<std::string>;
    // Three commas give four pieces, the last one empty; an empty text gives one empty piece, not
    // an empty list.
    EXPECT_EQ(System::splitComma("a,,b,"), (Pieces{"a", "", "b", ""}));
    EXPECT_EQ(System::splitComma(""), (Pieces{""}));
    EXPECT_EQ(System::splitComma(",x"), (Pieces{"", "x"}));
    EXPECT_EQ(System::split("30000/1001", '/'), (Pieces{"30000", "1001"}));
    EXPECT_EQ(System::split(std::wstring(L"\u30e1\u30c7\u30a3\u30a2\\Video\\Clip"), L'\\'),
              (std::vector<std::wstring>{L"\u30e1\u30c7\u30a3\u30a2", L"Video", L"Clip"}));
    EXPECT_EQ(System::split(std::wstring(), L'\\'), (std::vector<std::wstring>{L""}));
}

TEST(TextUtil, TrimTrailingZerosOnlyAfterAPoint) {
    struct Case {
        std::string text, expected;
    };
    // Zeros are dropped only behind a point, and a point left bare goes too: "2.000" loses its
    // zeros and then the point. "100.00" stops there, so the zeros of "100" remain.
    const Case cases[] = {
        {"1.500", "1.5"},    {"2.000", "2"},           {"100", "100"}, {"0.0", "0"},
        {"-0.250", "-0.25"}, {"100.00", "100"},        {"10", "10"},   {"", ""},
        {"3.14", "3.14"},    {"1.50e+10", "1.50e+10"},  // exponent form keeps its digits: dropping them changes the
                                                        // number
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        System::trimTrailingZeros(text);
        EXPECT_EQ(text, c.expected) << "text " << c.text;
    }
}

}  // namespace
