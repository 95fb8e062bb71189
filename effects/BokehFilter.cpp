#include "effects/BokehFilter.h"

#include <cmath>
#include <vector>

#include "effectShaders.h"
#include "effects/FilterPasses.h"
#include "media/CpuAccessBuffer.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "media/pipeline/SamplerStateList.h"
#include "render/RenderSection.h"
#include "system/Exception.h"
#include "system/Log.h"

namespace Effect {

namespace {

constexpr const char* kPlace = "Effect::BokehFilter::filterVideo";
constexpr std::uint32_t kBoxReduceX = 17, kBoxReduceY = 18;
constexpr std::size_t kLinearTransparentBorder = 0, kLinearClamp = 1;
constexpr std::uint32_t kR32G32B32A32UInt = 3;
// Rows a compute group sums (kLines of effects/BokehFilterSums.hlsl).
constexpr std::uint32_t kSumLines = 8;
// The largest half float, which bounds every channel of the image (kLargest of the row sums).
constexpr double kLargest = 65504;

constexpr const char* kCreatePlace = "Effect::BokehFilter::createResource";

void load(Media::PixelShader& shader, const char* file, const char* entry) {
    FilterPasses::loadPass(shader, file, entry, kCreatePlace);
}

void loadCompute(Media::ComputeShader& shader, const char* file, const char* entry) {
    const Platform::Gpu::EmbeddedShader* code = effectShaders.find(Platform::Gpu::ShaderStage::Compute, file, entry);
    if (!code) throw System::Exception::fromMessage(kCreatePlace, "shader not embedded.", entry);
    shader.loadFromMemory(code->data(), code->size());
}

Shader::BuiltinShaderList& builtins() { return FilterPasses::builtins(kPlace); }

// A pass whose constants are 16 bytes or fewer, through the shared small constants.
template <typename T>
void drawSmall(Media::PixelShader& shader, const T& value, Media::ResourceBuffer& target,
               Media::ResourceBuffer& source) {
    shader.draw(target, source, FilterPasses::smallConstants(value, kPlace), nullptr);
}

// Reads a mask back once: whether any texel covers, and its runs (see Mask).
void readMask(BokehFilter::Mask& mask) {
    Media::ResourceBuffer& image = *mask.image;
    Media::CpuAccessBuffer staging(image.width, image.height, Media::Direct3DService::Get().maskFormat);
    Media::Direct3DService::Get().context->copyResource(staging.texture, image.texture);
    std::vector<float> spans, singles;
    double weights = 0;
    {
        Media::CpuAccessBuffer::Read read(staging);
        for (std::uint32_t y = 0; y < image.height; ++y) {
            const std::uint8_t* row = read.data() + static_cast<std::size_t>(y) * read.rowPitch();
            for (std::uint32_t x = 0; x < image.width;) {
                const std::uint8_t value = row[x];
                std::uint32_t end = x + 1;
                while (end < image.width && row[end] == value) ++end;
                if (value != 0) {
                    // The shaders read the mask as unorm: the weight is value / 255.
                    const float weight = static_cast<float>(value) / 255.0f;
                    std::vector<float>& list = end - x > 1 ? spans : singles;
                    list.insert(list.end(),
                                {static_cast<float>(y), static_cast<float>(x), static_cast<float>(end), weight});
                    weights += static_cast<double>(weight) * (end - x);
                }
                x = end;
            }
        }
    }
    mask.spanCount = static_cast<std::int32_t>(spans.size() / 4);
    mask.singleCount = static_cast<std::int32_t>(singles.size() / 4);
    mask.covered = mask.spanCount + mask.singleCount > 0;
    mask.weights = static_cast<float>(weights);
    constexpr std::size_t kTables = 4 * (BokehFilter::kMaxRuns - BokehFilter::kRowStartRegisters);
    if (!mask.covered || mask.spanCount + mask.singleCount > static_cast<std::int32_t>(kTables / 4) ||
        image.height > 127) {
        return;
    }
    std::vector<float> values = spans;
    values.insert(values.end(), singles.begin(), singles.end());
    values.resize(4 * BokehFilter::kMaxRuns, 0.0f);
    // Where each mask row's runs start in either part of the list, rows 0 … height (the end).
    std::size_t span = 0, single = 0;
    for (std::uint32_t row = 0; row <= image.height; ++row) {
        while (span < spans.size() && spans[span] < static_cast<float>(row)) span += 4;
        while (single < singles.size() && singles[single] < static_cast<float>(row)) single += 4;
        values[kTables + row] = static_cast<float>(span / 4);
        values[kTables + 128 + row] = static_cast<float>(static_cast<std::size_t>(mask.spanCount) + single / 4);
    }
    mask.runs.create(values.data(), static_cast<std::uint32_t>(values.size() * sizeof(float)));
}

std::uint32_t ceilDiv(std::uint32_t a, std::uint32_t b) { return (a + b - 1) / b; }

// The 32-bit integer sums of `source` (bound at compute slot `slot`) that `shader` writes, every texel of
// them, into a new buffer `width` wide and as high as the source, in groupsX × groupsY groups.
std::unique_ptr<Media::ResourceBuffer> integerSums(Media::ComputeShader& shader,
                                                   const Media::ConstantBufferCommon& constants,
                                                   Media::ResourceBuffer& source, std::uint32_t slot,
                                                   std::uint32_t width, std::uint32_t groupsX, std::uint32_t groupsY) {
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    Platform::Gpu::DeviceContext& context = *d3d.context;
    auto sums = std::make_unique<Media::ResourceBuffer>(0, 0, kR32G32B32A32UInt);
    sums->width = width;
    sums->height = source.height;
    sums->createTexture2D(nullptr, 0, true);
    static const std::shared_ptr<Platform::Gpu::ShaderResourceView> noView;
    static const std::shared_ptr<Platform::Gpu::UnorderedAccessView> noAccess;
    context.setConstantBuffers(Platform::Gpu::ShaderStage::Compute, 0, 1, &constants.buffer);
    const std::shared_ptr<Platform::Gpu::ShaderResourceView>& view = source.createShaderResourceView();
    context.setShaderResources(Platform::Gpu::ShaderStage::Compute, slot, 1, &view);
    d3d.setComputeUnorderedAccessView(0, *sums);
    shader.dispatch(groupsX, groupsY, 1);
    context.setShaderResources(Platform::Gpu::ShaderStage::Compute, slot, 1, &noView);
    context.setComputeUnorderedAccessViews(0, 1, &noAccess);
    return sums;
}

// Runs `draw` with the window's constants at pixel slot b0 and its runs at b1.
template <typename Draw>
void withRuns(const Media::ConstantBufferCommon& constants, const Media::ConstantBufferCommon& runs, Draw draw) {
    Platform::Gpu::DeviceContext& context = *Media::Direct3DService::Get().context;
    static const std::shared_ptr<Platform::Gpu::Buffer> noBuffer;
    context.setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &constants.buffer);
    context.setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 1, 1, &runs.buffer);
    draw();
    context.setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 1, 1, &noBuffer);
}

}  // namespace

std::shared_ptr<BokehFilter::CommonResource> BokehFilter::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    load(shared->expand, "BokehFilter.hlsl", "expand");
    load(shared->sameSize, "BokehFilter.hlsl", "sameSize");
    load(shared->sampled, "BokehFilter.hlsl", "sampled");
    load(shared->runsExpand, "BokehFilterRuns.hlsl", "runsExpand");
    load(shared->runsKept, "BokehFilterRuns.hlsl", "runsKept");
    load(shared->reducedRuns, "BokehFilterReduced.hlsl", "reducedRuns");
    loadCompute(shared->rowSums, "BokehFilterSums.hlsl", "rowSums");
    loadCompute(shared->strideSums, "BokehFilterReduced.hlsl", "strideSums");
    shared->runConstants.create();
    shared->reducedConstants.create();
    load(shared->raiseLight, "BokashiFilterLight.hlsl", "raiseLight");
    load(shared->lowerLight, "BokashiFilterLight.hlsl", "lowerLight");
    shared->constants.create();
    return shared;
}

void BokehFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                              std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (FilterPasses::passesEmptyImage(out, in)) return;
    CommonResource* shared = commonResource();
    if (!shared) throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);
    // The highlight transform always runs, so that light strength 0 still clamps the colour to 0..1. It is
    // taken relative to e, so that the transparent texels around a grown image stay 0 through the
    // logarithm instead of turning into −∞ at the corners.
    // A script may move the strength to any number: it is held to the item's range, as the item's own
    // points are, since below it the inverse divides by a base of 0 or less and above it the raised
    // colour leaves the half floats of the image; no number acts as 0.
    const double strength = lightStrength.getValue(section);
    const double highest = lightStrength.maximum() / static_cast<double>(lightStrength.scale());
    const double held = strength > 0 ? std::min(strength, highest) : 0.0;
    const float base = static_cast<float>(held) * 0.15f + 1.0f;
    auto raised = Media::ResourceBuffer::makeOverwritten(in->width, in->height);
    drawSmall(shared->raiseLight, base, *raised, *in);
    in.reset();
    // Inside a filter object the image is the frame and keeps its size.
    const bool keep = keepSize.value || section.filterObjectMode;
    const std::int32_t r = FilterPasses::pixelExtent(range.getValue(section));
    std::unique_ptr<Media::ResourceBuffer> blurred = lensBlur(std::move(raised), shape.value, r, keep);
    auto output = Media::ResourceBuffer::makeOverwritten(blurred->width, blurred->height);
    drawSmall(shared->lowerLight, 1.0f / base, *output, *blurred);
    out = std::move(output);
}

const BokehFilter::Mask& BokehFilter::windowMask(CommonResource& shared, std::int32_t figure, std::int32_t d) {
    Resource::FigureList* list = figures;
    if (!list && Resource::ResourceService::instance()) list = &Resource::ResourceService::instance()->figures;
    auto maskOf = [&](std::int32_t index) -> const Mask& {
        std::lock_guard lock(shared.maskLock);
        auto [at, made] = shared.masks.try_emplace({index, d});
        if (made && list) {
            // The background figure takes the scene's size: here the window's.
            std::unique_ptr<Media::ResourceBuffer> image = list->renderFigure(index, d, d, d, d);
            if (image && image->width == static_cast<std::uint32_t>(d) &&
                image->height == static_cast<std::uint32_t>(d)) {
                at->second.image = std::move(image);
                readMask(at->second);
            }
        }
        return at->second;
    };
    const Mask& chosen = maskOf(figure);
    if (chosen.covered) return chosen;
    if (!shapeWarned) {
        shapeWarned = true;
        System::Log::warn(kPlace, "figure %d gives no window mask, 円 is used", figure);
    }
    const Mask& circle = maskOf(kCircle);
    if (!circle.covered) throw System::Exception::fromMessage(kPlace, "no window mask.", nullptr);
    return circle;
}

std::unique_ptr<Media::ResourceBuffer> BokehFilter::lensBlur(std::unique_ptr<Media::ResourceBuffer> input,
                                                             std::int32_t figure, std::int32_t r, bool keep) {
    if (r <= 0 || !input) return input;
    CommonResource* sharedPointer = commonResource();
    if (!sharedPointer) throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);
    CommonResource& shared = *sharedPointer;
    const std::uint32_t w = input->width, h = input->height;
    const std::uint32_t grow = keep ? 0 : 2 * static_cast<std::uint32_t>(r);
    auto output = Media::ResourceBuffer::makeOverwritten(w + grow, h + grow);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float ow = static_cast<float>(output->width), oh = static_cast<float>(output->height);
    const std::int32_t d = 2 * r + 1;
    Constants& c = shared.constants.data;
    if (d <= kDirectWindow) {
        const Mask& mask = windowMask(shared, figure, d);
        const auto fd = static_cast<float>(d);
        const float offX = (fw - fd - ow) / 2, offY = (fh - oh + fd) / 2;
        Media::Direct3DService& d3d = Media::Direct3DService::Get();
        // Runs beat taps unless the mask changes from texel to texel.
        if (!mask.runs.buffer || 2 * mask.spanCount + mask.singleCount >= d * d) {
            c = {{offX, offY}, {}, {}, d, 0};
            shared.constants.update();
            d3d.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &shared.constants.buffer);
            (keep ? shared.sameSize : shared.expand).draw2(*output, *input, *mask.image, nullptr);
            return output;
        }
        runWindow(shared, mask, *input, *output, offX, offY, keep);
        return output;
    }
    // A large window on an image reduced s times: every sample of the window stands for s pixels.
    const std::int32_t s = d / kDirectWindow + 1;
    const std::int32_t dr = (d + s) / s;
    const auto us = static_cast<std::uint32_t>(s);
    Shader::BuiltinShaderList& list = builtins();
    struct Reduce {
        std::int32_t step, offset;
    };
    auto rows = Media::ResourceBuffer::makeOverwritten(w, ceilDiv(h, us));
    drawSmall(list.pixelShader(kBoxReduceY), Reduce{s, 0}, *rows, *input);
    input.reset();
    auto reduced = Media::ResourceBuffer::makeOverwritten(ceilDiv(w, us), rows->height);
    drawSmall(list.pixelShader(kBoxReduceX), Reduce{s, 0}, *reduced, *rows);
    rows.reset();
    const Mask& mask = windowMask(shared, figure, dr);
    const float offX = (fw - ow) / 2, offY = (fh - oh) / 2;
    const float stepX = static_cast<float>(s) / fw, stepY = static_cast<float>(s) / fh;
    const auto fdr = static_cast<float>(dr);
    c = {{offX / fw - (fdr - 1) * stepX / 2, (fdr + 1) * stepY / 2 + offY / fh},
         {stepX, stepY},
         {1 / fw, 1 / fh},
         dr,
         0};
    // The lattice of the samples: t from 0 to the last column's last tap.
    const std::uint32_t count = output->width + static_cast<std::uint32_t>((dr - 1) * s);
    if (mask.runs.buffer && count + us <= Media::ResourceBuffer::kMaxSize) {
        ReducedConstants& rc = shared.reducedConstants.data;
        const auto rw = static_cast<float>(reduced->width), rh = static_cast<float>(reduced->height);
        const auto scale = static_cast<float>(4.0e9 / (static_cast<double>(dr) * kLargest));
        rc = {{scale, scale, scale, scale},
              (0.5f / fw + c.offset[0]) * rw - 0.5f,
              rw / fw,
              (0.5f / fh + c.offset[1]) * rh - 0.5f,
              rh / fh,
              s,
              static_cast<std::int32_t>(count),
              static_cast<std::int32_t>(reduced->width),
              static_cast<std::int32_t>(reduced->height),
              0,
              keep ? 1 : 0,
              1 / mask.weights,
              dr};
        reducedRunWindow(shared, mask, *reduced, *output, count + us);
        return output;
    }
    shared.constants.update();
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    if (d3d.samplerStates)
        d3d.bindPixelSampler0(d3d.samplerStates->get(keep ? kLinearClamp : kLinearTransparentBorder));
    d3d.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &shared.constants.buffer);
    shared.sampled.draw2(*output, *reduced, *mask.image, nullptr);
    return output;
}

void BokehFilter::runWindow(CommonResource& shared, const Mask& mask, Media::ResourceBuffer& input,
                            Media::ResourceBuffer& output, float offX, float offY, bool keep) {
    // A run spans at most the window's side, so that scale keeps its sums below 2^32.
    const auto d = static_cast<double>(mask.image->width);
    const auto scale = static_cast<float>(4.0e9 / (d * kLargest));
    RunConstants& c = shared.runConstants.data;
    c = {{scale, scale, scale, scale},
         {offX, offY},
         static_cast<std::int32_t>(input.width),
         static_cast<std::int32_t>(input.height),
         mask.spanCount,
         mask.singleCount,
         1 / mask.weights,
         static_cast<std::int32_t>(mask.image->width)};
    shared.runConstants.update();
    std::unique_ptr<Media::ResourceBuffer> sums = integerSums(shared.rowSums, shared.runConstants, input, 0,
                                                              input.width + 1, 1, ceilDiv(input.height, kSumLines));
    withRuns(shared.runConstants, mask.runs,
             [&] { (keep ? shared.runsKept : shared.runsExpand).draw2(output, *sums, input, nullptr); });
}

void BokehFilter::reducedRunWindow(CommonResource& shared, const Mask& mask, Media::ResourceBuffer& reduced,
                                   Media::ResourceBuffer& output, std::uint32_t sumsWidth) {
    shared.reducedConstants.update();
    const auto lines = static_cast<std::uint32_t>(shared.reducedConstants.data.stride) * reduced.height;
    std::unique_ptr<Media::ResourceBuffer> sums =
        integerSums(shared.strideSums, shared.reducedConstants, reduced, 1, sumsWidth, ceilDiv(lines, kSumLines), 1);
    withRuns(shared.reducedConstants, mask.runs, [&] { shared.reducedRuns.drawNoConstant(output, *sums, nullptr); });
}

}  // namespace Effect
