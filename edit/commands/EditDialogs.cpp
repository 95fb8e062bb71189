/*
 * Carries scene settings between the model and the dialogs, and wraps the program's message and
 * file boxes. Settings are read with SceneSettings::of, edited and checked by askScene, then
 * written back with applyTo. askName and askScene work on a copy and hand it back only once it is
 * accepted, so a cancelled or refused dialog leaves the caller's values as they were.
 */
#include "edit/commands/EditDialogs.h"

#include "edit/Scene.h"
#include "system/FileDialog.h"
#include "system/Log.h"
#include "system/MessageBox.h"

namespace Edit {

// The result is a detached copy: changing it does not touch the scene until applyTo, and ==
// against a newer copy shows whether a setting differs.
SceneSettings SceneSettings::of(const Scene& scene) {
    SceneSettings values;
    values.name = scene.name;
    values.width = scene.width;
    values.height = scene.height;
    values.videoRate = scene.videoRate;
    values.videoScale = scene.videoScale;
    values.audioRate = scene.audioRate;
    values.background = scene.background;
    values.outputFile = scene.outputFile;
    values.outputWidth = scene.outputWidth;
    values.outputHeight = scene.outputHeight;
    values.outputAudio = scene.outputAudio;
    return values;
}

bool SceneSettings::isValid(bool withName) const {
    const auto size = [](std::int32_t value) { return value >= kMinSize && value <= kMaxSize; };
    // An export size of 0 means the scene's own size.
    const auto exportSize = [&](std::int32_t value) { return value == 0 || size(value); };
    // Both size limits are inclusive, so 32 and 16384 pass and 31 fails. Export width and height
    // are judged separately: 0 by 720 passes, 16 by 720 does not. The rates and the scale have no
    // upper limit here.
    return (!withName || !name.empty()) && size(width) && size(height) && videoRate >= 1 && videoScale >= 1 &&
           audioRate >= 1 && exportSize(outputWidth) && exportSize(outputHeight);
}

// Neither checks the values nor records an undo step; the caller must run isValid and save the
// before-state first.
void SceneSettings::applyTo(Scene& scene, bool withName) const {
    if (withName) scene.name = name;
    scene.width = width;
    scene.height = height;
    scene.videoRate = videoRate;
    scene.videoScale = videoScale;
    scene.audioRate = audioRate;
    scene.background = background;
    scene.outputFile = outputFile;
    scene.outputWidth = outputWidth;
    scene.outputHeight = outputHeight;
    // Stored as 0 or 1: a value of 2 becomes 1, so settings read back afterwards can differ from
    // the ones applied.
    scene.outputAudio = outputAudio ? 1 : 0;
}

bool EditDialogs::askName(const std::wstring& title, std::wstring& text) const {
    std::wstring entered = text;
    if (nameDialog && !nameDialog(title, entered)) return false;
    // Without a hook the caller's own text is tested here, so an empty starting name is refused
    // too.
    if (entered.empty()) {
        System::Log::warn("Edit::EditDialogs::askName", L"name required : %s", title);
        return false;
    }
    text = std::move(entered);
    return true;
}

bool EditDialogs::askScene(const std::wstring& title, bool withName, SceneSettings& values) const {
    SceneSettings entered = values;
    if (sceneDialog && !sceneDialog(title, withName, entered)) return false;
    // Also covers values that no dialog has touched: a starting width of 20 returns false and
    // leaves the caller's settings unchanged.
    if (!entered.isValid(withName)) {
        System::Log::warn("Edit::EditDialogs::askScene", L"invalid scene setting : %s", title);
        return false;
    }
    values = std::move(entered);
    return true;
}

bool EditDialogs::confirm(const wchar_t* text, bool okIsDefault) { return Dialog::confirm(text, okIsDefault); }

SaveAnswer EditDialogs::askYesNoCancel(const wchar_t* text) {
    // Cancel (the third button) is the default: Enter keeps the work open.
    const Dialog::MessageBoxResult result =
        Dialog::showMessageBox({text ? text : L"", std::wstring(L"Mobrix Tavlek2"),
                                Dialog::MessageBoxButtons::YesNoCancel, Dialog::MessageBoxIcon::Warning, 2, true});
    if (result == Dialog::MessageBoxResult::Yes) return SaveAnswer::Yes;
    if (result == Dialog::MessageBoxResult::No) return SaveAnswer::No;
    // Every result other than Yes and No ends here, so an unexpected one cannot be taken for
    // consent to save or discard.
    return SaveAnswer::Cancel;
}

// The text must not be null, as a std::wstring is built straight from it; askYesNoCancel, by
// contrast, shows null as an empty text.
void EditDialogs::showError(const wchar_t* text) { Dialog::showErrorText(std::wstring(text)); }

void EditDialogs::showWarning(const std::wstring& text) {
    Dialog::showMessageBox({text, std::wstring(L"Mobrix Tavlek2"), Dialog::MessageBoxButtons::Ok,
                            Dialog::MessageBoxIcon::Warning, 0, true});
}

// Needs a non-null text as showError does. The string handed on is a copy, so the caller's buffer
// need not outlive the call.
void EditDialogs::postError(const wchar_t* text) { Dialog::postErrorText(std::wstring(text)); }

bool EditDialogs::openFile(std::wstring& path, const std::wstring& filter) {
    return Dialog::openFileDialog(path, filter);
}

bool EditDialogs::saveFile(std::wstring& path, const std::wstring& filter) {
    return Dialog::saveFileDialog(path, filter, nullptr, true, Dialog::kOverwritePrompt);
}

}  // namespace Edit
