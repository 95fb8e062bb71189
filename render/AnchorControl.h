#pragma once
// Anchor::AnchorControl: what the edit preview keeps of a frame's anchors — the drawn list, the display
// rectangle of the frame, the hit list, the snap targets and the hovered anchor — with the drawing of the
// list over the frame. Anchor::AnchorEvent is the gesture the preview sends back to the owning effect, and
// Anchor::screenDeltaToWorld takes a pixel drag back into the anchor's local space.
//
// Painting never throws: a record that cannot be drawn is logged and skipped, so one broken anchor does
// not take the preview's paint down. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "media/RenderTarget.h"
#include "media/RenderTargetWindow.h"
#include "media/VectorMath.h"
#include "render/AnchorList.h"

namespace Edit {
class Object;
}
namespace Resource {
class StrokeStyleList;
}

namespace Anchor {

class AnchorControl;

// The frame's place inside the control, in pixels.
struct DisplayRect {
    float left = 0, top = 0, right = 0, bottom = 0;
};

class AnchorEvent {
public:
    static constexpr std::uint32_t kDrag = 1, kClick = 2, kDoubleClick = 3, kRightPress = 4, kKey = 5;

    AnchorControl* control = nullptr;
    std::shared_ptr<Edit::Object> object;
    std::shared_ptr<Effect::EffectBase> effect;
    std::uint32_t index = 0;
    std::uint32_t flags = 0;
    std::uint32_t type = 0;
    Media::Matrix4 matrix;
    Media::Float4 origin;
    Media::Float4 current;
    Media::Float4 pivot;
    Media::Float4 offset;
    Media::Float4 base;
    std::shared_ptr<AnchorItem::Param::SharedAnchor> shared;
    std::int32_t totalX = 0, totalY = 0;
    std::int32_t stepX = 0, stepY = 0;
    std::uint32_t key = 0;
    // Whether the Shift key was down (the snap keeps one axis), and the Ctrl key.
    bool shift = false;
    bool ctrl = false;
    // Set by the effect when the gesture cannot change anything here: the preview shows the not-allowed
    // cursor.
    bool notAllowed = false;

    // An event of the type for the record: owners, index, flags and geometry copied.
    static AnchorEvent fromItem(AnchorControl* control, const AnchorItem& item, std::uint32_t type);
    // The display rectangle of the event's control (a unit rectangle without one).
    DisplayRect displayRect() const;
};

// The local point that projects (dx, dy) pixels from where point projects, at its depth. False, with out
// set to point, when the matrix cannot be inverted or the result is not finite (a zoom of 0): a drag
// through such a matrix must change nothing.
bool screenDeltaToWorld(const DisplayRect& rect, Media::Float4& out, const Media::Float4& point,
                        const Media::Matrix4& matrix, float dx, float dy);
bool screenDeltaToWorld(const AnchorEvent& event, Media::Float4& out, const Media::Float4& point,
                        const Media::Matrix4& matrix, float dx, float dy);

class AnchorControl {
public:
    struct SnapTarget {
        const Edit::Object* object = nullptr;
        float x = 0, y = 0;
    };
    struct FocusAnchor {
        AnchorItem* item = nullptr;
        std::shared_ptr<Effect::EffectBase> effect;
        std::shared_ptr<AnchorItem::Param::SharedAnchor> shared;
        std::uint32_t index = 0;
        std::uint32_t flags = 0;
    };

    AnchorControl() = default;
    virtual ~AnchorControl() = default;
    AnchorControl(const AnchorControl&) = delete;
    AnchorControl& operator=(const AnchorControl&) = delete;

    // Takes a new frame's list (the old records go to `list`, to be cleared by the caller), lays out the
    // screen shapes, rebuilds the hit list and snap targets and finds the hovered anchor again.
    void takeAnchors(AnchorList& list);
    // Screen shapes of every record for the current display rectangle; icons stacked at the top right of
    // the part of the frame that is in view (see viewWidth).
    void updateScreenShapes();
    // The record the pixel hits (never a NoHit one); of several, the one drawn on top. Null when none.
    AnchorItem* findHit(std::int32_t x, std::int32_t y) const;
    // True when the hovered anchor changed.
    bool setFocusAnchor(AnchorItem* item);
    // Draws the list inside one drawing scope of the target, clipped to the target's rectangle.
    void drawAnchors(Media::RenderTarget& render);
    // The icon of an icon button's image number, or null for none.
    static Media::ComResource<Media::Draw2d::Bitmap>* imageResource(Media::RenderTargetWindow::BitmapSet& icons,
                                                                    std::uint32_t image);

    // What the drawing asks of the preview: the object setting window's selected section point (−1 for
    // none) and its two-point mode, and the setting that hides the other effects' anchors while hovering.
    virtual std::int32_t selectedSectionPoint() const { return -1; }
    virtual bool twoPointMode() const { return false; }
    virtual bool hideOtherAnchorsOnHover() const;

    AnchorList anchors;
    DisplayRect display;
    // The width of the control that shows the display, 0 for none: a zoomed frame reaches past the
    // control, and the icons stay at the edge the user sees instead of scrolling away with the frame.
    float viewWidth = 0;
    std::int32_t originX = 0, originY = 0;
    std::vector<AnchorItem*> hitList;
    std::vector<SnapTarget> snapTargets;
    FocusAnchor focus;
    // The hosting window's brushes and icon pictures; drawing needs both.
    Media::RenderTargetWindow::BrushSet* brushes = nullptr;
    Media::RenderTargetWindow::BitmapSet* icons = nullptr;
    // The shared stroke styles (entry 0 dashes the anchors); the resource service's when null.
    Resource::StrokeStyleList* strokeStyles = nullptr;
};

}  // namespace Anchor
