#pragma once
// Edit::CommandDialogs: the dialogs and message boxes that the edit commands show.
//
// The input dialogs (frame length, text, alias name and label, movement setting) are hooks that the dialog
// layer sets once it exists (the program's are installed by app/CommandHooks.cpp); tests set them to answer. Without a
// hook a dialog confirms the values the command passed in (a required text left empty counts as cancelled), so a
// command whose dialog is not installed yet runs with its starting values. The confirm box and the error boxes default
// to the program's message boxes; a hook replaces them (tests collect the texts). Texts are given untranslated: the
// boxes translate them. The quit request ends the message loop (a restart); without its hook nothing is posted.
// Process-wide, main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Edit {

// The frame-length dialog: a seconds item "秒数指定" and a frames item "フレーム数指定" holding one length
// (0 .. 2000000000 frames; the seconds follow the rate and scale); with the insertion check box
// "基準フレーム上のオブジェクトを伸長する" when withCheck.
struct FrameLengthRequest {
    static constexpr std::int32_t kMaxFrames = 2000000000;

    std::wstring title;
    std::int32_t frames = 0;  // in: the starting value; out: the entered one
    std::int32_t videoRate = 30;
    std::int32_t videoScale = 1;
    bool withCheck = false;
    bool checked = true;  // in: ticked at first; out: the box's state
};

// A text dialog with one item (the name dialog of objects).
struct TextRequest {
    std::wstring title;
    std::wstring caption;  // "名前"
    std::wstring text;     // in: the starting text; out: the entered one
    bool required = false;
};

// The alias dialog: a name item and a label box that offers the labels already in use.
struct NameLabelRequest {
    std::wstring subject;  // what the alias is made from: "オブジェクト", "全体" or the effect's name
    std::wstring title;    // translated "エイリアスを作成" " - " subject
    std::wstring caption;  // the name item's caption
    std::wstring name;
    std::wstring label;
    std::vector<std::wstring> labels;
};

// The movement-setting dialog: one number row per parameter of a number item's movement mode.
struct MovementSettingRequest {
    std::wstring title;               // the movement's translated name
    std::vector<std::wstring> names;  // the parameters' translated names
    std::vector<double> values;       // in: the values the movement reads; out: the entered ones
};

class CommandDialogs {
public:
    static CommandDialogs& instance();

    std::function<bool(FrameLengthRequest&)> frameLengthDialog;
    std::function<bool(TextRequest&)> textDialog;
    std::function<bool(NameLabelRequest&)> nameLabelDialog;
    std::function<bool(MovementSettingRequest&)> movementSettingDialog;
    // OK/Cancel with a warning icon; okIsDefault makes OK the default button. True on OK.
    std::function<bool(const std::wstring& text, bool okIsDefault)> confirmDialog;
    // The modal error box (showError) and the error posted to the main window and shown later (postError).
    std::function<void(const std::wstring& text)> errorDialog;
    std::function<void(const std::wstring& text)> postedError;
    // Posts the quit message to the main loop.
    std::function<void()> quitRequest;

    bool askFrameLength(FrameLengthRequest& request) const;
    bool askText(TextRequest& request) const;
    // True on OK, whatever name was entered: the caller checks it.
    bool askNameLabel(NameLabelRequest& request) const;
    // True on OK (the values as entered); without a dialog the values stand as they are.
    bool askMovementSetting(MovementSettingRequest& request) const;
    bool confirm(const std::wstring& text, bool okIsDefault) const;
    void showError(const std::wstring& text) const;
    void postError(const std::wstring& text) const;
    void requestQuit() const;

    // Removes every hook (tests).
    void reset();
};

}  // namespace Edit
