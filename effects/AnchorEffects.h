#pragma once
// The anchor operations shared by the anchor effects, over the render section: the hooks that the effect
// framework's Effect::AnchorEffectBase calls (installed once by installAnchorHooks, which the effect
// catalogue calls when it registers the built-in effects), and the helpers the families use.

#include <cstdint>
#include <functional>
#include <memory>

#include "effect/FrameContext.h"
#include "media/VectorMath.h"

namespace Anchor {
class AnchorList;
struct AnchorItem;
}  // namespace Anchor
namespace Edit {
class Object;
}
namespace Render {
class RenderSection;
struct SectionView;
}  // namespace Render

namespace Effect {

class AnchorEffectBase;
class EffectBase;
class EffectItemNumber;

namespace AnchorEffects {

// Installs the anchor bodies (idempotent).
void installAnchorHooks();

// Puts the section's time and position back however the anchor making it guards leaves, an exception
// included, so that the effects after it never make their anchors at another time.
class SectionRestore {
public:
    explicit SectionRestore(Render::RenderSection& section);
    ~SectionRestore();
    SectionRestore(const SectionRestore&) = delete;
    SectionRestore& operator=(const SectionRestore&) = delete;

private:
    Render::RenderSection& section_;
    double time_;
    Render::SectionTime sectionTime_;
    float x_, y_, z_;
};

// What the object setting window shows: its object, the section point selected for editing and whether
// it is in its two-point mode. Until that window exists nothing is shown (no object).
struct SettingWindowTarget {
    std::shared_ptr<Edit::Object> object;
    std::int32_t sectionPoint = 0;
    bool twoPoint = false;
};
extern std::function<SettingWindowTarget()> settingWindowTarget;
// Moves the object setting window's cursor to a frame of the object (a click on one of its section points),
// without moving the scene's cursor; nothing when the window does not show that object. Until the program
// installs the window's hook nothing moves.
extern std::function<void(const std::shared_ptr<Edit::Object>& object, std::int32_t frame)> moveSettingCursor;

// The frame of section point k of an object: its first frame for k < 1, the first frame plus offset
// k − 1 while there is one, its last frame otherwise.
std::int32_t sectionPointFrame(const Edit::Object& object, std::int64_t k);
// The section moved to a frame (integer frame, time and section time).
void moveSectionTo(Render::RenderSection& section, std::int32_t frame, double time);
bool isFocusObject(const Render::RenderSection& section);
// The group matrix times the camera matrix of the section's current output view.
Media::Matrix4 placementMatrix(Render::RenderSection& section);

// A section point anchor (EffectPoint for a filter, ObjectPoint otherwise) owned by the section's object,
// with the matrix and origin = current = (point, 1).
Anchor::AnchorItem& addSectionPointAnchor(AnchorEffectBase& effect, Render::RenderSection& section,
                                          const std::shared_ptr<EffectBase>& entry, std::uint32_t index,
                                          std::uint32_t flags, const Media::Float4& point,
                                          const Media::Matrix4& matrix);
// The outline of a w × h frame projected by projection, keeping stored as its matrix.
Anchor::AnchorItem& addBoundsAnchor(AnchorEffectBase& effect, Render::RenderSection& section,
                                    const std::shared_ptr<EffectBase>& entry, std::uint32_t index, std::uint32_t flags,
                                    float width, float height, const Media::Float4& position,
                                    const Media::Matrix4& projection, const Media::Matrix4& stored);
// The outline of a w × h frame laid out around the object's placed origin in the space its placement maps
// into, so that it keeps its size and orientation whatever the object's own rotation and scale (an object
// drawn as separate pieces, which stand unturned around its position); projected as the view projects
// that space, keeping stored as its matrix and the view's position as origin and current.
Anchor::AnchorItem& addScreenRectAnchor(AnchorEffectBase& effect, Render::RenderSection& section,
                                        const std::shared_ptr<EffectBase>& entry, std::uint32_t index,
                                        std::uint32_t flags, float width, float height, const Render::SectionView& view,
                                        const Media::Matrix4& stored);
// The motion path of the effect's anchor position over the object, with path points when the setting
// DisplayObjectMovePoint is on.
void addMotionPathAnchor(AnchorEffectBase& effect, Render::RenderSection& section);

// Moves an item by a drag step's world delta from `from` to `to`, unless the two floats are so large that
// their difference is rounding noise at the scale of a pixel: a script may hold the position at any
// number, and at 1e30 a ten-pixel step came out as a delta of about 1e23 that threw the stored point to
// its end. A float coarser than the item's step is no reason to refuse: 座標 keeps hundredths over
// ±100000, where the spacing passes a hundredth from 8192 on, and the rounding below takes it to the step.
// The step is the change of the two points rounded to the item's step, so that the steps of a drag add up
// to the pointer's whole way: each step's delta rounded alone lagged behind or ran ahead of the pointer
// when a pixel is less than the item's step (a zoomed-in preview).
// True when the item's value changed.
bool dragResolved(EffectItemNumber& item, std::int32_t index, std::uint32_t sections, float from, float to);

}  // namespace AnchorEffects

}  // namespace Effect
