// Text formats and layouts of the windows in fixed fonts (DejaVu Sans, IPAex Gothic, Noto Color Emoji).

#include <gtest/gtest.h>

#include <cmath>

#include "platform/text/TextLayout.h"

using namespace Platform::Text;

namespace {

std::shared_ptr<const TextFormat> format(const wchar_t* family, float size) {
    std::shared_ptr<const TextFormat> out;
    EXPECT_EQ(TextFormat::create(family, size, &out), S_OK);
    return out;
}

std::shared_ptr<TextLayout> layout(const std::shared_ptr<const TextFormat>& f, std::wstring_view text, float width) {
    std::shared_ptr<TextLayout> out;
    EXPECT_EQ(TextLayout::create(f, text, width, 1000, &out), S_OK);
    return out;
}

float advanceOf(const TextFormat& f, char32_t c) {
    std::uint16_t glyph = 0;
    f.face()->glyphIndices(&c, 1, &glyph);
    GlyphMetrics m;
    EXPECT_EQ(f.face()->designGlyphMetrics(&glyph, 1, &m), S_OK);
    return m.advanceWidth * f.fontSize() / f.face()->metrics().designUnitsPerEm;
}

TEST(TextLayout, FormatsMeasureLinesFromTheFontsMetrics) {
    const auto f = format(L"DejaVu Sans", 20);
    const FontMetrics& m = f->face()->metrics();
    EXPECT_FLOAT_EQ(f->lineHeight(), (m.ascent + m.descent + m.lineGap) * 20.0f / m.designUnitsPerEm);
    EXPECT_FLOAT_EQ(f->ascent(), m.ascent * 20.0f / m.designUnitsPerEm);

    const auto one = layout(f, L"Hello ", 1000);
    EXPECT_EQ(one->metrics().lineCount, 1u);
    const float hello = advanceOf(*f, U'H') + advanceOf(*f, U'e') + 2 * advanceOf(*f, U'l') + advanceOf(*f, U'o');
    EXPECT_FLOAT_EQ(one->metrics().width, hello);
    EXPECT_FLOAT_EQ(one->metrics().widthIncludingTrailingWhitespace, hello + advanceOf(*f, U' '));
    EXPECT_FLOAT_EQ(one->glyphs().at(1).x, advanceOf(*f, U'H'));
    EXPECT_FLOAT_EQ(one->glyphs().at(1).y, f->ascent());

    // Line breaks: LF, CR and CR LF; a trailing break adds an empty line; the empty text has one line.
    struct Case {
        const wchar_t* text;
        std::uint32_t lines;
    };
    for (const Case& c : {Case{L"a\nb", 2}, Case{L"a\r\nb", 2}, Case{L"a\rb\n", 3}, Case{L"", 1}}) {
        const auto l = layout(f, c.text, 1000);
        EXPECT_EQ(l->metrics().lineCount, c.lines);
        EXPECT_FLOAT_EQ(l->metrics().height, c.lines * f->lineHeight());
    }
    EXPECT_FLOAT_EQ(layout(f, L"a\r\nb", 1000)->glyphs().at(1).y, f->lineHeight() + f->ascent());

    std::shared_ptr<const TextFormat> bad;
    EXPECT_EQ(TextFormat::create(L"DejaVu Sans", 0, &bad), E_INVALIDARG);
    EXPECT_EQ(TextFormat::create(L"DejaVu Sans", NAN, &bad), E_INVALIDARG);
}

TEST(TextLayout, MissingFamiliesAndCharactersUseTheFallbacks) {
    const auto unknown = format(L"No Such Family", 16);
    EXPECT_EQ(unknown->familyName(), L"No Such Family");
    EXPECT_TRUE(unknown->font().hasCharacter(U'あ'));

    const auto f = format(L"DejaVu Sans", 16);
    const auto l = layout(f, L"aあ🦊", 1000);
    ASSERT_EQ(l->glyphs().size(), 3u);
    EXPECT_EQ(l->glyphs()[0].face, f->face());
    for (int i : {1, 2}) {
        EXPECT_NE(l->glyphs()[i].face, f->face()) << i;
        EXPECT_NE(l->glyphs()[i].glyph, 0) << i;
        EXPECT_GT(l->glyphs()[i].advance, 8.0f) << i;
    }
    EXPECT_TRUE(l->glyphs()[2].face->hasColorGlyphs());
}

TEST(TextLayout, CharacterTrimmingEndsLongLinesWithTheEllipsis) {
    const auto f = format(L"DejaVu Sans", 20);
    const float a = advanceOf(*f, U'a');
    const float ellipsis = advanceOf(*f, U'\u2026');
    const auto l = layout(f, L"aaaaaaaaaa\naa", 4 * a + ellipsis + 0.5f);
    EXPECT_FALSE(l->trimmed());  // off by default
    EXPECT_EQ(l->glyphs().size(), 12u);
    l->setTrimming(true);
    EXPECT_TRUE(l->trimmed());
    // Four characters and the sign on the first line; the short line is left as it is.
    ASSERT_EQ(l->glyphs().size(), 4u + 1u + 2u);
    EXPECT_TRUE(l->glyphs()[4].trimmingSign);
    EXPECT_EQ(l->glyphs()[4].textPosition, 4u);
    EXPECT_FLOAT_EQ(l->glyphs()[4].x, 4 * a);
    EXPECT_FLOAT_EQ(l->metrics().width, 4 * a + ellipsis);
    EXPECT_FALSE(l->glyphs()[5].trimmingSign);
    // A wider box keeps everything; a negative width counts as 0 and leaves only the sign.
    ASSERT_EQ(l->setMaxWidth(1000), S_OK);
    EXPECT_FALSE(l->trimmed());
    EXPECT_EQ(l->glyphs().size(), 12u);
    ASSERT_EQ(l->setMaxWidth(-5), S_OK);
    EXPECT_EQ(l->metrics().layoutWidth, 0.0f);
    ASSERT_EQ(l->glyphs().size(), 2u);
    EXPECT_TRUE(l->glyphs()[0].trimmingSign);
    EXPECT_TRUE(l->glyphs()[1].trimmingSign);
    EXPECT_EQ(l->setMaxWidth(NAN), E_INVALIDARG);
}

}  // namespace

namespace {

TEST(TextLayout, HitTestsFindPositionsAndBoxesLineByLine) {
    const auto f = format(L"DejaVu Sans", 20);
    const float a = advanceOf(*f, U'a'), lh = f->lineHeight();
    const auto l = layout(f, L"ab\r\n\ncd", 1000);  // lines "ab", "", "cd"
    struct Point {
        float x, y;
        std::uint32_t position;
        bool trailing;
    };
    const Point points[] = {
        {0.2f * a, 0.5f * lh, 0, false},                   // leading half of a
        {0.7f * a, 0.5f * lh, 0, true},                    // trailing half of a
        {5 * a, 0.5f * lh, 1, true},                       // past the end of a line: its last character, trailing
        {-3, 0.5f * lh, 0, false},                         // before the line
        {10, 1.5f * lh, 4, false},                         // the empty line: its break
        {0.2f * a, 9 * lh, 5, false},                      // below the last line counts as it
        {0.2f * a, -5, 0, false},                          // above the first as the first
        {0.9f * advanceOf(*f, U'c'), 2.5f * lh, 5, true},  // trailing half of c
    };
    for (const Point& p : points) {
        bool trailing = !p.trailing, inside = false;
        const HitTestMetrics m = l->hitTestPoint(p.x, p.y, &trailing, &inside);
        EXPECT_EQ(m.textPosition, p.position) << p.x << "," << p.y;
        EXPECT_EQ(trailing, p.trailing) << p.x << "," << p.y;
    }
    // Positions: the leading edge, the line's top, a width of 0 at a line's end.
    const HitTestMetrics b = l->hitTestTextPosition(1, false, nullptr, nullptr);
    EXPECT_FLOAT_EQ(b.left, a);
    EXPECT_FLOAT_EQ(b.top, 0);
    EXPECT_GT(b.width, 0);
    const HitTestMetrics end = l->hitTestTextPosition(2, false, nullptr, nullptr);
    EXPECT_FLOAT_EQ(end.left, a + advanceOf(*f, U'b'));
    EXPECT_FLOAT_EQ(end.width, 0);
    EXPECT_FLOAT_EQ(l->hitTestTextPosition(7, false, nullptr, nullptr).top, 2 * lh);
    // A range over the line breaks: one box per line with characters in it, moved by the origin.
    const auto boxes = l->hitTestTextRange(1, 5, 10, 20);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_FLOAT_EQ(boxes[0].left, 10 + a);
    EXPECT_FLOAT_EQ(boxes[0].top, 20);
    EXPECT_FLOAT_EQ(boxes[1].left, 10);
    EXPECT_FLOAT_EQ(boxes[1].top, 20 + 2 * lh);
    EXPECT_EQ(boxes[1].length, 1u);
}

}  // namespace
