// The layer header column of the running program's timeline, driven through the real dispatcher: the
// current layer, show and hide, Ctrl-click selection, drag reordering as one undo step, the keys held on a
// row, the wheel, the context menu's layer commands and the rows' colours.

#include <string>
#include <vector>

#include "TimelineFixture.h"
#include "component/EditLayerHeaderControl.h"
#include "component/LayerSettingComponent.h"
#include "edit/Layer.h"
#include "edit/LayerObjectManager.h"
#include "edit/undo/UndoService.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/ToolTipWindow.h"
#include "support/TranslationEntries.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"
#include "window/Shortcut.h"
#include "window/ToolTips.h"

namespace {

using namespace TimelineTest;
using Component::EditComponent;

using EditLayerHeaderTest = Fixture;

// The middle of a header row (the ruler is 24 high, rows 30).
constexpr int kX = 60;
int rowY(int row) { return 24 + 30 * row + 15; }

Undo::UndoService& undo() { return *System::Singleton<Undo::UndoService>::instance(); }

Edit::Layer& layer(int index) { return *Fixture::scene().getLayerLane(index).layer; }

void nameLayers() {
    Edit::UpdateSection section = Fixture::edit().beginUpdateSection();
    const wchar_t* names[] = {L"A", L"B", L"C", L"D", L"E"};
    for (int i = 0; i < 5; ++i) {
        section.scene->ensureLayer(i);
        section.scene->getLayerLane(i).layer->name = names[i];
    }
}

std::wstring order() {
    std::wstring names;
    for (int i = 0; i < 5; ++i) names += layer(i).name;
    return names;
}

TEST_F(EditLayerHeaderTest, AClickMakesTheLayerCurrentAndTogglesItsVisibilityACtrlClickSelectsItsObjects) {
    run([&](EditComponent& panel) {
        const auto first = addObject(1, 0, 10);
        const auto second = addObject(1, 20, 30);
        int selectionEvents = 0;
        events().addListener(events().changeSelectObjectHandlers, &panel, [&] { ++selectionEvents; });
        click(kX, rowY(2));
        EXPECT_EQ(scene().cursorLayer, 2);
        EXPECT_EQ(layer(2).hide, 1);
        click(kX, rowY(2));
        EXPECT_EQ(layer(2).hide, 0);
        // Each toggle is one undo step.
        undo().undo();
        EXPECT_EQ(layer(2).hide, 1);

        Ui::Testing::setKeyDown(Ui::VirtualKey::Control, true);
        click(kX, rowY(1));
        EXPECT_EQ(scene().cursorLayer, 1);
        EXPECT_EQ(layer(1).hide, 0);
        EXPECT_EQ(scene().selection.objects, (std::vector<std::shared_ptr<Edit::Object>>{first, second}));
        EXPECT_EQ(selectionEvents, 1);
        // The selection is kept while Control is held and dropped when it goes up.
        Ui::Testing::setKeyDown(Ui::VirtualKey::Control, false);
        Ui::sendMessage(mainWindow, Message::KeyUp, Ui::VirtualKey::Control, 0);
        EXPECT_TRUE(scene().selection.objects.empty());

        // The objects of a locked layer are not selected, and no selection change is announced.
        addObject(3, 0, 10);
        {
            Edit::UpdateSection section = edit().beginUpdateSection();
            section.scene->getLayerLane(3).layer->lock = 1;
        }
        const int eventsBefore = selectionEvents;
        Ui::Testing::setKeyDown(Ui::VirtualKey::Control, true);
        click(kX, rowY(3));
        Ui::Testing::setKeyDown(Ui::VirtualKey::Control, false);
        EXPECT_EQ(scene().cursorLayer, 3);
        EXPECT_TRUE(scene().selection.objects.empty());
        EXPECT_EQ(selectionEvents, eventsBefore);
        EXPECT_EQ(layer(3).hide, 0);
    });
}

TEST_F(EditLayerHeaderTest, DraggingARowThreeRowsDownMovesTheLayerInOneUndoStep) {
    run([&](EditComponent& panel) {
        nameLayers();
        const auto object = addObject(0, 0, 10);
        int layerEvents = 0;
        events().addListener(events().updateLayerHandlers, &panel, [&] { ++layerEvents; });
        press(kX, rowY(0));
        for (int y = rowY(0) + 10; y <= rowY(3); y += 10) drag(kX, y);
        release(kX, rowY(3));
        EXPECT_EQ(order(), L"BCDAE");
        EXPECT_EQ(object->layer, 3);
        EXPECT_EQ(layer(0).hide, 0);  // a drag is no click
        EXPECT_EQ(layerEvents, 1);
        ASSERT_TRUE(undo().canUndo());
        undo().undo();
        EXPECT_EQ(order(), L"ABCDE");
        EXPECT_EQ(object->layer, 0);
        EXPECT_FALSE(undo().canUndo());

        // A drag that stays on its row changes nothing and leaves no step.
        press(kX, rowY(1));
        drag(kX, rowY(1) + 12);
        drag(kX, rowY(1) - 12);
        release(kX, rowY(1) - 12);
        EXPECT_EQ(order(), L"ABCDE");
        EXPECT_FALSE(undo().canUndo());
        EXPECT_FALSE(undo().isGroupOpen());
    });
}

// A drag whose capture is lost, or cancelled by a key that runs a command, still ends as one undo step with
// the layer where the drag left it; the moves after a cancel no longer reorder.
TEST_F(EditLayerHeaderTest, ADragCutShortByALostOrCancelledCaptureIsOneUndoStep) {
    for (const bool lost : {true, false}) {
        SCOPED_TRACE(lost ? "capture lost" : "capture cancelled");
        run([&](EditComponent& panel) {
            nameLayers();
            int layerEvents = 0;
            events().addListener(events().updateLayerHandlers, &panel, [&] { ++layerEvents; });
            press(kX, rowY(0));
            for (int y = rowY(0) + 10; y <= rowY(2); y += 10) drag(kX, y);
            ASSERT_EQ(order(), L"BCADE");
            if (lost) {
                Ui::sendMessage(mainWindow, Message::CaptureChanged, 0, 0);
            } else {
                // Not the held row's key while dragging: the command of the key runs, ending the drag first.
                key(Ui::VirtualKey::Delete);
            }
            EXPECT_FALSE(panel.getHeader()->dragging);
            EXPECT_FALSE(undo().isGroupOpen());
            EXPECT_EQ(layerEvents, 1);
            drag(kX, rowY(4));
            release(kX, rowY(4));
            EXPECT_EQ(order(), L"BCADE");
            EXPECT_EQ(layer(2).hide, 0) << "a drag is no click";
            ASSERT_TRUE(undo().canUndo());
            undo().undo();
            EXPECT_EQ(order(), L"ABCDE");
            EXPECT_FALSE(undo().canUndo());
        });
    }
}

// The lane's row beside the header row under the mouse shows the hover, also once a drag carried the layer
// to another row (the hover is not reported for that row, but it is the one under the mouse).
TEST_F(EditLayerHeaderTest, TheLaneRowBesideADraggedRowShowsTheHover) {
    run([&](EditComponent& panel) {
        nameLayers();
        {
            Edit::UpdateSection section = edit().beginUpdateSection();
            // A long scene, so that the lane's rows show their own colours.
            section.refreshLanes = 1;
            section.scene->createObject(L"図形", 8, 0, 999);
        }
        panel.refreshView();
        press(kX, rowY(0));
        for (int y = rowY(0) + 10; y <= rowY(3); y += 10) drag(kX, y);
        ASSERT_EQ(order(), L"BCDAE");
        EXPECT_EQ(pixel(100, rowY(3)), kLayerHover);
        EXPECT_EQ(pixel(300, rowY(3)), kLayerHover);
        EXPECT_NE(pixel(300, rowY(0)), kLayerHover);
        release(kX, rowY(3));
        at(Message::MouseMove, kX, rowY(3) + 2);
        EXPECT_EQ(pixel(300, rowY(3)), kLayerHover);
        EXPECT_NE(pixel(300, rowY(0)), kLayerHover);
    });
}

// A row dragged up by the window system's own mouse events moves the layer up, passing the rows between,
// in one undo step; dragged back down in the same press it returns, and the press leaves no step.
TEST_F(EditLayerHeaderTest, ARowDraggedUpAndBackByRealMouseEventsMovesAndReturnsTheLayer) {
    namespace T = Ui::Testing;
    run([&](EditComponent&) {
        nameLayers();
        const auto mouse = [&](T::MouseEventKind kind, int y, int button) {
            T::sendMouseEvent(mainWindow, kind, kX, y, button, 0);
        };
        mouse(T::MouseEventKind::Move, rowY(4), 0);
        mouse(T::MouseEventKind::Press, rowY(4), T::LeftButton);
        for (int y = rowY(4) - 10; y >= rowY(1); y -= 10) mouse(T::MouseEventKind::Move, y, T::LeftButton);
        EXPECT_EQ(order(), L"AEBCD");
        mouse(T::MouseEventKind::Release, rowY(1), T::LeftButton);
        EXPECT_EQ(layer(1).name, L"E");
        ASSERT_TRUE(undo().canUndo());
        undo().undo();
        EXPECT_EQ(order(), L"ABCDE");
        EXPECT_FALSE(undo().canUndo());

        mouse(T::MouseEventKind::Move, rowY(3), 0);
        mouse(T::MouseEventKind::Press, rowY(3), T::LeftButton);
        for (int y = rowY(3) - 10; y >= rowY(1); y -= 10) mouse(T::MouseEventKind::Move, y, T::LeftButton);
        EXPECT_EQ(order(), L"ADBCE");
        for (int y = rowY(1) + 10; y <= rowY(3); y += 10) mouse(T::MouseEventKind::Move, y, T::LeftButton);
        EXPECT_EQ(order(), L"ABCDE");
        mouse(T::MouseEventKind::Release, rowY(3), T::LeftButton);
        EXPECT_FALSE(undo().isGroupOpen());
        // The layers went and came back: the step restores what it recorded, the same order.
        if (undo().canUndo()) undo().undo();
        EXPECT_EQ(order(), L"ABCDE");
    });
}

TEST_F(EditLayerHeaderTest, TheKeysOfObjectDeletionAndRenamingActOnTheHeldRow) {
    run([&](EditComponent&) {
        nameLayers();
        const auto object = addObject(1, 0, 10);
        press(kX, rowY(1));
        key(Ui::VirtualKey::Delete);
        release(kX, rowY(1));
        EXPECT_EQ(order(), L"ACDE");
        EXPECT_EQ(object->layer, -1);
        undo().undo();
        EXPECT_EQ(order(), L"ABCDE");
        EXPECT_EQ(object->layer, 1);

        std::wstring shown;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                if (Ui::kindOf(control) == Ui::ControlKind::Edit) {
                    shown = Ui::controlText(control);
                    Ui::setControlText(control, L"音楽");
                }
            // A dialog of one line has no OK button: Enter confirms it.
            Ui::Testing::pressKey(Ui::VirtualKey::Return);
        });
        press(kX, rowY(2));
        key(Ui::VirtualKey::F1 + 1);
        release(kX, rowY(2));
        EXPECT_EQ(Ui::Testing::takeDialogs(), (std::vector<std::wstring>{L"レイヤー名を変更"}));
        EXPECT_EQ(shown, L"C");
        EXPECT_EQ(layer(2).name, L"音楽");
        // The hide toggle of the release did not run: the key made the press a gesture.
        EXPECT_EQ(layer(2).hide, 0);
    });
}

// The rename dialog of the row's menu opens where the menu opened; opened near the main window's bottom right
// corner it is held inside the window by its outer size, frame and all, so its whole row stays on the window.
TEST_F(EditLayerHeaderTest, TheRenameDialogOfTheMenuOpensAtTheMenuAndStaysInsideTheMainWindow) {
    run([&](EditComponent&) {
        nameLayers();
        const Ui::Rect main = Ui::windowScreenRect(mainWindow);
        choose = L"レイヤー名を変更";
        for (const bool corner : {false, true}) {
            SCOPED_TRACE(corner);
            const int px = corner ? main.x + main.width - 4 : main.x + 40;
            const int py = corner ? main.y + main.height - 4 : main.y + 50;
            ASSERT_TRUE(Ui::setCursorPos(px, py));
            Ui::Rect frame;
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
                frame = Ui::Testing::dialogFrameRect(dialog);
                Ui::Testing::pressKey(Ui::VirtualKey::Escape);
            });
            rightClick(kX, rowY(1));
            EXPECT_EQ(Ui::Testing::takeDialogs(), (std::vector<std::wstring>{L"レイヤー名を変更"}));
            ASSERT_GT(frame.width, 0);
            EXPECT_EQ(frame.x, corner ? main.x + main.width - frame.width : px);
            EXPECT_EQ(frame.y, corner ? main.y + main.height - frame.height : py);
        }
        EXPECT_EQ(order(), L"ABCDE");
    });
}

// The keys act as the commands bound to them: once the user has moved object deletion to another key,
// Delete no longer removes the held row and the new key does.
TEST_F(EditLayerHeaderTest, AHeldRowFollowsTheUsersKeyForObjectDeletion) {
    namespace T = Ui::Testing;
    run([&](EditComponent&) {
        nameLayers();
        Window::ShortcutTable* table = Window::ShortcutTable::instance();
        ASSERT_NE(table, nullptr);
        constexpr std::uint32_t kF9 = Ui::VirtualKey::F1 + 8;
        Window::Shortcut* deletion = nullptr;
        for (Window::Shortcut& shortcut : table->shortcuts) {
            ASSERT_NE(shortcut.code, kF9) << "F9 is free in the default table";
            if (shortcut.defaultCode == Ui::VirtualKey::Delete) deletion = &shortcut;
        }
        ASSERT_NE(deletion, nullptr);
        deletion->code = kF9;
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, kX, rowY(1), 0, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, kX, rowY(1), T::LeftButton, 0);
        key(Ui::VirtualKey::Delete);
        EXPECT_EQ(order(), L"ABCDE");
        key(kF9);
        EXPECT_EQ(order(), L"ACDE");
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, kX, rowY(1), T::LeftButton, 0);
        deletion->code = Ui::VirtualKey::Delete;
    });
}

TEST_F(EditLayerHeaderTest, TheWheelScrollsLayersWithinTheRange) {
    run([&](EditComponent& panel) {
        addObject(40, 0, 10);
        panel.refreshView();
        Ui::sendMessage(mainWindow, Message::MouseMove, 0, Ui::packPoint(kX, rowY(1)));
        int sx = kX, sy = rowY(1);
        Ui::clientToScreen(mainWindow, sx, sy);
        now += 1000;
        Ui::sendMessage(mainWindow, Message::MouseWheel, Ui::wheelParam(-120, 0), Ui::packPoint(sx, sy));
        EXPECT_EQ(scene().displayLayer, 1);
        now += 1000;
        Ui::sendMessage(mainWindow, Message::MouseWheel, Ui::wheelParam(120, 0), Ui::packPoint(sx, sy));
        now += 1000;
        Ui::sendMessage(mainWindow, Message::MouseWheel, Ui::wheelParam(120, 0), Ui::packPoint(sx, sy));
        EXPECT_EQ(scene().displayLayer, 0);
        // At the other end the last rows stay in view.
        const int last = panel.getLastTopLayer();
        ASSERT_GT(last, 1);
        panel.setScrollPosition(last, 0);
        now += 1000;
        Ui::sendMessage(mainWindow, Message::MouseWheel, Ui::wheelParam(-120, 0), Ui::packPoint(sx, sy));
        EXPECT_EQ(scene().displayLayer, last);
        now += 1000;
        Ui::sendMessage(mainWindow, Message::MouseWheel, Ui::wheelParam(120, 0), Ui::packPoint(sx, sy));
        EXPECT_EQ(scene().displayLayer, last - 1);
    });
}

// Scrolled by the wheel under a still pointer, the row under it shows the hover and its tooltip names the
// layer now in that row, not the one that was there before the scroll.
TEST_F(EditLayerHeaderTest, AfterAWheelScrollTheHoverAndTooltipFollowTheLayerUnderThePointer) {
    run([&](EditComponent& panel) {
        nameLayers();
        addObject(40, 0, 10);
        panel.refreshView();
        at(Message::MouseMove, kX, rowY(2));
        int sx = kX, sy = rowY(2);
        Ui::clientToScreen(mainWindow, sx, sy);
        now += 1000;
        Ui::sendMessage(mainWindow, Message::MouseWheel, Ui::wheelParam(-120, 0), Ui::packPoint(sx, sy));
        ASSERT_EQ(scene().displayLayer, 1);
        EXPECT_EQ(panel.getHeader()->hoveredLayer, 3);
        EXPECT_EQ(pixel(100, rowY(2)), kLayerHover);
        EXPECT_NE(pixel(100, rowY(1)), kLayerHover);
        at(Message::MouseHover, kX, rowY(2));
        ASSERT_TRUE(Window::ToolTips::isVisible());
        EXPECT_EQ(Window::ToolTips::text().substr(0, 2), L"D\n");
        Window::ToolTips::hide();
    });
}

TEST_F(EditLayerHeaderTest, TheContextMenuCarriesTheLayerCommandsAndTheHeightList) {
    run([&](EditComponent& panel) {
        nameLayers();
        // The menu's items act on the clicked row, which opening the menu made current.
        rightClick(kX, rowY(2));
        EXPECT_EQ(scene().cursorLayer, 2);
        ASSERT_NE(line(L"レイヤーの表示"), nullptr);
        EXPECT_TRUE(line(L"レイヤーの表示")->checked);
        EXPECT_FALSE(line(L"レイヤーのロック")->checked);
        EXPECT_TRUE(line(L"レイヤーの表示/medium")->enabled);
        EXPECT_FALSE(line(L"レイヤーの表示/medium")->checked);
        EXPECT_NE(line(L"音声波形の表示"), nullptr);  // the window menu at the end

        choose = L"レイヤーのロック";
        rightClick(kX, rowY(2));
        EXPECT_EQ(layer(2).lock, 1);
        choose = L"レイヤーの表示/large";
        rightClick(kX, rowY(2));
        EXPECT_EQ(panel.getLayerHeight(), 60);
        rightClick(kX, 24 + 60 * 1 + 30);
        EXPECT_TRUE(line(L"レイヤーの表示/large")->checked);
        panel.setLayerHeight(30);

        // None hidden: all but the clicked one are hidden; any hidden: all are shown.
        choose = L"他のレイヤーを表示/非表示";
        rightClick(kX, rowY(1));
        for (int i = 0; i < 5; ++i) EXPECT_EQ(layer(i).hide, i == 1 ? 0 : 1) << i;
        rightClick(kX, rowY(3));
        for (int i = 0; i < 5; ++i) EXPECT_EQ(layer(i).hide, 0) << i;

        const auto object = addObject(1, 0, 10);
        choose = L"レイヤーを挿入";
        rightClick(kX, rowY(1));
        EXPECT_EQ(order(), L"ABCD");  // A, the new unnamed layer, B, C, D
        EXPECT_EQ(layer(1).name, L"");
        EXPECT_EQ(object->layer, 2);
        undo().undo();
        EXPECT_EQ(order().substr(0, 2), L"AB");
        EXPECT_EQ(object->layer, 1);
        choose = L"レイヤーを削除";
        rightClick(kX, rowY(0));
        EXPECT_EQ(layer(0).name, L"B");
        EXPECT_EQ(object->layer, 0);
    });
}

TEST_F(EditLayerHeaderTest, LayerSettingsFromTheMenuShowTheClickedLayerAlsoWhenThePanelIsOpen) {
    run([&](EditComponent& timeline) {
        nameLayers();
        auto* panel = System::Singleton<Component::LayerSettingComponent>::instance();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->clickLayerChangeTarget.value(), 0) << "the panel does not follow the current layer";
        choose = L"レイヤーを設定";
        rightClick(kX, rowY(1));
        ASSERT_FALSE(panel->isHidden());
        EXPECT_EQ(panel->targetIndex(), 1);
        EXPECT_EQ(panel->targetLayer(), scene().getLayerLane(1).layer);
        // Showing the panel laid the docked panels out again.
        place(timeline);
        // Open already: the item points it at the row clicked now.
        rightClick(kX, rowY(3));
        EXPECT_EQ(panel->targetIndex(), 3);
        EXPECT_EQ(panel->targetLayer(), scene().getLayerLane(3).layer);
    });
}

// A lane as its settings and the ids of its objects.
std::string describe(const Edit::Layer& l, const std::vector<std::shared_ptr<Edit::Object>>& objects = {}) {
    std::string row = System::wideToUtf8(l.name) + " lock" + std::to_string(l.lock) + " hide" + std::to_string(l.hide) +
                      " x" + std::to_string(l.x) + " y" + std::to_string(l.y) + " vol" + std::to_string(l.volume) +
                      " bal" + std::to_string(l.balance) + " /";
    for (const auto& object : objects) row += " " + std::to_string(object->id);
    return row;
}
const std::string kFreshLane = describe(Edit::Layer(0));

// Every lane, the trailing fresh ones left out: they read as the lanes that do not exist.
std::vector<std::string> lanes() {
    std::vector<std::string> rows;
    for (const auto& lane : Fixture::scene().lanes) rows.push_back(describe(*lane->layer, lane->objects));
    while (!rows.empty() && rows.back() == kFreshLane) rows.pop_back();
    return rows;
}

TEST_F(EditLayerHeaderTest, InsertAndDeleteAroundTheLastUsedLayerAreUndoneAndRedoneLaneForLane) {
    run([&](EditComponent&) {
        // Objects on layers 0 to 2; every layer to 5 named and set, the empty ones after the last used too.
        for (int i = 0; i <= 2; ++i) addObject(i, 0, 10);
        {
            Edit::UpdateSection section = edit().beginUpdateSection();
            const wchar_t* names[] = {L"A", L"B", L"C", L"D", L"E", L"F"};
            for (int i = 0; i < 6; ++i) {
                section.scene->ensureLayer(i);
                Edit::Layer& l = *section.scene->getLayerLane(i).layer;
                l.name = names[i];
                l.lock = static_cast<std::uint8_t>(i % 2);
                l.hide = i == 4 ? 1 : 0;
                l.x = 10 * i;
                l.y = -i;
                l.volume = 50.0f + static_cast<float>(i);
                l.balance = -0.5f * static_cast<float>(i);
            }
        }
        const std::vector<std::string> start = lanes();
        ASSERT_EQ(start.size(), 6u);
        ASSERT_EQ(scene().lastUsedLayer, 2);
        const std::wstring insert = L"レイヤーを挿入", remove = L"レイヤーを削除";
        struct Case {
            std::wstring command;
            int row;
        };
        const Case cases[] = {{insert, 1}, {insert, 2}, {insert, 3}, {insert, 5},
                              {remove, 1}, {remove, 2}, {remove, 3}, {remove, 0}};
        for (const Case& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.command) + " on row " + std::to_string(c.row));
            choose = c.command;
            rightClick(kX, rowY(c.row));
            std::vector<std::string> expected = start;
            if (c.command == insert) {
                // A fresh layer at the row; every lane from the row on one place lower.
                expected.insert(expected.begin() + c.row, kFreshLane);
            } else {
                // Every lane after the row one place higher, the empty named ones past the last used layer
                // too; the emptied lane goes to the end with fresh settings.
                expected.erase(expected.begin() + c.row);
            }
            const std::vector<std::string> done = lanes();
            EXPECT_EQ(done, expected);
            ASSERT_TRUE(undo().canUndo());
            undo().undo();
            EXPECT_EQ(lanes(), start);
            undo().redo();
            EXPECT_EQ(lanes(), done);
            undo().undo();
            EXPECT_EQ(lanes(), start);
            EXPECT_FALSE(undo().canUndo());
        }

        // A layer inserted and then deleted again leaves every lane where it was.
        for (const int row : {0, 1, 4}) {
            SCOPED_TRACE("insert and delete on row " + std::to_string(row));
            choose = insert;
            rightClick(kX, rowY(row));
            choose = remove;
            rightClick(kX, rowY(row));
            EXPECT_EQ(lanes(), start);
            undo().undo();
            undo().undo();
            EXPECT_EQ(lanes(), start);
        }
    });
}

// Opening a layer moves the layers below down; with the last allowed layer in use the menu does not offer
// it, so no object is pushed past the layers a saved project opens with.
TEST_F(EditLayerHeaderTest, InsertingALayerIsNotOfferedWhileTheLastAllowedLayerIsInUse) {
    run([&](EditComponent&) {
        constexpr std::int32_t kLast = Edit::LayerObjectManager::kMaxLayer;
        const auto bottom = addObject(kLast, 0, 10);
        const auto top = addObject(0, 0, 10);
        choose = L"レイヤーを挿入";
        rightClick(kX, rowY(0));
        ASSERT_NE(line(L"レイヤーを挿入"), nullptr);
        EXPECT_FALSE(line(L"レイヤーを挿入")->enabled);
        EXPECT_EQ(top->layer, 0);
        EXPECT_EQ(bottom->layer, kLast);
        EXPECT_LE(scene().getLaneCount(), kLast + 1);

        // With the last layer free again the command is there and moves the objects below down.
        {
            Edit::UpdateSection section = edit().beginUpdateSection();
            section.scene->detachObject(*bottom);
            section.refreshLanes = 1;
        }
        rightClick(kX, rowY(0));
        EXPECT_TRUE(line(L"レイヤーを挿入")->enabled);
        EXPECT_EQ(top->layer, 1);
        // The layer comes from the last allowed lane, which is free: no lane past it is made, so hiding
        // the other layers gives no layer settings that a saved project could not open with.
        EXPECT_EQ(scene().getLaneCount(), kLast + 1);
        choose = L"他のレイヤーを表示/非表示";
        rightClick(kX, rowY(0));
        for (std::int32_t i = kLast + 1; i < scene().getLaneCount(); ++i)
            EXPECT_TRUE(layer(i).isDefault()) << "layer " << i << " beyond the last allowed one";
        undo().undo();
        undo().undo();
        EXPECT_EQ(top->layer, 0);
        EXPECT_EQ(scene().getLaneCount(), kLast + 1);
        undo().redo();
        EXPECT_EQ(top->layer, 1);
        EXPECT_EQ(scene().getLaneCount(), kLast + 1);
    });
}

TEST_F(EditLayerHeaderTest, RowsShowHoverCurrentAndHiddenInTheirColours) {
    run([&](EditComponent& panel) {
        {
            Edit::UpdateSection section = edit().beginUpdateSection();
            section.scene->ensureLayer(3);
            section.scene->getLayerLane(3).layer->hide = 1;
            // An object far down makes the scene long enough that the lane's rows show their own colours.
            section.refreshLanes = 1;
            section.scene->createObject(L"図形", 8, 0, 999);
        }
        edit().setCurrentLayer(1);
        at(Message::MouseMove, kX, rowY(2));
        panel.procPaint();
        EXPECT_EQ(pixel(100, rowY(0)), kLayerHeader);
        EXPECT_EQ(pixel(100, rowY(1)), kLayerSelect);
        EXPECT_EQ(pixel(100, rowY(2)), kLayerHover);
        EXPECT_EQ(pixel(300, rowY(2)), kLayerHover) << "the lane's row beside a hovered header row";
        EXPECT_EQ(pixel(100, rowY(3)), kLayerDisable);
        // The outline of each row.
        EXPECT_EQ(pixel(100, 24 + 30), kBorder);
        // Leaving the header takes the hover away.
        at(Message::MouseMove, 400, 200);
        EXPECT_EQ(panel.getHeader()->hoveredLayer, -1);
        EXPECT_EQ(pixel(100, rowY(2)), kLayerHeader);
        EXPECT_NE(pixel(300, rowY(2)), kLayerHover);
    });
}

TEST_F(EditLayerHeaderTest, TheTooltipNamesTheLayerWithItsPositionAndAudioSettings) {
    run([&](EditComponent&) {
        {
            Edit::UpdateSection section = edit().beginUpdateSection();
            section.scene->ensureLayer(4);
            Edit::Layer& l = *section.scene->getLayerLane(3).layer;
            l.name = L"背景";
            l.x = 5;
            l.y = -3;
            l.volume = 50.5f;
            l.balance = -12.3f;
        }
        const struct {
            int row;
            const wchar_t* text;
        } cases[] = {
            {2, L"Layer3\nX: 0  Y: 0\n音量: 100.0  左右: 0.0"},  // no name: "Layer" and the number, no space
            {3, L"背景\nX: 5  Y: -3\n音量: 50.5  左右: -12.3"},
        };
        for (const auto& c : cases) {
            at(Message::MouseMove, kX, rowY(c.row));
            at(Message::MouseHover, kX, rowY(c.row));
            ASSERT_TRUE(Window::ToolTips::isVisible());
            EXPECT_EQ(Window::ToolTips::text(), c.text);
            EXPECT_EQ(Window::ToolTips::time(), -1) << "shown until the mouse moves";
            // Below the pointer by the pointer's height.
            int x = 0, y = 0;
            ASSERT_TRUE(Ui::cursorPos(x, y));
            EXPECT_EQ(Ui::toolTipWindowRect().y, y + Ui::cursorHeight());
        }
        // With a language loaded the labels are the effect names' translations; a label without one stays.
        ::Test::TranslationEntries names;
        ASSERT_NE(names.service(), nullptr);
        names.add(&Translate::TranslateService::effectTable, L"X", L"PosX");
        names.add(&Translate::TranslateService::effectTable, L"音量", L"Volume");
        names.activate();
        at(Message::MouseMove, kX, rowY(3) + 2);
        at(Message::MouseHover, kX, rowY(3) + 2);
        ASSERT_TRUE(Window::ToolTips::isVisible());
        EXPECT_EQ(Window::ToolTips::text(), L"背景\nPosX: 5  Y: -3\nVolume: 50.5  左右: -12.3");
        Window::ToolTips::hide();
    });
}

TEST_F(EditLayerHeaderTest, TheContextMenuListsTheLayerItemsInOrder) {
    run([&](EditComponent&) {
        {
            Edit::UpdateSection section = edit().beginUpdateSection();
            section.scene->ensureLayer(2);
            section.scene->getLayerLane(2).layer->lock = 1;
            section.scene->getLayerLane(2).layer->hide = 1;
        }
        rightClick(kX, rowY(2));
        ASSERT_FALSE(shownMenus.empty());
        std::vector<std::wstring> lines;
        for (const MenuLine& entry : shownMenus.back()) {
            if (lines.size() == 14) break;
            lines.push_back(entry.text + (entry.checked ? L" *" : L"") + (entry.enabled ? L"" : L" (off)"));
        }
        EXPECT_EQ(lines,
                  (std::vector<std::wstring>{L"レイヤーのロック *", L"レイヤーの表示", L"レイヤーを設定",
                                             L"レイヤー名を変更", L"他のレイヤーを表示/非表示", L"-", L"レイヤーを挿入",
                                             L"レイヤーを削除", L"-", L"レイヤーの表示", L"レイヤーの表示/small",
                                             L"レイヤーの表示/medium", L"レイヤーの表示/large", L"-"}));
    });
}

// Deleting a layer takes the hover away from its row; the row under a pointer that has not moved since
// still opens its menu on the next right click, and that menu acts on the layer now there.
TEST_F(EditLayerHeaderTest, TheRowUnderAStillPointerOpensItsMenuAgainAfterADeletion) {
    run([&](EditComponent&) {
        nameLayers();
        choose = L"レイヤーを削除";
        rightClick(kX, rowY(1));
        ASSERT_EQ(order().substr(0, 4), L"ACDE");
        rightClick(kX, rowY(1));
        EXPECT_EQ(shownMenus.size(), 2u);
        EXPECT_EQ(order().substr(0, 3), L"ADE");

        // The same after the key of object deletion removed the held row's layer.
        press(kX, rowY(1));
        key(Ui::VirtualKey::Delete);
        release(kX, rowY(1));
        ASSERT_EQ(order().substr(0, 2), L"AE");
        choose = L"レイヤーのロック";
        rightClick(kX, rowY(1));
        EXPECT_EQ(shownMenus.size(), 3u);
        EXPECT_EQ(layer(1).name, L"E");
        EXPECT_EQ(layer(1).lock, 1);
    });
}

TEST_F(EditLayerHeaderTest, WithoutLayerHeightEntriesTheHeightSubMenuIsDisabled) {
    std::string style = styleText();
    const std::string first = "LayerHeightMenu0=small,20";
    style.replace(style.find(first), first.size(), "LayerHeightMenu0=");
    dir.write("data/style.conf", style);
    run([&](EditComponent& panel) {
        ASSERT_TRUE(panel.getLayerHeightMenu().empty());
        rightClick(kX, rowY(2));
        ASSERT_FALSE(shownMenus.empty());
        const std::vector<MenuLine>& lines = shownMenus.back();
        ASSERT_GT(lines.size(), 10u);
        EXPECT_EQ(lines[9].text, L"レイヤーの表示");
        EXPECT_FALSE(lines[9].enabled);
        EXPECT_EQ(lines[10].text, L"-");
        EXPECT_TRUE(lines[1].enabled) << "the visibility item of the same label stays";
    });
}

TEST_F(EditLayerHeaderTest, RenamingEditsTheStoredNameAndCancellingChangesNothing) {
    run([&](EditComponent&) {
        std::vector<std::wstring> labels;
        const auto answer = [&labels](const wchar_t* text, std::uint32_t key, std::wstring* shown) {
            Ui::Testing::scriptDialogAnswer([=, &labels](Ui::ControlHandle dialog) {
                for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                    if (Ui::kindOf(control) == Ui::ControlKind::Label) labels.push_back(Ui::controlText(control));
                for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                    if (Ui::kindOf(control) == Ui::ControlKind::Edit) {
                        if (shown) *shown = Ui::controlText(control);
                        if (text) Ui::setControlText(control, text);
                    }
                Ui::Testing::pressKey(key);
            });
        };
        choose = L"レイヤー名を変更";
        // An unnamed layer offers its empty stored name, not the "Layer3" it shows.
        std::wstring shown = L"?";
        answer(L"音", Ui::VirtualKey::Escape, &shown);
        rightClick(kX, rowY(2));
        EXPECT_EQ(Ui::Testing::takeDialogs(), (std::vector<std::wstring>{L"レイヤー名を変更"}));
        EXPECT_EQ(labels, (std::vector<std::wstring>{L"名前"}));
        EXPECT_EQ(shown, L"");
        EXPECT_EQ(layer(2).name, L"");
        EXPECT_FALSE(undo().canUndo());

        answer(L"音", Ui::VirtualKey::Return, nullptr);
        rightClick(kX, rowY(2));
        EXPECT_EQ(layer(2).name, L"音");
        // An empty name is taken too.
        answer(L"", Ui::VirtualKey::Return, nullptr);
        rightClick(kX, rowY(2));
        EXPECT_EQ(layer(2).name, L"");
        undo().undo();
        EXPECT_EQ(layer(2).name, L"音");
    });
}

TEST_F(EditLayerHeaderTest, ShowingTheOtherLayersAgainIsOneUndoStep) {
    run([&](EditComponent&) {
        nameLayers();
        {
            Edit::UpdateSection section = edit().beginUpdateSection();
            section.scene->getLayerLane(1).layer->hide = 1;
            section.scene->getLayerLane(3).layer->hide = 1;
        }
        choose = L"他のレイヤーを表示/非表示";
        rightClick(kX, rowY(2));
        for (int i = 0; i < 5; ++i) EXPECT_EQ(layer(i).hide, 0) << i;
        ASSERT_TRUE(undo().canUndo());
        undo().undo();
        for (int i = 0; i < 5; ++i) EXPECT_EQ(layer(i).hide, i == 1 || i == 3 ? 1 : 0) << i;
        EXPECT_FALSE(undo().canUndo());
    });
}

// A row the scroll range shows but the scene has no lane for gets one when pressed: the click acts on that
// layer, not on the last existing one.
TEST_F(EditLayerHeaderTest, ARowWithoutALaneGetsOneWhenPressedSoTheClickActsOnIt) {
    run([&](EditComponent&) {
        // The scene's lanes fall back to one behind the timeline's back (a scene emptied in place): the
        // scroll range still shows the rows below.
        {
            Edit::UpdateSection section = edit().beginUpdateSection();
            section.scene->clear();
        }
        ASSERT_EQ(scene().getLaneCount(), 1);
        click(kX, rowY(3));
        EXPECT_EQ(scene().cursorLayer, 3);
        EXPECT_EQ(layer(3).hide, 1);
        EXPECT_EQ(layer(0).hide, 0);
    });
}

// The lock mark: with s half the row height, in the square from width - s - 1 to width - 1 and from s - s / 2
// to s + s / 2 of the row.
TEST_F(EditLayerHeaderTest, ALockedRowShowsTheLockMarkAtItsRightEnd) {
    run([&](EditComponent& panel) {
        {
            Edit::UpdateSection section = edit().beginUpdateSection();
            section.scene->ensureLayer(3);
            section.scene->getLayerLane(2).layer->lock = 1;
        }
        at(Message::MouseMove, 400, 300);
        panel.procPaint();
        const auto marked = [](int row, int x0, int x1) {
            int count = 0;
            for (int y = 24 + 30 * row + 8; y < 24 + 30 * row + 22; ++y)
                for (int x = x0; x < x1; ++x) count += pixel(x, y) != kLayerHeader;
            return count;
        };
        EXPECT_GT(marked(2, 96, 110), 20);
        EXPECT_EQ(marked(1, 96, 110), 0);
        EXPECT_EQ(marked(2, 70, 95), 0) << "nothing left of the mark";
    });
}

}  // namespace

// A right press on a row is the lane's own: dragged it scrolls the layers, with Ctrl it sets the layer
// height; a right click without moving still opens the header's menu.
TEST_F(EditLayerHeaderTest, ARightDragOnARowScrollsTheLayersAndWithCtrlSetsTheirHeight) {
    run([&](EditComponent& panel) {
        {
            Edit::UpdateSection section = edit().beginUpdateSection();
            section.refreshLanes = 1;
            section.scene->createObject(L"図形", 30, 0, 999);
        }
        panel.refreshView();
        const auto rightDrag = [&](std::uintptr_t ctrl) {
            Ui::Testing::setKeyDown(Ui::VirtualKey::Control, ctrl != 0);
            now += 1000;
            at(Message::MouseMove, kX, rowY(2));
            at(Message::RButtonDown, kX, rowY(2), Ui::MouseRight | ctrl);
            for (int y = rowY(2) + 10; y <= rowY(5); y += 10) at(Message::MouseMove, kX, y, Ui::MouseRight | ctrl);
            at(Message::RButtonUp, kX, rowY(5), ctrl);
            Ui::Testing::setKeyDown(Ui::VirtualKey::Control, false);
        };
        panel.setScrollPosition(5, 0);
        rightDrag(0);
        EXPECT_EQ(scene().displayLayer, 2) << "three rows down scroll three layers up";
        EXPECT_EQ(panel.getLayerHeight(), 30);
        EXPECT_TRUE(shownMenus.empty()) << "a drag opens no menu";

        rightDrag(Ui::MouseControl);
        EXPECT_EQ(scene().displayLayer, 2);
        EXPECT_GT(panel.getLayerHeight(), 30);
        EXPECT_TRUE(shownMenus.empty());
        panel.setLayerHeight(30);

        rightClick(kX, rowY(1));
        ASSERT_FALSE(shownMenus.empty());
        EXPECT_EQ(shownMenus.back().front().text, L"レイヤーのロック");
        EXPECT_EQ(scene().cursorLayer, 3);
    });
}

// A right press while the left button holds a row goes on to the lane: the layer drag so far is one undo
// step, and the right-button drag that follows scrolls the layers instead of carrying the row further.
TEST_F(EditLayerHeaderTest, ARightPressWhileARowIsHeldStartsTheLanesRightDrag) {
    namespace T = Ui::Testing;
    run([&](EditComponent& panel) {
        {
            Edit::UpdateSection section = edit().beginUpdateSection();
            section.refreshLanes = 1;
            section.scene->createObject(L"図形", 30, 0, 999);
        }
        panel.refreshView();
        panel.setScrollPosition(5, 0);
        layer(7).name = L"held";
        const auto mouse = [&](T::MouseEventKind kind, int y, int button) {
            T::sendMouseEvent(mainWindow, kind, kX, y, button, 0);
        };
        mouse(T::MouseEventKind::Move, rowY(2), 0);
        mouse(T::MouseEventKind::Press, rowY(2), T::LeftButton);
        for (int y = rowY(2) + 10; y <= rowY(3); y += 10) mouse(T::MouseEventKind::Move, y, T::LeftButton);
        ASSERT_EQ(layer(8).name, L"held") << "the row was carried one layer down";

        mouse(T::MouseEventKind::Press, rowY(3), T::RightButton);
        EXPECT_FALSE(undo().isGroupOpen()) << "the layer drag ended with the press";
        for (int y = rowY(3) + 10; y <= rowY(6); y += 10)
            mouse(T::MouseEventKind::Move, y, T::LeftButton | T::RightButton);
        EXPECT_EQ(layer(8).name, L"held") << "the row stays where the layer drag left it";
        EXPECT_EQ(scene().displayLayer, 2) << "three rows down scroll three layers up";
        mouse(T::MouseEventKind::Release, rowY(6), T::RightButton);
        mouse(T::MouseEventKind::Release, rowY(6), T::LeftButton);
        EXPECT_TRUE(shownMenus.empty()) << "a drag opens no menu";
        EXPECT_EQ(layer(8).name, L"held");

        ASSERT_TRUE(undo().canUndo());
        undo().undo();
        EXPECT_EQ(layer(7).name, L"held");
        EXPECT_FALSE(undo().canUndo()) << "the layer drag was one step";
    });
}

// A hidden layer's name is drawn in the disabled text colour, the others' in the text colour, each inside
// its own row even when the name is far longer than the header is wide.
TEST_F(EditLayerHeaderTest, AHiddenLayersNameIsDrawnInTheDisabledTextColour) {
    dir.write("data/style.conf", styleText() + "Text=ffffff\nTextDisable=00ffff\n");
    run([&](EditComponent& panel) {
        {
            Edit::UpdateSection section = edit().beginUpdateSection();
            section.scene->ensureLayer(3);
            section.scene->getLayerLane(1).layer->name = std::wstring(200, L'W');
            section.scene->getLayerLane(2).layer->name = L"WWWW";
            section.scene->getLayerLane(2).layer->hide = 1;
            // A long scene, so that the lane's rows show their own colours.
            section.refreshLanes = 1;
            section.scene->createObject(L"図形", 8, 0, 999);
        }
        at(Message::MouseMove, 400, 300);
        panel.procPaint();
        // Pixels of a row (or of the lane beside it) close to pure white and to pure cyan.
        const auto count = [](int row, int x0, int x1, std::uint32_t colour) {
            int n = 0;
            for (int y = 24 + 30 * row; y < 24 + 30 * row + 30; ++y)
                for (int x = x0; x < x1; ++x) {
                    const std::uint32_t p = pixel(x, y);
                    int distance = 0;
                    for (int shift : {0, 8, 16})
                        distance += std::abs(static_cast<int>((p >> shift) & 0xff) -
                                             static_cast<int>((colour >> shift) & 0xff));
                    n += distance < 0x30;
                }
            return n;
        };
        EXPECT_GT(count(1, 0, 112, 0xffffff), 20);
        EXPECT_EQ(count(1, 0, 112, 0x00ffff), 0);
        EXPECT_GT(count(2, 0, 112, 0x00ffff), 20);
        EXPECT_EQ(count(2, 0, 112, 0xffffff), 0);
        EXPECT_EQ(count(1, 112, 400, 0xffffff), 0) << "the long name stays inside the header";
    });
}
