// The inline control tags: a table of tag texts with the layout they give, malformed tags included (those
// are laid out as plain text).

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <regex>
#include <string>
#include <vector>

#include "media/TextTags.h"
#include "media/resource/FontFace.h"
#include "system/Utf8.h"
#include "tests/media/TextFixture.h"

using namespace TextTest;

namespace {

TEST(TextTags, TagsAreAppliedAndMalformedTagsAreText) {
    struct Case {
        std::wstring text;
        std::wstring laid;          // the characters laid out
        std::vector<float> sizes;   // of each laid-out character; empty: all at the base size 20
        std::vector<double> times;  // of each laid-out character; empty: not checked
        std::int32_t firstVisible = 0;
    };
    const std::wstring huge = L"<s" + std::wstring(45, L'9') + L">a";
    const std::wstring longWait = L"<w1" + std::wstring(400, L'0') + L">a";
    const std::wstring tiny = L"<s0." + std::wstring(45, L'0') + L"1>a";  // below any float but 0
    const Case cases[] = {
        // Size: absolute, relative, scaled, limited to 1 to 1000, and back to the object's size.
        {L"<s40>a<s+10>b<s*0.5>c<s-100>d<s>e", L"abcde", {40, 50, 25, 1, 20}, {}, 0},
        {L"<s5000>a<s0>b", L"ab", {1000, 1}, {}, 0},
        {L"<s,,>a", L"a", {20}, {}, 0},
        {L"<s1.5.7>a", L"a", {1.5f}, {}, 0},  // a second point ends the number
        // Speed, wait and clear, at 10 characters a second.
        {L"ab<w1>c", L"abc", {}, {0, 0.1, 1.2}, 0},
        {L"<r0>abc", L"abc", {}, {0, 0, 0}, 0},
        {L"ab<r2>cd<r>e", L"abcde", {}, {0, 0.1, 0.2, 0.7, 1.2}, 0},
        {L"abcde<w*0.5>f", L"abcdef", {}, {0, 0.1, 0.2, 0.3, 0.4, 3.0}, 0},
        {L"ab<c>cd", L"abcd", {}, {0, 0.1, 0.2, 0.3}, 2},
        {L"ab<c*2>cd", L"abcd", {}, {0, 0.1, 4.2, 4.3}, 2},
        {L"ab<c2000>cd", L"abcd", {}, {0, 0.1, 2000.2, 2000.3}, 0},  // not cleared yet at the object's time
        // Colour and font tags give no glyph.
        {L"<#ff0000>a<#>b<#,0000ff>c<#nosuchcolour>d", L"abcd", {}, {}, 0},
        {L"<@DejaVu Serif>a<@>b", L"ab", {}, {}, 0},
        // Malformed: each is laid out as text.
        {L"<p10>a", L"<p10>a", {}, {}, 0},
        {L"<p1,2,3,4>", L"<p1,2,3,4>", {}, {}, 0},
        {L"<x>a", L"<x>a", {}, {}, 0},
        {L"a<", L"a<", {}, {}, 0},
        {L"<", L"<", {}, {}, 0},
        {L"<s.>a", L"<s.>a", {}, {}, 0},  // no number
        {L"<sabc>", L"<sabc>", {}, {}, 0},
        {L"<s1,,X>", L"<s1,,X>", {}, {}, 0},        // styles are B, I and S only
        {L"<s10,,,-1>", L"<s10,,,-1>", {}, {}, 0},  // no signed border
        {L"<s1e5>", L"<s1e5>", {}, {}, 0},
        {huge, huge, {}, {}, 0},  // beyond a float
        {L"<w>a", L"<w>a", {}, {}, 0},
        {L"<w*>a", L"<w*>a", {}, {}, 0},
        {longWait, longWait, {}, {}, 0},  // beyond a double
        {tiny, tiny, {}, {}, 0},
        {L"<s0.000>a", L"a", {1}, {}, 0},
        {L"<c*>a", L"<c*>a", {}, {}, 0},
        {L"<r-1>a", L"<r-1>a", {}, {}, 0},
        {L"<#ff0000", L"<#ff0000", {}, {}, 0},
        {L"<@DejaVu Serif", L"<@DejaVu Serif", {}, {}, 0},
        {L"< s10>", L"< s10>", {}, {}, 0},
        {L"<S10>", L"<S10>", {}, {}, 0},  // tags are lower case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.text));
        Options o;
        o.size = 20;
        o.speed = 10;
        o.timeLimit = 1000;
        const auto draw = measure(c.text.c_str(), o);
        ASSERT_EQ(laidOut(*draw), c.laid);
        for (std::size_t i = 0; i < draw->placements.size(); ++i) {
            const float size = c.sizes.empty() ? 20.0f : c.sizes.at(i);
            EXPECT_FLOAT_EQ(draw->placements[i].size, size) << i;
            if (!c.times.empty()) {
                EXPECT_NEAR(draw->placements[i].time, c.times.at(i), 1e-9) << i;
            }
        }
        EXPECT_EQ(draw->firstVisible, c.firstVisible);
    }
}

TEST(TextTags, SizeTagFamilyStylesAndBorder) {
    Options o;
    o.size = 20;
    o.border = 0.1f;  // the object's border width is 2
    const auto draw =
        measure(L"<@DejaVu Serif>a<s30>b<s30,DejaVu Sans Mono>c<s>d<@>e<s,,BS>f<s30,,,100>g<s40,,I,3>h", o);
    ASSERT_EQ(laidOut(*draw), L"abcdefgh");
    const auto& p = draw->placements;
    // The font tag's family stays for later size tags; a size tag's own family is for that tag only.
    EXPECT_EQ(englishFamily(p[0].font), L"DejaVu Serif");
    EXPECT_EQ(englishFamily(p[1].font), L"DejaVu Serif");
    EXPECT_EQ(englishFamily(p[2].font), L"DejaVu Sans Mono");
    EXPECT_EQ(englishFamily(p[3].font), L"DejaVu Serif");
    EXPECT_EQ(englishFamily(p[4].font), L"DejaVu Sans");
    // Styles are not remembered: bold and strike for f only.
    EXPECT_EQ(p[5].font->weight(), Platform::Text::kWeightBold);
    EXPECT_EQ(p[6].font->weight(), Platform::Text::kWeightRegular);
    EXPECT_NE(p[7].font->style(), Platform::Text::FontStyle::Normal);
    // The border: the object's (not scaled by the size), a given one at most the size.
    for (int i : {0, 1, 3, 4, 5}) EXPECT_FLOAT_EQ(p[i].borderWidth, 2.0f) << i;
    EXPECT_FLOAT_EQ(p[6].size, 30.0f);
    EXPECT_FLOAT_EQ(p[6].borderWidth, 30.0f);
    EXPECT_FLOAT_EQ(p[7].borderWidth, 3.0f);
    EXPECT_EQ(draw->currentFace().strikeoutThickness, 0.0f);
    const auto strike = measure(L"<s,,S>a", o);
    EXPECT_GT(strike->currentFace().strikeoutThickness, 0.0f);
}

TEST(TextTags, PositionTagMovesThePenAndClearRestartsAtTheTop) {
    const float a = metricsOf(L"DejaVu Sans", U'a', 40).advanceX;
    const float c = metricsOf(L"DejaVu Sans", U'c', 40).advanceX;
    const auto moved = measure(L"a<p+10,-5>b<p3,4,7>c<p+1,+1,-2>d");
    ASSERT_EQ(laidOut(*moved), L"abcd");
    const auto& p = moved->placements;
    EXPECT_FLOAT_EQ(p[1].penX, a + 10);
    EXPECT_FLOAT_EQ(p[1].penY, -5);
    EXPECT_FLOAT_EQ(p[2].penX, 3);
    EXPECT_FLOAT_EQ(p[2].penY, 4);
    EXPECT_FLOAT_EQ(p[3].penX, 3 + c + 1);
    EXPECT_FLOAT_EQ(p[3].penY, 5);
    EXPECT_FLOAT_EQ(moved->penZ, 5);

    // A clear ends the line and starts again at the top; a line feed right after it adds no line.
    const auto cleared = measure(L"ab\ncd<c>\nef");
    ASSERT_EQ(laidOut(*cleared), L"abcdef");
    EXPECT_EQ(cleared->lineIndex, 3u);
    EXPECT_EQ(cleared->firstVisible, 4);
    EXPECT_FLOAT_EQ(cleared->placements[4].penY, 0);
    EXPECT_FLOAT_EQ(cleared->placements[4].penX, cleared->placements[0].penX);

    // In vertical writing the first line stands at the right edge of the block; a clear returns there in
    // the drawing pass as well as in the measuring pass.
    Options vertical;
    vertical.vertical = true;
    const auto column = measure(L"ab\ncd<c>ef", vertical);
    ASSERT_EQ(laidOut(*column), L"abcdef");
    EXPECT_FLOAT_EQ(column->placements[4].penX, column->placements[0].penX);
    EXPECT_FLOAT_EQ(column->placements[4].penY, column->placements[0].penY);
    const std::shared_ptr<Platform::Draw2d::Bitmap> bitmap = bitmapFor(*column);
    ASSERT_TRUE(bitmap);
    column->drawToBitmap(bitmap);
    ASSERT_EQ(column->placements.size(), 6u);
    EXPECT_FLOAT_EQ(column->placements[0].penX, column->width);
    EXPECT_FLOAT_EQ(column->placements[4].penX, column->placements[0].penX);
    EXPECT_LT(column->placements[2].penX, column->placements[0].penX);
}

TEST(TextTags, LargerSizeOnALineGivesItsThicknessAndOneBaseline) {
    Options o;
    o.size = 20;
    auto draw = measure(L"a<s*2>b", o);
    ASSERT_EQ(draw->lines.size(), 1u);
    EXPECT_FLOAT_EQ(draw->lines[0].thickness, lineHeightOf(L"DejaVu Sans", 40));
    EXPECT_FLOAT_EQ(draw->lines[0].ascent, ascentOf(L"DejaVu Sans", 40));
    // The drawing pass starts each line with its measured record: both glyphs share the larger baseline.
    const std::shared_ptr<Platform::Draw2d::Bitmap> bitmap = bitmapFor(*draw);
    ASSERT_TRUE(bitmap);
    draw->drawToBitmap(bitmap);
    ASSERT_EQ(draw->placements.size(), 2u);
    EXPECT_FLOAT_EQ(draw->placements[0].originY, ascentOf(L"DejaVu Sans", 40));
    EXPECT_FLOAT_EQ(draw->placements[1].originY, ascentOf(L"DejaVu Sans", 40));
}

TEST(TextTags, ColourTagsChangeTheTextColourInTheDrawingPass) {
    Media::TextDraw::setPresetColorLookup([](const std::wstring& name, Media::TextDraw::Color* color) {
        if (name != L"緑") return false;
        *color = {0, 1, 0, 1};
        return true;
    });
    Options o;
    o.text = {1, 1, 1, 1};
    auto draw = measure(L"<#ff0000>a<#>b<#緑>c<#,0000FF>d<#nosuch>e", o);
    std::shared_ptr<Platform::Draw2d::Bitmap> bitmap;
    ASSERT_EQ(Platform::Draw2d::Bitmap::create(400, 100, Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied, &bitmap),
              Platform::Draw2d::S_OK);
    draw->drawToBitmap(bitmap);
    Media::TextDraw::setPresetColorLookup(nullptr);
    ASSERT_EQ(draw->placements.size(), 5u);
    const Media::TextDraw::Color expected[] = {{1, 0, 0, 1}, {1, 1, 1, 1}, {0, 1, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(draw->placements[i].color, expected[i]) << i;
    EXPECT_EQ(draw->decorationColor, (Media::TextDraw::Color{0, 0, 0, 1}));
}

// The tag forms, as these regular expressions define them: the scanner must
// accept exactly what they accept, with the same fields. Each row is checked against the scanner and
// against those expressions, so the table also records what they did.
namespace Oracle {

const std::wregex* patternFor(wchar_t letter) {
    constexpr auto kSyntax = std::regex_constants::ECMAScript;
    static const std::wregex color(L"^#([^,>]*)?(?:,([^,>]*))?>", kSyntax);
    static const std::wregex font(L"^@([^>]*)?>", kSyntax);
    static const std::wregex size(L"^s([*+-]?[0-9.]+)?(?:,([^,>]*))?(?:,([BIS]*))?(?:,([0-9.]+))?>", kSyntax);
    static const std::wregex position(L"^p([+-]?[0-9.]+)?(?:,([+-]?[0-9.]+))?(?:,([+-]?[0-9.]+))?>", kSyntax);
    static const std::wregex speed(L"^r([0-9.]+)?>", kSyntax);
    static const std::wregex wait(L"^w([*]?[0-9.]+)>", kSyntax);
    static const std::wregex clear(L"^c([*]?[0-9.]+)?>", kSyntax);
    switch (letter) {
        case L'#':
            return &color;
        case L'@':
            return &font;
        case L's':
            return &size;
        case L'p':
            return &position;
        case L'r':
            return &speed;
        case L'w':
            return &wait;
        case L'c':
            return &clear;
        default:
            return nullptr;
    }
}

// The match as text: "" for no tag, else the tag's length and each field, "-" for one not matched.
std::wstring describe(bool matched, std::size_t length, const std::vector<std::pair<bool, std::wstring>>& fields) {
    if (!matched) return L"";
    std::wstring out = std::to_wstring(length);
    for (const auto& [present, text] : fields) out += present ? L"|'" + text + L"'" : L"|-";
    return out;
}

std::wstring expected(const wchar_t* at, const wchar_t* end) {
    const std::wregex* pattern = patternFor(*at);
    std::wcmatch m;
    if (!pattern || !std::regex_search(at, end, m, *pattern, std::regex_constants::match_continuous)) return L"";
    std::vector<std::pair<bool, std::wstring>> fields;
    for (std::size_t i = 1; i < 5; ++i)
        fields.emplace_back(i < m.size() && m[i].matched, i < m.size() ? m[i].str() : std::wstring());
    return describe(true, static_cast<std::size_t>(m.length(0)), fields);
}

}  // namespace Oracle

std::wstring scanned(Media::TagScanner& scanner, const wchar_t* at) {
    Media::TagMatch m;
    const bool matched = scanner.scan(at, m);
    std::vector<std::pair<bool, std::wstring>> fields;
    for (std::size_t i = 1; i < 5; ++i) fields.emplace_back(m[i].matched(), m[i].str());
    return Oracle::describe(matched, m.length(), fields);
}

TEST(TextTags, ScannerAcceptsTheFormsOfThePatterns) {
    struct Row {
        const wchar_t* text;  // what follows "<"
        const wchar_t* match;
    };
    const Row rows[] = {
        {L"#>", L"2|''|-|-|-"},
        {L"#ff0000>x", L"8|'ff0000'|-|-|-"},
        {L"#,0000ff>", L"9|''|'0000ff'|-|-"},
        {L"#a,>", L"4|'a'|''|-|-"},
        {L"#a,b,c>", L""},
        {L"#red", L""},
        {L"#<s10>", L"6|'<s10'|-|-|-"},
        {L"@>", L"2|''|-|-|-"},
        {L"@DejaVu Serif>a", L"14|'DejaVu Serif'|-|-|-"},
        {L"@a,b<c>", L"7|'a,b<c'|-|-|-"},
        {L"@abc", L""},
        {L"s>", L"2|-|-|-|-"},
        {L"s40>", L"4|'40'|-|-|-"},
        {L"s+10>", L"5|'+10'|-|-|-"},
        {L"s*0.5>", L"6|'*0.5'|-|-|-"},
        {L"s-100>", L"6|'-100'|-|-|-"},
        {L"s.>", L"3|'.'|-|-|-"},
        {L"s1.5.7>", L"7|'1.5.7'|-|-|-"},
        {L"s,,>", L"4|-|''|''|-"},
        {L"s,,BS>", L"6|-|''|'BS'|-"},
        {L"s30,,,100>", L"10|'30'|''|''|'100'"},
        {L"s,,5>", L"5|-|''|-|'5'"},
        {L"s,B>", L"4|-|'B'|-|-"},
        {L"s,B,5>", L"6|-|'B'|-|'5'"},
        {L"s40,a<b,I,2>", L"12|'40'|'a<b'|'I'|'2'"},
        {L"s,,,,>", L""},
        {L"s1,,X>", L""},
        {L"s10,,,-1>", L""},
        {L"s1e5>", L""},
        {L"s*>", L""},
        {L"s+>", L""},
        {L"p10>", L"4|'10'|-|-|-"},
        {L"p+10,-5>", L"8|'+10'|'-5'|-|-"},
        {L"p3,4,7>", L"7|'3'|'4'|'7'|-"},
        {L"p,5>", L"4|-|'5'|-|-"},
        {L"p>", L"2|-|-|-|-"},
        {L"p1,2,3,4>", L""},
        {L"p1,>", L""},
        {L"p*1>", L""},
        {L"r>", L"2|-|-|-|-"},
        {L"r2.5>", L"5|'2.5'|-|-|-"},
        {L"r-1>", L""},
        {L"w1>", L"3|'1'|-|-|-"},
        {L"w*0.5>", L"6|'*0.5'|-|-|-"},
        {L"w>", L""},
        {L"w*>", L""},
        {L"c>", L"2|-|-|-|-"},
        {L"c*2>\n", L"4|'*2'|-|-|-"},
        {L"c*>", L""},
        {L"c+1>", L""},
        {L"x>", L""},
        {L"S10>", L""},
        {L" s10>", L""},
        {L"", L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(System::wideToUtf8(row.text));
        const wchar_t* end = row.text + std::wcslen(row.text);
        EXPECT_EQ(Oracle::expected(row.text, end), row.match);
        Media::TagScanner scanner;
        EXPECT_EQ(scanned(scanner, row.text), row.match);
    }
}

// Every text of up to five characters from an alphabet that exercises each field, after each tag letter:
// alone (the text ends after it), and all of them in one text scanned at every "<" in order, as the
// layout does, so that what the scanner remembers between tags is checked too.
TEST(TextTags, ScannerAgreesWithThePatternsOnEveryShortText) {
    const std::wstring alphabet = L",>1.-*B<";
    for (const wchar_t letter : std::wstring(L"#@sprwc")) {
        std::vector<std::wstring> texts{std::wstring(1, letter)};
        for (std::size_t begin = 0; begin < texts.size(); ++begin) {
            if (texts[begin].size() > 5) break;
            for (const wchar_t c : alphabet) texts.push_back(texts[begin] + c);
        }
        std::wstring all;
        for (const std::wstring& text : texts) {
            Media::TagScanner scanner;
            ASSERT_EQ(scanned(scanner, text.c_str()), Oracle::expected(text.c_str(), text.c_str() + text.size()))
                << System::wideToUtf8(text);
            all += L"<" + text;
        }
        Media::TagScanner scanner;
        const wchar_t* end = all.c_str() + all.size();
        for (const wchar_t* p = all.c_str(); *p != 0; ++p) {
            if (*p != L'<') continue;
            ASSERT_EQ(scanned(scanner, p + 1), Oracle::expected(p + 1, end)) << (p - all.c_str());
        }
    }
}

}  // namespace

namespace {

// Ink pixels of the bitmap whose colour is mostly the given channel (0 blue, 1 green, 2 red).
int inkOf(const Platform::Draw2d::Bitmap& bitmap, int channel) {
    int count = 0;
    for (std::uint32_t y = 0; y < bitmap.height(); ++y) {
        const std::uint8_t* row = bitmap.pixels() + y * bitmap.stride();
        for (std::uint32_t x = 0; x < bitmap.width(); ++x) {
            const std::uint8_t* p = row + 4 * x;
            if (p[3] > 200 && p[channel] > 200 && p[(channel + 1) % 3] < 60 && p[(channel + 2) % 3] < 60) ++count;
        }
    }
    return count;
}

// Thousands of size and font tags, also in families that are not installed, look each face up once for
// the whole layout, and every tag, odd or not, is drawn as the tags say.
TEST(TextTags, ManyTagsReuseTheirFacesAndDrawAsTheySay) {
    std::wstring text;
    for (int i = 0; i < 1000; ++i) {
        text += L"<s" + std::to_wstring(10 + i % 30) + L">a<s" + std::to_wstring(12 + i % 7) +
                L",No Such Family>b<@Unknown Family>c<s,,B>d<@DejaVu Serif>e<@>";
        if (i % 40 == 39) text += L"\n";
    }
    const std::uint64_t before = Resource::FontFace::lookups();
    Options o;
    o.size = 20;
    auto draw = measure(text.c_str(), o);
    const std::shared_ptr<Platform::Draw2d::Bitmap> bitmap = bitmapFor(*draw);
    ASSERT_TRUE(bitmap);
    draw->drawToBitmap(bitmap);
    // The object's face, and one each for the size tag's family, the font tag's family, that family in
    // bold, and the serif family.
    EXPECT_EQ(Resource::FontFace::lookups() - before, 5u);
    ASSERT_EQ(draw->placements.size(), 5000u);
    const auto& p = draw->placements;
    for (std::size_t i : {0u, 2500u, 4995u}) {
        EXPECT_FLOAT_EQ(p[i].size, static_cast<float>(10 + (i / 5) % 30)) << i;
        EXPECT_FLOAT_EQ(p[i + 1].size, static_cast<float>(12 + (i / 5) % 7)) << i;
        EXPECT_EQ(englishFamily(p[i].font), L"DejaVu Sans") << i;
        EXPECT_EQ(p[i + 3].font->weight(), Platform::Text::kWeightBold) << i;
        // The size tag without a family keeps the font tag's, here one that is not installed.
        EXPECT_EQ(p[i + 3].font, &fonts().getFont(L"Unknown Family", true, false)) << i;
        EXPECT_EQ(englishFamily(p[i + 4].font), L"DejaVu Serif") << i;
        // A family that is not installed is drawn in the default font, at the tag's size.
        EXPECT_EQ(p[i + 1].font, &fonts().getFont(L"No Such Family", false, false)) << i;
        EXPECT_EQ(p[i + 2].font, &fonts().getFont(L"Unknown Family", false, false)) << i;
        EXPECT_FLOAT_EQ(p[i + 2].size, p[i + 1].size) << i;
    }
    int white = 0;
    for (std::uint32_t y = 0; y < bitmap->height(); ++y)
        for (std::uint32_t x = 0; x < bitmap->width(); ++x)
            white += bitmap->pixels()[y * bitmap->stride() + 4 * x + 3] > 200 ? 1 : 0;
    EXPECT_GT(white, 5000);
}

// Colour tags read back from the drawn pixels, with odd tags among them: a tag inside a colour is part of
// the colour's text (no colour, so the object's own), and an unclosed tag is drawn as text.
TEST(TextTags, ColourTagsAndOddTagsInTheDrawnPixels) {
    Options o;
    o.size = 30;
    auto draw = measure(L"<#ff0000>a<s1e9>a<#00ff00<s10>b<#0000ff>c<snan><#00ff00", o);
    ASSERT_EQ(laidOut(*draw), L"a<s1e9>abc<snan><#00ff00");
    const std::shared_ptr<Platform::Draw2d::Bitmap> bitmap = bitmapFor(*draw);
    ASSERT_TRUE(bitmap);
    draw->drawToBitmap(bitmap);
    EXPECT_GT(inkOf(*bitmap, 2), 20);  // red
    EXPECT_GT(inkOf(*bitmap, 0), 20);  // blue
    EXPECT_EQ(inkOf(*bitmap, 1), 0);   // no green: neither tag naming it was a colour
    EXPECT_FLOAT_EQ(draw->placements[8].size, 30.0f);
    EXPECT_EQ(draw->placements[8].color, (Media::TextDraw::Color{1, 1, 1, 1}));
}

}  // namespace
