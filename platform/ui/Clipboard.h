#pragma once
// The system clipboard: Unicode text and images. Images travel as packed device-independent bitmaps (a
// 40-byte BITMAPINFOHEADER followed by the pixel rows, uncompressed, 24 or 32 bits per pixel), the form the
// program builds them in. The clipboard is opened for a window around each use, as on the desktop, so that
// a holder elsewhere makes the operation fail instead of racing it. Main thread only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace Platform::Ui::Clipboard {

// False with errno EBUSY while it is held open elsewhere, EPERM off the main thread or without a window
// system.
bool open(WindowHandle owner);
void close();
bool isOpen();

// Whether the clipboard offers Unicode text or an image; these two need it not to be opened.
bool hasText();
bool hasImage();
// Reading and writing need the clipboard opened; they fail with errno EACCES otherwise.
std::optional<std::wstring> text();
// Replaces the clipboard's content by the text.
bool setText(const std::wstring& text);
// Replaces the clipboard's content by the image of a packed bitmap; EINVAL when it is not one that can be
// read (bad header, rows missing, not 24 or 32 bits per pixel, compressed).
bool setBitmap(std::span<const std::uint8_t> packedBitmap);
// The clipboard's image as a 32-bit bottom-up packed bitmap (B, G, R, A); empty when there is none.
std::vector<std::uint8_t> bitmap();

}  // namespace Platform::Ui::Clipboard
