#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <string>
#include <vector>

#include "component/BeatGrid.h"
#include "component/EditComponent.h"
#include "component/EditLayerObjectControl.h"
#include "component/LaneScale.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "render/RenderSection.h"

// The lane's pictures: every row on paint or one row on demand (backgrounds, control-layer ranges, the
// tempo grid, the scene end, the object bars with their overlays, waveforms, names and section marks, the
// hover and focus highlights and the cursor), and the two overlay lines (play position, drop position)
// that are drawn over the finished picture with what they cover saved, so that moving them costs a strip
// of pixels instead of a repaint.

namespace Component {

namespace {

namespace Draw2d = Platform::Draw2d;
using Effect::EffectBase;

constexpr std::size_t kLayerObjectFormat = 3;  // the text format "LayerObject"
constexpr std::size_t kDottedStroke = 0;       // custom dash 3, 3
constexpr std::size_t kDashedStroke = 1;

// The quotient rounded down, also for a negative dividend (grid lines left of the offset).
std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

template <typename T>
const T& made(Media::ComResource<T>& member) {
    return *member.createResource();
}

std::int32_t clampToInt(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

bool isNamed(const EffectBase& effect, const wchar_t* name) { return std::wcscmp(effect.name, name) == 0; }

// The bar colour family of an object; an object whose list is broken (empty, or an output first) takes
// the control colours instead of stopping the paint.
std::int32_t objectTypeOf(const Edit::Object& object) {
    if (object.effects.empty() || object.effects[0]->kind == EffectBase::kOutput) return 10;
    return object.getObjectType();
}

const EffectBase* effectAt(const Edit::Object& object, std::size_t i) {
    return i < object.effects.size() ? object.effects[i].get() : nullptr;
}

// A first effect that is an input of video and audio whose output also carries both, with a track.
bool carriesVideoAndAudio(const EffectBase& first, const EffectBase* second) {
    return first.kind == EffectBase::kInput && first.media == EffectBase::kVideoAudio && second &&
           second->media == EffectBase::kVideoAudio && first.getTrackInfo(0) != 0;
}

bool showsWaveform(const EffectBase& first, const EffectBase* second) {
    if (first.kind != EffectBase::kInput) return false;
    if (first.media == EffectBase::kAudio) return true;
    return first.media == EffectBase::kVideoAudio && second &&
           (second->media == EffectBase::kAudio || second->media == EffectBase::kVideoAudio) &&
           first.getTrackInfo(0) != 0;
}

// Greyed: a disabled first effect, or for a filter effect object every effect disabled.
bool isDisabled(const Edit::Object& object) {
    const EffectBase& first = *object.effects[0];
    if (first.kind != EffectBase::kFilter) return first.disable != 0;
    return std::all_of(object.effects.begin(), object.effects.end(),
                       [](const std::shared_ptr<EffectBase>& effect) { return effect->disable != 0; });
}

std::wstring objectName(const Edit::Object& object) {
    if (!object.name.empty()) return object.name;
    const EffectBase& first = *object.effects[0];
    if (object.isFilterObject() && object.effects.size() >= 2) return object.effects[1]->getDisplayName();
    return first.getDisplayName();
}

// A draw scope over the whole lane, its origin at the lane's top-left corner.
struct LaneScope {
    explicit LaneScope(Window::WindowControlRenderTarget& lane)
        : scope(lane, lane.controlRect.left, lane.controlRect.top, lane.controlRect.left + lane.controlRect.width,
                lane.controlRect.top + lane.controlRect.height, true) {}
    Media::RenderTarget::DrawScope scope;
};

}  // namespace

std::int32_t EditLayerObjectControl::RowView::x(std::int64_t frame) const { return scale.xOfFrame(frame); }

std::int32_t EditLayerObjectControl::RowView::midX(std::int64_t frame) const { return scale.midXOfFrame(frame); }

bool EditLayerObjectControl::canDraw() const {
    return visible && brushSet && target && controlRect.width >= 1 && controlRect.height >= 1 && owner->scene();
}

std::int32_t EditLayerObjectControl::visibleRowCount() const {
    return layerHeight > 0 ? std::max(0, controlRect.height) / layerHeight + 1 : 0;
}

void EditLayerObjectControl::procPaint() {
    if (!canDraw()) return;
    const Edit::Scene* scene = owner->scene();
    const LaneScope scope(*this);
    // Everything under a saved overlay strip is drawn anew, so the strip must never be put back.
    overlayActive = false;
    const std::int32_t top = scene->displayLayer;
    for (std::int32_t layer = top, rows = visibleRowCount(); layer < top + rows; ++layer) drawRow(layer);
    if (rubberBand.width != 0 && rubberBand.height != 0) {
        drawRectangle(rubberBand.left, rubberBand.top, rubberBand.right, rubberBand.bottom,
                      made(brushSet->BorderSelect), 2, strokeStyles ? strokeStyles->get(kDashedStroke).get() : nullptr);
    }
}

void EditLayerObjectControl::drawLayer(std::int32_t layer) {
    if (!overlayActive || !canDraw()) {
        drawRow(layer);
        return;
    }
    // The saved picture under a cursor line holds this row as it was: put back now, it would later bring
    // back the old row there (a hover outline that is gone, a bar before its move). The line goes back
    // over the new row.
    const bool drop = overlayIsDrop;
    const std::int32_t dropFrame = overlayDropFrame;
    restoreOverlay();
    drawRow(layer);
    if (drop) {
        drawDropCursor(dropFrame);
    } else {
        drawPlayerCursor();
    }
}

void EditLayerObjectControl::drawRow(std::int32_t layer) {
    if (!canDraw() || layerHeight < 1) return;
    const Edit::Scene* scene = owner->scene();
    const std::int32_t top = scene->displayLayer;
    if (layer < 0 || layer >= top + visibleRowCount() || layer < top) return;
    const std::int32_t H = layerHeight;
    const std::int32_t rowTop = controlRect.top + (layer - top) * H;
    const std::int32_t rowBottom = std::min(rowTop + H, controlRect.top + controlRect.height);
    if (rowBottom <= rowTop) return;
    DrawScope scope(*this, controlRect.left, rowTop, controlRect.left + controlRect.width, rowBottom, true);

    RowView row;
    row.scene = scene;
    row.layer = layer;
    row.width = controlRect.width;
    row.height = rowBottom - rowTop;
    row.scale = LaneScale::of(*scene);
    row.leftFrame = row.scale.leftFrame;
    row.rightFrame = clampToInt(row.scale.rightFrame(row.width));
    row.wideCursor = owner->displayFrameCursorWide.value() != 0;
    const std::int32_t w = row.width, h = row.height, f0 = row.leftFrame, f1 = row.rightFrame;

    const Edit::LayerLane& lane = scene->getLayerLane(layer);
    const Edit::Layer& settings = *lane.layer;
    const bool current = layer == scene->cursorLayer;

    // 1. Background.
    Media::ComResource<Draw2d::SolidColorBrush>& background = layer == headerHoverLayer ? brushSet->LayerHover
                                                              : current                 ? brushSet->LayerSelect
                                                              : settings.hide           ? brushSet->LayerDisable
                                                                                        : brushSet->Layer;
    fillRectangle(0, 0, static_cast<float>(w), static_cast<float>(h), made(background));

    // 2. The ranges of the control objects above that reach this layer.
    if (owner->displayLayerRange.value() != 0) {
        scene->forEachControlRange(layer, f0, f1, [&](std::int32_t start, std::int32_t end, bool last) {
            drawLayerRange(row, start, end, last);
        });
    }
    // 3. The tempo grid.
    if (owner->tempoGrid.value() != 0) drawTempoGrid(row);
    // 4. Past the scene's end.
    const std::int32_t sceneEnd = row.x(std::int64_t{scene->length} + 1);
    if (sceneEnd <= w) {
        fillRectangle(static_cast<float>(sceneEnd), 0, static_cast<float>(w), static_cast<float>(h),
                      made(current ? brushSet->LayerSelect : brushSet->LayerDisable));
        drawLine(sceneEnd, 1, sceneEnd, h, made(brushSet->GuideLine), 1, nullptr);
    }
    // 5. The row's top line.
    drawLine(-1, 0, w + 1, 0, made(brushSet->Border), 1, nullptr);

    // 6. The objects.
    drawRowObjects(row, lane, settings.hide != 0);

    // 7, 8. The highlights of the hovered and the focus object.
    drawHoverMark(row);
    drawFocusMark(row);

    // 9. The cursor.
    drawRowCursor(row);
}

void EditLayerObjectControl::drawRowObjects(const RowView& row, const Edit::LayerLane& lane, bool layerHidden) {
    // A far zoomed-out row collapses to at most one bar per pixel.
    std::int32_t lastX = -100000;
    for (auto it = lane.lowerBoundEnd(row.leftFrame); it != lane.objects.end() && (*it)->start <= row.rightFrame;
         ++it) {
        const Edit::Object& object = **it;
        std::int32_t xs = row.x(object.start);
        std::int32_t xe = row.x(std::int64_t{object.end} + 1);
        if (xs < lastX) {
            if (xe <= lastX) continue;
            xs = lastX;
        }
        if (xs == xe) {
            xe = xe + 1;
            lastX = xe;
        }
        drawObject(row, object, layerHidden, xs, xe);
    }
}

void EditLayerObjectControl::drawRowCursor(const RowView& row) {
    const std::int32_t cursor = row.scene->getCursorFrame();
    if (cursor < row.leftFrame || cursor > row.rightFrame) return;
    const std::int32_t xc = row.x(cursor), xc2 = row.x(std::int64_t{cursor} + 1);
    if (xc2 - xc < 2 || !row.wideCursor) {
        drawLine(xc, 1, xc, row.height, made(brushSet->FrameCursor), 1, nullptr);
    } else {
        fillRectangle(static_cast<float>(xc), 1, static_cast<float>(xc2), static_cast<float>(row.height),
                      made(brushSet->FrameCursorWide));
    }
}

void EditLayerObjectControl::drawObject(const RowView& row, const Edit::Object& object, bool layerHidden,
                                        std::int32_t xs, std::int32_t xe) {
    const std::int32_t H = layerHeight, S = sectionStripHeight;
    const std::int32_t type = objectTypeOf(object);
    const bool controls = object.controlsLayers != 0;
    const EffectBase* first = effectAt(object, 0);
    const EffectBase* second = effectAt(object, 1);
    if (!object.selected) {
        fillGradientRectangle(xs, S + 1, xe, H,
                              *Resource::StyleBrushList::getObjectBrush(*brushSet, type, controls)->createResource());
        if (first) {
            const std::int32_t lowerHalf = (S + 1 + H) / 2 + 1;
            if (carriesVideoAndAudio(*first, second)) {
                fillVerticalGradientRectangle(xs, lowerHalf, xe, H, *brushSet->ObjectAudioFade.createResource());
            } else if (controls && first->kind == EffectBase::kInput && first->media == EffectBase::kVideo) {
                fillVerticalGradientRectangle(xs, lowerHalf, xe, H, *brushSet->ObjectVideoFade.createResource());
            }
            const std::int32_t lowerQuarter = (S + 1 + H) * 3 / 4 + 1;
            if (object.clipping) {
                fillVerticalGradientRectangle(xs, lowerQuarter, xe, H, *brushSet->ClippingObjectFade.createResource());
            } else if (first->kind == EffectBase::kInput && second && isNamed(*second, L"仮想バッファ出力")) {
                fillVerticalGradientRectangle(xs, lowerQuarter, xe, H,
                                              *brushSet->ObjectTempBufferFade.createResource());
            }
        }
    } else {
        fillRectangle(static_cast<float>(xs), static_cast<float>(S + 1), static_cast<float>(xe), static_cast<float>(H),
                      made(*Resource::StyleBrushList::getObjectSelectBrush(*brushSet, type, controls)));
    }
    if (xe - xs <= 5 || !first) return;

    bool hideName = false;
    if (owner->displayWaveform.value() != 0 && showsWaveform(*first, second) && !layerHidden && !first->disable)
        hideName = drawWaveform(row, object, xs, xe);

    std::int32_t textX = xs + 4;
    if (owner->displayObjectNameFromHead.value() != 0) textX = std::max(textX, 1);
    if (xe - textX > 0 && !hideName && textFormats) {
        const std::wstring name = objectName(object);
        const auto format = (*textFormats)[kLayerObjectFormat].get();
        if (!name.empty() && format) {
            const auto layout = Resource::TextLayout::create(format, name.c_str(), name.size());
            DrawScope clip(*this, textX, nameTextTop, xe, H, false);
            drawTextLayout(*layout, 0, 0,
                           made(layerHidden || isDisabled(object) ? brushSet->TextDisable : brushSet->Text));
        }
    }

    if (xe - xs >= S) {
        for (std::int32_t k = 1, n = object.getSectionPointCount(); k <= n; ++k) {
            const std::int32_t frame = object.getPointFrame(k);
            drawSectionMark(row.wideCursor ? row.midX(frame) : row.x(frame), xs, xe, made(brushSet->ObjectSection));
        }
    }
}

void EditLayerObjectControl::drawHoverMark(const RowView& row) {
    const Edit::Object* object = hoverMark.object.get();
    if (!object || object->layer != row.layer || object->start > row.rightFrame || object->end < row.leftFrame) return;
    const std::int32_t H = layerHeight, S = sectionStripHeight;
    const std::int32_t xs = row.x(object->start), xe = row.x(std::int64_t{object->end} + 1);
    const std::int32_t xm = std::max(xs, xe - 1);
    const std::int32_t xe2 = xs == xe ? xe + 1 : xe;
    const Draw2d::SolidColorBrush& select = made(brushSet->BorderSelect);
    if (!object->selected) {
        drawRectangle(xs, S + 1, xe2, H, made(brushSet->ObjectHover), 2, nullptr);
    } else if (drag.mode == LaneDragMode::TrimStart) {
        drawLine(xs, S + 1, xs, H, select, 2, nullptr);
    } else if (drag.mode == LaneDragMode::TrimEnd) {
        drawLine(xm, S + 1, xm, H, select, 2, nullptr);
    }
    if (hoverMark.zone == SectionPoint) {
        const std::int32_t x = getSectionPointX(row, *object, hoverMark.point, 0);
        if (xe2 - xs >= S) drawSectionMark(x, xs, xe2, select);
        if (object->selected && drag.mode == LaneDragMode::SectionPoint) drawLine(x, S + 1, x, H, select, 2, nullptr);
    }
}

void EditLayerObjectControl::drawFocusMark(const RowView& row) {
    const Edit::Object* object = focusMark.object.get();
    if (!object || object->layer != row.layer || object->start > row.rightFrame || object->end < row.leftFrame) return;
    const std::int32_t H = layerHeight, S = sectionStripHeight;
    const std::int32_t xs = row.x(object->start), xe = row.x(std::int64_t{object->end} + 1);
    const std::int32_t xe2 = xs == xe ? xe + 1 : xe;
    const float ox = static_cast<float>(origin.x), oy = static_cast<float>(origin.y);
    if (!object->selected) {
        const Draw2d::Rect frame{static_cast<float>(xs) + 0.5f + ox, static_cast<float>(S) + 2.5f + oy,
                                 static_cast<float>(xe2) - 0.5f + ox, static_cast<float>(H) - 0.5f + oy};
        target->drawRectangle(frame, made(brushSet->BorderSelect), 1.2f,
                              strokeStyles ? strokeStyles->get(kDottedStroke).get() : nullptr);
    }
    const std::int32_t section = focusMark.zone;
    if (object->sections.empty() || section == -1) return;
    // The focused section, in the strip between the marks of its two points.
    const std::int32_t xa = getSectionPointX(row, *object, section, S + 1);
    const std::int32_t xb = getSectionPointX(row, *object, section + 1, -S);
    if (xa >= xb) return;
    const Draw2d::RoundedRect bar{
        {static_cast<float>(xa) + ox, 2.5f + oy, static_cast<float>(xb) + ox, static_cast<float>(S) + 0.5f + oy},
        2.0f,
        2.0f};
    target->fillRoundedRectangle(bar, made(*Resource::StyleBrushList::getObjectSelectBrush(
                                          *brushSet, objectTypeOf(*object), object->controlsLayers != 0)));
}

void EditLayerObjectControl::drawLayerRange(const RowView& row, std::int32_t start, std::int32_t end, bool last) {
    const std::int32_t h = row.height;
    const std::int32_t x0 = row.x(start);
    const std::int32_t x1 = row.x(std::min<std::int64_t>(row.rightFrame, std::int64_t{end} + 1));
    fillRectangle(static_cast<float>(x0), 0, static_cast<float>(x1), static_cast<float>(h), made(brushSet->LayerRange));
    const Draw2d::SolidColorBrush& frame = made(brushSet->LayerRangeFrame);
    drawLine(x0 + 1, 0, x0 + 1, h, frame, 2, nullptr);
    drawLine(x1 - 1, 0, x1 - 1, h, frame, 2, nullptr);
    // The range closes on the last layer it covers.
    if (last) drawLine(x0 + 2, h - 1, x1 - 2, h - 1, frame, 2, nullptr);
}

void EditLayerObjectControl::drawTempoGrid(const RowView& row) {
    const Edit::Scene& scene = *row.scene;
    BeatGrid grid = BeatGrid::beats(scene);
    std::int32_t beatsPerBar = scene.tempoBeat;
    if (!grid.isVisible()) {
        if (scene.tempoBeat < 2) return;
        grid = BeatGrid::bars(scene);
        if (!grid.isVisible()) return;
        beatsPerBar = 1;  // every bar line takes the bar colour
    }
    const Draw2d::StrokeStyle* dashed = strokeStyles ? strokeStyles->get(kDashedStroke).get() : nullptr;
    const Draw2d::SolidColorBrush& bar = made(brushSet->Border);
    const Draw2d::SolidColorBrush& beat = made(brushSet->GuideLine);
    const std::int64_t last = grid.lineIndexAt(row.rightFrame);
    // Lines closer than a frame share their frame, and so their pixel: one line stands for all of them, a
    // bar line when one of them is, and the walk goes on at the first line of a later frame. A row thus
    // costs at most a line per visible frame, whatever the tempo.
    std::int32_t lastX = std::numeric_limits<std::int32_t>::min();
    for (std::int64_t i = grid.lineIndexAt(row.leftFrame); i <= last;) {
        const std::int32_t frame = grid.lineFrame(i);
        const std::int64_t next = std::max(i + 1, grid.lastLineAt(frame) + 1);
        const std::int32_t x = row.x(frame);
        if (x != lastX) {
            const bool barLine = beatsPerBar > 0 && floorDivide(next - 1, beatsPerBar) * beatsPerBar >= i;
            drawLine(x, 1, x, row.height, barLine ? bar : beat, 1, dashed);
            lastX = x;
        }
        i = next;
    }
}

bool EditLayerObjectControl::drawWaveform(const RowView& row, const Edit::Object& object, std::int32_t xs,
                                          std::int32_t xe) {
    const std::int32_t x0 = std::max(xs, 0);
    const std::int32_t x1 = std::min(xe, row.width) - 1;
    if (x0 >= x1) return false;
    const EffectBase& first = *object.effects[0];
    std::shared_ptr<const std::vector<std::uint16_t>> buffer;
    first.getWaveformBuffer(buffer);
    if (!buffer || buffer->empty()) return false;
    const std::vector<std::uint16_t>& samples = *buffer;
    const std::int64_t lastSample = static_cast<std::int64_t>(samples.size()) - 1;

    const bool highlighted = owner->hideObjectNameWaveform.value() != 0 || hoverMark.object.get() == &object;
    const Draw2d::SolidColorBrush& brush = made(highlighted ? brushSet->ObjectWaveform0 : brushSet->ObjectWaveform1);

    double p = row.scale.exactFramesIn(x0) + row.leftFrame;
    const double step = ((row.scale.exactFramesIn(x1) + row.leftFrame) - p) / (x1 - x0);
    // The only selected object's start trimmed: its sound stays where it was until the press ends.
    if (drag.mode == LaneDragMode::TrimStart && object.selected && row.scene->selection.objects.size() == 1)
        p += static_cast<double>(object.start) - dragRange.minStart;

    const auto high = [&](std::int64_t i) { return static_cast<double>(samples[static_cast<std::size_t>(i)] >> 8); };
    const auto low = [&](std::int64_t i) { return static_cast<double>(samples[static_cast<std::size_t>(i)] & 0xff); };
    // The input reads its position from a section of the object at the frame, as the walk would make it.
    Render::RenderSection section;
    section.scene = owner->scene();
    section.object = object.getObjectFrames();
    const auto position = [&](double frame) {
        section.frame = clampToInt(static_cast<std::int64_t>(std::floor(frame)));
        section.time = frame;
        Render::RenderSection::setObjectTime(section.sectionTime, object, section.frame, frame);
        return static_cast<double>(first.getWaveformPosition(section));
    };
    const double H = layerHeight;
    const double scale = (H - (sectionStripHeight + 1) - 1) / 256.0;
    const bool absolute = owner->displayAbsoluteWaveform.value() != 0;

    // A column ends where the next begins: the position at its right edge is the next column's left one,
    // so the walk evaluates the object's time once per column.
    double b = position(p);
    for (std::int32_t x = x0; x < x1; ++x, p += step) {
        const double a = b;
        b = position(p + step);
        if (!std::isfinite(a) || !std::isfinite(b)) continue;
        const double ta = std::trunc(a), tb = std::trunc(b);
        if (ta < 0 || tb < 0 || ta > static_cast<double>(lastSample) || tb > static_cast<double>(lastSample)) continue;
        const std::int64_t i = static_cast<std::int64_t>(ta), j = static_cast<std::int64_t>(tb);
        double maximum = 0, minimum = 0;
        if (std::abs(a - b) < 1.0) {
            const double t = a - static_cast<double>(i);
            const double nextHigh = i + 1 <= lastSample ? high(i + 1) : 128.0;
            const double nextLow = i + 1 <= lastSample ? low(i + 1) : 128.0;
            maximum = high(i) + (nextHigh - high(i)) * t;
            minimum = low(i) + (nextLow - low(i)) * t;
        } else {
            maximum = high(i);
            minimum = low(i);
            for (const double part : {0.25, 0.5, 0.75}) {
                const std::int64_t k = i + static_cast<std::int64_t>(std::round(static_cast<double>(j - i) * part));
                if (k < 0 || k > lastSample) continue;
                maximum = std::max(maximum, high(k));
                minimum = std::min(minimum, low(k));
            }
        }
        if (absolute) {
            maximum = 2.0 * std::max(std::abs(maximum - 128.0), std::abs(minimum - 128.0));
            minimum = 0.0;
        }
        fillRectangle(static_cast<float>(x) + 0.5f, static_cast<float>(H - maximum * scale),
                      static_cast<float>(x) + 1.5f, static_cast<float>(H - minimum * scale), brush);
    }
    return highlighted;
}

void EditLayerObjectControl::drawSectionMark(std::int32_t x, std::int32_t xMin, std::int32_t xMax,
                                             const Draw2d::Brush& brush) {
    // In 64 bits: a point far along the axis stands at the clamped edge of the 32-bit x range, where the
    // marker's corners would wrap round to the far left and paint it across the whole strip.
    const std::int64_t S = sectionStripHeight, at = x;
    const Draw2d::Point points[3] = {{static_cast<float>(std::max<std::int64_t>(xMin, at - S)), 2.0f},
                                     {static_cast<float>(std::min<std::int64_t>(at + 1 + S, xMax)), 2.0f},
                                     {static_cast<float>(x) + 0.5f, static_cast<float>(S + 2)}};
    fillPath(points, brush);
}

std::int32_t EditLayerObjectControl::getSectionPointX(const RowView& row, const Edit::Object& object,
                                                      std::int32_t point, std::int32_t offset) const {
    const std::int32_t n = object.getSectionPointCount();
    if (point <= 0) return row.x(object.start);
    if (point >= n + 1) return row.x(std::int64_t{object.end} + 1);
    const std::int32_t frame = object.getPointFrame(point);
    // Held to 32 bits: the x of a point far along the axis is already at the range's edge.
    return clampToInt(std::int64_t{row.wideCursor ? row.midX(frame) : row.x(frame)} + offset);
}

bool EditLayerObjectControl::restoreOverlay() {
    if (!overlayActive) return false;
    overlayActive = false;
    overlayImage.popImage();
    return true;
}

bool EditLayerObjectControl::restorePlayerCursor() { return restoreOverlay(); }

void EditLayerObjectControl::drawPlayerCursor() {
    if (!canDraw()) return;
    const Edit::Scene* scene = owner->scene();
    // A line still on screen goes first, so that two draws in a row never leave one behind.
    restoreOverlay();
    const LaneScale scale = LaneScale::of(*scene);
    const std::int32_t w = controlRect.width, height = controlRect.height;
    const std::int64_t p = scene->playPosition.load();
    if (p < scale.leftFrame || p > scale.rightFrame(w)) return;
    RowView view;
    view.scale = scale;
    view.leftFrame = scale.leftFrame;
    const std::int32_t x = view.x(p), x2 = view.x(p + 1);
    // Only what lies inside the lane is saved (the last visible frame may reach past its right edge).
    const std::int32_t saveLeft = std::clamp(x, 0, w), saveRight = std::clamp(x2 + 1, 0, w);
    if (saveRight <= saveLeft) return;
    overlayImage.pushImage(*this, controlRect.data(), saveLeft, saveRight - saveLeft, height);
    overlayActive = true;
    overlayIsDrop = false;
    const LaneScope scope(*this);
    const Draw2d::SolidColorBrush& brush = made(brushSet->PlayerCursor);
    if (x2 - x < 2 || owner->displayFrameCursorWide.value() == 0) {
        drawLine(x, 1, x, height, brush, 1, nullptr);
    } else {
        fillRectangle(static_cast<float>(x), 1, static_cast<float>(x2), static_cast<float>(height), brush);
    }
}

void EditLayerObjectControl::drawDropCursor(std::int32_t frame) {
    restoreOverlay();
    if (!canDraw()) return;
    const Edit::Scene* scene = owner->scene();
    const LaneScale scale = LaneScale::of(*scene);
    const std::int32_t w = controlRect.width, height = controlRect.height;
    if (frame < scale.leftFrame || std::int64_t{frame} > scale.rightFrame(w)) return;
    RowView view;
    view.scale = scale;
    view.leftFrame = scale.leftFrame;
    const std::int32_t x0 = view.x(frame);
    const std::int32_t x = x0 + (view.x(std::int64_t{frame} + 1) - x0) / 2;
    if (x < 0 || x >= w) return;
    overlayImage.pushImage(*this, controlRect.data(), x, 1, height);
    overlayActive = true;
    overlayIsDrop = true;
    overlayDropFrame = frame;
    const LaneScope scope(*this);
    drawLine(x, 1, x, height, made(brushSet->GuideLine), 1, nullptr);
}

}  // namespace Component
