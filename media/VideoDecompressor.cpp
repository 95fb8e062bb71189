/*
 * Drives a video codec through opening, format negotiation, decoding and closing. The caller fills
 * sourceFormat and calls open, then alternates send with nextPicture and takePicture, and calls
 * sendEnd once the stream runs out. The decompressing flag is set only after the codec has
 * accepted an output and begun, and the decoding methods do nothing without it. Codec calls with a
 * result code report refusal as false, while a fault inside the codec leaves the guard as an
 * exception.
 */
#include "media/VideoDecompressor.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "system/Exception.h"

namespace Media {
namespace {

// toCodec copies one header over the other byte by byte. This checks only the size, so the field
// order of the two structs must also be kept the same.
static_assert(sizeof(BitmapInfoHeader) == sizeof(Platform::Codec::BitmapHeader));

constexpr const char* kDecodePlace = "Media::VideoDecompressor::decode";

Platform::Codec::BitmapHeader toCodec(const BitmapInfoHeader& header) {
    Platform::Codec::BitmapHeader out;
    std::memcpy(static_cast<void*>(&out), &header, sizeof out);
    return out;
}

}  // namespace

VideoDecompressor::~VideoDecompressor() {
    try {
        // Closing can throw from the crash guard, and an exception leaving a destructor would end
        // the program.
        close();
    } catch (const std::exception&) {
        // Logged when it was made; a destructor has nobody to hand it to.
    }
}

BitmapInfoHeader VideoDecompressor::sourceHeader() const {
    BitmapInfoHeader header;
    // Copying avoids any assumption about the alignment of the byte buffer. Callers must first
    // know that it holds a whole header.
    std::memcpy(static_cast<void*>(&header), sourceFormat.data(), sizeof header);
    return header;
}

bool VideoDecompressor::open(std::uint32_t handler) {
    // Drops any codec from an earlier open, so the object can be used again for another stream.
    close();
    if (sourceFormat.size() < sizeof(BitmapInfoHeader)) return false;
    const Platform::Codec::BitmapHeader source = toCodec(sourceHeader());
    constexpr const char* place = "Media::VideoDecompressor::open";
    System::Exception::guardedCall("ICOpen", place,
                                   [this, handler] { codec = Platform::Codec::VideoCodec::open(handler); });
    // Each further search runs only while codec is still null, so the first one found is kept even
    // if it later accepts none of the outputs.
    if (!codec)
        System::Exception::guardedCall(
            "ICOpen", place, [this, &source] { codec = Platform::Codec::VideoCodec::open(source.biCompression); });
    if (!codec)
        System::Exception::guardedCall("ICLocate", place,
                                       [this, &source] { codec = Platform::Codec::VideoCodec::locate(source); });
    if (!codec) return false;
    // Evaluation stops at the first format accepted, which leaves outputFormat describing that
    // one.
    if (queryFormat(makeFourCC('Y', 'U', 'Y', '2'), 16) || queryFormat(kBiRgb, 32) || queryFormat(kBiRgb, 24))
        return true;
    close();
    return false;
}

bool VideoDecompressor::queryFormat(std::uint32_t compression, std::uint16_t bitCount) {
    if (!codec || sourceFormat.size() < sizeof(BitmapInfoHeader)) return false;
    const BitmapInfoHeader source = sourceHeader();
    if (!bitCount) bitCount = source.biBitCount;
    // Widened to 64 bits before abs, because the smallest 32-bit value has no positive
    // counterpart. The signs themselves are kept in outputFormat.
    const std::uint64_t width = std::uint64_t(std::abs(std::int64_t(source.biWidth)));
    const std::uint64_t height = std::uint64_t(std::abs(std::int64_t(source.biHeight)));
    // Rows are padded to 4 bytes: at 24 bits a width of 5 takes 15 bytes, rounded up to 16. A size
    // that does not fit the 32-bit biSizeImage is refused below.
    const std::uint64_t imageSize = ((bitCount / 8) * width + 3) / 4 * 4 * height;
    if (imageSize > UINT32_MAX) return false;
    outputFormat.biSize = sizeof(BitmapInfoHeader);
    outputFormat.biWidth = source.biWidth;
    outputFormat.biHeight = source.biHeight;
    outputFormat.biPlanes = 1;
    outputFormat.biBitCount = bitCount;
    outputFormat.biCompression = compression;
    outputFormat.biSizeImage = std::uint32_t(imageSize);

    const Platform::Codec::BitmapHeader in = toCodec(source);
    const Platform::Codec::BitmapHeader out = toCodec(outputFormat);
    constexpr const char* place = "Media::VideoDecompressor::queryFormat";
    // Starts as an error, so only a result that the codec returned can count as success.
    std::int32_t result = Platform::Codec::kIcError;
    System::Exception::guardedCall("ICSendMessage", place,
                                   [this, &in, &out, &result] { result = codec->query(in, out); });
    if (result != Platform::Codec::kIcOk) return false;
    // Codec set-up data follows the 40-byte header in the stream format.
    const std::uint8_t* extra = sourceFormat.data() + sizeof(BitmapInfoHeader);
    const std::size_t extraSize = sourceFormat.size() - sizeof(BitmapInfoHeader);
    System::Exception::guardedCall("ICSendMessage", place, [this, &in, &out, &result, extra, extraSize] {
        result = codec->begin(in, out, extraSize ? extra : nullptr, extraSize);
    });
    if (result != Platform::Codec::kIcOk) return false;
    // Set last, after both query and begin have succeeded, because close calls end only when this
    // flag is set.
    decompressing = 1;
    return true;
}

bool VideoDecompressor::send(const void* data, std::uint32_t size, bool notKeyFrame, std::int32_t frame) {
    if (!decompressing) return false;
    BitmapInfoHeader source = sourceHeader();
    // The codec call has no size argument, so the frame's byte count travels in the header.
    // Writing the header back leaves the codec data behind it untouched.
    source.biSizeImage = size;
    std::memcpy(sourceFormat.data(), &source, sizeof source);
    const Platform::Codec::BitmapHeader in = toCodec(source);
    const std::uint32_t flags = notKeyFrame ? Platform::Codec::kDecompressNotKeyFrame : 0;
    std::int32_t result = Platform::Codec::kIcError;
    System::Exception::guardedCall("ICSendMessage", kDecodePlace, [this, &in, &result, flags, data, frame] {
        result = codec->send(flags, in, data, frame);
    });
    return result == Platform::Codec::kIcOk;
}

bool VideoDecompressor::sendEnd() {
    if (!decompressing) return false;
    std::int32_t result = Platform::Codec::kIcError;
    System::Exception::guardedCall("ICSendMessage", kDecodePlace, [this, &result] { result = codec->sendEnd(); });
    return result == Platform::Codec::kIcOk;
}

void VideoDecompressor::flush() {
    if (decompressing) System::Exception::guardedCall("ICSendMessage", kDecodePlace, [this] { codec->flush(); });
}

bool VideoDecompressor::nextPicture(Platform::Codec::VideoCodec::Picture& picture) const {
    // The flag is tested first and guards the use of codec, which may be null before open or after
    // close.
    return decompressing && codec->nextPicture(picture);
}

bool VideoDecompressor::takePicture(bool keep) {
    if (!decompressing) return false;
    const Platform::Codec::BitmapHeader out = toCodec(outputFormat);
    std::int32_t result = Platform::Codec::kIcError;
    if (!keep) {
        System::Exception::guardedCall("ICSendMessage", kDecodePlace,
                                       [this, &out, &result] { result = codec->takePicture(out, nullptr); });
        // Dropping a picture also returns false, so the result tells a caller about failure only
        // when keep was set.
        return false;
    }
    // Decoded aside first: a picture that fails to convert leaves the last good one in place.
    picture_.allocMemory(outputFormat.biSizeImage);
    System::Exception::guardedCall("ICSendMessage", kDecodePlace,
                                   [this, &out, &result] { result = codec->takePicture(out, picture_.data()); });
    if (result != Platform::Codec::kIcOk) return false;
    // Swapping avoids copying the image, and the old output buffer becomes the work space for the
    // next picture. Pointers into output taken earlier no longer refer to the current frame.
    std::swap(output, picture_);
    return true;
}

int VideoDecompressor::delay() const { return decompressing ? codec->delay() : 0; }

void VideoDecompressor::close() {
    if (!codec) return;
    constexpr const char* place = "Media::VideoDecompressor::close";
    if (decompressing) {
        // Cleared before the call, so if end faults and throws, the next close skips it and goes
        // straight to releasing the codec.
        decompressing = 0;
        System::Exception::guardedCall("ICSendMessage", place, [this] { codec->end(); });
    }
    System::Exception::guardedCall("ICClose", place, [this] { codec.reset(); });
}

}  // namespace Media
