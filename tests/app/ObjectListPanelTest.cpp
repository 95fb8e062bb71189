// The object list as a user sees and drives it: the shipped style and settings, the panel shown in the
// main window, mouse events through the window and its dispatcher.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PanelProgramFixture.h"
#include "component/ObjectListComponent.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/commands/EditCommand.h"
#include "edit/commands/ObjectCommands.h"
#include "edit/commands/SettingCommands.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "platform/ui/Menu.h"
#include "system/SettingService.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"
#include "window/ToolTips.h"
#include "window/WindowService.h"

namespace {

namespace Ui = Platform::Ui;
using Component::ObjectButtonControl;
using Ui::Testing::MouseEventKind;

class ObjectListPanelTest : public PanelTest::PanelProgram<Component::ObjectListComponent> {
protected:
    ObjectButtonControl& row(std::size_t i) { return *static_cast<ObjectButtonControl*>(panel->list.rows.at(i).get()); }
    // A left click on the row's body (left of its buttons), with Ctrl held when ctrl.
    void clickRow(std::size_t i, bool ctrl) {
        const Window::ControlRect r = row(i).controlRect;
        const int x = r.left + 40, y = r.top + 4, modifiers = ctrl ? Ui::Testing::ControlModifier : 0;
        Ui::Testing::setKeyDown(Ui::VirtualKey::Control, ctrl);
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, x, y, 0, modifiers);
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Press, x, y, Ui::Testing::LeftButton, modifiers);
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Release, x, y, Ui::Testing::LeftButton, modifiers);
    }
    std::vector<std::int32_t> selectedLayers() {
        std::vector<std::int32_t> layers;
        for (const auto& object : edit->getCurrentScene()->selection.objects) layers.push_back(object->layer);
        std::sort(layers.begin(), layers.end());
        return layers;
    }
};

// Each row shows the icon of its object's kind; its band is the idle, hover or selected body and the
// strip below it the grouping colour; resting on a row names its layer and its object's effect.
TEST_F(ObjectListPanelTest, RowsShowTheirKindsIconAndTheirObjectsStateInTheBand) {
    runWithPanel([&] {
        const struct {
            const wchar_t* effect;
            Control::Bitmap Media::RenderTargetWindow::BitmapSet::*icon;
        } cases[] = {
            {L"テキスト", &Media::RenderTargetWindow::BitmapSet::IconText},
            {L"カメラ制御", &Media::RenderTargetWindow::BitmapSet::IconCamera},
            {L"音声ファイル", &Media::RenderTargetWindow::BitmapSet::IconSpeaker},
            {L"ぼかし", &Media::RenderTargetWindow::BitmapSet::IconSparkle},  // a video filter object
            {L"グループ制御(音声)", &Media::RenderTargetWindow::BitmapSet::IconLink},
            {L"図形", &Media::RenderTargetWindow::BitmapSet::IconPicture},
            {L"シーンチェンジ", &Media::RenderTargetWindow::BitmapSet::IconGear},  // another control object
            {L"シーン", &Media::RenderTargetWindow::BitmapSet::IconFilm},
            {L"動画ファイル", &Media::RenderTargetWindow::BitmapSet::IconFilm},
            {L"音量調整", &Media::RenderTargetWindow::BitmapSet::IconGear},  // an audio filter object
        };
        std::int32_t layer = 0;
        for (const auto& c : cases) Edit::ObjectCommands::createObject(c.effect, layer++, 0);
        edit->setCurrentFrame(10);
        ASSERT_EQ(panel->list.rows.size(), std::size(cases));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(System::wideToUtf8(cases[i].effect));
            ASSERT_TRUE(row(i).bitmapSet);
            EXPECT_EQ(row(i).icon, &(row(i).bitmapSet->*cases[i].icon));
        }
        // A media object that clips shows the clipping picture before its kind's, and back when it stops.
        const std::size_t movie = std::size(cases) - 2;
        Edit::SettingCommands::setEnableClippingObject(row(movie).object, true);
        EXPECT_EQ(row(movie).icon, &row(movie).bitmapSet->IconClipping);
        Edit::SettingCommands::setEnableClippingObject(row(movie).object, false);
        EXPECT_EQ(row(movie).icon, &row(movie).bitmapSet->IconFilm);

        // The shipped style: ButtonBody, ButtonBodyHover, ButtonBodySelect and Grouping.
        edit->setFocusObject(nullptr);
        const Window::ControlRect r = row(0).controlRect;
        const int x = r.left + 40, y = r.top + 4;
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, 1, 1, 0, 0);
        EXPECT_EQ(pixel(x, y), 0x363636u) << "idle";
        EXPECT_EQ(pixel(x, r.top + r.height - 1), 0x2c2c2cu) << "below the band";
        hoverAt(x, y);
        EXPECT_EQ(pixel(x, y), 0x444444u) << "under the pointer";
        EXPECT_EQ(Window::ToolTips::text(), L"Layer1 : テキスト");
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, 1, 1, 0, 0);
        edit->setFocusObject(row(0).object);
        EXPECT_EQ(pixel(x, y), 0x3c6e9eu) << "the focus object while nothing is selected";
        edit->selectObject(row(1).object, true);
        EXPECT_EQ(pixel(x, y), 0x363636u) << "the focus object beside a selection";
        EXPECT_EQ(pixel(x, row(1).controlRect.top + 4), 0x3c6e9eu) << "a selected object";
    });
}

// With Ctrl a click adds to the selection without moving the focus, takes the focus object along when
// nothing was selected, and takes a selected row's object out again.
TEST_F(ObjectListPanelTest, CtrlClicksAddAlongTheFocusObjectAndTakeASelectedObjectOut) {
    runWithPanel([&] {
        for (std::int32_t layer = 0; layer < 3; ++layer) Edit::ObjectCommands::createObject(L"図形", layer, 0);
        edit->setCurrentFrame(10);
        ASSERT_EQ(panel->list.rows.size(), 3u);
        const std::shared_ptr<Edit::Object> first = row(0).object;
        std::vector<std::int32_t> pair, three, taken;
        std::shared_ptr<Edit::Object> focus;
        clickRow(0, false);
        ASSERT_EQ(edit->getCurrentScene()->getFocusObject(), first);
        ASSERT_TRUE(selectedLayers().empty()) << "a plain click's selection ends with the click";
        clickRow(1, true);
        pair = selectedLayers();
        clickRow(2, true);
        three = selectedLayers();
        clickRow(1, true);
        taken = selectedLayers();
        focus = edit->getCurrentScene()->getFocusObject();
        Ui::Testing::setKeyDown(Ui::VirtualKey::Control, false);
        EXPECT_EQ(pair, (std::vector<std::int32_t>{0, 1}));
        EXPECT_EQ(three, (std::vector<std::int32_t>{0, 1, 2}));
        EXPECT_EQ(taken, (std::vector<std::int32_t>{0, 2}));
        EXPECT_EQ(focus, first);
    });
}

// The enable check of a row: held with Ctrl on a selected object it switches every selected object,
// on an object outside the selection only that one.
TEST_F(ObjectListPanelTest, CtrlClickOnTheEnableCheckReachesTheSelectionOnlyFromASelectedRow) {
    runWithPanel([&] {
        for (std::int32_t layer = 0; layer < 3; ++layer) Edit::ObjectCommands::createObject(L"図形", layer, 0);
        edit->setCurrentFrame(10);
        ASSERT_EQ(panel->list.rows.size(), 3u);
        edit->selectObject(row(0).object, false);
        edit->selectObject(row(1).object, false);
        const auto clickEnable = [&](std::size_t i) {
            const Window::ControlRect r = row(i).enableButton.controlRect;
            const int x = r.left + r.width / 2, y = r.top + r.height / 2;
            Ui::Testing::setKeyDown(Ui::VirtualKey::Control, true);
            Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, x, y, 0, Ui::Testing::ControlModifier);
            Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Press, x, y, Ui::Testing::LeftButton,
                                        Ui::Testing::ControlModifier);
            Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Release, x, y, Ui::Testing::LeftButton,
                                        Ui::Testing::ControlModifier);
            Ui::Testing::setKeyDown(Ui::VirtualKey::Control, false);
        };
        const auto disabled = [&] {
            std::vector<int> states;
            for (std::size_t i = 0; i < 3; ++i) states.push_back(row(i).object->effects[0]->disable);
            return states;
        };
        clickEnable(2);
        EXPECT_EQ(disabled(), (std::vector<int>{0, 0, 1})) << "an object outside the selection";
        clickEnable(1);
        EXPECT_EQ(disabled(), (std::vector<int>{1, 1, 1})) << "a selected object takes the selection along";
    });
}

// However many layers hold an object at the cursor, the rows stand in layer order from the top, also
// when a cursor move hands the same rows other objects.
TEST_F(ObjectListPanelTest, ManyRowsStandInLayerOrder) {
    std::vector<std::int32_t> expected;
    std::vector<std::vector<std::int32_t>> shown;
    runWithPanel([&] {
        for (std::int32_t layer = 0; layer < 24; ++layer) {
            if (layer == 7) continue;
            Edit::ObjectCommands::createObject(L"図形", layer, 0);
            expected.push_back(layer);
        }
        for (const std::int32_t frame : {10, 11}) {
            edit->setCurrentFrame(frame);
            // The layers as the rows stand on screen, top to bottom.
            std::vector<std::pair<std::int32_t, std::int32_t>> placed;
            for (std::size_t i = 0; i < panel->list.rows.size(); ++i)
                placed.emplace_back(row(i).fullRect.top, row(i).object->layer);
            std::sort(placed.begin(), placed.end());
            std::vector<std::int32_t> layers;
            for (const auto& [top, layer] : placed) layers.push_back(layer);
            shown.push_back(layers);
        }
    });
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], expected);
    EXPECT_EQ(shown[1], expected) << "the reused rows";
}

// The two toggles stand at the row's right end, inset 3 pixels: the lock square first, the enable check
// ListItemHeight - 3 further right, both as high as the band less 6.
TEST_F(ObjectListPanelTest, TheTogglesStandAtTheRowsRightEnd) {
    runWithPanel([&] {
        Edit::ObjectCommands::createObject(L"図形", 0, 0);
        edit->setCurrentFrame(10);
        ASSERT_EQ(panel->list.rows.size(), 1u);
        const std::int32_t item = Setting::ListItemHeight;
        ASSERT_GT(item, 6);
        const Window::ControlRect r = row(0).controlRect, lock = row(0).lockButton.controlRect,
                                  enable = row(0).enableButton.controlRect;
        EXPECT_EQ(r.height, item + 2);
        const std::int32_t areaLeft = r.left + r.width - 2 * (item - 3);
        EXPECT_EQ(lock.left, areaLeft);
        EXPECT_EQ(lock.top, r.top + 3);
        EXPECT_EQ(lock.width, item - 6);
        EXPECT_EQ(lock.height, item - 6);
        EXPECT_EQ(enable.left, areaLeft + item - 3);
        EXPECT_EQ(enable.top, r.top + 3);
        EXPECT_EQ(enable.width, item - 6);
        EXPECT_EQ(enable.height, item - 6);
    });
}

// A hidden panel still follows the model: its rows are there, and right, when it is shown again.
TEST_F(ObjectListPanelTest, AHiddenPanelKeepsItsRowsFollowingTheModel) {
    runWithPanel([&] {
        Window::WindowService& windows = *System::Singleton<Window::WindowService>::instance();
        Edit::ObjectCommands::createObject(L"図形", 0, 0);
        const auto later = Edit::ObjectCommands::createObject(L"図形", 4, 100);
        ASSERT_TRUE(later);
        edit->setCurrentFrame(10);
        ASSERT_EQ(panel->list.rows.size(), 1u);
        windows.toggleClient(panel);
        ASSERT_TRUE(panel->isHidden());
        Edit::ObjectCommands::createObject(L"テキスト", 2, 0);
        ASSERT_EQ(panel->list.rows.size(), 2u) << "an object added while hidden";
        const std::shared_ptr<Edit::Object> text = row(1).object;
        edit->setCurrentFrame(later->start + 1);
        ASSERT_EQ(panel->list.rows.size(), 1u) << "a cursor moved while hidden";
        EXPECT_EQ(row(0).object, later);
        edit->setCurrentFrame(10);
        windows.toggleClient(panel);
        ASSERT_FALSE(panel->isHidden());
        ASSERT_EQ(panel->list.rows.size(), 2u);
        EXPECT_EQ(row(1).object, text);
    });
}

// Without a selection the panel menu offers only the paste entry (greyed with an empty clipboard) before
// the group entries and the window menu with its five options.
TEST_F(ObjectListPanelTest, TheMenuWithoutASelectionOffersPasteThenTheGroupEntriesAndTheOptions) {
    std::vector<std::wstring> shown, options;
    runWithPanel([&] {
        Edit::ObjectCommands::createObject(L"図形", 0, 0);
        edit->setCurrentFrame(10);
        Ui::Testing::scriptPopupMenuChoice([&](const Ui::MenuItems& items) -> std::uint32_t {
            for (const Ui::MenuItem& item : items) {
                if (item.kind == Ui::MenuItem::Kind::Separator) {
                    shown.push_back(L"|");
                    continue;
                }
                shown.push_back((item.enabled ? L"+" : L"-") + item.text);
                if (item.text == L"オプション")
                    for (const Ui::MenuItem& option : item.children)
                        options.push_back(option.kind == Ui::MenuItem::Kind::Separator
                                              ? L"|"
                                              : (option.checked ? L"v" : L"") + option.text);
            }
            return 0u;
        });
        const std::int32_t* r = panel->rect;
        rightClickAt(r[0] + r[2] / 2, r[1] + r[3] - 4);
    });
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"-貼り付け", L"|", L"-グループ化", L"-グループ解除", L"|",
                                                L"+オプション", L"+ウィンドウ配置"}));
    EXPECT_EQ(options,
              (std::vector<std::wstring>{L"vメディアオブジェクトを表示する", L"vフィルタオブジェクトを表示する",
                                         L"v制御オブジェクトを表示する", L"|", L"v映像(画像)系のオブジェクトを表示する",
                                         L"v音声系のオブジェクトを表示する"}));
}

// With a selection of more than one object that holds an object controlling other layers, a row's menu
// offers the layer range entry between the edit and the group entries, and it reaches the selection's
// highest layer; with that object selected alone the entry is not there.
TEST_F(ObjectListPanelTest, ARowsMenuAdjustsTheLayerRangeOfASelectedControlObject) {
    std::vector<std::wstring> alone, withOthers;
    std::int32_t rangeBefore = -1, range = -1;
    runWithPanel([&] {
        Edit::ObjectCommands::createObject(L"グループ制御", 0, 0);
        for (std::int32_t layer = 1; layer < 4; ++layer) Edit::ObjectCommands::createObject(L"図形", layer, 0);
        edit->setCurrentFrame(10);
        ASSERT_EQ(panel->list.rows.size(), 4u);
        const std::shared_ptr<Edit::Object> control = row(0).object;
        ASSERT_TRUE(control->controlsLayers);
        const auto rightClickRow = [&](std::vector<std::wstring>& shown, const std::wstring& choice) {
            Ui::Testing::scriptPopupMenuChoice([&shown, choice](const Ui::MenuItems& items) -> std::uint32_t {
                std::uint32_t id = 0;
                for (const Ui::MenuItem& item : items) {
                    shown.push_back(item.kind == Ui::MenuItem::Kind::Separator ? L"|" : item.text);
                    if (item.text == choice) id = item.id;
                }
                return id;
            });
            const Window::ControlRect r = row(0).controlRect;
            const int x = r.left + 40, y = r.top + 4;
            Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, x, y, 0, 0);
            Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Press, x, y, Ui::Testing::RightButton, 0);
            Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Release, x, y, Ui::Testing::RightButton, 0);
        };
        ASSERT_NE(control->effects.front()->getLayerRange(), nullptr);
        rangeBefore = control->effects.front()->getLayerRange()->value;
        edit->selectObject(control, true);
        rightClickRow(alone, L"");
        edit->selectObject(control, true);
        edit->selectObject(row(3).object, true);
        rightClickRow(withOthers, L"対象レイヤー範囲を調整");
        range = control->effects.front()->getLayerRange()->value;
    });
    const std::vector<std::wstring> edits = {L"切り取り", L"コピー", L"貼り付け", L"削除", L"複製", L"|"};
    std::vector<std::wstring> expectedAlone = edits, expectedWithOthers = edits;
    expectedAlone.insert(expectedAlone.end(), {L"グループ化", L"グループ解除", L"|", L"オプション"});
    expectedWithOthers.insert(expectedWithOthers.end(),
                              {L"対象レイヤー範囲を調整", L"|", L"グループ化", L"グループ解除", L"|", L"オプション"});
    ASSERT_GE(alone.size(), expectedAlone.size());
    EXPECT_EQ(std::vector<std::wstring>(alone.begin(), alone.begin() + expectedAlone.size()), expectedAlone);
    ASSERT_GE(withOthers.size(), expectedWithOthers.size());
    EXPECT_EQ(std::vector<std::wstring>(withOthers.begin(), withOthers.begin() + expectedWithOthers.size()),
              expectedWithOthers);
    EXPECT_NE(rangeBefore, 3);
    EXPECT_EQ(range, 3) << "the range reaches the selected object on layer 3";
}

// With a language loaded the shared object entries show its texts, and still run their commands.
TEST_F(ObjectListPanelTest, TheSharedObjectEntriesShowTheLoadedLanguagesTexts) {
    std::vector<std::wstring> shown;
    runWithPanel([&] {
        dir.write("data/Language/en.mbl2",
                  "[Menu]\n切り取り=Cut\nコピー=Copy\n貼り付け=Paste\n削除=Delete\n複製=Duplicate\n"
                  "グループ化=Group\nグループ解除=Ungroup\n");
        Translate::TranslateService& translate = *System::Singleton<Translate::TranslateService>::instance();
        translate.language = L"en";
        translate.applyLanguage();
        ASSERT_TRUE(Translate::translationActive);
        const auto a = Edit::ObjectCommands::createObject(L"図形", 0, 0);
        const auto b = Edit::ObjectCommands::createObject(L"図形", 1, 0);
        ASSERT_TRUE(a && b);
        edit->selectObject(a, true);
        edit->selectObject(b, true);
        Ui::Testing::scriptPopupMenuChoice([&](const Ui::MenuItems& items) -> std::uint32_t {
            std::uint32_t group = 0;
            for (const Ui::MenuItem& item : items) {
                if (item.kind != Ui::MenuItem::Kind::Command) continue;
                shown.push_back((item.enabled ? L"+" : L"-") + item.text);
                if (item.text == L"Group") group = item.id;
            }
            return group;
        });
        const std::int32_t* r = panel->rect;
        rightClickAt(r[0] + r[2] / 2, r[1] + r[3] - 4);
        ASSERT_NE(a->group, nullptr) << "Group ran";
        EXPECT_EQ(a->group, b->group);
    });
    const std::vector<std::wstring> expected = {L"+Cut",       L"+Copy",  L"-Paste",  L"+Delete",
                                                L"+Duplicate", L"+Group", L"-Ungroup"};
    ASSERT_GE(shown.size(), expected.size());
    EXPECT_EQ(std::vector<std::wstring>(shown.begin(), shown.begin() + 7), expected);
}

// The selection a row's right click made ends with its menu, or with the release of Ctrl held through it,
// also when the chosen entry makes the rows anew (another number of objects under the cursor): the rows
// go, the selection does not stay behind.
TEST_F(ObjectListPanelTest, ARowsMenuSelectionEndsAlsoWhenTheChosenEntryRebuildsTheRows) {
    constexpr int kQtKeyControl = 0x01000021;
    struct Case {
        const char* what;
        const wchar_t* choice;  // an entry of the menu or of its option sub-menu
        bool copyFirst;
        bool ctrl;  // held from before the right click until after the menu
    };
    const Case cases[] = {
        {"an option that hides a row", L"制御オブジェクトを表示する", false, false},
        {"a paste that adds a row", L"貼り付け", true, false},
        {"an option chosen with Ctrl held", L"制御オブジェクトを表示する", false, true},
        {"nothing chosen", nullptr, false, false},
        {"nothing chosen with Ctrl held", nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t rowsBefore = 0, rowsAfter = 0, selectedInMenu = 0, selectedWhileHeld = 0, selectedAfter = 1;
        runWithPanel([&] {
            Edit::ObjectCommands::createObject(L"図形", 0, 0);
            Edit::ObjectCommands::createObject(L"カメラ制御", 1, 0);
            edit->setCurrentFrame(10);
            if (c.copyFirst) {
                edit->selectObject(row(0).object, false);
                Edit::EditCommand::copyObject();
                edit->clearSelection(true);
            }
            // The paste lands on the first free layer at the cursor.
            edit->setCurrentLayer(2);
            rowsBefore = panel->list.rows.size();
            const std::wstring choice = c.choice ? c.choice : L"";
            Ui::Testing::scriptPopupMenuChoice([&](const Ui::MenuItems& items) -> std::uint32_t {
                selectedInMenu = edit->getCurrentScene()->selection.objects.size();
                for (const Ui::MenuItem& item : items) {
                    if (item.text == choice && item.enabled) return item.id;
                    for (const Ui::MenuItem& option : item.children)
                        if (option.text == choice) return option.id;
                }
                return 0u;
            });
            const int modifiers = c.ctrl ? Ui::Testing::ControlModifier : 0;
            if (c.ctrl) Ui::Testing::sendKeyEvent(mainWindow, true, kQtKeyControl, modifiers, {}, false);
            const Window::ControlRect r = row(0).controlRect;
            const int x = r.left + 40, y = r.top + 4;
            Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, x, y, 0, modifiers);
            Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Press, x, y, Ui::Testing::RightButton, modifiers);
            Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Release, x, y, Ui::Testing::RightButton, modifiers);
            rowsAfter = panel->list.rows.size();
            selectedWhileHeld = edit->getCurrentScene()->selection.objects.size();
            if (c.ctrl) {
                // Keys reach the window through its queue.
                Ui::Testing::sendKeyEvent(mainWindow, false, kQtKeyControl, 0, {}, false);
                Ui::processPendingMessages();
            }
            selectedAfter = edit->getCurrentScene()->selection.objects.size();
        });
        EXPECT_EQ(selectedInMenu, 1u) << "the right click selects the row's object";
        if (c.choice) {
            EXPECT_NE(rowsAfter, rowsBefore) << "the entry made the rows anew";
        }
        if (c.ctrl) {
            EXPECT_EQ(selectedWhileHeld, 1u) << "Ctrl still held keeps the selection";
        }
        EXPECT_EQ(selectedAfter, 0u);
    }
}

}  // namespace
