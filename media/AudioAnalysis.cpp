#include "media/AudioAnalysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "system/Exception.h"

namespace Media {
namespace {

constexpr std::uint32_t kBins = kFftSize / 2;  // 1024 power bins
constexpr std::uint32_t kBands = 512;          // bands of the peak spectrum before fitting
constexpr float kStep = 0.0030679617f;         // 2π / 2048 in f32

struct Twiddles {
    std::array<float, kBins> cos;
    std::array<float, kBins> sin;
    std::array<std::uint16_t, kFftSize> reversed;
    Twiddles() {
        for (std::uint32_t k = 0; k < kBins; ++k) {
            const double angle = double(float(k) * kStep);
            cos[k] = float(std::cos(angle));
            sin[k] = float(std::sin(angle));
        }
        for (std::uint32_t i = 0; i < kFftSize; ++i) {
            std::uint32_t r = 0;
            for (std::uint32_t bit = 0; bit < 11; ++bit) r |= ((i >> bit) & 1) << (10 - bit);
            reversed[i] = std::uint16_t(r);
        }
    }
};

const Twiddles& twiddles() {
    static const Twiddles table;
    return table;
}

// Window k of a buffer's channel: kFftSize samples from start, wrapping around to the buffer's start.
void loadWindow(const float* samples, std::uint32_t count, std::uint32_t start, float* re, float* im) {
    std::uint32_t index = start;
    for (std::uint32_t k = 0; k < kFftSize; ++k) {
        re[k] = samples[index];
        if (++index == count) index = 0;
    }
    std::memset(im, 0, kFftSize * sizeof(float));
}

// The lower and upper edges of the 512 bands: 256 × (j / 512)^9 + 2 × 384^(j / 512), the second term by
// repeated multiplication. The rounding of the repeated product may put the top edge a little above 1024:
// every edge is capped there so that no band reads past the power bins.
std::array<float, kBands + 1> bandEdges() {
    std::array<float, kBands + 1> edges{};
    const float ratio = std::pow(384.0f, 1.0f / 512.0f);
    float exponential = 2.0f;
    for (std::uint32_t j = 0; j <= kBands; ++j) {
        const float x = float(j) / 512.0f;
        edges[j] = std::min(256.0f * std::pow(x, 9.0f) + exponential, float(kBins));
        exponential *= ratio;
    }
    return edges;
}

const std::array<float, kBands + 1>& edges() {
    static const std::array<float, kBands + 1> table = bandEdges();
    return table;
}

// The power bin i, 0 past the last one.
inline float bin(const float* power, std::uint32_t i) { return i < kBins ? power[i] : 0.0f; }

// Integral of the step function of the power bins (bin i covering [i, i + 1)) over [lower, upper).
float integrate(const float* power, float lower, float upper) {
    const std::uint32_t i = std::uint32_t(lower);
    const float width = upper - lower;
    if (width < 1.0f) {
        const float f = float(i) + 1.0f - lower;
        // A band starting on a bin's lower edge takes nothing of the next bin: its weight 0 must not meet an
        // infinite power there (a very loud sound) and make the band no number.
        const float next = f < 1.0f ? (1.0f - f) * bin(power, i + 1) : 0.0f;
        return (next + f * bin(power, i)) * width;
    }
    float sum = 0.0f;
    std::uint32_t first = i;
    if (float(i) != lower) {
        sum += (float(i) + 1.0f - lower) * bin(power, i);
        first = i + 1;
    }
    const std::uint32_t last = std::uint32_t(upper);
    for (std::uint32_t k = first; k < last; ++k) sum += bin(power, k);
    const float tail = upper - float(last);
    if (tail > 0.0f) sum += tail * bin(power, last);
    return sum;
}

inline float clampScale(float v) {
    if (!(v > 0.0f)) return 0.0f;  // also NaN
    return v > 32767.0f ? 32767.0f : v;
}

// Mono float of the buffer for the Fourier magnitudes: left + right, a mono buffer's channel counted twice
// (the scale the magnitudes have always had).
void monoSum(const AudioBuffer& buffer, float* out) {
    const float* l = buffer.getChannel(0);
    const float* r = buffer.getChannel(1);
    for (std::uint32_t i = 0; i < buffer.samples; ++i) out[i] = l[i] + r[i];
}

}  // namespace

void fft2048(float* re, float* im) {
    const Twiddles& t = twiddles();
    for (std::uint32_t i = 0; i < kFftSize; ++i) {
        const std::uint32_t j = t.reversed[i];
        if (j > i) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (std::uint32_t half = 1; half < kFftSize; half *= 2) {
        const std::uint32_t stride = kBins / half;  // twiddle index step for this stage
        for (std::uint32_t start = 0; start < kFftSize; start += 2 * half) {
            for (std::uint32_t k = 0; k < half; ++k) {
                const float wr = t.cos[k * stride];
                const float wi = -t.sin[k * stride];
                const std::uint32_t a = start + k;
                const std::uint32_t b = a + half;
                const float xr = re[b] * wr - im[b] * wi;
                const float xi = re[b] * wi + im[b] * wr;
                re[b] = re[a] - xr;
                im[b] = im[a] - xi;
                re[a] += xr;
                im[a] += xi;
            }
        }
    }
}

std::vector<float> AudioBuffer::analyzeSpectrum(const AudioBuffer& buffer, std::uint32_t bands) {
    const std::uint32_t n = std::min(bands, 2 * kBands);
    std::vector<float> transform(2 * kFftSize);
    float* re = transform.data();
    float* im = re + kFftSize;
    std::vector<float> work(2 * kBins);
    float* power = work.data();
    float* filled = power + kBins;
    std::array<float, kBands> peak{};
    const auto& edge = edges();

    for (std::uint32_t start = 0; start < buffer.samples; start += kFftSize) {
        for (std::uint32_t channel = 0; channel < 2; ++channel) {
            loadWindow(buffer.getChannel(channel), buffer.samples, start, re, im);
            fft2048(re, im);
            for (std::uint32_t k = 0; k < kBins; ++k) power[k] = re[k] * re[k] + im[k] * im[k];
            // Dip filling from the values before this step.
            std::memcpy(filled, power, kBins * sizeof(float));
            for (std::uint32_t k = 1; k <= 510; ++k)
                filled[k] = std::max(power[k], std::min(power[k - 1], power[k + 1]));
            for (std::uint32_t b = 0; b < kBands; ++b) {
                const float v = std::sqrt(integrate(filled, edge[b], edge[b + 1])) * 48.0f - 64.0f;
                peak[b] = std::max(peak[b], clampScale(v));
            }
        }
    }

    std::array<float, kBands + 1> smooth{};  // smooth[512] = 0 for the interpolation below
    for (std::uint32_t b = 0; b < kBands; ++b) {
        float sum = 512.0f * peak[b];
        float weight = 512.0f;
        if (b > 0) sum += 256.0f * peak[b - 1], weight += 256.0f;
        if (b + 1 < kBands) sum += 256.0f * peak[b + 1], weight += 256.0f;
        smooth[b] = sum / weight;
    }

    std::vector<float> out(2 * kBands, 0.0f);
    if (n <= kBands) {
        for (std::uint32_t b = 0; b < kBands; ++b) {
            const std::uint32_t t = (n * b + 256) / 512;
            if (t < n) out[t] = std::max(out[t], smooth[b]);
        }
    } else {
        for (std::uint32_t i = 0; i < n; ++i) {
            const float x = float(i) * 512.0f / float(n);
            const std::uint32_t k = std::uint32_t(x);
            const float f = float(k) + 1.0f - x;
            out[i] = f * smooth[k] + (1.0f - f) * smooth[k + 1];
        }
    }

    std::vector<float> result(n);
    if (n >= 128) {
        const std::int32_t radius = std::int32_t(2 * n / 256);
        for (std::int32_t j = 0; j < std::int32_t(n); ++j) {
            float sum = 0.0f;
            float weight = 0.0f;
            const std::int32_t from = std::max(j - radius, 0);
            const std::int32_t to = std::min(j + radius, std::int32_t(n) - 1);
            for (std::int32_t i = from; i <= to; ++i) {
                const float w = float(radius + 1 - std::abs(i - j));
                sum += w * out[std::size_t(i)];
                weight += w;
            }
            result[std::size_t(j)] = sum / weight;
        }
    } else if (n >= 16) {
        const float side = float(2 * n);
        for (std::uint32_t j = 0; j < n; ++j) {
            float sum = 512.0f * out[j];
            float weight = 512.0f;
            if (j > 0) sum += side * out[j - 1], weight += side;
            if (j + 1 < n) sum += side * out[j + 1], weight += side;
            result[j] = sum / weight;
        }
    } else {
        std::copy(out.begin(), out.begin() + n, result.begin());
    }
    return result;
}

std::vector<float> AudioBuffer::analyzeFourier(const AudioBuffer& buffer) {
    std::vector<float> result(kBins, 0.0f);
    if (!buffer.samples) return result;
    std::vector<float> mono(buffer.samples);
    monoSum(buffer, mono.data());
    std::vector<float> transform(2 * kFftSize);
    float* re = transform.data();
    float* im = re + kFftSize;
    for (std::uint32_t start = 0; start < buffer.samples; start += kFftSize) {
        loadWindow(mono.data(), buffer.samples, start, re, im);
        fft2048(re, im);
        for (std::uint32_t k = 0; k < kBins; ++k)
            result[k] = clampScale(std::sqrt(re[k] * re[k] + im[k] * im[k]) * 48.0f);
    }
    return result;
}

void WaveformBuffer::allocate(std::uint32_t blocks) {
    const std::uint64_t count = std::uint64_t(blocks) * kWaveformColumnsPerBlock;
    if (count > std::uint64_t(INT32_MAX) / 2)
        throw System::Exception::fromWin32Error("System::AlignedBuffer::allocMemory", 14);
    data.allocMemory(std::uint32_t(count * 2));
    columns = std::int32_t(count);
}

namespace {
inline std::uint8_t toByte(float value) {
    const float v = (value + 1.0f) * 128.0f;
    if (!(v > 0.0f)) return 0;
    return v >= 255.0f ? 255 : std::uint8_t(v);
}
}  // namespace

void WaveformBuffer::computePeaks(WaveformBuffer& waveform, const AudioBlockBuffer* block, std::uint32_t blockIndex) {
    const std::uint64_t first = std::uint64_t(blockIndex) * kWaveformColumnsPerBlock;
    if (waveform.columns < 0 || first + kWaveformColumnsPerBlock > std::uint64_t(waveform.columns)) return;
    if ((first + kWaveformColumnsPerBlock) * 2 > waveform.data.size()) return;
    std::uint8_t* out = waveform.data.data() + first * 2;
    if (!block) {
        std::memset(out, 0, kWaveformColumnsPerBlock * 2);
        return;
    }
    const std::uint64_t m = block->samples;
    const float* l = block->getChannel(0);
    const float* r = block->getChannel(1);
    std::uint64_t begin = 0;
    for (std::uint32_t c = 1; c <= kWaveformColumnsPerBlock; ++c) {
        const std::uint64_t end = c * m / kWaveformColumnsPerBlock;
        float low = 0.0f;
        float high = 0.0f;
        // Each channel is folded in on its own: a sample that is no number is passed over, and never hides
        // the other channel's sample beside it.
        for (std::uint64_t i = begin; i < end; ++i) {
            low = std::min(std::min(low, l[i]), r[i]);
            high = std::max(std::max(high, l[i]), r[i]);
        }
        out[2 * (c - 1)] = toByte(low);
        out[2 * (c - 1) + 1] = toByte(high);
        begin = end;
    }
}

}  // namespace Media
