/*
 * Builds nested menus from the effect registry's entries for one group. Each entry's label path is
 * walked from the given menu downwards, creating sub-menus as needed, and the entry is inserted at
 * the last one reached.
 */
#include "edit/commands/LayerObjectMenu.h"

#include <map>
#include <string>

#include "effect/EffectMenuDefine.h"
#include "effect/EffectService.h"

namespace Menu {

void appendLayerObjectMenu(Window::BaseMenu& menu, std::int32_t layer, std::int32_t frame, std::uint8_t group) {
    Effect::EffectService* effects = Effect::EffectService::instance();
    if (!effects) return;
    const bool asFilterObject = group == kFilterObjectMenu;
    // The sub-menus made so far, by their whole path, so that entries of one label share theirs.
    std::map<std::wstring, Window::BaseMenu> subMenus;
    for (Effect::EffectMenuDefine* define : effects->getEffectMenuList(group, 0)) {
        // Skipped before the path is walked, so a label with only hidden entries gets no sub-menu.
        if (define->isHidden()) continue;
        Window::BaseMenu* parent = &menu;
        std::wstring path;
        for (const std::wstring& component : define->labelPath()) {
            path += L'\\';
            path += component;
            auto found = subMenus.find(path);
            // parent may point into the map; std::map keeps its elements in place when others are
            // added.
            if (found == subMenus.end()) found = subMenus.emplace(path, Window::BaseMenu(*parent, component)).first;
            parent = &found->second;
        }
        parent->insertItem(define->getDisplayName(), [define, layer, frame, asFilterObject] {
            define->createObject(layer, frame, asFilterObject);
        });
    }
}

}  // namespace Menu
