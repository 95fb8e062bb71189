#pragma once
// The popup menus built from the user's menu definitions: effects and aliases, movement modes, movement
// parameter presets, preset colours and fonts. A builder appends to a popup its caller made: it fetches one
// kind of entry in menu order, leaves out the hidden ones, puts each under the sub-menu path of its label
// (components separated by "\"), binds the item's function and marks the current choice. The caller shows
// the popup; the chosen function runs after it has closed.
//
// Sub-menus: one cache per builder call maps each accumulated path to the sub-menu made for it, so
// entries of one label share a sub-menu, placed where its first entry was inserted. Two calls never share
// sub-menus. Callers that loop over their own lists use getMenuDefineLabel and insertMenuDefineItem.
//
// Marks: form A checks the current entry's item with the radio look and, when the item sits in a sub-menu
// made directly in the given menu, that sub-menu's entry too; form B gives every item the radio look and
// checks those made from the given effect.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "window/model/BaseMenu.h"

namespace Edit {
class Object;
}  // namespace Edit

namespace Effect {
class EffectBase;
class EffectItemNumber;
class MovementDefine;
class PresetColorDefine;
}  // namespace Effect

namespace Media {
class FontDefine;
}  // namespace Media

namespace Menu {

class MenuDefineBase;

inline constexpr std::uint8_t kMediaObjectMenu = 200;
inline constexpr std::uint8_t kFilterEffectMenu = 201;
inline constexpr std::uint8_t kFilterObjectMenu = 202;
inline constexpr std::uint8_t kFilterObjectContentMenu = 203;

// Accumulated group path -> the sub-menu made for it, for one builder call.
using MenuDefineCache = std::unordered_map<std::wstring, Window::BaseMenu>;

// The group label: while a language is loaded the whole label's Effect-table translation, if it has one.
const wchar_t* getMenuDefineLabel(const MenuDefineBase& define);
const wchar_t* getMenuDefineLabel(const Media::FontDefine& define);
// The item text: the display name, where the user named the entry (an alias, a preset colour, a parameter
// preset) as typed, so that an "&" in it shows rather than marking a mnemonic.
std::wstring getMenuDefineText(const MenuDefineBase& define);
// An item of the entry under its text: a name the user gave (an alias, a preset) as it stands in every
// language, a registered name through the menu's translation.
Window::BaseMenu::Item insertMenuDefineEntry(Window::BaseMenu& menu, const MenuDefineBase& define,
                                             Window::BaseMenu::Command command);
Window::BaseMenu::Item insertMenuDefineEntry(Window::BaseMenu& menu, const Media::FontDefine& define,
                                             Window::BaseMenu::Command command);
// A font's item text: its face name as written (an "&" doubled, so that it shows).
std::wstring getMenuDefineText(const Media::FontDefine& define);

// The menu for an entry of the path: menu itself for an empty path, else the deepest sub-menu, made on
// first use as the last entry of its parent. Empty components count ("A\\B" has an empty middle).
// At most kMaxLabelDepth levels: the deepest takes the rest of the path, backslashes and all.
Window::BaseMenu& insertMenuDefineItem(const wchar_t* path, Window::BaseMenu& menu, MenuDefineCache& cache);
// Marks the current choice: the item, radio-checked, and the entry of its sub-menu too when that
// sub-menu sits directly in menu (a deeper group marks the item only).
void markMenuDefineItem(Window::BaseMenu& menu, Window::BaseMenu& target, const Window::BaseMenu::Item& item);

// The objects that can be created at a timeline position (group 200, 201 or 202).
void appendLayerObjectMenu(Window::BaseMenu& menu, std::int32_t layer, std::int32_t frame, std::uint8_t group);
// The effects that can be added to an object (kind and media filter as the registry's menu list); the
// object's current input (kind 1) or output (kind 2) is marked.
void appendFilterEffectMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object, std::uint8_t kind,
                            std::uint8_t media, Effect::EffectBase* reference);
// The filters of the effect's own group that can replace it.
void appendFilterObjectMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                            Effect::EffectBase* effect);
// The inputs (and, with an output, after a separator the outputs) that can take the place of a media
// object's own.
void appendEffectMenuTree(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                          Effect::EffectBase* input, Effect::EffectBase* output);
// The control effects that can take the place of an object's control effect.
void appendEffectMenuTreeChecked(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                                 Effect::EffectBase* effect);
// The movement modes offered for a number item, its current one marked.
void appendMovementMenu(Window::BaseMenu& menu, Effect::EffectItemNumber& item,
                        std::function<void(Effect::MovementDefine*)> action);
void appendPresetColorMenu(Window::BaseMenu& menu, std::function<void(Effect::PresetColorDefine*)> action);
// The fonts, the one whose face name equals current (exact code units) marked.
void appendFontMenu(Window::BaseMenu& menu, std::function<void(Media::FontDefine*)> action, const wchar_t* current);

}  // namespace Menu
