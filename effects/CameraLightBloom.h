#pragma once
// ライトブルーム(カメラ制御): a glow around the over-bright pixels of a camera range, added after the 3-D
// range has been resolved.

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class CameraLightBloom : public BuiltinEffect<CameraLightBloom> {
public:
    static constexpr wchar_t registryName[] = L"ライトブルーム(カメラ制御)";
    static constexpr char typeName[] = "class Effect::CameraLightBloom";

    CameraLightBloom() { declare(kFilter, kCameraLight, kCameraLight, L"カメラ制御", false); }

    // Items in declaration order.
    EffectItemNumber strength{items, L"強さ", 100, 0, 500, 0.1};  // percent
    EffectItemNumber spread{items, L"拡散", 400, 0, 2000, 1};     // pixels
};

}  // namespace Effect
