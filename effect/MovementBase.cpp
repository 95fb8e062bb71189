#include "effect/MovementBase.h"

#include <algorithm>

#include "system/Exception.h"

namespace Effect {

double MovementBase::getValue(const EffectItemNumber&, const Render::SectionTime&, const FrameContext&) const {
    throw System::Exception::fromMessage("Effect::MovementBase::getValue", "not implement.", nullptr);
}

std::int32_t MovementBase::getSectionIndex(const EffectItemNumber&, const Render::SectionTime&) const { return -1; }

std::vector<double> MovementBase::getPointPositions(const ObjectFrames& object, const EffectItemNumber&) const {
    std::vector<double> positions;
    positions.reserve(object.midpoints.size());
    const double length = std::max(object.length(), 1);
    for (std::int32_t midpoint : object.midpoints) positions.push_back(midpoint / length);
    return positions;
}

bool MovementBase::isMovablePoint(const EffectItemNumber&, std::int32_t) const { return true; }

}  // namespace Effect
