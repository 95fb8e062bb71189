#include "app/ScriptHooks.h"

#include <string>

#include "edit/commands/ViewCommandHooks.h"
#include "effect/EffectService.h"
#include "effects/ScriptPlugin.h"
#include "effects/ScriptRegistration.h"
#include "effects/TextInput.h"
#include "menu/SettingDialogs.h"
#include "menu/dialog/ListViewDialog.h"
#include "platform/os/SharedLibrary.h"
#include "plugin/CommonPluginService.h"
#include "plugin/FilterPluginEffect.h"
#include "plugin/ModuleService.h"
#include "script/ScriptLimits.h"
#include "script/ScriptModuleService.h"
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

// "スクリプト情報": one row per script of %Script% the registry holds (filters, objects, cameras, modes).
void showScriptInformation(const wchar_t* title) {
    Dialog::ListViewDialog dialog;
    dialog.title = title;
    dialog.searchBox = 1;
    dialog.minimumWidth = 900;
    dialog.addColumn(L"名前", 300);
    dialog.addColumn(L"スクリプト情報", 450);
    dialog.addColumn(L"種別", 150);
    if (const Effect::EffectService* registry = Effect::EffectService::instance())
        for (const Effect::ScriptRegistration::ScriptFileInfo& row :
             Effect::ScriptRegistration::getScriptEffectFiles(*registry))
            dialog.addRow({row.name, row.information, row.kindText});
    dialog.show();
}

// The engine hands back whatever the typed expression returns as a number, and a result that is none (a
// text that is all comment, "--5"; the chunk's own empty arguments, "..."; a text that joins to no number,
// "(1)..(-1)") as 0. Typed as the body of a function whose result takes part in an addition, the text
// computes as before when it has a number and fails otherwise, so that the field keeps its value. The body
// ends at "end", which the field's characters cannot spell, so no typed bracket can close it early; the line
// end closes a comment the text opens.
std::wstring asNumberExpression(const std::wstring& text) { return L"(function() return " + text + L"\nend)() + 0"; }

}  // namespace

void installScriptHooks() {
    Plugin::ScriptPlugin::setFinder([](const char* name) { return scriptService().findScriptPlugin(name); });
    Control::SliderInputControl::calculator = [](const std::wstring& text) {
        try {
            return scriptService().executeCalc(asNumberExpression(text));
        } catch (const Plugin::ScriptLimits::EngineBusy&) {
            throw Control::SliderInputControl::CalculatorBusy();
        }
    };
    // The registry's step 5: the script files, then the filter plug-ins. Without the plug-in host's trust
    // check only the default script files register.
    Effect::EffectService::setAddedRegistration([](Effect::EffectService& registry) {
        Effect::ScriptRegistration::registerScriptFiles(registry);
        Plugin::registerFilterPluginEffects(registry);
    });
    // "Discard caches" gives the registered scripts their files' current texts.
    Edit::ViewCommandHooks::instance().registerScriptFiles = [] {
        if (Effect::EffectService* registry = Effect::EffectService::instance())
            Effect::ScriptRegistration::registerScriptFiles(*registry);
    };
    // The plug-in host decides which files of %Script% may run and initialises the script modules as it
    // does its own plug-ins; register_script_module of a common plug-in reaches the module service.
    Effect::ScriptRegistration::setTrustCheck(
        [](const std::wstring& path, const std::wstring& subFolder, Effect::ScriptRegistration::Kind) {
            Plugin::ModuleService* modules = System::Singleton<Plugin::ModuleService>::instance();
            // The listing joins with "/"; a backslash in the name stays for the trust check to see.
            const std::size_t slash = path.find_last_of(L'/');
            const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
            return modules && modules->checkTrust(name, subFolder.empty() ? nullptr : subFolder.c_str(),
                                                  Plugin::kInstallScript, false);
        });
    Plugin::ScriptModuleService::setHostHooks(
        [](const std::wstring& path, const std::wstring& subFolder) {
            return subFolder.empty() ? Plugin::CommonPluginService::isTrustedFile(path)
                                     : Plugin::CommonPluginService::isTrustedFileInFolder(path, subFolder);
        },
        [](Platform::Os::SharedLibrary& library, const std::wstring& path) {
            Plugin::ModuleService::InitializePlugin(library, path);
        },
        [](Platform::Os::SharedLibrary& library) { Plugin::ModuleService::UninitializePlugin(library); });
    Plugin::CommonPluginService::hooks().registerScriptModule = [](::SCRIPT_MODULE_TABLE* table,
                                                                   const std::wstring& path) {
        if (auto* modules = System::Singleton<Plugin::ScriptModuleService>::instance())
            modules->registerPlugin(table, path);
    };
    Menu::setSettingDialogOpener(L"スクリプト情報", &showScriptInformation);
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
    Menu::setSettingDialogOpener(L"スクリプト情報", {});
    Plugin::CommonPluginService::hooks().registerScriptModule = nullptr;
    Plugin::ScriptModuleService::setHostHooks({}, {}, {});
    Effect::ScriptRegistration::setTrustCheck({});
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
