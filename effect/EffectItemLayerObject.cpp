#include "effect/EffectItemLayerObject.h"

#include <cmath>

#include "effect/EffectItemNumberGroup.h"

namespace Effect {

EffectItemLayerObject::EffectItemLayerObject(std::vector<EffectItem*>& items, std::wstring name, double defaultValue,
                                             double minimum, double maximum, double step)
    : EffectItemNumber(items, std::move(name), defaultValue, minimum, maximum, step, kType) {}

std::unique_ptr<EffectItem> EffectItemLayerObject::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemLayerObject(*this));
}

std::array<double, 3> EffectItemLayerObject::updateTargetValues(const FrameContext& context,
                                                                const LayerTargetLookup& lookup,
                                                                const std::array<double, 3>& fallback) const {
    std::vector<EffectItem*> trackItems;
    EffectItemNumber x(trackItems, L"X", 0.0, -100000.0, 100000.0, 0.01);
    EffectItemNumber y(trackItems, L"Y", 0.0, -100000.0, 100000.0, 0.01);
    EffectItemNumber z(trackItems, L"Z", 0.0, -100000.0, 100000.0, 0.01);
    const EffectItemNumberGroup group(trackItems, L"Group", {&x, &y, &z});
    EffectItemNumber* tracks[3] = {&x, &y, &z};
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
        // Stored as they are, not through setValue: a target or a fallback (the camera's own target, its eye
        // plus an offset) is a position, not a row's value, and may lie beyond the tracks' declared range.
        for (int axis = 0; axis < 3; ++axis) tracks[axis]->values_[i] = nearest(position[axis] * tracks[axis]->scale_);
    }
    return {x.getValue(context), y.getValue(context), z.getValue(context)};
}

}  // namespace Effect
