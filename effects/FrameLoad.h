#pragma once
// フレームバッファ: the frame as drawn so far, as an object's image (optionally opaque, optionally
// clearing the frame after it was taken).

#include "effect/EffectItemCheck.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class FrameLoad : public BuiltinEffect<FrameLoad> {
public:
    static constexpr wchar_t registryName[] = L"フレームバッファ";
    static constexpr char typeName[] = "class Effect::FrameLoad";

    FrameLoad() { declare(kInput, kVideo, kVideo, L"", false); }

    // A copy of the frame (resolved when multi-sampled, made opaque without アルファチャンネルを維持), then
    // the frame cleared to transparent black with フレームバッファをクリア.
    void inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) override;

    // Items in declaration order.
    EffectItemCheck keepAlpha{items, L"アルファチャンネルを維持", true};
    EffectItemCheck clearFrame{items, L"フレームバッファをクリア", false};
};

}  // namespace Effect
