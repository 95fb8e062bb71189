#pragma once
// 材質設定(カメラ制御): the shininess with which the camera's lighting draws the object.

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class MaterialSetting : public BuiltinEffect<MaterialSetting> {
public:
    MaterialSetting();

    // Items in declaration order.
    EffectItemNumber shininess{items, L"光沢度", 70, 0, 100, 1};  // percent; higher gives sharper highlights
};

}  // namespace Effect
