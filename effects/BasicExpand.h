#pragma once
// 領域拡張 (基本効果): Enlarges the image by whole pixels on each side, transparent or (塗りつぶし) repeating the edge.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class BasicExpand : public BuiltinEffect<BasicExpand> {
public:
    static constexpr wchar_t registryName[] = L"領域拡張";
    static constexpr char typeName[] = "class Effect::BasicExpand";

    BasicExpand() { declare(kFilter, kVideo, kVideo, L"基本効果", false); }

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Items in declaration order.
    EffectItemNumber top{items, L"上", 0, 0, 4000, 1};
    EffectItemNumber bottom{items, L"下", 0, 0, 4000, 1};
    EffectItemNumber left{items, L"左", 0, 0, 4000, 1};
    EffectItemNumber right{items, L"右", 0, 0, 4000, 1};
    EffectItemCheck fill{items, L"塗りつぶし", false};
};

}  // namespace Effect
