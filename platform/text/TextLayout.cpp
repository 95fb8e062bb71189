/*
 * Places text on lines and answers questions about where its characters are. A format fixes the
 * font, size and line height and finds fallback fonts; a layout holds a format and its text, and
 * computes glyphs, line ranges, caret positions and metrics in one pass. That pass runs on
 * creation and again after a change of width or trimming, and the hit tests only read its results.
 * Lines break at line break characters alone: the width limit does not wrap text, it only decides
 * where trimming cuts. Positions count code points of the stored text, not units of the input.
 */
#include "platform/text/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace Platform::Text {

namespace {

// One character resolved for drawing. The glyph index means something only in this face, which may
// be a fallback, so the two travel together; the advance is already scaled to the font size.
struct Shaped {
    std::shared_ptr<FontFace> face;
    std::uint16_t glyph = 0;
    float advance = 0;
};

Shaped shape(const TextFormat& format, char32_t c) {
    Shaped out;
    const Font& font = format.fontFor(c);
    // The format's own font uses the face opened at creation. The same face stands in when a
    // fallback font cannot be opened, and the character may then come out as glyph 0.
    if (&font == &format.font() || failed(font.createFontFace(&out.face)) || !out.face) out.face = format.face();
    out.face->glyphIndices(&c, 1, &out.glyph);
    GlyphMetrics m;
    const std::uint16_t units = out.face->metrics().designUnitsPerEm;
    if (units && succeeded(out.face->designGlyphMetrics(&out.glyph, 1, &m)))
        out.advance = m.advanceWidth * format.fontSize() / units;
    return out;
}

bool isWhitespace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000' || c == U'\u00A0'; }

}  // namespace

HResult TextFormat::create(const std::wstring& family, float size, std::shared_ptr<const TextFormat>* out) {
    if (!out) return E_INVALIDARG;
    out->reset();
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(size > 0) || !std::isfinite(size)) return E_INVALIDARG;
    std::shared_ptr<const FontCollection> collection;
    if (const HResult hr = FontCollection::system(&collection); failed(hr)) return hr;
    const FontFamily* chosen = collection->familyOrDefault(family);
    if (!chosen || chosen->fontCount() == 0) return E_FAIL;
    std::shared_ptr<TextFormat> format(new TextFormat());
    format->collection_ = collection;
    // This is the name asked for, even when the collection chose its default family instead.
    format->familyName_ = family;
    format->size_ = size;
    // Only the font's address is stored; the format also holds the collection that supplied it.
    format->font_ = &chosen->firstMatchingFont(kWeightRegular, kStretchNormal, FontStyle::Normal);
    if (const HResult hr = format->font_->createFontFace(&format->face_); failed(hr)) return hr;
    const FontMetrics& m = format->face_->metrics();
    if (m.designUnitsPerEm == 0) return E_FILE_FORMAT;
    // With 2000 units per em and size 20 the scale is 0.01, so ascent 1900, descent 500 and gap
    // 100 give an ascent of 19 and a line height of 25.
    const float scale = size / m.designUnitsPerEm;
    format->ascent_ = m.ascent * scale;
    format->lineHeight_ = static_cast<float>(static_cast<int>(m.ascent) + m.descent + m.lineGap) * scale;
    *out = std::move(format);
    return S_OK;
}

// The main font is asked first, without the lock. Fallback results are cached per character, a
// null one included, so a character that no font covers is searched for once and then gets the
// main font.
const Font& TextFormat::fontFor(char32_t character) const {
    if (font_->hasCharacter(character)) return *font_;
    const std::lock_guard<std::mutex> lock(fallbackMutex_);
    auto it = fallbacks_.find(character);
    if (it == fallbacks_.end()) it = fallbacks_.emplace(character, collection_->fallbackFont(character, *font_)).first;
    return it->second ? *it->second : *font_;
}

HResult TextLayout::create(std::shared_ptr<const TextFormat> format, std::wstring_view text, float maxWidth,
                           float maxHeight, std::shared_ptr<TextLayout>* out) {
    if (!out) return E_INVALIDARG;
    out->reset();
    // NaN has to be refused here because std::max(NaN, 0) returns NaN and would not clamp it.
    // Infinity is accepted and means no limit.
    if (!format || std::isnan(maxWidth) || std::isnan(maxHeight)) return E_INVALIDARG;
    std::shared_ptr<TextLayout> layout(new TextLayout());
    layout->format_ = std::move(format);
    layout->text_.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        // Text read from UTF-16 sources may still hold surrogate pairs.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // The pair becomes one element of text_: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600. Positions after it are therefore one lower than in the caller's
            // UTF-16 text.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        layout->text_ += c;
    }
    layout->maxWidth_ = std::max(maxWidth, 0.0f);
    layout->maxHeight_ = std::max(maxHeight, 0.0f);
    layout->layout();
    *out = std::move(layout);
    return S_OK;
}

HResult TextLayout::setMaxWidth(float width) {
    if (std::isnan(width)) return E_INVALIDARG;
    maxWidth_ = std::max(width, 0.0f);
    layout();
    return S_OK;
}

void TextLayout::setTrimming(bool characterTrimming) {
    trimming_ = characterTrimming;
    layout();
}

// Rebuilds all results from the text, format, limits and trimming flag, so nothing from an earlier
// pass survives.
void TextLayout::layout() {
    const TextFormat& format = *format_;
    glyphs_.clear();
    lines_.clear();
    // One entry more than there are characters, so the caret after the last one has a place and
    // position + 1 can be read for any character.
    caretX_.assign(text_.size() + 1, 0.0f);
    trimmed_ = false;
    metrics_ = TextMetrics();
    metrics_.layoutWidth = maxWidth_;
    metrics_.layoutHeight = maxHeight_;

    // The sign's glyphs: one ellipsis, or three full stops when no font has one.
    std::vector<Shaped> sign;
    // The sign's width must be known before any line is cut, so it is shaped even if no line turns
    // out too long.
    float signWidth = 0;
    if (trimming_) {
        Shaped ellipsis = shape(format, U'\u2026');
        if (ellipsis.glyph != 0)
            sign.push_back(std::move(ellipsis));
        else
            sign.assign(3, shape(format, U'.'));
        for (const Shaped& s : sign) signWidth += s.advance;
    }

    // Each character is shaped once a layout: a long text repeats few characters, and shaping asks the
    // fonts (fallbacks, glyph indices, metrics) under their locks.
    std::unordered_map<char32_t, Shaped> shapes;  // node-based: the pointers below stay valid
    glyphs_.reserve(text_.size());
    const auto shapeOf = [&](char32_t c) -> const Shaped& {
        auto found = shapes.find(c);
        if (found == shapes.end()) found = shapes.emplace(c, shape(format, c)).first;
        return found->second;
    };

    std::size_t start = 0;
    std::uint32_t line = 0;
    // The loop body runs at least once, so empty text still has one line, which hitTestPoint
    // relies on. Text ending in a line break gets an empty last line.
    for (;;) {
        std::size_t end = start;
        while (end < text_.size() && text_[end] != U'\n' && text_[end] != U'\r') ++end;
        const float baseline = line * format.lineHeight() + format.ascent();
        std::vector<const Shaped*> shaped;
        shaped.reserve(end - start);
        float full = 0;
        for (std::size_t i = start; i < end; ++i) {
            shaped.push_back(&shapeOf(text_[i]));
            full += shaped.back()->advance;
        }
        std::size_t kept = shaped.size();
        bool cut = false;
        if (trimming_ && full > maxWidth_) {
            // As many characters as fit together with the sign.
            float x = 0;
            kept = 0;
            // With a limit of 50, advances of 10 and a sign of 12, three characters stay: 20 + 10
            // + 12 = 42 fits, 30 + 10 + 12 = 52 does not. If not even the sign fits, no character
            // is kept and the sign is placed anyway.
            while (kept < shaped.size() && x + shaped[kept]->advance + signWidth <= maxWidth_)
                x += shaped[kept++]->advance;
            cut = true;
            trimmed_ = true;
        }
        float x = 0, inkEnd = 0;
        for (std::size_t k = 0; k < kept; ++k) {
            caretX_[start + k] = x;
            glyphs_.push_back({shaped[k]->face, shaped[k]->glyph, x, baseline, shaped[k]->advance,
                               static_cast<std::uint32_t>(start + k), false});
            x += shaped[k]->advance;
            // Whitespace moves x but not inkEnd, so two letters and two spaces of 10 each give a
            // width of 20, and 40 with trailing whitespace.
            if (!isWhitespace(text_[start + k])) inkEnd = x;
        }
        if (cut) {
            for (const Shaped& s : sign) {
                glyphs_.push_back(
                    {s.face, s.glyph, x, baseline, s.advance, static_cast<std::uint32_t>(start + kept), true});
                x += s.advance;
            }
            inkEnd = x;
        }
        // Dropped characters all get the caret after the sign, which makes them zero wide. On an
        // uncut line this sets only the caret at the line's end.
        for (std::size_t k = start + kept; k <= end; ++k) caretX_[k] = x;
        lines_.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)});
        metrics_.width = std::max(metrics_.width, inkEnd);
        metrics_.widthIncludingTrailingWhitespace = std::max(metrics_.widthIncludingTrailingWhitespace, x);
        ++line;
        if (end >= text_.size()) break;
        // A carriage return followed by a line feed is one break, not two lines.
        const std::size_t next =
            end + ((text_[end] == U'\r' && end + 1 < text_.size() && text_[end + 1] == U'\n') ? 2 : 1);
        for (std::size_t k = end; k < next; ++k) caretX_[k] = x;
        start = next;
    }
    metrics_.lineCount = line;
    metrics_.height = line * format.lineHeight();
}

// A position equal to a line's end still belongs to that line. The last line ends at the text
// size, so a clamped position always finds its line.
std::size_t TextLayout::lineOf(std::uint32_t position) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (position <= lines_[i].end) return i;
    return lines_.empty() ? 0 : lines_.size() - 1;
}

HitTestMetrics TextLayout::hitTestTextPosition(std::uint32_t position, bool trailing, float* x, float* y) const {
    const float lineHeight = format_->lineHeight();
    position = std::min<std::uint32_t>(position, static_cast<std::uint32_t>(text_.size()));
    const std::size_t line = lineOf(position);
    HitTestMetrics m;
    m.textPosition = position;
    m.top = line * lineHeight;
    m.height = lineHeight;
    m.left = caretX_[position];
    // At a line's end there is no character to measure, so length and width keep their defaults.
    if (position < lines_[line].end) {
        m.length = 1;
        m.width = caretX_[position + 1] - caretX_[position];
    }
    if (x) *x = trailing ? m.left + m.width : m.left;
    if (y) *y = m.top;
    return m;
}

HitTestMetrics TextLayout::hitTestPoint(float x, float y, bool* trailing, bool* inside) const {
    const float lineHeight = format_->lineHeight();
    std::size_t line = 0;
    if (lineHeight > 0 && y > 0) line = std::min(static_cast<std::size_t>(y / lineHeight), lines_.size() - 1);
    const Line& l = lines_[line];
    bool isTrailing = false, isInside = y >= 0 && y < lines_.size() * lineHeight;
    std::uint32_t position = l.start;
    if (l.end > l.start) {
        if (x < caretX_[l.start]) {
            isInside = false;
        } else if (x >= caretX_[l.end]) {
            // Right of the line, the nearest hit is the trailing edge of its last character.
            position = l.end - 1;
            isTrailing = true;
            isInside = false;
        } else {
            position = l.start;
            while (position + 1 < l.end && x >= caretX_[position + 1]) ++position;
            // The middle of the character divides the halves: between 10 and 20, x = 14 is leading
            // and x = 15 trailing.
            isTrailing = x >= (caretX_[position] + caretX_[position + 1]) * 0.5f;
        }
    } else {
        isInside = false;
    }
    if (trailing) *trailing = isTrailing;
    if (inside) *inside = isInside;
    // The result describes the whole character whichever half was hit; the half is reported only
    // through trailing.
    return hitTestTextPosition(position, false, nullptr, nullptr);
}

std::vector<HitTestMetrics> TextLayout::hitTestTextRange(std::uint32_t position, std::uint32_t length, float originX,
                                                         float originY) const {
    std::vector<HitTestMetrics> out;
    const auto size = static_cast<std::uint32_t>(text_.size());
    const std::uint32_t from = std::min(position, size);
    // The sum is made in 64 bits so that a huge length, meaning to the end, cannot wrap around
    // before it is clamped.
    const std::uint32_t to = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{from} + length, size));
    const float lineHeight = format_->lineHeight();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // The range is cut to each line and gives one box a line. For "ab", a line feed and "cd",
        // position 1 with length 3 gives boxes for 1 to 2 and 3 to 4; breaks and empty lines add
        // none.
        const std::uint32_t a = std::max(from, lines_[i].start), b = std::min(to, lines_[i].end);
        if (a >= b) continue;
        HitTestMetrics m;
        m.textPosition = a;
        m.length = b - a;
        m.left = originX + caretX_[a];
        m.width = caretX_[b] - caretX_[a];
        m.top = originY + i * lineHeight;
        m.height = lineHeight;
        out.push_back(m);
    }
    return out;
}

}  // namespace Platform::Text
