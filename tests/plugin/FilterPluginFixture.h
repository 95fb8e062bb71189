/*
 * Runs filter plug-ins inside the installed program and hands tests what came out. A test installs
 * its fixture libraries, calls start(), builds an object with addObject(), picks the plug-in's
 * behaviour with mode(), then renders. renderFrame() and renderSound() queue work for the render
 * workers and flush before returning, so the result and the record behind seen() can then be read.
 * TestSource supplies a known picture and tone, which lets a test work out the expected pixels and
 * samples.
 */
#pragma once
// The filter plug-in tests' fixture: the installed program (InstalledProgramFixture.h) with the filter
// fixtures, objects of a test source with the effects under test, and frames and sound rendered by the
// installed renderer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <thread>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/EffectDefine.h"
#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemData.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemText.h"
#include "effect/EffectService.h"
#include "media/AudioBuffer.h"
#include "media/CpuAccessBuffer.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/GpuTestUtil.h"
#include "plugin/FilterPluginEffect.h"
#include "plugin/FilterPluginService.h"
#include "plugin/InstalledProgramFixture.h"
#include "plugin/PluginText.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderSection.h"
#include "render/RenderService.h"
#include "render/RenderVideoWorker.h"
#include "support/LogCapture.h"
#include "system/Singleton.h"

namespace FilterPluginTesting {

// What the fixture records (its FIXTURE_SEEN).
struct Seen {
    // seen() reads the library's own record through this type, so field order and types must match
    // the struct compiled into the fixture.
    int videoCalls;
    int audioCalls;
    int buttonCalls;
    // Modes 6 and 10 leave 4.0 here when the fixture can draw with OpenGL; tests skip on another
    // value.
    double track;
    int check;
    unsigned color;
    int select;
    char16_t text[64];
    char16_t string[64];
    unsigned char data[4];
    OBJECT_INFO videoObject;
    SCENE_INFO videoScene;
    OBJECT_INFO audioObject;
    int buttonTrackSeen;
    int overlap;
    // Width, then height; -1 in the first element means the host gave no texture.
    int framebufferTexture[2];
    int imageTexture[2];
    // Texture names after making the image and after uploading into it; equal when the size did
    // not change.
    unsigned madeTexture[2];
    const void* videoTable[3];
    const void* audioTable[3];
    unsigned char readBack[8];
};

// The 4 x 2 picture centred in this frame starts at x = (64 - 4) / 2 = 30, y = (36 - 2) / 2 = 17.
constexpr std::uint32_t kWidth = 64, kHeight = 36;

// A 4 x 2 picture whose every pixel differs, so a flip, a swap or a shift shows.
inline GpuTest::Image asymmetric() {
    GpuTest::Image image(4, 2);
    const float values[8][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1},    {1, 1, 0},
                                {0, 1, 1}, {1, 0, 1}, {1, 0.5f, 0}, {0.25f, 0, 1}};
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) {
            // Rows lie one after the other: pixel (3, 1) is entry 1 * 4 + 3 = 7, the {0.25, 0, 1}
            // one.
            const float* v = values[y * 4 + x];
            image.set(x, y, v[0], v[1], v[2], 1);
        }
    return image;
}

// The object's picture (video) and a tone (audio); the tone follows the object's own sample numbers.
class TestSource : public Effect::EffectBase {
public:
    TestSource() {
        kind = kInput;
        media = kVideoAudio;
        subMedia = kVideoAudio;
        name = L"test source";
    }
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
    void inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection&) override {
        const GpuTest::Image image = asymmetric();
        out = std::make_unique<Media::ResourceBuffer>(0, 0);
        out->width = image.width;
        out->height = image.height;
        std::vector<std::uint16_t> halves = image.toHalves();
        // The second argument is the row size in bytes: four 2-byte halves make 8 bytes a pixel,
        // so 32 for this picture.
        out->createTexture2D(halves.data(), image.width * 8);
    }
    void inputAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section) override {
        const Render::AudioSampleRange range = Render::RenderSection::getAudioSampleRange(section);
        out = std::make_unique<Media::AudioBuffer>();
        out->allocate(range.sampleCount, 2);
        for (std::uint32_t i = 0; i < range.sampleCount; ++i) {
            // Counting from the object's start keeps the tone continuous over blocks: at 1600
            // samples a frame, frame 3 begins with tone(4800).
            out->getChannel(0)[i] = tone(range.objectOffset + i);
            // The opposite sign tells the second channel from the first.
            out->getChannel(1)[i] = -tone(range.objectOffset + i);
        }
    }
    // About 96 samples a period, near 500 Hz at 48000 samples a second, with a peak of 0.25.
    static float tone(std::int64_t sample) { return 0.25f * std::sin(static_cast<float>(sample) * 0.0654f); }
};

// The frame as half-float RGBA, read on the object thread.
inline GpuTest::Image readBack(Media::RenderBuffer& frame) {
    std::unique_ptr<Media::ResourceBuffer> copy = frame.copyToResource(true);
    // A resource copy needs the same size and format on both sides, so both are taken from the
    // copy.
    Media::CpuAccessBuffer staging(copy->width, copy->height, copy->format);
    Media::Direct3DService::Get().context->copyResource(staging.texture, copy->texture);
    Media::CpuAccessBuffer::Read read(staging);
    // Rows are stepped by the mapped pitch, which may exceed width * 8 bytes.
    return GpuTest::Image::fromHalves(copy->width, copy->height, read.data(), read.rowPitch());
}

inline float channel(const GpuTest::Image& image, std::uint32_t x, std::uint32_t y, int c) { return image.at(x, y)[c]; }

class FilterPluginTest : public PluginTesting::InstalledProgramTest {
protected:
    // Install files and write settings before this call, as the services load them here. A failed
    // ASSERT leaves only start(), not the calling test.
    void start() {
        startServices();
        filters = Plugin::FilterPluginService::instance();
        registry = Effect::EffectService::instance();
        ASSERT_NE(filters, nullptr);
        ASSERT_NE(registry, nullptr);
    }
    // The fixture's control functions, from the copy the service loaded.
    template <typename F>
    F control(const std::string& file, const char* name) {
        return InstalledProgramTest::control<F>(name, file);
    }
    Seen& seen(const std::string& file = "fixture_filter.mbf2") {
        // This is the live record, not a snapshot: copy it to compare with a later call, and flush
        // the workers before reading it.
        return *control<Seen* (*)()>(file, "fixture_seen")();
    }
    void mode(int video, int audio, const std::string& file = "fixture_filter.mbf2") {
        control<void (*)(int, int)>(file, "fixture_set_mode")(video, audio);
    }
    Edit::EditService& edit() { return *System::Singleton<Edit::EditService>::instance(); }
    Edit::Scene& scene() { return *edit().getCurrentScene(); }
    Render::RenderService& render() { return *System::Singleton<Render::RenderService>::instance(); }

    // An object of frames 0 to 9: the test source (or the first effect), the output, then the filters.
    std::shared_ptr<Edit::Object> addObject(std::vector<std::shared_ptr<Effect::EffectBase>> effects,
                                            bool source = true, const wchar_t* output = L"標準描画",
                                            std::int32_t layer = 0) {
        scene().width = kWidth;
        scene().height = kHeight;
        scene().videoRate = 30;
        scene().videoScale = 1;
        // At 30 frames a second this gives 1600 samples a frame, 16000 for the ten-frame object.
        scene().audioRate = 48000;
        auto object = scene().createEmptyObject(layer, 0, 9);
        if (source) {
            object->effects.push_back(std::make_shared<TestSource>());
        } else {
            // Without the test source the list must hold at least one effect, since front() of an
            // empty vector is undefined.
            object->effects.push_back(effects.front());
            effects.erase(effects.begin());
        }
        object->effects.push_back(registry->createEffect(output));
        for (auto& effect : effects) object->effects.push_back(std::move(effect));
        // The section lives until the function returns, so the flag below is set before it closes.
        Edit::UpdateSection section = edit().beginUpdateSection();
        section.refreshLanes = 1;
        return object;
    }
    GpuTest::Image renderFrame(std::int32_t frame) {
        GpuTest::Image image;
        render().video().requestRenderingFrame(
            Render::kTaskOther, scene().id, frame,
            [&](std::int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) { image = readBack(buffer); });
        // The callback writes to the local image by reference, so it must have finished before
        // this function returns.
        render().video().flush();
        return image;
    }
    std::vector<float> renderSound(std::int32_t frame, std::uint32_t channel) {
        std::vector<float> out;
        render().audio().requestRenderingAudio(Render::kTaskOther, scene().id, frame,
                                               [&](std::int32_t, Media::AudioBuffer& block) {
                                                   const float* samples = block.getChannel(channel);
                                                   // Copied out because the block is only lent to the
                                                   // callback.
                                                   out.assign(samples, samples + block.samples);
                                               });
        render().audio().flush();
        return out;
    }

    // Both stay null until start() has run.
    Plugin::FilterPluginService* filters = nullptr;
    Effect::EffectService* registry = nullptr;
};

using PluginTesting::logged;

}  // namespace FilterPluginTesting
