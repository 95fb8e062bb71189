// The source facts of a media input refreshed on the main thread while two render threads read its times:
// every read works on one set of facts, copied under the input's lock (ThreadSanitizer runs this file).

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "edit/Scene.h"
#include "effect/Movements.h"
#include "effects/MovieLoad.h"
#include "render/RenderSection.h"

namespace {

// One file whose length the test switches between 10 and 20 seconds (30 fps, 48 kHz sound).
class SwitchingFiles : public Effect::InputFileLookup {
public:
    bool findInputFile(const std::wstring& path, std::uint32_t, Effect::InputFileFacts& out) const override {
        if (path != L"/m/movie.avi") return false;
        const bool longer = this->longer.load();
        out.video = out.audio = true;
        out.frameCount = longer ? 600 : 300;
        out.rate = 30;
        out.scale = 1;
        out.sampleCount = longer ? 960000 : 480000;
        out.sampleRate = 48000;
        return true;
    }

    std::atomic<bool> longer{false};
};

TEST(InputMovieConcurrencyTest, RenderThreadsReadOneSetOfFactsWhileTheMainThreadRefreshesThem) {
    const auto files = std::make_shared<SwitchingFiles>();
    Effect::InputFileLookup::install(files);
    Edit::Scene scene(0, 0);
    const auto object = scene.createEmptyObject(0, 0, 1200);
    const auto movie = std::make_shared<Effect::MovieLoad>();
    movie->file.setPath(L"/m/movie.avi");
    movie->position.setMovement(Effect::Movements::noMove(), object->getObjectFrames());
    movie->position.setValue(0, 0);
    movie->speed.setValue(100, 0);
    ASSERT_TRUE(movie->updateSourceInfo(&scene));

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> mixed{0};
    const auto reader = [&] {
        // 30 s into the object: beyond either length, so the picture holds the source's end and the sound
        // is past it (duration + 1); the display numbers follow the unchanged 30 fps.
        Render::RenderSection section;
        section.scene = &scene;
        section.frame = 900;
        section.time = 900;
        section.setCurrentObject(object);
        while (!stop.load()) {
            const double video = movie->getVideoTime(section);
            const double audio = movie->getAudioTime(section);
            const double shown = movie->toDisplayValue(15.0);
            // Each call takes its own copy, so two calls may see different refreshes; each sees one whole.
            const bool videoWhole = video == 10.0 || video == 20.0;
            const bool audioWhole = audio == 11.0 || audio == 21.0;
            if (!videoWhole || !audioWhole || shown != 451.0) ++mixed;
            ++reads;
        }
    };
    std::thread first(reader), second(reader);
    for (int i = 0; i < 400 || reads.load() < 200; ++i) {
        files->longer = i % 2 == 0;
        Effect::InputMovieEffect::advanceInformationGeneration();
        const Effect::SourceFacts facts = movie->sourceFacts(&scene);
        EXPECT_TRUE(facts.playable);
        EXPECT_TRUE(facts.duration == 10.0 || facts.duration == 20.0) << facts.duration;
        EXPECT_DOUBLE_EQ(facts.frameRate, 30.0);
        std::this_thread::yield();
    }
    stop = true;
    first.join();
    second.join();
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_GE(reads.load(), 200);
    Effect::InputFileLookup::install(nullptr);
}

}  // namespace
