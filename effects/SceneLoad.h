#pragma once
// シーン: another scene of the project shown and heard as a clip. The playback items map the object's
// time to the scene's time (InputMovieEffect); the caches render the scene.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/SettingBlockHooks.h"
#include "effects/BuiltinEffect.h"
#include "effects/InputMovieEffect.h"
#include "render/CacheService.h"

namespace Effect {

class SceneLoad : public BuiltinEffect<SceneLoad>, public Cache::CacheInstance, public InputMovieEffect {
public:
    static constexpr wchar_t registryName[] = L"シーン";
    static constexpr char typeName[] = "class Effect::SceneLoad";

    SceneLoad() {
        declare(kInput, kVideoAudio, kVideoAudio, L"", false);
        scene.maximum = 1000000;
        scene.notifyOnChange = 1;
        initialize(kMediaVideo, position, speed, nullptr, &loop);
    }

    InputMovieEffect* asInputMovieEffect() override { return this; }
    // The id of the scene shown (0: none).
    std::int32_t getReferenceScene() const override { return scene.value; }

    // The facts come from the scene of シーン, not from a file: its length and frame rate; it always has
    // a picture and sound.
    bool updateSourceInfo(const Edit::Scene* section) const override;
    // The scene's frame at the playback time, from the image cache; preInputVideo (walk thread) has the
    // cache render it there, so that the frame is ready when the object task runs.
    void inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) override;
    void preInputVideo(Render::RenderSection& section) override;
    // The scene's sound at the playback time, from the audio cache, which mixes the scene's one-second
    // blocks through the audio worker; preInputAudio (audio walk thread) has them mixed there, ahead of
    // the object task that reads them. None outside the playback range.
    void inputAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section) override;
    void preInputAudio(Render::RenderSection& section) override;
    std::uint32_t getTrackInfo(std::int32_t kind) const override { return kind == 0 ? 1 : 0; }
    std::wstring getDisplayName() const override;
    // height × 65536 + width of the scene; 0 without one.
    std::uint32_t getSourceSize() const override;
    bool isReferenceScene(const Edit::Scene& other) const override;
    bool getReferenceSceneTime(const Edit::Scene& other, std::int32_t frame, double& out) const override;
    // A scene's sound has no overview in the waveform cache (its blocks are mixed on the audio walk, not
    // read from a file): no waveform. The position is that of the media inputs, for a caller that has one.
    void getWaveformBuffer(std::shared_ptr<const std::vector<std::uint16_t>>& out) const override { out.reset(); }
    float getWaveformPosition(const Render::RenderSection& section) const override { return waveformPosition(section); }
    // Hovering the シーン row shows its information.
    void setupItemControls(Component::EffectSetting& block) override { SettingBlockHooks::information(block, scene); }
    // 再生速度 fits the object to the range at the new speed; another scene in シーン fits the object to
    // that scene; splits and edge drags keep what each frame showed; the information shows the scene's.
    bool itemCommand(ItemCommandRequest& request) override;
    // The scene's information tooltip text; false when シーン names no scene.
    bool informationText(std::wstring& out) const;

    // Items in declaration order.
    EffectItemTimeRangeNumber position{items, L"再生位置", 0, 0, 100000, 0.001};
    EffectItemNumber speed{items, L"再生速度", 100, -2000, 2000, 0.01, EffectItemNumber::kTypePlaybackSpeed};
    EffectItemScene scene{items, L"シーン", 0};
    EffectItemCheck loop{items, L"ループ再生", false};
};

}  // namespace Effect
