/*
 * Connects a panel inside the save dialog with the object that fills it. attach stores the window
 * handles and lets the derived class create its controls, after which hookProc passes clicks, size
 * changes and the end of the panel to the virtual methods. Controls are found by id through a map
 * that lives as long as one opening of the dialog. The layout helpers convert between dialog
 * units, panel pixels and text widths.
 */
#include "system/FileDialogTemplate.h"

#include <algorithm>
#include <cstdint>

#include "platform/ui/DialogWindow.h"
#include "platform/ui/FileDialog.h"
#include "system/MessageBox.h"

namespace Dialog {

namespace Ui = Platform::Ui;

bool FileDialogTemplate::hookProc(Handle panel, std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
    // The stored handle is 0 before attach and after Destroy, so messages outside that span are
    // left unhandled.
    if (panel != hookWindow) return false;
    switch (static_cast<Ui::DialogMessage>(message)) {
        case Ui::DialogMessage::Command: {
            // Only a click is a command of a push button here; focus changes are no commands.
            if ((wParam >> 16) != Ui::NotifyClicked) return false;
            // The low 16 bits of wParam hold the control id and the bits above them the
            // notification. A button's id must therefore fit in 0 to 65535 and differ from kIdOk
            // and kIdCancel to reach onCommand.
            const std::int32_t id = static_cast<std::int32_t>(wParam & 0xFFFF);
            if (id == Ui::kIdOk || id == Ui::kIdCancel) return false;
            // The button's error (a writer's settings that failed) is shown; the save dialog stays.
            runUserCommand([&] { onCommand(id); });
            return true;
        }
        case Ui::DialogMessage::Size:
            onSize();
            return true;
        case Ui::DialogMessage::Destroy:
            // The derived class is told first, while its controls and handles can still be looked
            // up; afterwards the helpers that test a handle do nothing.
            onDestroy();
            controls_.clear();
            hookWindow = fileDialog = okButton = 0;
            return true;
        default:
            return false;
    }
}

void FileDialogTemplate::attach(Handle panel, Handle dialog, Handle saveButton) {
    hookWindow = panel;
    fileDialog = dialog;
    okButton = saveButton;
    // Entries from an earlier opening name windows of that dialog, so they go before onInitialize
    // adds new ones. The handles are set by then because addControl needs the panel.
    controls_.clear();
    onInitialize();
}

void FileDialogTemplate::addControl(PanelControl kind, std::int32_t id, const std::wstring& text,
                                    const PanelRect& rect) {
    if (!hookWindow) return;
    const bool button = kind == PanelControl::Button;
    const Handle made = Ui::createControl(hookWindow, button ? Ui::ControlKind::Button : Ui::ControlKind::Label,
                                          button ? Ui::StyleTabStop : (Ui::StyleCentreV | Ui::StyleRightAlign), text,
                                          id, Ui::Rect{rect.x, rect.y, rect.width, rect.height});
    // A control that could not be made is not recorded, so later calls with its id find 0. Reusing
    // an id makes the map point to the newer control.
    if (made) controls_[id] = made;
}

FileDialogTemplate::Handle FileDialogTemplate::control(std::int32_t id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? 0 : found->second;
}

void FileDialogTemplate::setControlText(std::int32_t id, const std::wstring& text) {
    if (const Handle c = control(id)) Ui::setControlText(c, text);
}

PanelRect FileDialogTemplate::controlRect(std::int32_t id) const {
    const Ui::Rect r = Ui::controlRect(control(id));
    return {r.x, r.y, r.width, r.height};
}

void FileDialogTemplate::moveControl(std::int32_t id, const PanelRect& rect) {
    if (const Handle c = control(id)) Ui::moveControl(c, Ui::Rect{rect.x, rect.y, rect.width, rect.height});
}

PanelRect FileDialogTemplate::okButtonRect() const {
    if (!okButton || !hookWindow) return {};
    // Both rectangles are in screen coordinates, so their difference is relative to the panel: a
    // button at (700, 520) and a panel at (100, 480) give (600, 40). A button above the panel
    // gives a negative y.
    const Ui::Rect button = Ui::controlScreenRect(okButton);
    const Ui::Rect panel = Ui::controlScreenRect(hookWindow);
    return {button.x - panel.x, button.y - panel.y, button.width, button.height};
}

PanelRect FileDialogTemplate::panelRect() const {
    const Ui::Rect r = Ui::controlRect(hookWindow);
    return {r.x, r.y, r.width, r.height};
}

void FileDialogTemplate::setPanelHeight(std::int32_t height) {
    if (hookWindow) Ui::setPanelHeight(hookWindow, height);
}

PanelRect FileDialogTemplate::dialogUnits(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    int textWidth = 0, textHeight = 0;
    Ui::measureText(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", false, textWidth, textHeight);
    // The sample has 52 letters; dividing by 26, adding 1 and halving rounds the average width. A
    // width of 390 gives 15, then 8 for an average of 7.5.
    const std::int32_t baseX = std::max((textWidth / 26 + 1) / 2, 1);
    const std::int32_t baseY = std::max(textHeight, 1);
    // To the nearest pixel (halves away from 0), as the window system maps a dialog template: a cut would
    // take up to a pixel off every coordinate and size.
    const auto scale = [](std::int32_t units, std::int32_t base, std::int32_t divisor) {
        // The 64-bit product cannot overflow. With base 7 and divisor 4, 50 units give 350, plus 2
        // is 352, hence 88 pixels; -50 gives -88.
        const std::int64_t product = std::int64_t{units} * base;
        return static_cast<std::int32_t>((product >= 0 ? product + divisor / 2 : product - divisor / 2) / divisor);
    };
    return {scale(x, baseX, 4), scale(y, baseY, 8), scale(width, baseX, 4), scale(height, baseY, 8)};
}

std::int32_t FileDialogTemplate::textWidth(const std::wstring& text) {
    int width = 0, height = 0;
    Ui::measureText(text, false, width, height);
    return width;
}

void FileDialogTemplate::useSaveButtonFont(std::int32_t id) {
    if (const Handle made = control(id); made && okButton) Ui::copyControlFont(okButton, made);
}

// Measures for controls that were given useSaveButtonFont, whose text may be wider or narrower
// than in the default font.
std::int32_t FileDialogTemplate::saveButtonTextWidth(const std::wstring& text) const {
    return okButton ? Ui::controlTextWidth(okButton, text) : textWidth(text);
}

}  // namespace Dialog
