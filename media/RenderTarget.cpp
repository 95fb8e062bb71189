/*
 * Draws shapes, pictures, icons and text for a window and the controls inside it, adding a current
 * origin to the caller's coordinates before they reach one shared target. A DrawScope opens a
 * draw, sets rectangle and origin and clips; the draw methods read them, and leaving the scope
 * puts them back. Begins and ends are counted on the root object, so nested scopes form a single
 * bracket on the target. Paths are built anew with the origin in their points, while glyph
 * outlines are cached and placed by the target's transform.
 */
#include "media/RenderTarget.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <tuple>
#include <utility>

#include "media/Direct3DService.h"
#include "media/resource/ResourceService.h"
#include "platform/text/FontFace.h"
#include "system/Exception.h"

namespace Media {

namespace {

using Draw2d::Point;

float f(std::int32_t v) { return static_cast<float>(v); }
// A coordinate plus the origin: controls pass the far edge as a huge value, which must not overflow.
float f(std::int32_t v, std::int32_t offset) { return static_cast<float>(std::int64_t{v} + offset); }

// Round caps and joins for the lines of icons: entry 2 of the shared stroke styles.
std::shared_ptr<Draw2d::StrokeStyle> roundStroke() { return Resource::StrokeStyleList::shared(2); }

// Shared by the outline helper and its exception, so a failure there is reported under the public
// method that needed the glyph.
constexpr const char* kTextPlace = "Media::RenderTarget::drawTextLayout";

// The filled outline of one glyph at a size, or null when the face has none for it (a bitmap-only
// glyph), which is then left out. Windows redraw the same few glyphs all the time, so the outlines are
// kept, per thread (each window's drawing stays on its own thread); the face is kept with them, so its
// address is never reused by another face while its entry exists.
std::shared_ptr<Draw2d::PathGeometry> glyphGeometry(const std::shared_ptr<Platform::Text::FontFace>& owner,
                                                    std::uint16_t glyph, float emSize) {
    using Key = std::tuple<const Platform::Text::FontFace*, std::uint16_t, float>;
    // The size is compared exactly, so sizes 12 and 12.5 of one glyph are two entries, and so are
    // two face objects of the same font.
    thread_local std::map<Key,
                          std::pair<std::shared_ptr<Platform::Text::FontFace>, std::shared_ptr<Draw2d::PathGeometry>>>
        cache;
    const Key key{owner.get(), glyph, emSize};
    if (auto it = cache.find(key); it != cache.end()) return it->second.second;
    Platform::Text::GlyphOutline outline;
    // A failure is not cached: a glyph without an outline asks its face again at each draw.
    if (Draw2d::failed(owner->glyphOutline(glyph, emSize, &outline))) return nullptr;
    std::shared_ptr<Draw2d::GeometrySink> sink;
    std::shared_ptr<Draw2d::PathGeometry> geometry = Direct2DService::Get().createPathGeometry(kTextPlace, &sink);
    // With the winding rule, overlapping contours that run the same way stay filled; the alternate
    // rule would cut a hole where they overlap.
    sink->setFillMode(Draw2d::FillMode::Winding);
    // A sink needs each begun figure ended before the next begins. Line and curve commands that
    // come while no figure is open are dropped.
    bool open = false;
    for (const Platform::Text::OutlineCommand& c : outline) {
        // Reads point i of the command: moves and lines use one point, quadratic curves two and
        // cubic curves three, with the end point last.
        const auto at = [&](int i) { return Draw2d::Point{c.x[i], c.y[i]}; };
        switch (c.kind) {
            case Platform::Text::OutlineCommand::MoveTo:
                // A contour may be followed by the next one without a Close command, so it is
                // ended here.
                if (open) sink->endFigure(Draw2d::FigureEnd::Closed);
                sink->beginFigure(at(0), Draw2d::FigureBegin::Filled);
                open = true;
                break;
            case Platform::Text::OutlineCommand::LineTo:
                if (open) sink->addLine(at(0));
                break;
            case Platform::Text::OutlineCommand::QuadTo:
                if (open) sink->addQuadraticBezier({at(0), at(1)});
                break;
            case Platform::Text::OutlineCommand::CubicTo:
                if (open) sink->addBezier({at(0), at(1), at(2)});
                break;
            case Platform::Text::OutlineCommand::Close:
                if (open) sink->endFigure(Draw2d::FigureEnd::Closed);
                open = false;
                break;
        }
    }
    // The same for an outline whose last contour has no Close.
    if (open) sink->endFigure(Draw2d::FigureEnd::Closed);
    const Draw2d::HResult hr = sink->close();
    if (Draw2d::failed(hr)) throw System::Exception::fromHResult("sink->Close", kTextPlace, hr);
    // Bounds the memory by dropping everything at once: with 4097 entries held, the next new glyph
    // clears them and starts again with one. Outlines already handed out live on through their
    // shared pointers.
    if (cache.size() > 4096) cache.clear();
    cache.emplace(key, std::make_pair(owner, geometry));
    return geometry;
}

}  // namespace

// The target is borrowed, not owned. The root keeps its default, this object, so the draw count of
// the window lives here.
RenderTarget::RenderTarget(Draw2d::RenderTarget* windowTarget) : target(windowTarget) {}

// Takes the host's root rather than the host itself, so a control in a panel in a window counts
// directly on the window. The target pointer is copied once and does not follow a later change in
// the host.
RenderTarget::RenderTarget(RenderTarget& host) : target(host.target), root(host.root) {}

// A panel's scope with a control's scope inside takes the count through 1, 2, 1, 0: the target is
// begun at the first step and ended at the last.
void RenderTarget::beginDraw() {
    if (root->drawCount == 0) root->target->beginDraw();
    ++root->drawCount;
}

void RenderTarget::endDraw() {
    // An end without a begin is ignored; the unsigned count would otherwise wrap to its largest
    // value and no later begin would reach the target.
    if (root->drawCount == 0) return;
    if (--root->drawCount != 0) return;
    const Draw2d::HResult hr = root->target->endDraw();
    // The count is already 0 here, so even after a failure the next begin opens a new bracket. The
    // hook runs before the throw and can repair the target first.
    root->endDrawDone(hr);
    if (Draw2d::failed(hr)) throw System::Exception::fromHResult("target->EndDraw", "Media::RenderTarget::endDraw", hr);
}

// The caller's rectangle and origin are saved before anything changes. The draw is begun before
// the clip is pushed, since a clip belongs inside a bracket.
RenderTarget::DrawScope::DrawScope(RenderTarget& render, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                   std::int32_t y2, bool absolute)
    : render_(render), rect_(render.rect), origin_(render.origin) {
    render_.beginDraw();
    // Sums held to 32 bits: a control far along a long axis (an object's name at the last frames) may
    // ask for a scope whose edges lie past what an int holds; the clip cuts it to the target anyway.
    const auto held = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                                  std::numeric_limits<std::int32_t>::max()));
    };
    // Subtracted in 64 bits: x1 = -10 with x2 = 2147483647 gives 2147483657, which is then held to
    // 2147483647 instead of wrapping to a negative width.
    const std::int32_t width = held(std::int64_t{x2} - x1), height = held(std::int64_t{y2} - y1);
    if (absolute) {
        render_.rect = {x1, y1, width, height};
        render_.origin = {x1, y1};
        // The rectangle is already the current one, so no clip is pushed; clipped_ stays false and
        // the destructor pops nothing.
        if (render_.rect == rect_) return;
    } else {
        // Inside a rectangle at (100, 50), a scope of (10, 20)-(60, 40) becomes x 110, y 70, width
        // 50, height 20, and the origin moves to (110, 70).
        render_.rect = {held(std::int64_t{render_.rect.x} + x1), held(std::int64_t{render_.rect.y} + y1), width,
                        height};
        render_.origin = {render_.rect.x, render_.rect.y};
    }
    const Rect& r = render_.rect;
    // Aliased, so the clip cuts at whole pixels without a half-transparent edge.
    render_.target->pushAxisAlignedClip({f(r.x), f(r.y), f(r.x, r.width), f(r.y, r.height)},
                                        Draw2d::AntialiasMode::Aliased);
    clipped_ = true;
}

RenderTarget::DrawScope::~DrawScope() {
    // Clips must be popped inside the bracket that pushed them, so this comes before the end of
    // the draw.
    if (clipped_) render_.target->popAxisAlignedClip();
    // Restored before endDraw, because the outermost end may remake the window's back buffer from
    // the root's rectangle, which must be the whole window again and not this scope's part.
    render_.rect = rect_;
    render_.origin = origin_;
    // An exception that leaves a destructor ends the program, so a failed end stops here.
    try {
        render_.endDraw();
    } catch (const std::exception&) {
        // Logged when it was made; the window's next paint draws again.
    }
}

void RenderTarget::drawRectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                 const Draw2d::Brush& brush, std::int32_t width, const Draw2d::StrokeStyle* style) {
    // With origin 0, a frame (0, 0)-(10, 10) of width 1 runs from 0.5 to 9.5 and so fills pixel
    // columns 0 and 9 exactly.
    const float ox = f(origin.x), oy = f(origin.y);
    target->drawRectangle({f(x1) + 0.5f + ox, f(y1) + 0.5f + oy, f(x2) - 0.5f + ox, f(y2) - 0.5f + oy}, brush, f(width),
                          style);
}

void RenderTarget::drawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                            const Draw2d::Brush& brush, std::int32_t width, const Draw2d::StrokeStyle* style) {
    // Both ends move by plus half a pixel, unlike a frame's far edge: a horizontal line at y = 4
    // runs at 4.5 and fills row 4.
    const float ox = f(origin.x), oy = f(origin.y);
    target->drawLine({f(x1) + 0.5f + ox, f(y1) + 0.5f + oy}, {f(x2) + 0.5f + ox, f(y2) + 0.5f + oy}, brush, f(width),
                     style);
}

void RenderTarget::drawRoundedRectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                        const Draw2d::Brush& brush) {
    // At a left edge of 0 the stroke is centred on 0.5 and, being 2 wide, reaches from -0.5 to
    // 1.5, half a pixel outside the given rectangle.
    const float ox = f(origin.x), oy = f(origin.y);
    target->drawRoundedRectangle(
        {{f(x1) + 0.5f + ox, f(y1) + 0.5f + oy, f(x2) - 0.5f + ox, f(y2) - 0.5f + oy}, 3.0f, 3.0f}, brush, 2.0f);
}

void RenderTarget::drawBitmap(const Draw2d::Bitmap& bitmap, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                              std::int32_t y2, float opacity, Draw2d::Interpolation interpolation) {
    // No half-pixel shift here: a bitmap fills the area between its edges, and whole edges keep it
    // on whole pixels.
    const Draw2d::Rect destination{f(x1, origin.x), f(y1, origin.y), f(x2, origin.x), f(y2, origin.y)};
    target->drawBitmap(bitmap, &destination, opacity, interpolation);
}

void RenderTarget::fillGradientRectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                         Draw2d::LinearGradientBrush& brush) {
    const float left = f(x1, origin.x), top = f(y1, origin.y), right = f(x2, origin.x), bottom = f(y2, origin.y);
    const float middle = (top + bottom) * 0.5f;
    // The points are written into the caller's brush in target coordinates and stay there, so a
    // brush used in several places has to be set again before each fill.
    brush.setStartPoint({left, middle});
    brush.setEndPoint({right, middle});
    target->fillRectangle({left, top, right, bottom}, brush);
}

void RenderTarget::fillVerticalGradientRectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                                 Draw2d::LinearGradientBrush& brush) {
    const float left = f(x1, origin.x), top = f(y1, origin.y), right = f(x2, origin.x), bottom = f(y2, origin.y);
    const float centre = (left + right) * 0.5f;
    // For a rectangle from y = 0 to 100 the colours change between 0 and 50 only. As above, the
    // caller's brush is altered.
    brush.setStartPoint({centre, top});
    brush.setEndPoint({centre, (top + bottom) * 0.5f});
    target->fillRectangle({left, top, right, bottom}, brush);
}

void RenderTarget::fillRectangle(float left, float top, float right, float bottom, const Draw2d::Brush& brush) {
    const float ox = f(origin.x), oy = f(origin.y);
    target->fillRectangle({left + ox, top + oy, right + ox, bottom + oy}, brush);
}

void RenderTarget::fillRect(const Draw2d::Brush& brush) {
    // The rectangle is already in target coordinates; adding the origin, which a scope sets to the
    // same corner, would shift it twice.
    target->fillRectangle({f(rect.x), f(rect.y), f(rect.x, rect.width), f(rect.y, rect.height)}, brush);
}

std::shared_ptr<Draw2d::PathGeometry> RenderTarget::closedPath(const Point* points, std::size_t count,
                                                               const char* place) {
    std::shared_ptr<Draw2d::GeometrySink> sink;
    std::shared_ptr<Draw2d::PathGeometry> path = Direct2DService::Get().createPathGeometry(place, &sink);
    // The origin goes into the points themselves, so the path fits only the current origin and is
    // not kept between calls.
    const float ox = f(origin.x), oy = f(origin.y);
    // Without points no figure is begun, and the sink is closed on an empty path.
    if (count > 0) {
        sink->beginFigure({points[0].x + ox, points[0].y + oy}, Draw2d::FigureBegin::Filled);
        for (std::size_t i = 1; i < count; ++i) sink->addLine({points[i].x + ox, points[i].y + oy});
        // Ending the figure as closed adds the edge from the last point back to the first, so
        // callers do not repeat the first point.
        sink->endFigure(Draw2d::FigureEnd::Closed);
    }
    const Draw2d::HResult hr = sink->close();
    if (Draw2d::failed(hr)) throw System::Exception::fromHResult("slink->Close", place, hr);
    return path;
}

void RenderTarget::drawPath(const Point* points, std::size_t count, const Draw2d::Brush& brush, float strokeWidth,
                            const Draw2d::StrokeStyle* style) {
    // The temporary shared pointer keeps the path alive until the draw call has returned.
    target->drawGeometry(*closedPath(points, count, "Media::RenderTarget::drawPath"), brush, strokeWidth, style);
}

void RenderTarget::fillPath(const Point points[3], const Draw2d::Brush& brush) {
    target->fillGeometry(*closedPath(points, 3, "Media::RenderTarget::fillPath"), brush);
}

void RenderTarget::fillPolygon(const IconShape& shape, float offsetX, float offsetY, float scaleX, float scaleY,
                               const Draw2d::Brush& brush) {
    // Leaves the origin out, because fillPath adds it for the triangle; rectangles and lines go
    // straight to the target and add it themselves. For example x = 4 with scale 2 and offset 10
    // gives 18, and 118 with an origin at 100.
    const auto map = [&](float x, float y) { return Point{x * scaleX + offsetX, y * scaleY + offsetY}; };
    if (shape.triangle) {
        const Point triangle[3] = {map(shape.triangle[0][0], shape.triangle[0][1]),
                                   map(shape.triangle[1][0], shape.triangle[1][1]),
                                   map(shape.triangle[2][0], shape.triangle[2][1])};
        fillPath(triangle, brush);
    }
    const float ox = f(origin.x), oy = f(origin.y);
    for (std::size_t i = 0; shape.rectangles && i < shape.rectangleCount; ++i) {
        const float* r = shape.rectangles[i];
        const Point a = map(r[0], r[1]), b = map(r[2], r[3]);
        target->fillRectangle({a.x + ox, a.y + oy, b.x + ox, b.y + oy}, brush);
    }
    // Icons without lines return before a stroke style is fetched.
    if (!shape.lines || shape.lineCount == 0) return;
    const std::shared_ptr<Draw2d::StrokeStyle> round = roundStroke();
    for (std::size_t i = 0; i < shape.lineCount; ++i) {
        const float* l = shape.lines[i];
        const Point a = map(l[0], l[1]), b = map(l[2], l[3]);
        target->drawLine({a.x + ox, a.y + oy}, {b.x + ox, b.y + oy}, brush, l[4] * scaleY, round.get());
    }
}

// Takes the service's context as it is now, as a plain pointer: the service must exist already and
// keep the context alive while this object draws.
RenderTargetDirect3D::RenderTargetDirect3D() : context_(Direct3DService::Get().d2dContext.get()) {}

void RenderTargetDirect3D::drawGeometry(const std::shared_ptr<const Draw2d::Geometry>& geometry,
                                        const Draw2d::Brush* fill, float offsetX, float offsetY,
                                        const Draw2d::Brush* stroke, float strokeWidth,
                                        const Draw2d::StrokeStyle* style) {
    // Moving a wrapper around the geometry leaves both the shared geometry and the transform of
    // the shared context untouched.
    ComResource<Draw2d::TransformedGeometry> moved;
    moved.resource = Draw2d::TransformedGeometry::create(geometry, Draw2d::Matrix::translation(offsetX, offsetY));
    if (!moved.resource) {
        throw System::Exception::fromHResult("Direct2DService::Get().factory->CreateTransformedGeometry",
                                             "Media::RenderTargetDirect3D::drawGeometry", Platform::Os::E_INVALIDARG);
    }
    // A stroke is centred on the outline, so the fill drawn after it covers the inner half: of a
    // stroke 4 wide, 2 remain visible around an opaque fill.
    if (stroke && strokeWidth > 0) context_->drawGeometry(*moved.resource, *stroke, strokeWidth, style);
    if (fill) context_->fillGeometry(*moved.resource, *fill);
}

void WindowTemporaryImage::pushImage(RenderTarget& owner, const std::int32_t* ownerPosition, std::int32_t left,
                                     std::int32_t w, std::int32_t h) {
    constexpr const char* kPlace = "Media::WindowTemporaryImage::pushImage";
    // Only the pointers are kept, so the position and the owner must stay alive until popImage,
    // which reads the position again at that time.
    position = ownerPosition;
    render = &owner;
    Draw2d::RenderTarget& target = *render->target;
    const std::shared_ptr<Draw2d::Bitmap>& current = image.resource;
    if (!current || static_cast<std::int32_t>(current->width()) != w ||
        static_cast<std::int32_t>(current->height()) != h) {
        image.release();
        const Draw2d::SurfaceFormat format =
            target.target() ? target.target()->format() : Draw2d::SurfaceFormat::Bgra32Premultiplied;
        // Sizes of zero or less are refused before the cast, which would turn -1 into 4294967295.
        const Draw2d::HResult hr = w > 0 && h > 0
                                       ? Draw2d::Bitmap::create(static_cast<std::uint32_t>(w),
                                                                static_cast<std::uint32_t>(h), format, &image.resource)
                                       : Platform::Os::E_INVALIDARG;
        if (Draw2d::failed(hr)) throw System::Exception::fromHResult("render->target->CreateBitmap", kPlace, hr);
    }
    x = left;
    y = 0;
    width = w;
    height = h;
    // With the owner at (200, 40), left 15, width 3 and height 30, the pixels (215, 40)-(218, 70)
    // are copied to the bitmap's corner.
    const Draw2d::HResult hr = image.resource->copyFromRenderTarget(0, 0, target, position[0] + x, position[1],
                                                                    position[0] + x + width, position[1] + height);
    if (Draw2d::failed(hr)) throw System::Exception::fromHResult("image->CopyFromRenderTarget", kPlace, hr);
}

void WindowTemporaryImage::popImage() {
    // The same size as the bitmap, so with nearest-neighbour sampling the pixels go back one to
    // one.
    const Draw2d::Rect destination{f(position[0] + x), f(position[1] + y), f(position[0] + x + width),
                                   f(position[1] + y + height)};
    // Brackets the drawing itself, so it works alone or nested in an open draw, where it only
    // raises and lowers the count.
    render->beginDraw();
    render->target->drawBitmap(*image.resource, &destination, 1.0f, Draw2d::Interpolation::NearestNeighbor);
    render->endDraw();
}

void RenderTarget::drawTextLayout(const Platform::Text::TextLayout& layout, float x, float y,
                                  const Draw2d::Brush& brush) {
    const auto& format = layout.format();
    if (!target || !format) return;
    const float size = format->fontSize();
    const float ox = x + f(origin.x), oy = y + f(origin.y);
    // Only glyphs that may reach the clip are drawn: a long text shows a few of its lines. The margin
    // holds any glyph's ink around its origin (each glyph is placed by a translation of its own).
    const Draw2d::Rect clip = target->clipBounds();
    // At size 12 the margin is 26: a glyph at y = 100 is skipped when the clip starts at 130,
    // since 126 lies above it.
    const float margin = 2 * size + 2;
    for (const Platform::Text::LayoutGlyph& g : layout.glyphs()) {
        if (!g.face) continue;
        const float gx = ox + g.x, gy = oy + g.y;
        if (gy + margin < clip.top || gy - margin > clip.bottom || gx + g.advance + margin < clip.left ||
            gx - margin > clip.right)
            continue;
        const std::shared_ptr<Draw2d::PathGeometry> geometry = glyphGeometry(g.face, g.glyph, size);
        if (!geometry) continue;
        // Cached outlines lie around their own origin, so one outline serves every place the glyph
        // appears.
        target->setTransform(Draw2d::Matrix::translation(ox + g.x, oy + g.y));
        target->fillGeometry(*geometry, brush);
    }
    // The other draw methods pass final coordinates and rely on an identity transform. A transform
    // set by the caller before the text is not brought back.
    target->setTransform(Draw2d::Matrix::identity());
}

}  // namespace Media
