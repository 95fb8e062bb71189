#pragma once
// The body shared by the menu definitions' fuzz target and its corpus replay: the bytes are mobrix2.ini.
// Every section named "<prefix>.<name>" becomes a menu definition of that name, which reads its label,
// order and hide keys as the registries' entries do; the visible ones go into one popup menu by order,
// as the menu builders put them. Whatever the file says, each item lands under the sub-menu path of its
// label and entries of one label share their sub-menu.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "component/MenuDefineMenu.h"
#include "effect/MenuDefineBase.h"
#include "system/Config.h"
#include "system/IniFile.h"
#include "system/Utf8.h"
#include "window/model/BaseMenu.h"
#include "window/model/PopupMenu.h"

namespace MenuDefinitionFuzzInput {

using FuzzCheck::check;

class Define : public Menu::MenuDefineBase {
public:
    Define(const std::string& prefix, const std::wstring& name)
        : MenuDefineBase(prefix.c_str(), name, 50, L"", true), name_(name) {}
    const wchar_t* getName() const override { return name_.c_str(); }

private:
    std::wstring name_;
};

// The sub-menu texts down to the item with the id; false when the menu does not hold it.
inline bool pathTo(const Window::MenuModel& menu, std::uint32_t id, std::vector<std::wstring>& path) {
    for (const Window::MenuEntry& entry : menu.entries) {
        if (entry.type == Window::MenuEntry::Type::kString && entry.id == id) return true;
        if (entry.type != Window::MenuEntry::Type::kSubMenu || !entry.subMenu) continue;
        path.push_back(entry.text);
        if (pathTo(*entry.subMenu, id, path)) return true;
        path.pop_back();
    }
    return false;
}

inline void run(const std::uint8_t* data, std::size_t size) {
    FuzzCheck::silenceLog();
    System::Config::DocumentReference reference;
    System::IniFile& document = reference.get();
    document.clear();
    document.loadMemory(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<std::unique_ptr<Define>> defines;
    for (const System::IniFile::Section* section : document.sections()) {
        const std::string name(section->name());
        const std::size_t dot = name.find('.');
        if (dot == std::string::npos || dot == 0 || defines.size() >= 64) continue;
        defines.push_back(std::make_unique<Define>(name.substr(0, dot), System::utf8ToWide(name.substr(dot + 1))));
    }
    std::vector<Define*> visible;
    for (const auto& define : defines)
        if (!define->isHidden()) visible.push_back(define.get());
    std::stable_sort(visible.begin(), visible.end(),
                     [](const Define* a, const Define* b) { return a->order.value() < b->order.value(); });
    Window::PopupMenu menu;
    Menu::MenuDefineCache cache;
    for (Define* define : visible) {
        Window::BaseMenu& target = Menu::insertMenuDefineItem(Menu::getMenuDefineLabel(*define), menu, cache);
        const Window::BaseMenu::Item item = target.insertItem(define->getDisplayName(), [] {});
        std::vector<std::wstring> path;
        check(pathTo(*menu.getMenu(), item.id, path), "the item is in the menu");
        check(path == define->labelPath(), "the item sits under its label's path");
    }
    // Entries of one label share one sub-menu: no menu holds two sub-menus of one text.
    const std::function<void(const Window::MenuModel&)> distinct = [&](const Window::MenuModel& model) {
        std::vector<std::wstring> texts;
        for (const Window::MenuEntry& entry : model.entries) {
            if (entry.type != Window::MenuEntry::Type::kSubMenu || !entry.subMenu) continue;
            check(std::find(texts.begin(), texts.end(), entry.text) == texts.end(), "one sub-menu per label");
            texts.push_back(entry.text);
            distinct(*entry.subMenu);
        }
    };
    distinct(*menu.getMenu());
}

}  // namespace MenuDefinitionFuzzInput
