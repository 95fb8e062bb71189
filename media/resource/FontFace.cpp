/*
 * Looks up a face in the font registry and turns its design-unit metrics into pixels. setFont
 * stores the face and then calls resize; resize reads the stored face, so a font must have been
 * set before it is called alone.
 */
#include "media/resource/FontFace.h"

#include <atomic>

#include "media/FontManager.h"
#include "system/Exception.h"
#include "system/Singleton.h"

namespace Resource {

namespace {
std::atomic<std::uint64_t> lookupCount{0};
}  // namespace

std::uint64_t FontFace::lookups() { return lookupCount.load(std::memory_order_relaxed); }

void FontFace::setFont(const std::wstring& family, float newSize, bool bold, bool italic, bool strikeout,
                       bool isVertical) {
    constexpr const char* kPlace = "Resource::FontFace::setFont";
    // Counted before the checks, so a lookup that throws counts too.
    lookupCount.fetch_add(1, std::memory_order_relaxed);
    const Media::FontManager* fonts = System::Singleton<Media::FontManager>::instance();
    if (!fonts) throw System::Exception::fromMessage(kPlace, "font registry not available.", nullptr);
    const Platform::Text::Font& chosen = fonts->getFont(family.c_str(), bold, italic);
    std::shared_ptr<Platform::Text::FontFace> opened;
    // A family without an italic or bold face still draws the style: its face slanted or emboldened.
    const Platform::Text::HResult hr = chosen.createFontFace(&opened, chosen.simulationsFor(bold, italic));
    if (Platform::Text::failed(hr) || !opened) throw System::Exception::fromHResult("font->CreateFontFace", kPlace, hr);
    // The members change only after the face has opened, so a throw above leaves the former face
    // and metrics in place.
    font = &chosen;
    face = std::move(opened);
    resize(newSize, strikeout, isVertical);
}

void FontFace::resize(float newSize, bool strikeout, bool isVertical) {
    size = newSize;
    vertical = isVertical;
    const Platform::Text::FontMetrics& m = face->metrics();
    // At size 16 with 2048 units per em the scale is 1/128, so an ascent of 1792 becomes 14
    // pixels. A face that reports 0 units gets scale 0 instead of a division by zero.
    scale = m.designUnitsPerEm ? size / m.designUnitsPerEm : 0.0f;
    if (vertical) {
        ascent = size * 0.5f;
        lineHeight = size;
    } else {
        ascent = m.ascent * scale;
        lineHeight = static_cast<float>(static_cast<int>(m.ascent) + m.descent + m.lineGap) * scale;
    }
    strikeoutPosition = m.strikethroughPosition * scale;
    strikeoutThickness = strikeout ? m.strikethroughThickness * scale : 0.0f;
}

}  // namespace Resource
