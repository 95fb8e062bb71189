#pragma once
// Small audio effects for the audio walk's tests: an input whose samples tell where they came from and
// recorders of what the walk handed over. Objects end in the program's own 音声再生 output.

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "effects/AudioOutput.h"
#include "media/AudioBuffer.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderSection.h"

namespace AudioTest {

// What the input saw of its section, per call.
struct Seen {
    std::int32_t layer = 0;
    std::int32_t frame = 0;
    Render::AudioSampleRange range;
    std::shared_ptr<Media::Volume> volume;
    std::shared_ptr<Edit::Object> group;
};

struct Recorder {
    void add(Seen s) {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(std::move(s));
    }
    std::vector<Seen> take() {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(seen, {});
    }
    std::mutex mutex;
    std::vector<Seen> seen;
};

// Sample i of a frame is the object's own sample number (object offset + i) on the left and its negative
// on the right, so a mix shows exactly which samples of the object landed where.
class RampInput : public Effect::EffectBase {
public:
    explicit RampInput(Recorder* recorder = nullptr) : recorder_(recorder) {
        kind = kInput;
        media = kAudio;
        name = L"test ramp";
    }
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
    void preInputAudio(Render::RenderSection& section) override {
        if (onPreInput) onPreInput(section);
    }
    void inputAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section) override {
        if (recorder_)
            recorder_->add(Seen{section.layer(), section.frame, section.sampleRange, section.layerVolume,
                                section.groupAudioObject});
        out = std::make_unique<Media::AudioBuffer>();
        out->allocate(section.sampleRange.sampleCount, 2);
        for (std::uint32_t i = 0; i < out->samples; ++i) {
            const auto v = static_cast<float>(section.sampleRange.objectOffset + i);
            out->getChannel(0)[i] = v;
            out->getChannel(1)[i] = -v;
        }
    }
    std::function<void(Render::RenderSection&)> onPreInput;  // walk thread

private:
    Recorder* recorder_;
};

// A control effect of a given registry name with a layer count.
class TestControl : public Effect::EffectBase {
public:
    TestControl(const wchar_t* registryName, std::int32_t layers) {
        kind = kControl;
        media = kAudio;
        name = registryName;
        range = std::make_unique<Effect::EffectItemInteger>(items, L"レイヤー数", layers, 0, 100);
        range->value = layers;
    }
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
    Effect::EffectItemInteger* getLayerRange() override { return range.get(); }
    void preInputAudio(Render::RenderSection& section) override {
        if (onPreInput) onPreInput(section);
    }
    std::unique_ptr<Effect::EffectItemInteger> range;
    std::function<void(Render::RenderSection&)> onPreInput;
};

// An audio object on the layer: the ramp, then filters, then 音声再生.
inline std::shared_ptr<Edit::Object> addAudioObject(Edit::Scene& scene, std::int32_t layer, std::int32_t start,
                                                    std::int32_t end, Recorder* recorder = nullptr,
                                                    std::vector<std::shared_ptr<Effect::EffectBase>> filters = {}) {
    auto object = scene.createEmptyObject(layer, start, end);
    object->effects.push_back(std::make_shared<RampInput>(recorder));
    for (auto& f : filters) object->effects.push_back(std::move(f));
    object->effects.push_back(std::make_shared<Effect::AudioOutput>());
    return object;
}

}  // namespace AudioTest
