#pragma once
// The text of a media file the program refuses: the box's first line "このファイルには対応していません",
// then the file, then why when that can be told: the file is missing, empty, or (for a kind that a reader
// claims) cut short or damaged. Main thread or any thread: it only reads the file's size.

#include <string>

namespace System {

// readableKind: a reader of the program claims the file's kind (its extension), so a refusal of a
// non-empty file means its content is cut or damaged.
std::wstring unsupportedFileText(const std::wstring& path, bool readableKind);

inline constexpr const wchar_t* kUnsupportedFile = L"このファイルには対応していません";

}  // namespace System
