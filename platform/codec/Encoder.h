#pragma once
// Encoding through the codec library, for tests and benchmarks: it makes the compressed frames and audio
// streams (with their stream formats as AVI and WAV files carry them) that the decoders are checked on.
// The program itself never encodes through this layer. Not thread-safe per call.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codec/VideoCodec.h"

namespace Platform::Codec {

struct EncodedVideo {
    BitmapHeader format;              // the stream format: size, bit count 24, compression = the FourCC
    std::vector<std::uint8_t> extra;  // bytes after the header (codec set-up data)
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<bool> keyFrames;
};

// True when the library has an encoder of that name ("libx264" depends on how the library was built).
bool hasEncoder(const std::string& encoder);

// Encodes frames of width × height BGRA pixels (top row first, 4 × width bytes a row) with the named
// encoder ("mjpeg", "mpeg4", "libx264" ...), a key frame every keyInterval frames and up to bFrames
// bidirectionally predicted frames in a row. The frames come in stored order (a B-frame after the later
// frame it refers to), as an AVI file holds them. False when the encoder fails.
bool encodeVideo(const std::string& encoder, std::uint32_t fourcc, int width, int height,
                 const std::vector<std::vector<std::uint8_t>>& bgraFrames, int keyInterval, EncodedVideo& out,
                 int bFrames = 0);

struct EncodedAudio {
    std::vector<std::uint8_t> waveFormat;  // WAVEFORMATEX with its extra bytes
    std::vector<std::uint8_t> data;        // the stream's bytes, block after block
};

// Encodes interleaved 16-bit samples of 1 to 8 channels (in the default order of that many channels:
// 6 is 5.1) with the named encoder ("adpcm_ms", "libmp3lame", "ac3" ...) into a WAVE stream of that
// format tag. False when the encoder fails.
bool encodeAudio(const std::string& encoder, std::uint16_t formatTag, int channels, int rate,
                 const std::vector<std::int16_t>& samples, EncodedAudio& out);

}  // namespace Platform::Codec
