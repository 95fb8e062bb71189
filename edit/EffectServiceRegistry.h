#pragma once
// Edit::EffectServiceRegistry: the effect lists' registry (Edit::EffectRegistry) answered by the program's
// effect registry service. The edit service makes one while it exists when no other registry is installed.
// Main thread only.

#include "edit/EffectRegistry.h"

namespace Effect {
class EffectService;
}

namespace Edit {

class EffectServiceRegistry : public EffectRegistry {
public:
    // Installs itself; the destructor removes it again when it is still the installed one.
    explicit EffectServiceRegistry(Effect::EffectService& service);
    ~EffectServiceRegistry() override;
    EffectServiceRegistry(const EffectServiceRegistry&) = delete;
    EffectServiceRegistry& operator=(const EffectServiceRegistry&) = delete;

    const Effect::EffectDefine& findEffect(const std::wstring& name) override;
    const Effect::EffectDefine& getOutputEffect(const Effect::EffectDefine& input) override;
    const Effect::EffectBase& getPrototype(const Effect::EffectDefine& define) override;
    std::shared_ptr<Effect::EffectBase> createEffect(const Effect::EffectDefine& define) override;
    void loadDefaultFile(const Effect::EffectDefine& define) override;
    const Effect::EffectBase* getOutputDefault(const Effect::EffectDefine& input) override;

private:
    Effect::EffectService& service_;
};

}  // namespace Edit
