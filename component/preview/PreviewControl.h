#pragma once
// Component::PreviewControl: the pane that shows a rendered frame inside a preview window (the edit
// preview and the scene preview hold one each). It owns the frame as a 2-D bitmap, zooms it (fit to the
// pane, or a percentage kept in the owning window's zoom setting), scrolls it with two scroll bars when it
// is larger than the pane, pans it with a middle-button drag and offers the zoom menu. The frame itself
// and the anchors over it are drawn by its Component::PreviewVideoControl.
//
// The zoom variable is the window's setting and is read at every paint, so the zoom button and the
// Display menu change it directly and repaint. The render thread never touches the pane: frames arrive
// through Media::PreviewImage, read under the image's own mutex. Main thread only.

#include <cstdint>
#include <memory>
#include <mutex>

#include "component/preview/PreviewVideoControl.h"
#include "component/preview/PreviewZoom.h"
#include "render/AnchorControl.h"
#include "system/Config.h"
#include "window/WindowControl.h"
#include "window/control/ScrollBarControl.h"

namespace Media {
class PreviewImage;
}
namespace Platform::Draw2d {
class Bitmap;
}
namespace Window {
class BaseMenu;
}

namespace Component {

class PreviewControl : public Window::WindowControlRenderTarget {
public:
    // The anchors that the render thread leaves for the pane: the list, its mutex and its new-list flag.
    struct PendingAnchors {
        Anchor::AnchorList* list = nullptr;
        std::mutex* mutex = nullptr;
        bool* fresh = nullptr;
    };

    PreviewControl(System::Config::Int& zoom, Window::WindowControlParent* container, std::int32_t x, std::int32_t y,
                   std::int32_t w, std::int32_t h);
    ~PreviewControl() override;

    // Takes a rendered frame: a new bitmap from the image (under its mutex), the pending anchors swapped in
    // when they are new, the anchors laid out again and the frame repainted.
    void setPreviewImage(const Media::PreviewImage& image, const PendingAnchors& anchors);
    void setPreviewImage(const Media::PreviewImage& image) { setPreviewImage(image, {}); }
    // A frame of the player's queue: the same without anchors (they are cleared).
    void setPlayerImage(const Media::PreviewImage& image);

    // One step of the zoom list (Ctrl+wheel), with the new percent in a tooltip below the pointer.
    void zoomByWheel(std::int32_t delta);
    // Stores a zoom (0 fit; others clamped to 10 .. 4000) and repaints.
    void setZoom(std::int32_t zoom);
    std::int32_t getFitZoom() const;
    // The frame's rectangle for the current zoom and scroll position; shows or hides the scroll bars to
    // match.
    PreviewImageLayout getImageRect();
    void showScrollBars(bool show, std::int32_t contentWidth, std::int32_t contentHeight);
    // Draws the bars when a paint of the frame showed them or changed their content since they were last
    // drawn: a new frame of another size, or the first frame at a stored zoom, brings them up unasked.
    void paintChangedBars();
    void setScrollPosition(std::int32_t x, std::int32_t y);
    std::int32_t scrollX() const { return scroll_.x; }
    std::int32_t scrollY() const { return scroll_.y; }
    bool scrollBarsShown() const { return scroll_.shown; }

    const std::shared_ptr<Platform::Draw2d::Bitmap>& bitmap() const { return bitmap_; }
    // The pane's layout area (its full size); the video control is smaller while the bars are shown.
    std::int32_t areaWidth() const { return fullRect.width; }
    std::int32_t areaHeight() const { return fullRect.height; }

    void procPaint() override;
    void procMove() override;
    void procMiddleDown(int x, int y) override;
    void procMouseDrag(int dx, int dy) override;

    System::Config::Int& zoom;
    Window::WindowControlParent children;
    PreviewVideoControl video;
    Control::ScrollBarControl horizontalBar;
    Control::ScrollBarControl verticalBar;

private:
    void takeBitmap(const Media::PreviewImage& image);
    void placeBars();
    std::int32_t viewWidth() const;
    std::int32_t viewHeight() const;

    std::shared_ptr<Platform::Draw2d::Bitmap> bitmap_;
    PreviewScroll scroll_;
    std::int32_t panStartX_ = 0, panStartY_ = 0;
    bool barsChanged_ = false;
};

// Fills a (sub)menu with the zoom choices of system.conf's `PreviewZoom` ("WindowSize" for 0, "%d%%"
// otherwise), the pane's zoom checked; choosing one sets it.
void showZoomMenu(PreviewControl& pane, Window::BaseMenu& menu);

}  // namespace Component
