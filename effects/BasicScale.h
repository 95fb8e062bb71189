#pragma once
// 拡大率 (基本効果): Scales the object: 拡大率 on all three axes, then X, Y and Z on their own axis (percent).

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class BasicScale : public BuiltinEffect<BasicScale> {
public:
    static constexpr wchar_t registryName[] = L"拡大率";
    static constexpr char typeName[] = "class Effect::BasicScale";

    BasicScale() { declare(kFilter, kVideo, kVideo, L"基本効果", false); }

    // Changes the section's view and hands the image on as it is.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Items in declaration order.
    EffectItemNumber zoom{items, L"拡大率", 100, 0, 10000, 0.001};
    EffectItemNumber x{items, L"X", 100, 0, 10000, 0.001};
    EffectItemNumber y{items, L"Y", 100, 0, 10000, 0.001};
    EffectItemNumber z{items, L"Z", 100, 0, 10000, 0.001};
};

}  // namespace Effect
