// The media inputs keep their object and items consistent with the source when the file is dropped or
// chosen, the speed changes, or the object is split or has an edge dragged: each frame goes on showing the
// part of the source it showed before. A 10-second file (30 fps video, 48 kHz sound) on a 30 fps scene.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "edit/EditSection.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/Movements.h"
#include "effects/AudioLoad.h"
#include "effects/MovieLoad.h"
#include "effects/WaveImageInput.h"
#include "render/RenderSection.h"
#include "support/TenSecondFile.h"

namespace {

struct Section : Edit::EditSection {
    explicit Section(std::shared_ptr<Edit::Scene> s) : EditSection(std::move(s), nullptr) {}
};

class InputMovieEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        Effect::InputFileLookup::install(std::make_shared<::Test::TenSecondFile>());
        Effect::InputMovieEffect::setErrorPoster([this](const std::wstring& text) { posted.push_back(text); });
    }
    void TearDown() override {
        Effect::InputMovieEffect::setErrorPoster(nullptr);
        Effect::InputFileLookup::install(nullptr);
    }

    // An object of one input on layer 0.
    template <typename Input>
    std::shared_ptr<Input> place(std::int32_t start, std::int32_t end, std::shared_ptr<Edit::Object>* made) {
        auto object = scene->createEmptyObject(0, start, end);
        auto input = std::make_shared<Input>();
        object->effects.push_back(input);
        scene->updateLayerLanes();
        *made = object;
        return input;
    }

    template <typename Input>
    Effect::ItemCommandRequest request(std::uint32_t kind, const std::shared_ptr<Edit::Object>& object,
                                       const std::shared_ptr<Input>& input) {
        Effect::ItemCommandRequest r;
        r.kind = kind;
        r.section = &section;
        r.object = object;
        r.effect = input;
        return r;
    }

    // The video time the input shows at a frame of its object.
    double videoTimeAt(const Effect::InputMovieEffect& input, const std::shared_ptr<Edit::Object>& object,
                       std::int32_t frame) {
        Render::RenderSection s;
        s.scene = scene.get();
        s.frame = frame;
        s.time = frame;
        s.setCurrentObject(object);
        EXPECT_TRUE(input.updateSourceInfo(scene.get()));
        return input.getVideoTime(s);
    }

    std::shared_ptr<Edit::Scene> scene = std::make_shared<Edit::Scene>(0, 0);
    Section section{scene};
    std::vector<std::wstring> posted;
};

TEST_F(InputMovieEditTest, DroppedFileFitsTheObjectToTheSourceAtItsSpeed) {
    struct Case {
        double speed;
        std::int32_t frames;  // the object's length afterwards
    };
    // 0 % and 5 % would stretch the object without bound: its length is left alone.
    for (const Case c : {Case{100, 300}, Case{200, 150}, Case{50, 600}, Case{-100, 300}, Case{5, 41}, Case{0, 41}}) {
        SCOPED_TRACE(c.speed);
        std::shared_ptr<Edit::Object> object;
        auto movie = place<Effect::MovieLoad>(1000, 1040, &object);
        movie->speed.setValue(c.speed, 0);
        auto r = request(Effect::ItemCommandRequest::FileDropped, object, movie);
        r.path = L"/m/ten.avi";
        EXPECT_TRUE(movie->itemCommand(r));
        EXPECT_EQ(movie->file.path(), L"/m/ten.avi");
        EXPECT_EQ(object->end - object->start + 1, c.frames);
        EXPECT_EQ(object->start, 1000);
        // The range is the whole file.
        EXPECT_DOUBLE_EQ(movie->position.pointValue(0), 0);
        EXPECT_DOUBLE_EQ(movie->position.pointValue(1), 10);
        scene->detachObject(*object);
        scene->updateLayerLanes();
    }
}

// The waveform display plays its file like the sound input: a dropped file fits the object to its sound.
TEST_F(InputMovieEditTest, WaveformDisplayFitsToTheDroppedSound) {
    std::shared_ptr<Edit::Object> object;
    auto wave = place<Effect::WaveImageInput>(0, 10, &object);
    auto r = request(Effect::ItemCommandRequest::FileDropped, object, wave);
    r.path = L"/m/ten.avi";
    EXPECT_TRUE(wave->itemCommand(r));
    EXPECT_EQ(object->end, 299);
}

TEST_F(InputMovieEditTest, SpeedChangeRefitsAndAnUnreadableFileIsRefused) {
    std::shared_ptr<Edit::Object> object;
    auto sound = place<Effect::AudioLoad>(0, 10, &object);
    auto r = request(Effect::ItemCommandRequest::ItemChanged, object, sound);
    r.item = &sound->file;
    sound->file.setPath(L"/m/ten.avi");
    EXPECT_TRUE(sound->itemCommand(r));
    EXPECT_EQ(object->end, 299);

    sound->speed.setValue(400, 0);
    r.item = &sound->speed;
    EXPECT_TRUE(sound->itemCommand(r));
    EXPECT_EQ(object->end, 74);  // 10 s at 400 %: 75 frames

    sound->file.setPath(L"/m/other.wav");
    r.item = &sound->file;
    EXPECT_FALSE(sound->itemCommand(r));
    EXPECT_EQ(sound->file.path(), L"");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], L"このファイルには対応していません\n\n/m/other.wav\nファイルが見つかりません");
    EXPECT_EQ(object->end, 74) << "a refused file leaves the object alone";
}

// A split keeps what each frame showed: the right half starts where the split frame was, the left half
// ends there; both play on as before.
TEST_F(InputMovieEditTest, SplitHalvesKeepTheSourceTheyShowed) {
    struct Case {
        const char* name;
        double speed;
    };
    for (const Case c : {Case{"forwards", 100}, Case{"twice as fast", 200}, Case{"backwards", -100}}) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<Edit::Object> whole;
        auto original = place<Effect::MovieLoad>(0, 99, &whole);
        original->file.setPath(L"/m/ten.avi");
        original->speed.setValue(c.speed, 0);
        original->position.setValue(1, 0);  // 再生範囲 from 1 s
        original->position.setValue(10, 1);
        std::vector<double> before;
        for (std::int32_t f : {0, 49, 50, 99}) before.push_back(videoTimeAt(*original, whole, f));

        scene->detachObject(*whole);
        scene->updateLayerLanes();
        std::shared_ptr<Edit::Object> left, right;
        auto leftInput = place<Effect::MovieLoad>(0, 49, &left);
        auto rightInput = place<Effect::MovieLoad>(50, 99, &right);
        for (auto* piece : {leftInput.get(), rightInput.get()}) piece->setItemData(*original);
        for (auto [object, input] : {std::pair{left, leftInput}, std::pair{right, rightInput}}) {
            auto r = request(Effect::ItemCommandRequest::ObjectSplit, object, input);
            r.sourceObject = whole;
            EXPECT_TRUE(input->itemCommand(r));
        }
        if (c.speed > 0) {
            EXPECT_NEAR(rightInput->position.pointValue(0), 1 + 50 / 30.0 * c.speed / 100, 1e-3);
        }
        EXPECT_NEAR(videoTimeAt(*leftInput, left, 0), before[0], 1e-3);
        EXPECT_NEAR(videoTimeAt(*leftInput, left, 49), before[1], 1e-3);
        EXPECT_NEAR(videoTimeAt(*rightInput, right, 50), before[2], 1e-3);
        EXPECT_NEAR(videoTimeAt(*rightInput, right, 99), before[3], 1e-3);
        scene->detachObject(*left);
        scene->detachObject(*right);
        scene->updateLayerLanes();
    }
}

// An object of the whole file at 100..399 has an edge dragged: a start dragged in skips that much of the
// source; an edge dragged beyond the file is trimmed back to what the file holds.
TEST_F(InputMovieEditTest, DraggedEdgesKeepTheSourceAndStopAtItsEnds) {
    struct Case {
        const char* name;
        std::uint32_t kind;
        std::int32_t edge;                  // the dragged edge's new frame
        double firstPoint;                  // position point 0 afterwards
        std::int32_t finalStart, finalEnd;  // after the trim to the source
    };
    const std::vector<Case> cases = {
        {"end dragged 60 frames past the file", Effect::ItemCommandRequest::EndMoved, 459, 0, 100, 399},
        {"end dragged in", Effect::ItemCommandRequest::EndMoved, 249, 0, 100, 249},
        {"start dragged in by 30 frames", Effect::ItemCommandRequest::StartMoved, 130, 1.0, 130, 399},
        {"start dragged 30 frames before the file", Effect::ItemCommandRequest::StartMoved, 70, 0, 100, 399},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<Edit::Object> object;
        auto movie = place<Effect::MovieLoad>(100, 399, &object);
        movie->file.setPath(L"/m/ten.avi");
        movie->position.setValue(0, 0);
        movie->position.setValue(10, 1);
        const bool start = c.kind == Effect::ItemCommandRequest::StartMoved;
        const std::int32_t saved = start ? object->start : object->end;
        (start ? object->start : object->end) = c.edge;
        auto r = request(c.kind, object, movie);
        r.saved = &saved;
        EXPECT_TRUE(movie->itemCommand(r));
        EXPECT_NEAR(movie->position.pointValue(0), c.firstPoint, 1e-9);
        EXPECT_EQ(object->start, c.finalStart);
        EXPECT_EQ(object->end, c.finalEnd);
        scene->detachObject(*object);
        scene->updateLayerLanes();
    }
}

// Played backwards over its whole range, an object keeps showing at each remaining frame what it showed
// there before an edge was dragged in: the range's end moves with the start, its start with the end.
TEST_F(InputMovieEditTest, BackwardsPlaybackKeepsItsFramesWhenAnEdgeIsDraggedIn) {
    for (const std::uint32_t kind : {Effect::ItemCommandRequest::StartMoved, Effect::ItemCommandRequest::EndMoved}) {
        const bool start = kind == Effect::ItemCommandRequest::StartMoved;
        SCOPED_TRACE(start ? "start" : "end");
        std::shared_ptr<Edit::Object> object;
        auto movie = place<Effect::MovieLoad>(100, 399, &object);
        movie->file.setPath(L"/m/ten.avi");
        movie->speed.setValue(-100, 0);
        movie->position.setValue(0, 0);
        movie->position.setValue(10, 1);
        const std::vector<std::int32_t> kept = {150, 200, 250};
        std::vector<double> before;
        for (const std::int32_t f : kept) before.push_back(videoTimeAt(*movie, object, f));
        const std::int32_t saved = start ? object->start : object->end;
        (start ? object->start : object->end) = start ? 150 : 250;
        auto r = request(kind, object, movie);
        r.saved = &saved;
        EXPECT_TRUE(movie->itemCommand(r));
        // Frame 150 showed 10 s − 51 frames; frame 250 showed 151 frames before the end.
        if (start) {
            EXPECT_NEAR(movie->position.pointValue(1), 10 - 50 / 30.0, 1e-3);
        } else {
            EXPECT_NEAR(movie->position.pointValue(0), 10 - 151 / 30.0, 1e-3);
        }
        for (std::size_t i = 0; i < kept.size(); ++i)
            EXPECT_NEAR(videoTimeAt(*movie, object, kept[i]), before[i], 1e-3) << kept[i];
        scene->detachObject(*object);
        scene->updateLayerLanes();
    }
}

// A speed change fits the object only when nothing else decides its length: a loop, a moving speed, a
// position that says itself where the object is, or more than one section leave the length alone.
TEST_F(InputMovieEditTest, ASpeedChangeLeavesTheLengthAloneWhenTheObjectIsNotOneFreeRunningSection) {
    for (const char* name : {"looped", "speed moves", "position moves", "two sections"}) {
        SCOPED_TRACE(name);
        const std::string variant = name;
        std::shared_ptr<Edit::Object> object;
        auto movie = place<Effect::MovieLoad>(0, 40, &object);
        movie->file.setPath(L"/m/ten.avi");
        const auto frames = object->getObjectFrames();
        if (variant == "looped") movie->loop.value = 1;
        if (variant == "speed moves") movie->speed.setMovement(Effect::Movements::linearSpeed(), frames);
        if (variant == "position moves") movie->position.setMovement(Effect::Movements::linearSpeed(), frames);
        if (variant == "two sections") object->sections = {10};
        movie->speed.setValue(200, 0);
        auto r = request(Effect::ItemCommandRequest::ItemChanged, object, movie);
        r.item = &movie->speed;
        EXPECT_FALSE(movie->itemCommand(r));
        EXPECT_EQ(object->end, 40);
        scene->detachObject(*object);
        scene->updateLayerLanes();
    }
}

// An edge drag keeps the source times only while the speed keeps its sign up to the last section; a turn
// of the last point alone still lets the range follow the start.
TEST_F(InputMovieEditTest, AnEdgeDragLeavesTheRangeAloneWhenTheSpeedTurnsBeforeTheLastSection) {
    for (const bool turns : {true, false}) {
        SCOPED_TRACE(turns ? "the middle point turns back" : "only the last point turns back");
        std::shared_ptr<Edit::Object> object;
        auto movie = place<Effect::MovieLoad>(100, 399, &object);
        movie->file.setPath(L"/m/ten.avi");
        object->sections = {100};
        movie->speed.setMovement(Effect::Movements::linearSpeed(), object->getObjectFrames());
        ASSERT_EQ(movie->speed.values().size(), 3u);
        movie->speed.setValue(100, 0);
        movie->speed.setValue(turns ? -100 : 100, 1);
        movie->speed.setValue(-100, 2);
        movie->position.setValue(0, 0);
        movie->position.setValue(10, 1);
        // The start dragged in by 30 frames; the section point keeps its frame.
        const std::int32_t saved = 100;
        object->start = 130;
        object->sections = {70};
        auto r = request(Effect::ItemCommandRequest::StartMoved, object, movie);
        r.saved = &saved;
        EXPECT_EQ(movie->itemCommand(r), !turns);
        EXPECT_NEAR(movie->position.pointValue(0), turns ? 0.0 : 1.0, 1e-9);
        scene->detachObject(*object);
        scene->updateLayerLanes();
    }
}

}  // namespace
