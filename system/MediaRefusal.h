#pragma once
// The text of a media file the program refuses: the box's first line "このファイルには対応していません",
// then the file, then why when that can be told: the file is missing, empty, or (for a kind that a reader
// claims) cut short or damaged. Main thread or any thread: it only reads the file's size.

#include <cstdint>
#include <string>

namespace System {

// readableKind: a reader of the program claims the file's kind (its extension), so a refusal of a
// non-empty file means its content is cut or damaged.
std::wstring unsupportedFileText(const std::wstring& path, bool readableKind);

// The setting that bounds a refused picture, named as the cache-size dialog names it (without its unit).
inline constexpr const wchar_t* kImageCacheSize = L"画像キャッシュサイズ";

// The refusal of a picture whose pixels alone are more than a cache may hold (decoded, 4 bytes each, for the
// image cache): the box's first line "画像が大きすぎるため読み込めません", the file, its size in pixels with
// the memory its pixels need, and the cache setting that bounds them (both in MiB).
std::wstring tooLargeImageText(const std::wstring& path, std::uint32_t width, std::uint32_t height,
                               std::uint64_t neededBytes, std::uint64_t limitBytes,
                               const wchar_t* limitName = kImageCacheSize);

inline constexpr const wchar_t* kTooLargeImage = L"画像が大きすぎるため読み込めません";

inline constexpr const wchar_t* kUnsupportedFile = L"このファイルには対応していません";

// A dropped file that could not be read: the box's first line "ファイルの読み込みに失敗しました", the file, then
// why (gone, or not to be opened).
std::wstring readFailedText(const std::wstring& path);

inline constexpr const wchar_t* kReadFailed = L"ファイルの読み込みに失敗しました";

}  // namespace System
