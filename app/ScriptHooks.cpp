#include "app/ScriptHooks.h"

#include "edit/commands/ViewCommandHooks.h"
#include "effect/EffectService.h"
#include "effects/ScriptPlugin.h"
#include "effects/ScriptRegistration.h"
#include "effects/TextInput.h"
#include "script/ScriptService.h"
#include "system/Singleton.h"
#include "window/control/SliderInputControl.h"

namespace App {

namespace {

Plugin::ScriptService& scriptService() {
    Plugin::ScriptService* service = System::Singleton<Plugin::ScriptService>::instance();
    if (!service) throw std::runtime_error("no script engine.");
    return *service;
}

}  // namespace

void installScriptHooks() {
    Plugin::ScriptPlugin::setFinder([](const char* name) { return scriptService().findScriptPlugin(name); });
    Control::SliderInputControl::calculator = [](const std::wstring& text) {
        return scriptService().executeCalc(text);
    };
    // The registry's step 5: the script files (the filter plug-ins join here when they come). Without the
    // plug-in host's trust check only the default files register.
    Effect::EffectService::setAddedRegistration(
        [](Effect::EffectService& registry) { Effect::ScriptRegistration::registerScriptFiles(registry); });
    // "Discard caches" gives the registered scripts their files' current texts.
    Edit::ViewCommandHooks::instance().registerScriptFiles = [] {
        if (Effect::EffectService* registry = Effect::EffectService::instance())
            Effect::ScriptRegistration::registerScriptFiles(*registry);
    };
    // Text tags are project text: they run on a fresh restricted state, like the script control.
    Effect::TextInput::setScriptRunner([](const std::string& chunk, Effect::TextInput& effect,
                                          Render::RenderSection& section) {
        static const Plugin::ScriptSourceRecord kTagSource{L"テキスト", {}, {}, {}, false};
        std::shared_ptr<Plugin::ScriptPlugin> plugin =
            effect.resource && effect.resource->plugin ? effect.resource->plugin : Plugin::ScriptPlugin::find(nullptr);
        const Plugin::ScriptSourceRecord& source = effect.resource ? *effect.resource : kTagSource;
        std::unique_ptr<Plugin::ScriptPluginInstance> run =
            plugin->createEffectInstance(source, &effect, &section, true);
        run->executeEffect(chunk);
        return run->message;
    });
}

void removeScriptHooks() {
    Edit::ViewCommandHooks::instance().registerScriptFiles = nullptr;
    Effect::EffectService::setAddedRegistration({});
    Effect::TextInput::setScriptRunner({});
    Control::SliderInputControl::calculator = nullptr;
    Plugin::ScriptPlugin::setFinder({});
}

void acquireScriptService(ServiceStack& services) {
    services.acquire<Plugin::ScriptService>();
    struct Handover : ServiceStack::Guard {
        Handover() { installScriptHooks(); }
        ~Handover() override { removeScriptHooks(); }
    };
    services.hold(std::make_unique<Handover>());
}

}  // namespace App
