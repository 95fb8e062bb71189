#pragma once
// Plugin::CommonPlugin: one loaded common plug-in library (".mbx2"), and what the plug-in registered that
// belongs to it: the menu and handler records hold the plug-in shared, so the library is unloaded only
// when the last of them goes. Its project data lives in the project (Edit::Project::pluginData) under its
// file stem, reached through PROJECT_FILE.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/SharedLibrary.h"
#include "plugin/sdk/PluginSdk.h"
#include "system/EventInstance.h"

namespace Plugin {

struct CommonConfigEntry;

class CommonPlugin : public Event::EventInstance {
public:
    // Loads the library and runs the initialisation exports and GetCommonPluginTable; throws on failure
    // (the library is unloaded again).
    explicit CommonPlugin(const std::wstring& path);
    // UninitializePlugin, then the library is unloaded; failures are logged.
    ~CommonPlugin();
    CommonPlugin(const CommonPlugin&) = delete;
    CommonPlugin& operator=(const CommonPlugin&) = delete;

    std::wstring path;
    std::wstring fileStem;
    std::wstring name;
    std::wstring information;
    // The plug-in's last settings entry (the panels offer it); null without one.
    const CommonConfigEntry* configEntry = nullptr;
    Platform::Os::SharedLibrary library;

    // The project listeners: each runs the plug-in's function with PROJECT_FILE, the current plug-in name
    // set to this plug-in's stem.
    void registerProjectLoadHandler(void (*func)(PROJECT_FILE*));
    void registerProjectSaveHandler(void (*func)(PROJECT_FILE*));

    // The PROJECT_FILE record (one for the run) and the name its functions act on.
    static PROJECT_FILE* projectFile();
    static void setCurrentPluginName(const std::string& stem);
    static const std::string& currentPluginName();

    // The PROJECT_FILE functions. They refuse (WARN, neutral value) outside a plug-in callback or off the
    // main thread; set_param_binary refuses sizes outside 0 to 4096 with the ERROR line of the error
    // "invalid binary size" and false.
    static const char* getParamString(const char* key);
    static void setParamString(const char* key, const char* value);
    static bool getParamBinary(const char* key, void* data, std::int32_t size);
    static bool setParamBinary(const char* key, const void* data, std::int32_t size);
    static void clearParams();
    static const char16_t* getProjectFilePath();
};

}  // namespace Plugin
