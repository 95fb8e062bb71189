#pragma once
// An item name as the setting window and its labels show it: the part after the first "::" (a declaration
// may put a scope before it), the whole name without one.

#include <string>

namespace Effect {

inline std::wstring shortItemName(const std::wstring& name) {
    const std::size_t at = name.find(L"::");
    return at == std::wstring::npos ? name : name.substr(at + 2);
}

}  // namespace Effect
