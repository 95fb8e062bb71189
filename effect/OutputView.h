#pragma once
// The placement of an object at a frame: what an output or control effect adds to the render section's
// current view (getOutputView). 24 values, a 64-bit word and four shared pointers that the render workers
// and output effects use; this record fixes the named values below. Copying shares the pointers; moving
// empties the source's pointers. A plain value: any thread.

#include <array>
#include <bit>
#include <cstdint>
#include <memory>

namespace Effect {

struct OutputView {
    // Indices into values.
    static constexpr int kPositionX = 0, kPositionY = 1, kPositionZ = 2;
    static constexpr int kRotationX = 3, kRotationY = 4, kRotationZ = 5;
    static constexpr int kScaleX = 6, kScaleY = 7, kScaleZ = 8;  // 1 = 100 %
    static constexpr int kCenterX = 9, kCenterY = 10, kCenterZ = 11;
    static constexpr int kAlpha = 16;      // 1 = opaque
    static constexpr int kBlendMode = 18;  // an unsigned 32-bit number (0 to 30) in the float's bits

    std::array<float, 24> values{};
    std::uint64_t word = 0;
    std::array<std::shared_ptr<void>, 4> pointers;

    std::uint32_t blendMode() const { return std::bit_cast<std::uint32_t>(values[kBlendMode]); }
    void setBlendMode(std::uint32_t mode) { values[kBlendMode] = std::bit_cast<float>(mode); }
};

}  // namespace Effect
