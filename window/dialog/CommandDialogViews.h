#pragma once
// The dialogs that the edit commands ask their values through (edit/commands/CommandDialogs.h and
// EditDialogs.h), built from the dialog framework: the frame length, the one-line text, the name with a
// folder label, the scene settings and the movement parameters. Each function shows its dialog over the
// main window and writes the values back only on OK. Main thread only.

#include "edit/commands/CommandDialogs.h"
#include "edit/commands/EditDialogs.h"
#include "window/MovementSettingDialog.h"
#include "window/dialog/DialogItems.h"

namespace Dialog {

// A seconds field and a frames field holding one length; typing into either rewrites the other.
class FrameLengthDialog : public DialogTemplate {
public:
    FrameLengthDialog(std::int32_t frames, std::int32_t videoRate, std::int32_t videoScale);
    bool hookProcedure(ControlHandle dialog, Platform::Ui::DialogMessage message, std::uintptr_t wParam,
                       std::intptr_t lParam) override;
    void syncLength();

    // The dialog under the request's title; with the request's check box when it asks for one.
    static bool show(Edit::FrameLengthRequest& request);
    // The insertion form: the check box "基準フレーム上のオブジェクトを伸長する", ticked as the request says.
    static bool showInsertFrame(Edit::FrameLengthRequest& request);

    DialogItemNumber* seconds = nullptr;
    DialogItemInteger* frames = nullptr;

private:
    std::int32_t rate_;
    std::int32_t scale_;
    std::wstring lastFrames_;
    std::wstring lastSeconds_;
};

// The scene dialog: name (optional), resolution, frame rate, sampling rate, background, output size and
// audio output. Size-fixed (the output dialog's scene button), only the output size and audio output can be
// changed and only they are written back.
class SceneDialog : public DialogTemplate {
public:
    SceneDialog(const Edit::SceneSettings& values, bool withName, bool sizeFixed = false);
    bool hookProcedure(ControlHandle dialog, Platform::Ui::DialogMessage message, std::uintptr_t wParam,
                       std::intptr_t lParam) override;
    void readBack(Edit::SceneSettings& values) const;

    // The scene settings under the title, with the name field when withName; on OK the values are written
    // back.
    static bool show(const std::wstring& title, bool withName, Edit::SceneSettings& values);
    // The output dialog's scene button: size-fixed, over the save dialog it is asked from (0: the main window).
    static bool showOutput(const std::wstring& title, Edit::SceneSettings& values, ControlHandle saveDialog = 0);

    DialogItemText* name = nullptr;
    DialogItemImageSize* size = nullptr;
    DialogItemNumber* frameRate = nullptr;
    DialogItemInteger* audioRate = nullptr;
    DialogItemColor* background = nullptr;
    DialogItemImageSize* outputSize = nullptr;
    DialogItemListBox* audioOutput = nullptr;
    bool sizeFixed = false;

private:
    void showOutputCues();
    std::wstring titleText_;
    // The rate as the scene holds it and as the field shows it: an untouched field gives the scene's own
    // rate back, not the nearest one its shown decimals make.
    std::int32_t shownRate_ = 0;
    std::int32_t shownScale_ = 0;
    std::wstring shownFps_;
};

bool showTextDialog(Edit::TextRequest& request);
bool showNameDialog(const std::wstring& title, std::wstring& text);
bool showMovementSettingDialog(MovementSettingDialog& dialog);

}  // namespace Dialog
