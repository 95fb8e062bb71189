#pragma once
// Internal to platform/ui: the extension panel of the save dialog (FileDialog.h) is a dialog of the dialog
// layer (DialogWindow.h) living inside the window system's file dialog.

#include <exception>

#include "platform/ui/DialogWindow.h"

class QDialog;
class QWidget;

namespace Platform::Ui::Detail {

struct PanelHandles {
    ControlHandle panel = 0;
    ControlHandle fileDialog = 0;
    ControlHandle acceptButton = 0;
};

// Makes the panel, a child widget of host, whose procedure gets its controls' commands, Size and Destroy;
// host and its accept button become controls that can be asked for their geometry.
PanelHandles attachPanel(QDialog* host, QWidget* acceptButton, DialogProc procedure);
QWidget* panelWidget(ControlHandle panel);
// Runs the oldest scripted dialog answer on the panel, if there is one.
void runPanelScript(ControlHandle panel);
bool hasScriptedAnswer();
// Whether the panel's procedure ended the dialog (endDialog, or an exception).
bool panelEnded(ControlHandle panel);
// Destroy to the procedure and the filters, then the panel goes; the exception a handler threw, if any.
std::exception_ptr detachPanel(const PanelHandles& handles);

}  // namespace Platform::Ui::Detail
