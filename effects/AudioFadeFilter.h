#pragma once
// 音量フェード: fades the object's sound in at its start and out at its end.

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class AudioFadeFilter : public BuiltinEffect<AudioFadeFilter> {
public:
    AudioFadeFilter();

    // Items in declaration order (seconds; 0 switches that fade off).
    EffectItemNumber fadeIn{items, L"イン", 0.5, 0, 10, 0.01};
    EffectItemNumber fadeOut{items, L"アウト", 0.5, 0, 10, 0.01};
};

}  // namespace Effect
