#include "effect/EffectItemLayerObject.h"

#include <cmath>
#include <cstdint>
#include <limits>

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
    std::vector<std::array<double, 3>> positions(values_.size());
    bool beyondHundredths = false;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const auto layer = static_cast<std::int32_t>(std::trunc(values_[i] / static_cast<double>(scale_)));
        std::array<double, 3>& position = positions[i];
        position = fallback;
        if (layer < 1 || !lookup.findLayerPosition(layer, context, position)) position = fallback;
        for (const double v : position)
            if (std::isfinite(v) && std::abs(v) * 100 > std::numeric_limits<std::int32_t>::max())
                beyondHundredths = true;
    }
    // The tracks keep hundredths of a pixel in 32 bits, about 21 million pixels either way; a position
    // beyond that (a script may place an object or the camera anywhere) takes whole pixels instead, finer
    // than a float position has there, rather than being lost.
    const double step = beyondHundredths ? 1.0 : 0.01;
    std::vector<EffectItem*> trackItems;
    EffectItemNumber x(trackItems, L"X", 0.0, -100000.0, 100000.0, step);
    EffectItemNumber y(trackItems, L"Y", 0.0, -100000.0, 100000.0, step);
    EffectItemNumber z(trackItems, L"Z", 0.0, -100000.0, 100000.0, step);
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
        // Stored as they are, not through setValue: a target or a fallback (the camera's own target, its eye
        // plus an offset) is a position, not a row's value, and may lie beyond the tracks' declared range.
        for (int axis = 0; axis < 3; ++axis)
            tracks[axis]->values_[i] = nearest(positions[i][static_cast<std::size_t>(axis)] * tracks[axis]->scale_);
    }
    return {x.getValue(context), y.getValue(context), z.getValue(context)};
}

}  // namespace Effect
