/*
 * Sends each question or message of the edit commands to the hook installed for it, or to a
 * fallback when there is none. The input dialogs fall back to the values already in the request,
 * the confirm and error boxes to EditDialogs, and the quit request to doing nothing. Requests are
 * edited in place, so after a false answer their contents may already have changed and should be
 * dropped.
 */
#include "edit/commands/CommandDialogs.h"

#include "edit/commands/EditDialogs.h"

namespace Edit {

CommandDialogs& CommandDialogs::instance() {
    static CommandDialogs dialogs;
    return dialogs;
}

bool CommandDialogs::askFrameLength(FrameLengthRequest& request) const {
    // Clamped before the hook runs so that it starts in range; without a hook this is the final
    // answer, and -5 comes back as 0.
    if (request.frames < 0) request.frames = 0;
    if (request.frames > FrameLengthRequest::kMaxFrames) request.frames = FrameLengthRequest::kMaxFrames;
    if (!frameLengthDialog) return true;
    if (!frameLengthDialog(request)) return false;
    // The hook may write any number, so its answer is clamped again.
    if (request.frames < 0) request.frames = 0;
    if (request.frames > FrameLengthRequest::kMaxFrames) request.frames = FrameLengthRequest::kMaxFrames;
    return true;
}

bool CommandDialogs::askText(TextRequest& request) const {
    if (textDialog && !textDialog(request)) return false;
    // Checked with or without a hook: OK on an empty required text counts as cancelled.
    return !(request.required && request.text.empty());
}

bool CommandDialogs::askNameLabel(NameLabelRequest& request) const {
    // The caller checks what the user entered (and says why a name is refused); without a dialog the
    // starting name stands, and an empty one cannot be confirmed.
    if (nameLabelDialog) return nameLabelDialog(request);
    return !request.name.empty();
}

bool CommandDialogs::askMovementSetting(MovementSettingRequest& request) const {
    return !movementSettingDialog || movementSettingDialog(request);
}

bool CommandDialogs::confirm(const std::wstring& text, bool okIsDefault) const {
    if (confirmDialog) return confirmDialog(text, okIsDefault);
    return EditDialogs::confirm(text.c_str(), okIsDefault);
}

void CommandDialogs::showError(const std::wstring& text) const {
    if (errorDialog) return errorDialog(text);
    EditDialogs::showError(text.c_str());
}

void CommandDialogs::postError(const std::wstring& text) const {
    if (postedError) return postedError(text);
    EditDialogs::postError(text.c_str());
}

void CommandDialogs::requestQuit() const {
    if (quitRequest) quitRequest();
}

// Assigning a fresh object empties the hooks but keeps the instance itself, so references from
// instance() stay valid.
void CommandDialogs::reset() { *this = CommandDialogs(); }

}  // namespace Edit
