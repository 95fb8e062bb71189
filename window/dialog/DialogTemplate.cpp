#include "window/dialog/DialogTemplate.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "system/Exception.h"
#include "system/MessageBox.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TextUtil.h"
#include "system/Translation.h"
#include "window/ModalDisabler.h"
#include "window/ToolTips.h"
#include "window/dialog/DialogItems.h"
#include "window/model/PopupMenu.h"

namespace Window {

namespace {

// The subclasses of each control, oldest first. The control's one filter offers its input to them newest
// first, and what one lets pass goes on to the next, so that a procedure installed over another (a dialog's
// over an item's) leaves that one working, and either may go first.
std::unordered_map<Platform::Ui::ControlHandle, std::vector<Subclass*>>& chains() {
    static std::unordered_map<Platform::Ui::ControlHandle, std::vector<Subclass*>> installed;
    return installed;
}

bool installedOn(Platform::Ui::ControlHandle control, const Subclass* subclass) {
    const auto found = chains().find(control);
    return found != chains().end() &&
           std::find(found->second.begin(), found->second.end(), subclass) != found->second.end();
}

}  // namespace

// The platform's error number for a handle that names no window or control.
constexpr std::int32_t kInvalidHandle = 6;

void Subclass::registerProc(Platform::Ui::ControlHandle control, Procedure procedure) {
    removeProc();
    if (!Platform::Ui::isControl(control))
        // The check sets no error of its own: the reason is the handle.
        throw System::Exception::fromHResult("SetWindowSubclass", "Window::Subclass::registerProc",
                                             System::Exception::hresultFromError(kInvalidHandle));
    procedure_ = std::move(procedure);
    window_ = control;
    std::vector<Subclass*>& chain = chains()[control];
    chain.push_back(this);
    if (chain.size() > 1) return;
    Platform::Ui::setControlFilter(control, &Subclass::offer);
}

void Subclass::removeProc() {
    if (!window_) return;
    const Platform::Ui::ControlHandle control = window_;
    window_ = 0;
    const auto found = chains().find(control);
    if (found == chains().end()) return;
    std::vector<Subclass*>& chain = found->second;
    chain.erase(std::remove(chain.begin(), chain.end(), this), chain.end());
    if (!chain.empty()) return;
    chains().erase(found);
    Platform::Ui::setControlFilter(control, nullptr);
}

bool Subclass::offer(Platform::Ui::ControlHandle control, const Platform::Ui::ControlEvent& e) {
    const auto found = chains().find(control);
    if (found == chains().end()) return false;
    // A procedure may remove itself or another one: each is asked only while it is still installed.
    const std::vector<Subclass*> order(found->second.rbegin(), found->second.rend());
    for (Subclass* subclass : order) {
        if (!installedOn(control, subclass)) continue;
        // The installations go with the control: every procedure lets go and then hears of it.
        if (e.kind == Platform::Ui::ControlEvent::Kind::Destroy) {
            const Procedure procedure = subclass->procedure_;
            subclass->removeProc();
            Dialog::runUserCommand([&] { procedure(*subclass, control, e); });
            continue;
        }
        // What the user typed or pressed runs here: a procedure's error is shown over the dialog, which
        // stays open with its input, and the key or press counts as handled.
        bool handled = false;
        const Procedure procedure = subclass->procedure_;
        if (!Dialog::runUserCommand([&] { handled = procedure(*subclass, control, e); })) return true;
        if (handled) return true;
    }
    return false;
}

}  // namespace Window

namespace Dialog {

namespace Ui = Platform::Ui;

std::int32_t dialogTextHeight = 0;

std::wstring translate(const wchar_t* text) { return text ? Window::translateDialog(text) : std::wstring(); }
std::wstring translate(const std::wstring& text) { return Window::translateDialog(text); }

// --- DialogItem ---

DialogItem::~DialogItem() {
    messageFilter = nullptr;
    subclass.removeProc();
}

void DialogItem::create(ControlHandle, int, int, int, int) {
    throw System::Exception::fromMessage("Dialog::DialogItem::create", "not implement.", nullptr);
}

bool DialogItem::submit() {
    throw System::Exception::fromMessage("Dialog::DialogItem::submit", "not implement.", nullptr);
}

void DialogItem::update() {
    throw System::Exception::fromMessage("Dialog::DialogItem::update", "not implement.", nullptr);
}

bool DialogItem::notify(Ui::ListViewNotify&) { return false; }

void DialogItem::measure() {}

ControlHandle DialogItem::createControl(ControlHandle parent, Ui::ControlKind kind, std::uint32_t style,
                                        const wchar_t* text, int id, int x, int y, int width, int height, bool bold) {
    const ControlHandle made = Ui::createControl(parent, kind, style, text ? translate(text) : std::wstring(), id,
                                                 Ui::Rect{x, y, width, height}, bold);
    if (!made) throw System::Exception::fromLastError("CreateWindowExW", "Dialog::DialogItem::createControl");
    return made;
}

void DialogItem::applyStandard(ControlHandle made) {
    if (!enabled) Ui::enableControl(made, false);
    if (messageFilter) {
        subclass.registerProc(made, [this](Window::Subclass&, ControlHandle target, const Ui::ControlEvent& event) {
            return messageFilter(target, event);
        });
    }
}

void DialogItem::showTip(ControlHandle under, const std::wstring& heading, const std::wstring& detail) {
    const Ui::Rect field = Ui::controlScreenRect(under);
    if (detail.empty()) {
        Window::ToolTips::show(field.x, field.y + field.height + 1, heading, Window::ToolTips::kUnderTime);
    } else {
        Window::ToolTips::showUnder(field, heading, detail);
    }
}

// --- number reading ---

namespace {

std::wstring trimmed(std::wstring text) {
    System::trimSpaces(text);
    return text;
}

}  // namespace

bool parseLeadingInteger(const std::wstring& text, std::int32_t& value) {
    try {
        value = std::stoi(text);
        return true;
    } catch (const std::invalid_argument&) {
        return false;
    } catch (const std::out_of_range&) {
        return false;
    }
}

bool parseWholeInteger(const std::wstring& text, std::int32_t& value) {
    // The whole text must be the number: "42abc" is no 42.
    const std::wstring body = trimmed(text);
    if (body.empty()) return false;
    wchar_t* end = nullptr;
    errno = 0;
    const long long read = std::wcstoll(body.c_str(), &end, 10);
    if (errno == ERANGE || end == body.c_str() || *end != L'\0') return false;
    if (read < std::numeric_limits<std::int32_t>::min() || read > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(read);
    return true;
}

namespace {

// A decimal number read with the C reader over the decimal characters only: the reader would also take
// "0x1e" as 30 and "inf" or "nan" as numbers. whole: the trimmed text must be the number and nothing
// else; otherwise what follows the number is ignored. An overflow or a result that is not finite is none.
bool readDecimal(const std::wstring& text, double& value, bool whole) {
    std::wstring body = trimmed(text);
    const std::size_t decimal = body.find_first_not_of(L"0123456789+-.eE");
    if (whole && decimal != std::wstring::npos) return false;
    body.resize(std::min(body.size(), decimal));
    wchar_t* end = nullptr;
    errno = 0;
    const double read = std::wcstod(body.c_str(), &end);
    if (errno == ERANGE || end == body.c_str() || (whole && *end != L'\0') || !std::isfinite(read)) return false;
    value = read;
    return true;
}

}  // namespace

bool parseWholeNumber(const std::wstring& text, double& value) { return readDecimal(text, value, true); }

bool getEditInteger(ControlHandle edit, std::int32_t& value, std::int32_t minimum, std::int32_t maximum) {
    std::int32_t read = 0;
    if (parseLeadingInteger(Ui::controlText(edit), read)) {
        value = read;
        if (read >= minimum && read <= maximum) return true;
    }
    wchar_t detail[64];
    std::swprintf(detail, 64, L"(%d - %d)", minimum, maximum);
    Window::ToolTips::showUnder(Ui::controlScreenRect(edit), L"値が不正です", detail);
    return false;
}

bool parseLeadingNumber(const std::wstring& text, double& value) { return readDecimal(text, value, false); }

bool getEditNumber(ControlHandle edit, double& value, double minimum, double maximum) {
    double read = 0.0;
    if (parseLeadingNumber(Ui::controlText(edit), read)) {
        value = read;
        if (read >= minimum && read <= maximum) return true;
    }
    wchar_t detail[128];
    std::swprintf(detail, 128, L"(%.16lg - %.16lg)", minimum, maximum);
    Window::ToolTips::showUnder(Ui::controlScreenRect(edit), L"値が不正です", detail);
    return false;
}

// --- DialogTemplate ---

bool DialogTemplate::hookProcedure(ControlHandle, Ui::DialogMessage, std::uintptr_t, std::intptr_t) { return false; }

void DialogTemplate::initialize(ControlHandle) {}

DialogItemNameComboBox* DialogTemplate::addLabelComboBox(const std::wstring& text) {
    return addItem<DialogItemNameComboBox>(L"ラベル", text);
}

DialogItemNumber* DialogTemplate::addNumber(const wchar_t* label, float value, double minimum, double maximum) {
    return addItem<DialogItemNumber>(label, static_cast<double>(value), minimum, maximum);
}

DialogItemNumber* DialogTemplate::addNumber(const wchar_t* label, double value, double minimum, double maximum) {
    return addItem<DialogItemNumber>(label, value, minimum, maximum);
}

DialogItemListBox* DialogTemplate::addListBox(const wchar_t* label, std::int32_t selected) {
    return addItem<DialogItemListBox>(label, selected);
}

DialogItemStatic* DialogTemplate::addStatic(const std::wstring& text) { return addItem<DialogItemStatic>(L" ", text); }

DialogItemStatic* DialogTemplate::addStatic(const wchar_t*, const std::wstring& text) {
    return addItem<DialogItemStatic>(L"", text);
}

DialogItemMargin* DialogTemplate::addMargin(std::int32_t marginHeight) {
    return addItem<DialogItemMargin>(marginHeight);
}

DialogItemConfirmButton* DialogTemplate::addConfirmButton(const wchar_t* confirmText, const wchar_t* cancelText) {
    return addItem<DialogItemConfirmButton>(confirmText, cancelText);
}

DialogItemSeparator* DialogTemplate::addSeparator() { return addItem<DialogItemSeparator>(); }

int DialogTemplate::addButton(const wchar_t* text, std::function<void()> callback, std::int32_t buttonWidth) {
    buttons.push_back(Button{text, buttonWidth, std::move(callback)});
    return kFirstButtonId + static_cast<int>(buttons.size()) - 1;
}

bool DialogTemplate::create(std::int32_t minimumWidth, Ui::WindowHandle owner) {
    Window::ToolTips::hide();
    Window::ModalDisabler disabler;
    width = minimumWidth;
    height = 0;
    std::wstring caption = translate(title);
    if (caption.size() > kTitleLimit) caption.resize(kTitleLimit);
    const Ui::WindowHandle parent = owner ? owner : Ui::mainWindow();
    owner_ = parent;
    const ControlHandle made =
        Ui::createDialog(caption, parent,
                         [this](ControlHandle target, Ui::DialogMessage message, std::uintptr_t wParam,
                                std::intptr_t lParam) { return procedure(target, message, wParam, lParam); });
    if (!made) throw System::Exception::fromLastError("DialogBoxIndirectParam", "Dialog::DialogTemplate::create");
    dialog = made;
    int result = 0;
    try {
        layout(made);
    } catch (...) {
        // A layout that failed leaves no half-made dialog behind: it and the controls made so far go, and
        // the item filters hear of it as they would at the end of the dialog.
        Ui::discardDialog(made);
        dialog = 0;
        throw;
    }
    try {
        result = Ui::runDialog(made);
    } catch (...) {
        dialog = 0;
        throw;
    }
    dialog = 0;
    return result != 0;
}

bool DialogTemplate::submitAll() {
    for (const std::unique_ptr<DialogItem>& item : items) {
        // A disabled field only shows a value the user cannot correct, so it never holds the dialog open.
        if (!item->enabled) continue;
        if (!item->submit()) return false;
    }
    return true;
}

bool DialogTemplate::procedure(ControlHandle target, Ui::DialogMessage message, std::uintptr_t wParam,
                               std::intptr_t lParam) {
    // A button's or an item's error is shown over the dialog, which stays open with what was typed.
    bool handled = false;
    Dialog::runUserCommand([&] { handled = dispatch(target, message, wParam, lParam); });
    return handled;
}

bool DialogTemplate::dispatch(ControlHandle target, Ui::DialogMessage message, std::uintptr_t wParam,
                              std::intptr_t lParam) {
    if (message == Ui::DialogMessage::Command) {
        const int id = static_cast<int>(wParam & 0xFFFF);
        const std::uint32_t code = static_cast<std::uint32_t>(wParam >> 16);
        // Only a click or a key counts as a button command; focus and text notifications go to the hook.
        const bool pressed = code == Ui::NotifyClicked;
        if (pressed && id == Ui::kIdOk) {
            if (!enterOff && submitAll()) Ui::endDialog(target, 1);
        } else if (pressed && id == Ui::kIdCancel) {
            Ui::endDialog(target, 0);
        } else if (pressed && id == Ui::kIdYes) {
            if (submitAll()) Ui::endDialog(target, 1);
        } else if (pressed && id >= kFirstButtonId) {
            const std::size_t index = static_cast<std::size_t>(id - kFirstButtonId);
            if (index < buttons.size()) {
                const std::function<void()> callback = buttons[index].callback;
                if (callback) callback();
                return false;
            }
        }
    } else if (message == Ui::DialogMessage::Notify) {
        auto* notification = reinterpret_cast<Ui::ListViewNotify*>(lParam);
        for (const std::unique_ptr<DialogItem>& item : items) {
            if (item->control && item->control == notification->from) return item->notify(*notification);
        }
    }
    return hookProcedure(target, message, wParam, lParam);
}

void DialogTemplate::layout(ControlHandle target) {
    const Rows rows = measureRows();
    placeDialog(target);
    const int buttonY = createRows(target, rows);
    createButtons(target, rows, buttonY);
    initialize(target);
}

DialogTemplate::Rows DialogTemplate::measureRows() {
    Rows rows;
    int textWidth = 0;
    int textHeight = 0;
    Ui::measureText(L"!#@/", false, textWidth, textHeight);
    dialogTextHeight = textHeight;
    rows.height = textHeight ? textHeight + 4 : 0;
    if (items.size() >= 2) okFlag = 1;
    int contentWidth = 300;
    int labelWidth = 0;
    bool anyLabel = false;
    int total = 18;
    for (const std::unique_ptr<DialogItem>& item : items) {
        item->measure();
        contentWidth = std::max(contentWidth, static_cast<int>(item->width));
        if (item->height != 0) {
            okFlag = 1;
        } else {
            item->height = rows.height;
        }
        total += item->height + 6;
        if (item->label && item->label[0]) {
            int w = 0;
            int h = 0;
            Ui::measureText(translate(item->label), false, w, h);
            labelWidth = std::max(labelWidth, w);
            anyLabel = true;
        }
    }
    if (message) {
        int h = 0;
        Ui::measureText(translate(message), false, rows.messageWidth, h);
    }
    rows.labelColumn = anyLabel ? labelWidth + 8 : 0;
    if (mode != Automatic) okFlag = mode == AlwaysOk ? 1 : 0;
    if (okFlag || !buttons.empty() || message) total += 12 + rows.height;
    if (okFlag || mode == Confirmation) {
        centred = 1;
        int enterSubmit = 0;
        if (const Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance())
            enterSubmit = settings->enableEnterSubmit.value();
        if (mode == Confirmation || enterSubmit == 0) enterOff = 1;
    }
    width = std::max(contentWidth + 24 + rows.labelColumn, static_cast<int>(width));
    height = std::max(total, static_cast<int>(height));
    return rows;
}

void DialogTemplate::placeDialog(ControlHandle target) {
    // Against the owner as it stands now: a maximised main window is the whole screen, not the rectangle it
    // would take back when restored. Without an owner the screen stands in.
    Ui::Rect ownerRect = owner_ ? Ui::windowScreenRect(owner_) : Ui::virtualScreenRect();
    if (ownerDialog) {
        const Ui::Rect over = Ui::dialogGeometry(ownerDialog);
        if (over.width > 0 && over.height > 0) {
            ownerRect = over;
            Ui::dialogOuterSize(ownerDialog, over.width, over.height, ownerRect.width, ownerRect.height);
        }
    }
    // The owner's rectangle is its outer one, so the dialog is placed by its outer size too: a dialog kept
    // inside the owner's bottom edge by its client height alone would push its button row out by the frame.
    int outerWidth = 0;
    int outerHeight = 0;
    Ui::dialogOuterSize(target, width, height, outerWidth, outerHeight);
    int x = 0;
    int y = 0;
    if (centred) {
        x = (2 * ownerRect.x + ownerRect.width - outerWidth) / 2;
        y = (2 * ownerRect.y + ownerRect.height - outerHeight) / 2;
    } else {
        int px = 0;
        int py = 0;
        if (Window::PopupMenu::isMenuActive()) {
            const Window::MenuPoint point = Window::PopupMenu::getMenuPoint();
            px = point.x;
            py = point.y;
        } else {
            Ui::cursorPos(px, py);
        }
        x = std::min(px, ownerRect.x + ownerRect.width - outerWidth);
        y = std::min(py, ownerRect.y + ownerRect.height - outerHeight);
    }
    Ui::setDialogGeometry(target, x, y, width, height);
}

int DialogTemplate::createRows(ControlHandle target, const Rows& rows) {
    int rowY = 12;
    labelControls.clear();
    for (const std::unique_ptr<DialogItem>& item : items) {
        int offset = 0;
        if (item->label && item->label[0]) {
            labelControls.push_back(DialogItem::createControl(target, Ui::ControlKind::Label, Ui::StyleCentreV,
                                                              item->label, 0, 12, rowY, rows.labelColumn, rows.height));
            offset = rows.labelColumn;
        }
        item->create(target, 12 + offset, rowY, std::max(width - offset - 24, 0), item->height);
        rowY += item->height + 6;
    }
    return rowY + 6;
}

void DialogTemplate::createButtons(ControlHandle target, const Rows& rows, int buttonY) {
    const int rowHeight = rows.height;
    int nextX = 12;
    messageStatic = 0;
    if (message) {
        messageStatic = DialogItem::createControl(target, Ui::ControlKind::Label, 0, message, 0, 12, buttonY,
                                                  rows.messageWidth, rowHeight);
        nextX = rows.messageWidth + 24;
    }
    buttonControls.clear();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const Button& button = buttons[i];
        if (!button.text) continue;
        const int buttonWidth = button.width ? button.width : 4 * rowHeight;
        const int bx = std::min(nextX, width - buttonWidth - 12);
        const std::uint32_t style = mode == Confirmation ? Ui::StyleTabStop | Ui::StyleNoDefault : Ui::StyleTabStop;
        buttonControls.push_back(DialogItem::createControl(target, Ui::ControlKind::Button, style, button.text,
                                                           kFirstButtonId + static_cast<int>(i), bx, buttonY,
                                                           buttonWidth, rowHeight));
        nextX += 12 + buttonWidth;
    }
    okButton = 0;
    if (okFlag) {
        okButton =
            DialogItem::createControl(target, Ui::ControlKind::Button, Ui::StyleTabStop, L"OK", Ui::kIdYes,
                                      std::max(width - 4 * rowHeight - 12, 12), buttonY, 4 * rowHeight, rowHeight);
    }
}

}  // namespace Dialog
