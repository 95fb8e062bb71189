#include "effect/FrameContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Effect {

std::int32_t ObjectFrames::sectionLength(std::int64_t k) const {
    const std::int64_t mids = static_cast<std::int64_t>(midpoints.size());
    if (mids == 0) return length();
    if (k <= 0) return midpoints[0];
    if (k < mids) return midpoints[static_cast<std::size_t>(k)] - midpoints[static_cast<std::size_t>(k - 1)];
    return length() - midpoints.back();
}

Render::SectionTime makeSectionTime(const ObjectFrames& object, std::int32_t frame, double time) {
    Render::SectionTime result;
    const std::int64_t relative = static_cast<std::int64_t>(frame) - object.firstFrame;
    const std::size_t mids = object.midpoints.size();
    // Midpoints at or before the frame.
    const auto after = std::upper_bound(object.midpoints.begin(), object.midpoints.end(), relative);
    const std::size_t index = static_cast<std::size_t>(after - object.midpoints.begin());
    const double start = index == 0 ? 0.0 : static_cast<double>(object.midpoints[index - 1]);
    result.index = static_cast<std::int32_t>(index);
    result.count = static_cast<std::uint32_t>(mids) + 1;
    result.time = (time - object.firstFrame) - start;
    std::int64_t length;
    if (mids == 0) {
        length = object.length();
    } else if (index == 0) {
        length = object.midpoints[0];
    } else if (index < mids) {
        length = static_cast<std::int64_t>(object.midpoints[index]) - object.midpoints[index - 1];
    } else {
        length = static_cast<std::int64_t>(object.length()) - object.midpoints.back();
    }
    result.length = static_cast<std::int32_t>(std::max<std::int64_t>(length, 1));
    result.position = (time - object.firstFrame) / std::max(object.length(), 1);
    return result;
}

std::int32_t frameOfTime(double time) {
    if (std::isnan(time)) return 0;
    constexpr double kMin = static_cast<double>(std::numeric_limits<std::int32_t>::min());
    constexpr double kMax = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(std::clamp(std::trunc(time), kMin, kMax));
}

Render::SectionTime makeWholeObjectTime(const ObjectFrames& object, double time) {
    Render::SectionTime result;
    result.index = 0;
    result.count = 1;
    result.time = time - object.firstFrame;
    result.length = std::max(object.length(), 1);
    result.position = result.time / result.length;
    return result;
}

FrameContext FrameContext::at(const ObjectFrames& object, double time, std::uint32_t layerIndex,
                              std::int32_t individualIndex) {
    FrameContext context;
    context.object = object;
    context.frame = frameOfTime(time);
    context.time = time;
    context.sectionTime = makeSectionTime(object, context.frame, time);
    context.layerIndex = layerIndex;
    context.individualIndex = individualIndex;
    return context;
}

}  // namespace Effect
