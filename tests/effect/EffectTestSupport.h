#pragma once
// Small effects, objects and evaluation helpers for the effect framework tests.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/FrameContext.h"
#include "effect/MovementBase.h"
#include "effect/Movements.h"

namespace EffectTest {

// A filter effect without render operations of its own.
class PlainEffect : public Effect::EffectBase {
public:
    explicit PlainEffect(const wchar_t* effectName = L"テスト効果") {
        name = effectName;
        kind = kFilter;
        media = kVideo;
        subMedia = kVideo;
    }
    std::shared_ptr<Effect::EffectBase> newInstance() const override { return std::make_shared<PlainEffect>(name); }
};

// An object's frames with its own midpoint storage.
struct TestObject {
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::vector<std::int32_t> midpoints;

    Effect::ObjectFrames frames() const { return {first, last, midpoints}; }
    Effect::FrameContext at(double time, std::uint32_t layer = 0, std::int32_t individual = 0) const {
        return Effect::FrameContext::at(frames(), time, layer, individual);
    }
};

inline const Effect::MovementBase& mode(const wchar_t* name) { return Effect::Movements::find(name); }

// Sets a number item's points (in item units), movement and flags directly.
inline void setPoints(Effect::EffectItemNumber& item, const Effect::MovementBase& movement,
                      const std::vector<double>& points, std::uint32_t flags = 0) {
    item.assignMovement(movement);
    item.flags = flags;
    item.setPointCount(static_cast<std::uint32_t>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) item.setValue(points[i], static_cast<std::int32_t>(i));
}

}  // namespace EffectTest
