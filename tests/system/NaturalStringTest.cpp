#include <gtest/gtest.h>

#include <thread>

#include "system/NaturalString.h"

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

TEST(NaturalString, OrdersNamesAsPeopleReadThem) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int expected;
    };
    const Case cases[] = {
        {L"Font 2", L"Font 10", -1},  // digit runs are numbers
        {L"Font 10", L"Font 9", 1},
        {L"Font 007", L"Font 7", 0},          // leading zeros do not count
        {L"Font 2b", L"Font 2a", 1},          // the text after the number still counts
        {L"dejavu sans", L"DejaVu Sans", 0},  // case
        {L"ＡＢＣ", L"abc", 0},               // full-width letters
        {L"Ｆｏｎｔ１０", L"Font9", 1},       // full-width digits are numbers too
        {L"カタカナ", L"かたかな", 0},        // kana type
        {L"ｶﾀｶﾅ", L"かたかな", 0},            // half-width katakana
        {L"e\u0301", L"e", 1},                // a mark parts names equal otherwise
        {L"caf\u00e9", L"cafes", -1},         // but the letters come first
        {L"Font", L"Font Light", -1},         // a prefix first
        {L"", L"", 0},
        {L"", L"a", -1},
        {L"Arial", L"Bahnschrift", -1},
        {L"clip1", L"Clip2", -1},  // the explorer's and list views' order
        {L"Clip2", L"clip10", -1},
        {L"clip_1.mp4", L"clip1mp4", 0},  // symbols, punctuation and blanks do not count
        {L"(a) b", L"ab", 0},
        {L"ガ", L"カ", 1},  // a sound mark is a mark
        {L"ｶﾞ", L"が", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(System::compareNaturalString(c.a, c.b)), c.expected)
            << testing::PrintToString(std::wstring(c.a));
        EXPECT_EQ(sign(System::compareNaturalString(c.b, c.a)), -c.expected)
            << testing::PrintToString(std::wstring(c.b));
    }
}

// The font registry sorts on its loading thread, before any window exists.
TEST(NaturalString, WorksOnAnyThreadWithoutAWindow) {
    int workerResult = 0, workerEqual = 1;
    std::thread worker([&] {
        workerResult = System::compareNaturalString(L"clip 9", L"clip 10");
        workerEqual = System::compareNaturalString(L"ＡＢＣ", L"abc");
    });
    worker.join();
    EXPECT_LT(workerResult, 0);
    EXPECT_EQ(workerEqual, 0);
}

}  // namespace
