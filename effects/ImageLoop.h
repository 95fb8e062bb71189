#pragma once
// 画像ループ: tiles the image, into one larger image or as separate copies drawn like separate objects.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class ImageLoop : public BuiltinEffect<ImageLoop> {
public:
    static constexpr wchar_t registryName[] = L"画像ループ";
    static constexpr char typeName[] = "class Effect::ImageLoop";

    ImageLoop() { declare(kFilter, kVideo, kVideo, L"配置", false); }

    // Items in declaration order.
    EffectItemNumber columns{items, L"横回数", 1, 1, 100, 1};
    EffectItemNumber rows{items, L"縦回数", 1, 1, 100, 1};
    EffectItemNumber offsetX{items, L"オフセットX", 0, -10000, 10000, 0.001};  // pixels, wrapping
    EffectItemNumber offsetY{items, L"オフセットY", 0, -10000, 10000, 0.001};
    EffectItemCheck separate{items, L"個別オブジェクト", false};
};

}  // namespace Effect
