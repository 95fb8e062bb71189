#pragma once
// Media::AudioDecompressor turns the compressed audio of an AVI or WAV stream into 16-bit PCM through a
// conversion stream of the codec layer. The installed decoders form the driver table (format tag →
// drivers by priority, the smallest number first), built once per process; open() tries the drivers of
// the source's format tag in that order. The owner then pushes compressed bytes with insertSourceData,
// calls decode, and takes the PCM with takeOutput. Bytes of an incomplete block stay in the source buffer
// for the next decode. Every call into the codec runs inside the crash guard: a fault there becomes the
// structured-exception error naming the call and never ends the program.
// Not thread-safe: a decompressor belongs to one reader and its reading thread. The driver table is built
// once and only read afterwards, from any thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/codec/AudioCodec.h"
#include "system/DataBuffer.h"

namespace Media {

// The 18-byte WAVEFORMATEX header.
#pragma pack(push, 2)
struct WaveFormatEx {
    std::uint16_t wFormatTag = 0;
    std::uint16_t nChannels = 0;
    std::uint32_t nSamplesPerSec = 0;
    std::uint32_t nAvgBytesPerSec = 0;
    std::uint16_t nBlockAlign = 0;
    std::uint16_t wBitsPerSample = 0;
    std::uint16_t cbSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormatEx) == 18);

inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

// The tag of a WAVEFORMATEX header of size bytes: an extensible header whose subformat is PCM (1) or IEEE
// float (3) stands for that plain format; any other header keeps its own tag.
std::uint32_t plainFormatTag(const std::uint8_t* format, std::size_t size);

// Format tag → (priority → driver id), both ascending.
class AudioDriverTable {
public:
    using Drivers = std::map<std::uint32_t, std::string>;
    // The drivers of a tag; null when there are none.
    const Drivers* find(std::uint32_t formatTag) const;
    void set(std::uint32_t formatTag, std::uint32_t priority, const std::string& driver) {
        table_[formatTag][priority] = driver;
    }
    bool empty() const { return table_.empty(); }
    const std::map<std::uint32_t, Drivers>& entries() const { return table_; }

private:
    std::map<std::uint32_t, Drivers> table_;
};

class AudioDecompressor {
public:
    System::DataBuffer sourceFormat;  // WAVEFORMATEX bytes as read from the file; size 0 = no format
    WaveFormatEx outputFormat;        // PCM to convert to: filled by the owner (see setOutputFormat)
    std::unique_ptr<Platform::Codec::AudioDriver> driver;
    std::unique_ptr<Platform::Codec::AudioStream> stream;
    Platform::Codec::AudioStreamHeader header;
    std::uint8_t prepared = 0;
    System::DataBuffer source;  // compressed input; header.sourceLength counts the bytes held
    System::DataBuffer output;  // PCM of the last decode
    std::uint32_t pending = 0;  // output bytes the owner has not taken yet

    AudioDecompressor() = default;
    ~AudioDecompressor();
    AudioDecompressor(const AudioDecompressor&) = delete;
    AudioDecompressor& operator=(const AudioDecompressor&) = delete;

    // Fills the driver table the first time (later calls return at once).
    static void enumDrivers();
    // The process's driver table, built on first use.
    static const AudioDriverTable& driverTable();
    // Enters one driver of the codec layer into a table: decoders only, PCM and IEEE float skipped, a
    // driver of equal priority replacing the one entered before.
    static void enumDriverCallback(AudioDriverTable& table, const Platform::Codec::AudioDriverDetails& details);

    // outputFormat from the source format: PCM, 16 bits, the source's channels (at most 2) and rate.
    void setOutputFormat();

    // Opens a stream from the source format to the output format with the first driver of the format
    // tag that accepts it; false (nothing left open) when none does.
    bool open() { return open(driverTable()); }
    bool open(const AudioDriverTable& table);

    // Appends compressed bytes; more than the source buffer holds throws "not enough source buffer.".
    void insertSourceData(const void* bytes, std::uint32_t count);
    // Room for count more compressed bytes at the end of the source buffer, checked (and thrown) as
    // insertSourceData does before anything is read; sourceDataAdded(count) then counts them in.
    std::uint8_t* sourceSpace(std::uint32_t count);
    void sourceDataAdded(std::uint32_t count);
    // Forgets the stream so far, for a seek: source bytes, pending output and the codec's history.
    void reset();
    // Drops up to count pending output bytes; returns the number dropped.
    std::uint32_t discardOutput(std::uint32_t count);
    // Samples one source block decodes to; 0 when unknown (blocks of differing sizes, or not open).
    std::uint32_t samplesPerBlock() const;
    // Converts what the source buffer holds; nothing when the stream is not prepared. A codec error throws
    // "acmStreamConvert failed." after the output so far is pending and the damaged block dropped.
    // streamEnd: the source buffer holds the stream's last bytes, so that what the codec still holds
    // back for the next bytes (the last frame of a stream found by a parser) comes out as well.
    void decode(bool streamEnd = false);
    // Copies up to count pending output bytes to bytes; returns the number copied.
    std::uint32_t takeOutput(void* bytes, std::uint32_t count);

private:
    void closeStream();
};

}  // namespace Media
