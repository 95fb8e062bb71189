#pragma once
// Media made by the codec layer's encoders for the readers' tests: reordered video whose frames tell
// themselves apart by their brightness, and tones for compressed audio.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AviFixture.h"
#include "media/ImageBuffer.h"
#include "platform/codec/Encoder.h"

namespace Fixture {

// Frame f of the reordered streams: grey 40 + 6 f on average over a fixed checker, so that the mean luma
// tells every frame from its neighbours.
inline std::vector<std::vector<std::uint8_t>> risingFrames(int count, int width, int height) {
    std::vector<std::vector<std::uint8_t>> frames;
    for (int f = 0; f < count; ++f) {
        std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
                p[0] = p[1] = p[2] = std::uint8_t(30 + 6 * f + ((x / 4 + y / 4) % 2) * 20);
                p[3] = 255;
            }
        frames.push_back(pixels);
    }
    return frames;
}

// The input frame a decoded YUY2 picture shows: the one whose studio-range mean luma is nearest.
inline int shownFrame(const std::shared_ptr<Media::ImageBuffer>& image) {
    if (!image || image->format != 107) return -1;
    double sum = 0;
    for (std::uint32_t y = 0; y < image->height; ++y)
        for (std::uint32_t x = 0; x < image->width; ++x) sum += image->row(y)[x * 2];
    const double grey = (sum / (image->width * image->height) - 16) * 255 / 219;
    return int(std::lround((grey - 40) / 6));
}

struct Reordered {
    const char* encoder;
    const char* tag;
};

// An AVI of 30 reordered frames (key frames every 10, two B-frames in a row), as the encoder stores them.
inline AviStreams reordered(const Reordered& codec, int count = 30) {
    Platform::Codec::EncodedVideo video;
    EXPECT_TRUE(
        Platform::Codec::encodeVideo(codec.encoder, fcc(codec.tag), 32, 32, risingFrames(count, 32, 32), 10, video, 2));
    AviStreams s;
    s.handler = fcc(codec.tag);
    s.compressed = true;
    s.videoFormat = bitmapHeader(32, 32, 24, fcc(codec.tag)) + std::string(video.extra.begin(), video.extra.end());
    for (std::size_t i = 0; i < video.frames.size(); ++i) {
        s.frames.emplace_back(video.frames[i].begin(), video.frames[i].end());
        s.keyFrames.push_back(video.keyFrames[i]);
    }
    return s;
}

// A little-endian field of a WAVEFORMATEX.
inline std::uint32_t formatField(const std::vector<std::uint8_t>& wave, std::size_t at, std::size_t bytes) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < bytes; ++i) v |= std::uint32_t(wave[at + i]) << (8 * i);
    return v;
}

// Interleaved 16-bit samples: two tones whose pitch differs per channel; with only set, the other
// channels are silent.
inline std::vector<std::int16_t> tones(std::size_t frames, int channels, int only = -1) {
    std::vector<std::int16_t> samples(frames * std::size_t(channels));
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            if (only < 0 || c == only)
                samples[i * std::size_t(channels) + std::size_t(c)] =
                    std::int16_t(7000 * std::sin(double(i) * (0.02 + 0.013 * c)) + 4000 * std::sin(double(i) * 0.0037));
    return samples;
}

}  // namespace Fixture
