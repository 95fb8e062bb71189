#include <gtest/gtest.h>

#include <cstring>

#include "Fixtures.h"
#include "plugin/WaveFileReader.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using Plugin::InputFile;

class WaveReader : public testing::Test {
protected:
    std::shared_ptr<InputFile> open(const std::string& bytes) {
        return reader.open(dir.write("a.wav", bytes).wstring(), 0);
    }
    ::Test::TempDir dir;
    ::Test::LogCapture capture;
    Plugin::WaveFileReader reader;
};

// 16-bit samples counting up from start, two channels: left n, right -n.
std::string stereo16(std::uint32_t frames) {
    std::string data;
    for (std::uint32_t n = 0; n < frames; ++n) {
        Fixture::put16(data, n & 0x7FFF);
        Fixture::put16(data, std::uint32_t(-std::int32_t(n & 0x7FFF)) & 0xFFFF);
    }
    return data;
}

TEST_F(WaveReader, Pcm16BlocksAndTheSilentTail) {
    // 48 kHz stereo, 1,000,000 data bytes: 250,000 samples; block 5 holds the last 40,000 bytes.
    const std::shared_ptr<InputFile> file = open(Fixture::wave(Fixture::waveFormat(1, 2, 48000, 16), stereo16(250000)));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->flags, InputFile::kAudio);
    EXPECT_EQ(file->audioSampleCount, 250000);
    EXPECT_EQ(file->sampleRate, 48000u);
    EXPECT_EQ(file->channels, 2u);
    for (std::uint32_t block : {0u, 5u, 2u, 9u}) {
        SCOPED_TRACE(block);
        const auto audio = file->readAudio(block);
        ASSERT_TRUE(audio);
        ASSERT_EQ(audio->samples, 48000u);
        ASSERT_EQ(audio->channels, 2u);
        for (std::uint32_t i = 0; i < 48000; i += 997) {
            const std::uint32_t n = block * 48000 + i;
            const float expected = n < 250000 ? float(n & 0x7FFF) / 32768.0f : 0.0f;
            ASSERT_FLOAT_EQ(audio->getChannel(0)[i], expected) << i;
            ASSERT_FLOAT_EQ(audio->getChannel(1)[i], -expected) << i;
        }
    }
}

TEST_F(WaveReader, OpenResultsAndSampleCounts) {
    std::string extensible24 = Fixture::waveFormat(0xFFFE, 2, 44100, 24);
    Fixture::put16(extensible24, 22);
    Fixture::put16(extensible24, 24);
    Fixture::put32(extensible24, 3);
    const std::uint8_t pcmGuid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    std::string unknownSub = extensible24;
    extensible24.append(reinterpret_cast<const char*>(pcmGuid), 16);
    std::string otherGuid(reinterpret_cast<const char*>(pcmGuid), 16);
    otherGuid[0] = 9;
    unknownSub += otherGuid;
    const struct {
        const char* what;
        std::string format;
        std::uint32_t dataBytes;
        std::int64_t samples;  // -1: not opened
        std::uint32_t tag;
        std::uint32_t bits;
    } cases[] = {
        {"pcm 16", Fixture::waveFormat(1, 1, 8000, 16), 16000, 8000, 1, 16},
        {"pcm 24", Fixture::waveFormat(1, 2, 8000, 24), 6000, 1000, 1, 24},
        {"float", Fixture::waveFormat(3, 2, 8000, 32), 8000, 1000, 3, 32},
        {"extensible pcm 24", extensible24, 6000, 1000, 1, 24},
        {"extensible, other subformat", unknownSub, 6000, -1, 0, 0},
        {"5.1", Fixture::waveFormat(1, 6, 8000, 16), 12000, -1, 0, 0},
        {"8 bits", Fixture::waveFormat(1, 1, 8000, 8), 8000, -1, 0, 0},
        {"no data", Fixture::waveFormat(1, 1, 8000, 16), 0, -1, 0, 0},
        {"compressed, odd byte rate", Fixture::waveFormat(7, 1, 8000, 8, 4000, 1), 40000, 80000, 1, 16},
        {"unknown codec", Fixture::waveFormat(0x7777, 1, 8000, 8), 8000, -1, 0, 0},
        {"a sample rate no block could hold", Fixture::waveFormat(1, 2, 400000000, 16), 8000, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<InputFile> file = open(Fixture::wave(c.format, std::string(c.dataBytes, '\x10')));
        if (c.samples < 0) {
            EXPECT_FALSE(file);
            continue;
        }
        ASSERT_TRUE(file);
        EXPECT_EQ(file->audioSampleCount, c.samples);
        EXPECT_EQ(file->audioFormatTag, c.tag);
        EXPECT_EQ(file->bitsPerSample, c.bits);
    }
}

TEST_F(WaveReader, BrokenFilesAreRefusedOrCut) {
    const std::string format = Fixture::waveFormat(1, 1, 8000, 16);
    EXPECT_FALSE(open("RIFX" + std::string(40, '\0')));
    EXPECT_EQ(capture.ofType("ERROR").back().message, "invalid RIFF file. in Plugin::RiffFile::getRiffChunk()");
    EXPECT_FALSE(open(Fixture::riff("AVI ", Fixture::chunk("fmt ", format))));
    EXPECT_FALSE(open(Fixture::riff("WAVE", Fixture::chunk("data", "abcd"))));
    EXPECT_FALSE(open(Fixture::riff("WAVE", Fixture::chunk("fmt ", format))));
    EXPECT_FALSE(open(""));
    capture.clear();
    EXPECT_FALSE(open(Fixture::wave(std::string(70000, '\1'), std::string(100, '\0'))));
    EXPECT_EQ(capture.ofType("INFO").back().message, "invalid wav fmt size.");
    // A data size beyond the end of the file counts only the bytes there are.
    const std::shared_ptr<InputFile> file = open(Fixture::wave(format, std::string(1000, '\1'), 0x7FFFFFF0));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->audioSampleCount, 500);
    EXPECT_EQ(capture.ofType("WARN").back().message, "chunk size exceeds the file. size=2147483632 kept=1000");
    EXPECT_TRUE(file->readAudio(0));
    EXPECT_TRUE(file->readAudio(1000000));
}

TEST_F(WaveReader, CompressedAudioContinuesAcrossBlocks) {
    // mu-law: 0xFF is silence, 0x80 the largest positive and 0x00 the largest negative value.
    std::string data;
    for (std::uint32_t n = 0; n < 20000; ++n) data += n % 3 == 0 ? '\xFF' : n % 3 == 1 ? '\x80' : '\x00';
    const std::shared_ptr<InputFile> file = open(Fixture::wave(Fixture::waveFormat(7, 1, 8000, 8), data));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->audioSampleCount, 20000);
    const float top = 32124.0f / 32768.0f;
    const auto check = [&](std::uint32_t block) {
        const auto audio = file->readAudio(block);
        ASSERT_TRUE(audio);
        ASSERT_EQ(audio->samples, 8000u);
        for (std::uint32_t i = 0; i < 8000; ++i) {
            const std::uint32_t n = block * 8000 + i;
            const float expected = n >= 20000 ? 0.0f : n % 3 == 0 ? 0.0f : n % 3 == 1 ? top : -top;
            ASSERT_NEAR(audio->getChannel(0)[i], expected, 1e-6) << block << " " << i;
        }
    };
    // In order, then a jump back, then past the end (the last block's tail is silent).
    for (std::uint32_t block : {0u, 1u, 2u, 0u, 2u, 3u}) check(block);
}

}  // namespace
