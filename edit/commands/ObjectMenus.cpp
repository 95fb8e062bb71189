/*
 * Decides which object commands a popup menu offers and binds each entry to an EditCommand call.
 * The scene rules accept a null scene and answer false for it. The edit service passes its own
 * current scene, while the layer range entry finds the scene through the singleton. Rules are
 * evaluated once, while the menu is being filled, so an entry's state does not follow later
 * changes of the selection or the clipboard.
 */
#include "edit/commands/ObjectMenus.h"

#include <algorithm>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/commands/CommandTargets.h"
#include "edit/commands/EditCommand.h"
#include "system/Singleton.h"

namespace Edit {

namespace {

// The raw pointer does not own the scene; it is used here only while a menu is being filled. Null
// when there is no edit service or no current scene.
const Scene* currentSceneOfEdit() {
    const EditService* edit = System::Singleton<EditService>::instance();
    return edit ? edit->getCurrentScene().get() : nullptr;
}

// Appends an entry and greys it unless its rule holds now.
void appendEntry(Window::BaseMenu& menu, const wchar_t* text, std::function<void()> action, bool enabled) {
    const Window::BaseMenu::Item item = menu.insertItem(text, std::move(action));
    Window::BaseMenu::enableItem(item, enabled);
}

}  // namespace

bool ObjectMenus::hasTargetObjects(const Scene* scene) { return scene && !getTargetObjects(*scene).empty(); }

bool ObjectMenus::canPaste() {
    const EditService* edit = System::Singleton<EditService>::instance();
    return edit && !edit->objectClipboard.empty();
}

bool ObjectMenus::canGroup(const Scene* scene) { return scene && scene->selection.objects.size() >= 2; }

bool ObjectMenus::canUngroup(const Scene* scene) {
    if (!scene) return false;
    const std::vector<std::shared_ptr<Object>>& selected = scene->selection.objects;
    // A selection settles the answer alone: with three objects selected and one of them ungrouped,
    // the entry is greyed even if the focus object is in a group.
    if (!selected.empty()) {
        return std::all_of(selected.begin(), selected.end(),
                           [](const std::shared_ptr<Object>& object) { return object && object->group; });
    }
    const std::shared_ptr<Object> focus = scene->getFocusObject();
    return focus && focus->layer >= 0 && focus->group;
}

bool ObjectMenus::canAdjustTargetLayerRange(const Scene* scene) {
    return scene && scene->selection.objects.size() > 1 && scene->selection.holdsLayerControl();
}

std::function<void()> ObjectMenus::pasteAtCursor() {
    return [] { EditCommand::pasteObject(); };
}

bool ObjectMenus::appendAdjustTargetLayerRange(Window::BaseMenu& menu) {
    // Left out entirely when the rule fails, unlike the entries below, which stay visible but
    // greyed.
    if (!canAdjustTargetLayerRange(currentSceneOfEdit())) return false;
    menu.insertItem(L"対象レイヤー範囲を調整", [] { EditCommand::adjustTargetLayerRange(); });
    return true;
}

void EditService::appendObjectEditMenu(Window::BaseMenu& menu) {
    const Scene* scene = currentScene.get();
    const bool targets = ObjectMenus::hasTargetObjects(scene);
    appendEntry(
        menu, L"切り取り", [] { EditCommand::cutObject(false); }, targets);
    appendEntry(
        menu, L"コピー", [] { EditCommand::copyObject(); }, targets);
    // Paste looks at the clipboard alone, so it stays enabled while the scene has no target
    // objects.
    appendEntry(menu, L"貼り付け", ObjectMenus::pasteAtCursor(), !objectClipboard.empty());
    appendEntry(
        menu, L"削除", [] { EditCommand::deleteObject(); }, targets);
    appendEntry(
        menu, L"複製", [] { EditCommand::duplicateObject(); }, targets);
}

void EditService::appendObjectGroupMenu(Window::BaseMenu& menu) {
    const Scene* scene = currentScene.get();
    appendEntry(
        menu, L"グループ化", [] { EditCommand::setGroup(); }, ObjectMenus::canGroup(scene));
    appendEntry(
        menu, L"グループ解除", [] { EditCommand::clearGroup(); }, ObjectMenus::canUngroup(scene));
}

}  // namespace Edit
