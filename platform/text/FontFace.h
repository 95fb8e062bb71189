#pragma once
// One opened font face: its design metrics, character to glyph mapping, glyph metrics for horizontal and
// vertical writing, vertical glyph variants (the font's 'vrt2' substitutions, or 'vert' when it has no
// 'vrt2'), glyph outlines, and its colour glyphs (layered palette glyphs, SVG
// documents and colour bitmaps).
// A face is opened once per font (Font::createFontFace) and kept.
// Thread-safe: every call takes the face's own lock.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/text/TextTypes.h"

namespace Platform::Text {

namespace Detail {
struct FaceHandles;
}

class FontFace {
public:
    // Opens face `index` of the file; E_FILE_FORMAT when it is no font FreeType reads. With simulations,
    // every outline is emboldened and/or slanted, and the glyph metrics describe the outlines so changed.
    static HResult open(const std::string& path, int index, std::shared_ptr<FontFace>* face,
                        FontSimulations simulations = kSimulateNone);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const FontMetrics& metrics() const { return metrics_; }
    std::uint16_t glyphCount() const { return glyphCount_; }
    FontSimulations simulations() const { return simulations_; }

    // Glyph 0 (the missing glyph) for characters the face does not map.
    void glyphIndices(const char32_t* characters, std::size_t count, std::uint16_t* glyphs) const;
    // Design metrics; sideways is for glyphs turned on their side in vertical text (the horizontal
    // metrics rotated). E_INVALIDARG for a glyph index outside the face.
    HResult designGlyphMetrics(const std::uint16_t* glyphs, std::size_t count, GlyphMetrics* metrics,
                               bool sideways = false) const;
    bool hasVerticalGlyphVariants() const;
    // Each glyph replaced by its vertical variant, or kept when it has none.
    void verticalGlyphVariants(std::size_t count, const std::uint16_t* glyphs, std::uint16_t* variants) const;
    // The outline at the em size (pixels per em); an empty outline for a glyph without one (a space).
    HResult glyphOutline(std::uint16_t glyph, float emSize, GlyphOutline* outline) const;

    // Layered colour glyph (palette 0); false when the glyph has no layers.
    bool colorGlyphLayers(std::uint16_t glyph, std::vector<ColorGlyphLayer>* layers) const;
    // Colour bitmap glyph at the strike nearest to the em size; false when the glyph has none.
    bool colorGlyphBitmap(std::uint16_t glyph, float emSize, ColorGlyphBitmap* bitmap) const;
    // SVG glyph (the font's 'SVG ' table); false when the glyph has none or its document is unreadable.
    bool colorGlyphSvg(std::uint16_t glyph, ColorGlyphSvg* svg) const;
    bool hasColorGlyphs() const;

private:
    FontFace();
    // Loads a glyph in design units into the face's slot, with the simulations applied to its outline and
    // advance; false when FreeType cannot load it. Called under mutex_.
    bool loadDesignGlyph(std::uint16_t glyph, int extraFlags = 0) const;
    // How far the simulated bold widens each glyph, in design units.
    long emboldenStrength() const;
    std::unique_ptr<Detail::FaceHandles> handles_;
    FontSimulations simulations_ = kSimulateNone;
    FontMetrics metrics_;
    std::uint16_t glyphCount_ = 0;
    mutable std::mutex mutex_;
    mutable bool lookupsRead_ = false;
    mutable std::map<std::uint16_t, std::uint16_t> verticalMap_;
    const std::vector<std::uint8_t>& svgTable() const;  // read once, under mutex_
    mutable bool svgTableRead_ = false;
    mutable std::vector<std::uint8_t> svgTable_;
    // Design metrics of the glyphs read so far (by glyph index), and the ink's vertical extent in design
    // units that the sideways form needs.
    struct DesignEntry {
        GlyphMetrics metrics;
        std::int32_t yMin = 0, yMax = 0;
        bool known = false;
    };
    mutable std::vector<DesignEntry> designCache_;
};

}  // namespace Platform::Text
