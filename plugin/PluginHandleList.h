#pragma once
// The log and config handles handed to plug-ins at initialisation: two lists that own every handle ever
// made and free them only when they are released, after every plug-in library has been unloaded.
//
// The log functions may be called from any thread (the logger serialises lines). The config functions
// read a copy of the style's "Color", "Layout" and "Font" sections taken when the config list is made on
// the main thread, so they add no key and race with nothing; a missing key reads as empty. Each handle's
// font and translation storage has its own lock. No host exception leaves a handle function: a malformed
// value is logged once per call (WARN) and gives the neutral value (0, the default font).
// make() is called on the main thread.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "plugin/sdk/PluginSdk.h"

namespace Plugin {

class LogHandleList {
public:
    LogHandleList();
    ~LogHandleList();
    LogHandleList(const LogHandleList&) = delete;
    LogHandleList& operator=(const LogHandleList&) = delete;

    // A new handle whose lines carry the place "Plugin::" + fileName.
    LOG_HANDLE* make(const std::wstring& fileName);
    std::size_t size() const { return handles_.size(); }

    struct Record;

private:
    std::vector<std::unique_ptr<Record>> handles_;
};

class ConfigHandleList {
public:
    // The style sections as the config functions read them.
    struct Style {
        std::unordered_map<std::string, std::string> color, layout, font;
        std::wstring defaultFamily;  // the Font key "DefaultFamily", "Yu Gothic UI" when empty or missing
    };

    // Copies the style of the running settings service (an empty style without one) and sets the data
    // folder text from %AppData%.
    ConfigHandleList();
    ~ConfigHandleList();
    ConfigHandleList(const ConfigHandleList&) = delete;
    ConfigHandleList& operator=(const ConfigHandleList&) = delete;

    CONFIG_HANDLE* make(const std::wstring& fileName);
    std::size_t size() const { return handles_.size(); }
    const std::u16string& appDataPath() const { return appDataPath_; }
    const Style& style() const { return style_; }

    struct Record;

private:
    Style style_;
    std::u16string appDataPath_;
    std::vector<std::unique_ptr<Record>> handles_;
};

}  // namespace Plugin
