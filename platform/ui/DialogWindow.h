#pragma once
// Modal dialogs built in code and their native child controls: static texts, edit fields, combo boxes, push
// buttons, check boxes, etched separators, icons, owner-drawn squares and report list views.
//
// A dialog and its controls are named by handles of their own (never reused, never a WindowHandle). The
// dialog procedure gets the commands of its controls (a click, a text change, a lost focus) and of the
// keyboard (Enter gives the command kIdOk, Escape and the close box kIdCancel), the list views'
// notifications and the owner-drawn paints; runDialog returns what endDialog was given. A control filter sees
// the control's input before the control does and may consume it.
//
// Unattended (tests, CI) a dialog never waits for a user: the oldest scripted answer (Testing below) runs
// once the dialog is shown and may type, press keys and click; a dialog the script did not end, or one
// without a script, is cancelled (result 0). On a display a queued scripted answer drives the dialog the
// same way. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace Platform::Ui {

using ControlHandle = std::uintptr_t;  // 0: none

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;

enum class ControlKind : std::uint8_t { Label, Edit, ComboBox, Button, CheckBox, Separator, Icon, Swatch, ListView };

enum ControlStyle : std::uint32_t {
    StyleTabStop = 1u << 0,
    StyleBorder = 1u << 1,
    StyleNumberOnly = 1u << 2,  // edit: digits only
    StyleReadOnly = 1u << 3,
    StyleMultiline = 1u << 4,
    StyleEditable = 1u << 5,     // combo box: a text field with a drop-down list
    StyleCentreV = 1u << 6,      // label: text centred vertically
    StyleNoHeader = 1u << 7,     // list view: no column headers
    StyleCheckBoxes = 1u << 8,   // list view: a tick box on every row
    StyleRightAlign = 1u << 9,   // label: text at the right edge, cut with an ellipsis when too long
    StyleNoDefault = 1u << 10,   // push button: never the default button; Enter on it does nothing
    StyleAllKeys = 1u << 11,     // edit: its filter sees every key (Tab, Enter, Alt combinations); no
                                 // shortcut or mnemonic takes one first
    StyleAutoHScroll = 1u << 12  // multi-line edit: a long line runs on to the right instead of wrapping
                                 // (a one-line edit always scrolls sideways)
};

// The notification codes of Message Command (high 16 bits of wParam; the low 16 bits are the control id).
enum ControlNotification : std::uint32_t {
    NotifyClicked = 0,
    NotifySetFocus = 0x100,
    NotifyKillFocus = 0x200,
    NotifyTextChanged = 0x400,
    NotifySelectionChanged = 0x800,  // a combo box's chosen entry changed
};

enum class DialogMessage : std::uint8_t {
    Command,   // wParam id | notification << 16, lParam the control (0 for Enter, Escape, close)
    Notify,    // lParam a ListViewNotify* valid during the call
    DrawItem,  // an owner-drawn square must be painted: lParam a DrawItem* valid during the call
    Destroy,   // the dialog is going; its controls still exist
    Size,      // an extension panel's size changed (FileDialog.h)
};

enum class ListViewEvent : std::uint8_t { GetText, ColumnClick, BeginScroll, ItemChanged };

struct ListViewNotify {
    ControlHandle from = 0;
    ListViewEvent event = ListViewEvent::GetText;
    int row = -1;
    int column = -1;
    std::uintptr_t param = 0;  // the row's parameter (GetText, ItemChanged)
    std::wstring text;         // GetText: the procedure writes the cell's text here
};

struct DrawItem {
    ControlHandle control = 0;
    int id = 0;
    Rect rect;               // the square's client rectangle
    std::uint32_t fill = 0;  // out: 0xAARRGGBB; alpha 0 paints nothing
    bool diagonal = false;   // out: a 1-pixel black line from the top-left to the bottom-right corner
};

// Return true when handled; false lets the dialog's default handling run (none for a command).
using DialogProc =
    std::function<bool(ControlHandle dialog, DialogMessage message, std::uintptr_t wParam, std::intptr_t lParam)>;

// What a control filter sees. Points are in the control's client coordinates.
struct ControlEvent {
    enum class Kind : std::uint8_t {
        KeyDown,  // key: the virtual key (also Tab, Enter and Escape: consuming them keeps them from the dialog)
        KeyUp,
        Char,  // ch: one UTF-16 unit of a typed text (Enter is '\r')
        FocusIn,
        FocusOut,
        LButtonDown,
        LButtonUp,
        RButtonDown,
        RButtonUp,
        MouseMove,
        Wheel,           // delta: 120 per notch, up positive
        ContextMenu,     // the context-menu request (right click or the menu key)
        CaptureChanged,  // the control lost the mouse capture
        ChildCommand,    // a child control (of a list view or of the dialog) notified: key the notification, child it
        Destroy,         // the dialog is going; the control still exists
    };
    Kind kind = Kind::KeyDown;
    std::uint32_t key = 0;
    wchar_t ch = 0;
    int x = 0;
    int y = 0;
    int delta = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    ControlHandle child = 0;
};
// True consumes the event.
using ControlFilter = std::function<bool(ControlHandle control, const ControlEvent& event)>;

// The dialog: hidden until runDialog. The font is the controls' font (a family and a pixel size; an empty
// family is the desktop's); owner 0: over no window. 0 off the main thread or without a window system
// (errno set).
ControlHandle createDialog(const std::wstring& title, WindowHandle owner, DialogProc proc);
// Shows the dialog modally and returns the value endDialog gave (0 when closed otherwise), then destroys it.
// An exception thrown by the procedure or a filter ends the dialog and is rethrown here.
int runDialog(ControlHandle dialog);
// Destroys a dialog that runDialog never showed (its layout failed): the procedure and the control filters
// hear Destroy as at the end of runDialog, and the dialog and its controls are gone.
void discardDialog(ControlHandle dialog);
void endDialog(ControlHandle dialog, int result);
void setDialogFont(const std::wstring& family, int pixelSize, bool bold);
// The width and height of the text in the controls' font (bold: its bold variant).
void measureText(const std::wstring& text, bool bold, int& width, int& height);
// Places the dialog with the top-left corner of its frame at x, y (screen coordinates) and sizes its client
// area to width by height.
void setDialogGeometry(ControlHandle dialog, int x, int y, int width, int height);
// The outer size of the dialog for a client area of width by height: with the frame that the window system
// draws around it. Where the frame is not known before the dialog is shown, the frame of the last dialog
// shown stands in (before the first, that of a dialog made only to ask for it).
void dialogOuterSize(ControlHandle dialog, int width, int height, int& outerWidth, int& outerHeight);
// The same of a dialog, or of the window system's dialog around a file dialog's panel; empty for other handles.
Rect dialogGeometry(ControlHandle dialog);
std::wstring dialogTitle(ControlHandle dialog);

// Controls are children of a dialog or of a list view (cell editors: their rectangle is then in the list's
// client area). The first control created with StyleTabStop takes the focus when the dialog opens; Tab
// walks the tab stops in the order of creation. 0 for an unknown parent (errno EBADF) or kind (EINVAL).
ControlHandle createControl(ControlHandle parent, ControlKind kind, std::uint32_t style, const std::wstring& text,
                            int id, const Rect& rect, bool bold = false);
ControlHandle parentOf(ControlHandle control);
ControlKind kindOf(ControlHandle control);
int controlId(ControlHandle control);
bool isControl(ControlHandle control);
void setControlFilter(ControlHandle control, ControlFilter filter);
void moveControl(ControlHandle control, const Rect& rect);
Rect controlRect(ControlHandle control);  // in its parent's client area
Rect controlScreenRect(ControlHandle control);
void showControl(ControlHandle control, bool show);
bool isControlVisible(ControlHandle control);
void enableControl(ControlHandle control, bool enable);
bool isControlEnabled(ControlHandle control);
// The keyboard focus; setFocus(0) takes it from every control of the active dialog.
void setControlFocus(ControlHandle control);
ControlHandle focusedControl();
void setControlText(ControlHandle control, const std::wstring& text);
std::wstring controlText(ControlHandle control);
// Gives the control the font that another control shows (such as a button of the window system's own dialog).
void copyControlFont(ControlHandle source, ControlHandle target);
// The width of the text in the font the control shows.
int controlTextWidth(ControlHandle control, const std::wstring& text);
// The grey hint that an empty edit shows (also while focused).
void setCueBanner(ControlHandle control, const std::wstring& text);
std::wstring cueBanner(ControlHandle control);
void selectAll(ControlHandle control, bool select);
// Whether the input method may compose in the edit.
void setImeEnabled(ControlHandle control, bool enabled);
bool isImeEnabled(ControlHandle control);
void scrollLines(ControlHandle control, int lines);
int firstVisibleLine(ControlHandle control);
void setChecked(ControlHandle control, bool checked);
bool isChecked(ControlHandle control);
// Combo boxes: the list, the selection (-1 none).
void comboClear(ControlHandle control);
void comboAdd(ControlHandle control, const std::wstring& text);
std::vector<std::wstring> comboItems(ControlHandle control);
void comboSetSelection(ControlHandle control, int index);
int comboSelection(ControlHandle control);
// Icons: a square picture of the given RGBA pixels (row by row, 0xAARRGGBB).
void setIconImage(ControlHandle control, const std::vector<std::uint32_t>& pixels, int size);
// The desktop style's warning icon as size x size pixels (0xAARRGGBB row by row); empty when it has none.
std::vector<std::uint32_t> warningIconPixels(int size);
// Asks an owner-drawn square to be painted again (DrawItem).
void redrawControl(ControlHandle control);

// Drag: the system's scroll cursor for north and south (number 32652 of loadCursor), shown while a row is
// dragged to another position.
enum class ControlCursor : std::uint8_t { Arrow, Hand, Drag };
void setControlCursor(ControlHandle control, ControlCursor cursor);
ControlCursor controlCursor(ControlHandle control);
// The mouse capture of a control; releasing sends CaptureChanged to its filter.
void setControlCapture(ControlHandle control);
void releaseControlCapture(ControlHandle control);
bool hasControlCapture(ControlHandle control);
// Takes the mouse from whichever control holds it (a menu opening takes the mouse from everything).
void releaseAnyControlCapture();

// Report list views. Every row holds a parameter; the texts come on demand through the procedure
// (ListViewEvent GetText), so a row shows a new parameter's texts at once.
// A column of width kListFillWidth is as wide as the view; as the last column it takes the width that the
// columns before it leave (all of it where they leave none) and keeps to it as the scroll bars come and go.
constexpr int kListFillWidth = -1;
void listInsertColumn(ControlHandle list, const std::wstring& text, int width);
int listColumnCount(ControlHandle list);
std::wstring listColumnText(ControlHandle list, int column);
void listInsertRow(ControlHandle list, int index, std::uintptr_t param);
int listRowCount(ControlHandle list);
// Replaces every row at once (one update of the view, no notifications): the parameters in order, each
// row ticked when its entry of ticks says so (ticks may be shorter).
void listResetRows(ControlHandle list, const std::vector<std::uintptr_t>& params, const std::vector<bool>& ticks);
std::uintptr_t listRowParam(ControlHandle list, int row);
void listSetRowParam(ControlHandle list, int row, std::uintptr_t param);
int listFindParam(ControlHandle list, std::uintptr_t param);  // -1: not found
void listSetTick(ControlHandle list, int row, bool ticked);
bool listTick(ControlHandle list, int row);
void listSetSelected(ControlHandle list, int row, bool selected);
bool listSelected(ControlHandle list, int row);
void listSetHighlighted(ControlHandle list, int row, bool highlighted);
bool listHighlighted(ControlHandle list, int row);
// Which cell holds the client point (row and column -1 when none), and whether the point is on its tick box.
void listHitTest(ControlHandle list, int x, int y, int& row, int& column, bool& onTick);
Rect listCellRect(ControlHandle list, int row, int column);  // the text part of the cell, client coordinates
Rect listRowRect(ControlHandle list, int row);
Rect listClientRect(ControlHandle list);
int listTopRow(ControlHandle list);
void listScroll(ControlHandle list, int dy);
void listRedraw(ControlHandle list, int row);
// Orders the rows by the comparison of their parameters (negative: a first), stably.
void listSort(ControlHandle list, const std::function<int(std::uintptr_t a, std::uintptr_t b)>& compare);

// The user's locale collation for sorting texts: case, width, kana kind and symbols ignored, numbers inside
// texts by value, marks only between texts that are equal otherwise. Negative, 0 or positive.
int compareForSort(const std::wstring& a, const std::wstring& b);

}  // namespace Platform::Ui

namespace Platform::Ui::Testing {

// Runs on the next unattended dialog once it is shown.
void scriptDialogAnswer(std::function<void(ControlHandle dialog)> answer);
// The titles of the dialogs shown since the last call, oldest first.
std::vector<std::wstring> takeDialogs();
// The controls of a dialog (or of a list view), in the order of creation.
std::vector<ControlHandle> childControls(ControlHandle parent);
// Input as the user gives it: a key pressed and released on the focused control (Tab, Enter, Escape as the
// dialog handles them), a text typed, a click at a client point of a control.
void pressKey(std::uint32_t virtualKey, bool shift = false, bool ctrl = false, bool alt = false);
void typeText(const std::wstring& text);
void clickControl(ControlHandle control, int x = -1, int y = -1, bool right = false);
// The close box of the dialog's title bar.
void closeDialog(ControlHandle dialog);
// The dialog's outer rectangle, frame included, as shown now (screen coordinates).
Rect dialogFrameRect(ControlHandle dialog);
// Whether the focused control claims the key before shortcuts and mnemonics see it.
bool claimsShortcutKey(std::uint32_t virtualKey, bool shift = false, bool ctrl = false, bool alt = false);
// A move to a client point of the control, which may lie outside it (a drag past an edge).
void moveMouse(ControlHandle control, int x, int y, bool leftHeld);
void releaseMouse(ControlHandle control, int x, int y);
void pressMouse(ControlHandle control, int x, int y);
// The middle button pressed at one client point of a control, moved to another while held and released there
// (a click when both points are one).
void middleButtonDrag(ControlHandle control, int x0, int y0, int x1, int y1);
// A turn of the mouse wheel over the control; horizontal: the sideways wheel (or a tilt).
void wheel(ControlHandle control, int delta, bool horizontal = false);
// Clicks a list view's column header with the mouse, at the middle of the column's section.
void clickHeader(ControlHandle list, int column);
// The font a control shows, as a text that is equal for equal fonts.
std::wstring controlFontName(ControlHandle control);
// Whether the pointer over the control shows the cursor of a handle that loadCursor gave.
bool controlShowsCursor(ControlHandle control, std::uintptr_t cursor);
// The dialog's client area as shown now (0xAARRGGBB row by row).
std::vector<std::uint32_t> grabDialog(ControlHandle dialog, int* width, int* height);
void resetDialogs();

}  // namespace Platform::Ui::Testing
