#pragma once
#include <array>
#include <memory>

#include "media/PixelShader.h"
// ライトブルーム(カメラ制御): a glow around the over-bright pixels of a camera range, added after the 3-D
// range has been resolved.

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class CameraLightBloom : public BuiltinEffect<CameraLightBloom> {
public:
    static constexpr wchar_t registryName[] = L"ライトブルーム(カメラ制御)";
    static constexpr char typeName[] = "class Effect::CameraLightBloom";

    // The box-sum passes (effects/CameraLightBloom.hlsl); their constants sit in the built-in set's shared
    // 16 bytes.
    struct CommonResource {
        Media::PixelShader boxHorizontal;
        Media::PixelShader boxVertical;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    CameraLightBloom() { declare(kFilter, kCameraLight, kCameraLight, L"カメラ制御", false); }

    // Adds the glow of the frame's light brighter than white, blurred four times wider each step (camera
    // control, second call).
    void controlVideo(Render::RenderSection& section) override;
    // The blur radii of a spread r: r / 16 twice, r / 8, r / 4 and r / 2 (0 skips a blur); a glow is added
    // after the second and each later one.
    static std::array<std::int32_t, 5> radii(std::int32_t spread);

    // Items in declaration order.
    EffectItemNumber strength{items, L"強さ", 100, 0, 500, 0.1};  // percent
    EffectItemNumber spread{items, L"拡散", 400, 0, 2000, 1};     // pixels
};

}  // namespace Effect
