#pragma once
// Text layout tests in fixed fonts (DejaVu Sans, DejaVu Serif, IPAex Gothic, Noto Color Emoji from
// scripts/setup.sh), through the installed font registry. Expected positions come from the fonts' own
// design metrics, read here through the text layer.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "media/FontManager.h"
#include "media/TextDraw.h"
#include "platform/draw2d/Bitmap.h"
#include "platform/text/FontFace.h"
#include "system/Singleton.h"

namespace TextTest {

// The registry as the program installs it, made once for the test program.
inline const Media::FontManager& fonts() {
    static System::Singleton<Media::FontManager>* guard = new System::Singleton<Media::FontManager>();
    (void)guard;
    return *System::Singleton<Media::FontManager>::instance();
}

inline std::shared_ptr<Platform::Text::FontFace> faceOf(const wchar_t* family, bool bold = false) {
    std::shared_ptr<Platform::Text::FontFace> face;
    EXPECT_EQ(fonts().getFont(family, bold, false).createFontFace(&face), Platform::Text::S_OK);
    return face;
}

inline std::wstring englishFamily(const Platform::Text::Font* font) {
    if (!font) return L"(none)";
    const std::wstring* name = font->family().familyNames().find("en-us");
    return name ? *name : std::wstring();
}

// Design metrics of a character at a size, in pixels.
struct Metrics {
    float advanceX, advanceY, leftBearing, rightBearing, topBearing, verticalOrigin;
    std::uint16_t glyph;
};
inline Metrics metricsOf(const wchar_t* family, char32_t c, float size, bool vertical = false) {
    const auto face = faceOf(family);
    std::uint16_t glyph = 0;
    face->glyphIndices(&c, 1, &glyph);
    if (vertical) face->verticalGlyphVariants(1, &glyph, &glyph);
    Platform::Text::GlyphMetrics m;
    EXPECT_EQ(face->designGlyphMetrics(&glyph, 1, &m), Platform::Text::S_OK);
    const float scale = size / face->metrics().designUnitsPerEm;
    return {m.advanceWidth * scale,
            m.advanceHeight * scale,
            m.leftSideBearing * scale,
            m.rightSideBearing * scale,
            m.topSideBearing * scale,
            m.verticalOriginY * scale,
            glyph};
}

inline float lineHeightOf(const wchar_t* family, float size, bool bold = false) {
    const auto& m = faceOf(family, bold)->metrics();
    return static_cast<float>(m.ascent + m.descent + m.lineGap) * size / m.designUnitsPerEm;
}
inline float ascentOf(const wchar_t* family, float size) {
    const auto& m = faceOf(family)->metrics();
    return m.ascent * size / m.designUnitsPerEm;
}

struct Options {
    const wchar_t* font = L"DejaVu Sans";
    float size = 40;
    float border = 0;
    float shadow = 0;
    bool vertical = false;
    float align = 0;
    float characterSpacing = 0;
    float lineSpacing = 0;
    double timeLimit = 1000;
    double speed = 0;
    Media::TextDraw::Color text{1, 1, 1, 1};
    Media::TextDraw::Color decoration{0, 0, 0, 1};
};

inline std::unique_ptr<Media::TextDraw> measure(const wchar_t* text, const Options& o = {}) {
    fonts();
    auto draw = std::make_unique<Media::TextDraw>(text, o.font, o.size, o.border, o.shadow, false, false, false,
                                                  o.vertical, o.align, o.characterSpacing, o.lineSpacing, o.timeLimit,
                                                  o.speed, o.text, o.decoration);
    draw->drawLines(nullptr);
    return draw;
}

// A bitmap of the measured block with its overhangs, for a drawing pass.
inline std::shared_ptr<Platform::Draw2d::Bitmap> bitmapFor(const Media::TextDraw& draw) {
    const auto w = static_cast<std::uint32_t>(std::ceil(draw.overhangLeft + draw.width + draw.overhangRight));
    const auto h = static_cast<std::uint32_t>(std::ceil(draw.overhangTop + draw.height + draw.overhangBottom));
    std::shared_ptr<Platform::Draw2d::Bitmap> bitmap;
    EXPECT_EQ(Platform::Draw2d::Bitmap::create(w, h, Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied, &bitmap),
              Platform::Draw2d::S_OK);
    return bitmap;
}

// The characters a pass laid out, as text.
inline std::wstring laidOut(const Media::TextDraw& draw) {
    std::wstring out;
    for (const auto& p : draw.placements) out += static_cast<wchar_t>(p.codePoint);
    return out;
}

}  // namespace TextTest
