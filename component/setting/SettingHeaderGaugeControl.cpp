/*
 * Maps an object's frames onto a horizontal bar and back, paints the bar with its markers and
 * times, and turns pointer input into cursor moves and section commands. procMove() derives the
 * fixed margins from the height, and updateGeometry() then derives the bar's width and bottom,
 * which is why painting and the pointer handlers call it before converting positions. Mouse moves
 * store the hovered point and section; painting, the tooltip and the menu read them later. The
 * object, start, length and cursor frame are public fields filled from outside, while section
 * count, current section and view mode are read from the window on use.
 */
#include "component/setting/SettingHeaderGaugeControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "component/setting/SettingComponent.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/commands/EditCommand.h"
#include "media/resource/ResourceService.h"
#include "system/Format.h"
#include "system/TextUtil.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/control/ControlText.h"
#include "window/model/PopupMenu.h"

namespace Control {

namespace {

// Whole hundredths of a second in |frames| frames at rate / scale frames per second, truncated. Taken
// in integers: a product in doubles lands just below many exact times (69 frames at 30 fps would read
// 2.29 s). A rate or scale that is not positive gives 0; values far beyond any scene saturate.
std::int64_t hundredthsOf(std::int64_t frames, std::int32_t rate, std::int32_t scale) {
    if (rate <= 0 || scale <= 0) return 0;
    // Largest number of whole seconds that can still be multiplied by 100 in 64 bits.
    constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max() / 100;
    const std::int64_t magnitude = frames < 0 ? -frames : frames;
    // Tests by division, since the product itself could overflow before it could be compared.
    if (magnitude > std::numeric_limits<std::int64_t>::max() / scale) return kMost * 100;
    const std::int64_t scaled = magnitude * scale;
    const std::int64_t whole = scaled / rate;
    if (whole > kMost) return kMost * 100;
    // Whole seconds and remainder are scaled apart to keep the products small. 69 frames at 30 / 1
    // give 2 whole seconds and remainder 9, so 200 + 900 / 30 = 230. The sign is dropped; callers
    // put it back.
    return whole * 100 + (scaled % rate) * 100 / rate;
}

// The object's timeline type; an object without effects (one being built) draws as a video object.
std::int32_t objectTypeOf(const Edit::Object* object) {
    return object && !object->effects.empty() ? object->getObjectType() : 1;
}

}  // namespace

SettingHeaderGaugeControl::SettingHeaderGaugeControl(Window::WindowControlParent* container,
                                                     Component::SettingComponent* window, std::int32_t x,
                                                     std::int32_t y, std::int32_t width, std::int32_t height)
    : WindowControlRenderTarget(container, x, y, width, height), window(window) {
    acceptContextMenu = true;
}

// The first frame maps to pixel 0 and the last to w - 1, hence the - 1 on both sides. With s =
// 100, l = 101 and w = 201, frame 150 gives 50 * 200 / 100 = 100. The size check comes first, so a
// one-frame object yields 0 even for frames outside it.
std::int32_t SettingHeaderGaugeControl::xOf(std::int32_t frame, std::int32_t s, std::int32_t l, std::int32_t w) {
    if (w - 1 < 1 || l - 1 < 1) return 0;
    const std::int64_t offset = static_cast<std::int64_t>(frame) - s;
    if (offset < 0 || offset >= l) return -1;
    return static_cast<std::int32_t>(offset * (w - 1) / (l - 1));
}

// Inverse of xOf(), where adding w / 2 rounds to the nearest frame. With s = 100, l = 101 and w =
// 201, pixel 101 of the bar gives (10100 + 100) / 200 = 51, so frame 151. The result is not
// limited to the object: hitPoint() needs frames past its ends, and moveCursorTo() does the
// clamping.
std::int32_t SettingHeaderGaugeControl::frameOf(std::int32_t px, std::int32_t left, std::int32_t s, std::int32_t l,
                                                std::int32_t w) {
    if (w - 1 < 1 || l - 1 < 1) return s;
    // A pointer dragged far past a long object's bar lands beyond the frame range; it saturates there
    // instead of wrapping round to some frame inside the object.
    const std::int64_t frame =
        s + (static_cast<std::int64_t>(px - left) * (static_cast<std::int64_t>(l) - 1) + w / 2) / (w - 1);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(frame, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Relies on barLeft and textGap from procMove(). Without a render target no text can be measured,
// so a line height of 16 stands in. A control 300 wide and 48 high has barLeft 12 and textGap 11,
// giving a width of 276 and, with that line height, a bottom of 21.
void SettingHeaderGaugeControl::updateGeometry() {
    barWidth = std::max(fullRect.width - 2 * barLeft, 0);
    // The texts below the bar take one line of the control font.
    std::int32_t line = 16;
    if (target) {
        const auto layout = makeTextLayout(styleTextFormat(StyleFont::Control), L"0");
        line = static_cast<std::int32_t>(std::ceil(textSize(*layout).height));
    }
    barBottom = std::max(fullRect.height - textGap - line, 0);
}

// Sections hold offsets from the start, not absolute frames. An object on 100 to 199 with one
// section offset of 30 has points 0, 1 and 2 at frames 100, 130 and 200. The last lies one past
// the final frame, so it must be clamped before the cursor goes there.
std::int32_t SettingHeaderGaugeControl::pointFrame(std::int32_t p) const {
    if (!object || p <= 0) return start;
    const auto k = static_cast<std::int32_t>(object->sections.size());
    if (p <= k) return start + object->sections[static_cast<std::size_t>(p - 1)];
    return object->end + 1;
}

// Picks the nearer of the two points bounding the pointer's section, the earlier one on a tie,
// then accepts it if its frame lies between the frames 8 pixels to either side. Comparing frames
// makes the end point reachable: at the bar's right edge the pointer's frame is the object's last,
// but 8 pixels further right reaches end + 1 or beyond. On a one-frame object every x converts to
// the start, so point 0 is hit everywhere.
std::int32_t SettingHeaderGaugeControl::hitPoint(std::int32_t x) const {
    if (!object) return -1;
    const std::int32_t f = frameOf(x, barLeft, start, length, barWidth);
    const auto k = static_cast<std::int32_t>(object->sections.size());
    const std::int32_t s = std::clamp(object->findSection(f), 0, k);
    const std::int32_t a = pointFrame(s), b = pointFrame(s + 1);
    // In 64 bits: left of a narrow bar the pointer's frame lies far before the object, and its distance
    // to the end point of an object reaching the last frame exceeds the 32-bit range.
    const std::int64_t toA = std::abs(static_cast<std::int64_t>(f) - a);
    const std::int64_t toB = std::abs(static_cast<std::int64_t>(f) - b);
    const std::int32_t p = toA > toB ? s + 1 : s;
    const std::int32_t fl = frameOf(x - 8, barLeft, start, length, barWidth);
    const std::int32_t fr = frameOf(x + 8, barLeft, start, length, barWidth);
    const std::int32_t pf = pointFrame(p);
    return pf >= fl && pf <= fr ? p : -1;
}

// The clamp also turns the end point's frame, end + 1, into the object's last frame.
void SettingHeaderGaugeControl::moveCursorTo(std::int32_t frame) {
    Edit::EditService* edit = window ? window->editService() : nullptr;
    if (!object || !edit || !edit->currentScene) return;
    edit->setCurrentFrame(std::clamp(frame, object->start, object->end));
}

void SettingHeaderGaugeControl::procMouseMove(int x, int) {
    if (!object) return;
    updateGeometry();
    const std::int32_t point = hitPoint(x);
    const std::int32_t section = sectionAt(x);
    // Repaints only when the highlight changes, not on each pixel of movement.
    if (point != hoverPoint || section != hoverSection) {
        hoverPoint = point;
        hoverSection = section;
        procPaint();
    }
    // Hover tracking is requested on a point alone, as procMouseHover() shows nothing elsewhere.
    if (point >= 0) trackMouseEvent();
    if (Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance())
        dispatcher->setCursor(point >= 0 ? &Window::CursorResource::hand : &Window::CursorResource::arrow);
}

std::int32_t SettingHeaderGaugeControl::sectionAt(std::int32_t x) const {
    if (!object || !window || window->sectionViewMode == 2) return -1;
    const std::int32_t f = frameOf(x, barLeft, start, length, barWidth);
    // A pointer beside the bar still counts for the first or last section. The inner max keeps the
    // upper bound from falling below 0 when the window reports no sections.
    return std::clamp(object->findSection(f), 0, std::max(window->sectionCount - 1, 0));
}

void SettingHeaderGaugeControl::procContextMenu(int x, int) {
    // The menu acts on the section under the pointer, marked while the menu is open.
    updateGeometry();
    const std::int32_t section = sectionAt(x);
    // Must be settled before showMenu(), which takes hoverSection as the section whose length is
    // changed.
    if (section != hoverSection) {
        hoverSection = section;
        procPaint();
    }
    showMenu();
}

// On a point the cursor snaps to that point's frame; elsewhere it goes to the frame under the
// pointer. With a bar or object too small to convert positions, a press off any point moves
// nothing. Capture is begun only if the mouse service has this control as the pressed one.
void SettingHeaderGaugeControl::procLeftDown(int x, int) {
    if (!object) return;
    updateGeometry();
    const std::int32_t point = hitPoint(x);
    if (Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance()) {
        if (dispatcher->pressed() == this)
            dispatcher->beginCapture(0, 0, point >= 0 ? &Window::CursorResource::hand : &Window::CursorResource::arrow);
    }
    if (point >= 0)
        moveCursorTo(pointFrame(point));
    else if (barWidth - 1 >= 1 && length - 1 >= 1)
        moveCursorTo(frameOf(x, barLeft, start, length, barWidth));
}

void SettingHeaderGaugeControl::procMouseDrag(int x, int) {
    if (!object) return;
    updateGeometry();
    // A drag that began on a point leaves it: the cursor follows the pointer freely.
    if (Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance())
        dispatcher->setCursor(&Window::CursorResource::arrow);
    // No hit test here, so midpoints do not attract the cursor; past either end of the bar it
    // stops at the object's first or last frame.
    moveCursorTo(frameOf(x, barLeft, start, length, barWidth));
}

// An open menu takes the pointer away from the control, yet its section has to stay marked. So
// hoverSection survives here while a menu is active, and the callback given to the menu in
// showMenu() clears it.
void SettingHeaderGaugeControl::procMouseLeave() {
    const bool repaint = hoverPoint != -1 || (hoverSection != -1 && !Window::PopupMenu::isMenuActive());
    hoverPoint = -1;
    if (!Window::PopupMenu::isMenuActive()) hoverSection = -1;
    if (repaint) procPaint();
}

std::wstring SettingHeaderGaugeControl::durationText(std::int64_t frames, std::int32_t rate, std::int32_t scale) {
    const std::int64_t hundredths = hundredthsOf(frames, rate, scale);
    // There is no hours part: minutes simply grow past two digits. 230 hundredths print as
    // 00:02.30, and -69 frames at 30 fps as -00:02.30.
    return System::format(L"%s%02d:%02d.%02d", frames < 0 ? L"-" : L"", static_cast<long long>(hundredths / 6000),
                          static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100));
}

// The sign is applied after the half hundredth is added, so negative times are also pushed away
// from zero. Frame 69 at 30 fps passes 2.305 to the formatter; for an object starting at 39 the
// part in parentheses covers 30 frames and reads 00:01.00.
std::wstring SettingHeaderGaugeControl::pointTooltip(std::int32_t p, std::int32_t s, std::int32_t rate,
                                                     std::int32_t scale) {
    // The absolute time's form truncates its seconds to hundredths; half a hundredth over the exact value
    // keeps that truncation on the exact hundredth.
    const double absolute = (static_cast<double>(hundredthsOf(p, rate, scale)) + 0.5) / 100.0;
    return System::format(L"%s ( %s )", System::formatTimeCentiseconds(p < 0 ? -absolute : absolute),
                          durationText(static_cast<std::int64_t>(p) - s, rate, scale));
}

// Uses the point stored by the last mouse move. The end point lies at end + 1, so its relative
// time equals the object's full length: 90 frames at 30 fps show 00:03.00 there.
void SettingHeaderGaugeControl::procMouseHover() {
    if (!object || object->layer < 0 || hoverPoint < 0 || !window) return;
    const Edit::EditService* edit = window->editService();
    const Edit::Scene* scene = edit ? edit->currentScene.get() : nullptr;
    if (!scene) return;
    Window::ToolTips::showAtCursor(pointTooltip(pointFrame(hoverPoint), start, scene->videoRate, scene->videoScale),
                                   -1);
}

void SettingHeaderGaugeControl::showMenu() {
    Window::PopupMenu menu;
    if (object && window) {
        // The menu entries capture these copies by value, so a command acts on the object, frame
        // and section seen when the menu was built, even if the gauge's fields change meanwhile.
        const std::shared_ptr<Edit::Object> shown = object;
        const std::int32_t frame = cursorFrame;
        const std::int32_t current = window->currentIndex;
        const std::int32_t count = window->sectionCount;
        // In view mode 2 sectionAt() reports no section, so the window's current one is the
        // target.
        const std::int32_t target = window->sectionViewMode == 2 ? current : hoverSection;
        Window::BaseMenu::enableItem(
            menu.insertItem(L"カーソル位置に中間点を追加",
                            [shown, frame] { Edit::EditCommand::createSection(shown, frame); }),
            // Only a frame strictly inside a section: on a point, at the end or off the object the
            // command would put the midpoint somewhere other than the cursor.
            shown->canInsertSection(frame));
        // Point 0 is the object's start and cannot be deleted. With a count of 3, points 1 and 2
        // are midpoints.
        Window::BaseMenu::enableItem(
            menu.insertItem(L"中間点を削除", [shown, current] { Edit::EditCommand::deleteSection(shown, current); }),
            current > 0 && current < count);
        menu.insertSeparator();
        // Two sections mean at least one midpoint to space.
        Window::BaseMenu::enableItem(
            menu.insertItem(L"中間点を均等配置", [shown] { Edit::EditCommand::changeSectionSpaceEvenly(shown); }),
            count >= 2);
        Window::BaseMenu::enableItem(
            menu.insertItem(L"選択区間の長さを変更",
                            [shown, target] { Edit::EditCommand::changeSectionLength(shown, target); }),
            target != -1);
        menu.insertSeparator();
    }
    // Added even without an object, when these are the menu's only entries.
    if (window) window->fillWindowMenu(menu);
    menu.show([this] {
        hoverSection = -1;
        procPaint();
    });
}

// Sets the parts that depend on the height alone; a height of 48 gives barTop 8, barLeft 12 and
// textGap 11.
void SettingHeaderGaugeControl::procMove() {
    const std::int32_t h = fullRect.height;
    barTop = static_cast<std::int32_t>(std::lround(h * 0.125)) + 2;
    barLeft = static_cast<std::int32_t>(std::lround(h * 0.25));
    textGap = static_cast<std::int32_t>(std::lround(h / 4.5));
}

void SettingHeaderGaugeControl::procPaint() {
    if (!visible || controlRect.width < 1 || controlRect.height < 1 || !target || !brushSet) return;
    Media::RenderTarget::DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                                         controlRect.top + controlRect.height, true);
    origin = {fullRect.left, fullRect.top};
    fillRect(brushOf(brushSet->Grouping));
    updateGeometry();
    const std::int32_t W = barWidth;
    // From here on drawing is relative to the bar: x 0 is its left edge and y 0 the top of the
    // marker strip above it. The background fill needed the control's own corner as origin.
    origin = {fullRect.left + barLeft, fullRect.top + textGap};
    const Edit::Scene* scene = window && window->editService() ? window->editService()->currentScene.get() : nullptr;
    // Without a scene the rate stays 0, which durationText() turns into zero times instead of
    // dividing by it.
    const std::int32_t rate = scene ? scene->videoRate : 0;
    const std::int32_t scale = scene ? scene->videoScale : 0;
    auto text = [this](const std::wstring& value, float right, float y, Brush& brush) {
        const auto layout = makeTextLayout(styleTextFormat(StyleFont::Control), value);
        const TextSize size = textSize(*layout);
        drawTextLayout(*layout, right - static_cast<float>(size.width), y, brushOf(brush));
    };
    const float textY = static_cast<float>(barBottom + 1);
    if (W >= 1) {
        fillRectangle(0, 0, static_cast<float>(W), static_cast<float>(barTop), brushOf(brushSet->Background));
        const std::int32_t type = objectTypeOf(object.get());
        if (auto* bar = Resource::StyleBrushList::getObjectBrush(*brushSet, type, object && object->controlsLayers))
            fillGradientRectangle(0, barTop, W, barBottom, *bar->createResource());
    }
    // Everything below dereferences the object, so the empty gauge ends here with its borders and
    // a placeholder time.
    if (!object) {
        drawLine(0, 0, 0, barBottom, brushOf(brushSet->Border), 1, nullptr);
        drawLine(W - 1, 0, W - 1, barBottom, brushOf(brushSet->Border), 1, nullptr);
        text(L"--:--.-- / --:--.--", static_cast<float>(W - 1), textY, brushSet->TextDisable);
        return;
    }
    const std::int32_t count = window ? window->sectionCount : 1;
    const std::int32_t current = window ? window->currentIndex : 0;
    const std::int32_t mode = window ? static_cast<std::int32_t>(window->sectionViewMode) : 2;
    // The last point's frame is end + 1, which xOf() would reject with -1, so it is pinned to the
    // right edge.
    auto xPoint = [&](std::int32_t p) { return p >= count ? W - 1 : xOf(pointFrame(p), start, length, W); };
    std::int32_t t = hoverSection;
    // A hovered section takes precedence. In mode 2 the current section is marked instead, but
    // only if there are two or more, as a single one would fill the whole bar.
    if (t == -1 && count >= 2 && mode == 2 && current >= 0 && current < count) t = current;
    if (t >= 0) {
        if (auto* selected = Resource::StyleBrushList::getObjectSelectBrush(*brushSet, objectTypeOf(object.get()),
                                                                            object->controlsLayers != 0))
            fillRectangle(static_cast<float>(xPoint(t)), static_cast<float>(barTop), static_cast<float>(xPoint(t + 1)),
                          static_cast<float>(barBottom), *selected->createResource());
    }
    // Drawn after the section fill, which would otherwise cover the border at either end.
    drawLine(0, 0, 0, barBottom, brushOf(brushSet->Border), 1, nullptr);
    drawLine(W - 1, 0, W - 1, barBottom, brushOf(brushSet->Border), 1, nullptr);
    // A midpoint: a line across the bar and a dot above it.
    auto marker = [&](std::int32_t x, Brush& brush) {
        drawLine(x, barTop, x, barBottom, brushOf(brush), 1, nullptr);
        // The ellipse goes straight to the render target, so the origin is added by hand. The half
        // pixel centres the dot on the one-pixel line.
        if (target)
            target->fillEllipse(
                Platform::Draw2d::Ellipse{{static_cast<float>(origin.x + x) + 0.5f,
                                           static_cast<float>(origin.y) + static_cast<float>(barTop) / 2 - 1},
                                          2,
                                          2},
                brushOf(brush));
    };
    std::int32_t previous = -1;
    for (std::int32_t p = 1; p < count; ++p) {
        const std::int32_t x = xPoint(p);
        // Midpoints falling on the same pixel are drawn once. On a 100-pixel bar for 1000 frames,
        // offsets 500 and 502 both give x 49. Comparing with the previous x alone relies on
        // ascending midpoints.
        if (x == previous) continue;
        previous = x;
        marker(x, brushSet->Border);
    }
    // Painted after the plain markers to lie over them. The two ends get a full-height line like
    // the border, midpoints get a marker, and -1 matches no branch.
    if (hoverPoint == 0)
        drawLine(0, 0, 0, barBottom, brushOf(brushSet->BorderSelect), 1, nullptr);
    else if (hoverPoint >= count)
        drawLine(W - 1, 0, W - 1, barBottom, brushOf(brushSet->BorderSelect), 1, nullptr);
    else if (hoverPoint > 0)
        marker(xPoint(hoverPoint), brushSet->BorderSelect);
    // Points down at the bar from the strip above. With barTop 8 and x 50 the upper corners are at
    // 44 and 57, symmetric about the tip at 50.5.
    auto triangle = [&](std::int32_t p) {
        const std::int32_t x = p >= count ? W - 1 : xPoint(p);
        if (x < 0) return;
        const Media::Draw2d::Point corners[3] = {{static_cast<float>(x - barTop + 2), 1.0f},
                                                 {static_cast<float>(x + barTop - 1), 1.0f},
                                                 {static_cast<float>(x) + 0.5f, static_cast<float>(barTop)}};
        fillPath(corners, brushOf(p == hoverPoint ? brushSet->BorderSelect : brushSet->ObjectSection));
    };
    triangle(current);
    // In mode 2 both ends of the current section are marked.
    if (mode == 2) triangle(current + 1);
    const bool inside = cursorFrame >= object->start && cursorFrame <= object->end;
    const std::wstring lengthText = L" " + durationText(length, rate, scale);
    const auto lengthLayout = makeTextLayout(styleTextFormat(StyleFont::Control), lengthText);
    // The length is measured first because the cursor time is right-aligned against its left edge.
    // That time is negative while the cursor is before the object, and is then drawn in the
    // disabled colour.
    const float lengthWidth = static_cast<float>(textSize(*lengthLayout).width);
    drawTextLayout(*lengthLayout, static_cast<float>(W - 1) - lengthWidth, textY, brushOf(brushSet->Text));
    text(durationText(static_cast<std::int64_t>(cursorFrame) - start, rate, scale) + L" /",
         static_cast<float>(W - 1) - lengthWidth, textY, inside ? brushSet->Text : brushSet->TextDisable);
    if (inside) {
        const std::int32_t x = xOf(cursorFrame, start, length, W);
        // The inside test reads the object's live range, while xOf() uses the copied start and
        // length. If they differ, -1 can come back and no line is drawn.
        if (x >= 0) drawLine(x, 0, x, barBottom, brushOf(brushSet->FrameCursor), 1, nullptr);
    }
}

}  // namespace Control
