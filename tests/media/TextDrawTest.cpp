// Text layout and drawing in fixed fonts: line records and glyph positions from the fonts' own metrics,
// alignment, spacing, overhangs, timing, vertical columns, and the pixels of fill, border, shadow,
// strike-through and colour glyphs in a 2-D bitmap.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "system/Utf8.h"
#include "tests/media/TextFixture.h"

using namespace TextTest;
using Platform::Draw2d::Bitmap;

namespace {

struct Pixel {
    int b, g, r, a;
};
Pixel pixel(const Bitmap& bitmap, float x, float y) {
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    if (ix < 0 || iy < 0 || ix >= static_cast<int>(bitmap.width()) || iy >= static_cast<int>(bitmap.height()))
        return {-1, -1, -1, -1};
    const std::uint8_t* p = bitmap.pixels() + iy * bitmap.stride() + ix * 4;
    return {p[0], p[1], p[2], p[3]};
}
std::string describe(const Pixel& p) {
    return "bgra(" + std::to_string(p.b) + "," + std::to_string(p.g) + "," + std::to_string(p.r) + "," +
           std::to_string(p.a) + ")";
}

TEST(TextDraw, HorizontalLinesFollowTheFontsAdvancesAndSpacing) {
    Options o;
    o.size = 64;
    o.characterSpacing = 3;
    o.lineSpacing = 5;
    const auto draw = measure(L"AV\r\nn\tB", o);
    ASSERT_EQ(laidOut(*draw), L"AVnB");  // carriage return and tab give nothing
    const float lineHeight = lineHeightOf(L"DejaVu Sans", 64), ascent = ascentOf(L"DejaVu Sans", 64);
    const Metrics a = metricsOf(L"DejaVu Sans", U'A', 64), v = metricsOf(L"DejaVu Sans", U'V', 64);
    const Metrics t = metricsOf(L"DejaVu Sans", U'n', 64), b = metricsOf(L"DejaVu Sans", U'B', 64);
    ASSERT_GE(a.leftBearing, 0);
    ASSERT_GE(t.leftBearing, 0);
    const auto& p = draw->placements;
    struct Row {
        float penX, penY, originY;
        std::uint32_t line;
    };
    const Row rows[] = {{0, 0, ascent, 0},
                        {a.advanceX + 3, 0, ascent, 0},
                        {0, lineHeight + 5, lineHeight + 5 + ascent, 1},
                        {t.advanceX + 3, lineHeight + 5, lineHeight + 5 + ascent, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(p[i].penX, rows[i].penX) << i;
        EXPECT_FLOAT_EQ(p[i].penY, rows[i].penY) << i;
        EXPECT_FLOAT_EQ(p[i].originY, rows[i].originY) << i;
        EXPECT_EQ(p[i].line, rows[i].line) << i;
    }
    EXPECT_EQ(p[1].glyphIndex, v.glyph);
    ASSERT_EQ(draw->lines.size(), 2u);
    EXPECT_FLOAT_EQ(draw->lines[0].thickness, lineHeight);
    EXPECT_FLOAT_EQ(draw->lines[0].ascent, ascent);
    EXPECT_FLOAT_EQ(draw->lines[0].length, a.advanceX + 3 + v.advanceX);
    EXPECT_FLOAT_EQ(draw->lines[1].length, t.advanceX + 3 + b.advanceX);
    EXPECT_FLOAT_EQ(draw->width, std::max(draw->lines[0].length, draw->lines[1].length));
    EXPECT_FLOAT_EQ(draw->height, 2 * lineHeight + 5);
    EXPECT_EQ(draw->lineIndex, 2u);
    EXPECT_EQ(draw->characterCount, 4u);
    // No border and no shadow: the room outside the block is the ink's reach plus one pixel of margin.
    EXPECT_FLOAT_EQ(draw->overhangLeft, std::max({0.0f, 1 - a.leftBearing, 1 - t.leftBearing}));
    EXPECT_FLOAT_EQ(draw->overhangRight,
                    std::max({0.0f, 1 - a.rightBearing, 1 - v.rightBearing, 1 - t.rightBearing, 1 - b.rightBearing}));
}

TEST(TextDraw, EmptyTextsAndSizeLimits) {
    for (const wchar_t* text : {L"", L"\r\t\x01", L"<s30><#ff0000>"}) {
        const auto draw = measure(text);
        EXPECT_EQ(draw->characterCount, 0u) << System::wideToUtf8(text);
        EXPECT_EQ(draw->width, 0.0f) << System::wideToUtf8(text);
        // Drawing an empty text draws nothing and is no error.
        std::shared_ptr<Bitmap> bitmap;
        ASSERT_EQ(Bitmap::create(4, 4, Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied, &bitmap),
                  Platform::Draw2d::S_OK);
        EXPECT_NO_THROW(draw->drawToBitmap(bitmap));
    }
    for (const auto& [asked, used] : {std::pair{0.0f, 1.0f}, std::pair{5000.0f, 1000.0f}, std::pair{-3.0f, 1.0f}}) {
        Options o;
        o.size = asked;
        const auto draw = measure(L"a", o);
        EXPECT_FLOAT_EQ(draw->placements.at(0).size, used) << asked;
        EXPECT_FLOAT_EQ(draw->lines.at(0).thickness, lineHeightOf(L"DejaVu Sans", used)) << asked;
    }
}

// A number that is no finite value (a script's movement may give any) is drawn as the nearest sane one: a
// size at its limit with that size's border, a spacing as none. Every character stays in the image, with its
// margin, exactly as the sane text draws it.
TEST(TextDraw, SizesAndSpacingsThatAreNoFiniteNumberDrawAsTheirSaneEquivalent) {
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Options odd, sane;
    };
    const auto with = [](auto change) {
        Options o;
        o.size = 30;
        change(o);
        return o;
    };
    const Case cases[] = {
        {"undefined size with border", with([&](Options& o) { o.size = nan, o.border = 0.15f; }),
         with([](Options& o) { o.size = 1, o.border = 0.15f; })},
        {"infinite size without border", with([&](Options& o) { o.size = inf; }),
         with([](Options& o) { o.size = 1000; })},
        {"infinite size with border", with([&](Options& o) { o.size = inf, o.border = 0.075f; }),
         with([](Options& o) { o.size = 1000, o.border = 0.075f; })},
        {"minus infinite size with border", with([&](Options& o) { o.size = -inf, o.border = 0.15f; }),
         with([](Options& o) { o.size = 1, o.border = 0.15f; })},
        {"undefined character spacing", with([&](Options& o) { o.characterSpacing = nan; }), with([](Options&) {})},
        {"infinite character spacing", with([&](Options& o) { o.characterSpacing = inf; }), with([](Options&) {})},
        {"undefined vertical spacing", with([&](Options& o) { o.characterSpacing = nan, o.vertical = true; }),
         with([](Options& o) { o.vertical = true; })},
        {"undefined line spacing", with([&](Options& o) { o.lineSpacing = nan; }), with([](Options&) {})},
        {"minus infinite line spacing", with([&](Options& o) { o.lineSpacing = -inf; }), with([](Options&) {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size tag without a size returns to the object's size, which is the limited one here too.
        const wchar_t* text = c.odd.size == 30 ? L"ab\ncd" : L"a<s>b";
        const auto odd = measure(text, c.odd), sane = measure(text, c.sane);
        EXPECT_EQ(laidOut(*odd), laidOut(*sane));
        EXPECT_FLOAT_EQ(odd->width, sane->width);
        EXPECT_FLOAT_EQ(odd->height, sane->height);
        EXPECT_FLOAT_EQ(odd->overhangLeft, sane->overhangLeft);
        EXPECT_FLOAT_EQ(odd->overhangTop, sane->overhangTop);
        EXPECT_FLOAT_EQ(odd->overhangRight, sane->overhangRight);
        EXPECT_FLOAT_EQ(odd->overhangBottom, sane->overhangBottom);
        EXPECT_FLOAT_EQ(odd->borderWidth, sane->borderWidth);
        if (!std::isfinite(odd->width + odd->height + odd->overhangLeft + odd->overhangTop + odd->overhangRight +
                           odd->overhangBottom))
            continue;
        const auto oddImage = bitmapFor(*odd), saneImage = bitmapFor(*sane);
        odd->drawToBitmap(oddImage);
        sane->drawToBitmap(saneImage);
        ASSERT_EQ(oddImage->width(), saneImage->width());
        ASSERT_EQ(oddImage->height(), saneImage->height());
        std::size_t differing = 0, inked = 0;
        for (std::uint32_t y = 0; y < saneImage->height(); ++y)
            for (std::uint32_t x = 0; x < saneImage->width(); ++x) {
                const Pixel a = pixel(*oddImage, x, y), b = pixel(*saneImage, x, y);
                differing += a.b != b.b || a.g != b.g || a.r != b.r || a.a != b.a;
                inked += b.a > 0;
            }
        EXPECT_GT(inked, 0u);
        EXPECT_EQ(differing, 0u);
    }
}

TEST(TextDraw, LinesAreAlignedInsideTheBlock) {
    Options o;
    o.size = 50;
    o.align = 0.5f;
    auto draw = measure(L"WWWW\nWW", o);
    auto bitmap = bitmapFor(*draw);
    draw->drawToBitmap(bitmap);
    const float w = metricsOf(L"DejaVu Sans", U'W', 50).advanceX;
    ASSERT_EQ(draw->placements.size(), 6u);
    EXPECT_FLOAT_EQ(draw->width, 4 * w);
    EXPECT_FLOAT_EQ(draw->placements[0].penX, 0);
    // Half as long: a quarter of the block's width further right.
    EXPECT_FLOAT_EQ(draw->placements[4].penX, draw->width * 0.25f);
    o.align = 1;
    draw = measure(L"WWWW\nWW", o);
    draw->drawToBitmap(bitmapFor(*draw));
    EXPECT_FLOAT_EQ(draw->placements[4].penX, 2 * w);
    // Columns are aligned along y in the same way.
    o.align = 0.5f;
    o.vertical = true;
    draw = measure(L"WWWW\nWW", o);
    draw->drawToBitmap(bitmapFor(*draw));
    const Metrics v = metricsOf(L"DejaVu Sans", U'W', 50, true);
    ASSERT_GE(v.topBearing, 0.0f);
    ASSERT_EQ(draw->placements.size(), 6u);
    EXPECT_FLOAT_EQ(draw->height, 4 * v.advanceY);
    EXPECT_FLOAT_EQ(draw->placements[0].penY, 0);
    EXPECT_FLOAT_EQ(draw->placements[4].penY, draw->height * 0.25f);
    EXPECT_LT(draw->placements[4].penX, draw->placements[0].penX);
}

TEST(TextDraw, NegativeLeftBearingShiftsTheLineAndWidensTheOverhang) {
    // The first glyph of DejaVu Sans with ink left of its pen.
    wchar_t found = 0;
    Metrics m{};
    for (const wchar_t c : std::wstring(L"jJyfT/ÿ")) {
        m = metricsOf(L"DejaVu Sans", static_cast<char32_t>(c), 80);
        if (m.leftBearing < 0) {
            found = c;
            break;
        }
    }
    ASSERT_NE(found, 0) << "no glyph with a negative left bearing";
    const std::wstring text = std::wstring(1, found) + L"a\na";
    Options o;
    o.size = 80;
    const auto draw = measure(text.c_str(), o);
    EXPECT_FLOAT_EQ(draw->placements[0].penX, -m.leftBearing);
    EXPECT_FLOAT_EQ(draw->lines[0].offset, -m.leftBearing);
    EXPECT_FLOAT_EQ(draw->lines[1].offset, 0);
    EXPECT_FLOAT_EQ(draw->placements[1].penX, -m.leftBearing + m.advanceX);
}

// A negative character spacing that takes the pen back past the line's start moves it by the spacing alone:
// glyphs whose ink starts after their pen shift nothing, and the drawing pass puts every character where
// the measuring pass measured it.
TEST(TextDraw, NegativeSpacingPastTheLineStartKeepsTheMeasuredPlaces) {
    for (const bool vertical : {false, true}) {
        Options o;
        o.characterSpacing = -60;
        o.vertical = vertical;
        const wchar_t* text = L"abcd";
        auto draw = measure(text, o);
        const auto measured = draw->placements;
        draw->drawToBitmap(bitmapFor(*draw));
        ASSERT_EQ(measured.size(), 4u);
        ASSERT_EQ(draw->placements.size(), 4u);
        float along = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const Metrics m = metricsOf(o.font, static_cast<char32_t>(text[i]), o.size, vertical);
            ASSERT_GE(vertical ? m.topBearing : m.leftBearing, 0.0f) << i;
            const float measuredAlong = vertical ? measured[i].penY : measured[i].penX;
            const float drawnAlong = vertical ? draw->placements[i].penY : draw->placements[i].penX;
            EXPECT_NEAR(measuredAlong, along, 1e-3) << vertical << " " << i;
            EXPECT_NEAR(drawnAlong, along, 1e-3) << vertical << " " << i;
            along += (vertical ? m.advanceY : m.advanceX) + o.characterSpacing;
        }
        EXPECT_FLOAT_EQ(draw->lines.at(0).offset, 0.0f) << vertical;
    }
}

TEST(TextDraw, CharactersAppearAtTheirTimesAndDrawingStopsAfterTheVisibleLines) {
    Options o;
    o.speed = 10;
    o.timeLimit = 0.25;
    auto draw = measure(L"abcd\nefgh\nijkl", o);
    EXPECT_EQ(draw->characterCount, 12u);  // measuring lays out everything
    auto bitmap = bitmapFor(*draw);
    draw->drawToBitmap(bitmap);
    // Drawn: times 0, 0.1 and 0.2; the pass stops after the first line, whose end is past the time.
    ASSERT_EQ(draw->placements.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(draw->placements[i].time, 0.1 * i, 1e-12);
        EXPECT_EQ(draw->placements[i].drawn, i < 3) << i;
    }
    o.speed = 0;
    draw = measure(L"abcd\nefgh", o);
    draw->drawToBitmap(bitmapFor(*draw));
    for (const auto& p : draw->placements) {
        EXPECT_EQ(p.time, 0.0);
        EXPECT_TRUE(p.drawn);
    }
}

TEST(TextDraw, VerticalColumnsGoRightToLeftWithVerticalVariants) {
    Options o;
    o.font = L"IPAexGothic";
    o.size = 48;
    o.vertical = true;
    o.lineSpacing = 4;
    auto draw = measure(L"あ、\nい", o);
    const Metrics a = metricsOf(L"IPAexGothic", U'あ', 48, true);
    const Metrics comma = metricsOf(L"IPAexGothic", U'、', 48, true);
    const Metrics flatComma = metricsOf(L"IPAexGothic", U'、', 48, false);
    ASSERT_NE(comma.glyph, flatComma.glyph) << "the font has no vertical comma";
    EXPECT_FLOAT_EQ(draw->width, 48 + 4 + 48);
    ASSERT_EQ(draw->lines.size(), 2u);
    EXPECT_FLOAT_EQ(draw->lines[0].thickness, 48);  // a vertical face's line height is its size
    EXPECT_FLOAT_EQ(draw->lines[0].ascent, 24);
    auto bitmap = bitmapFor(*draw);
    draw->drawToBitmap(bitmap);
    const auto& p = draw->placements;
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[1].glyphIndex, comma.glyph);
    // First column at the right edge, the next one to its left; characters go down the column.
    EXPECT_FLOAT_EQ(p[0].penX, draw->width);
    EXPECT_FLOAT_EQ(p[2].penX, draw->width - 48 - 4);
    EXPECT_FLOAT_EQ(p[0].penY, std::max(0.0f, -a.topBearing));
    EXPECT_FLOAT_EQ(p[1].penY, p[0].penY + a.advanceY);
    // Centred in the column, the baseline at the glyph's vertical origin.
    EXPECT_FLOAT_EQ(p[0].originX, draw->width - a.advanceX * 0.5f - 24);
    EXPECT_FLOAT_EQ(p[0].originY, p[0].penY + a.verticalOrigin);
    EXPECT_FLOAT_EQ(draw->lines[0].length, p[1].penY + comma.advanceY);
    // Ink of the first column lands in its place: right of the block's middle.
    int inkRight = 0, inkLeft = 0;
    for (std::uint32_t y = 0; y < bitmap->height(); ++y)
        for (std::uint32_t x = 0; x < bitmap->width(); ++x)
            if (pixel(*bitmap, x, y).a > 128) (x > draw->overhangLeft + draw->width / 2 ? inkRight : inkLeft)++;
    EXPECT_GT(inkRight, 100);
    EXPECT_GT(inkLeft, 50);
}

TEST(TextDraw, FillBorderShadowAndStrikeThroughPixels) {
    // A full block glyph: its ink is the whole em box, so inside and outside are known.
    Options o;
    o.size = 60;
    o.border = 0.2f;  // stroke 12 wide: 6 pixels of border outside the ink
    o.text = {1, 1, 1, 1};
    o.decoration = {1, 0, 0, 1};
    auto draw = measure(L"█", o);
    auto bitmap = bitmapFor(*draw);
    draw->drawToBitmap(bitmap);
    const Metrics m = metricsOf(L"DejaVu Sans", U'█', 60);
    const auto& p = draw->placements.at(0);
    const float inkLeft = draw->overhangLeft + p.originX + m.leftBearing;
    const float midY = draw->overhangTop + p.originY - 10;
    const Pixel inside = pixel(*bitmap, inkLeft + 8, midY), border = pixel(*bitmap, inkLeft - 3, midY),
                outside = pixel(*bitmap, inkLeft - 7, midY);
    EXPECT_TRUE(inside.r > 250 && inside.g > 250 && inside.b > 250) << describe(inside);
    EXPECT_TRUE(border.r > 250 && border.g < 5 && border.b < 5 && border.a > 250) << describe(border);
    EXPECT_EQ(outside.a, 0) << describe(outside);
    EXPECT_GE(draw->overhangLeft, 7.0f);  // the border's half and the margin

    // A shadow: offset by 5 % of the size down and right, in the decoration colour at the shadow factor.
    o.border = 0;
    o.shadow = 0.5f;
    o.decoration = {0, 0, 1, 1};
    draw = measure(L"█", o);
    bitmap = bitmapFor(*draw);
    draw->drawToBitmap(bitmap);
    const auto& q = draw->placements.at(0);
    const float right = draw->overhangLeft + q.originX + m.leftBearing + (m.advanceX - m.leftBearing) - 1;
    const float bottomY = draw->overhangTop + q.originY - 5;
    const Pixel shadow = pixel(*bitmap, right + 3, bottomY + 1);
    EXPECT_GE(draw->overhangRight, 3.0f);
    EXPECT_TRUE(shadow.b > 120 && shadow.b < 135 && shadow.a > 120 && shadow.a < 135 && shadow.r < 5)
        << describe(shadow);

    // Strike-through: one line across the gap between two glyphs, in the text colour.
    o.shadow = 0;
    o.text = {0, 1, 0, 1};
    draw = measure(L"<s60,,S>I  I", o);
    bitmap = bitmapFor(*draw);
    draw->drawToBitmap(bitmap);
    const auto& face = draw->currentFace();
    ASSERT_GT(face.strikeoutThickness, 0.0f);
    const auto& first = draw->placements.at(1);  // the first space
    const float lineY = draw->overhangTop + first.originY - face.strikeoutPosition + face.strikeoutThickness * 0.5f;
    const Pixel strike = pixel(*bitmap, draw->overhangLeft + first.originX + first.advanceX, lineY);
    const Pixel above =
        pixel(*bitmap, draw->overhangLeft + first.originX + first.advanceX, lineY - face.strikeoutThickness * 2);
    EXPECT_TRUE(strike.g > 200 && strike.r < 5) << describe(strike);
    EXPECT_EQ(above.a, 0) << describe(above);
}

// Text in 16-bit code units: a high surrogate followed by a low one is one character of its code point; a
// surrogate without its partner is laid out as it stands.
TEST(TextDraw, SurrogatePairsAreOneCharacterAndLoneSurrogatesStayAsTheyAre) {
    const wchar_t pair[] = {0xD83E, 0xDD8A, L'a', 0};
    const wchar_t lone[] = {0xD800, L'a', 0xDC00, 0xD83E, 0};
    const wchar_t reversed[] = {0xDD8A, 0xD83E, 0};
    const struct {
        const wchar_t* text;
        std::u32string laidOut;
    } cases[] = {
        {pair, U"\U0001F98Aa"},
        {lone,
         U"\xD800"
         U"a\xDC00\xD83E"},
        {reversed, U"\xDD8A\xD83E"},
    };
    for (const auto& c : cases) {
        const auto draw = measure(c.text);
        std::u32string got;
        for (const auto& p : draw->placements) got += static_cast<char32_t>(p.codePoint);
        EXPECT_EQ(got, c.laidOut) << c.laidOut.size();
        EXPECT_EQ(draw->characterCount, c.laidOut.size());
    }
}

// Adjacent strike-through pieces of one colour and size are one line: drawn in a half-transparent colour
// with round caps, pieces drawn one by one would overlap at every glyph's edge and show darker there.
TEST(TextDraw, AdjacentStrikeThroughPiecesOfOneStyleAreDrawnAsOneLine) {
    fonts();
    const Media::TextDraw::Color half{0, 1, 0, 0.5f}, black{0, 0, 0, 1};
    Media::TextDraw draw(L"<s60,,S>I    I", L"DejaVu Sans", 60, 0, 0, true, false, false, false, 0, 0, 0, 1000, 0, half,
                         black);
    draw.drawLines(nullptr);
    const auto bitmap = bitmapFor(draw);
    draw.drawToBitmap(bitmap);
    const auto& face = draw.currentFace();
    ASSERT_GT(face.strikeoutThickness, 0.0f);
    const auto& p = draw.placements;
    ASSERT_EQ(p.size(), 6u);
    const float y = draw.overhangTop + p[1].originY - face.strikeoutPosition + face.strikeoutThickness * 0.5f;
    // Over the spaces (no ink of their own) and across the edges between them: one even line.
    const int from = static_cast<int>(draw.overhangLeft + p[1].originX) + 1;
    const int to = static_cast<int>(draw.overhangLeft + p[4].originX + p[4].advanceX) - 1;
    ASSERT_GT(to - from, 40);
    std::string uneven;
    for (int x = from; x <= to; ++x) {
        const Pixel px = pixel(*bitmap, static_cast<float>(x), y);
        if (std::abs(px.a - 128) > 2 || std::abs(px.g - 128) > 2) uneven += std::to_string(x) + describe(px) + " ";
    }
    EXPECT_EQ(uneven, "");
}

TEST(TextDraw, MissingCharactersKeepTheMissingGlyphAndColourGlyphsKeepTheirColours) {
    Options o;
    o.size = 64;
    o.border = 0.1f;
    o.text = {1, 1, 1, 1};
    o.decoration = {0, 0, 0, 1};
    // DejaVu Sans has no fox: it stays the font's missing glyph, no other font is looked for.
    const auto missing = measure(L"🦊", o);
    ASSERT_EQ(missing->placements.size(), 1u);
    EXPECT_EQ(missing->placements[0].glyphIndex, 0);
    const Metrics notdef = metricsOf(L"DejaVu Sans", U'🦊', 64);
    EXPECT_FLOAT_EQ(missing->placements[0].advanceX, notdef.advanceX);
    // The colour emoji font has the fox as colour bitmaps.
    o.font = L"Noto Color Emoji";
    auto draw = measure(L"🦊", o);
    ASSERT_EQ(draw->placements.size(), 1u);
    EXPECT_NE(draw->placements[0].glyphIndex, 0);
    EXPECT_GT(draw->placements[0].advanceX, 30.0f);
    auto bitmap = bitmapFor(*draw);
    draw->drawToBitmap(bitmap);
    // The fox's orange: neither the white text nor the black border.
    int coloured = 0;
    for (std::uint32_t y = 0; y < bitmap->height(); ++y)
        for (std::uint32_t x = 0; x < bitmap->width(); ++x) {
            const Pixel px = pixel(*bitmap, x, y);
            if (px.a > 200 && px.r > 180 && px.g > 60 && px.g < 220 && px.b < 90) ++coloured;
        }
    EXPECT_GT(coloured, 200);

    // Its own colours only: no shadow in the decoration colour and no strike-through in the text colour.
    o.border = 0;
    o.shadow = 1;
    o.text = {0, 1, 0, 1};
    o.decoration = {0, 0, 1, 1};
    draw = measure(L"<s64,,S>\U0001F98A", o);
    ASSERT_GT(draw->currentFace().strikeoutThickness, 0.0f);
    bitmap = bitmapFor(*draw);
    draw->drawToBitmap(bitmap);
    int decorated = 0;
    coloured = 0;
    for (std::uint32_t y = 0; y < bitmap->height(); ++y)
        for (std::uint32_t x = 0; x < bitmap->width(); ++x) {
            const Pixel px = pixel(*bitmap, x, y);
            if (px.a > 100 && px.r < 30 && (px.g < 30) != (px.b < 30)) ++decorated;
            if (px.a > 200 && px.r > 180 && px.g > 60 && px.g < 220 && px.b < 90) ++coloured;
        }
    EXPECT_GT(coloured, 200);
    EXPECT_EQ(decorated, 0);
}

TEST(TextDraw, PerCharacterModeHandsOutEachCellOfTheAtlas) {
    Options o;
    o.size = 40;
    auto draw = measure(L"ab\nc", o);
    ASSERT_GT(draw->atlasWidth, 0.0f);
    ASSERT_GT(draw->atlasHeight, 0.0f);
    std::shared_ptr<Bitmap> atlas;
    ASSERT_EQ(Bitmap::create(static_cast<std::uint32_t>(std::ceil(draw->atlasWidth)),
                             static_cast<std::uint32_t>(std::ceil(draw->atlasHeight)),
                             Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied, &atlas),
              Platform::Draw2d::S_OK);
    draw->perCharacter = true;
    draw->drawToBitmap(atlas);
    ASSERT_EQ(draw->characters.size(), 3u);
    EXPECT_EQ(draw->characters[0].cellX, 0);
    EXPECT_EQ(draw->characters[1].cellX, draw->characters[0].cellWidth);
    EXPECT_EQ(draw->characters[2].cellY, draw->characters[0].cellHeight);
    std::vector<std::int32_t> handed;
    draw->drawCharacterBitmaps(*atlas,
                               [&](std::shared_ptr<Bitmap> cell, std::int32_t index, float, float x, float y, float) {
                                   handed.push_back(index);
                                   int ink = 0;
                                   for (std::uint32_t yy = 0; yy < cell->height(); ++yy)
                                       for (std::uint32_t xx = 0; xx < cell->width(); ++xx)
                                           ink += pixel(*cell, xx, yy).a > 128;
                                   EXPECT_GT(ink, 20) << index;
                                   // The cell's centre lies on the character's place in the block.
                                   const auto& p = draw->placements.at(index);
                                   EXPECT_GT(x, draw->overhangLeft + p.penX - 1);
                                   EXPECT_LT(x, draw->overhangLeft + p.penX + p.advanceX + 1);
                                   EXPECT_GT(y, draw->overhangTop + p.penY);
                               });
    EXPECT_EQ(handed, (std::vector<std::int32_t>{0, 1, 2}));
    // A cell outside a smaller atlas is not handed out.
    std::shared_ptr<Bitmap> small;
    ASSERT_EQ(Bitmap::create(static_cast<std::uint32_t>(draw->characters[0].cellWidth) + 1,
                             static_cast<std::uint32_t>(std::ceil(draw->atlasHeight)),
                             Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied, &small),
              Platform::Draw2d::S_OK);
    handed.clear();
    draw->drawCharacterBitmaps(*small, [&](std::shared_ptr<Bitmap>, std::int32_t index, float, float, float, float) {
        handed.push_back(index);
    });
    EXPECT_EQ(handed, (std::vector<std::int32_t>{0, 2}));
}

}  // namespace

namespace {

// Where a drawn text's ink lies: its box, its centre across the top and the bottom quarter of its rows, and
// the widest run of ink in one row (the stroke width of a single stem).
struct Ink {
    int left = 0, top = 0, right = 0, bottom = 0;
    float topX = 0, bottomX = 0;
    int widestRun = 0;
    bool touchesEdge = false;
    float slant() const { return topX - bottomX; }
};

Ink drawnInk(const wchar_t* text, const wchar_t* family, bool bold, bool italic, float size = 80) {
    fonts();
    Media::TextDraw draw(text, family, size, 0, 0, false, bold, italic, false, 0, 0, 0, 1000, 0, {1, 1, 1, 1},
                         {0, 0, 0, 1});
    draw.drawLines(nullptr);
    const auto bitmap = bitmapFor(draw);
    draw.drawToBitmap(bitmap);
    const int w = static_cast<int>(bitmap->width()), h = static_cast<int>(bitmap->height());
    Ink ink{w, h, 0, 0};
    std::vector<float> rowCentre(h, -1);
    for (int y = 0; y < h; ++y) {
        double sum = 0;
        int count = 0, run = 0;
        for (int x = 0; x < w; ++x) {
            if (pixel(*bitmap, x, y).a < 128) {
                run = 0;
                continue;
            }
            sum += x, ++count, ++run;
            ink.widestRun = std::max(ink.widestRun, run);
            ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x + 1);
            ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y + 1);
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) ink.touchesEdge = true;
        }
        if (count) rowCentre[y] = static_cast<float>(sum / count);
    }
    const int quarter = std::max(1, (ink.bottom - ink.top) / 4);
    auto mean = [&](int from, int to) {
        double sum = 0;
        int n = 0;
        for (int y = from; y < to; ++y)
            if (rowCentre[y] >= 0) sum += rowCentre[y], ++n;
        return n ? static_cast<float>(sum / n) : 0.0f;
    };
    ink.topX = mean(ink.top, ink.top + quarter);
    ink.bottomX = mean(ink.bottom - quarter, ink.bottom);
    return ink;
}

}  // namespace

// Noto Sans CJK JP has no italic face and IPAex Gothic no bold one: the style is drawn from the upright face,
// slanted or emboldened, and measured as drawn (nothing of the ink is cut off). DejaVu Sans has its own
// oblique and bold faces, which are drawn as they are.
TEST(TextDraw, ItalicAndBoldAreSimulatedForFamiliesWithoutSuchFaces) {
    const Ink upright = drawnInk(L"l", L"Noto Sans CJK JP", false, false);
    const Ink italic = drawnInk(L"l", L"Noto Sans CJK JP", false, true);
    ASSERT_GT(upright.bottom - upright.top, 40);
    const float height = static_cast<float>(italic.bottom - italic.top);
    EXPECT_NEAR(upright.slant(), 0.0f, 1.5f);
    // The top quarter's centre is about 3/4 of the height right of the bottom quarter's, at the slant.
    EXPECT_NEAR(italic.slant(), 0.75f * height * Platform::Text::kObliqueShear, 3.0f);
    EXPECT_FALSE(italic.touchesEdge);
    // The same face slanted by a size tag's style field.
    const Ink tagged = drawnInk(L"<s80,,I>l", L"Noto Sans CJK JP", false, false);
    EXPECT_NEAR(tagged.slant(), italic.slant(), 0.5f);

    const Ink regular = drawnInk(L"l", L"IPAexGothic", false, false);
    const Ink bold = drawnInk(L"l", L"IPAexGothic", true, false);
    EXPECT_GE(bold.widestRun, regular.widestRun + 2) << regular.widestRun << " " << bold.widestRun;
    EXPECT_NEAR(bold.slant(), regular.slant(), 1.5f);
    EXPECT_FALSE(bold.touchesEdge);
    // Both at once: wider and slanted.
    const Ink both = drawnInk(L"l", L"IPAexGothic", true, true);
    EXPECT_GT(both.slant(), 0.5f * height * Platform::Text::kObliqueShear);
    EXPECT_FALSE(both.touchesEdge);

    // Families with the real faces: no simulation, the font's own oblique and bold.
    struct Case {
        const wchar_t* family;
        bool bold, italic;
    };
    for (const Case c : {Case{L"DejaVu Sans", false, true}, Case{L"DejaVu Sans", true, false},
                         Case{L"Noto Sans CJK JP", true, false}}) {
        SCOPED_TRACE(System::wideToUtf8(c.family) + (c.bold ? " bold" : " italic"));
        fonts();
        Media::TextDraw draw(L"l", c.family, 40, 0, 0, false, c.bold, c.italic, false, 0, 0, 0, 1000, 0, {1, 1, 1, 1},
                             {0, 0, 0, 1});
        draw.drawLines(nullptr);
        const Resource::FontFace& face = draw.currentFace();
        ASSERT_TRUE(face.font && face.face);
        EXPECT_EQ(face.face->simulations(), Platform::Text::kSimulateNone);
        if (c.italic) {
            EXPECT_NE(face.font->style(), Platform::Text::FontStyle::Normal);
        }
        if (c.bold) {
            EXPECT_GE(face.font->weight(), 600);
        }
    }
    const Ink dejaVuOblique = drawnInk(L"l", L"DejaVu Sans", false, true);
    EXPECT_GT(dejaVuOblique.slant(), 5.0f);
}
