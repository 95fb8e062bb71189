#pragma once
// ラスター: rows (or columns) shifted sideways along a sine or a random wave that moves with time.

#include <array>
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

class RasterFilter : public BuiltinEffect<RasterFilter> {
public:
    static constexpr wchar_t registryName[] = L"ラスター";
    static constexpr char typeName[] = "class Effect::RasterFilter";

    // The wave passes' constants (slot b0), 32 bytes.
    struct Constants {
        std::int32_t type = 0;    // not read by the shaders
        std::int32_t offset = 0;  // the amplitude less the growth: all of it inside a filter object
        float length = 0;         // the amplitude, pixels
        float cycle = 0;          // the wave's phase in pixels along the rows
        float PI2divideRange = 0;
        float divideRange = 0;
        float padding[2] = {};
    };
    static_assert(sizeof(Constants) == 32);
    struct CommonResource {
        // The lines' windows: horizontal sine, vertical sine, horizontal random, vertical random; then
        // the horizontal and the vertical mean over them.
        std::array<Media::PixelShader, 6> shaders;
        Media::ConstantBuffer<Constants> constants;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    RasterFilter() { declare(kFilter, kVideo, kVideo, L"変形", true); }

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Items in declaration order.
    EffectItemNumber amplitude{items, L"横幅", 100, 0, 2000, 1};   // pixels
    EffectItemNumber wavelength{items, L"高さ", 100, 0, 2000, 1};  // pixels
    EffectItemNumber cycle{items, L"周期", 1, -40, 40, 0.01};      // cycles per second
    EffectItemCheck vertical{items, L"縦ラスター", false};
    EffectItemCheck random{items, L"ランダム振幅", false};
};

}  // namespace Effect
