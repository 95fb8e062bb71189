#pragma once
// Message boxes: a text, a caption, a set of buttons, an icon and a default button, owned by a window (it
// stays over it) or, without an owner, modal to the whole program. Unattended runs (Application.h) never
// show a box: it takes its scripted answer (TestHooks.h) or its default button and logs its text.
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace Platform::Ui {

enum class MessageBoxButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MessageBoxIcon { None, Error, Question, Warning, Information };

// The pressed button, numbered as the program's callers have always counted them.
enum class MessageBoxResult : int { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageBoxRequest {
    std::wstring text;
    std::wstring caption;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    MessageBoxIcon icon = MessageBoxIcon::None;
    int defaultButton = 0;   // index of the default button, from 0; out of range means the first
    WindowHandle owner = 0;  // 0: no owner, modal to the whole program
};

// The buttons of a set, in the order shown.
std::vector<MessageBoxResult> buttonsOf(MessageBoxButtons buttons);
// The button that Enter presses.
MessageBoxResult defaultAnswer(const MessageBoxRequest& request);

MessageBoxResult messageBox(const MessageBoxRequest& request);

}  // namespace Platform::Ui
