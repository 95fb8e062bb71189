/*
 * Helpers with which the menus create their items. item builds on plainItem and adds a shortcut
 * command; fixedList registers one for each entry, while dynamicList registers none, as its names
 * can differ at every opening.
 */
#include "menu/MenuBase.h"

#include <memory>
#include <utility>

#include "window/Shortcut.h"

namespace Menu {

Window::WindowMenu::Item MenuBase::plainItem(Window::WindowMenu& parent, const std::wstring& label, Command action,
                                             Rule enable, Rule check) {
    Window::WindowMenu::Item inserted = parent.insertItem(label, std::move(action));
    // An empty rule is not handed on, so the manager only receives conditions it can call.
    if (enable) manager().setEnableCondition(inserted, std::move(enable));
    if (check) manager().setCheckCondition(inserted, std::move(check));
    return inserted;
}

Window::WindowMenu::Item MenuBase::item(Window::WindowMenu& parent, const std::wstring& label, std::uint32_t key,
                                        Command action, Rule enable, Rule check) {
    Window::WindowMenu::Item inserted =
        plainItem(parent, label, std::move(action), std::move(enable), std::move(check));
    registerShortcut(inserted, key);
    return inserted;
}

void MenuBase::registerShortcut(const Window::WindowMenu::Item& item, std::uint32_t key) {
    // The name is read back from the inserted item, so the command carries the text as shown, not
    // the label passed in.
    Window::Shortcut::registerCommand(Window::WindowMenu::getItemName(item), key, {}, item.menu, item.id);
}

Window::WindowMenu::ItemList& MenuBase::fixedList(Window::WindowMenu& parent, std::vector<std::wstring> names,
                                                  std::function<void(std::uint32_t)> select, bool grouped) {
    // Counted before the next line moves the names away; afterwards the vector could no longer be
    // relied on for its size.
    const auto count = static_cast<std::uint32_t>(names.size());
    // std::function may be copied, and with a shared pointer all copies of the names callback use
    // one vector.
    auto shared = std::make_shared<std::vector<std::wstring>>(std::move(names));
    Window::WindowMenu::ItemList& list = parent.addItemList(
        parent.getMenu(), count, std::move(select), [shared] { return *shared; }, grouped);
    // freeze supplies the entries with their command names, and key 0 gives them no default key.
    for (const auto& [name, entry] : list.freeze(parent.label()))
        Window::Shortcut::registerCommand(name, 0, {}, entry.menu, entry.id);
    return list;
}

Window::WindowMenu::ItemList& MenuBase::dynamicList(Window::WindowMenu& parent, std::uint32_t count,
                                                    Window::WindowMenu::ItemList::Names names,
                                                    std::function<void(std::uint32_t)> select) {
    return parent.addItemList(parent.getMenu(), count, std::move(select), std::move(names));
}

}  // namespace Menu
