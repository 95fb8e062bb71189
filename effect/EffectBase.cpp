/*
 * Supplies the default behaviour of an effect, gives each instance its number and copies item
 * values between instances. The defaults come in two sorts: steps an effect may leave out (the
 * preInput and control calls, createAnchor) do nothing, while operations that must deliver a
 * result throw. A derived class therefore has to override those that its kind and media cause to
 * be called. setItemData is the only code here that changes items, and it checks everything before
 * it copies.
 */
#include "effect/EffectBase.h"

#include <atomic>
#include <typeinfo>

#include "effect/EffectTranslation.h"
#include "system/Exception.h"

namespace Effect {

namespace {

// Holds the last number handed out, so the first effect gets 1 and 0 never belongs to an instance.
std::atomic<std::uint64_t> lastInstanceNumber{0};

[[noreturn]] void notImplemented(const char* place) {
    throw System::Exception::fromMessage(place, "not implement.", nullptr);
}

}  // namespace

EffectBase::EffectBase() : instanceNumber(++lastInstanceNumber) {}

// Reserves nothing: an effect constructed after this call takes the number, so the answer holds
// only until then.
std::uint64_t EffectBase::peekNextInstanceNumber() { return lastInstanceNumber.load() + 1; }

void EffectBase::inputVideo(std::unique_ptr<Media::ResourceBuffer>&, Render::RenderSection&) {
    notImplemented("Effect::EffectBase::inputVideo");
}

void EffectBase::preInputVideo(Render::RenderSection&) {}

void EffectBase::outputVideo(Render::RenderSection&, Media::RenderBuffer&, std::unique_ptr<Media::ResourceBuffer>&&) {
    notImplemented("Effect::EffectBase::outputVideo");
}

void EffectBase::createAnchor(Render::RenderSection&, std::uint32_t, std::uint32_t) {}

void EffectBase::getOutputView(OutputView&, Render::RenderSection&) {
    notImplemented("Effect::EffectBase::getOutputView");
}

void EffectBase::setOutputView(OutputView&, Render::RenderSection&) {
    notImplemented("Effect::EffectBase::setOutputView");
}

void EffectBase::filterVideo(std::unique_ptr<Media::ResourceBuffer>&, Render::RenderSection&,
                             std::unique_ptr<Media::ResourceBuffer>&&) {
    // Throws before in is touched, so the caller still owns the buffer. An effect without a filter
    // body does not act as a pass-through.
    notImplemented("Effect::EffectBase::filterVideo");
}

void EffectBase::controlVideo(Render::RenderSection&) {}

void EffectBase::inputAudio(std::unique_ptr<Media::AudioBuffer>&, Render::RenderSection&) {
    notImplemented("Effect::EffectBase::inputAudio");
}

void EffectBase::preInputAudio(Render::RenderSection&) {}

void EffectBase::outputAudio(Render::RenderSection&, Media::AudioBuffer&, std::unique_ptr<Media::AudioBuffer>&&) {
    notImplemented("Effect::EffectBase::outputAudio");
}

void EffectBase::filterAudio(std::unique_ptr<Media::AudioBuffer>&, Render::RenderSection&,
                             std::unique_ptr<Media::AudioBuffer>&&) {
    notImplemented("Effect::EffectBase::filterAudio");
}

void EffectBase::controlAudio(Render::RenderSection&) {}

std::wstring EffectBase::getDisplayName() const { return translateInSection(name, name); }

// Needs no return statement, because notImplemented is [[noreturn]].
EffectItemInteger* EffectBase::getLayerRange() { notImplemented("Effect::EffectBase::getLayerRange"); }

// Clears whatever the caller's pointer held, so that a waveform from an earlier query is not taken
// for this effect's.
void EffectBase::getWaveformBuffer(std::shared_ptr<const std::vector<std::uint16_t>>& out) const { out.reset(); }

float EffectBase::getWaveformPosition(const Render::RenderSection&) const {
    notImplemented("Effect::EffectBase::getWaveformPosition");
}

bool EffectBase::getReferenceSceneTime(const Edit::Scene&, std::int32_t, double&) const {
    notImplemented("Effect::EffectBase::getReferenceSceneTime");
}

bool EffectBase::anchorEvent(Anchor::AnchorEvent&) { notImplemented("Effect::EffectBase::anchorEvent"); }

void EffectBase::setItemData(const EffectBase& other) {
    // Compares the pointers, not the text: two effects match only if they share the same name
    // string, so an equal text at another address is refused.
    if (other.name != name) {
        throw System::Exception::fromMessage("Effect::EffectBase::setItemData", "different effect.", nullptr);
    }
    // Equal sizes also keep other.items[i] in range in both loops below.
    if (other.items.size() != items.size()) {
        throw System::Exception::fromMessage("Effect::EffectBase::setItemData", "different number of items.", nullptr);
    }
    // Every pair is checked before the first copy, so a mismatch in the middle changes nothing.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const EffectItem& mine = *items[i];
        const EffectItem& theirs = *other.items[i];
        // Items are paired by position, and typeid on the references compares their run-time
        // classes. With three items that differ only at index 2, this throws while items 0 and 1
        // still hold their old values.
        if (typeid(mine) != typeid(theirs)) {
            throw System::Exception::fromMessage("Effect::EffectBase::setItemData", "different effect.", nullptr);
        }
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i]->copyFrom(*other.items[i]);
        items[i]->folded = other.items[i]->folded;
    }
    // No change notice reaches the effect (a reset to the defaults, a paste): what it derived from its
    // items is rebuilt as after an undo.
    changed = 1;
}

// Compares the whole text, case included, in declaration order. The pointer returned is not the
// caller's to delete.
EffectItem* EffectBase::findItem(const std::wstring& itemName) const {
    for (EffectItem* item : items) {
        if (item->name == itemName) return item;
    }
    return nullptr;
}

}  // namespace Effect
