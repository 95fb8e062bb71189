#pragma once
// Media::VideoDecompressor decodes the compressed frames of an AVI video stream that the reader cannot
// read itself, through a video codec of the codec layer found by the stream's FourCC. The output is
// negotiated in the order YUY2, 32-bit RGB, 24-bit RGB and comes as a device-independent bitmap (RGB rows
// bottom-up and padded to 4 bytes). Every call into the codec runs inside the crash guard: a fault there
// becomes the structured-exception error naming the call and never ends the program.
// Not thread-safe: one reader owns a decompressor and calls it on its reading thread.

#include <cstdint>
#include <memory>

#include "media/ImageBuffer.h"
#include "platform/codec/VideoCodec.h"
#include "system/DataBuffer.h"

namespace Media {

class VideoDecompressor {
public:
    System::DataBuffer sourceFormat;  // the stream's BITMAPINFOHEADER bytes (and codec data); size 0 = none
    BitmapInfoHeader outputFormat;    // the negotiated output
    System::DataBuffer output;        // the last decoded frame
    std::unique_ptr<Platform::Codec::VideoCodec> codec;
    std::uint8_t decompressing = 0;

    VideoDecompressor() = default;
    ~VideoDecompressor();
    VideoDecompressor(const VideoDecompressor&) = delete;
    VideoDecompressor& operator=(const VideoDecompressor&) = delete;

    // Finds a codec by the stream header's handler, then by the format's compression, then by a wider
    // search, and negotiates the output. False (nothing left open) when no codec or no output fits.
    bool open(std::uint32_t handler);
    // Proposes the output (compression, bitCount; 0 bits = the source's) and begins decompressing with it.
    bool queryFormat(std::uint32_t compression, std::uint16_t bitCount);
    // Decodes one frame into output; true when the codec reports success.
    bool decode(const void* data, std::uint32_t size, bool notKeyFrame);
    void close();

private:
    BitmapInfoHeader sourceHeader() const;
};

}  // namespace Media
