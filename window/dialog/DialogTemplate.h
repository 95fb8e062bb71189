#pragma once
// Dialog::DialogTemplate: the program's modal dialogs, built in code from rows of items and laid out from the
// measured text of the control font. A concrete dialog fills its items (DialogItems.h, DialogItemListView.h),
// optionally a message and button records, calls create and, when that returns true, reads the values back
// out of its items. Enter, Escape, the OK button and the items' own buttons reach the procedure as commands;
// a hook sees what the procedure does not consume.
//
// Dialog::DialogItem is the base of the row items; Window::Subclass hands a control's input to a procedure
// first. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/DialogWindow.h"

namespace Window {

// A procedure that sees a control's input before the control; true consumes it. The installation goes with
// the object (and with the control). Several may watch one control: the newest is asked first, and what it
// lets pass goes on to the one installed before it, then to the control. A procedure's error is shown (as
// Dialog::runUserCommand shows it) and that input goes no further; the dialog stays open.
class Subclass {
public:
    using Procedure =
        std::function<bool(Subclass& self, Platform::Ui::ControlHandle control, const Platform::Ui::ControlEvent& e)>;

    Subclass() = default;
    ~Subclass() { removeProc(); }
    Subclass(const Subclass&) = delete;
    Subclass& operator=(const Subclass&) = delete;

    void registerProc(Platform::Ui::ControlHandle control, Procedure procedure);
    void removeProc();
    Platform::Ui::ControlHandle window() const { return window_; }

private:
    // The control's filter: its input offered to the procedures installed on it.
    static bool offer(Platform::Ui::ControlHandle control, const Platform::Ui::ControlEvent& e);

    Procedure procedure_;
    Platform::Ui::ControlHandle window_ = 0;
};

}  // namespace Window

namespace Dialog {

using ControlHandle = Platform::Ui::ControlHandle;

// The text height measured by the most recent layout (the list view's search row sizes itself from it).
extern std::int32_t dialogTextHeight;

// The Dialog table's translation of a dialog text (unchanged while no language is loaded).
std::wstring translate(const wchar_t* text);
std::wstring translate(const std::wstring& text);

class DialogItem {
public:
    using MessageFilter = std::function<bool(ControlHandle control, const Platform::Ui::ControlEvent& event)>;

    explicit DialogItem(const wchar_t* label = nullptr, std::int32_t height = 0) : label(label), height(height) {}
    virtual ~DialogItem();
    DialogItem(const DialogItem&) = delete;
    DialogItem& operator=(const DialogItem&) = delete;

    // Makes the item's controls in its cell of the dialog (or of a list view, as a cell editor).
    virtual void create(ControlHandle parent, int x, int y, int width, int height);
    // Reads and checks the value; false (after showing why) keeps the dialog open.
    virtual bool submit();
    // Shows the value again.
    virtual void update();
    // A list view's notification; the answer is the procedure's.
    virtual bool notify(Platform::Ui::ListViewNotify& notification);
    // Sets width and height before the layout when the item needs more than one standard row.
    virtual void measure();

    // The only way items make controls: the text translated, the controls' font.
    static ControlHandle createControl(ControlHandle parent, Platform::Ui::ControlKind kind, std::uint32_t style,
                                       const wchar_t* text, int id, int x, int y, int width, int height,
                                       bool bold = false);

    const wchar_t* label = nullptr;  // null or empty: no label, the item spans the full width
    std::int32_t width = 0;
    std::int32_t height = 0;  // 0: one standard row
    ControlHandle control = 0;
    Window::Subclass subclass;
    std::uint8_t enabled = 1;
    MessageFilter messageFilter;

protected:
    // The standard steps: disabled when not enabled, the message filter installed.
    void applyStandard(ControlHandle made);
    // A refusal under the control for 3000 ms: the heading (translated) and an optional detail.
    static void showTip(ControlHandle under, const std::wstring& heading, const std::wstring& detail = {});
};

// Reads an integer out of an edit as the integer its text begins with (leading blanks skipped, whatever
// follows the digits ignored: " 42px" is 42); false (with a tip) when the text is empty, begins with no
// integer, is out of the 32-bit range or outside minimum .. maximum.
bool getEditInteger(ControlHandle edit, std::int32_t& value, std::int32_t minimum, std::int32_t maximum);
// Reads a number out of an edit as the decimal number its text begins with, like getEditInteger (blanks
// around it removed, whatever follows the number ignored: "2.5s" is 2.5, "0x1e" is 0); false (with a tip)
// when the text is empty, begins with no number, is out of the type's range, not finite or outside
// minimum .. maximum.
bool getEditNumber(ControlHandle edit, double& value, double minimum, double maximum);
// The number a text begins with, as getEditNumber reads it; false without a tip when there is none.
bool parseLeadingNumber(const std::wstring& text, double& value);
// The integer a text begins with, as getEditInteger reads it; false without a tip when there is none or it
// is out of the 32-bit range.
bool parseLeadingInteger(const std::wstring& text, std::int32_t& value);
// Reads a whole integer (blanks around it allowed); false without a tip for anything else.
bool parseWholeInteger(const std::wstring& text, std::int32_t& value);
bool parseWholeNumber(const std::wstring& text, double& value);

class DialogItemText;
class DialogItemNameText;
class DialogItemNameComboBox;
class DialogItemNumber;
class DialogItemListBox;
class DialogItemStatic;
class DialogItemMargin;
class DialogItemConfirmButton;
class DialogItemSeparator;
template <typename T>
class DialogItemListView;

class DialogTemplate {
public:
    enum Mode : std::int32_t { Automatic = 0, AlwaysOk = 1, NeverOk = 2, Confirmation = 3 };
    static constexpr int kFirstButtonId = 10000;
    static constexpr std::size_t kTitleLimit = 63;

    // A button of the button row (or, without a text, a command that an item's own button sends).
    struct Button {
        const wchar_t* text = nullptr;
        std::int32_t width = 0;  // 0: four row heights
        std::function<void()> callback;
    };

    DialogTemplate() = default;
    virtual ~DialogTemplate() = default;
    DialogTemplate(const DialogTemplate&) = delete;
    DialogTemplate& operator=(const DialogTemplate&) = delete;

    // Every message that the procedure does not consume; true means handled.
    virtual bool hookProcedure(ControlHandle dialog, Platform::Ui::DialogMessage message, std::uintptr_t wParam,
                               std::intptr_t lParam);
    // After the layout, once every control exists.
    virtual void initialize(ControlHandle dialog);

    // Shows the dialog modally over owner (0: the main window); width is the minimum client width. True when
    // it closed through the OK path with every item submitted.
    bool create(std::int32_t minimumWidth = 0, Platform::Ui::WindowHandle owner = 0);

    template <typename T, typename... Args>
    T* addItem(Args&&... args) {
        auto item = std::make_unique<T>(std::forward<Args>(args)...);
        T* typed = item.get();
        items.push_back(std::move(item));
        return typed;
    }
    DialogItemNameComboBox* addLabelComboBox(const std::wstring& text);
    DialogItemNumber* addNumber(const wchar_t* label, float value, double minimum, double maximum);
    DialogItemNumber* addNumber(const wchar_t* label, double value, double minimum, double maximum);
    DialogItemListBox* addListBox(const wchar_t* label, std::int32_t selected);
    DialogItemStatic* addStatic(const std::wstring& text);
    DialogItemStatic* addStatic(const wchar_t* label, const std::wstring& text);
    DialogItemMargin* addMargin(std::int32_t height);
    DialogItemConfirmButton* addConfirmButton(const wchar_t* confirmText, const wchar_t* cancelText);
    DialogItemSeparator* addSeparator();
    // A list view of rows of class Row, listHeight pixels high (defined in DialogItemListView.h).
    template <typename Row>
    DialogItemListView<Row>* addListView(std::int32_t listHeight, bool drag, bool header);
    // A button record; returns its command id (10000 + index).
    int addButton(const wchar_t* text, std::function<void()> callback, std::int32_t buttonWidth = 0);

    const wchar_t* title = L"";
    const wchar_t* message = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t okFlag = 0;
    std::uint8_t enterOff = 0;
    std::uint8_t centred = 0;
    std::int32_t mode = Automatic;
    // The program's open dialog this one is asked from (0: none): it is placed over that dialog, which the
    // platform keeps it above while both are open.
    ControlHandle ownerDialog = 0;
    std::vector<std::unique_ptr<DialogItem>> items;
    std::vector<Button> buttons;
    // While open: the dialog and the controls the layout made (the OK button 0 without one).
    ControlHandle dialog = 0;
    ControlHandle okButton = 0;
    ControlHandle messageStatic = 0;
    std::vector<ControlHandle> buttonControls;
    std::vector<ControlHandle> labelControls;

    // The dialog procedure; public for the platform's callback only.
    bool procedure(ControlHandle dialog, Platform::Ui::DialogMessage message, std::uintptr_t wParam,
                   std::intptr_t lParam);

protected:
    void layout(ControlHandle dialog);

private:
    // What the rows of the layout share: the row height, the label column's width and the message's.
    struct Rows {
        int height = 0;
        int labelColumn = 0;
        int messageWidth = 0;
    };

    bool submitAll();
    bool dispatch(ControlHandle dialog, Platform::Ui::DialogMessage message, std::uintptr_t wParam,
                  std::intptr_t lParam);
    // Measures the items, settles the OK button, centring and Enter, and the dialog's size.
    Rows measureRows();
    // Centred over the owner, or at the menu's point or the pointer, kept inside the owner.
    void placeDialog(ControlHandle dialog);
    // The label and control of each item, row under row; returns the button row's top.
    int createRows(ControlHandle dialog, const Rows& rows);
    // The message, the button records and the OK button, in the button row.
    void createButtons(ControlHandle dialog, const Rows& rows, int buttonY);

    Platform::Ui::WindowHandle owner_ = 0;
};

}  // namespace Dialog
