#include "effects/BokashiFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>

#include "effectShaders.h"
#include "effects/FilterPasses.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "media/pipeline/SamplerStateList.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {

// The passes' entry points, in the order of CommonResource's arrays.
constexpr std::string_view kEntries[6] = {"expandHorizontal",    "expandVertical",   "transparentHorizontal",
                                          "transparentVertical", "repeatHorizontal", "repeatVertical"};

const Platform::Gpu::EmbeddedShader& embedded(Platform::Gpu::ShaderStage stage, std::string_view file,
                                              std::string_view entry) {
    const Platform::Gpu::EmbeddedShader* code = effectShaders.find(stage, file, entry);
    if (!code) {
        throw System::Exception::fromMessage("Effect::BokashiFilter::createResource", "shader not embedded.",
                                             std::string(entry));
    }
    return *code;
}

// Sampler states of the program's list (media/pipeline/SamplerStateList.h).
constexpr std::size_t kLinearTransparentBorder = 0, kLinearClamp = 1, kPointTransparentBorder = 5, kPointClamp = 6;

// Lines a compute group runs (kLines of effects/BokashiFilterCompute.hlsl).
constexpr std::uint32_t kComputeLines = 8;

// The window sums' shaders for this device. A GPU filters a sample in its texture units, so two texels a
// sample halve the reads; a software rasterizer filters in code, and there one linear sample costs about
// twice the two loads it stands for (a 1080p frame, one thread: radius 1 148 against 72 ms, radius 5 301
// against 180 ms), so it reads every texel, a point sample each (cheaper again than a load there).
BokashiFilter::Path windowPath() {
    const Media::Direct3DService* d3d = Media::Direct3DService::instance();
    const bool software = d3d && d3d->device && d3d->device->adapterDesc().softwareRasterizer;
    return software ? BokashiFilter::Path::PixelDirect : BokashiFilter::Path::Pixel;
}

// A box radius from which a software rasterizer's expanding blur takes the running sums at any summed
// radius: they load four texels a pixel and an axis for both boxes, where the window sums load every
// texel of both windows (a 1080p frame, radius 5: 50 against 100 ms; radius 12: 55 against 170 ms).
constexpr std::int32_t kSoftwareRunningSumBox = 2;

BokashiFilter::Path autoPath(std::int32_t summed, std::int32_t largestBox, std::int32_t mode) {
    if (summed >= BokashiFilter::kComputeRadius) return BokashiFilter::Path::Compute;
    const BokashiFilter::Path window = windowPath();
    const bool expand = mode != BokashiFilter::kTransparent && mode != BokashiFilter::kRepeat;
    if (window == BokashiFilter::Path::PixelDirect && expand && largestBox >= kSoftwareRunningSumBox)
        return BokashiFilter::Path::Compute;
    return window;
}

std::int32_t nearest(double v) { return FilterPasses::pixelCount(v); }

// Whether the blur expands (mode) and its grown sides stay within the buffer's limit; past it the passes
// run a box at a time, each growing its side only while the side fits.
bool expandsWithin(const Media::ResourceBuffer& input, std::int32_t mode, std::int32_t x, std::int32_t y) {
    const auto grown = [](std::uint32_t side, std::int32_t radius) {
        return std::uint64_t{side} + 2 * static_cast<std::uint64_t>(radius);
    };
    return mode != BokashiFilter::kTransparent && mode != BokashiFilter::kRepeat &&
           grown(input.width, x) <= Media::ResourceBuffer::kMaxSize &&
           grown(input.height, y) <= Media::ResourceBuffer::kMaxSize;
}

// Draws a light pass, whose one float constant sits in the shared 16-byte constants.
std::unique_ptr<Media::ResourceBuffer> drawWithFloat(Media::PixelShader& shader, float value,
                                                     Media::ResourceBuffer& source) {
    Shader::BuiltinShaderList* list = Shader::BuiltinShaderList::current();
    if (!list) {
        throw System::Exception::fromMessage("Effect::BokashiFilter::filterVideo", "built-in shaders not loaded.",
                                             nullptr);
    }
    std::memset(list->smallConstants.data.bytes, 0, sizeof(list->smallConstants.data.bytes));
    std::memcpy(list->smallConstants.data.bytes, &value, sizeof(value));
    list->smallConstants.update();
    auto target = std::make_unique<Media::ResourceBuffer>(source.width, source.height);
    shader.draw(*target, source, list->smallConstants, nullptr);
    return target;
}

}  // namespace

std::shared_ptr<BokashiFilter::CommonResource> BokashiFilter::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders; its
    // passes then throw.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    for (std::size_t i = 0; i < std::size(kEntries); ++i) {
        const auto& ps = embedded(Platform::Gpu::ShaderStage::Pixel, "BokashiFilter.hlsl", kEntries[i]);
        shared->pixelShaders[i].loadFromMemory(ps.data(), ps.size());
        const auto& paired = embedded(Platform::Gpu::ShaderStage::Pixel, "BokashiFilterPaired.hlsl", kEntries[i]);
        shared->pairedShaders[i].loadFromMemory(paired.data(), paired.size());
        const auto& point = embedded(Platform::Gpu::ShaderStage::Pixel, "BokashiFilterPoint.hlsl", kEntries[i]);
        shared->pointShaders[i].loadFromMemory(point.data(), point.size());
        const auto& cs = embedded(Platform::Gpu::ShaderStage::Compute, "BokashiFilterCompute.hlsl", kEntries[i]);
        shared->computeShaders[i].loadFromMemory(cs.data(), cs.size());
    }
    const auto& box1 = embedded(Platform::Gpu::ShaderStage::Pixel, "BokashiFilterPoint.hlsl", "repeatBox1");
    shared->repeatBox1.loadFromMemory(box1.data(), box1.size());
    constexpr std::string_view kTransposed[3] = {"expandTransposed", "transparentTransposed", "repeatTransposed"};
    for (std::size_t i = 0; i < std::size(kTransposed); ++i) {
        const auto& cs = embedded(Platform::Gpu::ShaderStage::Compute, "BokashiFilterTwoBoxes.hlsl", kTransposed[i]);
        shared->transposedShaders[i].loadFromMemory(cs.data(), cs.size());
    }
    const auto& raise = embedded(Platform::Gpu::ShaderStage::Pixel, "BokashiFilterLight.hlsl", "raiseLight");
    shared->raiseLight.loadFromMemory(raise.data(), raise.size());
    const auto& lower = embedded(Platform::Gpu::ShaderStage::Pixel, "BokashiFilterLight.hlsl", "lowerLight");
    shared->lowerLight.loadFromMemory(lower.data(), lower.size());
    shared->constants.create();
    shared->twoBoxConstants.create();
    return shared;
}

BokashiFilter::CommonResource& BokashiFilter::resources() {
    CommonResource* shared = commonResource();
    if (!shared) {
        throw System::Exception::fromMessage("Effect::BokashiFilter::execute", "shaders not created.", nullptr);
    }
    return *shared;
}

std::int32_t BokashiFilter::radiusOf(double value) {
    if (!(value > 0)) return 0;
    return nearest(std::min(value, static_cast<double>(Media::ResourceBuffer::kMaxSize)));
}

void BokashiFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (FilterPasses::passesEmptyImage(out, in)) return;
    // A script may return more than the item allows (or not a number).
    const double strength = lightStrength.getValue(section);
    const std::int32_t light = strength > 0 ? nearest(std::min(strength, kMaxLight)) : 0;
    // Inside a filter object the image is the frame: it must keep its size, and its edges repeat.
    const std::int32_t mode = (keepSize.value || section.filterObjectMode) ? kRepeat : kExpand;
    const std::int32_t radius = radiusOf(range.getValue(section));
    const auto ratio = static_cast<float>(aspect.getValue(section) * 0.01);
    if (light <= 0) {
        out = execute(std::move(in), radius, ratio, mode);
        return;
    }
    // Blurring e^(base × c + 1) and taking the logarithm afterwards lets bright parts dominate the mean.
    CommonResource& shared = resources();
    const float base = static_cast<float>(light) * 0.15f + 1.0f;
    std::unique_ptr<Media::ResourceBuffer> raised = drawWithFloat(shared.raiseLight, base, *in);
    in.reset();
    std::unique_ptr<Media::ResourceBuffer> blurred = execute(std::move(raised), radius, ratio, mode);
    out = drawWithFloat(shared.lowerLight, 1.0f / base, *blurred);
}

BokashiFilter::AxisRadii BokashiFilter::axisRadii(std::int32_t range, float aspect) {
    // Clamped, a product stays within -range..range; past -1..1 it is 0 either way (NaN keeps both radii).
    aspect = std::clamp(aspect, -1.0f, 1.0f);
    AxisRadii radii{range, range};
    if (aspect > 0) radii.y = std::max(static_cast<std::int32_t>((1.0f - aspect) * static_cast<float>(range)), 0);
    if (aspect < 0) radii.x = std::max(static_cast<std::int32_t>((aspect + 1.0f) * static_cast<float>(range)), 0);
    return radii;
}

std::unique_ptr<Media::ResourceBuffer> BokashiFilter::execute(std::unique_ptr<Media::ResourceBuffer> input,
                                                              std::int32_t range, float aspect, std::int32_t mode,
                                                              Path path) {
    // Nothing to blur: no image grows out of an empty one.
    if (range <= 0 || !input || input->empty()) return input;
    const auto [x, y] = axisRadii(range, aspect);
    // Two boxes per axis: vertical, horizontal, vertical, horizontal; a radius of 0 skips its pass.
    const std::int32_t radii[4] = {y - y / 2, x - x / 2, y / 2, x / 2};
    if (path == Path::Auto) path = autoPath(x + y, std::max(radii[0], radii[1]), mode);
    CommonResource& shared = resources();
    // Expanding, the boxes are one convolution and their order does not matter: the running sums then
    // take both boxes of an axis at once, vertical then horizontal, each pass writing its result
    // transposed, unless a side would grow past the buffer's limit (the passes one by one then keep it).
    if (path == Path::Compute && x > 0 && y > 0 && expandsWithin(*input, mode, x, y)) {
        input = transposedPass(shared, std::move(input), kExpand, radii[0], radii[2]);
        return transposedPass(shared, std::move(input), kExpand, radii[1], radii[3]);
    }
    // The same size: the four boxes in their order, each walking columns, which alternate between the
    // axes as long as no box is skipped.
    if (path == Path::Compute && (mode == kTransparent || mode == kRepeat) && radii[2] > 0 && radii[3] > 0) {
        for (const std::int32_t radius : radii) input = transposedPass(shared, std::move(input), mode, radius, 0);
        return input;
    }
    for (int i = 0; i < 4; ++i) {
        // A vertical and a horizontal box of radius 1 with the repeated edge, texel by texel: one pass.
        if (i % 2 == 0 && radii[i] == 1 && radii[i + 1] == 1 && mode == kRepeat && path == Path::PixelDirect &&
            Media::Direct3DService::Get().samplerStates) {
            input = repeatBox1(shared, std::move(input));
            ++i;
            continue;
        }
        if (radii[i] > 0) input = pass(shared, std::move(input), i % 2 == 0, radii[i], mode, path);
    }
    return input;
}

std::unique_ptr<Media::ResourceBuffer> BokashiFilter::executeBox(std::unique_ptr<Media::ResourceBuffer> input,
                                                                 std::int32_t range, std::int32_t mode, Path path) {
    if (range <= 0 || !input || input->empty()) return input;
    if (path == Path::Auto) path = autoPath(range, range, mode);
    CommonResource& shared = resources();
    if (path == Path::Compute && expandsWithin(*input, mode, range, range)) {
        input = transposedPass(shared, std::move(input), kExpand, range, 0);
        return transposedPass(shared, std::move(input), kExpand, range, 0);
    }
    if (path == Path::Compute && (mode == kTransparent || mode == kRepeat)) {
        input = transposedPass(shared, std::move(input), mode, range, 0);
        return transposedPass(shared, std::move(input), mode, range, 0);
    }
    input = pass(shared, std::move(input), true, range, mode, path);
    return pass(shared, std::move(input), false, range, mode, path);
}

std::unique_ptr<Media::ResourceBuffer> BokashiFilter::pass(CommonResource& shared,
                                                           std::unique_ptr<Media::ResourceBuffer> input, bool vertical,
                                                           std::int32_t r, std::int32_t mode, Path path) {
    if (mode != kTransparent && mode != kRepeat) mode = kExpand;
    std::uint32_t width = input->width, height = input->height;
    std::uint32_t& side = vertical ? height : width;
    // A side that would grow past the largest image keeps its length instead, its blur beyond the edge
    // given up on both ends alike (the transparent edge is the grown box cut evenly): a buffer cut at its
    // limit would keep the grown image's start only and move the object's centre.
    if (mode == kExpand && std::uint64_t{side} + 2 * static_cast<std::uint64_t>(r) > Media::ResourceBuffer::kMaxSize)
        mode = kTransparent;
    if (mode == kExpand) side += 2 * static_cast<std::uint32_t>(r);
    // The pass writes every pixel of its output.
    auto output = Media::ResourceBuffer::makeOverwritten(width, height);
    shared.constants.data = {static_cast<std::int32_t>(output->width), static_cast<std::int32_t>(output->height), r,
                             1.0f / static_cast<float>(2 * r + 1)};
    shared.constants.update();
    const std::size_t kind = static_cast<std::size_t>(mode) * 2 + (vertical ? 1 : 0);
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    Platform::Gpu::DeviceContext& context = *d3d.context;
    // The paired and the point passes need the program's samplers; without them every texel is loaded.
    if (path == Path::Pixel && !d3d.samplerStates) path = Path::PixelDirect;
    if (path == Path::PixelDirect) {
        context.setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &shared.constants.buffer);
        if (!d3d.samplerStates) {
            shared.pixelShaders[kind].drawNoConstant(*output, *input, nullptr);
            return output;
        }
        d3d.bindPixelSampler0(d3d.samplerStates->get(mode == kRepeat ? kPointClamp : kPointTransparentBorder));
        shared.pointShaders[kind].drawNoConstant(*output, *input, nullptr);
        return output;
    }
    if (path != Path::Compute) {
        // The paired samples take what lies beyond the edge from the sampler.
        d3d.bindPixelSampler0(d3d.samplerStates->get(mode == kRepeat ? kLinearClamp : kLinearTransparentBorder));
        context.setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &shared.constants.buffer);
        shared.pairedShaders[kind].drawNoConstant(*output, *input, nullptr);
        return output;
    }
    context.setConstantBuffers(Platform::Gpu::ShaderStage::Compute, 0, 1, &shared.constants.buffer);
    // One thread a column for a vertical pass, one a row for a horizontal one, kComputeLines to a group.
    const std::uint32_t columnGroups = (output->width + kComputeLines - 1) / kComputeLines;
    const std::uint32_t rowGroups = (output->height + kComputeLines - 1) / kComputeLines;
    dispatchLines(shared.computeShaders[kind], *input, *output, vertical ? columnGroups : 1, vertical ? 1 : rowGroups);
    return output;
}

std::unique_ptr<Media::ResourceBuffer> BokashiFilter::repeatBox1(CommonResource& shared,
                                                                 std::unique_ptr<Media::ResourceBuffer> input) {
    auto output = Media::ResourceBuffer::makeOverwritten(input->width, input->height);
    shared.constants.data = {static_cast<std::int32_t>(output->width), static_cast<std::int32_t>(output->height), 1,
                             1.0f / 9};
    shared.constants.update();
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    d3d.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &shared.constants.buffer);
    d3d.bindPixelSampler0(d3d.samplerStates->get(kPointClamp));
    shared.repeatBox1.drawNoConstant(*output, *input, nullptr);
    return output;
}

std::unique_ptr<Media::ResourceBuffer> BokashiFilter::transposedPass(CommonResource& shared,
                                                                     std::unique_ptr<Media::ResourceBuffer> input,
                                                                     std::int32_t mode, std::int32_t first,
                                                                     std::int32_t second) {
    // Each column of the input (when expanding grown by both radii at either end) becomes a row of the
    // output.
    const std::uint32_t grow = mode == kExpand ? 2 * static_cast<std::uint32_t>(first + second) : 0;
    auto output = Media::ResourceBuffer::makeOverwritten(input->height + grow, input->width);
    shared.twoBoxConstants.data = {static_cast<std::int32_t>(output->width),
                                   static_cast<std::int32_t>(output->height),
                                   first,
                                   second,
                                   1.0f / (static_cast<float>(2 * first + 1) * static_cast<float>(2 * second + 1)),
                                   {}};
    shared.twoBoxConstants.update();
    Media::Direct3DService::Get().context->setConstantBuffers(Platform::Gpu::ShaderStage::Compute, 0, 1,
                                                              &shared.twoBoxConstants.buffer);
    // One thread a column of the input, which is a row of the output.
    dispatchLines(shared.transposedShaders[static_cast<std::size_t>(mode)], *input, *output,
                  (output->height + kComputeLines - 1) / kComputeLines, 1);
    return output;
}

void BokashiFilter::dispatchLines(Media::ComputeShader& shader, Media::ResourceBuffer& input,
                                  Media::ResourceBuffer& output, std::uint32_t groupsX, std::uint32_t groupsY) {
    static const std::shared_ptr<Platform::Gpu::ShaderResourceView> noView;
    static const std::shared_ptr<Platform::Gpu::UnorderedAccessView> noAccess;
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    Platform::Gpu::DeviceContext& context = *d3d.context;
    const std::shared_ptr<Platform::Gpu::ShaderResourceView>& view = input.createShaderResourceView();
    context.setShaderResources(Platform::Gpu::ShaderStage::Compute, 0, 1, &view);
    d3d.setComputeUnorderedAccessView(0, output);
    shader.dispatch(groupsX, groupsY, 1);
    context.setShaderResources(Platform::Gpu::ShaderStage::Compute, 0, 1, &noView);
    context.setComputeUnorderedAccessViews(0, 1, &noAccess);
}

}  // namespace Effect
