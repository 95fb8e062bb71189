/*
 * Passes anchor work on through one process-wide hook pointer, which setHooks replaces and every
 * forwarding method loads again when it is called. What happens while no hooks are installed
 * depends on what the caller can be told: createAnchor and addStyledPointAnchor do nothing,
 * anchorEvent answers false, and addLocalPointAnchor throws. The remaining methods never consult
 * the hooks: they are defaults for derived effects, either empty or throwing.
 */
#include "effect/AnchorEffectBase.h"

#include <atomic>

#include "system/Exception.h"

namespace Effect {

namespace {

// Atomic because the object thread reads it as well as the main thread. The hooks are not owned:
// nothing here deletes them, so they must outlive their last use.
std::atomic<AnchorEffectBase::Hooks*> installedHooks{nullptr};

[[noreturn]] void notImplemented(const char* place) {
    throw System::Exception::fromMessage(place, "not implement.", nullptr);
}

}  // namespace

void AnchorEffectBase::setHooks(Hooks* hooks) { installedHooks.store(hooks); }

AnchorEffectBase::Hooks* AnchorEffectBase::hooks() { return installedHooks.load(); }

void AnchorEffectBase::createAnchor(Render::RenderSection& section, std::uint32_t width, std::uint32_t height) {
    // One load serves both the test and the call, so a setHooks(nullptr) in between cannot turn
    // the call into a null dereference.
    if (Hooks* h = hooks()) h->createAnchor(*this, section, width, height);
}

bool AnchorEffectBase::anchorEvent(Anchor::AnchorEvent& event) {
    Hooks* h = hooks();
    return h && h->anchorEvent(*this, event);
}

void AnchorEffectBase::makeAnchor(Render::RenderSection&, const std::shared_ptr<EffectBase>&, std::uint32_t,
                                  std::uint32_t) {}

void AnchorEffectBase::dragAnchor(Anchor::AnchorEvent&) {}

void AnchorEffectBase::keyAnchor(Anchor::AnchorEvent&) {}

Anchor::AnchorItem& AnchorEffectBase::addLocalPointAnchor(Anchor::AnchorList& list,
                                                          const std::shared_ptr<Edit::Object>& object,
                                                          const std::shared_ptr<EffectBase>& entry, std::uint32_t index,
                                                          const Media::Float4& point, const Media::Matrix4& matrix,
                                                          std::uint32_t flags) {
    Hooks* h = hooks();
    // The result is a reference, so there is no way to answer "no anchor" here, and missing hooks
    // have to throw.
    if (!h) notImplemented("Effect::AnchorEffectBase::addLocalPointAnchor");
    return h->addLocalPointAnchor(*this, list, object, entry, index, point, matrix, flags);
}

void AnchorEffectBase::setCurrentAnchor(Render::RenderSection&, const std::shared_ptr<EffectBase>&, std::uint32_t,
                                        std::uint32_t) {
    notImplemented("Effect::AnchorEffectBase::setCurrentAnchor");
}

void AnchorEffectBase::setSectionAnchor(Render::RenderSection&, const std::shared_ptr<EffectBase>&, std::int32_t,
                                        std::uint32_t) {
    notImplemented("Effect::AnchorEffectBase::setSectionAnchor");
}

void AnchorEffectBase::getAnchorPosition(Media::Float4&, Render::RenderSection&, double) {
    notImplemented("Effect::AnchorEffectBase::getAnchorPosition");
}

void AnchorEffectBase::addStyledPointAnchor(Anchor::AnchorList& list, const std::shared_ptr<EffectBase>& entry,
                                            const Media::Float4& point, const Media::Matrix4& matrix) {
    if (Hooks* h = hooks()) h->addStyledPointAnchor(*this, list, entry, point, matrix);
}

}  // namespace Effect
