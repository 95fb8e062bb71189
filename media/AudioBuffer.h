#pragma once
// Sound inside the editor is 32-bit float in planar form: one array per channel, one or two channels, at
// the scene's sample rate. Media::AudioBuffer is that container: the audio render workers mix objects
// into it, audio effects filter it in place, the caches keep decoded file audio as Media::AudioBlockBuffer,
// and the player and the writers convert it back to interleaved data (Media::RawAudioBuffer).
// Each plane is 32-byte aligned and padded to whole groups of 8 floats, so the loops below run 8 samples
// at a time; once a buffer has its size nothing here allocates again.
// Not thread-safe: one thread uses a buffer at a time; shared cache blocks are only read once complete.

#include <cstdint>
#include <memory>
#include <vector>

#include "system/AlignedBuffer.h"

namespace Media {

namespace AudioFormatTag {
inline constexpr std::uint32_t kPcm = 1;
inline constexpr std::uint32_t kIeeeFloat = 3;
}  // namespace AudioFormatTag

// Interleaved samples as the media readers decode them.
struct DecodedAudio {
    System::AlignedBuffer data;  // size = the bytes in use
    std::uint32_t formatTag = 0;
    std::uint32_t frames = 0;
    std::uint32_t bits = 0;
    std::uint32_t channels = 0;
};

// Interleaved output. The caller sets blockAlign, formatTag, bits and channels; AudioBuffer::convertTo fills
// data and frames.
struct RawAudioBuffer {
    System::AlignedBuffer data;
    std::uint32_t frames = 0;
    std::uint32_t blockAlign = 0;
    std::uint32_t formatTag = 0;
    std::uint32_t bits = 0;
    std::uint32_t channels = 0;
};

class AudioBuffer {
public:
    System::AlignedBuffer left;   // channel 0, and the only channel of a mono buffer
    System::AlignedBuffer right;  // channel 1; no storage in a mono buffer
    std::uint32_t channels = 0;
    std::uint32_t samples = 0;

    AudioBuffer() = default;
    AudioBuffer(AudioBuffer&&) = default;
    AudioBuffer& operator=(AudioBuffer&&) = default;
    virtual ~AudioBuffer() = default;

    // Sizes the buffer; storage that is large enough is reused with its old contents (nothing is zeroed).
    // Any channel count but 2 makes a mono buffer. When the storage cannot be had this throws the error 14
    // (not enough memory) and leaves the buffer with 0 samples.
    void allocate(std::uint32_t samples, std::uint32_t channels);

    // Channel 0, or the only channel of a mono buffer for any index; else channel 1.
    float* getChannel(std::uint32_t index) {
        return reinterpret_cast<float*>(index == 0 || channels != 2 ? left.data() : right.data());
    }
    const float* getChannel(std::uint32_t index) const {
        return reinterpret_cast<const float*>(index == 0 || channels != 2 ? left.data() : right.data());
    }

    void clear();
    // Zeroes the samples from position to the end; nothing when position ≥ samples.
    void clearFrom(std::uint32_t position);
    std::unique_ptr<AudioBuffer> clone() const;

    // Copies source samples [sourceBegin, sourceEnd) to this buffer from position, as many as fit, channel
    // by channel (a mono side uses its one channel for both, so a mono destination ends up with the source's
    // channel 1). Returns the position after the copy. A range beyond either buffer is cut to what exists.
    std::uint32_t copyFrom(std::uint32_t position, const AudioBuffer& source, std::uint32_t sourceBegin,
                           std::uint32_t sourceEnd);

    // this.channel0 += source.channel0 × gainLeft, this.channel1 += source.channel1 × gainRight, as fused
    // multiply-adds, over the shorter of the two lengths (channels as getChannel gives them on each side).
    void mixAdd(const AudioBuffer& source, float gainLeft, float gainRight);

    // Writes the samples interleaved in raw's format: stereo 16-bit PCM (× 32768, rounded to even,
    // saturated), stereo float, or mono float (left + right; a mono buffer's one channel is added to
    // itself). Other formats throw "audio format not supported.".
    void convertTo(RawAudioBuffer& raw) const;

    // Peak spectrum in min(bands, 1024) roughly logarithmic bands, 0 .. 32767 (see AudioAnalysis.cpp).
    static std::vector<float> analyzeSpectrum(const AudioBuffer& buffer, std::uint32_t bands);
    // Magnitudes of the 1024 linear bins of a 2048-point transform, 0 .. 32767.
    static std::vector<float> analyzeFourier(const AudioBuffer& buffer);
};

// Left and right gains of a layer or a group, held by shared pointer in the render section.
struct Volume {
    float left = 1.0f;
    float right = 1.0f;
};

// An audio buffer made from one decoded block of a media file; the audio cache keeps these.
class AudioBlockBuffer : public AudioBuffer {
public:
    AudioBlockBuffer() = default;
    // Float data keeps its channel count; integer mono is widened to two identical channels. A format
    // other than 32-bit float or 16/24-bit PCM, mono or stereo, logs a warning and gives 0 stereo samples.
    explicit AudioBlockBuffer(const DecodedAudio& decoded);
};

}  // namespace Media
