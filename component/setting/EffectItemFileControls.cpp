/*
 * Builds the setting-window rows that choose a source for an effect item: a file, a folder, a
 * media file or scene, a mask or a font. Each row pairs a name button, which opens a dialog or
 * menu, with a field showing the present choice. A chosen path or scene goes through changePath,
 * which edits the focused object alone as one undo step. A choice from an option list follows the
 * shared value-change protocol and so reaches the other selected objects too. After either kind of
 * edit, updateValue copies the item's state back into the field.
 */
#include "component/setting/EffectItemFileControls.h"

#include "component/MenuDefineMenu.h"
#include "component/setting/EffectSetting.h"
#include "component/setting/SettingComponent.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/SelectIf.h"
#include "edit/UpdateSection.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemMediaFile.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemString.h"
#include "media/FontManager.h"
#include "platform/ui/Input.h"
#include "system/FileDialog.h"
#include "system/FileName.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/WindowMouseService.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

std::int32_t fileRowHeight() { return Setting::SettingItemHeight + 2; }

// Falls back to the text as given while no language is active or the translate service does not
// exist, so callers can pass the Japanese source text unconditionally.
std::wstring effectText(const wchar_t* text) {
    if (!Translate::translationActive) return text;
    const auto* translate = System::Singleton<Translate::TranslateService>::instance();
    return translate ? std::wstring(translate->translateEffect(text)) : std::wstring(text);
}

std::wstring noneText() { return effectText(L"未選択"); }

// Stored in the item like a path. The leading asterisk is what isTemporaryPath tests, and Windows
// allows no asterisk in a file name, so the marker cannot collide with a real file.
constexpr const wchar_t* kTemporaryBuffer = L"*tempbuffer";

// One undo step on the focused object: the time window flagged, object-updated raised.
template <typename Change>
void changePath(EffectItemBaseControl& row, Effect::EffectItem& item, const Change& change,
                const std::wstring& previousPath = {}) {
    // Everything the edit needs is checked before beginEdit, so a row without a current scene,
    // focused object or effect returns with no edit counted and no section opened.
    Edit::EditService* edit = row.editService();
    const std::shared_ptr<Edit::Object> object = row.focusObject();
    if (!edit || !edit->currentScene || !object || !row.effect()) return;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.targetObject = object;
    section.refreshTimeSetting = 1;
    section.notifyObjectUpdated = 1;
    // The effect's state has to be pushed before change runs; pushed afterwards, the undo step
    // would hold the new value and undoing would restore nothing.
    section.openUndoGroup().pushEffectUpdate(row.effect());
    change(section);
    // The effect is told only once the new value is in the item, and the field is read again after
    // that, so whatever the effect altered in response, such as putting previousPath back, is what
    // the row shows. All of it happens before the section closes.
    notifyItemChanged(section, object, row.effect(), item, previousPath);
    row.updateValue();
    section.close();
}

// fileFilterOf is a hook that may be unset; the filter is then empty.
std::wstring fileFilter(std::uint64_t id) {
    return EffectItemFileControl::fileFilterOf ? EffectItemFileControl::fileFilterOf(id) : std::wstring();
}

std::wstring mediaFilter(bool video) {
    return EffectItemMediaFileControl::mediaFilterOf ? EffectItemMediaFileControl::mediaFilterOf(video)
                                                     : std::wstring();
}

// The name of a scene as the source rows show it (no default name: a scene gone shows nothing).
std::wstring sceneText(const EffectItemBaseControl& row, std::int32_t id) {
    const Edit::EditService* edit = row.editService();
    return edit ? edit->getSceneName(id) : std::wstring();
}

// The sub-menu "シーン" of the source menus: every scene but the root and the one being edited, the
// chosen one checked; greyed without scenes, itself checked while a scene is the source.
void appendSceneMenu(const EffectItemBaseControl& row, Window::BaseMenu& menu, std::int32_t chosen,
                     const std::function<void(std::int32_t)>& choose) {
    // Example: with scenes 0, 1, 2 and 3 while 2 is being edited, the list offers 1 and 3. If
    // chosen is 3, both that entry and the sub-menu are checked; if chosen is 0, no entry is
    // checked but the sub-menu still is. With scenes 0 and 2 alone nothing is left to offer and
    // the sub-menu is greyed.
    const Edit::EditService* edit = row.editService();
    Window::BaseMenu scenes(menu, L"シーン");
    bool any = false;
    if (edit && edit->currentScene) {
        const std::shared_ptr<Edit::Scene> current = edit->currentScene;
        const auto others = Edit::selectIf(edit->project.getSceneList(), [current](const auto& scene) {
            return scene && scene->id != 0 && scene != current;
        });
        for (const std::shared_ptr<Edit::Scene>& scene : others) {
            const auto id = static_cast<std::int32_t>(scene->id);
            // choose is captured by copy, not by reference: the callers pass a lambda converted to
            // a temporary std::function, which is gone by the time they show the menu and an entry
            // is pressed.
            Window::BaseMenu::checkItem(scenes.insertLiteralItem(scene->name, [choose, id] { choose(id); }),
                                        id == chosen);
            any = true;
        }
    }
    // The sub-menu is looked up by position because enabling and checking act on its entry in the
    // parent menu, not on the scenes inside it.
    const std::int32_t at = menu.findItemPosition(scenes);
    if (at < 0) return;
    menu.enableItemAt(at, any);
    // Any scene the item holds counts, the root too (a project may name it); only -1 is none.
    menu.getMenu()->entries[static_cast<std::size_t>(at)].checked = chosen != -1;
}

// A row whose path names no folder (nothing chosen yet) starts its dialog where the project's dialogs open,
// not wherever the process happens to run.
std::wstring withStartFolder(const std::wstring& path) {
    // Without a ProjectCommands instance the path is handed back unchanged.
    const auto* commands = System::Singleton<Edit::ProjectCommands>::instance();
    return commands ? commands->withDialogFolder(path) : path;
}

// The file dialog for a path with a filter; the chosen path, or empty when cancelled.
std::wstring askFile(const std::wstring& start, const std::wstring& filter) {
    // The dialog takes the start path and writes the chosen one into the same variable, hence the
    // local copy. Callers must test for an empty result, which means cancelled, before storing it;
    // on the file and media rows an empty path would clear the item.
    std::wstring path = withStartFolder(start);
    return Dialog::openFileDialog(path, filter) ? path : std::wstring();
}

// Any path that begins with an asterisk counts, not just kTemporaryBuffer. Such a path must be
// kept out of the file dialogs and gets a label instead of a file name.
bool isTemporaryPath(const std::wstring& path) { return !path.empty() && path[0] == L'*'; }

// The path field of a file, folder or media row: the item's information on hover, the clear box only
// while there is a value to clear, and the block's background under its own repaints (a hover or a
// clear repaints the field alone, so it must cover what it drew before).
void bindClearField(EffectItemBaseControl& row, Control::TextClearButtonControl& field, std::function<bool()> isSet) {
    // The callbacks hold row and field by reference. That works because the field is a member of
    // the row it is bound to, so neither outlives the other; do not pass a field that belongs
    // elsewhere.
    row.setInformationHandler();
    field.hoverCallback = [&row] {
        // informationAction is looked up at each hover rather than copied here, so an action
        // replaced later still takes effect.
        if (row.informationAction) row.informationAction();
    };
    // isSet is asked whenever the field needs to know, so it must read the item's present state
    // and not a value taken when the row was built.
    field.canClear = std::move(isSet);
    field.backgroundProvider = [&row, &field]() -> Control::Brush* {
        if (!field.brushSet) return nullptr;
        // Compares the shared pointers, so the field turns to the selected shade for exactly the
        // effect that is highlighted and not for another effect of the same kind.
        const bool selected = row.effect() && EffectSetting::highlightedEffect == row.effect();
        return selected ? &field.brushSet->GroupingSelect : &field.brushSet->Grouping;
    };
}

}  // namespace

// What a source row shows for a path: the translated label for a temporary buffer, otherwise the
// file name without its folders.
std::wstring sourcePathText(const std::wstring& path) {
    return isTemporaryPath(path) ? effectText(L"仮想バッファ") : fileNameOf(path);
}

// Cuts after the last slash of either kind: "C:\a/b.png" gives "b.png", "b.png" stays whole, and a
// path ending in a separator gives an empty name.
std::wstring fileNameOf(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L"/\\");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// The constructor's item parameter hides the member of the same name. this->item is the one cast
// to the row's type, null when the cast fails, which is why it is spelled out here and in the
// constructors below.
EffectItemFileControl::EffectItemFileControl(Window::WindowControlParent* container,
                                             std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem* item)
    : EffectItemControl(container, effect, item, fileRowHeight()),
      nameButton(&valueArea.inner, 0, 0, headerWidth, 0,
                 this->item && effect ? itemDisplayName(*this->item, *effect) : std::wstring()),
      field(&valueArea.inner, headerWidth + marginWidth, 0, 0, 0) {
    nameButton.clickCallback = [this](Control::ButtonControl&) { chooseFile(); };
    field.clearCallback = [this] { updateFile(L""); };
    bindClearField(*this, field, [this] { return this->item && !this->item->path().empty(); });
    updateValue();
}

// Shows the bare file name, or the item's own display text while no file is chosen. The clear box
// follows the same test as canClear, so the two agree.
void EffectItemFileControl::updateValue() {
    if (!item || !effect()) return;
    field.text = item->path().empty() ? item->getDisplayText(effect()->name) : fileNameOf(item->path());
    field.clearShown = !item->path().empty();
}

// Stores a chosen or dropped path; an empty one clears the item, which is how the field's clear
// box works.
void EffectItemFileControl::updateFile(const std::wstring& path) {
    if (!item) return;
    // Declared before the edit starts, so the scope is still in place when the section closes and
    // is released last. The other edit methods keep the same order.
    SettingComponent::HandlerScope scope(settingComponent);
    // Copied before setPath overwrites it, because notifyItemChanged hands the old path to an
    // effect that may refuse the new file.
    const std::wstring previous = item->path();
    changePath(
        *this, *item,
        [this, &path](Edit::UpdateSection&) {
            // Empty means no file and is stored as it is; only a real path goes through expanded.
            item->setPath(path.empty() ? std::wstring() : System::FileName::expanded(path));
        },
        previous);
}

void EffectItemFileControl::setExtraButton(const std::wstring& text, Control::Bitmap* image,
                                           std::function<void()> action) {
    nameButton.iconTooltipText = text;
    nameButton.iconBitmap = image;
    // The action is moved into the button's callback and tested on each click, so passing an empty
    // function leaves an icon that does nothing instead of throwing bad_function_call.
    nameButton.iconClickCallback = [action = std::move(action)](Control::TextIconButtonControl&) {
        if (action) action();
    };
    // Laid out first and painted second, since the icon and text were changed after the button had
    // been built.
    nameButton.procMove();
    nameButton.procPaint();
}

// Opens the dialog at the present file. The item's own filter wins, then the one the hook gives
// for filterId, then an empty filter. Cancelling leaves the item untouched and makes no undo step.
void EffectItemFileControl::chooseFile() {
    if (!item || !focusObject()) return;
    std::wstring path = withStartFolder(item->path());
    const std::wstring filter = !item->fileFilter.empty() ? item->fileFilter
                                : fileFilterOf            ? fileFilterOf(item->filterId)
                                                          : std::wstring();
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
    bindClearField(*this, field, [this] { return this->item && !this->item->path().empty(); });
    updateValue();
}

// Unlike the file row, the text comes from the item's display text whether or not a folder is set;
// the path decides only whether the clear box shows.
void EffectItemFolderControl::updateValue() {
    if (!item || !effect()) return;
    field.text = item->getDisplayText(effect()->name);
    field.clearShown = !item->path().empty();
}

// Same edit as the file row's updateFile, but with no previous path handed to the effect.
void EffectItemFolderControl::setFolder(const std::wstring& path) {
    if (!item) return;
    SettingComponent::HandlerScope scope(settingComponent);
    changePath(*this, *item, [this, &path](Edit::UpdateSection&) {
        item->setPath(path.empty() ? std::wstring() : System::FileName::expanded(path));
    });
}

void EffectItemFolderControl::chooseFolder() {
    if (!item || !focusObject()) return;
    std::wstring path = withStartFolder(item->path());
    if (Dialog::selectFolder(path)) setFolder(path);
}

// ---- option rows

template <typename T, typename S>
EffectItemOptionRow<T, S>::EffectItemOptionRow(Window::WindowControlParent* container,
                                               std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem* item,
                                               const wchar_t* tooltip, std::function<void()> press)
    : EffectItemControl<T>(container, effect, item, fileRowHeight()),
      EffectItemSelectBase<S>(this->item),
      nameButton(&this->valueArea.inner, 0, 0, this->headerWidth, 0,
                 this->item && effect ? itemDisplayName(*this->item, *effect) : std::wstring()),
      field(&this->valueArea.inner, this->headerWidth + this->marginWidth, 0, 0, 0) {
    // The tooltip is optional: the font row passes null and the button keeps what it had.
    if (tooltip) nameButton.tooltipText = tooltip;
    // press captures the derived row's this while that row is still under construction. It is
    // merely stored here and runs on a click, so nothing may call it from this constructor.
    nameButton.clickCallback = [press = std::move(press)](Control::ButtonControl&) { press(); };
    this->bindOptionField(field);
}

// The constructor template is defined in this source file, so each combination used elsewhere has
// to be instantiated here; a new option row needs its own line or it fails to link. The font row
// names a second type because its option base works on EffectItemSelect rather than on the font
// item itself.
template class EffectItemOptionRow<Effect::EffectItemComboFile>;
template class EffectItemOptionRow<Effect::EffectItemMaskSelect>;
template class EffectItemOptionRow<Effect::EffectItemFontSelect, Effect::EffectItemSelect>;

// ---- combo file

EffectItemComboFileControl::EffectItemComboFileControl(Window::WindowControlParent* container,
                                                       std::shared_ptr<Effect::EffectBase>& effect,
                                                       Effect::EffectItem* item)
    : EffectItemOptionRow(container, effect, item, L"ファイルから選択", [this] { chooseFile(); }) {
    updateValue();
}

void EffectItemComboFileControl::updateValue() {
    if (item) field.text = item->getDisplayText();
}

// An empty path is ignored: this row has no clear box, and a file is replaced by choosing another
// one or a listed option.
void EffectItemComboFileControl::updateFile(const std::wstring& path) {
    if (!item || path.empty()) return;
    SettingComponent::HandlerScope scope(settingComponent);
    changePath(*this, *item, [this, &path](Edit::UpdateSection&) { item->setFilePath(path.c_str()); });
}

// Unlike updateFile, this also stores the option into the same item of the other selected objects.
void EffectItemComboFileControl::select(std::int32_t value) {
    SettingComponent::HandlerScope scope(settingComponent);
    runValueChange<Effect::EffectItemComboFile>(*this, [value](Effect::EffectItemComboFile& target) {
        // The value is resolved against each target's own list inside the callback, not once for
        // this row, since the callback also runs on items of other objects.
        target.selectOption(listedOrSmallest(target.list, value));
    });
    // runValueChange is not given the field to refresh, so the text is read again and painted
    // here; in changePath the update is part of the edit.
    updateValue();
    field.procPaint();
}

void EffectItemComboFileControl::chooseFile() {
    if (!item || !focusObject()) return;
    const std::wstring path = askFile(item->path(), fileFilter(item->filterId));
    if (!path.empty()) updateFile(path);
}

// ---- media file

EffectItemMediaFileControl::EffectItemMediaFileControl(Window::WindowControlParent* container,
                                                       std::shared_ptr<Effect::EffectBase>& effect,
                                                       Effect::EffectItem* item)
    : EffectItemControl(container, effect, item, fileRowHeight()),
      nameButton(&valueArea.inner, 0, 0, headerWidth, 0,
                 this->item && effect ? itemDisplayName(*this->item, *effect) : std::wstring()),
      field(&valueArea.inner, headerWidth + marginWidth, 0, 0, 0) {
    nameButton.tooltipText = L"ファイル・シーンから選択";
    nameButton.clickCallback = [this](Control::ButtonControl&) { showSourceMenu(); };
    field.clearCallback = [this] { updateFile(L""); };
    // A scene counts as a value too, so the clear box is offered for an item whose path is empty
    // but whose scene is not -1.
    bindClearField(*this, field,
                   [this] { return this->item && (!this->item->path().empty() || this->item->scene != -1); });
    updateValue();
}

// The path is looked at first, then the scene, then the text for nothing chosen. The mask row
// looks at the scene first, so the two orders must not be merged.
void EffectItemMediaFileControl::updateValue() {
    if (!item) return;
    if (!item->path().empty())
        field.text = sourcePathText(item->path());
    else if (item->scene != -1)
        field.text = sceneText(*this, item->scene);
    else
        field.text = noneText();
    field.clearShown = !item->path().empty() || item->scene != -1;
}

void EffectItemMediaFileControl::updateFile(const std::wstring& path) {
    if (!item) return;
    SettingComponent::HandlerScope scope(settingComponent);
    changePath(*this, *item, [this, &path](Edit::UpdateSection&) { item->setFilePath(path.c_str()); });
}

void EffectItemMediaFileControl::setScene(std::int32_t id) {
    if (!item) return;
    SettingComponent::HandlerScope scope(settingComponent);
    changePath(*this, *item, [this, id](Edit::UpdateSection&) { item->setSceneValue(id); });
}

void EffectItemMediaFileControl::showSourceMenu() {
    // altPress comes last because it acts by itself: with Alt held it may switch to the scene the
    // effect refers to, which makes sense only with an item and a focused object. When it returns
    // true the menu stays closed.
    if (!item || !focusObject() || altPress(*this)) return;
    const std::wstring& path = item->path();
    const bool file = !path.empty() && !isTemporaryPath(path);
    const std::wstring imageFilter = mediaFilter(false);
    // A real file that the image filter matches checks the image entry; any other real file checks
    // the video entry without being tested against the video filter. An empty path or a temporary
    // buffer checks neither.
    const bool image = file && System::FileName::findFilterIndex(imageFilter, path) > 0;
    // The buffer marker is no place on disk, so the dialogs start from an empty path instead. The
    // menu entries capture this string by copy.
    const std::wstring start = isTemporaryPath(path) ? std::wstring() : path;
    Window::PopupMenu menu;
    Window::BaseMenu::checkItem(menu.insertItem(L"画像ファイルから選択",
                                                [this, start, imageFilter] {
                                                    const std::wstring chosen = askFile(start, imageFilter);
                                                    if (!chosen.empty()) updateFile(chosen);
                                                }),
                                image);
    Window::BaseMenu::checkItem(menu.insertItem(L"動画ファイルから選択",
                                                [this, start] {
                                                    const std::wstring chosen = askFile(start, mediaFilter(true));
                                                    if (!chosen.empty()) updateFile(chosen);
                                                }),
                                file && !image);
    menu.insertSeparator();
    appendSceneMenu(*this, menu, item->scene, [this](std::int32_t id) { setScene(id); });
    menu.insertSeparator();
    // The temporary buffer is chosen by storing its marker through updateFile, so it gets the same
    // undo step and notice as a real file.
    Window::BaseMenu::checkItem(menu.insertItem(L"仮想バッファ", [this] { updateFile(kTemporaryBuffer); }),
                                isTemporaryPath(path));
    menu.show();
}

// ---- mask

namespace {

// The dependent check row follows the source: shown only for a scene. A change rebuilds the blocks.
void updateDependentCheck(Effect::EffectItemMaskSelect& item, Edit::UpdateSection& section) {
    // Call this after the item's source has changed, while the section is still open, as it reads
    // the new scene and sets flags on that section. Going from scene -1 to 3 turns the flag from 0
    // to 1 and asks for a rebuild; going from 3 to 5 returns early, which spares the window a
    // needless rebuild.
    if (!item.fitSceneLength) return;
    const std::uint8_t shown = item.scene != -1 ? 1 : 0;
    if (item.fitSceneLength->hasControl == shown) return;
    item.fitSceneLength->hasControl = shown;
    section.rebuildSetting = 1;
    section.refreshTimeSetting = 1;
    section.refreshColorSetting = 1;
    section.refreshTextSetting = 1;
}

}  // namespace

EffectItemMaskSelectControl::EffectItemMaskSelectControl(Window::WindowControlParent* container,
                                                         std::shared_ptr<Effect::EffectBase>& effect,
                                                         Effect::EffectItem* item)
    : EffectItemOptionRow(container, effect, item, L"ファイル・シーンから選択", [this] { showSourceMenu(); }) {
    // Built before its dependent row: that row is made or left out by the flag set here.
    if (this->item && this->item->fitSceneLength) this->item->fitSceneLength->hasControl = this->item->scene != -1;
    updateValue();
}

// Exactly one source is shown: a scene if there is one, then a figure from the list, then the
// path. Figure 0 is a valid choice, so only a negative figure falls through to the path.
void EffectItemMaskSelectControl::updateValue() {
    if (!item) return;
    if (item->scene != -1)
        field.text = sceneText(*this, item->scene);
    else if (item->figure >= 0)
        field.text = optionText(&item->figures(), item->figure, item->unlistedText);
    else
        field.text = sourcePathText(item->path());
}

void EffectItemMaskSelectControl::updateFile(const std::wstring& path) {
    if (!item || path.empty()) return;
    SettingComponent::HandlerScope scope(settingComponent);
    changePath(*this, *item, [this, &path](Edit::UpdateSection& section) {
        item->setFilePath(path.c_str());
        updateDependentCheck(*item, section);
    });
}

// Runs the steps of the value-change protocol by hand rather than through runValueChange, because
// updateDependentCheck needs the section to ask for a rebuild. It therefore has to come after the
// store and before close.
void EffectItemMaskSelectControl::select(std::int32_t value) {
    Edit::EditService* edit = editService();
    if (!item || !edit || !edit->currentScene || !focusObject()) return;
    SettingComponent::HandlerScope scope(settingComponent);
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    setValueWith(section, [value](Effect::EffectItemMaskSelect& target) {
        target.setFigureValue(listedOrSmallest(&target.figures(), value));
    });
    updateDependentCheck(*item, section);
    updateValue();
    section.close();
}

void EffectItemMaskSelectControl::setScene(std::int32_t id) {
    if (!item) return;
    SettingComponent::HandlerScope scope(settingComponent);
    changePath(*this, *item, [this, id](Edit::UpdateSection& section) {
        item->setSceneValue(id);
        updateDependentCheck(*item, section);
    });
}

void EffectItemMaskSelectControl::showSourceMenu() {
    if (!item || !focusObject() || altPress(*this)) return;
    // The file and buffer entries describe the path, which is the source only when neither a
    // figure nor a scene is chosen. With figure 2 and scene -1, for example, both stay unchecked
    // even if a path is still held.
    const bool noChoice = item->figure < 0 && item->scene == -1;
    const bool temporary = isTemporaryPath(item->path());
    Window::PopupMenu menu;
    Window::BaseMenu::checkItem(menu.insertItem(L"ファイルから選択",
                                                [this] {
                                                    // The path is read when the entry is pressed, and a
                                                    // buffer marker is replaced by an empty start path.
                                                    // Only the image filter is offered for a mask.
                                                    const std::wstring chosen =
                                                        askFile(isTemporaryPath(item->path()) ? L"" : item->path(),
                                                                mediaFilter(false));
                                                    if (!chosen.empty()) updateFile(chosen);
                                                }),
                                noChoice && !temporary);
    menu.insertSeparator();
    appendSceneMenu(*this, menu, item->scene, [this](std::int32_t id) { setScene(id); });
    menu.insertSeparator();
    Window::BaseMenu::checkItem(menu.insertItem(L"仮想バッファ", [this] { updateFile(kTemporaryBuffer); }),
                                noChoice && temporary);
    menu.show();
}

// ---- font

EffectItemFontSelectControl::EffectItemFontSelectControl(Window::WindowControlParent* container,
                                                         std::shared_ptr<Effect::EffectBase>& effect,
                                                         Effect::EffectItem* item)
    : EffectItemOptionRow(container, effect, item, nullptr, [this] { showFontMenu(); }) {
    updateValue();
}

void EffectItemFontSelectControl::updateValue() {
    // An uninstalled family shows the name the project held.
    if (item) field.text = optionText(*item);
}

// Stores the font by its list value in this item and in the same item of the other selected
// objects.
void EffectItemFontSelectControl::select(std::int32_t value) {
    SettingComponent::HandlerScope scope(settingComponent);
    runValueChange<Effect::EffectItemFontSelect>(*this, [value](Effect::EffectItemFontSelect& target) {
        target.value = listedOrSmallest(target.list, value);
        // The held name belongs to the family chosen before; left in place, it would outlast the
        // choice that replaced it.
        target.unlistedText.clear();
    });
    updateValue();
    field.procPaint();
}

void EffectItemFontSelectControl::showFontMenu() {
    if (!item || !item->list || !focusObject()) return;
    // Empty when the item's value is not in the list, so the menu is given no current family name.
    // The string is a local that outlives show, as the menu receives only a pointer to its
    // characters.
    const std::wstring current =
        item->list->containsValue(item->value) ? std::wstring(item->list->nameOf(item->value)) : std::wstring();
    Window::PopupMenu menu;
    Menu::appendFontMenu(
        menu,
        [this](Media::FontDefine* define) {
            // The menu hands back a definition, while the item stores a list value, so the family
            // is looked up by name. A null definition and a name missing from the list both end at
            // byName.end() and take the default index.
            if (!item || !item->list) return;
            // A definition without an installed family takes the configured default family.
            const auto found = define ? item->list->byName.find(define->name) : item->list->byName.end();
            select(found != item->list->byName.end() ? found->second
                                                     : Effect::EffectItemFontSelect::getDefaultFontIndex());
        },
        current.c_str());
    menu.show();
}

}  // namespace Component
