#include "app/PluginTableHooks.h"

#include "app/ServiceStack.h"
#include "plugin/CommonPluginService.h"
#include "plugin/FilterPluginService.h"
#include "plugin/InputService.h"
#include "plugin/OutputService.h"
#include "system/Singleton.h"

namespace App {

namespace {

// The tables' plug-in stays loaded as long as what they registered does.
void receiveFilterTable(FILTER_PLUGIN_TABLE* table, const std::wstring&) {
    if (auto* filters = System::Singleton<Plugin::FilterPluginService>::instance())
        filters->registerPlugin(table, Plugin::CommonPluginService::registering().plugin);
}

void receiveOutputTable(OUTPUT_PLUGIN_TABLE* table, const std::wstring&) {
    if (auto* output = System::Singleton<Plugin::OutputService>::instance())
        output->registerPlugin(table, Plugin::CommonPluginService::registering().plugin);
}

void receiveInputTable(INPUT_PLUGIN_TABLE* table, const std::wstring&) {
    if (Plugin::InputService* input = Plugin::InputService::instance())
        input->registerPlugin(table, Plugin::CommonPluginService::registering().plugin);
}

}  // namespace

void acquireFilterPluginService(ServiceStack& services) {
    services.acquire<Plugin::FilterPluginService>();
    struct Handover : ServiceStack::Guard {
        // A receiver installed before (by a test) stays; only our own are taken back.
        Handover() {
            auto& hooks = Plugin::CommonPluginService::hooks();
            if (!hooks.registerFilterPlugin) {
                hooks.registerFilterPlugin = &receiveFilterTable;
                ownFilter = true;
            }
            if (!hooks.registerInputPlugin) {
                hooks.registerInputPlugin = &receiveInputTable;
                ownInput = true;
            }
            if (!hooks.registerOutputPlugin) {
                hooks.registerOutputPlugin = &receiveOutputTable;
                ownOutput = true;
            }
        }
        ~Handover() override {
            auto& hooks = Plugin::CommonPluginService::hooks();
            if (ownFilter) hooks.registerFilterPlugin = nullptr;
            if (ownInput) hooks.registerInputPlugin = nullptr;
            if (ownOutput) hooks.registerOutputPlugin = nullptr;
        }
        bool ownFilter = false;
        bool ownInput = false;
        bool ownOutput = false;
    };
    services.hold(std::make_unique<Handover>());
}

}  // namespace App
