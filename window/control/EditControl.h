#pragma once
// Control::EditControl: the program's own text field, single- or multi-line, drawn into its window's
// target: caret and selection from the text layout's hit testing, scrolling that keeps the caret in view
// with margins, word and line selection, the Ctrl and Shift keys, the clipboard through the control
// characters of the keyboard commands, a context menu, a character filter, Tab traversal between the
// fields of a focus group and the input method's finished compositions.
//
// Text positions count characters of the wide string. Characters reach procChar as UTF-16 units: a
// surrogate pair is joined into its one character before it is inserted, so the caret never rests inside
// one. Line ends are "\n": carriage returns become line feeds whenever the layout is rebuilt.
//
// Geometry: a 2-pixel border, the text area inset by 4 on every side; text coordinates become control
// coordinates by adding 4 and subtracting the scroll offsets. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/TextLayout.h"
#include "system/Timer.h"
#include "window/WindowControl.h"
#include "window/control/ControlText.h"
#include "window/control/EditTextLines.h"

namespace Window {
class BaseMenu;
}

namespace Control {

class EditScrollBarControl;

// A member of a group of fields that Tab moves between. Destroying a member empties the whole group (the
// members of one group are made and destroyed together).
class EditFocusGroup {
public:
    using Group = std::vector<EditFocusGroup*>;
    virtual ~EditFocusGroup();
    virtual void setActive(bool on) = 0;
    virtual bool canFocus() = 0;

    // Takes the shared group (leaving the one it had) and joins its list.
    void setGroup(std::shared_ptr<Group> group);

    std::shared_ptr<Group> group;
};

class EditControl : public Window::WindowControlRenderTarget, public EditFocusGroup {
public:
    // Filters of this program's fields. In the numeric one "+-." is a range from the plus sign to the full
    // stop, so it takes the comma too, as the setting windows' expression fields do.
    static constexpr const wchar_t* kSingleLineFilter = L"[^\r\n]";
    static constexpr const wchar_t* kNoVariationSelectorFilter = L"[^\uFE00-\uFE0F]";
    static constexpr const wchar_t* kNumericFilter = L"[0-9+-.*/%^()]";
    static constexpr const wchar_t* kHexColorFilter = L"[0-9a-zA-Z]";

    // The whole container.
    explicit EditControl(Window::WindowControlParent* parent);
    EditControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height);
    // Stops the caret timer (a failure is logged, never thrown).
    ~EditControl() override;

    void procMouseMove(int x, int y) override;
    void procMouseDrag(int x, int y) override;
    void procLeftDown(int x, int y) override;
    void procRightDown(int x, int y) override;
    void procMouseWheel(int x, int y, std::int32_t delta) override;
    bool procKeyDown(std::uint32_t virtualKey) override;
    bool procChar(std::uint16_t unit) override;
    void procImeResult(const std::wstring& text) override;
    void procImeComposition(const std::wstring& text) override;
    void procFocusLost() override;
    bool procFocusIme(Window::ImeAttachment* attachment) override;
    void procMouseHover() override;
    void procPaint() override;

    void setActive(bool on) override;
    bool canFocus() override;

    // The context menu's items; they send the keyboard commands' characters to procChar.
    virtual void fillEditMenu(Window::BaseMenu& menu);

    // Brings the layout up to the text after a change (carriage returns become line feeds): only the lines
    // the change touched are laid out again.
    void updateTextLayout();
    // The text with "\r\n" and a lone "\r" turned into "\n", the field's one line end.
    static std::wstring normalizedLineEnds(const std::wstring& text);
    // Brings the caret into view, then the scroll callback.
    void updateScroll();
    // A value field switching to typing: the text, selected whole with the caret at its end, and the
    // keyboard focus.
    void beginTyping(const std::wstring& value);
    // Gives the keyboard focus up when this field holds it.
    void releaseFocus();
    // Erases [from, to) (limited to the text), moving a caret behind it; then the layout.
    void deleteRange(std::int32_t from, std::int32_t to);
    // Inserts at the caret what the filter keeps of the text; the caret moves past it.
    void insertText(const std::wstring& insert);
    // The composition point (client coordinates) while this field has the focus and the input method.
    void updateImePosition();

    std::int32_t getTextPosition(float x, float y) const;
    void setCursor(std::int32_t position);
    void selectWord(std::int32_t position);
    void editCursorUp(std::int32_t lines);
    void editCursorDown(std::int32_t lines);
    std::int32_t lineStart(std::int32_t position) const;
    std::int32_t lineEnd(std::int32_t position) const;
    bool hasFocus() const;
    bool hasSelection() const { return selectionStart < selectionEnd; }
    // The height of an empty line of the format (unrounded).
    float lineHeight() const;

    std::int32_t selectionStart = 0, selectionEnd = 0;
    std::int32_t scrollX = 0, scrollY = 0;
    std::shared_ptr<const Platform::Text::TextFormat> textFormat;
    std::wstring text;
    std::int32_t caret = 0;
    std::int32_t anchor = 0;
    std::int32_t textLength = 0;
    std::int32_t contentWidth = 0, contentHeight = 0;
    std::uint32_t hitTestCapacity = 0;
    bool centreHorizontally = false, centreVertically = false;
    System::Timer caretTimer;
    bool caretVisible = false;
    bool contextMenuEnabled = false;
    // The field's scroll bar (set by the bar; its wheel is passed on in the bar's coordinates while the
    // field has the focus); null without one.
    EditScrollBarControl* scrollBar = nullptr;
    EditTextLines lines;
    Brush* backgroundBrush = nullptr;  // null: the set's Background
    std::function<void(EditControl&)> changeCallback;
    std::function<void(EditControl&)> scrollCallback;
    std::function<bool(int)> keyFilter;
    std::function<void()> hoverCallback;
    const wchar_t* charFilter = nullptr;

    // Where the composition is shown: the caret's point and the field's rectangle, client coordinates.
    Window::ControlRect imeArea;
    std::int32_t imeX = 0, imeY = 0;
    // The composition being typed, drawn at the caret until it is finished or cancelled.
    std::wstring compositionText;

protected:
    void afterEdit();
    void restartCaret();
    void drawCursor(bool visible);
    void hidePointer();
    void selectionRule();
    void takeFocus();
    void drawSelectRange();
    // backgroundBrush, or the set's Background when an owner cleared it.
    Brush& background() const;
    void drawComposition();
    // The text's lines in view (text coordinates: the scroll offset and the view's height).
    void drawVisibleLines(float x, float y);
    float visibleTop() const { return static_cast<float>(scrollY); }
    float visibleBottom() const { return static_cast<float>(scrollY + viewHeight()); }
    void placeIme();
    // Input points count from the clipped rectangle's corner; the text is placed from the full one's.
    void toFieldPoint(int& x, int& y) const;
    Platform::Text::HitTestMetrics caretMetrics() const;
    void scrollMaxima(std::int32_t* maxX, std::int32_t* maxY, std::int32_t* mx, std::int32_t* my) const;
    std::int32_t viewWidth() const { return std::max(fullRect.width - 8, 0); }
    std::int32_t viewHeight() const { return std::max(fullRect.height - 8, 0); }

private:
    void init();
    bool filterAccepts(wchar_t c) const;
    struct CompiledFilter;
    // charFilter compiled; compiled again only when charFilter names another text.
    const CompiledFilter& compiledFilter() const;
    mutable std::shared_ptr<CompiledFilter> compiledFilter_;
    // The character of a UTF-16 unit; false while the first half of a pair waits for its partner, or for a
    // lone second half.
    bool joinUnit(std::uint16_t unit, wchar_t& c);
    // Tab in a focus group: the next member that can take the focus (the previous one with Shift) takes it.
    bool focusNextInGroup();
    // The control characters below space other than Tab and Enter: paste, cut, backspace, select all.
    void controlCharacter(wchar_t c);
    std::uint16_t pendingHigh_ = 0;
};

}  // namespace Control
