#pragma once
// 画像合成(オブジェクト): gathers the objects of the following layers into one image, which the
// composite object's filters and output then treat as its own.

#include "effect/EffectItemInteger.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class ObjectComposite : public BuiltinEffect<ObjectComposite> {
public:
    static constexpr wchar_t registryName[] = L"画像合成(オブジェクト)";
    static constexpr char typeName[] = "class Effect::ObjectComposite";

    ObjectComposite() { declare(kInput, kVideo, kVideo, L"オブジェクト制御", false); }

    // The scene walk reads how many following layers the composite gathers (0: all).
    EffectItemInteger* getLayerRange() override { return &layers; }

    EffectItemLayerRange layers{items, L"対象レイヤー数"};
};

}  // namespace Effect
