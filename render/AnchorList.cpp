#include "render/AnchorList.h"

namespace Anchor {

namespace {

// A clip z of 0 gives an infinite ratio: in front for a positive w, and the NaN of w = 0 is behind.
bool inFrontOfCamera(const Media::Float4& clip) { return clip.w / clip.z - 1.0f > 0.0f; }

}  // namespace

AnchorItem& AnchorList::placeholder() {
    // Reset on every hand-out so that what one caller wrote into it never reaches the next.
    static thread_local AnchorItem record;
    record = AnchorItem{};
    return record;
}

AnchorItem& AnchorList::addObjectPoint(std::shared_ptr<Edit::Object> object, Effect::EffectBase* effect,
                                       std::uint32_t index, const Media::Float4& localPoint,
                                       const Media::Matrix4& matrix, std::uint32_t flags) {
    const Media::Float4 clip = Media::transformVector4({localPoint.x, localPoint.y, localPoint.z, 1.0f}, matrix);
    if (!inFrontOfCamera(clip)) return placeholder();
    AnchorItem& item = items.emplace_back();
    item.kind = AnchorKind::kObjectPoint;
    item.index = index;
    item.flags = flags | AnchorFlag::kTooltip;
    item.object = std::move(object);
    item.effect = effect;
    item.point[0] = clip.x / clip.w;
    item.point[1] = clip.y / clip.w;
    return item;
}

}  // namespace Anchor
