// Colour glyphs kept as SVG documents in the font: a glyph with a document is drawn from it in its own
// colours (plain and gzip-compressed documents), a glyph without one in the same font as an outline.
// The font is the small fixture of SvgGlyphFont.h.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/media/SvgGlyphFont.h"
#include "tests/media/TextFixture.h"

using namespace TextTest;
using Platform::Draw2d::Bitmap;

namespace {

const SvgGlyphFont::Installed kInstalled;

struct Pixel {
    int b, g, r, a;
};
Pixel pixel(const Bitmap& bitmap, int x, int y) {
    const std::uint8_t* p = bitmap.pixels() + y * bitmap.stride() + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The pixels of the cell of one character: how many are red, blue and white.
struct Count {
    int red = 0, blue = 0, white = 0;
};
Count countIn(const Bitmap& bitmap, float x0, float x1) {
    Count c;
    for (int y = 0; y < static_cast<int>(bitmap.height()); ++y)
        for (int x = static_cast<int>(std::ceil(x0)); x < static_cast<int>(x1) && x < static_cast<int>(bitmap.width());
             ++x) {
            const Pixel p = pixel(bitmap, x, y);
            if (p.a < 250) continue;
            if (p.r > 240 && p.g < 15 && p.b < 15) ++c.red;
            if (p.b > 240 && p.g < 15 && p.r < 15) ++c.blue;
            if (p.r > 240 && p.g > 240 && p.b > 240) ++c.white;
        }
    return c;
}

TEST(TextDrawSvgGlyph, GlyphsWithDocumentsAreDrawnFromThemInTheirOwnColours) {
    ASSERT_TRUE(kInstalled.ok);
    Options o;
    o.font = SvgGlyphFont::kFamily;
    o.size = 50;
    o.border = 0.1f;  // a border would be black: colour glyphs have none
    o.text = {1, 1, 1, 1};
    auto draw = measure(L"ABC", o);
    ASSERT_EQ(draw->placements.size(), 3u);
    ASSERT_EQ(draw->placements[0].glyphIndex, 1) << "the fixture font is not the one in use";
    auto bitmap = std::shared_ptr<Bitmap>();
    ASSERT_EQ(
        Bitmap::create(static_cast<std::uint32_t>(std::ceil(draw->overhangLeft + draw->width + draw->overhangRight)),
                       static_cast<std::uint32_t>(std::ceil(draw->overhangTop + draw->height + draw->overhangBottom)),
                       Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied, &bitmap),
        Platform::Draw2d::S_OK);
    draw->drawToBitmap(bitmap);
    // Each square is 40 × 40 pixels at size 50: 1600 pixels, less the anti-aliased edge.
    const float left = draw->overhangLeft;
    const Count a = countIn(*bitmap, left, left + 50), b = countIn(*bitmap, left + 50, left + 100),
                c = countIn(*bitmap, left + 100, left + 150);
    EXPECT_GT(a.red, 1400);
    EXPECT_EQ(a.white + a.blue, 0);
    EXPECT_GT(b.blue, 1400) << "the compressed document";
    EXPECT_EQ(b.white + b.red, 0);
    EXPECT_GT(c.white, 1200) << "a glyph without a document is an outline in the text colour";
    EXPECT_EQ(c.red + c.blue, 0);
    // The document's square stands on the baseline like the outline's.
    const int baseline = static_cast<int>(draw->overhangTop + draw->placements[0].originY);
    EXPECT_EQ(pixel(*bitmap, static_cast<int>(left + 25), baseline - 3).r, 255);
    EXPECT_EQ(pixel(*bitmap, static_cast<int>(left + 25), baseline + 3).a, 0);
}

}  // namespace
