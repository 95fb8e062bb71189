#include "effects/ExpandedColorFilter.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <memory>
#include <vector>

#include "edit/Object.h"
#include "effect/EffectItemColor.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

namespace {

// A movement (a track script) may give any number: it is held within 0..255 before it is rounded, so that
// one far beyond the range (past the int32 range, or infinite) reads as the nearer end; one that is no
// number reads 0.
std::uint8_t colorByte(const EffectItemNumber& item, const FrameContext& context) {
    const double value = item.getValue(context);
    if (std::isnan(value)) return 0;
    return static_cast<std::uint8_t>(EffectItemNumber::nearest(std::clamp(value, 0.0, 255.0)));
}

bool isExpandedColor(const EffectBase& effect) {
    return effect.name == ExpandedColorFilter::registryName ||
           (effect.name && std::wcscmp(effect.name, ExpandedColorFilter::registryName) == 0);
}

// The 拡張色設定 that drives item, or null: found in the object whose list holds owner.
const ExpandedColorFilter* drivingEffect(const std::vector<Edit::Object::EffectPtr>& list, const EffectBase& owner,
                                         const EffectItemColor& item) {
    std::size_t i = 0;
    while (i < list.size() && list[i].get() != &owner) ++i;
    if (i == list.size()) return nullptr;
    std::size_t k = 0;
    bool found = false;
    for (const EffectItem* each : owner.items) {
        if (each == &item) {
            found = true;
            break;
        }
        if (each->type == EffectItemColor::kType || each->type == EffectItemColor::kTypeOptional) ++k;
    }
    if (!found) return nullptr;
    // An input's output sits right behind it.
    const std::size_t first = i + (owner.kind == EffectBase::kInput ? 2 : 1);
    for (std::size_t j = first; j <= first + k; ++j) {
        if (j >= list.size() || !list[j] || !isExpandedColor(*list[j])) return nullptr;
    }
    return dynamic_cast<const ExpandedColorFilter*>(list[first + k].get());
}

const ExpandedColorFilter* drivingEffect(const Render::RenderSection& section, const EffectBase& owner,
                                         const EffectItemColor& item) {
    if (!section.extendedColor) return nullptr;
    // The current object first; a filter object's filters run on the object below it.
    if (section.currentObject) {
        if (const auto* found = drivingEffect(section.currentObject->effects, owner, item)) return found;
    }
    if (section.filterObjects) {
        for (const auto& listed : *section.filterObjects) {
            if (!listed || listed == section.currentObject) continue;
            if (const auto* found = drivingEffect(listed->effects, owner, item)) return found;
        }
    }
    return nullptr;
}

}  // namespace

ExpandedColorFilter::ExpandedColorFilter() {
    declare(kFilter, kVideo, kVideo, L"色調整", true);
    // The render section collects it as an option of the object's drawing: the colour lookup switch.
    objectOption = 1;
}

void ExpandedColorFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection&,
                                      std::unique_ptr<Media::ResourceBuffer>&& in) {
    out = std::move(in);
}

std::array<std::uint8_t, 3> ExpandedColorFilter::getColorBytes(const FrameContext& context) const {
    return {colorByte(red, context), colorByte(green, context), colorByte(blue, context)};
}

}  // namespace Effect

namespace Effect {

std::array<std::uint8_t, 3> ExpandedColorFilter::lookupColorBytes(const Render::RenderSection& section,
                                                                  const EffectBase& owner,
                                                                  const EffectItemColor& item) {
    if (const ExpandedColorFilter* driving = drivingEffect(section, owner, item))
        return driving->getColorBytes(section);
    return {item.red, item.green, item.blue};
}

std::array<float, 4> ExpandedColorFilter::lookupColor(const Render::RenderSection& section, const EffectBase& owner,
                                                      const EffectItemColor& item) {
    const std::array<std::uint8_t, 3> bytes = lookupColorBytes(section, owner, item);
    return {bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, 1.0f};
}

}  // namespace Effect
