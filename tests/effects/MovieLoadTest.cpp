// 動画ファイル through the program's input service, caches and render service: AVI files written by the
// test, drawn at the source frame of the object's time, their facts (sound, size, tracks, the information
// tooltip) and the "YUVの設定" menu of a YUY2 file, whose range reaches the conversion.

#include <cmath>

#include "MediaFileFixture.h"
#include "edit/file/IniValueCheck.h"
#include "effects/MovieLoad.h"
#include "media/YUVformat.h"
#include "plugin/AviFixture.h"
#include "render/CacheService.h"
#include "window/model/PopupMenu.h"

namespace {

using namespace DrawTest;
using Effect::ItemCommandRequest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

constexpr std::uint32_t kSide = 4;
// Source frame f is one colour: red, green, blue.
const Px kFrameColour[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};

std::string colourFrame(const Px& c) {
    std::string data;
    for (std::uint32_t i = 0; i < kSide * kSide; ++i)
        data += {char(c[2] * 255), char(c[1] * 255), char(c[0] * 255), char(0xFF)};
    return data;
}

// Three frames at 30 fps; with sound, one second of 8 kHz 16-bit mono PCM.
std::string colourAvi(bool sound) {
    Fixture::AviStreams s;
    s.videoFormat = Fixture::bitmapHeader(kSide, kSide, 32, 0);
    s.rate = 30;
    for (const Px& c : kFrameColour) s.frames.push_back(colourFrame(c));
    if (sound) Fixture::addSilentSecond(s);
    return Fixture::avi(s, Fixture::AviIndex::RelativeIdx1);
}

// One frame of packed 4:2:2 with luma 235 and neutral chroma: white in limited range, 235/255 in full.
std::string yuy2Avi() {
    Fixture::AviStreams s;
    s.videoFormat = Fixture::bitmapHeader(kSide, kSide, 16, Fixture::fcc("YUY2"));
    s.rate = 30;
    std::string frame;
    for (std::uint32_t i = 0; i < kSide * kSide / 2; ++i) frame += {char(235), char(128), char(235), char(128)};
    s.frames.push_back(frame);
    return Fixture::avi(s, Fixture::AviIndex::RelativeIdx1);
}

class MovieLoadTest : public MediaFileDrawing {
protected:
    std::shared_ptr<Effect::MovieLoad> addMovie(const std::wstring& path) {
        auto movie = addInput<Effect::MovieLoad>(L"動画ファイル");
        EXPECT_TRUE(command(movie, ItemCommandRequest::FileDropped, object, nullptr, path));
        refreshLanes();
        return movie;
    }
    Image showing(const Px& colour) { return centred(uniform(kSide, kSide, colour)); }
};

TEST_F(MovieLoadTest, EachFrameShowsTheSourceFrameOfItsTime) {
    const std::wstring path = writeFile("colours.avi", colourAvi(false));
    auto movie = addMovie(path);
    // The dropped file fits the object to its three frames.
    EXPECT_EQ(object->end - object->start + 1, 3);
    EXPECT_EQ(movie->getDisplayName(), L"colours.avi");
    EXPECT_EQ(movie->getSourceSize(), kSide * 65536 + kSide);
    EXPECT_TRUE(imagesMatch(renderFrame(0), showing(kFrameColour[0]), kHalfRelative));
    EXPECT_TRUE(imagesMatch(renderFrame(2), showing(kFrameColour[2]), kHalfRelative));

    // Backwards from the last frame.
    movie->speed.setValue(-100, 0);
    EXPECT_TRUE(imagesMatch(renderFrame(0), showing(kFrameColour[2]), kHalfRelative));
    EXPECT_TRUE(imagesMatch(renderFrame(2), showing(kFrameColour[0]), kHalfRelative));
}

// ループ再生 over a file of three frames: every third object frame starts the file again, forwards and
// backwards, also where the object's time in seconds is a multiple of the file's length that floating
// point misses by a hair (frame 9 at 30 fps is 0.3 s, three rounds of 0.1 s). Without loop the last frame
// holds past the file's end.
TEST_F(MovieLoadTest, ALoopedFileStartsAgainOnEveryRound) {
    auto movie = addMovie(writeFile("colours.avi", colourAvi(false)));
    object->end = object->start + 11;
    refreshLanes();
    const auto shown = [&](std::int32_t frame) {
        const Image image = renderFrame(frame);
        for (int i = 0; i < 3; ++i)
            if (imagesMatch(image, showing(kFrameColour[i]), kHalfRelative)) return i;
        return -1;
    };
    const struct {
        const char* what;
        bool loop;
        double speed;
        std::vector<int> frames;  // the file's frame shown at object frames 0 to 11
    } cases[] = {
        {"forwards", true, 100, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2}},
        {"backwards", true, -100, {2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0}},
        {"no loop holds the last frame", false, 100, {0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        movie->loop.value = c.loop;
        movie->speed.setValue(c.speed, 0);
        std::vector<int> frames;
        for (std::int32_t f = 0; f < 12; ++f) frames.push_back(shown(f));
        EXPECT_EQ(frames, c.frames);
    }
}

TEST_F(MovieLoadTest, SoundAndFactsFollowTheFile) {
    const std::wstring silent = writeFile("silent.avi", colourAvi(false));
    const std::wstring sound = writeFile("sound.avi", colourAvi(true));
    auto movie = addMovie(silent);
    EXPECT_EQ(movie->withAudio.value, 0);
    EXPECT_EQ(movie->getTrackInfo(0), 0u);
    EXPECT_EQ(movie->getTrackInfo(1), 0u);
    // The waveform is built in the background on the first request: ask, wait for the build, ask again.
    std::shared_ptr<const std::vector<std::uint16_t>> waveform;
    const auto builtWaveform = [&] {
        movie->getWaveformBuffer(waveform);
        Cache::CacheService::instance()->waveform.store.flush();
        movie->getWaveformBuffer(waveform);
        return waveform;
    };
    EXPECT_EQ(builtWaveform(), nullptr) << "a file without sound has no waveform";

    movie->file.setPath(sound);
    EXPECT_TRUE(command(movie, ItemCommandRequest::ItemChanged, object, &movie->file));
    EXPECT_EQ(movie->withAudio.value, 1);
    EXPECT_EQ(movie->getTrackInfo(0), 1u);
    EXPECT_EQ(movie->getTrackInfo(1), 1u);
    EXPECT_NE(builtWaveform(), nullptr);
    // A single-track file has no トラック row.
    movie->updateItemVisibility();
    EXPECT_EQ(movie->track.hasControl, 0);

    EXPECT_TRUE(command(movie, ItemCommandRequest::ItemInformation, object, &movie->file));
    ASSERT_EQ(tooltips.size(), 1u);
    EXPECT_EQ(tooltips[0], sound +
                               L"\nTotalTime: 00:00:00\nVideo: 4 x 4 / 30fps / RGB32bit\nAudio: 8khz / 1ch / "
                               L"PCM16bit\nPlugin: AVI/AVI2 File Reader\n");

    // A file no reader opens is refused and takes the sound with it; the tooltip of a lost file is its path.
    const std::wstring broken = writeFile("broken.avi", "RIFF");
    movie->file.setPath(broken);
    EXPECT_FALSE(command(movie, ItemCommandRequest::ItemChanged, object, &movie->file));
    EXPECT_TRUE(movie->file.path().empty());
    EXPECT_EQ(movie->withAudio.value, 0);
    EXPECT_FALSE(command(movie, ItemCommandRequest::ItemInformation, object, &movie->file));
    movie->file.setPath(broken);
    EXPECT_TRUE(command(movie, ItemCommandRequest::ItemInformation, object, &movie->file));
    EXPECT_EQ(tooltips.back(), broken);
    EXPECT_TRUE(imagesMatch(renderFrame(0), backgroundImage(), kHalfRelative));

    EXPECT_TRUE(movie->canDropFile({L"/a/b/Clip.AVI"}));
    EXPECT_FALSE(movie->canDropFile({L"/a/b/notes.txt"}));
}

// A project saved with a movie that carries sound, opened where its file is missing: the saved 音声付き
// stays, yet the object counts as having no sound (nor size, nor tracks) until the file is back.
TEST_F(MovieLoadTest, AMissingFileCarriesNoSoundWhateverWasSaved) {
    auto movie = addMovie(writeFile("sound.avi", colourAvi(true)));
    ASSERT_EQ(movie->withAudio.value, 1);
    const std::wstring moved = (registry->dir.path() / "moved.avi").wstring();
    movie->file.setPath(moved);
    EXPECT_EQ(movie->withAudio.value, 1);
    EXPECT_EQ(movie->getTrackInfo(0), 0u);
    EXPECT_EQ(movie->getTrackInfo(1), 0u);
    EXPECT_EQ(movie->getSourceSize(), 0u);

    // The file found again (a refresh of the input facts) gives the object its sound back.
    EXPECT_EQ(writeFile("moved.avi", colourAvi(true)), moved);
    Effect::InputMovieEffect::advanceInformationGeneration();
    EXPECT_EQ(movie->getTrackInfo(0), 1u);
    EXPECT_EQ(movie->getTrackInfo(1), 1u);
}

// A file dropped onto an object with a section point is not fitted to it, yet whether the object carries
// sound is the dropped file's all the same.
TEST_F(MovieLoadTest, AFileDroppedOntoAnObjectWithSectionsSetsItsSound) {
    auto movie = addMovie(writeFile("silent.avi", colourAvi(false)));
    object->insertSection(50, nullptr);
    ASSERT_EQ(object->getSectionPointCount(), 1);
    EXPECT_TRUE(
        command(movie, ItemCommandRequest::FileDropped, object, nullptr, writeFile("sound.avi", colourAvi(true))));
    EXPECT_EQ(movie->withAudio.value, 1);
    EXPECT_EQ(movie->getTrackInfo(0), 1u);
    EXPECT_TRUE(
        command(movie, ItemCommandRequest::FileDropped, object, nullptr, writeFile("silent.avi", colourAvi(false))));
    EXPECT_EQ(movie->withAudio.value, 0);
}

// Undo puts the earlier file back into the same input: what the input knows of its source follows the file,
// not the choice that was undone.
TEST_F(MovieLoadTest, UndoOfAChosenFileGoesBackToThatFilesFacts) {
    const std::wstring three = writeFile("three.avi", colourAvi(true));
    const std::wstring one = writeFile("one.avi", yuy2Avi());
    auto movie = addMovie(three);
    ASSERT_EQ(object->end - object->start + 1, 3);
    EXPECT_TRUE(chooseFile(movie, movie->file, object, one));
    EXPECT_EQ(object->end - object->start + 1, 1);
    EXPECT_EQ(movie->getTrackInfo(0), 0u);

    undo->instance()->undo();
    ASSERT_EQ(movie->file.path(), three);
    ASSERT_EQ(object->end - object->start + 1, 3);
    EXPECT_NEAR(movie->sourceFacts().duration, 3 / 30.0, 1e-9);
    EXPECT_EQ(movie->getTrackInfo(0), 1u) << "the restored file has sound";
    EXPECT_FALSE(movie->sourceFacts().isYUY2);
    EXPECT_TRUE(imagesMatch(renderFrame(2), showing(kFrameColour[2]), kHalfRelative));
}

// The two edit settings of a dragged edge: FixedMovieTimeRange keeps the playback range as it is, and
// CorrectMediaLengthFixedStart trims an edge dragged beyond the file back from its end instead of its start.
TEST_F(MovieLoadTest, EdgeDragSettingsKeepTheRangeOrTheStart) {
    struct Case {
        const char* name;
        bool fixedRange, fixedStart;
        std::uint32_t kind;
        std::int32_t edge;   // the dragged edge's new frame
        double rangeEnd;     // position point 1 afterwards
        std::int32_t start;  // the object afterwards
        std::int32_t end;
    };
    const Case cases[] = {
        {"end dragged in", false, false, ItemCommandRequest::EndMoved, 11, 0.067, 10, 11},
        {"end dragged in, range kept", true, false, ItemCommandRequest::EndMoved, 11, 0.1, 10, 11},
        {"start dragged before the file", false, false, ItemCommandRequest::StartMoved, 8, 0.1, 10, 12},
        {"start dragged before the file, start kept", false, true, ItemCommandRequest::StartMoved, 8, 0.1, 8, 10},
    };
    const std::wstring path = writeFile("three.avi", colourAvi(false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit().options().fixedMovieTimeRange = c.fixedRange ? 1 : 0;
        edit().options().correctMediaLengthFixedStart = c.fixedStart ? 1 : 0;
        auto movie = addMovie(path);
        object->start = 10;
        object->end = 12;
        refreshLanes();
        const std::int32_t saved = c.kind == ItemCommandRequest::StartMoved ? object->start : object->end;
        (c.kind == ItemCommandRequest::StartMoved ? object->start : object->end) = c.edge;
        Edit::UpdateSection section = edit().beginUpdateSection();
        Effect::ItemCommandRequest request;
        request.kind = c.kind;
        request.section = &section;
        request.object = object;
        request.effect = movie;
        request.saved = &saved;
        const bool handled = movie->itemCommand(request);
        section.close();
        EXPECT_EQ(handled, !(c.fixedRange && c.kind != ItemCommandRequest::StartMoved));
        EXPECT_NEAR(movie->position.pointValue(1), c.rangeEnd, 1e-9);
        EXPECT_EQ(object->start, c.start);
        EXPECT_EQ(object->end, c.end);
        scene().detachObject(*object);
    }
    edit().options().fixedMovieTimeRange = 0;
    edit().options().correctMediaLengthFixedStart = 0;
}

// A file's header may declare any rate and scale a 32-bit field holds. Three frames at 1 frame in
// 2147483647 s last about 204 years: the dropped file stretches the object as far as the timeline goes.
// Rates above 2^31 are rates all the same: 2^31 frames in 2^31 s is one a second, and 2^32 − 1 a second
// makes three frames last under a nanosecond (one frame of the scene).
TEST_F(MovieLoadTest, DeclaredRatesOfAnySizeGiveTheFileItsLength) {
    struct Case {
        const char* name;
        std::uint32_t rate, scale;
        double duration;            // seconds
        double frameRate;           // source frames a second
        std::int32_t objectFrames;  // the object's length after the drop (30 fps scene)
        const wchar_t* fps;         // as the information tooltip shows it
        std::int32_t blueAt;        // an object frame that shows the file's last frame; -1 none
    };
    const Case cases[] = {
        {"slowest", 1, 0x7FFFFFFF, 3.0 * 0x7FFFFFFF, 1.0 / 0x7FFFFFFF, Edit::IniValueCheck::kMaxFrame + 1, nullptr, -1},
        {"rate and scale above 2^31", 0x80000000u, 0x80000000u, 3.0, 1.0, 90, L"1fps", 89},
        {"fastest", 0xFFFFFFFFu, 1, 3.0 / 0xFFFFFFFFu, double(0xFFFFFFFFu), 1, L"4294967295fps", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture::AviStreams s;
        s.videoFormat = Fixture::bitmapHeader(kSide, kSide, 32, 0);
        s.rate = c.rate;
        s.scale = c.scale;
        for (const Px& colour : kFrameColour) s.frames.push_back(colourFrame(colour));
        auto movie =
            addMovie(writeFile(std::string(c.name) + ".avi", Fixture::avi(s, Fixture::AviIndex::RelativeIdx1)));
        const Effect::SourceFacts facts = movie->sourceFacts();
        ASSERT_TRUE(facts.playable);
        EXPECT_NEAR(facts.duration, c.duration, c.duration * 1e-12);
        EXPECT_NEAR(facts.frameRate, c.frameRate, c.frameRate * 1e-12);
        EXPECT_EQ(object->start, 0);
        EXPECT_EQ(int64_t(object->end) - object->start + 1, c.objectFrames);
        // The range's end is as far as the position item reaches.
        EXPECT_NEAR(movie->position.pointValue(1), std::min(c.duration, 100000.0), 1e-3);
        if (c.fps) {
            tooltips.clear();
            EXPECT_TRUE(command(movie, ItemCommandRequest::ItemInformation, object, &movie->file));
            ASSERT_EQ(tooltips.size(), 1u);
            EXPECT_NE(tooltips[0].find(std::wstring(L"Video: 4 x 4 / ") + c.fps + L" / RGB32bit\n"), std::wstring::npos)
                << tooltips[0];
        }
        EXPECT_TRUE(imagesMatch(renderFrame(0), showing(kFrameColour[0]), kHalfRelative));
        if (c.blueAt >= 0) {
            EXPECT_TRUE(imagesMatch(renderFrame(c.blueAt), showing(kFrameColour[2]), kHalfRelative));
        }
        scene().detachObject(*object);
    }
}

// The texts of a menu's entries and which of them are checked.
std::vector<std::wstring> texts(const Window::MenuModel& menu) {
    std::vector<std::wstring> out;
    for (const Window::MenuEntry& e : menu.entries) out.push_back(e.text + (e.checked ? L"*" : L""));
    return out;
}

// Two colour settings of the YUV-to-RGB table (the program reads them from its settings).
void installColourTable() {
    System::IniFile ini;
    ini.loadMemory(
        "[YUV2RGB]\n"
        "0=BT.601,0,1.0,0.0,1.402,1.0,-0.344136,-0.714136,1.0,1.772,0.0\n"
        "1=BT.709,720,1.0,0.0,1.5748,1.0,-0.187324,-0.468124,1.0,1.8556,0.0\n"
        "[RGB2YUV]\n"
        "0=BT.601,0,0.299,0.587,0.114,-0.168736,-0.331264,0.5,0.5,-0.418688,-0.081312\n");
    Media::YUVformat::InitializeColorTable(ini);
}

TEST_F(MovieLoadTest, TheYuvMenuSetsTheConversionAsAnUndoableEdit) {
    installColourTable();
    auto rgb = addMovie(writeFile("rgb.avi", colourAvi(false)));
    scene().setFocusObjectValue(object);
    EXPECT_FALSE(rgb->offersYuvSettings());
    scene().detachObject(*object);

    auto movie = addMovie(writeFile("yuy2.avi", yuy2Avi()));
    EXPECT_FALSE(movie->offersYuvSettings());  // not the focus object
    EXPECT_FALSE(movie->changeYuv(true, 1));
    scene().setFocusObjectValue(object);
    ASSERT_TRUE(movie->offersYuvSettings());

    Window::PopupMenu menu;
    movie->buildYuvMenu(menu);
    const Window::MenuModel& top = menu.model();
    ASSERT_EQ(top.entries.size(), 2u);
    EXPECT_EQ(top.entries[0].text, L"YUV色空間");
    EXPECT_EQ(top.entries[1].text, L"YUVレンジ");
    EXPECT_EQ(texts(*top.entries[0].subMenu), (std::vector<std::wstring>{L"自動*", L"BT.601", L"BT.709"}));
    EXPECT_EQ(texts(*top.entries[1].subMenu), (std::vector<std::wstring>{L"Limited*", L"Full"}));

    const auto lumaAtCentre = [&] { return pixelOf(renderFrame(0), kWidth / 2, kHeight / 2)[0]; };
    EXPECT_NEAR(lumaAtCentre(), 1.0f, 0.02f);
    EXPECT_TRUE(menu.runCommand(top.entries[1].subMenu->entries[1].id));
    EXPECT_EQ(movie->yuv.extra, 1);
    EXPECT_NEAR(lumaAtCentre(), 235.0f / 255.0f, 0.02f);
    undo->instance()->undo();
    EXPECT_EQ(movie->yuv.extra, 0);
    EXPECT_NEAR(lumaAtCentre(), 1.0f, 0.02f);
}

// A YC48 file as a reader reports it: its range is its own.
class Yc48Lookup : public Effect::InputFileLookup {
public:
    bool findInputFile(const std::wstring&, std::uint32_t, Effect::InputFileFacts& out) const override {
        out = {};
        out.video = true;
        out.pixelFormat = Effect::InputMovieEffect::kFormatYC48;
        out.frameCount = 1;
        out.rate = 30;
        return true;
    }
};

TEST_F(MovieLoadTest, AYc48FileGreysTheEmptyRangeMenu) {
    auto movie = addInput<Effect::MovieLoad>(L"動画ファイル");
    Effect::InputFileLookup::install(std::make_shared<Yc48Lookup>());
    movie->file.setPath(L"/any/clip.avi");
    scene().setFocusObjectValue(object);
    ASSERT_TRUE(movie->offersYuvSettings());
    Window::PopupMenu menu;
    movie->buildYuvMenu(menu);
    const Window::MenuEntry& ranges = menu.model().entries.at(1);
    EXPECT_FALSE(ranges.enabled);
    EXPECT_TRUE(ranges.subMenu->entries.empty());
    EXPECT_TRUE(menu.model().entries.at(0).enabled);
}

}  // namespace

namespace {

// A YUY2 file of odd width (3 × 4, each row two pairs, the second half used) draws in limited-range white.
TEST_F(MovieLoadTest, AYuy2FileOfOddWidthIsDrawn) {
    installColourTable();
    Fixture::AviStreams s;
    s.videoFormat = Fixture::bitmapHeader(3, 4, 16, Fixture::fcc("YUY2"));
    s.rate = 30;
    std::string frame;
    for (std::uint32_t i = 0; i < 4 * 2; ++i) frame += {char(235), char(128), char(235), char(128)};
    s.frames.push_back(frame);
    addMovie(writeFile("odd.avi", Fixture::avi(s, Fixture::AviIndex::RelativeIdx1)));
    const ::Test::LogCapture log;
    const Image drawn = renderFrame(0);
    for (const ::Test::LogEntry& e : log.entries()) EXPECT_EQ(e.message.find("CreateTexture2D"), std::string::npos);
    const Px centre = pixelOf(drawn, kWidth / 2, kHeight / 2);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(centre[c], 1.0f, 0.02f) << c;
}

}  // namespace

namespace {

// A chosen colour space converts the file's colours with its own coefficients; 自動 picks by height.
TEST_F(MovieLoadTest, TheChosenColourSpaceConvertsTheColours) {
    installColourTable();
    // Luma 126, Cr 240 (V = 112 / 224 = 0.5 in limited range): red by 1.402 V in BT.601, 1.5748 V in BT.709.
    Fixture::AviStreams s;
    s.videoFormat = Fixture::bitmapHeader(kSide, kSide, 16, Fixture::fcc("YUY2"));
    s.rate = 30;
    std::string frame;
    for (std::uint32_t i = 0; i < kSide * kSide / 2; ++i) frame += {char(126), char(128), char(126), char(240)};
    s.frames.push_back(frame);
    auto movie = addMovie(writeFile("red.avi", Fixture::avi(s, Fixture::AviIndex::RelativeIdx1)));
    scene().setFocusObjectValue(object);
    const float y = (126.0f - 16.0f) / 219.0f;
    const auto greenAtCentre = [&] { return pixelOf(renderFrame(0), kWidth / 2, kHeight / 2)[1]; };
    EXPECT_NEAR(greenAtCentre(), y - 0.714136f * 0.5f, 0.02f) << "自動: BT.601 for a small picture";

    Window::PopupMenu menu;
    movie->buildYuvMenu(menu);
    const Window::MenuModel& spaces = *menu.model().entries.at(0).subMenu;
    ASSERT_EQ(spaces.entries.size(), 3u);
    EXPECT_TRUE(menu.runCommand(spaces.entries[2].id));
    EXPECT_EQ(movie->yuv.format, 2);
    EXPECT_NEAR(greenAtCentre(), y - 0.468124f * 0.5f, 0.02f) << "BT.709";
}

}  // namespace

namespace {

// A frame whose data the reader cannot decode shows nothing, and only that frame: the frames around it
// still draw, also when the object comes back to them after the failed one.
TEST_F(MovieLoadTest, AFrameThatCannotBeDecodedIsEmptyForThatFrameOnly) {
    Fixture::AviStreams s;
    s.videoFormat = Fixture::bitmapHeader(kSide, kSide, 32, 0);
    s.rate = 30;
    for (const Px& c : kFrameColour) s.frames.push_back(colourFrame(c));
    s.frames[1] = "xy";  // far shorter than a frame of the declared size
    addMovie(writeFile("damaged.avi", Fixture::avi(s, Fixture::AviIndex::RelativeIdx1)));
    ASSERT_EQ(object->end - object->start + 1, 3);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(imagesMatch(renderFrame(0), showing(kFrameColour[0]), kHalfRelative));
        EXPECT_TRUE(imagesMatch(renderFrame(1), backgroundImage(), kHalfRelative));
        EXPECT_TRUE(imagesMatch(renderFrame(2), showing(kFrameColour[2]), kHalfRelative));
    }
}

}  // namespace
