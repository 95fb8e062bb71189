/*
 * Brings up the filter plug-in service and passes it the filter tables that common plug-ins
 * register. The guard that owns the hook goes onto the stack after the service, so release in
 * reverse order removes the hook first.
 */
#include "app/FilterPluginHooks.h"

#include "app/ServiceStack.h"
#include "plugin/CommonPluginService.h"
#include "plugin/FilterPluginService.h"
#include "system/Singleton.h"

namespace App {

void acquireFilterPluginService(ServiceStack& services) {
    services.acquire<Plugin::FilterPluginService>();
    struct Handover : ServiceStack::Guard {
        Handover() {
            Plugin::CommonPluginService::hooks().registerFilterPlugin = [](FILTER_PLUGIN_TABLE* table,
                                                                           const std::wstring&) {
                Plugin::FilterPluginService* filters = System::Singleton<Plugin::FilterPluginService>::instance();
                // A table that arrives while no service exists is dropped silently.
                if (!filters) return;
                // The table's plug-in stays loaded as long as its filter does.
                filters->registerPlugin(table, Plugin::CommonPluginService::registering().plugin);
            };
        }
        ~Handover() override { Plugin::CommonPluginService::hooks().registerFilterPlugin = nullptr; }
    };
    services.hold(std::make_unique<Handover>());
}

}  // namespace App
