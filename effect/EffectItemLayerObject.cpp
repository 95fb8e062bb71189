#include "effect/EffectItemLayerObject.h"

#include <cmath>

namespace Effect {

EffectItemLayerObject::EffectItemLayerObject(std::vector<EffectItem*>& items, std::wstring name, double defaultValue,
                                             double minimum, double maximum, double step)
    : EffectItemNumber(items, std::move(name), defaultValue, minimum, maximum, step, kType),
      x_(subItems_, L"X", 0.0, -100000.0, 100000.0, 0.01),
      y_(subItems_, L"Y", 0.0, -100000.0, 100000.0, 0.01),
      z_(subItems_, L"Z", 0.0, -100000.0, 100000.0, 0.01),
      group_(subItems_, L"Group", {&x_, &y_, &z_}) {}

EffectItemLayerObject::EffectItemLayerObject(const EffectItemLayerObject& other)
    : EffectItemNumber(other),
      x_(subItems_, L"X", 0.0, -100000.0, 100000.0, 0.01),
      y_(subItems_, L"Y", 0.0, -100000.0, 100000.0, 0.01),
      z_(subItems_, L"Z", 0.0, -100000.0, 100000.0, 0.01),
      group_(subItems_, L"Group", {&x_, &y_, &z_}) {
    x_.copyFrom(other.x_);
    y_.copyFrom(other.y_);
    z_.copyFrom(other.z_);
}

std::unique_ptr<EffectItem> EffectItemLayerObject::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemLayerObject(*this));
}

std::array<double, 3> EffectItemLayerObject::updateTargetValues(const FrameContext& context,
                                                                const LayerTargetLookup& lookup,
                                                                const std::array<double, 3>& fallback) {
    EffectItemNumber* tracks[3] = {&x_, &y_, &z_};
    for (EffectItemNumber* track : tracks) {
        track->values_.resize(values_.size(), 0);
        track->movement_ = movement_;
        track->timeCurve = timeCurve;
        track->params = params;
        track->flags = flags;
    }
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const auto layer = static_cast<std::int32_t>(std::trunc(values_[i] / static_cast<double>(scale_)));
        std::array<double, 3> position = fallback;
        if (layer < 1 || !lookup.findLayerPosition(layer, context, position)) position = fallback;
        for (int axis = 0; axis < 3; ++axis) tracks[axis]->setValue(position[axis], static_cast<std::int32_t>(i));
    }
    return {x_.getValue(context), y_.getValue(context), z_.getValue(context)};
}

}  // namespace Effect
