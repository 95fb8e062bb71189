#pragma once
// オーディオバッファ: the sound mixed so far into the scene's block, as an object's sound (optionally
// silencing the block after it was taken).

#include "effect/EffectItemCheck.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class AudioBufferLoad : public BuiltinEffect<AudioBufferLoad> {
public:
    AudioBufferLoad();

    EffectItemCheck clearBuffer{items, L"オーディオバッファをクリア", true};
};

}  // namespace Effect
