#pragma once
// 動画ファイル: a video file with its sound as an object's input. The playback items map the object's
// time to the file's time (InputMovieEffect); the media caches decode the frames and samples.

#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemYUV.h"
#include "effects/BuiltinEffect.h"
#include "effects/InputFileFilters.h"
#include "effects/InputMovieEffect.h"

namespace Effect {

class MovieLoad : public BuiltinEffect<MovieLoad>, public InputMultiTrackMovieEffect {
public:
    static constexpr wchar_t registryName[] = L"動画ファイル";
    static constexpr char typeName[] = "class Effect::MovieLoad";

    MovieLoad() {
        declare(kInput, kVideoAudio, kVideoAudio, L"", false);
        track.notifyOnChange = 1;
        trackItem = &track;
        initialize(kMediaVideo, position, speed, &file, &loop);
    }

    InputMovieEffect* asInputMovieEffect() override { return this; }
    // トラック, then the track of a separated sound (kind 6), then the media commands.
    bool itemCommand(ItemCommandRequest& request) override {
        if (onTrackCommand(request)) return true;
        if (request.kind == ItemCommandRequest::AudioTrack) {
            updateSourceInfo(nullptr);
            track.value = static_cast<std::int32_t>(request.track);
            return true;
        }
        return routeMediaCommand(request);
    }
    void updateItemVisibility() override { updateTrackVisibility(); }

    // Items in declaration order.
    EffectItemTimeRangeNumber position{items, L"再生位置", 0, 0, 100000, 0.001};
    EffectItemNumber speed{items, L"再生速度", 100, -2000, 2000, 0.01, EffectItemNumber::kTypePlaybackSpeed};
    EffectItemFile file{items, L"ファイル", {}, InputFileFilters::kVideoFile};
    EffectItemInteger track{items, L"トラック", 0, 0, 0};
    EffectItemCheck loop{items, L"ループ再生", false};
    // Whether the object carries sound; set by the effect, never a row.
    EffectItemInteger withAudio{items, L"音声付き", 0, 0, 1, false, EffectItemInteger::kTypeNoControl};
    // Colour space and range of a YUV file, edited through the file row's "YUVの設定" button.
    EffectItemYUV yuv{items, L"YUV"};
};

}  // namespace Effect
