#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "media/VideoDecompressor.h"
#include "platform/codec/Encoder.h"
#include "support/LogCapture.h"

namespace {

using Media::VideoDecompressor;
using Platform::Codec::EncodedVideo;

// A smooth BGRA test picture that moves with the frame number.
std::vector<std::uint8_t> picture(int width, int height, int frame) {
    std::vector<std::uint8_t> bgra(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &bgra[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            p[0] = std::uint8_t(255 * x / width);
            p[1] = std::uint8_t(255 * y / height);
            p[2] = std::uint8_t((x + y + 8 * frame) % 256 < 128 ? 40 : 200);
            p[3] = 255;
        }
    return bgra;
}

EncodedVideo encode(const char* encoder, std::uint32_t fourcc, int width, int height, int frames, int keyInterval,
                    int bFrames = 0) {
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int i = 0; i < frames; ++i) pictures.push_back(picture(width, height, i));
    EncodedVideo encoded;
    EXPECT_TRUE(Platform::Codec::encodeVideo(encoder, fourcc, width, height, pictures, keyInterval, encoded, bFrames));
    return encoded;
}

// Sends frame n and keeps every picture that comes out; true when the picture of frame n was among them.
bool decode(VideoDecompressor& d, const std::vector<std::uint8_t>& bytes, bool notKeyFrame, std::int32_t n) {
    const bool sent = d.send(bytes.data(), std::uint32_t(bytes.size()), notKeyFrame, n);
    bool shown = false;
    Platform::Codec::VideoCodec::Picture picture;
    while (d.nextPicture(picture)) {
        const bool kept = d.takePicture(true);
        shown = shown || (kept && picture.frame == n);
    }
    return sent && shown;
}

void setSource(VideoDecompressor& d, const EncodedVideo& encoded) {
    d.sourceFormat.allocMemory(std::uint32_t(40 + encoded.extra.size()));
    std::memcpy(d.sourceFormat.data(), &encoded.format, 40);
    if (!encoded.extra.empty()) std::memcpy(d.sourceFormat.data() + 40, encoded.extra.data(), encoded.extra.size());
}

// Mean absolute difference of the colour bytes of a bottom-up BGR(A) DIB to the top-down BGRA picture.
double rgbDifference(const VideoDecompressor& d, const std::vector<std::uint8_t>& bgra) {
    const int width = d.outputFormat.biWidth, height = d.outputFormat.biHeight;
    const int bytes = d.outputFormat.biBitCount / 8;
    const std::size_t stride = (std::size_t(width) * std::size_t(bytes) + 3) / 4 * 4;
    double sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const std::uint8_t got =
                    d.output.data()[std::size_t(height - 1 - y) * stride + std::size_t(x * bytes + c)];
                sum += std::abs(int(got) -
                                int(bgra[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + std::size_t(c)]));
            }
    return sum / (double(width) * height * 3);
}

TEST(VideoDecompressorTest, MjpegNegotiatesYuy2AndDecodesTheSource) {
    const EncodedVideo encoded = encode("mjpeg", Media::makeFourCC('M', 'J', 'P', 'G'), 64, 48, 3, 1);
    VideoDecompressor d;
    setSource(d, encoded);
    ASSERT_TRUE(d.open(Media::makeFourCC('m', 'j', 'p', 'g')));
    EXPECT_EQ(d.decompressing, 1);
    EXPECT_EQ(d.outputFormat.biCompression, Media::makeFourCC('Y', 'U', 'Y', '2'));
    EXPECT_EQ(d.outputFormat.biBitCount, 16);
    EXPECT_EQ(d.outputFormat.biSizeImage, 64u * 2 * 48);
    ASSERT_TRUE(decode(d, encoded.frames[0], false, 0));
    // Studio-range luma of the picture's top-left (black-blue-ish) and the green gradient's end.
    const std::uint8_t* row0 = d.output.data();
    EXPECT_LT(row0[0], 60);
    EXPECT_GT(row0[0], 16 - 3);

    // The same stream in 32-bit RGB compares with the source picture.
    ASSERT_TRUE(d.queryFormat(Media::kBiRgb, 32));
    for (std::size_t i = 0; i < encoded.frames.size(); ++i) {
        ASSERT_TRUE(decode(d, encoded.frames[i], false, std::int32_t(i)));
        EXPECT_LT(rgbDifference(d, picture(64, 48, int(i))), 6.0) << "frame " << i;
    }
    EXPECT_EQ(d.delay(), 0);
    d.close();
    EXPECT_EQ(d.codec, nullptr);
    EXPECT_FALSE(d.send(encoded.frames[0].data(), 10, false, 0));
}

TEST(VideoDecompressorTest, OddWidthGetsRgb32AndRgb24RowsArePadded) {
    const EncodedVideo encoded = encode("mjpeg", Media::makeFourCC('M', 'J', 'P', 'G'), 33, 16, 1, 1);
    VideoDecompressor d;
    setSource(d, encoded);
    // Unknown handler: the compression code finds the codec; YUY2 cannot hold an odd width.
    ASSERT_TRUE(d.open(Media::makeFourCC('z', 'z', 'z', 'z')));
    EXPECT_EQ(d.outputFormat.biCompression, Media::kBiRgb);
    EXPECT_EQ(d.outputFormat.biBitCount, 32);
    ASSERT_TRUE(d.queryFormat(Media::kBiRgb, 24));
    EXPECT_EQ(d.outputFormat.biSizeImage, 100u * 16);  // 33 × 3 = 99 bytes, padded to 100
    ASSERT_TRUE(decode(d, encoded.frames[0], false, 0));
    EXPECT_EQ(d.output.size(), 1600u);
    EXPECT_LT(rgbDifference(d, picture(33, 16, 0)), 12.0);  // sharp stripes across subsampled chroma
}

TEST(VideoDecompressorTest, DeltaFramesNeedAKeyFrame) {
    const EncodedVideo encoded = encode("mpeg4", Media::makeFourCC('X', 'V', 'I', 'D'), 64, 48, 6, 3);
    ASSERT_EQ(encoded.keyFrames, (std::vector<bool>{true, false, false, true, false, false}));
    VideoDecompressor d;
    setSource(d, encoded);
    ASSERT_TRUE(d.open(Media::makeFourCC('x', 'v', 'i', 'd')));
    ASSERT_TRUE(d.queryFormat(Media::kBiRgb, 32));
    // A delta frame before any key frame is refused rather than drawn from missing references.
    EXPECT_FALSE(decode(d, encoded.frames[1], true, 1));
    for (std::size_t i = 0; i < encoded.frames.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(decode(d, encoded.frames[i], !encoded.keyFrames[i], std::int32_t(i)));
        EXPECT_LT(rgbDifference(d, picture(64, 48, int(i))), 8.0);
    }
    // After a seek the codec again waits for a key frame.
    d.flush();
    EXPECT_FALSE(decode(d, encoded.frames[4], true, 4));
    EXPECT_TRUE(decode(d, encoded.frames[3], false, 3));
}

TEST(VideoDecompressorTest, ReorderedPicturesComeOutAtTheFramesTheyAreShownAt) {
    // Stored order I0 P3 B1 B2 P6 B4 B5 ...: each picture comes out one frame late, the last ones at the end.
    const int frames = 14;
    const EncodedVideo encoded = encode("mpeg4", Media::makeFourCC('X', 'V', 'I', 'D'), 64, 48, frames, 7, 2);
    ASSERT_EQ(encoded.frames.size(), std::size_t(frames));
    VideoDecompressor d;
    setSource(d, encoded);
    ASSERT_TRUE(d.open(0));
    ASSERT_TRUE(d.queryFormat(Media::kBiRgb, 32));
    std::vector<std::int64_t> shown, carried;
    Platform::Codec::VideoCodec::Picture picture;
    const auto takeAll = [&] {
        while (d.nextPicture(picture)) {
            ASSERT_TRUE(d.takePicture(true));
            EXPECT_LT(rgbDifference(d, ::picture(64, 48, int(picture.frame))), 8.0) << picture.frame;
            shown.push_back(picture.frame);
            carried.push_back(picture.stored);
        }
    };
    for (int i = 0; i < frames; ++i) {
        ASSERT_TRUE(d.send(encoded.frames[std::size_t(i)].data(), std::uint32_t(encoded.frames[std::size_t(i)].size()),
                           !encoded.keyFrames[std::size_t(i)], i));
        takeAll();
        EXPECT_EQ(std::int64_t(shown.size()), i) << "one picture behind the frames sent";
    }
    EXPECT_EQ(d.delay(), 1);
    ASSERT_TRUE(d.sendEnd());
    takeAll();
    std::vector<std::int64_t> expected(frames);
    for (int i = 0; i < frames; ++i) expected[std::size_t(i)] = i;
    EXPECT_EQ(shown, expected);
    // The pictures were carried out of order: a B-frame after the later frame it refers to.
    EXPECT_NE(carried, expected);
    EXPECT_EQ(std::vector<std::int64_t>(carried.begin(), carried.begin() + 4), (std::vector<std::int64_t>{0, 2, 3, 1}));
    // After the end of the stream nothing more is taken until a flush.
    EXPECT_FALSE(d.send(encoded.frames[0].data(), std::uint32_t(encoded.frames[0].size()), false, 0));
    d.flush();
    EXPECT_TRUE(d.send(encoded.frames[0].data(), std::uint32_t(encoded.frames[0].size()), false, 0));
}

TEST(VideoDecompressorTest, UnknownCodecsAndCorruptFrames) {
    VideoDecompressor none;
    EXPECT_FALSE(none.open(0));  // no format
    Media::BitmapInfoHeader unknown{40, 16, 16, 1, 24, Media::makeFourCC('Q', 'Q', 'Q', '9'), 0, 0, 0, 0, 0};
    none.sourceFormat.allocMemory(40);
    std::memcpy(none.sourceFormat.data(), &unknown, 40);
    EXPECT_FALSE(none.open(Media::makeFourCC('Q', 'Q', 'Q', '8')));
    EXPECT_EQ(none.codec, nullptr);

    const EncodedVideo encoded = encode("mjpeg", Media::makeFourCC('M', 'J', 'P', 'G'), 64, 48, 1, 1);
    VideoDecompressor d;
    setSource(d, encoded);
    ASSERT_TRUE(d.open(0));
    std::vector<std::uint8_t> corrupt(encoded.frames[0].begin(), encoded.frames[0].begin() + 20);
    for (int i = 0; i < 300; ++i) corrupt.push_back(std::uint8_t(i * 91 + 7));
    ASSERT_TRUE(decode(d, encoded.frames[0], false, 0));
    std::vector<std::uint8_t> good(d.output.data(), d.output.data() + d.output.size());
    EXPECT_FALSE(decode(d, corrupt, false, 1));
    // The last good picture stays; the codec goes on with the next good frame.
    EXPECT_EQ(std::vector<std::uint8_t>(d.output.data(), d.output.data() + d.output.size()), good);
    EXPECT_TRUE(decode(d, encoded.frames[0], false, 2));
}

#if defined(__SANITIZE_ADDRESS__)
#define MOBRIX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOBRIX_ASAN 1
#endif
#endif

TEST(VideoDecompressorTest, AFaultInsideTheCodecBecomesTheStructuredExceptionError) {
#ifdef MOBRIX_ASAN
    GTEST_SKIP() << "the sanitizer reports the bad read itself";
#else
    ::Test::LogCapture log;
    const EncodedVideo encoded = encode("mjpeg", Media::makeFourCC('M', 'J', 'P', 'G'), 64, 48, 1, 1);
    VideoDecompressor d;
    setSource(d, encoded);
    ASSERT_TRUE(d.open(0));
    // Frame data at an address nothing is mapped at: the codec faults reading it.
    const void* nowhere = reinterpret_cast<const void*>(std::uintptr_t(16));
    try {
        d.send(nowhere, 4096, false, 0);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.substr(0, 61), "ICSendMessage() structured exception\n\n[Note]\nCode: 0xC0000005");
        EXPECT_NE(text.find("[Place]\nMedia::VideoDecompressor::decode()"), std::string::npos) << text;
    }
#endif
}

}  // namespace
