#pragma once
// Small effects for the renderer's tests: they record what the renderer asks of them, so the tests can
// check order, arguments and the section state the renderer hands over.

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "media/Direct3DFixture.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "render/RenderSection.h"

namespace RenderTest {

// The Direct3D service of the test program with its state lists and the built-in shader set, made on
// first use and kept to the end.
inline Media::Direct3DService& gpu() {
    static Shader::BuiltinShaderList* shaders = [] {
        MediaTest::direct3D();
        return new Shader::BuiltinShaderList();
    }();
    (void)shaders;
    return *MediaTest::direct3D().service;
}

// What the effects were asked, in order; written by the render threads, read by the test after a flush.
struct Calls {
    void add(std::string entry) {
        std::lock_guard<std::mutex> lock(mutex);
        log.push_back(std::move(entry));
    }
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(log, {});
    }
    std::mutex mutex;
    std::vector<std::string> log;
};

class RecordingEffect : public Effect::EffectBase {
public:
    RecordingEffect(Calls* calls, std::string label, std::uint8_t effectKind, std::uint8_t effectMedia = kVideo,
                    const wchar_t* registryName = L"test")
        : calls_(calls), label_(std::move(label)) {
        kind = effectKind;
        media = effectMedia;
        name = registryName;
    }

    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }

    void inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) override {
        note("input", section);
        if (onInput) onInput(section);
        if (throwText) throw std::runtime_error(throwText);
        if (makeImage) out = std::make_unique<Media::ResourceBuffer>(4u, 2u);
    }
    void preInputVideo(Render::RenderSection& section) override {
        note("pre", section);
        if (onPreInput) onPreInput(section);
    }
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override {
        note("filter", section);
        if (passImage) out = std::move(in);
    }
    void outputVideo(Render::RenderSection& section, Media::RenderBuffer& /*frame*/,
                     std::unique_ptr<Media::ResourceBuffer>&& /*in*/) override {
        note("output", section);
    }
    void createAnchor(Render::RenderSection& section, std::uint32_t width, std::uint32_t height) override {
        note("anchor" + std::to_string(width) + "x" + std::to_string(height), section);
    }
    void getOutputView(Effect::OutputView& out, Render::RenderSection& section) override {
        note("view", section);
        out.values[Effect::OutputView::kPositionX] += viewX;
        out.values[Effect::OutputView::kPositionZ] += viewZ;
        if (viewAlpha >= 0) out.values[Effect::OutputView::kAlpha] = viewAlpha;
    }
    void controlVideo(Render::RenderSection& section) override { note("control", section); }

    bool makeImage = true;
    bool passImage = true;
    float viewX = 0;
    float viewZ = 0;
    float viewAlpha = -1;  // below 0: unchanged
    const char* throwText = nullptr;
    // The layer count of a control effect (an item, as the real controls have it); none by default.
    std::unique_ptr<Effect::EffectItemInteger> range;
    Effect::EffectItemInteger* getLayerRange() override {
        if (range) return range.get();
        return Effect::EffectBase::getLayerRange();
    }
    void setLayerCount(std::int32_t count) {
        range = std::make_unique<Effect::EffectItemInteger>(items, L"レイヤー数", count, 0, 100);
        range->value = count;
    }
    std::function<void(Render::RenderSection&)> onCall;
    std::function<void(Render::RenderSection&)> onPreInput;  // walk thread
    std::function<void(Render::RenderSection&)> onInput;     // object thread

private:
    void note(const std::string& what, Render::RenderSection& section) {
        calls_->add(label_ + ":" + what);
        if (onCall) onCall(section);
    }
    Calls* calls_;
    std::string label_;
};

inline std::shared_ptr<RecordingEffect> addEffect(Edit::Object& object, Calls& calls, const std::string& label,
                                                  std::uint8_t kind, std::uint8_t media = Effect::EffectBase::kVideo,
                                                  const wchar_t* name = L"test") {
    auto effect = std::make_shared<RecordingEffect>(&calls, label, kind, media, name);
    object.effects.push_back(effect);
    return effect;
}

// An object of a first effect and an output, as the walk draws them.
inline std::shared_ptr<Edit::Object> addDrawnObject(Edit::Scene& scene, Calls& calls, const std::string& label,
                                                    std::int32_t layer, std::int32_t start, std::int32_t end) {
    auto object = scene.createEmptyObject(layer, start, end);
    addEffect(*object, calls, label, Effect::EffectBase::kInput);
    addEffect(*object, calls, label + ".out", Effect::EffectBase::kOutput);
    return object;
}

inline std::shared_ptr<Edit::Object> addFilterObject(Edit::Scene& scene, Calls& calls, const std::string& label,
                                                     std::int32_t layer, std::int32_t start, std::int32_t end) {
    auto object = scene.createEmptyObject(layer, start, end);
    addEffect(*object, calls, label, Effect::EffectBase::kFilter);
    return object;
}

}  // namespace RenderTest
