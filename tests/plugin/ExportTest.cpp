// The export run through the output service with the real render service: an AVI read back with our reader
// and walked chunk by chunk, a numbered sequence, a writer that fails mid-run, and the progress text.

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../effects/DrawingFixture.h"
#include "edit/Scene.h"
#include "media/Direct3DService.h"
#include "media/ImageService.h"
#include "media/YUVformat.h"
#include "platform/imaging/ImageCodec.h"
#include "plugin/AviFileReader.h"
#include "plugin/AviFileSave.h"
#include "plugin/ImageFileSave.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"
#include "plugin/OutputService.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/File.h"
#include "system/IniFile.h"
#include "system/Utf8.h"

namespace {

using namespace DrawTest;

std::vector<std::uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
std::string code(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

// One chunk or list of a RIFF file, with the chunks of a list inside it.
struct Chunk {
    std::string code, type;  // type: the list type of "RIFF" and "LIST"
    std::size_t at = 0;      // of the chunk's header
    std::uint32_t size = 0;
    std::vector<Chunk> children;
    std::size_t data() const { return at + 8; }
    const Chunk* find(const std::string& wanted) const {
        for (const Chunk& c : children)
            if (c.code == wanted || c.type == wanted) return &c;
        return nullptr;
    }
};

std::vector<Chunk> chunksIn(const std::vector<std::uint8_t>& b, std::size_t begin, std::size_t end) {
    std::vector<Chunk> out;
    for (std::size_t at = begin; at + 8 <= end;) {
        Chunk c{code(b, at), "", at, u32(b, at + 4), {}};
        if (c.code == "RIFF" || c.code == "LIST") {
            c.type = code(b, at + 8);
            c.children = chunksIn(b, at + 12, std::min(end, at + 8 + c.size));
        }
        at += 8 + std::size_t(c.size) + (c.size & 1);
        out.push_back(std::move(c));
    }
    return out;
}

// The tree as text: "LIST:strl[strh strf JUNK1624]"; a JUNK chunk shows its size unless it is padding.
std::string shape(const std::vector<Chunk>& chunks) {
    std::string text;
    for (const Chunk& c : chunks) {
        if (!text.empty()) text += ' ';
        text += c.code;
        if (!c.type.empty()) text += ':' + c.type + '[' + shape(c.children) + ']';
        if (c.code == "JUNK" && (c.size == 1624 || c.size == 260)) text += std::to_string(c.size);
    }
    return text;
}

class ExportTest : public Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        service = std::make_unique<Plugin::OutputService>(render.get());
        service->ui.postEnd = {};
        service->ui.showError = {};
        addObject(0, checker(kWidth, kHeight));
        scene().length = 5;
    }
    void TearDown() override {
        service.reset();
        Drawing::TearDown();
    }
    // Every frame's audio: 1,600 silent samples (a frame at 48 kHz and 30 fps).
    void silentAudio() {
        service->audioRenderer = [](std::uint32_t, std::int32_t) {
            auto audio = std::make_unique<Media::AudioBuffer>();
            audio->allocate(1600, 2);
            std::memset(audio->left.data(), 0, 1600 * 4);
            std::memset(audio->right.data(), 0, 1600 * 4);
            return audio;
        };
    }
    // Runs the export to its end as the main thread would on event command 12.
    void run(std::shared_ptr<Plugin::OutputFile> file) {
        ASSERT_TRUE(service->startRun(std::move(file)));
        service->flushWorker();
        service->outputFileEnd();
    }
    ::Test::TempDir dirGuard;
    struct Dir {
        const ::Test::TempDir& d;
        std::wstring path() const { return d.path().wstring(); }
    } dir{dirGuard};
    std::unique_ptr<Plugin::OutputService> service;
};

TEST_F(ExportTest, AviHoldsEveryFrameInAlignedChunks) {
    const std::wstring path = dir.path() + L"/out.avi";
    scene().outputAudio = 0;
    run(std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGBA32bit", L"PCM16bit"));
    ASSERT_TRUE(service->lastResult().finished) << service->lastResult().error;
    const std::vector<std::uint8_t> bytes = readAll(System::wideToUtf8(path));
    ASSERT_GT(bytes.size(), 2048u);
    EXPECT_EQ(code(bytes, 0), "RIFF");
    EXPECT_EQ(code(bytes, 8), "AVI ");
    EXPECT_EQ(u32(bytes, 4) + 8, bytes.size());
    // avih: 33333 µs a frame, flags, the frame count and one stream.
    EXPECT_EQ(code(bytes, 24), "avih");
    EXPECT_EQ(u32(bytes, 32), 33333u);
    EXPECT_EQ(u32(bytes, 32 + 12), 0x810u);
    EXPECT_EQ(u32(bytes, 32 + 16), 6u);
    EXPECT_EQ(u32(bytes, 32 + 24), 1u);
    // The movi data start on a 2,048-byte boundary.
    std::size_t movi = 0;
    for (std::size_t at = 12; at + 12 < bytes.size(); ++at)
        if (code(bytes, at) == "LIST" && code(bytes, at + 8) == "movi") {
            movi = at + 8;
            break;
        }
    ASSERT_NE(movi, 0u);
    EXPECT_EQ((movi + 4) % 2048, 0u);
    EXPECT_EQ(code(bytes, movi + 4), "00db");

    // Our reader opens it and gives back the rendered frames.
    Plugin::AviFileInput input;
    ASSERT_TRUE(input.open(path));
    EXPECT_EQ(input.videoIndex.size(), 6u);
    std::shared_ptr<Media::ImageBuffer> frame = input.readVideo(2);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, kWidth);
    EXPECT_EQ(frame->height, kHeight);
}

// A short export, with audio and without: the chunk tree, the headers' fields, and an idx1 whose every entry
// names the chunk it points at.
TEST_F(ExportTest, AShortAviHasThePlainChunkTreeAndHeaders) {
    silentAudio();
    scene().audioRate = 48000;
    constexpr std::uint32_t kFrameBytes = kWidth * 3 * kHeight;  // 24-bit rows are a multiple of 4 here
    for (const bool audio : {true, false}) {
        SCOPED_TRACE(audio ? "with audio" : "without audio");
        const std::wstring path = dir.path() + (audio ? L"/sound.avi" : L"/mute.avi");
        scene().outputAudio = audio;
        run(std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGB24bit", L"PCM16bit"));
        ASSERT_TRUE(service->lastResult().finished) << service->lastResult().error;
        const std::vector<std::uint8_t> b = readAll(System::wideToUtf8(path));
        const std::vector<Chunk> top = chunksIn(b, 0, b.size());
        std::string movi;
        for (int f = 0; f < 6; ++f) movi += std::string(f ? " " : "") + (audio ? "00db 01wb" : "00db");
        const std::string strl = "LIST:strl[strh strf JUNK1624]";
        EXPECT_EQ(shape(top), "RIFF:AVI [LIST:hdrl[avih " + strl + (audio ? " " + strl : "") +
                                  " JUNK260] JUNK LIST:movi[" + movi + "] idx1]");
        ASSERT_EQ(top.size(), 1u);
        const Chunk& hdrl = top[0].children.at(0);
        const std::size_t avih = hdrl.children.at(0).data();
        EXPECT_EQ(u32(b, avih + 16), 6u);
        EXPECT_EQ(u32(b, avih + 24), audio ? 2u : 1u);
        EXPECT_EQ(u32(b, avih + 32), kWidth);
        EXPECT_EQ(u32(b, avih + 36), kHeight);

        // Video: vids, no handler for RGB, 30/1, every frame, the largest chunk, the frame rectangle.
        const std::size_t vh = hdrl.children.at(1).children.at(0).data();
        EXPECT_EQ(code(b, vh), "vids");
        EXPECT_EQ(u32(b, vh + 4), 0u);
        EXPECT_EQ(u32(b, vh + 20), 1u);
        EXPECT_EQ(u32(b, vh + 24), 30u);
        EXPECT_EQ(u32(b, vh + 32), 6u);
        EXPECT_EQ(u32(b, vh + 36), kFrameBytes);
        EXPECT_EQ(u32(b, vh + 44), 0u);
        EXPECT_EQ(u32(b, vh + 56), kWidth);
        EXPECT_EQ(u32(b, vh + 60), kHeight);
        const Chunk& vf = hdrl.children.at(1).children.at(1);
        EXPECT_EQ(vf.size, 40u);
        EXPECT_EQ(b[vf.data() + 14], 24);  // biBitCount
        if (audio) {
            // Audio: auds, tag 1, block 4 at 48 kHz, 1,600 samples a frame, an 18-byte WAVEFORMATEX.
            const std::size_t ah = hdrl.children.at(2).children.at(0).data();
            EXPECT_EQ(code(b, ah), "auds");
            EXPECT_EQ(u32(b, ah + 4), 1u);
            EXPECT_EQ(u32(b, ah + 20), 4u);
            EXPECT_EQ(u32(b, ah + 24), 4u * 48000);
            EXPECT_EQ(u32(b, ah + 32), 6u * 1600);
            EXPECT_EQ(u32(b, ah + 36), 4u * 1600);
            EXPECT_EQ(u32(b, ah + 44), 4u);
            EXPECT_EQ(u32(b, ah + 48) | u32(b, ah + 52) | u32(b, ah + 56) | u32(b, ah + 60), 0u);
            const Chunk& af = hdrl.children.at(2).children.at(1);
            ASSERT_EQ(af.size, 18u);
            const std::vector<std::uint8_t> wave(b.begin() + std::ptrdiff_t(af.data()),
                                                 b.begin() + std::ptrdiff_t(af.data() + 18));
            const std::vector<std::uint8_t> expected = {1,    0, 2, 0, 0x80, 0xBB, 0, 0, 0x00,
                                                        0xEE, 2, 0, 4, 0,    16,   0, 0, 0};
            EXPECT_EQ(wave, expected);
        }

        // idx1: offsets from the movi code to each chunk's header, key-frame flags, the data sizes.
        const Chunk* moviList = top[0].find("movi");
        const Chunk* idx1 = top[0].find("idx1");
        ASSERT_TRUE(moviList && idx1);
        ASSERT_EQ(idx1->size, moviList->children.size() * 16);
        for (std::size_t e = 0; e < moviList->children.size(); ++e) {
            const std::size_t entry = idx1->data() + e * 16;
            const Chunk& chunk = moviList->children[e];
            EXPECT_EQ(code(b, entry), chunk.code) << e;
            EXPECT_EQ(u32(b, entry + 4), 0x10u) << e;
            EXPECT_EQ(moviList->at + 8 + u32(b, entry + 8), chunk.at) << e;
            EXPECT_EQ(u32(b, entry + 12), chunk.size) << e;
        }
    }
}

// The setting texts choose the stored formats: a text the dialog does not offer is 24-bit RGB unless it
// names one of the 64-bit formats, and any audio text but the float one is 16-bit PCM. A 29.97 rate
// gives 33,366 µs a frame, truncated.
TEST_F(ExportTest, TheSettingTextsChooseTheFormatsStored) {
    scene().videoRate = 30000;
    scene().videoScale = 1001;
    scene().length = 1;
    struct Case {
        const wchar_t* video;
        const wchar_t* audio;
        const char* handler;  // biCompression and the video stream's handler; "" for none
        std::uint16_t bitCount, tag, bits;
    };
    const Case cases[] = {
        {L"RGB24bit", L"PCM16bit", "", 24, 1, 16},
        {L"RGBA32bit", L"PCM(float)32bit", "", 32, 3, 32},
        {L"YUY2", L"PCM16bit", "YUY2", 16, 1, 16},
        {L"RGBA64bit(PA64)", L"PCM16bit", "PA64", 64, 1, 16},
        {L"RGBA64bit(HF64)", L"pcm(float)32bit", "HF64", 64, 1, 16},
        {L"yuy2", L"PCM 16", "", 24, 1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(std::wstring(c.video) + L" / " + c.audio));
        const std::wstring path = dir.path() + L"/formats.avi";
        run(std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), c.video, c.audio));
        ASSERT_TRUE(service->lastResult().finished) << service->lastResult().error;
        const std::vector<std::uint8_t> b = readAll(System::wideToUtf8(path));
        const std::vector<Chunk> top = chunksIn(b, 0, b.size());
        ASSERT_EQ(top.size(), 1u);
        const Chunk& hdrl = top[0].children.at(0);
        EXPECT_EQ(u32(b, hdrl.children.at(0).data()), 33366u);
        std::uint32_t handler = 0;
        if (*c.handler) std::memcpy(&handler, c.handler, 4);
        const std::size_t vh = hdrl.children.at(1).children.at(0).data();
        const std::size_t vf = hdrl.children.at(1).children.at(1).data();
        EXPECT_EQ(u32(b, vh + 4), handler);
        EXPECT_EQ(u32(b, vf + 16), handler);
        EXPECT_EQ(b[vf + 14], c.bitCount);
        EXPECT_EQ(u32(b, vh + 20), 1001u);
        EXPECT_EQ(u32(b, vh + 24), 30000u);
        const std::size_t af = hdrl.children.at(2).children.at(1).data();
        EXPECT_EQ(b[af], c.tag);
        EXPECT_EQ(b[af + 14], c.bits);
        // Each frame's chunk holds the bitmap's bytes.
        const Chunk* movi = top[0].find("movi");
        ASSERT_TRUE(movi);
        ASSERT_FALSE(movi->children.empty());
        EXPECT_EQ(movi->children[0].size, u32(b, vf + 20));  // biSizeImage
    }
}

// The AVI writer the service installs first keeps its two setting texts in its own section of the settings
// file: read at start-up (a text the dialog does not offer kept as it stands), written back at the end.
TEST_F(ExportTest, TheAviSettingsLiveInTheWritersSectionOfTheSettingsFile) {
    service.reset();
    const auto file = dirGuard.write("mobrix2.ini",
                                     "[Output.AVIファイル出力]\r\nVideoType=RGBA64bit(PA64)\r\norder=5\r\n"
                                     "[Output.PNGファイル出力]\r\norder=first\r\n");
    System::Config::DocumentReference settings;
    System::Config::document->loadFile(file.wstring(), false, false);
    service = std::make_unique<Plugin::OutputService>(render.get());
    ASSERT_FALSE(service->writers().empty());
    auto* avi = dynamic_cast<Plugin::AviFileSave*>(service->writers()[0].get());
    ASSERT_NE(avi, nullptr);
    EXPECT_EQ(avi->name, L"AVIファイル出力");
    EXPECT_EQ(avi->getSettingText(), L"Video: RGBA64bit(PA64) / Audio: PCM16bit");
    // "order" as stored, and the registration index where the key is malformed or missing.
    EXPECT_EQ(avi->order.value(), 5);
    EXPECT_EQ(service->writers()[1]->order.value(), 1);
    EXPECT_EQ(service->writers()[2]->order.value(), 2);
    avi->audioType.set(L"PCM(float)32bit");
    service.reset();
    const System::IniFile::SectionRef section = System::Config::document->getSection("Output.AVIファイル出力");
    EXPECT_EQ(section.findValue("VideoType").text.str(), "RGBA64bit(PA64)");
    EXPECT_EQ(section.findValue("AudioType").text.str(), "PCM(float)32bit");
    EXPECT_EQ(section.findValue("order").text.str(), "5");
    EXPECT_EQ(System::Config::document->getSection("Output.JPEGファイル出力").findValue("order").text.str(), "2");
}

// A 24-bit AVI holds the rendered pixels: its frames go through the read-back thread's CPU conversion
// (the table the conversion pass gives), and come back from our reader as the checker was drawn.
TEST_F(ExportTest, A24BitAviHoldsTheRenderedPixels) {
    const std::wstring path = dir.path() + L"/rgb24.avi";
    scene().outputAudio = 0;
    const std::uint64_t before = service->frameReadBack().convertedWithoutPass();
    run(std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGB24bit", L"PCM16bit"));
    ASSERT_TRUE(service->lastResult().finished) << service->lastResult().error;
    EXPECT_EQ(service->frameReadBack().convertedWithoutPass(), before + 6);  // frames 0 to 5
    Plugin::AviFileInput input;
    ASSERT_TRUE(input.open(path));
    const std::shared_ptr<Media::ImageBuffer> frame = input.readVideo(2);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(Media::ImageBuffer::bytesPerPixel(frame->format), 4u);
    ASSERT_EQ(frame->width, kWidth);
    ASSERT_EQ(frame->height, kHeight);
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            // Blue first: white, or (0, 0, 0.5) with 0.5 × 255 rounded to even.
            const std::uint8_t* p = frame->row(y) + x * 4;
            const bool white = (x + y) % 2;
            ASSERT_EQ(p[0], white ? 255 : 128) << x << ", " << y;
            ASSERT_EQ(p[1], white ? 255 : 0) << x << ", " << y;
            ASSERT_EQ(p[2], white ? 255 : 0) << x << ", " << y;
        }
}

// An output size other than the scene's: every frame is the whole scene resampled to the output size, not
// a cut of it.
TEST_F(ExportTest, AnOutputSizeOtherThanTheScenesResamplesTheWholeFrame) {
    addObject(1, picture(kWidth, kHeight, [](std::uint32_t x, std::uint32_t) {
                  return x < kWidth / 2 ? Px{1, 0, 0, 1} : Px{0, 0, 1, 1};
              }));
    scene().outputWidth = kWidth / 2;
    scene().outputHeight = kHeight / 2;
    scene().outputAudio = 0;
    scene().length = 1;
    const std::wstring path = dir.path() + L"/half.avi";
    run(std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGB24bit", L"PCM16bit"));
    ASSERT_TRUE(service->lastResult().finished) << service->lastResult().error;
    Plugin::AviFileInput input;
    ASSERT_TRUE(input.open(path));
    const std::shared_ptr<Media::ImageBuffer> frame = input.readVideo(1);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->width, kWidth / 2);
    ASSERT_EQ(frame->height, kHeight / 2);
    // B, G, R: red in the left quarter, blue in the right quarter, on every row.
    for (std::uint32_t y = 0; y < kHeight / 2; ++y) {
        const std::uint8_t* left = frame->row(y) + 2 * 4;
        const std::uint8_t* right = frame->row(y) + (kWidth / 2 - 3) * 4;
        EXPECT_EQ(left[2], 255) << y;
        EXPECT_EQ(left[0], 0) << y;
        EXPECT_EQ(right[0], 255) << y;
        EXPECT_EQ(right[2], 0) << y;
    }
}

TEST_F(ExportTest, AviSwitchesToPiecesPastTheThreshold) {
    const std::wstring path = dir.path() + L"/big.avi";
    const std::uint64_t saved = Plugin::AviFileSaveFile::pieceThreshold;
    Plugin::AviFileSaveFile::pieceThreshold = 3 * kWidth * kHeight * 4;
    silentAudio();
    run(std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGBA32bit", L"PCM16bit"));
    Plugin::AviFileSaveFile::pieceThreshold = saved;
    ASSERT_TRUE(service->lastResult().finished) << service->lastResult().error;
    const std::vector<std::uint8_t> bytes = readAll(System::wideToUtf8(path));
    std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("AVIX"), std::string::npos);
    EXPECT_NE(text.find("indx"), std::string::npos);
    EXPECT_NE(text.find("odml"), std::string::npos);
    EXPECT_NE(text.find("ix00"), std::string::npos);
    EXPECT_NE(text.find("ix01"), std::string::npos);
    EXPECT_EQ(text.find("idx1"), text.rfind("idx1"));
    Plugin::AviFileInput input;
    ASSERT_TRUE(input.open(path));
    EXPECT_EQ(input.videoIndex.size(), 6u);

    // The tree: the placeholders became "indx" and the "odml" list; each piece's movi ends with its standard
    // indexes; only the first piece has idx1, the others are "AVIX".
    const std::vector<Chunk> top = chunksIn(bytes, 0, bytes.size());
    ASSERT_GE(top.size(), 2u);
    const std::string strl = "LIST:strl[strh strf indx]";
    const std::string first = shape(top[0].children);
    EXPECT_EQ(first.rfind("LIST:hdrl[avih " + strl + " " + strl + " LIST:odml[dmlh]] JUNK LIST:movi[00db 01wb", 0), 0u)
        << first;
    EXPECT_EQ(top[0].type, "AVI ");
    ASSERT_NE(top[0].find("idx1"), nullptr);
    std::uint32_t frames = 0, samples = 0;
    std::vector<const Chunk*> movis;
    for (std::size_t p = 0; p < top.size(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(top[p].type, p ? "AVIX" : "AVI ");
        if (p) {
            EXPECT_EQ(shape(top[p].children).rfind("JUNK LIST:movi[", 0), 0u);
        }
        const Chunk* movi = top[p].find("movi");
        ASSERT_TRUE(movi);
        EXPECT_EQ((movi->at + 12) % 2048, 0u);
        // The last frame may cross the threshold too: the piece it opens holds only its empty indexes.
        ASSERT_GE(movi->children.size(), 2u);
        EXPECT_EQ(movi->children[movi->children.size() - 2].code, "ix00");
        EXPECT_EQ(movi->children.back().code, "ix01");
        movis.push_back(movi);
        if (p == 0) {
            for (const Chunk& c : movi->children) frames += c.code == "00db";
        }
    }
    // The main header counts the first piece; the stream headers and the extended header count all frames.
    const Chunk& hdrl = top[0].children[0];
    EXPECT_EQ(u32(bytes, hdrl.children[0].data() + 16), frames);
    EXPECT_LT(frames, 6u);
    EXPECT_EQ(u32(bytes, hdrl.children[1].children[0].data() + 32), 6u);
    EXPECT_EQ(u32(bytes, hdrl.children[2].children[0].data() + 32), 6u * 1600);
    const Chunk* odml = hdrl.find("odml");
    ASSERT_TRUE(odml);
    EXPECT_EQ(odml->children.at(0).size, 248u);
    EXPECT_EQ(u32(bytes, odml->children[0].data()), 6u);

    // Each stream's super index lists its standard index in every piece, and each standard index entry
    // points at the data of that stream's chunk in the piece.
    for (const std::uint16_t stream : {0, 1}) {
        SCOPED_TRACE(stream);
        const std::string chunkId = stream ? "01wb" : "00db";
        const std::size_t super = hdrl.children[1 + stream].children[2].data();
        EXPECT_EQ(bytes[super] | bytes[super + 1] << 8, 4);
        EXPECT_EQ(bytes[super + 3], 0);
        ASSERT_EQ(u32(bytes, super + 4), top.size());
        EXPECT_EQ(code(bytes, super + 8), chunkId);
        std::uint64_t duration = 0;
        for (std::size_t p = 0; p < top.size(); ++p) {
            SCOPED_TRACE(p);
            std::uint64_t offset = 0;
            std::memcpy(&offset, bytes.data() + super + 24 + p * 16, 8);
            const Chunk& ix = movis[p]->children[movis[p]->children.size() - 2 + stream];
            EXPECT_EQ(offset, ix.at);
            const std::uint32_t entries = u32(bytes, ix.data() + 4);
            EXPECT_EQ(u32(bytes, super + 24 + p * 16 + 8), 24 + 8 * entries);
            duration += u32(bytes, super + 24 + p * 16 + 12);
            EXPECT_EQ(bytes[ix.data() + 3], 1);
            EXPECT_EQ(code(bytes, ix.data() + 8), chunkId);
            std::uint64_t base = 0;
            std::memcpy(&base, bytes.data() + ix.data() + 12, 8);
            EXPECT_EQ(base, movis[p]->at + 8 + 4);
            std::vector<const Chunk*> ofStream;
            for (const Chunk& c : movis[p]->children)
                if (c.code == chunkId) ofStream.push_back(&c);
            ASSERT_EQ(entries, ofStream.size());
            for (std::size_t e = 0; e < entries; ++e) {
                EXPECT_EQ(base + u32(bytes, ix.data() + 24 + e * 8), ofStream[e]->data()) << e;
                EXPECT_EQ(u32(bytes, ix.data() + 24 + e * 8 + 4), ofStream[e]->size) << e;
            }
            if (stream == 1) {
                for (const Chunk* c : ofStream) samples += c->size / 4;
            }
        }
        EXPECT_EQ(duration, stream ? 6u * 1600 : 6u);
    }
    EXPECT_EQ(samples, 6u * 1600);
}

TEST_F(ExportTest, SequenceNamesAndOverwriteQuestion) {
    const std::wstring path = dir.path() + L"/img.png";
    auto first = std::make_shared<Plugin::SequentialFileSaveFile>(path, scene(), service.get(), true, 90);
    ASSERT_TRUE(first->prepareFileNames());
    EXPECT_EQ(first->digits, 1);
    run(first);
    ASSERT_TRUE(service->lastResult().finished) << service->lastResult().error;
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(System::File::exists(dir.path() + L"/img" + std::to_wstring(i) + L".png"));

    int asked = 0;
    Plugin::SequentialFileSave::confirmOverwrite = [&](const std::wstring&) { return ++asked == 2; };
    auto again = std::make_shared<Plugin::SequentialFileSaveFile>(path, scene(), service.get(), true, 90);
    EXPECT_FALSE(again->prepareFileNames());
    EXPECT_TRUE(again->prepareFileNames());
    EXPECT_EQ(asked, 2);
    // Only the last file of the sequence on disk: the question still comes (answered Cancel).
    for (int i = 0; i < 5; ++i) std::filesystem::remove(dir.path() + L"/img" + std::to_wstring(i) + L".png");
    EXPECT_FALSE(again->prepareFileNames());
    EXPECT_EQ(asked, 3);

    scene().length = 9;
    auto ten =
        std::make_shared<Plugin::SequentialFileSaveFile>(dir.path() + L"/t.jpg", scene(), service.get(), true, 90);
    ASSERT_TRUE(ten->prepareFileNames());
    EXPECT_EQ(ten->fileName(9), dir.path() + L"/t09.jpg");
    std::wstring refused;
    const auto savedRefusal = Plugin::SequentialFileSave::refuseExtension;
    Plugin::SequentialFileSave::refuseExtension = [&](const std::wstring& text) { refused = text; };
    auto jpeg =
        std::make_shared<Plugin::SequentialFileSaveFile>(dir.path() + L"/t.jpeg", scene(), service.get(), true, 90);
    EXPECT_FALSE(jpeg->prepareFileNames());
    Plugin::SequentialFileSave::refuseExtension = savedRefusal;
    EXPECT_EQ(refused, L"対応していないファイル拡張子です");
}

// The names keep the chosen folder whatever it is, the top folder too, and the extension as typed; the
// number follows the stem, even when the folder's own name holds a dot.
TEST_F(ExportTest, SequenceNamesKeepTheChosenFolder) {
    const struct {
        std::wstring chosen;
        std::int32_t length;
        std::wstring first, last;
    } cases[] = {
        {L"/seq.png", 0, L"/seq0.png", L"/seq0.png"},
        {dir.path() + L"/a.b/IMG.PNG", 9, dir.path() + L"/a.b/IMG00.PNG", dir.path() + L"/a.b/IMG09.PNG"},
        {dir.path() + L"/x.y.jpg", 99, dir.path() + L"/x.y000.jpg", dir.path() + L"/x.y099.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.chosen));
        scene().length = c.length;
        Plugin::SequentialFileSaveFile run(c.chosen, scene(), service.get(), true, 90);
        ASSERT_TRUE(run.prepareFileNames());
        EXPECT_EQ(run.fileName(0), c.first);
        EXPECT_EQ(run.fileName(c.length), c.last);
    }
}

// The three image writers keep their own keys in their sections of the settings file: read at start-up
// (they decide the setting texts and the runs), written back at the end.
TEST_F(ExportTest, TheImageWritersSettingsLiveInTheirSections) {
    service.reset();
    const auto file = dirGuard.write("mobrix2.ini",
                                     "[Output.PNGファイル出力]\r\ntransparent=0\r\n"
                                     "[Output.JPEGファイル出力]\r\nquality=40\r\n"
                                     "[Output.連番ファイル出力]\r\ntransparent=0\r\nquality=55\r\n");
    System::Config::DocumentReference settings;
    System::Config::document->loadFile(file.wstring(), false, false);
    service = std::make_unique<Plugin::OutputService>(render.get());
    ASSERT_GE(service->writers().size(), 4u);
    auto* png = dynamic_cast<Plugin::PngFileSave*>(service->writers()[1].get());
    auto* jpeg = dynamic_cast<Plugin::JpgFileSave*>(service->writers()[2].get());
    auto* sequence = dynamic_cast<Plugin::SequentialFileSave*>(service->writers()[3].get());
    ASSERT_TRUE(png && jpeg && sequence);
    EXPECT_EQ(png->getSettingText(), L"PNGファイル(透過無し)");
    EXPECT_EQ(jpeg->getSettingText(), L"JPEG品質:40");
    EXPECT_EQ(sequence->getSettingText(), L"PNG透明色なし / JPEG品質:55");
    EXPECT_FALSE(Plugin::PngFileSaveFile(L"x.png", *png).transparent);
    EXPECT_EQ(Plugin::JpgFileSaveFile(L"x.jpg", *jpeg).quality, 40);

    png->transparent.set(1);
    jpeg->quality.set(75);
    sequence->transparent.set(1);
    sequence->quality.set(12);
    service.reset();
    const auto value = [](const char* section, const char* key) {
        return System::Config::document->getSection(section).findValue(key).text.str();
    };
    EXPECT_EQ(value("Output.PNGファイル出力", "transparent"), "1");
    EXPECT_EQ(value("Output.JPEGファイル出力", "quality"), "75");
    EXPECT_EQ(value("Output.連番ファイル出力", "transparent"), "1");
    EXPECT_EQ(value("Output.連番ファイル出力", "quality"), "12");
}

// An end of the process that releases nothing (a worker left running) saves the document as it stands: the
// writers' changed settings are in the file though no writer was destroyed.
TEST_F(ExportTest, AnEndThatReleasesNothingSavesTheWritersSettings) {
    service.reset();
    const auto file = dirGuard.write("mobrix2.ini", "[Output.AVIファイル出力]\r\norder=5\r\n");
    System::Config::DocumentReference settings;
    System::Config::document->loadFile(file.wstring(), false, false);
    System::Config::document->saveOnDestroy = true;
    service = std::make_unique<Plugin::OutputService>(render.get());
    ASSERT_GE(service->writers().size(), 4u);
    auto* avi = dynamic_cast<Plugin::AviFileSave*>(service->writers()[0].get());
    auto* jpeg = dynamic_cast<Plugin::JpgFileSave*>(service->writers()[2].get());
    auto* sequence = dynamic_cast<Plugin::SequentialFileSave*>(service->writers()[3].get());
    ASSERT_TRUE(avi && jpeg && sequence);
    avi->order = 3;
    avi->audioType.set(L"PCM(float)32bit");
    jpeg->quality.set(75);
    sequence->quality.set(12);
    ASSERT_TRUE(System::Config::saveDocumentNow());
    System::IniFile saved;
    saved.loadFile(file.wstring(), false, false);
    const auto value = [&saved](const char* section, const char* key) {
        return saved.getSection(section).findValue(key).text.str();
    };
    EXPECT_EQ(value("Output.AVIファイル出力", "order"), "3");
    EXPECT_EQ(value("Output.AVIファイル出力", "AudioType"), "PCM(float)32bit");
    EXPECT_EQ(value("Output.JPEGファイル出力", "quality"), "75");
    EXPECT_EQ(value("Output.連番ファイル出力", "quality"), "12");
}

// A frame the renderer never delivers (here the run's scene is gone) ends each image run with an error
// instead of a run reported complete, and no image file is written.
TEST_F(ExportTest, AnImageRunWhoseFrameNeverArrivesFailsAndWritesNothing) {
    std::vector<std::string> shown;
    service->ui.showError = [&](const std::exception& error) { shown.push_back(error.what()); };
    const std::wstring folder = dir.path() + L"/lost";
    std::filesystem::create_directory(folder);
    const std::shared_ptr<Plugin::OutputFile> runs[] = {
        std::make_shared<Plugin::PngFileSaveFile>(folder + L"/still.png", scene(), service.get(), true),
        std::make_shared<Plugin::JpgFileSaveFile>(folder + L"/still.jpg", scene(), service.get(), 90),
        std::make_shared<Plugin::SequentialFileSaveFile>(folder + L"/seq.png", scene(), service.get(), true, 90),
    };
    for (const std::shared_ptr<Plugin::OutputFile>& file : runs) {
        SCOPED_TRACE(System::wideToUtf8(file->path));
        if (auto* sequence = dynamic_cast<Plugin::SequentialFileSaveFile*>(file.get())) {
            ASSERT_TRUE(sequence->prepareFileNames());
        }
        file->sceneId += 1000;
        shown.clear();
        run(file);
        EXPECT_FALSE(service->lastResult().finished);
        EXPECT_NE(service->lastResult().error.find("rendered."), std::string::npos) << service->lastResult().error;
        EXPECT_EQ(shown.size(), 1u);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// Over a scene without background a half-transparent frame keeps its alpha in a transparent PNG, with the
// colours as they are before premultiplication; an opaque PNG holds no alpha channel and shows the frame
// over black. The sequence writer saves its PNG files the same way.
TEST_F(ExportTest, TransparentPngsKeepTheScenesAlpha) {
    scene().background = {0, 0, 0, 0};
    // Premultiplied, as every image of the renderer: straight (204, 102, 51) at alpha 128.
    inputs.back()->onInput = [](Render::RenderSection&) {
        return MediaTest::makeBuffer(uniform(kWidth, kHeight, Px{0.4f, 0.2f, 0.1f, 0.5f}));
    };
    scene().length = 1;
    const struct {
        const wchar_t* name;
        bool sequence, transparent;
        int rgba[4];
    } cases[] = {{L"/still-a.png", false, true, {204, 102, 51, 128}},
                 {L"/still-o.png", false, false, {102, 51, 25, 255}},
                 {L"/seq-a.png", true, true, {204, 102, 51, 128}},
                 {L"/seq-o.png", true, false, {102, 51, 25, 255}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.name));
        std::wstring path = dir.path() + c.name;
        if (c.sequence) {
            auto sequence =
                std::make_shared<Plugin::SequentialFileSaveFile>(path, scene(), service.get(), c.transparent, 90);
            ASSERT_TRUE(sequence->prepareFileNames());
            path = sequence->fileName(0);
            run(sequence);
        } else {
            run(std::make_shared<Plugin::PngFileSaveFile>(path, scene(), service.get(), c.transparent));
        }
        ASSERT_TRUE(service->lastResult().finished) << service->lastResult().error;
        const std::vector<std::uint8_t> bytes = readAll(System::wideToUtf8(path));
        ASSERT_GT(bytes.size(), 26u);
        EXPECT_EQ(bytes[25], c.transparent ? 6 : 2) << "PNG colour type: RGBA or RGB";
        std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
        Platform::Imaging::decode(bytes.data(), bytes.size(), Platform::Imaging::PixelLayout::Rgba, pixels.data(),
                                  std::size_t(kWidth) * 4, pixels.size());
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(pixels[std::size_t(i)], c.rgba[i], 2) << "channel " << i;
    }
}

// The JPEG quality reaches the encoder, for the still writer and the sequence alike, and each kind of file
// of a sequence takes only its own setting: its JPEG files ignore the transparency, its PNG files the quality.
TEST_F(ExportTest, EachImageFileTakesOnlyTheSettingOfItsKind) {
    scene().length = 0;
    int runs = 0;
    const auto still = [&](std::int32_t quality) {
        const std::wstring path = dir.path() + L"/still" + std::to_wstring(++runs) + L".jpg";
        run(std::make_shared<Plugin::JpgFileSaveFile>(path, scene(), service.get(), quality));
        EXPECT_TRUE(service->lastResult().finished) << service->lastResult().error;
        return readAll(System::wideToUtf8(path));
    };
    const auto sequence = [&](const wchar_t* extension, bool transparent, std::int32_t quality) {
        const std::wstring path = dir.path() + L"/seq" + std::to_wstring(++runs) + extension;
        auto file =
            std::make_shared<Plugin::SequentialFileSaveFile>(path, scene(), service.get(), transparent, quality);
        EXPECT_TRUE(file->prepareFileNames());
        run(file);
        EXPECT_TRUE(service->lastResult().finished) << service->lastResult().error;
        return readAll(System::wideToUtf8(file->fileName(0)));
    };
    const std::vector<std::uint8_t> stillLow = still(5), stillHigh = still(100);
    ASSERT_FALSE(stillLow.empty());
    ASSERT_FALSE(stillHigh.empty());
    EXPECT_LT(stillLow.size(), stillHigh.size());

    const std::vector<std::uint8_t> jpegLow = sequence(L".jpg", true, 5);
    EXPECT_EQ(jpegLow, stillLow);
    EXPECT_EQ(sequence(L".jpg", false, 5), jpegLow);
    EXPECT_EQ(sequence(L".jpg", true, 100), stillHigh);

    const std::vector<std::uint8_t> png = sequence(L".png", true, 5);
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(sequence(L".png", true, 100), png);
    EXPECT_NE(sequence(L".png", false, 5), png);
}

// A writer that fails after two frames: the run is reported as failed, never as complete.
class FailingRun : public Plugin::OutputFile {
public:
    using OutputFile::OutputFile;
    bool save() override {
        for (int i = 0; i < frameCount; ++i) {
            if (i == 2) throw std::runtime_error("disk full");
            if (!getVideoImage(startFrame + i, Media::ImageFormat::kBGRA, true)) return false;
        }
        return true;
    }
};

// A writer that fails with something that is no exception of the standard kind.
class StrangelyFailingRun : public Plugin::OutputFile {
public:
    using OutputFile::OutputFile;
    bool save() override { throw 42; }
};

TEST_F(ExportTest, FailedAndCancelledRunsAreNotComplete) {
    bool balloon = false;
    service->ui.showBalloon = [&](const std::wstring&) { balloon = true; };
    std::vector<std::string> shown;
    service->ui.showError = [&](const std::exception& error) { shown.push_back(error.what()); };
    run(std::make_shared<FailingRun>(L"x", scene(), Plugin::OutputPlugin::kVideo, service.get()));
    EXPECT_FALSE(service->lastResult().finished);
    EXPECT_EQ(service->lastResult().error, "disk full");
    EXPECT_FALSE(balloon);
    // A failure of no known kind gets the same box; each names the file.
    run(std::make_shared<StrangelyFailingRun>(L"x", scene(), Plugin::OutputPlugin::kVideo, service.get()));
    EXPECT_FALSE(service->lastResult().finished);
    EXPECT_EQ(service->lastResult().error, "unknown error.");
    EXPECT_EQ(shown, (std::vector<std::string>{"disk full\n\nx", "unknown error.\n\nx"}));
    service->ui.showError = {};

    // A failed AVI leaves the file that was there: here the file may not grow past 256 KB, so a write fails.
    const std::wstring path = dir.path() + L"/keep.avi";
    { std::ofstream(System::wideToUtf8(path)) << "old"; }
    scene().length = 120;
    {
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit small = before;
        small.rlim_cur = 256 << 10;
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        run(std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGB24bit", L"PCM16bit"));
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, handler);
    }
    EXPECT_FALSE(service->lastResult().finished);
    EXPECT_EQ(service->lastResult().error.rfind("WriteFile", 0), 0u) << service->lastResult().error;
    EXPECT_FALSE(balloon);
    EXPECT_EQ(readAll(System::wideToUtf8(path)).size(), 3u);
    // Nothing of the failed run is left beside it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dirGuard.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"keep.avi"});
}

// At the most pieces the super indexes list, the run fails with the reason, and the file holds those pieces,
// each closed: the first with idx1, 99 "AVIX" after it, every frame written readable.
TEST_F(ExportTest, TheHundredthPieceChangeFailsAndKeepsTheCompletePieces) {
    bool balloon = false;
    service->ui.showBalloon = [&](const std::wstring&) { balloon = true; };
    std::vector<std::string> shown;
    service->ui.showError = [&](const std::exception& error) { shown.push_back(error.what()); };
    const std::wstring path = dir.path() + L"/limit.avi";
    { std::ofstream(System::wideToUtf8(path)) << "old"; }
    const std::uint64_t saved = Plugin::AviFileSaveFile::pieceThreshold;
    // Every frame crosses the threshold: frame 99's piece change is the 100th.
    Plugin::AviFileSaveFile::pieceThreshold = 1;
    scene().length = 120;
    scene().outputAudio = 0;
    run(std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGB24bit", L"PCM16bit"));
    Plugin::AviFileSaveFile::pieceThreshold = saved;
    EXPECT_FALSE(service->lastResult().finished);
    EXPECT_EQ(service->lastResult().error.rfind("exceeded super index entry max.", 0), 0u)
        << service->lastResult().error;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("exceeded super index entry max.", 0), 0u);
    EXPECT_FALSE(balloon);

    const std::vector<std::uint8_t> bytes = readAll(System::wideToUtf8(path));
    const std::vector<Chunk> top = chunksIn(bytes, 0, bytes.size());
    ASSERT_EQ(top.size(), 100u);
    std::size_t end = 0;
    for (std::size_t p = 0; p < top.size(); ++p) {
        EXPECT_EQ(top[p].type, p ? "AVIX" : "AVI ") << p;
        EXPECT_EQ(top[p].at, end) << p;
        end = top[p].at + 8 + top[p].size;
    }
    EXPECT_EQ(end, bytes.size());
    EXPECT_NE(top[0].find("idx1"), nullptr);
    const std::size_t super = top[0].children.at(0).children.at(1).children.at(2).data();
    EXPECT_EQ(u32(bytes, super + 4), 100u);
    Plugin::AviFileInput input;
    ASSERT_TRUE(input.open(path));
    ASSERT_EQ(input.videoIndex.size(), 100u);
    EXPECT_NE(input.readVideo(99), nullptr);
}

// A frame the renderer drops (its scene deleted before the request ran) ends with no image, rather than
// leaving the export waiting for a read-back that never comes; a frame of a scene that exists is rendered
// and read back on the read-back thread.
TEST_F(ExportTest, AFrameTheRendererDropsEndsWithNoImage) {
    struct PullRun : Plugin::OutputFile {
        using OutputFile::OutputFile;
        bool save() override { return true; }
    };
    PullRun run(L"x", scene(), Plugin::OutputPlugin::kVideo, service.get());
    run.setVideoPreloadCount(2);
    const std::uint32_t existing = run.sceneId;
    run.sceneId = existing + 1000;
    EXPECT_FALSE(run.getVideoImage(0, Media::ImageFormat::kBGRA, true));
    run.sceneId = existing;
    const std::uint64_t before = service->frameReadBack().convertedHere();
    const std::shared_ptr<Media::ImageBuffer> image = run.getVideoImage(1, Media::ImageFormat::kBGRA, true);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, kWidth);
    EXPECT_EQ(image->height, kHeight);
    EXPECT_GT(service->frameReadBack().convertedHere(), before);
}

// An AVI whose frames the renderer never delivers (its scene is gone) still holds every frame, stand-ins
// for the missing ones, and the log says so once for the run.
TEST_F(ExportTest, AviFramesThatNeverArriveAreLoggedOnceAndStillCounted) {
    const std::wstring path = dir.path() + L"/missing.avi";
    scene().outputAudio = 0;
    auto avi = std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGB24bit", L"PCM16bit");
    avi->sceneId += 1000;
    ::Test::LogCapture log;
    run(avi);
    ASSERT_TRUE(service->lastResult().finished) << service->lastResult().error;
    std::size_t warnings = 0;
    for (const ::Test::LogEntry& e : log.ofType("WARN"))
        warnings += e.place == "Plugin::AviFileSaveFile::writeFrame" && e.message.find("frame 0 ") == 0;
    EXPECT_EQ(warnings, 1u);
    const std::vector<std::uint8_t> bytes = readAll(System::wideToUtf8(path));
    ASSERT_GT(bytes.size(), 64u);
    EXPECT_EQ(u32(bytes, 32 + 16), 6u) << "every frame of the range is in the file";
}

// A YUY2 frame that never arrives and has no frame before it to repeat stands in as black in the output's
// range: the bytes the renderer gives for an opaque black frame, not zeros (which are green in YUY2).
TEST_F(ExportTest, AYuy2StandInIsTheBlackTheRendererWrites) {
    System::IniFile tables;
    tables.loadMemory(
        "[YUV2RGB]\n0=BT.601,0,1.0,0.0,1.402,1.0,-0.344136,-0.714136,1.0,1.772,0.0\n[RGB2YUV]\n"
        "0=BT.601,0,0.299,0.587,0.114,-0.168736,-0.331264,0.5,0.5,-0.418688,-0.081312\n");
    Media::YUVformat::InitializeColorTable(tables);
    inputs.back()->onInput = [](Render::RenderSection&) {
        return MediaTest::makeBuffer(uniform(kWidth, kHeight, Px{0, 0, 0, 1}));
    };
    scene().length = 0;
    scene().outputAudio = 0;
    Media::Direct3DService& gpu = Media::Direct3DService::Get();
    const std::int32_t range = gpu.outputYUVColorRange.value();
    const auto firstFrame = [&](bool delivered) {
        const std::wstring path = dir.path() + (delivered ? L"/black.avi" : L"/standin.avi");
        auto avi = std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"YUY2", L"PCM16bit");
        if (!delivered) avi->sceneId += 1000;
        run(avi);
        EXPECT_TRUE(service->lastResult().finished) << service->lastResult().error;
        const std::vector<std::uint8_t> b = readAll(System::wideToUtf8(path));
        const std::vector<Chunk> top = chunksIn(b, 0, b.size());
        const Chunk* movi = top.empty() ? nullptr : top[0].find("movi");
        if (!movi || movi->children.empty()) return std::vector<std::uint8_t>();
        const Chunk& frame = movi->children[0];
        return std::vector<std::uint8_t>(b.begin() + std::ptrdiff_t(frame.data()),
                                         b.begin() + std::ptrdiff_t(frame.data() + frame.size));
    };
    for (const std::int32_t full : {0, 1}) {
        SCOPED_TRACE(full ? "full range" : "limited range");
        gpu.outputYUVColorRange = full;
        const std::vector<std::uint8_t> black = firstFrame(true);
        ASSERT_EQ(black.size(), std::size_t(kWidth) * 2 * kHeight);
        EXPECT_EQ(black[0], full ? 0 : 16);
        EXPECT_EQ(black[1], 128);
        EXPECT_EQ(firstFrame(false), black);
    }
    gpu.outputYUVColorRange = range;
}

// A frame without sound gets a chunk of silence. At 1073742 Hz and 1/1000 fps that chunk is 4294968000
// bytes of 16-bit stereo, past what a chunk's size holds: the run ends with the reason before writing a
// chunk of a wrapped size (704 bytes).
TEST_F(ExportTest, AnAviFrameWhoseSilenceCannotBeOneChunkEndsTheRun) {
    std::vector<std::string> shown;
    service->ui.showError = [&](const std::exception& error) { shown.push_back(error.what()); };
    scene().audioRate = 1073742;
    scene().videoRate = 1;
    scene().videoScale = 1000;
    scene().length = 0;
    const std::wstring path = dir.path() + L"/long.avi";
    run(std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGB24bit", L"PCM16bit"));
    EXPECT_FALSE(service->lastResult().finished);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "audio frame too large.\n\n" + System::wideToUtf8(path) + "\n\nframe 0, 1073742000 samples");
}

// Three selected frames of a scene as long as frame lengths go export those three: the writer's index takes
// room for the range it writes, not for the whole scene's length. At the highest frame number they export
// with their sound: the frames the writer asks for ahead stop at that frame instead of counting past it,
// and a last frame whose sound never arrives gets its share of silence like any other.
TEST_F(ExportTest, AFewSelectedFramesOfAVeryLongSceneExport) {
    const struct {
        std::int32_t length, start, end;
        std::uint8_t audio;
        bool delivered;
    } cases[] = {{1999999999, 0, 2, 0, false},
                 {INT32_MAX, INT32_MAX - 2, INT32_MAX, 1, false},
                 {INT32_MAX, INT32_MAX - 2, INT32_MAX, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << (c.delivered ? " with" : " without") << " sound delivered");
        scene().length = c.length;
        scene().selectFrameStart = c.start;
        scene().selectFrameEnd = c.end;
        scene().outputAudio = c.audio;
        scene().audioRate = 48000;
        if (c.delivered) silentAudio();
        const std::wstring path =
            dir.path() + L"/long-scene-" + std::to_wstring(c.start) + (c.delivered ? L"-sound" : L"") + L".avi";
        run(std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGB24bit", L"PCM16bit"));
        ASSERT_TRUE(service->lastResult().finished) << service->lastResult().error;
        Plugin::AviFileInput input;
        ASSERT_TRUE(input.open(path));
        EXPECT_EQ(input.videoIndex.size(), 3u);
        EXPECT_NE(input.readVideo(2), nullptr);
    }
}

// A cancelled AVI replaces the old file and is complete: closed piece, headers and index counting the
// frames written before the cancel, each of them readable.
TEST_F(ExportTest, CancelledAviKeepsTheFramesWritten) {
    const std::wstring path = dir.path() + L"/cancel.avi";
    { std::ofstream(System::wideToUtf8(path)) << "old"; }
    scene().length = 9;
    scene().outputAudio = 1;
    scene().audioRate = 48000;
    silentAudio();
    auto file = std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGB24bit", L"PCM16bit");
    // The cancel comes while frame 3 renders: the writer asks for it when it takes frame 1 (two frames
    // ahead), so frames 0 to 1, 0 to 2 or 0 to 3 are written.
    inputs.back()->onInput = [file, image = checker(kWidth, kHeight)](Render::RenderSection& section) {
        if (section.frame == 3) file->cancel = true;
        return MediaTest::makeBuffer(image);
    };
    run(file);
    EXPECT_TRUE(service->lastResult().cancelled);
    EXPECT_FALSE(service->lastResult().finished);

    const std::vector<std::uint8_t> bytes = readAll(System::wideToUtf8(path));
    ASSERT_GT(bytes.size(), 2048u);
    EXPECT_EQ(code(bytes, 0), "RIFF");
    EXPECT_EQ(u32(bytes, 4) + 8, bytes.size());
    const std::uint32_t frames = u32(bytes, 32 + 16);
    EXPECT_GE(frames, 2u);
    EXPECT_LE(frames, 4u);
    std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("idx1"), std::string::npos);
    Plugin::AviFileInput input;
    ASSERT_TRUE(input.open(path));
    EXPECT_EQ(input.videoIndex.size(), frames);
    for (std::uint32_t f = 0; f < frames; ++f) {
        std::shared_ptr<Media::ImageBuffer> frame = input.readVideo(static_cast<std::int32_t>(f));
        ASSERT_NE(frame, nullptr) << f;
        EXPECT_EQ(frame->width, kWidth);
    }
}

// An AVI large enough that its writes cross many of the file's megabytes and several of the stretches
// handed to the disk during the run, with audio chunks in between: every frame our reader gives back is
// the frame the renderer gave the writer, byte for byte and in order (each frame has a colour of its own).
// A run cancelled midway leaves the same: a complete file of the frames so far, and nothing beside it.
TEST_F(ExportTest, ALargeAviReadsBackFrameForFrame) {
    constexpr std::uint32_t kBigWidth = 640, kBigHeight = 360;
    constexpr std::int32_t kFrames = 40, kCancelAt = 20;
    scene().width = kBigWidth;
    scene().height = kBigHeight;
    scene().length = kFrames - 1;
    scene().outputAudio = 1;
    scene().audioRate = 48000;
    service->audioRenderer = [](std::uint32_t, std::int32_t frame) {
        auto audio = std::make_unique<Media::AudioBuffer>();
        audio->allocate(1600, 2);
        const std::vector<float> samples(1600, float(frame) / 64);
        std::memcpy(audio->left.data(), samples.data(), 1600 * 4);
        std::memcpy(audio->right.data(), samples.data(), 1600 * 4);
        return audio;
    };
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "finished");
        const std::wstring path = dir.path() + (cancelled ? L"/cancelled.avi" : L"/finished.avi");
        auto file = std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGB24bit", L"PCM16bit");
        inputs.back()->onInput = [file, cancelled](Render::RenderSection& section) {
            if (cancelled && section.frame == kCancelAt) file->cancel = true;
            const float v = float(section.frame) / kFrames;
            return MediaTest::makeBuffer(uniform(kWidth, kHeight, Px{v, 1 - v, 0.25f, 1}));
        };
        run(file);
        ASSERT_EQ(service->lastResult().cancelled, cancelled);
        ASSERT_EQ(service->lastResult().finished, !cancelled) << service->lastResult().error;

        const std::vector<std::uint8_t> bytes = readAll(System::wideToUtf8(path));
        ASSERT_GT(bytes.size(), std::size_t{8} << 20);
        EXPECT_EQ(u32(bytes, 4) + 8, bytes.size());
        const std::uint32_t frames = u32(bytes, 32 + 16);
        if (cancelled) {
            // The cancel comes while frame 20 renders, which the writer asks for two frames ahead.
            EXPECT_GE(frames, 18u);
            EXPECT_LE(frames, 21u);
        } else {
            EXPECT_EQ(frames, std::uint32_t(kFrames));
        }
        Plugin::AviFileInput input;
        ASSERT_TRUE(input.open(path));
        ASSERT_EQ(input.videoIndex.size(), frames);
        EXPECT_EQ(input.audioIndex.size(), frames);

        // The renderer's frames as the writer takes them: 24-bit rows, bottom row first.
        struct PullRun : Plugin::OutputFile {
            using OutputFile::OutputFile;
            bool save() override { return true; }
        } pull(L"x", scene(), Plugin::OutputPlugin::kVideo, service.get());
        for (std::uint32_t f = 0; f < frames; ++f) {
            const std::shared_ptr<Media::ImageBuffer> expected =
                pull.getVideoImage(static_cast<std::int32_t>(f), Media::ImageFormat::kBGR24Dib, true);
            const std::shared_ptr<Media::ImageBuffer> frame = input.readVideo(static_cast<std::int32_t>(f));
            ASSERT_TRUE(expected && frame) << f;
            ASSERT_EQ(frame->width, kBigWidth);
            ASSERT_EQ(frame->height, kBigHeight);
            const std::uint32_t step = Media::ImageBuffer::bytesPerPixel(frame->format);
            for (std::uint32_t y = 0; y < kBigHeight; ++y) {
                const std::uint8_t* got = frame->row(y);
                const std::uint8_t* want = expected->row(kBigHeight - 1 - y);
                for (std::uint32_t x = 0; x < kBigWidth; ++x)
                    ASSERT_TRUE(std::memcmp(got + x * step, want + x * 3, 3) == 0)
                        << "frame " << f << " at " << x << ", " << y;
            }
        }
        // Nothing of the run is left beside the file.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dirGuard.path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{std::filesystem::path(path).filename().string()});
        std::filesystem::remove(std::filesystem::path(path));
    }
}

// A full disk stops the export with the reason and the file's name in the box, as a failed write always did.
TEST_F(ExportTest, AFullDiskEndsTheAviExportWithTheReasonAndTheFile) {
    std::vector<std::string> shown;
    service->ui.showError = [&](const std::exception& error) { shown.push_back(error.what()); };
    run(std::make_shared<Plugin::AviFileSaveFile>(L"/dev/full", scene(), service.get(), L"RGB24bit", L"PCM16bit"));
    EXPECT_FALSE(service->lastResult().finished);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "WriteFile() failed.\n\n/dev/full\n\nThere is not enough space on the disk.");
}

// A file that cannot be made (its folder does not exist) stops the export before any frame, with the reason
// and the file's name in the box, and leaves nothing behind.
TEST_F(ExportTest, AnAviThatCannotBeOpenedEndsTheExportWithTheReason) {
    std::vector<std::string> shown;
    service->ui.showError = [&](const std::exception& error) { shown.push_back(error.what()); };
    const std::wstring path = dir.path() + L"/missing/out.avi";
    run(std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGB24bit", L"PCM16bit"));
    EXPECT_FALSE(service->lastResult().finished);
    EXPECT_EQ(service->lastResult().error.rfind("failed to open file.", 0), 0u) << service->lastResult().error;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
              "failed to open file.\n\n" + System::wideToUtf8(path) + "\n\nThe system cannot find the path specified.");
    EXPECT_TRUE(std::filesystem::is_empty(dirGuard.path()));
}

// A PNG sequence encoded on several threads: every frame in its own file in frame order with that frame's
// pixels; a cancel or a file that cannot be written stops the run as before, and the files on disk are
// then the first frames of the range and nothing after them.
TEST_F(ExportTest, ParallelPngSequenceWritesTheFramesInOrder) {
    enum class Stop { None, Cancel, Failure };
    const struct {
        const char* name;
        Stop stop;
    } cases[] = {
        {"complete", Stop::None}, {"cancelled at frame 4", Stop::Cancel}, {"frame 5 unwritable", Stop::Failure}};
    const Media::ImageService images;
    scene().length = 11;
    // Frame f is one colour whose red is 20 (f + 1): a frame in the wrong file shows.
    const auto red = [](std::int32_t f) { return 20 * (f + 1); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring folder = dir.path() + L"/" + System::utf8ToWide(c.name);
        std::filesystem::create_directory(std::filesystem::path(folder));
        auto file =
            std::make_shared<Plugin::SequentialFileSaveFile>(folder + L"/f.png", scene(), service.get(), false, 90);
        ASSERT_TRUE(file->prepareFileNames());
        const std::int32_t frames = file->frameCount;
        ASSERT_GE(frames, 10);
        if (c.stop == Stop::Failure) std::filesystem::create_directory(std::filesystem::path(file->fileName(5)));
        inputs.back()->onInput = [file, stop = c.stop, red](Render::RenderSection& section) {
            if (stop == Stop::Cancel && section.frame == 4) file->cancel = true;
            return MediaTest::makeBuffer(uniform(kWidth, kHeight, Px{red(section.frame) / 255.0f, 0.5f, 0.25f, 1}));
        };
        run(file);
        const Plugin::OutputService::Result& result = service->lastResult();
        EXPECT_EQ(result.cancelled, c.stop == Stop::Cancel);
        EXPECT_EQ(result.error.empty(), c.stop != Stop::Failure) << result.error;

        std::int32_t written = 0;
        while (written < frames && System::File::exists(file->fileName(written)) &&
               !std::filesystem::is_directory(std::filesystem::path(file->fileName(written))))
            ++written;
        for (std::int32_t f = written + 1; f < frames; ++f)
            EXPECT_FALSE(System::File::exists(file->fileName(f)) &&
                         !std::filesystem::is_directory(std::filesystem::path(file->fileName(f))))
                << "frame " << f << " written after a gap";
        switch (c.stop) {
            case Stop::None:
                EXPECT_TRUE(result.finished) << result.error;
                EXPECT_EQ(written, frames);
                break;
            case Stop::Cancel:  // asked while frame 4 renders, up to two frames ahead of the writer
                EXPECT_FALSE(result.finished);
                EXPECT_GE(written, 3);
                EXPECT_LE(written, 5);
                break;
            case Stop::Failure:
                EXPECT_FALSE(result.finished);
                EXPECT_EQ(written, 5);
                break;
        }
        for (std::int32_t f = 0; f < written; ++f) {
            std::shared_ptr<Media::ImageBuffer> got = images.loadFromFile(file->fileName(f));
            ASSERT_NE(got, nullptr);
            ASSERT_EQ(got->width, kWidth);
            ASSERT_EQ(got->height, kHeight);
            for (const auto& [x, y] : {std::pair{0u, 0u}, {kWidth / 2, kHeight / 2}, {kWidth - 1, kHeight - 1}}) {
                const std::uint8_t* p = got->data() + std::size_t(y) * got->pitch + x * 4;
                EXPECT_NEAR(p[0], red(f), 1) << "frame " << f;
                EXPECT_NEAR(p[1], 128, 1) << "frame " << f;
                EXPECT_EQ(p[3], 255) << "frame " << f;
            }
        }
    }
}

// An image file that cannot be made or written ends the run with a box that names that file and says why,
// for a numbered sequence the frame's own file; nothing is left behind, no temporary file either. A disk
// that fills is a limit on the size of the files written.
TEST_F(ExportTest, AnImageThatCannotBeWrittenEndsTheRunNamingItsFileAndTheReason) {
    std::vector<std::string> shown;
    service->ui.showError = [&](const std::exception& error) { shown.push_back(error.what()); };
    scene().length = 3;
    const std::string noFolder = "The system cannot find the path specified.";
    const std::string full = "The file size exceeds the limit allowed and cannot be saved.";
    const struct {
        const char* name;
        int writer;  // 0 PNG, 1 JPEG, 2 sequence
        bool diskFull;
        const std::string& reason;
    } cases[] = {{"png-missing", 0, false, noFolder},
                 {"jpeg-missing", 1, false, noFolder},
                 {"sequence-missing", 2, false, noFolder},
                 {"png-full", 0, true, full},
                 {"jpeg-full", 1, true, full},
                 {"sequence-full", 2, true, full}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring folder = dir.path() + L"/" + System::utf8ToWide(c.name);
        std::filesystem::create_directory(std::filesystem::path(folder));
        const std::wstring target = folder + (c.diskFull ? L"" : L"/gone") + (c.writer == 1 ? L"/f.jpg" : L"/f.png");
        std::shared_ptr<Plugin::OutputFile> file;
        std::wstring failing = target;
        if (c.writer == 0) file = std::make_shared<Plugin::PngFileSaveFile>(target, scene(), service.get(), true);
        if (c.writer == 1) file = std::make_shared<Plugin::JpgFileSaveFile>(target, scene(), service.get(), 90);
        if (c.writer == 2) {
            auto sequence = std::make_shared<Plugin::SequentialFileSaveFile>(target, scene(), service.get(), false, 90);
            ASSERT_TRUE(sequence->prepareFileNames());
            failing = sequence->fileName(0);
            file = sequence;
        }
        shown.clear();
        if (c.diskFull) {
            rlimit before{};
            ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
            rlimit small = before;
            small.rlim_cur = 512;
            const auto handler = std::signal(SIGXFSZ, SIG_IGN);
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            run(file);
            setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, handler);
        } else {
            run(file);
        }
        EXPECT_FALSE(service->lastResult().finished);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(("\n" + shown[0] + "\n").find("\n" + System::wideToUtf8(failing) + "\n"), std::string::npos)
            << shown[0];
        EXPECT_NE(shown[0].find(c.reason), std::string::npos) << shown[0];
        EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(folder)));
    }
}

// The encoder pool grows with the cores a software rasterizer leaves free, never below two threads nor
// above eight, and large frames shrink it so that the frames in flight stay within the memory budget.
TEST(SequenceEncodeThreads, FollowTheCoresWithinTheFramesMemory) {
    const std::size_t hd = std::size_t(1920) * 1080 * 4, uhd = std::size_t(3840) * 2160 * 4;
    const struct {
        unsigned cores;
        std::size_t frameBytes;
        std::size_t threads;
    } cases[] = {{0, hd, 2},  {2, hd, 2},   {4, hd, 2},       {15, hd, 7},      {16, hd, 8},
                 {64, hd, 8}, {64, uhd, 8}, {64, uhd * 2, 3}, {64, uhd * 4, 2}, {15, std::size_t(1) << 40, 2},
                 {15, 0, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(Plugin::SequentialFileSave::encodeThreads(c.cores, c.frameBytes), c.threads)
            << c.cores << " cores, " << c.frameBytes << " bytes a frame";
}

// The cancel question runs a loop of its own, in which the run may end (event command 12) before the
// user answers: the late OK then changes nothing.
TEST_F(ExportTest, CancelAnsweredAfterTheRunEndedDoesNothing) {
    auto file = std::make_shared<Plugin::AviFileSaveFile>(dir.path() + L"/late.avi", scene(), service.get(),
                                                          L"RGB24bit", L"PCM16bit");
    ASSERT_TRUE(service->startRun(file));
    int asked = 0;
    service->ui.confirmCancel = [&] {
        ++asked;
        service->flushWorker();
        service->outputFileEnd();
        return true;
    };
    service->requestCancel();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(service->isOutputting());
    EXPECT_TRUE(service->lastResult().finished);
    EXPECT_FALSE(file->cancelled());
    // Without a run nothing is asked.
    service->requestCancel();
    EXPECT_EQ(asked, 1);
}

// The running flag is what the backup timer, restarts and the waveform builds read from other threads:
// set for the whole run, from its start to its end on the main thread.
TEST_F(ExportTest, RunningFlagLastsFromTheStartToTheEnd) {
    std::atomic<bool> seenBySave{false};
    struct ProbeRun : Plugin::OutputFile {
        ProbeRun(const Edit::Scene& scene, Plugin::OutputService* service, std::atomic<bool>& seen)
            : OutputFile(L"x", scene, Plugin::OutputPlugin::kVideo, service), seen(seen) {}
        bool save() override {
            seen = service->isOutputting();
            return true;
        }
        std::atomic<bool>& seen;
    };
    EXPECT_FALSE(service->isOutputting());
    ASSERT_TRUE(service->startRun(std::make_shared<ProbeRun>(scene(), service.get(), seenBySave)));
    EXPECT_TRUE(service->isOutputting());
    service->flushWorker();
    EXPECT_TRUE(seenBySave);
    EXPECT_TRUE(service->isOutputting()) << "until the end of the run on the main thread";
    service->outputFileEnd();
    EXPECT_FALSE(service->isOutputting());
}

// A writer's pre-load window is queued on the audio cache at once, however far it reaches: the writer's
// call does not wait for the cache's worker to make room.
TEST_F(ExportTest, TheWholeAudioPreloadWindowIsQueuedWithoutWaiting) {
    scene().length = 60;
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    std::atomic<int> rendered{0};
    service->audioRenderer = [gate, &rendered](std::uint32_t, std::int32_t frame) {
        if (frame == 0) gate.wait();
        ++rendered;
        auto audio = std::make_unique<Media::AudioBuffer>();
        audio->allocate(1600, 2);
        std::memset(audio->left.data(), 0, 1600 * 4);
        std::memset(audio->right.data(), 0, 1600 * 4);
        return audio;
    };
    struct Run : Plugin::OutputFile {
        using OutputFile::OutputFile;
        bool save() override { return true; }
    };
    auto file = std::make_shared<Run>(L"x", scene(), Plugin::OutputPlugin::kVideo | Plugin::OutputPlugin::kAudio,
                                      service.get());
    file->setAudioPreloadCount(80);  // frame 0 and 40 frames ahead
    auto asked = std::async(std::launch::async, [&] { return file->getAudioBuffer(0, 1) != nullptr; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (service->audioCache().queuedCount() < 40 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(service->audioCache().queuedCount(), 40u) << "the writer's call waited for room in the queue";
    open.set_value();
    EXPECT_TRUE(asked.get());
    service->audioCache().flush();
    EXPECT_EQ(rendered.load(), 41);
}

// A termination cancels without asking and comes back once the run has ended.
TEST_F(ExportTest, CancelAndEndStopsTheRunWithoutAsking) {
    scene().length = 200;
    auto file = std::make_shared<Plugin::AviFileSaveFile>(dir.path() + L"/stop.avi", scene(), service.get(),
                                                          L"RGB24bit", L"PCM16bit");
    int asked = 0;
    service->ui.confirmCancel = [&] {
        ++asked;
        return true;
    };
    ASSERT_TRUE(service->startRun(file));
    service->cancelAndEnd([] { std::this_thread::yield(); });
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(service->isOutputting());
    EXPECT_TRUE(service->lastResult().cancelled);
    // The end's event command that was still queued finds no run.
    service->outputFileEnd();
    EXPECT_TRUE(service->lastResult().cancelled);
}

// Writers with an information text are listed for the plug-in information dialog; the built-ins have none.
TEST_F(ExportTest, ModuleInfoListsWritersWithAnInformationText) {
    EXPECT_TRUE(service->getModuleInfoList().empty());
    struct InfoWriter : Plugin::OutputPlugin {
        InfoWriter() : OutputPlugin(L"テスト出力", L"", Plugin::OutputPlugin::kVideo) {
            information = L"テスト出力 version 1.0";
        }
        std::shared_ptr<Plugin::OutputFile> createOutputFile() override { return nullptr; }
    };
    service->registerPlugin(std::make_shared<InfoWriter>());
    const std::vector<Plugin::ModuleListEntry> list = service->getModuleInfoList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0].name, L"テスト出力");
    EXPECT_STREQ(list[0].information, L"テスト出力 version 1.0");
    EXPECT_STREQ(list[0].kindText, L"出力プラグイン");
    EXPECT_STREQ(list[0].extra, L"");
    EXPECT_EQ(list[0].kind, 7);
}

// The range a run takes from the scene, with the flags of the writers the service installs (AVI, PNG, JPEG,
// sequence): a selection clamped to the scene, a selection with one end unset ignored, the audio range
// rounded half away from zero or empty with the output audio off, and for PNG and JPEG only the cursor
// frame, silent and without the end-of-run notice.
TEST_F(ExportTest, TheRunTakesItsRangeFromTheScene) {
    struct RangeRun : Plugin::OutputFile {
        using OutputFile::OutputFile;
        bool save() override { return true; }
    };
    const struct {
        std::size_t writer;
        std::int32_t length, selectStart, selectEnd, cursor, videoRate, audioRate;
        std::uint8_t outputAudio;
        std::int32_t start, count;
        std::int64_t audioStart, audioCount;
        bool notify;
    } cases[] = {
        {0, 0, -1, -1, 0, 30, 48000, 1, 0, 1, 0, 1600, true},
        {0, 3000, 10, 5000, 0, 30, 48000, 1, 10, 2991, 16000, 4785600, true},
        {3, 3000, 10, -1, 0, 30, 48000, 1, 0, 3001, 0, 4801600, true},
        {0, 3000, -1, 20, 0, 30, 48000, 1, 0, 3001, 0, 4801600, true},
        {0, 3000, 4000, 5000, 0, 30, 48000, 1, 3000, 1, 4800000, 1600, true},
        // 44100 / 24 is 1837.5 samples a frame.
        {0, 100, 1, 1, 0, 24, 44100, 1, 1, 1, 1838, 1838, true},
        {0, 100, 3, 5, 0, 24, 44100, 1, 3, 3, 5513, 5513, true},
        {0, 100, 10, 20, 0, 30, 48000, 0, 10, 11, 0, 0, true},
        {1, 100, 10, 20, 7, 30, 48000, 1, 7, 1, -1, 0, false},
        {2, 100, -1, -1, 42, 30, 48000, 1, 42, 1, -1, 0, false},
        // A scene ending at the highest frame number holds one frame more than a count says: the most.
        {0, INT32_MAX, -1, -1, 0, 30, 48000, 1, 0, INT32_MAX, 0, 3435973835200, true},
        {3, INT32_MAX, 0, INT32_MAX, 0, 30, 48000, 0, 0, INT32_MAX, 0, 0, true},
        {0, INT32_MAX, 1, INT32_MAX, 0, 30, 48000, 0, 1, INT32_MAX, 0, 0, true},
    };
    ASSERT_GE(service->writers().size(), 4u);
    for (const auto& c : cases) {
        scene().length = c.length;
        scene().selectFrameStart = c.selectStart;
        scene().selectFrameEnd = c.selectEnd;
        scene().cursorFrame = c.cursor;
        scene().videoRate = c.videoRate;
        scene().videoScale = 1;
        scene().audioRate = c.audioRate;
        scene().outputAudio = c.outputAudio;
        const RangeRun run(L"x", scene(), service->writers()[c.writer]->flags, service.get());
        SCOPED_TRACE(testing::Message() << "writer " << c.writer << ", length " << c.length << ", selection "
                                        << c.selectStart << ".." << c.selectEnd);
        EXPECT_EQ(run.startFrame, c.start);
        EXPECT_EQ(run.frameCount, c.count);
        EXPECT_EQ(run.lastFrame, c.length);
        if (c.audioStart >= 0) {
            EXPECT_EQ(run.audioStart, c.audioStart);
        }
        EXPECT_EQ(run.audioSampleCount, c.audioCount);
        EXPECT_EQ(run.notify, c.notify);
    }
}

// The summary of the save dialog's panel for each kind of writer: the size, then (unless only the current
// frame is saved) the rate, the rate of the sound when it is exported, and the duration of the range as
// minutes, seconds and hundredths, all truncated. A range far longer than a day still reads as whole
// minutes and hundredths of its own.
TEST(OutputFormatText, SummarisesTheScenesOutputForEachKindOfWriter) {
    const struct {
        std::uint32_t flags;
        std::int32_t outputWidth, length, selectStart, selectEnd, videoRate, videoScale;
        std::uint8_t outputAudio;
        const wchar_t* text;
    } cases[] = {
        {7, 0, 299, -1, -1, 30, 1, 1, L"1920x1080 / 30fps / 48khz / 00:10.00"},
        {13, 0, 299, -1, -1, 30, 1, 1, L"1920x1080"},
        {5, 0, 299, -1, -1, 30, 1, 1, L"1920x1080 / 30fps / 00:10.00"},
        {7, 0, 299, -1, -1, 30, 1, 0, L"1920x1080 / 30fps / 00:10.00"},
        {7, 640, 299, -1, -1, 30000, 1001, 1, L"640x1080 / 29.97003fps / 48khz / 00:10.01"},
        {2, 0, 299, -1, -1, 30, 1, 1, L" / 48khz / 00:10.00"},
        {0, 0, 299, -1, -1, 30, 1, 1, L""},
        {8, 0, 299, -1, -1, 30, 1, 1, L""},
        {5, 0, 299, 20, 5000, 30, 1, 1, L"1920x1080 / 30fps / 00:09.33(選択範囲)"},
        {5, 0, 299, 20, 10, 30, 1, 1, L"1920x1080 / 30fps / -00:00.30(選択範囲)"},
        {5, 0, 5399, -1, -1, 30, 1, 1, L"1920x1080 / 30fps / 03:00.00"},
        // Exact durations show their own hundredths, not one fewer from a floating-point product.
        {5, 0, 68, -1, -1, 30, 1, 1, L"1920x1080 / 30fps / 00:02.30"},
        {5, 0, 2099, -1, -1, 30000, 1001, 1, L"1920x1080 / 29.97003fps / 01:10.07"},
        {5, 0, INT32_MAX - 1, -1, -1, 30, 1, 1, L"1920x1080 / 30fps / 1193046:28.23"},
        {5, 0, INT32_MAX, -1, -1, 30, 1, 1, L"1920x1080 / 30fps / 1193046:28.23"},
        {5, 0, INT32_MAX - 1, -1, -1, 1, 1000, 1, L"1920x1080 / 0.001fps / 35791394116:40.00"},
        // A rate too small to show prints as the program prints numbers everywhere: never "-0".
        {5, 0, 0, -1, -1, -1, 2000000000, 1, L"1920x1080 / 0fps / -33333333:20.00"},
    };
    Edit::Scene scene(1, 0);
    scene.width = 1920;
    scene.height = 1080;
    scene.audioRate = 48000;
    for (const auto& c : cases) {
        scene.outputWidth = c.outputWidth;
        scene.length = c.length;
        scene.selectFrameStart = c.selectStart;
        scene.selectFrameEnd = c.selectEnd;
        scene.videoRate = c.videoRate;
        scene.videoScale = c.videoScale;
        scene.outputAudio = c.outputAudio;
        EXPECT_EQ(Plugin::OutputPlugin::outputFormatText(scene, c.flags), c.text)
            << "flags " << c.flags << ", length " << c.length << ", rate " << c.videoRate << "/" << c.videoScale;
    }
}

// The remaining time appears from 15 s and 15 frames on, as hours, minutes and seconds of two digits each
// (the program's time text); a plug-in that reports more done than its total gets a time past the estimate.
TEST(ExportProgress, TextShowsRemainingTimeOnlyAfterFifteenSeconds) {
    const struct {
        std::uint32_t done, total;
        std::uint64_t elapsed;
        const wchar_t* text;
    } cases[] = {
        {10, 40, 20000, L"25.00% (10/40)"},
        {20, 40, 10000, L"50.00% (20/40)"},
        {20, 40, 14999, L"50.00% (20/40)"},
        {0, 0, 20000, L"0.00% (0/0)"},
        {15, 30, 15000, L"50.00% (15/30) | RemainingTime 00:00:15 (1.00fps)"},
        {20, 40, 20000, L"50.00% (20/40) | RemainingTime 00:00:20 (1.00fps)"},
        {20, 86420, 20000, L"0.02% (20/86420) | RemainingTime 24:00:00 (1.00fps)"},
        {45, 40, 45000, L"112.50% (45/40) | RemainingTime -00:00:05 (1.00fps)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Plugin::OutputService::progressText(c.done, c.total, c.elapsed), c.text)
            << c.done << "/" << c.total << " after " << c.elapsed << " ms";
}

}  // namespace

// An odd frame width: every format's rows are padded to four bytes, each frame's chunk holds the whole
// padded bitmap, and the frames hold the scene's colour rather than stand-ins (YUY2 repeats the luma of
// its last, unpaired pixel).
TEST_F(ExportTest, AnOddFrameWidthStoresEveryPaddedFrame) {
    System::IniFile tables;
    tables.loadMemory(
        "[YUV2RGB]\n0=BT.601,0,1.0,0.0,1.402,1.0,-0.344136,-0.714136,1.0,1.772,0.0\n[RGB2YUV]\n"
        "0=BT.601,0,0.299,0.587,0.114,-0.168736,-0.331264,0.5,0.5,-0.418688,-0.081312\n");
    Media::YUVformat::InitializeColorTable(tables);
    constexpr std::uint32_t kOddWidth = 33, kOddHeight = 5;
    scene().width = kOddWidth;
    scene().height = kOddHeight;
    addObject(1, uniform(kOddWidth, kOddHeight, Px{1, 0, 0, 1}));
    scene().length = 2;
    scene().outputAudio = 0;
    const struct {
        const wchar_t* type;
        std::uint32_t rowBytes;
    } cases[] = {{L"RGB24bit", 100}, {L"RGBA32bit", 132}, {L"YUY2", 68}};
    for (const auto& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.type));
        const std::wstring path = dir.path() + L"/odd.avi";
        ::Test::LogCapture log;
        run(std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), c.type, L"PCM16bit"));
        ASSERT_TRUE(service->lastResult().finished) << service->lastResult().error;
        for (const ::Test::LogEntry& e : log.ofType("WARN")) ADD_FAILURE() << e.place << ": " << e.message;
        const std::vector<std::uint8_t> b = readAll(System::wideToUtf8(path));
        const std::vector<Chunk> top = chunksIn(b, 0, b.size());
        ASSERT_EQ(top.size(), 1u);
        const Chunk& hdrl = top[0].children.at(0);
        EXPECT_EQ(u32(b, hdrl.children.at(0).data() + 32), kOddWidth);
        const std::size_t vf = hdrl.children.at(1).children.at(1).data();
        EXPECT_EQ(u32(b, vf + 4), kOddWidth);
        EXPECT_EQ(u32(b, vf + 20), c.rowBytes * kOddHeight);
        const Chunk* movi = top[0].find("movi");
        ASSERT_TRUE(movi);
        ASSERT_EQ(movi->children.size(), 3u) << shape(top);
        for (const Chunk& frame : movi->children) {
            ASSERT_EQ(frame.size, c.rowBytes * kOddHeight);
            for (std::uint32_t y = 0; y < kOddHeight; ++y) {
                const std::uint8_t* row = b.data() + frame.data() + y * c.rowBytes;
                if (c.rowBytes == 68) {
                    // Y U Y V for every pair: red is a mid luma, blue-difference below and red-difference
                    // above the middle.
                    for (std::uint32_t x = 0; x < 68; x += 4) {
                        ASSERT_EQ(row[x], row[0]) << x << ", " << y;
                        ASSERT_EQ(row[x + 2], row[0]) << x << ", " << y;
                        ASSERT_LT(row[x + 1], 112) << x << ", " << y;
                        ASSERT_GT(row[x + 3], 200) << x << ", " << y;
                    }
                    ASSERT_GT(row[0], 60) << y;
                    ASSERT_LT(row[0], 100) << y;
                    continue;
                }
                const std::uint32_t step = c.rowBytes == 100 ? 3 : 4;
                for (std::uint32_t x = 0; x < kOddWidth; ++x) {
                    ASSERT_EQ(row[x * step + 2], 255) << x << ", " << y;
                    ASSERT_EQ(row[x * step] | row[x * step + 1], 0) << x << ", " << y;
                }
                for (std::uint32_t x = kOddWidth * step; x < c.rowBytes; ++x) ASSERT_EQ(row[x], 0) << x << ", " << y;
            }
        }
        Plugin::AviFileInput input;
        ASSERT_TRUE(input.open(path));
        ASSERT_EQ(input.videoIndex.size(), 3u);
        const std::shared_ptr<Media::ImageBuffer> image = input.readVideo(2);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, kOddWidth);
        EXPECT_EQ(image->height, kOddHeight);
    }
}

// Float audio: the stream's block is 8 bytes (two 32-bit floats), its header and format say so, and each
// frame's chunk holds the scene's samples, left and right interleaved, as they were rendered.
TEST_F(ExportTest, FloatAudioStoresTheRenderedSamplesInEightByteBlocks) {
    scene().audioRate = 48000;
    scene().outputAudio = 1;
    service->audioRenderer = [](std::uint32_t, std::int32_t frame) {
        auto audio = std::make_unique<Media::AudioBuffer>();
        audio->allocate(1600, 2);
        const std::vector<float> left(1600, 0.25f + float(frame) / 64), right(1600, -0.5f);
        std::memcpy(audio->left.data(), left.data(), 1600 * 4);
        std::memcpy(audio->right.data(), right.data(), 1600 * 4);
        return audio;
    };
    const std::wstring path = dir.path() + L"/float.avi";
    run(std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGB24bit", L"PCM(float)32bit"));
    ASSERT_TRUE(service->lastResult().finished) << service->lastResult().error;
    const std::vector<std::uint8_t> b = readAll(System::wideToUtf8(path));
    const std::vector<Chunk> top = chunksIn(b, 0, b.size());
    ASSERT_EQ(top.size(), 1u);
    const Chunk& strl = top[0].children.at(0).children.at(2);
    const std::size_t ah = strl.children.at(0).data();
    EXPECT_EQ(code(b, ah), "auds");
    EXPECT_EQ(u32(b, ah + 4), 3u);
    EXPECT_EQ(u32(b, ah + 20), 8u);
    EXPECT_EQ(u32(b, ah + 24), 8u * 48000);
    EXPECT_EQ(u32(b, ah + 32), 6u * 1600);
    EXPECT_EQ(u32(b, ah + 36), 8u * 1600);
    EXPECT_EQ(u32(b, ah + 44), 8u);
    const std::size_t af = strl.children.at(1).data();
    const std::vector<std::uint8_t> wave(b.begin() + std::ptrdiff_t(af), b.begin() + std::ptrdiff_t(af + 18));
    const std::vector<std::uint8_t> expected = {3, 0, 2, 0, 0x80, 0xBB, 0, 0, 0x00, 0xDC, 5, 0, 8, 0, 32, 0, 0, 0};
    EXPECT_EQ(wave, expected);
    const Chunk* movi = top[0].find("movi");
    ASSERT_TRUE(movi);
    std::int32_t frame = 0;
    for (const Chunk& c : movi->children) {
        if (c.code != "01wb") continue;
        SCOPED_TRACE(frame);
        ASSERT_EQ(c.size, 8u * 1600);
        for (std::uint32_t s = 0; s < 1600; ++s) {
            float lr[2];
            std::memcpy(lr, b.data() + c.data() + s * 8, 8);
            ASSERT_EQ(lr[0], 0.25f + float(frame) / 64) << s;
            ASSERT_EQ(lr[1], -0.5f) << s;
        }
        ++frame;
    }
    EXPECT_EQ(frame, 6);
}
