#pragma once
// ローテーション (基本効果): Turns the image by quarter turns (1 clockwise, −1 counter-clockwise, 2 half a turn).
// Inside a filter object the frame keeps its size: a quarter turn of a frame that is not square is centred on it.

#include <cstdint>

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Effect {

class BasicRotate : public BuiltinEffect<BasicRotate> {
public:
    static constexpr wchar_t registryName[] = L"ローテーション";
    static constexpr char typeName[] = "class Effect::BasicRotate";

    // The pass's constants: output pixel p reads the input at offset + step × p, or × p.yx when transposed.
    struct Constants {
        std::int32_t offset[2] = {0, 0};
        std::int32_t step[2] = {1, 1};
    };
    static_assert(sizeof(Constants) == 16);

    struct CommonResource {
        Media::PixelShader straight;    // half a turn
        Media::PixelShader transposed;  // a quarter turn either way
        Media::ConstantBuffer<Constants> constants;
    };
    // Null in a process without a GPU service; a pass that cannot be made throws.
    static std::shared_ptr<CommonResource> makeCommonResource();

    BasicRotate() { declare(kFilter, kVideo, kVideo, L"基本効果", true); }

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    EffectItemNumber quarterTurns{items, L"90度回転", 0, -4, 4, 1};
};

}  // namespace Effect
