#include "edit/commands/PresetAccess.h"

#include <functional>
#include <stdexcept>
#include <utility>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/CommandTargets.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
#include "system/Exception.h"
#include "system/MessageBox.h"
#include "system/Singleton.h"
#include "system/Translation.h"
#include "system/Utf8.h"
#include "window/model/PopupMenu.h"

namespace Edit {

namespace {

// The section that the preset edit holds open; the records of the preset objects go into its undo group.
UpdateSection* presetSection = nullptr;

class PresetSectionScope {
public:
    explicit PresetSectionScope(UpdateSection& section) : previous_(presetSection) { presetSection = &section; }
    ~PresetSectionScope() { presetSection = previous_; }
    PresetSectionScope(const PresetSectionScope&) = delete;
    PresetSectionScope& operator=(const PresetSectionScope&) = delete;

private:
    UpdateSection* previous_;
};

Undo::UndoService& presetUndo(const char* place) {
    if (!presetSection)
        throw System::Exception::fromMessage(place, "not in edit section.",
                                             "a preset change is recorded only in its edit");
    return presetSection->openUndoGroup();
}

// The error dialog with the failure's reason below the translated text.
void showErrorWithDetail(const std::wstring& text, const std::string& detail) {
    std::string message = System::wideToUtf8(Window::translateMessage(text));
    if (!detail.empty()) message += "\n\n" + detail;
    Dialog::showErrorText(message);
}

// The preset menu tree as a popup menu; the chosen entry, or null. The texts are shown as the tree holds
// them: preset names and labels are the user's own words, which the menu table must not turn into a
// command's translation, and the create item comes already translated.
const Effect::EffectPresetManager::MenuItem* showPresetPopup(const Effect::EffectPresetManager::MenuItem& root) {
    using MenuItem = Effect::EffectPresetManager::MenuItem;
    const MenuItem* chosen = nullptr;
    Window::PopupMenu popup;
    const auto shownText = [](const MenuItem& child) {
        return child.named ? Window::BaseMenu::literalText(child.text) : child.text;
    };
    std::function<void(Window::BaseMenu&, const MenuItem&)> fill = [&](Window::BaseMenu& menu, const MenuItem& node) {
        for (const MenuItem& child : node.children) {
            if (child.separator) {
                menu.insertSeparator();
            } else if (child.subMenu) {
                Window::BaseMenu sub(menu, child.text);
                menu.getMenu()->entries.back().text = shownText(child);
                fill(sub, child);
            } else {
                const Window::BaseMenu::Item item = menu.insertItem(child.text, [&chosen, &child] { chosen = &child; });
                if (Window::MenuEntry* entry = item.menu->findItem(item.id)) entry->text = shownText(child);
            }
        }
    };
    fill(popup, root);
    popup.show();
    return chosen;
}

}  // namespace

PresetObject::PresetObject(std::shared_ptr<Object> object) : object_(std::move(object)) {
    if (!object_) throw System::Exception::fromMessage("Edit::PresetObject::PresetObject", "invalid object.", nullptr);
}

std::vector<std::shared_ptr<Effect::EffectBase>> PresetObject::effects() const { return object_->effects; }

std::uint32_t PresetObject::sectionCount() const { return static_cast<std::uint32_t>(object_->sections.size()) + 1; }

void PresetObject::recordEffectList() { presetUndo("Edit::PresetObject::recordEffectList").pushObjectEffect(object_); }

void PresetObject::recordEffectValues(const std::shared_ptr<Effect::EffectBase>& effect) {
    presetUndo("Edit::PresetObject::recordEffectValues").pushEffectUpdate(effect);
}

void PresetObject::removeLastEffect() {
    if (!object_->effects.empty()) object_->removeEffect(object_->effects.back());
}

std::shared_ptr<Effect::EffectBase> PresetObject::setEffect(Effect::EffectDefine& define) {
    // The object's registry hands out its own definitions; the key is what both registries share.
    const Effect::EffectDefine& own = object_->effectService->findEffect(define.getName());
    return object_->setEffectByDefine(own);
}

void PresetObject::tidyEffects() { object_->validateEffects(); }

Effect::PresetEditAccess PresetAccess::editAccess() {
    Effect::PresetEditAccess access;
    access.runEdit = [](Effect::PresetObject& focus, const std::function<void()>& body) {
        auto* preset = dynamic_cast<PresetObject*>(&focus);
        if (!preset)
            throw System::Exception::fromMessage("Edit::PresetAccess::runEdit", "invalid object.",
                                                 "not an object of the edit model");
        EditService& edit = editService();
        edit.beginEdit();
        UpdateSection section = edit.beginUpdateSection();
        section.openUndoGroup();
        section.targetObject = preset->object();
        setEffectListFlags(section);
        PresetSectionScope scope(section);
        body();
        // A preset may set the layer range of a layer-controlling object (the focused one or another
        // selected one): the lanes rebuild their record of how far such objects reach.
        if (!section.scene) return;
        Scene& scene = *section.scene;
        const auto markReach = [&](const std::shared_ptr<Object>& object) {
            if (!object || !object->controlsLayers || object->layer < 0) return;
            scene.markObjectChanged(*object);
            section.refreshLanes = 1;
        };
        markReach(preset->object());
        for (const std::shared_ptr<Object>& object : scene.selection.objects) markReach(object);
    };
    access.otherSelected = [](Effect::PresetObject& focus) {
        std::vector<std::shared_ptr<Effect::PresetObject>> others;
        const auto* preset = dynamic_cast<const PresetObject*>(&focus);
        const std::shared_ptr<Scene>& scene = editService().getCurrentScene();
        if (!scene) return others;
        for (const std::shared_ptr<Object>& object : scene->selection.objects) {
            if (!object || (preset && object == preset->object())) continue;
            others.push_back(std::make_shared<PresetObject>(object));
        }
        return others;
    };
    return access;
}

Effect::EffectPresetManager::Ui PresetAccess::presetUi() {
    Effect::EffectPresetManager::Ui ui;
    ui.showMenu = &showPresetPopup;
    ui.confirm = [](const std::wstring& text) { return Dialog::confirm(text.c_str(), false); };
    ui.errorDialog = &showErrorWithDetail;
    return ui;
}

Effect::PaletteManager::Ui PresetAccess::paletteUi() {
    Effect::PaletteManager::Ui ui;
    ui.errorDialog = &showErrorWithDetail;
    ui.exceptionDialog = [](const std::string& message) { Dialog::showException(std::runtime_error(message)); };
    ui.confirm = [](const std::wstring& text) { return Dialog::confirm(text.c_str(), false); };
    ui.runEdit = [](const std::function<void()>& body) {
        EditService* edit = System::Singleton<EditService>::instance();
        // Inside an open section (the lock is not recursive) the change belongs to that section.
        if (!edit || heldSectionCount() > 0) {
            body();
            return;
        }
        // The refresh of a parameter change: colour items and the preview follow the new colours.
        edit->beginEdit();
        UpdateSection section = edit->beginUpdateSection();
        section.refreshTimeSetting = 1;
        section.notifyObjectUpdated = 1;
        body();
    };
    return ui;
}

void PresetAccess::showPresetMenu(const std::shared_ptr<Object>& object,
                                  const std::shared_ptr<Effect::EffectBase>& effect, bool all,
                                  std::function<bool(Effect::EffectPresetManager::PresetDialogValues&)> presetDialog) {
    Effect::EffectService* registry = Effect::EffectService::instance();
    if (!registry)
        throw System::Exception::fromMessage("Edit::PresetAccess::showPresetMenu", "singleton instance not created.",
                                             nullptr);
    Effect::EffectPresetManager::Ui ui = presetUi();
    if (presetDialog) ui.presetDialog = std::move(presetDialog);
    Effect::EffectPresetManager manager(*registry, std::move(ui), editAccess());
    PresetObject target(object);
    manager.showPresetMenu(target, effect, all);
}

}  // namespace Edit
