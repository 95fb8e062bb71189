/*
 * Maps anchors to screen shapes, finds the one at a given position, turns screen movement back
 * into a point in an anchor's own space and draws the anchors. takeAnchors swaps in a new list,
 * computes its screen shapes, rebuilds the hit list and snap targets from it and looks up the
 * hovered anchor again. Hit list and focus hold pointers into the item list, so they must be
 * renewed together with it. Drawing uses the stored screen shapes, so updateScreenShapes has to
 * run first whenever the display rectangle changes. It goes from drawAnchors through
 * AnchorItem::draw to ItemPainter or drawPolygon, and an exception from one anchor is logged
 * without stopping the others.
 */
#include "render/AnchorControl.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "edit/EditOptions.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "media/resource/ResourceService.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/Singleton.h"

namespace Anchor {

namespace Draw2d = Media::Draw2d;

namespace {

// Includes w, since screenDeltaToWorld hands back all four components.
bool finite(const Media::Float4& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(p.w);
}

bool selectedObject(const AnchorItem& item) { return item.object && item.object->selected; }

// Such anchors skip the kNotDrawn and hover filters in drawAnchors and get the selection brush.
bool selectedObjectAnchor(const AnchorItem& item) {
    return item.index == kObjectIndex && (item.flags & AnchorFlag::kObjectAnchor) && selectedObject(item);
}

}  // namespace

// Copies the item's state field by field, so the event has no pointer to the item, which the next
// takeAnchors swaps out. The control is kept as a plain pointer and must still exist when
// displayRect is called.
AnchorEvent AnchorEvent::fromItem(AnchorControl* control, const AnchorItem& item, std::uint32_t type) {
    AnchorEvent event;
    event.control = control;
    event.object = item.object;
    event.effect = item.effect;
    event.index = item.index;
    event.flags = item.flags;
    event.type = type;
    event.matrix = item.matrix;
    event.origin = item.origin;
    event.current = item.current;
    event.pivot = item.pivot;
    event.offset = item.offset;
    event.base = item.base;
    event.shared = item.shared;
    return event;
}

// Without a control the result is a 1 x 1 rectangle, so code dividing by its width or height does
// not meet zero.
DisplayRect AnchorEvent::displayRect() const { return control ? control->display : DisplayRect{0, 0, 1, 1}; }

// Moves the point by a pixel distance: transforms it with the matrix, adds the distance there and
// transforms back with the inverse. Returns false and sets out to the unmoved point when the
// matrix has no usable inverse or the result is not finite.
bool screenDeltaToWorld(const DisplayRect& rect, Media::Float4& out, const Media::Float4& point,
                        const Media::Matrix4& matrix, float dx, float dy) {
    Media::Matrix4 m = matrix;
    // A matrix whose third row is all zero has determinant 0 and could not be inverted. Setting
    // its diagonal element to 1 makes the inverse possible if the rest of the matrix allows it.
    if (m.m[2][0] == 0 && m.m[2][1] == 0 && m.m[2][2] == 0 && m.m[2][3] == 0) m.m[2][2] = 1;
    Media::Float4 c = Media::transformVector4(point, m);
    // The perspective division divides by w, so the shift is multiplied by it beforehand to come
    // out as the wanted number of pixels. Below 1 the factor stays at 1, so a w near zero does not
    // swallow the movement.
    const float s = std::max(std::fabs(c.w), 1.0f);
    // The visible range is 2 units wide, from -1 to 1. With a 1920 pixel wide rectangle and s = 1,
    // dx = 96 adds 2 * 96 / 1920 = 0.1. The lower limit of 1 keeps an empty or reversed rectangle
    // from dividing by zero or flipping the direction.
    c.x += 2.0f * dx * s / std::max(rect.right - rect.left, 1.0f);
    // Negative because screen y grows downwards while the transformed y grows upwards, matching
    // the -height / 2 in updateScreenShapes.
    c.y += -2.0f * dy * s / std::max(rect.bottom - rect.top, 1.0f);
    float determinant = 0;
    const Media::Matrix4 inverse = Media::invertMatrix(m, &determinant);
    const Media::Float4 result = Media::transformVector4(c, inverse);
    // The determinant is checked only after the back transformation; a bad result is dropped here
    // and never reaches out.
    if (determinant == 0.0f || !std::isfinite(determinant) || !finite(result)) {
        out = point;
        return false;
    }
    out = result;
    return true;
}

bool screenDeltaToWorld(const AnchorEvent& event, Media::Float4& out, const Media::Float4& point,
                        const Media::Matrix4& matrix, float dx, float dy) {
    return screenDeltaToWorld(event.displayRect(), out, point, matrix, dx, dy);
}

// False as well when there is no edit service, so all anchors then stay visible.
bool AnchorControl::hideOtherAnchorsOnHover() const {
    const Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    return edit && edit->options().mouseHoverHideOtherAnchor.value() != 0;
}

// The caller's list receives the previous items in exchange. From the swap until the hit list and
// focus are renewed below, both still point at those old items, so nothing may use them in
// between.
void AnchorControl::takeAnchors(AnchorList& list) {
    std::swap(anchors.items, list.items);
    updateScreenShapes();
    hitList.clear();
    snapTargets.clear();
    for (AnchorItem& item : anchors.items) {
        // Only items with an effect can be hit, and only they can regain the focus below. The
        // addresses stay valid only while the item list is neither resized nor reordered.
        if (item.effect) hitList.push_back(&item);
        if (item.flags & AnchorFlag::kOfferSnapPoints) {
            for (const Point& p : item.snapPoints) snapTargets.push_back({item.object.get(), p.x, p.y});
        }
    }
    // The hovered anchor again in the new list, by effect, index, flags and a script anchor's name.
    AnchorItem* found = nullptr;
    // Compares with the identity setFocusAnchor copied into focus, not with the old item. An
    // anchor whose flags changed between the lists counts as a different one and loses the focus.
    if (focus.item) {
        for (AnchorItem* item : hitList) {
            if (item->effect != focus.effect || item->index != focus.index || item->flags != focus.flags) continue;
            if (focus.shared && (!item->shared || item->shared->name != focus.shared->name)) continue;
            found = item;
            break;
        }
    }
    // Cleared first because setFocusAnchor returns early when the pointer is unchanged, and an old
    // address must not take part in that comparison.
    focus.item = nullptr;
    setFocusAnchor(found);
    // With nothing found, setFocusAnchor(nullptr) sees null equal to null and returns before
    // clearing, so the copied effect, index and flags are reset here.
    if (!found) focus = {};
}

void AnchorControl::updateScreenShapes() {
    const float width = std::max(display.right - display.left, 1.0f);
    const float height = std::max(display.bottom - display.top, 1.0f);
    const float cx = (display.left + display.right) / 2, cy = (display.top + display.bottom) / 2;
    // The icon column stays inside the view when the frame reaches past it (a zoomed, scrolled frame).
    const float iconRight = viewWidth > 0 ? std::min(viewWidth, display.right) : display.right;
    // Starts at the view's upper edge when the frame begins above it. With display.top = -100,
    // display.right = 1500, viewWidth = 1280 and two 32 x 32 icons, both span x 1248 to 1280, the
    // first y 0 to 32 and the second y 32 to 64.
    float iconTop = std::max(display.top, 0.0f);
    for (AnchorItem& item : anchors.items) {
        if (!(item.flags & AnchorFlag::kScreenFixed)) {
            // Passes the frame's centre and half its size, so -1 to 1 covers the frame; the
            // negative height turns y downwards.
            item.updateScreenShape(cx, cy, width / 2, -height / 2);
            continue;
        }
        // Top down, in list order.
        const float w = item.points.size() >= 2 ? item.points[1].x : 32,
                    h = item.points.size() >= 2 ? item.points[1].y : 32;
        item.screen = {{iconRight - w, iconTop}, {iconRight, iconTop + h}};
        item.screenCenter = {iconRight - w / 2, iconTop + h / 2};
        iconTop += h;
    }
}

// Returns null when nothing is hit. Kinds are compared with a strict less-than, so an equal kind
// further down the list does not replace the one already found.
AnchorItem* AnchorControl::findHit(std::int32_t x, std::int32_t y) const {
    AnchorItem* best = nullptr;
    for (AnchorItem* item : hitList) {
        if (item->flags & AnchorFlag::kNoHit) continue;
        if (!item->hitTest(x, y)) continue;
        // Lower kinds are drawn on top; the first of a kind wins.
        if (!best || item->kind < best->kind) best = item;
    }
    return best;
}

// Returns true only when the focus moved to another item. The identity is copied next to the
// pointer so that takeAnchors can find the anchor again in a new list.
bool AnchorControl::setFocusAnchor(AnchorItem* item) {
    if (item == focus.item) return false;
    focus.item = item;
    if (item) {
        focus.effect = item->effect;
        focus.shared = item->shared;
        focus.index = item->index;
        focus.flags = item->flags;
    } else {
        focus = {};
    }
    return true;
}

Media::ComResource<Draw2d::Bitmap>* AnchorControl::imageResource(Media::RenderTargetWindow::BitmapSet& icons,
                                                                 std::uint32_t image) {
    // The camera's view-mode states: 0 free view (grey), 1 the camera's view, editable (green), 2 the
    // camera's view, locked here (white); then the clipping icon's two.
    Media::ComResource<Draw2d::Bitmap>* const pictures[5] = {
        &icons.IconCameraDim, &icons.IconCameraGreen, &icons.IconCamera, &icons.IconClipping, &icons.IconClippingDim};
    // An index of 5 or more gives null, which getImageBitmap turns into an exception.
    return image < 5 ? pictures[image] : nullptr;
}

// Throws when the control has no icon set or the image index is out of range. During drawAnchors
// the exception ends in drawSafely, so only this anchor is missing from the picture.
const Draw2d::Bitmap& AnchorItem::getImageBitmap(const AnchorControl& control, std::uint32_t image) {
    Media::ComResource<Draw2d::Bitmap>* picture =
        control.icons ? AnchorControl::imageResource(*control.icons, image) : nullptr;
    if (!picture)
        throw System::Exception::fromMessage("Anchor::AnchorItem::getImageBitmap", "invalid anchor image", nullptr);
    return *picture->createResource();
}

namespace {

// How many screen points a kind needs before any of it is drawn; the paths draw the segments they have.
std::size_t pointsNeeded(std::uint32_t kind) {
    // ItemPainter::at does not check its index, so each count must cover the highest point the
    // kind's drawing reads: kinds using at(1) need 2. The two path kinds can take 0 because their
    // loop starts at the second point.
    switch (kind) {
        case AnchorKind::kIconButton:
        case AnchorKind::kAxisHandle:
        case AnchorKind::kPolygon:
        case AnchorKind::kGuideLine:
            return 2;
        case AnchorKind::kColorPath:
        case AnchorKind::kPath:
            return 0;
        default:
            return 1;
    }
}

// The radius of the kinds drawn as one ring round their point, 0 for the others.
float ringRadius(std::uint32_t kind) {
    // Any value above 0 also makes AnchorItem::draw finish before its switch, so a kind listed
    // here needs no case there.
    switch (kind) {
        case AnchorKind::kCircleHandle:
            return 16.0f;
        case AnchorKind::kEffectPoint:
            return 20.0f;
        case AnchorKind::kMarkerPoint:
            return 10.0f;
        case AnchorKind::kObjectPoint:
            return 36.0f;
        default:
            return 0.0f;
    }
}

std::shared_ptr<Draw2d::SolidColorBrush> itemColourBrush(const AnchorItem& item) {
    return Draw2d::SolidColorBrush::create({item.color[0], item.color[1], item.color[2], item.color[3]});
}

// One record's shapes at its screen points moved by the origin; most are drawn twice, first in the edge
// brush a little wider, then in their own brush over it.
struct ItemPainter {
    // The painter holds references only and must not outlive the draw call that builds it.
    Draw2d::RenderTarget& target;
    const AnchorItem& item;
    float ox, oy;
    const Draw2d::Brush& edge;

    Draw2d::Point at(std::size_t i) const { return {item.screen[i].x + ox, item.screen[i].y + oy}; }
    void ring(const Draw2d::Brush& b, float r, float w, const Draw2d::StrokeStyle* s) const {
        target.drawEllipse({at(0), r, r}, b, w, s);
    }
    void disc(const Draw2d::Brush& b, std::size_t i, float r) const { target.fillEllipse({at(i), r, r}, b); }
    // Every segment between neighbouring points, under then over.
    void segments(const Draw2d::Brush& under, float underWidth, const Draw2d::Brush& over, float overWidth,
                  const Draw2d::StrokeStyle* overStyle) const {
        // Starting at 1 means an empty list or a single point draws nothing.
        for (std::size_t i = 1; i < item.screen.size(); ++i) {
            target.drawLine(at(i - 1), at(i), under, underWidth);
            target.drawLine(at(i - 1), at(i), over, overWidth, overStyle);
        }
    }

    void cross(const Draw2d::Brush& brush) const {
        const Draw2d::Point p = at(0);
        // The whole cross is drawn in the edge brush before any of it in the main brush, so no
        // edge stroke covers the colour. Widths 3.0 and 2.4 leave a 0.3 pixel rim on each side.
        for (int pass = 0; pass < 2; ++pass) {
            const Draw2d::Brush& b = pass == 0 ? edge : brush;
            const float w = pass == 0 ? 3.0f : 2.4f;
            target.drawLine({p.x - 8, p.y}, {p.x + 8, p.y}, b, w);
            target.drawLine({p.x, p.y - 8}, {p.x, p.y + 8}, b, w);
            ring(b, 4.0f, w, nullptr);
        }
    }
    void axis(const Draw2d::Brush& brush) const {
        target.drawLine(at(0), at(1), edge, 3.0f);
        disc(edge, 1, 5.3f);
        target.drawLine(at(0), at(1), brush, 2.4f);
        disc(brush, 1, 5.0f);
    }
    // A focused corner is a filled square; otherwise its outline.
    void corner(const Draw2d::Brush& brush, float width, bool focused) const {
        const Draw2d::Point s = at(0);
        const Draw2d::Rect square{s.x - 6, s.y - 6, s.x + 6, s.y + 6};
        if (focused) {
            target.fillRectangle(square, brush);
        } else {
            target.drawRectangle(square, edge, width + 0.6f);
            target.drawRectangle(square, brush, width);
        }
    }
    // The item's own colour over the edge faded by the colour's alpha.
    void colourPath(float width, const Draw2d::StrokeStyle* strokeStyle) const {
        // An edge brush that is not a solid colour is replaced by opaque black. An edge alpha of
        // 0.8 and an item alpha of 0.5 give 0.4, so the rim fades along with the line.
        const auto* solidEdge = dynamic_cast<const Draw2d::SolidColorBrush*>(&edge);
        Draw2d::Color edgeColour = solidEdge ? solidEdge->color() : Draw2d::Color{0, 0, 0, 1};
        edgeColour.a *= item.color[3];
        // The temporary brushes live until the end of this full statement, long enough for the
        // segments call that takes them by reference.
        segments(*Draw2d::SolidColorBrush::create(edgeColour), width + 0.6f, *itemColourBrush(item), width,
                 strokeStyle);
    }
};

// A closed figure, so the dashes run on round the corners; drawPath adds the target's own origin.
void drawPolygon(Media::RenderTarget& render, const AnchorItem& item, float ox, float oy, const Draw2d::Brush& edge,
                 const Draw2d::Brush& brush, float width, const Draw2d::StrokeStyle* strokeStyle) {
    std::vector<Draw2d::Point> outline;
    for (const Point& p : item.screen) outline.push_back({p.x + ox, p.y + oy});
    render.drawPath(outline.data(), outline.size(), edge, width + 0.6f, nullptr);
    render.drawPath(outline.data(), outline.size(), brush, width, strokeStyle);
}

}  // namespace

void AnchorItem::draw(AnchorControl& control, Media::RenderTarget& render, const AnchorItem& item,
                      const Draw2d::Brush& brush, float width, const Draw2d::StrokeStyle* strokeStyle, bool focused) {
    // An item with too few screen points is skipped silently; later code indexes the points
    // unchecked.
    if (item.screen.size() < pointsNeeded(item.kind)) return;
    // Brushes and render target are dereferenced without a test; drawAnchors has already returned
    // if either is missing.
    Media::RenderTargetWindow::BrushSet& brushes = *control.brushes;
    const Draw2d::Brush& edge = *brushes.AnchorEdge.createResource();
    const ItemPainter p{*render.target, item, static_cast<float>(control.originX + render.origin.x),
                        static_cast<float>(control.originY + render.origin.y), edge};
    // The edge ring is 0.6 wider than the ring over it: at width 1.2 it is 1.8, which shows 0.3
    // pixels on each side.
    if (const float r = ringRadius(item.kind); r > 0) {
        p.ring(edge, r, width + 0.6f, nullptr);
        p.ring(brush, r, width, strokeStyle);
        return;
    }
    switch (item.kind) {
        case AnchorKind::kIconButton: {
            const Draw2d::Rect rect{p.at(0).x, p.at(0).y, p.at(1).x, p.at(1).y};
            // The focused form is only a frame. drawAnchors normally draws the picture in its main
            // pass and adds this frame over it afterwards.
            if (focused) {
                p.target.drawRectangle(rect, edge, 3.0f);
                p.target.drawRectangle(rect, brush, 2.4f);
            } else {
                p.target.drawBitmap(getImageBitmap(control, item.image), &rect, 1.0f, Draw2d::Interpolation::Linear);
            }
            return;
        }
        case AnchorKind::kCrossMarker:
            return p.cross(brush);
        // Uses the item's own colour and fixed widths, so the passed brush, width and focus make
        // no difference here.
        case AnchorKind::kColorMarker:
            p.ring(edge, 4.0f, 3.0f, nullptr);
            p.ring(*itemColourBrush(item), 4.0f, 2.4f, nullptr);
            return;
        case AnchorKind::kAxisHandle:
            return p.axis(brush);
        case AnchorKind::kCornerHandle:
            return p.corner(brush, width, focused);
        case AnchorKind::kPolygon:
            // Only the control's origin is passed. With a control origin of 10 and a render origin
            // of 5, ItemPainter needs the sum 15 but drawPath gets 10 and adds the 5 itself.
            return drawPolygon(render, item, static_cast<float>(control.originX), static_cast<float>(control.originY),
                               edge, brush, width, strokeStyle);
        case AnchorKind::kColorPath:
            return p.colourPath(width, strokeStyle);
        case AnchorKind::kPath:
            return p.segments(edge, 3.0f, *brushes.AnchorLine.createResource(), 2.4f, nullptr);
        case AnchorKind::kPathPoint:
            p.disc(edge, 0, 3.3f);
            p.disc(brush, 0, 3.0f);
            return;
        case AnchorKind::kGuideLine:
            p.target.drawLine(p.at(0), p.at(1), *brushes.GridLine.createResource(), 1.0f);
            return;
        default:
            return;
    }
}

void AnchorControl::drawAnchors(Media::RenderTarget& render) {
    if (anchors.empty() || !brushes || !render.target) return;
    try {
        // Declared first in the block, so it is destroyed after all the drawing below, also when
        // an exception leaves the block.
        Media::RenderTarget::DrawScope scope(render, 0, 0, render.rect.width, render.rect.height, false);
        std::vector<const AnchorItem*> order;
        for (const AnchorItem& item : anchors.items) {
            if (!(item.flags & AnchorFlag::kHidden)) order.push_back(&item);
        }
        // Higher kinds come first and end up underneath; equal kinds keep their list order, so
        // kinds 5, 2, 5 become 5, 5, 2. Pointers are sorted, not the items, because hitList and
        // focus hold the items' addresses.
        std::stable_sort(order.begin(), order.end(),
                         [](const AnchorItem* a, const AnchorItem* b) { return a->kind > b->kind; });
        std::shared_ptr<Draw2d::StrokeStyle> dashed;
        Resource::StrokeStyleList* styles = strokeStyles;
        if (!styles && Resource::ResourceService::instance())
            styles = &Resource::ResourceService::instance()->strokeStyles;
        if (styles) {
            try {
                // If this fails, dashed stays null and the anchors are still drawn, just without
                // that style.
                dashed = styles->get(0);
            } catch (const std::exception& e) {
                System::Log::warn("Component::PreviewVideoControl::drawAnchors", "%s", e.what());
            }
        }
        // Can be true only with a focused item, which lets the loop below read focus.item without
        // another test.
        const bool hideOthers = focus.item && hideOtherAnchorsOnHover();
        const std::int32_t selectedPoint = selectedSectionPoint();
        auto brushFor = [&](const AnchorItem& item) -> const Draw2d::Brush& {
            if ((item.kind == AnchorKind::kObjectPoint || item.kind == AnchorKind::kPolygon) &&
                item.index < kObjectIndex && selectedPoint >= 0) {
                // With selectedPoint = 2, the item with index 2 gets AnchorIn and, in two-point
                // mode, the one with index 3 gets AnchorOut. A negative selectedPoint means none
                // and is excluded above.
                const auto index = static_cast<std::int64_t>(item.index);
                if (index == selectedPoint) return *brushes->AnchorIn.createResource();
                if (twoPointMode() && index == selectedPoint + 1) return *brushes->AnchorOut.createResource();
            }
            if (item.kind == AnchorKind::kAxisHandle) {
                if (item.flags & AnchorFlag::kAxisX) return *brushes->HandleX.createResource();
                if (item.flags & AnchorFlag::kAxisY) return *brushes->HandleY.createResource();
                if (item.flags & AnchorFlag::kAxisZ) return *brushes->HandleZ.createResource();
            }
            return *brushes->Anchor.createResource();
        };
        // Catches per anchor, so one that throws is logged and the loop goes on with the next.
        auto drawSafely = [&](const AnchorItem& item, const Draw2d::Brush& brush, float width,
                              const Draw2d::StrokeStyle* style, bool focused) {
            try {
                AnchorItem::draw(*this, render, item, brush, width, style, focused);
            } catch (const std::exception& e) {
                System::Log::warn("Component::PreviewVideoControl::drawAnchors", "%s", e.what());
            }
        };
        for (const AnchorItem* item : order) {
            // Tested before kNotDrawn and the hover filter, so neither removes a selected object's
            // anchor; kHidden already did when the order was built.
            if (selectedObjectAnchor(*item)) {
                drawSafely(*item, *brushes->AnchorSelect.createResource(), 2.4f, nullptr, false);
                continue;
            }
            if (item->flags & AnchorFlag::kNotDrawn) continue;
            // Anchors sharing the hovered one's effectKey stay, as does the icon column.
            if (hideOthers && item->effectKey != focus.item->effectKey && !(item->flags & AnchorFlag::kScreenFixed))
                continue;
            drawSafely(*item, brushFor(*item), 1.2f, item->index == kObjectIndex ? nullptr : dashed.get(), false);
        }
        // Drawn after the loop so that it lies over every other anchor. An axis handle keeps its
        // axis colour in the hover shade, and that choice comes before the selection brush.
        if (const AnchorItem* hovered = focus.item) {
            const Draw2d::Brush* brush = brushes->AnchorHover.createResource().get();
            if (hovered->kind == AnchorKind::kAxisHandle && (hovered->flags & AnchorFlag::kAxisX)) {
                brush = brushes->HandleXHover.createResource().get();
            } else if (hovered->kind == AnchorKind::kAxisHandle && (hovered->flags & AnchorFlag::kAxisY)) {
                brush = brushes->HandleYHover.createResource().get();
            } else if (hovered->kind == AnchorKind::kAxisHandle && (hovered->flags & AnchorFlag::kAxisZ)) {
                brush = brushes->HandleZHover.createResource().get();
            } else if (hovered->index == kObjectIndex && selectedObject(*hovered)) {
                brush = brushes->AnchorSelect.createResource().get();
            }
            drawSafely(*hovered, *brush, 2.4f, nullptr, true);
        }
    } catch (const std::exception& e) {
        System::Log::warn("Component::PreviewVideoControl::drawAnchors", "%s", e.what());
    }
}

}  // namespace Anchor
