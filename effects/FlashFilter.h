#pragma once
// 閃光: the object radiated outwards from a centre point, the light in front of or behind the object.

#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/BuiltinEffect.h"

namespace Media {
class ResourceBuffer;
}

namespace Effect {

class FlashFilter : public BuiltinEffect<FlashFilter> {
public:
    static constexpr wchar_t registryName[] = L"閃光";
    static constexpr char typeName[] = "class Effect::FlashFilter";

    // 前方に合成 (0), 後方に合成 (1), 光成分のみ (2).
    static std::shared_ptr<const EffectItemSelect::SharedList> compositeList();

    FlashFilter();

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Items in declaration order.
    EffectItemNumber strength{items, L"強さ", 100, 0, 100, 0.1};
    EffectItemNumber x{items, L"X", 0, -2000, 2000, 0.1};  // centre, pixels from the image centre
    EffectItemNumber y{items, L"Y", 0, -2000, 2000, 0.1};
    EffectItemSelect composite{items, L"合成モード", 0, compositeList()};
    EffectItemColor lightColor{items, L"光色", 0x000000, EffectItemColor::kTypeOptional};  // starts unset
    EffectItemCheck keepSize{items, L"サイズ固定", false};
};

}  // namespace Effect
