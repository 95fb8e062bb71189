/*
 * Checks the sound analysis against values worked out independently. Test signals with a known
 * spectrum are built in buffers and handed to the transform, the last-window spectrum, the banded
 * peak spectrum and the waveform columns. Sine cases rest on closed formulas. Broadband ones are
 * compared with a slow reference in double: a direct Fourier sum feeds 512 smoothed peaks, which
 * are then fitted to the requested band count. The analysis window is 2048 samples throughout, so
 * the references and the signal builder share that length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "media/AudioAnalysis.h"

namespace {

using Media::AudioBlockBuffer;
using Media::AudioBuffer;
using Media::WaveformBuffer;

constexpr double kPi = 3.14159265358979323846;

// Sums every sample for every bin, about four million terms for 2048 samples. Reducing k × t
// modulo n first keeps the angle within one turn, so large products cost no precision.
std::vector<std::complex<double>> dft(const std::vector<float>& x) {
    const std::size_t n = x.size();
    std::vector<std::complex<double>> out(n);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t t = 0; t < n; ++t)
            out[k] += double(x[t]) * std::polar(1.0, -2 * kPi * double(k * t % n) / double(n));
    return out;
}

// The frequency is in cycles per 2048 samples whatever the buffer length, so a whole number falls
// exactly on that bin. Each channel gets the same wave, and the buffer's earlier contents are
// replaced.
void sine(AudioBuffer& b, std::uint32_t samples, std::uint32_t channels, double bin, float amplitude) {
    b.allocate(samples, channels);
    for (std::uint32_t c = 0; c < channels; ++c)
        for (std::uint32_t i = 0; i < samples; ++i)
            b.getChannel(c)[i] = amplitude * float(std::sin(2 * kPi * bin * i / 2048.0));
}

TEST(AudioAnalysisTest, TransformMatchesADirectFourierSum) {
    std::vector<std::vector<float>> signals(3, std::vector<float>(2048));
    for (std::size_t i = 0; i < 2048; ++i) {
        signals[0][i] = i == 5 ? 1.0f : 0.0f;  // impulse
        // 37 falls exactly on a bin, while 300.5 lies halfway between two and leaks into many
        // others.
        signals[1][i] = float(std::cos(2 * kPi * 37 * i / 2048.0) + 0.25 * std::sin(2 * kPi * 300.5 * i / 2048.0));
        signals[2][i] = float((i * 7919) % 101) / 50.0f - 1.0f;  // broadband
    }
    for (std::size_t s = 0; s < signals.size(); ++s) {
        SCOPED_TRACE(s);
        // The transform overwrites both arrays with its result, so it gets a copy and the signal
        // stays intact for the direct sum.
        std::vector<float> re = signals[s], im(2048, 0.0f);
        Media::fft2048(re.data(), im.data());
        const auto expected = dft(signals[s]);
        // Only magnitudes are compared, so the sign convention of the phase does not matter here.
        // The worst bin decides.
        double worst = 0;
        for (std::size_t k = 0; k < 2048; ++k)
            worst = std::max(worst, std::abs(std::abs(std::complex<double>(re[k], im[k])) - std::abs(expected[k])));
        EXPECT_LT(worst, 2e-3);
    }
}

TEST(AudioAnalysisTest, SilenceGivesZeroSpectra) {
    AudioBuffer silence;
    silence.allocate(4096, 2);
    silence.clear();
    for (float v : AudioBuffer::analyzeSpectrum(silence, 100)) EXPECT_EQ(v, 0.0f);
    for (float v : AudioBuffer::analyzeFourier(silence)) EXPECT_EQ(v, 0.0f);
    // A buffer without samples has no window to transform, yet the result still has the requested
    // number of bands, all 0.
    AudioBuffer empty;
    empty.allocate(0, 2);
    EXPECT_EQ(AudioBuffer::analyzeSpectrum(empty, 10), std::vector<float>(10, 0.0f));
}

TEST(AudioAnalysisTest, FourierOfABinCentredSine) {
    AudioBuffer b;
    sine(b, 2048, 2, 64, 1.0f);
    const auto full = AudioBuffer::analyzeFourier(b);
    ASSERT_EQ(full.size(), 1024u);
    // Amplitude 1 would give 1024 × 2 × 48 = 98304, so this bin is cut to exactly 32767.
    EXPECT_EQ(full[64], 32767.0f);
    EXPECT_LT(full[100], 1.0f);
    // A quiet mono sine is counted twice (left + right): amplitude a gives a × 1024 × 2 × 48.
    AudioBuffer mono;
    sine(mono, 2048, 1, 10, 0.1f);
    EXPECT_NEAR(AudioBuffer::analyzeFourier(mono)[10], 0.1 * 1024 * 2 * 48, 2.0);
    // 3000 samples: the second window wraps around, and the last window's values stand.
    AudioBuffer wrapped;
    wrapped.allocate(3000, 1);
    // The second window has 3000 - 2048 = 952 samples of its own and takes the other 1096 from the
    // start. Without the wrap it would be silent and, being the last, would give 0.
    for (std::uint32_t i = 0; i < 3000; ++i) wrapped.getChannel(0)[i] = i < 1096 ? 0.01f : 0.0f;
    const auto last = AudioBuffer::analyzeFourier(wrapped);
    // Window 2 = samples 2048..2999 (zero) then 0..1095 (0.01 each): DC = 1096 × 0.02 × 48.
    EXPECT_NEAR(last[0], 1096 * 0.02 * 48, 0.5);
}

TEST(AudioAnalysisTest, PeakSpectrumBandsAndPeak) {
    AudioBuffer b;
    sine(b, 4096, 2, 200, 0.5f);
    const auto bands512 = AudioBuffer::analyzeSpectrum(b, 512);
    ASSERT_EQ(bands512.size(), 512u);
    const auto peak = std::max_element(bands512.begin(), bands512.end()) - bands512.begin();
    // Bin 200 lies in one of the bands 300 .. 400 of the logarithmic axis.
    EXPECT_GT(*std::max_element(bands512.begin(), bands512.end()), 3000.0f);
    // By the edge formula in plainPeaks, bands 386 and 387 run from about 197.7 to 200.3 and on to
    // 202.8, so bin 200 is shared between them.
    EXPECT_GT(peak, 300);
    EXPECT_LT(peak, 400);
    EXPECT_LT(bands512[10], 1.0f);
    EXPECT_EQ(AudioBuffer::analyzeSpectrum(b, 2000).size(), 1024u);
    // The smoothed tone covers peaks 385 to 388, and plainFit's mapping sends them all to one
    // band: (10 × 385 + 256) / 512 and (10 × 388 + 256) / 512 are both 8.
    const auto ten = AudioBuffer::analyzeSpectrum(b, 10);
    ASSERT_EQ(ten.size(), 10u);
    // Ten bands are not smoothed: the bands without the tone keep 0.
    EXPECT_EQ(std::count(ten.begin(), ten.end(), 0.0f), 9);
    EXPECT_TRUE(AudioBuffer::analyzeSpectrum(b, 0).empty());
}

// The peak spectrum worked out the plain way: a direct transform in double and the exact integral of the
// power steps over each band give the 512 smoothed peaks; plainFit then fits them to a band count.
std::vector<double> plainPeaks(const AudioBuffer& b) {
    // 512 bands need 513 edges. They follow 256 × (j / 512)^9 + 2 × 384^(j / 512), from 2 at the
    // bottom to 256 + 768 = 1024 at the top. The cap stops rounding in the running float product
    // from passing the last bin.
    std::vector<double> edge(513);
    float exponential = 2.0f;
    for (std::size_t j = 0; j <= 512; ++j) {
        edge[j] = std::min(1024.0, double(256.0f * std::pow(float(j) / 512.0f, 9.0f) + exponential));
        exponential *= std::pow(384.0f, 1.0f / 512.0f);
    }
    std::vector<double> peak(512, 0.0);
    // Windows do not overlap, and the last one wraps to the start. An empty buffer never enters
    // the loop, so the modulo cannot divide by zero.
    for (std::uint32_t start = 0; start < b.samples; start += 2048) {
        for (std::uint32_t c = 0; c < 2; ++c) {
            std::vector<float> window(2048);
            for (std::uint32_t k = 0; k < 2048; ++k) window[k] = b.getChannel(c)[(start + k) % b.samples];
            const auto spectrum = dft(window);
            std::vector<double> power(1024), filled(1024);
            for (std::size_t k = 0; k < 1024; ++k) power[k] = filled[k] = std::norm(spectrum[k]);
            // A dip is raised to the lower of its two neighbours: powers 9, 1, 4 become 9, 4, 4.
            // Reading from the untouched powers keeps one raised bin from raising the next.
            for (std::size_t k = 1; k <= 510; ++k) filled[k] = std::max(power[k], std::min(power[k - 1], power[k + 1]));
            for (std::size_t j = 0; j < 512; ++j) {
                const double lo = edge[j], hi = edge[j + 1];
                double sum = 0;
                // A band narrower than one bin blends two neighbouring bins by position: from
                // 2.25, bin 2 weighs 0.75 and bin 3 weighs 0.25. The blend is then scaled by the
                // band's width.
                if (hi - lo < 1) {
                    const std::size_t i = std::size_t(lo);
                    const double f = double(i) + 1 - lo;
                    sum = ((1 - f) * (i + 1 < 1024 ? filled[i + 1] : 0.0) + f * filled[i]) * (hi - lo);
                } else {
                    // A wider band adds each bin by the part it covers: from 2.5 to 4.25 that is
                    // half of bin 2, all of bin 3 and a quarter of bin 4.
                    for (std::size_t i = std::size_t(lo); i < 1024 && double(i) < hi; ++i)
                        sum += std::max(0.0, std::min(hi, double(i) + 1) - std::max(lo, double(i))) * filled[i];
                }
                // The loudest window and channel wins. A root of the power up to 64 / 48, about
                // 1.33, counts as silence, and full scale is reached near 684.
                peak[j] = std::max(peak[j], std::clamp(std::sqrt(sum) * 48 - 64, 0.0, 32767.0));
            }
        }
    }
    // A lone peak of 4 spreads to 1, 2, 1. The end bands have one neighbour and divide by 768
    // instead of 1024. The extra last entry stays 0 because plainFit reads one past the final peak
    // when it interpolates.
    std::vector<double> s(513, 0.0);
    for (std::size_t j = 0; j < 512; ++j) {
        double sum = 512 * peak[j], weight = 512;
        if (j > 0) sum += 256 * peak[j - 1], weight += 256;
        if (j < 511) sum += 256 * peak[j + 1], weight += 256;
        s[j] = sum / weight;
    }
    return s;
}

// Band counts above 1024 are capped. Above 512 the peaks are interpolated, otherwise each band
// keeps the largest peak mapped to it. Fewer than 16 bands, none included, return without the
// final smoothing.
std::vector<double> plainFit(const std::vector<double>& s, std::uint32_t bands) {
    const std::uint32_t n = std::min(bands, 1024u);
    std::vector<double> out(n, 0.0);
    // With 1024 bands, band 1 lies at 0.5 and averages peaks 0 and 1. The last lies at 511.5 and
    // averages peak 511 with the closing 0.
    for (std::uint32_t i = 0; n > 512 && i < n; ++i) {
        const double x = double(i) * 512 / n, f = std::floor(x) + 1 - x;
        out[i] = f * s[std::size_t(x)] + (1 - f) * s[std::size_t(x) + 1];
    }
    for (std::uint32_t j = 0; n <= 512 && j < 512; ++j) {
        // Rounding can map the top peaks to n itself, and those are dropped: with ten bands, peak
        // 487 gives 5126 / 512 = 10.
        const std::uint32_t t = (n * j + 256) / 512;
        if (t < n) out[t] = std::max(out[t], s[j]);
    }
    if (n < 16) return out;
    std::vector<double> r(n);
    // From 128 bands up the weights form a triangle whose radius grows with the count: 1 at 128, 4
    // at 512, 8 at 1024. Below that only the direct neighbours count, at 2 × n against 512. Both
    // rules give the ratio 1 to 2 at 128.
    const int radius = n >= 128 ? int(2 * n / 256) : 1;
    for (int j = 0; j < int(n); ++j) {
        double sum = 0, weight = 0;
        for (int i = std::max(j - radius, 0); i <= std::min(j + radius, int(n) - 1); ++i) {
            const double w = n >= 128 ? radius + 1 - std::abs(i - j) : i == j ? 512 : 2.0 * n;
            sum += w * out[std::size_t(i)];
            weight += w;
        }
        r[std::size_t(j)] = sum / weight;
    }
    return r;
}

TEST(AudioAnalysisTest, PeakSpectrumFollowsThePlainComputation) {
    // 3000 samples: two windows, the second wrapping around to the start; a mono buffer counts twice.
    for (std::uint32_t channels : {2u, 1u}) {
        AudioBuffer b;
        b.allocate(3000, channels);
        for (std::uint32_t c = 0; c < channels; ++c)
            for (std::uint32_t i = 0; i < 3000; ++i)
                b.getChannel(c)[i] = float((i * 7919 + c * 613) % 101) / 101.0f - 0.5f +
                                     0.5f * float(std::sin(0.3 * (c + 1) * i) + std::sin(0.002 * i * i / 3000));
        // The peaks do not depend on the band count, so the slow direct transforms run once per
        // channel layout.
        const auto peaks = plainPeaks(b);
        // The counts reach every path of plainFit: unsmoothed, both smoothing rules, interpolated
        // and capped, with 16, 128 and 512 on the borders.
        for (std::uint32_t n : {1u, 10u, 16u, 100u, 128u, 300u, 512u, 700u, 1024u, 5000u}) {
            SCOPED_TRACE(testing::Message() << channels << " channels, " << n << " bands");
            const auto expected = plainFit(peaks, n);
            const auto bands = AudioBuffer::analyzeSpectrum(b, n);
            ASSERT_EQ(bands.size(), expected.size());
            for (std::size_t j = 0; j < bands.size(); ++j) EXPECT_NEAR(bands[j], expected[j], 0.1) << "band " << j;
        }
    }
}

TEST(AudioAnalysisTest, TopBandStaysInsideThePowerBins) {
    // All power in the highest bin: the top band must see it (and nothing past it).
    AudioBuffer b;
    b.allocate(2048, 1);
    for (std::uint32_t i = 0; i < 2048; ++i) b.getChannel(0)[i] = (i % 2 ? -1.0f : 1.0f) * 0.01f;
    const auto bands = AudioBuffer::analyzeSpectrum(b, 1024);
    ASSERT_EQ(bands.size(), 1024u);
    // Finiteness is checked separately because a comparison with NaN is false, so the maximum
    // below could pass one over.
    for (float v : bands) EXPECT_TRUE(std::isfinite(v));
    // Nyquist sits at bin 1024, outside the 1024 power bins: with nothing else every band stays 0.
    EXPECT_EQ(*std::max_element(bands.begin(), bands.end()), 0.0f);
}

TEST(AudioAnalysisTest, AFarTooLoudSoundFillsEveryBand) {
    // Samples far past full scale (a script's gain) overflow the power of every bin to infinity: every band,
    // the lowest one included, reads full scale rather than dropping to 0.
    for (std::uint32_t channels : {1u, 2u}) {
        SCOPED_TRACE(channels);
        AudioBuffer b;
        b.allocate(2048, channels);
        // The samples stay finite, between -1e30 and 1e30, but their squares reach 1e60, far
        // beyond the float limit of about 3.4e38.
        for (std::uint32_t c = 0; c < channels; ++c)
            for (std::uint32_t i = 0; i < 2048; ++i)
                b.getChannel(c)[i] = float((i * 7919 + c * 31) % 101) * 2e28f - 1e30f;
        for (std::uint32_t n : {10u, 100u, 512u}) {
            SCOPED_TRACE(n);
            const auto bands = AudioBuffer::analyzeSpectrum(b, n);
            ASSERT_EQ(bands.size(), n);
            // In the plain computation band 0 starts exactly at 2, so bin 3 gets the weight 0, and
            // 0 × infinity is NaN. The lowest band therefore needs its own check.
            for (std::size_t j = 0; j < bands.size(); ++j) EXPECT_EQ(bands[j], 32767.0f) << "band " << j;
        }
    }
}

TEST(AudioAnalysisTest, WaveformColumns) {
    WaveformBuffer waveform;
    waveform.allocate(3);
    ASSERT_EQ(waveform.columns, 384);
    // The filler 7 shows later which bytes a call left alone.
    std::fill(waveform.data.data(), waveform.data.data() + waveform.data.size(), std::uint8_t(7));

    AudioBlockBuffer block;
    block.allocate(64, 2);  // 64 samples: every other column is empty
    for (std::uint32_t i = 0; i < 64; ++i) {
        block.getChannel(0)[i] = i == 0 ? 1.0f : 0.5f;
        block.getChannel(1)[i] = i == 0 ? -1.0f : 0.25f;
    }
    WaveformBuffer::computePeaks(waveform, &block, 1);
    // A block owns 128 columns of two bytes, minimum then maximum over both channels, so block 1
    // starts at byte 256. Zero maps to 128 and 0.5 to 192.
    const std::uint8_t* col = waveform.data.data() + 256;
    EXPECT_EQ(col[0], 128);  // column 1 is empty
    EXPECT_EQ(col[1], 128);
    EXPECT_EQ(col[2], 0);  // column 2 holds sample 0: full scale
    EXPECT_EQ(col[3], 255);
    EXPECT_EQ(col[6], 128);  // positive only: the minimum stays at 0 → 128
    EXPECT_EQ(col[7], 192);
    EXPECT_EQ(waveform.data.data()[0], 7);  // other blocks untouched

    // An absent block is written as 0, which differs from the 128 of real silence.
    WaveformBuffer::computePeaks(waveform, nullptr, 2);
    for (int i = 512; i < 768; ++i) EXPECT_EQ(waveform.data.data()[i], 0);
    WaveformBuffer::computePeaks(waveform, &block, 3);  // beyond the waveform: ignored
    // With this index a byte offset of index × 256 would wrap around in 32 bits.
    WaveformBuffer::computePeaks(waveform, &block, 0xFFFFFFFFu);

    AudioBlockBuffer mono;
    mono.allocate(256, 1);
    // Two samples fall into each column. The maximum stays at 128 although every sample is
    // negative, since the range includes 0.
    for (std::uint32_t i = 0; i < 256; ++i) mono.getChannel(0)[i] = -0.5f;
    WaveformBuffer::computePeaks(waveform, &mono, 0);
    EXPECT_EQ(waveform.data.data()[0], 64);
    EXPECT_EQ(waveform.data.data()[1], 128);

    // A sample that is no number is passed over; the other channel's sample beside it still counts.
    AudioBlockBuffer broken;
    broken.allocate(128, 2);
    broken.clear();
    broken.getChannel(0)[5] = NAN;
    broken.getChannel(1)[5] = -1.0f;
    broken.getChannel(0)[6] = 0.5f;
    broken.getChannel(1)[6] = NAN;
    broken.getChannel(0)[7] = INFINITY;
    broken.getChannel(1)[7] = -INFINITY;
    WaveformBuffer::computePeaks(waveform, &broken, 0);
    const std::uint8_t* bytes = waveform.data.data();
    // With 128 samples each column holds one, so sample 5 starts at byte 10. The NaN sits in a
    // different channel for samples 5 and 6, and the infinities of sample 7 are cut to 0 and 255.
    EXPECT_EQ(std::vector<int>(bytes + 10, bytes + 16), (std::vector<int>{0, 128, 128, 192, 0, 255}));
}

}  // namespace
