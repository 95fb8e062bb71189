#pragma once
// Menu::appendLayerObjectMenu: the object-add lists of the timeline's context menu. Each menu group of the
// effect registry (200 media objects, 201 filter effects, 202 filter objects) lists its entries under
// their sub-menu labels; choosing one creates an object of that entry at the layer and frame the menu was
// opened for. Kept beside the edit commands, below the panels and the main menus, which both offer these
// lists. Main thread only.

#include <cstdint>

#include "window/model/BaseMenu.h"

namespace Menu {

inline constexpr std::uint8_t kMediaObjectMenu = 200;
inline constexpr std::uint8_t kFilterEffectMenu = 201;
inline constexpr std::uint8_t kFilterObjectMenu = 202;

// Appends the group's entries that are not hidden, in the registry's menu order: each under its label path
// (components split at "\", a nested sub-menu made once and reused), with its display name as the text.
// Without the effect registry nothing is appended.
void appendLayerObjectMenu(Window::BaseMenu& menu, std::int32_t layer, std::int32_t frame, std::uint8_t group);

}  // namespace Menu
