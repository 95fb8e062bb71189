#include "media/TextDraw.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cwchar>
#include <mutex>
#include <optional>
#include <utility>

#include "media/FontManager.h"
#include "media/RenderTarget.h"
#include "media/ResourceBuffer.h"
#include "media/Surface.h"
#include "media/resource/ResourceService.h"
#include "platform/draw2d/DrawingLock.h"
#include "platform/draw2d/Geometry.h"
#include "platform/draw2d/SvgDocument.h"
#include "system/Exception.h"
#include "system/SettingService.h"
#include "system/Singleton.h"

namespace Resource {

namespace {

using Platform::Text::failed;

// The glyph of a character in the text's own face. A character the face lacks keeps the face's missing
// glyph (index 0): no other font is looked for, so the text shows in the font the user chose.
void mapCharacter(const FontFace& face, std::uint32_t codePoint, FontGlyph& glyph, const char* place) {
    if (!face.face) throw System::Exception::fromMessage(place, "no font face.", nullptr);
    const char32_t c = static_cast<char32_t>(codePoint);
    glyph.face = face.face;
    glyph.scale = face.scale;
    glyph.face->glyphIndices(&c, 1, &glyph.glyphIndex);
}

void readMetrics(FontGlyph& glyph, const char* place) {
    const Platform::Text::HResult hr = glyph.face->designGlyphMetrics(&glyph.glyphIndex, 1, &glyph.metrics);
    if (failed(hr)) throw System::Exception::fromHResult("fontFace->GetDesignGlyphMetrics", place, hr);
    const Platform::Text::GlyphMetrics& m = glyph.metrics;
    glyph.advanceX = m.advanceWidth * glyph.scale;
    glyph.advanceY = m.advanceHeight * glyph.scale;
    glyph.leftBearing = m.leftSideBearing * glyph.scale;
    glyph.rightBearing = m.rightSideBearing * glyph.scale;
    glyph.topBearing = m.topSideBearing * glyph.scale;
    glyph.bottomBearing = m.bottomSideBearing * glyph.scale;
    // Ink outside the glyph's advance box, on each side: a character drawn into a cell of its own gets
    // room for it, in vertical columns as in rows.
    glyph.leftOverhang = std::max(0.0f, -glyph.leftBearing);
    glyph.rightOverhang = std::max(0.0f, -glyph.rightBearing);
    glyph.topOverhang = std::max(0.0f, -glyph.topBearing);
    glyph.bottomOverhang = std::max(0.0f, -glyph.bottomBearing);
}

}  // namespace

void FontGlyph::setGlyph(const FontFace& fontFace, std::uint32_t character) {
    constexpr const char* kPlace = "Resource::FontGlyph::setGlyph";
    codePoint = character;
    mapCharacter(fontFace, character, *this, kPlace);
    readMetrics(*this, kPlace);
    offsetX = 0;
    offsetY = 0;
}

void FontGlyph::setGlyphVertical(const FontFace& fontFace, std::uint32_t character) {
    constexpr const char* kPlace = "Resource::FontGlyph::setGlyphVertical";
    codePoint = character;
    mapCharacter(fontFace, character, *this, kPlace);
    std::uint16_t variant = glyphIndex;
    face->verticalGlyphVariants(1, &glyphIndex, &variant);
    glyphIndex = variant;
    readMetrics(*this, kPlace);
    offsetX = 0;
    offsetY = metrics.verticalOriginY * scale;
}

}  // namespace Resource

namespace Media {

namespace {

using Platform::Draw2d::Point;
using Platform::Os::failed;

constexpr const char* kDrawPlace = "Media::TextDraw::drawGlyph";

std::atomic<std::uint64_t> drawingPassCount{0};

std::mutex presetMutex;
TextDraw::PresetColorLookup& presetLookup() {
    static TextDraw::PresetColorLookup lookup;
    return lookup;
}

Platform::Draw2d::Color toColor(const TextDraw::Color& c) { return {c[0], c[1], c[2], c[3]}; }

// The outline as a filled, non-zero geometry at the glyph's origin.
std::shared_ptr<Platform::Draw2d::PathGeometry> outlineGeometry(const Platform::Text::FontFace& face,
                                                                std::uint16_t glyph, float emSize) {
    Platform::Text::GlyphOutline outline;
    Platform::Text::HResult hr = face.glyphOutline(glyph, emSize, &outline);
    if (failed(hr)) throw System::Exception::fromHResult("font.get()->GetGlyphRunOutline", kDrawPlace, hr);
    auto geometry = Platform::Draw2d::PathGeometry::create();
    std::shared_ptr<Platform::Draw2d::GeometrySink> sink;
    hr = geometry->open(&sink);
    if (failed(hr)) throw System::Exception::fromHResult("geometry->Open", kDrawPlace, hr);
    sink->setFillMode(Platform::Draw2d::FillMode::Winding);
    bool inFigure = false;
    using Command = Platform::Text::OutlineCommand;
    for (const Command& c : outline) {
        switch (c.kind) {
            case Command::MoveTo:
                if (inFigure) sink->endFigure(Platform::Draw2d::FigureEnd::Closed);
                sink->beginFigure({c.x[0], c.y[0]}, Platform::Draw2d::FigureBegin::Filled);
                inFigure = true;
                break;
            case Command::LineTo:
                sink->addLine({c.x[0], c.y[0]});
                break;
            case Command::QuadTo:
                sink->addQuadraticBezier({{c.x[0], c.y[0]}, {c.x[1], c.y[1]}});
                break;
            case Command::CubicTo:
                sink->addBezier({{c.x[0], c.y[0]}, {c.x[1], c.y[1]}, {c.x[2], c.y[2]}});
                break;
            case Command::Close:
                if (inFigure) sink->endFigure(Platform::Draw2d::FigureEnd::Closed);
                inFigure = false;
                break;
        }
    }
    if (inFigure) sink->endFigure(Platform::Draw2d::FigureEnd::Closed);
    hr = sink->close();
    if (failed(hr)) throw System::Exception::fromHResult("slink->Close", kDrawPlace, hr);
    return geometry;
}

}  // namespace

TextDraw::PresetColorLookup presetColorLookupCopy() {
    const std::lock_guard<std::mutex> lock(presetMutex);
    return presetLookup();
}

std::uint64_t TextDraw::drawingPasses() { return drawingPassCount.load(std::memory_order_relaxed); }

void TextDraw::setPresetColorLookup(PresetColorLookup lookup) {
    const std::lock_guard<std::mutex> lock(presetMutex);
    presetLookup() = std::move(lookup);
}

TextDraw::TextDraw(const wchar_t* text, const wchar_t* baseFontName, float baseSize, float borderFactor,
                   float shadowFactor, bool roundJoin, bool bold, bool italic, bool vertical, float lineAlign,
                   float characterSpacing, float lineSpacing, double timeLimit, double speed,
                   const Color& baseTextColor, const Color& baseDecorationColor)
    : text_(text ? text : L""),
      baseFontName_(baseFontName && *baseFontName ? std::wstring(baseFontName) : Setting::DefaultFamily),
      baseSize_(baseSize),
      borderFactor_(borderFactor),
      shadowFactor_(shadowFactor),
      roundJoin_(roundJoin),
      bold_(bold),
      italic_(italic),
      vertical_(vertical),
      lineAlign_(lineAlign),
      // A spacing that is no finite distance (a script's movement may give any number) adds none: an
      // undefined one would lose every later character of the line, an infinite one the whole block.
      characterSpacing_(std::isfinite(characterSpacing) ? characterSpacing : 0.0f),
      lineSpacing_(std::isfinite(lineSpacing) ? lineSpacing : 0.0f),
      timeLimit_(timeLimit),
      speed_(speed),
      baseTextColor_(baseTextColor),
      baseDecorationColor_(baseDecorationColor) {}

void TextDraw::applyFont(const std::wstring& family, float newSize, float newBorderWidth, bool isBold, bool isItalic,
                         bool isStrike) {
    const float limited = limitedSize(newSize);
    // A registry lookup costs far more than a glyph (most for a family that is not installed, which falls
    // back to the default): a text with thousands of font or size tags reuses the faces it looked up. The
    // faces are bounded, so a text naming ever new families keeps no more than a few.
    constexpr std::size_t kMaxFaces = 64;
    const std::tuple<std::wstring, bool, bool> key{family, isBold, isItalic};
    auto known = faces_.find(key);
    if (known == faces_.end()) {
        Resource::FontFace looked;
        looked.setFont(family, limited, isBold, isItalic, isStrike, vertical_);
        if (faces_.size() >= kMaxFaces) {
            faces_.clear();
            // Its entries name faces by address, which a face made later may take.
            bitmapInk_.clear();
        }
        known = faces_.emplace(key, std::move(looked)).first;
    }
    // Only a face that could be had changes the size and border: a tag whose font fails is laid out as
    // text and leaves the text after it as it was.
    size = limited;
    // An undefined border width is none: it would leave the block without its margin.
    borderWidth = std::fmax(newBorderWidth, 0.0f);
    face_ = known->second;
    face_.resize(size, isStrike, vertical_);
    // Rounded caps and joins are the shared round style; without them the platform's flat caps and miter
    // joins.
    if (!roundJoin_)
        strokeStyle_.reset();
    else if (!strokeStyle_)
        strokeStyle_ = Resource::StrokeStyleList::shared(2);
    shadowOffset = shadowFactor_ > 0 ? size * 0.05f : 0.0f;
    margin_ = borderWidth * 0.5f + 1.0f;
    shadowMargin_ = margin_ + shadowOffset;
}

bool TextDraw::hasAppeared(double at) const {
    // Within a millionth of the object's time it counts as due: the eighth character at 10 a second shows
    // on frame 21 at 30 frames a second, not on frame 22.
    return at <= timeLimit_ + dueTolerance(timeLimit_);
}

float TextDraw::limitedSize(float asked) {
    if (std::isnan(asked)) return 1.0f;
    return std::clamp(asked, 1.0f, 1000.0f);
}

float TextDraw::objectBorderWidth() const {
    // A size that is no finite number is drawn at its limit, and its border is that size's: an infinite or
    // undefined border would leave no room to draw the text in.
    const float from = std::isfinite(baseSize_) ? baseSize_ : limitedSize(baseSize_);
    return from * borderFactor_;
}

void TextDraw::applyColors(const Color& text, const Color& decoration) {
    if (!target_) return;
    textColor = text;
    decorationColor = decoration;
    textBrush_ = Platform::Draw2d::SolidColorBrush::create(toColor(text));
    Color d = decoration;
    if (shadowFactor_ > 0) d[3] *= shadowFactor_;
    decorationBrush_ = Platform::Draw2d::SolidColorBrush::create(toColor(d));
}

void TextDraw::reset() {
    applyFont(baseFontName_, baseSize_, objectBorderWidth(), bold_, italic_, strike_);
    applyColors(baseTextColor_, baseDecorationColor_);
    secondsPerCharacter = speed_ > 0 ? 1.0 / speed_ : 0.0;
    cursor_ = text_;
    tags_.reset();
    fontName = baseFontName_;
    penX = penY = penZ = 0;
    if (!measured) {
        width = height = 0;
        overhangLeft = overhangRight = overhangTop = overhangBottom = 0;
        firstVisible = 0;
    }
    if (vertical_) penX = measured ? width : 0;
    time = 0;
    charactersSinceWait_ = characterCount = lineIndex = 0;
    rowY_ = atlasWidth = atlasHeight = 0;
    pendingLine_ = PendingLine();
    placements.clear();
    // A further drawing pass repeats the layout: its records replace those of the previous one instead of
    // handing every character out twice.
    characters.clear();
}

void TextDraw::drawLines(Platform::Draw2d::RenderTarget* target) {
    target_ = target;
    reset();
    for (;;) {
        const bool more = layoutLine();
        endLine();
        if (vertical_) {
            const float v = penX - lineThickness;
            width = std::max(width, -v);
            penX = v - lineSpacing_;
        } else {
            const float v = penY + lineThickness;
            height = std::max(height, v);
            penY = v + lineSpacing_;
        }
        flushLine();
        // Text that is still appearing costs only its visible lines.
        if (measured && !hasAppeared(time)) return;
        if (!more) {
            measured = true;
            return;
        }
    }
}

void TextDraw::beginLine() {
    if (lineIndex < lines.size()) {
        const LineRecord& r = lines[lineIndex];
        lineThickness = r.thickness;
        lineAscent = r.ascent;
        lineOffset_ = r.offset;
        lineLength_ = r.length;
    } else {
        lineThickness = face_.lineHeight;
        lineAscent = face_.ascent;
        lineOffset_ = 0;
        lineLength_ = 0;
    }
    const float shift = lineLength_ > 0 ? ((vertical_ ? height : width) - lineLength_) * lineAlign_ : 0.0f;
    (vertical_ ? penY : penX) = lineOffset_ + shift;
    lineCharacterCount_ = 0;
    cellX_ = 0;
    rowHeight_ = 0;
}

void TextDraw::endLine() {
    if (lineIndex >= lines.size()) lines.push_back({lineThickness, lineAscent, lineOffset_, vertical_ ? penY : penX});
    ++lineIndex;
    atlasWidth = std::max(atlasWidth, cellX_);
    rowY_ += rowHeight_;
    atlasHeight = std::max(atlasHeight, rowY_);
}

static_assert(TextDraw::kAtlasPage == ResourceBuffer::kMaxSize);

void TextDraw::setClip(float x, float y, float w, float h) {
    clipped_ = true;
    clipX_ = x;
    clipY_ = y;
    clipWidth_ = w;
    clipHeight_ = h;
}

bool TextDraw::insideClip(float x, float y) const {
    if (!clipped_) return true;
    // Ink stays within a few sizes of the pen: bearings, border, shadow and the line's height.
    const float pad = 2 * std::max(size, lineThickness) + borderWidth + shadowOffset + 2;
    const float w = std::abs(glyph_.advanceX), h = std::abs(glyph_.advanceY) + lineThickness;
    return x + w + pad >= 0 && x - pad <= clipWidth_ && y + h + pad >= 0 && y - pad <= clipHeight_;
}

bool TextDraw::skipHiddenLine() {
    if (!clipped_ || !target_ || perCharacter || lineIndex >= lines.size()) return false;
    if (hasTags_ < 0) hasTags_ = std::wcschr(text_, L'<') ? 1 : 0;
    // A tag may change what follows (fonts, colours, times, a clear): such a text is laid out whole.
    if (hasTags_) return false;
    const float pad = 2 * std::max(size, lineThickness) + borderWidth + shadowOffset + 2;
    if (vertical_) {
        const float x = overhangLeft + penX - clipX_;
        if (x + pad >= 0 && x - lineThickness - pad <= clipWidth_) return false;
    } else {
        const float y = overhangTop + penY - clipY_;
        if (y + lineThickness + pad >= 0 && y - pad <= clipHeight_) return false;
    }
    // Counted as layoutLine counts: control characters take no place, a surrogate pair is one character.
    for (;;) {
        const wchar_t c = *cursor_;
        if (c == 0 || c == L'\n') return true;
        ++cursor_;
        if (static_cast<std::uint32_t>(c) < 32) continue;
        if (c >= 0xD800 && c <= 0xDBFF && *cursor_ >= 0xDC00 && *cursor_ <= 0xDFFF) ++cursor_;
        ++lineCharacterCount_;
        ++characterCount;
        ++charactersSinceWait_;
        time += secondsPerCharacter;
    }
}

bool TextDraw::layoutLine() {
    beginLine();
    if (skipHiddenLine()) {
        if (*cursor_ == 0) return false;
        ++cursor_;
        return true;
    }
    for (;;) {
        const wchar_t c = *cursor_;
        if (c == 0) return false;
        ++cursor_;
        if (c == L'\n') return true;
        if (c == L'<') {
            if (!parseTag()) layoutCharacter(L'<');
            continue;
        }
        if (static_cast<std::uint32_t>(c) < 32) continue;
        std::uint32_t codePoint = static_cast<std::uint32_t>(c);
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && *cursor_ >= 0xDC00 && *cursor_ <= 0xDFFF) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (static_cast<std::uint32_t>(*cursor_) - 0xDC00);
            ++cursor_;
        }
        layoutCharacter(codePoint);
    }
}

void TextDraw::layoutCharacter(std::uint32_t codePoint) {
    if (lineCharacterCount_ > 0) (vertical_ ? penY : penX) += characterSpacing_;
    placeGlyph(codePoint);
    const bool drawn =
        static_cast<std::int64_t>(characterCount) >= firstVisible && hasAppeared(time) && target_ != nullptr;
    if (keepPlacements)
        placements.push_back({static_cast<std::int32_t>(characterCount), codePoint, glyph_.glyphIndex, penX, penY,
                              penX + glyph_.offsetX, penY + glyph_.offsetY, glyph_.advanceX, glyph_.advanceY, size,
                              borderWidth, face_.font, textColor, time, lineIndex, drawn});
    if (drawn) {
        if (!perCharacter) {
            const float x = overhangLeft + penX - clipX_, y = overhangTop + penY - clipY_;
            if (insideClip(x, y)) drawGlyph(x, y);
        } else {
            const float k = vertical_ ? face_.ascent - lineAscent + lineThickness : 0.0f;
            const float j = vertical_ ? 0.0f : face_.ascent - lineAscent;
            // The shadow falls right and down: the cell keeps its room (shadowMargin) on those sides, as
            // the whole-text block does, so a shadowed character is never cut at the bottom of its cell.
            const float a = glyph_.leftOverhang + margin_ + k;
            const float b = glyph_.topOverhang + margin_ + j;
            CharacterRecord r;
            r.index = static_cast<std::int32_t>(characterCount);
            r.time = static_cast<float>(time);
            r.cellX = static_cast<std::int32_t>(cell_[0]);
            r.cellY = static_cast<std::int32_t>(cell_[1]);
            r.cellWidth = static_cast<std::int32_t>(cell_[2]);
            r.cellHeight = static_cast<std::int32_t>(cell_[3]);
            r.centreX = cell_[2] * 0.5f + penX - a;
            r.centreY = cell_[3] * 0.5f + penY - b;
            r.z = penZ;
            characters.push_back(r);
            // A clip picks the page of the atlas that the target holds; the cells of other pages are
            // recorded only.
            const bool inPage = !clipped_ || (cell_[0] >= clipX_ && cell_[0] < clipX_ + clipWidth_ &&
                                              cell_[1] >= clipY_ && cell_[1] < clipY_ + clipHeight_);
            if (inPage) drawGlyph(cell_[0] + a - clipX_, cell_[1] + b - clipY_);
        }
    }
    if (vertical_) {
        penY += glyph_.advanceY;
        height = std::max(height, penY);
        width = std::max(width, lineThickness - penX);
    } else {
        penX += glyph_.advanceX;
        width = std::max(width, penX);
        height = std::max(height, penY + lineThickness);
    }
    ++lineCharacterCount_;
    ++characterCount;
    ++charactersSinceWait_;
    time += secondsPerCharacter;
}

void TextDraw::placeGlyph(std::uint32_t codePoint) {
    // How far a glyph stands out of its column on each side, beyond what its bearings show: it is centred
    // across the column by its advance, so one wider than the column (a per-mille sign, a wide symbol)
    // reaches past both of its sides by half the difference. The side overhangs take that room, so that
    // neither the text block nor the glyph's own cell cuts it.
    float beyond = 0;
    if (vertical_) {
        glyph_.setGlyphVertical(face_, codePoint);
        takeBitmapInk();
        glyph_.offsetX = -glyph_.advanceX * 0.5f - lineAscent;
        beyond = std::max(0.0f, (glyph_.advanceX - face_.lineHeight) * 0.5f);
        glyph_.leftOverhang = std::max(0.0f, beyond - glyph_.leftBearing);
        glyph_.rightOverhang = std::max(0.0f, beyond - glyph_.rightBearing);
    } else {
        glyph_.setGlyph(face_, codePoint);
        takeBitmapInk();
        glyph_.offsetY = lineAscent;
    }
    const Resource::FontGlyph& g = glyph_;
    if (!measured) {
        if (vertical_) {
            // The ink never starts above the column's start. Only a glyph whose ink reaches before its pen
            // moves the column: a pen taken back by a negative spacing is covered by the overhang, and moving
            // it further back would also shift the column's earlier glyphs in the drawing pass away from
            // where they were measured.
            if (g.topBearing < 0 && g.topBearing + penY < 0) {
                lineOffset_ -= g.topBearing;
                penY -= g.topBearing;
            }
            overhangTop = std::max(overhangTop, margin_ - g.topBearing - penY);
            overhangBottom = std::max(overhangBottom, shadowMargin_ - g.bottomBearing);
            overhangRight = std::max(overhangRight, shadowMargin_ + penX + beyond - g.rightBearing);
            overhangLeft = std::max(overhangLeft, margin_ + beyond - g.leftBearing);
        } else {
            // The ink never starts left of the line's start (as for columns, only for ink before the pen).
            if (g.leftBearing < 0 && g.leftBearing + penX < 0) {
                lineOffset_ -= g.leftBearing;
                penX -= g.leftBearing;
            }
            overhangLeft = std::max(overhangLeft, margin_ - g.leftBearing - penX);
            overhangRight = std::max(overhangRight, shadowMargin_ - g.rightBearing);
            overhangTop = std::max(overhangTop, margin_ - g.topBearing - penY);
            overhangBottom = std::max(overhangBottom, shadowMargin_ - g.bottomBearing);
        }
    }
    const float e = margin_ + shadowMargin_;
    float cellWidth, cellHeight;
    if (vertical_) {
        cellWidth = std::ceil(g.leftOverhang + g.rightOverhang + e + face_.lineHeight);
        cellHeight = std::ceil(g.topOverhang + g.bottomOverhang + e + g.advanceY);
    } else {
        cellWidth = std::ceil(g.leftOverhang + g.rightOverhang + e + g.advanceX);
        cellHeight = std::ceil(g.topOverhang + g.bottomOverhang + e + face_.lineHeight);
    }
    // The atlas is cut into pages of the largest texture: a cell that would pass a page's right side
    // starts a new row, and one that would cross a page's bottom starts at the next page, so that every
    // cell lies whole in one page.
    const auto page = static_cast<float>(kAtlasPage);
    if (cellX_ > 0 && std::ceil(cellX_) + cellWidth > page) {
        atlasWidth = std::max(atlasWidth, cellX_);
        rowY_ += rowHeight_;
        cellX_ = 0;
        rowHeight_ = 0;
    }
    const float pageTop = std::floor(std::ceil(rowY_) / page) * page;
    if (cellHeight <= page && std::ceil(rowY_) + cellHeight > pageTop + page) {
        atlasWidth = std::max(atlasWidth, cellX_);
        rowY_ = pageTop + page;
        cellX_ = 0;
        rowHeight_ = 0;
    }
    cell_[0] = std::ceil(cellX_);
    cell_[1] = std::ceil(rowY_);
    cell_[2] = cellWidth;
    cell_[3] = cellHeight;
    cellX_ += cellWidth;
    rowHeight_ = std::max(rowHeight_, cellHeight);
}

void TextDraw::takeBitmapInk() {
    Resource::FontGlyph& g = glyph_;
    const Platform::Text::GlyphMetrics& m = g.metrics;
    // Only a glyph whose outline is empty (its box collapsed at the origin) can be a bitmap: one with an
    // outline is measured by it, and its colour forms draw within it.
    if (m.leftSideBearing != 0 || m.rightSideBearing != static_cast<std::int32_t>(m.advanceWidth)) return;
    if (!g.face || !g.face->hasColorGlyphs()) return;
    const std::tuple<const void*, std::uint16_t, float> key{g.face.get(), g.glyphIndex, size};
    auto known = bitmapInk_.find(key);
    if (known == bitmapInk_.end()) {
        // Left, right, top and bottom of the bitmap as drawColorGlyph places it, from the glyph's baseline
        // origin (y downwards); none for a glyph without a bitmap.
        std::optional<std::array<float, 4>> box;
        Platform::Text::ColorGlyphBitmap strike;
        if (g.face->colorGlyphBitmap(g.glyphIndex, size, &strike) && strike.ppem > 0 && strike.width > 0 &&
            strike.height > 0) {
            const float k = size / strike.ppem;
            box = std::array<float, 4>{static_cast<float>(strike.left) * k,
                                       (static_cast<float>(strike.left) + static_cast<float>(strike.width)) * k,
                                       -static_cast<float>(strike.top) * k,
                                       (static_cast<float>(strike.height) - static_cast<float>(strike.top)) * k};
        }
        if (bitmapInk_.size() >= 256) bitmapInk_.clear();
        known = bitmapInk_.emplace(key, box).first;
    }
    if (!known->second) return;
    const auto& [left, right, top, bottom] = *known->second;
    const float origin = static_cast<float>(m.verticalOriginY) * g.scale;
    g.leftBearing = left;
    g.rightBearing = g.advanceX - right;
    g.topBearing = origin + top;
    g.bottomBearing = g.advanceY - origin - bottom;
    g.leftOverhang = std::max(0.0f, -g.leftBearing);
    g.rightOverhang = std::max(0.0f, -g.rightBearing);
    g.topOverhang = std::max(0.0f, -g.topBearing);
    g.bottomOverhang = std::max(0.0f, -g.bottomBearing);
}

void TextDraw::drawGlyph(float x, float y) {
    const float gx = x + glyph_.offsetX, gy = y + glyph_.offsetY;
    if (drawColorGlyph(gx, gy)) return;
    const std::shared_ptr<const Platform::Draw2d::Geometry> geometry =
        outlineGeometry(*glyph_.face, glyph_.glyphIndex, size);
    // The stroke lies under the fill, so the visible border is half the stroke width; a width of 0 draws
    // no stroke.
    RenderTargetDirect3D drawer(target_);
    if (shadowOffset > 0) {
        drawer.drawGeometry(geometry, decorationBrush_.get(), gx + shadowOffset, gy + shadowOffset,
                            decorationBrush_.get(), borderWidth, strokeStyle_.get());
        drawer.drawGeometry(geometry, textBrush_.get(), gx, gy, textBrush_.get(), borderWidth, strokeStyle_.get());
    } else {
        drawer.drawGeometry(geometry, textBrush_.get(), gx, gy, decorationBrush_.get(), borderWidth,
                            strokeStyle_.get());
    }

    if (face_.strikeoutThickness > 0 && !perCharacter) {
        PendingLine piece;
        piece.thickness = face_.strikeoutThickness;
        piece.pending = true;
        if (vertical_) {
            piece.cross = x - lineThickness * 0.5f;
            piece.start = y;
            piece.end = y + glyph_.advanceY;
        } else {
            piece.cross = gy - face_.strikeoutPosition;
            piece.start = gx;
            piece.end = gx + glyph_.advanceX;
        }
        if (pendingLine_.pending && pendingLine_.cross == piece.cross && pendingLine_.thickness == piece.thickness) {
            pendingLine_.start = std::min(pendingLine_.start, piece.start);
            pendingLine_.end = std::max(pendingLine_.end, piece.end);
        } else {
            flushLine();
            pendingLine_ = piece;
        }
    }
}

bool TextDraw::drawColorGlyph(float gx, float gy) {
    const Platform::Text::FontFace& face = *glyph_.face;
    if (!face.hasColorGlyphs()) return false;
    std::vector<Platform::Text::ColorGlyphLayer> layers;
    if (face.colorGlyphLayers(glyph_.glyphIndex, &layers)) {
        target_->setTransform(Platform::Draw2d::Matrix::translation(gx, gy));
        for (const Platform::Text::ColorGlyphLayer& layer : layers) {
            const auto geometry = outlineGeometry(face, layer.glyph, size);
            const auto brush = layer.foreground
                                   ? textBrush_
                                   : Platform::Draw2d::SolidColorBrush::create({layer.r, layer.g, layer.b, layer.a});
            target_->fillGeometry(*geometry, *brush);
        }
        target_->setTransform(Platform::Draw2d::Matrix::identity());
        return true;
    }
    Platform::Text::ColorGlyphSvg svg;
    if (face.colorGlyphSvg(glyph_.glyphIndex, &svg) && svg.unitsPerEm > 0) {
        // The document is in design units with its origin on the glyph's baseline origin. It is drawn once as
        // the font holds it, so the renderer reads it once, for this draw only.
        const float k = size / svg.unitsPerEm;
        target_->setTransform(
            Platform::Draw2d::Matrix::scale(k, k).then(Platform::Draw2d::Matrix::translation(gx, gy)));
        const bool drawn = Platform::Draw2d::SvgDocument::drawElementFrom(
            svg.document.data(), svg.document.size(), {svg.unitsPerEm, svg.unitsPerEm}, *target_, svg.elementId);
        target_->setTransform(Platform::Draw2d::Matrix::identity());
        if (drawn) return true;
    }
    Platform::Text::ColorGlyphBitmap strike;
    if (!face.colorGlyphBitmap(glyph_.glyphIndex, size, &strike) || strike.ppem <= 0) return false;
    std::shared_ptr<Platform::Draw2d::Bitmap> bitmap;
    const Platform::Draw2d::HResult hr = Platform::Draw2d::Bitmap::create(
        strike.width, strike.height, Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied, strike.pixels.data(),
        strike.width * 4, Platform::Draw2d::PixelOrder::Bgra, Platform::Draw2d::AlphaMode::Premultiplied, &bitmap);
    if (failed(hr)) throw System::Exception::fromHResult("deviceContext->CreateBitmap", kDrawPlace, hr);
    const float k = size / strike.ppem;
    const Platform::Draw2d::Rect destination{gx + strike.left * k, gy - strike.top * k,
                                             gx + (strike.left + static_cast<float>(strike.width)) * k,
                                             gy + (static_cast<float>(strike.height) - strike.top) * k};
    target_->drawBitmap(*bitmap, &destination, 1.0f, Platform::Draw2d::Interpolation::Linear);
    return true;
}

void TextDraw::flushLine() {
    const PendingLine line = pendingLine_;
    pendingLine_.pending = false;
    if (!line.pending || !target_) return;
    const float h = borderWidth * 0.5f;
    Point p0, p1;
    if (vertical_) {
        p0 = {line.cross, line.start + h};
        p1 = {line.cross, line.end - h};
    } else {
        p0 = {line.start + h, line.cross + line.thickness * 0.5f};
        p1 = {line.end - h, line.cross + line.thickness * 0.5f};
    }
    if (shadowOffset > 0) {
        target_->drawLine({p0.x + shadowOffset, p0.y + shadowOffset}, {p1.x + shadowOffset, p1.y + shadowOffset},
                          *decorationBrush_, borderWidth + line.thickness, strokeStyle_.get());
    }
    if (borderWidth > 0) target_->drawLine(p0, p1, *decorationBrush_, borderWidth + line.thickness, strokeStyle_.get());
    target_->drawLine(p0, p1, *textBrush_, line.thickness, strokeStyle_.get());
}

void TextDraw::growLine() {
    if (face_.lineHeight > lineThickness) {
        lineThickness = face_.lineHeight;
        lineAscent = face_.ascent;
    }
}

void TextDraw::drawToBitmap(const std::shared_ptr<Platform::Draw2d::Bitmap>& bitmap) {
    constexpr const char* kPlace = "Media::TextDraw::drawToBuffer";
    if (characterCount == 0) return;
    if (!bitmap) throw System::Exception::fromMessage(kPlace, "no bitmap to draw into.", nullptr);
    drawingPassCount.fetch_add(1, std::memory_order_relaxed);
    const Platform::Draw2d::DrawingLockScope lock;
    const auto target = Platform::Draw2d::RenderTarget::create();
    target->setTarget(bitmap);
    target->beginDraw();
    try {
        drawLines(target.get());
    } catch (...) {
        target_ = nullptr;
        target->endDraw();
        target->setTarget(nullptr);
        throw;
    }
    target_ = nullptr;
    textBrush_.reset();
    decorationBrush_.reset();
    const Platform::Draw2d::HResult hr = target->endDraw();
    target->setTarget(nullptr);
    // A failed draw leaves pixels that may be incomplete: it is an error, never a blank success.
    if (failed(hr)) throw System::Exception::fromHResult("deviceContext->EndDraw", kPlace, hr);
}

void TextDraw::drawToBuffer(ResourceBuffer& buffer) {
    if (characterCount == 0) return;
    drawingPassCount.fetch_add(1, std::memory_order_relaxed);
    Surface surface = buffer.getSurface();
    SurfaceDrawScope scope(surface);
    // The shared context outlives this object: it must not keep pointing at it, whatever leaves the pass.
    struct Detach {
        TextDraw& draw;
        ~Detach() {
            draw.target_ = nullptr;
            draw.textBrush_.reset();
            draw.decorationBrush_.reset();
        }
    } detach{*this};
    drawLines(&scope.context());
    scope.end();
}

void TextDraw::drawCharacterBuffers(ResourceBuffer& atlas, const CharacterBufferCallback& callback, std::uint32_t pageX,
                                    std::uint32_t pageY) {
    for (const CharacterRecord& r : characters) {
        if (r.cellWidth <= 0 || r.cellHeight <= 0) continue;
        const std::int64_t x = std::int64_t(r.cellX) - pageX, y = std::int64_t(r.cellY) - pageY;
        if (x < 0 || y < 0 || x + r.cellWidth > atlas.width || y + r.cellHeight > atlas.height) continue;
        auto buffer = std::make_unique<ResourceBuffer>(static_cast<std::uint32_t>(r.cellWidth),
                                                       static_cast<std::uint32_t>(r.cellHeight));
        buffer->copyRegionFrom(atlas, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                               static_cast<std::uint32_t>(r.cellWidth), static_cast<std::uint32_t>(r.cellHeight));
        if (callback) callback(buffer, r.index, r.time, overhangLeft + r.centreX, overhangTop + r.centreY, r.z);
    }
}

void TextDraw::drawCharacterBitmaps(const Platform::Draw2d::Bitmap& atlas, const CharacterCallback& callback) {
    for (const CharacterRecord& r : characters) {
        if (r.cellWidth <= 0 || r.cellHeight <= 0) continue;
        if (static_cast<std::int64_t>(r.cellX) + r.cellWidth > atlas.width() ||
            static_cast<std::int64_t>(r.cellY) + r.cellHeight > atlas.height())
            continue;
        std::shared_ptr<Platform::Draw2d::Bitmap> bitmap;
        const Platform::Draw2d::HResult hr = Platform::Draw2d::Bitmap::create(
            static_cast<std::uint32_t>(r.cellWidth), static_cast<std::uint32_t>(r.cellHeight), atlas.format(), &bitmap);
        if (failed(hr))
            throw System::Exception::fromHResult("ResourceBuffer::create", "Media::TextDraw::drawCharacterBuffers", hr);
        bitmap->copyFromBitmap(0, 0, atlas, r.cellX, r.cellY, r.cellX + r.cellWidth, r.cellY + r.cellHeight);
        if (callback)
            callback(std::move(bitmap), r.index, r.time, overhangLeft + r.centreX, overhangTop + r.centreY, r.z);
    }
}

}  // namespace Media
