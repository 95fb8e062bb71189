#pragma once
// オーディオバッファ: the sound mixed so far into the scene's block, as an object's sound (optionally
// silencing the block after it was taken).

#include <cstdint>
#include <memory>
#include <vector>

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
    // The sound is the mix of the frame, which has no overview to draw: no waveform, and no entry of one.
    void getWaveformBuffer(std::shared_ptr<const std::vector<std::uint16_t>>& out) const override { out.reset(); }
    float getWaveformPosition(const Render::RenderSection&) const override { return -1.0f; }

    EffectItemCheck clearBuffer{items, L"オーディオバッファをクリア", true};
};

}  // namespace Effect
