/*
 * Draws an outline round an image, in a colour or a pattern, on a target larger by the outline
 * size on each side. filterVideo sums weighted taps round each pixel: sizes up to kDirectSize read
 * the input itself, larger ones an image reduced by a whole factor, over which the full-size input
 * is then placed. The taps come from tapList, which builds a list once for a range and keeps it in
 * the class's common resource beside the shaders and constants. The remaining methods answer for
 * the pattern item: its pre-loading, its scene and dropped files.
 */
#include "effects/BorderFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "edit/Scene.h"
#include "effectShaders.h"
#include "effects/ExpandedColorFilter.h"
#include "effects/FilterPasses.h"
#include "effects/LightPasses.h"
#include "effects/MediaFileImage.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "media/pipeline/SamplerStateList.h"
#include "render/RenderSection.h"
#include "system/Exception.h"
#include "system/FileName.h"

namespace Effect {

namespace {

constexpr const char* kPlace = "Effect::BorderFilter::filterVideo";
// The order is relied on: filterVideo picks a shader as 0 or 2 for the pattern, plus 1 for the
// wide outline.
constexpr const char* kEntries[4] = {"outline", "wideOutline", "patternOutline", "widePatternOutline"};
constexpr std::uint32_t kBoxReduceX = 17, kBoxReduceY = 18;
constexpr std::size_t kLinearTransparentBorder = 0;

// Rounds up so that a last, partly filled block still gets a pixel: 100 texels in blocks of 3 give
// 34.
std::uint32_t ceilDiv(std::uint32_t a, std::uint32_t b) { return (a + b - 1) / b; }

// The mean of k texels along one axis, through the built-in reduction and the shared constants.
std::unique_ptr<Media::ResourceBuffer> reduce(Media::ResourceBuffer& source, std::uint32_t width, std::uint32_t height,
                                              std::uint32_t shader, std::int32_t k) {
    Shader::BuiltinShaderList* list = Shader::BuiltinShaderList::current();
    if (!list) throw System::Exception::fromMessage(kPlace, "built-in shaders not loaded.", nullptr);
    const std::int32_t constants[2] = {k, 0};
    // k and a zero fill only the first eight bytes; clearing the rest keeps values of an earlier
    // pass from reaching the shader.
    std::memset(list->smallConstants.data.bytes, 0, sizeof(list->smallConstants.data.bytes));
    std::memcpy(list->smallConstants.data.bytes, constants, sizeof(constants));
    list->smallConstants.update();
    auto out = Media::ResourceBuffer::makeOverwritten(width, height);
    list->pixelShader(shader).draw(*out, source, list->smallConstants, nullptr);
    return out;
}

}  // namespace

BorderFilter::BorderFilter() { declare(kFilter, kVideo, kVideo, L"装飾", false); }

// A file path takes precedence: the scene number counts only while the path is empty.
std::int32_t BorderFilter::getReferenceScene() const { return pattern.path().empty() ? pattern.scene : -1; }

bool BorderFilter::canDropFile(const std::vector<std::wstring>& paths) const {
    return paths.size() == 1 && System::FileName::findFilterIndex(pattern.fileFilter, paths.front()) > 0;
}

void BorderFilter::preInputVideo(Render::RenderSection& section) {
    // Takes the same arguments as the get call in filterVideo, so that both ask for the same
    // image.
    MediaFileImage::preLoad(pattern, section, false, cacheService);
}

bool BorderFilter::isReferenceScene(const Edit::Scene& scene) const {
    // The test for 0 or more keeps the -1 of "no scene" from being compared with an id.
    return getReferenceScene() >= 0 && static_cast<std::int64_t>(scene.id) == getReferenceScene();
}

bool BorderFilter::getReferenceSceneTime(const Edit::Scene& scene, std::int32_t frame, double& out) const {
    // Frame 60 at rate 30 and scale 1 gives 2.0. The product is formed in double, so a large frame
    // number cannot overflow, and a rate of 0 gives time 0.
    out = scene.videoRate > 0 ? frame * static_cast<double>(scene.videoScale) / scene.videoRate : 0.0;
    return true;
}

const BorderFilter::TapList& BorderFilter::tapList(CommonResource& shared, std::int32_t s, bool wide) {
    // The lock is held while the list is built, so a second thread asking for the same range waits
    // for it. The returned reference outlives the lock because std::map does not move its elements
    // when others are added.
    std::lock_guard lock(shared.tapLock);
    auto [at, made] = shared.tapLists.try_emplace({s, wide});
    if (!made) return at->second;
    struct Tap {
        float distance, weight, packed;
    };
    std::vector<Tap> taps;
    const float inverse = 1.0f / static_cast<float>(s);
    for (std::int32_t dy = -s; dy <= s; ++dy) {
        for (std::int32_t dx = -s; dx <= s; ++dx) {
            // The weight as the shader of the full window computes it.
            const float distance = std::sqrt(static_cast<float>(dx * dx + dy * dy));
            // With s = 5 the direct weight is 1.2 in the middle, 1 at distance 1, 0.2 at distance
            // 5 and 0 from distance 6 on, which drops the window's corners.
            const float weight = 1 - std::min((distance - (wide ? 0.5f : 1.0f)) * inverse, 1.0f);
            // dx = -2, dy = 1 packs to 126 + 256 × 129 = 33150. Offsets have to stay within -128 …
            // 127 for the two parts to separate again.
            if (weight > 0) taps.push_back({distance, weight, static_cast<float>(dx + 128 + 256 * (dy + 128))});
        }
    }
    // The heaviest first, so that a covered pixel reaches the full outline in few taps.
    std::stable_sort(taps.begin(), taps.end(), [](const Tap& a, const Tap& b) { return a.distance < b.distance; });
    std::vector<float> values(4 * static_cast<std::size_t>(kMaxTapPairs), 0.0f);
    // The bound protects the start table at the list's end. filterVideo asks for ranges up to 40,
    // so at most 81 × 81 = 6561 taps, below the 8064 that fit.
    for (std::size_t i = 0; i < taps.size() && i < 2 * static_cast<std::size_t>(kMaxTapPairs - kStartRegisters); ++i) {
        values[2 * i] = taps[i].packed;
        values[2 * i + 1] = taps[i].weight;
    }
    // An odd count leaves the last pair's second tap at weight 0.
    if (taps.size() % 2 != 0) values[2 * taps.size()] = static_cast<float>(128 + 256 * 128);
    // The first pair holding a tap n or more from the middle, for n = 0 … 255 (all pairs are nearer when
    // none is that far).
    const std::size_t starts = 4 * static_cast<std::size_t>(kMaxTapPairs - kStartRegisters);
    // Carried over from one n to the next, which works only because the taps are sorted by
    // distance. Nine taps lie nearer than 2, so n = 2 stores pair 9 / 2 = 4, the one that also
    // holds the ninth tap.
    std::size_t first = 0;
    for (std::size_t n = 0; n < 256; ++n) {
        while (first < taps.size() && taps[first].distance < static_cast<float>(n)) ++first;
        values[starts + n] = static_cast<float>(first / 2);
    }
    at->second.pairs = static_cast<std::int32_t>((taps.size() + 1) / 2);
    at->second.taps.create(values.data(), static_cast<std::uint32_t>(values.size() * sizeof(float)));
    return at->second;
}

std::shared_ptr<BorderFilter::CommonResource> BorderFilter::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    for (std::size_t i = 0; i < 4; ++i) {
        const Platform::Gpu::EmbeddedShader* code =
            effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "BorderFilter.hlsl", kEntries[i]);
        if (!code) {
            throw System::Exception::fromMessage("Effect::BorderFilter::createResource", "shader not embedded.",
                                                 kEntries[i]);
        }
        shared->shaders[i].loadFromMemory(code->data(), code->size());
    }
    shared->constants.create();
    return shared;
}

void BorderFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                               std::unique_ptr<Media::ResourceBuffer>&& in) {
    // An object with nothing to draw keeps its empty image: it has no outline.
    if (FilterPasses::passesEmptyImage(out, in)) return;
    // A size of 0 hands the image on before the shaders are asked for, so it needs no common
    // resource.
    const auto s = FilterPasses::pixelCount(size.getValue(section));
    if (s <= 0) {
        out = std::move(in);
        return;
    }
    CommonResource* shared = commonResource();
    if (!shared) throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);
    std::unique_ptr<Media::ResourceBuffer> tile = MediaFileImage::get(pattern, section, false, cacheService);
    const std::array<float, 4> colour = ExpandedColorFilter::lookupColor(section, *this, color);
    // A blur below 0 softens as 0 does (squared in the limit below, it would soften as much as its size).
    const auto b = static_cast<float>(std::max(FilterPasses::pixelCount(blur.getValue(section)), 0));
    const std::uint32_t w = in->width, h = in->height;
    // The outline pass writes every pixel, so the target may reuse released storage.
    auto border = Media::ResourceBuffer::makeOverwritten(w + 2 * static_cast<std::uint32_t>(s),
                                                         h + 2 * static_cast<std::uint32_t>(s));
    // The input's place in the outline: (-s, -s), unless the outline image was held at the largest side;
    // then the input stays in its middle, as the outline round it does.
    const std::int32_t ox = (static_cast<std::int32_t>(w) - static_cast<std::int32_t>(border->width)) / 2;
    // Both sides become signed before the subtraction, which would wrap if unsigned: height 100
    // and size 5 give (100 - 110) / 2 = -5.
    const std::int32_t oy = (static_cast<std::int32_t>(h) - static_cast<std::int32_t>(border->height)) / 2;
    Constants& c = shared->constants.data;
    // The constants are shared by the class's instances, so values left by an earlier draw or by
    // the other branch are cleared first.
    c = {};
    for (int i = 0; i < 4; ++i) c.color[i] = colour[i];
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    const std::size_t withPattern = tile ? 2 : 0;
    static const std::shared_ptr<Platform::Gpu::Buffer> noBuffer;
    if (s <= kDirectSize) {
        c.range = s;
        c.inverseRange = 1.0f / static_cast<float>(s);
        c.offset[0] = static_cast<float>(ox);
        c.offset[1] = static_cast<float>(oy);
        // Size 10 with a blur of 50 gives (5 + 1)² = 36; a blur of 0 gives 1, the lowest limit.
        c.limit = (static_cast<float>(s) * b / 100 + 1) * (static_cast<float>(s) * b / 100 + 1);
        const TapList& taps = tapList(*shared, s, false);
        c.tapPairs = taps.pairs;
        shared->constants.update();
        // draw2 is passed no constant buffer, so the pattern shader depends on this binding.
        d3d.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &shared->constants.buffer);
        d3d.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 1, 1, &taps.taps.buffer);
        if (tile) {
            shared->shaders[withPattern].draw2(*border, *in, *tile, nullptr);
        } else {
            shared->shaders[0].draw(*border, *in, shared->constants, nullptr);
        }
        d3d.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 1, 1, &noBuffer);
        // The direct passes draw the input over the outline themselves.
    } else {
        // A reduced image keeps the window at about 81 × 81 taps.
        const std::int32_t k = s / kDirectSize + 1;
        // Size 100 gives k = 3 and sr = 34; size 41 gives k = 2 and sr = 21. As s / k stays below
        // 40, sr never exceeds 40, which keeps the tap list within its capacity.
        const std::int32_t sr = (s + k) / k;
        const auto uk = static_cast<std::uint32_t>(k);
        auto rows = reduce(*in, w, ceilDiv(h, uk), kBoxReduceY, k);
        auto reduced = reduce(*rows, ceilDiv(w, uk), rows->height, kBoxReduceX, k);
        rows.reset();
        const float fw = static_cast<float>(w), fh = static_cast<float>(h), fs = static_cast<float>(s);
        // The sr steps on either side together span this many full-size pixels: 100 + 2 × 2 = 104
        // for size 100, about 3.06 a step.
        const float reach = static_cast<float>(2 * (k - 1)) + fs;
        c.range = sr;
        c.inverseRange = 1.0f / static_cast<float>(sr);
        c.ratio[0] = 1 / fw;
        c.ratio[1] = 1 / fh;
        c.step[0] = reach / fw / static_cast<float>(sr);
        c.step[1] = reach / fh / static_cast<float>(sr);
        // Goes back sr steps, the whole reach, from the pixel's place in the input: width 200 and
        // size 100 give -0.5 - 0.52 = -1.02.
        c.offset[0] = static_cast<float>(ox) / fw - static_cast<float>(sr) * c.step[0];
        c.offset[1] = static_cast<float>(oy) / fh - static_cast<float>(sr) * c.step[1];
        c.limit = (static_cast<float>(sr) * b / 100 + 1) * (static_cast<float>(sr) * b / 100 + 1);
        const TapList& taps = tapList(*shared, sr, true);
        c.tapPairs = taps.pairs;
        shared->constants.update();
        // Coordinates run outside 0 … 1 here, so the sampler decides what a tap beyond the image
        // reads.
        if (d3d.samplerStates) d3d.bindPixelSampler0(d3d.samplerStates->get(kLinearTransparentBorder));
        d3d.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &shared->constants.buffer);
        d3d.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 1, 1, &taps.taps.buffer);
        if (tile) {
            shared->shaders[withPattern + 1].draw2(*border, *reduced, *tile, nullptr);
        } else {
            shared->shaders[1].draw(*border, *reduced, shared->constants, nullptr);
        }
        d3d.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 1, 1, &noBuffer);
        // Uses the full-size input, so the object keeps its detail although its outline came from
        // the reduced image; the input may be released only after this.
        LightPasses::place(*in, *border, LightPasses::kOver);
    }
    in.reset();
    out = std::move(border);
}

}  // namespace Effect
