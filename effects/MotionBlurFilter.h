#pragma once
// モーションブラー: before the object is drawn, the renderer draws it again at sub-frame times between the
// previous rendered frame and this one; the sub-frames accumulate with an exponential fade into a
// frame-sized trail kept in the VRAM cache, and the filter hands on that trail in place of the object.

#include <cstdint>
#include <limits>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class MotionBlurFilter : public BuiltinEffect<MotionBlurFilter> {
public:
    static constexpr wchar_t registryName[] = L"モーションブラー";
    static constexpr char typeName[] = "class Effect::MotionBlurFilter";

    MotionBlurFilter() { declare(kFilter, kVideo, kVideo, L"ぼかし", true); }

    // Items in declaration order.
    EffectItemNumber interval{items, L"間隔", 1, 0, 100, 0.01};    // how long the trail persists
    EffectItemNumber resolution{items, L"分解能", 10, 1, 100, 1};  // sub-frames per frame
    EffectItemCheck afterimage{items, L"残像", false};             // the object sharp over its trail

    // Kept from one rendered frame to the next (never saved). The first frame always starts a new trail,
    // since no top-level frame is above the initial one.
    double lastTime = 0.0;
    std::int32_t lastTopFrame = std::numeric_limits<std::int32_t>::max();
    float weight = 0.0f;    // blend weight of this frame's sub-frames, 0 to 1
    std::uint8_t skip = 0;  // this frame is passed through unblurred
};

}  // namespace Effect
