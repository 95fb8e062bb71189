#include "effects/EdgeFilter.h"

#include "effects/ControlMath.h"
#include "effects/ExpandedColorFilter.h"
#include "effects/FilterPasses.h"
#include "effects/SettingRefresh.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

EdgeFilter::EdgeFilter() {
    declare(kFilter, kVideo, kVideo, L"抽出", true);
    luminanceEdges.notifyOnChange = 1;
    alphaEdges.notifyOnChange = 1;
}

std::shared_ptr<EdgeFilter::CommonResource> EdgeFilter::makeCommonResource() {
    if (!Media::Direct3DService::instance()) return nullptr;
    constexpr const char* kCreate = "Effect::EdgeFilter::createResource";
    auto shared = std::make_shared<CommonResource>();
    FilterPasses::loadPass(shared->colourEdges, "EdgeFilter.hlsl", "colourEdges", kCreate);
    FilterPasses::loadPass(shared->luminanceEdges, "EdgeFilter.hlsl", "luminanceEdges", kCreate);
    FilterPasses::loadPass(shared->alphaEdges, "EdgeFilter.hlsl", "alphaEdges", kCreate);
    shared->constants.create();
    return shared;
}

void EdgeFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                             std::unique_ptr<Media::ResourceBuffer>&& in) {
    std::unique_ptr<Media::ResourceBuffer> input = std::move(in);
    if (!input || input->empty()) {
        out = std::move(input);
        return;
    }
    CommonResource* shared = commonResource();
    if (!shared)
        throw System::Exception::fromMessage("Effect::EdgeFilter::filterVideo", "shaders not created.", nullptr);
    Constants& c = shared->constants.data;
    const std::array<float, 4> rgba = ExpandedColorFilter::lookupColor(section, *this, color);
    for (int i = 0; i < 4; ++i) c.color[i] = rgba[static_cast<std::size_t>(i)];
    // A script may move しきい値 and 強さ to any number: one that is no number counts 0 and an infinite one
    // as the item's end, and a finite one past any float is held far beyond any edge strength, so that the
    // shader's (edge - limit) × ratio never takes an infinity times 0 (at a flat pixel, whose edge is 0) and
    // the image never holds a value that is no number.
    c.limit = ControlMath::heldWithin(FilterPasses::finiteValue(threshold, section) * 0.01, 1.0e30);
    c.ratio = ControlMath::heldWithin(FilterPasses::finiteValue(strength, section) * 0.01, 1.0e30);
    shared->constants.update();
    Media::PixelShader& pass = luminanceEdges.value ? shared->luminanceEdges
                               : alphaEdges.value   ? shared->alphaEdges
                                                    : shared->colourEdges;
    auto output = Media::ResourceBuffer::makeOverwritten(input->width, input->height);
    pass.draw(*output, *input, shared->constants, nullptr);
    out = std::move(output);
}

bool EdgeFilter::itemCommand(ItemCommandRequest& request) {
    if (request.kind != ItemCommandRequest::ItemChanged) return false;
    if (luminanceEdges.value && alphaEdges.value) {
        // The check just turned on wins.
        if (request.item == &luminanceEdges) alphaEdges.value = 0;
        if (request.item == &alphaEdges) luminanceEdges.value = 0;
    }
    // The setting window shows the check that was cleared.
    raiseSettingRefresh(request.section);
    return true;
}

}  // namespace Effect
