/*
 * Runs the GPU passes that sum boxes of any width: build turns an image into running sums along
 * one axis, and box draws a window's total from them into a target. load has to run first, as it
 * fills the shaders and creates the constants. All passes share the one constant buffer in Passes,
 * so each function sets its own fields and uploads them before it draws.
 */
#include "effects/RunningSums.h"

#include <utility>

#include "effects/FilterPasses.h"
#include "media/ResourceBuffer.h"

namespace Effect::RunningSums {

namespace {

void setAxis(Constants& c, bool vertical) {
    c.axis[0] = vertical ? 0 : 1;
    c.axis[1] = vertical ? 1 : 0;
}

}  // namespace

void load(Passes& passes, const char* place) {
    for (auto [shader, entry] : {std::pair{&passes.seed, "prefixSeed"},
                                 {&passes.step, "prefixStep"},
                                 {&passes.boxScalar, "boxScalar"},
                                 {&passes.boxTransparency, "boxTransparency"},
                                 {&passes.boxColour, "boxColour"}})
        FilterPasses::loadPass(*shader, "RunningSums.hlsl", entry, place);
    passes.constants.create();
}

std::unique_ptr<Media::ResourceBuffer> build(Passes& passes, Media::ResourceBuffer& source, bool vertical,
                                             std::int32_t channel) {
    Constants& c = passes.constants.data;
    setAxis(c, vertical);
    c.channel = channel;
    passes.constants.update();
    // One texel longer along the axis; four lines a texel across it.
    const std::uint32_t w = vertical ? (source.width + 3) / 4 : source.width + 1;
    // Rounded up, so that a last group of fewer than four rows still gets a texel: 1080 rows give
    // 270, 1081 give 271.
    const std::uint32_t h = vertical ? source.height + 1 : (source.height + 3) / 4;
    auto sums = std::make_unique<Media::ResourceBuffer>(w, h, kSumFormat);
    passes.seed.draw(*sums, source, passes.constants, nullptr);
    auto other = std::make_unique<Media::ResourceBuffer>(w, h, kSumFormat);
    // The strides run 1, 8, 64, 512 for a length of 1921, so four steps cover it.
    for (std::uint32_t stride = 1; stride < (vertical ? h : w); stride *= 8) {
        c.stride = static_cast<std::int32_t>(stride);
        passes.constants.update();
        passes.step.draw(*other, *sums, passes.constants, nullptr);
        // A pass cannot read the texture it draws into, so the two buffers trade places and sums
        // holds the newest result.
        std::swap(sums, other);
    }
    return sums;
}

void box(Passes& passes, Media::PixelShader& box, Media::ResourceBuffer& sums, Media::ResourceBuffer& target,
         bool vertical, std::int32_t lo, std::int32_t hi, std::uint32_t length, float scale,
         const std::shared_ptr<Platform::Gpu::BlendState>& blend) {
    Constants& c = passes.constants.data;
    setAxis(c, vertical);
    c.lo = lo;
    c.hi = hi;
    c.length = static_cast<std::int32_t>(length);
    c.scale = scale;
    passes.constants.update();
    box.draw(target, sums, passes.constants, blend);
}

}  // namespace Effect::RunningSums
