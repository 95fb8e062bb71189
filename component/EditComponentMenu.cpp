// The timeline's window menu, its tempo grid dialog and the scene button in its corner cell.

#include <functional>
#include <memory>
#include <string>

#include "component/EditComponent.h"
#include "edit/EditService.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/commands/SceneMenu.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/ToolTips.h"
#include "window/dialog/DialogItems.h"
#include "window/dialog/DialogTemplate.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

// Builds the timeline's menus and its tempo grid dialog out of the edit options, the project's
// scene list and the current scene. Menu entries are closures that run when chosen, whereas check
// marks are worked out once while a menu is being filled, so a menu has to be filled again to show
// a changed value. Scene switches go through the project commands, but the tempo dialog writes to
// the scene itself inside an update section. Services are looked up at the time of use and tested
// for null first.
Edit::ProjectCommands* projectCommands() { return System::Singleton<Edit::ProjectCommands>::instance(); }

// A check item on a 0/1 setting: checked while the value is above 0; choosing it turns 0 into 1 and
// anything else into 0, then runs the follow-up.
void insertToggle(Window::BaseMenu& menu, const wchar_t* label, System::Config::Int& value,
                  std::function<void()> after = {}) {
    // The setting is captured by reference, so it must outlive the menu item. The follow-up is
    // moved in and belongs to the item.
    const Window::BaseMenu::Item item = menu.insertItem(label, [&value, after = std::move(after)] {
        // Stored before the follow-up runs, so the follow-up sees the new value: a tempo grid at 0
        // becomes 1 and is logged as enable=1.
        value = value == 0 ? 1 : 0;
        if (after) after();
    });
    Window::BaseMenu::checkItem(item, value > 0);
}

}  // namespace

void EditComponent::fillWindowMenu(Window::BaseMenu& menu) {
    // Copied into each toggle that needs nothing more than a repaint, so it may outlast this call,
    // but the component itself must still exist when an item is chosen.
    const auto repaint = [this] { procPaint(); };
    insertToggle(menu, L"グリッド(BPM)の表示", tempoGrid, [this] {
        System::Log::info("Edit::EditCommand::setTempoGrid", "set tempo grid enable=%d", tempoGrid.value());
        procPaint();
    });
    insertToggle(menu, L"音声波形の表示", displayWaveform, [this] {
        System::Log::info("Edit::EditCommand::setWaveform", "set waveform enable=%d", displayWaveform.value());
        procPaint();
    });
    menu.insertSeparator();
    {
        // This local object ends with its block, before the common items are added and before the
        // caller shows the menu.
        Window::BaseMenu options(menu, L"オプション");
        options.insertItem(L"グリッド(BPM)の設定", [this] { showGridTempDialog(); });
        options.insertSeparator();
        // Without an edit service this whole group is left out, including the toggles in it that
        // are not fields of its options.
        if (Edit::EditService* edit = editService()) {
            // The toggles below keep references to the fields behind this reference, not to the
            // local name, so they stay usable after the block ends.
            Edit::EditOptions& o = edit->options();
            insertToggle(options, L"選択オブジェクトの追従", o.moveFrameFollowFocusObject);
            insertToggle(options, L"シングルクリックでオブジェクトをフォーカス(レイヤー)",
                         o.singleClickFocusLayerObject);
            insertToggle(options, L"クリック時にオブジェクトのグループを選択(レイヤー)", o.clickLayerObjectSelectGroup);
            insertToggle(options, L"オブジェクトのスナップ(レイヤー)", o.layerObjectMoveSnap);
            insertToggle(options, L"カーソル移動のスナップ(レイヤー)", o.cursorFrameMoveSnap);
            insertToggle(options, L"マウスホイールで縦スクロール(レイヤー)", layerWheelMode);
            insertToggle(options, L"開始終了点移動時に隣接オブジェクトを移動", o.moveStartEndWithRelatedObject);
            insertToggle(options, L"マウスホイールの拡大縮小を現在のフレーム基準にする", zoomFrameByCursorFrame);
            insertToggle(options, L"中間点追加・分割を現在のフレームで行う", o.addSectionSplitByCursorFrame);
            insertToggle(options, L"メディアオブジェクトの長さ補正時に開始位置を固定する",
                         o.correctMediaLengthFixedStart);
            insertToggle(options, L"動画ファイルのドラッグ＆ドロップ時に音声を分離", separateVideoAudio);
            insertToggle(options, L"空のシーンへのドラッグ＆ドロップ時にシーン設定を合わせる", o.adjustSceneByDropFile);
        }
        insertToggle(options, L"音声波形を絶対値で表示", displayAbsoluteWaveform, repaint);
        insertToggle(options, L"音声波形表示時はオブジェクト名を非表示", hideObjectNameWaveform, repaint);
        insertToggle(options, L"オブジェクト名を常に先頭から表示", displayObjectNameFromHead);
        insertToggle(options, L"オブジェクトの区間変更時に時間を表示", showMoveObjectTime);
        insertToggle(options, L"対象レイヤー範囲を表示", displayLayerRange, repaint);
        insertToggle(options, L"カーソルをフレーム範囲で表示", displayFrameCursorWide, repaint);
        // The strip is placed first, so that the move handling and the paint after it find it in
        // its new position.
        insertToggle(options, L"スクロールバーを上側に表示", displayScrollBarUp, [this] {
            placeScrollStrip();
            procMove();
            procPaint();
        });
    }
    // The common items, so that the timeline can still be docked elsewhere, floated or grouped.
    menu.insertSeparator();
    WindowClientRenderTarget::fillWindowMenu(menu);
}

// Takes the starting values from the current scene and writes the edited ones back to the scene
// and to the settings. Nothing opens unless there is both a service and a scene.
void EditComponent::showGridTempDialog() {
    Edit::EditService* edit = editService();
    Edit::Scene* current = scene();
    if (!edit || !current) return;
    Dialog::DialogTemplate dialog;
    dialog.title = L"グリッド(BPM)の設定";
    dialog.mode = Dialog::DialogTemplate::Automatic;
    // The item pointers are read again after the dialog returns, so the dialog object has to stay
    // in scope until the values are stored.
    auto* tempo = dialog.addItem<Dialog::DialogItemNumber>(L"テンポ", static_cast<double>(current->tempoBpm),
                                                           Edit::Scene::kMinTempo, Edit::Scene::kMaxTempo);
    auto* beat = dialog.addItem<Dialog::DialogItemInteger>(L"拍子", current->tempoBeat, 0, 100);
    auto* offset = dialog.addItem<Dialog::DialogItemNumber>(L"基準時間", static_cast<double>(current->tempoOffset),
                                                            -3600.0, 3600.0);
    // A false result leaves both scene and settings untouched, as no update section has been
    // opened yet.
    if (!dialog.create(0, 0)) return;
    // Not an undo step: the grid is a view of the scene, like its zoom.
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.notifySceneChanged = 1;
    section.sceneId = section.scene->id;
    // Written through the section's scene and not through the pointer fetched before the dialog
    // ran. The dialog works in double, so the value is narrowed to float here.
    section.scene->tempoBpm = static_cast<float>(tempo->value);
    section.scene->tempoBeat = beat->value;
    section.scene->tempoOffset = static_cast<float>(offset->value);
    // The settings copy what the scene now holds, after the narrowing, so the two agree exactly.
    if (Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance()) {
        settings->tempoBeatPerMinute = section.scene->tempoBpm;
        settings->tempoBeatTime = section.scene->tempoBeat;
        settings->tempoOffsetTime = section.scene->tempoOffset;
    }
    // Closed last, when the flags and all three values are in place.
    section.close();
}

void EditComponent::showSceneMenu() {
    Edit::EditService* edit = editService();
    if (!edit) return;
    Window::PopupMenu menu;
    for (const std::shared_ptr<Edit::Scene>& scene : edit->project.getSceneList()) {
        // The item captures the id alone, so it neither keeps the scene alive nor depends on the
        // loop variable.
        const std::uint32_t id = scene->id;
        const Window::BaseMenu::Item item = menu.setRadioCheck(menu.insertLiteralItem(scene->name, [id] {
            if (Edit::ProjectCommands* commands = projectCommands()) commands->scenes.setCurrentScene(id);
        }));
        // With scenes 1, 2 and 3 and a displayed id of 2, the second entry alone gets the mark.
        Window::BaseMenu::checkItem(item, id == edit->project.displaySceneId);
    }
    menu.show();
}

// The owner is kept as a plain pointer and used by both handlers below, so it must outlive the
// button.
EditComponent::SceneButtonControl::SceneButtonControl(EditComponent* owner, Window::WindowControlParent* parent,
                                                      std::int32_t x, std::int32_t y, std::int32_t width,
                                                      std::int32_t height)
    : Control::TextButtonControl(parent, x, y, width, height, 2u), owner(owner) {
    acceptContextMenu = true;
}

// Works on the edit service's current scene and shows nothing if the service, the scene or the
// project commands are absent.
void EditComponent::SceneButtonControl::procContextMenu(int, int) {
    Edit::EditService* edit = owner->editService();
    Edit::ProjectCommands* commands = projectCommands();
    if (!edit || !edit->currentScene || !commands) return;
    Window::PopupMenu menu;
    Edit::SceneMenu::appendSceneMenu(commands->scenes, edit->currentScene, menu, -1);
    menu.show();
}

// The text is built anew on each hover, so it reflects the scene as it is then. Without a scene no
// tooltip appears.
void EditComponent::SceneButtonControl::procMouseHover() {
    if (const Edit::Scene* scene = owner->scene())
        Window::ToolTips::showAtCursor(Edit::SceneMenu::getInfoText(*scene), -1);
}

}  // namespace Component
