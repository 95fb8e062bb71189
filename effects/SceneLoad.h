#pragma once
// シーン: another scene of the project shown and heard as a clip. The playback items map the object's
// time to the scene's time (InputMovieEffect); the caches render the scene.

#include <cstdint>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "effects/InputMovieEffect.h"

namespace Effect {

class SceneLoad : public BuiltinEffect<SceneLoad>, public InputMovieEffect {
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

    // Items in declaration order.
    EffectItemTimeRangeNumber position{items, L"再生位置", 0, 0, 100000, 0.001};
    EffectItemNumber speed{items, L"再生速度", 100, -2000, 2000, 0.01, EffectItemNumber::kTypePlaybackSpeed};
    EffectItemScene scene{items, L"シーン", 0};
    EffectItemCheck loop{items, L"ループ再生", false};
};

}  // namespace Effect
