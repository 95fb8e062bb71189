#include "media/AudioBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "system/Exception.h"
#include "system/Log.h"

namespace Media {
namespace {

// Bytes of a plane of n samples: whole groups of 8 floats.
std::uint32_t planeBytes(std::uint32_t samples) {
    const std::uint64_t bytes = (std::uint64_t(samples) * 4 + 31) / 32 * 32;
    if (bytes > UINT32_MAX) throw System::Exception::fromWin32Error("System::AlignedBuffer::allocMemory", 14);
    return std::uint32_t(bytes);
}

// Sets the plane's size field to the samples' bytes, keeping the padded storage.
void sizePlane(System::AlignedBuffer& plane, std::uint32_t samples) {
    plane.allocMemory(planeBytes(samples));
    plane.allocMemory(samples * 4);
}

// out += in × gain, fused. The FMA clone runs on every processor that has the instruction; the default
// one keeps the same results elsewhere through the library's fma. The thread sanitizer's build has only
// the default: the clones' resolver runs while the program is being loaded, before the sanitizer's
// runtime exists, and crashes there.
#if defined(__SANITIZE_THREAD__)
#define MOBRIX_FMA_CLONES
#else
#define MOBRIX_FMA_CLONES __attribute__((target_clones("fma", "default")))
#endif
MOBRIX_FMA_CLONES void fusedMix(float* __restrict out, const float* __restrict in, float gain, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) out[i] = std::fma(in[i], gain, out[i]);
}

// A mono destination adds both products into its one channel, which may then be its own source too.
void fusedMixSame(float* out, const float* in, float gain, std::uint32_t n) {
    if (out == in) {
        for (std::uint32_t i = 0; i < n; ++i) out[i] = std::fma(out[i], gain, out[i]);
        return;
    }
    fusedMix(out, in, gain, n);
}

// sample × 32768 rounded to nearest, ties to even, saturated; NaN gives −32768. Clamping first keeps the
// value in the range where adding and removing 1.5 × 2^23 rounds exactly, which vectorises.
inline std::int16_t toPcm16(float sample) {
    float v = sample * 32768.0f;
    v = v > -32768.0f ? v : -32768.0f;
    v = v < 32767.0f ? v : 32767.0f;
    constexpr float kRound = 12582912.0f;  // 1.5 × 2^23
    v = (v + kRound) - kRound;
    return std::int16_t(std::int32_t(v));
}

// A float file may hold any bit pattern: a sample that is no number or infinite would turn every sound mixed
// with it, and the state of the filters it passes, into noise. It is silence; finite samples stay as they
// are, above full scale included.
inline float finiteSample(float sample) { return std::isfinite(sample) ? sample : 0.0f; }

inline std::int32_t read24(const std::uint8_t* p) {
    return std::int32_t(std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 24);
}

}  // namespace

void AudioBuffer::allocate(std::uint32_t count, std::uint32_t channelCount) {
    // The count is set only once the planes hold it: a failed allocation leaves an empty buffer behind, never
    // one that claims samples it has no storage for.
    samples = 0;
    channels = channelCount == 2 ? 2 : 1;
    sizePlane(left, count);
    if (channels == 2) {
        sizePlane(right, count);
    } else {
        right = System::AlignedBuffer();
    }
    samples = count;
}

void AudioBuffer::clear() { clearFrom(0); }

void AudioBuffer::clearFrom(std::uint32_t position) {
    if (position >= samples) return;
    const std::size_t bytes = std::size_t(samples - position) * 4;
    std::memset(getChannel(0) + position, 0, bytes);
    if (channels == 2) std::memset(getChannel(1) + position, 0, bytes);
}

std::unique_ptr<AudioBuffer> AudioBuffer::clone() const {
    auto copy = std::make_unique<AudioBuffer>();
    copy->allocate(samples, channels);
    if (samples) {
        std::memcpy(copy->getChannel(0), getChannel(0), std::size_t(samples) * 4);
        if (channels == 2) std::memcpy(copy->getChannel(1), getChannel(1), std::size_t(samples) * 4);
    }
    return copy;
}

std::uint32_t AudioBuffer::copyFrom(std::uint32_t position, const AudioBuffer& source, std::uint32_t sourceBegin,
                                    std::uint32_t sourceEnd) {
    // A position or range outside the buffers would write or read past the planes.
    sourceEnd = std::min(sourceEnd, source.samples);
    if (position >= samples || sourceEnd <= sourceBegin) return position;
    const std::uint32_t n = std::min(samples - position, sourceEnd - sourceBegin);
    for (std::uint32_t c = 0; c < 2; ++c)
        std::memmove(getChannel(c) + position, source.getChannel(c) + sourceBegin, std::size_t(n) * 4);
    return position + n;
}

void AudioBuffer::mixAdd(const AudioBuffer& source, float gainLeft, float gainRight) {
    const std::uint32_t n = std::min(samples, source.samples);
    if (!n) return;
    fusedMixSame(getChannel(0), source.getChannel(0), gainLeft, n);
    fusedMixSame(getChannel(1), source.getChannel(1), gainRight, n);
}

void AudioBuffer::convertTo(RawAudioBuffer& raw) const {
    enum class Form { Pcm16Stereo, FloatStereo, FloatMono } form;
    if (raw.channels == 2 && raw.formatTag == AudioFormatTag::kPcm && raw.bits == 16) {
        form = Form::Pcm16Stereo;
    } else if (raw.channels == 2 && raw.formatTag == AudioFormatTag::kIeeeFloat && raw.bits == 32) {
        form = Form::FloatStereo;
    } else if (raw.channels == 1 && raw.formatTag == AudioFormatTag::kIeeeFloat && raw.bits == 32) {
        form = Form::FloatMono;
    } else {
        throw System::Exception::fromMessageFormat("Media::AudioBuffer::convertTo", "audio format not supported.",
                                                   L"format = %d, bit = %d, ch = %d", raw.formatTag, raw.bits,
                                                   raw.channels);
    }
    const std::uint32_t frameBytes = form == Form::Pcm16Stereo ? 4 : form == Form::FloatStereo ? 8 : 4;
    // The frames are written packed; a larger block align leaves the rest of each block as it was.
    const std::uint32_t blockAlign = std::max(raw.blockAlign, frameBytes);
    const std::uint64_t bytes = std::uint64_t(samples) * blockAlign;
    const std::uint64_t storage = (bytes + 63) / 64 * 64;
    if (storage > UINT32_MAX) throw System::Exception::fromWin32Error("System::AlignedBuffer::allocMemory", 14);
    raw.data.allocMemory(std::uint32_t(storage));
    raw.data.allocMemory(std::uint32_t(bytes));
    raw.frames = samples;
    const float* l = getChannel(0);
    const float* r = getChannel(1);
    const std::uint32_t n = samples;
    // Packed frames (the usual case) get loops of their own so that they vectorise.
    const bool packed = blockAlign == frameBytes;
    const std::size_t step = blockAlign / (form == Form::Pcm16Stereo ? 2 : 4);
    switch (form) {
        case Form::Pcm16Stereo: {
            auto* out = reinterpret_cast<std::int16_t*>(raw.data.data());
            if (packed) {
                for (std::uint32_t i = 0; i < n; ++i) {
                    out[2 * i] = toPcm16(l[i]);
                    out[2 * i + 1] = toPcm16(r[i]);
                }
            } else {
                for (std::uint32_t i = 0; i < n; ++i) {
                    out[i * step] = toPcm16(l[i]);
                    out[i * step + 1] = toPcm16(r[i]);
                }
            }
            break;
        }
        case Form::FloatStereo: {
            auto* out = reinterpret_cast<float*>(raw.data.data());
            if (packed) {
                for (std::uint32_t i = 0; i < n; ++i) {
                    out[2 * i] = l[i];
                    out[2 * i + 1] = r[i];
                }
            } else {
                for (std::uint32_t i = 0; i < n; ++i) {
                    out[i * step] = l[i];
                    out[i * step + 1] = r[i];
                }
            }
            break;
        }
        case Form::FloatMono: {
            // A mono buffer stands for two identical channels (as getChannel gives them), so its one
            // channel is added to itself: the sum keeps the level of a stereo mix-down.
            auto* out = reinterpret_cast<float*>(raw.data.data());
            for (std::uint32_t i = 0; i < n; ++i) out[i * step] = l[i] + r[i];
            break;
        }
    }
}

AudioBlockBuffer::AudioBlockBuffer(const DecodedAudio& decoded) {
    const std::uint8_t* in = decoded.data.data();
    const std::uint32_t bytes = in ? decoded.data.size() : 0;
    const std::uint32_t tag = decoded.formatTag;
    const std::uint32_t bits = decoded.bits;
    const std::uint32_t ch = decoded.channels;
    if (tag == AudioFormatTag::kIeeeFloat && bits == 32 && (ch == 1 || ch == 2)) {
        const std::uint32_t n = bytes / (4 * ch);
        allocate(n, ch);
        const auto* s = reinterpret_cast<const float*>(in);
        float* l = getChannel(0);
        if (ch == 2) {
            float* r = getChannel(1);
            for (std::uint32_t i = 0; i < n; ++i) {
                l[i] = finiteSample(s[2 * i]);
                r[i] = finiteSample(s[2 * i + 1]);
            }
        } else {
            for (std::uint32_t i = 0; i < n; ++i) l[i] = finiteSample(s[i]);
        }
        return;
    }
    if (tag == AudioFormatTag::kPcm && bits == 16 && (ch == 1 || ch == 2)) {
        const std::uint32_t n = bytes / (2 * ch);
        allocate(n, 2);
        const auto* s = reinterpret_cast<const std::int16_t*>(in);
        float* l = getChannel(0);
        float* r = getChannel(1);
        constexpr float kScale = 1.0f / 32768.0f;
        if (ch == 2) {
            for (std::uint32_t i = 0; i < n; ++i) {
                l[i] = float(s[2 * i]) * kScale;
                r[i] = float(s[2 * i + 1]) * kScale;
            }
        } else {
            for (std::uint32_t i = 0; i < n; ++i) l[i] = r[i] = float(s[i]) * kScale;
        }
        return;
    }
    if (tag == AudioFormatTag::kPcm && bits == 24 && (ch == 1 || ch == 2)) {
        const std::uint32_t n = bytes / (3 * ch);
        allocate(n, 2);
        float* l = getChannel(0);
        float* r = getChannel(1);
        constexpr float kScale = 1.0f / 2147483648.0f;
        if (ch == 2) {
            for (std::uint32_t i = 0; i < n; ++i) {
                l[i] = float(read24(in + 6 * std::size_t(i))) * kScale;
                r[i] = float(read24(in + 6 * std::size_t(i) + 3)) * kScale;
            }
        } else {
            for (std::uint32_t i = 0; i < n; ++i) l[i] = r[i] = float(read24(in + 3 * std::size_t(i))) * kScale;
        }
        return;
    }
    System::Log::warn("Media::AudioBlockBuffer::AudioBlockBuffer",
                      "can not convert audio data. format=%d bit=%d channel=%d", tag, bits, ch);
    allocate(0, 2);
}

}  // namespace Media
