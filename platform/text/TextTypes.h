#pragma once
// The value types of the text layer: font weight, stretch and style, localised strings, font and glyph
// metrics in design units, and glyph outlines as a neutral list of figures (the media layer turns them
// into 2-D geometry). They follow the records the text code was designed against, with our own names.
// Thread-safe: plain values.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/HResult.h"

namespace Platform::Text {

using HResult = Platform::Os::HResult;
using Platform::Os::E_FAIL;
using Platform::Os::E_INVALIDARG;
using Platform::Os::E_OUTOFMEMORY;
using Platform::Os::failed;
using Platform::Os::S_OK;
using Platform::Os::succeeded;

// A font that could not be opened or read.
inline constexpr HResult E_FILE_FORMAT = static_cast<HResult>(0x88985000);
// A name or font that is not in the collection.
inline constexpr HResult E_NOT_FOUND = static_cast<HResult>(0x80070490);

// 1 to 999: 100 thin, 400 regular, 700 bold, 900 black.
using FontWeight = int;
inline constexpr FontWeight kWeightRegular = 400;
inline constexpr FontWeight kWeightBold = 700;

// 1 (ultra-condensed) to 9 (ultra-expanded); 5 is normal.
using FontStretch = int;
inline constexpr FontStretch kStretchNormal = 5;

enum class FontStyle { Normal, Oblique, Italic };

// A style drawn from a face that lacks it: the outlines emboldened for bold, slanted for italic. Bit flags.
using FontSimulations = unsigned;
inline constexpr FontSimulations kSimulateNone = 0;
inline constexpr FontSimulations kSimulateBold = 1;
inline constexpr FontSimulations kSimulateOblique = 2;
// The slant of a simulated oblique face: x grows by this much per unit of height above the baseline.
inline constexpr float kObliqueShear = 0.2126f;

// One text in several languages, each under a lower-case locale name ("en-us", "ja-jp").
class LocalizedStrings {
public:
    void add(std::string locale, std::wstring text);
    // The text of the locale (compared without case); null when there is none.
    const std::wstring* find(const std::string& locale) const;
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    const std::string& locale(std::size_t i) const { return items_[i].first; }
    const std::wstring& text(std::size_t i) const { return items_[i].second; }

private:
    std::vector<std::pair<std::string, std::wstring>> items_;
};

// In design units of the face. Ascent and descent are both positive distances from the baseline.
struct FontMetrics {
    std::uint16_t designUnitsPerEm = 0;
    std::uint16_t ascent = 0;
    std::uint16_t descent = 0;
    std::int16_t lineGap = 0;
    std::uint16_t capHeight = 0;
    std::uint16_t xHeight = 0;
    std::int16_t underlinePosition = 0;  // negative below the baseline
    std::uint16_t underlineThickness = 0;
    std::int16_t strikethroughPosition = 0;  // above the baseline
    std::uint16_t strikethroughThickness = 0;
};

// In design units. Bearings are the distances from the advance box's edges to the ink's; negative where
// the ink reaches outside. verticalOriginY is the distance from the top of the vertical advance box to
// the horizontal baseline.
struct GlyphMetrics {
    std::int32_t leftSideBearing = 0;
    std::uint32_t advanceWidth = 0;
    std::int32_t rightSideBearing = 0;
    std::int32_t topSideBearing = 0;
    std::uint32_t advanceHeight = 0;
    std::int32_t bottomSideBearing = 0;
    std::int32_t verticalOriginY = 0;
};

// A glyph outline in pixels at an em size, relative to the glyph's baseline origin, y downwards. Every
// figure starts with MoveTo and is closed; fill with the non-zero rule.
struct OutlineCommand {
    enum Kind { MoveTo, LineTo, QuadTo, CubicTo, Close };
    Kind kind = MoveTo;
    // MoveTo and LineTo use point 0; QuadTo uses 0 (control) and 1 (end); CubicTo all three.
    float x[3] = {0, 0, 0};
    float y[3] = {0, 0, 0};
};
using GlyphOutline = std::vector<OutlineCommand>;

// One layer of a layered colour glyph: a glyph drawn in a palette colour (or the text's own colour).
struct ColorGlyphLayer {
    std::uint16_t glyph = 0;
    bool foreground = false;  // drawn in the text colour; rgba then unused
    float r = 0, g = 0, b = 0, a = 0;
};

// A colour bitmap glyph: premultiplied B, G, R, A rows at the font's own strike size (ppem pixels per
// em), with the position of its top-left corner relative to the baseline origin (left to the right, top
// upwards, both in strike pixels). Scale by emSize / ppem to draw it at an em size.
struct ColorGlyphBitmap {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // width × 4 bytes per row, no padding
    int left = 0, top = 0;
    float ppem = 0;
};

// A glyph drawn from an SVG document of the font: the document (decompressed) holds the glyph as the
// element with id "glyph<index>", in design units with y growing downwards from the baseline origin.
struct ColorGlyphSvg {
    std::string document;
    std::string elementId;  // "#glyph<index>"
    float unitsPerEm = 0;
};

// The user's locale as a lower-case locale name ("ja-jp"), from the environment. A system that names none
// (the C locale) speaks English, and a desktop user always has some locale: that case is "en-us", so
// that names in English count as the user's own rather than every name counting as foreign.
std::string userLocaleName();

}  // namespace Platform::Text
