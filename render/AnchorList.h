#pragma once
// Anchor::AnchorItem and Anchor::AnchorList: the handles that the effects of an edit-preview frame append
// through their add operations, handed with the finished frame to the preview, which draws them, tests
// the mouse against them and sends the gestures back to the owning effect. Anchors are never saved: the
// worker clears its list at the start of every frame and only frames of task tag 1 make any.
//
// Points come in the object's local space with the matrix that carries them to clip coordinates (row
// vectors, p' = p · M). A point counts as in front of the camera when w / z exceeds 1; one behind it adds
// nothing, and the add operation returns the shared placeholder, into which callers may write freely.
// Projected points are normalised device coordinates: x to the right, y upwards, the frame −1..1.
//
// Threads: the worker's list is written on the object thread during a walk; the preview's lists on the
// main thread; the hand-over between them happens under the preview's lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "media/VectorMath.h"

namespace Edit {
class Object;
}
namespace Effect {
class EffectBase;
}
namespace Media {
class RenderTarget;
}
namespace Platform::Draw2d {
class Bitmap;
class Brush;
class StrokeStyle;
}  // namespace Platform::Draw2d

namespace Anchor {

class AnchorControl;

namespace AnchorKind {
inline constexpr std::uint32_t kIconButton = 1;
inline constexpr std::uint32_t kCrossMarker = 2;
inline constexpr std::uint32_t kColorMarker = 3;
inline constexpr std::uint32_t kAxisHandle = 4;
inline constexpr std::uint32_t kCircleHandle = 5;
inline constexpr std::uint32_t kCornerHandle = 6;
inline constexpr std::uint32_t kEffectPoint = 7;
inline constexpr std::uint32_t kMarkerPoint = 8;
inline constexpr std::uint32_t kObjectPoint = 9;
inline constexpr std::uint32_t kPolygon = 10;
inline constexpr std::uint32_t kColorPath = 11;
inline constexpr std::uint32_t kPath = 12;
inline constexpr std::uint32_t kPathPoint = 13;
inline constexpr std::uint32_t kGuideLine = 14;
inline constexpr std::uint32_t kCameraView = 15;
}  // namespace AnchorKind

namespace AnchorFlag {
inline constexpr std::uint32_t kAxisX = 0x4;
inline constexpr std::uint32_t kAxisY = 0x8;
inline constexpr std::uint32_t kAxisZ = 0x10;
inline constexpr std::uint32_t kCornerA = 0x20;   // the diagonal from (−x, −y) to (+x, +y)
inline constexpr std::uint32_t kCornerB = 0x40;   // the other diagonal
inline constexpr std::uint32_t kCornerC = 0x80;   // the −y side
inline constexpr std::uint32_t kCornerD = 0x100;  // the +y side
inline constexpr std::uint32_t kTooltip = 0x4000;
inline constexpr std::uint32_t kObjectAnchor = 0x8000;
inline constexpr std::uint32_t kScreenFixed = 0x10000;
inline constexpr std::uint32_t kClickOnPress = 0x20000;
inline constexpr std::uint32_t kSectionPoint = 0x40000;
inline constexpr std::uint32_t kAxisDrag = 0x80000;
inline constexpr std::uint32_t kResizeHandle = 0x200000;
inline constexpr std::uint32_t kResizeSize = 0x400000;
inline constexpr std::uint32_t kScriptModeA = 0x800000;
inline constexpr std::uint32_t kScriptModeB = 0x1000000;
inline constexpr std::uint32_t kSnapWhenDragged = 0x2000000;
inline constexpr std::uint32_t kOfferSnapPoints = 0x4000000;
inline constexpr std::uint32_t kHidden = 0x8000000;
inline constexpr std::uint32_t kNoHit = 0x10000000;
inline constexpr std::uint32_t kNotDrawn = 0x20000000;
inline constexpr std::uint32_t kRawDelta = 0x40000000;
}  // namespace AnchorFlag

// The index of the anchor that stands for an effect's position at the current frame; smaller indices are
// section points of the owning object.
inline constexpr std::uint32_t kObjectIndex = 100000000;
// The icon that switches the display of clipping objects, and the one of the camera control's view mode.
inline constexpr std::uint32_t kClippingIconIndex = 200000000;
inline constexpr std::uint32_t kCameraViewIconIndex = 200000001;

struct Point {
    float x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct AnchorItem {
    struct Param {
        // The parameter record of a script-made anchor; its name identifies the anchor across frames and
        // names where a drag writes back ("track", a list of number items, or a value item), and values
        // are the points the script placed (two or three per anchor), which a drag moves in place.
        struct SharedAnchor {
            std::wstring name;
            std::vector<float> values{};
        };
    };

    AnchorItem() = default;
    AnchorItem(std::uint32_t kind, std::uint32_t flags, std::shared_ptr<Edit::Object> object,
               std::shared_ptr<Effect::EffectBase> effect, std::uint32_t index);

    std::uint32_t kind = 0;
    std::shared_ptr<Edit::Object> object;
    std::shared_ptr<Effect::EffectBase> effect;
    std::uint32_t index = 0;
    std::uint32_t flags = 0;
    // Who owns the anchor; equal to effect when that is set, alone in records made without owners.
    const Effect::EffectBase* effectKey = nullptr;
    float color[4] = {0, 0, 0, 0};
    std::uint32_t image = 0;
    std::vector<Point> points;
    std::vector<Point> snapPoints;
    // The local-to-clip matrix a drag inverts, and the local point the anchor was made at (origin) and
    // is dragged to (current).
    Media::Matrix4 matrix;
    Media::Float4 origin;
    Media::Float4 current;
    Media::Float4 pivot;
    Media::Float4 offset;
    Media::Float4 base;
    std::shared_ptr<Param::SharedAnchor> shared;
    // Computed by the preview.
    std::vector<Point> screen;
    Point screenCenter;
    float screenRadius = 0;

    // Two records are the same anchor when object, effect, index and flags are equal.
    bool sameAnchor(const AnchorItem& other) const {
        return object == other.object && effect == other.effect && index == other.index && flags == other.flags;
    }

    // Turns the projected points into preview pixels: screen = point × scale + centre, then per kind
    // (axis arrows of constant length, corner handles pushed apart, thin outlines widened to a box).
    void updateScreenShape(float centreX, float centreY, float scaleX, float scaleY);
    // Whether the pixel (x, y), in the space of the screen points, hits the record.
    bool hitTest(std::int32_t x, std::int32_t y) const;

    // Draws one record over the control's frame, at its screen points moved by the control's drawing
    // origin; throws for an icon number outside 0 to 4 ("invalid anchor image").
    static void draw(AnchorControl& control, Media::RenderTarget& render, const AnchorItem& item,
                     const Platform::Draw2d::Brush& brush, float width,
                     const Platform::Draw2d::StrokeStyle* strokeStyle, bool focused);
    // The control's icon picture of an icon button's image number.
    static const Platform::Draw2d::Bitmap& getImageBitmap(const AnchorControl& control, std::uint32_t image);
};

class AnchorList {
public:
    void clear() { items.clear(); }
    bool empty() const { return items.empty(); }
    std::size_t size() const { return items.size(); }

    // One point through the matrix, with flags + Tooltip: kinds 9, 7 and 8.
    AnchorItem& addObjectPoint(std::shared_ptr<Edit::Object> object, std::shared_ptr<Effect::EffectBase> effect,
                               std::uint32_t index, const Media::Float4& localPoint, const Media::Matrix4& matrix,
                               std::uint32_t flags);
    AnchorItem& addEffectPoint(std::shared_ptr<Edit::Object> object, std::shared_ptr<Effect::EffectBase> effect,
                               std::uint32_t index, const Media::Float4& localPoint, const Media::Matrix4& matrix,
                               std::uint32_t flags);
    AnchorItem& addMarkerPoint(std::shared_ptr<Edit::Object> object, std::shared_ptr<Effect::EffectBase> effect,
                               std::uint32_t index, const Media::Float4& localPoint, const Media::Matrix4& matrix,
                               std::uint32_t flags);
    // The outline of four local corners clipped at the near plane (kind 10, flags + Tooltip); corners in
    // the depth plane of the local origin become snap points when the flags ask for them.
    AnchorItem& addRect(std::shared_ptr<Edit::Object> object, std::shared_ptr<Effect::EffectBase> effect,
                        std::uint32_t index, std::span<const Media::Float4, 4> corners, const Media::Matrix4& matrix,
                        std::uint32_t flags);
    // A cross at the point (kind 2, index 0, the flags as given), which is its own snap point when asked.
    void addCrossMarker(std::shared_ptr<Edit::Object> object, std::shared_ptr<Effect::EffectBase> effect,
                        const Media::Float4& localPoint, const Media::Matrix4& matrix, std::uint32_t flags);
    // An axis arrow between two clip points (kind 4); nothing when an end is behind or both project alike.
    void addLine(const Media::Float4& a, const Media::Float4& b, std::shared_ptr<Edit::Object> object,
                 std::shared_ptr<Effect::EffectBase> effect, std::uint32_t index, const Media::Float4& localPoint,
                 const Media::Matrix4& matrix, std::uint32_t flags);
    // The four resize corners of a width × height frame (kind 6).
    void addCornerHandles(std::shared_ptr<Edit::Object> object, std::shared_ptr<Effect::EffectBase> effect,
                          std::uint32_t index, float width, float height, const Media::Float4& basePoint,
                          const Media::Float4& offset, const Media::Matrix4& positionMatrix,
                          const Media::Matrix4& clipMatrix, const Media::Matrix4& storedMatrix, std::uint32_t flags);
    // One polyline for each run of two or more consecutive clip points in front of the camera: kind 11
    // in the colour when one is given, else kind 12. The span bounds what is read.
    void addPath(const Effect::EffectBase* effectKey, std::span<const Media::Float4> clipPoints,
                 const float* color = nullptr);
    // A marker at a clip point: kind 3 in the colour, or kind 2 without one.
    void addPositionPoint(const Effect::EffectBase* effectKey, const Media::Float4& clipPoint,
                          const float* color = nullptr);
    void addPathPoint(const Effect::EffectBase* effectKey, const Media::Float4& clipPoint);
    // A 32 × 32 icon of the preview's icon column (kind 1, Tooltip + ScreenFixed + ClickOnPress).
    AnchorItem& addIconButton(std::shared_ptr<Edit::Object> object, std::shared_ptr<Effect::EffectBase> effect,
                              std::uint32_t index, std::uint32_t image);

    // The record that add operations return when they add nothing; it belongs to no list and is reset on
    // every hand-out.
    static AnchorItem& placeholder();

    // Whether a clip point lies in front of the camera (w / z − 1 > 0).
    static bool inFront(const Media::Float4& clip);
    // The closed outline of four clip points clipped against the near plane (at most eight points).
    static std::vector<Media::Float4> clipOutline(std::span<const Media::Float4, 4> clip);

    std::vector<AnchorItem> items;

private:
    AnchorItem& addPoint(std::uint32_t kind, std::shared_ptr<Edit::Object> object,
                         std::shared_ptr<Effect::EffectBase> effect, std::uint32_t index,
                         const Media::Float4& localPoint, const Media::Matrix4& matrix, std::uint32_t flags);
};

}  // namespace Anchor
