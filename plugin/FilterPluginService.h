#pragma once
// Plugin::FilterPluginService: the filter plug-ins of the program, in registration order: the trusted
// ".mbf2" files of %Plugin% and of its first-level folders, found at start-up, then the tables common
// plug-ins register. The effect registry makes one effect per plug-in from this list.
// Made after the script services and before the common plug-ins. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugin/FilterPlugin.h"
#include "plugin/InputService.h"

namespace Plugin {

class FilterPluginService {
public:
    // Scans %Plugin% (trusted files only).
    FilterPluginService();
    // scan false: an empty service (tests).
    explicit FilterPluginService(bool scan);
    ~FilterPluginService();
    FilterPluginService(const FilterPluginService&) = delete;
    FilterPluginService& operator=(const FilterPluginService&) = delete;

    static FilterPluginService* instance();

    // Loads one library; a failure shows "Failed to register filter plugin.\n\n%s".
    void registerPlugin(const std::wstring& path);
    // A common plug-in's table; holder keeps that plug-in loaded. Failures as above.
    void registerPlugin(const FILTER_PLUGIN_TABLE* table, std::shared_ptr<void> holder);

    // One row per plug-in with an information text (kind 8).
    std::vector<ModuleListEntry> getModuleInfoList() const;

    const std::vector<std::shared_ptr<FilterPlugin>>& plugins() const { return plugins_; }

    // Shows a registration failure; unset: the error dialog.
    static std::function<void(const std::string& text)>& errorReporter();

private:
    void add(const std::function<std::shared_ptr<FilterPlugin>()>& make);

    std::vector<std::shared_ptr<FilterPlugin>> plugins_;
};

}  // namespace Plugin
