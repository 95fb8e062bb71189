/*
 * Draws text labels and buttons and turns mouse, wheel and key input into callbacks. A paint
 * method that shows text leaves early when there is nothing to draw on, clips to the control,
 * measures the text and places it from that size. Mouse handlers set flags such as clearShown and
 * repaint, and painting picks its brushes from those flags. ButtonInputControl keeps a button and
 * an edit field in one container: setEditing swaps which one is visible, and typed text passes
 * through editChanged into setValue.
 */
#include "window/control/TextControls.h"

#include <algorithm>
#include <regex>

#include "window/IconShape.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"

namespace Control {

namespace Draw2d = Platform::Draw2d;
using Window::WindowMouseService;

namespace {

bool paintable(const Window::WindowControlRenderTarget& c) {
    return c.visible && c.brushSet && c.target && c.controlRect.width >= 1 && c.controlRect.height >= 1;
}

// Clips to controlRect but puts the origin at the corner of fullRect, so drawing coordinates count
// from the placed corner even where the two rectangles differ. Keep it a named local: the scope
// lasts as long as the object, and an unnamed temporary would end it before the drawing starts.
struct PaintScope {
    explicit PaintScope(Window::WindowControlRenderTarget& c)
        : scope(c, c.controlRect.left, c.controlRect.top, c.controlRect.left + c.controlRect.width,
                c.controlRect.top + c.controlRect.height, true) {
        c.origin = {c.fullRect.left, c.fullRect.top};
    }
    Media::RenderTarget::DrawScope scope;
};

void fillWhole(Window::WindowControlRenderTarget& c, Brush& brush) {
    c.fillRectangle(0, 0, static_cast<float>(c.fullRect.width), static_cast<float>(c.fullRect.height), brushOf(brush));
}

// Draws a layout trimmed to a maximum width, clipped to its layout box (that width from where the text
// starts): in a control narrower than the ellipsis the sign would otherwise run on past the box.
void drawTrimmed(Window::WindowControlRenderTarget& c, const Platform::Text::TextLayout& layout, int x, int y,
                 int maxWidth, const Draw2d::Brush& brush) {
    const std::int32_t left = c.origin.x + x, top = c.origin.y + y;
    // The max keeps the right edge from falling left of the left one: a control 3 pixels wide asks
    // for 3 - 4 = -1 and gets an empty box. The great height means the box limits the width alone.
    Media::RenderTarget::DrawScope box(c, left, top, left + std::max(maxWidth, 0), top + 65536, true);
    c.drawTextLayout(layout, 0, 0, brush);
}

}  // namespace

// ---- TextControl

TextControl::TextControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height, const std::wstring& text, std::uint32_t alignment)
    : WindowControlRenderTarget(parent, x, y, width, height),
      text(text),
      alignment(alignment),
      textFormat(styleTextFormat(StyleFont::Control)) {
    if (brushSet) textBrush = &brushSet->Text;
    if (WindowMouseService* service = WindowMouseService::instance()) service->detach(this);
}

void TextControl::procPaint() {
    // The placed size (w and h are the relative values).
    const std::int32_t w = fullRect.width, h = fullRect.height;
    if (!paintable(*this)) return;
    PaintScope scope(*this);
    // A frame shifts the text by 2 pixels, the width of its stroke. With h = 20 and a text 15
    // high, (20 - 15) / 2 gives 2, so a centred y is 2 without a frame and 4 with one.
    const int m = frameBrush ? 2 : 0;
    const auto layout = makeTextLayout(textFormat, text);
    const TextSize size = textSize(*layout);
    int x = m, y = m;
    switch (alignment) {
        case 0:
            y = m + (h - size.height) / 2;
            break;
        case 1:
            x = m + (w - size.width) / 2;
            y = m + (h - size.height) / 2;
            break;
        case 2:
            layout->setMaxWidth(static_cast<float>(w - 4));
            layout->setTrimming(true);
            y = m + (h - size.height) / 2;
            break;
        case 3:
            x = m + 2;
            y = m + 2;
            break;
        default:
            break;
    }
    if (backgroundBrush) fillWhole(*this, *backgroundBrush);
    // An owner may clear its own brush again: the label then draws in the set's text colour.
    const auto& brush = brushOf(textBrush ? *textBrush : brushSet->Text);
    if (alignment == 2)
        drawTrimmed(*this, *layout, x, y, w - 4, brush);
    else
        drawTextLayout(*layout, static_cast<float>(x), static_cast<float>(y), brush);
    if (frameBrush) drawRectangle(0, 0, w, h, brushOf(*frameBrush), 2, nullptr);
}

// ---- TextButtonControl

TextButtonControl::TextButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y,
                                     std::int32_t width, std::int32_t height, std::uint32_t style)
    : ButtonControl(parent, x, y, width, height), style(style) {}

TextButtonControl::TextButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y,
                                     std::int32_t width, std::int32_t height, const std::wstring& text)
    : ButtonControl(parent, x, y, width, height), text(text) {}

TextButtonControl::TextButtonControl(Window::WindowControlParent* parent) : ButtonControl(parent, 0, 0, 0, 0) {}

void TextButtonControl::procPaint() {
    // The placed size (w and h are the relative values).
    const std::int32_t w = fullRect.width, h = fullRect.height;
    if (!canPaint()) return;
    PaintScope scope(*this);
    fillWhole(*this, stateBrush());
    const auto layout = makeTextLayout(styleTextFormat(StyleFont::Control), text);
    const TextSize size = textSize(*layout);
    int x = 0, y = 0;
    if (style == 0 || style == 2) {
        if (style == 2) {
            layout->setMaxWidth(static_cast<float>(w - 4));
            layout->setTrimming(true);
        }
        // Style 2 still uses the untrimmed width here: at w = 60 a text 100 wide gives (60 - 100)
        // / 2 = -20, which the clamp below raises to 3, and the trimmed text then ends at 3 + 56 =
        // 59 at most.
        x = (w - size.width) / 2;
        y = (h - size.height) / 2;
    } else if (style == 1) {
        x = size.height / 6;
        y = (h - size.height) / 2;
    }
    x = std::max(x, 3);
    y = std::max(y, 3);
    const auto& brush = brushOf(enabled ? brushSet->Text : brushSet->TextDisable);
    if (style == 2)
        drawTrimmed(*this, *layout, x, y, w - 4, brush);
    else
        drawTextLayout(*layout, static_cast<float>(x), static_cast<float>(y), brush);
    if (style == 1) {
        // A triangle pointing down, scaled by the text height. For a height of 20, w = 100 and h =
        // 30: u = 4, a = 95 and half = 15, so the corners are (95, 11), (83, 11) and (89, 19).
        const float u = static_cast<float>(size.height) / 5.0f;
        const float a = static_cast<float>(w) - 0.25f * static_cast<float>(size.height);
        const float half = static_cast<float>(h) / 2.0f;
        const Draw2d::Point points[3] = {{a, half - u}, {a - 3 * u, half - u}, {a - 1.5f * u, half + u}};
        fillPath(points, brushOf(brushSet->Text));
    }
    drawFrame();
}

TextButtonWheelControl::TextButtonWheelControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y,
                                               std::int32_t width, std::int32_t height)
    : TextButtonControl(parent, x, y, width, height, 1u) {}

// Use this rather than assigning wheelCallback directly, which would leave acceptWheel as it was.
void TextButtonWheelControl::setWheelCallback(std::function<void(TextButtonWheelControl&, int)> callback) {
    wheelCallback = std::move(callback);
    acceptWheel = true;
}

void TextButtonWheelControl::procMouseWheel(int, int, std::int32_t delta) {
    if (wheelCallback) wheelCallback(*this, delta);
}

// The predicate is asked only once a callback is set, and a missing predicate counts as yes.
bool TextButtonWheelControl::isWheelEnabled() {
    if (!wheelCallback) return true;
    return wheelPredicate ? wheelPredicate(*this) : true;
}

// ---- TextIconButtonControl

TextIconButtonControl::IconControl::IconControl(TextIconButtonControl* button)
    : WindowMouse(button->window(), Window::ControlRect::dataOf(&rect), 300), button(button) {
    visible = false;
}

void TextIconButtonControl::IconControl::procLeftDown(int, int) {
    if (button->iconClickCallback) button->iconClickCallback(*button);
}

void TextIconButtonControl::IconControl::procMouseHover() {
    if (!button->iconTooltipText.empty()) Window::ToolTips::showAtCursor(button->iconTooltipText, -1);
}

// The icon paints nothing itself: the button draws it according to icon.hovered, so these changes
// of state repaint the whole button.
void TextIconButtonControl::IconControl::procMouseEnter() { button->procPaint(); }
void TextIconButtonControl::IconControl::procMouseLeave() { button->procPaint(); }
void TextIconButtonControl::IconControl::procCaptureEnd() { button->procPaint(); }

TextIconButtonControl::TextIconButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y,
                                             std::int32_t width, std::int32_t height, const std::wstring& text)
    : ButtonControl(parent, x, y, width, height), text(text), icon(this) {
    procMove();
}

// Keeps the icon a square at the right end: with left 10, width 100 and height 20 it starts at 90
// and is 20 wide. Since icon.visible is set here too, procMove has to run again after iconBitmap
// changes.
void TextIconButtonControl::procMove() {
    icon.visible = iconBitmap != nullptr;
    const Window::ControlRect& c = controlRect;
    icon.rect = {c.left + c.width - c.height, c.top, c.height, c.height};
}

void TextIconButtonControl::procPaint() {
    // The placed size (w and h are the relative values).
    const std::int32_t w = fullRect.width, h = fullRect.height;
    if (!canPaint()) return;
    PaintScope scope(*this);
    fillWhole(*this, stateBrush());
    const auto layout = makeTextLayout(styleTextFormat(StyleFont::Control), text);
    const TextSize size = textSize(*layout);
    drawTextLayout(*layout, static_cast<float>(std::max(3, (w - size.width) / 2)),
                   static_cast<float>(std::max(3, (h - size.height) / 2)),
                   brushOf(enabled ? brushSet->Text : brushSet->TextDisable));
    if (iconBitmap) {
        // icon.rect and fullRect share one coordinate system, so the control's corner is taken
        // off: 90 - 10 = 80. With s = 20 the bitmap, inset by 3, spans 83 to 97.
        const std::int32_t ix = icon.rect.left - fullRect.left, iy = icon.rect.top - fullRect.top, s = icon.rect.width;
        const auto fill = [&](Brush& brush) {
            fillRectangle(static_cast<float>(ix), static_cast<float>(iy), static_cast<float>(ix + s),
                          static_cast<float>(iy + s), brushOf(brush));
        };
        float opacity = 1.0f;
        if (icon.hovered)
            fill(iconActive ? brushSet->ButtonBodyPress : brushSet->ButtonBodyHover);
        else if (iconActive)
            fill(brushSet->ButtonBodyPress);
        else
            opacity = 0.7f;
        drawBitmap(*iconBitmap->createResource(), ix + 3, iy + 3, ix + s - 3, iy + s - 3, opacity,
                   Draw2d::Interpolation::Linear);
    }
    drawFrame();
}

// ---- TextClearButtonControl

TextClearButtonControl::TextClearButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y,
                                               std::int32_t width, std::int32_t height)
    : WindowControlRenderTarget(parent, x, y, width, height) {}

// A missing canClear means clearing is allowed. One that returns false keeps the box hidden until
// the pointer enters again, since the other mouse handlers lower clearShown but do not raise it.
void TextClearButtonControl::procMouseEnter() {
    if (!clearCallback) return;
    if (!canClear || canClear()) clearShown = true;
    procPaint();
}

void TextClearButtonControl::procMouseLeave() {
    if (!clearCallback) return;
    clearShown = overClear = false;
    procPaint();
}

void TextClearButtonControl::procMouseMove(int x, int) {
    // The placed size (w and h are the relative values).
    const std::int32_t w = fullRect.width, h = fullRect.height;
    if (!clearShown) return;
    // The test looks at x alone: at w = 100 and h = 20 the box counts as hit from 82 on, 2 pixels
    // before its drawn left edge at 84.
    const bool over = x >= w - h + 2;
    if (over != overClear) {
        overClear = over;
        procPaint();
    }
}

// The mouse handlers raise overClear only while the box is shown, so this one test covers both
// flags. They are lowered before the callback runs, so a repaint from inside it already leaves the
// box out.
void TextClearButtonControl::procLeftDown(int, int) {
    if (!overClear) return;
    clearShown = overClear = false;
    if (clearCallback) clearCallback();
}

void TextClearButtonControl::procMouseHover() {
    if (hoverCallback) hoverCallback();
}

void TextClearButtonControl::procPaint() {
    // The placed size (w and h are the relative values).
    const std::int32_t w = fullRect.width, h = fullRect.height;
    if (!paintable(*this)) return;
    PaintScope scope(*this);
    if (backgroundProvider)
        if (Brush* brush = backgroundProvider()) fillWhole(*this, *brush);
    const auto layout = makeTextLayout(styleTextFormat(StyleFont::Control), text);
    const TextSize size = textSize(*layout);
    drawTextLayout(*layout, 0, static_cast<float>((h - size.height) / 2), brushOf(brushSet->Text));
    if (!clearShown) return;
    const float left = static_cast<float>(w - h + 4), side = static_cast<float>(h - 4);
    fillRectangle(left, 2, static_cast<float>(w), static_cast<float>(h - 2),
                  brushOf(overClear ? brushSet->ButtonBodyHover : brushSet->ButtonBody));
    fillPolygon(IconShape::Cross, left, 2, side, side, brushOf(brushSet->Text));
    drawRectangle(w - h + 4, 2, w, h - 2, brushOf(brushSet->Border), 1, nullptr);
}

// ---- ButtonInputControl

ButtonInputControl::Button::Button(ButtonInputControl* owner)
    : ButtonControl(&owner->inner, 0, 0, 0, 0), owner(owner) {}

void ButtonInputControl::Button::procLeftDown(int, int) { owner->setEditing(true); }

void ButtonInputControl::Button::procPaint() {
    // The placed size (w and h are the relative values).
    const std::int32_t w = fullRect.width, h = fullRect.height;
    if (!canPaint()) return;
    PaintScope scope(*this);
    if (!enabled) {
        fillWhole(*this, brushSet->Grouping);
        return;
    }
    fillWhole(*this, captured ? brushSet->BorderFocus : hovered ? brushSet->ButtonBodyHover : brushSet->ButtonBody);
    const auto layout =
        makeTextLayout(owner->textFormat, owner->valueText.empty() ? owner->placeholderText : owner->valueText);
    const TextSize size = textSize(*layout);
    drawTextLayout(*layout, static_cast<float>((w - size.width) / 2), static_cast<float>((h - size.height) / 2),
                   brushOf(brushSet->Text));
}

// Copies the owner's textFormat during the owner's own construction, so that member must be
// declared before edit in the class.
ButtonInputControl::Edit::Edit(ButtonInputControl* owner) : EditControl(&owner->inner), owner(owner) {
    visible = false;
    centreHorizontally = centreVertically = true;
    textFormat = owner->textFormat;
    changeCallback = [owner](EditControl&) { owner->editChanged(); };
}

void ButtonInputControl::Edit::procFocusLost() {
    EditControl::procFocusLost();
    owner->setEditing(false);
    if (WindowMouseService* dispatcher = WindowMouseService::instance())
        dispatcher->setCursor(dispatcher->cursor.defaultCursor);
}

// Return and Escape both end typing and count as handled even without focus. Escape does not bring
// back the old value: editChanged has already stored each accepted text.
bool ButtonInputControl::Edit::procKeyDown(std::uint32_t key) {
    if (key == Platform::Ui::VirtualKey::Return || key == Platform::Ui::VirtualKey::Escape) {
        if (hasFocus())
            if (WindowMouseService* dispatcher = WindowMouseService::instance())
                dispatcher->releaseKeyboardFocus(nullptr);
        return true;
    }
    return EditControl::procKeyDown(key);
}

void ButtonInputControl::Edit::setActive(bool on) {
    if (on)
        owner->setEditing(true);
    else
        procFocusLost();
}

// The field itself is hidden between edits, so the owner's flags decide whether it can take the
// focus.
bool ButtonInputControl::Edit::canFocus() { return owner->visible && owner->enabled; }

// inner is given pointers to this control's own rectangles, and button and edit take inner as
// their parent. Members are constructed in declaration order, so inner must stay ahead of both.
ButtonInputControl::ButtonInputControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y,
                                       std::int32_t width, std::int32_t height)
    : WindowControlRenderTarget(parent, x, y, width, height),
      textFormat(styleTextFormat(StyleFont::EditControl)),
      inner(parent->owner, &controlRect, &fullRect, order()),
      button(this),
      edit(this) {
    inner.procMove();
}

// With the pattern ([0-9]+) px, the value "12 px" stores 12 and "abc" stores defaultText. A
// pattern without a group stores an empty text on a match, and a null pattern stores the default.
// acceptPattern is a bare pointer that the control does not own, so its characters must stay alive
// while it is set; a malformed pattern makes std::wregex throw.
void ButtonInputControl::setValue(const std::wstring& value, bool updateEdit, bool notify) {
    std::wsmatch match;
    if (acceptPattern && std::regex_match(value, match, std::wregex(acceptPattern)))
        valueText = match.size() > 1 ? match[1].str() : std::wstring();
    else
        valueText = defaultText;
    // editChanged passes false here: rewriting the field during typing would turn a typed "12 px"
    // into "12".
    if (updateEdit) {
        edit.text = valueText;
        edit.updateTextLayout();
        edit.updateScroll();
    }
    if (notify && valueChangedCallback) valueChangedCallback(*this);
}

// Closes a change that editChanged opened, then swaps button and field. The begin and end
// callbacks thus come in pairs, and an edit without a change fires neither.
void ButtonInputControl::setEditing(bool on) {
    if (beginFired) {
        // Lowered before the callback, so a nested setEditing from inside it does not fire the end
        // twice.
        beginFired = false;
        if (endChangeCallback) endChangeCallback(*this);
    }
    if (on) {
        button.visible = false;
        edit.visible = true;
        edit.beginTyping(valueText);
    } else {
        button.visible = true;
        edit.visible = false;
        edit.releaseFocus();
    }
    edit.procPaint();
    button.procPaint();
}

// The first change of an edit fires the begin callback before valueText is touched, so the owner
// can still read the old value there.
void ButtonInputControl::editChanged() {
    if (!beginFired) {
        beginFired = true;
        if (beginChangeCallback) beginChangeCallback(*this);
    }
    if (edit.text.empty() && !defaultText.empty()) setValue(defaultText, false, true);
    // Half-typed text is passed over, not replaced by the default as setValue would do: with
    // ([0-9]+), typing 12 and then x keeps the value at 12.
    if (acceptPattern && !std::regex_match(edit.text, std::wregex(acceptPattern))) return;
    setValue(edit.text, false, true);
}

void ButtonInputControl::procPaint() {
    if (!paintable(*this)) return;
    DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                    controlRect.top + controlRect.height, true);
    button.procPaint();
    edit.procPaint();
}

void ButtonInputControl::procMove() { inner.procMove(); }

}  // namespace Control
