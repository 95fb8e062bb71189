/*
 * Moves text and pictures between the desktop clipboard, reached through Qt, and the program's
 * wide strings and packed bitmaps (a header, then rows of blue, green, red and perhaps alpha
 * bytes). Reading or writing content needs a successful open first, which sets one shared flag
 * that close clears; asking whether text or an image is there does not. All of this except close
 * and isOpen insists on the main thread. Refused calls return false or an empty result.
 */
#include "platform/ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cerrno>
#include <cstring>

#include "platform/ui/Application.h"
#include "platform/ui/QtSupport.h"
#include "platform/ui/Unattended.h"

namespace Platform::Ui::Clipboard {

namespace {

constexpr std::size_t kHeaderSize = 40;

bool opened = false;

// The thread check comes first, so another thread cannot start creating the application object
// once the main thread is known.
bool available() { return isMainThread() && ensureApplication(); }

// The flag is set only after open has ensured the application object, so callers that pass here
// can use the Qt clipboard without checking for it again.
bool ready() {
    if (!opened || !isMainThread()) {
        errno = EACCES;
        return false;
    }
    return true;
}

// Assembled byte by byte, lowest first, so the result depends neither on the host's byte order nor
// on the alignment of p.
std::uint32_t read32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t read16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
void write32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}
void write16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

}  // namespace

bool open(WindowHandle) {
    if (!isMainThread() || !ensureApplication()) {
        errno = EPERM;
        return false;
    }
    // Opening does not nest: a second open before close fails with EBUSY.
    if (opened || Detail::clipboardHeld()) {
        errno = EBUSY;
        return false;
    }
    opened = true;
    return true;
}

void close() { opened = false; }

bool isOpen() { return opened; }

bool hasText() {
    if (!available()) return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

// No value means either that the clipboard is not open, with errno set to EACCES, or that it holds
// no text.
std::optional<std::wstring> text() {
    if (!ready() || !hasText()) return std::nullopt;
    return Detail::fromQString(QGuiApplication::clipboard()->text());
}

bool setText(const std::wstring& text) {
    if (!ready()) return false;
    QGuiApplication::clipboard()->setText(Detail::toQString(text));
    return true;
}

bool setBitmap(std::span<const std::uint8_t> packed) {
    if (!ready()) return false;
    // The length is tested first, because read32 needs four bytes to be there.
    if (packed.size() < kHeaderSize || read32(packed.data()) < kHeaderSize) {
        errno = EINVAL;
        return false;
    }
    const std::uint8_t* header = packed.data();
    const std::int64_t width = static_cast<std::int32_t>(read32(header + 4));
    const std::int64_t signedHeight = static_cast<std::int32_t>(read32(header + 8));
    const int bits = read16(header + 14);
    const std::uint32_t compression = read32(header + 16);
    // Widened to 64 bits before the sign is dropped, since the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    const std::int64_t height = signedHeight < 0 ? -signedHeight : signedHeight;
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || compression != 0 ||
        (bits != 24 && bits != 32)) {
        errno = EINVAL;
        return false;
    }
    const std::size_t bytesPerPixel = static_cast<std::size_t>(bits / 8);
    // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, and (15 + 3)
    // & ~3 gives 16.
    const std::size_t rowSize = (bytesPerPixel * static_cast<std::size_t>(width) + 3) & ~std::size_t(3);
    const std::size_t offset = read32(header);
    // The first test keeps the subtraction from wrapping below zero. Dividing the remaining bytes
    // by the row size, rather than multiplying it by the height, leaves no product that could
    // overflow.
    if (packed.size() < offset || (packed.size() - offset) / rowSize < static_cast<std::size_t>(height)) {
        errno = EINVAL;
        return false;
    }
    QImage image(int(width), int(height), bits == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        errno = ENOMEM;
        return false;
    }
    for (int y = 0; y < int(height); ++y) {
        // Positive heights store the last row first.
        const int sourceRow = signedHeight > 0 ? int(height) - 1 - y : y;
        // With a positive height of 3, image row 0 reads stored row 2.
        const std::uint8_t* source = packed.data() + offset + rowSize * std::size_t(sourceRow);
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < int(width); ++x) {
            const std::uint8_t* pixel = source + bytesPerPixel * std::size_t(x);
            const int alpha = bits == 32 ? pixel[3] : 255;
            target[x] = qRgba(pixel[2], pixel[1], pixel[0], alpha);
        }
    }
    QGuiApplication::clipboard()->setImage(image);
    return true;
}

bool hasImage() {
    if (!available()) return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

std::vector<std::uint8_t> bitmap() {
    if (!ready() || !hasImage()) return {};
    // One fixed format lets the loop below read each row as QRgb values, whatever format the
    // clipboard's image had.
    const QImage image = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return {};
    const std::size_t width = std::size_t(image.width());
    const std::size_t height = std::size_t(image.height());
    const std::size_t rowSize = width * 4;
    // The zero fill also supplies the header fields not written below, among them the compression
    // at offset 16, which setBitmap requires to be 0.
    std::vector<std::uint8_t> packed(kHeaderSize + rowSize * height, 0);
    std::uint8_t* header = packed.data();
    write32(header, kHeaderSize);
    write32(header + 4, std::uint32_t(width));
    write32(header + 8, std::uint32_t(height));
    write16(header + 12, 1);
    write16(header + 14, 32);
    write32(header + 20, std::uint32_t(rowSize * height));
    for (std::size_t y = 0; y < height; ++y) {
        // The height is written as positive, so the last image row goes first; 32-bit rows need no
        // padding.
        const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(int(height - 1 - y)));
        std::uint8_t* target = packed.data() + kHeaderSize + rowSize * y;
        for (std::size_t x = 0; x < width; ++x) {
            target[4 * x + 0] = std::uint8_t(qBlue(source[x]));
            target[4 * x + 1] = std::uint8_t(qGreen(source[x]));
            target[4 * x + 2] = std::uint8_t(qRed(source[x]));
            target[4 * x + 3] = std::uint8_t(qAlpha(source[x]));
        }
    }
    return packed;
}

}  // namespace Platform::Ui::Clipboard
