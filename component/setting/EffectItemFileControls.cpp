#include "component/setting/EffectItemFileControls.h"

#include "component/setting/SettingComponent.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemString.h"
#include "system/FileDialog.h"
#include "system/FileName.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"

namespace Component {

namespace {

std::int32_t fileRowHeight() { return Setting::SettingItemHeight + 2; }

std::wstring noneText() {
    if (!Translate::translationActive) return L"未選択";
    const auto* translate = System::Singleton<Translate::TranslateService>::instance();
    return translate ? std::wstring(translate->translateEffect(L"未選択")) : std::wstring(L"未選択");
}

// One undo step on the focused object: the time window flagged, object-updated raised.
template <typename Change>
void changePath(EffectItemBaseControl& row, Effect::EffectItem& item, const Change& change) {
    Edit::EditService* edit = row.editService();
    const std::shared_ptr<Edit::Object> object = row.focusObject();
    if (!edit || !edit->currentScene || !object || !row.effect()) return;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.targetObject = object;
    section.refreshTimeSetting = 1;
    section.notifyObjectUpdated = 1;
    section.openUndoGroup().pushEffectUpdate(row.effect());
    change();
    notifyItemChanged(section, object, row.effect(), item);
    row.updateValue();
    section.close();
}

}  // namespace

std::wstring fileNameOf(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L"/\\");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

EffectItemFileControl::EffectItemFileControl(Window::WindowControlParent* container,
                                             std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem* item)
    : EffectItemControl(container, effect, item, fileRowHeight()),
      nameButton(&valueArea.inner, 0, 0, headerWidth, 0,
                 this->item && effect ? itemDisplayName(*this->item, *effect) : std::wstring()),
      field(&valueArea.inner, headerWidth + marginWidth, 0, 0, 0) {
    nameButton.clickCallback = [this](Control::ButtonControl&) { chooseFile(); };
    field.clearCallback = [this] { updateFile(L""); };
    setInformationHandler();
    field.hoverCallback = [this] {
        if (informationAction) informationAction();
    };
    updateValue();
}

void EffectItemFileControl::updateValue() {
    if (!item || !effect()) return;
    field.text = item->path().empty() ? item->getDisplayText(effect()->name) : fileNameOf(item->path());
    field.clearShown = !item->path().empty();
}

void EffectItemFileControl::updateFile(const std::wstring& path) {
    if (!item) return;
    SettingComponent::HandlerScope scope(settingComponent);
    changePath(*this, *item,
               [this, &path] { item->setPath(path.empty() ? std::wstring() : System::FileName::expanded(path)); });
}

void EffectItemFileControl::chooseFile() {
    if (!item || !focusObject()) return;
    std::wstring path = item->path();
    const std::wstring filter = fileFilterOf ? fileFilterOf(item->filterId) : std::wstring();
    if (Dialog::openFileDialog(path, filter)) updateFile(path);
}

EffectItemFolderControl::EffectItemFolderControl(Window::WindowControlParent* container,
                                                 std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem* item)
    : EffectItemControl(container, effect, item, fileRowHeight()),
      nameButton(&valueArea.inner, 0, 0, headerWidth, 0,
                 this->item && effect ? itemDisplayName(*this->item, *effect) : std::wstring()),
      field(&valueArea.inner, headerWidth + marginWidth, 0, 0, 0) {
    nameButton.clickCallback = [this](Control::ButtonControl&) { chooseFolder(); };
    field.clearCallback = [this] { setFolder(L""); };
    setInformationHandler();
    field.hoverCallback = [this] {
        if (informationAction) informationAction();
    };
    updateValue();
}

void EffectItemFolderControl::updateValue() {
    if (!item) return;
    std::wstring path = item->path();
    while (!path.empty() && (path.back() == L'/' || path.back() == L'\\')) path.pop_back();
    field.text = path.empty() ? noneText() : fileNameOf(path);
    field.clearShown = !item->path().empty();
}

void EffectItemFolderControl::setFolder(const std::wstring& path) {
    if (!item) return;
    SettingComponent::HandlerScope scope(settingComponent);
    changePath(*this, *item,
               [this, &path] { item->setPath(path.empty() ? std::wstring() : System::FileName::expanded(path)); });
}

void EffectItemFolderControl::chooseFolder() {
    if (!item || !focusObject()) return;
    std::wstring path = item->path();
    if (Dialog::selectFolder(path)) setFolder(path);
}

}  // namespace Component
