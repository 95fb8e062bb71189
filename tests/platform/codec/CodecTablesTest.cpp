/*
 * Checks the codec lookups and the decoding of audio and video, with test input that is encoded on
 * the spot by encodeAudio and encodeVideo. Audio goes through an AudioDriver to an AudioStream,
 * whose header must be prepared before convert reads from it and whose unread PCM waits inside the
 * stream between calls. Video goes through a VideoCodec between begin and end: frames are sent,
 * then pictures are taken in the output format. GuardedBytes and the marked tail of the pixel
 * buffer turn a read or write outside the data into a fault or a failed count.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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
            // A row without a decoder ends here, because the checks below would dereference the
            // null codec.
            continue;
        }
        ASSERT_NE(codec, nullptr);
        EXPECT_EQ(codec->name(), v.decoder);
    }
    // The wider search also knows QuickTime codes.
    BitmapHeader prores{40, 16, 16, 1, 24, fourCC('a', 'p', 'c', 'h'), 0, 0, 0, 0, 0};
    // The plain lookup has to fail first, otherwise the success of locate would not show that it
    // searches any wider.
    EXPECT_EQ(VideoCodec::open(prores.biCompression), nullptr);
    ASSERT_NE(VideoCodec::locate(prores), nullptr);

    const auto tags = decodableFormatTags();
    // The binary search relies on the tags being in ascending order, so a list with the right tags
    // in the wrong order can fail here too.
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
    // One second of stereo at 8000 Hz, the two channels interleaved.
    std::vector<std::int16_t> samples(2 * 8000);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::int16_t(8000 * std::sin(double(i) * 0.05));
    EncodedAudio encoded;
    ASSERT_TRUE(encodeAudio("adpcm_ms", 2, 2, 8000, samples, encoded));
    const auto driver = AudioDriver::open("adpcm_ms");
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(AudioDriver::open("mjpeg"), nullptr);  // not an audio decoder
    auto stream = AudioStream::open(*driver, encoded.waveFormat.data(), encoded.waveFormat.size(), 2, 8000);
    ASSERT_NE(stream, nullptr);
    // The block must be longer than one byte so that half of it is neither nothing nor a whole
    // block.
    const std::uint32_t block = stream->blockAlign();
    ASSERT_GT(block, 1u);
    ASSERT_GE(encoded.data.size(), 3u * block);

    std::vector<std::uint8_t> pcm(100000);
    // Offers one and a half blocks. If a block were 256 bytes, 384 would be offered and 256
    // reported as used.
    AudioStreamHeader header{encoded.data.data(), block + block / 2, 0, pcm.data(), std::uint32_t(pcm.size()), 0};
    EXPECT_EQ(stream->convert(header), kInvalidParam);  // not prepared
    ASSERT_EQ(stream->prepareHeader(header), kOk);
    ASSERT_EQ(stream->convert(header), kOk);
    EXPECT_EQ(header.sourceLengthUsed, block);  // the half block waits
    const std::uint32_t perBlock = header.destinationLengthUsed;
    EXPECT_GT(perBlock, 0u);
    // A stereo frame of 16-bit samples takes 4 bytes, so a remainder would mean a frame cut in
    // two.
    EXPECT_EQ(perBlock % 4, 0u);

    // A destination smaller than a block's PCM: the rest comes out first on the next call.
    header.source = encoded.data.data() + block;
    // The unused half block was not kept by the stream, so the source restarts right after the
    // first block and offers the second one whole.
    header.sourceLength = block;
    // 100 bytes are 25 stereo frames, which cuts the output at a frame boundary.
    header.destinationLength = 100;
    ASSERT_EQ(stream->convert(header), kOk);
    EXPECT_EQ(header.destinationLengthUsed, 100u);
    // With no new source, whatever comes out now can only be PCM held back from the previous call.
    header.sourceLength = 0;
    header.destinationLength = std::uint32_t(pcm.size());
    ASSERT_EQ(stream->convert(header), kOk);
    // The used length counts this call alone. Together with the 100 bytes before, it gives exactly
    // one block's PCM, so nothing was lost or repeated at the cut.
    EXPECT_EQ(header.destinationLengthUsed, perBlock - 100);

    EXPECT_EQ(AudioStream::open(*driver, encoded.waveFormat.data(), 10, 2, 8000), nullptr);  // short format
    // The stream was encoded with two channels, so a request for three is refused.
    EXPECT_EQ(AudioStream::open(*driver, encoded.waveFormat.data(), encoded.waveFormat.size(), 3, 8000), nullptr);
}

// Bytes that end where a page nothing may read begins: a decoder or parser handed them without copying
// them into a padded buffer faults on its first read past the end.
class GuardedBytes {
public:
    // Rounds the size up to whole pages and adds one guard page. With 4096-byte pages, 5000 bytes
    // map 12288: the guard starts at 8192 and the data at 3192, so byte 5000 is already in the
    // guard. The start of the data is therefore not aligned.
    explicit GuardedBytes(const std::vector<std::uint8_t>& bytes) {
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        pages_ = (bytes.size() + page - 1) / page * page + page;
        void* base = mmap(nullptr, pages_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // On failure both pointers stay null: data() tells the caller, and the destructor unmaps
        // nothing.
        if (base == MAP_FAILED) return;
        base_ = static_cast<std::uint8_t*>(base);
        mprotect(base_ + pages_ - page, page, PROT_NONE);
        data_ = base_ + pages_ - page - bytes.size();
        std::memcpy(data_, bytes.data(), bytes.size());
    }
    ~GuardedBytes() {
        if (base_) munmap(base_, pages_);
    }
    // A copy would unmap the same range a second time.
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    const std::uint8_t* data() const { return data_; }

private:
    // Start of the mapping, kept apart from data_ because munmap needs the page-aligned address.
    std::uint8_t* base_ = nullptr;
    std::uint8_t* data_ = nullptr;
    // Length of the whole mapping in bytes, guard page included, not a number of pages.
    std::size_t pages_ = 0;
};

std::vector<std::int16_t> tone(std::size_t frames, int channels) {
    std::vector<std::int16_t> samples(frames * std::size_t(channels));
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::int16_t(9000 * std::sin(double(i) * 0.031));
    return samples;
}

TEST(CodecTablesTest, PacketsReachTheLibraryWithPaddingAfterTheirLastByte) {
    // Audio through a parser and through whole blocks, each stream's bytes ending at the guard page.
    const struct {
        const char* encoder;
        std::uint16_t tag;
        const char* decoder;
    } audio[] = {{"ac3", 0x2000, "ac3"}, {"libmp3lame", 0x0055, "mp3float"}, {"adpcm_ms", 0x0002, "adpcm_ms"}};
    for (const auto& a : audio) {
        SCOPED_TRACE(a.encoder);
        // An encoder can be absent from the library's build; the other rows still run.
        if (!hasEncoder(a.encoder)) continue;
        EncodedAudio encoded;
        ASSERT_TRUE(encodeAudio(a.encoder, a.tag, 2, 44100, tone(44100, 2), encoded));
        const auto driver = AudioDriver::open(a.decoder);
        ASSERT_NE(driver, nullptr);
        auto stream = AudioStream::open(*driver, encoded.waveFormat.data(), encoded.waveFormat.size(), 2, 44100);
        ASSERT_NE(stream, nullptr);
        const GuardedBytes source(encoded.data);
        ASSERT_NE(source.data(), nullptr);
        // Room for two seconds of 16-bit stereo, twice the input, so that one convert call can put
        // out everything.
        std::vector<std::uint8_t> pcm(4 * 44100 * 2);
        AudioStreamHeader header{source.data(), std::uint32_t(encoded.data.size()), 0,
                                 pcm.data(),    std::uint32_t(pcm.size()),          0};
        ASSERT_EQ(stream->prepareHeader(header), kOk);
        ASSERT_EQ(stream->convert(header), kOk);
        // The full second would be 176400 bytes. The bound of 160000 leaves room for samples that
        // do not come out of this single call.
        EXPECT_GT(header.destinationLengthUsed, 4u * 40000);
    }

    // A video frame whose last byte is the last readable one.
    std::vector<std::vector<std::uint8_t>> pictures(2, std::vector<std::uint8_t>(64 * 48 * 4, 0x80));
    EncodedVideo video;
    ASSERT_TRUE(encodeVideo("mpeg4", fourCC('X', 'V', 'I', 'D'), 64, 48, pictures, 1, video));
    auto codec = VideoCodec::open(fourCC('X', 'V', 'I', 'D'));
    ASSERT_NE(codec, nullptr);
    BitmapHeader output{40, 64, 48, 1, 32, kBiRgb, 64 * 48 * 4, 0, 0, 0, 0};
    ASSERT_EQ(codec->begin(video.format, output), kIcOk);
    std::vector<std::uint8_t> pixels(output.biSizeImage);
    for (std::int64_t f = 0; f < 2; ++f) {
        // The mapping goes away at the end of each turn, while the pictures are fetched after the
        // loop, so send must be done with the caller's bytes when it returns.
        const GuardedBytes frame(video.frames[std::size_t(f)]);
        BitmapHeader source = video.format;
        // Compressed frames differ in length, so the header carries the size of this one.
        source.biSizeImage = std::uint32_t(video.frames[std::size_t(f)].size());
        ASSERT_EQ(codec->send(0, source, frame.data(), f), kIcOk);
    }
    // Tells the decoder that no more input comes, so that pictures it still holds can be fetched
    // below.
    ASSERT_EQ(codec->sendEnd(), kIcOk);
    VideoCodec::Picture picture;
    for (std::int64_t f = 0; f < 2; ++f) {
        ASSERT_TRUE(codec->nextPicture(picture));
        EXPECT_EQ(picture.frame, f);
        EXPECT_TRUE(picture.keyFrame);
        EXPECT_EQ(codec->takePicture(output, pixels.data()), kIcOk);
    }
    EXPECT_FALSE(codec->nextPicture(picture));
    // Once the pictures are drained, taking another reports that there is nothing to draw.
    EXPECT_EQ(codec->takePicture(output, pixels.data()), kIcDontDraw);
}

TEST(CodecTablesTest, BlocksOfAFixedSizeKnowTheirSamplesAndAResetForgetsTheStream) {
    EncodedAudio encoded;
    ASSERT_TRUE(encodeAudio("adpcm_ima_wav", 0x0011, 1, 8000, tone(8000, 1), encoded));
    const auto driver = AudioDriver::open("adpcm_ima_wav");
    ASSERT_NE(driver, nullptr);
    auto stream = AudioStream::open(*driver, encoded.waveFormat.data(), encoded.waveFormat.size(), 1, 8000);
    ASSERT_NE(stream, nullptr);
    const std::uint32_t block = stream->blockAlign();
    // IMA ADPCM: a 4-byte header with the first sample, then two samples a byte.
    EXPECT_EQ(stream->samplesPerBlock(), (block - 4) * 2 + 1);

    std::vector<std::uint8_t> first(100000), again(100000);
    // Room for 10 bytes, five mono samples.
    AudioStreamHeader header{encoded.data.data(), block, 0, first.data(), 10, 0};
    ASSERT_EQ(stream->prepareHeader(header), kOk);
    ASSERT_EQ(stream->convert(header), kOk);  // most of the block's samples wait inside the stream
    EXPECT_EQ(header.destinationLengthUsed, 10u);
    stream->reset();
    // The header still names the same block as its source; only the destination changes, so both
    // decodings can be compared.
    header.destination = again.data();
    header.destinationLength = std::uint32_t(again.size());
    ASSERT_EQ(stream->convert(header), kOk);
    // Two bytes a sample. A block of 1024 bytes has 2041 samples and gives 4082 bytes; without the
    // reset, the 4072 bytes left from the first call would still be waiting.
    EXPECT_EQ(header.destinationLengthUsed, stream->samplesPerBlock() * 2);  // the block again, nothing held
    EXPECT_EQ(std::memcmp(first.data(), again.data(), 10), 0);

    // Formats found by a parser have no fixed block.
    EncodedAudio mp3;
    ASSERT_TRUE(encodeAudio("libmp3lame", 0x0055, 1, 44100, tone(44100, 1), mp3));
    auto parsed =
        AudioStream::open(*AudioDriver::open("mp3float"), mp3.waveFormat.data(), mp3.waveFormat.size(), 1, 44100);
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->samplesPerBlock(), 0u);
}

// Narrow pictures in every output: the decoder writes the rows of the picture and nothing else, neither
// past the end of the caller's buffer nor over the start of a row already written (the bottom-up picture
// is the top-down one with its rows the other way round).
TEST(CodecTablesTest, NarrowPicturesStayInsideTheirRows) {
    constexpr std::size_t kTail = 256;
    constexpr std::uint8_t kUntouched = 0xA5;
    for (const int width : {2, 6, 14, 34}) {
        const int height = 40;
        std::vector<std::uint8_t> bgra(std::size_t(width) * height * 4);
        // Each row differs from the one above by a fixed step in every byte (58 at width 2), and
        // no two of the 40 rows are alike, so swapped or overwritten rows show.
        for (std::size_t i = 0; i < bgra.size(); ++i) bgra[i] = std::uint8_t(i * 7 + i / 4);
        EncodedVideo encoded;
        ASSERT_TRUE(encodeVideo("mjpeg", fourCC('M', 'J', 'P', 'G'), width, height, {bgra}, 1, encoded));
        const auto codec = VideoCodec::open(fourCC('M', 'J', 'P', 'G'));
        ASSERT_NE(codec, nullptr);
        const struct {
            std::uint32_t compression;
            std::uint16_t bits;
        } outputs[] = {{kFourCCYUY2, 16}, {kBiRgb, 32}, {kBiRgb, 24}};
        for (const auto& o : outputs) {
            std::vector<std::uint8_t> pictures[2];
            for (const int sign : {1, -1}) {
                SCOPED_TRACE(testing::Message() << width << " wide, " << o.bits << " bits, height " << sign * height);
                // Rows are padded to a multiple of 4 bytes. At 24 bits, width 2 needs 6 bytes and
                // gets 8, and each of the other widths also gets 2 bytes of padding; at 16 and 32
                // bits there is none.
                const std::size_t stride = (std::size_t(width) * o.bits / 8 + 3) / 4 * 4;
                // A negative height asks for top-down rows, but the image size is still computed
                // from the positive one.
                const BitmapHeader output{
                    40, width, sign * height, 1, o.bits, o.compression, std::uint32_t(stride * height), 0, 0, 0, 0};
                ASSERT_EQ(codec->begin(encoded.format, output), kIcOk);
                BitmapHeader source = encoded.format;
                source.biSizeImage = std::uint32_t(encoded.frames[0].size());
                ASSERT_EQ(codec->send(0, source, encoded.frames[0].data(), 0), kIcOk);
                std::vector<std::uint8_t> pixels(output.biSizeImage + kTail, kUntouched);
                // The picture is taken straight after its frame was sent, without nextPicture or
                // sendEnd.
                ASSERT_EQ(codec->takePicture(output, pixels.data()), kIcOk);
                EXPECT_EQ(std::count(pixels.end() - kTail, pixels.end(), kUntouched), std::ptrdiff_t(kTail));
                // Only the bytes of the pixels count; the padding at the end of a row may hold anything.
                std::vector<std::uint8_t>& rows = pictures[sign < 0];
                for (int y = 0; y < height; ++y) {
                    // RGB with a positive height is stored bottom-up, so the top row, y = 0, lies
                    // at stored row 39. YUY2 is read top-down for either sign.
                    const int stored = (o.compression == kBiRgb && sign > 0) ? height - 1 - y : y;
                    const std::uint8_t* row = pixels.data() + std::size_t(stored) * stride;
                    rows.insert(rows.end(), row, row + std::size_t(width) * o.bits / 8);
                }
                // The same codec is begun again for the next of the six combinations of format and
                // sign.
                codec->end();
            }
            // When rows are written from the top, an overrun in the top-down picture is covered by
            // the next row, but in the bottom-up one it damages a row already finished, so the two
            // differ.
            EXPECT_EQ(pictures[0], pictures[1]) << width << " wide, " << o.bits << " bits";
        }
    }
}

}  // namespace
