/*
 * Collects filter plug-ins from library files and from tables handed over in memory. Both routes
 * give a small factory to add, which runs it at once, logs the name and appends the result, so the
 * list keeps registration order. A factory that throws a std::exception is reported and adds
 * nothing, so one bad plug-in does not end the scan.
 */
#include "plugin/FilterPluginService.h"

#include "plugin/CommonPluginService.h"
#include "plugin/ModuleService.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/MessageBox.h"
#include "system/Utf8.h"

namespace Plugin {

namespace {

constexpr const char* kRegisterPlace = "Plugin::FilterPluginService::registerPlugin";
FilterPluginService* gService = nullptr;

}  // namespace

// A local static handed out by reference, so a reporter can be set before the service exists, in
// time for the constructor's scan.
std::function<void(const std::string& text)>& FilterPluginService::errorReporter() {
    static std::function<void(const std::string& text)> reporter;
    return reporter;
}

FilterPluginService::FilterPluginService() : FilterPluginService(true) {}

FilterPluginService::FilterPluginService(bool scan) {
    // Set before the scan, so instance() already answers while plug-ins load.
    gService = this;
    if (!scan) return;
    CommonPluginService::forEachTrustedPluginFile(L".mbf2", [this](const std::wstring& path) { registerPlugin(path); });
}

FilterPluginService::~FilterPluginService() {
    // If a newer service has taken the pointer, ending the older one must not clear it.
    if (gService == this) gService = nullptr;
}

FilterPluginService* FilterPluginService::instance() { return gService; }

void FilterPluginService::add(const std::function<std::shared_ptr<FilterPlugin>()>& make) {
    try {
        std::shared_ptr<FilterPlugin> plugin = make();
        System::Log::info(kRegisterPlace, L"register filter plugin [%s]", plugin->name);
        plugins_.push_back(std::move(plugin));
    } catch (const std::exception& error) {
        showRegistrationError(L"Failed to register filter plugin.", error, errorReporter());
    }
}

void FilterPluginService::registerPlugin(const std::wstring& path) {
    add([&] { return std::make_shared<FilterPlugin>(path); });
}

void FilterPluginService::registerPlugin(const FILTER_PLUGIN_TABLE* table, std::shared_ptr<void> holder) {
    // Capturing by reference and moving holder out work only because add runs the lambda once,
    // before it returns.
    add([&] {
        auto plugin = std::make_shared<FilterPlugin>(std::move(holder));
        plugin->initializeFilterPlugin(table);
        return plugin;
    });
}

std::vector<ModuleListEntry> FilterPluginService::getModuleInfoList() const {
    std::vector<ModuleListEntry> list;
    const wchar_t* kindText = moduleKindText(8);
    for (const auto& plugin : plugins_) {
        if (plugin->information.empty()) continue;
        list.push_back({plugin->name.c_str(), plugin->information.c_str(), kindText, L"", 8});
    }
    return list;
}

}  // namespace Plugin
