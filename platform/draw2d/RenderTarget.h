#pragma once
// The drawing context of the 2-D layer. A RenderTarget draws on its current bitmap between beginDraw and
// endDraw: rectangles, rounded rectangles, ellipses, lines, geometries, bitmaps, with solid or gradient
// brushes and stroke styles, inside a stack of axis-aligned clips and under a world transform.
//
// Errors: drawing calls return nothing, as the drawing code expects; a failure inside them (a drawing
// call outside beginDraw/endDraw, no target, a library failure, a clip popped that was never pushed) is
// kept and returned by endDraw, which also fails when clips are still pushed (they are popped). A draw
// whose endDraw failed must be treated as failed: the pixels may be incomplete.
//
// A WindowTarget is a RenderTarget that owns its back buffer and hands it to a presenter (the window
// layer's paint) when endDraw succeeds.
// Thread-compatible: a target is used by one thread at a time; the shared one only under DrawingLock.

#include <functional>
#include <memory>
#include <vector>

#include "platform/draw2d/Bitmap.h"
#include "platform/draw2d/Brush.h"
#include "platform/draw2d/Draw2dTypes.h"
#include "platform/draw2d/Geometry.h"
#include "platform/draw2d/StrokeStyle.h"

namespace Platform::Draw2d {

namespace Detail {
struct CairoContext;
}

class RenderTarget {
public:
    // A target without a bitmap: setTarget gives it one.
    static std::shared_ptr<RenderTarget> create();
    virtual ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // The bitmap drawn on; changing it between beginDraw and endDraw is a wrong-state error. Null detaches.
    void setTarget(std::shared_ptr<Bitmap> bitmap);
    const std::shared_ptr<Bitmap>& target() const { return target_; }
    Size size() const;

    void setAntialiasMode(AntialiasMode mode) { antialias_ = mode; }
    AntialiasMode antialiasMode() const { return antialias_; }
    void setTransform(const Matrix& m) { transform_ = m; }
    const Matrix& transform() const { return transform_; }

    void beginDraw();
    virtual HResult endDraw();
    bool drawing() const { return drawing_; }
    // The pixels the drawing since beginDraw may have changed (whole pixels, within the target): the
    // union of the clipped areas the drawing steps ran under. Empty when nothing was drawn.
    const Rect& drawnRect() const { return drawn_; }

    // Fills the clipped area with the colour (transparent when none), replacing what is there.
    void clear(const Color* color = nullptr);
    void fillRectangle(const Rect& rect, const Brush& brush);
    void drawRectangle(const Rect& rect, const Brush& brush, float strokeWidth = 1.0f,
                       const StrokeStyle* style = nullptr);
    void fillRoundedRectangle(const RoundedRect& rect, const Brush& brush);
    void drawRoundedRectangle(const RoundedRect& rect, const Brush& brush, float strokeWidth = 1.0f,
                              const StrokeStyle* style = nullptr);
    void fillEllipse(const Ellipse& ellipse, const Brush& brush);
    void drawEllipse(const Ellipse& ellipse, const Brush& brush, float strokeWidth = 1.0f,
                     const StrokeStyle* style = nullptr);
    void drawLine(Point p0, Point p1, const Brush& brush, float strokeWidth = 1.0f, const StrokeStyle* style = nullptr);
    // Fills the filled figures of the geometry with its fill mode; the opacity brush of the drawing code
    // is never used and has no parameter.
    void fillGeometry(const Geometry& geometry, const Brush& brush);
    // Strokes every figure, hollow ones too; closed figures join their ends.
    void drawGeometry(const Geometry& geometry, const Brush& brush, float strokeWidth = 1.0f,
                      const StrokeStyle* style = nullptr);
    // Draws the source rectangle of the bitmap (all of it when null) into the destination rectangle (the
    // bitmap's size at the origin when null), scaled with the interpolation, with the opacity.
    void drawBitmap(const Bitmap& bitmap, const Rect* destination = nullptr, float opacity = 1.0f,
                    Interpolation interpolation = Interpolation::Linear, const Rect* source = nullptr);

    // The clip is the rectangle under the current transform's translation and scale (the drawing code
    // only pushes clips with such transforms); the aliased mode snaps it to whole pixels.
    void pushAxisAlignedClip(const Rect& rect, AntialiasMode mode);
    void popAxisAlignedClip();
    // The pixels a drawing step may touch now, in target pixels: the target within the pushed clips
    // (the whole target outside a draw). Lets a caller leave out what lies outside, as a long text does.
    Rect clipBounds() const;

protected:
    RenderTarget();

private:
    friend class SvgDocument;  // draws through the same context and keeps its failures here
    // Drawing may go ahead; the clipped area it may touch counts as drawn. `prepared` is the same without
    // the counting, for steps that change no pixel.
    bool ready();
    bool prepared();
    void fail(HResult hr);
    void fillPath(const Brush& brush);
    void strokePath(const Brush& brush, float width, const StrokeStyle* style);

    std::shared_ptr<Bitmap> target_;
    Rect drawn_;
    std::unique_ptr<Detail::CairoContext> context_;
    AntialiasMode antialias_ = AntialiasMode::PerPrimitive;
    Matrix transform_;
    bool drawing_ = false;
    int clips_ = 0;
    HResult error_ = S_OK;
};

// The drawing target of one window: its back buffer is a bitmap of the window's size, shown by the
// presenter when an endDraw succeeds.
class WindowTarget : public RenderTarget {
public:
    // The finished frame and the pixels that may differ from the frame presented before; the whole frame
    // after a new back buffer.
    using Presenter = std::function<void(const Bitmap&, const Rect& changed)>;
    static HResult create(std::uint32_t width, std::uint32_t height, Presenter presenter,
                          std::shared_ptr<WindowTarget>* out);

    // A new back buffer of the new size (the old content is dropped); not while drawing.
    HResult resize(std::uint32_t width, std::uint32_t height);
    HResult endDraw() override;

private:
    WindowTarget() = default;
    Presenter presenter_;
    bool fresh_ = true;
    Rect unshown_;  // drawn since the last frame shown
};

}  // namespace Platform::Draw2d
