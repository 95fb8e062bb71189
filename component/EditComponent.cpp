#include "component/EditComponent.h"

#include <algorithm>
#include <cmath>

#include "component/EditLayerHeaderControl.h"
#include "component/EditLayerObjectControl.h"
#include "component/LaneScale.h"
#include "component/TimeGaugeControl.h"
#include "edit/EditSection.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "platform/ui/Input.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/control/AreaControl.h"
#include "window/control/RectControl.h"
#include "window/control/ScrollBarControl.h"
#include "window/control/ZoomGaugeControl.h"

namespace Component {

namespace {

constexpr std::int32_t kEditScenePlayback = 3;

Setting::SettingService* settings() { return System::Singleton<Setting::SettingService>::instance(); }

std::int32_t requiredLayout(const char* key) {
    Setting::SettingService* service = settings();
    if (!service) return 0;
    return Setting::heldLayoutSize(key, service->layout.findOrAddValue(key).toInt());
}

std::int32_t scrollBarSize() { return Setting::ScrollBarSize > 0 ? Setting::ScrollBarSize : 20; }

// The bar's range and position as given; whether any of first, last and maximum moved.
bool setBar(Control::ScrollBarControl& bar, std::int32_t maximum, std::int32_t first, std::int32_t last) {
    const std::int32_t oldFirst = bar.first, oldLast = bar.last, oldMaximum = bar.maximum;
    bar.minimum = 0;
    bar.maximum = maximum;
    bar.setRange(first, last);
    if (bar.first == oldFirst && bar.last == oldLast && bar.maximum == oldMaximum) return false;
    bar.updateThumb();
    return true;
}

}  // namespace

EditComponent::EditComponent()
    : Window::WindowClientRenderTarget(kTitle, kConfigId, Window::DefaultPlacement::edit, Window::kCanFloat),
      container_(this, &clientRect_, &clientRect_) {
    acceptContextMenu = true;
    rulerHeight_ = requiredLayout("TimeGaugeHeight");
    headerWidth_ = requiredLayout("LayerHeaderWidth");
    defaultLayerHeight_ = requiredLayout("LayerHeight");
    layerHeight_ = minLayerHeight_ = maxLayerHeight_ = defaultLayerHeight_;
    const std::int32_t s = scrollBarSize(), w = headerWidth_, h = rulerHeight_;

    rootLayout_ = std::make_unique<Control::AreaControl>(&container_, 0, 0, -s, -s);
    rulerRowLayout_ = std::make_unique<Control::AreaControl>(&rootLayout_->inner, 0, 0, 0, h);
    layerAreaLayout_ = std::make_unique<Control::AreaControl>(&rootLayout_->inner, 0, h, 0, 0);
    scrollStripLayout_ = std::make_unique<Control::AreaControl>(&container_, 0, -s, -s, 0);
    verticalBar_ = std::make_unique<Control::ScrollBarControl>(&container_, -s, 0, s, 0);
    corner_ = std::make_unique<Control::RectControl>(&rulerRowLayout_->inner, 0, 0, w, 0);
    corner_->paintCallback = [](Control::RectControl& cell) {
        if (cell.brushSet) cell.fillRect(Control::brushOf(cell.brushSet->Background));
    };
    // The button sits in the corner cell: 2 pixels below its top, 3 before its right, 4 above its bottom.
    sceneButton_ = std::make_unique<SceneButtonControl>(this, &rulerRowLayout_->inner, 0, 2, std::max(w - 3, 1), -4);
    sceneButton_->clickCallback = [this](Control::ButtonControl&) { showSceneMenu(); };
    ruler_ = std::make_unique<TimeGaugeControl>(this, &rulerRowLayout_->inner, w, 0, 0, 0);
    header_ = std::make_unique<EditLayerHeaderControl>(this, &layerAreaLayout_->inner, 0, 0, w, 0);
    header_->hoverCallback = [this](std::int32_t layer) {
        // The lane's row under a hovered header takes the hover colour.
        lane_->headerHoverLayer = header_->hoveredLayer;
        PaintScope scope(*this);
        if (!scope.active()) return;
        lane_->drawLayer(layer);
        header_->paintLayer(layer);
    };
    lane_ = std::make_unique<EditLayerObjectControl>(this, &layerAreaLayout_->inner, w, 0, 0, 0);
    ruler_->lane = lane_.get();
    zoomGauge_ = std::make_unique<Control::ZoomGaugeControl>(&scrollStripLayout_->inner, 0, 0, w, 0);
    zoomGauge_->zoom.zoom = LaneScale::kOnePixelPerFrame;
    zoomGauge_->zoom.setLimit(&Edit::FrameZoom::clampZoom);
    zoomGauge_->levelIndex = zoomGauge_->zoom.getLevelIndex();
    horizontalBar_ = std::make_unique<Control::ScrollBarControl>(&scrollStripLayout_->inner, w, -s, 0, s);
    horizontalBar_->step = 100;

    horizontalBar_->scrollCallback = [this](Control::ScrollBarControl&, int position) {
        if (Edit::Scene* scene = this->scene())
            setScrollPosition(scene->displayLayer, std::clamp(position, 0, lastLeftFrame_));
    };
    verticalBar_->scrollCallback = [this](Control::ScrollBarControl&, int position) {
        if (Edit::Scene* scene = this->scene())
            setScrollPosition(std::clamp(position, 0, lastTopLayer_), scene->displayFrame);
    };
    zoomGauge_->changeCallback = [this](Control::ZoomGaugeControl&, Edit::FrameZoom& zoom) {
        if (Edit::Scene* scene = this->scene()) setFrameZoom(zoom, scene->getCursorFrame(), false);
    };

    // A window rebuilt in place (floated, docked) shows the rows at the height the scene keeps, as the
    // window it replaces did; the scroll ranges follow at the first procMove.
    if (const Edit::Scene* scene = this->scene(); scene && scene->layerHeight >= 1) layerHeight_ = scene->layerHeight;
    header_->setRowHeight(layerHeight_);
    lane_->updateRowMetrics(layerHeight_);
    loadLayerHeightMenu();
    registerListeners();
    if (Edit::Scene* scene = this->scene()) {
        sceneButton_->text = scene->name;
        lastCursorFrame_ = scene->getCursorFrame();
        lastCurrentLayer_ = scene->cursorLayer;
    }
    placeScrollStrip();
}

EditComponent::~EditComponent() = default;

Edit::Scene* EditComponent::scene() const {
    Edit::EditService* edit = editService();
    return edit ? edit->getCurrentScene().get() : nullptr;
}

void EditComponent::procPaint() {
    PaintScope scope(*this);
    if (!scope.active()) return;
    for (Window::WindowControl* control : container_.children) control->procPaint();
}

void EditComponent::procMove() {
    clientRect_ = {WindowClient::rect[0], WindowClient::rect[1], WindowClient::rect[2], WindowClient::rect[3]};
    if (Edit::Scene* s = scene()) {
        setLayerScroll(s->displayLayer, true);
        setFrameScroll(s->displayFrame, true);
        applyFrameZoom(s->frameZoom);
    }
    container_.procMove();
}

void EditComponent::recreateClient() { System::Singleton<EditComponent>::recreateInstance("Component::EditComponent"); }

void EditComponent::placeScrollStrip() {
    const std::int32_t s = scrollBarSize();
    if (displayScrollBarUp != 0) {
        rootLayout_->place(0, s, -s, 0);
        scrollStripLayout_->place(0, 0, -s, s);
    } else {
        rootLayout_->place(0, 0, -s, -s);
        scrollStripLayout_->place(0, -s, -s, 0);
    }
}

bool EditComponent::setFrameScroll(std::int32_t frame, bool recompute) {
    Edit::Scene* s = scene();
    if (!s) return false;
    const std::int32_t width = clientRect_.width - headerWidth_ - scrollBarSize();
    // A lane squeezed below nothing shows no frame: the division would round a small negative width up to
    // the frame cut by the right edge.
    const std::int64_t visible = width < 0 ? 0 : LaneScale::of(*s).framesIn(width) + 1;
    visibleFrames_ = visible < 1 ? 0 : static_cast<std::int32_t>(std::min<std::int64_t>(visible, INT32_MAX / 2));
    // Counted wide: a scene as long as a project may hold plus half a view would not fit the frame type.
    const std::int64_t wanted = std::max<std::int64_t>(visibleFrames_, std::int64_t(s->length) + visibleFrames_ / 2);
    const auto candidate = static_cast<std::int32_t>(std::min<std::int64_t>(wanted, INT32_MAX));
    if (candidate >= totalFrames_ || recompute) totalFrames_ = candidate;
    // The visible count takes in the frame cut by the right edge and the one beyond it. Where the total
    // stops at the last frame the axis holds, total less visible would leave the scene's last frames
    // right of the lane for good: there the scroll goes on until the last frame is under the last pixel.
    std::int64_t lastLeft = std::max(totalFrames_ - visibleFrames_, 0);
    if (totalFrames_ == INT32_MAX && width >= 1)
        lastLeft = std::clamp<std::int64_t>(s->length - LaneScale::of(*s).framesIn(width - 1), lastLeft, totalFrames_);
    lastLeftFrame_ = static_cast<std::int32_t>(lastLeft);
    const std::int32_t left = std::clamp(frame, 0, lastLeftFrame_);
    const bool moved = left != s->displayFrame || visibleFrames_ != reportedVisibleFrames_;
    s->displayFrame = left;
    reportedVisibleFrames_ = visibleFrames_;
    if (moved) {
        if (Event::EventService* events = eventService())
            events->callListeners(events->changeDisplayFrameHandlers, left, visibleFrames_);
    }
    // The bar's span is what lies between the last left frame and the total, so that its own end is the
    // last left frame too (the visible frames but at the end of the frame axis).
    const std::int32_t span = std::min(visibleFrames_, totalFrames_ - lastLeftFrame_);
    return setBar(*horizontalBar_, totalFrames_, left, left + span);
}

bool EditComponent::setLayerScroll(std::int32_t layer, bool recompute) {
    Edit::Scene* s = scene();
    if (!s) return false;
    const std::int32_t height = clientRect_.height - rulerHeight_ - scrollBarSize();
    // Likewise no row for a lane squeezed below nothing, whatever the row height (a window of no height
    // with rows taller than the ruler and the bar together would otherwise count one).
    visibleLayers_ = height < 0 ? 0 : height / std::max(1, layerHeight_) + 1;
    // No rows past the last layer an object may stand on: neither a drag nor a drop can reach beyond it.
    const std::int32_t candidate = std::min(std::max(visibleLayers_, s->lastUsedLayer + visibleLayers_ / 2),
                                            Edit::LayerObjectManager::kMaxLayer + 1);
    if (candidate > totalLayers_ || recompute) totalLayers_ = candidate;
    ensureLayerLanes();
    // A lane as high as a whole number of rows counts one row below its edge among the visible layers:
    // where the rows stop at the last layer, that layer would never come into the lane.
    lastTopLayer_ = std::max(totalLayers_ - visibleLayers_, 0);
    if (totalLayers_ == Edit::LayerObjectManager::kMaxLayer + 1 && height >= 1)
        lastTopLayer_ = std::clamp(Edit::LayerObjectManager::kMaxLayer - (height - 1) / std::max(1, layerHeight_),
                                   lastTopLayer_, totalLayers_);
    const std::int32_t top = std::clamp(layer, 0, lastTopLayer_);
    s->displayLayer = top;
    return setBar(*verticalBar_, totalLayers_, top, top + std::min(visibleLayers_, totalLayers_ - lastTopLayer_));
}

void EditComponent::applyFrameZoom(const Edit::FrameZoom& zoom) {
    Edit::Scene* s = scene();
    if (!s) return;
    s->frameZoom = zoom;
    if (!s->frameZoom.limiter) s->frameZoom.setLimit(&Edit::FrameZoom::clampZoom);
    zoomGauge_->zoom = s->frameZoom;
    zoomGauge_->levelIndex = s->frameZoom.getLevelIndex();
    setFrameScroll(s->displayFrame, false);
}

void EditComponent::applyLayerHeight(std::int32_t height) {
    Edit::Scene* s = scene();
    if (s) s->layerHeight = height == defaultLayerHeight_ ? 0 : height;
    layerHeight_ = height < 1 ? defaultLayerHeight_ : height;
    if (s) setLayerScroll(s->displayLayer, false);
    header_->setRowHeight(layerHeight_);
    lane_->updateRowMetrics(layerHeight_);
}

void EditComponent::loadLayerHeightMenu() {
    layerHeightMenu_.clear();
    Setting::SettingService* service = settings();
    if (!service) return;
    for (int i = 0; i < 10; ++i) {
        const std::string key = "LayerHeightMenu" + std::to_string(i);
        const System::IniFile::VALUE& value = service->layout.findOrAddValue(key.c_str());
        if (value.text.empty()) break;
        const std::vector<System::IniFile::VALUE> parts = value.split(",");
        if (parts.size() != 2) break;
        try {
            LayerHeightEntry entry{parts[0].toString(), Setting::heldLayoutSize(key.c_str(), parts[1].toInt())};
            // A height below one row pixel could never be shown; the list ends there like a bad entry.
            if (entry.height < 1) break;
            minLayerHeight_ = std::min(minLayerHeight_, entry.height);
            maxLayerHeight_ = std::max(maxLayerHeight_, entry.height);
            layerHeightMenu_.push_back(std::move(entry));
        } catch (const std::exception&) {
            break;
        }
    }
}

void EditComponent::setScrollPosition(std::int32_t topLayer, std::int32_t leftFrame) {
    const bool layers = setLayerScroll(topLayer, false);
    const bool frames = setFrameScroll(leftFrame, false);
    if (layers || frames) redraw({.lane = true, .layers = layers, .frames = frames});
}

bool EditComponent::setViewAndCursor(std::int32_t topLayer, std::int32_t leftFrame, std::int32_t cursorFrame,
                                     std::int32_t currentLayer) {
    Edit::Scene* s = scene();
    if (!s) return false;
    const bool layers = setLayerScroll(topLayer, false);
    const bool frames = setFrameScroll(leftFrame, false);
    const std::int32_t frame = std::clamp(cursorFrame, 0, std::max(s->length, 0));
    const bool cursor = frame != s->getCursorFrame();
    if (cursor) {
        s->cursorFrame.store(frame);
        updateSelectAnchor(frame);
    }
    bool layerChanged = false;
    if (currentLayer != -1) {
        Edit::EditService* edit = editService();
        layerChanged = edit && edit->setCurrentLayer(currentLayer);
    }
    const bool changed = layers || frames || cursor || layerChanged;
    if (changed) redraw({.lane = true, .layers = layers || layerChanged, .frames = frames, .cursor = cursor});
    return changed;
}

void EditComponent::setFrameZoom(const Edit::FrameZoom& zoom, std::int32_t frame, bool frameIsLeftEdge) {
    Edit::Scene* s = scene();
    if (!s) return;
    // The frame's x on the old scale is its x on the new one.
    const std::int64_t d = LaneScale::of(*s).pixelsOf(std::int64_t{frame} - s->displayFrame);
    applyFrameZoom(zoom);
    // Counted wide: far zoomed in, a frame far right of the view lies more frames left of it at the new
    // scale than the frame type holds; the scroll then stops at frame 0.
    const std::int64_t left = frameIsLeftEdge ? frame : frame - LaneScale::of(*s).framesIn(d);
    setFrameScroll(static_cast<std::int32_t>(std::clamp<std::int64_t>(left, INT32_MIN, INT32_MAX)), false);
    repaintParts({.gauge = true, .horizontal = true, .ruler = true, .lane = true});
}

void EditComponent::stepLayerHeight(std::int32_t steps) {
    if (layerHeightMenu_.empty()) return;
    const auto count = static_cast<std::int32_t>(layerHeightMenu_.size());
    std::int32_t index = 0;
    while (index < count && layerHeightMenu_[index].height != layerHeight_) ++index;
    if (index == count) {
        // Between two entries: the one above counts as the step up already.
        index = 0;
        while (index < count && layerHeightMenu_[index].height <= layerHeight_) ++index;
        if (steps > 0) --steps;
    }
    setLayerHeight(layerHeightMenu_[std::clamp(index + steps, 0, count - 1)].height);
}

void EditComponent::setLayerHeight(std::int32_t height) {
    applyLayerHeight(std::clamp(height, minLayerHeight_, maxLayerHeight_));
    procPaint();
}

void EditComponent::setSelectFrameRange(std::int32_t start, std::int32_t end) {
    Edit::Scene* s = scene();
    if (!s) return;
    bool mayCross = start >= 0 && end >= 0;
    if (start < 0 && end >= 0) {
        start = s->selectFrameStart >= 0 && s->selectFrameStart <= end ? s->selectFrameStart : 0;
    } else if (start >= 0 && end < 0) {
        if (s->selectFrameEnd >= start) {
            end = s->selectFrameEnd;
        } else {
            end = s->length;
            mayCross = true;
        }
    }
    if (mayCross && start > end) std::swap(start, end);
    if (start == s->selectFrameStart && end == s->selectFrameEnd) return;
    s->selectFrameStart = start;
    s->selectFrameEnd = end;
    repaintParts({.ruler = true});
    if (Event::EventService* events = eventService())
        events->callListeners(events->changeSelectFrameHandlers, start, end);
}

void EditComponent::updateSelectAnchor(std::int32_t frame) {
    Edit::Scene* s = scene();
    Edit::EditService* edit = editService();
    if (!s || !edit) return;
    if (edit->options().moveFrameSelectRangeMode != 0 && Platform::Ui::isKeyDown(Platform::Ui::VirtualKey::Shift)) {
        const std::int32_t start = std::min(s->selectAnchorFrame, frame);
        const std::int32_t end = std::max(s->selectAnchorFrame, frame);
        if (start == s->selectFrameStart && end == s->selectFrameEnd) return;
        s->selectFrameStart = start;
        s->selectFrameEnd = end;
        if (Event::EventService* events = eventService())
            events->callListeners(events->changeSelectFrameHandlers, start, end);
        return;
    }
    s->selectAnchorFrame = frame;
}

void EditComponent::refreshView() {
    Edit::Scene* s = scene();
    if (!s) return;
    const bool layers = setLayerScroll(s->displayLayer, true);
    const bool frames = setFrameScroll(s->displayFrame, true);
    const std::int32_t cursor = s->getCursorFrame();
    const std::int32_t clamped = std::clamp(cursor, 0, std::max(s->length, 0));
    if (clamped != cursor) {
        s->cursorFrame.store(clamped);
        updateSelectAnchor(clamped);
    }
    redraw({.lane = true, .layers = layers, .frames = frames, .cursor = clamped != cursor});
}

void EditComponent::updateView(std::int32_t layer) {
    Edit::Scene* s = scene();
    if (!s) return;
    const bool layers = setLayerScroll(s->displayLayer, false);
    const bool frames = setFrameScroll(s->displayFrame, false);
    redraw({.lane = true, .layers = layers, .frames = frames, .layer = layer});
}

std::int32_t EditComponent::getAutoScrollFrame(std::int32_t x) const {
    Edit::Scene* s = scene();
    if (!s) return 0;
    const std::int32_t width = lane_->controlRect.width;
    const Setting::SettingService* service = settings();
    const double ratio = service ? static_cast<double>(service->dragAutoScrollRatio.value()) : 50.0;
    const LaneScale scale = LaneScale::of(*s);
    // Worked out in double and held to the range before it becomes a frame: a ratio edited by hand into
    // the settings file may make a step no int holds, or (negative) one that runs away from the edge.
    if (x >= 0 && x < width) return s->displayFrame;
    const double step = x < 0 ? -std::round(ratio * scale.exactFramesIn(-x) / 100.0)
                              : std::round(ratio * scale.exactFramesIn(x - width) / 100.0);
    const double maxLeft = static_cast<double>(lastLeftFrame_);
    return static_cast<std::int32_t>(std::clamp(s->displayFrame + step, 0.0, maxLeft));
}

void EditComponent::redraw(const ViewChange& change) {
    PaintScope scope(*this);
    if (!scope.active()) return;
    Edit::Scene* s = scene();
    bool lanePainted = false;
    if (change.layers) {
        verticalBar_->procPaint();
        header_->procPaint();
        lane_->procPaint();
        lanePainted = true;
        if (s) lastCurrentLayer_ = s->cursorLayer;
    }
    if (change.frames || change.cursor) {
        horizontalBar_->procPaint();
        ruler_->procPaint();
        if (s) lastCursorFrame_ = s->getCursorFrame();
        if (!lanePainted) lane_->procPaint();
    } else if (change.lane && !lanePainted) {
        if (change.layer >= 0)
            lane_->drawLayer(change.layer);
        else
            lane_->procPaint();
    }
}

void EditComponent::repaintParts(const ViewParts& parts) {
    PaintScope scope(*this);
    if (!scope.active()) return;
    if (parts.gauge) zoomGauge_->procPaint();
    if (parts.horizontal) horizontalBar_->procPaint();
    if (parts.vertical) verticalBar_->procPaint();
    if (parts.ruler) ruler_->procPaint();
    if (parts.header) header_->procPaint();
    if (parts.lane) lane_->procPaint();
    if (parts.button) sceneButton_->procPaint();
}

void EditComponent::ensureLayerLanes() {
    Edit::EditService* edit = editService();
    Edit::Scene* s = scene();
    if (!edit || !s || totalLayers_ < s->getLaneCount()) return;
    // Counted inside a section of this thread (a plug-in scrolling from its edit callback): the lock is not
    // recursive, so the lanes grow at the next count after the section, and rows without one show empty.
    if (Edit::heldSectionCount() != 0) return;
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.scene->ensureLayer(std::min(totalLayers_, Edit::LayerObjectManager::kMaxLayer));
}

void EditComponent::registerListeners() {
    Event::EventService* events = eventService();
    if (!events) return;
    events->addListener(events->changeFrameHandlers, this, [this](int frame) {
        Edit::Scene* s = scene();
        if (!s || frame == lastCursorFrame_) return;
        updateSelectAnchor(frame);
        const std::int32_t left = s->displayFrame;
        // Outside the view the cursor comes to the middle. In 64 bits: a view scrolled to the frame limit
        // ends past the largest int.
        if (frame < left || frame > std::int64_t{left} + visibleFrames_)
            setFrameScroll(frame - visibleFrames_ / 2, false);
        lastCursorFrame_ = frame;
        repaintParts({.horizontal = true, .ruler = true, .lane = true});
    });
    events->addListener(events->changeLayerHandlers, this, [this](int layer) {
        Edit::Scene* s = scene();
        if (!s || layer == lastCurrentLayer_) return;
        if (layer < s->displayLayer || layer > s->displayLayer + visibleLayers_)
            setLayerScroll(layer - visibleLayers_ / 2, false);
        redraw({.lane = true, .layers = true});
    });
    events->addListener(events->updateObjectHandlers, this, [this](std::shared_ptr<Edit::Object>&) { refreshView(); });
    events->addListener(events->changeSceneHandlers, this, [this](int) {
        Edit::Scene* s = scene();
        if (!s) return;
        applyFrameZoom(s->frameZoom);
        applyLayerHeight(s->layerHeight);
        setLayerScroll(s->displayLayer, true);
        setFrameScroll(s->displayFrame, true);
        sceneButton_->text = s->name;
        s->selectAnchorFrame = s->getCursorFrame();
        lastCursorFrame_ = s->getCursorFrame();
        lastCurrentLayer_ = s->cursorLayer;
        repaintParts(kAllParts);
    });
    events->addListener(events->renderVideoHandlers, this, [this](int kind, int frame) {
        Edit::Scene* s = scene();
        if (!s || kind != kEditScenePlayback) return;
        if (frame >= s->displayFrame && frame <= std::int64_t{s->displayFrame} + visibleFrames_) {
            PaintScope scope(*this);
            if (!scope.active()) return;
            if (!lane_->restorePlayerCursor()) lane_->procPaint();
            lane_->drawPlayerCursor();
            return;
        }
        setFrameScroll(frame, false);
        PaintScope scope(*this);
        if (!scope.active()) return;
        horizontalBar_->procPaint();
        ruler_->procPaint();
        lane_->procPaint();
        lane_->drawPlayerCursor();
    });
    events->addListener(events->changePlayStateHandlers, this, [this](int kind, bool playing) {
        if (kind != kEditScenePlayback || playing) return;
        PaintScope scope(*this);
        if (!scope.active()) return;
        lane_->restorePlayerCursor();
        lane_->procPaint();
    });
    // The range cleared or set elsewhere (range cuts, the lane, the plug-ins) shows on the ruler and lane.
    events->addListener(events->changeSelectFrameHandlers, this,
                        [this](int, int) { repaintParts({.ruler = true, .lane = true}); });
    // Layer settings and order: the header rows.
    events->addListener(events->updateLayerHandlers, this, [this] {
        PaintScope scope(*this);
        if (scope.active()) header_->procPaint();
    });
}

}  // namespace Component
