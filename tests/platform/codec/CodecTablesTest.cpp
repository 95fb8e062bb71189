#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/codec/AudioCodec.h"
#include "platform/codec/Encoder.h"
#include "platform/codec/VideoCodec.h"

namespace {

using namespace Platform::Codec;

TEST(CodecTablesTest, FourCCsAndFormatTagsFindTheirDecoders) {
    const struct {
        std::uint32_t fourcc;
        const char* decoder;  // null: none
    } video[] = {
        {fourCC('M', 'J', 'P', 'G'), "mjpeg"}, {fourCC('m', 'j', 'p', 'g'), "mjpeg"},
        {fourCC('X', 'V', 'I', 'D'), "mpeg4"}, {fourCC('D', 'I', 'V', 'X'), "mpeg4"},
        {fourCC('H', '2', '6', '4'), "h264"},  {fourCC('H', 'F', 'Y', 'U'), "huffyuv"},
        {fourCC('Q', 'Q', 'Q', '9'), nullptr}, {0, nullptr},
    };
    for (const auto& v : video) {
        SCOPED_TRACE(v.fourcc);
        const auto codec = VideoCodec::open(v.fourcc);
        if (!v.decoder) {
            EXPECT_EQ(codec, nullptr);
            continue;
        }
        ASSERT_NE(codec, nullptr);
        EXPECT_EQ(codec->name(), v.decoder);
    }
    // The wider search also knows QuickTime codes.
    BitmapHeader prores{40, 16, 16, 1, 24, fourCC('a', 'p', 'c', 'h'), 0, 0, 0, 0, 0};
    EXPECT_EQ(VideoCodec::open(prores.biCompression), nullptr);
    ASSERT_NE(VideoCodec::locate(prores), nullptr);

    const auto tags = decodableFormatTags();
    for (std::uint16_t tag : {1, 2, 3, 6, 7, 0x11, 0x31, 0x50, 0x55, 0x2000, 0xF1AC})
        EXPECT_TRUE(std::binary_search(tags.begin(), tags.end(), tag)) << tag;
    EXPECT_FALSE(std::binary_search(tags.begin(), tags.end(), std::uint16_t(0x00FF)));  // raw AAC needs packets
    const auto drivers = listAudioDrivers();
    const auto adpcm = std::find_if(drivers.begin(), drivers.end(), [](const auto& d) { return d.id == "adpcm_ms"; });
    ASSERT_NE(adpcm, drivers.end());
    EXPECT_EQ(adpcm->formatTags, std::vector<std::uint16_t>{2});
    EXPECT_EQ(adpcm->support, kDriverSupportCodec);
}

TEST(CodecTablesTest, StreamTakesWholeBlocksAndKeepsWhatDoesNotFit) {
    std::vector<std::int16_t> samples(2 * 8000);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::int16_t(8000 * std::sin(double(i) * 0.05));
    EncodedAudio encoded;
    ASSERT_TRUE(encodeAudio("adpcm_ms", 2, 2, 8000, samples, encoded));
    const auto driver = AudioDriver::open("adpcm_ms");
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(AudioDriver::open("mjpeg"), nullptr);  // not an audio decoder
    auto stream = AudioStream::open(*driver, encoded.waveFormat.data(), encoded.waveFormat.size(), 2, 8000);
    ASSERT_NE(stream, nullptr);
    const std::uint32_t block = stream->blockAlign();
    ASSERT_GT(block, 1u);
    ASSERT_GE(encoded.data.size(), 3u * block);

    std::vector<std::uint8_t> pcm(100000);
    AudioStreamHeader header{encoded.data.data(), block + block / 2, 0, pcm.data(), std::uint32_t(pcm.size()), 0};
    EXPECT_EQ(stream->convert(header), kInvalidParam);  // not prepared
    ASSERT_EQ(stream->prepareHeader(header), kOk);
    ASSERT_EQ(stream->convert(header), kOk);
    EXPECT_EQ(header.sourceLengthUsed, block);  // the half block waits
    const std::uint32_t perBlock = header.destinationLengthUsed;
    EXPECT_GT(perBlock, 0u);
    EXPECT_EQ(perBlock % 4, 0u);

    // A destination smaller than a block's PCM: the rest comes out first on the next call.
    header.source = encoded.data.data() + block;
    header.sourceLength = block;
    header.destinationLength = 100;
    ASSERT_EQ(stream->convert(header), kOk);
    EXPECT_EQ(header.destinationLengthUsed, 100u);
    header.sourceLength = 0;
    header.destinationLength = std::uint32_t(pcm.size());
    ASSERT_EQ(stream->convert(header), kOk);
    EXPECT_EQ(header.destinationLengthUsed, perBlock - 100);

    EXPECT_EQ(AudioStream::open(*driver, encoded.waveFormat.data(), 10, 2, 8000), nullptr);  // short format
    EXPECT_EQ(AudioStream::open(*driver, encoded.waveFormat.data(), encoded.waveFormat.size(), 3, 8000), nullptr);
}

}  // namespace
