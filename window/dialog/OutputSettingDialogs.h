#pragma once
// The writers' settings dialogs, opened from the settings button of the save dialog's panel: the AVI
// writer's pixel and sample formats, one integer (the JPEG quality) and the sequence writer's transparency
// and quality; and the PNG writer's two-item choice at the pointer. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "window/dialog/DialogItems.h"
#include "window/dialog/DialogTemplate.h"

namespace Dialog {

class AviFileSaveDialog : public DialogTemplate {
public:
    // The names each list offers, in order.
    static const std::vector<std::wstring>& videoTypes();
    static const std::vector<std::wstring>& audioTypes();

    // Lists "Video" and "Audio", each on the entry equal to the current name (the first when none is), over
    // the save dialog it is asked from (0: over the main window); true on OK with the chosen names.
    static bool show(const std::wstring& title, ControlHandle saveDialog, std::wstring& videoType,
                     std::wstring& audioType);
};

class InputIntegerDialog : public DialogTemplate {
public:
    InputIntegerDialog(const wchar_t* label, std::int32_t value, std::int32_t minimum, std::int32_t maximum);
    // True on OK with a value inside the range. Over the program's dialog it is asked from (0: over the main
    // window).
    static bool show(const std::wstring& title, const wchar_t* label, std::int32_t& value, std::int32_t minimum,
                     std::int32_t maximum, ControlHandle ownerDialog = 0);

    DialogItemInteger* integer = nullptr;
};

class ImageSaveSettingDialog : public DialogTemplate {
public:
    // transparent: the index in "なし", "あり"; quality 1 to 100; over the save dialog it is asked from (0: over
    // the main window). True on OK with both.
    static bool show(const std::wstring& title, ControlHandle saveDialog, std::int32_t& transparent,
                     std::int32_t& quality);
};

// A popup menu at the pointer with radio-style items, the checked one marked; the index chosen, or -1.
std::int32_t showChoiceMenu(const std::vector<std::wstring>& items, std::int32_t checked);

}  // namespace Dialog
