#include "effects/ScriptPlugin.h"

#include <mutex>
#include <stdexcept>

#include "media/ResourceBuffer.h"
#include "system/Exception.h"

namespace Plugin {

namespace {

struct FinderSlot {
    std::mutex mutex;
    ScriptPlugin::Finder finder;
};

FinderSlot& finderSlot() {
    static FinderSlot slot;
    return slot;
}

}  // namespace

double ScriptPlugin::executeScript(const std::string&) {
    throw System::Exception::fromMessage("Plugin::ScriptPlugin::executeScript", "not implement.", nullptr);
}

void ScriptPlugin::setFinder(Finder finder) {
    std::lock_guard lock(finderSlot().mutex);
    finderSlot().finder = std::move(finder);
}

std::shared_ptr<ScriptPlugin> ScriptPlugin::find(const char* name) {
    Finder finder;
    {
        std::lock_guard lock(finderSlot().mutex);
        finder = finderSlot().finder;
    }
    if (!finder) throw std::runtime_error("no script engine.");
    return finder(name);
}

ScriptPluginInstance::~ScriptPluginInstance() = default;

void ScriptPluginInstance::executeEffect(const std::string&) {
    throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::executeEffect", "not implement.", nullptr);
}

double ScriptPluginInstance::executeMovement(const std::string&) {
    throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::executeMovement", "not implement.", nullptr);
}

Effect::EffectBase& ScriptPluginInstance::getEffect() const {
    if (!effect)
        throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::getEffect", "not effect script.", nullptr);
    return *effect;
}

Render::RenderSection& ScriptPluginInstance::getRenderVideoTarget() const {
    if (!videoTarget)
        throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::getRenderVideoTarget", "not effect script.",
                                             nullptr);
    return *videoTarget;
}

Effect::EffectItemNumber& ScriptPluginInstance::getEffectItem() const {
    if (!movementItem)
        throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::getEffectItem", "not movement script.",
                                             nullptr);
    return *movementItem;
}

Render::SectionTime& ScriptPluginInstance::getTargetSection() const {
    if (!sectionTime)
        throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::getTargetSection", "not movement script.",
                                             nullptr);
    return *sectionTime;
}

}  // namespace Plugin
