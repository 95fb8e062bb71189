#include "effect/EffectItemLayerObject.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Effect {

namespace {

constexpr double kCoordinateRange = 100000.0;
constexpr double kCoordinateStep = 0.01;

}  // namespace

EffectItemLayerObject::EffectItemLayerObject(std::vector<EffectItem*>& items, std::wstring name, double defaultValue,
                                             double minimum, double maximum, double step)
    : EffectItemNumber(items, std::move(name), defaultValue, minimum, maximum, step, kType),
      x_(subItems_, L"X", 0.0, -kCoordinateRange, kCoordinateRange, kCoordinateStep),
      y_(subItems_, L"Y", 0.0, -kCoordinateRange, kCoordinateRange, kCoordinateStep),
      z_(subItems_, L"Z", 0.0, -kCoordinateRange, kCoordinateRange, kCoordinateStep),
      group_(subItems_, L"Group", {&x_, &y_, &z_}) {}

// The number item's copy; the coordinates are the copy's own, from 0, as in a new item.
EffectItemLayerObject::EffectItemLayerObject(const EffectItemLayerObject& other)
    : EffectItemNumber(other),
      x_(subItems_, L"X", 0.0, -kCoordinateRange, kCoordinateRange, kCoordinateStep),
      y_(subItems_, L"Y", 0.0, -kCoordinateRange, kCoordinateRange, kCoordinateStep),
      z_(subItems_, L"Z", 0.0, -kCoordinateRange, kCoordinateRange, kCoordinateStep),
      group_(subItems_, L"Group", {&x_, &y_, &z_}) {}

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
    const double step = beyondHundredths ? 1.0 : kCoordinateStep;
    const std::scoped_lock lock(fill_);
    EffectItemNumber* tracks[3] = {&x_, &y_, &z_};
    for (EffectItemNumber* track : tracks) {
        track->scale_ = EffectItemNumber::scaleForStep(step, -kCoordinateRange, kCoordinateRange);
        track->minimum_ = nearest(-kCoordinateRange * track->scale_);
        track->maximum_ = nearest(kCoordinateRange * track->scale_);
        track->values_.assign(values_.size(), 0);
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
    return {x_.getValue(context), y_.getValue(context), z_.getValue(context)};
}

}  // namespace Effect
