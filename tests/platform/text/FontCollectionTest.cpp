// The installed fonts through fontconfig, FreeType and HarfBuzz, on the fonts scripts/setup.sh installs
// (DejaVu, IPAex Gothic, Noto Sans CJK, Noto Color Emoji).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <set>

#include "platform/text/FontCollection.h"
#include "platform/text/FontFace.h"

using namespace Platform::Text;

namespace {

// The first call loads the collection and later calls share it. The static pointer keeps it alive,
// so references and addresses taken from it can be compared across calls.
const FontCollection& collection() {
    static std::shared_ptr<const FontCollection> c = [] {
        std::shared_ptr<const FontCollection> out;
        EXPECT_EQ(FontCollection::system(&out), S_OK);
        return out;
    }();
    return *c;
}

// A missing family is recorded as a failure but does not end the test, because the ASSERT macros
// cannot be used in a function that returns a value.
const FontFamily& family(const wchar_t* name) {
    std::uint32_t index = 0;
    EXPECT_TRUE(collection().findFamilyName(name, &index)) << "font family not installed";
    return collection().family(index);
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is returned.
std::string fileName(const Font& f) { return f.filePath().substr(f.filePath().rfind('/') + 1); }

std::shared_ptr<FontFace> faceOf(const wchar_t* familyName) {
    std::shared_ptr<FontFace> face;
    EXPECT_EQ(family(familyName).font(0).createFontFace(&face), S_OK);
    return face;
}

std::wstring lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

// Starts inside out, so the first point sets all four sides. An outline without points leaves left
// greater than right.
struct Bounds {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
};
// Takes in every point of each command, control points included. The box therefore matches the ink
// only where the curves reach their extremes at end points; a control point outside the curve
// would widen it.
Bounds boundsOf(const GlyphOutline& outline) {
    Bounds b;
    for (const auto& c : outline) {
        const int n = c.kind == OutlineCommand::Close     ? 0
                      : c.kind == OutlineCommand::QuadTo  ? 2
                      : c.kind == OutlineCommand::CubicTo ? 3
                                                          : 1;
        for (int i = 0; i < n; ++i) {
            b.left = std::min(b.left, c.x[i]), b.right = std::max(b.right, c.x[i]);
            b.top = std::min(b.top, c.y[i]), b.bottom = std::max(b.bottom, c.y[i]);
        }
    }
    return b;
}

}  // namespace

TEST(FontCollection, FamiliesInNameOrderWithUprightRegularFirst) {
    const auto& c = collection();
    ASSERT_GT(c.familyCount(), 3u);
    for (std::uint32_t i = 1; i < c.familyCount(); ++i) {
        const auto* a = c.family(i - 1).familyNames().find("en-us");
        const auto* b = c.family(i).familyNames().find("en-us");
        ASSERT_TRUE(a && b);
        // Strictly less, so two families whose names differ only in case would fail as well as a
        // wrong order.
        EXPECT_LT(lower(*a), lower(*b)) << "family " << i;
    }
    // A file reached under two paths (IPAex Gothic has an alternative link) counts once.
    EXPECT_EQ(family(L"IPAexGothic").fontCount(), 1u);
    const auto& dejavu = family(L"DejaVu Sans");
    EXPECT_EQ(fileName(dejavu.font(0)), "DejaVuSans.ttf");
    // Turns true at the first italic or oblique font and stays so; any upright font after that
    // breaks the order. Code that takes font(0) as the regular font relies on this.
    bool slanted = false;
    for (std::uint32_t i = 0; i < dejavu.fontCount(); ++i) {
        if (dejavu.font(i).style() != FontStyle::Normal) {
            slanted = true;
        } else {
            EXPECT_FALSE(slanted) << "an upright font after a slanted one: " << fileName(dejavu.font(i));
        }
        // Compares addresses: a font must lead back to the very family object it was reached
        // through.
        EXPECT_EQ(&dejavu.font(i).family(), &dejavu);
    }
}

TEST(FontCollection, Win32FamilyNamesOfAMultiWeightFamily) {
    // One typographic family; the legacy names tell the light and the condensed fonts apart.
    const auto& dejavu = family(L"DejaVu Sans");
    // A set, because the bold and slanted fonts repeat the legacy name of their group; only the
    // distinct names count.
    std::set<std::wstring> names;
    for (std::uint32_t i = 0; i < dejavu.fontCount(); ++i) {
        const Font& f = dejavu.font(i);
        const auto* n = f.win32FamilyNames().find("en-us");
        ASSERT_NE(n, nullptr);
        names.insert(*n);
        if (*n == L"DejaVu Sans Light") {
            EXPECT_EQ(f.weight(), 200);
        }
        if (*n == L"DejaVu Sans Condensed") {
            // One step narrower than 5, the width that the matching table below uses for the fonts
            // that are not condensed.
            EXPECT_EQ(f.stretch(), 4);
        }
    }
    EXPECT_EQ(names, (std::set<std::wstring>{L"DejaVu Sans", L"DejaVu Sans Condensed", L"DejaVu Sans Light"}));

    // Localised family names, found in any language and without regard to case.
    const auto& ipa = family(L"IPAexGothic");
    // Language tags are matched without regard to case too, so both spellings must find the entry.
    ASSERT_NE(ipa.familyNames().find("ja-jp"), nullptr);
    EXPECT_EQ(*ipa.familyNames().find("ja-JP"), L"IPAexゴシック");
    std::uint32_t a = 0, b = 0;
    EXPECT_TRUE(collection().findFamilyName(L"IPAexゴシック", &a));
    EXPECT_TRUE(collection().findFamilyName(L"ipaexgothic", &b));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(collection().findFamilyName(L"No Such Family", &a));
}

TEST(FontCollection, FirstMatchingFontByWeightStretchAndStyle) {
    struct Case {
        const wchar_t* family;
        FontWeight weight;
        FontStretch stretch;
        FontStyle style;
        const char* file;
    };
    // The requests around the regular weight show the direction of the search: 600 goes up to the
    // bold font, 300 goes down to the extra light one, but 500 takes the 400 font before anything
    // heavier. A weight of 999 ends at the bold font.
    const Case cases[] = {
        {L"DejaVu Sans", 400, 5, FontStyle::Normal, "DejaVuSans.ttf"},
        {L"DejaVu Sans", 700, 5, FontStyle::Normal, "DejaVuSans-Bold.ttf"},
        {L"DejaVu Sans", 600, 5, FontStyle::Normal, "DejaVuSans-Bold.ttf"},  // heavier requests look heavier first
        {L"DejaVu Sans", 300, 5, FontStyle::Normal, "DejaVuSans-ExtraLight.ttf"},  // lighter ones lighter
        {L"DejaVu Sans", 500, 5, FontStyle::Normal, "DejaVuSans.ttf"},
        {L"DejaVu Sans", 999, 5, FontStyle::Italic, "DejaVuSans-BoldOblique.ttf"},  // italic falls back to oblique
        {L"DejaVu Sans", 400, 4, FontStyle::Oblique, "DejaVuSansCondensed-Oblique.ttf"},
        {L"DejaVu Sans", 400, 3, FontStyle::Normal, "DejaVuSansCondensed.ttf"},  // nearest width
        {L"DejaVu Serif", 400, 5, FontStyle::Oblique, "DejaVuSerif-Italic.ttf"},
        {L"IPAexGothic", 700, 5, FontStyle::Italic, "ipaexg.ttf"},  // the only font
    };
    for (const auto& k : cases) {
        const Font& f = family(k.family).firstMatchingFont(k.weight, k.stretch, k.style);
        EXPECT_EQ(fileName(f), k.file) << "weight " << k.weight << " stretch " << k.stretch << " style "
                                       << static_cast<int>(k.style);
    }
}

TEST(FontCollection, DefaultFamilyAndCharacterFallback) {
    const auto& c = collection();
    // A family that is not installed resolves to a Japanese sans-serif, never to boxes.
    const FontFamily* fallback = c.familyOrDefault(L"Yu Gothic UI");
    ASSERT_NE(fallback, nullptr);
    // Both are pointers into the same collection, so this checks for the same family object and
    // not just an equal name.
    EXPECT_EQ(fallback, c.japaneseSansSerif());
    EXPECT_TRUE(fallback->font(0).hasCharacter(U'あ'));
    EXPECT_TRUE(fallback->font(0).hasCharacter(U'漢'));
    EXPECT_EQ(c.familyOrDefault(L"DejaVu Serif"), &family(L"DejaVu Serif"));

    const Font& dejavu = family(L"DejaVu Sans").font(0);
    // The given font comes back itself when it has the character, so text it covers does not
    // change fonts. Otherwise another font is returned, or null when none has the character, which
    // callers must handle.
    EXPECT_EQ(c.fallbackFont(U'A', dejavu), &dejavu);
    const Font* kana = c.fallbackFont(U'あ', dejavu);
    ASSERT_NE(kana, nullptr);
    EXPECT_NE(kana, &dejavu);
    EXPECT_TRUE(kana->hasCharacter(U'あ'));
    EXPECT_FALSE(dejavu.hasCharacter(U'あ'));
    EXPECT_EQ(c.fallbackFont(0x10FFFD, dejavu), nullptr);  // a private-use character no font has
}

TEST(FontFace, OpenedOnceAndDesignMetricsOfIpaexGothic) {
    const Font& font = family(L"IPAexGothic").font(0);
    std::shared_ptr<FontFace> a, b;
    ASSERT_EQ(font.createFontFace(&a), S_OK);
    ASSERT_EQ(font.createFontFace(&b), S_OK);
    // While the first face is held, a second request returns the same object instead of opening
    // the file again.
    EXPECT_EQ(a, b);
    const FontMetrics& m = a->metrics();
    EXPECT_EQ(m.designUnitsPerEm, 2048);
    EXPECT_GT(m.ascent, 0);
    EXPECT_GT(m.descent, 0);
    EXPECT_GT(m.strikethroughThickness, 0);
    EXPECT_GT(m.strikethroughPosition, 0);

    // Full-width kana advance one em; bearings agree with the outline's ink.
    const char32_t text[] = {U'あ', U'A', U'g', U' '};
    std::uint16_t glyphs[4];
    a->glyphIndices(text, 4, glyphs);
    // Glyph 0 is the font's missing-glyph shape, so a nonzero index proves a real mapping, for the
    // space as well.
    for (auto g : glyphs) EXPECT_NE(g, 0);
    GlyphMetrics gm[4];
    ASSERT_EQ(a->designGlyphMetrics(glyphs, 4, gm), S_OK);
    // The em is 2048 design units, so this is exactly one em; the Latin A is proportional and
    // narrower.
    EXPECT_EQ(gm[0].advanceWidth, 2048u);
    EXPECT_LT(gm[1].advanceWidth, 2048u);
    // Stops before the space, which has no outline to measure.
    for (int i = 0; i < 3; ++i) {
        GlyphOutline outline;
        // The size equals the design units per em, so outline coordinates come out in design units
        // and compare directly with the metrics. At 1024 they would be half as large.
        ASSERT_EQ(a->glyphOutline(glyphs[i], 2048, &outline), S_OK);
        ASSERT_FALSE(outline.empty());
        EXPECT_EQ(outline.front().kind, OutlineCommand::MoveTo);
        EXPECT_EQ(outline.back().kind, OutlineCommand::Close);
        const Bounds box = boundsOf(outline);  // y downwards from the baseline
        EXPECT_NEAR(box.left, gm[i].leftSideBearing, 1) << i;
        // The ink ends at the advance less the right bearing: with an advance of 2048 and a
        // bearing of 100, at 1948. The tolerance of 1 absorbs rounding.
        EXPECT_NEAR(box.right, static_cast<float>(gm[i].advanceWidth) - gm[i].rightSideBearing, 1) << i;
        // With y downwards, ink above the baseline has a negative top. An origin 1800 above the
        // baseline and a top bearing of 200 put the ink's top at 1600 above it, so box.top would
        // be -1600.
        EXPECT_NEAR(-box.top, gm[i].verticalOriginY - gm[i].topSideBearing, 1) << i;
        // What the two vertical bearings leave of the advance height must be the height of the
        // ink.
        EXPECT_EQ(gm[i].advanceHeight - gm[i].topSideBearing - gm[i].bottomSideBearing,
                  static_cast<std::uint32_t>(std::lround(box.bottom - box.top)))
            << i;
    }
    EXPECT_LT(gm[2].bottomSideBearing, gm[0].bottomSideBearing);  // the descender of g reaches lower
    GlyphOutline space;
    ASSERT_EQ(a->glyphOutline(glyphs[3], 32, &space), S_OK);
    EXPECT_TRUE(space.empty());
    // A space draws nothing, yet it must still move the pen.
    EXPECT_GT(gm[3].advanceWidth, 0u);

    // Valid indices run from 0 to the count less one, so the count itself is the first invalid
    // index.
    std::uint16_t bad = static_cast<std::uint16_t>(a->glyphCount());
    GlyphMetrics none;
    EXPECT_EQ(a->designGlyphMetrics(&bad, 1, &none), E_INVALIDARG);
    std::uint16_t missing = 0;
    const char32_t privateUse = 0xF8FF;
    a->glyphIndices(&privateUse, 1, &missing);
    EXPECT_EQ(missing, 0);
}

TEST(FontFace, VerticalGlyphVariantsOfIpaexGothic) {
    auto face = faceOf(L"IPAexGothic");
    ASSERT_TRUE(face->hasVerticalGlyphVariants());
    const char32_t text[] = {U'。', U'、', U'ー', U'（', U'「', U'A', U'あ'};
    std::uint16_t glyphs[7], variants[7];
    face->glyphIndices(text, 7, glyphs);
    // Works on glyph indices, not characters, so the character lookup has to come first.
    face->verticalGlyphVariants(7, glyphs, variants);
    for (int i = 0; i < 5; ++i) EXPECT_NE(variants[i], glyphs[i]) << "character " << i;
    EXPECT_EQ(variants[5], glyphs[5]);
    EXPECT_EQ(variants[6], glyphs[6]);

    // The full stop sits low on the left for rows and high on the right for columns.
    GlyphOutline row, column;
    // At a size of 100 the value 50 below is half an em, the middle of the character's cell.
    ASSERT_EQ(face->glyphOutline(glyphs[0], 100, &row), S_OK);
    ASSERT_EQ(face->glyphOutline(variants[0], 100, &column), S_OK);
    const Bounds r = boundsOf(row), c = boundsOf(column);
    EXPECT_LT(r.right, 50);
    EXPECT_GT(c.left, 50);
    // As y grows downwards, this puts the whole column form above the row form.
    EXPECT_LT(c.bottom, r.top);

    // DejaVu Sans has no vertical forms: every glyph stays.
    auto latin = faceOf(L"DejaVu Sans");
    EXPECT_FALSE(latin->hasVerticalGlyphVariants());
    // The output starts at a different value, so the check proves that an unchanged glyph is still
    // written to it.
    std::uint16_t g = 36, v = 0;
    latin->verticalGlyphVariants(1, &g, &v);
    EXPECT_EQ(v, 36);
}

TEST(FontFace, ColourBitmapGlyphsOfTheEmojiFont) {
    auto emoji = faceOf(L"Noto Color Emoji");
    ASSERT_TRUE(emoji->hasColorGlyphs());
    const char32_t smile = 0x1F600;
    std::uint16_t glyph = 0;
    emoji->glyphIndices(&smile, 1, &glyph);
    ASSERT_NE(glyph, 0);
    ColorGlyphBitmap bitmap;
    ASSERT_TRUE(emoji->colorGlyphBitmap(glyph, 48, &bitmap));
    EXPECT_GT(bitmap.ppem, 0);
    // Four bytes a pixel and no padding between rows: a bitmap of 10 by 12 must hold 480 bytes.
    ASSERT_EQ(bitmap.pixels.size(), static_cast<std::size_t>(bitmap.width) * bitmap.height * 4);
    bool coloured = false;
    for (std::size_t i = 0; i < bitmap.pixels.size(); i += 4) {
        const auto* p = &bitmap.pixels[i];
        // In premultiplied pixels no colour byte exceeds the alpha byte; a full 255 beside an
        // alpha of 128 would mean straight alpha.
        EXPECT_LE(std::max({p[0], p[1], p[2]}), p[3]);                    // premultiplied
        // Grey has equal colour channels, so a gap over 100 between the outer two on an opaque
        // pixel shows real colour, whichever of them is red.
        if (p[3] == 255 && std::abs(p[2] - p[0]) > 100) coloured = true;  // a yellow face, not grey
    }
    EXPECT_TRUE(coloured);
    std::vector<ColorGlyphLayer> layers;
    // A font can report colour glyphs and still have no layers, so a true hasColorGlyphs does not
    // tell which of the two forms to expect.
    EXPECT_FALSE(emoji->colorGlyphLayers(glyph, &layers));  // bitmaps, not layers

    auto plain = faceOf(L"IPAexGothic");
    EXPECT_FALSE(plain->hasColorGlyphs());
    EXPECT_FALSE(plain->colorGlyphBitmap(100, 48, &bitmap));
}

TEST(TextTypes, UserLocaleNameFromTheEnvironment) {
    const char* saved = std::getenv("LC_ALL");
    // Copied before the first setenv, which may invalidate the pointer getenv returned. After
    // that, saved serves only to tell whether the variable was set.
    const std::string keep = saved ? saved : "";
    // LC_ALL takes precedence over LANG and the other locale variables, so the results do not
    // depend on the machine's own settings.
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    // The encoding is dropped, the underscore becomes a hyphen and the letters become lower case.
    EXPECT_EQ(userLocaleName(), "ja-jp");
    // No chosen locale is the English one, as a desktop user's locale is always some locale.
    for (const char* unnamed : {"C", "POSIX", "C.UTF-8"}) {
        setenv("LC_ALL", unnamed, 1);
        EXPECT_EQ(userLocaleName(), "en-us") << unnamed;
    }
    // A variable that was not set is removed again rather than left empty, so later tests see the
    // environment as it was.
    if (saved)
        setenv("LC_ALL", keep.c_str(), 1);
    else
        unsetenv("LC_ALL");
    LocalizedStrings s;
    s.add("EN-us", L"first");
    s.add("en-US", L"second");
    // Tags that differ only in case count as the same language, and the string added first is the
    // one found.
    EXPECT_EQ(*s.find("en-us"), L"first");
}
