#include "app/ScriptHooks.h"

#include "effects/ScriptPlugin.h"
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
    Control::SliderInputControl::calculator = [](const std::wstring& text) { return scriptService().executeCalc(text); };
}

void removeScriptHooks() {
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
