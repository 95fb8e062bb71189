#pragma once
// 音声ファイル: an audio file, or the sound of a video file, as an object's input. The playback items
// map the object's time to the file's time (InputMovieEffect); the audio cache decodes the samples.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemString.h"
#include "effects/BuiltinEffect.h"
#include "effects/InputFileFilters.h"
#include "effects/InputMovieEffect.h"

namespace Effect {

class AudioLoad : public BuiltinEffect<AudioLoad>, public InputMultiTrackMovieEffect {
public:
    static constexpr wchar_t registryName[] = L"音声ファイル";
    static constexpr char typeName[] = "class Effect::AudioLoad";

    AudioLoad() {
        declare(kInput, kAudio, kAudio, L"", false);
        track.notifyOnChange = 1;
        trackItem = &track;
        initialize(kMediaAudio, position, speed, &file, &loop);
    }

    InputMovieEffect* asInputMovieEffect() override { return this; }
    bool itemCommand(ItemCommandRequest& request) override {
        return onTrackCommand(request) || routeMediaCommand(request);
    }
    void updateItemVisibility() override { updateTrackVisibility(); }

    // Items in declaration order. The position is plain seconds: an audio file has no frames to show.
    EffectItemNumber position{items, L"再生位置", 0, 0, 100000, 0.001};
    EffectItemNumber speed{items, L"再生速度", 100, -2000, 2000, 0.01, EffectItemNumber::kTypePlaybackSpeed};
    EffectItemFile file{items, L"ファイル", {}, InputFileFilters::kAudioFile};
    EffectItemInteger track{items, L"トラック", 0, 0, 0};
    EffectItemCheck loop{items, L"ループ再生", false};
};

}  // namespace Effect
