// Decimal text to numbers with the std::stoi and std::stod rules and the program's error texts, whatever
// the standard library's own texts are.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <stdexcept>
#include <string>

#include "system/NumberText.h"

namespace {

// A row either expects a value or an error. With a null error the result must equal value exactly;
// otherwise value is a filler 0 that check() does not read, and outOfRange picks the exception
// type.
struct Case {
    const char* text;
    double value;       // when error is null
    const char* error;  // the message, or null
    bool outOfRange;    // std::out_of_range rather than std::invalid_argument
};

template <typename Convert>
void check(const Case& c, Convert convert) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    if (!c.error) {
        // Comparing as double loses nothing for toInt, since a double holds each 32-bit int
        // exactly.
        EXPECT_EQ(static_cast<double>(convert(c.text)), c.value);
        return;
    }
    try {
        convert(c.text);
        // Reached when an expected error did not come; without it such a row would pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_TRUE(c.outOfRange);
        EXPECT_STREQ(e.what(), c.error);
    } catch (const std::invalid_argument& e) {
        EXPECT_FALSE(c.outOfRange);
        EXPECT_STREQ(e.what(), c.error);
    }
}

// Leading blanks are skipped and reading stops at the first character that cannot continue the
// number, so "1.9" gives 1. The two limits of int are accepted, and one past the upper limit is
// out of range.
TEST(NumberText, IntegersAsStoiReadsThem) {
    const Case cases[] = {
        {"42", 42, nullptr, false},
        {"  -17xyz", -17, nullptr, false},
        {"+5", 5, nullptr, false},
        {"2147483647", 2147483647.0, nullptr, false},
        {"-2147483648", -2147483648.0, nullptr, false},
        {"1.9", 1, nullptr, false},
        {"", 0, "invalid stoi argument", false},
        {"abc", 0, "invalid stoi argument", false},
        {"+-1", 0, "invalid stoi argument", false},
        {"- 1", 0, "invalid stoi argument", false},
        {"2147483648", 0, "stoi argument out of range", true},
        {"-99999999999999999999999", 0, "stoi argument out of range", true},
    };
    for (const Case& c : cases) check(c, System::toInt);
}

TEST(NumberText, DoublesAsStodReadsThemInAnyLocale) {
    // A decimal comma locale must not change how files read (the window layer sets the user's locale).
    const char* const previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the next setlocale call may overwrite the text the returned pointer
    // refers to.
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const Case cases[] = {
        {"1.5", 1.5, nullptr, false},
        {" -0.25,3", -0.25, nullptr, false},
        {".5", 0.5, nullptr, false},
        {"1e3x", 1000, nullptr, false},
        {"0x10", 16, nullptr, false},
        {"", 0, "invalid stod argument", false},
        {"x1", 0, "invalid stod argument", false},
        {"+-1", 0, "invalid stod argument", false},
        {".", 0, "invalid stod argument", false},
        {"1e999", 0, "stod argument out of range", true},
        {"-1e999", 0, "stod argument out of range", true},
    };
    for (const Case& c : cases) check(c, System::toDouble);
    // The word "inf" is a valid value, unlike "1e999", whose overflow is an error.
    EXPECT_TRUE(std::isinf(System::toDouble("inf")));
    // The locale belongs to the whole process, so later tests would otherwise run with the changed
    // one.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(NumberText, NumbersAreShownWithoutTrailingZeros) {
    struct Shown {
        double value;
        const wchar_t* text;
    };
    // Values are rounded to six decimals before zeros are dropped: 29.97002997 becomes 29.970030
    // and is shown as 29.97003.
    const Shown cases[] = {
        {2.5, L"2.5"},     {3.0, L"3"},        {-0.125, L"-0.125"},
        {1e6, L"1000000"}, {0.0, L"0"},        {29.97002997, L"29.97003"},
        {44.1, L"44.1"},   {-0.0000001, L"0"},  // below the six decimals: no "-0"
        {-0.0, L"0"},
    };
    for (const Shown& c : cases) EXPECT_EQ(System::formatNumber(c.value), c.text) << c.value;
}

}  // namespace
