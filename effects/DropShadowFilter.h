#pragma once
// ドロップシャドウ: an offset, blurred shadow under the object, in the same image or drawn as an object of
// its own.

#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Media {
class ResourceBuffer;
}

namespace Effect {

class DropShadowFilter : public BuiltinEffect<DropShadowFilter> {
public:
    static constexpr wchar_t registryName[] = L"ドロップシャドウ";
    static constexpr char typeName[] = "class Effect::DropShadowFilter";

    DropShadowFilter() { declare(kFilter, kVideo, kVideo, L"装飾", false); }

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Items in declaration order.
    EffectItemNumber x{items, L"X", -40, -1000, 1000, 1};  // shadow offset, pixels
    EffectItemNumber y{items, L"Y", 24, -1000, 1000, 1};
    EffectItemNumber density{items, L"濃さ", 40, 0, 100, 0.1};  // percent
    EffectItemNumber spread{items, L"拡散", 10, 0, 500, 1};     // blur radius, pixels
    EffectItemColor color{items, L"影色", 0x000000};
    EffectItemCheck separateObject{items, L"影を別オブジェクトで描画", false};
};

}  // namespace Effect
