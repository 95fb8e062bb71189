/*
 * Turns the mode and two luminance levels into shader constants and makes the keyed image in one
 * draw. The levels are read for the section being rendered, so they can change over time, while
 * the mode is a plain stored value. The keying itself happens in the shader. A missing or empty
 * image is handed on before the shaders are asked for.
 */
#include "effects/LuminanceKeyFilter.h"

#include <cmath>

#include "effects/FilterPasses.h"
#include "effects/OptionList.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

// The position in this list is the number the shader receives as its type, so the order must match
// the shader's cases. The list is built on the first call and then shared.
std::shared_ptr<const EffectItemSelect::SharedList> LuminanceKeyFilter::modeList() {
    static const OptionList list =
        makeOptionList({L"暗い部分を透過", L"明るい部分を透過", L"明暗部分を透過", L"明暗部分を透過(補間無し)",
                        L"基準部分を透過", L"基準部分を透過(補間無し)"});
    return list;
}

LuminanceKeyFilter::LuminanceKeyFilter() { declare(kFilter, kVideo, kVideo, L"抽出", false); }

std::shared_ptr<LuminanceKeyFilter::CommonResource> LuminanceKeyFilter::makeCommonResource() {
    // Without the Direct3D service there are no shaders, and filterVideo then throws for any image
    // that isn't empty.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    FilterPasses::loadPass(shared->pass, "LuminanceKeyFilter.hlsl", nullptr,
                           "Effect::LuminanceKeyFilter::createResource");
    return shared;
}

void LuminanceKeyFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                     std::unique_ptr<Media::ResourceBuffer>&& in) {
    constexpr const char* kPlace = "Effect::LuminanceKeyFilter::filterVideo";
    std::unique_ptr<Media::ResourceBuffer> input = std::move(in);
    if (!input || input->empty()) {
        out = std::move(input);
        return;
    }
    CommonResource* shared = commonResource();
    if (!shared) throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);
    Constants c;
    c.type = mode.value;
    // A movement may give any number; one that is no number counts 0.
    const auto level = [&section](const EffectItemNumber& item) {
        const double value = item.getValue(section);
        // 2048 becomes 0.5. Nothing is clamped here, so a reference of 8192 reaches the shader as
        // 2 and -4096 as -1.
        return std::isnan(value) ? 0.0f : static_cast<float>(value / 4096);
    };
    c.offset = level(reference);
    c.range = level(range);
    Media::ConstantBufferCommon& constants = FilterPasses::smallConstants(c, kPlace);
    auto output = Media::ResourceBuffer::makeOverwritten(input->width, input->height);
    shared->pass.draw(*output, *input, constants, nullptr);
    out = std::move(output);
}

}  // namespace Effect
