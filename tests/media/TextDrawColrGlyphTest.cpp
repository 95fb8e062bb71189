// Colour glyphs made of coloured layers: each layer is drawn in its palette colour, a layer that asks for
// the text's colour in the text colour, and the glyph gets no border; a glyph without layers in the same
// font is an outline with its border. The font is the small fixture of ColrGlyphFont.h.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/media/ColrGlyphFont.h"
#include "tests/media/TextFixture.h"

using namespace TextTest;
using Platform::Draw2d::Bitmap;

namespace {

const ColrGlyphFont::Installed kInstalled;

// The opaque pixels in the columns x0 to x1 that are red, green and black.
struct Count {
    int red = 0, green = 0, black = 0;
};
Count countIn(const Bitmap& bitmap, float x0, float x1) {
    Count c;
    for (int y = 0; y < static_cast<int>(bitmap.height()); ++y)
        for (int x = static_cast<int>(std::ceil(x0)); x < static_cast<int>(x1) && x < static_cast<int>(bitmap.width());
             ++x) {
            const std::uint8_t* p = bitmap.pixels() + y * bitmap.stride() + x * 4;
            if (p[3] < 250) continue;
            if (p[2] > 240 && p[1] < 15 && p[0] < 15) ++c.red;
            if (p[1] > 240 && p[2] < 15 && p[0] < 15) ++c.green;
            if (p[0] < 15 && p[1] < 15 && p[2] < 15) ++c.black;
        }
    return c;
}

TEST(TextDrawColrGlyph, LayersAreDrawnInTheirOwnColoursAndTheTextColourWithoutBorder) {
    ASSERT_TRUE(kInstalled.ok);
    Options o;
    o.font = ColrGlyphFont::kFamily;
    o.size = 50;
    o.border = 0.1f;  // a black border of 5 pixels, 2.5 of them outside the ink
    o.text = {0, 1, 0, 1};
    o.decoration = {0, 0, 0, 1};
    auto draw = measure(L"AB", o);
    ASSERT_EQ(draw->placements.size(), 2u);
    ASSERT_EQ(draw->placements[0].glyphIndex, 1) << "the fixture font is not the one in use";
    const auto bitmap = bitmapFor(*draw);
    draw->drawToBitmap(bitmap);
    // At size 50 each layer is 20 × 40 pixels, 5 pixels right of the pen.
    const float a = draw->overhangLeft + draw->placements[0].originX, b = a + 50;
    const Count left = countIn(*bitmap, a, a + 25), right = countIn(*bitmap, a + 25, b - 1);
    EXPECT_GT(left.red, 700) << "the palette layer";
    EXPECT_EQ(left.green + left.black, 0);
    EXPECT_GT(right.green, 700) << "the layer in the text colour";
    EXPECT_EQ(right.red + right.black, 0);
    const Count plain = countIn(*bitmap, b - 1, b + 50);
    EXPECT_GT(plain.green, 1200) << "a glyph without layers is an outline in the text colour";
    EXPECT_GT(plain.black, 300) << "with its border";
    EXPECT_EQ(plain.red, 0);
}

}  // namespace
