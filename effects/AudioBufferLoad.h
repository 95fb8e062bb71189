#pragma once
// オーディオバッファ: the sound mixed so far into the scene's block, as an object's sound (optionally
// silencing the block after it was taken).

#include <memory>

#include "effect/EffectItemCheck.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class AudioBufferLoad : public BuiltinEffect<AudioBufferLoad> {
public:
    static constexpr wchar_t registryName[] = L"オーディオバッファ";
    static constexpr char typeName[] = "class Effect::AudioBufferLoad";

    AudioBufferLoad() { declare(kInput, kAudio, kAudio, L"", false); }

    // A copy of what the layers above mixed into the section's block (audio object thread); with
    // オーディオバッファをクリア the block is silenced, so that the copy replaces what it took instead of
    // adding to it. None outside an audio walk.
    void inputAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section) override;

    EffectItemCheck clearBuffer{items, L"オーディオバッファをクリア", true};
};

}  // namespace Effect
