// The object list and the scene list as the program installs them: the real service table, real mouse,
// key and drag events through the main window and its dispatcher.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Lifecycle.h"
#include "app/ProgramRun.h"
#include "app/ServiceTable.h"
#include "component/ObjectListComponent.h"
#include "component/SceneListComponent.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/ClipboardCommands.h"
#include "edit/commands/GroupCommands.h"
#include "edit/commands/ObjectCommands.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemText.h"
#include "effect/EffectService.h"
#include "effect/MovementBase.h"
#include "effects/ImageLoad.h"
#include "media/ImageService.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FileDrop.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/ToolTipWindow.h"
#include "platform/ui/Window.h"
#include "plugin/Fixtures.h"
#include "render/CacheService.h"
#include "render/ImageCache.h"
#include "support/AppFolder.h"
#include "support/LogCapture.h"
#include "support/ProgramState.h"
#include "support/TempDir.h"
#include "system/EventInstance.h"
#include "system/EventService.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/Shortcut.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"

namespace {

namespace fs = std::filesystem;
namespace Ui = Platform::Ui;
using Ui::Testing::MouseEventKind;

class ListPanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Ui::ensureApplication());
        Ui::Testing::reset();
        ::Test::makeProgramFolder(dir.path(), false);
        dir.write("style.conf",
                  "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\nTimeGaugeHeight=24\n"
                  "LayerHeaderWidth=112\nLayerHeight=30\nLayerSectionSize=4\n");
    }
    void TearDown() override {
        Ui::processPendingMessages();
        Ui::postQuitMessage(0);
        Ui::runMessageLoop();
        System::FileName::clearVariableList();
        Ui::Testing::clearKeyState();
        Ui::Testing::reset();
    }

    void runProgram(std::function<void()> body) {
        ProgramTest::runProgramWith([this, body] {
            window = Window::WindowService::mainWindowHandle();
            body();
        });
    }

    static Edit::EditService& edit() { return *System::Singleton<Edit::EditService>::instance(); }
    static Undo::UndoService& undo() { return *System::Singleton<Undo::UndoService>::instance(); }

    // A press and a release at a client point of the main window, after the pointer came there.
    void click(int x, int y, int button = Ui::Testing::LeftButton, int modifiers = 0) {
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, x, y, 0, modifiers);
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Press, x, y, button, modifiers);
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Release, x, y, button, modifiers);
    }
    void clickCentre(const Window::ControlRect& r, int modifiers = 0) {
        click(r.left + r.width / 2, r.top + r.height / 2, Ui::Testing::LeftButton, modifiers);
    }
    // The next dialog is confirmed with its OK button as it stands.
    static void confirmNextDialog() {
        Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle dialog) {
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                if (Ui::kindOf(control) == Ui::ControlKind::Button && Ui::controlText(control) == L"OK")
                    Ui::Testing::clickControl(control);
        });
    }

    ::Test::TempDir dir;
    Window::WindowHandle window = 0;
};

// ---- the object list ------------------------------------------------------------------------------------

class ObjectListTest : public ListPanelsTest {
protected:
    static Component::ObjectListComponent& panel() {
        return *System::Singleton<Component::ObjectListComponent>::instance();
    }
    static Component::ObjectButtonControl& row(std::size_t i) {
        return *static_cast<Component::ObjectButtonControl*>(panel().list.rows.at(i).get());
    }
    // The layers of the listed rows, top to bottom.
    static std::vector<std::int32_t> rowLayers() {
        std::vector<std::int32_t> layers;
        for (std::size_t i = 0; i < panel().list.rows.size(); ++i) layers.push_back(row(i).object->layer);
        return layers;
    }
    // Objects of the default length (80 frames at the default zoom): layer 0 [1, 81] a text, layer 1
    // [0, 80] a camera control, layer 3 [81, 161] an audio file, layer 4 [40, 120] a blur filter, layer 5
    // [50, 130] an audio group control; nothing on layer 2.
    static void addObjects() {
        Edit::ObjectCommands::createObject(L"テキスト", 0, 1);
        Edit::ObjectCommands::createObject(L"カメラ制御", 1, 0);
        Edit::ObjectCommands::createObject(L"音声ファイル", 3, 81);
        Edit::ObjectCommands::createObject(L"ぼかし", 4, 40);
        Edit::ObjectCommands::createObject(L"グループ制御(音声)", 5, 50);
    }
    // Chooses the item of the panel menu's option sub-menu through a right click on the panel's empty part.
    void chooseOption(const std::wstring& text) {
        Ui::Testing::scriptPopupMenuChoice([text](const Ui::MenuItems& shown) -> std::uint32_t {
            for (const Ui::MenuItem& item : shown)
                if (item.text == L"オプション")
                    for (const Ui::MenuItem& option : item.children)
                        if (option.text == text) return option.id;
            return 0;
        });
        const std::int32_t* r = panel().rect;
        click(r[0] + r[2] / 2, r[1] + r[3] - 4, Ui::Testing::RightButton);
    }
};

TEST_F(ObjectListTest, RowsListTheObjectsUnderTheCursorFrameInLayerOrderThroughTheOptions) {
    std::vector<std::int32_t> at81, at60, withoutAudio, withoutMedia;
    bool rowsReused = false, audioLockHidden = false, textLockShown = false;
    std::wstring filterTip, textTip, filterObjectText;
    runProgram([&] {
        addObjects();
        edit().setCurrentFrame(81);
        // The end of layer 0's object and the start of layer 3's are the cursor; layer 1's ends one before.
        at81 = rowLayers();
        audioLockHidden = !row(1).lockButton.visible;
        textLockShown = row(0).lockButton.visible;
        filterTip = row(2).enableButton.tooltipText;
        textTip = row(0).enableButton.tooltipText;
        const Component::ObjectButtonControl* first = &row(0);
        edit().setCurrentFrame(60);
        at60 = rowLayers();
        rowsReused = &row(0) == first && row(1).object->layer == 1;
        chooseOption(L"音声系のオブジェクトを表示する");
        withoutAudio = rowLayers();
        chooseOption(L"音声系のオブジェクトを表示する");
        chooseOption(L"メディアオブジェクトを表示する");
        withoutMedia = rowLayers();
        // A filter object without a name of its own shows its filter's name.
        const auto filterObject = Edit::ObjectCommands::createObject(L"フィルタオブジェクト", 7, 0);
        Edit::GroupCommands::setEffect(filterObject, L"ぼかし", nullptr, false);
        filterObjectText = Component::ObjectButtonControl::displayText(*filterObject);
        if (filterObject->effects.size() >= 2) filterObjectText += L"|" + filterObject->effects[1]->getDisplayName();
    });
    EXPECT_EQ(at81, (std::vector<std::int32_t>{0, 3, 4, 5}));
    EXPECT_TRUE(audioLockHidden);
    EXPECT_TRUE(textLockShown);
    EXPECT_EQ(filterTip, L"フィルタ効果の有効・無効");
    EXPECT_EQ(textTip, L"オブジェクトの表示・非表示");
    EXPECT_EQ(at60, (std::vector<std::int32_t>{0, 1, 4, 5}));
    EXPECT_TRUE(rowsReused);
    // Audio off also hides the audio control object; media off hides media objects of every medium.
    EXPECT_EQ(withoutAudio, (std::vector<std::int32_t>{0, 1, 4}));
    EXPECT_EQ(withoutMedia, (std::vector<std::int32_t>{1, 4, 5}));
    const std::size_t bar = filterObjectText.find(L'|');
    ASSERT_NE(bar, std::wstring::npos) << "the filter object has no second effect";
    EXPECT_EQ(filterObjectText.substr(0, bar), filterObjectText.substr(bar + 1));
    // The options went back to the panel's section.
    const std::string ini = ::Test::TempDir::read(dir.path() / "data" / "mobrix2.ini");
    EXPECT_NE(ini.find("DisplayMediaObject=0"), std::string::npos) << ini;
    EXPECT_NE(ini.find("DisplayAudioObject=1"), std::string::npos) << ini;
}

TEST_F(ObjectListTest, ClickFocusesAndTheTogglesEnableAndLockOneOrEverySelectedObject) {
    bool focused = false, selectedWhileHeld = false, selectionAfter = true, cameraSelectedWithCtrl = true,
         cameraSelectedInMenu = false;
    std::uint8_t disabledAlone = 0, otherAlone = 1, disabledBoth = 0, otherBoth = 0, lockedAlone = 0;
    std::size_t stepsAfterToggle = 0;
    runProgram([&] {
        addObjects();
        edit().setCurrentFrame(60);
        Component::ObjectButtonControl& first = row(0);
        const std::shared_ptr<Edit::Object> text = first.object, camera = row(1).object;
        const Window::ControlRect r = first.controlRect;
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, r.left + 30, r.top + 5, 0, 0);
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Press, r.left + 30, r.top + 5, 1, 0);
        focused = edit().getCurrentScene()->getFocusObject() == text;
        selectedWhileHeld = text->selected != 0;
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Release, r.left + 30, r.top + 5, 1, 0);
        // The click's selection ends with the click; the focus mark stays.
        selectionAfter = !edit().getCurrentScene()->selection.objects.empty();

        const std::size_t steps = edit().getCurrentScene()->undoHistory.steps.size();
        clickCentre(row(0).enableButton.controlRect);
        stepsAfterToggle = edit().getCurrentScene()->undoHistory.steps.size() - steps;
        disabledAlone = text->effects[0]->disable;
        otherAlone = camera->effects[0]->disable;
        clickCentre(row(0).lockButton.controlRect);
        lockedAlone = text->effects[0]->displayLock;
        clickCentre(row(1).enableButton.controlRect);

        // With Ctrl, on a selected object: every selected object.
        edit().selectObject(text, true);
        edit().selectObject(camera, true);
        Ui::Testing::setKeyDown(Ui::VirtualKey::Control, true);
        clickCentre(row(0).enableButton.controlRect, Ui::Testing::ControlModifier);
        Ui::Testing::setKeyDown(Ui::VirtualKey::Control, false);
        disabledBoth = text->effects[0]->disable;
        otherBoth = camera->effects[0]->disable;

        // A right click with Ctrl held keeps the selection as it is; without Ctrl it adds the row's object.
        edit().clearSelection(true);
        edit().selectObject(text, true);
        Ui::Testing::scriptPopupMenuChoice([](const Ui::MenuItems&) { return 0u; });
        Ui::Testing::setKeyDown(Ui::VirtualKey::Control, true);
        const Window::ControlRect c = row(1).controlRect;
        click(c.left + 30, c.top + 5, Ui::Testing::RightButton, Ui::Testing::ControlModifier);
        Ui::Testing::setKeyDown(Ui::VirtualKey::Control, false);
        cameraSelectedWithCtrl = camera->selected != 0;
        Ui::Testing::scriptPopupMenuChoice([&](const Ui::MenuItems&) {
            cameraSelectedInMenu = camera->selected != 0;
            return 0u;
        });
        click(c.left + 31, c.top + 6, Ui::Testing::RightButton);
    });
    EXPECT_TRUE(focused);
    EXPECT_TRUE(selectedWhileHeld);
    EXPECT_FALSE(selectionAfter);
    EXPECT_EQ(stepsAfterToggle, 1u);
    EXPECT_EQ(disabledAlone, 1);
    EXPECT_EQ(otherAlone, 0);
    EXPECT_EQ(lockedAlone, 1);
    // Both were disabled one by one; the Ctrl toggle on the first row enables both.
    EXPECT_EQ(disabledBoth, 0);
    EXPECT_EQ(otherBoth, 0);
    EXPECT_FALSE(cameraSelectedWithCtrl);
    EXPECT_TRUE(cameraSelectedInMenu);
}

// A row's menu carries the shared object entries: the edit group greyed by its rules, then the group
// entries, each running its command on the selection current when it is chosen.
TEST_F(ObjectListTest, RowMenuOffersTheSharedEditAndGroupEntries) {
    std::vector<std::wstring> firstShown, secondShown;
    bool groupedTogether = false, ungroupedAfter = false;
    runProgram([&] {
        addObjects();
        edit().setCurrentFrame(60);
        const std::shared_ptr<Edit::Object> text = row(0).object, camera = row(1).object;
        edit().selectObject(text, true);
        edit().selectObject(camera, true);
        // Records the shown entries of interest ("+" enabled, "-" greyed) and chooses the one with the text.
        const auto chooseInRow = [&](std::vector<std::wstring>& shown, const std::wstring& choice) {
            Ui::Testing::scriptPopupMenuChoice([&shown, choice](const Ui::MenuItems& items) -> std::uint32_t {
                std::uint32_t id = 0;
                for (const Ui::MenuItem& item : items) {
                    if (item.kind != Ui::MenuItem::Kind::Command) continue;
                    if (item.text.find(L"グループ") == 0 || item.text == L"切り取り" || item.text == L"コピー" ||
                        item.text == L"貼り付け" || item.text == L"削除" || item.text == L"複製")
                        shown.push_back((item.enabled ? L"+" : L"-") + item.text);
                    if (item.text == choice) id = item.id;
                }
                return id;
            });
            const Window::ControlRect r = row(0).controlRect;
            click(r.left + 30, r.top + 5, Ui::Testing::RightButton);
        };
        chooseInRow(firstShown, L"グループ化");
        groupedTogether = text->group && text->group == camera->group;
        chooseInRow(secondShown, L"グループ解除");
        ungroupedAfter = !text->group && !camera->group;
    });
    EXPECT_EQ(firstShown, (std::vector<std::wstring>{L"+切り取り", L"+コピー", L"-貼り付け", L"+削除", L"+複製",
                                                     L"+グループ化", L"-グループ解除"}));
    EXPECT_TRUE(groupedTogether);
    EXPECT_EQ(secondShown, (std::vector<std::wstring>{L"+切り取り", L"+コピー", L"-貼り付け", L"+削除", L"+複製",
                                                      L"+グループ化", L"+グループ解除"}));
    EXPECT_TRUE(ungroupedAfter);
}

// ---- the scene list -------------------------------------------------------------------------------------

class SceneListTest : public ListPanelsTest {
protected:
    static constexpr int kDeleteKey = 0x01000007;  // the window system's code of the Delete key

    static Component::SceneListComponent& panel() {
        return *System::Singleton<Component::SceneListComponent>::instance();
    }
    static Component::SceneButtonControl& row(std::size_t i) {
        return *static_cast<Component::SceneButtonControl*>(panel().list.rows.at(i).get());
    }
    static std::vector<std::uint32_t> rowIds() {
        std::vector<std::uint32_t> ids;
        for (std::size_t i = 0; i < panel().list.rows.size(); ++i) ids.push_back(row(i).scene->id);
        return ids;
    }
    static std::vector<std::uint32_t> modelIds() {
        std::vector<std::uint32_t> ids;
        for (const auto& scene : edit().project.getSceneList()) ids.push_back(scene->id);
        return ids;
    }
    // What a drop that makes no scene leaves as it was: the scenes, the rows, the current scene, the display
    // history, the modified flag and whether the current scene has an undo step.
    struct DropLeftovers {
        std::vector<std::uint32_t> ids, rows;
        std::uint32_t current = 99;
        std::size_t history = 0;
        int modified = -1;
        bool undo = true;
    };
    static DropLeftovers leftovers() {
        return {modelIds(),
                rowIds(),
                edit().project.displaySceneId,
                edit().project.displayHistory.size(),
                edit().undoService->modified,
                !edit().currentScene->undoHistory.steps.empty()};
    }
    static void expectNothingLeft(const DropLeftovers& after, std::size_t historyBefore) {
        EXPECT_EQ(after.ids, (std::vector<std::uint32_t>{0, 1, 2}));
        EXPECT_EQ(after.rows, after.ids);
        EXPECT_EQ(after.current, 1u);
        EXPECT_EQ(after.history, historyBefore);
        EXPECT_EQ(after.modified, 0);
        EXPECT_FALSE(after.undo);
    }
    // A grey PNG of that size in the test folder.
    fs::path writePicture(const char* name, std::uint32_t width, std::uint32_t height) {
        std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4, 200);
        const fs::path path = dir.path() / name;
        Media::ImageService().saveToFile(path.wstring(), pixels.data(), width, height, width * 4,
                                         Media::ImageService::SourceFormat::RGBA32,
                                         Media::ImageService::Container::Png);
        return path;
    }
    // Drags the file onto the second row and drops it there, the scene dialog answered with OK; whether the
    // drop was taken.
    bool dropOnSecondRow(const fs::path& file) {
        const std::wstring url = System::utf8ToWide("file://" + file.string());
        const Window::ControlRect r = row(1).controlRect;
        confirmNextDialog();
        Ui::Testing::dragEnter(window, {url}, r.left + 30, r.top + 5);
        const bool accepted = Ui::Testing::dragDrop(window, {url}, r.left + 30, r.top + 5).accepted;
        Ui::processPendingMessages();
        return accepted;
    }
    // Scenes 1 and 2 after the root, as a loaded project has them.
    static void addScenes() {
        Edit::UpdateSection section = edit().beginUpdateSection();
        section.notifySceneChanged = 1;
        edit().project.findOrCreateScene(1)->name = L"一";
        edit().project.findOrCreateScene(2)->name = L"二";
    }
    // Chooses the enabled command of that text from the row's own menu, opened with a real right click.
    void chooseFromRowMenu(std::size_t i, const std::wstring& text) {
        Ui::Testing::scriptPopupMenuChoice([text](const Ui::MenuItems& items) -> std::uint32_t {
            for (const Ui::MenuItem& item : items)
                if (item.kind == Ui::MenuItem::Kind::Command && item.text == text && item.enabled) return item.id;
            return 0;
        });
        const Window::ControlRect r = row(i).controlRect;
        click(r.left + 30, r.top + 5, Ui::Testing::RightButton);
        Ui::processPendingMessages();
    }
    // Presses on the row, moves the pointer by dy (a multiple of 4) in steps of 4 pixels and releases there.
    void dragRow(std::size_t i, int dy) {
        const Window::ControlRect r = row(i).controlRect;
        const int x = r.left + 30;
        int y = r.top + r.height / 2;
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, x, y, 0, 0);
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Press, x, y, 1, 0);
        const int step = dy > 0 ? 4 : -4;
        for (int moved = 0; moved / step < dy / step; moved += step) {
            y += step;
            Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, x, y, 1, 0);
        }
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Release, x, y, 1, 0);
    }
    // Presses the button on the row, keeping it held.
    void holdRow(const Window::ControlRect& r) {
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, r.left + 30, r.top + 5, 0, 0);
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Press, r.left + 30, r.top + 5, 1, 0);
    }
    // Types a key (a key code of the window system) with no modifier and lets its work run.
    void typeKey(int key) {
        Ui::Testing::sendKeyEvent(window, true, key, 0, L"", false);
        Ui::Testing::sendKeyEvent(window, false, key, 0, L"", false);
        Ui::processPendingMessages();
    }
};

TEST_F(SceneListTest, ClickSwitchesAndADragReordersAsOneEditAndOneUndoStep) {
    std::vector<std::uint32_t> rowsAtStart, afterDrag, rowsAfterDrag, afterUndo, rowsAfterUndo, midway,
        afterBackAndForth, afterRootDrag;
    std::size_t backAndForthSteps = 99;
    std::uint32_t shownAfterClick = 0, shownAfterDrag = 0;
    std::uint64_t edits = 0;
    std::size_t steps = 0;
    bool modifiedBefore = true, modifiedAfter = false, rootRefused = false;
    runProgram([&] {
        addScenes();
        rowsAtStart = rowIds();
        clickCentre(row(1).controlRect);
        shownAfterClick = edit().project.displaySceneId;

        undo().setModified(false);
        modifiedBefore = undo().modified != 0;
        const std::uint64_t counter = Edit::EditService::editCounter;
        const std::size_t before = edit().getCurrentScene()->undoHistory.steps.size();
        // Scene 2's row goes above scene 1's and on up to the root's, which it cannot pass.
        dragRow(2, -24);
        afterDrag = modelIds();
        rowsAfterDrag = rowIds();
        shownAfterDrag = edit().project.displaySceneId;
        edits = Edit::EditService::editCounter - counter;
        steps = edit().getCurrentScene()->undoHistory.steps.size() - before;
        modifiedAfter = undo().modified != 0;

        undo().undo();
        afterUndo = modelIds();
        rowsAfterUndo = rowIds();

        // Up past scene 1 and back down again: the orders end where they began, and no step is left.
        const std::size_t stepsBeforeBackAndForth = edit().getCurrentScene()->undoHistory.steps.size();
        const Window::ControlRect r = row(2).controlRect;
        const int x = r.left + 30, y = r.top + r.height / 2;
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, x, y, 0, 0);
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Press, x, y, 1, 0);
        for (const int dy : {-4, -8, -12, -16})
            Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, x, y + dy, 1, 0);
        midway = modelIds();
        for (const int dy : {-12, -8, -4}) Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, x, y + dy, 1, 0);
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Release, x, y - 4, 1, 0);
        afterBackAndForth = modelIds();
        backAndForthSteps = edit().getCurrentScene()->undoHistory.steps.size() - stepsBeforeBackAndForth;

        // The root's row never moves and nothing takes its place.
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, row(0).controlRect.left + 30,
                                    row(0).controlRect.top + 5, 0, 0);
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Press, row(0).controlRect.left + 30,
                                    row(0).controlRect.top + 5, 1, 0);
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, row(0).controlRect.left + 30,
                                    row(0).controlRect.top + 45, 1, 0);
        Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance();
        rootRefused = dispatcher->cursor.requestedCursor == &Window::CursorResource::no;
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Release, row(0).controlRect.left + 30,
                                    row(0).controlRect.top + 45, 1, 0);
        dragRow(1, -28);
        afterRootDrag = modelIds();
    });
    EXPECT_EQ(rowsAtStart, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(shownAfterClick, 1u);
    EXPECT_FALSE(modifiedBefore);
    EXPECT_EQ(afterDrag, (std::vector<std::uint32_t>{0, 2, 1}));
    EXPECT_EQ(rowsAfterDrag, afterDrag);
    // A drag is no click: the scene on display stays.
    EXPECT_EQ(shownAfterDrag, 1u);
    EXPECT_GE(edits, 1u);
    EXPECT_EQ(steps, 1u);
    EXPECT_TRUE(modifiedAfter);
    EXPECT_EQ(afterUndo, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(rowsAfterUndo, afterUndo);
    EXPECT_EQ(midway, (std::vector<std::uint32_t>{0, 2, 1}));
    EXPECT_EQ(afterBackAndForth, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(backAndForthSteps, 0u);
    EXPECT_TRUE(rootRefused);
    EXPECT_EQ(afterRootDrag, (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST_F(SceneListTest, KeysHeldOnARowRunTheSceneCommandsAndThePlusButtonCreatesAScene) {
    std::vector<std::uint32_t> afterDelete, afterUnboundDelete, afterReboundDelete;
    std::uint32_t shownAfterDelete = 99, copied = 99, shownAfterCreate = 0;
    std::size_t scenesAfterCreate = 0;
    std::wstring createdTitle;
    runProgram([&] {
        addScenes();
        // Delete while the button is held on scene 2's row: scene 2 goes, the release switches nothing.
        const Window::ControlRect r = row(2).controlRect;
        holdRow(r);
        typeKey(kDeleteKey);
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Release, r.left + 30, r.top + 5, 1, 0);
        afterDelete = modelIds();
        shownAfterDelete = edit().project.displaySceneId;

        // Ctrl+C on scene 1's row copies it.
        const Window::ControlRect q = row(1).controlRect;
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, q.left + 31, q.top + 6, 0, 0);
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Press, q.left + 31, q.top + 6, 1, 0);
        Ui::Testing::setKeyDown(Ui::VirtualKey::Control, true);
        Ui::Testing::sendKeyEvent(window, true, 'C', Ui::Testing::ControlModifier, L"", false);
        Ui::processPendingMessages();
        Ui::Testing::setKeyDown(Ui::VirtualKey::Control, false);
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Release, q.left + 31, q.top + 6, 1, 0);
        copied = edit().project.copiedScene ? edit().project.copiedScene->id : 99;

        Ui::Testing::takeDialogs();
        confirmNextDialog();
        ASSERT_EQ(panel().header.extraButtons.size(), 2u);
        clickCentre(panel().header.extraButtons[0]->controlRect);
        const std::vector<std::wstring> titles = Ui::Testing::takeDialogs();
        createdTitle = titles.empty() ? L"" : titles.front();
        scenesAfterCreate = panel().list.rows.size();
        shownAfterCreate = edit().project.displaySceneId;

        // The user moves the delete command from Delete to K: Delete held on a row no longer deletes, K does.
        Window::ShortcutTable& table = *Window::ShortcutTable::instance();
        ASSERT_EQ(table.findByCode('K'), nullptr);
        table.findByCode(46)->code = 'K';
        const Window::ControlRect p = row(1).controlRect;
        holdRow(p);
        typeKey(kDeleteKey);
        afterUnboundDelete = modelIds();
        typeKey('K');
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Release, p.left + 30, p.top + 5, 1, 0);
        afterReboundDelete = modelIds();
    });
    EXPECT_EQ(afterDelete, (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(shownAfterDelete, 0u);
    EXPECT_EQ(copied, 1u);
    EXPECT_EQ(createdTitle, L"シーンを作成");
    EXPECT_EQ(scenesAfterCreate, 3u);
    EXPECT_NE(shownAfterCreate, 0u);
    ASSERT_EQ(afterUnboundDelete.size(), 3u);
    EXPECT_EQ(afterReboundDelete.size(), 2u);
    EXPECT_EQ(std::count(afterReboundDelete.begin(), afterReboundDelete.end(), afterUnboundDelete[1]), 0);
}

// A row's context menu is the scene menu of its scene: with the copy and paste entries, and a new scene
// made from it takes the row's place, before the row's scene. A pointer resting on a row shows that scene's facts.
TEST_F(SceneListTest, ARowsMenuActsOnItsSceneAndARestingPointerShowsItsFacts) {
    std::vector<std::wstring> rootMenu, rowMenu;
    std::vector<std::uint32_t> afterCreate;
    std::wstring tip;
    runProgram([&] {
        addScenes();
        edit().project.findScene(2)->length = 59;
        const auto openMenu = [&](std::size_t i, std::vector<std::wstring>& shown, const std::wstring& choice) {
            Ui::Testing::scriptPopupMenuChoice([&shown, choice](const Ui::MenuItems& items) -> std::uint32_t {
                std::uint32_t id = 0;
                for (const Ui::MenuItem& item : items) {
                    if (item.kind != Ui::MenuItem::Kind::Command) continue;
                    if (item.text.find(L"シーン") == 0 || item.text == L"コピー" || item.text == L"貼り付け")
                        shown.push_back((item.enabled ? L"+" : L"-") + item.text);
                    if (item.text == choice) id = item.id;
                }
                return id;
            });
            const Window::ControlRect r = row(i).controlRect;
            click(r.left + 30, r.top + 5, Ui::Testing::RightButton);
            Ui::processPendingMessages();
        };
        openMenu(0, rootMenu, L"");
        confirmNextDialog();
        openMenu(1, rowMenu, L"シーンを新規作成");
        afterCreate = modelIds();

        Window::ToolTips::hide();
        const Window::ControlRect r = row(rowIds().size() - 1).controlRect;
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, r.left + 30, r.top + 5, 0, 0);
        ::Test::processMessagesUntil([] { return Window::ToolTips::isVisible(); });
        tip = Window::ToolTips::isVisible() ? Window::ToolTips::text() : L"";
        Window::ToolTips::hide();
    });
    EXPECT_EQ(rootMenu, (std::vector<std::wstring>{L"+シーンを新規作成", L"-シーンを削除", L"+シーンを複製", L"+コピー",
                                                   L"-貼り付け", L"+シーン名を変更", L"+シーンの設定",
                                                   L"+シーンをファイルから作成", L"+シーンをファイルに保存"}));
    EXPECT_EQ(rowMenu.at(1), L"+シーンを削除");
    EXPECT_EQ(afterCreate, (std::vector<std::uint32_t>{0, 3, 1, 2}));
    EXPECT_EQ(tip.substr(0, tip.find(L"\nVideo")), L"二\nTotalTime: 00:00:02");
}

// A row's rename entry refuses a figure's name with a box and keeps the scene's name; another name is taken.
TEST_F(SceneListTest, ARowsRenameRefusesAFiguresNameAndKeepsTheOldOne) {
    std::vector<std::wstring> names, boxes;
    runProgram([&] {
        addScenes();
        for (const wchar_t* typed : {L"円", L"円い"}) {
            Ui::Testing::takeMessageBoxes();
            Ui::Testing::scriptDialogAnswer([typed](Ui::ControlHandle dialog) {
                for (Ui::ControlHandle control : Ui::Testing::childControls(dialog)) {
                    if (Ui::kindOf(control) != Ui::ControlKind::Edit) continue;
                    Ui::setControlFocus(control);
                    Ui::setControlText(control, typed);
                    break;
                }
                Ui::Testing::pressKey(Ui::VirtualKey::Return);
            });
            Ui::Testing::scriptPopupMenuChoice([](const Ui::MenuItems& items) -> std::uint32_t {
                for (const Ui::MenuItem& item : items)
                    if (item.kind == Ui::MenuItem::Kind::Command && item.text == L"シーン名を変更") return item.id;
                return 0;
            });
            const Window::ControlRect r = row(1).controlRect;
            click(r.left + 30, r.top + 5, Ui::Testing::RightButton);
            Ui::processPendingMessages();
            names.push_back(edit().project.findScene(1)->name);
            for (const Ui::Testing::MessageBoxRecord& box : Ui::Testing::takeMessageBoxes())
                boxes.push_back(box.request.text);
        }
    });
    EXPECT_EQ(names, (std::vector<std::wstring>{L"一", L"円い"}));
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"図形と同じ名前はシーン名に使えません\n円"}));
}

// A row's menu saves that row's scene to the file chosen, and a scene made from a file takes the row's place,
// before the row's scene, and comes on display under the saved name.
TEST_F(SceneListTest, ARowsMenuSavesItsSceneToAFileAndMakesASceneFromOneInItsPlace) {
    const fs::path file = dir.path() / "二.scene";
    std::vector<std::uint32_t> afterLoad;
    std::wstring loadedName;
    std::int32_t loadedWidth = 0;
    std::vector<std::wstring> proposed, filters;
    runProgram([&] {
        addScenes();
        edit().project.findOrCreateScene(2)->width = 320;
        const auto choose = [this](std::size_t i, const std::wstring& text) { chooseFromRowMenu(i, text); };
        const std::wstring path = System::utf8ToWide(file.string());
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, path});
        choose(2, L"シーンをファイルに保存");
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, path});
        choose(2, L"シーンをファイルから作成");
        for (const auto& shown : Ui::Testing::takeFileDialogs()) {
            proposed.push_back(shown.request.fileName);
            std::wstring text;
            for (const Ui::FileFilter& filter : shown.request.filters) {
                text += filter.description;
                for (const std::wstring& pattern : filter.patterns) text += L"|" + pattern;
                text += L";";
            }
            filters.push_back(text);
        }
        afterLoad = modelIds();
        loadedName = edit().getCurrentScene()->name;
        loadedWidth = edit().getCurrentScene()->width;
    });
    ASSERT_TRUE(fs::exists(file));
    // No byte-order mark; the scene section leads with the format number, the file written and the scene's id.
    EXPECT_EQ(
        ::Test::TempDir::read(file).rfind("[scene]\r\nversion=2003800\r\nfile=" + file.string() + "\r\nscene=2\r\n", 0),
        0u);
    EXPECT_EQ(proposed, (std::vector<std::wstring>{L"二.scene", L""}));
    const std::wstring sceneFilters = L"SceneFile (*.scene)|*.scene;AllFile (*.*)|*.*;";
    EXPECT_EQ(filters, (std::vector<std::wstring>{sceneFilters, sceneFilters}));
    EXPECT_EQ(afterLoad, (std::vector<std::uint32_t>{0, 1, 3, 2}));
    EXPECT_EQ(loadedName, L"二");
    EXPECT_EQ(loadedWidth, 320);
}

// The scene file dialogs and the export dialog open in the project's folder; for a project never saved, at
// the user's home (with no recent project), never wherever the process happens to run.
TEST_F(SceneListTest, TheSceneFileAndExportDialogsOpenInTheProjectsFolderElseAtHome) {
    const fs::path home = dir.path() / "home";
    const fs::path work = dir.path() / "work";
    fs::create_directories(home);
    fs::create_directories(work);
    const char* oldHome = std::getenv("HOME");
    const std::string keptHome = oldHome ? oldHome : "";
    ::setenv("HOME", home.string().c_str(), 1);
    std::vector<std::wstring> folders, names;
    runProgram([&] {
        addScenes();
        const auto choose = [this](const std::wstring& text) { chooseFromRowMenu(2, text); };
        const auto exportAvi = [&] {
            std::uint32_t id = 0;
            const std::function<void(const Ui::MenuItems&)> find = [&](const Ui::MenuItems& items) {
                for (const Ui::MenuItem& item : items) {
                    if (!id && item.kind == Ui::MenuItem::Kind::Command && item.text == L"AVIファイル出力")
                        id = item.id;
                    find(item.children);
                }
            };
            for (int index = 0; !id; ++index) {
                const auto shown = Ui::Testing::openMenuBarMenu(window, index);
                if (!shown) break;
                find(*shown);
            }
            ASSERT_NE(id, 0u);
            EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(window, id));
            Ui::processPendingMessages();
        };
        const auto all = [&] {
            Ui::Testing::takeFileDialogs();
            choose(L"シーンをファイルに保存");
            choose(L"シーンをファイルから作成");
            exportAvi();
            for (const auto& shown : Ui::Testing::takeFileDialogs()) {
                folders.push_back(shown.request.folder);
                names.push_back(shown.request.fileName);
            }
        };
        ASSERT_TRUE(edit().project.path.empty());
        all();
        edit().project.path = System::utf8ToWide((work / "film.mbp2").string());
        all();
    });
    if (oldHome)
        ::setenv("HOME", keptHome.c_str(), 1);
    else
        ::unsetenv("HOME");
    const std::wstring atHome = System::utf8ToWide(home.string()) + L"/";
    const std::wstring atWork = System::utf8ToWide(work.string()) + L"/";
    EXPECT_EQ(folders, (std::vector<std::wstring>{atHome, atHome, atHome, atWork, atWork, atWork}));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"二.scene", L"", L"", L"二.scene", L"", L""}));
}

// A scene file may hold a name a project's scene cannot take (a figure's, which a mask naming the scene
// would read back as the figure), and an object file may be named so: the scene still comes in with its
// content, under its id's default name.
TEST_F(SceneListTest, ASceneFileNamedAsAFigureLoadsUnderTheDefaultName) {
    const fs::path file = dir.path() / "figure.scene";
    std::vector<std::wstring> loadedNames;
    std::vector<std::int32_t> loadedWidths;
    std::wstring defaultName, importedName, importedDefault;
    std::int32_t importedWidth = 0;
    runProgram([&] {
        addScenes();
        const auto choose = [this](const std::wstring& text) { chooseFromRowMenu(2, text); };
        const std::wstring path = System::utf8ToWide(file.string());
        for (const wchar_t* name : {L"円", L"円い"}) {
            // As an older project may hold it; the row saved is the one the last load put there.
            row(2).scene->name = name;
            row(2).scene->width = 320;
            Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, path});
            choose(L"シーンをファイルに保存");
            Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, path});
            choose(L"シーンをファイルから作成");
            loadedNames.push_back(edit().getCurrentScene()->name);
            loadedWidths.push_back(edit().getCurrentScene()->width);
            if (defaultName.empty()) defaultName = Edit::Scene::getDefaultName(edit().getCurrentScene()->id);
        }
        // An object file dropped on the list makes a scene named after the file.
        const fs::path objects = dir.path() / "円.txo";
        std::ofstream(objects, std::ios::binary)
            << "\xEF\xBB\xBF[tavlek]\r\nwidth=640\r\nheight=480\r\nrate=24\r\nscale=1\r\n"
               "[0]\r\nlayer=1\r\nstart=1\r\nend=30\r\n[0.0]\r\n_name=図形\r\n[0.1]\r\n_name=標準描画\r\n";
        const std::wstring url = System::utf8ToWide("file://" + objects.string());
        const Window::ControlRect first = row(0).controlRect;
        Ui::Testing::dragEnter(window, {url}, first.left + 30, first.top + 5);
        ASSERT_TRUE(Ui::Testing::dragDrop(window, {url}, first.left + 30, first.top + 5).accepted);
        const Edit::Scene& imported = *edit().getCurrentScene();
        importedName = imported.name;
        importedDefault = Edit::Scene::getDefaultName(imported.id);
        importedWidth = imported.width;
    });
    EXPECT_EQ(loadedNames, (std::vector<std::wstring>{defaultName, L"円い"}));
    EXPECT_EQ(loadedWidths, (std::vector<std::int32_t>{320, 320}));
    EXPECT_EQ(importedName, importedDefault);
    EXPECT_EQ(importedWidth, 640);
}

TEST_F(SceneListTest, TheMinusButtonNeverDeletesTheRootAndAFloatingListHasNoTitleButtons) {
    std::size_t scenesAfterMinus = 0, scenesAfterSecondMinus = 0;
    bool refusedCursor = false;
    runProgram([&] {
        addScenes();
        ASSERT_EQ(panel().header.extraButtons.size(), 2u);
        // While the button is held, the pointer says no.
        const Window::ControlRect minus = panel().header.extraButtons[1]->controlRect;
        const int x = minus.left + minus.width / 2, y = minus.top + minus.height / 2;
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, x, y, 0, 0);
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Press, x, y, 1, 0);
        refusedCursor = Window::WindowMouseService::instance()->cursor.requestedCursor == &Window::CursorResource::no;
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Release, x, y, 1, 0);
        scenesAfterMinus = edit().project.scenes.size();
        // With scene 2 on display (empty: no question) the button deletes it.
        clickCentre(row(2).controlRect);
        clickCentre(panel().header.extraButtons[1]->controlRect);
        scenesAfterSecondMinus = edit().project.scenes.size();
    });
    EXPECT_EQ(scenesAfterMinus, 3u);
    EXPECT_TRUE(refusedCursor);
    EXPECT_EQ(scenesAfterSecondMinus, 2u);

    dir.write("data/mobrix2.ini", "[Window.scene.list]\nfloating=1\n");
    std::size_t floatingButtons = 99;
    runProgram([&] { floatingButtons = panel().header.extraButtons.size(); });
    EXPECT_EQ(floatingButtons, 0u);
}

// A right click below the rows offers a new scene and then the window menu; an object file of the
// predecessor format dropped on the list becomes a new scene on display.
TEST_F(SceneListTest, TheListsOwnMenuCreatesASceneAndADroppedObjectFileBecomesOne) {
    std::vector<std::wstring> shown;
    std::wstring createdTitle;
    std::size_t scenesAfterMenu = 0, scenesAfterDrop = 0;
    std::uint32_t shownAfterDrop = 0;
    bool dropAccepted = false;
    std::size_t objectsOnDisplay = 0;
    runProgram([&] {
        addScenes();
        Ui::Testing::scriptPopupMenuChoice([&shown](const Ui::MenuItems& items) -> std::uint32_t {
            std::uint32_t id = 0;
            for (const Ui::MenuItem& item : items) {
                shown.push_back(item.kind == Ui::MenuItem::Kind::Separator ? L"-" : item.text);
                if (item.text == L"シーンを新規作成") id = item.id;
            }
            return id;
        });
        confirmNextDialog();
        const Window::ControlRect last = row(panel().list.rows.size() - 1).controlRect;
        click(last.left + 30, last.top + last.height + 20, Ui::Testing::RightButton);
        Ui::processPendingMessages();
        const std::vector<std::wstring> titles = Ui::Testing::takeDialogs();
        createdTitle = titles.empty() ? L"" : titles.front();
        scenesAfterMenu = edit().project.scenes.size();

        const fs::path objects = dir.path() / "clip.txo";
        std::ofstream(objects, std::ios::binary)
            << "\xEF\xBB\xBF[tavlek]\r\nwidth=640\r\nheight=480\r\nrate=24\r\nscale=1\r\n"
               "[0]\r\nlayer=1\r\nstart=1\r\nend=30\r\n[0.0]\r\n_name=図形\r\n[0.1]\r\n_name=標準描画\r\n";
        const std::wstring url = System::utf8ToWide("file://" + objects.string());
        const Window::ControlRect first = row(0).controlRect;
        Ui::Testing::dragEnter(window, {url}, first.left + 30, first.top + 5);
        dropAccepted = Ui::Testing::dragDrop(window, {url}, first.left + 30, first.top + 5).accepted;
        scenesAfterDrop = edit().project.scenes.size();
        shownAfterDrop = edit().project.displaySceneId;
        objectsOnDisplay = edit().getCurrentScene()->getLayerLane(0).objects.size();
    });
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], L"シーンを新規作成");
    EXPECT_EQ(shown[1], L"-");
    EXPECT_EQ(shown[2], L"ウィンドウ配置");
    EXPECT_EQ(createdTitle, L"シーンを作成");
    EXPECT_EQ(scenesAfterMenu, 4u);
    EXPECT_TRUE(dropAccepted);
    EXPECT_EQ(scenesAfterDrop, 5u);
    EXPECT_EQ(shownAfterDrop, 4u);
    EXPECT_EQ(objectsOnDisplay, 1u);
}

// A mono 16-bit WAV file of 8000 samples at 8000 Hz.
void writeWave(const fs::path& path) {
    std::ofstream(path, std::ios::binary)
        << Fixture::wave(Fixture::waveFormat(1, 1, 8000, 16), std::string(8000 * 2, '\0'));
}

TEST_F(SceneListTest, DroppedSceneAndMediaFilesBecomeScenesAndTextFilesAreRefused) {
    bool textAccepted = true, textTip = true, textDropped = true, sceneAccepted = false, sceneTip = false,
         waveAccepted = false;
    std::vector<std::uint32_t> afterSceneDrop, afterWaveDrop;
    std::uint32_t loaded = 0, shownAfterWave = 0;
    std::size_t scenesAfterText = 0;
    std::wstring loadedName, waveEffect, waveScene;
    std::int32_t waveLayer = -1, waveStart = -1;
    std::array<std::int32_t, 5> waveSettings{};
    runProgram([&] {
        addScenes();
        // A scene file of scene 2, with an object in it.
        Edit::ProjectCommands& commands = *System::Singleton<Edit::ProjectCommands>::instance();
        const fs::path sceneFile = dir.path() / "saved.scene";
        commands.files.saveSceneFile(System::utf8ToWide(sceneFile.string()), edit().project.findScene(2));
        const fs::path note = dir.path() / "note.txt";
        std::ofstream(note) << "text";
        const fs::path wave = dir.path() / "tone.wav";
        writeWave(wave);
        const auto url = [](const fs::path& path) { return System::utf8ToWide("file://" + path.string()); };

        const Window::ControlRect second = row(1).controlRect;
        const int x = second.left + 30, y = second.top + 5;
        textAccepted = Ui::Testing::dragEnter(window, {url(note)}, x, y).copy;
        textTip = Window::ToolTips::isVisible() && Window::ToolTips::text() == L"シーンを作成";
        textDropped = Ui::Testing::dragDrop(window, {url(note)}, x, y).accepted;

        scenesAfterText = edit().project.scenes.size();
        sceneAccepted = Ui::Testing::dragEnter(window, {url(sceneFile)}, x, y).copy;
        sceneTip = Window::ToolTips::isVisible() && Window::ToolTips::text() == L"シーンを作成";
        Ui::Testing::dragDrop(window, {url(sceneFile)}, x, y);
        afterSceneDrop = modelIds();
        loaded = edit().project.displaySceneId;
        loadedName = edit().getCurrentScene()->name;

        // Below the last row: no reference scene.
        const Window::ControlRect last = row(panel().list.rows.size() - 1).controlRect;
        confirmNextDialog();
        Ui::Testing::dragEnter(window, {url(wave)}, last.left + 30, last.top + last.height + 10);
        waveAccepted = Ui::Testing::dragDrop(window, {url(wave)}, last.left + 30, last.top + last.height + 10).accepted;
        afterWaveDrop = modelIds();
        shownAfterWave = edit().project.displaySceneId;
        const auto object = edit().getCurrentScene()->getLayerLane(0).findObject(0);
        waveEffect = object && !object->effects.empty() ? object->effects[0]->name : L"";
        waveLayer = object ? object->layer : -1;
        waveStart = object ? object->start : -1;
        const Edit::Scene& made = *edit().getCurrentScene();
        waveScene = made.name;
        waveSettings = {made.width, made.height, made.videoRate, made.videoScale, made.audioRate};
    });
    EXPECT_FALSE(textAccepted);
    EXPECT_FALSE(textTip);
    EXPECT_FALSE(textDropped);
    EXPECT_EQ(scenesAfterText, 3u);
    EXPECT_TRUE(sceneAccepted);
    EXPECT_TRUE(sceneTip);
    // The new scene takes the place of the row it was dropped on and becomes current.
    EXPECT_EQ(afterSceneDrop, (std::vector<std::uint32_t>{0, 3, 1, 2}));
    EXPECT_EQ(loaded, 3u);
    EXPECT_EQ(loadedName, L"二");
    EXPECT_TRUE(waveAccepted);
    // Dropped below the last row: the new scene comes after the last one.
    EXPECT_EQ(afterWaveDrop, (std::vector<std::uint32_t>{0, 3, 1, 2, 4}));
    EXPECT_EQ(shownAfterWave, 4u);
    EXPECT_EQ(waveEffect, L"音声ファイル");
    EXPECT_EQ(waveLayer, 0);
    EXPECT_EQ(waveStart, 0);
    // A file with sound only: the smallest scene at one frame a second, with the file's sample rate.
    EXPECT_EQ(waveScene, L"tone");
    EXPECT_EQ(waveSettings, (std::array<std::int32_t, 5>{32, 32, 1, 1, 8000}));
}

// A picture the image input refuses (more pixels than the image cache holds), dropped on the list, makes
// no scene: the refusal's one box, and the scene list, the current scene, the undo history and the modified
// flag are as before. A picture that fits, dropped next, still becomes a scene.
TEST_F(SceneListTest, ADroppedPictureTheImageInputRefusesLeavesNoSceneBehind) {
    std::vector<std::wstring> boxes;
    DropLeftovers afterRefusal;
    std::size_t historyBefore = 0;
    bool refusedAccepted = true;
    std::wstring bigPath, fittedScene;
    std::size_t fittedObjects = 0;
    runProgram([&] {
        addScenes();
        edit().switchScene(1, true);
        Ui::processPendingMessages();
        Ui::Testing::takeMessageBoxes();
        historyBefore = edit().project.displayHistory.size();
        ASSERT_EQ(edit().undoService->modified, 0);
        Cache::CacheService::instance()->image.setCacheSize(1);
        const fs::path big = writePicture("big.png", 1024, 512);  // 2 MiB decoded, over the 1 MiB cache
        bigPath = System::utf8ToWide(big.string());
        refusedAccepted = dropOnSecondRow(big);
        for (const auto& box : Ui::Testing::takeMessageBoxes()) boxes.push_back(box.request.text);
        afterRefusal = leftovers();
        Window::ToolTips::hide();

        const fs::path small = writePicture("small.png", 64, 32);
        dropOnSecondRow(small);
        fittedScene = edit().getCurrentScene()->name;
        fittedObjects = edit().getCurrentScene()->getLayerLane(0).objects.size();
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().rfind(L"画像が大きすぎるため読み込めません\n\n" + bigPath, 0), 0u)
        << System::wideToUtf8(boxes.front());
    EXPECT_FALSE(refusedAccepted);
    expectNothingLeft(afterRefusal, historyBefore);
    EXPECT_EQ(fittedScene, L"small");
    EXPECT_EQ(fittedObjects, 1u);
}

// The picture input as a reader would leave it when the decoding of the dropped file runs out of memory.
class ImageInputOutOfMemory : public Effect::ImageLoad {
public:
    std::shared_ptr<Effect::EffectBase> newInstance() const override {
        return std::make_shared<ImageInputOutOfMemory>();
    }
    bool itemCommand(Effect::ItemCommandRequest& request) override {
        if (request.kind == Effect::ItemCommandRequest::FileDropped) throw std::bad_alloc();
        return ImageLoad::itemCommand(request);
    }
};

// A picture whose input fails while it takes the dropped file (no refusal: the failure itself) makes no
// scene either: the failure is shown, and the scene list, the current scene, the display history, the undo
// history and the modified flag are as before the drop.
TEST_F(SceneListTest, ADroppedPictureWhoseInputFailsLeavesNoSceneBehind) {
    std::vector<std::wstring> boxes;
    DropLeftovers after;
    std::size_t historyBefore = 0;
    runProgram([&] {
        addScenes();
        edit().switchScene(1, true);
        Ui::processPendingMessages();
        Ui::Testing::takeMessageBoxes();
        historyBefore = edit().project.displayHistory.size();
        ASSERT_EQ(edit().undoService->modified, 0);
        Effect::EffectDefine& define = Effect::EffectService::instance()->findEffect(L"画像ファイル");
        const std::shared_ptr<Effect::EffectBase> shipped = define.prototype;
        define.prototype = std::make_shared<ImageInputOutOfMemory>();
        dropOnSecondRow(writePicture("picture.png", 64, 32));
        define.prototype = shipped;
        for (const auto& box : Ui::Testing::takeMessageBoxes()) boxes.push_back(box.request.text);
        after = leftovers();
        Window::ToolTips::hide();
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes.front().find(L"bad_alloc"), std::wstring::npos) << System::wideToUtf8(boxes.front());
    expectNothingLeft(after, historyBefore);
}

// An object file as the predecessor wrote it (Shift-JIS), dropped on the list, is converted through the
// tables of the shipped effect.conf and the program's own effects: moving values take their movement, a
// chained object joins the one before it, a text object keeps its text, and a filter object is left out
// with one error box.
TEST_F(SceneListTest, ADroppedObjectFileConvertsThroughTheShippedTables) {
    fs::copy_file(::Test::appFolder() / "effect.conf", dir.path() / "effect.conf");
    const std::string shape = "_name=\x90\x7D\x8C\x60\r\n";                   // 図形
    const std::string output = "_name=\x95\x57\x8F\x80\x95\x60\x89\xE6\r\n";  // 標準描画
    const std::string blur = "_name=\x82\xDA\x82\xA9\x82\xB5\r\n";            // ぼかし
    const std::string text =
        "[tavlek]\r\nwidth=640\r\nheight=480\r\nrate=24\r\nscale=1\r\n"
        "[0]\r\nlayer=1\r\nstart=1\r\nend=30\r\n[0.0]\r\n" +
        shape + "[0.1]\r\n" + output + "X=0.0,100.0,2\r\n" +
        "[1]\r\nlayer=1\r\nstart=31\r\nend=60\r\nchain=1\r\n[1.0]\r\n" + shape + "[1.1]\r\n" + output +
        "X=100.0,50.0,2\r\n" + "[2]\r\nlayer=2\r\nstart=1\r\nend=30\r\n[2.0]\r\n" + blur +
        // A text object: its text as UTF-16 hex groups, low byte first, ended by a zero unit ("Ab").
        "[3]\r\nlayer=3\r\nstart=1\r\nend=30\r\n[3.0]\r\n_name=\x83\x65\x83\x4C\x83\x58\x83\x67\r\n"  // テキスト
        "text=4100620000000000\r\n[3.1]\r\n" +
        output;
    const fs::path objects = dir.path() / "moves.txo";
    std::ofstream(objects, std::ios::binary) << text;
    std::wstring sceneName, movement;
    std::vector<std::int32_t> frames, points;
    std::vector<double> values;
    std::vector<std::wstring> boxes;
    std::wstring importedText = L"(none)";
    runProgram([&] {
        Ui::processPendingMessages();
        Ui::Testing::takeMessageBoxes();
        const std::wstring url = System::utf8ToWide("file://" + objects.string());
        const Window::ControlRect first = row(0).controlRect;
        Ui::Testing::dragEnter(window, {url}, first.left + 30, first.top + 5);
        Ui::Testing::dragDrop(window, {url}, first.left + 30, first.top + 5);
        Ui::processPendingMessages();
        for (const auto& record : Ui::Testing::takeMessageBoxes()) boxes.push_back(record.request.text);
        const Edit::Scene& scene = *edit().getCurrentScene();
        sceneName = scene.name;
        for (const auto& lane : scene.lanes)
            for (const auto& object : lane->objects)
                frames.insert(frames.end(), {object->layer, object->start, object->end});
        if (scene.getLaneCount() > 2 && !scene.getLayerLane(2).objects.empty()) {
            for (Effect::EffectItem* item : scene.getLayerLane(2).objects[0]->effects.at(0)->items)
                if (auto* text = dynamic_cast<Effect::EffectItemText*>(item)) importedText = text->text;
        }
        const auto& lane = scene.getLayerLane(0);
        if (lane.objects.empty() || lane.objects[0]->effects.size() < 2) return;
        points = lane.objects[0]->sections;
        for (Effect::EffectItem* item : lane.objects[0]->effects[1]->items)
            if (auto* number = dynamic_cast<Effect::EffectItemNumber*>(item); number && item->name == L"X") {
                movement = number->movement() ? number->movement()->name : L"";
                for (std::int64_t k = 0; k < static_cast<std::int64_t>(number->values().size()); ++k)
                    values.push_back(number->pointValue(k));
            }
    });
    EXPECT_EQ(sceneName, L"moves");
    // One object over both frame ranges, with a point where the second began; the filter object is gone.
    EXPECT_EQ(frames, (std::vector<std::int32_t>{0, 0, 59, 2, 0, 29}));
    EXPECT_EQ(importedText, L"Ab");
    EXPECT_EQ(points, (std::vector<std::int32_t>{30}));
    EXPECT_EQ(movement, L"直線移動");
    EXPECT_EQ(values, (std::vector<double>{0.0, 100.0, 50.0}));
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"一部のオブジェクトの読み込みに失敗しました"}));
}

// With more scenes than the list shows, a click and a drop on a row of the scrolled list still act on the
// scene drawn there: the row under the point is counted from the scrolled content, not from the list's top.
TEST_F(SceneListTest, AScrolledListClicksAndDropsOnTheRowUnderThePointer) {
    std::int32_t scrolled = 0;
    std::uint32_t clickedScene = 99, shown = 98, droppedOnScene = 97, sceneAfterLoaded = 96;
    runProgram([&] {
        {
            Edit::UpdateSection section = edit().beginUpdateSection();
            section.notifySceneChanged = 1;
            for (std::uint32_t id = 1; id <= 40; ++id)
                edit().project.findOrCreateScene(id)->name = L"s" + std::to_wstring(id);
        }
        const Window::ControlRect l = panel().list.controlRect;
        for (int notch = 0; notch < 5; ++notch) Ui::Testing::sendWheelEvent(window, l.left + 30, l.top + 20, -120, 0);
        Ui::processPendingMessages();
        scrolled = panel().list.rowsContainer.offsetY;
        // The first row wholly inside the list as it is scrolled now (rows out of sight keep no height).
        const auto firstShown = [&] {
            std::size_t i = 0;
            while (i < panel().list.rows.size() &&
                   row(i).controlRect.height < Component::SceneButtonControl::rowHeight())
                ++i;
            return i;
        };
        std::size_t i = firstShown();
        ASSERT_LT(i + 1, panel().list.rows.size());
        clickedScene = row(i).scene->id;
        clickCentre(row(i).controlRect);
        shown = edit().project.displaySceneId;

        Edit::ProjectCommands& commands = *System::Singleton<Edit::ProjectCommands>::instance();
        const fs::path sceneFile = dir.path() / "saved.scene";
        commands.files.saveSceneFile(System::utf8ToWide(sceneFile.string()), edit().project.findScene(2));
        const std::wstring url = System::utf8ToWide("file://" + sceneFile.string());
        i = firstShown() + 1;
        ASSERT_LT(i, panel().list.rows.size());
        droppedOnScene = row(i).scene->id;
        const Window::ControlRect d = row(i).controlRect;
        Ui::Testing::dragEnter(window, {url}, d.left + 30, d.top + 5);
        Ui::Testing::dragDrop(window, {url}, d.left + 30, d.top + 5);
        const std::vector<std::uint32_t> ids = modelIds();
        const auto loaded = std::find(ids.begin(), ids.end(), edit().project.displaySceneId);
        if (loaded != ids.end() && loaded + 1 != ids.end()) sceneAfterLoaded = *(loaded + 1);
    });
    ASSERT_GT(scrolled, 0);
    EXPECT_EQ(shown, clickedScene);
    // The loaded scene takes the place of the row it was dropped on.
    EXPECT_EQ(sceneAfterLoaded, droppedOnScene);
}

// More scenes than the panel shows: the list's bar stands at its right edge as wide as the style says, the
// rows make room for it, and each wheel notch scrolls by twice the average row height.
TEST_F(SceneListTest, AListTallerThanThePanelShowsItsBarAndScrollsAStepAWheelNotch) {
    bool shown = false;
    Window::ControlRect listRect{}, barRect{}, rowRect{};
    std::int32_t step = 0, content = 0, rowCount = 0;
    std::vector<std::int32_t> offsets;
    runProgram([&] {
        {
            Edit::UpdateSection section = edit().beginUpdateSection();
            section.notifySceneChanged = 1;
            for (std::uint32_t id = 1; id <= 40; ++id)
                edit().project.findOrCreateScene(id)->name = L"s" + std::to_wstring(id);
        }
        Ui::processPendingMessages();
        Control::ListItemControl& list = panel().list;
        shown = list.isScrollBarShown();
        listRect = list.controlRect;
        barRect = list.scrollBar.controlRect;
        rowRect = list.rows.at(0)->control->controlRect;
        step = list.scrollBar.step;
        content = list.contentHeight;
        rowCount = static_cast<std::int32_t>(list.rows.size());
        for (int notch = 0; notch < 2; ++notch) {
            Ui::Testing::sendWheelEvent(window, listRect.left + 30, listRect.top + 20, -120, 0);
            Ui::processPendingMessages();
            offsets.push_back(list.rowsContainer.offsetY);
        }
        Ui::Testing::sendWheelEvent(window, listRect.left + 30, listRect.top + 20, 120, 0);
        Ui::processPendingMessages();
        offsets.push_back(list.rowsContainer.offsetY);
    });
    ASSERT_TRUE(shown);
    ASSERT_GT(content, 2 * 2 * content / rowCount);  // room for two steps
    EXPECT_EQ(barRect.width, 20);
    EXPECT_EQ(barRect.left + barRect.width, listRect.left + listRect.width);
    EXPECT_EQ(barRect.top, listRect.top);
    EXPECT_EQ(barRect.height, listRect.height);
    EXPECT_EQ(rowRect.width, listRect.width - 20);
    EXPECT_EQ(step, 2 * content / rowCount);
    EXPECT_EQ(offsets, (std::vector<std::int32_t>{step, 2 * step, step}));
}

// Files the drag-over lets through by their extension but that no reader or the scene reader can take are
// reported on the drop and add no scene; a folder and a file without an extension are refused at once.
TEST_F(SceneListTest, DroppedFilesThatCannotBecomeScenesAddNothing) {
    struct Case {
        std::string name;
        std::string content;   // a folder when empty and the name has no content
        bool accepted;         // at drag-over
        std::wstring message;  // the first line of the error shown on the drop
    };
    const std::vector<Case> cases = {
        {"junk.wav", std::string("RIFF\xff\xff\xff\xffWAVEjunk", 16), true, L"このファイルには対応していません"},
        {"bad.SCENE", "\xff\xfe not a scene [[[", true, L"シーンの読み込みに失敗しました"},
        // An object file saved as UTF-16: its zero bytes end the text before any section.
        {"wide.TXO", std::string("\xff\xfe[\0t\0a\0v\0l\0e\0k\0]\0\r\0\n\0", 22), true,
         L"シーンの読み込みに失敗しました"},
        {"folder.mp4", "", false, L""},
        {"noext", "hello", false, L""},
    };
    std::vector<bool> accepted, dropped;
    std::vector<std::wstring> messages, texts;
    std::vector<std::size_t> scenes;
    runProgram([&] {
        addScenes();
        Ui::processPendingMessages();
        Ui::Testing::takeMessageBoxes();
        for (const Case& c : cases) {
            const fs::path path = dir.path() / c.name;
            if (c.content.empty())
                fs::create_directories(path);
            else
                std::ofstream(path, std::ios::binary) << c.content;
            const std::wstring url = System::utf8ToWide("file://" + path.string());
            const Window::ControlRect r = row(1).controlRect;
            accepted.push_back(Ui::Testing::dragEnter(window, {url}, r.left + 30, r.top + 5).copy);
            dropped.push_back(Ui::Testing::dragDrop(window, {url}, r.left + 30, r.top + 5).accepted);
            Ui::processPendingMessages();
            const auto boxes = Ui::Testing::takeMessageBoxes();
            const std::wstring text = boxes.empty() ? L"" : boxes.front().request.text;
            messages.push_back(text.substr(0, text.find(L'\n')));
            texts.push_back(text);
            scenes.push_back(edit().project.scenes.size());
            Window::ToolTips::hide();
        }
    });
    ASSERT_EQ(accepted.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(accepted[i], cases[i].accepted);
        EXPECT_FALSE(dropped[i]);
        EXPECT_EQ(messages[i], cases[i].message);
        if (!cases[i].message.empty()) {
            EXPECT_NE(texts[i].find(System::utf8ToWide(cases[i].name)), std::wstring::npos)
                << System::wideToUtf8(texts[i]);
        }
        EXPECT_EQ(scenes[i], 3u);
    }
}

// A scene file written by hand as another project might have it: an unnamed scene of id 9 listed first, a
// named layer, two grouped objects (one naming another scene, one the focus) and a broken object between
// them. Dropped on the root row it becomes the lowest free id right after the root, named by that id, with
// every readable object and one box for the broken one; a file whose scene section is empty adds nothing and
// says so; dropped below the rows it comes last, whatever display order the file names.
TEST_F(SceneListTest, ADroppedSceneFileTakesAFreshIdItsPlaceAndEveryReadableObject) {
    const fs::path good = dir.path() / "hand.scene";
    std::ofstream(good, std::ios::binary)
        << "[scene]\r\nversion=2003800\r\nscene=9\r\nvideo.width=64\r\nvideo.height=48\r\nvideo.rate=30\r\n"
           "video.scale=1\r\ndisplay.order=0\r\n"
           "[layer.0]\r\nlayer=2\r\nscene=9\r\nname=L\r\n"
           "[0]\r\nlayer=0\r\nscene=9\r\nframe=0,9\r\ngroup=1\r\n[0.0]\r\neffect.name=図形\r\n"
           "[0.1]\r\neffect.name=標準描画\r\n"
           "[1]\r\nlayer=0\r\nframe=zz\r\n"
           "[2]\r\nlayer=1\r\nscene=4\r\nframe=5,30\r\nfocus=1\r\ngroup=1\r\n[2.0]\r\neffect.name=図形\r\n"
           "[2.1]\r\neffect.name=標準描画\r\n";
    const fs::path empty = dir.path() / "empty.scene";
    std::ofstream(empty, std::ios::binary) << "[scene]\r\n[0]\r\nlayer=0\r\nframe=0,9\r\n";
    std::vector<std::uint32_t> afterRootDrop, afterEmptyDrop, afterDropBelow;
    std::wstring name, layerName;
    std::uint32_t shown = 0;
    std::int32_t width = 0, length = 0;
    std::vector<std::int32_t> starts;
    bool focused = false, grouped = false;
    std::vector<std::wstring> rootBoxes, emptyBoxes;
    std::vector<std::string> loadLines;
    runProgram([&] {
        {
            Edit::UpdateSection section = edit().beginUpdateSection();
            section.notifySceneChanged = 1;
            edit().project.findOrCreateScene(2)->name = L"二";
            edit().project.findOrCreateScene(3)->name = L"三";
        }
        Ui::processPendingMessages();
        Ui::Testing::takeMessageBoxes();
        const auto drop = [&](const fs::path& file, int x, int y) {
            const std::wstring url = System::utf8ToWide("file://" + file.string());
            Ui::Testing::dragEnter(window, {url}, x, y);
            Ui::Testing::dragDrop(window, {url}, x, y);
            Ui::processPendingMessages();
            std::vector<std::wstring> texts;
            for (const auto& box : Ui::Testing::takeMessageBoxes()) texts.push_back(box.request.text);
            return texts;
        };
        ::Test::LogCapture log;
        const Window::ControlRect root = row(0).controlRect;
        rootBoxes = drop(good, root.left + 30, root.top + 5);
        for (const ::Test::LogEntry& entry : log.ofType("INFO"))
            if (entry.place == "Edit::EditService::loadScene") loadLines.push_back(entry.message);
        afterRootDrop = modelIds();
        const Edit::Scene& loaded = *edit().getCurrentScene();
        shown = loaded.id;
        name = loaded.name;
        width = loaded.width;
        length = loaded.length;
        layerName = loaded.getLayerLane(2).layer->name;
        for (std::int32_t layer = 0; layer < 3; ++layer)
            for (const auto& object : loaded.getLayerLane(layer).objects) starts.push_back(object->start);
        const auto focus = loaded.getFocusObject();
        focused = focus && focus->layer == 1 && focus->start == 5;
        const Edit::LayerLane& first = loaded.getLayerLane(0);
        const Edit::LayerLane& second = loaded.getLayerLane(1);
        grouped = first.objects.size() == 1 && second.objects.size() == 1 && first.objects[0]->group &&
                  first.objects[0]->group == second.objects[0]->group;

        const Window::ControlRect r = row(2).controlRect;
        emptyBoxes = drop(empty, r.left + 30, r.top + 5);
        afterEmptyDrop = modelIds();
        const Window::ControlRect last = row(panel().list.rows.size() - 1).controlRect;
        drop(good, last.left + 30, last.top + last.height + 10);
        afterDropBelow = modelIds();
    });
    EXPECT_EQ(afterRootDrop, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(shown, 1u);
    EXPECT_EQ(name, Edit::Scene::getDefaultName(1));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(layerName, L"L");
    EXPECT_EQ(starts, (std::vector<std::int32_t>{0, 5}));
    EXPECT_EQ(length, 30);
    EXPECT_TRUE(focused);
    EXPECT_TRUE(grouped);
    EXPECT_EQ(rootBoxes, (std::vector<std::wstring>{L"一部のオブジェクトの読み込みに失敗しました"}));
    EXPECT_EQ(loadLines, (std::vector<std::string>{"load scene [" + System::wideToUtf8(name) + "](1)"}));

    ASSERT_EQ(emptyBoxes.size(), 1u);
    EXPECT_EQ(emptyBoxes[0].substr(0, emptyBoxes[0].find(L'\n')), L"シーンの読み込みに失敗しました");
    EXPECT_NE(emptyBoxes[0].find(L"scene section not found."), std::wstring::npos) << System::wideToUtf8(emptyBoxes[0]);
    EXPECT_EQ(afterEmptyDrop, afterRootDrop);
    EXPECT_EQ(afterDropBelow, (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
}

// A pointer resting on a row names the object's layer and then its input effect; a named layer shows its name.
TEST_F(ObjectListTest, ARestingPointerNamesTheRowsLayerAndEffect) {
    std::wstring plainTip, namedTip;
    runProgram([&] {
        addObjects();
        edit().setCurrentFrame(60);
        const auto hoverRow = [&](std::size_t i) {
            Window::ToolTips::hide();
            const Window::ControlRect r = row(i).controlRect;
            Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, r.left + 30, r.top + 5, 0, 0);
            ::Test::processMessagesUntil([] { return Window::ToolTips::isVisible(); });
            const std::wstring tip = Window::ToolTips::isVisible() ? Window::ToolTips::text() : L"";
            Window::ToolTips::hide();
            Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, 1, 1, 0, 0);
            Ui::processPendingMessages();
            return tip;
        };
        plainTip = hoverRow(1);
        edit().getCurrentScene()->getLayerLane(4).layer->name = L"ぼかし用";
        namedTip = hoverRow(2);
    });
    EXPECT_EQ(plainTip, L"Layer2 : カメラ制御");
    EXPECT_EQ(namedTip, L"ぼかし用 : ぼかし");
}

// With nothing selected the panel's paste puts the clipboard at the cursor layer and the cursor frame.
TEST_F(ObjectListTest, ThePanelsPasteWithoutASelectionPlacesTheClipboardAtTheCursor) {
    std::size_t pastedRows = 0;
    std::int32_t pastedStart = -1;
    bool pasteEnabled = false;
    runProgram([&] {
        addObjects();
        edit().setCurrentFrame(60);
        edit().selectObject(row(0).object, true);
        Edit::ClipboardCommands::copyObject();
        edit().clearSelection(true);
        edit().setCurrentLayer(2);
        edit().setCurrentFrame(70);
        Ui::Testing::scriptPopupMenuChoice([&](const Ui::MenuItems& items) -> std::uint32_t {
            for (const Ui::MenuItem& item : items)
                if (item.kind == Ui::MenuItem::Kind::Command && item.text == L"貼り付け") {
                    pasteEnabled = item.enabled;
                    return item.id;
                }
            return 0u;
        });
        const std::int32_t* r = panel().rect;
        click(r[0] + r[2] / 2, r[1] + r[3] - 4, Ui::Testing::RightButton);
        const auto& lane = edit().getCurrentScene()->getLayerLane(2).objects;
        pastedRows = lane.size();
        if (!lane.empty()) pastedStart = lane.front()->start;
    });
    EXPECT_TRUE(pasteEnabled);
    EXPECT_EQ(pastedRows, 1u);
    EXPECT_EQ(pastedStart, 70);
}

// With more objects than the list shows, the toggles of a row of the scrolled list act on that row's object.
TEST_F(ObjectListTest, TheTogglesOfAScrolledRowActOnItsObject) {
    std::int32_t scrolled = 0;
    std::size_t rows = 0;
    std::uint8_t disabled = 0, locked = 0, othersChanged = 1;
    runProgram([&] {
        for (std::int32_t layer = 0; layer < 30; ++layer) Edit::ObjectCommands::createObject(L"テキスト", layer, 0);
        edit().setCurrentFrame(10);
        rows = panel().list.rows.size();
        const Window::ControlRect l = panel().list.controlRect;
        for (int notch = 0; notch < 5; ++notch) Ui::Testing::sendWheelEvent(window, l.left + 30, l.top + 20, -120, 0);
        Ui::processPendingMessages();
        scrolled = panel().list.rowsContainer.offsetY;
        std::size_t i = 0;
        // Rows scrolled out of sight keep no height of their own.
        while (i < panel().list.rows.size() && row(i).controlRect.height < Component::ObjectButtonControl::rowHeight())
            ++i;
        ASSERT_LT(i, panel().list.rows.size());
        const std::shared_ptr<Edit::Object> object = row(i).object;
        clickCentre(row(i).enableButton.controlRect);
        clickCentre(row(i).lockButton.controlRect);
        disabled = object->effects[0]->disable;
        locked = object->effects[0]->displayLock;
        othersChanged = 0;
        for (std::size_t k = 0; k < panel().list.rows.size(); ++k)
            if (row(k).object != object)
                othersChanged |= row(k).object->effects[0]->disable | row(k).object->effects[0]->displayLock;
    });
    EXPECT_EQ(rows, 30u);
    ASSERT_GT(scrolled, 0);
    EXPECT_EQ(disabled, 1);
    EXPECT_EQ(locked, 1);
    EXPECT_EQ(othersChanged, 0);
}

}  // namespace

// The other scene keys held on a row: Ctrl+D duplicates the row's scene right after it, F2 renames it and
// Ctrl+V with nothing copied changes nothing; no release after a handled key switches the scene. A click
// on the root's row shows the root, and a resting pointer's facts go at the next move.
TEST_F(SceneListTest, HeldKeysDuplicateRenameAndPasteTheRowsSceneAndTheReleaseSwitchesNothing) {
    std::vector<std::uint32_t> shownAfter, afterKeys;
    std::vector<std::wstring> dialogs;
    std::wstring renamed;
    std::uint32_t rootAfterClick = 99;
    bool tipShown = false, tipAfterMove = true;
    runProgram([&] {
        addScenes();
        clickCentre(row(2).controlRect);
        Ui::Testing::takeDialogs();
        const auto holdAndType = [&](int key, bool ctrl, const std::wstring& answer) {
            if (!answer.empty()) {
                Ui::Testing::scriptDialogAnswer([answer](Ui::ControlHandle dialog) {
                    for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                        if (Ui::kindOf(control) == Ui::ControlKind::Edit) Ui::setControlText(control, answer);
                    Ui::Testing::pressKey(Ui::VirtualKey::Return);
                });
            }
            const Window::ControlRect q = row(1).controlRect;
            Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, q.left + 31, q.top + 6, 0, 0);
            Ui::Testing::sendMouseEvent(window, MouseEventKind::Press, q.left + 31, q.top + 6, 1, 0);
            if (ctrl) Ui::Testing::setKeyDown(Ui::VirtualKey::Control, true);
            Ui::Testing::sendKeyEvent(window, true, key, ctrl ? Ui::Testing::ControlModifier : 0, L"", false);
            Ui::processPendingMessages();
            if (ctrl) Ui::Testing::setKeyDown(Ui::VirtualKey::Control, false);
            Ui::Testing::sendMouseEvent(window, MouseEventKind::Release, q.left + 31, q.top + 6, 1, 0);
            Ui::processPendingMessages();
            shownAfter.push_back(edit().project.displaySceneId);
            for (const std::wstring& title : Ui::Testing::takeDialogs()) dialogs.push_back(title);
        };
        holdAndType('D', true, L"三");
        holdAndType(0x01000031, false, L"壱");  // the window system's code of F2
        holdAndType('V', true, L"");
        afterKeys = modelIds();
        renamed = edit().project.findScene(1)->name;

        clickCentre(row(0).controlRect);
        rootAfterClick = edit().project.displaySceneId;

        Window::ToolTips::hide();
        const Window::ControlRect r = row(1).controlRect;
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, r.left + 30, r.top + 5, 0, 0);
        ::Test::processMessagesUntil([] { return Window::ToolTips::isVisible(); });
        tipShown = Window::ToolTips::isVisible();
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, r.left + 33, r.top + 5, 0, 0);
        tipAfterMove = Window::ToolTips::isVisible();
    });
    EXPECT_EQ(shownAfter, (std::vector<std::uint32_t>{2, 2, 2}));
    EXPECT_EQ(dialogs, (std::vector<std::wstring>{L"シーンを複製", L"シーン名を変更"}));
    EXPECT_EQ(afterKeys, (std::vector<std::uint32_t>{0, 1, 3, 2}));
    EXPECT_EQ(renamed, L"壱");
    EXPECT_EQ(rootAfterClick, 0u);
    EXPECT_TRUE(tipShown);
    EXPECT_FALSE(tipAfterMove);
}

// A file that would become a scene names itself at the pointer's screen point moved down by the pointer's
// height, with no time-out of its own.
TEST_F(SceneListTest, TheDragsTipStandsOnePointerHeightBelowThePointerWithoutATimeOut) {
    Ui::Rect tip{}, frame{};
    int x = 0, y = 0, menuBar = 0, pointer = 0;
    std::int32_t time = -1;
    runProgram([&] {
        addScenes();
        const fs::path file = dir.path() / "a.scene";
        std::ofstream(file) << "x";
        const std::wstring url = System::utf8ToWide("file://" + file.string());
        const Window::ControlRect r = row(1).controlRect;
        x = r.left + 30;
        y = r.top + 5;
        Ui::Testing::dragEnter(window, {url}, x, y);
        tip = Ui::toolTipWindowRect();
        frame = Ui::windowRect(window);
        menuBar = Ui::menuBarHeight(window);
        pointer = Platform::Ui::cursorHeight();
        time = Window::ToolTips::time();
        Ui::Testing::dragLeave(window);
    });
    ASSERT_GT(pointer, 0);
    EXPECT_EQ(tip.x, frame.x + x);
    EXPECT_EQ(tip.y, frame.y + menuBar + y + pointer);
    EXPECT_EQ(time, 0);
}

// Delete held on the row of a scene with objects asks first: Cancel keeps the scene, OK deletes it, and in
// neither case does the release over the row switch to it, though the question's loop took the mouse.
TEST_F(SceneListTest, DeleteHeldOnAFilledScenesRowAsksFirstAndTheReleaseSwitchesNothing) {
    std::vector<std::vector<std::uint32_t>> ids;
    std::vector<std::uint32_t> shown;
    std::vector<std::wstring> boxes;
    runProgram([&] {
        addScenes();
        edit().switchScene(2, true);
        Edit::ObjectCommands::createObject(L"図形", 0, 0);
        edit().switchScene(1, true);
        Ui::processPendingMessages();
        ASSERT_GE(edit().project.findScene(2)->length, 1);
        Ui::Testing::takeMessageBoxes();
        for (const Ui::MessageBoxResult answer : {Ui::MessageBoxResult::Cancel, Ui::MessageBoxResult::Ok}) {
            Ui::Testing::scriptMessageBoxAnswer(answer);
            const Window::ControlRect r = row(2).controlRect;
            holdRow(r);
            typeKey(kDeleteKey);
            Ui::Testing::sendMouseEvent(window, MouseEventKind::Release, r.left + 30, r.top + 5, 1, 0);
            Ui::processPendingMessages();
            for (const auto& box : Ui::Testing::takeMessageBoxes()) boxes.push_back(box.request.text);
            ids.push_back(modelIds());
            shown.push_back(edit().project.displaySceneId);
        }
    });
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"シーンを削除しますか？", L"シーンを削除しますか？"}));
    EXPECT_EQ(ids, (std::vector<std::vector<std::uint32_t>>{{0, 1, 2}, {0, 1}}));
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{1, 1}));
}
