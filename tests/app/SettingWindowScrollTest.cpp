// The object setting window's own input, menu and blocks as the program installs them, driven by the
// window system's events: a right-button drag pans the blocks by its distance from the press and a wheel
// notch steps two rows, over a number cell too unless Ctrl is held; the context menu lists the window's
// items before the options, the section display marks the mode in use, and of the options only it asks
// every view to redraw; a filter object shows its control block and one block per filter; a deleted focus
// object leaves the window empty with its header's buttons off and only the header's menu, an edit of another object
// from the timeline leaves the focus object's blocks shown; a section point chosen from outside the timeline leaves the
// scene's cursor where it is; a cursor move redraws the gauge and the rows whose shown points change, not the whole
// window. Blocks shorter than the window never scroll and leave the style's Background below them; taller ones scroll
// until the bottom margin remains. The context menu's labels come from the menu table while a language is loaded;
// floated from its menu, the window is built again showing its object with its options. A filter chosen or pasted
// from the window's own menu goes after the object's last effect, and the filters it offers are those of the
// object's kind and media.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "SettingWindowFixture.h"
#include "component/EditComponent.h"
#include "component/EditLayerObjectControl.h"
#include "component/setting/EffectItemNumberControl.h"
#include "component/setting/EffectSettingHeader.h"
#include "component/setting/SettingComponent.h"
#include "component/setting/SettingHeader.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/commands/ClipboardCommands.h"
#include "edit/commands/EditCommand.h"
#include "edit/commands/ProjectCommands.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/MovementDefine.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "system/EventInstance.h"
#include "system/EventService.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"
#include "window/WindowClientRenderTarget.h"
#include "window/WindowMouseService.h"
#include "window/control/ControlText.h"

namespace {

namespace Ui = Platform::Ui;
namespace T = Ui::Testing;

// The item at the path ("parent/child") of a menu as shown, or null.
const Ui::MenuItem* findShown(const Ui::MenuItems& items, const std::wstring& path) {
    const std::size_t slash = path.find(L'/');
    const std::wstring head = path.substr(0, slash);
    for (const Ui::MenuItem& item : items) {
        if (item.text != head) continue;
        if (slash == std::wstring::npos) return &item;
        if (const Ui::MenuItem* found = findShown(item.children, path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// Whether an item of that label lies anywhere below the items (the groups of a filter menu).
const Ui::MenuItem* findAnywhere(const Ui::MenuItems& items, const std::wstring& label) {
    for (const Ui::MenuItem& item : items) {
        if (item.text == label && item.children.empty()) return &item;
        if (const Ui::MenuItem* found = findAnywhere(item.children, label)) return found;
    }
    return nullptr;
}

class SettingWindowScrollTest : public SettingWindowFixtures::SettingWindowProgram {
protected:
    void TearDown() override {
        T::resetMenus();
        SettingWindowProgram::TearDown();
    }

    // A right click on the strip below the last block (the blocks have menus of their own), by the window
    // system's events, that chooses the item at the path of the window's menu; the menu as it was shown.
    Ui::MenuItems chooseFromContextMenu(const std::wstring& path) {
        EXPECT_LT(window->contentHeight, window->blockArea.height - 8) << "no strip below the blocks";
        Ui::MenuItems shown;
        T::scriptPopupMenuChoice([&shown, path](const Ui::MenuItems& items) -> std::uint32_t {
            shown = items;
            const Ui::MenuItem* item = findShown(items, path);
            return item ? item->id : 0;
        });
        const int x = window->blockArea.left + 4, y = window->blockArea.top + window->blockArea.height - 4;
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::NoButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::RightButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::RightButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, T::NoButton, 0);
        return shown;
    }
};

TEST_F(SettingWindowScrollTest, ARightDragPansByItsDistanceFromThePressAndAWheelNotchStepsTwoRows) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"反転").front();
        for (const wchar_t* filter : {L"ぼかし", L"モザイク", L"色調補正"})
            Edit::EditCommand::setEffect(object, filter, nullptr, false);
        const Control::ScrollBarControl& bar = window->scrollBar;
        window->scrollTo(0);
        const int maxPosition = (bar.maximum - bar.minimum) - (bar.last - bar.first);
        ASSERT_GE(maxPosition, 120) << "the rows nearly fit: too little to scroll";
        window->scrollTo(60);
        ASSERT_EQ(window->scrollPosition(), 60);

        // Pressed well below the block area's top: the pan follows the pointer's travel, not its place.
        const int x = window->blockArea.left + 4, y = window->blockArea.top + window->blockArea.height / 2;
        T::takePopupMenus();
        T::scriptPopupMenuChoice([](const Ui::MenuItems&) -> std::uint32_t { return 0; });
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::NoButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::RightButton, 0);
        EXPECT_EQ(Window::WindowMouseService::instance()->cursor.requestedCursor, &Window::CursorResource::sizeAll);
        for (int d = 10; d <= 30; d += 10)
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y + d, T::RightButton, 0);
        EXPECT_EQ(window->scrollPosition(), 30) << "30 pixels down shows 30 pixels nearer the top";
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y - 20, T::RightButton, 0);
        EXPECT_EQ(window->scrollPosition(), 80);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y - 20, T::RightButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, T::NoButton, 0);
        EXPECT_TRUE(T::takePopupMenus().empty()) << "the release that ends a pan opens no menu";
        T::resetMenus();
        EXPECT_EQ(window->scrollPosition(), 80);
        EXPECT_EQ(window->blockContainer.offsetY, 80);

        // One notch towards the user scrolls forward by two rows; away from the user back again. The bar's
        // lower arrow steps as far.
        const int step = 2 * (Setting::SettingItemHeight + 2);
        window->scrollTo(0);
        const Window::ControlRect& barRect = bar.controlRect;
        const int ax = barRect.left + barRect.width / 2, ay = barRect.top + barRect.height - 4;
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, ax, ay, T::NoButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, ax, ay, T::LeftButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, ax, ay, T::LeftButton, 0);
        EXPECT_EQ(window->scrollPosition(), std::min(step, maxPosition));
        window->scrollTo(0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::NoButton, 0);
        T::sendWheelEvent(mainWindow, x, y, -120, 0);
        EXPECT_EQ(window->scrollPosition(), std::min(step, maxPosition));
        T::sendWheelEvent(mainWindow, x, y, 120, 0);
        EXPECT_EQ(window->scrollPosition(), 0);

        // Over a number cell the notch without Ctrl is the window's as well and the value stays; with Ctrl
        // the cell takes it and the window stays. Each notch comes later than the dispatcher keeps a run of
        // notches with the object that took the one before.
        const auto firstCell = [this]() -> Control::SliderInputControl* {
            for (const auto& block : window->blocks)
                for (const auto& row : block->itemControls)
                    if (auto* number = dynamic_cast<Component::EffectItemNumberControl*>(row.get()))
                        if (number->startCell.face.controlRect.height > 0) return &number->startCell;
            return nullptr;
        };
        Control::SliderInputControl* cell = firstCell();
        ASSERT_NE(cell, nullptr);
        const std::int32_t value = cell->value;
        const int cx = cell->face.controlRect.left + cell->face.controlRect.width / 2;
        const int cy = cell->face.controlRect.top + cell->face.controlRect.height / 2;
        Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance();
        const std::function<std::uint64_t()> clock = dispatcher->tickCount;
        const auto notch = [&](std::uint64_t later, int modifiers) {
            dispatcher->tickCount = [clock, later] { return clock() + later; };
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, cx, cy, T::NoButton, 0);
            T::sendWheelEvent(mainWindow, cx, cy, -120, modifiers);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, cx, cy, T::NoButton, 0);
        };
        notch(60000, 0);
        EXPECT_EQ(window->scrollPosition(), std::min(step, maxPosition));
        EXPECT_EQ(cell->value, value);
        window->scrollTo(0);
        notch(120000, T::ControlModifier);
        dispatcher->tickCount = clock;
        EXPECT_EQ(window->scrollPosition(), 0);
        EXPECT_NE(cell->value, value);
    });
}

TEST_F(SettingWindowScrollTest, OnlyTheSectionDisplayOptionAsksEveryViewToRedraw) {
    runWithWindow([this] {
        makeSelected(1, L"図形", L"反転");
        // Folded, the two blocks leave a strip to click on.
        ASSERT_FALSE(window->blocks.empty());
        window->blocks.front()->toggleFoldAll();
        Event::EventInstance listener;
        int redrawAll = 0;
        Event::EventService* events = window->eventService();
        ASSERT_NE(events, nullptr);
        events->addListener(events->updateObjectHandlers, &listener, [&redrawAll](std::shared_ptr<Edit::Object>& o) {
            if (!o) ++redrawAll;
        });

        Ui::MenuItems shown = chooseFromContextMenu(L"オプション/区間表示/区間表示しない");
        // The window's own items come first; paste is greyed while the clipboard is empty.
        ASSERT_GE(shown.size(), 6u);
        EXPECT_EQ(shown[0].text, L"フィルタ効果を追加");
        EXPECT_EQ(shown[0].kind, Ui::MenuItem::Kind::SubMenu);
        EXPECT_EQ(shown[1].text, L"貼り付け");
        EXPECT_FALSE(shown[1].enabled);
        EXPECT_EQ(shown[2].kind, Ui::MenuItem::Kind::Separator);
        EXPECT_EQ(shown[3].text, L"全ての項目を折りたたみ/展開");
        EXPECT_EQ(shown[4].kind, Ui::MenuItem::Kind::Separator);
        EXPECT_EQ(shown[5].text, L"オプション");
        const Ui::MenuItem* marked = findShown(shown, L"オプション/区間表示/区間表示する");
        ASSERT_NE(marked, nullptr);
        EXPECT_TRUE(marked->checked && marked->radioCheck) << "the default mode 2 is marked";
        EXPECT_EQ(static_cast<int>(window->sectionViewMode), 0);
        EXPECT_EQ(redrawAll, 1);

        // The inverted flags show their mark while the value is 0 and flip it; no view is told to redraw.
        const int blocksBefore = static_cast<int>(window->blocks.size());
        shown = chooseFromContextMenu(L"オプション/スライダーの増減ボタンを表示");
        const Ui::MenuItem* buttons = findShown(shown, L"オプション/スライダーの増減ボタンを表示");
        ASSERT_NE(buttons, nullptr);
        EXPECT_TRUE(buttons->checked);
        EXPECT_EQ(static_cast<int>(window->sliderButtonHidden), 1);
        shown = chooseFromContextMenu(L"オプション/スライダーのつまみを表示");
        EXPECT_EQ(static_cast<int>(window->sliderThumb), 1);
        const Ui::MenuItem* mode0 = findShown(shown, L"オプション/区間表示/区間表示しない");
        ASSERT_NE(mode0, nullptr);
        EXPECT_TRUE(mode0->checked);
        EXPECT_EQ(redrawAll, 1);
        EXPECT_EQ(static_cast<int>(window->blocks.size()), blocksBefore);
    });
}

// The options live in the settings file's "Setting" section: read as they stand (a sensitivity beyond the
// dialog's range too), and written back with the user's change when the program ends.
TEST_F(SettingWindowScrollTest, TheOptionsAreReadFromTheSettingsFileAndWrittenBackAtTheEnd) {
    dir.write("data/mobrix2.ini",
              "[Setting]\nSectionViewMode=0\nSliderMoveRatio=5000\nSliderButtonStep=0.5\nSliderCursorHidden=1\n"
              "VisibleSubGroupLabel=0\n");
    runWithWindow([this] {
        EXPECT_EQ(static_cast<int>(window->sectionViewMode), 0);
        EXPECT_EQ(static_cast<int>(window->sliderMoveRatio), 5000);
        EXPECT_FLOAT_EQ(window->sliderButtonStep, 0.5f);
        EXPECT_EQ(static_cast<int>(window->sliderCursorHidden), 1);
        EXPECT_EQ(static_cast<int>(window->visibleSubGroupLabel), 0);
        EXPECT_EQ(static_cast<int>(window->sliderMoveMode), 1) << "a key the file lacks keeps its default";
        makeSelected(1, L"図形", L"反転");
        window->blocks.front()->toggleFoldAll();
        const Ui::MenuItems shown = chooseFromContextMenu(L"オプション/スライダーのつまみを表示");
        const Ui::MenuItem* cursor = findShown(shown, L"オプション/スライダーの値の位置を表示");
        ASSERT_NE(cursor, nullptr);
        EXPECT_FALSE(cursor->checked) << "the value's position is hidden by the file";
        const Ui::MenuItem* labels = findShown(shown, L"オプション/サブグループ項目を表示");
        ASSERT_NE(labels, nullptr);
        EXPECT_FALSE(labels->checked);
    });
    const std::string ini = ::Test::TempDir::read(dir.path() / "data" / "mobrix2.ini");
    for (const char* line :
         {"SectionViewMode=0", "SliderMoveRatio=5000", "SliderButtonStep=0.5", "SliderCursorHidden=1",
          "VisibleSubGroupLabel=0", "SliderThumb=1", "SliderMoveMode=1", "SliderWheelStep=1"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
}

// Another scene shows its own focus object (none here) and the way back shows the first scene's object in
// the section of that scene's cursor, told to the views.
TEST_F(SettingWindowScrollTest, ShowingAnotherSceneFollowsThatScenesFocusObjectAndCursor) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"").front();
        object->end = 99;
        object->sections = {50};
        edit->setCurrentFrame(70);
        window->rebuild();
        ASSERT_EQ(window->currentIndex, 1);
        Event::EventInstance listener;
        std::vector<int> sections;
        Event::EventService* events = window->eventService();
        ASSERT_NE(events, nullptr);
        events->addListener(events->updateSettingSectionHandlers, &listener,
                            [&sections](int section) { sections.push_back(section); });

        Edit::SceneCommands& scenes = System::Singleton<Edit::ProjectCommands>::instance()->scenes;
        scenes.setCurrentScene(1);
        ASSERT_EQ(edit->currentScene->id, 1u);
        EXPECT_EQ(window->getFocusObject(), nullptr);
        EXPECT_TRUE(window->blocks.empty());
        EXPECT_FALSE(window->header->addButton.enabled);
        edit->setCurrentFrame(10);

        sections.clear();
        scenes.setCurrentScene(0);
        ASSERT_EQ(edit->currentScene->id, 0u);
        EXPECT_EQ(window->getFocusObject(), object);
        ASSERT_FALSE(window->blocks.empty());
        EXPECT_EQ(window->sectionCount, 2);
        EXPECT_EQ(window->currentIndex, 1) << "the section of scene 0's cursor at 70";
        EXPECT_EQ(window->header->gauge.cursorFrame, 70);
        EXPECT_TRUE(window->header->addButton.enabled);
        ASSERT_FALSE(sections.empty());
        EXPECT_EQ(sections.back(), 1);
    });
}

TEST_F(SettingWindowScrollTest, AFilterObjectShowsItsControlBlockThenOneBlockPerFilter) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"フィルタオブジェクト", L"反転").front();
        Edit::EditCommand::setEffect(object, L"ぼかし", nullptr, false);
        ASSERT_EQ(window->getFocusObject(), object);
        std::vector<std::wstring> names;
        for (const auto& block : window->blocks) {
            names.push_back(block->effect->name);
            EXPECT_FALSE(block->outputEffect) << System::wideToUtf8(block->effect->name);
        }
        EXPECT_EQ(names, (std::vector<std::wstring>{L"フィルタオブジェクト", L"反転", L"ぼかし"}));
    });
}

TEST_F(SettingWindowScrollTest, ADeletedFocusObjectEmptiesTheWindowAndAnEndPointLeavesTheCursor) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"").front();
        ASSERT_EQ(window->getFocusObject(), object);
        edit->setCurrentFrame(object->start);
        Event::EventInstance listener;
        std::vector<int> points;
        std::vector<int> sections;
        Event::EventService* events = window->eventService();
        ASSERT_NE(events, nullptr);
        // The move to another section point on one list, every recount of the shown section on the other.
        events->addListener(events->changeSettingSectionHandlers, &listener,
                            [&points](int point) { points.push_back(point); });
        events->addListener(events->updateSettingSectionHandlers, &listener,
                            [&sections](int section) { sections.push_back(section); });

        // Without midpoints: section 0 and the end point 1; in the point view mode the end point is shown.
        window->sectionViewMode = 0;
        window->setCursorFrame(object->end);
        EXPECT_EQ(window->sectionCount, 1);
        EXPECT_EQ(window->currentIndex, 1);
        EXPECT_EQ(edit->currentScene->getCursorFrame(), object->start);
        EXPECT_EQ(points, std::vector<int>{1});
        EXPECT_EQ(sections, std::vector<int>{1});
        window->setCursorFrame(object->end);
        EXPECT_EQ(points, std::vector<int>{1}) << "no notice when the point stays";
        EXPECT_EQ(sections, (std::vector<int>{1, 1})) << "the shown section is told on every recount";

        Edit::ClipboardCommands::deleteObject();
        EXPECT_LT(object->layer, 0);
        EXPECT_EQ(window->getFocusObject(), nullptr);
        EXPECT_TRUE(window->blocks.empty());
        EXPECT_EQ(window->contentHeight, 0);
        ASSERT_NE(window->header, nullptr);
        EXPECT_FALSE(window->header->presetButton.enabled);
        EXPECT_FALSE(window->header->addButton.enabled);

        // With nothing shown a right click on the blocks' area opens no menu; the header's menu still holds
        // the window's own items.
        const auto rightClick = [this](int x, int y) {
            T::takePopupMenus();
            T::scriptPopupMenuChoice([](const Ui::MenuItems&) -> std::uint32_t { return 0; });
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::NoButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::RightButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::RightButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, T::NoButton, 0);
            std::vector<Ui::MenuItems> menus = T::takePopupMenus();
            T::resetMenus();
            return menus;
        };
        const int x = window->blockArea.left + 4;
        EXPECT_TRUE(rightClick(x, window->blockArea.top + window->blockArea.height / 2).empty());
        const Window::ControlRect& gauge = window->header->gauge.controlRect;
        const std::vector<Ui::MenuItems> headerMenus = rightClick(gauge.left + 4, gauge.top + gauge.height / 2);
        ASSERT_EQ(headerMenus.size(), 1u);
        EXPECT_EQ(findShown(headerMenus[0], L"フィルタ効果を追加"), nullptr);
        EXPECT_NE(findShown(headerMenus[0], L"オプション/区間表示"), nullptr);
        EXPECT_NE(findShown(headerMenus[0], L"ウィンドウ配置"), nullptr);
    });
}

// The timeline's menu edits the object under the pointer, which need not be the focus object: its edit
// makes the setting window drop its blocks, and the window shows the focus object's blocks again, not an
// empty list.
TEST_F(SettingWindowScrollTest, AnEditOfAnotherObjectFromTheTimelineLeavesTheFocusObjectsBlocksShown) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> other = Edit::EditCommand::createObject(L"図形", 1, 0);
        ASSERT_TRUE(other);
        const std::shared_ptr<Edit::Object> focus = makeSelected(1, L"図形", L"反転").front();
        ASSERT_EQ(window->getFocusObject(), focus);
        const auto names = [this] {
            std::vector<std::wstring> shown;
            for (const auto& block : window->blocks) shown.push_back(block->effect->name);
            return shown;
        };
        const std::vector<std::wstring> blocks = {L"図形", L"反転"};
        ASSERT_EQ(names(), blocks);

        auto* timeline = System::Singleton<Component::EditComponent>::instance();
        ASSERT_NE(timeline, nullptr);
        Component::EditLayerObjectControl* lane = timeline->getLane();
        ASSERT_NE(lane, nullptr);
        Edit::Scene& scene = *edit->currentScene;
        scene.frameZoom.zoom = 10000;
        scene.displayFrame = 0;
        scene.displayLayer = 0;
        ASSERT_GT(lane->controlRect.height, 2 * timeline->getLayerHeight()) << "the timeline shows no second layer";
        int x = lane->controlRect.left + 20;
        int y = lane->controlRect.top + timeline->getLayerHeight() + timeline->getLayerHeight() / 2;
        Ui::clientToScreen(mainWindow, x, y);
        T::scriptPopupMenuChoice([](const Ui::MenuItems& items) -> std::uint32_t {
            const Ui::MenuItem* item = findShown(items, L"中間点を追加");
            return item ? item->id : 0;
        });
        Ui::sendMessage(mainWindow, Ui::Message::ContextMenu, 0, Ui::packPoint(x, y));
        Ui::processPendingMessages();
        ASSERT_EQ(other->sections.size(), 1u) << "the menu did not add a midpoint to the object under the pointer";
        EXPECT_TRUE(focus->sections.empty());
        EXPECT_EQ(window->getFocusObject(), focus);
        EXPECT_EQ(names(), blocks) << "the window lost the focus object's blocks";
        EXPECT_EQ(window->sectionCount, 1);
    });
}

// A click on a section of the focus object in the timeline shows that section in the setting window: its
// cursor goes to the section's first frame (the start, then each midpoint; the nearest point shows where it
// went), and a click on the section the window shows already leaves its cursor where it is. The scene's
// cursor does not move.
TEST_F(SettingWindowScrollTest, AClickOnASectionOfTheFocusObjectInTheTimelineShowsThatSection) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"").front();
        object->end = 199;
        object->sections = {50, 120};
        edit->clearSelection(true);
        edit->setCurrentFrame(10);
        window->rebuild();
        ASSERT_EQ(window->getFocusObject(), object);
        ASSERT_EQ(window->sectionCount, 3);
        ASSERT_EQ(window->currentIndex, 0);

        auto* timeline = System::Singleton<Component::EditComponent>::instance();
        ASSERT_NE(timeline, nullptr);
        Component::EditLayerObjectControl* lane = timeline->getLane();
        ASSERT_NE(lane, nullptr);
        Edit::Scene& scene = *edit->currentScene;
        scene.frameZoom.zoom = 10000;
        scene.displayFrame = 0;
        scene.displayLayer = 0;
        const int y = lane->controlRect.top + timeline->getLayerHeight() / 2;
        const auto click = [&](std::int32_t frame) {
            const int x = lane->controlRect.left + lane->xOfFrame(frame);
            ASSERT_EQ(lane->frameAtX(x - lane->controlRect.left), frame) << "no pixel of its own at this zoom";
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::NoButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
            Ui::processPendingMessages();
        };
        const struct {
            std::int32_t frame, section, point;
        } cases[] = {{90, 1, 1}, {150, 2, 2}, {30, 0, 0}};  // far apart: no click is a double click
        for (const auto& c : cases) {
            SCOPED_TRACE(c.frame);
            click(c.frame);
            EXPECT_EQ(window->currentIndex, c.section);
            EXPECT_EQ(window->nearestPoint, c.point) << "the cursor went to the section's first frame";
        }
        // At 110 the window shows section 1 with the point at 120 nearest: a click in that section does not
        // take its cursor back to 50.
        window->setCursorFrame(110);
        ASSERT_EQ(window->currentIndex, 1);
        ASSERT_EQ(window->nearestPoint, 2);
        click(100);
        EXPECT_EQ(window->currentIndex, 1);
        EXPECT_EQ(window->nearestPoint, 2);
        EXPECT_EQ(scene.getCursorFrame(), 10) << "a click on an object leaves the scene's cursor";
        EXPECT_EQ(window->getFocusObject(), object);
    });
}

TEST_F(SettingWindowScrollTest, ACursorMoveRedrawsTheGaugeAndTheRowsButNotTheRestOfTheWindow) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"").front();
        object->end = 99;
        object->sections = {50};
        // X moves between three points of different values: each section shows its own pair.
        auto& linear = Effect::EffectService::instance()->findMovement(L"直線移動");
        ASSERT_NE(linear.movement, nullptr);
        auto& x = itemOf<Effect::EffectItemNumber>(*object, L"X");
        x.setMovement(*linear.movement, object->getObjectFrames());
        ASSERT_EQ(x.values().size(), 3u);
        for (int i = 0; i < 3; ++i) x.setValue((i + 1) * 111, i);
        edit->setCurrentFrame(10);
        window->rebuild();
        const auto* row = [this]() -> const Component::EffectItemNumberControl* {
            for (const auto& block : window->blocks)
                for (const auto& control : block->itemControls)
                    if (control->getItem() && control->getItem()->name == L"X")
                        return dynamic_cast<const Component::EffectItemNumberControl*>(control.get());
            return nullptr;
        }();
        ASSERT_NE(row, nullptr);
        scrollIntoView(*row);
        // The window as last presented, without a paint of its own.
        const auto shown = [this](const Window::ControlRect& area) {
            int width = 0, height = 0;
            const std::vector<std::uint32_t> pixels = Ui::Testing::shownWindowImage(mainWindow, &width, &height);
            std::vector<std::uint32_t> part;
            for (int y = area.top; y < area.top + area.height; ++y)
                for (int x = area.left; x < area.left + area.width; ++x)
                    part.push_back(x >= 0 && y >= 0 && x < width && y < height
                                       ? pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFFu
                                       : 0xdeadbeefu);
            return part;
        };
        // A mark at the left of the row's name, which only a paint of the whole block draws over.
        const Window::ControlRect mark{row->controlRect.left + 2, row->controlRect.top + 2, 4, 4};
        {
            Window::WindowClientRenderTarget::PaintScope scope(*window);
            ASSERT_TRUE(scope.active() && window->brushSet);
            const float left = static_cast<float>(mark.left - window->rect[0]);
            const float top = static_cast<float>(mark.top - window->rect[1]);
            window->fillRectangle(left, top, left + 4.0f, top + 4.0f, Control::brushOf(window->brushSet->BorderSelect));
        }
        const std::vector<std::uint32_t> marked(16, 0xf0f0f0u);
        ASSERT_EQ(shown(mark), marked) << "the mark was not drawn";
        const Window::ControlRect gauge = window->header->gauge.controlRect;
        const Window::ControlRect cell = row->startCell.face.controlRect;
        const std::vector<std::uint32_t> gaugeBefore = shown(gauge), cellBefore = shown(cell);

        // Each frame of playback moves the cursor: the gauge and the row's cells follow, nothing else is
        // drawn again.
        edit->setCurrentFrame(70);
        EXPECT_DOUBLE_EQ(row->startCell.getValue(), 222);
        EXPECT_NE(shown(gauge), gaugeBefore) << "the gauge's cursor did not move";
        EXPECT_NE(shown(cell), cellBefore) << "the row still shows the first section";
        EXPECT_EQ(shown(mark), marked) << "the whole window was drawn again";
    });
}

// The style's Background in a colour nothing else of the window draws, for the strip below the blocks.
class SettingWindowStripTest : public SettingWindowScrollTest {
protected:
    void SetUp() override {
        SettingWindowScrollTest::SetUp();
        std::string style;
        {
            std::ifstream in(dir.path() / "style.conf", std::ios::binary);
            style.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const std::string key = "\nBackground=";
        const std::size_t at = style.find(key);
        ASSERT_NE(at, std::string::npos);
        style.replace(at + key.size(), style.find('\n', at + 1) - at - key.size(), "ff00ff");
        dir.write("style.conf", style);
    }
};

TEST_F(SettingWindowStripTest, ShortContentStaysUnscrolledOverBackgroundAndTallContentStopsAtTheBottomMargin) {
    runWithWindow([this] {
        makeSelected(1, L"図形", L"反転");
        ASSERT_FALSE(window->blocks.empty());
        const int top = window->rect[1], h = window->rect[3];
        const int x = window->blockArea.left + 6;
        // Folded, the two blocks end well above the window's bottom: no scroll reaches past 0.
        window->blocks.front()->toggleFoldAll();
        ASSERT_LT(window->headerHeight() + window->contentHeight + 8, h);
        for (const int wanted : {100, 1 << 30}) {
            window->scrollTo(wanted);
            EXPECT_EQ(window->scrollPosition(), 0) << wanted;
        }
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, top + h - 4, T::NoButton, 0);
        T::sendWheelEvent(mainWindow, x, top + h - 4, -120, 0);
        EXPECT_EQ(window->scrollPosition(), 0);
        const int blocksEnd = top + window->headerHeight() + window->contentHeight;
        for (const int y : {blocksEnd + 1, (blocksEnd + top + h) / 2, top + h - 2})
            EXPECT_EQ(pixel(x, y), 0xff00ffu) << "y " << y << " below the blocks ending at " << blocksEnd;

        // Unfolded they are taller than the window: the last one scrolls up until the margin remains.
        window->blocks.front()->toggleFoldAll();
        const int r = Setting::SettingItemHeight + 2;
        const int margin = std::clamp(h / 8, r, 4 * r);
        ASSERT_GT(window->headerHeight() + window->contentHeight, h);
        window->scrollTo(1 << 30);
        EXPECT_EQ(window->scrollPosition(), window->contentHeight - h + window->headerHeight() + margin);
        const Window::ControlRect& last = window->blocks.back()->controlRect;
        EXPECT_EQ(last.top + last.height, top + h - margin);
        EXPECT_EQ(pixel(x, top + h - margin / 2), 0xff00ffu);
    });
}

TEST_F(SettingWindowScrollTest, TheContextMenuLabelsComeFromTheMenuTableWhileALanguageIsLoaded) {
    runWithWindow([this] {
        makeSelected(1, L"図形", L"反転");
        window->blocks.front()->toggleFoldAll();
        // Paths from the menu's top; one label holds a slash of its own.
        using Path = std::vector<std::wstring>;
        const std::wstring options = L"オプション", view = L"区間表示";
        const std::vector<Path> paths = {
            {L"フィルタ効果を追加"},
            {L"貼り付け"},
            {L"全ての項目を折りたたみ/展開"},
            {options},
            {options, view},
            {options, view, L"区間表示しない"},
            {options, view, L"区間表示する"},
            {options, view, L"2点間のみ表示"},
            {options, L"スライダーの移動量の設定"},
            {options, L"スライダーをクリックした位置に移動"},
            {options, L"スライダーのつまみを表示"},
            {options, L"スライダーの増減ボタンを表示"},
            {options, L"スライダーの値の位置を表示"},
            {options, L"スライド時にマウスを移動しない"},
            {options, L"再生位置をフレーム番号で表示"},
            {options, L"サブグループ項目を表示"},
        };
        const auto find = [](const Ui::MenuItems& items, const Path& path, const std::wstring& prefix) {
            const Ui::MenuItems* level = &items;
            const Ui::MenuItem* found = nullptr;
            for (const std::wstring& label : path) {
                found = nullptr;
                for (const Ui::MenuItem& item : *level)
                    if (item.text == prefix + label) found = &item;
                if (!found) return found;
                level = &found->children;
            }
            return found;
        };
        const auto name = [](const Path& path) { return System::wideToUtf8(path.back()); };
        auto* translate = System::Singleton<Translate::TranslateService>::instance();
        ASSERT_NE(translate, nullptr);
        for (const Path& path : paths) translate->menuTable[path.back()] = L"T:" + path.back();
        Translate::translationActive = true;
        const Ui::MenuItems shown = chooseFromContextMenu(L"");
        Translate::translationActive = false;
        for (const Path& path : paths) EXPECT_NE(find(shown, path, L"T:"), nullptr) << name(path);
        // The marks stay with their items: the mode in use and the options that are on.
        const Ui::MenuItem* mode = find(shown, paths[6], L"T:");
        ASSERT_NE(mode, nullptr);
        EXPECT_TRUE(mode->checked);
        const Ui::MenuItem* labels = find(shown, paths.back(), L"T:");
        ASSERT_NE(labels, nullptr);
        EXPECT_TRUE(labels->checked);
        // With no language loaded the table is not used.
        const Ui::MenuItems plain = chooseFromContextMenu(L"");
        for (const Path& path : paths) EXPECT_NE(find(plain, path, L""), nullptr) << name(path);
        for (const Path& path : paths) translate->menuTable.erase(path.back());
    });
}

// Floating the window builds it anew in place: the new one shows the focus object with the options the old
// one was left with, follows the cursor and is the only one the events reach.
TEST_F(SettingWindowScrollTest, AWindowFloatedFromItsMenuIsBuiltAgainWithItsObjectAndOptions) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"反転").front();
        object->end = 99;
        object->sections = {50};
        edit->setCurrentFrame(80);
        window->rebuild();
        ASSERT_FALSE(window->blocks.empty());
        window->blocks.front()->toggleFoldAll();
        chooseFromContextMenu(L"オプション/スライダーのつまみを表示");
        ASSERT_EQ(static_cast<int>(window->sliderThumb), 1);
        chooseFromContextMenu(L"オプション/区間表示/2点間のみ表示");
        ASSERT_EQ(static_cast<int>(window->sectionViewMode), 1);

        chooseFromContextMenu(L"ウィンドウ配置/ウィンドウを分離");
        window = System::Singleton<Component::SettingComponent>::instance();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isFloating());
        EXPECT_FALSE(window->hidden);
        EXPECT_EQ(static_cast<int>(window->sliderThumb), 1);
        EXPECT_EQ(static_cast<int>(window->sectionViewMode), 1);
        EXPECT_EQ(window->getFocusObject(), object);
        EXPECT_EQ(window->blocks.size(), 2u);
        EXPECT_EQ(window->sectionCount, 2);
        EXPECT_EQ(window->currentIndex, 2) << "the end point is nearest to 80 in mode 1";
        EXPECT_TRUE(window->header->addButton.enabled);

        // The events of the running program reach the new window; the old one, gone, hears nothing.
        Event::EventInstance listener;
        std::vector<int> sections;
        Event::EventService* events = window->eventService();
        ASSERT_NE(events, nullptr);
        events->addListener(events->updateSettingSectionHandlers, &listener,
                            [&sections](int section) { sections.push_back(section); });
        edit->setCurrentFrame(10);
        EXPECT_EQ(window->currentIndex, 0);
        EXPECT_EQ(window->header->gauge.cursorFrame, 10);
        EXPECT_EQ(sections, std::vector<int>{0});
        edit->setFocusObject(nullptr);
        EXPECT_EQ(window->getFocusObject(), nullptr);
        EXPECT_TRUE(window->blocks.empty());
    });
}

TEST_F(SettingWindowScrollTest, TheWindowsMenuAppendsAChosenOrPastedFilterAndOffersTheObjectsFilters) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"反転").front();
        const auto filters = [](const Edit::Object& o) {
            std::vector<std::wstring> names;
            for (const auto& effect : o.effects)
                if (effect->kind == Effect::EffectBase::kFilter) names.push_back(effect->name);
            return names;
        };
        window->blocks.front()->toggleFoldAll();
        chooseFromContextMenu(L"フィルタ効果を追加/ぼかし/ぼかし");
        EXPECT_EQ(filters(*object), (std::vector<std::wstring>{L"反転", L"ぼかし"}));
        ASSERT_EQ(window->blocks.size(), 3u);

        // The flip block copied from its own menu; the window's paste puts the copy after the last filter.
        const Component::EffectSettingHeader& header = *window->blocks[1]->header;
        T::scriptPopupMenuChoice([](const Ui::MenuItems& items) -> std::uint32_t {
            const Ui::MenuItem* item = findShown(items, L"コピー");
            return item ? item->id : 0;
        });
        const int hx = header.nameText.controlRect.left + 4;
        const int hy = header.nameText.controlRect.top + header.nameText.controlRect.height / 2;
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, hx, hy, T::NoButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, hx, hy, T::RightButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, hx, hy, T::RightButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, T::NoButton, 0);
        ASSERT_EQ(window->clipboard.size(), 1u);
        const Ui::MenuItems shown = chooseFromContextMenu(L"貼り付け");
        const Ui::MenuItem* paste = findShown(shown, L"貼り付け");
        ASSERT_NE(paste, nullptr);
        EXPECT_TRUE(paste->enabled);
        EXPECT_EQ(filters(*object), (std::vector<std::wstring>{L"反転", L"ぼかし", L"反転"}));

        // A filter object offers the filters a filter object runs (no keys), of both media; a figure the
        // video filters; a sound the audio filters.
        const struct {
            const wchar_t* kind;
            std::vector<const wchar_t*> offered, absent;
        } cases[] = {
            {L"フィルタオブジェクト", {L"ぼかし", L"音量調整"}, {L"クロマキー"}},
            {L"図形", {L"ぼかし", L"クロマキー"}, {L"音量調整"}},
            {L"音声ファイル", {L"音量調整"}, {L"ぼかし"}},
        };
        int layer = 1;
        for (const auto& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.kind));
            std::shared_ptr<Edit::Object> other = Edit::EditCommand::createObject(c.kind, layer++, 0);
            ASSERT_TRUE(other);
            edit->setFocusObject(other);
            ASSERT_FALSE(window->blocks.empty());
            window->blocks.front()->toggleFoldAll();
            const Ui::MenuItems menu = chooseFromContextMenu(L"");
            ASSERT_FALSE(menu.empty());
            ASSERT_EQ(menu[0].text, L"フィルタ効果を追加");
            for (const wchar_t* name : c.offered)
                EXPECT_NE(findAnywhere(menu[0].children, name), nullptr) << System::wideToUtf8(name);
            for (const wchar_t* name : c.absent)
                EXPECT_EQ(findAnywhere(menu[0].children, name), nullptr) << System::wideToUtf8(name);
        }
    });
}

}  // namespace
