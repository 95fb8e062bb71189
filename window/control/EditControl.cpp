/*
 * Implements an editable text field with a caret, a selection, scrolling, clipboard and input
 * method support, and Tab movement between grouped fields. Keys, characters, menu items and
 * composed text change the text or the caret; the scroll offset then follows the caret and the
 * field repaints. Order matters: updateTextLayout refreshes the length and content size that
 * updateScroll, hit testing and painting read. Positions index the text, where a line end is a
 * single "\n". The selection usually spans the anchor and the caret, but word selection and
 * select-all leave both in place.
 */
#include "window/control/EditControl.h"

#include <algorithm>
#include <cmath>
#include <regex>

#include "platform/ui/Input.h"
#include "system/Clipboard.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/Shortcut.h"
#include "window/WindowMouseService.h"
#include "window/control/ScrollBarControl.h"
#include "window/model/PopupMenu.h"

namespace Control {

namespace Ui = Platform::Ui;
namespace VK = Platform::Ui::VirtualKey;
using Window::WindowMouseService;

namespace {

bool shiftHeld() { return Ui::isKeyDown(VK::Shift); }
bool controlHeld() { return Ui::isKeyDown(VK::Control); }

// The line feed is a separator too, so a selected word never crosses a line; a full stop is not,
// so "3.14" is selected whole.
bool isWordSeparator(wchar_t c) {
    static const std::wstring separators = L" ,(){}[]=+-/*<>#|\"\n\t";
    return separators.find(c) != std::wstring::npos;
}

std::int32_t caretBlinkTime() {
    const auto* settings = System::Singleton<Setting::SettingService>::instance();
    // At least 1, because the value is cast to an unsigned timer period, where a negative one
    // would become huge.
    return std::max(settings ? settings->system.caretBlinkTime : 500, 1);
}

}  // namespace

// ---- EditFocusGroup

EditFocusGroup::~EditFocusGroup() {
    // Empties the list for all its members, not just this one: it holds plain pointers, and none
    // may outlive its field. The remaining members then find fewer than two entries and Tab no
    // longer moves between them.
    if (group) group->clear();
}

void EditFocusGroup::setGroup(std::shared_ptr<Group> shared) {
    group = std::move(shared);
    if (group) group->push_back(this);
}

// ---- EditControl

EditControl::EditControl(Window::WindowControlParent* parent) : WindowControlRenderTarget(parent, 0, 0, 0, 0) {
    init();
}

EditControl::EditControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height)
    : WindowControlRenderTarget(parent, x, y, width, height) {
    init();
}

// The layout comes before the scroll, which needs the caret metrics and the content size taken
// from it.
void EditControl::init() {
    textFormat = styleTextFormat(StyleFont::EditControl);
    if (brushSet) backgroundBrush = &brushSet->Background;
    updateTextLayout();
    updateScroll();
}

EditControl::~EditControl() {
    try {
        // The timer's callback holds this field's pointer, so it is stopped before the members go.
        // An exception leaving a destructor would end the program, hence the catch.
        caretTimer.clear();
    } catch (const std::exception& e) {
        System::Log::emit(System::Log::ERROR, "Control::EditControl::~EditControl", e.what());
    }
}

// Without a brush of its own the field falls back on the brush set, which must then exist; the
// paint methods check that before they get here.
Brush& EditControl::background() const { return backgroundBrush ? *backgroundBrush : brushSet->Background; }

// Both the field's own flag and the dispatcher must agree; the caret, the focus border and the
// composition are drawn only then.
bool EditControl::hasFocus() const {
    const WindowMouseService* dispatcher = WindowMouseService::instance();
    return focused && dispatcher && dispatcher->focus() == this;
}

// Measured on an empty layout, so it holds for a field without text as well.
float EditControl::lineHeight() const { return makeTextLayout(textFormat, L"")->metrics().height; }

std::wstring EditControl::normalizedLineEnds(const std::wstring& text) {
    if (text.find(L'\r') == std::wstring::npos) return text;
    // The pair is tried before the lone "\r", so "a\r\nb\rc" becomes "a\nb\nc" and not a text with
    // an extra empty line.
    return std::regex_replace(text, std::wregex(L"(\r\n|\r)"), L"\n");
}

// Must follow every change of the text. It brings the length, the caret and the content size back
// in step with it.
void EditControl::updateTextLayout() {
    if (text.find(L'\r') != std::wstring::npos) text = normalizedLineEnds(text);
    textLength = static_cast<std::int32_t>(text.size());
    caret = std::clamp(caret, 0, textLength);
    // A selection reaching past the shortened text is dropped whole rather than cut to fit.
    if (hasSelection() && selectionEnd > textLength) {
        anchor = caret;
        selectionStart = selectionEnd = 0;
    }
    lines.update(textFormat, text);
    contentWidth = static_cast<std::int32_t>(std::ceil(lines.width()));
    contentHeight = static_cast<std::int32_t>(std::ceil(lines.height()));
    hitTestCapacity = lines.lineCount();  // the layout has no bidirectional reordering: depth 1
}

Platform::Text::HitTestMetrics EditControl::caretMetrics() const {
    return lines.hitTestTextPosition(static_cast<std::uint32_t>(caret));
}

// Gives the largest scroll offsets and the margins kept around the caret. With w 200 and a line
// height of 15.2, L is 16 and mx is min(50, 32) = 32; content 300 wide in a view of 192 then gives
// maxX = 300 + 16 - 192 = 124.
void EditControl::scrollMaxima(std::int32_t* maxX, std::int32_t* maxY, std::int32_t* mx, std::int32_t* my) const {
    // The placed size (w and h are the relative values).
    const std::int32_t w = fullRect.width, h = fullRect.height;
    const auto L = static_cast<std::int32_t>(std::ceil(lineHeight()));
    *mx = std::min(w / 4, 2 * L);
    *my = std::min(h / 4, L);
    *maxX = std::max(contentWidth + *mx / 2 - viewWidth(), 0);
    *maxY = std::max(contentHeight + *my / 2 - viewHeight(), 0);
}

// Replaces the text and selects all of it, so that the next typed character overwrites it, while
// the caret waits at the end.
void EditControl::beginTyping(const std::wstring& value) {
    text = value;
    updateTextLayout();
    selectionStart = 0;
    selectionEnd = textLength;
    caret = anchor = textLength;
    updateScroll();
    // The qualified call runs this class's version even when a derived class overrides setActive.
    EditControl::setActive(true);
}

void EditControl::releaseFocus() {
    if (Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance())
        if (dispatcher->focus() == this) dispatcher->releaseKeyboardFocus(nullptr);
}

void EditControl::updateScroll() {
    const Platform::Text::HitTestMetrics m = caretMetrics();
    const std::int32_t vw = viewWidth(), vh = viewHeight();
    std::int32_t maxX, maxY, mx, my;
    scrollMaxima(&maxX, &maxY, &mx, &my);
    // Scrolls just far enough to keep the caret inside the margins. With the caret at 250, no
    // width, a view of 192 and mx 32, an offset of 0 rises to 90. The limit for the left side
    // comes second, so it wins when the view is too narrow for both.
    scrollX = std::max(scrollX, static_cast<std::int32_t>(m.left + m.width) - vw + mx);
    scrollX = std::min(scrollX, static_cast<std::int32_t>(m.left) - mx);
    scrollY = std::max(scrollY, static_cast<std::int32_t>(m.top + m.height) - vh + my);
    scrollY = std::min(scrollY, static_cast<std::int32_t>(m.top) - my);
    scrollX = std::max(scrollX, 0);
    scrollY = std::max(scrollY, 0);
    // Content smaller than the view is centred by a negative offset: 40 in a view of 100 gives
    // -30. This has to come after the floor at 0, which would undo it.
    if (centreHorizontally && vw > mx / 2 + contentWidth) scrollX = (contentWidth - vw) / 2;
    if (centreVertically && vh > my / 2 + contentHeight) scrollY = (contentHeight - vh) / 2;
    scrollX = std::min(scrollX, maxX);
    scrollY = std::min(scrollY, maxY);
    if (scrollCallback) scrollCallback(*this);
}

// Both ends are clamped, so Backspace at position 0 or Delete at the end asks for an empty range
// and changes nothing.
void EditControl::deleteRange(std::int32_t from, std::int32_t to) {
    from = std::clamp(from, 0, textLength);
    to = std::clamp(to, from, textLength);
    const std::int32_t count = to - from;
    if (count < 1) return;
    // A caret behind the range moves back with the text, one inside it goes to its start: deleting
    // 2 to 5 takes a caret at 7 to 4 and one at 3 to 2.
    if (caret > from) caret = std::max(caret - count, from);
    text.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
    updateTextLayout();
}

// The compiled pattern together with the text it came from, which tells whether it is still
// current.
struct EditControl::CompiledFilter {
    std::wstring text;
    std::wregex pattern;
};

// Compiles the filter only when its text has changed. The callers check first that a filter is
// set.
const EditControl::CompiledFilter& EditControl::compiledFilter() const {
    if (!compiledFilter_ || compiledFilter_->text != charFilter) {
        // A bad pattern throws here, before anything is kept, and is tried again on the next use.
        auto compiled = std::make_shared<CompiledFilter>();
        compiled->pattern = std::wregex(charFilter);
        compiled->text = charFilter;
        compiledFilter_ = std::move(compiled);
    }
    return *compiledFilter_;
}

bool EditControl::filterAccepts(wchar_t c) const {
    if (!charFilter) return true;
    // A typed character is tested alone, so a pattern that needs two or more characters to match
    // refuses all typing.
    return std::regex_search(std::wstring(1, c), compiledFilter().pattern);
}

void EditControl::insertText(const std::wstring& insert) {
    std::wstring kept = insert;
    // Keeps the matched pieces and drops the rest: with the pattern "[0-9]", "a1b2" is inserted as
    // "12".
    if (charFilter)
        kept = std::regex_replace(insert, compiledFilter().pattern, L"$&", std::regex_constants::format_no_copy);
    // Line ends become "\n" before the caret is counted past the text: counted from the "\r\n" it would
    // land one place further for every such line end.
    kept = normalizedLineEnds(kept);
    caret = std::clamp(caret, 0, textLength);
    text.insert(static_cast<std::size_t>(caret), kept);
    caret += static_cast<std::int32_t>(kept.size());
    updateTextLayout();
}

std::int32_t EditControl::getTextPosition(float x, float y) const {
    bool trailing = false, inside = false;
    const Platform::Text::HitTestMetrics m = lines.hitTestPoint(x, y, &trailing, &inside);
    auto p = static_cast<std::int32_t>(m.textPosition);
    // A hit on the far half of a character means the position after it, so the caret lands at the
    // nearer edge.
    if (trailing && p < textLength) ++p;
    return p;
}

void EditControl::setCursor(std::int32_t position) { caret = std::clamp(position, 0, textLength); }

std::int32_t EditControl::lineStart(std::int32_t p) const {
    if (p < 1) return 0;
    // The search starts one before p, because a line feed at p itself ends the current line. In
    // "ab\ncd", position 2 gives 0 and position 4 gives 3.
    const std::size_t found = text.rfind(L'\n', static_cast<std::size_t>(std::min(p, textLength) - 1));
    return found == std::wstring::npos ? 0 : static_cast<std::int32_t>(found) + 1;
}

std::int32_t EditControl::lineEnd(std::int32_t p) const {
    if (p >= textLength) return textLength;
    const std::size_t found = text.find(L'\n', static_cast<std::size_t>(std::max(p, 0)));
    return found == std::wstring::npos ? textLength : static_cast<std::int32_t>(found);
}

// Selects the run between the separators around p: position 5 in "foo bar" gives 4 to 7. If
// exactly that range is selected already, the selection widens to the whole line. The caret and
// the anchor stay.
void EditControl::selectWord(std::int32_t p) {
    p = std::clamp(p, 0, textLength);
    std::int32_t start = 0;
    for (std::int32_t i = p - 1; i >= 0; --i)
        if (isWordSeparator(text[static_cast<std::size_t>(i)])) {
            start = i + 1;
            break;
        }
    std::int32_t end = textLength;
    for (std::int32_t i = p; i < textLength; ++i)
        if (isWordSeparator(text[static_cast<std::size_t>(i)])) {
            end = i;
            break;
        }
    if (start != selectionStart || end != selectionEnd) {
        selectionStart = start;
        selectionEnd = end;
    } else {
        selectionStart = lineStart(p);
        selectionEnd = lineEnd(p);
    }
}

void EditControl::editCursorUp(std::int32_t n) {
    const Platform::Text::HitTestMetrics m = caretMetrics();
    const float y = m.top - m.height * 0.5f - static_cast<float>(n - 1) * m.height;
    bool trailing = false, inside = false;
    const Platform::Text::HitTestMetrics hit = lines.hitTestPoint(m.left, y, &trailing, &inside);
    // On the first line there is nothing higher to hit, and the caret stays where it is instead of
    // jumping within the line.
    if (!(hit.top <= m.top - m.height * 0.5f)) return;
    auto p = static_cast<std::int32_t>(hit.textPosition);
    if (trailing) ++p;
    setCursor(p);
}

void EditControl::editCursorDown(std::int32_t n) {
    const Platform::Text::HitTestMetrics m = caretMetrics();
    const float y = m.top + m.height * 1.5f + static_cast<float>(n - 1) * m.height;
    bool trailing = false, inside = false;
    const Platform::Text::HitTestMetrics hit = lines.hitTestPoint(m.left, y, &trailing, &inside);
    // The mirror of the test in editCursorUp: the line hit must reach at least half a line below
    // the caret's own, or the caret stays.
    if (!(m.top + m.height * 1.5f <= hit.top + hit.height)) return;
    auto p = static_cast<std::int32_t>(hit.textPosition);
    if (trailing) ++p;
    setCursor(p);
}

// Runs after the caret has moved. With Shift the anchor is the fixed end: from 5, Shift+Left
// selects 4 to 5. Without it the selection collapses and the anchor follows the caret.
void EditControl::selectionRule() {
    if (shiftHeld()) {
        anchor = std::clamp(anchor, 0, textLength);
        selectionStart = std::min(anchor, caret);
        selectionEnd = std::max(anchor, caret);
    } else {
        anchor = caret;
        selectionStart = selectionEnd = 0;
    }
}

// Shows the caret at once and starts a fresh blink period, so it does not vanish right after a key
// or click. It only sets the flag; the caller paints.
void EditControl::restartCaret() {
    caretVisible = true;
    caretTimer.set(static_cast<std::uint32_t>(caretBlinkTime()), [this] {
        caretVisible = !caretVisible;
        drawCursor(caretVisible);
    });
}

void EditControl::hidePointer() {
    if (WindowMouseService* dispatcher = WindowMouseService::instance())
        dispatcher->setCursor(&Window::CursorResource::none);
}

// The wheel and the right button are accepted only while the field is active; procFocusLost takes
// both back under the same conditions.
void EditControl::takeFocus() {
    if (scrollBar) acceptWheel = true;
    if (contextMenuEnabled) acceptRightButton = true;
    if (WindowMouseService* dispatcher = WindowMouseService::instance()) dispatcher->setKeyboardFocus(this);
}

// Turns a point relative to the visible, clipped rectangle into one relative to the full field. If
// 10 pixels are clipped at the left, x = 5 becomes 15.
void EditControl::toFieldPoint(int& x, int& y) const {
    x += controlRect.left - fullRect.left;
    y += controlRect.top - fullRect.top;
}

void EditControl::procMouseMove(int, int) {
    if (hasFocus())
        if (WindowMouseService* dispatcher = WindowMouseService::instance())
            dispatcher->setCursor(&Window::CursorResource::iBeam);
}

void EditControl::procLeftDown(int x, int y) {
    toFieldPoint(x, y);
    restartCaret();
    takeFocus();
    WindowMouseService* dispatcher = WindowMouseService::instance();
    if (dispatcher) dispatcher->beginCapture(0, 0, &Window::CursorResource::iBeam);
    // The text begins 4 pixels inside the field and is shifted by the scroll offset; the hit test
    // wants the point in text coordinates. No updateScroll follows, so a click does not shift the
    // text.
    setCursor(getTextPosition(static_cast<float>(x - 4 + scrollX), static_cast<float>(y - 4 + scrollY)));
    if (dispatcher && dispatcher->isDoubleClick()) {
        selectWord(caret);
    } else if (shiftHeld()) {
        anchor = std::clamp(anchor, 0, textLength);
        selectionStart = std::min(anchor, caret);
        selectionEnd = std::max(anchor, caret);
    } else {
        anchor = caret;
        selectionStart = selectionEnd = 0;
    }
    updateImePosition();
    procPaint();
}

void EditControl::procMouseDrag(int x, int y) {
    toFieldPoint(x, y);
    // The placed size (w and h are the relative values).
    const std::int32_t w = fullRect.width, h = fullRect.height;
    std::int32_t maxX, maxY, mx, my;
    scrollMaxima(&maxX, &maxY, &mx, &my);
    std::int32_t wantX = scrollX, wantY = scrollY;
    // Past the edge the text scrolls by a quarter of the distance for each drag event, so a
    // farther pointer scrolls faster: x = -20 moves it 5 pixels.
    if (x <= -4) wantX = scrollX + x / 4;
    if (x >= w + 4) wantX = scrollX + (x - w) / 4;
    if (y <= -4) wantY = scrollY + y / 4;
    if (y >= h + 4) wantY = scrollY + (y - h) / 4;
    wantX = std::clamp(wantX, 0, maxX);
    wantY = std::clamp(wantY, 0, maxY);
    // A centred axis that fits the view keeps its centring offset, which the clamp to 0 just above
    // would have removed.
    if (centreHorizontally && viewWidth() > mx / 2 + contentWidth) wantX = (contentWidth - viewWidth()) / 2;
    if (centreVertically && viewHeight() > my / 2 + contentHeight) wantY = (contentHeight - viewHeight()) / 2;
    if (wantX != scrollX || wantY != scrollY) {
        scrollX = wantX;
        scrollY = wantY;
        if (scrollCallback) scrollCallback(*this);
    }
    // Uses the new offset, and holds the point to the field so that the caret stays in or near the
    // visible part while the text scrolls.
    setCursor(getTextPosition(static_cast<float>(std::clamp(x, 0, w) + scrollX - 4),
                              static_cast<float>(std::clamp(y, 0, h) + scrollY - 4)));
    anchor = std::clamp(anchor, 0, textLength);
    selectionStart = std::min(anchor, caret);
    selectionEnd = std::max(anchor, caret);
    procPaint();
}

void EditControl::procRightDown(int, int) {
    WindowMouseService* dispatcher = WindowMouseService::instance();
    if (dispatcher && dispatcher->pressed() == this) {
        captured = true;
        dispatcher->holdPress();
    }
    Window::PopupMenu menu;
    fillEditMenu(menu);
    menu.show();
}

// The items send the same control codes to procChar as the keyboard does, so both share one path:
// 24 cuts, 3 copies, 22 pastes, 127 deletes and 1 selects all.
void EditControl::fillEditMenu(Window::BaseMenu& menu) {
    if (hasSelection()) {
        menu.insertItem(L"切り取り", [this] { procChar(24); });
        menu.insertItem(L"コピー", [this] { procChar(3); });
    }
    menu.insertItem(L"貼り付け", [this] { procChar(22); });
    if (hasSelection())
        menu.insertItem(L"削除", [this] { procChar(127); });
    else
        menu.insertItem(L"すべてを選択", [this] { procChar(1); });
}

void EditControl::procMouseWheel(int x, int y, std::int32_t delta) {
    if (!scrollBar) return;
    // The point is moved from this field's coordinates to the scroll bar's, by way of the parent's
    // coordinates both rectangles use.
    scrollBar->procMouseWheel(x + controlRect.left - scrollBar->controlRect.left,
                              y + controlRect.top - scrollBar->controlRect.top, delta);
}

void EditControl::procMouseHover() {
    if (hoverCallback) hoverCallback();
}

bool EditControl::procKeyDown(std::uint32_t key) {
    // The filter comes before all other handling; a key it takes never reaches the caret code.
    if (keyFilter && keyFilter(static_cast<int>(key))) {
        Window::discardCharMessages();
        return true;
    }
    // Only the navigation and editing keys lie in this range. Others return false here, and their
    // text arrives through procChar.
    if (key < VK::Prior || key > VK::Delete) return false;
    const bool ctrl = controlHeld();
    switch (key) {
        case VK::Prior:
        case VK::Next: {
            // A page is the number of whole lines in the view, at least one; the lower bound on
            // the line height prevents a division by zero.
            const auto n =
                std::max(1, static_cast<std::int32_t>(static_cast<float>(viewHeight()) / std::max(lineHeight(), 1.0f)));
            if (key == VK::Prior)
                editCursorUp(n);
            else
                editCursorDown(n);
            break;
        }
        case VK::End:
            setCursor(ctrl ? textLength : lineEnd(caret));
            break;
        case VK::Home:
            setCursor(ctrl ? 0 : lineStart(caret));
            break;
        case VK::Left:
            setCursor(caret - 1);
            break;
        case VK::Up:
            editCursorUp(1);
            break;
        case VK::Right:
            setCursor(caret + 1);
            break;
        case VK::Down:
            editCursorDown(1);
            break;
        // Insert and Delete return from within the switch, since procChar does its own updating;
        // the shared tail below is for caret movement.
        case VK::Insert:
            if (ctrl) return procChar(3);
            if (shiftHeld()) return procChar(22);
            return false;
        case VK::Delete:
            // Shift+Delete cuts the selection, or without one deletes backwards. With Ctrl, code
            // 127 deletes to the end of the line, as procChar looks at the key itself.
            if (shiftHeld() && !ctrl) return procChar(hasSelection() ? 24 : 8);
            return procChar(127);
        default:
            return false;
    }
    selectionRule();
    restartCaret();
    updateScroll();
    updateImePosition();
    procPaint();
    hidePointer();
    return true;
}

// The common end of every edit. The scroll offset is settled before the input method is placed and
// the field painted, because both use it.
void EditControl::afterEdit() {
    anchor = caret;
    caretVisible = true;
    selectionStart = selectionEnd = 0;
    restartCaret();
    updateScroll();
    updateImePosition();
    procPaint();
    hidePointer();
    // Last, so the callback sees the finished state. It can also run with the text unchanged, for
    // instance after a refused character.
    if (changeCallback) changeCallback(*this);
}

bool EditControl::procChar(std::uint16_t unit) {
    wchar_t c = 0;
    if (!joinUnit(unit, c)) return true;
    // Copying happens here for both codes. A copy then falls through controlCharacter without
    // effect and keeps the selection; a cut is completed there.
    if (hasSelection() && (c == 3 || c == 24)) {
        const bool copied = System::Clipboard::setText(text.substr(
            static_cast<std::size_t>(selectionStart), static_cast<std::size_t>(selectionEnd - selectionStart)));
        // A cut whose text could not be placed on the clipboard (its failure is shown) keeps the text in
        // the field, or it would be in neither.
        if (c == 24 && !copied) return true;
    }
    // Without a group, Tab is treated as an ordinary character and inserted if the filter accepts
    // it.
    if (c == 9 && group) return focusNextInGroup();
    if (c < 32 && c != 9 && c != 13) {
        controlCharacter(c);
        return true;
    }
    if (c == 127) {
        if (hasSelection())
            deleteRange(selectionStart, selectionEnd);
        else if (controlHeld())
            deleteRange(caret, lineEnd(caret));
        else
            deleteRange(caret, caret + 1);
        afterEdit();
        return true;
    }
    if (c == 13) c = L'\n';
    if (hasSelection()) deleteRange(selectionStart, selectionEnd);
    if (filterAccepts(c)) {
        text.insert(static_cast<std::size_t>(caret), 1, c);
        ++caret;
        updateTextLayout();
    }
    afterEdit();
    return true;
}

// Returns false while there is no complete character yet. The units D83D and DE00 join as 10000 +
// (3D << 10) + 200 = 1F600, in hexadecimal, which needs a wchar_t of 32 bits; the caret then
// counts it as one position.
bool EditControl::joinUnit(std::uint16_t unit, wchar_t& c) {
    // A character outside the basic plane comes as two units: keep the first until its partner.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        pendingHigh_ = unit;
        return false;
    }
    c = static_cast<wchar_t>(unit);
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (!pendingHigh_) return false;  // a lone second half: nothing to insert
        c = static_cast<wchar_t>(0x10000 + ((pendingHigh_ - 0xD800) << 10) + (unit - 0xDC00));
    }
    // Also forgets a first half whose partner never came, so it cannot join a later unit.
    pendingHigh_ = 0;
    return true;
}

// Moves to the next member that can take the focus, or to the previous one with Shift, wrapping
// round at the ends. Returns false if there is none, and the Tab is then reported as not handled.
bool EditControl::focusNextInGroup() {
    Group& members = *group;
    const auto count = static_cast<std::int32_t>(members.size());
    const auto self = std::find(members.begin(), members.end(), this);
    if (count < 2 || self == members.end()) return false;
    const std::int32_t direction = shiftHeld() ? -1 : 1;
    std::int32_t index = static_cast<std::int32_t>(self - members.begin());
    for (std::int32_t tries = 0; tries < count - 1; ++tries) {
        // Adding count keeps the remainder from going negative: from index 0 of 3, a step back
        // gives (0 - 1 + 3) % 3 = 2.
        index = (index + direction + count) % count;
        EditFocusGroup* next = members[static_cast<std::size_t>(index)];
        if (next->canFocus()) {
            // This field drops its selection and stops its blink timer before the next one becomes
            // active.
            setActive(false);
            next->setActive(true);
            return true;
        }
    }
    return false;
}

void EditControl::controlCharacter(wchar_t c) {
    switch (c) {
        case 22: {  // Ctrl+V
            std::wstring pasted;
            if (System::Clipboard::getText(pasted)) {
                if (hasSelection()) deleteRange(selectionStart, selectionEnd);
                insertText(pasted);
            }
            afterEdit();
            break;
        }
        case 24:  // Ctrl+X: the selection was copied already
            if (hasSelection()) deleteRange(selectionStart, selectionEnd);
            afterEdit();
            break;
        case 8:  // Backspace
            if (hasSelection())
                deleteRange(selectionStart, selectionEnd);
            else
                deleteRange(caret - 1, caret);
            afterEdit();
            break;
        // Does not end in afterEdit, which would clear the selection just made; nor has the text
        // changed, so changeCallback is not run.
        case 1:  // Ctrl+A
            selectionStart = 0;
            selectionEnd = textLength;
            updateScroll();
            procPaint();
            hidePointer();
            break;
        default:
            break;
    }
}

void EditControl::procImeResult(const std::wstring& composed) {
    // Cleared before the repaint in afterEdit, or the preview would be drawn over the text it has
    // just become.
    compositionText.clear();
    if (hasSelection()) deleteRange(selectionStart, selectionEnd);
    insertText(composed);
    afterEdit();
}

// Leaves the text alone and resets what belongs to an active field: composition, selection, wheel
// and right button, blinking.
void EditControl::procFocusLost() {
    compositionText.clear();
    if (scrollBar) acceptWheel = false;
    if (contextMenuEnabled) acceptRightButton = false;
    anchor = caret;
    selectionStart = selectionEnd = 0;
    caretTimer.clear();
    procPaint();
}

bool EditControl::procFocusIme(Window::ImeAttachment* attachment) {
    // The attachment is made once and its flag remembers it; later calls only update the position
    // and the font.
    if (attachment && !attachment->attached) {
        attachment->attached = true;
        attachment->window = window();
        Ui::associateIme(window(), true);
    }
    placeIme();
    std::wstring face = textFormat->familyName();
    // Cut before the comparison, so the name compared is the same as the name sent.
    if (face.size() > 31) face.resize(31);
    // A character height; an empty family is the default one. Sent only when it differs from what the
    // window's input method was told last, by whichever field: fields of one window may differ in font.
    const auto height = static_cast<std::int32_t>(std::ceil(textFormat->fontSize()));
    std::wstring sentFace;
    int sentHeight = 0;
    if (!Ui::imeFont(window(), sentFace, sentHeight) || sentFace != face || sentHeight != height)
        Ui::setImeFont(window(), face, height);
    return true;
}

// Tells the input method where the caret is on the window. With the field at 100, the caret at
// 36.4 in the text and scrollX 10, imeX is 100 + 4 + 36 - 10 = 130.
void EditControl::placeIme() {
    const Platform::Text::HitTestMetrics m = caretMetrics();
    // From the full rectangle, where the caret is drawn, also when the field's top or left is clipped.
    imeX = fullRect.left + 4 + static_cast<std::int32_t>(std::lround(m.left)) - scrollX;
    imeY = fullRect.top + 5 + static_cast<std::int32_t>(std::lround(m.top)) - scrollY;
    imeArea = controlRect;
    Ui::setImeCaretRect(window(), {imeX, imeY, 1, static_cast<int>(std::lround(m.height))});
}

void EditControl::updateImePosition() {
    const WindowMouseService* dispatcher = WindowMouseService::instance();
    // A field without the focus must not move the input method's position away from the one being
    // typed in.
    if (!dispatcher || dispatcher->focus() != this || !dispatcher->imeAttachment().attached) return;
    placeIme();
}

void EditControl::procImeComposition(const std::wstring& composing) {
    compositionText = composing;
    procPaint();
}

// Switching off resets only the field's own state; the dispatcher's keyboard focus is given up by
// releaseFocus or taken by another field.
void EditControl::setActive(bool on) {
    if (!on) {
        procFocusLost();
        return;
    }
    restartCaret();
    takeFocus();
    procPaint();
}

bool EditControl::canFocus() { return visible && enabled; }

// Expects the origin at the text's top left, as procPaint sets it. Drawn before the lines, so the
// characters lie on top of the highlight.
void EditControl::drawSelectRange() {
    if (!hasSelection() || hitTestCapacity == 0) return;
    for (const Platform::Text::HitTestMetrics& r : lines.hitTestTextRange(
             static_cast<std::uint32_t>(selectionStart), static_cast<std::uint32_t>(selectionEnd - selectionStart),
             visibleTop(), visibleBottom()))
        fillRectangle(r.left, r.top, r.left + r.width, r.top + r.height, brushOf(brushSet->TextSelect));
}

void EditControl::drawVisibleLines(float x, float y) {
    const Platform::Draw2d::SolidColorBrush& brush = brushOf(brushSet->Text);
    lines.forEachLine(visibleTop(), visibleBottom(), [&](const Platform::Text::TextLayout& line, float top) {
        drawTextLayout(line, x, y + top, brush);
    });
}

void EditControl::procPaint() {
    // The placed size (w and h are the relative values).
    const std::int32_t w = fullRect.width, h = fullRect.height;
    if (!visible || !brushSet || !target || controlRect.width < 1 || controlRect.height < 1) return;
    DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                    controlRect.top + controlRect.height, true);
    origin = {fullRect.left, fullRect.top};
    fillRectangle(0, 0, static_cast<float>(w), static_cast<float>(h), brushOf(background()));
    drawRectangle(0, 0, w, h, brushOf(hasFocus() ? brushSet->BorderFocus : brushSet->Border), 2, nullptr);
    {
        const Window::ControlRect& c = controlRect;
        // The text area is inset by 4 pixels on each side and cut to the visible part, so scrolled
        // text cannot run over the frame.
        DrawScope inner(*this, std::max(fullRect.left + 4, c.left), std::max(fullRect.top + 4, c.top),
                        std::min(fullRect.left + w - 4, c.left + c.width),
                        std::min(fullRect.top + h - 4, c.top + c.height), true);
        // Moves the origin to the text's top left, so that the drawing below works in text
        // coordinates, whatever the scroll offset.
        origin = {fullRect.left + 4 - scrollX, fullRect.top + 4 - scrollY};
        drawSelectRange();
        drawVisibleLines(0, 0);
        drawComposition();
    }
    origin = {fullRect.left, fullRect.top};
    drawCursor(caretVisible);
}

void EditControl::drawComposition() {
    if (compositionText.empty() || !hasFocus()) return;
    // Over the text at the caret, on the field's background, underlined as being typed.
    const Platform::Text::HitTestMetrics m = caretMetrics();
    const auto layout = makeTextLayout(textFormat, compositionText);
    const TextSize size = textSize(*layout);
    // The left edge is truncated as in drawCursor, so the composition begins in the caret's own
    // pixel column.
    const float left = std::trunc(m.left), top = std::round(m.top), bottom = std::round(m.top + m.height);
    const float right = left + static_cast<float>(size.width);
    fillRectangle(left, top, right, bottom, brushOf(background()));
    drawTextLayout(*layout, left, top, brushOf(brushSet->Text));
    fillRectangle(left, bottom - 1, right, bottom, brushOf(brushSet->Text));
}

// Called by procPaint and by each tick of the blink timer, so it opens its own scope and sets the
// origin itself.
void EditControl::drawCursor(bool show) {
    if (!hasFocus() || !brushSet || !target || !visible) return;
    const Platform::Text::HitTestMetrics m = caretMetrics();
    const std::int32_t x = 4 + static_cast<std::int32_t>(m.left) - scrollX;
    const std::int32_t y = 4 + static_cast<std::int32_t>(std::lround(m.top)) - scrollY;
    const auto height = static_cast<std::int32_t>(std::lround(m.height));
    if (height < 1) return;
    const Window::ControlRect& c = controlRect;
    const std::int32_t left = std::max(fullRect.left + x, c.left), top = std::max(fullRect.top + y, c.top);
    const std::int32_t right = std::min(fullRect.left + x + 1, c.left + c.width);
    const std::int32_t bottom = std::min(fullRect.top + y + height, c.top + c.height);
    // Nothing is left to draw when the caret is scrolled or clipped out of the visible rectangle.
    if (right <= left || bottom <= top) return;
    DrawScope scope(*this, left, top, right, bottom, true);
    origin = {fullRect.left, fullRect.top};
    if (show) {
        fillRectangle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 1),
                      static_cast<float>(y + height), brushOf(brushSet->Text));
    } else {
        // The scope is clipped to the caret's one-pixel column, so redrawing the lines here
        // restores only that strip and not the whole field.
        fillRectangle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 1),
                      static_cast<float>(y + height), brushOf(background()));
        // What lay under the caret: the text, and over it the composition being typed there.
        origin = {fullRect.left + 4 - scrollX, fullRect.top + 4 - scrollY};
        drawVisibleLines(0, 0);
        drawComposition();
    }
}

}  // namespace Control
