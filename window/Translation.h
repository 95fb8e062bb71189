#pragma once
// The translations the window framework applies to the texts it shows: the Message table for message
// boxes, the Dialog table for dialog titles. The text comes back unchanged while no language is loaded or
// when the table has no entry for it. Main thread only.

#include <string>

namespace Window {

std::wstring translateMessage(const std::wstring& text);
std::wstring translateDialog(const std::wstring& text);

}  // namespace Window
