/*
 * Checks the colour conversions with tables of cases: floats to bytes and codes, RGB to HSV and
 * back, and hex text to colours. Channels run from 0 to 1 and hue is a fraction of a full turn, so
 * green lies at 1/3. Where two functions do the same work, such as the narrow and wide parsers,
 * the same case goes through both. The parsing tests fill the target with marker values first,
 * which shows whether a call wrote to it or left it alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "system/Color.h"
#include "system/Utf8.h"

namespace {

using System::Color::Bytes;
using System::Color::HSV;
using System::Color::RGBA;

TEST(Color, BytesAndCodesRoundHalvesUpAndClamp) {
    struct Case {
        float r, g, b;
        std::uint32_t code;
    };
    // Used in the last case, where a channel that is not a number must come out as 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1, 0.5f, 0, 0xFF8000},      // 127.5 rounds to 128
        {1.2f, -0.1f, 0, 0xFF0000},  // out of range is clamped
        {0, 0, 0, 0x000000},
        {1, 1, 1, 0xFFFFFF},
        {0.002f, 0.998f, 0.25f, 0x01FE40},  // 0.51, 254.49 and 63.75 round to 1, 254 and 64
        {1e30f, -1e30f, nan, 0xFF0000},
    };
    for (const auto& c : cases) {
        const Bytes bytes = System::Color::toBytes(RGBA{c.r, c.g, c.b, 0.3f});
        // Puts the bytes together as the code does, red highest: 255, 128, 0 gives 0xFF8000. Both
        // ways must therefore round and clamp alike.
        const std::uint32_t fromBytes = bytes.red * 65536u + bytes.green * 256u + bytes.blue;
        EXPECT_EQ(System::Color::toColorCode(c.r, c.g, c.b), c.code) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(fromBytes, c.code) << c.r << "," << c.g << "," << c.b;
    }
    EXPECT_EQ(System::Color::toHexString(Bytes{255, 128, 0}), "ff8000");
    // Small values keep their leading zero, so 1 is written as 01 and the text has six digits.
    EXPECT_EQ(System::Color::toHexString(Bytes{1, 2, 171}), "0102ab");
}

// With red as the maximum, the hue is (green - blue) / (max - min) / 6. Magenta gives -1/6, which
// wraps to 5/6. For the last case the result is about -1.7e-8, and adding 1 in float rounds to
// exactly 1, which must be returned as 0.
TEST(Color, RgbToHsvPicksTheMaximumWithTiesToRed) {
    struct Case {
        const char* name;
        float r, g, b;
        float h, s, v;
    };
    const Case cases[] = {
        {"grey", 0.5f, 0.5f, 0.5f, 0, 0, 0.5f},
        {"black", 0, 0, 0, 0, 0, 0},
        {"red", 1, 0, 0, 0, 1, 1},
        {"yellow (red and green tie)", 1, 1, 0, 1.0f / 6, 1, 1},
        {"green", 0, 1, 0, 1.0f / 3, 1, 1},
        {"cyan (green and blue tie)", 0, 1, 1, 0.5f, 1, 1},
        {"blue", 0, 0, 1, 2.0f / 3, 1, 1},
        {"magenta wraps below 0", 1, 0, 1, 5.0f / 6, 1, 1},
        {"orange", 1, 0.5f, 0, 1.0f / 12, 1, 1},
        {"over range passes through", 2, 0, 0, 0, 1, 2},
        // A turn short by less than a float's step below 1 is the same red, and a hue of 1 is none.
        {"red a hair short of a full turn", 1, 0, 1e-7f, 0, 1, 1},
    };
    for (const auto& c : cases) {
        const HSV hsv = System::Color::rgbToHsv(c.r, c.g, c.b);
        EXPECT_NEAR(hsv.hue, c.h, 1e-6) << c.name;
        // The tolerance above would let a tiny negative hue pass, so the range from 0 up to but
        // not including 1 is checked exactly.
        EXPECT_GE(hsv.hue, 0.0f) << c.name;
        EXPECT_LT(hsv.hue, 1.0f) << c.name;
        EXPECT_NEAR(hsv.saturation, c.s, 1e-6) << c.name;
        EXPECT_NEAR(hsv.value, c.v, 1e-6) << c.name;
    }
}

// The hue times 6 gives the sector and the position in it. Hue 0.1 is 0.6 into the first sector;
// with saturation 0.5 and value 0.8, red is 0.8, blue 0.8 * 0.5 = 0.4 and green 0.8 * (1 - 0.5 *
// 0.4) = 0.64.
TEST(Color, HsvToRgbCoversEverySectorAndWraps) {
    struct Case {
        float h, s, v;
        float r, g, b;
    };
    const Case cases[] = {
        {0, 1, 1, 1, 0, 0},
        {1.0f / 12, 1, 1, 1, 0.5f, 0},
        {0.25f, 1, 1, 0.5f, 1, 0},
        {0.5f, 1, 1, 0, 1, 1},
        {7.0f / 12, 1, 1, 0, 0.5f, 1},
        {0.75f, 1, 1, 0.5f, 0, 1},
        {11.0f / 12, 1, 1, 1, 0, 0.5f},
        {1.0f, 1, 1, 1, 0, 0},       // a full turn is hue 0
        {-0.25f, 1, 1, 0.5f, 0, 1},  // negative hues wrap
        {0.3f, 0, 0.4f, 0.4f, 0.4f, 0.4f},
        {0.1f, 0.5f, 0.8f, 0.8f, 0.64f, 0.4f},
    };
    for (const auto& c : cases) {
        const RGBA rgb = System::Color::hsvToRgb(HSV{c.h, c.s, c.v});
        EXPECT_NEAR(rgb.red, c.r, 1e-5) << "hue " << c.h;
        EXPECT_NEAR(rgb.green, c.g, 1e-5) << "hue " << c.h;
        EXPECT_NEAR(rgb.blue, c.b, 1e-5) << "hue " << c.h;
        // HSV carries no alpha, so the result is opaque.
        EXPECT_EQ(rgb.alpha, 1.0f);
    }
    // Round trip over a grid of colours.
    for (int i = 0; i <= 10; ++i) {
        for (int j = 0; j <= 10; j += 5) {
            // Blue falls as red rises, so the largest channel changes over the grid: blue leads at
            // i = 0, j = 0 and red at i = 10, j = 0.
            const RGBA in{i / 10.0f, j / 10.0f, (10 - i) / 20.0f, 1};
            const RGBA out = System::Color::hsvToRgb(System::Color::rgbToHsv(in));
            EXPECT_NEAR(out.red, in.red, 1e-5) << i << "," << j;
            EXPECT_NEAR(out.green, in.green, 1e-5) << i << "," << j;
            EXPECT_NEAR(out.blue, in.blue, 1e-5) << i << "," << j;
        }
    }
}

// Six digits give an alpha of 1, eight digits set it from the last pair. Blanks around the text
// are dropped and letter case does not matter.
TEST(Color, HexStringsParse) {
    struct Case {
        std::string text;
        float r, g, b, a;
    };
    const Case cases[] = {
        {"ff8000", 1, 128 / 255.0f, 0, 1},
        {" FF800080 ", 1, 128 / 255.0f, 0, 128 / 255.0f},
        {"000000ff", 0, 0, 0, 1},
        {"aBcDeF", 0xab / 255.0f, 0xcd / 255.0f, 0xef / 255.0f, 1},
        {"1g2h3i", 1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 1},  // a pair counts its leading digits
    };
    for (const auto& c : cases) {
        // 9 is no possible result, so a channel the parser failed to set would be noticed.
        RGBA color{9, 9, 9, 9};
        System::Color::fromHexString(color, c.text);
        EXPECT_FLOAT_EQ(color.red, c.r) << c.text;
        EXPECT_FLOAT_EQ(color.green, c.g) << c.text;
        EXPECT_FLOAT_EQ(color.blue, c.b) << c.text;
        EXPECT_FLOAT_EQ(color.alpha, c.a) << c.text;
        RGBA wide;
        // Widening char by char is enough because the texts in the table are plain ASCII.
        System::Color::fromHexStringW(wide, std::wstring(c.text.begin(), c.text.end()));
        EXPECT_FLOAT_EQ(wide.red, c.r) << c.text;
        EXPECT_FLOAT_EQ(wide.alpha, c.a) << c.text;
    }

    Bytes bytes{1, 2, 3};
    EXPECT_TRUE(System::Color::fromHexToBytes(bytes, " 0a0B0c "));
    EXPECT_EQ(System::Color::toHexString(bytes), "0a0b0c");
    EXPECT_TRUE(System::Color::fromHexToBytesW(bytes, L"ff8000"));
    EXPECT_EQ(System::Color::toHexString(bytes), "ff8000");
    // Lengths other than six are no error for the byte form: the colour stays as it was.
    for (const char* text : {"fff", "ff800080", "ff80000"}) {
        // Reads back as 070809 if the refused text changed nothing.
        Bytes kept{7, 8, 9};
        EXPECT_FALSE(System::Color::fromHexToBytes(kept, text)) << text;
        EXPECT_EQ(System::Color::toHexString(kept), "070809") << text;
    }
}

// Too few or too many digits and unreadable pairs fail with different messages. The byte form
// ignores a wrong length but still throws for blank text and for six characters with a bad pair.
TEST(Color, BadHexStringsThrowTheirMessagesAndLeaveTheColour) {
    struct Case {
        std::wstring text;
        const char* message;
        bool bytesFail;  // the byte form fails too (it ignores lengths other than six)
    };
    const Case cases[] = {
        {L"", "RGB argument is invalid.", true},
        {L"    ", "RGB argument is invalid.", true},
        {L"fff", "RGB argument is invalid.", false},
        {L"ff80000", "RGB argument is invalid.", false},
        {L"ff8000800", "RGB argument is invalid.", false},
        {L"\tff8000", "RGB argument is invalid.", false},  // only U+0020 is trimmed
        {L"zz8000", "invalid stoi argument", true},
        {L"ff80 0", "invalid stoi argument", true},  // a pair starting with a blank
        {L"ff80-1", "invalid stoi argument", true},  // no sign
        {L"ff8000g0", "invalid stoi argument", false},
    };
    for (const auto& c : cases) {
        const std::string name = System::wideToUtf8(c.text);
        RGBA color{0.1f, 0.2f, 0.3f, 0.4f};
        try {
            System::Color::fromHexStringW(color, c.text);
            // Reached only when the call did not throw. It does not end the test, so the remaining
            // cases still run.
            ADD_FAILURE() << "no exception for [" << name << "]";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.message) << name;
        }
        try {
            System::Color::fromHexString(color, name);
            ADD_FAILURE() << "no exception for narrow [" << name << "]";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.message) << name;
        }
        // Both parsers have failed on this colour by now. In ff80-1 the first two pairs are
        // readable, yet red is still 0.1: nothing may be stored before the whole text has been
        // parsed.
        EXPECT_EQ(color.red, 0.1f) << name;
        EXPECT_EQ(color.alpha, 0.4f) << name;

        Bytes bytes{7, 8, 9};
        if (c.bytesFail) {
            try {
                System::Color::fromHexToBytesW(bytes, c.text);
                ADD_FAILURE() << "no byte exception for [" << name << "]";
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), c.message) << name;
            }
        } else {
            // A wrong length is reported by the return value, not by an exception.
            EXPECT_NO_THROW(System::Color::fromHexToBytesW(bytes, c.text)) << name;
        }
        // Holds for both branches: neither a thrown error nor an ignored length may change the
        // bytes.
        EXPECT_EQ(System::Color::toHexString(bytes), "070809") << name;
    }
}

}  // namespace
