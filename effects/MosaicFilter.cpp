/*
 * Averages an image over square blocks and paints each mean back over its block. The image shrinks
 * in two passes, first by rows and then by columns, to one pixel per block, and a last pass
 * enlarges that to the input's size, with or without the tile look. All three passes must agree on
 * one block size and grid offset.
 */
#include "effects/MosaicFilter.h"

#include <algorithm>
#include <cstdint>

#include "effects/FilterPasses.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {

constexpr const char* kPlace = "Effect::MosaicFilter::filterVideo";

// The offset is signed because the first block starts before the image, between -n and -1.
struct ReduceConstants {
    std::int32_t step;
    std::int32_t offset;
};

struct ExpandConstants {
    float offset[2];
    float length;
};

}  // namespace

std::int32_t MosaicFilter::blockSize(double value) {
    // Past any image the blocks only weigh the repeated edges more; below this bound a pixel centre plus
    // the grid offset is still exact in the expand pass's floats.
    constexpr std::int32_t kLimit = 1 << 22;
    return std::min(FilterPasses::pixelCount(value), kLimit);
}

std::shared_ptr<MosaicFilter::CommonResource> MosaicFilter::makeCommonResource() {
    // With no Direct3D service there is nothing to load shaders into; filterVideo throws when it
    // gets no resource.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    FilterPasses::loadPass(shared->expand, "MosaicFilter.hlsl", "expand", "Effect::MosaicFilter::createResource");
    FilterPasses::loadPass(shared->expandTiles, "MosaicFilter.hlsl", "expandTiles",
                           "Effect::MosaicFilter::createResource");
    return shared;
}

void MosaicFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                               std::unique_ptr<Media::ResourceBuffer>&& in) {
    std::unique_ptr<Media::ResourceBuffer> input = std::move(in);
    const std::int32_t n = blockSize(size.getValue(section));
    // This comes before the shader check, so a pass-through needs no shaders, and a null input
    // gives a null output.
    if (n < 2 || !input || input->empty()) {
        out = std::move(input);
        return;
    }
    CommonResource* shared = commonResource();
    if (!shared) throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);
    Shader::BuiltinShaderList& builtins = FilterPasses::builtins(kPlace);
    const auto w = static_cast<std::int32_t>(input->width), h = static_cast<std::int32_t>(input->height);
    const std::int32_t bw = w / n, bh = h / n;
    // The block grid lies symmetrically about the image centre.
    const std::int32_t ox = (w % (2 * n)) / 2, oy = (h % (2 * n)) / 2;

    // The two extra blocks take the partial ones at both edges: for h = 100 and n = 12, bh is 8
    // and oy is 2, so ten blocks run from -10 to 110.
    auto columns = Media::ResourceBuffer::makeOverwritten(input->width, static_cast<std::uint32_t>(bh + 2));
    builtins.pixelShader(FilterPasses::kBoxReduceYShader)
        .draw(*columns, *input, FilterPasses::smallConstants(ReduceConstants{n, oy - n}, kPlace), nullptr);
    auto blocks =
        Media::ResourceBuffer::makeOverwritten(static_cast<std::uint32_t>(bw + 2), static_cast<std::uint32_t>(bh + 2));
    builtins.pixelShader(FilterPasses::kBoxReduceXShader)
        .draw(*blocks, *columns, FilterPasses::smallConstants(ReduceConstants{n, ox - n}, kPlace), nullptr);
    columns.reset();
    // The size is saved first because the input is released before the output is allocated.
    const auto width = input->width, height = input->height;
    input.reset();

    auto output = Media::ResourceBuffer::makeOverwritten(width, height);
    // Negating the reduction's offset turns a pixel into its block: with n = 12 and ox = 2, (x +
    // 10) / 12 reaches 1 at x = 2.
    const ExpandConstants expand{{static_cast<float>(n - ox), static_cast<float>(n - oy)}, static_cast<float>(n)};
    (tiled.value ? shared->expandTiles : shared->expand)
        .draw(*output, *blocks, FilterPasses::smallConstants(expand, kPlace), nullptr);
    out = std::move(output);
}

}  // namespace Effect
