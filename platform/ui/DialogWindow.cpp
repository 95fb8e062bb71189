// The dialogs and the extension panels over the registry; the controls, the list view and the test input are
// in the files beside this one (DialogRegistry.h).
#include "platform/ui/DialogWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cerrno>

#include "platform/ui/Application.h"
#include "platform/ui/DialogRegistry.h"
#include "platform/ui/FileDialogPanel.h"
#include "platform/ui/QtSupport.h"

namespace Platform::Ui {

namespace DialogDetail {

DialogRegistry& registry() {
    // Never destroyed: a widget that goes at exit still finds the registry from its destroyed signal.
    static DialogRegistry* const instance = new DialogRegistry;
    return *instance;
}

// The pointer leads straight into the registry's map, so it must not be kept past the point where
// the record is erased. An unknown or already forgotten handle gives null.
Record* recordOf(ControlHandle handle) {
    auto& records = registry().records;
    auto found = records.find(handle);
    return found == records.end() ? nullptr : &found->second;
}

// Until setDialogFont has run, the application's font stands in. The weight comes from the
// argument alone and replaces the bold flag of the stored font.
QFont controlFont(bool bold) {
    QFont font = registry().fontSet ? registry().font : QApplication::font();
    font.setBold(bold);
    return font;
}

DialogWidget::DialogWidget(ControlHandle handle, DialogProc proc) : handle_(handle), proc_(std::move(proc)) {
    setModal(true);
}

// A panel: QDialog would otherwise make itself a window of its own even with a parent, and
// Qt::Widget turns it into a plain child inside the host.
DialogWidget::DialogWidget(ControlHandle handle, DialogProc proc, QDialog* host)
    : QDialog(host), host_(host), handle_(handle), proc_(std::move(proc)) {
    setWindowFlags(Qt::Widget);
}

// Runs foreign code from inside Qt's event handling, where an exception must not pass through. It
// is parked in pending and the dialog ends with 0; runDialog rethrows it later, and detachPanel
// hands it to its caller.
void DialogWidget::guarded(const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        // The first exception wins: one thrown later, such as by the procedure's Destroy, does not
        // replace the cause.
        if (!pending) pending = std::current_exception();
        done(0);
    }
}

bool DialogWidget::call(DialogMessage message, std::uintptr_t wParam, std::intptr_t lParam) {
    bool handled = false;
    // The copy keeps the callable alive for the length of its own call, whatever happens to the
    // member meanwhile. Without a procedure, or when it throws, the message counts as not handled.
    const DialogProc proc = proc_;
    if (proc) guarded([&] { handled = proc(handle_, message, wParam, lParam); });
    return handled;
}

// Packs the id into the low 16 bits and the notification above it: id 6 with NotifyTextChanged
// (0x400) gives 0x04000006. The mask keeps a negative id out of the upper half, so -1 arrives as
// 0xFFFF.
void DialogWidget::command(int id, std::uint32_t code, ControlHandle from) {
    call(DialogMessage::Command, static_cast<std::uintptr_t>(id & 0xFFFF) | (std::uintptr_t{code} << 16),
         static_cast<std::intptr_t>(from));
}

void DialogWidget::keyPressEvent(QKeyEvent* event) {
    if (host_) {
        // Enter and Escape belong to the dialog around the panel.
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A focused push button takes Enter itself, as the current default button; one made without
        // auto-default (a confirmation's answer) swallows it, so that only a deliberate press answers.
        if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget())) {
            if (button->autoDefault()) button->click();
        } else {
            command(kIdOk, NotifyClicked, 0);
        }
        return;
    }
    // Handled before the base class sees it, because QDialog would reject the dialog on Escape
    // without asking the procedure.
    if (event->key() == Qt::Key_Escape) {
        command(kIdCancel, NotifyClicked, 0);
        return;
    }
    QDialog::keyPressEvent(event);
}

// The close is refused every time and turned into kIdCancel, so the dialog stays open unless the
// procedure ends it.
void DialogWidget::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!ended) command(kIdCancel, NotifyClicked, 0);
}

void DialogWidget::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (host_) call(DialogMessage::Size, 0, 0);
}

// Every ending passes here, since QDialog's accept and reject call done as well. The flag goes up
// first, so a close event on the way sends no second kIdCancel. A panel cannot end alone: it
// rejects its host, and the result is dropped.
void DialogWidget::done(int result) {
    ended = true;
    if (host_) {
        host_->reject();
        return;
    }
    QDialog::done(result);
}

// Takes a control or the dialog itself: a record that names no dialog falls back to the handle
// passed in. For a file dialog's handle from attachPanel this gives the panel.
DialogWidget* dialogOf(ControlHandle control) {
    Record* record = recordOf(control);
    if (!record) return nullptr;
    return widgetAs<DialogWidget>(record->dialog ? record->dialog : control);
}

}  // namespace DialogDetail

using namespace DialogDetail;

namespace Detail {

// All the records made here name the panel as their dialog, while the panel and the accept button
// have the host's handle as parent. The panel is a Qt child of the host, so detachPanel has to run
// while the host still exists.
PanelHandles attachPanel(QDialog* host, QWidget* acceptButton, DialogProc procedure) {
    PanelHandles handles;
    if (!host) return handles;
    auto& records = registry().records;
    handles.panel = registry().nextHandle++;
    auto* panel = new DialogWidget(handles.panel, std::move(procedure), host);
    panel->setFont(controlFont(false));
    // The dialog around the panel and its accept button are controls of the panel's dialog, so that their
    // geometry can be asked for; they belong to the window system's dialog and are never destroyed here.
    handles.fileDialog = registry().nextHandle++;
    Record hostRecord;
    hostRecord.widget = host;
    // ControlKind has no value for a dialog, so hosts, panels and dialogs are all entered as
    // Label.
    hostRecord.kind = ControlKind::Label;
    hostRecord.dialog = handles.panel;
    records[handles.fileDialog] = std::move(hostRecord);
    if (acceptButton) {
        handles.acceptButton = registry().nextHandle++;
        Record button;
        button.widget = acceptButton;
        button.kind = ControlKind::Button;
        button.parent = handles.fileDialog;
        button.dialog = handles.panel;
        records[handles.acceptButton] = std::move(button);
    }
    Record record;
    record.widget = panel;
    record.kind = ControlKind::Label;
    record.parent = handles.fileDialog;
    record.dialog = handles.panel;
    records[handles.panel] = std::move(record);
    return handles;
}

QWidget* panelWidget(ControlHandle panel) { return widgetAs<DialogWidget>(panel); }

// The answer leaves the queue before it runs, so a dialog that it opens takes the next one. It is
// used up even when the panel has already ended.
void runPanelScript(ControlHandle panelHandle) {
    DialogWidget* panel = widgetAs<DialogWidget>(panelHandle);
    auto& answers = registry().scriptedAnswers;
    if (!panel || answers.empty()) return;
    std::function<void(ControlHandle)> answer = std::move(answers.front());
    answers.pop_front();
    if (answer && !panel->ended) panel->guarded([&] { answer(panelHandle); });
}

bool panelEnded(ControlHandle panel) {
    DialogWidget* widget = widgetAs<DialogWidget>(panel);
    return !widget || widget->ended;
}

bool hasScriptedAnswer() { return !registry().scriptedAnswers.empty(); }

// The procedure and then the filters hear Destroy while the records are still there. pending is
// read only after that, so an exception from Destroy itself is included. It is returned, not
// thrown; the caller must rethrow it.
std::exception_ptr detachPanel(const PanelHandles& handles) {
    DialogWidget* panel = widgetAs<DialogWidget>(handles.panel);
    if (!panel) return nullptr;
    panel->call(DialogMessage::Destroy, 0, 0);
    tellFiltersOfDestroy(handles.panel);
    const std::exception_ptr thrown = panel->pending;
    forget(handles.panel);
    registry().records.erase(handles.acceptButton);
    registry().records.erase(handles.fileDialog);
    delete panel;
    return thrown;
}

}  // namespace Detail

// The widget has no Qt parent at creation; runDialog or discardDialog must be called to delete it.
ControlHandle createDialog(const std::wstring& title, WindowHandle owner, DialogProc proc) {
    if (!ensureApplication()) return 0;
    if (!isMainThread()) {
        errno = EPERM;
        return 0;
    }
    const ControlHandle handle = registry().nextHandle++;
    auto* dialog = new DialogWidget(handle, std::move(proc));
    dialog->setWindowTitle(Detail::toQString(title));
    dialog->setFont(controlFont(false));
    Detail::setTransientOwner(dialog, owner);
    Record record;
    record.widget = dialog;
    record.kind = ControlKind::Label;
    record.dialog = handle;
    registry().records[handle] = std::move(record);
    return handle;
}

int runDialog(ControlHandle dialogHandle) {
    DialogWidget* dialog = widgetAs<DialogWidget>(dialogHandle);
    if (!dialog) return 0;
    auto& answers = registry().scriptedAnswers;
    // Noted before the dialog runs, so the title is listed even when the run ends in an exception.
    registry().shownDialogs.push_back(Detail::fromQString(dialog->windowTitle()));
    // A queued answer drives the dialog also on a real display (screenshots under a virtual one).
    if (isUnattended() || !answers.empty()) {
        std::function<void(ControlHandle)> answer;
        if (!answers.empty()) {
            answer = std::move(answers.front());
            answers.pop_front();
        }
        Detail::logLine("dialog [" + dialog->windowTitle().toStdString() + "]");
        // The timer fires only once exec below runs its event loop. processEvents lets the pending
        // show and layout events through before the answer acts, and the final done(0) keeps a
        // dialog that nobody ended from blocking forever.
        QTimer::singleShot(0, dialog, [dialog, dialogHandle, answer] {
            QApplication::processEvents();
            if (answer && !dialog->ended) dialog->guarded([&] { answer(dialogHandle); });
            if (!dialog->ended) dialog->done(0);
        });
    }
    int result = 0;
    {
        // Ended from outside: as the close box ends it.
        Detail::ModalScope modal([dialog] {
            if (!dialog->ended) dialog->done(0);
        });
        result = dialog->exec();
    }
    // Read while the native window still exists. Empty margins are skipped so that they do not
    // wipe out a frame learned earlier, which dialogOuterSize relies on.
    if (const QWindow* window = dialog->windowHandle()) {
        const QMargins frame = window->frameMargins();
        if (!frame.isNull()) registry().lastFrameMargins = frame;
    }
    dialog->call(DialogMessage::Destroy, 0, 0);
    tellFiltersOfDestroy(dialogHandle);
    const std::exception_ptr thrown = dialog->pending;
    forget(dialogHandle);
    // Deleted before the rethrow, so the dialog is gone on both ways out.
    delete dialog;
    if (thrown) std::rethrow_exception(thrown);
    return result;
}

// Same order as the end of runDialog, but an exception thrown in Destroy goes away with the widget
// instead of reaching the caller.
void discardDialog(ControlHandle dialogHandle) {
    DialogWidget* dialog = widgetAs<DialogWidget>(dialogHandle);
    if (!dialog) return;
    dialog->ended = true;
    dialog->call(DialogMessage::Destroy, 0, 0);
    tellFiltersOfDestroy(dialogHandle);
    forget(dialogHandle);
    delete dialog;
}

void endDialog(ControlHandle dialog, int result) {
    if (DialogWidget* widget = widgetAs<DialogWidget>(dialog)) widget->done(result);
}

// Applies to dialogs created and texts measured afterwards; nothing here updates a dialog that is
// already open. A pixelSize of 0 or less keeps the font's own size.
void setDialogFont(const std::wstring& family, int pixelSize, bool bold) {
    ensureApplication();
    QFont& font = registry().font;
    font = family.empty() ? QApplication::font() : QFont(Detail::toQString(family));
    if (pixelSize > 0) font.setPixelSize(pixelSize);
    font.setBold(bold);
    registry().fontSet = true;
}

void measureText(const std::wstring& text, bool bold, int& width, int& height) {
    ensureApplication();
    const QFontMetrics metrics(controlFont(bold));
    // Without the single-line flag, line breaks count: "a\nb" measures two lines high.
    const QSize size = metrics.size(0, Detail::toQString(text));
    width = size.width();
    // An empty text still gets the height of one line, so a layout built on it does not collapse.
    height = text.empty() ? metrics.height() : size.height();
}

void setDialogGeometry(ControlHandle dialog, int x, int y, int width, int height) {
    QWidget* widget = widgetAs<DialogWidget>(dialog);
    if (!widget) return;
    // A fixed size also stops the user from resizing the dialog. Zero or negative sizes become 1.
    widget->setFixedSize(std::max(width, 1), std::max(height, 1));
    widget->move(x, y);
}

// Takes the dialog's own frame first, then the last one known, then a probe's. With margins of 1
// left, right and below and 30 above, a client area of 400 by 300 gives 402 by 331.
void dialogOuterSize(ControlHandle dialog, int width, int height, int& outerWidth, int& outerHeight) {
    QMargins frame;
    if (const QWidget* widget = widgetAs<DialogWidget>(dialog))
        if (const QWindow* window = widget->windowHandle()) frame = window->frameMargins();
    DialogRegistry& known = registry();
    if (frame.isNull() && known.lastFrameMargins.isNull() && !known.frameProbed) {
        // Some window systems place a window differently when it exists before it is placed, so the dialog's
        // own window is left alone and a dialog made only to be asked tells the frame, once.
        known.frameProbed = true;
        QDialog probe;
        // Asking for the id creates the native window without showing it; before that windowHandle
        // is null.
        probe.winId();
        if (const QWindow* window = probe.windowHandle()) known.lastFrameMargins = window->frameMargins();
    }
    if (frame.isNull()) frame = known.lastFrameMargins;
    outerWidth = width + frame.left() + frame.right();
    outerHeight = height + frame.top() + frame.bottom();
}

// For a window, x and y are the frame's corner but width and height are the client area's, the
// same mix that setDialogGeometry takes.
Rect dialogGeometry(ControlHandle dialog) {
    QWidget* widget = widgetAs<DialogWidget>(dialog);
    // The window system's dialog around a panel is no dialog of ours, but a dialog opened from the panel is
    // placed over it as over one.
    if (!widget) {
        QWidget* host = widgetAs<QWidget>(dialog);
        if (host && host->isWindow()) widget = host;
    }
    if (!widget) return {};
    return Rect{widget->x(), widget->y(), widget->width(), widget->height()};
}

std::wstring dialogTitle(ControlHandle dialog) {
    QWidget* widget = widgetAs<DialogWidget>(dialog);
    return widget ? Detail::fromQString(widget->windowTitle()) : std::wstring();
}

}  // namespace Platform::Ui

namespace Platform::Ui::Testing {

using namespace DialogDetail;

void scriptDialogAnswer(std::function<void(ControlHandle dialog)> answer) {
    registry().scriptedAnswers.push_back(std::move(answer));
}

std::vector<std::wstring> takeDialogs() {
    std::vector<std::wstring> taken = std::move(registry().shownDialogs);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    registry().shownDialogs.clear();
    return taken;
}

// Returns a copy, so the caller may create or destroy controls while walking it.
std::vector<ControlHandle> childControls(ControlHandle parent) {
    Record* record = recordOf(parent);
    return record ? record->children : std::vector<ControlHandle>{};
}

// Clears only the queued answers and the recorded titles; the font, the known frame margins and
// open dialogs stay as they are.
void resetDialogs() {
    registry().scriptedAnswers.clear();
    registry().shownDialogs.clear();
}

}  // namespace Platform::Ui::Testing
