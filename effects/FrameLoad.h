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

    // Items in declaration order.
    EffectItemCheck keepAlpha{items, L"アルファチャンネルを維持", true};
    EffectItemCheck clearFrame{items, L"フレームバッファをクリア", false};
};

}  // namespace Effect
