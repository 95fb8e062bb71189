/*
 * Turns a scene's tempo into evenly spaced lines and converts between line indices and frames. The
 * factories fill the ratio, offset and view scale; the index queries invert lineFrame's formula
 * and differ only in rounding. The ratio is divided only on use, so isVisible should hold before
 * indices are relied on.
 */
#include "component/BeatGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "edit/Scene.h"

namespace Component {

namespace {

std::int32_t clampFrame(double frame) {
    if (!(frame == frame)) return 0;  // NaN: a broken tempo draws nothing useful, but nothing wild either
    return static_cast<std::int32_t>(std::clamp(frame, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                                static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

std::int64_t clampIndex(double index) {
    if (!(index == index)) return 0;
    // Below 2^63 (about 9.22e18), so the cast cannot overflow; the largest 64-bit integer itself
    // would round up to 2^63 as a double.
    constexpr double kLimit = 4.0e18;
    return static_cast<std::int64_t>(std::clamp(index, -kLimit, kLimit));
}

}  // namespace

BeatGrid BeatGrid::beats(const Edit::Scene& scene) {
    BeatGrid grid;
    grid.numerator = static_cast<double>(scene.videoRate) * 60.0;
    grid.denominator = static_cast<double>(scene.videoScale) * static_cast<double>(scene.tempoBpm);
    // With a zero scale the denominator is zero too, so isVisible rejects the grid.
    grid.offset = scene.videoScale != 0
                      ? static_cast<double>(scene.videoRate) * static_cast<double>(scene.tempoOffset) /
                            static_cast<double>(scene.videoScale)
                      : 0.0;
    grid.scale = LaneScale::of(scene);
    return grid;
}

BeatGrid BeatGrid::bars(const Edit::Scene& scene) {
    BeatGrid grid = beats(scene);
    grid.numerator *= static_cast<double>(scene.tempoBeat);
    return grid;
}

std::int32_t BeatGrid::lineFrame(std::int64_t index) const {
    return clampFrame(std::ceil(static_cast<double>(index) * numerator / denominator + offset));
}

std::int64_t BeatGrid::lineIndexAt(std::int32_t frame) const {
    // With 15-frame spacing and no offset, frame -20 gives -1 here but -2 in lastLineAt.
    return clampIndex(std::trunc((static_cast<double>(frame) - offset) * denominator / numerator));
}

std::int64_t BeatGrid::lastLineAt(std::int32_t frame) const {
    // Line i lies at or before the frame while i × numerator / denominator + offset <= frame.
    return clampIndex(std::floor((static_cast<double>(frame) - offset) * denominator / numerator));
}

std::int64_t BeatGrid::nearestLineIndex(std::int32_t frame) const {
    return clampIndex(std::round((static_cast<double>(frame) - offset) * denominator / numerator));
}

bool BeatGrid::isVisible() const {
    // The negated comparisons also reject NaN.
    if (!(numerator > 0.0) || !(denominator > 0.0)) return false;
    // In 64 bits: a tiny tempo puts line 1 near the end of the frame range.
    const auto x = [this](std::int32_t frame) { return scale.pixelsOf(std::int64_t{frame} - scale.leftFrame); };
    return x(lineFrame(1)) - x(lineFrame(0)) >= 6;
}

}  // namespace Component
