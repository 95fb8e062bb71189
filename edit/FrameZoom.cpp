#include "edit/FrameZoom.h"

#include <algorithm>

namespace Edit {

std::int32_t FrameZoom::getLevelIndex() const {
    const auto found = std::lower_bound(kLevels.begin(), kLevels.end(), zoom);
    return static_cast<std::int32_t>(found - kLevels.begin());
}

FrameZoom FrameZoom::getStepZoom(std::int32_t steps) const {
    std::int64_t index = getLevelIndex();
    // Between two levels the step counts from the level below. Above the last level there is no level to
    // count from: the steps go from one past the last, so any step down lands on the last level itself.
    if (index < static_cast<std::int64_t>(kLevels.size()) && kLevels[static_cast<std::size_t>(index)] > zoom) --index;
    index = std::clamp<std::int64_t>(index + steps, 0, static_cast<std::int64_t>(kLevels.size()) - 1);
    FrameZoom result(kLevels[static_cast<std::size_t>(index)]);
    result.setLimit(&FrameZoom::clampZoom);
    return result;
}

void FrameZoom::setLimit(Limiter function) {
    limiter = std::move(function);
    if (limiter) limiter(zoom);
}

void FrameZoom::setZoom(std::int32_t value) {
    zoom = value;
    if (limiter) limiter(zoom);
}

void FrameZoom::clampZoom(std::int32_t& zoom) { zoom = std::clamp(zoom, kMinimum, kMaximum); }

}  // namespace Edit
