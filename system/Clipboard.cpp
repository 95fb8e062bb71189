#include "system/Clipboard.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Window.h"
#include "system/EventCommandType.h"
#include "system/Exception.h"
#include "system/Log.h"

namespace System {

namespace {

constexpr std::size_t kHeaderSize = 40;

void put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void put16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

// The exception dialog of a failed copy, shown before the operation returns false (the main window runs
// the command at once on the main thread). From another thread it is posted; without a main window the
// text is only in the log.
void reportFailure(const std::exception& e) {
    const Platform::Ui::WindowHandle main = Platform::Ui::mainWindow();
    if (Platform::Ui::isMainThread() && Platform::Ui::isWindow(main)) {
        // The command owns the copy from here on.
        auto copy = std::make_unique<Exception::Error>(e.what());
        Platform::Ui::sendMessage(main, Platform::Ui::Message::User,
                                  static_cast<std::uintptr_t>(Event::EventCommandType::ShowException),
                                  reinterpret_cast<std::intptr_t>(copy.release()));
        return;
    }
    if (!Event::postExceptionCommand(Event::EventCommandType::ShowException, e))
        Log::error("System::Clipboard", "show exception dialog.\n%s", e.what());
}

}  // namespace

Clipboard::Clipboard() {
    if (!Platform::Ui::Clipboard::open(Platform::Ui::mainWindow()))
        throw Exception::fromLastError("OpenClipboard", "System::Clipboard::Clipboard");
}

Clipboard::~Clipboard() { Platform::Ui::Clipboard::close(); }

bool Clipboard::getText(std::wstring& out) {
    if (!Platform::Ui::Clipboard::hasText()) return false;
    try {
        Clipboard open;
        std::optional<std::wstring> text = Platform::Ui::Clipboard::text();
        if (!text) throw Exception::fromLastError("GetClipboardData", "System::Clipboard::getText");
        const std::size_t end = text->find(L'\0');
        if (end != std::wstring::npos) text->resize(end);
        out = std::move(*text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool Clipboard::setText(std::wstring_view text) {
    const std::size_t end = text.find(L'\0');
    if (end != std::wstring_view::npos) text = text.substr(0, end);
    try {
        Clipboard open;
        if (!Platform::Ui::Clipboard::setText(std::wstring(text)))
            throw Exception::fromLastError("SetClipboardData", "System::Clipboard::setText");
        return true;
    } catch (const std::exception& e) {
        reportFailure(e);
        return false;
    }
}

std::vector<std::uint8_t> Clipboard::packBitmap(const ClipboardImage& image) {
    constexpr const char* place = "System::Clipboard::setImage";
    if (image.format != formatBGRA && image.format != formatBGRX)
        throw Exception::fromMessage(place, "unsupported image format.", std::to_string(image.format));
    if (image.width <= 0 || image.height <= 0 || !image.pixels ||
        image.rowPitch < static_cast<std::int64_t>(image.width) * 4)
        throw Exception::fromMessage(place, "invalid image.", nullptr);
    const bool alpha = image.format == formatBGRA;
    const std::size_t bytesPerPixel = alpha ? 4 : 3;
    const std::size_t width = static_cast<std::size_t>(image.width);
    const std::size_t height = static_cast<std::size_t>(image.height);
    const std::size_t rowSize = (bytesPerPixel * width + 3) & ~std::size_t(3);
    if (rowSize > (std::numeric_limits<std::uint32_t>::max() - kHeaderSize) / height)
        throw Exception::fromMessage(place, "invalid image.", nullptr);
    const std::size_t imageSize = rowSize * height;

    std::vector<std::uint8_t> block(kHeaderSize + imageSize, 0);
    std::uint8_t* header = block.data();
    put32(header + 0, kHeaderSize);
    put32(header + 4, static_cast<std::uint32_t>(image.width));
    put32(header + 8, static_cast<std::uint32_t>(image.height));  // positive: rows bottom-up
    put16(header + 12, 1);
    put16(header + 14, static_cast<std::uint16_t>(bytesPerPixel * 8));
    put32(header + 16, 0);
    put32(header + 20, static_cast<std::uint32_t>(imageSize));
    for (std::size_t row = 0; row < height; ++row) {
        const std::uint8_t* source = image.pixels + static_cast<std::size_t>(image.rowPitch) * (height - 1 - row);
        std::uint8_t* target = block.data() + kHeaderSize + rowSize * row;
        if (alpha) {
            std::memcpy(target, source, width * 4);
        } else {
            for (std::size_t x = 0; x < width; ++x) std::memcpy(target + 3 * x, source + 4 * x, 3);
        }
    }
    return block;
}

bool Clipboard::setImage(const ClipboardImage& image) {
    try {
        const std::vector<std::uint8_t> block = packBitmap(image);
        Clipboard open;
        if (!Platform::Ui::Clipboard::setBitmap(block))
            throw Exception::fromLastError("SetClipboardData", "System::Clipboard::setImage");
        return true;
    } catch (const std::exception& e) {
        reportFailure(e);
        return false;
    }
}

}  // namespace System
