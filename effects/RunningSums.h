#pragma once
// Boxes of any width for a fixed number of loads a pixel: the running sums of one value a texel along one
// axis (P(t) = v(0) + … + v(t − 1), 32-bit floats, built in radix-8 steps), and a box read from them as
// the difference of two sums. ライト's wide spreads and カラーキー's wide 境界補正 sum their boxes this way.
// Drawing thread only.

#include <cstdint>
#include <memory>

#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"
#include "platform/gpu/Resources.h"

namespace Media {
class ResourceBuffer;
}

namespace Effect::RunningSums {

// The passes' constants (slot b0), 48 bytes.
struct Constants {
    float color[4] = {};
    std::int32_t axis[2] = {1, 0};  // (1, 0) along x, (0, 1) along y
    std::int32_t stride = 1;        // a step's distance: the stretch its source's sums cover
    std::int32_t channel = 3;       // the seed reads the alpha (3) or a sum (0)
    std::int32_t lo = 0, hi = 0;    // the window [t + lo, t + hi] along the axis
    std::int32_t length = 0;        // the source's length along the axis
    float scale = 0;                // the weight of the window's sum
};
static_assert(sizeof(Constants) == 48);

// The format of the scalar boxes (one 32-bit float), and of the sums (four, one a line).
inline constexpr std::uint32_t kFormat = 41;
inline constexpr std::uint32_t kSumFormat = 2;

struct Passes {
    // The running sums: seed and step; the boxes read from them: the window's sum, the window's
    // transparency (texels outside the source transparent), and the colour times the window's sum.
    Media::PixelShader seed, step, boxScalar, boxTransparency, boxColour;
    Media::ConstantBuffer<Constants> constants;
};

// Loads the passes' shaders and creates their constants; throws (at place) when a shader is not built in.
void load(Passes& passes, const char* place);

// The running sums of source along one axis (channel 3: its alpha, 0: the value of an earlier box): a
// buffer one texel longer along the axis and a quarter as wide across it (four lines a texel, see
// RunningSums.hlsli), texels outside the source counting 0.
std::unique_ptr<Media::ResourceBuffer> build(Passes& passes, Media::ResourceBuffer& source, bool vertical,
                                             std::int32_t channel);

// One box from the running sums of a source `length` texels long along the axis into target: the window
// [t + lo, t + hi] of each position t, times scale, drawn by box (one of the passes' box shaders). The
// colour of boxColour is passes.constants.data.color.
void box(Passes& passes, Media::PixelShader& box, Media::ResourceBuffer& sums, Media::ResourceBuffer& target,
         bool vertical, std::int32_t lo, std::int32_t hi, std::uint32_t length, float scale,
         const std::shared_ptr<Platform::Gpu::BlendState>& blend = nullptr);

}  // namespace Effect::RunningSums
