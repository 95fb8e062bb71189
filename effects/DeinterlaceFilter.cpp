/*
 * Redraws the image through a single pixel shader pass into a new image of the same size. The
 * chosen method travels to the shader as a small constant, and the shader does the work for each
 * method. A missing or empty image is handed back before shaders are looked up.
 */
#include "effects/DeinterlaceFilter.h"

#include "effects/FilterPasses.h"
#include "effects/OptionList.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> DeinterlaceFilter::methodList() {
    // Built on the first call and shared by later ones; an entry's place in the list is its value.
    static const OptionList list = makeOptionList({L"奇数", L"偶数", L"二重化"});
    return list;
}

DeinterlaceFilter::DeinterlaceFilter() { declare(kFilter, kVideo, kVideo, L"加工", true); }

std::shared_ptr<DeinterlaceFilter::CommonResource> DeinterlaceFilter::makeCommonResource() {
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    FilterPasses::loadPass(shared->pass, "DeinterlaceFilter.hlsl", nullptr,
                           "Effect::DeinterlaceFilter::createResource");
    return shared;
}

void DeinterlaceFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection&,
                                    std::unique_ptr<Media::ResourceBuffer>&& in) {
    constexpr const char* kPlace = "Effect::DeinterlaceFilter::filterVideo";
    // The local owner keeps the input alive through the draw and releases it on return or on a
    // throw.
    std::unique_ptr<Media::ResourceBuffer> input = std::move(in);
    if (!input || input->empty()) {
        out = std::move(input);
        return;
    }
    CommonResource* shared = commonResource();
    if (!shared) throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);
    const std::int32_t type = method.value;
    auto output = Media::ResourceBuffer::makeOverwritten(input->width, input->height);
    // The value goes over unchanged, so 二重化 arrives as 2.
    shared->pass.draw(*output, *input, FilterPasses::smallConstants(type, kPlace), nullptr);
    out = std::move(output);
}

}  // namespace Effect
