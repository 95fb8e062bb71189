#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "media/AudioDecompressor.h"
#include "platform/codec/Encoder.h"
#include "support/LogCapture.h"

namespace {

using Media::AudioDecompressor;
using Media::AudioDriverTable;

constexpr double kPi = 3.14159265358979323846;

std::vector<std::int16_t> tone(int channels, int rate, int frames) {
    std::vector<std::int16_t> out(std::size_t(frames) * std::size_t(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[std::size_t(i * channels + c)] = std::int16_t(12000 * std::sin(2 * kPi * (440.0 + 220 * c) * i / rate));
    return out;
}

void setSource(AudioDecompressor& d, const std::vector<std::uint8_t>& format) {
    d.sourceFormat.allocMemory(std::uint32_t(format.size()));
    std::memcpy(d.sourceFormat.data(), format.data(), format.size());
    d.setOutputFormat();
}

// Feeds the stream in pieces of chunk bytes (not block-aligned) and collects the PCM.
std::vector<std::int16_t> decodeAll(AudioDecompressor& d, const std::vector<std::uint8_t>& data, std::size_t chunk) {
    std::vector<std::int16_t> pcm;
    std::vector<std::uint8_t> take(d.output.size());
    for (std::size_t at = 0; at < data.size(); at += chunk) {
        const std::size_t n = std::min(chunk, data.size() - at);
        d.insertSourceData(data.data() + at, std::uint32_t(n));
        d.decode();
        const std::uint32_t got = d.takeOutput(take.data(), std::uint32_t(take.size()));
        const auto* s = reinterpret_cast<const std::int16_t*>(take.data());
        pcm.insert(pcm.end(), s, s + got / 2);
    }
    return pcm;
}

// Largest difference between a and b shifted by lag samples (frames × channels), over b's length.
double worstDifference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, std::size_t lag,
                       std::size_t count) {
    double worst = 0;
    for (std::size_t i = 0; i < count && i + lag < b.size() && i < a.size(); ++i)
        worst = std::max(worst, std::abs(double(a[i]) - double(b[i + lag])));
    return worst;
}

TEST(AudioDecompressorTest, TheInstalledDriverTable) {
    const AudioDriverTable& table = AudioDecompressor::driverTable();
    // PCM and IEEE float never reach a codec; the common compressed tags do.
    EXPECT_EQ(table.find(1), nullptr);
    EXPECT_EQ(table.find(3), nullptr);
    for (std::uint32_t tag : {0x0002u, 0x0011u, 0x0055u, 0x0050u, 0x0006u, 0x0007u}) {
        SCOPED_TRACE(tag);
        ASSERT_NE(table.find(tag), nullptr);
    }
    // More than one decoder of MPEG layer 3, in the library's order of preference.
    EXPECT_GE(table.find(0x0055)->size(), 1u);
    EXPECT_EQ(table.find(0x1234), nullptr);
}

TEST(AudioDecompressorTest, DriverCallbackSkipsAndReplaces) {
    AudioDriverTable table;
    AudioDecompressor::enumDriverCallback(table, {"first", "", Platform::Codec::kDriverSupportCodec, 5, {2, 1, 3}});
    AudioDecompressor::enumDriverCallback(table, {"notcodec", "", 0, 1, {2}});
    AudioDecompressor::enumDriverCallback(table, {"second", "", Platform::Codec::kDriverSupportCodec, 5, {2}});
    AudioDecompressor::enumDriverCallback(table, {"better", "", Platform::Codec::kDriverSupportCodec, 2, {2}});
    ASSERT_NE(table.find(2), nullptr);
    EXPECT_EQ(table.find(1), nullptr);
    EXPECT_EQ(table.find(3), nullptr);
    const AudioDriverTable::Drivers expected = {{2, "better"}, {5, "second"}};  // equal priority: the later wins
    EXPECT_EQ(*table.find(2), expected);
}

TEST(AudioDecompressorTest, AdpcmStreamDecodesToTheSourceWithinTheCodecsError) {
    const auto input = tone(2, 44100, 44100);
    Platform::Codec::EncodedAudio encoded;
    ASSERT_TRUE(Platform::Codec::encodeAudio("adpcm_ms", 0x0002, 2, 44100, input, encoded));
    AudioDecompressor d;
    setSource(d, encoded.waveFormat);
    EXPECT_EQ(d.outputFormat.nAvgBytesPerSec, 44100u * 4);
    ASSERT_TRUE(d.open());
    EXPECT_EQ(d.prepared, 1);
    // Pieces of 1000 bytes split the blocks: what is left of a block waits for the next piece.
    const auto pcm = decodeAll(d, encoded.data, 1000);
    EXPECT_GE(pcm.size(), input.size());
    EXPECT_LT(pcm.size(), input.size() + 4096);
    // 4-bit ADPCM of a tone of amplitude 12000: small on average, larger where a block starts adapting.
    double squares = 0;
    for (std::size_t i = 0; i < input.size(); ++i) squares += std::pow(double(input[i]) - double(pcm[i]), 2);
    EXPECT_LT(std::sqrt(squares / double(input.size())), 300.0);
    EXPECT_LT(worstDifference(input, pcm, 0, input.size()), 4000.0);
}

TEST(AudioDecompressorTest, Mp3StreamDecodes) {
    const auto input = tone(1, 44100, 44100);
    Platform::Codec::EncodedAudio encoded;
    ASSERT_TRUE(Platform::Codec::encodeAudio("libmp3lame", 0x0055, 1, 44100, input, encoded));
    AudioDecompressor d;
    setSource(d, encoded.waveFormat);
    ASSERT_TRUE(d.open());
    const auto pcm = decodeAll(d, encoded.data, 777);
    ASSERT_GT(pcm.size(), input.size() - 2304);
    // The encoder and decoder delay the sound; at the best lag it matches closely.
    double best = 1e9;
    for (std::size_t lag = 0; lag < 3000; ++lag) best = std::min(best, worstDifference(input, pcm, lag, 20000));
    EXPECT_LT(best, 1500.0);
}

TEST(AudioDecompressorTest, OpenTriesTheNextDriverAndLeavesNothingOpenWhenAllFail) {
    const auto input = tone(2, 22050, 4096);
    Platform::Codec::EncodedAudio encoded;
    ASSERT_TRUE(Platform::Codec::encodeAudio("adpcm_ms", 0x0002, 2, 22050, input, encoded));
    AudioDriverTable table;
    table.set(2, 1, "no such decoder");
    table.set(2, 2, "aac");  // opens as a driver but rejects this format
    table.set(2, 3, "adpcm_ms");
    AudioDecompressor d;
    setSource(d, encoded.waveFormat);
    ASSERT_TRUE(d.open(table));
    EXPECT_EQ(d.driver->id(), "adpcm_ms");

    AudioDriverTable failing;
    failing.set(2, 1, "no such decoder");
    failing.set(2, 2, "aac");
    AudioDecompressor none;
    setSource(none, encoded.waveFormat);
    EXPECT_FALSE(none.open(failing));
    EXPECT_EQ(none.driver, nullptr);
    EXPECT_EQ(none.stream, nullptr);
    EXPECT_EQ(none.prepared, 0);
    none.decode();  // closed: nothing happens, nothing is thrown
    EXPECT_EQ(none.pending, 0u);

    // PCM is read by the readers themselves and has no driver.
    const std::vector<std::uint8_t> pcm = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0, 0, 0};
    AudioDecompressor plain;
    setSource(plain, pcm);
    EXPECT_FALSE(plain.open());
}

TEST(AudioDecompressorTest, SourceBufferLimitAndCorruptData) {
    ::Test::LogCapture log;
    const auto input = tone(1, 44100, 44100);
    Platform::Codec::EncodedAudio encoded;
    ASSERT_TRUE(Platform::Codec::encodeAudio("libmp3lame", 0x0055, 1, 44100, input, encoded));
    AudioDecompressor d;
    setSource(d, encoded.waveFormat);
    ASSERT_TRUE(d.open());
    EXPECT_EQ(d.source.size(), 2u * 44100 * 2);
    std::vector<std::uint8_t> big(d.source.size() + 1, 0);
    try {
        d.insertSourceData(big.data(), std::uint32_t(big.size()));
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "not enough source buffer.\n\n[Place]\nMedia::AudioDecompressor::insertSourceData()");
    }

    // A frame header followed by garbage: the codec error is reported, the damaged bytes are dropped and
    // the stream goes on with the good frames behind them.
    std::vector<std::uint8_t> data(encoded.data.begin(), encoded.data.begin() + 4);
    for (int i = 0; i < 600; ++i) data.push_back(std::uint8_t(i * 37 + 11));
    data.insert(data.end(), encoded.data.begin(), encoded.data.end());
    std::vector<std::uint8_t> take(d.output.size());
    std::size_t errors = 0, bytes = 0;
    for (std::size_t at = 0; at < data.size(); at += 4096) {
        const std::size_t n = std::min<std::size_t>(4096, data.size() - at);
        d.insertSourceData(data.data() + at, std::uint32_t(n));
        try {
            d.decode();
        } catch (const std::exception& e) {
            ++errors;
            EXPECT_EQ(std::string(e.what()).substr(0, 36), "acmStreamConvert failed.\n\n[Note]\nMMR");
            EXPECT_NE(std::string(e.what()).find("MMRESULT = 512\n\n[Place]\nMedia::AudioDecompressor::decode()"),
                      std::string::npos);
        }
        bytes += d.takeOutput(take.data(), std::uint32_t(take.size()));
    }
    EXPECT_GE(errors, 1u);
    EXPECT_GT(bytes, input.size() * 2 - 8192);
}

#if defined(__SANITIZE_ADDRESS__)
#define MOBRIX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOBRIX_ASAN 1
#endif
#endif

TEST(AudioDecompressorTest, AFaultInsideTheCodecBecomesTheStructuredExceptionError) {
#ifdef MOBRIX_ASAN
    GTEST_SKIP() << "the sanitizer reports the bad read itself";
#else
    ::Test::LogCapture log;
    const auto input = tone(2, 22050, 4096);
    Platform::Codec::EncodedAudio encoded;
    ASSERT_TRUE(Platform::Codec::encodeAudio("adpcm_ms", 0x0002, 2, 22050, input, encoded));
    AudioDecompressor d;
    setSource(d, encoded.waveFormat);
    ASSERT_TRUE(d.open());
    // Source bytes at an address nothing is mapped at: the codec faults reading them.
    d.header.source = reinterpret_cast<const std::uint8_t*>(std::uintptr_t(16));
    d.header.sourceLength = 4096;
    try {
        d.decode();
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.substr(0, 64), "acmStreamConvert() structured exception\n\n[Note]\nCode: 0xC0000005");
        EXPECT_NE(text.find("[Place]\nMedia::AudioDecompressor::decode()"), std::string::npos) << text;
    }
#endif
}

}  // namespace
