#pragma once
// Media::RenderTarget: the drawing wrapper that every window, panel and control of the window framework
// inherits. It draws on the 2-D target of its hosting window inside a current rectangle whose origin is
// added to every coordinate, and counts nested begin/end on the window's own object (the root), so that a
// panel and the controls inside it issue one begin and one end of the window's draw in all.
//
// Integer coordinates of frames and lines are moved half a pixel inwards, so that a stroke of width 1
// covers whole pixels; x2 and y2 are the exclusive right and bottom edges.
//
// Media::RenderTargetDirect3D draws geometries on the shared drawing context of GPU-texture drawing, and
// Media::WindowTemporaryImage saves a strip of a window and draws it back to remove a transient mark.
// Main thread only (window targets); RenderTargetDirect3D under the drawing lock (media/Surface.h).

#include <cstdint>
#include <memory>

#include "media/Direct2DService.h"
#include "platform/draw2d/RenderTarget.h"
#include "platform/text/TextLayout.h"

namespace Media {

namespace Draw2d = Platform::Draw2d;

// A small icon: each part may be null. A triangle of three points (x, y), `rectangleCount` rectangles of
// (x0, y0, x1, y1) and `lineCount` lines of (x0, y0, x1, y1, width).
struct IconShape {
    const float (*triangle)[2] = nullptr;
    const float (*rectangles)[4] = nullptr;
    std::size_t rectangleCount = 0;
    const float (*lines)[5] = nullptr;
    std::size_t lineCount = 0;
};

class RenderTarget : public Direct2DInstance {
public:
    struct Rect {
        std::int32_t x = 0, y = 0, width = 0, height = 0;
        friend bool operator==(const Rect&, const Rect&) = default;
    };
    struct Origin {
        std::int32_t x = 0, y = 0;
        friend bool operator==(const Origin&, const Origin&) = default;
    };

    // A window's own object: draws on the window's target and is its own root.
    explicit RenderTarget(Draw2d::RenderTarget* windowTarget);
    // A control or panel inside a window: shares the host's target and root, with a zero rectangle.
    explicit RenderTarget(RenderTarget& host);
    virtual ~RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // The first begin of the root begins the window's draw; the last end ends it. A failed end throws the
    // platform-call exception with call "target->EndDraw".
    void beginDraw();
    void endDraw();

    // Begins drawing in (x1, y1)-(x2, y2), absolute (in the window's pixels) or relative to the current
    // rectangle, and clips to it; the destructor pops the clip, restores rectangle and origin and ends.
    class DrawScope {
    public:
        DrawScope(RenderTarget& render, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                  bool absolute);
        ~DrawScope();
        DrawScope(const DrawScope&) = delete;
        DrawScope& operator=(const DrawScope&) = delete;

    private:
        RenderTarget& render_;
        Rect rect_;
        Origin origin_;
        bool clipped_ = false;
    };

    void drawRectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const Draw2d::Brush& brush,
                       std::int32_t width, const Draw2d::StrokeStyle* style);
    void drawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const Draw2d::Brush& brush,
                  std::int32_t width, const Draw2d::StrokeStyle* style);
    // Radii 3, stroke width 2 (the frame around a slider's knob).
    void drawRoundedRectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                              const Draw2d::Brush& brush);
    void drawBitmap(const Draw2d::Bitmap& bitmap, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                    float opacity, Draw2d::Interpolation interpolation);
    // The gradient always runs left to right across the rectangle, through its vertical middle.
    void fillGradientRectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                               Draw2d::LinearGradientBrush& brush);
    // The gradient runs from the middle of the rectangle's top edge down to its centre (an overlay that
    // fades in from the top); below the centre it keeps its end colour.
    void fillVerticalGradientRectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                       Draw2d::LinearGradientBrush& brush);
    void fillRectangle(float left, float top, float right, float bottom, const Draw2d::Brush& brush);
    // The whole current rectangle; the origin is not added.
    void fillRect(const Draw2d::Brush& brush);
    // A closed figure through the points (plus the origin), stroked.
    void drawPath(const Draw2d::Point* points, std::size_t count, const Draw2d::Brush& brush, float strokeWidth,
                  const Draw2d::StrokeStyle* style);
    void fillPath(const Draw2d::Point points[3], const Draw2d::Brush& brush);
    // Each point p drawn at (p.x × scaleX + offsetX, p.y × scaleY + offsetY) plus the origin; lines are
    // width × scaleY wide with round caps and joins.
    void fillPolygon(const IconShape& shape, float offsetX, float offsetY, float scaleX, float scaleY,
                     const Draw2d::Brush& brush);
    // The glyphs of the layout with its top left at (x, y) plus the origin, filled with the brush; a glyph
    // without an outline is left out. Nothing is drawn outside a draw bracket.
    void drawTextLayout(const Platform::Text::TextLayout& layout, float x, float y, const Draw2d::Brush& brush);

    Rect rect;
    Origin origin;
    std::uint32_t drawCount = 0;
    Draw2d::RenderTarget* target = nullptr;
    RenderTarget* root = this;

protected:
    // Told the result of every outermost end of draw of this root, before a failure is thrown.
    virtual void endDrawDone(Draw2d::HResult /*hr*/) {}

private:
    std::shared_ptr<Draw2d::PathGeometry> closedPath(const Draw2d::Point* points, std::size_t count, const char* place);
};

class RenderTargetDirect3D : public Direct2DInstance {
public:
    // Draws on the shared drawing context of the Direct3D service.
    RenderTargetDirect3D();
    explicit RenderTargetDirect3D(Draw2d::RenderTarget* context) : context_(context) {}

    // The geometry moved by (offsetX, offsetY): its outline first (when a stroke brush is given and the
    // width is above 0), then its fill over it (when a fill brush is given). A null geometry throws with
    // call "Direct2DService::Get().factory->CreateTransformedGeometry" and draws nothing.
    void drawGeometry(const std::shared_ptr<const Draw2d::Geometry>& geometry, const Draw2d::Brush* fill, float offsetX,
                      float offsetY, const Draw2d::Brush* stroke, float strokeWidth, const Draw2d::StrokeStyle* style);

private:
    Draw2d::RenderTarget* context_ = nullptr;
};

class WindowTemporaryImage {
public:
    // Saves the strip (x, 0)-(x + width, height) of the owner (its position inside the window added); the
    // bitmap is reused while the size stays. Throws with the call text on a failure.
    void pushImage(RenderTarget& owner, const std::int32_t* ownerPosition, std::int32_t x, std::int32_t width,
                   std::int32_t height);
    // Draws the saved strip back where it came from; the image is kept. Only after a push (render set).
    void popImage();

    std::int32_t x = 0, y = 0, width = 0, height = 0;
    const std::int32_t* position = nullptr;
    RenderTarget* render = nullptr;
    ComResource<Draw2d::Bitmap> image;
};

}  // namespace Media
