/*
 * Presents a plug-in's file-drop handler to the input service as a reader, and converts the
 * double-NUL filter lists that come with such handlers. A drop goes on to the service's
 * callEditSection, which chooses the callback and holds the drop position during the call.
 */
#include "plugin/CommonFileDropHandle.h"

#include <utility>

#include "plugin/CommonPluginService.h"
#include "plugin/PluginText.h"
#include "system/Log.h"

namespace Plugin {

CommonFileDropHandle::CommonFileDropHandle(std::wstring handlerName, std::wstring filter) {
    name = std::move(handlerName);
    fileFilter = std::move(filter);
    flags = kFileDrop;
}

std::shared_ptr<InputFile> CommonFileDropHandle::open(const std::wstring&, std::uint32_t) { return nullptr; }

void CommonFileDropHandle::fileDrop(const std::wstring& path, std::uint32_t layer, std::uint32_t frame) {
    CommonPluginService* service = CommonPluginService::instance();
    if (!service) {
        System::Log::warn("Plugin::CommonFileDropHandle::fileDrop", L"the plug-in host is released [%s]", name);
        return;
    }
    service->callEditSection(*this, path, static_cast<std::int32_t>(layer), static_cast<std::int32_t>(frame));
}

std::wstring fromUtf16List(const char16_t* list, std::size_t maxUnits) {
    // A null list gives a single NUL, which is an empty list.
    if (!list) return std::wstring(1, L'\0');
    // The end is the first NUL that follows a NUL (or opens the list).
    std::size_t length = 0;
    while (length < maxUnits && !(list[length] == 0 && (length == 0 || list[length - 1] == 0))) ++length;
    std::wstring out;
    std::size_t start = 0;
    // For the units A, NUL, *.a, NUL, NUL the scan stops at length 6; the loop then emits "A" at
    // index 1 and "*.a" at index 5, each with its NUL, and the last NUL is added at the end.
    for (std::size_t i = 0; i < length; ++i) {
        if (list[i] != 0) continue;
        out += fromUtf16(std::u16string_view(list + start, i - start));
        out += L'\0';
        start = i + 1;
    }
    if (start < length) {
        // Cut off before its end: the last text is ended here.
        out += fromUtf16(std::u16string_view(list + start, length - start));
        out += L'\0';
    }
    out += L'\0';
    return out;
}

}  // namespace Plugin
