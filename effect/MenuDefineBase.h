#pragma once
// An entry that a registry offers in popup menus and pick lists (effects, aliases, movement modes,
// movement parameter presets, preset colours, fonts), with the three settings the user may change for it:
// the sub-menu that holds it (label, components separated by "\"), its sort order and whether it is hidden.
//
// The settings live in the section "<prefix>.<name in UTF-8>" of mobrix2.ini. They are read once, when the
// entry is made, and written back once, when it is destroyed (every key, default or not), so a registry
// that rebuilds a list destroys the old entries first and the new ones find what the old ones wrote.
//
// Entries are neither copied nor moved (their group lists their parameters by address): registries keep
// them in node-based maps or behind owning pointers. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "system/Config.h"

namespace Menu {

// The deepest nesting of sub-menus a label makes. A label of more components (a hand-edited settings file
// may hold thousands of backslashes) keeps the rest, backslashes and all, as the text of its deepest
// sub-menu: the entry stays reachable, entries of one label still share their sub-menus, and building a
// menu stays linear in the label's length instead of nesting menus without end.
inline constexpr std::size_t kMaxLabelDepth = 32;

class MenuDefineBase {
public:
    MenuDefineBase(const char* prefix, const std::wstring& name, std::uint32_t orderDefault, std::wstring labelDefault,
                   bool visibleByDefault);
    virtual ~MenuDefineBase() = default;
    MenuDefineBase(const MenuDefineBase&) = delete;
    MenuDefineBase& operator=(const MenuDefineBase&) = delete;

    // The entry's key in its registry.
    virtual const wchar_t* getName() const = 0;
    // The text shown in menus.
    virtual std::wstring getDisplayName() const { return getName(); }

    // Whether the entry is left out of menus (any non-zero hide value).
    bool isHidden() const { return hide != 0; }
    // The label's sub-menu path ("A\B" gives A, then B); no component for the top level. Empty components
    // count: a doubled "\" gives an empty one between its neighbours, a trailing "\" an empty last one.
    // At most kMaxLabelDepth components: the last one holds the rest of the label.
    std::vector<std::wstring> labelPath() const;

    // The settings section name: prefix, ".", the name in UTF-8.
    std::string section;
    // Whether the settings file held a label for the entry when it was made: that label is the user's, and
    // registrations that would label the entry leave it alone. A section without the key (a hand-edited
    // file) gives the default label, so the registration still labels the entry.
    bool storedLabel = false;
    System::Config::Group group;

    // Public data: the menu-definition dialogs change these directly.
    System::Config::String label;
    System::Config::Int order;
    System::Config::Int hide;

private:
    // Binds the group to the configuration document (when there is one) and writes it back on destruction.
    System::Config::GroupBinding registration_;
};

}  // namespace Menu
