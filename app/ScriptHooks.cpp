#include "app/ScriptHooks.h"

#include "effects/ScriptPlugin.h"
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
