// The lane's context menu: the object menu while objects are selected after the click, the layer menu
// (object-add lists, paste, empty frames, range cuts, selection commands, then the panel's own menu)
// otherwise. Built anew at each right click; what an item needs is captured by value when it is built.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "component/EditComponent.h"
#include "component/EditLayerObjectControl.h"
#include "component/MenuDefineMenu.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/commands/EditCommand.h"
#include "edit/commands/ObjectMenus.h"
#include "edit/commands/SceneQuery.h"
#include "platform/ui/Input.h"
#include "plugin/CommonPluginService.h"
#include "plugin/PluginText.h"
#include "system/EventService.h"
#include "system/MessageBox.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

using Command = Window::BaseMenu::Command;

// The item is inserted in either state and then enabled or greyed through the value insertItem
// returns, so an unavailable command keeps its place in the menu.
void appendItem(Window::BaseMenu& menu, const std::wstring& text, Command command, bool enabled) {
    Window::BaseMenu::enableItem(menu.insertItem(text, std::move(command)), enabled);
}

// A sub-menu whose entry is greyed as a whole unless enabled.
Window::BaseMenu appendSubMenu(Window::BaseMenu& menu, const std::wstring& text, bool enabled) {
    Window::BaseMenu sub(menu, text);
    // The constructor has already attached the sub-menu to its parent, so its entry can be looked
    // up by position and greyed there.
    if (!enabled) menu.enableItemAt(menu.findItemPosition(sub), false);
    return sub;
}

// What the click found, for the items built from it.
struct ClickState {
    // Clamped to an existing layer, so a click below the last one gives the last one.
    std::int32_t layer = 0;
    std::int32_t frame = 0;      // the clicked frame, snapped
    std::int32_t menuFrame = 0;  // where split and new section points act
    // Set whether or not Ctrl is held; null when the click met no object.
    std::shared_ptr<Edit::Object> hitObject;
    std::shared_ptr<Edit::Object> menuObject;  // the hit object unless Ctrl is held
    // Stays -1 unless menuObject is set and its section points were tested.
    std::int32_t sectionIndex = -1;
    bool ctrl = false;
};

// The common plug-ins' entries of the menu under "プラグイン", in registration order; none, no sub-menu.
void appendPluginMenu(Window::BaseMenu& menu, std::vector<Plugin::CommonMenuEntry> Plugin::CommonPluginService::*list) {
    // The list is named by a pointer to member, so the same code serves the layer menu and the
    // object menu.
    Plugin::CommonPluginService* service = Plugin::CommonPluginService::instance();
    if (!service || (service->*list).empty()) return;
    Window::BaseMenu plugins(menu, L"プラグイン");
    for (std::size_t i = 0; i < (service->*list).size(); ++i) {
        appendItem(
            plugins, Plugin::fromUtf16((service->*list)[i].name),
            [list, i] {
                // The command holds the list and an index, not the entry, so service and entry are
                // looked up again when it runs and the index is checked against the list's size at
                // that moment.
                Plugin::CommonPluginService* current = Plugin::CommonPluginService::instance();
                if (!current || i >= (current->*list).size()) return;
                // A plug-in's exception ends in a message box here instead of passing out through
                // the menu's command.
                try {
                    current->callEditSection((current->*list)[i]);
                } catch (const std::exception& error) {
                    Dialog::showException(error);
                }
            },
            true);
    }
}

// A negative end means no range, while frame 0 counts: 0 to 50 is a range, 10 to -1 is not.
bool hasFrameRange(const Edit::Scene& scene) { return scene.selectFrameStart >= 0 && scene.selectFrameEnd >= 0; }

// The alignment commands take the object under the pointer as their reference, also with Ctrl held.
void appendAlignMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& reference, bool enabled) {
    // Only the sub-menu's entry is greyed; the items inside are enabled throughout. Each command
    // holds its own shared pointer to the reference, which is null when the click met no object
    // while others were selected.
    Window::BaseMenu align = appendSubMenu(menu, L"整列", enabled);
    appendItem(
        align, L"オブジェクトの開始点を揃える", [reference] { Edit::EditCommand::alignObjectStart(reference); }, true);
    appendItem(
        align, L"オブジェクトの終了点を揃える", [reference] { Edit::EditCommand::alignObjectEnd(reference); }, true);
    appendItem(
        align, L"オブジェクトの開始終了点を揃える", [reference] { Edit::EditCommand::alignObjectStartEnd(reference); },
        true);
    align.insertSeparator();
    appendItem(
        align, L"オブジェクトを詰めて開始位置を揃える",
        [reference] { Edit::EditCommand::moveAlignObjectStart(reference); }, true);
    appendItem(
        align, L"オブジェクトを詰めて終了位置を揃える",
        [reference] { Edit::EditCommand::moveAlignObjectEnd(reference); }, true);
    align.insertSeparator();
    appendItem(
        align, L"オブジェクトを均等配置", [] { Edit::EditCommand::changeObjectSpaceEvenly(); }, true);
}

void appendLayerMenu(EditLayerObjectControl& lane, Window::BaseMenu& menu, const ClickState& click) {
    const Edit::Scene* scene = lane.owner->scene();
    const std::int32_t layer = click.layer, frame = click.frame;
    // A sub-menu takes its place in the parent when it is constructed, so the order of these
    // declarations is the order on screen. Moving one past a separator or an appendItem call moves
    // its entry.
    Window::BaseMenu media(menu, L"メディアオブジェクトを追加");
    Menu::appendLayerObjectMenu(media, layer, frame, Menu::kMediaObjectMenu);
    Window::BaseMenu filterObjects(menu, L"フィルタオブジェクトを追加");
    Menu::appendLayerObjectMenu(filterObjects, layer, frame, Menu::kFilterObjectMenu);
    menu.insertSeparator();
    Window::BaseMenu filters(menu, L"フィルタ効果を追加");
    Menu::appendLayerObjectMenu(filters, layer, frame, Menu::kFilterEffectMenu);
    menu.insertSeparator();

    appendItem(
        menu, L"貼り付け", [layer, frame] { Edit::EditCommand::pasteObject(layer, frame); },
        Edit::ObjectMenus::canPaste());
    appendItem(
        menu, L"空のフレームを挿入", [frame] { Edit::EditCommand::insertNullFrame(frame); }, true);
    menu.insertSeparator();
    // The range commands take no frames from the click; they are offered only while the scene has
    // both ends of a range set.
    const bool range = scene && hasFrameRange(*scene);
    appendItem(
        menu, L"選択範囲を切り取り", [] { Edit::EditCommand::cutRangeObject(false); }, range);
    appendItem(
        menu, L"選択範囲を切り取りして詰める", [] { Edit::EditCommand::cutRangeObject(true); }, range);
    menu.insertSeparator();

    // The selection commands add to a selection that only lasts while Ctrl is held.
    Window::BaseMenu select = appendSubMenu(menu, L"オブジェクト選択", click.ctrl);
    // The commands keep a plain pointer to the lane, so the lane must still exist when one of them
    // runs.
    EditLayerObjectControl* target = &lane;
    appendItem(
        select, L"全てのオブジェクトを選択", [target] { target->selectAllObject(); }, true);
    appendItem(
        select, L"現在のフレーム以降に開始するオブジェクトを選択",
        [target] { target->selectObjectAfterCurrentFrame(); }, true);
    appendItem(
        select, L"現在のフレーム以前に終了するオブジェクトを選択",
        [target] { target->selectObjectBeforeCurrentFrame(); }, true);
    appendItem(
        select, L"現在のフレーム上にあるオブジェクトを選択", [target] { target->selectObjectOnCurrentFrame(); }, true);
    appendPluginMenu(menu, &Plugin::CommonPluginService::layerMenus);
    menu.insertSeparator();
    lane.owner->fillWindowMenu(menu);
}

void appendObjectMenu(EditLayerObjectControl& lane, Window::BaseMenu& menu, const ClickState& click) {
    Edit::EditService* edit = lane.editService();
    const Edit::Scene* scene = lane.owner->scene();
    const std::int32_t layer = click.layer, frame = click.frame, menuFrame = click.menuFrame;
    // A reference here, but the lambdas below capture it by value and so copy the shared pointer,
    // which keeps the object alive as long as the command.
    const std::shared_ptr<Edit::Object>& menuObject = click.menuObject;
    const std::int32_t sectionIndex = click.sectionIndex;
    const bool targets = Edit::ObjectMenus::hasTargetObjects(scene);
    const std::size_t selected = scene ? scene->selection.objects.size() : 0;

    appendItem(
        menu, L"切り取り", [] { Edit::EditCommand::cutObject(false); }, targets);
    appendItem(
        menu, L"コピー", [] { Edit::EditCommand::copyObject(); }, targets);
    appendItem(
        menu, L"貼り付け", [layer, frame] { Edit::EditCommand::pasteObject(layer, frame); },
        Edit::ObjectMenus::canPaste());
    appendItem(
        menu, L"削除", [] { Edit::EditCommand::deleteObject(); }, targets);
    appendItem(
        menu, L"複製", [] { Edit::EditCommand::duplicateObject(); }, targets);
    // One selected object that can be split at menuFrame is enough to enable the item. The test
    // uses the same frame the command is given.
    const bool splits = scene && Edit::SceneQuery::anySelected(*scene, [menuFrame](const auto& object) {
                            return Edit::EditCommand::canSplitAt(*object, menuFrame);
                        });
    appendItem(
        menu, L"分割", [menuFrame] { Edit::EditCommand::splitObject(menuFrame); }, splits);
    menu.insertSeparator();

    appendItem(
        menu, L"左側に詰める", [] { Edit::EditCommand::removeObjectLeftGap(); }, targets);
    appendItem(
        menu, L"切り取りして詰める", [] { Edit::EditCommand::cutObject(true); }, targets);
    appendItem(
        menu, L"切り出し", [] { Edit::EditCommand::trimObject(); }, targets && scene && hasFrameRange(*scene));
    appendItem(
        menu, L"長さを変更", [] { Edit::EditCommand::changeObjectLength(); }, targets);
    menu.insertSeparator();

    // Aligning needs at least two selected objects; with one, the whole sub-menu is greyed.
    appendAlignMenu(menu, click.hitObject, selected >= 2);
    menu.insertSeparator();

    // Left out instead of greyed when it does not apply, which includes each click with Ctrl held,
    // as menuObject is then null.
    if (menuObject && Edit::EditCommand::canSeparateAudio())
        appendItem(
            menu, L"音声を分離", [] { Edit::EditCommand::separateAudioObject(); }, true);
    // Acts on the clicked object alone, not on the selection, so it is greyed with Ctrl held even
    // while objects are selected.
    appendItem(
        menu, L"オブジェクト名を変更", [menuObject] { Edit::EditCommand::renameObject(menuObject); },
        menuObject != nullptr);
    appendPluginMenu(menu, &Plugin::CommonPluginService::objectMenus);
    menu.insertSeparator();

    // The separator follows only if the call reports that it added something; otherwise two lines
    // would stand together.
    if (Edit::ObjectMenus::appendAdjustTargetLayerRange(menu)) menu.insertSeparator();
    appendItem(
        menu, L"中間点を追加", [menuObject, menuFrame] { Edit::EditCommand::createSection(menuObject, menuFrame); },
        menuObject && menuObject->canAddSection(menuFrame));
    // Valid indexes run from 1 to the section point count: with two points, 1 and 2 enable the
    // item, while -1, 0 and 3 leave it greyed.
    appendItem(
        menu, L"中間点を削除",
        [menuObject, sectionIndex] { Edit::EditCommand::deleteSection(menuObject, sectionIndex); },
        menuObject && sectionIndex >= 1 && sectionIndex <= menuObject->getSectionPointCount());
    menu.insertSeparator();

    if (edit) edit->appendObjectGroupMenu(menu);
    menu.insertSeparator();
    appendItem(
        menu, L"エイリアスを作成", [] { Edit::EditCommand::saveObjectAlias(); }, targets);
}

}  // namespace

// The order matters: the click is resolved first, then it changes the selection or the current
// layer, and only then is the menu chosen and its items enabled, so they reflect the state after
// the click.
void EditLayerObjectControl::procContextMenu(int x, int y) {
    Edit::EditService* edit = editService();
    Edit::Scene* scene = owner->scene();
    if (!edit || !scene) return;
    Window::PopupMenu menu;

    ClickState click;
    // At least 1, so that the upper bound of the clamp below never falls under its lower bound of
    // 0.
    const std::int32_t layers = std::max({owner->getTotalLayers(), scene->getLaneCount(), 1});
    // With a layer height of 20, y = 45 and displayLayer 3, this gives 2 + 3 = layer 5; if there
    // are only 4 layers, it becomes 3. The inner max keeps a zero height from dividing by zero.
    click.layer = std::clamp(y / std::max(1, layerHeight) + scene->displayLayer, 0, layers - 1);
    const std::int32_t rawFrame = frameAtX(x);
    click.hitObject = hitTestObject(x, y);
    click.ctrl = Platform::Ui::isKeyDown(Platform::Ui::VirtualKey::Control);
    // With Ctrl held menuObject stays null, so the click selects nothing and the menu works on the
    // selection as it stands.
    if (!click.ctrl) click.menuObject = click.hitObject;

    if (click.menuObject) {
        // Adds to the selection (the group too, when set so); the Ctrl watch is set by the edit service.
        edit->clickSelectObject(this, click.menuObject, edit->options().clickLayerObjectSelectGroup != 0);
        click.sectionIndex = hitTestSectionPoint(*click.menuObject, x);
    } else if (edit->setCurrentLayer(click.layer)) {
        owner->redraw({.lane = true, .layers = true});
    }

    click.frame = snapFrame(rawFrame);
    // Marks the clicked frame while the menu is open; the callback given to show takes the mark
    // away.
    drawDropCursor(click.frame);
    // With a click at frame 120 and the cursor at 300, the option makes splits and new section
    // points act at 300, otherwise at 120. Pasting and adding objects use 120 in both cases.
    click.menuFrame = edit->options().addSectionSplitByCursorFrame ? scene->getCursorFrame() : click.frame;

    // Tested after the selection step, so what the click itself selected counts. A click on an
    // empty place still opens the object menu while other objects remain selected.
    if (scene->selection.objects.empty())
        appendLayerMenu(*this, menu, click);
    else
        appendObjectMenu(*this, menu, click);

    // The line goes before the chosen item runs: an item that redraws the lane must not have its
    // picture covered by the one saved before it.
    menu.show([this] { restoreOverlay(); });
}

}  // namespace Component
