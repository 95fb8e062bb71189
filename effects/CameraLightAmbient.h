#pragma once
// 環境光(カメラ制御): an ambient light of the camera object: uniform light of one colour.

#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class CameraLightAmbient : public BuiltinEffect<CameraLightAmbient> {
public:
    static constexpr wchar_t registryName[] = L"環境光(カメラ制御)";
    static constexpr char typeName[] = "class Effect::CameraLightAmbient";

    CameraLightAmbient() { declare(kFilter, kCameraLight, kCameraLight, L"カメラ制御", false); }

    // Appends a uniform light's record and an empty shadow-map slot to the frame.
    void preInputVideo(Render::RenderSection& section) override;

    // Items in declaration order.
    EffectItemNumber brightness{items, L"明るさ", 50, 0, 200, 0.01};  // percent
    EffectItemColor color{items, L"色", 0xffffff};
};

}  // namespace Effect
