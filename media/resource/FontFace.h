#pragma once
// Resource::FontFace: the face that text drawing uses at one size, with the metrics the layout needs in
// pixels: line height, ascent, strike-out position and thickness, and the scale from design units.
// The face comes from the font registry (Media::FontManager) and is the font's own shared face, opened
// once for the whole run; setting a font is a lookup, never a file read.
// Thread-compatible: each user owns its object.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/text/FontCollection.h"
#include "platform/text/FontFace.h"

namespace Resource {

class FontFace {
public:
    // Replaces the face: the registry's font of the family with bold and italic (the default family when
    // the name is not registered). Vertical faces have ascent = size / 2 and line height = size. Throws
    // when there is no registry or the face cannot be opened.
    void setFont(const std::wstring& family, float size, bool bold, bool italic, bool strikeout, bool vertical);
    // Keeps the face and sets the metrics for another size, strike-out and writing direction: no lookup.
    void resize(float size, bool strikeout, bool vertical);
    // Faces looked up in the registry (setFont calls) so far in the run, over all objects and threads: lets
    // a test see whether a user looked a face up again or reused the one it had.
    static std::uint64_t lookups();

    const Platform::Text::Font* font = nullptr;
    std::shared_ptr<Platform::Text::FontFace> face;
    float size = 0;
    bool vertical = false;
    float lineHeight = 0;
    float ascent = 0;
    float strikeoutThickness = 0;  // 0 when strike-out was not asked for
    float strikeoutPosition = 0;   // above the baseline
    float scale = 0;               // size / design units per em
};

}  // namespace Resource
