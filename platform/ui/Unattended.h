#pragma once
// Internal to platform/ui: the answers of boxes and dialogs in unattended runs (see TestHooks.h).

#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

namespace Platform::Ui::Detail {

// Takes the next scripted answer (or the default) and records the box.
MessageBoxResult takeScriptedBoxAnswer(const MessageBoxRequest& request);
// Takes the next scripted answer (or a cancel) and records the dialog.
FileDialogResult takeScriptedDialogAnswer(const FileDialogRequest& request);
// Records a dialog answered without a script (an invalid initial name).
void recordDialog(const FileDialogRequest& request, const FileDialogResult& answer);
bool clipboardHeld();

}  // namespace Platform::Ui::Detail
