/*
 * Converts compressed audio to PCM in batches, through two buffers that open allocates and ties to
 * a codec stream by way of header. setOutputFormat has to run before open, which takes the buffer
 * size and the stream's target from outputFormat. After that the owner appends input, calls
 * decode, and drains the result with takeOutput or discardOutput. header.sourceLength counts the
 * input held, and pending counts back from header.destinationLengthUsed to the next unread PCM
 * byte. Each decode starts its output afresh, so PCM not taken by then is lost.
 */
#include "media/AudioDecompressor.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "system/Exception.h"
#include "system/Log.h"

namespace Media {
namespace {

constexpr const char* kDecodePlace = "Media::AudioDecompressor::decode";
constexpr const char* kOpenPlace = "Media::AudioDecompressor::open";

std::once_flag gDriversListed;
AudioDriverTable gDriverTable;

// The tail of the PCM and IEEE float subformat identifiers {0000000x-0000-0010-8000-00AA00389B71}.
constexpr std::uint8_t kSubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

}  // namespace

std::uint32_t plainFormatTag(const std::uint8_t* format, std::size_t size) {
    if (size < 2) return 0;
    const std::uint32_t tag = static_cast<std::uint32_t>(format[0] | format[1] << 8);
    // The subformat identifier fills bytes 24 to 39, hence the 40-byte minimum: its first two
    // bytes carry the tag and the other 14 must match the fixed tail. An extensible header that is
    // too short or has another tail keeps 0xFFFE.
    if (tag != kWaveFormatExtensible || size < 40 || std::memcmp(format + 26, kSubformatTail, 14) != 0) return tag;
    const std::uint32_t sub = static_cast<std::uint32_t>(format[24] | format[25] << 8);
    return sub == 1 || sub == 3 ? sub : tag;
}

const AudioDriverTable::Drivers* AudioDriverTable::find(std::uint32_t formatTag) const {
    const auto found = table_.find(formatTag);
    // An empty driver list counts as no entry, so a non-null result has at least one driver to
    // try.
    return found == table_.end() || found->second.empty() ? nullptr : &found->second;
}

void AudioDecompressor::enumDriverCallback(AudioDriverTable& table,
                                           const Platform::Codec::AudioDriverDetails& details) {
    if (!(details.support & Platform::Codec::kDriverSupportCodec)) return;
    for (const std::uint16_t tag : details.formatTags) {
        // PCM and IEEE float are read by the media readers themselves.
        if (tag == 1 || tag == 3) continue;
        table.set(tag, details.priority, details.id);
    }
}

void AudioDecompressor::enumDrivers() {
    // Threads that arrive during the first run wait for it, so none sees a half-filled table. If
    // the listing throws, the flag stays unset and the next call tries again.
    std::call_once(gDriversListed, [] {
        std::vector<Platform::Codec::AudioDriverDetails> drivers;
        System::Exception::guardedCall("acmDriverEnum", "Media::AudioDecompressor::enumDrivers",
                                       [&drivers] { drivers = Platform::Codec::listAudioDrivers(); });
        for (const auto& details : drivers) enumDriverCallback(gDriverTable, details);
    });
}

const AudioDriverTable& AudioDecompressor::driverTable() {
    enumDrivers();
    return gDriverTable;
}

void AudioDecompressor::setOutputFormat() {
    WaveFormatEx source{};
    // At most 16 bytes are copied, which leaves out cbSize; fields that a shorter format lacks
    // stay zero.
    std::memcpy(static_cast<void*>(&source), sourceFormat.data(), std::min<std::size_t>(sourceFormat.size(), 16));
    outputFormat = WaveFormatEx{};
    outputFormat.wFormatTag = 1;
    // A source with more than two channels is requested as stereo: 6 channels at 44100 Hz give 2
    // channels, a block align of 4 and 176400 bytes per second.
    outputFormat.nChannels = std::uint16_t(std::min<std::uint32_t>(source.nChannels, 2));
    outputFormat.nSamplesPerSec = source.nSamplesPerSec;
    outputFormat.wBitsPerSample = 16;
    outputFormat.nBlockAlign = std::uint16_t(outputFormat.nChannels * 2);
    outputFormat.nAvgBytesPerSec = outputFormat.nBlockAlign * outputFormat.nSamplesPerSec;
}

AudioDecompressor::~AudioDecompressor() {
    // An exception leaving a destructor would terminate the program.
    try {
        closeStream();
    } catch (const std::exception&) {
        // The error was logged when it was made; a destructor has nobody to hand it to.
    }
}

void AudioDecompressor::closeStream() {
    // Teardown runs in reverse order of opening: the header is unprepared while its stream still
    // exists, and the stream goes before the driver it was opened on.
    if (prepared && stream)
        System::Exception::guardedCall("acmStreamUnprepareHeader", kOpenPlace,
                                       [this] { stream->unprepareHeader(header); });
    prepared = 0;
    if (stream) System::Exception::guardedCall("acmStreamClose", kOpenPlace, [this] { stream.reset(); });
    if (driver) System::Exception::guardedCall("acmDriverClose", kOpenPlace, [this] { driver.reset(); });
    header = Platform::Codec::AudioStreamHeader{};
}

bool AudioDecompressor::open(const AudioDriverTable& table) {
    closeStream();
    if (sourceFormat.size() < 16) return false;
    WaveFormatEx source{};
    // This local source hides the member buffer of the same name, which is why the buffer is
    // written this->source below.
    std::memcpy(static_cast<void*>(&source), sourceFormat.data(), 16);
    const AudioDriverTable::Drivers* drivers = table.find(source.wFormatTag);
    if (!drivers) return false;
    // Two seconds of output PCM in each buffer.
    const std::uint64_t bytes = std::uint64_t(outputFormat.nAvgBytesPerSec) * 2;
    // Zero means that outputFormat was not filled or has no channels or rate. 44100 Hz stereo
    // gives 176400 × 2 = 352800 bytes.
    if (bytes == 0 || bytes > UINT32_MAX) return false;
    this->source.allocMemory(std::uint32_t(bytes));
    output.allocMemory(std::uint32_t(bytes));

    for (const auto& entry : *drivers) {
        // A named variable: clang 14 cannot capture a structured binding.
        const std::string& id = entry.second;
        System::Exception::guardedCall("acmDriverOpen", kOpenPlace,
                                       [this, &id] { driver = Platform::Codec::AudioDriver::open(id); });
        if (!driver) continue;
        System::Exception::guardedCall("acmStreamOpen", kOpenPlace, [this] {
            stream = Platform::Codec::AudioStream::open(*driver, sourceFormat.data(), sourceFormat.size(),
                                                        outputFormat.nChannels, outputFormat.nSamplesPerSec);
        });
        // Starting from an error lets a stream that did not open take the same path as a header
        // that could not be prepared: close everything and try the next driver.
        std::int32_t result = Platform::Codec::kError;
        if (stream) {
            header = Platform::Codec::AudioStreamHeader{};
            header.source = this->source.data();
            // The header is prepared with the full capacity of both buffers. It keeps their
            // addresses, so neither buffer may be reallocated until closeStream has run.
            header.sourceLength = this->source.size();
            header.destination = output.data();
            header.destinationLength = output.size();
            System::Exception::guardedCall("acmStreamPrepareHeader", kOpenPlace,
                                           [this, &result] { result = stream->prepareHeader(header); });
        }
        if (result == Platform::Codec::kOk) {
            prepared = 1;
            // From here on sourceLength means bytes held, no longer capacity.
            header.sourceLength = 0;
            pending = 0;
            return true;
        }
        closeStream();
    }
    return false;
}

void AudioDecompressor::insertSourceData(const void* bytes, std::uint32_t count) {
    std::uint8_t* space = sourceSpace(count);
    if (!count) return;
    std::memcpy(space, bytes, count);
    header.sourceLength += count;
}

std::uint8_t* AudioDecompressor::sourceSpace(std::uint32_t count) {
    // The sum is taken in 64 bits because a 32-bit one could wrap and pass the check: 100 +
    // 0xFFFFFFFF would become 99.
    if (std::uint64_t(header.sourceLength) + count > source.size())
        throw System::Exception::fromMessage("Media::AudioDecompressor::insertSourceData", "not enough source buffer.",
                                             nullptr);
    return source.data() + header.sourceLength;
}

void AudioDecompressor::sourceDataAdded(std::uint32_t count) {
    // count may be less than the room requested, as after a short read; only the bytes counted
    // here are passed to the codec.
    header.sourceLength = std::min<std::uint32_t>(header.sourceLength + count, source.size());
}

void AudioDecompressor::reset() {
    header.sourceLength = 0;
    pending = 0;
    if (prepared) System::Exception::guardedCall("acmStreamReset", kDecodePlace, [this] { stream->reset(); });
}

std::uint32_t AudioDecompressor::discardOutput(std::uint32_t count) {
    const std::uint32_t n = std::min(count, pending);
    // Lowering pending is enough to skip output, since takeOutput derives its read position from
    // it.
    pending -= n;
    return n;
}

std::uint32_t AudioDecompressor::samplesPerBlock() const { return prepared ? stream->samplesPerBlock() : 0; }

void AudioDecompressor::decode(bool streamEnd) {
    if (!prepared) return;
    // Cleared beforehand so that old counts cannot pass for results of this call. If the call
    // throws, pending stays 0 and the source bytes are not shifted.
    header.sourceLengthUsed = 0;
    header.destinationLengthUsed = 0;
    pending = 0;
    std::int32_t result = Platform::Codec::kOk;
    System::Exception::guardedCall("acmStreamConvert", kDecodePlace,
                                   [this, &result, streamEnd] { result = stream->convert(header, streamEnd); });
    pending = header.destinationLengthUsed;
    // The bytes the codec did not take (an incomplete block) come first next time. After an error this
    // also drops the damaged block, so that the next decode goes on behind it.
    const std::uint32_t used = std::min(header.sourceLengthUsed, header.sourceLength);
    const std::uint32_t left = header.sourceLength - used;
    // With 1000 bytes held and 900 used, the last 100 move to the front. The two ranges may
    // overlap, hence memmove.
    if (left && used) std::memmove(source.data(), source.data() + used, left);
    header.sourceLength = left;
    // Thrown last, once pending and sourceLength are up to date, so the owner can catch it, take
    // the output and carry on decoding.
    if (result != Platform::Codec::kOk)
        throw System::Exception::fromMessageFormat(kDecodePlace, "acmStreamConvert failed.", L"MMRESULT = %d", result);
}

std::uint32_t AudioDecompressor::takeOutput(void* bytes, std::uint32_t count) {
    const std::uint32_t n = std::min(count, pending);
    if (!n) return 0;
    // Reading resumes where the last call stopped: with 4096 bytes produced and 1096 pending, the
    // copy starts at offset 3000.
    std::memcpy(bytes, output.data() + (header.destinationLengthUsed - pending), n);
    pending -= n;
    return n;
}

}  // namespace Media
