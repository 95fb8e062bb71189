#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "AviFixture.h"
#include "EncodedFixture.h"
#include "platform/codec/Encoder.h"
#include "plugin/AviFileReader.h"
#include "plugin/RiffFile.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using Plugin::InputFile;
using testing::HasSubstr;

// Frame f of an uncompressed 32-bit stream, stored bottom-up: pixel (x, y) shows {x, y, f, 0xFF}.
std::string storedFrame(std::uint32_t width, std::uint32_t height, std::uint32_t f, bool topDown = false) {
    std::string data;
    for (std::uint32_t stored = 0; stored < height; ++stored) {
        const std::uint32_t y = topDown ? stored : height - 1 - stored;
        for (std::uint32_t x = 0; x < width; ++x) data += {char(x), char(y), char(f), char(0xFF)};
    }
    return data;
}

// PCM 16-bit mono at 8 kHz in chunks of 2000 samples; sample n is n & 0x3FFF.
void addPcm(Fixture::AviStreams& s, std::uint32_t chunks) {
    s.audioFormat = Fixture::waveFormat(1, 1, 8000, 16);
    s.audioRate = 8000;
    s.audioSampleSize = 2;
    s.audioLength = chunks * 2000;
    for (std::uint32_t c = 0; c < chunks; ++c) {
        std::string data;
        for (std::uint32_t i = 0; i < 2000; ++i) Fixture::put16(data, (c * 2000 + i) & 0x3FFF);
        s.audioChunks.push_back(data);
    }
}

Fixture::AviStreams uncompressed(std::uint32_t frames, bool topDown = false) {
    Fixture::AviStreams s;
    s.videoFormat = Fixture::bitmapHeader(4, topDown ? -3 : 3, 32, 0);
    for (std::uint32_t f = 0; f < frames; ++f) s.frames.push_back(storedFrame(4, 3, f, topDown));
    return s;
}

class AviReader : public testing::Test {
protected:
    std::shared_ptr<InputFile> open(const std::string& bytes, const std::string& name = "a.avi") {
        return reader.open(dir.write(name, bytes).wstring(), 0);
    }
    static void expectFrame(const std::shared_ptr<Media::ImageBuffer>& image, std::uint32_t f) {
        ASSERT_TRUE(image);
        ASSERT_EQ(image->format, 87u);
        for (std::uint32_t y = 0; y < 3; ++y)
            for (std::uint32_t x = 0; x < 4; ++x) {
                const std::uint8_t* p = image->row(y) + x * 4;
                ASSERT_EQ(p[0], x);
                ASSERT_EQ(p[1], y);
                ASSERT_EQ(p[2], f);
            }
    }

    ::Test::TempDir dir;
    ::Test::LogCapture capture;
    Plugin::AviFileReader reader;
};

TEST_F(AviReader, EveryIndexFormReadsTheSameFramesAndSamples) {
    const struct {
        const char* what;
        Fixture::AviIndex mode;
        std::size_t pieceLimit;
    } cases[] = {{"idx1 from the movie list", Fixture::AviIndex::RelativeIdx1, 1 << 30},
                 {"idx1 with file positions", Fixture::AviIndex::AbsoluteIdx1, 1 << 30},
                 {"no index", Fixture::AviIndex::None, 1 << 30},
                 {"OpenDML, one piece", Fixture::AviIndex::OpenDml, 1 << 30},
                 {"OpenDML, several pieces", Fixture::AviIndex::OpenDml, 4200}};
    Fixture::AviStreams streams = uncompressed(6);
    addPcm(streams, 6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<InputFile> file = open(Fixture::avi(streams, c.mode, c.pieceLimit));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->flags, InputFile::kVideo | InputFile::kAudio);
        EXPECT_EQ(file->frameCount, 6);
        EXPECT_EQ(file->width, 4u);
        EXPECT_EQ(file->height, 3u);
        EXPECT_EQ(file->rate, 25u);
        EXPECT_EQ(file->audioSampleCount, 12000);
        for (std::uint32_t f : {0u, 1u, 5u, 2u}) expectFrame(file->readVideo(std::int32_t(f)), f);
        expectFrame(file->readVideo(99), 5);  // clamped
        expectFrame(file->readVideo(-3), 0);
        for (std::uint32_t block : {1u, 0u, 3u}) {
            const auto audio = file->readAudio(block);
            ASSERT_TRUE(audio);
            ASSERT_EQ(audio->samples, 8000u);
            for (std::uint32_t i = 0; i < 8000; i += 331) {
                const std::uint32_t n = block * 8000 + i;
                ASSERT_FLOAT_EQ(audio->getChannel(0)[i], n < 12000 ? float(n & 0x3FFF) / 32768.0f : 0.0f) << n;
            }
        }
    }
}

// The movie's later RIFF pieces moved past 4 GiB (a sparse file): the standard indexes' 64-bit positions
// still find every frame and audio chunk there.
// An extensible audio header whose subformat is plain PCM (as some cameras write it) plays as PCM; one of
// another subformat still opens without sound.
TEST_F(AviReader, AnExtensibleHeaderOfPlainSamplesReadsAsThoseSamples) {
    const std::uint8_t pcmGuid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    for (const std::uint8_t subformat : {std::uint8_t{1}, std::uint8_t{9}}) {
        SCOPED_TRACE(int(subformat));
        Fixture::AviStreams streams = uncompressed(2);
        addPcm(streams, 2);
        streams.audioFormat = Fixture::waveFormat(0xFFFE, 1, 8000, 16);
        Fixture::put16(streams.audioFormat, 22);
        Fixture::put16(streams.audioFormat, 16);
        Fixture::put32(streams.audioFormat, 4);
        std::string guid(reinterpret_cast<const char*>(pcmGuid), 16);
        guid[0] = char(subformat);
        streams.audioFormat += guid;
        const std::shared_ptr<InputFile> file = open(Fixture::avi(streams, Fixture::AviIndex::RelativeIdx1));
        ASSERT_TRUE(file);
        if (subformat != 1) {
            EXPECT_EQ(file->flags, InputFile::kVideo);
            continue;
        }
        EXPECT_EQ(file->flags, InputFile::kVideo | InputFile::kAudio);
        EXPECT_EQ(file->audioSampleCount, 4000);
        const auto audio = file->readAudio(0);
        ASSERT_TRUE(audio);
        for (std::uint32_t i : {1u, 2500u}) EXPECT_FLOAT_EQ(audio->getChannel(0)[i], float(i & 0x3FFF) / 32768.0f) << i;
    }
}

TEST_F(AviReader, OpenDmlChunksBeyondFourGiBAreRead) {
    Fixture::AviStreams streams = uncompressed(6);
    addPcm(streams, 6);
    std::string bytes = Fixture::avi(streams, Fixture::AviIndex::OpenDml, 4200);
    const auto get32 = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(bytes[at])) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8 |
               std::uint32_t(std::uint8_t(bytes[at + 2])) << 16 | std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
    };
    const auto get64 = [&](std::size_t at) { return std::uint64_t(get32(at)) | std::uint64_t(get32(at + 4)) << 32; };
    const auto set64 = [&](std::size_t at, std::uint64_t v) {
        for (int i = 0; i < 8; ++i) bytes[at + std::size_t(i)] = char(v >> (8 * i));
    };
    const std::uint64_t gap = std::uint64_t(5) << 30;
    const std::size_t secondPiece = 8 + get32(4);
    ASSERT_LT(secondPiece, bytes.size());
    ASSERT_EQ(bytes.substr(secondPiece + 8, 4), "AVIX");
    // The super indexes in the header point at the standard indexes; those of the later pieces move.
    int moved = 0;
    for (std::size_t at = bytes.find("indx"); at < secondPiece; at = bytes.find("indx", at + 4)) {
        const std::uint32_t entries = get32(at + 8 + 4);
        for (std::uint32_t e = 0; e < entries; ++e) {
            const std::size_t field = at + 8 + 24 + std::size_t(e) * 16;
            if (get64(field) >= secondPiece) set64(field, get64(field) + gap), ++moved;
        }
    }
    // Each later standard index counts from its piece's start.
    for (const char* id : {"ix00", "ix01"})
        for (std::size_t at = bytes.find(id, secondPiece); at != std::string::npos; at = bytes.find(id, at + 4))
            set64(at + 8 + 12, get64(at + 8 + 12) + gap);
    ASSERT_GT(moved, 2);
    const std::filesystem::path path = dir.file("far.avi");
    {
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), std::streamsize(secondPiece));
        out.seekp(std::streamoff(secondPiece + gap));
        out.write(bytes.data() + secondPiece, std::streamsize(bytes.size() - secondPiece));
        ASSERT_TRUE(out.good());
    }
    const std::shared_ptr<InputFile> file = reader.open(path.wstring(), 0);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->frameCount, 6);
    for (std::uint32_t f : {5u, 0u, 3u, 1u}) expectFrame(file->readVideo(std::int32_t(f)), f);
    const auto audio = file->readAudio(1);
    ASSERT_TRUE(audio);
    for (std::uint32_t i = 0; i < 4000; i += 97)
        ASSERT_FLOAT_EQ(audio->getChannel(0)[i], float((8000 + i) & 0x3FFF) / 32768.0f) << i;
    EXPECT_TRUE(capture.ofType("WARN").empty());
}

// A super index that lists one standard index many times (or indexes that share their bytes) reads those
// entries once: each entry of the file is counted once, so such a file neither multiplies its frames nor
// its memory.
TEST_F(AviReader, AStandardIndexListedAgainIsReadOnce) {
    Fixture::AviStreams streams = uncompressed(3);
    streams.declaredFrames = 40;
    std::string bytes = Fixture::avi(streams, Fixture::AviIndex::OpenDml);
    const std::size_t indx = bytes.find("indx");
    ASSERT_NE(indx, std::string::npos);
    // All eight slots name the one standard index.
    bytes[indx + 8 + 4] = 8;
    const std::string slot = bytes.substr(indx + 8 + 24, 16);
    for (std::size_t e = 1; e < 8; ++e) bytes.replace(indx + 8 + 24 + e * 16, 16, slot);
    capture.clear();
    const std::shared_ptr<InputFile> file = open(bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->frameCount, 3);
    const std::vector<::Test::LogEntry> warnings = capture.ofType("WARN");
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const ::Test::LogEntry& line) {
                                return line.place == "Plugin::AviFileInput::FileParse::open" &&
                                       line.message == "index chunk overlaps another; it is skipped.";
                            }),
              1);
    for (std::uint32_t f : {2u, 0u}) expectFrame(file->readVideo(std::int32_t(f)), f);
}

TEST_F(AviReader, FrameCountFollowsTheIndexAndTopDownFramesStandUp) {
    Fixture::AviStreams streams = uncompressed(4, true);
    streams.declaredFrames = 9;
    const std::shared_ptr<InputFile> file = open(Fixture::avi(streams, Fixture::AviIndex::RelativeIdx1));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->frameCount, 4);
    EXPECT_EQ(capture.ofType("INFO").back().message, "invalid video frame num info.");
    expectFrame(file->readVideo(3), 3);
}

// Stream types and the chunk ids the movie list is scanned for are compared without regard to case.
TEST_F(AviReader, UpperCaseStreamTypesAndChunkIdsAreFound) {
    Fixture::AviStreams streams = uncompressed(3);
    addPcm(streams, 2);
    std::string bytes = Fixture::avi(streams, Fixture::AviIndex::None);
    for (const auto& [from, to] :
         {std::pair{"vids", "VIDS"}, std::pair{"auds", "AUDS"}, std::pair{"00db", "00DB"}, std::pair{"01wb", "01WB"}})
        for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 4))
            bytes.replace(at, 4, to);
    const std::shared_ptr<InputFile> file = open(bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->flags, InputFile::kVideo | InputFile::kAudio);
    EXPECT_EQ(file->frameCount, 3);
    expectFrame(file->readVideo(2), 2);
    const auto audio = file->readAudio(0);
    ASSERT_TRUE(audio);
    EXPECT_FLOAT_EQ(audio->getChannel(0)[3999], float(3999) / 32768.0f);
}

TEST_F(AviReader, BrokenFiles) {
    EXPECT_FALSE(open("RIFX" + std::string(60, '\0')));
    EXPECT_THAT(capture.ofType("ERROR").back().message, HasSubstr("invalid RIFF file."));
    EXPECT_FALSE(open(Fixture::riff("WAVE", "")));
    EXPECT_FALSE(open(Fixture::riff("AVI ", Fixture::list("movi", ""))));
    EXPECT_THAT(capture.ofType("ERROR").back().message, HasSubstr("hdrl chunk not found."));

    // Rate 0: no video, and nothing else, so the file is refused; audio with sample size 0 is ignored.
    Fixture::AviStreams noRate = uncompressed(2);
    noRate.rate = 0;
    EXPECT_FALSE(open(Fixture::avi(noRate, Fixture::AviIndex::None)));
    Fixture::AviStreams noSampleSize = uncompressed(2);
    addPcm(noSampleSize, 1);
    noSampleSize.audioSampleSize = 0;
    const std::shared_ptr<InputFile> videoOnly = open(Fixture::avi(noSampleSize, Fixture::AviIndex::None));
    ASSERT_TRUE(videoOnly);
    EXPECT_EQ(videoOnly->flags, InputFile::kVideo);
    Fixture::AviStreams audioNoScale = uncompressed(2);
    addPcm(audioNoScale, 1);
    audioNoScale.audioScale = 0;
    const std::shared_ptr<InputFile> noScale = open(Fixture::avi(audioNoScale, Fixture::AviIndex::None));
    ASSERT_TRUE(noScale);
    EXPECT_EQ(noScale->flags, InputFile::kVideo);

    // A frame shorter than the picture is skipped with a WARN line; a dropped frame (size 0) repeats the
    // one before it.
    Fixture::AviStreams shortFrame = uncompressed(3);
    shortFrame.frames[1].resize(10);
    shortFrame.frames[2].clear();
    const std::shared_ptr<InputFile> file = open(Fixture::avi(shortFrame, Fixture::AviIndex::RelativeIdx1));
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->readVideo(1));
    EXPECT_THAT(capture.ofType("WARN").back().message, HasSubstr("shorter than the frame"));
    EXPECT_FALSE(file->readVideo(2));  // repeats frame 1, which is short
    expectFrame(file->readVideo(0), 0);

    // An index entry past the end of the file is a dropped frame.
    std::string cut = Fixture::avi(uncompressed(3), Fixture::AviIndex::AbsoluteIdx1);
    const std::size_t idx1 = cut.rfind("idx1");
    Fixture::AviStreams far = uncompressed(3);
    std::string bytes = Fixture::avi(far, Fixture::AviIndex::AbsoluteIdx1);
    // Entry 2's offset (16 bytes per entry after the 8-byte header) points far away.
    const std::size_t offsetField = idx1 + 8 + 2 * 16 + 8;
    bytes[offsetField + 3] = '\x70';
    const std::shared_ptr<InputFile> pastEnd = open(bytes);
    ASSERT_TRUE(pastEnd);
    EXPECT_THAT(capture.ofType("WARN").back().message, HasSubstr("past the end"));
    expectFrame(pastEnd->readVideo(2), 1);
}

// Frames that brighten a little from one to the next (so that predicted frames build on the frame before
// them), over a fixed texture.
std::vector<std::vector<std::uint8_t>> greyFrames(int count, int width, int height) {
    std::vector<std::vector<std::uint8_t>> frames;
    for (int f = 0; f < count; ++f) {
        std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = pixels.data() + (std::size_t(y) * width + x) * 4;
                const int texture = ((x / 4 + y / 4) % 2) * 40;
                p[0] = p[1] = p[2] = std::uint8_t(40 + texture + f * 3);
                p[3] = 255;
            }
        frames.push_back(pixels);
    }
    return frames;
}

Fixture::AviStreams encoded(const std::string& encoder, const char* tag, int count, int keyInterval) {
    Platform::Codec::EncodedVideo video;
    EXPECT_TRUE(Platform::Codec::encodeVideo(encoder, Fixture::fcc(tag), 32, 16, greyFrames(count, 32, 16), keyInterval,
                                             video));
    Fixture::AviStreams s;
    s.handler = Fixture::fcc(tag);
    s.compressed = true;
    s.videoFormat =
        Fixture::bitmapHeader(32, 16, 24, Fixture::fcc(tag)) + std::string(video.extra.begin(), video.extra.end());
    EXPECT_EQ(std::count(video.keyFrames.begin(), video.keyFrames.end(), true),
              (count + keyInterval - 1) / keyInterval);
    for (std::size_t i = 0; i < video.frames.size(); ++i) {
        s.frames.emplace_back(video.frames[i].begin(), video.frames[i].end());
        s.keyFrames.push_back(video.keyFrames[i]);
    }
    return s;
}

// The luma of the frame's middle pixel.
int luma(const std::shared_ptr<Media::ImageBuffer>& image) {
    if (!image) return -1;
    return image->format == 107 ? image->row(8)[32] : image->row(8)[64 + 1];
}

TEST_F(AviReader, CompressedFramesDecodeFromTheKeyFrameBeforeAJump) {
    for (const auto& [encoder, tag, keys] : {std::tuple{"mjpeg", "MJPG", 1}, std::tuple{"mpeg4", "FMP4", 10}}) {
        SCOPED_TRACE(encoder);
        const std::string bytes = Fixture::avi(encoded(encoder, tag, 30, keys), Fixture::AviIndex::RelativeIdx1);
        // Reference: every frame in order.
        const std::shared_ptr<InputFile> inOrder = open(bytes, std::string(encoder) + "1.avi");
        ASSERT_TRUE(inOrder);
        std::vector<int> reference;
        for (int f = 0; f < 30; ++f) reference.push_back(luma(inOrder->readVideo(f)));
        for (int f = 1; f < 30; ++f) ASSERT_GT(reference[f], reference[f - 1]) << f;
        // Jumps on a second open decode from the key frame at or before the target.
        const std::shared_ptr<InputFile> jumps = open(bytes, std::string(encoder) + "2.avi");
        for (int f : {0, 1, 2, 25, 7, 7, 29, 10, 11, 3}) EXPECT_EQ(luma(jumps->readVideo(f)), reference[f]) << f;
    }
}

// Frames read in order go on with the codec's stream, and a jump reads from the key frame at or before its
// target: chunks a read must not need are moved past the end of the file, where reading them fails, and
// every frame still shows what reading the whole stream in order shows.
TEST_F(AviReader, EachReadTakesOnlyTheChunksFromItsKeyFrame) {
    const std::string bytes = Fixture::avi(encoded("mpeg4", "FMP4", 60, 10), Fixture::AviIndex::RelativeIdx1);
    const std::shared_ptr<InputFile> inOrder = open(bytes, "reference.avi");
    ASSERT_TRUE(inOrder);
    std::vector<int> reference;
    for (int f = 0; f < 60; ++f) reference.push_back(luma(inOrder->readVideo(f)));

    const auto file = std::dynamic_pointer_cast<Plugin::AviFileInput>(open(bytes, "jumps.avi"));
    ASSERT_TRUE(file);
    const auto unreadable = [&](int first, int last) {
        for (int f = first; f <= last; ++f) file->videoIndex[std::size_t(f)].position = bytes.size();
    };
    const auto shown = [&](int f) {
        try {
            return luma(file->readVideo(f));
        } catch (const std::exception& error) {
            ADD_FAILURE() << "frame " << f << " read a chunk it does not need: " << error.what();
            return -2;
        }
    };
    EXPECT_EQ(shown(0), reference[0]);
    unreadable(0, 0);
    EXPECT_EQ(shown(1), reference[1]);
    EXPECT_EQ(shown(2), reference[2]);
    // Frame 50 is a key frame; frame 13 comes from the key frame 10.
    unreadable(1, 9);
    unreadable(16, 49);
    EXPECT_EQ(shown(50), reference[50]);
    EXPECT_EQ(shown(13), reference[13]);
    // The stream goes on after a jump back too: the chunks it has passed are not read again.
    unreadable(10, 13);
    EXPECT_EQ(shown(14), reference[14]);
    EXPECT_EQ(shown(15), reference[15]);
}

TEST_F(AviReader, ReorderedFramesShowTheEncodersPictureAtEveryFrame) {
    std::string skipped;
    for (const Fixture::Reordered codec :
         {Fixture::Reordered{"mpeg4", "XVID"}, Fixture::Reordered{"libx264", "H264"}}) {
        SCOPED_TRACE(codec.encoder);
        if (!Platform::Codec::hasEncoder(codec.encoder)) {
            skipped = std::string("the system's codec library has no ") + codec.encoder + " encoder";
            continue;
        }
        const Fixture::AviStreams streams = Fixture::reordered(codec);
        // With the index, and with idx1 removed: the reader then finds the chunks by scanning and knows
        // no key frame but the first.
        for (const Fixture::AviIndex mode : {Fixture::AviIndex::RelativeIdx1, Fixture::AviIndex::None}) {
            SCOPED_TRACE(mode == Fixture::AviIndex::None ? "no index" : "idx1");
            const std::string bytes = Fixture::avi(streams, mode);
            const std::shared_ptr<InputFile> inOrder = open(bytes, "inorder.avi");
            ASSERT_TRUE(inOrder);
            ASSERT_EQ(inOrder->frameCount, 30);
            for (int f = 0; f < 30; ++f) ASSERT_EQ(Fixture::shownFrame(inOrder->readVideo(f)), f) << f;
            // Jumps: into a group, to the frames carried after the next key frame, to the end and back.
            const std::shared_ptr<InputFile> jumps = open(bytes, "jumps.avi");
            for (int f : {0, 1, 25, 9, 8, 10, 11, 29, 28, 19, 3, 20, 20, 7, 17, 18, 21})
                ASSERT_EQ(Fixture::shownFrame(jumps->readVideo(f)), f) << f;
            const std::shared_ptr<InputFile> backwards = open(bytes, "backwards.avi");
            for (int f = 29; f >= 0; --f) ASSERT_EQ(Fixture::shownFrame(backwards->readVideo(f)), f) << f;
        }
    }
    EXPECT_TRUE(capture.ofType("WARN").empty());
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST_F(AviReader, AFrameThatCannotBeDecodedGivesNothingAndOneWarning) {
    Fixture::AviStreams streams = Fixture::reordered({"mpeg4", "XVID"});
    // Stored frame 13 is noise: the pictures that need it cannot all be decoded, but no read may show
    // bytes the codec never wrote, and the frames outside its group stay right.
    const std::size_t corrupt = 13;
    for (std::size_t i = 4; i < streams.frames[corrupt].size(); ++i) streams.frames[corrupt][i] = char(i * 37 + 11);
    const std::string bytes = Fixture::avi(streams, Fixture::AviIndex::RelativeIdx1);
    for (const bool inOrder : {true, false}) {
        SCOPED_TRACE(inOrder ? "in order" : "backwards");
        const std::shared_ptr<InputFile> file = open(bytes, inOrder ? "a.avi" : "b.avi");
        ASSERT_TRUE(file);
        int failed = 0;
        for (int i = 0; i < 30; ++i) {
            const int f = inOrder ? i : 29 - i;
            const std::size_t warnings = capture.ofType("WARN").size();
            const std::shared_ptr<Media::ImageBuffer> image = file->readVideo(f);
            if (!image) {
                ++failed;
                ASSERT_EQ(capture.ofType("WARN").size(), warnings + 1) << f;
                EXPECT_THAT(capture.ofType("WARN").back().message, HasSubstr("could not be decoded"));
            } else {
                EXPECT_EQ(capture.ofType("WARN").size(), warnings) << f;
            }
            if (f < 12 || f > 17) {
                EXPECT_EQ(Fixture::shownFrame(image), f) << f;
            }
        }
        EXPECT_GT(failed, 0);
    }
    // Jumps into the damaged group and out of it again.
    const std::shared_ptr<InputFile> jumps = open(bytes, "c.avi");
    for (int f : {13, 20, 13, 5, 14, 25}) {
        const std::shared_ptr<Media::ImageBuffer> image = jumps->readVideo(f);
        if (f < 12 || f > 17) {
            EXPECT_EQ(Fixture::shownFrame(image), f) << f;
        }
    }

    // Every frame marked as not a key frame: nothing can be decoded, and each read says so once.
    for (std::size_t i = 0; i < streams.keyFrames.size(); ++i) streams.keyFrames[i] = false;
    const std::shared_ptr<InputFile> noKey = open(Fixture::avi(streams, Fixture::AviIndex::RelativeIdx1), "b.avi");
    ASSERT_TRUE(noKey);
    for (int f : {0, 1, 2, 15, 3}) {
        const std::size_t before = capture.ofType("WARN").size();
        EXPECT_FALSE(noKey->readVideo(f)) << f;
        ASSERT_EQ(capture.ofType("WARN").size(), before + 1) << f;
        EXPECT_THAT(capture.ofType("WARN").back().message, HasSubstr("could not be decoded"));
    }
}

// An AVI of one stored frame and the compressed audio as stored by a block codec: the stream counts
// blocks (scale = block size, rate = bytes per second), each chunk a few whole blocks.
Fixture::AviStreams compressedAudio(const Platform::Codec::EncodedAudio& audio, std::uint32_t chunkBytes) {
    Fixture::AviStreams s = uncompressed(1);
    const std::uint32_t average = Fixture::formatField(audio.waveFormat, 8, 4),
                        align = Fixture::formatField(audio.waveFormat, 12, 2);
    s.audioFormat.assign(audio.waveFormat.begin(), audio.waveFormat.end());
    s.audioRate = average;
    s.audioScale = align;
    s.audioSampleSize = align;
    s.audioLength = std::uint32_t(audio.data.size() / align);
    for (std::size_t at = 0; at < audio.data.size(); at += chunkBytes)
        s.audioChunks.emplace_back(audio.data.begin() + std::ptrdiff_t(at),
                                   audio.data.begin() + std::ptrdiff_t(std::min(audio.data.size(), at + chunkBytes)));
    return s;
}

std::vector<std::vector<float>> blockSamples(const std::shared_ptr<Media::AudioBlockBuffer>& block) {
    std::vector<std::vector<float>> channels;
    if (!block) return channels;
    for (std::uint32_t c = 0; c < block->channels; ++c)
        channels.emplace_back(block->getChannel(c), block->getChannel(c) + block->samples);
    return channels;
}

TEST_F(AviReader, CompressedAudioReadFromAnyBlockEqualsTheSameBlockReadInOrder) {
    const struct {
        const char* encoder;
        std::uint16_t tag;
        int channels, rate;
    } cases[] = {{"adpcm_ima_wav", 0x0011, 1, 8000}, {"adpcm_ms", 0x0002, 2, 22050}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoder);
        const std::vector<std::int16_t> input = Fixture::tones(std::size_t(c.rate) * 6, c.channels);
        Platform::Codec::EncodedAudio audio;
        ASSERT_TRUE(Platform::Codec::encodeAudio(c.encoder, c.tag, c.channels, c.rate, input, audio));
        const std::uint32_t align = Fixture::formatField(audio.waveFormat, 12, 2);
        const std::string bytes = Fixture::avi(compressedAudio(audio, 3 * align), Fixture::AviIndex::RelativeIdx1);
        const std::shared_ptr<InputFile> inOrder = open(bytes, "inorder.avi");
        ASSERT_TRUE(inOrder);
        ASSERT_TRUE(inOrder->hasAudio());
        std::vector<std::vector<std::vector<float>>> reference;
        for (std::uint32_t b = 0; b < 7; ++b) reference.push_back(blockSamples(inOrder->readAudio(b)));
        // The reference itself is the input, within the codec's error, at the right time.
        for (std::uint32_t i = 0; i < std::uint32_t(c.rate); i += 97)
            ASSERT_NEAR(reference[3][0][i], input[(3 * std::size_t(c.rate) + i) * std::size_t(c.channels)] / 32768.0,
                        0.05)
                << i;
        const std::shared_ptr<InputFile> jumps = open(bytes, "jumps.avi");
        for (std::uint32_t b : {3u, 4u, 1u, 5u, 0u, 2u, 6u, 3u})
            EXPECT_TRUE(blockSamples(jumps->readAudio(b)) == reference[b]) << b;
    }
}

// The last chunk of a stream that a parser splits into frames lets out the frames the parser still holds:
// a lossless stream decodes to every one of its samples.
TEST_F(AviReader, AParsedStreamDecodesToItsLastFrame) {
    const std::vector<std::int16_t> input = Fixture::tones(44100 / 2, 2);
    Platform::Codec::EncodedAudio audio;
    ASSERT_TRUE(Platform::Codec::encodeAudio("flac", 0xF1AC, 2, 44100, input, audio));
    ASSERT_GT(Fixture::formatField(audio.waveFormat, 12, 2), 0u);
    const std::shared_ptr<InputFile> file =
        open(Fixture::avi(compressedAudio(audio, 3000), Fixture::AviIndex::RelativeIdx1));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->hasAudio());
    const std::vector<std::vector<float>> block = blockSamples(file->readAudio(0));
    ASSERT_EQ(block.size(), 2u);
    ASSERT_GE(block[0].size(), input.size() / 2);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < input.size() / 2; ++i)
        for (std::size_t c = 0; c < 2; ++c)
            if (block[c][i] != float(input[i * 2 + c]) / 32768.0f) ++differing;
    EXPECT_EQ(differing, 0u) << "every sample of a lossless stream, the last frame's too";
}

TEST_F(AviReader, ACompressedChunkLargerThanTheSourceBufferIsRefusedBeforeItIsRead) {
    Platform::Codec::EncodedAudio audio;
    ASSERT_TRUE(Platform::Codec::encodeAudio("adpcm_ima_wav", 0x0011, 1, 8000, Fixture::tones(8000 * 12, 1), audio));
    // The source buffer holds two seconds of the 16-bit output (32,000 bytes); this chunk is larger.
    const std::uint32_t align = Fixture::formatField(audio.waveFormat, 12, 2);
    const std::shared_ptr<InputFile> file =
        open(Fixture::avi(compressedAudio(audio, 40 * align), Fixture::AviIndex::RelativeIdx1));
    ASSERT_TRUE(file);
    try {
        file->readAudio(0);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("not enough source buffer."));
    }
}

TEST_F(AviReader, SurroundAc3GivesStereoSound) {
    // 5.1 with a tone on the front left alone.
    const std::vector<std::int16_t> input = Fixture::tones(48000 * 2, 6, 0);
    Platform::Codec::EncodedAudio audio;
    ASSERT_TRUE(Platform::Codec::encodeAudio("ac3", 0x2000, 6, 48000, input, audio));
    ASSERT_EQ(Fixture::formatField(audio.waveFormat, 2, 2), 6u);
    Fixture::AviStreams s = uncompressed(1);
    s.audioFormat.assign(audio.waveFormat.begin(), audio.waveFormat.end());
    s.audioRate = Fixture::formatField(audio.waveFormat, 8, 4);  // a byte stream: one sample a byte
    s.audioSampleSize = 1;
    s.audioLength = std::uint32_t(audio.data.size());
    for (std::size_t at = 0; at < audio.data.size(); at += 5000)
        s.audioChunks.emplace_back(audio.data.begin() + std::ptrdiff_t(at),
                                   audio.data.begin() + std::ptrdiff_t(std::min(audio.data.size(), at + 5000)));
    const std::shared_ptr<InputFile> file = open(Fixture::avi(s, Fixture::AviIndex::RelativeIdx1));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->hasAudio());
    EXPECT_EQ(file->channels, 2u);
    EXPECT_EQ(file->sampleRate, 48000u);
    for (std::uint32_t b : {0u, 1u}) {
        SCOPED_TRACE(b);
        const auto block = file->readAudio(b);
        ASSERT_TRUE(block);
        ASSERT_EQ(block->channels, 2u);
        ASSERT_EQ(block->samples, 48000u);
        double left = 0, right = 0;
        for (std::uint32_t i = 2000; i < 46000; ++i) {
            left += double(block->getChannel(0)[i]) * block->getChannel(0)[i];
            right += double(block->getChannel(1)[i]) * block->getChannel(1)[i];
        }
        left = std::sqrt(left / 44000);
        right = std::sqrt(right / 44000);
        EXPECT_GT(left, 0.05);
        EXPECT_LT(right, left / 20);
    }
}

TEST_F(AviReader, ADroppedCompressedFrameShowsThePictureBeforeIt) {
    Fixture::AviStreams streams = encoded("mjpeg", "MJPG", 8, 1);
    const std::string reference = Fixture::avi(streams, Fixture::AviIndex::RelativeIdx1);
    streams.frames[5].clear();
    const std::shared_ptr<InputFile> file = open(Fixture::avi(streams, Fixture::AviIndex::RelativeIdx1));
    const std::shared_ptr<InputFile> whole = open(reference, "whole.avi");
    ASSERT_TRUE(file);
    ASSERT_TRUE(whole);
    for (int f : {5, 6, 4, 5}) EXPECT_EQ(luma(file->readVideo(f)), luma(whole->readVideo(f == 5 ? 4 : f))) << f;
    EXPECT_TRUE(capture.ofType("WARN").empty());
}

TEST_F(AviReader, TwoThreadsReadingOneFileSeeTheirOwnFrames) {
    const std::string bytes = Fixture::avi(encoded("mpeg4", "FMP4", 30, 10), Fixture::AviIndex::RelativeIdx1);
    const std::shared_ptr<InputFile> file = open(bytes);
    ASSERT_TRUE(file);
    std::vector<int> reference;
    for (int f = 0; f < 30; ++f) reference.push_back(luma(file->readVideo(f)));
    std::atomic<int> wrong = 0;
    auto run = [&](int offset) {
        for (int i = 0; i < 60; ++i) {
            const int f = (i * 7 + offset) % 30;
            if (luma(file->readVideo(f)) != reference[f]) ++wrong;
        }
    };
    std::thread a(run, 0), b(run, 13);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(AviReader, CompressedAudioContinuesItsDecoder) {
    // mu-law chunks of 1000 bytes at 8 kHz: 0xFF is silence, 0x80 the largest positive value.
    Fixture::AviStreams s = uncompressed(1);
    s.audioFormat = Fixture::waveFormat(7, 1, 8000, 8);
    s.audioRate = 8000;
    s.audioSampleSize = 1;
    s.audioLength = 20000;
    for (int c = 0; c < 20; ++c) {
        std::string data;
        for (int i = 0; i < 1000; ++i) data += (c * 1000 + i) % 2 ? '\x80' : '\xFF';
        s.audioChunks.push_back(data);
    }
    const std::shared_ptr<InputFile> file = open(Fixture::avi(s, Fixture::AviIndex::RelativeIdx1));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->audioFormatTag, 1u);
    EXPECT_EQ(file->bitsPerSample, 16u);
    const float top = 32124.0f / 32768.0f;
    for (std::uint32_t block : {0u, 1u, 2u, 1u, 2u}) {
        const auto audio = file->readAudio(block);
        ASSERT_TRUE(audio);
        for (std::uint32_t i = 0; i < 8000; ++i) {
            const std::uint32_t n = block * 8000 + i;
            ASSERT_NEAR(audio->getChannel(0)[i], n >= 20000 ? 0.0f : n % 2 ? top : 0.0f, 1e-6) << block << " " << i;
        }
    }
}

}  // namespace

// An index whose every entry points past the end of the file: opening says so, and the frames, which have
// no data and are asked for again on every frame shown, add one line for the file, not one a read.
TEST_F(AviReader, AnIndexPastTheEndIsLoggedOnceForTheFile) {
    std::string bytes = Fixture::avi(uncompressed(3), Fixture::AviIndex::AbsoluteIdx1);
    const std::size_t idx1 = bytes.rfind("idx1");
    for (int e = 0; e < 3; ++e) bytes[idx1 + 8 + std::size_t(e) * 16 + 8 + 3] = '\x70';
    capture.clear();
    const std::shared_ptr<InputFile> pastEnd = open(bytes);
    ASSERT_TRUE(pastEnd);
    ASSERT_EQ(capture.count("WARN"), 1u);
    EXPECT_THAT(capture.ofType("WARN")[0].message, HasSubstr("past the end"));
    for (int shown = 0; shown < 5; ++shown)
        for (int f = 0; f < 3; ++f) EXPECT_FALSE(pastEnd->readVideo(f));
    ASSERT_EQ(capture.count("WARN"), 2u);
    EXPECT_THAT(capture.ofType("WARN")[1].message, HasSubstr("no frame data"));
    EXPECT_EQ(capture.count("ERROR"), 0u);
}

namespace {

// Each uncompressed layout comes out in its own image format, at the stream's size, for frames in and
// beyond the stream.
TEST(AviReaderLayouts, EachUncompressedLayoutGivesItsImageFormat) {
    const struct {
        std::uint32_t compression;
        std::uint32_t bits;
        std::uint32_t format;
    } cases[] = {{0, 24, 88},
                 {0, 32, 87},
                 {Media::RiffFile::fourCC("YUY2"), 16, 107},
                 {Media::RiffFile::fourCC("PA64"), 64, 11},
                 {Media::RiffFile::fourCC("HF64"), 64, 10}};
    ::Test::TempDir dir;
    ::Test::LogCapture capture;
    Plugin::AviFileReader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        Fixture::AviStreams s;
        s.videoFormat = Fixture::bitmapHeader(6, 2, c.bits, c.compression);
        const std::size_t bytes = (std::size_t(c.bits / 8) * 6 + 3) / 4 * 4 * 2;
        for (int f = 0; f < 3; ++f) s.frames.push_back(std::string(bytes, char(0x10 + f)));
        const auto file =
            reader.open(dir.write("l.avi", Fixture::avi(s, Fixture::AviIndex::RelativeIdx1)).wstring(), 0);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->imageFormat, c.format);
        for (const std::int32_t frame : {0, 2, 40, -1}) {
            const auto image = file->readVideo(frame);
            ASSERT_TRUE(image) << frame;
            EXPECT_EQ(image->format, c.format);
            EXPECT_EQ(image->width, 6u);
            EXPECT_EQ(image->height, 2u);
        }
    }
}

}  // namespace

// What each refusal or dropped stream says, and where: the file is refused, or opens without the stream.
TEST_F(AviReader, RefusedFilesAndDroppedStreamsSayWhy) {
    const std::string strl = Fixture::chunk("strh", Fixture::streamHeader("vids", 0, 1, 25, 1, 0)) +
                             Fixture::chunk("strf", Fixture::bitmapHeader(4, 3, 32, 0));
    Fixture::AviStreams bigVideoFormat = uncompressed(2), bigAudioFormat = uncompressed(2), longAudio = uncompressed(2);
    for (Fixture::AviStreams* s : {&bigVideoFormat, &bigAudioFormat, &longAudio}) addPcm(*s, 1);
    bigVideoFormat.videoFormat += std::string(65536, '\0');
    bigAudioFormat.audioFormat += std::string(65536, '\0');
    longAudio.audioLength = 5000;  // the index holds 2000 samples
    // 2^32 − 1 blocks of 2^32 − 1 seconds each: far more samples than a count holds.
    Fixture::AviStreams endlessAudio = uncompressed(2);
    addPcm(endlessAudio, 1);
    endlessAudio.audioRate = 1;
    endlessAudio.audioScale = 0xFFFFFFFFu;
    endlessAudio.audioLength = 0xFFFFFFFFu;
    const struct {
        const char* what;
        std::string bytes;
        std::uint32_t flags;  // 0: refused
        const char* type;
        const char* place;
        const char* message;
    } cases[] = {
        {"not RIFF", "RIFX" + std::string(60, '\0'), 0, "ERROR", "Exception",
         "invalid RIFF file. in Media::RiffFile::getRiffChunk()"},
        {"another form", Fixture::riff("WAVE", ""), 0, "ERROR", "Exception",
         "AVI chunk not found. in Plugin::AviFileInput::FileParse::open()"},
        {"no movie list", Fixture::riff("AVI ", Fixture::list("hdrl", Fixture::list("strl", strl))), 0, "ERROR",
         "Exception", "movi chunk not found. in Plugin::AviFileInput::FileParse::open()"},
        {"video format of 64 KiB", Fixture::avi(bigVideoFormat, Fixture::AviIndex::RelativeIdx1), InputFile::kAudio,
         "INFO", "Plugin::AviFileInput::FileParse::getVideoStreamHeader", "invalid stream format size."},
        {"audio format of 64 KiB", Fixture::avi(bigAudioFormat, Fixture::AviIndex::RelativeIdx1), InputFile::kVideo,
         "INFO", "Plugin::AviFileInput::FileParse::getAudioStreamHeader", "invalid stream format size."},
        {"audio longer than its index", Fixture::avi(longAudio, Fixture::AviIndex::RelativeIdx1),
         InputFile::kVideo | InputFile::kAudio, "INFO", "Plugin::AviFileInput::FileParse::open",
         "invalid audio sample num info."},
        {"audio longer than a count holds", Fixture::avi(endlessAudio, Fixture::AviIndex::RelativeIdx1),
         InputFile::kVideo, "WARN", "Plugin::AviFileInput::FileParse::open",
         "invalid audio rate. rate=1 scale=4294967295"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        capture.clear();
        const std::shared_ptr<InputFile> file = open(c.bytes);
        EXPECT_EQ(file ? file->flags : 0u, c.flags);
        const std::vector<::Test::LogEntry> lines = capture.ofType(c.type);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const ::Test::LogEntry& line) {
            return line.place == c.place && line.message == c.message;
        }));
    }
}

namespace {

// Stream n of a hand-built AVI: its header and format.
std::string streamList(const char* type, std::uint32_t rate, std::uint32_t sampleSize, const std::string& format) {
    return Fixture::list("strl", Fixture::chunk("strh", Fixture::streamHeader(type, 0, 1, rate, 2, sampleSize)) +
                                     Fixture::chunk("strf", format));
}

// A later stream of a kind replaces an earlier one only when it can be used; one that cannot (no rate,
// sample size 0, a format too large to read) leaves the earlier stream's chunks and format in use.
TEST_F(AviReader, ALaterStreamReplacesTheEarlierOneOnlyWhenItIsUsable) {
    const std::string video = Fixture::bitmapHeader(4, 3, 32, 0), mono = Fixture::waveFormat(1, 1, 8000, 16);
    const std::string stereo = Fixture::waveFormat(1, 2, 44100, 16), large(65536, '\0');
    const struct {
        const char* what;
        std::string laterVideo, laterAudio;
        std::uint32_t frameBase;  // frame f shows f + frameBase
        std::int16_t sample;
    } cases[] = {
        {"both usable", streamList("vids", 25, 0, video), streamList("auds", 8000, 2, mono), 7, 3000},
        {"no rate, sample size 0", streamList("vids", 0, 0, video), streamList("auds", 44100, 0, stereo), 0, 1000},
        {"formats of 64 KiB", streamList("vids", 25, 0, video + large), streamList("auds", 8000, 2, mono + large), 0,
         1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string movi;
        for (std::uint32_t f = 0; f < 2; ++f) {
            std::string first, later;
            for (int i = 0; i < 4000; ++i) Fixture::put16(first, 1000), Fixture::put16(later, 3000);
            movi += Fixture::chunk("00db", storedFrame(4, 3, f)) + Fixture::chunk("01db", storedFrame(4, 3, f + 7)) +
                    Fixture::chunk("02wb", first) + Fixture::chunk("03wb", later);
        }
        const std::string hdrl = Fixture::chunk("avih", std::string(56, '\0')) + streamList("vids", 25, 0, video) +
                                 c.laterVideo + streamList("auds", 8000, 2, mono) + c.laterAudio;
        const std::shared_ptr<InputFile> file =
            open(Fixture::riff("AVI ", Fixture::list("hdrl", hdrl) + Fixture::list("movi", movi)));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->flags, InputFile::kVideo | InputFile::kAudio);
        EXPECT_EQ(file->sampleRate, 8000u);
        EXPECT_EQ(file->frameCount, 2);
        for (std::uint32_t f : {1u, 0u}) expectFrame(file->readVideo(std::int32_t(f)), f + c.frameBase);
        const auto audio = file->readAudio(0);
        ASSERT_TRUE(audio);
        for (std::uint32_t i : {0u, 3999u, 7999u}) EXPECT_FLOAT_EQ(audio->getChannel(0)[i], c.sample / 32768.0f) << i;
    }
}

// A block that begins past the last indexed audio byte is silent, also one so far out that its byte
// position does not fit in 64 bits (a header rate of 2^31 blocks a second).
TEST_F(AviReader, BlocksPastTheIndexedAudioAreSilent) {
    Fixture::AviStreams pcm = uncompressed(1);
    addPcm(pcm, 4);
    Fixture::AviStreams fast = uncompressed(1);
    fast.audioFormat = Fixture::waveFormat(1, 2, 8000, 16);
    fast.audioRate = 1u << 31;
    fast.audioSampleSize = 4;
    fast.audioLength = 0xFFFFFFFFu;
    fast.audioChunks.push_back(std::string(4 * 8000, '\x40'));
    for (const auto& [streams, block] : {std::pair{pcm, 2u}, std::pair{pcm, 70000u}, std::pair{fast, 0x80000000u}}) {
        SCOPED_TRACE(block);
        const std::shared_ptr<InputFile> file = open(Fixture::avi(streams, Fixture::AviIndex::RelativeIdx1));
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->hasAudio());
        ASSERT_TRUE(file->readAudio(0));
        EXPECT_NE(file->readAudio(0)->getChannel(0)[7999], 0.0f);
        const auto audio = file->readAudio(block);
        ASSERT_TRUE(audio);
        ASSERT_EQ(audio->samples, 8000u);
        for (std::uint32_t c = 0; c < audio->channels; ++c)
            EXPECT_EQ(std::count(audio->getChannel(c), audio->getChannel(c) + 8000, 0.0f), 8000) << c;
    }
}

// Without an index the movie list is walked at its own level: a list nested in it (a "rec " group) is
// stepped over whole, so its frame is not found, and the stream header's longer length gives way.
TEST_F(AviReader, ListsInsideTheMovieListAreSteppedOverWithoutAnIndex) {
    using namespace Fixture;
    const std::string strl =
        list("strl", chunk("strh", streamHeader("vids", 0, 1, 25, 3, 0)) + chunk("strf", bitmapHeader(4, 3, 32, 0)));
    const std::string hdrl = list("hdrl", chunk("avih", std::string(56, '\0')) + strl);
    const std::string movi =
        list("movi", chunk("00db", storedFrame(4, 3, 7)) + list("rec ", chunk("00db", storedFrame(4, 3, 8))) +
                         chunk("00dc", storedFrame(4, 3, 9)));
    const std::string bytes = chunk("RIFF", "AVI " + hdrl + movi);
    auto file = open(bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->frameCount, 2);
    expectFrame(file->readVideo(0), 7);
    expectFrame(file->readVideo(1), 9);
    EXPECT_EQ(capture.ofType("INFO").back().message, "invalid video frame num info.");
}
}  // namespace
