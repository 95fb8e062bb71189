#pragma once
// Plugin::CommonFileDropHandle: a common plug-in's file-drop handler as a reader of the input service. It
// opens no media; a file of its filter dropped on the timeline or the preview goes to the plug-in's
// handler at the layer and frame of the drop (CommonPluginService::callEditSection). The handle holds its
// plug-in, so the library stays loaded while the input service keeps the reader.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "plugin/InputPlugin.h"
#include "plugin/sdk/PluginSdk.h"

namespace Plugin {

class CommonPlugin;

class CommonFileDropHandle : public InputPlugin {
public:
    // filter: the pairs of text and patterns, each ended by a NUL, the list ended by an empty text.
    CommonFileDropHandle(std::wstring handlerName, std::wstring filter);

    // Never a media file.
    std::shared_ptr<InputFile> open(const std::wstring& path, std::uint32_t track) override;
    // The plug-in's handler with the path, the drop position set to the layer and frame meanwhile. Its
    // fault is thrown after the position is reset; after the host's release the drop is refused (WARN).
    void fileDrop(const std::wstring& path, std::uint32_t layer, std::uint32_t frame) override;

    std::shared_ptr<CommonPlugin> owner;
    void (*callback)(EDIT_SECTION* edit, const char16_t* path) = nullptr;
    void (*callbackParam)(void* param, const char16_t* path) = nullptr;
    void* param = nullptr;
};

// A double-NUL list of UTF-16 texts (a file filter) as wide text with its NULs, the final empty text
// included; at most maxUnits units are read, an unended list is ended there.
std::wstring fromUtf16List(const char16_t* list, std::size_t maxUnits = 65536);

}  // namespace Plugin
