/*
 * Adapts the effect service to the interface the effect lists use. Only findEffect asks the
 * service; the other calls work directly on the definition it returned, so they expect a
 * definition that came from there.
 */
#include "edit/EffectServiceRegistry.h"

#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
#include "system/Exception.h"

namespace Edit {

namespace {

// The definitions are the registry's own entries; the effect lists only hand them back.
Effect::EffectDefine& entry(const Effect::EffectDefine& define) { return const_cast<Effect::EffectDefine&>(define); }

}  // namespace

EffectServiceRegistry::EffectServiceRegistry(Effect::EffectService& service) : service_(service) {
    EffectRegistry::setInstance(this);
}

EffectServiceRegistry::~EffectServiceRegistry() {
    // A registry installed after this one must stay installed, so the pointer is cleared only
    // while it still names this object.
    if (EffectRegistry::instance() == this) EffectRegistry::setInstance(nullptr);
}

const Effect::EffectDefine& EffectServiceRegistry::findEffect(const std::wstring& name) {
    return service_.findEffect(name);
}

const Effect::EffectDefine& EffectServiceRegistry::getOutputEffect(const Effect::EffectDefine& input) {
    Effect::EffectDefine* output = entry(input).getOutputEffect();
    if (!output)
        throw System::Exception::fromMessage("Effect::EffectService::getOutputEffect", "invalid input effect type.",
                                             nullptr);
    return *output;
}

const Effect::EffectBase& EffectServiceRegistry::getPrototype(const Effect::EffectDefine& define) {
    // The reference is to the definition's own prototype, so values read later by loadDefaultFile
    // show through it.
    return *define.prototype;
}

std::shared_ptr<Effect::EffectBase> EffectServiceRegistry::createEffect(const Effect::EffectDefine& define) {
    return define.createEffect();
}

void EffectServiceRegistry::loadDefaultFile(const Effect::EffectDefine& define) { entry(define).loadDefaultFile(); }

const Effect::EffectBase* EffectServiceRegistry::getOutputDefault(const Effect::EffectDefine& input) {
    // The definition keeps ownership; the caller only borrows the pointer.
    return input.outputDefault.get();
}

}  // namespace Edit
