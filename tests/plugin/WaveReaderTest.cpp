/*
 * Checks how WAVE data turns into one-second blocks of float samples. The tests build a file image
 * in memory, have the fixture write it to a temporary folder and open it, then ask the resulting
 * InputFile for blocks by number. Block b starts at sample b times the sample rate and holds a
 * full second, filled with silence where the data has ended. A file that can't be used gives a
 * null pointer, and the captured log tells why. Plain PCM is compared with computed values, while
 * encoded streams are compared with their source samples or with a second reading of the same
 * bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Fixtures.h"
#include "platform/codec/Encoder.h"
#include "plugin/WaveFileReader.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using Plugin::InputFile;

// Members are destroyed in reverse order, so the reader goes first and the log capture and folder
// outlast it.
class WaveReader : public testing::Test {
protected:
    // Returns null when the reader refuses the bytes. Calls that leave out the name share a.wav,
    // so a test that needs two files side by side has to name them.
    std::shared_ptr<InputFile> open(const std::string& bytes, const std::string& name = "a.wav") {
        return reader.open(dir.write(name, bytes).wstring(), 0);
    }
    ::Test::TempDir dir;
    ::Test::LogCapture capture;
    Plugin::WaveFileReader reader;
};

// 16-bit samples counting up from start, two channels: left n, right -n.
std::string stereo16(std::uint32_t frames) {
    std::string data;
    for (std::uint32_t n = 0; n < frames; ++n) {
        // The mask makes the ramp start again at 0 after 32767, which keeps the left channel
        // non-negative.
        Fixture::put16(data, n & 0x7FFF);
        // Negation in two's complement: n = 1 is stored as 0xFFFF and 32767 as 0x8001. Since
        // -32768 can't occur, the right channel is the exact mirror of the left.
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
    // The order covers a jump ahead to the partly filled block, a jump back, and a block wholly
    // past the end, as 9 * 48000 = 432,000 is above 250,000.
    for (std::uint32_t block : {0u, 5u, 2u, 9u}) {
        SCOPED_TRACE(block);
        const auto audio = file->readAudio(block);
        ASSERT_TRUE(audio);
        ASSERT_EQ(audio->samples, 48000u);
        ASSERT_EQ(audio->channels, 2u);
        // A stride of 997 checks 49 positions a block, on both sides of the point in block 5 where
        // the data stops after 10,000 samples.
        for (std::uint32_t i = 0; i < 48000; i += 997) {
            const std::uint32_t n = block * 48000 + i;
            // For block 2 and i = 0, n is 96,000, which the mask turns into 30,464, so about 0.93
            // is expected on the left and -0.93 on the right.
            const float expected = n < 250000 ? float(n & 0x7FFF) / 32768.0f : 0.0f;
            ASSERT_FLOAT_EQ(audio->getChannel(0)[i], expected) << i;
            ASSERT_FLOAT_EQ(audio->getChannel(1)[i], -expected) << i;
        }
    }
}

TEST_F(WaveReader, OpenResultsAndSampleCounts) {
    std::string extensible24 = Fixture::waveFormat(0xFFFE, 2, 44100, 24);
    // The extension size: 2 bytes of valid bits, 4 of channel mask and 16 of subformat GUID make
    // 22.
    Fixture::put16(extensible24, 22);
    Fixture::put16(extensible24, 24);
    Fixture::put32(extensible24, 3);
    const std::uint8_t pcmGuid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    // Copied before the GUID is appended, so that both formats have the same start and differ only
    // in the subformat.
    std::string unknownSub = extensible24;
    extensible24.append(reinterpret_cast<const char*>(pcmGuid), 16);
    std::string otherGuid(reinterpret_cast<const char*>(pcmGuid), 16);
    // The first byte of the GUID carries the format tag: 1 is PCM and 3, used below, is float.
    // With 9 the file is expected to be refused.
    otherGuid[0] = 9;
    unknownSub += otherGuid;
    std::string extensibleFloat = Fixture::waveFormat(0xFFFE, 2, 8000, 32);
    Fixture::put16(extensibleFloat, 22);
    Fixture::put16(extensibleFloat, 32);
    Fixture::put32(extensibleFloat, 3);
    std::string floatGuid(reinterpret_cast<const char*>(pcmGuid), 16);
    floatGuid[0] = 3;
    extensibleFloat += floatGuid;
    // For uncompressed rows the sample count is the data size over the frame size: 6,000 bytes of
    // 24-bit stereo at 6 bytes a frame give 1,000. For the compressed row it follows the byte
    // rate: 40,000 bytes at 4,000 a second are 10 seconds, or 80,000 samples at 8 kHz. That row
    // also expects tag 1 and 16 bits, which describe the decoded audio and not the stored codec.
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
        {"extensible float", extensibleFloat, 8000, 1000, 3, 32},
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
        // Rows with -1 expect a refusal, so their tag and bit columns are not read.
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
    EXPECT_EQ(capture.ofType("ERROR").back().message, "invalid RIFF file. in Media::RiffFile::getRiffChunk()");
    // Another form, a missing "fmt " or "data" chunk: each refusal leaves its reason in the log.
    const struct {
        std::string bytes;
        const char* message;
    } missing[] = {
        {Fixture::riff("AVI ", Fixture::chunk("fmt ", format)), "WAVE chunk not found."},
        {Fixture::riff("WAVE", Fixture::chunk("data", "abcd")), "fmt chunk not found."},
        {Fixture::riff("WAVE", Fixture::chunk("fmt ", format)), "data chunk not found."},
    };
    for (const auto& c : missing) {
        SCOPED_TRACE(c.message);
        EXPECT_FALSE(open(c.bytes));
        EXPECT_EQ(capture.ofType("ERROR").back().message,
                  std::string(c.message) + " in Plugin::WaveFileReader::WavFileInput::FileParse::open()");
    }
    EXPECT_FALSE(open(""));
    // Emptying the capture makes sure that the INFO line found next comes from this open and not
    // from an earlier one.
    capture.clear();
    EXPECT_FALSE(open(Fixture::wave(std::string(70000, '\1'), std::string(100, '\0'))));
    EXPECT_EQ(capture.ofType("INFO").back().message, "invalid wav fmt size.");
    // The limit lies at 65,536 bytes: a chunk one byte shorter is read.
    const std::string longest = format + std::string(65535 - format.size(), '\0');
    // Cleared again because the count of one INFO line below has to show that the accepted file
    // logged none and the refused one logged the message.
    capture.clear();
    EXPECT_TRUE(open(Fixture::wave(longest, std::string(100, '\0'))));
    EXPECT_FALSE(open(Fixture::wave(longest + '\0', std::string(100, '\0'))));
    ASSERT_EQ(capture.ofType("INFO").size(), 1u);
    EXPECT_EQ(capture.ofType("INFO").back().message, "invalid wav fmt size.");
    // A data size beyond the end of the file counts only the bytes there are.
    const std::shared_ptr<InputFile> file = open(Fixture::wave(format, std::string(1000, '\1'), 0x7FFFFFF0));
    ASSERT_TRUE(file);
    // The 1,000 bytes kept are 500 mono samples of 16 bits, whatever size the chunk header claims.
    EXPECT_EQ(file->audioSampleCount, 500);
    EXPECT_EQ(capture.ofType("WARN").back().message, "chunk size exceeds the file. size=2147483632 kept=1000");
    EXPECT_TRUE(file->readAudio(0));
    // At 8,000 samples a block this one starts at sample 8,000,000,000, beyond 32 bits as well as
    // beyond the data, and must still give a buffer.
    EXPECT_TRUE(file->readAudio(1000000));
}

TEST_F(WaveReader, CompressedAudioContinuesAcrossBlocks) {
    // mu-law: 0xFF is silence, 0x80 the largest positive and 0x00 the largest negative value.
    std::string data;
    // The pattern repeats every 3 samples, and 8,000 is not a multiple of 3. Block 1 therefore
    // starts with the negative peak where block 0 starts with silence, so decoding from the wrong
    // place shows up.
    for (std::uint32_t n = 0; n < 20000; ++n) data += n % 3 == 0 ? '\xFF' : n % 3 == 1 ? '\x80' : '\x00';
    const std::shared_ptr<InputFile> file = open(Fixture::wave(Fixture::waveFormat(7, 1, 8000, 8), data));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->audioSampleCount, 20000);
    const float top = 32124.0f / 32768.0f;
    // A fatal assertion leaves just this lambda, which is why it returns nothing; the loop below
    // goes on to the next block.
    const auto check = [&](std::uint32_t block) {
        const auto audio = file->readAudio(block);
        ASSERT_TRUE(audio);
        ASSERT_EQ(audio->samples, 8000u);
        for (std::uint32_t i = 0; i < 8000; ++i) {
            const std::uint32_t n = block * 8000 + i;
            // Block 2 covers samples 16,000 to 23,999, so its first 4,000 are data and the rest
            // must be silent.
            const float expected = n >= 20000 ? 0.0f : n % 3 == 0 ? 0.0f : n % 3 == 1 ? top : -top;
            ASSERT_NEAR(audio->getChannel(0)[i], expected, 1e-6) << block << " " << i;
        }
    };
    // In order, then a jump back, then past the end (the last block's tail is silent).
    for (std::uint32_t block : {0u, 1u, 2u, 0u, 2u, 3u}) check(block);
}

TEST_F(WaveReader, CompressedBlocksReadFromAnyBlockEqualTheSameBlocksReadInOrder) {
    // Blocks of compressed data do not end on second boundaries: a block read first starts decoding at
    // the source block that holds its first sample.
    const struct {
        const char* encoder;
        std::uint16_t tag;
        int channels, rate;
    } cases[] = {{"adpcm_ima_wav", 0x0011, 1, 8000}, {"adpcm_ms", 0x0002, 2, 22050}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoder);
        // Five seconds of interleaved samples: 40,000 values for the mono case and 220,500 for the
        // stereo one.
        std::vector<std::int16_t> input(std::size_t(c.rate) * 5 * std::size_t(c.channels));
        for (std::size_t i = 0; i < input.size(); ++i)
            input[i] = std::int16_t(7000 * std::sin(double(i) * 0.017) + 4000 * std::sin(double(i) * 0.0041));
        Platform::Codec::EncodedAudio audio;
        ASSERT_TRUE(Platform::Codec::encodeAudio(c.encoder, c.tag, c.channels, c.rate, input, audio));
        const std::string bytes = Fixture::wave(std::string(audio.waveFormat.begin(), audio.waveFormat.end()),
                                                std::string(audio.data.begin(), audio.data.end()));
        // This file stays open while the second one is read, hence the separate names.
        const std::shared_ptr<InputFile> inOrder = open(bytes, "inorder.wav");
        ASSERT_TRUE(inOrder);
        std::vector<std::vector<float>> reference;
        // The sixth block begins where the five seconds of input end, so the reference includes a
        // read at the end of the stream.
        for (std::uint32_t b = 0; b < 6; ++b) {
            const auto block = inOrder->readAudio(b);
            ASSERT_TRUE(block);
            reference.emplace_back(block->getChannel(0), block->getChannel(0) + block->samples);
        }
        // Ties the reference to the source; otherwise two readings that were wrong in the same way
        // would agree. ADPCM is lossy, so a tolerance is needed. The index multiplies by the
        // channel count to pick the left channel.
        for (std::uint32_t i = 0; i < std::uint32_t(c.rate); i += 89)
            ASSERT_NEAR(reference[3][i], input[(3 * std::size_t(c.rate) + i) * std::size_t(c.channels)] / 32768.0, 0.05)
                << i;
        const std::shared_ptr<InputFile> jumps = open(bytes, "jumps.wav");
        // Starts in the middle, then mixes a following block with jumps both ways, and asks for
        // block 3 a second time after others have moved the decoder.
        for (std::uint32_t b : {3u, 4u, 1u, 5u, 0u, 2u, 3u}) {
            const auto block = jumps->readAudio(b);
            ASSERT_TRUE(block);
            // Compared exactly, without a tolerance: where decoding began must not change a single
            // sample.
            EXPECT_TRUE(std::vector<float>(block->getChannel(0), block->getChannel(0) + block->samples) == reference[b])
                << b;
        }
    }
}

// A format split into frames by a parser gets its last frames when the data ends: the parser hands a
// frame on only once the next one begins, and a lossless stream shorter than the parser's look-ahead
// would otherwise decode to almost nothing.
TEST_F(WaveReader, AParsedStreamDecodesToItsLastFrame) {
    // That is 44,100 values, or 22,050 samples in each channel.
    std::vector<std::int16_t> input(std::size_t(44100) * 2 / 2);  // half a second of stereo
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = std::int16_t(9000 * std::sin(double(i) * 0.031) + 3000 * std::sin(double(i) * 0.0017));
    Platform::Codec::EncodedAudio audio;
    ASSERT_TRUE(Platform::Codec::encodeAudio("flac", 0xF1AC, 2, 44100, input, audio));
    const std::shared_ptr<InputFile> file =
        open(Fixture::wave(std::string(audio.waveFormat.begin(), audio.waveFormat.end()),
                           std::string(audio.data.begin(), audio.data.end())));
    ASSERT_TRUE(file);
    const auto block = file->readAudio(0);
    ASSERT_TRUE(block);
    // The block still spans a whole second although the stream fills half of it.
    ASSERT_EQ(block->samples, 44100u);
    // Differences are counted, so a lost frame gives one failure with its size and not thousands
    // of messages.
    std::size_t differing = 0;
    // Exact equality works here because FLAC is lossless and a 16-bit value divided by 32768 fits
    // a float without rounding.
    for (std::size_t i = 0; i < input.size() / 2; ++i)
        for (std::uint32_t c = 0; c < 2; ++c)
            if (block->getChannel(c)[i] != float(input[i * 2 + c]) / 32768.0f) ++differing;
    EXPECT_EQ(differing, 0u) << "every sample of a lossless stream, the last frame's too";
}

TEST_F(WaveReader, CompressedBlocksPastTheDataAreSilentWhateverTheByteRate) {
    // A stream split by a parser is found through the byte rate. A rate near 2^32 bytes a second times a
    // block number near 2^32 must still land past the data, not wrap around to a place before its start.
    std::vector<std::int16_t> input(44100 * 5);
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = std::int16_t(9000 * std::sin(double(i) * 0.03));
    Platform::Codec::EncodedAudio audio;
    ASSERT_TRUE(Platform::Codec::encodeAudio("libmp3lame", 0x0055, 1, 44100, input, audio));
    std::string format(audio.waveFormat.begin(), audio.waveFormat.end());
    const std::uint32_t rate = 0x90000000u;
    // The average byte rate lies at offset 8 of the wave format, after the tag, the channel count
    // and the sample rate.
    std::memcpy(format.data() + 8, &rate, 4);
    const std::string data(audio.data.begin(), audio.data.end());
    // The quotient is 54,782 bytes. With less data the length worked out from the byte rate could
    // round down to no samples at all.
    ASSERT_GT(data.size(), rate / 44100);  // at least one sample at that byte rate
    const std::shared_ptr<InputFile> file = open(Fixture::wave(format, data));
    ASSERT_TRUE(file);
    // The first product, about 1.04e19, is too large for a signed 64-bit number; the second, about
    // 5.2e18, still fits. Block 2 is an ordinary small number, yet its offset already needs more
    // than 32 bits.
    for (std::uint32_t block : {0xFFFFFFFFu, 0x80000000u, 2u}) {
        SCOPED_TRACE(block);
        std::shared_ptr<Media::AudioBlockBuffer> far;
        // Declared outside the macro so that the buffer can still be examined after the check for
        // exceptions.
        ASSERT_NO_THROW(far = file->readAudio(block));
        ASSERT_TRUE(far);
        ASSERT_EQ(far->samples, 44100u);
        float loudest = 0.0f;
        for (std::uint32_t i = 0; i < far->samples; ++i) loudest = std::max(loudest, std::abs(far->getChannel(0)[i]));
        // Exactly zero is required, since even faint sound would mean that some of the stream had
        // been decoded.
        EXPECT_EQ(loudest, 0.0f);
    }
}

}  // namespace
