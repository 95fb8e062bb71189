#pragma once
// The codec layer for compressed video: a decoder found by the FourCC of an AVI stream, delivering each
// frame as a device-independent bitmap in one of the outputs the readers negotiate (YUY2, 32-bit or
// 24-bit RGB). The calls follow the message protocol of the system's video codecs: query an output, begin,
// decompress frame by frame, end. RGB outputs are bottom-up for a positive height and top-down for a
// negative one, with rows padded to 4 bytes; YUY2 is always top-down.
//
//     auto codec = VideoCodec::open(fourcc);                // null when no decoder has that FourCC
//     if (codec->query(source, output) == kIcOk && codec->begin(source, output) == kIcOk) {
//         codec->send(flags, source, data, n);              // frame n of the stream, in stored order
//         while (codec->nextPicture(picture))               // the pictures that frame completed
//             codec->takePicture(output, picture.frame == wanted ? pixels : nullptr);
//     }
//
// Decoders that reorder (B-frames) hand a picture out some frames after the frame that carried it: the
// picture that comes out after frame k was sent belongs to frame k - delay(), which is how a stored
// stream without timestamps keeps one picture per frame interval. sendEnd() lets the held pictures out
// at the end of the stream; flush() forgets everything sent, for a seek.
//
// A decoder that depends on earlier frames refuses a frame marked as not a key frame until a key frame
// has been decoded since it began (or since it was flushed or failed), rather than show garbage.
// Not thread-safe: one reader owns a codec.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Codec {

// The 40-byte bitmap header of the codec messages.
struct BitmapHeader {
    std::uint32_t biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
static_assert(sizeof(BitmapHeader) == 40);

// Result codes, in the numbering of the system's video codecs.
inline constexpr std::int32_t kIcOk = 0;
inline constexpr std::int32_t kIcDontDraw = 1;  // nothing to show: no picture is ready
inline constexpr std::int32_t kIcBadFormat = -2;
inline constexpr std::int32_t kIcMemory = -3;
inline constexpr std::int32_t kIcBadParam = -6;
inline constexpr std::int32_t kIcError = -100;

inline constexpr std::uint32_t kDecompressNotKeyFrame = 0x08000000;

constexpr std::uint32_t fourCC(char a, char b, char c, char d) {
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 | std::uint32_t(std::uint8_t(c)) << 16 |
           std::uint32_t(std::uint8_t(d)) << 24;
}
inline constexpr std::uint32_t kFourCCYUY2 = fourCC('Y', 'U', 'Y', '2');
inline constexpr std::uint32_t kBiRgb = 0;

// Largest accepted frame edge and pixel count.
inline constexpr std::int32_t kMaxVideoDimension = 16384;
inline constexpr std::uint64_t kMaxVideoPixels = std::uint64_t(1) << 27;

class VideoCodec {
public:
    // The decoder that the AVI tables give this handler or compression FourCC (letter case does not
    // matter); null when there is none.
    static std::unique_ptr<VideoCodec> open(std::uint32_t fourcc);
    // A decoder for the source format found by a wider search: the QuickTime FourCCs that AVI files also
    // carry. Null when none.
    static std::unique_ptr<VideoCodec> locate(const BitmapHeader& source);
    ~VideoCodec();
    VideoCodec(const VideoCodec&) = delete;
    VideoCodec& operator=(const VideoCodec&) = delete;

    const std::string& name() const;

    // kIcOk when the codec can decode source into output: the same size, and YUY2/16 (even width), RGB/32
    // or RGB/24.
    std::int32_t query(const BitmapHeader& source, const BitmapHeader& output);
    // extra: the bytes that follow the 40-byte header in the stream format (codec set-up data), if any.
    std::int32_t begin(const BitmapHeader& source, const BitmapHeader& output, const std::uint8_t* extra = nullptr,
                       std::size_t extraSize = 0);
    // Sends frame number `frame` (its place in the stored stream): source.biSizeImage bytes at data. A
    // size of 0 is a dropped frame and only counts. kIcError when the frame is refused (a delta frame
    // with no key frame before it) or cannot be decoded; the decoder then waits for the next key frame.
    std::int32_t send(std::uint32_t flags, const BitmapHeader& source, const void* data, std::int64_t frame);
    // No frame follows: the pictures the decoder still holds come out. Sending again needs a flush.
    std::int32_t sendEnd();
    // Forgets every frame sent and every picture not taken.
    void flush();

    struct Picture {
        std::int64_t frame = 0;    // the frame it is shown at
        std::int64_t stored = -1;  // the frame whose bytes carried it; -1 when the decoder does not say
        bool keyFrame = false;     // it can be decoded without earlier frames
    };
    // The next picture in display order, if one is ready.
    bool nextPicture(Picture& picture) const;
    // Converts that picture into output.biSizeImage bytes at pixels (nothing when pixels is null) and
    // lets it go. kIcDontDraw when no picture is ready.
    std::int32_t takePicture(const BitmapHeader& output, void* pixels);
    // Frames between a frame and its picture; known once the stream's headers have been decoded.
    int delay() const;

    std::int32_t end();

private:
    struct State;
    explicit VideoCodec(std::unique_ptr<State> state);
    static std::unique_ptr<VideoCodec> make(const void* codec);
    std::unique_ptr<State> state_;
};

}  // namespace Platform::Codec
