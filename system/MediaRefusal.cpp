/*
 * Builds multi-line refusal texts: a headline, the path, then a reason or the sizes. The reason
 * comes from probing the file when the text is built, so it describes the file at that moment, not
 * at the time of the failed load.
 */
#include "system/MediaRefusal.h"

#include <exception>

#include "system/File.h"
#include "system/Format.h"
#include "system/Translation.h"

namespace System {

std::wstring unsupportedFileText(const std::wstring& path, bool readableKind) {
    std::wstring text = Window::translateMessage(kUnsupportedFile);
    if (path.empty()) return text;
    text += L"\n\n" + path;
    // A track of a file with several is named ":N" followed by the file's path.
    const std::wstring file = path.size() > 2 && path[0] == L':' ? path.substr(2) : path;
    // The probes use the path without its track prefix, while the text shows it in full. A
    // directory counts as not found.
    if (!File::exists(file) || File::isDirectory(file)) return text + L"\nファイルが見つかりません";
    std::uint64_t size = 1;
    try {
        // Opening may log a failure of its own; the refusal is the message the user gets.
        size = File(file, File::kRead).getSize();
    } catch (const std::exception&) {
        return text + L"\nファイルを開けません";
    }
    // Emptiness is tested before the kind, so an empty file of a readable kind is not called
    // damaged.
    if (size == 0) return text + L"\nファイルが空です (0 バイト)";
    if (readableKind) return text + L"\nファイルが途中で切れているか、壊れています";
    return text;
}

std::wstring readFailedText(const std::wstring& path) {
    std::wstring text = std::wstring(kReadFailed) + L"\n\n" + path;
    // Nothing is opened here: a file that exists gets the cannot-open reason.
    if (!File::exists(path) || File::isDirectory(path)) return text + L"\nファイルが見つかりません";
    return text + L"\nファイルを開けません";
}

std::wstring tooLargeImageText(const std::wstring& path, std::uint32_t width, std::uint32_t height,
                               std::uint64_t neededBytes, std::uint64_t limitBytes, const wchar_t* limitName) {
    // The need rounds up and the limit below rounds down, so a need of 1048577 bytes against a
    // limit of 1048576 reads as 2 MiB against 1.
    const auto mebibytes = [](std::uint64_t bytes) { return static_cast<unsigned long long>((bytes + 0xFFFFF) >> 20); };
    return Window::translateMessage(kTooLargeImage) + L"\n\n" + path + L"\n" +
           format(L"%u x %u ピクセル (展開に %llu MiB)", width, height, mebibytes(neededBytes)) + L"\n" +
           format(L"%s %llu MiB を超えています", limitName, static_cast<unsigned long long>(limitBytes >> 20));
}

}  // namespace System
