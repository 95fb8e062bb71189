#pragma once
// The translations applied to the texts that boxes, dialogs and commands show: the Message table for
// message boxes, the Dialog table for dialog titles. They sit beside the translation service, below every
// caller; the namespace is the one they began in. The text comes back unchanged while no language is loaded or
// when the table has no entry for it. Main thread only.

#include <string>

namespace Window {

std::wstring translateMessage(const std::wstring& text);
std::wstring translateDialog(const std::wstring& text);

}  // namespace Window
