#pragma once
// System::Clipboard moves text and images between the program and the system clipboard.
//
// An object of the class is a scoped guard: it opens the clipboard for the main window and closes it when
// it goes, also during unwinding. The three operations each open and close it once. Images go to the
// clipboard as a packed device-independent bitmap (a BITMAPINFOHEADER and the rows, last row first).
//
// A failure inside setText or setImage does not leave them: the exception dialog is shown (by the main
// window, before the operation returns) and the result is false. getText fails silently.
// Main thread only; the render thread reaches setImage through the clipboard-image event command, which
// it posts with an image of its own (OwnedClipboardImage) and does not wait for.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace System {

// An image for the clipboard: rows as they lie in memory, top row first, rowPitch bytes apart.
struct ClipboardImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rowPitch = 0;
    std::uint32_t format = 0;  // pixel format code: 87 8-bit BGRA, 88 8-bit BGRX
    const std::uint8_t* pixels = nullptr;
};

// An image with its own pixels: what a render thread hands to the main thread for the clipboard.
struct OwnedClipboardImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rowPitch = 0;
    std::uint32_t format = 0;
    std::vector<std::uint8_t> pixels;
    ClipboardImage view() const { return {width, height, rowPitch, format, pixels.data()}; }
};

class Clipboard {
public:
    static constexpr std::uint32_t formatBGRA = 87;
    static constexpr std::uint32_t formatBGRX = 88;

    // Throws ("OpenClipboard", "System::Clipboard::Clipboard") when the clipboard cannot be opened.
    Clipboard();
    ~Clipboard();
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    // True and the clipboard's Unicode text in out; false (out unchanged) when it holds none or reading
    // failed.
    static bool getText(std::wstring& out);
    // Places the text, up to its first NUL, as Unicode text; false after a failure.
    static bool setText(std::wstring_view text);
    // Places the image as a packed bitmap; false after a failure (also for a format other than 87 and 88).
    static bool setImage(const ClipboardImage& image);
    // The same for any image type with width, height, pitch, format and data() (a CPU image of the media
    // services).
    template <typename Image>
    requires requires(const Image& image) {
        image.width;
        image.height;
        image.pitch;
        image.format;
        image.data();
    }
    static bool setImage(const Image& image) {
        return setImage(ClipboardImage{static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height),
                                       static_cast<std::int32_t>(image.pitch), static_cast<std::uint32_t>(image.format),
                                       reinterpret_cast<const std::uint8_t*>(image.data())});
    }

    // The block setImage places: the 40-byte header (32 bits per pixel for BGRA, else 24) followed by the
    // rows, each padded to a multiple of 4 bytes, the image's last row first. Throws for an empty image or a
    // format other than BGRA and BGRX.
    static std::vector<std::uint8_t> packBitmap(const ClipboardImage& image);
};

}  // namespace System
