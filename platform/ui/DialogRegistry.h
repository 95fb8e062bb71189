#pragma once
// Internal to platform/ui: the one registry behind the dialog layer (DialogWindow.h) and what its four files
// share. DialogWindow.cpp holds the dialogs and extension panels, DialogControls.cpp the controls and their
// input, DialogListView.cpp the report list view and the sort collation, DialogTestInput.cpp the input the
// tests give. Main thread only, as the layer.

#include <QDialog>
#include <QFont>
#include <QMargins>
#include <QPointer>
#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/DialogWindow.h"

class QObject;
class QWidget;

namespace Platform::Ui::DialogDetail {

class ListModel;

// One dialog, panel or control.
struct Record {
    QPointer<QWidget> widget;
    ControlKind kind = ControlKind::Label;
    ControlHandle parent = 0;
    ControlHandle dialog = 0;  // the dialog (or panel) the control belongs to; a dialog names itself
    int id = 0;
    ControlFilter filter;
    std::wstring cue;
    ControlCursor cursor = ControlCursor::Arrow;
    ListModel* model = nullptr;  // list views only; owned by the view
    std::vector<ControlHandle> children;
};

struct DialogRegistry {
    std::unordered_map<ControlHandle, Record> records;
    // Every watched Qt object (a control's widget, its viewport or line edit) to its control.
    std::unordered_map<const QObject*, ControlHandle> handlesByObject;
    ControlHandle nextHandle = 1;
    ControlHandle captureHolder = 0;
    QFont font;
    bool fontSet = false;
    std::deque<std::function<void(ControlHandle)>> scriptedAnswers;
    std::vector<std::wstring> shownDialogs;
    // The frame of the last dialog shown, for the outer size of one whose frame is not known yet.
    QMargins lastFrameMargins;
    bool frameProbed = false;
};

DialogRegistry& registry();

Record* recordOf(ControlHandle handle);

template <typename T>
T* widgetAs(ControlHandle handle) {
    Record* record = recordOf(handle);
    return record && record->widget ? dynamic_cast<T*>(record->widget.data()) : nullptr;
}

// The controls' font (setDialogFont, else the application's), bold or not.
QFont controlFont(bool bold);

// A dialog, or an extension panel inside the window system's dialog host (FileDialogPanel.h).
class DialogWidget : public QDialog {
public:
    DialogWidget(ControlHandle handle, DialogProc proc);
    // An extension panel inside host: a plain child widget whose end is the end of the host dialog.
    DialogWidget(ControlHandle handle, DialogProc proc, QDialog* host);

    // Runs a handler; an exception ends the dialog and waits for runDialog.
    void guarded(const std::function<void()>& body);
    bool call(DialogMessage message, std::uintptr_t wParam, std::intptr_t lParam);
    void command(int id, std::uint32_t code, ControlHandle from);
    void done(int result) override;

    std::exception_ptr pending;
    bool ended = false;
    QPointer<QDialog> host_;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ControlHandle handle_;
    DialogProc proc_;
};

// The dialog a control belongs to (the dialog itself for a dialog).
DialogWidget* dialogOf(ControlHandle control);

// Controls (DialogControls.cpp).
// Routes a control's notification to whoever owns the control: the dialog or the list view it edits in.
void notifyParent(ControlHandle control, std::uint32_t code);
// Hands input to the control's filter; true when the filter consumed it.
bool filterInput(ControlHandle handle, const ControlEvent& input);
// Routes the Qt input of object to the filter of the control handle.
void watch(QObject* object, ControlHandle handle);
// Tells the filters of root and everything under it that the dialog goes, while the controls still exist.
void tellFiltersOfDestroy(ControlHandle root);
// Drops the records of a control and everything under it.
void forget(ControlHandle handle);
// The widget that takes the keyboard focus for a control's widget (an editable combo box's line edit).
QWidget* focusTarget(QWidget* widget);

// The report list view (DialogListView.cpp): the view with its model, which it owns.
QWidget* createListView(QWidget* parent, ControlHandle handle, std::uint32_t style, ListModel*& model);

}  // namespace Platform::Ui::DialogDetail
