#pragma once
// The codec layer for compressed audio: a table of the installed audio decoders ("drivers") with the WAVE
// format tags each one is reached from, and conversion streams that turn a compressed stream described by
// its WAVEFORMATEX bytes into interleaved 16-bit PCM.
//
//     auto driver = AudioDriver::open(id);                 // null when the decoder is unknown
//     auto stream = AudioStream::open(*driver, wfx, size, channels, rate);
//     AudioStreamHeader header{src, srcLength, 0, dst, dstLength, 0};
//     stream->convert(header);                             // kOk, or an error code
//
// A stream takes whole blocks of the source (packets found by the codec's parser where the format has no
// fixed block size) and leaves an incomplete block unused for the next call; decoded samples that do not
// fit the destination stay inside the stream and come first on the next call. The source bytes are
// copied with the zeroed padding that the decoders and parsers may read past the end.
// Not thread-safe: a driver and its streams belong to one reader. The driver list may be read anywhere.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Codec {

// Result codes of the conversion calls, in the numbering of the system's multimedia errors.
inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kError = 1;  // the decoder failed for another reason
inline constexpr std::int32_t kNoMemory = 7;
inline constexpr std::int32_t kInvalidParam = 11;
inline constexpr std::int32_t kNotPossible = 512;  // the data cannot be decoded (corrupt or unsupported)

inline constexpr std::uint32_t kDriverSupportCodec = 1;  // the driver decodes compressed audio

struct AudioDriverDetails {
    std::string id;  // the decoder's name: what AudioDriver::open takes
    std::string longName;
    std::uint32_t support = 0;   // kDriverSupportCodec for decoders
    std::uint32_t priority = 0;  // 1 is the decoder preferred first for its format
    std::vector<std::uint16_t> formatTags;
};

// Every audio decoder of the library that a WAVE format tag reaches, in the library's order of preference.
// PCM (1) and IEEE float (3) are listed as well; callers that decode them themselves skip them.
std::vector<AudioDriverDetails> listAudioDrivers();

// The WAVE format tags that have a decoder, ascending.
std::vector<std::uint16_t> decodableFormatTags();

class AudioDriver {
public:
    // The driver of that id; null when no audio decoder has that name.
    static std::unique_ptr<AudioDriver> open(const std::string& id);
    ~AudioDriver();
    AudioDriver(const AudioDriver&) = delete;
    AudioDriver& operator=(const AudioDriver&) = delete;
    const std::string& id() const { return id_; }

private:
    friend class AudioStream;
    AudioDriver(std::string id, const void* codec) : id_(std::move(id)), codec_(codec) {}
    std::string id_;
    const void* codec_;
};

// The one buffer pair a stream converts between, as the caller lays it out.
struct AudioStreamHeader {
    const std::uint8_t* source = nullptr;
    std::uint32_t sourceLength = 0;      // bytes held at source
    std::uint32_t sourceLengthUsed = 0;  // set by convert: bytes taken
    std::uint8_t* destination = nullptr;
    std::uint32_t destinationLength = 0;      // capacity at destination
    std::uint32_t destinationLengthUsed = 0;  // set by convert: bytes written
    bool prepared = false;
};

class AudioStream {
public:
    // A stream from the source format (WAVEFORMATEX bytes: the 18-byte header and cbSize extra bytes) to
    // 16-bit PCM of outputChannels (1 or 2) at outputRate. Null when the decoder does not accept the format.
    static std::unique_ptr<AudioStream> open(const AudioDriver& driver, const std::uint8_t* waveFormat,
                                             std::size_t waveFormatSize, std::uint32_t outputChannels,
                                             std::uint32_t outputRate);
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // Checks the buffers of a header and marks it prepared; kInvalidParam when a buffer is missing.
    std::int32_t prepareHeader(AudioStreamHeader& header);
    void unprepareHeader(AudioStreamHeader& header);

    // Decodes whole blocks of the header's source while the destination has room. A corrupt block is
    // counted as used (the next call goes on after it) and the call returns kNotPossible with the bytes
    // converted so far. With streamEnd the source holds the last bytes of the stream: once they are
    // taken, the frames that the parser and the decoder still hold back (a parser hands a frame on only
    // when it sees the next one begin) are decoded too; a frame cut off by the end is dropped.
    std::int32_t convert(AudioStreamHeader& header, bool streamEnd = false);

    // Bytes of one source block (1 for formats decoded through a parser).
    std::uint32_t blockAlign() const;
    // Samples that one source block decodes to; 0 when blocks differ (formats decoded through a parser).
    std::uint32_t samplesPerBlock() const;
    // Forgets the stream so far (for a seek): decoded samples not taken yet, bytes of an incomplete
    // block and the decoder's own history.
    void reset();

private:
    struct State;
    explicit AudioStream(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace Platform::Codec
