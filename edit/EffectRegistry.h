#pragma once
// Edit::EffectRegistry: what an object's effect list needs of the effect registry: definitions found by
// their key, the output effect that follows an input, the prototypes that hold each class's default
// values, and new instances. The registry service provides it (it installs itself with setInstance while
// it exists); tests install small registries of their own. Definitions are handles that only the registry
// looks into.
// Main thread only, like the effect lists that use it.

#include <memory>
#include <string>

namespace Effect {
class EffectBase;
class EffectDefine;
}  // namespace Effect

namespace Edit {

class EffectRegistry {
public:
    virtual ~EffectRegistry() = default;

    // The definition registered under the key; a key that is not registered throws "not found effect.".
    virtual const Effect::EffectDefine& findEffect(const std::wstring& name) = 0;
    // The output effect that follows an input effect of the definition (its default file's choice, else
    // by the input's media); an input of another media throws "invalid input effect type.".
    virtual const Effect::EffectDefine& getOutputEffect(const Effect::EffectDefine& input) = 0;
    // The class's prototype instance: its kind, media and key, and after loadDefaultFile its default values.
    virtual const Effect::EffectBase& getPrototype(const Effect::EffectDefine& define) = 0;
    // A new instance that shares the prototype's resources.
    virtual std::shared_ptr<Effect::EffectBase> createEffect(const Effect::EffectDefine& define) = 0;
    // Reads the class's default-parameter file into the prototype, once per run.
    virtual void loadDefaultFile(const Effect::EffectDefine& define) = 0;
    // The output effect's defaults that the input definition's default file carries, or null.
    virtual const Effect::EffectBase* getOutputDefault(const Effect::EffectDefine& input) = 0;

    // The registry that new objects take; null while none is installed.
    static EffectRegistry* instance();
    static void setInstance(EffectRegistry* registry);
};

}  // namespace Edit
