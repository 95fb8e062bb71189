/*
 * Reads BMP and TGA stills in two stages. The reader's open picks a file class by extension, and
 * that class's open checks the header and works out where the pixels lie. Its readVideo relies on
 * those fields, so it needs a successful open first; it loads the pixels into a scratch buffer
 * shared under a lock and copies them into a new image. Standard exceptions stay inside: open then
 * gives false and readVideo null.
 */
#include "plugin/ImageFileReader.h"

#include <cstring>
#include <mutex>

#include "system/File.h"
#include "system/FileName.h"

using namespace std::string_literals;

namespace Plugin {
namespace {

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// Built byte by byte, low byte first, so it works at unaligned offsets such as header + 18. Each
// byte is widened before its shift, because a top byte of 0x80 or more would not fit a signed int.
std::uint32_t u32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// A still is one frame at rate 1/1. Only 32-bit files get the format with alpha.
void setStill(InputFile& file, std::uint32_t bits, std::uint32_t width, std::uint32_t height) {
    file.flags = InputFile::kVideo;
    file.frameCount = 1;
    file.rate = 1;
    file.scale = 1;
    file.width = width;
    file.height = height;
    file.imageFormat = bits == 32 ? Media::ImageFormat::kBGRA : Media::ImageFormat::kBGRX;
}

}  // namespace

ImageFileReader::ImageFileReader() {
    name = L"Uncompressed Image File Reader";
    // The s suffix keeps the embedded zeros that separate the label and pattern pairs; a plain
    // literal would be cut at the first one.
    fileFilter = L"BmpFile (*.bmp)\0*.bmp\0TgaFile (*.tga)\0*.tga\0\0"s;
    flags = kVideo | kImage;
}

std::shared_ptr<InputFile> ImageFileReader::open(const std::wstring& path, std::uint32_t) {
    const std::wstring extension = System::FileName::getExtension(path);
    if (extension == L"bmp") {
        auto file = std::make_shared<InputBmpImageFile>();
        if (file->open(path)) return file;
    } else if (extension == L"tga") {
        auto file = std::make_shared<InputTgaImageFile>();
        if (file->open(path)) return file;
    }
    return {};
}

bool ImageFileReader::InputBmpImageFile::open(const std::wstring& filePath) {
    try {
        System::File file(System::FileName::expanded(filePath), System::File::kRead);
        std::uint8_t header[54];
        file.readBlock(header, sizeof header);
        const std::uint64_t fileSize = file.getSize();
        file.close();
        const std::int32_t rawWidth = static_cast<std::int32_t>(u32(header + 18));
        const std::int32_t rawHeight = static_cast<std::int32_t>(u32(header + 22));
        const std::uint16_t bits = u16(header + 28);
        // Only the 40-byte info header with compression 0 is taken, since the offsets used here
        // and the plain row layout hold for that form.
        if (header[0] != 'B' || header[1] != 'M' || u32(header + 14) != 40 || u32(header + 30) != 0) return false;
        if (bits != 24 && bits != 32) return false;
        // Negated as unsigned, because the lowest value, -2147483648, has no positive counterpart
        // in 32 signed bits; here it becomes 2147483648.
        const std::uint32_t w = rawWidth < 0 ? 0u - std::uint32_t(rawWidth) : std::uint32_t(rawWidth);
        const std::uint32_t h = rawHeight < 0 ? 0u - std::uint32_t(rawHeight) : std::uint32_t(rawHeight);
        if (!acceptedImageSize(w, h)) return false;
        dataOffset = u32(header + 10);
        // The pixels must lie inside the file.
        const std::uint64_t stride = (std::uint64_t(bits / 8) * w + 3) / 4 * 4;
        // Rows are padded to 4 bytes: at 24 bits a width of 5 takes 15 bytes, stored as 16. With a
        // height of 3 and an offset of 54 the file needs at least 102 bytes.
        if (std::uint64_t(dataOffset) + stride * h > fileSize) return false;
        topDown = rawHeight < 0;
        path = filePath;
        setStill(*this, bits, w, h);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::shared_ptr<Media::ImageBuffer> ImageFileReader::InputBmpImageFile::readVideo(std::int32_t) {
    try {
        VideoScratch& scratch = videoScratch();
        // Held to the return, since the header and the pixels both sit in the shared scratch. The
        // image handed back has its own memory and outlives the lock.
        std::lock_guard lock(scratch.mutex);
        System::File file(System::FileName::expanded(path), System::File::kRead);
        file.seek(dataOffset);
        Media::ImageBuffer::getBitmapInfoHeader(scratch.header, imageFormat, width, height);
        scratch.buffer.allocMemory(scratch.header.biSizeImage);
        file.readBlock(scratch.buffer.data(), scratch.header.biSizeImage);
        auto image = Media::ImageBuffer::makeShared(imageFormat, width, height);
        image->convertFrom(scratch.header, scratch.buffer.data(), scratch.buffer.size());
        if (topDown) {
            // The conversion takes the rows as bottom-up; stored top-down they are turned back over.
            const std::size_t bytes = std::size_t(width) * 4;
            std::vector<std::uint8_t> row(bytes);
            // Swaps rows from both ends towards the middle: with a height of 5, 0 with 4 and 1
            // with 3, while row 2 stays.
            for (std::uint32_t y = 0; y < height / 2; ++y) {
                std::memcpy(row.data(), image->row(y), bytes);
                std::memcpy(image->row(y), image->row(height - 1 - y), bytes);
                std::memcpy(image->row(height - 1 - y), row.data(), bytes);
            }
        }
        file.close();
        return image;
    } catch (const std::exception&) {
        return {};
    }
}

bool ImageFileReader::InputTgaImageFile::open(const std::wstring& filePath) {
    try {
        System::File file(System::FileName::expanded(filePath), System::File::kRead);
        std::uint8_t header[18];
        file.readBlock(header, sizeof header);
        const std::uint64_t fileSize = file.getSize();
        file.close();
        const std::uint32_t bits = header[16];
        // Type 2 is uncompressed true colour. Bit 0x10 marks pixels stored right to left, which
        // the copy in readVideo does not handle.
        if (header[2] != 2 || (bits != 24 && bits != 32) || (header[17] & 0x10) != 0) return false;
        const std::uint32_t w = u16(header + 12);
        const std::uint32_t h = u16(header + 14);
        if (!acceptedImageSize(w, h)) return false;
        dataOffset = 18u + header[0];
        // A true-colour image may still carry a colour map; its entries lie between the ID field and the
        // pixels, and are skipped rather than read as pixels.
        if (header[1] == 1) dataOffset += std::uint32_t(u16(header + 5)) * ((header[7] + 7u) / 8u);
        rowBytes = w * bits / 8;
        imageSize = h * rowBytes;
        if (std::uint64_t(dataOffset) + imageSize > fileSize) return false;
        // Bit 0x20 set means the top row comes first.
        rowStep = (header[17] & 0x20) != 0 ? 1 : -1;
        path = filePath;
        setStill(*this, bits, w, h);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::shared_ptr<Media::ImageBuffer> ImageFileReader::InputTgaImageFile::readVideo(std::int32_t) {
    try {
        VideoScratch& scratch = videoScratch();
        std::lock_guard lock(scratch.mutex);
        System::File file(System::FileName::expanded(path), System::File::kRead);
        file.seek(dataOffset);
        scratch.buffer.allocMemory(imageSize);
        file.readBlock(scratch.buffer.data(), imageSize);
        file.close();
        auto image = Media::ImageBuffer::makeShared(imageFormat, width, height);
        const std::uint32_t bytesPerPixel = rowBytes / width;
        for (std::uint32_t y = 0; y < height; ++y) {
            // The image is filled from the top down. For a bottom-up file of height 4, row 0 comes
            // from stored row 3.
            const std::uint32_t stored = rowStep > 0 ? y : height - 1 - y;
            const std::uint8_t* s = scratch.buffer.data() + std::size_t(stored) * rowBytes;
            std::uint8_t* d = image->row(y);
            if (bytesPerPixel == 4) {
                // Four-byte pixels already have the image's layout, so the row is copied whole.
                std::memcpy(d, s, rowBytes);
            } else {
                // Three-byte pixels are spread to four; the last byte is unused in the BGRX format
                // that setStill chose.
                for (std::uint32_t x = 0; x < width; ++x, s += 3, d += 4)
                    d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 0;
            }
        }
        return image;
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace Plugin
