#pragma once
// Effect::AnchorEffectBase: the base of every effect that shows anchors over the edit preview and lets the
// user change its position items by dragging them. Slot 4 (createAnchor) collects the effect's anchors
// while an edit-preview frame is walked; slot 25 (anchorEvent) takes the preview's gestures back.
//
// The effect framework sits below the render section and the edit model, so the bodies that need them are
// the effects library's: it installs them once as the anchor hooks (effects/AnchorEffects.h), and the
// render types stay forward-declared here as they are in EffectBase. Without the hooks (a library linked
// without the built-in effects) an anchor effect makes no anchors and takes no events.
//
// Threads: createAnchor and the making operations run on the object thread under the shared edit lock;
// the events on the main thread inside an edit section that holds the model exclusively.

#include <cstdint>
#include <memory>
#include <vector>

#include "effect/EffectBase.h"

namespace Anchor {
class AnchorEvent;
class AnchorList;
struct AnchorItem;
}  // namespace Anchor
namespace Media {
struct Float4;
struct Matrix4;
}  // namespace Media

namespace Effect {

class EffectItemNumber;
class MoveEffect;

class AnchorEffectBase : public EffectBase {
public:
    // The bodies that need the render section, installed by the effects library.
    class Hooks {
    public:
        virtual ~Hooks() = default;
        virtual void createAnchor(AnchorEffectBase& effect, Render::RenderSection& section, std::uint32_t width,
                                  std::uint32_t height) = 0;
        virtual bool anchorEvent(AnchorEffectBase& effect, Anchor::AnchorEvent& event) = 0;
        virtual Anchor::AnchorItem& addLocalPointAnchor(AnchorEffectBase& effect, Anchor::AnchorList& list,
                                                        const std::shared_ptr<Edit::Object>& object,
                                                        const std::shared_ptr<EffectBase>& entry, std::uint32_t index,
                                                        const Media::Float4& point, const Media::Matrix4& matrix,
                                                        std::uint32_t flags) = 0;
        virtual void addStyledPointAnchor(AnchorEffectBase& effect, Anchor::AnchorList& list,
                                          const std::shared_ptr<EffectBase>& entry, const Media::Float4& point,
                                          const Media::Matrix4& matrix) = 0;
        // The placement effects' own bodies.
        virtual void moveMakeAnchor(MoveEffect& effect, Render::RenderSection& section,
                                    const std::shared_ptr<EffectBase>& entry, std::uint32_t width,
                                    std::uint32_t height) = 0;
        virtual void moveDragAnchor(MoveEffect& effect, Anchor::AnchorEvent& event) = 0;
        virtual void moveKeyAnchor(MoveEffect& effect, Anchor::AnchorEvent& event) = 0;
        virtual void moveGetAnchorPosition(MoveEffect& effect, Media::Float4& out, Render::RenderSection& section,
                                           double time) = 0;
    };
    static void setHooks(Hooks* hooks);
    static Hooks* hooks();

    // Slot 4: the checks (display lock, locked layer, the effect in its object, a filter only on the focus
    // object), then makeAnchor with the section's time and position put back on every way out.
    void createAnchor(Render::RenderSection& section, std::uint32_t width, std::uint32_t height) override;
    // Slot 25: drag steps and keys to dragAnchor and keyAnchor, clicks and double clicks to the cursors.
    bool anchorEvent(Anchor::AnchorEvent& event) override;

    virtual void makeAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                            std::uint32_t width, std::uint32_t height);
    virtual void dragAnchor(Anchor::AnchorEvent& event);
    virtual void keyAnchor(Anchor::AnchorEvent& event);
    // An EffectPoint for a filter, an ObjectPoint otherwise.
    virtual Anchor::AnchorItem& addLocalPointAnchor(Anchor::AnchorList& list, const std::shared_ptr<Edit::Object>& object,
                                                    const std::shared_ptr<EffectBase>& entry, std::uint32_t index,
                                                    const Media::Float4& point, const Media::Matrix4& matrix,
                                                    std::uint32_t flags);
    // Fail with "not implement." unless a family gives them.
    virtual void setCurrentAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                                  std::uint32_t index, std::uint32_t flags);
    virtual void setSectionAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                                  std::int32_t point, std::uint32_t flags);
    // The clip position of the effect's anchor at a time in frames.
    virtual void getAnchorPosition(Media::Float4& out, Render::RenderSection& section, double time);
    // A position marker: a ColorMarker in the style colour "Anchor" for a filter, a CrossMarker otherwise.
    virtual void addStyledPointAnchor(Anchor::AnchorList& list, const std::shared_ptr<EffectBase>& entry,
                                      const Media::Float4& point, const Media::Matrix4& matrix);

    // The position items: X, Y and, for 3-D families, Z.
    virtual std::vector<EffectItemNumber*> anchorPositionItems() { return {}; }
};

}  // namespace Effect
