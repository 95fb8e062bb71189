#include "effects/NoiseFilter.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "edit/Scene.h"
#include "effects/ControlMath.h"
#include "effects/FilterPasses.h"
#include "effects/OptionList.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {

constexpr const char* kPlace = "Effect::NoiseFilter::filterVideo";
constexpr std::int32_t kType4 = 3;
constexpr std::uint32_t kCellFormat = 2;  // four 32-bit floats: the lattice values as they are

std::shared_ptr<Media::ResourceBuffer> sharedTexture(Resource::LazyResourceBuffer& lazy) { return lazy.get(); }

// The pattern repeats every 8192 units along each of its three coordinates: the lattice repeats every 256,
// and the coarsest of the six octaves halves the coordinates five times (Type4's planes and Type5's wave
// repeat within it too). A scroll or change worked out in double precision is taken a whole number of periods
// nearer 0, so that it stays exact in the shader's single precision however long the object runs; one
// that is no finite number (a script's product past any double) counts 0.
constexpr double kPatternPeriod = 8192;
double withinPeriod(double value) { return std::isfinite(value) ? std::fmod(value, kPatternPeriod) : 0.0; }

}  // namespace

std::shared_ptr<const EffectItemSelect::SharedList> NoiseFilter::blendList() {
    static const OptionList list = makeOptionList({L"アルファ値と乗算", L"明るさと乗算"});
    return list;
}

std::shared_ptr<const EffectItemSelect::SharedList> NoiseFilter::typeList() {
    static const OptionList list = makeOptionList({L"Type1", L"Type2", L"Type3", L"Type4", L"Type5", L"Type6"});
    return list;
}

NoiseFilter::NoiseFilter() { declare(kFilter, kVideo, kVideo, L"加工", true); }

std::shared_ptr<NoiseFilter::CommonResource> NoiseFilter::makeCommonResource() {
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    FilterPasses::loadPass(shared->pass, "NoiseFilter.hlsl", nullptr, "Effect::NoiseFilter::createResource");
    FilterPasses::loadPass(shared->corners, "NoiseFilter.hlsl", "corners", "Effect::NoiseFilter::createResource");
    shared->constants.create();
    return shared;
}

std::array<float, 2> NoiseFilter::seedOffsets(std::int32_t seed) {
    std::mt19937 generator(static_cast<std::mt19937::result_type>(seed));
    const double u1 = static_cast<double>(generator()) / 4294967296.0;
    const double u2 = static_cast<double>(generator()) / 4294967296.0;
    return {static_cast<float>(u1), static_cast<float>(u2)};
}

void NoiseFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                              std::unique_ptr<Media::ResourceBuffer>&& in) {
    out = std::move(in);
    const double s = FilterPasses::finiteValue(strength, section) * 0.01;
    // A threshold that a script moves to no number counts 0; one far below 0 lets all of the noise through,
    // as its limit does, while staying a float whose ratio is no zero.
    double l = threshold.getValue(section) * 0.01;
    l = std::isnan(l) ? 0.0 : std::max(l, -1.0e6);
    if (s <= 0 || !out || out->empty()) return;
    const bool brightnessOnly = blendMode.value == 1;
    if (s >= 2 || l >= 1) {
        // The noise is zero everywhere.
        if (brightnessOnly) {
            const float black[4] = {0, 0, 0, 1};
            FilterPasses::builtins(kPlace)
                .pixelShader(FilterPasses::kFillShader)
                .drawGenerate(*out, FilterPasses::smallConstants(black, kPlace),
                              FilterPasses::blendState(FilterPasses::kBlendSourceInsideAlpha));
        } else {
            static constexpr float kTransparent[4] = {0, 0, 0, 0};
            out->clear(kTransparent);
        }
        return;
    }
    CommonResource* shared = commonResource();
    if (!shared) throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);

    const double perFrame = section.scene && section.scene->videoRate > 0
                                ? static_cast<double>(section.scene->videoScale) / section.scene->videoRate
                                : 0.0;
    const double t = (section.frame - section.object.firstFrame) * perFrame;
    Constants& c = shared->constants.data;
    c = Constants{};
    c.type = noiseType.value;
    c.level = static_cast<float>(s);
    c.limit = static_cast<float>(l);
    c.limitRatio = static_cast<float>(1 / (1 - l));
    // A 周期 past any image is held where a pixel's step still fits a float's integers.
    c.cycle[0] = ControlMath::heldFactor(FilterPasses::finiteValue(cycleX, section));
    c.cycle[1] = ControlMath::heldFactor(FilterPasses::finiteValue(cycleY, section));
    c.accelerate = static_cast<float>(withinPeriod(FilterPasses::finiteValue(changeSpeed, section) * t * 3));
    const std::array<float, 2> u = seedOffsets(seed.value);
    // Centred on the image.
    c.offset[0] = static_cast<float>(withinPeriod(FilterPasses::finiteValue(speedX, section) * t * 30 + u[0] * 256.0 -
                                                  out->width * static_cast<double>(c.cycle[0]) * 0.5));
    c.offset[1] = static_cast<float>(withinPeriod(FilterPasses::finiteValue(speedY, section) * t * 30 + u[1] * 256.0 -
                                                  out->height * static_cast<double>(c.cycle[1]) * 0.5));
    shared->constants.update();

    std::shared_ptr<Media::ResourceBuffer> texture;
    Resource::ResourceService* resources = Resource::ResourceService::instance();
    if (c.type == kType4) {
        if (resources)
            texture = sharedTexture(resources->randomTexture);
        else {
            if (!shared->randomTexture) Resource::ResourceService::createRandomTexture(&shared->randomTexture);
            texture = shared->randomTexture;
        }
    } else {
        if (resources)
            texture = sharedTexture(resources->noiseTexture);
        else {
            if (!shared->noiseTexture) Resource::ResourceService::createNoiseTexture(&shared->noiseTexture);
            texture = shared->noiseTexture;
        }
    }
    if (!texture) throw System::Exception::fromMessage(kPlace, "noise texture not created.", nullptr);
    FilterPasses::bindSampler(FilterPasses::kSamplerLinearWrap);
    const auto blend =
        FilterPasses::blendState(brightnessOnly ? FilterPasses::kBlendColourMask : FilterPasses::kBlendMask);
    if (c.type == kType4) {
        shared->pass.draw(*out, *texture, shared->constants, blend);
        return;
    }
    // The octaves read each cell's four lattice values with one load.
    Media::ResourceBuffer cells(texture->width, texture->height, kCellFormat);
    shared->corners.drawNoConstant(cells, *texture, nullptr);
    FilterPasses::bindConstants(shared->constants);
    shared->pass.draw2(*out, *texture, cells, blend);
}

}  // namespace Effect
