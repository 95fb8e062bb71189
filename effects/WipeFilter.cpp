#include "effects/WipeFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "edit/Scene.h"
#include "effects/ControlMath.h"
#include "effects/FilterPasses.h"
#include "effects/OptionList.h"
#include "effects/TransitionMask.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BlendStateList.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "render/RenderSection.h"

namespace Effect {

namespace {

constexpr std::uint32_t kCopyShader = 2;
constexpr std::size_t kMaskBlend = 8;   // multiply colour and alpha by the mask's alpha
constexpr std::size_t kEraseBlend = 9;  // by one minus it

std::shared_ptr<const EffectItemSelect::SharedList>& currentList() {
    static std::shared_ptr<const EffectItemSelect::SharedList> list =
        makeOptionList(WipeFilter::builtinTransitionNames());
    return list;
}

}  // namespace

const std::vector<std::wstring>& WipeFilter::builtinTransitionNames() {
    static const std::vector<std::wstring> names = {L"ワイプ(円)", L"ワイプ(四角)", L"ワイプ(時計)",  L"ワイプ(横)",
                                                    L"ワイプ(縦)", L"ワイプ(星型)", L"ワイプ(ハート)"};
    return names;
}

std::shared_ptr<const EffectItemSelect::SharedList> WipeFilter::transitionList() { return currentList(); }

void WipeFilter::setTransitionNames(const std::vector<std::wstring>& names) {
    // An empty list would leave the item's value 0 without a name, which no file could store.
    currentList() = makeOptionList(names.empty() ? builtinTransitionNames() : names);
}

WipeFilter::WipeFilter() { declare(kFilter, kVideo, kVideo, L"切り替え効果", false); }

WipeFilter::Progress WipeFilter::progressAt(double sinceStart, double toEnd, float in, float out, bool invertIn,
                                            bool invertOut) {
    Progress p;
    if (in > 0 && in > sinceStart) {
        p.ratio = static_cast<float>(std::max(sinceStart / in, 0.0));
        p.inverted = invertIn;
    }
    if (out > 0 && out > toEnd) {
        const auto q = static_cast<float>(std::clamp(toEnd / out, 0.0, 1.0));
        // Overlapping periods (a short object): the one that shows less wins, with its inversion.
        if (p.ratio > q) {
            p.ratio = q;
            p.inverted = invertOut;
        }
    }
    return p;
}

void WipeFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                             std::unique_ptr<Media::ResourceBuffer>&& in) {
    out = std::move(in);
    if (!out || !section.scene || section.scene->videoRate <= 0) return;
    const double secondsPerFrame = static_cast<double>(section.scene->videoScale) / section.scene->videoRate;
    const double first = section.object.firstFrame, last = section.object.lastFrame;
    const double sinceStart = (section.time - first - section.frameOffset) * secondsPerFrame;
    const double toEnd = (last - first) * secondsPerFrame - (section.time - first) * secondsPerFrame;
    // A script may move the periods to any number: one that is no number is no period, an infinite one
    // lasts as long as the row's end, and one past any float is held at the largest.
    const auto seconds = [&section](const EffectItemNumber& item) {
        return ControlMath::heldWithin(FilterPasses::finiteValue(item, section), std::numeric_limits<float>::max());
    };
    Progress p =
        progressAt(sinceStart, toEnd, seconds(this->in), seconds(this->out), invertIn.value != 0, invertOut.value != 0);
    if (p.ratio == 1) return;
    if (p.inverted) p.ratio = 1 - p.ratio;

    const Resource::TransitionData* entry = transitions ? transitions->at(type.value) : nullptr;
    if (!entry) return;
    if (TransitionMask::coversNothing(*entry, out->width, out->height, p.ratio, keepAspect.value != 0)) {
        // A mask with nothing in it hides the whole image, or as the eraser of an inverted wipe hides none.
        static constexpr float kTransparent[4] = {0, 0, 0, 0};
        if (!p.inverted) out->clear(kTransparent);
        return;
    }
    // An infinite blur softens as the row's largest; a finite one far past it as the most a count holds.
    const std::int32_t softness = std::max(FilterPasses::pixelCount(FilterPasses::finiteValue(blur, section)), 0);
    std::unique_ptr<Media::ResourceBuffer> mask =
        TransitionMask::create(*entry, out->width, out->height, p.ratio, softness, keepAspect.value != 0);
    if (!mask || mask->empty()) return;
    Shader::BuiltinShaderList* shaders = Shader::BuiltinShaderList::current();
    if (!shaders) return;
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    shaders->pixelShader(kCopyShader)
        .drawNoConstant(*out, *mask, d3d.blendStates->get(p.inverted ? kEraseBlend : kMaskBlend));
}

}  // namespace Effect
