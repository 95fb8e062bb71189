#pragma once
#include <array>

#include "media/RenderBuffer.h"
// 並行光源(カメラ制御): a directional light of the camera object; it adds one light record to the frame,
// optionally with a shadow map.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class CameraLight : public BuiltinEffect<CameraLight> {
public:
    static constexpr wchar_t registryName[] = L"並行光源(カメラ制御)";
    static constexpr char typeName[] = "class Effect::CameraLight";

    CameraLight();

    // A change of 影を付ける shows or hides 影の範囲.
    bool itemCommand(ItemCommandRequest& request) override;
    // 影の範囲 has a row exactly while 影を付ける is on.
    void updateItemVisibility() override;
    // Appends the light's record and an empty shadow-map slot to the frame (camera control, first call).
    void preInputVideo(Render::RenderSection& section) override;
    // 明るさ (percent) as the factor of the light's colour. A script may give any number: the factor stays
    // within the largest value the frame's half floats hold (so that a surface the light does not reach
    // takes 0 × factor, which stays 0), and one below 0 or no number lights nothing (a negative factor
    // would darken what the light reaches and leave more than the whole light uniform).
    static float brightnessFactor(float percent);
    // The record of a light at those items (angles in degrees, brightness in percent).
    static Media::LightSource makeRecord(float latitude, float longitude, float tilt, float brightness,
                                         const std::array<float, 4>& color, bool shadow, std::int32_t range);

    // Items in declaration order.
    EffectItemNumber latitude{items, L"緯度", 0, -3600, 3600, 0.01};  // degrees
    EffectItemNumber longitude{items, L"経度", 0, -3600, 3600, 0.01};
    EffectItemNumber tilt{items, L"傾き", 0, -3600, 3600, 0.01};
    EffectItemNumber brightness{items, L"明るさ", 50, 0, 200, 0.01};  // percent
    EffectItemColor color{items, L"色", 0xffffff};
    EffectItemCheck shadow{items, L"影を付ける", true};
    // Side and depth of the shadow volume around the camera's target, in scene units.
    EffectItemInteger shadowRange{items, L"影の範囲", 20000, 1000, 100000};
};

}  // namespace Effect
