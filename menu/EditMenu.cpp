/*
 * Builds the Edit menu, from cursor moves and object commands to selection, media, layers, scenes,
 * plug-in entries and undo. Small helpers look up the services and the current scene each time an
 * item runs, so an item is bound to no particular scene and mostly does nothing when its target is
 * missing. The work itself is done by EditCommand, the timeline's controls, the scene commands and
 * EditRules; the last also supplies many of the enable tests. The build methods must run in the
 * order build gives them, since separators and sub-menus are appended as they come.
 */
#include <map>
#include <string>

#include "component/EditComponent.h"
#include "component/EditLayerHeaderControl.h"
#include "component/EditLayerObjectControl.h"
#include "component/preview/PreviewEditComponent.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/commands/CommandTargets.h"
#include "edit/commands/EditCommand.h"
#include "edit/commands/ObjectMenus.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/undo/UndoService.h"
#include "menu/EditMenuRules.h"
#include "menu/MainMenus.h"
#include "menu/PluginMenus.h"
#include "system/Singleton.h"
#include "window/Shortcut.h"

namespace Menu {

namespace {

namespace Rules = EditRules;
using Edit::EditCommand;

Edit::EditService* edit() { return System::Singleton<Edit::EditService>::instance(); }
Edit::ProjectCommands* projects() { return System::Singleton<Edit::ProjectCommands>::instance(); }
Undo::UndoService* undoService() { return System::Singleton<Undo::UndoService>::instance(); }
Component::EditComponent* timeline() { return System::Singleton<Component::EditComponent>::instance(); }

// The result is 0 without a scene, the same as a cursor standing on the first frame. Callers that
// must tell the two apart have to test the scene themselves.
std::int32_t cursorFrame() {
    const Edit::Scene* scene = Rules::currentScene();
    return scene ? scene->getCursorFrame() : 0;
}

// The sum is formed in 64 bits and clamped to the 32-bit range, so INT32_MAX plus 1 stays at
// INT32_MAX instead of overflowing. The scene's own bounds are not applied here: from frame 0, a
// delta of -1 hands -1 to setCurrentFrame.
void moveCursorBy(std::int64_t delta) {
    if (Edit::EditService* service = edit(); service && service->getCurrentScene()) {
        const std::int64_t frame = std::int64_t{cursorFrame()} + delta;
        service->setCurrentFrame(static_cast<std::int32_t>(std::clamp<std::int64_t>(frame, INT32_MIN, INT32_MAX)));
    }
}

// The frame is passed on as given; the helper adds only the test for a service and a current
// scene.
void moveCursorTo(std::int32_t frame) {
    if (Edit::EditService* service = edit(); service && service->getCurrentScene()) service->setCurrentFrame(frame);
}

std::int32_t sceneLength() {
    const Edit::Scene* scene = Rules::currentScene();
    return scene ? scene->length : 0;
}

// The option's text is read when the item runs, so a changed setting takes effect without
// rebuilding the menu. The direction is 1 for the next item of a pair and -1 for the previous one.
void customMove(System::Config::String Edit::EditOptions::*text, std::int32_t direction) {
    if (Edit::EditService* service = edit(); service && service->getCurrentScene())
        service->parseFrameText((service->options().*text).value(), direction);
}

// Runs a layer header command on the layer the cursor is on, in place of a layer clicked in the
// header. It needs the panel, its header and a scene; if one is missing, nothing happens.
void withCursorLayer(void (Component::EditLayerHeaderControl::*command)(std::int32_t)) {
    Component::EditComponent* panel = timeline();
    const Edit::Scene* scene = Rules::currentScene();
    if (panel && panel->getHeader() && scene) (panel->getHeader()->*command)(scene->cursorLayer);
}

// The lane control may be missing even when the panel exists, so both are tested before the member
// call.
void withLane(void (Component::EditLayerObjectControl::*command)()) {
    if (Component::EditComponent* panel = timeline(); panel && panel->getLane()) (panel->getLane()->*command)();
}

// The command is a plain function pointer, so the lambdas passed in must not capture; what they
// need arrives as arguments. The scene is not touched after the call, which matters for a command
// that deletes it.
void withCurrentScene(void (*command)(Edit::SceneCommands&, std::uint32_t)) {
    Edit::ProjectCommands* commands = projects();
    const Edit::Scene* scene = Rules::currentScene();
    if (commands && scene) command(commands->scenes, scene->id);
}

// The count is a minimum: hasSelection(2) is false for one selected object and true for two or
// more. It looks at the scene's selection list, not at the targets that EditRules works with.
bool hasSelection(std::size_t count) {
    const Edit::Scene* scene = Rules::currentScene();
    return scene && scene->selection.objects.size() >= count;
}

bool hasFocus() {
    const Edit::Scene* scene = Rules::currentScene();
    return scene && scene->getFocusObject() != nullptr;
}

// Opened from the bar, no object was clicked: the commands take the layer of the object selected last.
// A key runs an item whether it is greyed or not, so each command checks the item's rule itself.
void align(void (*command)(const std::shared_ptr<Edit::Object>&)) {
    if (hasSelection(2)) command(nullptr);
}

void spaceEvenly() {
    if (hasSelection(2)) EditCommand::changeObjectSpaceEvenly();
}

}  // namespace

// The separators depend on this order. buildObjectCommands and buildSelection both end with one,
// so the section that follows adds none at its start; moving a call would leave doubled or missing
// lines. The plug-in entries come from within buildLayersAndScenes and so stand before the history
// items.
void EditMenu::build() {
    buildMoves();
    buildObjectCommands();
    buildSelection();
    buildMedia();
    buildLayersAndScenes();
    buildHistory();
}

void EditMenu::buildMoves() {
    Window::WindowMenu moves(slot(), L"移動");
    item(moves, L"次のフレームに移動", 0x27, [] { moveCursorBy(1); });
    item(moves, L"前のフレームに移動", 0x25, [] { moveCursorBy(-1); });
    item(moves, L"次のセクションに移動", 0x28, &EditCommand::moveToNextSection);
    item(moves, L"前のセクションに移動", 0x26, &EditCommand::moveToPreviousSection);
    item(moves, L"先頭のフレームに移動", 0x24, [] { moveCursorTo(0); });
    // The target is the scene's length itself, not length minus 1, and it is read when the item
    // runs.
    item(moves, L"最後のフレームに移動", 0x23, [] { moveCursorTo(sceneLength()); });
    item(moves, L"選択開始フレームに移動", 0, [] {
        const Edit::Scene* scene = Rules::currentScene();
        // Both ends must be set for the range to count. With a start of 30 and an end of -1 the
        // cursor goes to frame 0, not to 30.
        if (scene) moveCursorTo(Rules::hasFrameRange() ? scene->selectFrameStart : 0);
    });
    item(moves, L"選択終了フレームに移動", 0, [] {
        const Edit::Scene* scene = Rules::currentScene();
        // The counterpart of the item above: without a complete range the cursor goes to the
        // scene's length.
        if (scene) moveCursorTo(Rules::hasFrameRange() ? scene->selectFrameEnd : scene->length);
    });
    moves.insertSeparator();
    using Options = Edit::EditOptions;
    // Each row yields two items that share one option text and differ in direction. Only the first
    // row carries non-zero key values.
    const struct {
        const wchar_t* next;
        const wchar_t* previous;
        std::uint32_t nextKey, previousKey;
        System::Config::String Options::*text;
    } custom[] = {
        {L"カスタムフレーム次移動A", L"カスタムフレーム前移動A", 0x22, 0x21, &Options::customMoveFrameA},
        {L"カスタムフレーム次移動B", L"カスタムフレーム前移動B", 0, 0, &Options::customMoveFrameB},
        {L"カスタムフレーム次移動C", L"カスタムフレーム前移動C", 0, 0, &Options::customMoveFrameC},
        {L"カスタムフレーム次移動D", L"カスタムフレーム前移動D", 0, 0, &Options::customMoveFrameD},
    };
    for (const auto& pair : custom) {
        // The member pointer is copied out of the row, because the table is a local of this method
        // while the actions live on with the menu.
        auto text = pair.text;
        item(moves, pair.next, pair.nextKey, [text] { customMove(text, 1); });
        item(moves, pair.previous, pair.previousKey, [text] { customMove(text, -1); });
    }
    moves.insertSeparator();
    item(moves, L"指定時間に移動", 0, &EditCommand::moveToTime);
}

void EditMenu::buildObjectCommands() {
    Window::WindowMenu& menu = slot();
    menu.insertSeparator();
    // The flag separates this item from the one further down that also closes the gap, which
    // passes true.
    item(
        menu, L"オブジェクトを切り取り", 0x4058, [] { EditCommand::cutObject(false); }, &Rules::hasTargets);
    item(menu, L"オブジェクトをコピー", 0x4043, &EditCommand::copyObject, &Rules::hasTargets);
    item(
        menu, L"オブジェクトを貼り付け", 0x4056,
        [] {
            // The paste position is the cursor's layer and frame at the moment the item runs. The
            // scene is tested here as well, since its members are read before the command is
            // reached.
            const Edit::Scene* scene = Rules::currentScene();
            if (scene) EditCommand::pasteObject(scene->cursorLayer, scene->getCursorFrame());
        },
        &Edit::ObjectMenus::canPaste);
    item(menu, L"オブジェクトを削除", 0x2E, &EditCommand::deleteObject, &Rules::hasTargets);
    item(menu, L"オブジェクトを複製", 0x4044, &EditCommand::duplicateObject, &Rules::hasTargets);
    // The enable test passes when at least one target can be split at the cursor, so with several
    // targets some may not qualify.
    item(
        menu, L"オブジェクトを分割", 0x53, [] { EditCommand::splitObject(cursorFrame()); }, &Rules::canSplitAtCursor);
    menu.insertSeparator();
    item(menu, L"オブジェクトを左側に詰める", 0, &EditCommand::removeObjectLeftGap, &Rules::hasTargets);
    item(
        menu, L"オブジェクトを切り取りして詰める", 0x6058, [] { EditCommand::cutObject(true); }, &Rules::hasTargets);
    // Needs both something to trim and a complete frame range, so two rules are joined here.
    item(menu, L"オブジェクトを切り出し", 0x4054, &EditCommand::trimObject,
         [] { return Rules::hasTargets() && Rules::hasFrameRange(); });
    item(menu, L"オブジェクトの長さを変更", 0, &EditCommand::changeObjectLength, &Rules::hasTargets);
    item(
        menu, L"オブジェクト名を変更", 0x71,
        [] {
            const Edit::Scene* scene = Rules::currentScene();
            if (!scene) return;
            const auto targets = Edit::getTargetObjects(*scene);
            // Renaming takes exactly one target. The enable test asks only for at least one, so
            // with three targets the item is available but running it changes nothing.
            if (targets.size() == 1) EditCommand::renameObject(targets.front());
        },
        &Rules::hasTargets);
    item(menu, L"オブジェクトの表示・非表示", 0, &Rules::toggleTargetsEnabled, &Rules::hasTargets);
    item(menu, L"オブジェクトのアンカー操作をロック", 0, &Rules::toggleTargetsLocked, &Rules::hasTargets);
    menu.insertSeparator();
    // The range cuts depend on the frame range and not on targets, unlike the object cuts above.
    item(
        menu, L"選択範囲を切り取り", 0, [] { EditCommand::cutRangeObject(false); }, &Rules::hasFrameRange);
    item(
        menu, L"選択範囲を切り取りして詰める", 0x202E, [] { EditCommand::cutRangeObject(true); },
        &Rules::hasFrameRange);
    menu.insertSeparator();
    // The frame image goes to the clipboard through the edit preview's render hand-off (greyed without it).
    const auto copyFrame = [](bool keepAlpha) {
        // The preview is fetched again at this point because a key can run the item while it is
        // greyed.
        if (auto* preview = System::Singleton<Component::PreviewEditComponent>::instance())
            preview->copyFrameToClipboard(keepAlpha);
    };
    const auto hasPreview = [] { return System::Singleton<Component::PreviewEditComponent>::instance() != nullptr; };
    item(
        menu, L"クリップボードにイメージをコピー", 0, [copyFrame] { copyFrame(false); }, hasPreview);
    // The helper is captured by value, as the local it is copied from ends with this method.
    item(
        menu, L"クリップボードにイメージをコピー(背景透過)", 0, [copyFrame] { copyFrame(true); }, hasPreview);
    menu.insertSeparator();
    // As with splitting, the command receives the cursor frame while the enable test asks whether
    // at least one target accepts a point there.
    item(
        menu, L"オブジェクトの中間点を追加", 0x50, [] { EditCommand::createSection(cursorFrame()); },
        &Rules::canCreateSectionAtCursor);
    item(
        menu, L"オブジェクトの中間点を削除", 0x2050, [] { EditCommand::deleteSection(cursorFrame()); },
        &Rules::canDeleteSectionAtCursor);
    menu.insertSeparator();
    // Grouping asks for two selected objects, whereas most commands above accept a single target.
    item(menu, L"オブジェクトのグループ化", 0x4047, &EditCommand::setGroup, [] { return hasSelection(2); });
    item(menu, L"オブジェクトのグループ解除", 0x6047, &EditCommand::clearGroup,
         [] { return Edit::ObjectMenus::canUngroup(Rules::currentScene()); });
    menu.insertSeparator();
}

// Appends three sub-menus, then the items that move the focus. The braces end each sub-menu's
// local object before the next one is made.
void EditMenu::buildSelection() {
    Window::WindowMenu& menu = slot();
    {
        Window::WindowMenu range(menu, L"フレーム範囲選択");
        item(range, L"現在のフレームを選択開始フレームにする", 0xDB, &Rules::setRangeStartAtCursor);
        item(range, L"現在のフレームを選択終了フレームにする", 0xDD, &Rules::setRangeEndAtCursor);
        // Available only for a complete range, although clearRange itself also handles a range
        // with just one end set.
        item(range, L"フレーム範囲選択を解除", 0, &Rules::clearRange, &Rules::hasFrameRange);
    }
    {
        using Lane = Component::EditLayerObjectControl;
        Window::WindowMenu select(menu, L"オブジェクト複数選択");
        // These four run on the timeline's lane control through withLane. They carry no enable
        // test, so without a lane a click simply has no effect.
        item(select, L"全てのオブジェクトを選択", 0, [] { withLane(&Lane::selectAllObject); });
        item(select, L"現在のフレーム以降に開始するオブジェクトを選択", 0,
             [] { withLane(&Lane::selectObjectAfterCurrentFrame); });
        item(select, L"現在のフレーム以前に終了するオブジェクトを選択", 0,
             [] { withLane(&Lane::selectObjectBeforeCurrentFrame); });
        item(select, L"現在のフレーム上にあるオブジェクトを選択", 0,
             [] { withLane(&Lane::selectObjectOnCurrentFrame); });
    }
    {
        Window::WindowMenu order(menu, L"オブジェクト整列");
        // The same minimum of two that align and spaceEvenly check again when they run.
        const auto two = [] { return hasSelection(2); };
        item(
            order, L"オブジェクトの開始点を揃える", 0, [] { align(&EditCommand::alignObjectStart); }, two);
        item(
            order, L"オブジェクトの終了点を揃える", 0, [] { align(&EditCommand::alignObjectEnd); }, two);
        item(
            order, L"オブジェクトの開始終了点を揃える", 0, [] { align(&EditCommand::alignObjectStartEnd); }, two);
        order.insertSeparator();
        item(
            order, L"オブジェクトを詰めて開始位置を揃える", 0, [] { align(&EditCommand::moveAlignObjectStart); }, two);
        item(
            order, L"オブジェクトを詰めて終了位置を揃える", 0, [] { align(&EditCommand::moveAlignObjectEnd); }, two);
        order.insertSeparator();
        item(order, L"オブジェクトを均等配置", 0, &spaceEvenly, two);
    }
    menu.insertSeparator();
    item(menu, L"現在のフレームのオブジェクトを選択", 0x09, &Rules::cycleFocusAtCursor);
    item(menu, L"次のオブジェクトを選択", 0xBE, &Rules::focusNextObject);
    item(menu, L"前のオブジェクトを選択", 0xBC, &Rules::focusPreviousObject);
    menu.insertSeparator();
}

void EditMenu::buildMedia() {
    Window::WindowMenu media(slot(), L"メディア操作");
    // The arguments are direction signs, horizontal first: up is (0, -1) and right is (1, 0), so
    // the vertical value grows downwards. Zoom and rotation follow suit, with 1 for larger or
    // right and -1 for smaller or left.
    item(
        media, L"メディアを上に移動", 0x68, [] { EditCommand::moveMedia(0, -1); }, &hasFocus);
    item(
        media, L"メディアを下に移動", 0x62, [] { EditCommand::moveMedia(0, 1); }, &hasFocus);
    item(
        media, L"メディアを左に移動", 0x64, [] { EditCommand::moveMedia(-1, 0); }, &hasFocus);
    item(
        media, L"メディアを右に移動", 0x66, [] { EditCommand::moveMedia(1, 0); }, &hasFocus);
    item(
        media, L"メディアを拡大", 0x6B, [] { EditCommand::zoomMedia(1); }, &hasFocus);
    item(
        media, L"メディアを縮小", 0x6D, [] { EditCommand::zoomMedia(-1); }, &hasFocus);
    item(
        media, L"メディアを左回転", 0x6F, [] { EditCommand::rotateMedia(-1); }, &hasFocus);
    item(
        media, L"メディアを右回転", 0x6A, [] { EditCommand::rotateMedia(1); }, &hasFocus);
    // Unlike its neighbours this item does not go by the focus; EditCommand decides whether there
    // is a single media target.
    item(media, L"メディアを画面にフィット", 0, &EditCommand::fitMediaToScreen, &EditCommand::isSingleMediaTarget);
    media.insertSeparator();
    item(
        media, L"テキストを編集", 0x4045,
        [] {
            // The enable test is repeated, because a key runs the action even when the item is
            // greyed.
            if (Rules::canEditText()) EditCommand::editObjectText();
        },
        &Rules::canEditText);
}

void EditMenu::buildLayersAndScenes() {
    {
        using Header = Component::EditLayerHeaderControl;
        Window::WindowMenu layers(slot(), L"レイヤー操作");
        // Lock and hide call EditCommand directly, while the three items after them go through
        // withCursorLayer to the timeline's header control.
        item(layers, L"現在のレイヤーをロック", 0, &EditCommand::toggleCurrentLayerLock);
        item(layers, L"現在のレイヤーを表示/非表示", 0, &EditCommand::toggleCurrentLayerHide);
        item(layers, L"現在のレイヤー名を変更", 0, [] { withCursorLayer(&Header::renameLayer); });
        item(layers, L"現在のレイヤーの上に挿入", 0, [] { withCursorLayer(&Header::insertLayer); });
        item(layers, L"現在のレイヤーを削除", 0, [] { withCursorLayer(&Header::deleteLayer); });
    }
    Window::WindowMenu scenes(slot(), L"シーン操作");
    // Creating, duplicating, deleting, renaming and setting up a scene share withCurrentScene,
    // which supplies the scene commands and the current scene's id. Without a current scene none
    // of them runs.
    item(scenes, L"シーンを新規作成", 0, [] {
        withCurrentScene(
            [](Edit::SceneCommands& c, std::uint32_t id) { c.createSceneLikeCurrent(static_cast<std::int32_t>(id)); });
    });
    item(scenes, L"現在のシーンを複製", 0,
         [] { withCurrentScene([](Edit::SceneCommands& c, std::uint32_t id) { c.duplicateScene(id); }); });
    item(scenes, L"現在のシーンを削除", 0,
         [] { withCurrentScene([](Edit::SceneCommands& c, std::uint32_t id) { c.deleteScene(id); }); });
    item(scenes, L"現在のシーン名を変更", 0,
         [] { withCurrentScene([](Edit::SceneCommands& c, std::uint32_t id) { c.renameScene(id); }); });
    item(scenes, L"現在のシーンを設定", 0,
         [] { withCurrentScene([](Edit::SceneCommands& c, std::uint32_t id) { c.showSceneSetting(id); }); });
    scenes.insertSeparator();
    item(scenes, L"オブジェクトが参照しているシーンに移動", 0, [] {
        Edit::ProjectCommands* commands = projects();
        const Edit::Scene* scene = Rules::currentScene();
        if (!commands || !scene) return;
        const auto targets = Edit::getTargetObjects(*scene);
        // Only the first target decides which scene is opened; further targets are ignored.
        if (!targets.empty()) commands->scenes.selectObjectScene(targets.front());
    });
    // The two history steps need no current scene, so they ask only for the project commands.
    item(scenes, L"次のシーンに進む(表示履歴)", 0x10BE, [] {
        if (Edit::ProjectCommands* commands = projects()) commands->scenes.selectNextScene();
    });
    item(scenes, L"前のシーンに戻る(表示履歴)", 0x10BC, [] {
        if (Edit::ProjectCommands* commands = projects()) commands->scenes.selectPreviousScene();
    });
    buildPluginMenus();
}

// Adds one entry per registered plug-in name, placed directly in the plug-in sub-menu or in a
// group below it. The names are read once here, so the entries reflect the list as it stood at
// build time.
void EditMenu::buildPluginMenus() {
    // The actions below capture this reference, so the list object has to outlive the menu.
    // Binding it to a local copy would leave them dangling.
    const PluginMenuList& source = pluginMenus().editMenus;
    const std::vector<std::wstring> names = source.list();
    // With no names the plug-in sub-menu is not created at all, rather than shown empty.
    if (names.empty()) return;
    Window::WindowMenu plugins(slot(), L"プラグイン");
    // A group's sub-menu is made for its first entry and reused by the later ones. The entries and their
    // groups show the names as the plug-ins gave them: the Menu table translates the program's own labels
    // only.
    std::map<std::wstring, Window::WindowMenu> groups;
    // The index is what the action later passes to the source's call, so it must match the
    // position in the list, whatever group the entry lands in.
    for (std::uint32_t i = 0; i < names.size(); ++i) {
        const auto [group, label] = splitPluginMenuName(names[i]);
        Window::WindowMenu* parent = &plugins;
        if (!group.empty()) {
            // try_emplace constructs the sub-menu in place and only when the group is new; a map
            // node does not move when later groups are added.
            const auto [found, made] = groups.try_emplace(group, plugins, group);
            // The last entry of the parent is the sub-menu just made, so its text must be set at
            // once and only then. For a reused group the last entry could be something else: after
            // G/a, b, G/c it would be b.
            if (made) plugins.getMenu()->entries.back().text = group;
            parent = &found->second;
        }
        const Window::WindowMenu::Item entry = plainItem(*parent, label, [&source, i] {
            if (source.call) source.call(i);
        });
        // Puts the plug-in's own label back in place of whatever text the entry was created with.
        if (Window::MenuEntry* shown = entry.menu->findItem(entry.id)) shown->text = label;
        // The shortcut command is named after the whole registered name.
        Window::Shortcut::registerCommand(Window::BaseMenu::translateText(slot().label()) + L":" + names[i], 0, {},
                                          entry.menu, entry.id);
    }
}

void EditMenu::buildHistory() {
    Window::WindowMenu& menu = slot();
    menu.insertSeparator();
    // The key argument is the undo service's own constant. The service is looked up in both the
    // action and the test, and without it the item is greyed.
    item(
        menu, L"元に戻す", Undo::UndoService::kUndoCommand,
        [] {
            if (Undo::UndoService* undo = undoService()) undo->undo();
        },
        [] { return undoService() && undoService()->canUndo(); });
    item(
        menu, L"やり直し", Undo::UndoService::kRedoCommand,
        [] {
            if (Undo::UndoService* undo = undoService()) undo->redo();
        },
        [] { return undoService() && undoService()->canRedo(); });
    menu.insertSeparator();
    // This item and the restart below have no enable test; each checks for its service when run
    // and otherwise does nothing.
    item(menu, L"キャッシュを破棄", 0x74, [] {
        if (Edit::EditService* service = edit()) service->refreshAll();
    });
    item(menu, L"アプリケーションを再起動", 0x5074, [] {
        if (Edit::ProjectCommands* commands = projects()) commands->start.applicationRestart();
    });
}

}  // namespace Menu
