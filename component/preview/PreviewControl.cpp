/*
 * Turns an incoming image into a bitmap and shows it through a child video control, zoomed and
 * scrolled. getImageRect works out the frame's rectangle and decides whether the bars are needed;
 * showScrollBars records that in scroll_, placeBars moves the children to match, and
 * paintChangedBars draws the bars afterwards. scroll_ is the one scroll state that the bars, the
 * middle-button pan and the layout share, and user scrolling enters it through setScrollPosition.
 * A changed state has to be followed by placeBars, or the child rectangles and bar ranges go
 * stale.
 */
#include "component/preview/PreviewControl.h"

#include <algorithm>
#include <string>
#include <utility>

#include "media/PreviewImage.h"
#include "platform/ui/Input.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/model/BaseMenu.h"

namespace Component {

namespace {

// A setting of 0 or less gives 20, so the strips and the view beside them are computed from a
// positive thickness.
std::int32_t barSize() { return Setting::ScrollBarSize > 0 ? Setting::ScrollBarSize : 20; }

}  // namespace

// children must be constructed before the video control and the bars, which take its address.
// Negative positions and sizes count back from the right or bottom edge.
PreviewControl::PreviewControl(System::Config::Int& zoom, Window::WindowControlParent* container, std::int32_t x,
                               std::int32_t y, std::int32_t w, std::int32_t h)
    : WindowControlRenderTarget(container, x, y, w, h),
      zoom(zoom),
      children(container->owner, &controlRect, &fullRect, order() + 1),
      video(*this, &children),
      horizontalBar(&children, 0, -barSize(), -barSize(), barSize()),
      verticalBar(&children, -barSize(), 0, barSize(), -barSize()) {
    acceptMiddleButton = true;
    horizontalBar.scrollCallback = [this](Control::ScrollBarControl&, int value) {
        setScrollPosition(value, scroll_.y);
    };
    verticalBar.scrollCallback = [this](Control::ScrollBarControl&, int value) { setScrollPosition(scroll_.x, value); };
    placeBars();
}

PreviewControl::~PreviewControl() = default;

// The view beside the scroll bars: what the bars page through.
std::int32_t PreviewControl::viewWidth() const { return std::max(areaWidth() - barSize(), 1); }
// The floor of 1 keeps the page size positive in a tiny pane: a height of 15 with 20-pixel bars
// gives 1, not -5.
std::int32_t PreviewControl::viewHeight() const { return std::max(areaHeight() - barSize(), 1); }

void PreviewControl::takeBitmap(const Media::PreviewImage& image) {
    image.read([this](const Media::ImageBuffer& frame) {
        // An empty frame, or a pane without a render target, drops the old bitmap, so no outdated
        // picture stays behind.
        if (frame.width == 0 || frame.height == 0 || !target) {
            bitmap_.reset();
            return;
        }
        frame.updateRenderTargetBitmap(bitmap_, *target, Platform::Draw2d::AlphaMode::Ignore);
    });
}

void PreviewControl::setPreviewImage(const Media::PreviewImage& image, const PendingAnchors& pending) {
    takeBitmap(image);
    // The overload without anchors passes three null pointers: this block is skipped and the video
    // control keeps the anchors it has.
    if (pending.list && pending.mutex && pending.fresh) {
        // One lock covers the list and its flag, so a list delivered right after this block raises
        // the flag again and is picked up next time.
        std::lock_guard lock(*pending.mutex);
        if (*pending.fresh) {
            // Swapped, not copied: the old records go back to be cleared.
            video.takeAnchors(*pending.list);
            pending.list->clear();
            *pending.fresh = false;
        }
    }
    // Done for an unchanged list too, since the new bitmap may have another size.
    video.updateAnchors();
    video.procPaint();
}

void PreviewControl::setPlayerImage(const Media::PreviewImage& image) {
    takeBitmap(image);
    // The video control's old anchors are swapped into this local list and go away with it.
    Anchor::AnchorList none;
    video.takeAnchors(none);
    video.updateAnchors();
    video.procPaint();
}

std::int32_t PreviewControl::getFitZoom() const {
    if (!bitmap_) return 100;
    return fitPreviewZoom(static_cast<std::int32_t>(bitmap_->width()), static_cast<std::int32_t>(bitmap_->height()),
                          areaWidth(), areaHeight());
}

void PreviewControl::setZoom(std::int32_t value) {
    // 0 means fit and bypasses the clamp, which would turn it into a percentage; 5 becomes 10 and
    // 5000 becomes 4000.
    zoom = value == 0 ? 0 : clampPreviewZoom(value);
    // The frame is painted first because that paint can show or hide the bars; they are placed and
    // drawn from the settled state.
    video.procPaint();
    placeBars();
    horizontalBar.procPaint();
    verticalBar.procPaint();
}

void PreviewControl::zoomByWheel(std::int32_t delta) {
    const std::int32_t next = wheelPreviewZoom(zoom, getFitZoom(), delta);
    setZoom(next);
    // Until the pointer moves: the wheel's next steps keep it up, and it never stays over the frame.
    Window::ToolTips::showAtCursor(std::to_wstring(next) + L"%", -1);
}

// Not a plain getter: it can switch the bars and move the children. Without a bitmap the layout is
// asked for a 0 x 0 frame.
PreviewImageLayout PreviewControl::getImageRect() {
    const std::int32_t w = bitmap_ ? static_cast<std::int32_t>(bitmap_->width()) : 0;
    const std::int32_t h = bitmap_ ? static_cast<std::int32_t>(bitmap_->height()) : 0;
    PreviewImageLayout layout =
        layoutPreviewImage(w, h, areaWidth(), areaHeight(), zoom, scroll_.x, scroll_.y, barSize());
    if (layout.scrollBars) {
        showScrollBars(true, layout.contentWidth, layout.contentHeight);
        // A newly shown bar moved the view: the rectangle follows the position it set.
        layout = layoutPreviewImage(w, h, areaWidth(), areaHeight(), zoom, scroll_.x, scroll_.y, barSize());
    } else {
        showScrollBars(false, 0, 0);
    }
    return layout;
}

void PreviewControl::showScrollBars(bool show, std::int32_t contentWidth, std::int32_t contentHeight) {
    // show and hide report whether anything changed; otherwise repeated paints would lay the
    // children out again.
    const bool changed = show ? scroll_.show(contentWidth, contentHeight, viewWidth(), viewHeight()) : scroll_.hide();
    if (!changed) return;
    placeBars();
    barsChanged_ = scroll_.shown;
}

void PreviewControl::paintChangedBars() {
    if (!barsChanged_) return;
    barsChanged_ = false;
    if (!scroll_.shown) return;
    horizontalBar.procPaint();
    verticalBar.procPaint();
}

void PreviewControl::setScrollPosition(std::int32_t x, std::int32_t y) {
    if (!scroll_.scrollTo(x, y)) return;
    placeBars();
    horizontalBar.procPaint();
    verticalBar.procPaint();
    video.procPaint();
}

// The bars take the bottom and right strips while shown; the video control fills the pane otherwise.
void PreviewControl::placeBars() {
    const std::int32_t s = barSize();
    if (scroll_.shown) {
        // With s = 20, a 640 x 480 pane leaves the video 620 x 460, and the 20 x 20 corner between
        // the bars stays free.
        video.w = -s;
        video.h = -s;
        horizontalBar.x = 0;
        horizontalBar.y = -s;
        horizontalBar.w = -s;
        horizontalBar.h = s;
        verticalBar.x = -s;
        verticalBar.y = 0;
        verticalBar.w = s;
        verticalBar.h = -s;
        horizontalBar.visible = verticalBar.visible = true;
    } else {
        video.w = 0;
        video.h = 0;
        horizontalBar.visible = verticalBar.visible = false;
    }
    children.procMove();
    // Has to follow procMove, which could give the hidden bars their strips back.
    if (!scroll_.shown) {
        horizontalBar.setRect(-1, -1, -1, -1);
        verticalBar.setRect(-1, -1, -1, -1);
        return;
    }
    horizontalBar.minimum = verticalBar.minimum = 0;
    // Ranges are inclusive: content 1000 wide runs from 0 to 999, and a page of 400 at position
    // 100 covers 100 to 499.
    horizontalBar.maximum = std::max(scroll_.contentWidth - 1, 0);
    verticalBar.maximum = std::max(scroll_.contentHeight - 1, 0);
    horizontalBar.setRange(scroll_.x, scroll_.x + scroll_.pageWidth - 1);
    verticalBar.setRange(scroll_.y, scroll_.y + scroll_.pageHeight - 1);
}

void PreviewControl::procMove() {
    // The page size is updated first because placeBars builds the bar ranges from it.
    scroll_.resize(viewWidth(), viewHeight());
    placeBars();
}

void PreviewControl::procPaint() {
    video.procPaint();
    if (scroll_.shown) {
        horizontalBar.procPaint();
        verticalBar.procPaint();
    }
}

void PreviewControl::procMiddleDown(int x, int y) {
    panStartX_ = scroll_.x;
    panStartY_ = scroll_.y;
    // Drag positions then count from the press point.
    if (Window::WindowMouseService* mouse = dispatcher()) mouse->beginCapture(x, y, &Window::CursorResource::sizeAll);
}

// Offsets count from the position saved at the press, so drag events do not add up. Dragging 30 to
// the right from 100 gives 70, and the frame follows the pointer.
void PreviewControl::procMouseDrag(int dx, int dy) { setScrollPosition(panStartX_ - dx, panStartY_ - dy); }

void showZoomMenu(PreviewControl& pane, Window::BaseMenu& menu) {
    std::string list;
    if (const Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance())
        list = settings->system.config.findOrAddValue("PreviewZoom").text.str();
    for (const std::int32_t value : parsePreviewZoomList(list)) {
        const std::wstring label = value == 0 ? L"WindowSize" : std::to_wstring(value) + L"%";
        // The handler holds the pane by reference, so the pane must outlive the menu.
        const Window::BaseMenu::Item item =
            menu.setRadioCheck(menu.insertItem(label, [&pane, value] { pane.setZoom(value); }));
        // A zoom reached by the wheel that is not in the list leaves the choices unchecked.
        Window::BaseMenu::checkItem(item, value == pane.zoom);
    }
}

}  // namespace Component
