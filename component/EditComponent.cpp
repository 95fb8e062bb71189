#include "component/EditComponent.h"

#include <algorithm>
#include <cmath>

#include "component/EditLayerObjectControl.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "system/SettingService.h"
#include "system/Singleton.h"

namespace Component {

namespace {

std::int32_t requiredLayout(const char* key) {
    Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    if (!settings) return 0;
    return settings->layout.findOrAddValue(key).toInt();
}

std::int32_t scrollBarSize() { return Setting::ScrollBarSize > 0 ? Setting::ScrollBarSize : 20; }

}  // namespace

EditComponent::EditComponent()
    : Window::WindowClientRenderTarget(kTitle, kConfigId, Window::DefaultPlacement::edit, Window::kCanFloat),
      container_(this, &clientRect_, &clientRect_) {
    rulerHeight_ = requiredLayout("TimeGaugeHeight");
    headerWidth_ = requiredLayout("LayerHeaderWidth");
    defaultLayerHeight_ = requiredLayout("LayerHeight");
    layerHeight_ = minLayerHeight_ = maxLayerHeight_ = defaultLayerHeight_;
    const std::int32_t s = scrollBarSize();
    lane_ = std::make_unique<EditLayerObjectControl>(this, &container_, headerWidth_, rulerHeight_, -s, -s);
    lane_->updateRowMetrics(layerHeight_);
}

EditComponent::~EditComponent() = default;

Edit::Scene* EditComponent::scene() const {
    Edit::EditService* edit = editService();
    return edit ? edit->getCurrentScene().get() : nullptr;
}

std::int32_t EditComponent::frameToX(std::int32_t frame, std::int32_t leftFrame, std::int32_t zoom) {
    return static_cast<std::int32_t>((std::int64_t{frame - leftFrame} * zoom + 5000) / 10000);
}

std::int32_t EditComponent::xToFrame(std::int32_t x, std::int32_t leftFrame, std::int32_t zoom) {
    return leftFrame + static_cast<std::int32_t>(std::int64_t{x} * 10000 / zoom);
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

bool EditComponent::setFrameScroll(std::int32_t frame, bool recompute) {
    Edit::Scene* s = scene();
    if (!s) return false;
    const std::int32_t width = clientRect_.width - headerWidth_ - scrollBarSize();
    visibleFrames_ = std::max<std::int32_t>(
        0, static_cast<std::int32_t>(std::int64_t{width} * 10000 / std::max(1, s->frameZoom.zoom) + 1));
    const std::int32_t candidate = std::max(visibleFrames_, s->length + visibleFrames_ / 2);
    if (candidate >= totalFrames_ || recompute) totalFrames_ = candidate;
    const std::int32_t left = std::clamp(frame, 0, std::max(totalFrames_ - visibleFrames_, 0));
    const bool changed = left != s->displayFrame;
    s->displayFrame = left;
    return changed;
}

bool EditComponent::setLayerScroll(std::int32_t layer, bool recompute) {
    Edit::Scene* s = scene();
    if (!s) return false;
    const std::int32_t height = clientRect_.height - rulerHeight_ - scrollBarSize();
    visibleLayers_ = std::max(0, height / std::max(1, layerHeight_) + 1);
    const std::int32_t candidate = std::max(visibleLayers_, s->lastUsedLayer + visibleLayers_ / 2);
    if (candidate > totalLayers_ || recompute) totalLayers_ = candidate;
    const std::int32_t top = std::clamp(layer, 0, std::max(totalLayers_ - visibleLayers_, 0));
    const bool changed = top != s->displayLayer;
    s->displayLayer = top;
    return changed;
}

void EditComponent::applyFrameZoom(const Edit::FrameZoom& zoom) {
    Edit::Scene* s = scene();
    if (!s) return;
    s->frameZoom = zoom;
    if (!s->frameZoom.limiter) s->frameZoom.setLimit(&Edit::FrameZoom::clampZoom);
    setFrameScroll(s->displayFrame, false);
}

void EditComponent::applyLayerHeight(std::int32_t height) {
    Edit::Scene* s = scene();
    if (s) s->layerHeight = height == defaultLayerHeight_ ? 0 : height;
    layerHeight_ = height < 1 ? defaultLayerHeight_ : height;
    if (s) setLayerScroll(s->displayLayer, false);
    lane_->updateRowMetrics(layerHeight_);
}

void EditComponent::setScrollPosition(std::int32_t topLayer, std::int32_t leftFrame) {
    const bool layers = setLayerScroll(topLayer, false);
    const bool frames = setFrameScroll(leftFrame, false);
    if (layers || frames) redraw(true, layers, frames, false, -1);
}

bool EditComponent::setViewAndCursor(std::int32_t topLayer, std::int32_t leftFrame, std::int32_t cursorFrame,
                                     std::int32_t currentLayer) {
    Edit::Scene* s = scene();
    if (!s) return false;
    const bool layers = setLayerScroll(topLayer, false);
    const bool frames = setFrameScroll(leftFrame, false);
    const std::int32_t frame = std::clamp(cursorFrame, 0, s->length);
    const bool cursor = frame != s->getCursorFrame();
    if (cursor) s->cursorFrame.store(frame);
    bool layerChanged = false;
    if (currentLayer != -1 && currentLayer != s->cursorLayer) {
        s->cursorLayer = std::clamp(currentLayer, 0, std::max(0, s->getLaneCount() - 1));
        layerChanged = true;
    }
    const bool changed = layers || frames || cursor || layerChanged;
    if (changed) redraw(true, layers || layerChanged, frames, cursor, -1);
    return changed;
}

void EditComponent::setFrameZoom(const Edit::FrameZoom& zoom, std::int32_t frame, bool frameIsLeftEdge) {
    Edit::Scene* s = scene();
    if (!s) return;
    const std::int64_t d = (std::int64_t{frame - s->displayFrame} * s->frameZoom.zoom + 5000) / 10000;
    applyFrameZoom(zoom);
    const std::int32_t left =
        frameIsLeftEdge ? frame : frame - static_cast<std::int32_t>(d * 10000 / std::max(1, s->frameZoom.zoom));
    setFrameScroll(left, false);
    redraw(true, false, true, false, -1);
}

void EditComponent::stepLayerHeight(std::int32_t) {}

void EditComponent::setLayerHeight(std::int32_t height) {
    applyLayerHeight(std::clamp(height, minLayerHeight_, maxLayerHeight_));
    procPaint();
}

void EditComponent::setSelectFrameRange(std::int32_t start, std::int32_t end) {
    if (Edit::Scene* s = scene()) {
        s->selectFrameStart = start;
        s->selectFrameEnd = end;
    }
}

void EditComponent::refreshView() {
    Edit::Scene* s = scene();
    if (!s) return;
    setLayerScroll(s->displayLayer, true);
    setFrameScroll(s->displayFrame, true);
    redraw(true, true, true, false, -1);
}

void EditComponent::updateView(std::int32_t layer) { redraw(true, false, false, false, layer); }

std::int32_t EditComponent::getAutoScrollFrame(std::int32_t x) const {
    Edit::Scene* s = scene();
    if (!s) return 0;
    const std::int32_t width = lane_->controlRect.width;
    const double ratio = 50.0;
    if (x < 0) {
        const double step = ratio * ((-x) * 10000.0 / s->frameZoom.zoom) / 100.0;
        return std::max(0, s->displayFrame - static_cast<std::int32_t>(std::lround(step)));
    }
    if (x < width) return s->displayFrame;
    const double step = ratio * ((x - width) * 10000.0 / s->frameZoom.zoom) / 100.0;
    return std::min(totalFrames_ - visibleFrames_, s->displayFrame + static_cast<std::int32_t>(std::lround(step)));
}

void EditComponent::redraw(bool lane, bool layersChanged, bool framesChanged, bool cursorChanged, std::int32_t layer) {
    PaintScope scope(*this);
    if (!scope.active()) return;
    if (layersChanged || framesChanged || cursorChanged || layer < 0) {
        if (lane || layersChanged || framesChanged || cursorChanged) lane_->procPaint();
    } else if (lane) {
        lane_->drawLayer(layer);
    }
}

void EditComponent::ensureLayerLanes() {
    Edit::EditService* edit = editService();
    Edit::Scene* s = scene();
    if (!edit || !s || totalLayers_ < s->getLaneCount()) return;
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.scene->ensureLayer(totalLayers_);
}

}  // namespace Component
