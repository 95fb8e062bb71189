#pragma once
// Text formats and layouts for the windows' own text (labels, lists, tabs, timeline names): a format is a
// family at a size (weight 400, upright, normal width, no word wrapping); a layout places the glyphs of a
// text in that format line by line, with the fallback font for characters the family lacks, and can trim
// lines that pass a maximum width at a character, ending them with an ellipsis sign.
// The window layer draws the glyphs it is given; this layer neither draws nor knows any drawing target.
// Thread-safe: formats and layouts are immutable except for setMaxWidth and setTrimming, which belong to
// the layout's one user; a format's fallback cache has its own lock.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text/FontCollection.h"
#include "platform/text/FontFace.h"

namespace Platform::Text {

class TextFormat {
public:
    // The family of the system collection, or the Japanese sans-serif when it is not installed. E_FAIL when
    // no font is installed, E_INVALIDARG for a size that is not above 0 or not finite.
    static HResult create(const std::wstring& family, float size, std::shared_ptr<const TextFormat>* out);

    // The family name asked for (the name the format reports).
    const std::wstring& familyName() const { return familyName_; }
    float fontSize() const { return size_; }
    const Font& font() const { return *font_; }
    const std::shared_ptr<FontFace>& face() const { return face_; }
    // Line advance and the baseline's distance from the line's top, in pixels.
    float lineHeight() const { return lineHeight_; }
    float ascent() const { return ascent_; }

    // The font that draws the character: the format's own, else the first of the fallback order that has
    // it, else the format's own (its missing glyph). Cached per format.
    const Font& fontFor(char32_t character) const;

private:
    TextFormat() = default;
    std::shared_ptr<const FontCollection> collection_;
    std::wstring familyName_;
    float size_ = 0;
    const Font* font_ = nullptr;
    std::shared_ptr<FontFace> face_;
    float lineHeight_ = 0, ascent_ = 0;
    mutable std::mutex fallbackMutex_;
    mutable std::unordered_map<char32_t, const Font*> fallbacks_;
};

// One glyph of a layout: the face that holds it, its baseline origin relative to the layout's top left,
// its advance, and the text position of its character (the trimming sign's glyphs have the position of
// the first character they replace).
struct LayoutGlyph {
    std::shared_ptr<FontFace> face;
    std::uint16_t glyph = 0;
    float x = 0, y = 0;
    float advance = 0;
    std::uint32_t textPosition = 0;
    bool trimmingSign = false;
};

// Where a text position or a point lies in a layout: the character's box (a line's height; width 0 at a
// line's end) in layout coordinates.
struct HitTestMetrics {
    std::uint32_t textPosition = 0;
    std::uint32_t length = 0;
    float left = 0, top = 0, width = 0, height = 0;
};

struct TextMetrics {
    float width = 0;  // of the widest line, trailing white space left out
    float widthIncludingTrailingWhitespace = 0;
    float height = 0;                         // every line's height
    float layoutWidth = 0, layoutHeight = 0;  // the maximum width and height
    std::uint32_t lineCount = 0;
};

class TextLayout {
public:
    // Lines break at line feeds, carriage returns and CR LF pairs only. The maximum width and height are
    // the layout box (negative counts as 0); text is not wrapped to it.
    static HResult create(std::shared_ptr<const TextFormat> format, std::wstring_view text, float maxWidth,
                          float maxHeight, std::shared_ptr<TextLayout>* out);

    // A negative width counts as 0; E_INVALIDARG for a width that is not a number.
    HResult setMaxWidth(float width);
    // Character trimming: a line wider than the maximum width keeps the characters that fit together
    // with the ellipsis sign ("…", or "..." when no font has it), which follows them. Off by default.
    void setTrimming(bool characterTrimming);

    const TextMetrics& metrics() const { return metrics_; }
    const std::vector<LayoutGlyph>& glyphs() const { return glyphs_; }
    // Whether a line was cut by the trimming.
    bool trimmed() const { return trimmed_; }
    const std::shared_ptr<const TextFormat>& format() const { return format_; }

    // Hit testing in character positions (code points of the text). The leading (or, trailing, the far)
    // edge of the character at the position; a position past the text is its end.
    HitTestMetrics hitTestTextPosition(std::uint32_t position, bool trailing, float* x, float* y) const;
    // The character nearest to the point on the line the point is on (lines above the first or below the
    // last count as those): trailing when the point is on the character's far half, or past its line's end
    // on a line of characters (then the last character). inside: the point lies on a character.
    HitTestMetrics hitTestPoint(float x, float y, bool* trailing, bool* inside) const;
    // One box per line that the range covers (an empty part of a line gives no box), moved by the origin.
    std::vector<HitTestMetrics> hitTestTextRange(std::uint32_t position, std::uint32_t length, float originX,
                                                 float originY) const;

private:
    struct Line {
        std::uint32_t start = 0, end = 0;  // end: the line break or the text's end
    };
    std::size_t lineOf(std::uint32_t position) const;
    TextLayout() = default;
    void layout();
    std::shared_ptr<const TextFormat> format_;
    std::u32string text_;
    float maxWidth_ = 0, maxHeight_ = 0;
    bool trimming_ = false;
    bool trimmed_ = false;
    TextMetrics metrics_;
    std::vector<LayoutGlyph> glyphs_;
    std::vector<Line> lines_;
    std::vector<float> caretX_;  // the leading edge of every position, one past the text's end included
};

}  // namespace Platform::Text
