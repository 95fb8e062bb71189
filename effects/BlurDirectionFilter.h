#pragma once
// 方向ブラー: the image averaged along a line in both directions (angle 0 vertical, 90 horizontal).

#include <cstdint>
#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Media {
class ResourceBuffer;
}

namespace Effect {

class BlurDirectionFilter : public BuiltinEffect<BlurDirectionFilter> {
public:
    static constexpr wchar_t registryName[] = L"方向ブラー";
    static constexpr char typeName[] = "class Effect::BlurDirectionFilter";

    // The directional pass's constants (slot b0), 32 bytes.
    struct Constants {
        float offset[2] = {};  // output pixel to input pixel
        float step[2] = {};    // one sample along the line, pixels
        float stepRatio = 1;   // the backward steps relative to the forward ones
        std::int32_t sampleNum = 0;
        float padding[2] = {};
    };
    static_assert(sizeof(Constants) == 32);

    struct CommonResource {
        Media::PixelShader directional;
        Media::ConstantBuffer<Constants> constants;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    BlurDirectionFilter() { declare(kFilter, kVideo, kVideo, L"ぼかし", true); }

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // Reads only its input: inside a filter object it may be given the frame itself.
    bool readsFrameWhileFiltering() const override { return false; }

    // Items in declaration order.
    EffectItemNumber range{items, L"範囲", 20, 0, 1000, 1};         // pixels
    EffectItemNumber angle{items, L"角度", 50, -3600, 3600, 0.01};  // degrees
    EffectItemCheck keepSize{items, L"サイズ固定", false};
};

}  // namespace Effect
