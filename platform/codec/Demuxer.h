#pragma once
// Reads a media file with the general demuxer of the codec libraries, packet by packet, without decoding:
// what another program would find in a file we wrote (its streams, their formats and every packet).
// Thread-safe: each call has its own reader.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Codec {

struct DemuxedStream {
    enum class Kind { kVideo, kAudio, kOther };
    Kind kind = Kind::kOther;
    std::string codecName;  // the libraries' name of the stream's codec, e.g. "rawvideo", "pcm_s16le"
    std::int32_t width = 0, height = 0;
    std::int32_t sampleRate = 0, channels = 0;
    std::int32_t rateNumerator = 0, rateDenominator = 0;  // frame rate of a video stream, 0/0 when unknown
    std::vector<std::vector<std::uint8_t>> packets;       // in file order
};

struct DemuxedFile {
    std::string formatName;  // e.g. "avi"
    std::vector<DemuxedStream> streams;
};

// The file (UTF-8 path) read to its end; nothing when the demuxer cannot open it or finds no streams.
std::optional<DemuxedFile> demuxFile(const std::string& path);

}  // namespace Platform::Codec
