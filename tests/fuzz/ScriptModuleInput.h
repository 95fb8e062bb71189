#pragma once
// The body shared by the script module registration's fuzz target and its corpus replay: what a module
// library hands the host, its file name and the table of its information text and function names
// (UTF-16, any code units), taken from the bytes. The first line is the file name; the rest, as 16-bit
// units split at zero units, is the information text and then one function name each. Registering it
// must neither crash nor lose the module: it is found under its file name's stem, lists every function
// named, and its information shows in the module list when it has any.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "script/ScriptModuleService.h"

namespace ScriptModuleFuzzInput {

using FuzzCheck::check;

inline void run(const std::uint8_t* data, std::size_t size) {
    FuzzCheck::silenceLog();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = bytes.find('\n');
    // A file name as the folder scan finds it: one path component, without the variable sign.
    std::wstring fileName;
    for (const char c : bytes.substr(0, lineEnd))
        if (static_cast<unsigned char>(c) >= 0x20 && c != '/' && c != '\\' && c != '%')
            fileName += static_cast<wchar_t>(static_cast<unsigned char>(c));
    std::vector<std::u16string> texts(1);
    for (std::size_t i = lineEnd == std::string::npos ? size : lineEnd + 1; i + 1 < size; i += 2) {
        const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == 0)
            texts.emplace_back();
        else
            texts.back() += unit;
    }
    // The names end at the first empty one, as the table's array ends at its null name.
    std::vector<SCRIPT_MODULE_FUNCTION> functions;
    for (std::size_t i = 1; i < texts.size() && !texts[i].empty(); ++i)
        functions.push_back({texts[i].c_str(), nullptr});
    functions.push_back({nullptr, nullptr});
    const SCRIPT_MODULE_TABLE table{texts[0].c_str(), functions.data()};

    Plugin::ScriptModuleService service;
    const std::wstring path = L"/fuzz/" + fileName + L".mod2";
    service.registerPlugin(&table, path);
    std::size_t listed = 0;
    for (const auto& entry : service.getModuleInfo()) {
        check(!entry.information.empty(), "listed modules have an information text");
        ++listed;
    }
    check(listed == (texts[0].empty() ? 0u : 1u), "a module with information is listed");
    // The key is the file name without its extension; every character of it is below U+0100.
    const std::u16string key(fileName.begin(), fileName.end());
    const Plugin::ScriptModule* module = service.find(key);
    check(module != nullptr, "the module is found under its file name's stem");
    check(module->functions.size() + 1 == functions.size(), "every named function is listed");
    check(module->information == texts[0], "the information text is kept");
}

}  // namespace ScriptModuleFuzzInput
