/*
 * Menus are built as a tree of entries, while the functions behind them sit in one table at the
 * root. Inserting an item stores its function under a new id and puts only that id into the entry;
 * runCommand later turns the id back into the function. A sub-menu object points into a model
 * owned by its parent's entry and shares the parent's root, so both must still exist when it is
 * used. Later changes to an item look its entry up by id again, because entries move in memory
 * when their vector grows.
 */
#include "window/model/BaseMenu.h"

#include "system/Exception.h"
#include "system/MessageBox.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"

namespace Window {

namespace {

// The result points into a vector, so use it before anything is appended to that menu. A default
// Item has no menu and gives null.
MenuEntry* entryOf(const BaseMenu::Item& item) { return item.menu ? item.menu->findItem(item.id) : nullptr; }

}  // namespace

MenuEntry* MenuModel::findItem(std::uint32_t id) {
    // Casting const away is sound because this overload is called on a model that is not const.
    return const_cast<MenuEntry*>(static_cast<const MenuModel*>(this)->findItem(id));
}

const MenuEntry* MenuModel::findItem(std::uint32_t id) const {
    // Separators and sub-menu entries carry id 0, so 0 can never name an item.
    if (id == 0) return nullptr;
    for (const MenuEntry& entry : entries) {
        if (entry.type == MenuEntry::Type::kString && entry.id == id) return &entry;
        if (entry.subMenu) {
            // A sub-menu without the id does not end the search; the entries after it are still
            // tried.
            if (const MenuEntry* found = entry.subMenu->findItem(id)) return found;
        }
    }
    return nullptr;
}

std::wstring BaseMenu::translateText(const std::wstring& text) {
    const Translate::TranslateService* service = System::Singleton<Translate::TranslateService>::instance();
    if (!Translate::translationActive || !service) return text;
    return service->translateMenu(text);
}

std::wstring BaseMenu::literalText(const std::wstring& name) {
    std::wstring text;
    text.reserve(name.size());
    for (const wchar_t c : name) {
        // A tab would start the key column and a line break would split the entry: a file name may hold
        // either, and its whole name stays on the entry's one line.
        text += c < L' ' ? L' ' : c;
        // The first ampersand was appended just above, so "R&D" becomes "R&&D".
        if (c == L'&') text += L'&';
    }
    return text;
}

// Taking over the parent's root makes the whole tree draw ids from one table, so no two of its
// items share an id.
BaseMenu::BaseMenu(BaseMenu& parent, const std::wstring& text) : root_(parent.root_), menu_(nullptr) {
    if (!parent.menu_)
        throw System::Exception::fromMessage("Window::BaseMenu::BaseMenu", "InsertMenu", "the menu does not exist.");
    MenuEntry entry;
    entry.type = MenuEntry::Type::kSubMenu;
    entry.text = translateText(text);
    entry.subMenu = std::make_unique<MenuModel>();
    // Taken before the entry is moved. The model stays at its heap address when the unique_ptr
    // moves or the parent's vector grows, so menu_ remains valid.
    menu_ = entry.subMenu.get();
    parent.menu_->entries.push_back(std::move(entry));
}

std::uint32_t BaseMenu::registerCommand(Command command) {
    // With three commands held, the next id is 40003. This stays unique only because commands are
    // never removed singly: erasing one would make the count yield an id still in use.
    const std::uint32_t id = kFirstCommandId + static_cast<std::uint32_t>(root_->commands_.size());
    root_->commands_.emplace(id, std::move(command));
    return id;
}

BaseMenu::Item BaseMenu::insertItem(const std::wstring& text, Command command) {
    const std::uint32_t id = registerCommand(std::move(command));
    if (!menu_)
        throw System::Exception::fromMessage("Window::BaseMenu::insertItem", "InsertMenu", "the menu does not exist.");
    MenuEntry entry;
    entry.type = MenuEntry::Type::kString;
    entry.text = translateText(text);
    entry.id = id;
    menu_->entries.push_back(std::move(entry));
    return {menu_, id};
}

BaseMenu::Item BaseMenu::insertLiteralItem(const std::wstring& name, Command command) {
    const Item item = insertItem(name, std::move(command));
    // insertItem has just appended the entry, so back() is the new one; its translated text is
    // replaced by the literal name.
    menu_->entries.back().text = literalText(name);
    return item;
}

void BaseMenu::insertSeparator() {
    if (!menu_)
        throw System::Exception::fromMessage("Window::BaseMenu::insertSeparator", "InsertMenu",
                                             "the menu does not exist.");
    MenuEntry entry;
    entry.type = MenuEntry::Type::kSeparator;
    menu_->entries.push_back(std::move(entry));
}

std::int32_t BaseMenu::findItemPosition(const BaseMenu& subMenu) const {
    // Text items and separators have a null subMenu, so without this test a null menu_ would match
    // the first of them.
    if (!menu_ || !subMenu.menu_) return -1;
    for (std::size_t i = 0; i < menu_->entries.size(); ++i) {
        if (menu_->entries[i].subMenu.get() == subMenu.menu_) return static_cast<std::int32_t>(i);
    }
    return -1;
}

BaseMenu::Item BaseMenu::setRadioCheck(Item item) {
    // The item is returned even when no entry was found, so calls can be chained.
    if (MenuEntry* entry = entryOf(item)) entry->radioCheck = true;
    return item;
}

void BaseMenu::translateItem(std::int32_t position, const std::wstring& text) {
    // Positions count every entry, separators and sub-menus included.
    if (!menu_ || position < 0 || static_cast<std::size_t>(position) >= menu_->entries.size()) return;
    menu_->entries[static_cast<std::size_t>(position)].text = translateText(text);
}

void BaseMenu::enableItem(const Item& item, bool enabled) {
    if (MenuEntry* entry = entryOf(item)) entry->enabled = enabled;
}

// Checking a radio item does not clear its neighbours; the caller sets each one, as showChoiceMenu
// does.
void BaseMenu::checkItem(const Item& item, bool checked) {
    if (MenuEntry* entry = entryOf(item)) entry->checked = checked;
}

bool BaseMenu::isItemEnabled(const Item& item) {
    const MenuEntry* entry = entryOf(item);
    return entry && entry->enabled;
}

bool BaseMenu::isItemChecked(const Item& item) {
    const MenuEntry* entry = entryOf(item);
    return entry && entry->checked;
}

std::wstring BaseMenu::getItemText(const Item& item) {
    const MenuEntry* entry = entryOf(item);
    return entry ? entry->text : std::wstring();
}

void BaseMenu::setItemShortcutText(const Item& item, const std::wstring& keyName) {
    MenuEntry* entry = entryOf(item);
    if (!entry) return;
    // Without a tab, find returns npos and substr keeps the whole text. "Save\tCtrl+S" with the
    // key "F2" becomes "Save\tF2", and with an empty key "Save".
    std::wstring text = entry->text.substr(0, entry->text.find(L'\t'));
    if (!keyName.empty()) text += L"\t" + keyName;
    entry->text = std::move(text);
}

// Reaches sub-menu entries, which enableItem cannot find because their id is 0.
void BaseMenu::enableItemAt(std::int32_t position, bool enabled) {
    if (!menu_ || position < 0 || static_cast<std::size_t>(position) >= menu_->entries.size()) return;
    menu_->entries[static_cast<std::size_t>(position)].enabled = enabled;
}

// The base is constructed before top_, so it starts with a null menu and menu_ is set once the
// model exists.
RootMenu::RootMenu() : BaseMenu(this, nullptr), top_(std::make_unique<MenuModel>()) { menu_ = top_.get(); }

RootMenu::~RootMenu() = default;

bool RootMenu::runCommand(std::uint32_t id) const {
    const auto found = commands_.find(id);
    // Calling an empty std::function would throw, so it is treated like an unknown id.
    if (found == commands_.end() || !found->second) return false;
    // A copy: the command may end the menu that holds the table, or empty the table (a language switch).
    const Command command = found->second;
    // Every menu entry, of the bar, a shortcut or a context menu, comes through here: a command's error is
    // shown and the editor goes on.
    Dialog::runUserCommand(command);
    // True means that the command was found and run, even if it ended in an error.
    return true;
}

}  // namespace Window
