#pragma once
// The volume and balance items of the sound effects as a script may move them: to any number. A value
// that is no number acts as 0, since a gain that is no number would turn the whole scene's mix into noise.
// A volume below 0 would invert the sound and acts as 0; one above the range is a script's amplification
// and stays, but an infinite one, or one past any float (whose gain would be infinite and turn silence
// into no number), is held at the range's end. A balance past full would invert the far
// channel and is held at its end.

#include <algorithm>
#include <cmath>
#include <limits>

#include "effect/EffectItemNumber.h"

namespace Effect {

inline double soundVolume(const EffectItemNumber& item, const FrameContext& context) {
    const double value = item.getValue(context);
    if (std::isnan(value) || value < 0) return 0;
    const bool pastAnyGain = value > static_cast<double>(std::numeric_limits<float>::max());
    return pastAnyGain ? item.maximum() / static_cast<double>(item.scale()) : value;
}

inline double soundBalance(const EffectItemNumber& item, const FrameContext& context) {
    const double value = item.getValue(context);
    if (std::isnan(value)) return 0;
    const double scale = static_cast<double>(item.scale());
    return std::clamp(value, item.minimum() / scale, item.maximum() / scale);
}

}  // namespace Effect
