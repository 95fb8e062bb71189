#pragma once
// 発光: the bright parts of the object added back blurred at four decreasing radii.

#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Media {
class ResourceBuffer;
}

namespace Effect {

class BloomFilter : public BuiltinEffect<BloomFilter> {
public:
    static constexpr wchar_t registryName[] = L"発光";
    static constexpr char typeName[] = "class Effect::BloomFilter";

    BloomFilter() {
        declare(kFilter, kVideo, kVideo, L"光効果", true);
        lightColor.noColor = 1;
    }

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // Reads only its input: inside a filter object it may be given the frame itself.
    bool readsFrameWhileFiltering() const override { return false; }

    // Items in declaration order.
    EffectItemNumber strength{items, L"強さ", 100, 0, 500, 0.1};
    EffectItemNumber spread{items, L"拡散", 250, 10, 1000, 1};  // first radius, pixels
    EffectItemNumber threshold{items, L"しきい値", 80, 0, 200, 0.1};
    EffectItemNumber spreadSpeed{items, L"拡散速度", 0, 0, 60, 1};                         // 0 halves each next radius
    EffectItemColor lightColor{items, L"光色", 0x000000, EffectItemColor::kTypeOptional};  // starts unset
    EffectItemCheck keepSize{items, L"サイズ固定", false};
};

}  // namespace Effect
