#pragma once
// Media::TextDraw: the text of a text object turned into pixels. It lays the text out glyph by glyph from
// the design metrics of the font's face, in horizontal rows or vertical columns, with character and line
// spacing and each line aligned inside the text block; draws every glyph as an outline geometry with an
// optional border (a stroke under the fill) or a drop shadow, an optional strike-through line, and colour
// glyphs in their own colours; gives every character a display time; and obeys the inline control tags
// (<#..> colour, <@..> font, <s..> size, <p..> position, <r..> speed, <w..> wait, <c..> clear).
//
// A user constructs one object per frame, runs the measuring pass (drawLines without target), makes a
// texture of the measured size and runs a drawing pass into it (drawToBuffer; drawToBitmap draws into a
// CPU bitmap instead). In the per-character mode each character is drawn into a cell of one atlas and
// handed out as a texture (or bitmap) of its own.
// A character the chosen font lacks is drawn as that font's missing glyph: no other font is looked for, so
// the text keeps the look the user chose.
//
// Thread-compatible: one object per user and frame. Drawing into a texture or a bitmap takes the drawing
// lock; the measuring pass takes none.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "media/TextTags.h"
#include "media/resource/FontFace.h"
#include "platform/draw2d/Bitmap.h"
#include "platform/draw2d/Brush.h"
#include "platform/draw2d/RenderTarget.h"
#include "platform/draw2d/StrokeStyle.h"

namespace Resource {

// The glyph being placed, in pixels.
struct FontGlyph {
    float advanceX = 0, advanceY = 0;
    float offsetX = 0, offsetY = 0;  // from the pen position to the glyph's baseline origin
    float leftBearing = 0, rightBearing = 0, topBearing = 0, bottomBearing = 0;
    float leftOverhang = 0, rightOverhang = 0, topOverhang = 0, bottomOverhang = 0;
    std::uint32_t codePoint = 0;
    std::uint16_t glyphIndex = 0;
    Platform::Text::GlyphMetrics metrics;
    // The face that holds the glyph (the text's current face) and its scale at the text's size.
    std::shared_ptr<Platform::Text::FontFace> face;
    float scale = 0;

    void setGlyph(const FontFace& face, std::uint32_t codePoint);
    void setGlyphVertical(const FontFace& face, std::uint32_t codePoint);
};

}  // namespace Resource

namespace Media {

class ResourceBuffer;

class TextDraw {
public:
    using Color = std::array<float, 4>;  // red, green, blue, alpha in 0 to 1

    struct LineRecord {
        float thickness = 0, ascent = 0, offset = 0, length = 0;
    };
    struct CharacterRecord {
        std::int32_t index = 0;
        float time = 0;
        std::int32_t cellX = 0, cellY = 0, cellWidth = 0, cellHeight = 0;
        float centreX = 0, centreY = 0;  // the cell's centre in text-block coordinates
        float z = 0;
    };
    // Where a pass put one character: its number, the pen (block coordinates, before the advance), the
    // glyph's baseline origin, the font, size, border width, text colour (drawing pass) and time it had,
    // and whether the pass drew it.
    struct Placement {
        std::int32_t index = 0;
        std::uint32_t codePoint = 0;
        std::uint16_t glyphIndex = 0;
        float penX = 0, penY = 0;
        float originX = 0, originY = 0;
        float advanceX = 0, advanceY = 0;
        float size = 0;
        float borderWidth = 0;
        const Platform::Text::Font* font = nullptr;
        Color color{};
        double time = 0;
        std::uint32_t line = 0;
        bool drawn = false;
    };
    using CharacterCallback = std::function<void(std::shared_ptr<Platform::Draw2d::Bitmap> bitmap, std::int32_t index,
                                                 float time, float x, float y, float z)>;
    // Takes the buffer when it keeps it; a buffer left in the pointer is destroyed.
    using CharacterBufferCallback = std::function<void(std::unique_ptr<ResourceBuffer>& buffer, std::int32_t index,
                                                       float time, float x, float y, float z)>;
    // The colour of a preset colour name; false when the name is none. Installed by the program (the
    // palettes live above this layer); without one, colour tags take hexadecimal colours only.
    using PresetColorLookup = std::function<bool(const std::wstring& name, Color* color)>;
    static void setPresetColorLookup(PresetColorLookup lookup);
    // Drawing passes into a texture or bitmap made so far in the run, over all objects and threads: lets
    // a test see whether a user drew again or reused what it drew.
    static std::uint64_t drawingPasses();

    // How far past a time a character or tag still counts as due then: the object's time comes as a float
    // and a character's time is a running sum of 1 / speed, both rounded, so one due exactly on a frame
    // would otherwise show, or be counted from, a frame late.
    static double dueTolerance(double time) { return 1e-6 * std::max(1.0, std::abs(time)); }

    // text and baseFontName are borrowed and must outlive the object. An empty base font name is the
    // settings' "DefaultFamily".
    TextDraw(const wchar_t* text, const wchar_t* baseFontName, float baseSize, float borderFactor, float shadowFactor,
             bool roundJoin, bool bold, bool italic, bool vertical, float lineAlign, float characterSpacing,
             float lineSpacing, double timeLimit, double speed, const Color& baseTextColor,
             const Color& baseDecorationColor);

    // One pass over the whole text: without target it measures; a drawing pass needs a measuring pass
    // before it. Drawing calls go to the target, which must be drawing (beginDraw) and is used under the
    // caller's drawing lock. Throws on a failed lookup of a font or glyph.
    void drawLines(Platform::Draw2d::RenderTarget* target);
    // Drawing passes draw only what lies in the rectangle (x, y)-(x + width, y + height) of the measured
    // text image (overhangs included), shifted so that the rectangle's corner lands at the target's
    // origin: a text larger than any texture is drawn in the part that can be seen. Characters outside it
    // are laid out all the same; whole lines outside it are stepped over without their glyphs when the
    // text holds no tag. In the per-character mode the rectangle is a page of the atlas.
    void setClip(float x, float y, float width, float height);
    // Draws the measured text into the bitmap (not cleared here) under the drawing lock; nothing when no
    // character was laid out. Throws when the draw fails: a failed draw is never a blank success.
    void drawToBitmap(const std::shared_ptr<Platform::Draw2d::Bitmap>& bitmap);
    // Draws the measured text into the texture of the buffer on the shared drawing context of the Direct3D
    // service, under the drawing lock; the drawn pixels replace the whole texture at the end (the caller
    // makes a new or cleared buffer, as for every drawing into a texture). Nothing when no character was
    // laid out. A format that can not be drawn into, a failed glyph or a failed end of the draw throws
    // (logged with its call) and leaves the texture as it was: never a blank success.
    void drawToBuffer(ResourceBuffer& buffer);
    // Per-character mode, after drawToBuffer into the atlas: one buffer (default format) of each
    // character's cell, handed to the callback as drawCharacterBitmaps does. An atlas larger than a texture
    // is drawn page by page: the page at (pageX, pageY) of the atlas, drawn with setClip(pageX, pageY, ...),
    // hands out the cells that lie in it.
    void drawCharacterBuffers(ResourceBuffer& atlas, const CharacterBufferCallback& callback, std::uint32_t pageX = 0,
                              std::uint32_t pageY = 0);
    // The side of an atlas page, the largest texture: no cell crosses a page's edge.
    static constexpr std::uint32_t kAtlasPage = 16384;
    // Per-character mode, after drawToBitmap into the atlas: one bitmap of each character's cell, handed
    // to the callback with its index, time, position (overhangs included) and z; cells outside the atlas
    // are left out.
    void drawCharacterBitmaps(const Platform::Draw2d::Bitmap& atlas, const CharacterCallback& callback);

    // Results of the passes.
    float width = 0, height = 0;
    float overhangLeft = 0, overhangRight = 0, overhangTop = 0, overhangBottom = 0;
    std::uint32_t characterCount = 0;
    std::uint32_t lineIndex = 0;
    std::int32_t firstVisible = 0;
    std::vector<LineRecord> lines;
    float atlasWidth = 0, atlasHeight = 0;
    bool perCharacter = false;
    std::vector<CharacterRecord> characters;
    std::vector<Placement> placements;  // of the last pass
    bool keepPlacements = true;         // false: passes record no placements (a long text's users need none)
    bool measured = false;

    // State read by the tags and visible for tests.
    float size = 0;
    float borderWidth = 0;
    float shadowOffset = 0;
    float lineThickness = 0, lineAscent = 0;
    float penX = 0, penY = 0, penZ = 0;
    double secondsPerCharacter = 0;
    double time = 0;
    Color textColor{}, decorationColor{};
    std::wstring fontName;
    const Resource::FontFace& currentFace() const { return face_; }
    // The stroke of borders and lines: none (flat caps, miter joins) unless the object asks for round ones.
    const Platform::Draw2d::StrokeStyle* strokeStyle() const { return strokeStyle_.get(); }

private:
    struct PendingLine {
        float cross = 0, thickness = 0, start = 0, end = 0;
        bool pending = false;
    };

    void applyFont(const std::wstring& family, float newSize, float newBorderWidth, bool isBold, bool isItalic,
                   bool isStrike);
    void applyColors(const Color& text, const Color& decoration);
    // A font size limited to 1 to 1000 (1 for a size that is not a number).
    static float limitedSize(float asked);
    // The object's own border width: its size times the border factor.
    float objectBorderWidth() const;
    // Whether a character or tag due at the time has appeared by the object's time.
    bool hasAppeared(double at) const;
    void reset();
    void beginLine();
    void endLine();
    // Lays out one line; false when the text ended.
    bool layoutLine();
    void placeGlyph(std::uint32_t codePoint);
    // A colour glyph drawn from a bitmap has an empty outline, so its design metrics show no ink: its
    // bearings are taken from the bitmap, so that the text block and the glyph's cell hold all of it.
    void takeBitmapInk();
    void layoutCharacter(std::uint32_t codePoint);
    void drawGlyph(float x, float y);
    bool drawColorGlyph(float gx, float gy);
    void flushLine();
    void growLine();
    // Drawing pass with a clip: whether the glyph at (x, y) of the target may touch the clip.
    bool insideClip(float x, float y) const;
    // Drawing pass with a clip, at the start of a line: steps over the line when none of it can be seen
    // (the cursor then stands at its line feed or the end, the counts and the time as after laying it out).
    bool skipHiddenLine();

    // Tags: cursor_ stands after "<"; true when a tag was applied (cursor_ then after its ">").
    bool parseTag();
    // The handlers, with the groups of their patterns; a number that cannot be read throws.
    void tagColor(const TagMatch& m);
    void tagFont(const TagMatch& m);
    void tagSize(const TagMatch& m);
    bool tagPosition(const TagMatch& m);
    void tagSpeed(const TagMatch& m);
    void tagWait(const TagMatch& m);
    void tagClear(const TagMatch& m);

    // Constructor parameters.
    const wchar_t* text_;
    std::wstring baseFontName_;
    float baseSize_;
    float borderFactor_;
    float shadowFactor_;
    bool roundJoin_;
    bool bold_, italic_, strike_ = false;
    bool vertical_;
    float lineAlign_;
    float characterSpacing_, lineSpacing_;
    double timeLimit_;
    double speed_;
    Color baseTextColor_, baseDecorationColor_;

    const wchar_t* cursor_ = nullptr;
    TagScanner tags_;
    Resource::FontFace face_;
    // The faces this object looked up, by family, bold and italic, reused by later tags and passes.
    std::map<std::tuple<std::wstring, bool, bool>, Resource::FontFace> faces_;
    Resource::FontGlyph glyph_;
    // The bitmap box of each colour bitmap glyph placed so far, by face, glyph and size (none: no bitmap).
    std::map<std::tuple<const void*, std::uint16_t, float>, std::optional<std::array<float, 4>>> bitmapInk_;
    float margin_ = 1, shadowMargin_ = 1;
    float lineOffset_ = 0, lineLength_ = 0;
    std::uint32_t charactersSinceWait_ = 0;
    std::uint32_t lineCharacterCount_ = 0;
    float cellX_ = 0, rowY_ = 0, rowHeight_ = 0;
    float cell_[4] = {0, 0, 0, 0};
    PendingLine pendingLine_;
    bool clipped_ = false;
    float clipX_ = 0, clipY_ = 0, clipWidth_ = 0, clipHeight_ = 0;
    int hasTags_ = -1;  // whether the text holds "<" (-1 until asked)
    Platform::Draw2d::RenderTarget* target_ = nullptr;
    std::shared_ptr<Platform::Draw2d::SolidColorBrush> textBrush_, decorationBrush_;
    std::shared_ptr<Platform::Draw2d::StrokeStyle> strokeStyle_;
};

}  // namespace Media
