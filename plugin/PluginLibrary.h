#pragma once
// Loading a filter, input or output plug-in's library: open it, run the module initialisation, read its
// table through the exported table function under the plug-in guard, and hand the table to the plug-in;
// on any failure the library is uninitialised and closed before the error goes on. Closing logs a fault of
// the plug-in's UninitializePlugin and a refused unload instead of throwing them, so a destructor can call it.

#include <cstring>
#include <string>

#include "platform/os/SharedLibrary.h"
#include "plugin/CommonPluginService.h"
#include "plugin/LibraryError.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginText.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Plugin::PluginLibrary {

// Uninitialises and closes the library when it is open; closePlace names the owner's destructor.
inline void close(Platform::Os::SharedLibrary& library, const char* closePlace) {
    if (!library.isOpen()) return;
    try {
        ModuleService::UninitializePlugin(library);
    } catch (const std::exception& error) {
        System::Log::error(closePlace, "%s", error.what());
    }
    // Building the error writes its log line; nothing else is left to do about it.
    if (!library.close()) (void)LibraryError::unloadFailed(closePlace, library.error());
}

// procName: the exported table function ("GetFilterPluginTable"); callText: how the guard names the call.
template <typename Table, typename Take>
void open(Platform::Os::SharedLibrary& library, const std::wstring& path, const char* procName, const char* callText,
          const char* place, const char* closePlace, Take&& take) {
    System::Log::info(place, L"LoadLibrary: %s", path);
    if (!library.open(System::wideToUtf8(path))) throw LibraryError::loadFailed(place, library.error());
    try {
        ModuleService::InitializePlugin(library, path);
        using TableProc = Table* (*)();
        auto proc = library.function<TableProc>(procName);
        if (!proc) throw LibraryError::exportMissing(place, procName);
        const Table* table = CommonPluginService::callPluginProc([&] { return proc(); }, callText, place, path);
        take(table);
    } catch (...) {
        close(library, closePlace);
        throw;
    }
}

// Runs copy (which reads the plug-in's table) under the plug-in guard. A fault report names the plug-in
// by the table's name, read first under the same guard; tableName stands in while that name is unknown
// (unreadable or empty).
template <typename Table, typename Copy>
void readTableGuarded(const Table* source, const char* place, const wchar_t* tableName, Copy&& copy) {
    // The guard reads the report name when a fault happens, so it sees the name once it was read.
    std::wstring reportName = tableName;
    CommonPluginService::callPluginProc(
        [&] {
            if (std::wstring ownName = fromUtf16(source->name); !ownName.empty()) reportName = std::move(ownName);
            copy();
        },
        "memcpy", place, reportName);
}

// A reader's or writer's table copied into plugin.table with its name, information and file filter texts,
// all inside the guard, so that a table or a text that cannot be read is a reported error. A null table is
// refused with refusal.
template <typename Owner, typename Table>
void copyTable(Owner& plugin, const Table* source, const char* place, const char* refusal, const wchar_t* tableName) {
    if (!source) throw System::Exception::fromMessage(place, refusal, nullptr);
    readTableGuarded(source, place, tableName, [&] {
        std::memcpy(&plugin.table, source, sizeof(plugin.table));
        plugin.name = fromUtf16(plugin.table.name);
        plugin.information = fromUtf16(plugin.table.information);
        plugin.fileFilter = fromUtf16Filter(plugin.table.filter);
    });
}

}  // namespace Plugin::PluginLibrary
