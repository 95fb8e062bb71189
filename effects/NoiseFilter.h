#pragma once
// ノイズ: multiplies the object's alpha and colour, or only its brightness, by an animated procedural
// noise.

#include <memory>

#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class NoiseFilter : public BuiltinEffect<NoiseFilter> {
public:
    static constexpr wchar_t registryName[] = L"ノイズ";
    static constexpr char typeName[] = "class Effect::NoiseFilter";

    // 合成モード: 0 アルファ値と乗算, 1 明るさと乗算.
    static std::shared_ptr<const EffectItemSelect::SharedList> blendList();
    // ノイズの種類: 0 Type1 ... 5 Type6.
    static std::shared_ptr<const EffectItemSelect::SharedList> typeList();

    NoiseFilter();

    // Items in declaration order.
    EffectItemNumber strength{items, L"強さ", 100, 0, 200, 0.1};
    EffectItemNumber speedX{items, L"速度X", 0, -800, 800, 0.1};
    EffectItemNumber speedY{items, L"速度Y", 0, -800, 800, 0.1};
    EffectItemNumber changeSpeed{items, L"変化速度", 0, 0, 800, 0.1};
    EffectItemNumber cycleX{items, L"周期X", 1, 0, 100, 0.01};
    EffectItemNumber cycleY{items, L"周期Y", 1, 0, 100, 0.01};
    EffectItemNumber threshold{items, L"しきい値", 0, 0, 100, 0.1};
    EffectItemInteger seed{items, L"シード", 0, 0, 100};
    EffectItemSelect blendMode{items, L"合成モード", 0, blendList()};
    EffectItemSelect noiseType{items, L"ノイズの種類", 0, typeList()};
};

}  // namespace Effect
