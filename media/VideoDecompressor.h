#pragma once
// Media::VideoDecompressor decodes the compressed frames of an AVI video stream that the reader cannot
// read itself, through a video codec of the codec layer found by the stream's FourCC. The output is
// negotiated in the order YUY2, 32-bit RGB, 24-bit RGB and comes as a device-independent bitmap (RGB rows
// bottom-up and padded to 4 bytes). Frames go in in stored order, numbered; pictures come out in display
// order, each with the number of the frame it is shown at (later than the frame that carried it when the
// codec reorders). Every call into the codec runs inside the crash guard: a fault there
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
    // Sends frame number `frame` of the stream; false when the codec refuses it (a delta frame without
    // a key frame before it) or cannot decode it.
    bool send(const void* data, std::uint32_t size, bool notKeyFrame, std::int32_t frame);
    // The end of the stream: the pictures the codec still holds come out.
    bool sendEnd();
    // Forgets what was sent (for a seek): the next frame sent must be a key frame.
    void flush();
    // The next picture in display order, if one is ready.
    bool nextPicture(Platform::Codec::VideoCodec::Picture& picture) const;
    // Takes that picture: decoded into output when keep is set (true when that worked), else dropped.
    // output changes only when a picture is kept, so it always holds the last good one.
    bool takePicture(bool keep);
    // Frames between a frame and its picture.
    int delay() const;
    void close();

private:
    BitmapInfoHeader sourceHeader() const;
    System::DataBuffer picture_;  // the picture being decoded, before it replaces output
};

}  // namespace Media
