#include "window/WindowMenuManager.h"

#include <algorithm>
#include <exception>

#include "system/Exception.h"
#include "system/Log.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/MenuDisplay.h"

namespace Window {

namespace {

constexpr std::size_t kListTextLimit = 259;  // a 260-character buffer with its terminator

MenuEntry textEntry(std::wstring text, std::uint32_t id) {
    MenuEntry entry;
    entry.type = MenuEntry::Type::kString;
    entry.text = std::move(text);
    entry.id = id;
    return entry;
}

// The first backslash that is neither the first nor the last character, or npos.
std::size_t groupSplit(const std::wstring& name) {
    const std::size_t split = name.find(L'\\', 1);
    if (split == std::wstring::npos || split + 1 >= name.size()) return std::wstring::npos;
    return split;
}

}  // namespace

const wchar_t* const WindowMenuManager::kTopMenuLabels[kTopMenuCount] = {L"ファイル", L"編集", L"表示", L"設定",
                                                                         L"その他"};

// ---- WindowMenu::ItemList ----

WindowMenu::ItemList::ItemList(MenuHandle menu, std::uint32_t firstId, std::uint32_t count, Names names, bool grouped)
    : menu_(menu), firstId_(firstId), count_(count), names_(std::move(names)), grouped_(grouped) {}

void WindowMenu::ItemList::updateItemList(bool numbered) {
    if (frozen_) return;
    if (!menu_)
        throw System::Exception::fromMessage("Window::WindowMenu::DeleteMenuItem", "DeleteMenu",
                                             "the menu does not exist.");
    menu_->entries.clear();
    std::vector<std::wstring> names = names_ ? names_() : std::vector<std::wstring>{};
    if (names.size() > count_) {
        // Entries past the count would carry ids of other commands.
        System::Log::warn("Window::WindowMenu::ItemList::updateItemList", "%d names for a list of %d entries.",
                          static_cast<int>(names.size()), static_cast<int>(count_));
        names.resize(count_);
    }
    filledNames_ = names;
    std::unordered_map<std::wstring, MenuModel*> groups;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::uint32_t id = firstId_ + static_cast<std::uint32_t>(k);
        const std::wstring& name = names[k];
        if (numbered) {
            // The number is the mnemonic; the name (a file path) shows as written.
            std::wstring text = L"&" + std::to_wstring(k + 1) + L" " + literalText(name);
            if (text.size() > kListTextLimit) {
                text.resize(kListTextLimit);
                // A cut through a doubled "&" would leave a lone one that takes the next letter.
                std::size_t trailing = 0;
                while (trailing < text.size() && text[text.size() - 1 - trailing] == L'&') ++trailing;
                if (trailing % 2 == 1) text.pop_back();
            }
            menu_->entries.push_back(textEntry(std::move(text), id));
            continue;
        }
        const std::size_t split = grouped_ ? groupSplit(name) : std::wstring::npos;
        if (split == std::wstring::npos) {
            menu_->entries.push_back(textEntry(name, id));
            continue;
        }
        const std::wstring group = name.substr(0, split);
        MenuModel*& sub = groups[group];
        if (!sub) {
            MenuEntry entry;
            entry.type = MenuEntry::Type::kSubMenu;
            entry.text = group;
            entry.subMenu = std::make_unique<MenuModel>();
            sub = entry.subMenu.get();
            // Groups go in front of the plain names that follow them, in the order they first occur.
            const std::size_t position = std::min(groups.size(), menu_->entries.size());
            menu_->entries.insert(menu_->entries.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
        }
        sub->entries.push_back(textEntry(name.substr(split + 1), id));
    }
}

std::vector<std::pair<std::wstring, BaseMenu::Item>> WindowMenu::ItemList::freeze(const wchar_t* label) {
    std::vector<std::pair<std::wstring, BaseMenu::Item>> commands;
    if (frozen_) return commands;
    updateItemList(false);
    frozen_ = true;
    const std::wstring prefix = BaseMenu::translateText(label ? label : L"") + L":";
    const std::function<void(MenuModel&)> collect = [&](MenuModel& menu) {
        for (MenuEntry& entry : menu.entries) {
            // Named by the whole name, group included: two groups may hold entries of the same text, and a
            // command name stands for one entry in the shortcut table and in keyboard.ini.
            const std::uint32_t k = entry.id - firstId_;
            if (entry.type == MenuEntry::Type::kString && k < filledNames_.size())
                commands.emplace_back(prefix + filledNames_[k], BaseMenu::Item{&menu, entry.id});
            if (entry.subMenu) collect(*entry.subMenu);
        }
    };
    collect(*menu_);
    // In the order of the names, which the grouping may have moved.
    std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.second.id < b.second.id; });
    return commands;
}

// ---- WindowMenu ----

WindowMenu::WindowMenu(WindowMenuManager& manager, const wchar_t* label, std::int32_t index)
    : BaseMenu(manager, label), manager_(&manager), label_(label), index_(index) {}

WindowMenu::WindowMenu(WindowMenu& parent, const std::wstring& text)
    : BaseMenu(parent, text), manager_(parent.manager_), label_(parent.label_), index_(-1) {}

WindowMenu::Item WindowMenu::insertItem(const std::wstring& text, Command command) {
    Item item;
    static_cast<BaseMenu::Item&>(item) = BaseMenu::insertItem(text, std::move(command));
    item.label = label_;
    return item;
}

WindowMenu::ItemList& WindowMenu::addItemList(MenuHandle listMenu, std::uint32_t count,
                                              std::function<void(std::uint32_t index)> onSelect, ItemList::Names names,
                                              bool grouped) {
    std::uint32_t first = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint32_t id = registerCommand([onSelect, k] {
            if (onSelect) onSelect(k);
        });
        if (k == 0) first = id;
    }
    if (count == 0) first = kFirstCommandId + static_cast<std::uint32_t>(manager_->getCommandCount());
    if (listMenu) listMenu->entries.clear();
    manager_->itemLists_.push_back(std::make_unique<ItemList>(listMenu, first, count, std::move(names), grouped));
    return *manager_->itemLists_.back();
}

std::wstring WindowMenu::getItemName(const Item& item) {
    return translateText(item.label ? item.label : L"") + L":" + getItemText(item);
}

// ---- WindowMenuManager ----

WindowMenuManager::WindowMenuManager() {
    topMenus_.reserve(kTopMenuCount);
    for (int i = 0; i < kTopMenuCount; ++i)
        topMenus_.push_back(std::unique_ptr<WindowMenu>(new WindowMenu(*this, kTopMenuLabels[i], i)));
    if (auto* translate = System::Singleton<Translate::TranslateService>::instance())
        translate->addRebuildStep(this, [this] { rebuild(); });
}

WindowMenuManager::~WindowMenuManager() {
    try {
        if (auto* translate = System::Singleton<Translate::TranslateService>::instance())
            translate->removeRebuildSteps(this);
        if (window_) Platform::Ui::removeMenuBar(window_);
    } catch (const std::exception& e) {
        System::Log::error("Window::WindowMenuManager::~WindowMenuManager", "%s", e.what());
    }
}

void WindowMenuManager::setEnableCondition(const BaseMenu::Item& item, std::function<bool()> condition) {
    enableConditions_[item.id] = std::move(condition);
}

void WindowMenuManager::setCheckCondition(const BaseMenu::Item& item, std::function<bool()> condition) {
    checkConditions_[item.id] = std::move(condition);
}

void WindowMenuManager::setTextProvider(const BaseMenu::Item& item, std::function<std::wstring()> provider) {
    textProviders_[item.id] = std::move(provider);
}

void WindowMenuManager::refresh() {
    // By command over the whole bar, as the items may sit in any sub-menu.
    for (const auto& [id, condition] : enableConditions_) {
        if (MenuEntry* entry = model().findItem(id); entry && condition) entry->enabled = condition();
    }
    for (const auto& [id, condition] : checkConditions_) {
        if (MenuEntry* entry = model().findItem(id); entry && condition) entry->checked = condition();
    }
    for (const auto& [id, provider] : textProviders_) {
        MenuEntry* entry = model().findItem(id);
        if (!entry || !provider) continue;
        const std::size_t tab = entry->text.find(L'\t');
        entry->text = provider() + (tab == std::wstring::npos ? std::wstring() : entry->text.substr(tab));
    }
    for (const auto& list : itemLists_) list->updateItemList(true);
}

Platform::Ui::MenuItems WindowMenuManager::barItems() const { return toMenuItems(model()); }

void WindowMenuManager::setWindowMenu(Platform::Ui::WindowHandle window) {
    Platform::Ui::MenuBarSource source;
    source.beforeOpen = [this] { refresh(); };
    source.items = [this] { return barItems(); };
    if (!Platform::Ui::setMenuBar(window, std::move(source)))
        throw System::Exception::fromLastError("SetMenu", "Window::WindowMenuManager::setWindowMenu");
    window_ = window;
}

void WindowMenuManager::setBuilder(std::function<void(WindowMenuManager&)> builder) {
    builder_ = std::move(builder);
    if (builder_) builder_(*this);
    if (window_) Platform::Ui::updateMenuBar(window_);
}

void WindowMenuManager::deleteMenuItems() {
    for (const auto& menu : topMenus_) {
        if (!menu->getMenu())
            throw System::Exception::fromMessage("Window::WindowMenu::DeleteMenuItem", "DeleteMenu",
                                                 "the menu does not exist.");
        menu->getMenu()->entries.clear();
    }
    // Their menus are gone: a list or condition of theirs would refer to nothing.
    itemLists_.clear();
    enableConditions_.clear();
    checkConditions_.clear();
    textProviders_.clear();
}

void WindowMenuManager::rebuild() {
    deleteMenuItems();
    // The old items are gone: their commands go too, so the table does not grow at every switch and no id
    // of a removed item runs anything but the rebuilt item that takes it.
    clearCommands();
    for (int i = 0; i < kTopMenuCount; ++i) translateItem(i, kTopMenuLabels[i]);
    if (builder_) builder_(*this);
    if (window_) Platform::Ui::updateMenuBar(window_);
}

}  // namespace Window
