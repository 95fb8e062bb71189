#pragma once
// オーディオバッファ: the sound mixed so far into the scene's block, as an object's sound (optionally
// silencing the block after it was taken).

#include "effect/EffectItemCheck.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class AudioBufferLoad : public BuiltinEffect<AudioBufferLoad> {
public:
    static constexpr wchar_t registryName[] = L"オーディオバッファ";
    static constexpr char typeName[] = "class Effect::AudioBufferLoad";

    AudioBufferLoad() { declare(kInput, kAudio, kAudio, L"", false); }

    EffectItemCheck clearBuffer{items, L"オーディオバッファをクリア", true};
};

}  // namespace Effect
