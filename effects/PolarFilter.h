#pragma once
// 極座標変換: the image bent into a ring round a centre: the top row on the inner radius, the bottom row on
// the outer one, the columns running round.

#include <cstdint>
#include <memory>

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Media {
class ResourceBuffer;
}

namespace Effect {

class PolarFilter : public BuiltinEffect<PolarFilter> {
public:
    static constexpr wchar_t registryName[] = L"極座標変換";
    static constexpr char typeName[] = "class Effect::PolarFilter";

    // The ring pass's constants (slot b0), 32 bytes.
    struct Constants {
        float rsize = 0;   // the outer radius R
        float offset = 0;  // the inner width c
        float pix = 0;     // the start angle plus 3.5π
        float pia = 0;     // the swirl's turn per pixel of radius
        float pio = 0;     // the swirl's widening of the footprint
        float kx = 0;      // W / 2π
        float ky = 0;      // (H + c) / R
        // Where the ring's centre lies in the output, along x and y: R, less what the cut takes off each
        // side when the square would pass the largest side an image can have.
        float center = 0;
    };
    static_assert(sizeof(Constants) == 32);

    // The ring of a width × height image for the items' values (inner width, zoom in percent, turn in
    // degrees, swirl in turns, as read at the frame): its constants, and in side the output's side. The
    // square is cut alike on all sides at the largest image side, so that the ring stays centred on the
    // object. False when the ring has no width (nothing of the image shows).
    static bool ringConstants(double width, double height, double inner, double zoom, double degrees, double swirl,
                              Constants& out, std::uint32_t& side);
    struct CommonResource {
        Media::PixelShader polar;
        Media::ConstantBuffer<Constants> constants;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    PolarFilter() { declare(kFilter, kVideo, kVideo, L"変形", false); }

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Items in declaration order.
    EffectItemNumber centerWidth{items, L"中心幅", 0, 0, 2000, 1};    // inner radius, pixels
    EffectItemNumber zoom{items, L"拡大率", 100, 100, 800, 0.01};     // percent
    EffectItemNumber rotation{items, L"回転", 0, -3600, 3600, 0.01};  // degrees
    EffectItemNumber swirl{items, L"渦巻", 0, -8, 8, 0.001};          // turns
};

}  // namespace Effect
