#pragma once
// 放射ブラー: every pixel is averaged along its path towards a centre point. Its routine is shared with
// the flash filter and a scene-change kernel through the registered prototype.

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

class BlurFilter : public BuiltinEffect<BlurFilter> {
public:
    static constexpr wchar_t registryName[] = L"放射ブラー";
    static constexpr char typeName[] = "class Effect::BlurFilter";

    // The radial pass's constants (slot b0), 32 bytes.
    struct Constants {
        std::int32_t sampleNum = 0;  // N texels per path
        float sampleStep = 0;        // fraction of the way to the centre between two texels
        float center[2] = {};        // in input pixels
        float offset[2] = {};        // output pixel to input pixel (the grown image's top left, ≤ 0)
        float padding[2] = {};
    };
    static_assert(sizeof(Constants) == 32);

    struct CommonResource {
        Media::PixelShader radial;
        Media::ConstantBuffer<Constants> constants;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    // Larger images are cut to this per side when the blur grows them.
    static constexpr std::int32_t kMaxSide = 16384;

    BlurFilter() { declare(kFilter, kVideo, kVideo, L"ぼかし", true); }

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // The radial blur of `input`, which stays the caller's: range in percent of each pixel's distance to
    // the centre (x, y pixels from the image centre). Without keepSize the image grows about the centre;
    // `correction` (the object's centre offset) then moves so that the unblurred pixels stay where they
    // were on the screen. A range ≤ 0 returns a copy. Drawing thread only, on an instance with the
    // class's resources (the registered prototype).
    std::unique_ptr<Media::ResourceBuffer> execute(Media::ResourceBuffer& input, std::array<float, 2>& correction,
                                                   float range, float x, float y, bool keepSize);

    // Items in declaration order.
    EffectItemNumber range{items, L"範囲", 20, 0, 80, 0.01};  // streak length, percent of the distance
    EffectItemNumber x{items, L"X", 0, -2000, 2000, 0.1};     // centre, pixels from the image centre
    EffectItemNumber y{items, L"Y", 0, -2000, 2000, 0.1};
    EffectItemCheck keepSize{items, L"サイズ固定", false};
};

}  // namespace Effect
