#include "render/AnchorList.h"

#include <algorithm>

namespace Anchor {

namespace {

Point project(const Media::Float4& clip) { return {clip.x / clip.w, clip.y / clip.w}; }

// The signed distance from the near plane; positive in front. A clip z of 0 gives an infinite ratio: in
// front for a positive w, and the NaN of w = 0 counts as behind.
float nearDistance(const Media::Float4& clip) { return clip.w / clip.z - 1.0f; }

bool wantsSnapPoints(std::uint32_t flags) {
    return (flags & (AnchorFlag::kSnapWhenDragged | AnchorFlag::kOfferSnapPoints)) != 0;
}

Media::Float4 lerpClip(const Media::Float4& a, const Media::Float4& b, float t) {
    return {a.x - t * (a.x - b.x), a.y - t * (a.y - b.y), a.z - t * (a.z - b.z), a.w - t * (a.w - b.w)};
}

// Where the edge a→b leaves (or enters) the front region. w / z is not linear along the edge, so its
// zero is not at da / (da − db); the region is bounded by the two linear quantities w − z (where w / z
// is 1) and z (where it jumps from +∞ to −∞, which an edge reaching behind the eye crosses). The edge
// leaves at the first zero of either after a and enters at the last one before b, so the crossing
// never lands behind the eye, where its projection would be mirrored.
// A clip z of exactly 0 (a corner on the near plane of a perspective projection, w / z = +∞) lies on the
// front side of the z boundary: the edge leaves there only when z turns negative, and enters there only
// when it comes from negative z. Counted the other way, such a corner gave no crossing and the edge
// fell back to an interpolation by ∞ / ∞.
float crossing(const Media::Float4& a, const Media::Float4& b, bool leaving) {
    float best = -1.0f;
    auto consider = [&](float fa, float fb, bool zeroInFront) {
        const auto side = [zeroInFront](float f) { return zeroInFront ? f >= 0.0f : f > 0.0f; };
        if (side(fa) == side(fb) || fa == fb) return;
        const float t = fa / (fa - fb);
        if (!(t >= 0.0f && t <= 1.0f)) return;
        if (best < 0.0f || (leaving ? t < best : t > best)) best = t;
    };
    consider(a.w - a.z, b.w - b.z, false);
    consider(a.z, b.z, true);
    if (best >= 0.0f) return best;
    const float da = nearDistance(a), db = nearDistance(b);
    return da / (da - db);
}

}  // namespace

AnchorItem::AnchorItem(std::uint32_t kind_, std::uint32_t flags_, std::shared_ptr<Edit::Object> object_,
                       std::shared_ptr<Effect::EffectBase> effect_, std::uint32_t index_)
    : kind(kind_),
      object(std::move(object_)),
      effect(std::move(effect_)),
      index(index_),
      flags(flags_),
      effectKey(effect.get()) {}

bool AnchorList::inFront(const Media::Float4& clip) { return nearDistance(clip) > 0.0f; }

std::vector<Media::Float4> AnchorList::clipOutline(std::span<const Media::Float4, 4> clip) {
    // Edge by edge against d > 0: each edge gives its start when in front and the crossing when it
    // leaves or enters, so at most two points.
    std::vector<Media::Float4> outline;
    outline.reserve(8);
    for (std::size_t i = 0; i < 4; ++i) {
        const Media::Float4& a = clip[i];
        const Media::Float4& b = clip[(i + 1) % 4];
        const float da = nearDistance(a), db = nearDistance(b);
        if (!(da > 0.0f) && !(db > 0.0f)) continue;
        if (da > 0.0f) {
            outline.push_back(a);
            if (db > 0.0f) continue;
        }
        outline.push_back(lerpClip(a, b, crossing(a, b, da > 0.0f)));
    }
    return outline;
}

AnchorItem& AnchorList::placeholder() {
    // Reset on every hand-out so that what one caller wrote into it never reaches the next.
    static thread_local AnchorItem record;
    record = AnchorItem{};
    return record;
}

AnchorItem& AnchorList::addPoint(std::uint32_t kind, std::shared_ptr<Edit::Object> object,
                                 std::shared_ptr<Effect::EffectBase> effect, std::uint32_t index,
                                 const Media::Float4& localPoint, const Media::Matrix4& matrix, std::uint32_t flags) {
    const Media::Float4 clip = Media::transformVector4({localPoint.x, localPoint.y, localPoint.z, 1.0f}, matrix);
    if (!inFront(clip)) return placeholder();
    AnchorItem& item =
        items.emplace_back(kind, flags | AnchorFlag::kTooltip, std::move(object), std::move(effect), index);
    item.points.push_back(project(clip));
    return item;
}

AnchorItem& AnchorList::addObjectPoint(std::shared_ptr<Edit::Object> object, std::shared_ptr<Effect::EffectBase> effect,
                                       std::uint32_t index, const Media::Float4& localPoint,
                                       const Media::Matrix4& matrix, std::uint32_t flags) {
    return addPoint(AnchorKind::kObjectPoint, std::move(object), std::move(effect), index, localPoint, matrix, flags);
}

AnchorItem& AnchorList::addEffectPoint(std::shared_ptr<Edit::Object> object, std::shared_ptr<Effect::EffectBase> effect,
                                       std::uint32_t index, const Media::Float4& localPoint,
                                       const Media::Matrix4& matrix, std::uint32_t flags) {
    return addPoint(AnchorKind::kEffectPoint, std::move(object), std::move(effect), index, localPoint, matrix, flags);
}

AnchorItem& AnchorList::addMarkerPoint(std::shared_ptr<Edit::Object> object, std::shared_ptr<Effect::EffectBase> effect,
                                       std::uint32_t index, const Media::Float4& localPoint,
                                       const Media::Matrix4& matrix, std::uint32_t flags) {
    return addPoint(AnchorKind::kMarkerPoint, std::move(object), std::move(effect), index, localPoint, matrix, flags);
}

AnchorItem& AnchorList::addRect(std::shared_ptr<Edit::Object> object, std::shared_ptr<Effect::EffectBase> effect,
                                std::uint32_t index, std::span<const Media::Float4, 4> corners,
                                const Media::Matrix4& matrix, std::uint32_t flags) {
    Media::Float4 clip[4];
    for (std::size_t i = 0; i < 4; ++i) clip[i] = Media::transformVector4(corners[i], matrix);
    const std::vector<Media::Float4> outline = clipOutline(clip);
    if (outline.size() < 3) return placeholder();
    AnchorItem& item = items.emplace_back(AnchorKind::kPolygon, flags | AnchorFlag::kTooltip, std::move(object),
                                          std::move(effect), index);
    item.points.reserve(outline.size());
    for (const Media::Float4& c : outline) item.points.push_back(project(c));
    if (wantsSnapPoints(flags)) {
        const Media::Float4 origin = Media::transformVector4({0, 0, 0, 1}, matrix);
        // A corner behind the camera would project mirrored or to infinity, so it offers no snap point
        // even when it shares the origin's depth.
        for (const Media::Float4& c : clip) {
            if (c.z == origin.z && inFront(c)) item.snapPoints.push_back(project(c));
        }
    }
    return item;
}

void AnchorList::addCrossMarker(std::shared_ptr<Edit::Object> object, std::shared_ptr<Effect::EffectBase> effect,
                                const Media::Float4& localPoint, const Media::Matrix4& matrix, std::uint32_t flags) {
    const Media::Float4 clip = Media::transformVector4({localPoint.x, localPoint.y, localPoint.z, 1.0f}, matrix);
    if (!inFront(clip)) return;
    AnchorItem& item = items.emplace_back(AnchorKind::kCrossMarker, flags, std::move(object), std::move(effect), 0);
    item.points.push_back(project(clip));
    if (wantsSnapPoints(flags)) {
        const Media::Float4 origin = Media::transformVector4({0, 0, 0, 1}, matrix);
        if (clip.z == origin.z) item.snapPoints.push_back(project(clip));
    }
}

void AnchorList::addLine(const Media::Float4& a, const Media::Float4& b, std::shared_ptr<Edit::Object> object,
                         std::shared_ptr<Effect::EffectBase> effect, std::uint32_t index,
                         const Media::Float4& localPoint, const Media::Matrix4& matrix, std::uint32_t flags) {
    if (!inFront(a) || !inFront(b)) return;
    if (a.x == b.x && a.y == b.y) return;
    AnchorItem& item = items.emplace_back(AnchorKind::kAxisHandle, flags, std::move(object), std::move(effect), index);
    const Point start = project(a);
    item.points = {start, project(b), {start.x + 1.0f / a.w, start.y}};
    item.matrix = matrix;
    item.origin = {localPoint.x, localPoint.y, localPoint.z, 1.0f};
    item.current = item.origin;
}

void AnchorList::addCornerHandles(std::shared_ptr<Edit::Object> object, std::shared_ptr<Effect::EffectBase> effect,
                                  std::uint32_t index, float width, float height, const Media::Float4& basePoint,
                                  const Media::Float4& offset, const Media::Matrix4& positionMatrix,
                                  const Media::Matrix4& clipMatrix, const Media::Matrix4& storedMatrix,
                                  std::uint32_t flags) {
    const float hw = width / 2, hh = height / 2;
    const Media::Float4 local[4] = {{-hw, -hh, 0, 1}, {hw, -hh, 0, 1}, {hw, hh, 0, 1}, {-hw, hh, 0, 1}};
    static constexpr std::uint32_t kCornerBits[4] = {0xA0, 0xC0, 0x120, 0x140};
    Media::Float4 clip[4], position[4];
    for (std::size_t i = 0; i < 4; ++i) {
        clip[i] = Media::transformVector4(local[i], clipMatrix);
        position[i] = Media::transformVector4(local[i], positionMatrix);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const Media::Float4& s = clip[i];
        const Media::Float4& previous = clip[(i + 3) % 4];
        const Media::Float4& next = clip[(i + 1) % 4];
        if (!inFront(s) || !inFront(previous) || !inFront(next)) continue;
        if ((s.x == previous.x && s.y == previous.y) || (s.x == next.x && s.y == next.y)) continue;
        AnchorItem& item = items.emplace_back(AnchorKind::kCornerHandle,
                                              flags | AnchorFlag::kResizeHandle | AnchorFlag::kTooltip | kCornerBits[i],
                                              object, effect, index);
        item.points = {project(s), project(previous), project(next)};
        item.origin = position[i];
        item.current = position[i];
        item.pivot = position[(i + 2) % 4];
        item.offset = offset;
        item.base = {basePoint.x, basePoint.y, basePoint.z, 1.0f};
        item.matrix = storedMatrix;
    }
}

void AnchorList::addPath(const Effect::EffectBase* effectKey, std::span<const Media::Float4> clipPoints,
                         const float* color) {
    std::size_t start = 0;
    auto flush = [&](std::size_t end) {
        if (end - start >= 2) {
            AnchorItem& item = items.emplace_back();
            item.kind = color ? AnchorKind::kColorPath : AnchorKind::kPath;
            item.effectKey = effectKey;
            if (color) std::copy(color, color + 4, item.color);
            item.points.reserve(end - start);
            for (std::size_t i = start; i < end; ++i) item.points.push_back(project(clipPoints[i]));
        }
    };
    for (std::size_t i = 0; i < clipPoints.size(); ++i) {
        if (inFront(clipPoints[i])) continue;
        flush(i);
        start = i + 1;
    }
    flush(clipPoints.size());
}

void AnchorList::addPositionPoint(const Effect::EffectBase* effectKey, const Media::Float4& clipPoint,
                                  const float* color) {
    if (!inFront(clipPoint)) return;
    AnchorItem& item = items.emplace_back();
    item.kind = color ? AnchorKind::kColorMarker : AnchorKind::kCrossMarker;
    item.effectKey = effectKey;
    if (color) std::copy(color, color + 4, item.color);
    item.points.push_back(project(clipPoint));
}

void AnchorList::addPathPoint(const Effect::EffectBase* effectKey, const Media::Float4& clipPoint) {
    if (!inFront(clipPoint)) return;
    AnchorItem& item = items.emplace_back();
    item.kind = AnchorKind::kPathPoint;
    item.effectKey = effectKey;
    item.points.push_back(project(clipPoint));
}

AnchorItem& AnchorList::addIconButton(std::shared_ptr<Edit::Object> object, std::shared_ptr<Effect::EffectBase> effect,
                                      std::uint32_t index, std::uint32_t image) {
    AnchorItem& item = items.emplace_back(AnchorKind::kIconButton,
                                          AnchorFlag::kTooltip | AnchorFlag::kScreenFixed | AnchorFlag::kClickOnPress,
                                          std::move(object), std::move(effect), index);
    item.image = image;
    item.points = {{0, 0}, {32, 32}};
    return item;
}

}  // namespace Anchor
