#pragma once
// 音声ファイル: an audio file, or the sound of a video file, as an object's input. The playback items
// map the object's time to the file's time (InputMovieEffect); the audio cache decodes the samples.

#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemString.h"
#include "effect/SettingBlockHooks.h"
#include "effects/BuiltinEffect.h"
#include "effects/InputFileFilters.h"
#include "effects/InputMovieEffect.h"
#include "render/CacheService.h"

namespace Effect {

class AudioLoad : public BuiltinEffect<AudioLoad>, public Cache::CacheInstance, public InputMultiTrackMovieEffect {
public:
    static constexpr wchar_t registryName[] = L"音声ファイル";
    static constexpr char typeName[] = "class Effect::AudioLoad";

    AudioLoad() {
        declare(kInput, kAudio, kAudio, L"", false);
        track.notifyOnChange = 1;
        trackItem = &track;
        initialize(kMediaAudio, position, speed, &file, &loop);
    }

    void inputAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section) override {
        readFileAudio(cacheService, out, section);
    }
    void preInputAudio(Render::RenderSection& section) override { requestFileAudio(cacheService, section); }
    std::wstring getDisplayName() const override { return fileNameOf(file.path(), EffectBase::getDisplayName()); }
    InputMovieEffect* asInputMovieEffect() override { return this; }
    // The timeline's waveform of the chosen track, and where in it the section plays.
    void getWaveformBuffer(std::shared_ptr<const std::vector<std::uint16_t>>& out) const override {
        fileWaveform(cacheService, chosenTrack(), out);
    }
    float getWaveformPosition(const Render::RenderSection& section) const override { return waveformPosition(section); }
    // Hovering the file row shows its information.
    void setupItemControls(Component::EffectSetting& block) override { SettingBlockHooks::information(block, file); }
    bool itemCommand(ItemCommandRequest& request) override {
        return onTrackCommand(request) || routeMediaCommand(request);
    }
    bool canDropFile(const std::vector<std::wstring>& paths) const override { return acceptsDroppedFile(paths); }
    void updateItemVisibility() override { updateTrackVisibility(); }

    // Items in declaration order. The position is plain seconds: an audio file has no frames to show.
    EffectItemNumber position{items, L"再生位置", 0, 0, 100000, 0.001};
    EffectItemNumber speed{items, L"再生速度", 100, -2000, 2000, 0.01, EffectItemNumber::kTypePlaybackSpeed};
    EffectItemFile file{items, L"ファイル", {}, InputFileFilters::kAudioFile};
    EffectItemInteger track{items, L"トラック", 0, 0, 0};
    EffectItemCheck loop{items, L"ループ再生", false};
};

}  // namespace Effect
