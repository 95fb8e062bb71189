// The media time of the inputs that play a source: the object's time through speed, sections, loop,
// playback range and reverse to a time in a 10-second source, for a video file (30 fps) and a sound file
// (48 kHz) alike, on a 30 fps scene.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FixedMovement.h"
#include "edit/Scene.h"
#include "effect/Movements.h"
#include "effects/AudioLoad.h"
#include "effects/MovieLoad.h"
#include "render/RenderSection.h"
#include "support/TenSecondFile.h"

namespace {

// What a case sets on the input (either kind): the items and the object's length and section points.
struct Setup {
    double speed = 100;
    double speed2 = 0;  // second section's speed when sections is not empty
    bool loop = false;
    std::vector<double> range = {};   // 再生範囲 start and end in seconds; empty: 移動無し at 0
    std::vector<double> linear = {};  // 直線移動 from and to, in seconds
    std::int32_t length = 300;        // frames
    std::vector<std::int32_t> sections = {};
    const Effect::MovementBase* script = nullptr;  // a script movement on 再生位置
    double overrun = 0;                            // frames a nested walk lies past the object's end
};

struct Times {
    double video;
    double audio;
};

template <typename Input>
Times timesAt(const Setup& s, std::int32_t frame) {
    Edit::Scene scene(0, 0);
    auto object = scene.createEmptyObject(0, 0, s.length);
    object->sections = s.sections;
    auto input = std::make_shared<Input>();
    input->file.setPath(L"/m/ten.avi");
    const Effect::ObjectFrames frames = object->getObjectFrames();
    if (!s.sections.empty()) {
        input->speed.setMovement(Effect::Movements::linearSpeed(), frames);
        input->speed.setValue(s.speed, 0);
        input->speed.setValue(s.speed2, 1);
    } else {
        input->speed.setValue(s.speed, 0);
    }
    input->loop.value = s.loop ? 1 : 0;
    if (!s.linear.empty()) {
        input->position.setMovement(Effect::Movements::linearSpeed(), frames);
        input->position.setValue(s.linear[0], 0);
        input->position.setValue(s.linear[1], 1);
    } else if (!s.range.empty()) {
        input->position.setValue(s.range[0], 0);
        input->position.setValue(s.range[1], 1);
    } else {
        input->position.setMovement(Effect::Movements::noMove(), frames);
        input->position.setValue(0, 0);
    }
    if (s.script) input->position.assignMovement(*s.script);
    Render::RenderSection section;
    section.scene = &scene;
    section.frame = frame;
    section.time = frame;
    section.setCurrentObject(object);
    section.timeOverrun = s.overrun;
    EXPECT_TRUE(input->updateSourceInfo(&scene));
    return {input->getVideoTime(section), input->getAudioTime(section)};
}

struct Case {
    const char* name;
    Setup setup;
    std::int32_t frame;
    Times movie;  // 動画ファイル
    Times sound;  // 音声ファイル
};

TEST(InputMovieTimeTest, ObjectTimeToSourceTime) {
    Effect::InputFileLookup::install(std::make_shared<::Test::TenSecondFile>());
    const double frame = 1.0 / 30, sample = 1.0 / 48000;
    const FilterTest::FixedMovement noNumber(std::nan(""));
    const std::vector<Case> cases = {
        {"speed 100 from the start", {}, 45, {1.5, 1.5}, {1.5, 1.5}},
        {"speed 200 runs twice as fast", {.speed = 200}, 45, {3.0, 3.0}, {3.0, 3.0}},
        // Beyond the file: the picture holds the end, the sound stops (duration + 1).
        {"past the end of the file", {.length = 600}, 400, {10.0, 11.0}, {10.0, 11.0}},
        {"ループ再生 within 再生範囲 2 s to 4 s", {.loop = true, .range = {2, 4}}, 150, {3.0, 3.0}, {3.0, 3.0}},
        // An end of 0 (unset) plays to the end of the file; an end before the start plays nothing past it.
        {"再生範囲 without an end", {.range = {2, 0}}, 150, {7.0, 7.0}, {7.0, 7.0}},
        {"再生範囲 ending before its start", {.range = {4, 3}}, 15, {4.0, 11.0}, {4.0, 11.0}},
        // A nested walk past the object's last frame goes on into the file beyond the range; the sound stops.
        {"sampled past the object's end",
         {.range = {2, 4}, .length = 60, .overrun = 30},
         59,
         {2 + 89 * frame, 11.0},
         {2 + 89 * frame, 11.0}},
        {"ループ再生 over the whole file", {.loop = true, .length = 600}, 330, {1.0, 1.0}, {1.0, 1.0}},
        // Backwards from the last frame of the file; sound, which has no frames, from its last sample.
        {"speed -100 starts at the end", {.speed = -100}, 0, {10 - frame, 10 - frame}, {10 - sample, 10 - sample}},
        {"speed -100 runs backwards", {.speed = -100}, 30, {9 - frame, 9 - frame}, {9 - sample, 9 - sample}},
        {"speed -100 looping wraps to the end again",
         {.speed = -100, .loop = true, .length = 600},
         330,
         {9 - frame, 9 - frame},
         {9 - sample, 9 - sample}},
        // Each section at its own first speed point: 1 s at 100 %, then 1 s of object at 200 %.
        {"sections keep their own speed", {.speed2 = 200, .length = 90, .sections = {30}}, 60, {3.0, 3.0}, {3.0, 3.0}},
        // A script position that is no number: the picture stands at the start, the sound is silent.
        {"a script position that is no number", {.script = &noNumber}, 45, {0.0, 11.0}, {0.0, 11.0}},
        {"直線移動 1 s to 3 s ignores the speed",
         {.speed = 300, .linear = {1, 3}, .length = 60},
         30,
         {2.0, 2.0},
         {2.0, 2.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Times movie = timesAt<Effect::MovieLoad>(c.setup, c.frame);
        EXPECT_NEAR(movie.video, c.movie.video, 1e-6);
        EXPECT_NEAR(movie.audio, c.movie.audio, 1e-6);
        const Times sound = timesAt<Effect::AudioLoad>(c.setup, c.frame);
        EXPECT_NEAR(sound.video, c.sound.video, 1e-6);
        EXPECT_NEAR(sound.audio, c.sound.audio, 1e-6);
    }
    Effect::InputFileLookup::install(nullptr);
}

// What a read of sound is given at a frame: the signed rate, from the speed of the frame's section, and
// negative where the position moves backwards through it; the distance played since the object's start
// at that speed, whichever way it plays.
TEST(InputMovieTimeTest, SoundReadsTakeTheirRateAndDistanceFromTheSection) {
    Effect::InputFileLookup::install(std::make_shared<::Test::TenSecondFile>());
    Edit::Scene scene(0, 0);
    auto object = scene.createEmptyObject(0, 0, 299);
    Effect::AudioLoad sound;
    sound.file.setPath(L"/m/ten.avi");
    Render::RenderSection section;
    section.scene = &scene;
    section.frame = 30;
    section.time = 30;
    section.setCurrentObject(object);
    struct Case {
        const char* name;
        double speed;
        std::vector<double> linear;  // 直線移動 from and to; empty: free-running
        double rate, played;
    };
    const std::vector<Case> cases = {
        {"free-running at 200 %", 200, {}, 2.0, 2.0},
        {"free-running backwards", -200, {}, -2.0, 2.0},
        {"a position moving forwards", 100, {1, 3}, 1.0, 1.0},
        {"a position moving backwards", 100, {3, 1}, -1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sound.speed.setValue(c.speed, 0);
        if (c.linear.empty()) {
            sound.position.assignMovement(Effect::Movements::movieRange());
        } else {
            sound.position.setMovement(Effect::Movements::linearSpeed(), object->getObjectFrames());
            sound.position.setValue(c.linear[0], 0);
            sound.position.setValue(c.linear[1], 1);
        }
        EXPECT_NEAR(sound.getAudioRate(section), c.rate, 1e-12);
        EXPECT_NEAR(sound.getPlayedTime(section), c.played, 1e-12);
    }
    Effect::InputFileLookup::install(nullptr);
}

}  // namespace
