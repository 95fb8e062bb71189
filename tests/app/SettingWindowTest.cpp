// The object setting window as the program installs it: the real service table runs, the window is
// shown in the main window and driven through the real dispatcher. A check toggled on the focused object
// changes the same check of every selected object in one undo step; the anchors see the window's object.
// With MOBRIX_SCREENSHOT_DIR set, the drawn window is written there as setting.png, setting-dragged.png
// and setting-undone.png (scripts/setting-screenshot.sh).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "SettingWindowFixture.h"
#include "component/setting/EffectColorSettingComponent.h"
#include "component/setting/EffectItemColorControl.h"
#include "component/setting/EffectItemControl.h"
#include "component/setting/EffectItemFileControls.h"
#include "component/setting/EffectItemNumberControl.h"
#include "component/setting/EffectItemSelectControls.h"
#include "component/setting/EffectItemTextControls.h"
#include "component/setting/EffectSetting.h"
#include "component/setting/EffectSettingHeader.h"
#include "component/setting/EffectTextSettingComponent.h"
#include "component/setting/EffectTimeSettingComponent.h"
#include "component/setting/SettingComponent.h"
#include "edit/EditService.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/EditCommand.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemText.h"
#include "effect/EffectService.h"
#include "effect/MovementBase.h"
#include "effect/MovementDefine.h"
#include "effects/AnchorEffects.h"
#include "effects/EdgeFilter.h"
#include "effects/InputMovieEffect.h"
#include "effects/TextInput.h"
#include "platform/imaging/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PopupList.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "plugin/CommonPluginService.h"
#include "plugin/sdk/PluginSdk.h"
#include "support/AppFolder.h"
#include "support/LogCapture.h"
#include "support/ProgramState.h"
#include "support/TempDir.h"
#include "support/TranslationEntries.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/IconShape.h"
#include "window/ListBox.h"
#include "window/MovementSettingDialog.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/control/ScrollBarControl.h"
#include "window/model/PopupMenu.h"

namespace {

namespace Ui = Platform::Ui;
using Component::SettingComponent;
using Ui::Message;

class SettingWindowTest : public SettingWindowFixtures::SettingWindowProgram {
protected:
    // A click on the movement button of the number row named so, with Alt held or not.
    void pressMovementButton(const std::wstring& name, bool alt);
    // A click with the window system's own mouse events in the middle of the field, which gives it the
    // keyboard focus; the window those events, and keys typed after them, go to.
    static Ui::WindowHandle clickIntoField(const Control::EditControl& field) {
        const Ui::WindowHandle handle = field.container->owner->controlWindow();
        const int x = field.controlRect.left + field.controlRect.width / 2;
        const int y = field.controlRect.top + field.controlRect.height / 2;
        namespace T = Ui::Testing;
        T::sendMouseEvent(handle, T::MouseEventKind::Move, x, y, T::NoButton, T::NoModifier);
        T::sendMouseEvent(handle, T::MouseEventKind::Press, x, y, T::LeftButton, T::NoModifier);
        T::sendMouseEvent(handle, T::MouseEventKind::Release, x, y, T::NoButton, T::NoModifier);
        Ui::processPendingMessages();
        return handle;
    }
    // The start cell of the 拡大率 row, scrolled into view; looked up again at each call, since an edit may
    // rebuild the rows.
    Control::SliderInputControl& zoomCell() {
        auto* zoom = row<Component::EffectItemNumberControl>(L"拡大率");
        EXPECT_NE(zoom, nullptr);
        scrollIntoView(*zoom);
        return zoom->startCell;
    }
    // Opens the zoom cell's edit with a click, empties it (it opens with its text selected), types the keys,
    // turns the wheel over the open edit by a notch when asked, and confirms with Enter.
    void typeIntoZoomCell(const char16_t* keys, int wheel = 0) {
        Control::SliderInputControl& face = zoomCell();
        clickAt(centreX(face.face), centreY(face.face));
        ASSERT_TRUE(face.edit.visible);
        Ui::sendMessage(mainWindow, Message::Char, u'\b', 0);
        for (const char16_t* ch = keys; *ch; ++ch) Ui::sendMessage(mainWindow, Message::Char, *ch, 0);
        if (wheel) {
            int sx = centreX(face.edit), sy = centreY(face.edit);
            Ui::clientToScreen(mainWindow, sx, sy);
            Ui::sendMessage(mainWindow, Message::MouseWheel, Ui::wheelParam(wheel, 0), Ui::packPoint(sx, sy));
        }
        Ui::sendMessage(mainWindow, Message::KeyDown, Ui::VirtualKey::Return, 0);
    }
    static Effect::EffectItemCheck& flipOf(const Edit::Object& object) {
        for (const auto& effect : object.effects)
            if (std::wstring(effect->name) == L"反転")
                return effect->findItem(L"上下反転")->to<Effect::EffectItemCheck>();
        throw std::runtime_error("no invert filter");
    }

    // Clicks the row's cell, replaces its text by the digit and presses Return; false when no edit opened.
    bool typeWholeNumber(Component::EffectItemIntegerControl& row, char16_t digit) {
        scrollIntoView(row);
        clickAt(centreX(row.cell.face), centreY(row.cell.face));
        if (!row.cell.edit.visible) return false;
        Ui::sendMessage(mainWindow, Message::KeyDown, Ui::VirtualKey::End, 0);
        // A Backspace is its key and its character, as the desktop sends them: the edit deletes on the character.
        for (int i = 0; i < 8; ++i) {
            Ui::sendMessage(mainWindow, Message::KeyDown, Ui::VirtualKey::Back, 0);
            Ui::sendMessage(mainWindow, Message::Char, 0x08, 0);
        }
        Ui::sendMessage(mainWindow, Message::Char, digit, 0);
        Ui::sendMessage(mainWindow, Message::KeyDown, Ui::VirtualKey::Return, 0);
        send(Message::MouseMove, 1, 1);
        return true;
    }

    // Two text objects, both selected, and two of the rows the window shows for the focused one.
    template <typename Row>
    struct TextRows {
        std::vector<std::shared_ptr<Edit::Object>> objects;
        Row* first;
        Row* second;
        bool ready() const { return objects.size() == 2 && first && second; }
    };
    template <typename Row>
    TextRows<Row> twoTextObjects(const wchar_t* first, const wchar_t* second) {
        std::vector<std::shared_ptr<Edit::Object>> objects = makeSelected(2, L"テキスト", L"");
        return {std::move(objects), row<Row>(first), row<Row>(second)};
    }

    Component::EffectItemCheckControl* flipRow() {
        for (const auto& block : window->blocks) {
            if (std::wstring(block->effect->name) != L"反転") continue;
            for (const auto& row : block->itemControls)
                if (row->getItem() && row->getItem()->name == L"上下反転")
                    return dynamic_cast<Component::EffectItemCheckControl*>(row.get());
        }
        return nullptr;
    }
};

TEST_F(SettingWindowTest, ShowsTheFocusObjectWithOneBlockPerEffectAndTellsTheAnchors) {
    runWithWindow([this] {
        const auto objects = makeSelectedFigures(1);
        ASSERT_EQ(window->getFocusObject(), objects.front());
        // The figure's input and output share a block; the filter has its own.
        ASSERT_EQ(window->blocks.size(), 2u);
        EXPECT_TRUE(window->blocks[0]->outputEffect);
        EXPECT_EQ(std::wstring(window->blocks[1]->effect->name), L"反転");
        EXPECT_GT(window->contentHeight, 0);
        const Effect::AnchorEffects::SettingWindowTarget target = Effect::AnchorEffects::settingWindowTarget();
        EXPECT_EQ(target.object, objects.front());
        EXPECT_EQ(target.sectionPoint, window->currentIndex);
    });
}

TEST_F(SettingWindowTest, ACheckClickedOnTheRowChangesEverySelectedObjectInOneStep) {
    runWithWindow([this] {
        const auto objects = makeSelectedFigures(3);
        Component::EffectItemCheckControl* row = flipRow();
        ASSERT_NE(row, nullptr);
        // Scrolled into view: the filter's block follows the figure's rows.
        window->scrollTo(row->fullRect.top - window->blockArea.top + window->scrollPosition());
        ASSERT_GT(row->check.controlRect.width, 0);
        ASSERT_GT(row->check.controlRect.height, 0);
        clickAt(centreX(row->check), centreY(row->check), true);
        for (const auto& object : objects) EXPECT_EQ(flipOf(*object).value, 1);
        EXPECT_FALSE(undo->isGroupOpen());
        // One step takes all three back; the objects themselves stay.
        undo->undo();
        for (const auto& object : objects) {
            EXPECT_EQ(flipOf(*object).value, 0);
            EXPECT_GE(object->layer, 0);
        }
        // The undo reached the row again.
        ASSERT_NE(flipRow(), nullptr);
        EXPECT_FALSE(flipRow()->check.isChecked);
    });
}

// Only a row with a click action lights up under the pointer: the check row's margin turns GroupingHover,
// a number row's margin keeps the block's Grouping (the shipped style's colours).
TEST_F(SettingWindowTest, HoveringLightsACheckRowButNotARowWithoutAClickAction) {
    runWithWindow([this] {
        makeSelectedFigures(1);
        Component::EffectItemCheckControl* check = flipRow();
        ASSERT_NE(check, nullptr);
        // The figure's last number row and the filter's check row in view together.
        const Component::EffectItemNumberControl* number = nullptr;
        for (const auto& block : window->blocks)
            for (const auto& control : block->itemControls)
                if (auto* found = dynamic_cast<const Component::EffectItemNumberControl*>(control.get()))
                    if (found->fullRect.top < check->fullRect.top) number = found;
        ASSERT_NE(number, nullptr);
        scrollIntoView(*number);
        check = flipRow();
        ASSERT_GT(check->controlRect.height, 2);
        ASSERT_FALSE(number->clickAction);
        ASSERT_GT(number->controlRect.height, 2);
        const int checkX = check->controlRect.left + 1, checkY = centreY(*check);
        const int numberX = number->controlRect.left + 1, numberY = centreY(*number);
        send(Message::MouseMove, 1, 1);
        const std::uint32_t idle = pixel(checkX, checkY);
        EXPECT_EQ(idle, 0x2c2c2cu) << "idle: Grouping";
        EXPECT_EQ(pixel(numberX, numberY), idle);
        send(Message::MouseMove, checkX, checkY);
        EXPECT_EQ(pixel(checkX, checkY), 0x383838u) << "over the check row: GroupingHover";
        send(Message::MouseMove, numberX, numberY);
        EXPECT_EQ(pixel(numberX, numberY), idle) << "a row without a click action";
        EXPECT_EQ(pixel(checkX, checkY), idle) << "the check row left again";
        // With its block's menu open under the pointer the row is drawn inset in GroupingSelect; the 2 pixels
        // around stay the block's own (its GroupingSelect fill), so the row shows no frame of another colour.
        std::uint32_t highlighted = 0, ringAbove = 0, ringBelow = 0;
        const int rowTop = check->controlRect.top, rowBottom = rowTop + check->controlRect.height - 1;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu&, Window::MenuPoint) -> std::uint32_t {
            highlighted = pixel(checkX + 2, checkY);
            ringAbove = pixel(checkX + 2, rowTop);
            ringBelow = pixel(checkX + 2, rowBottom);
            return 0;
        });
        rightClickAt(checkX + 2, checkY);
        Window::PopupMenu::setTracker({});
        EXPECT_EQ(highlighted, 0x44505cu);
        EXPECT_EQ(ringAbove, 0x44505cu) << "the row's top 2 pixels: the highlighted block's fill";
        EXPECT_EQ(ringBelow, 0x44505cu) << "the row's bottom 2 pixels: the highlighted block's fill";
        send(Message::MouseMove, 1, 1);
    });
}

TEST_F(SettingWindowTest, ARowThatTakesNoFileRefusesOneAndKeepsItsValue) {
    runWithWindow([this] {
        const auto objects = makeSelectedFigures(1);
        Component::EffectItemCheckControl* check = flipRow();
        ASSERT_NE(check, nullptr);
        try {
            check->updateFile(L"picture.png");
            ADD_FAILURE() << "a check row took a file";
        } catch (const std::exception& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find("not implement."), std::string::npos) << text;
            EXPECT_NE(text.find("Component::EffectItemBaseControl::updateFile"), std::string::npos) << text;
        }
        EXPECT_EQ(flipOf(*objects[0]).value, 0);
    });
}

TEST_F(SettingWindowTest, AnObjectWhoseItemDiffersAtThatPlaceIsLeftAlone) {
    runWithWindow([this] {
        const auto objects = makeSelectedFigures(2);
        // The second object's item at that place gets another name: it is not the same item.
        Effect::EffectItemCheck& other = flipOf(*objects[1]);
        other.name = L"別の項目";
        Component::EffectItemCheckControl* row = flipRow();
        ASSERT_NE(row, nullptr);
        row->setValue(true);
        EXPECT_EQ(flipOf(*objects[0]).value, 1);
        EXPECT_EQ(other.value, 0);
        other.name = L"上下反転";
    });
}

TEST_F(SettingWindowTest, FoldingABlockFromItsOwnButtonRebuildsItsRowsAndTurnsItsTriangle) {
    runWithWindow([this] {
        makeSelectedFigures(1);
        Component::EffectSetting& block = *window->blocks[0];
        ASSERT_FALSE(block.itemControls.empty());
        Control::IconButtonControl& fold = block.header->foldButton;
        EXPECT_EQ(fold.icon, &Control::IconShape::TriangleDown);
        const std::int32_t before = window->contentHeight;
        namespace T = Ui::Testing;
        const auto press = [&] {
            const int x = centreX(fold), y = centreY(fold);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
        };
        press();
        EXPECT_TRUE(block.itemControls.empty());
        EXPECT_LT(window->contentHeight, before);
        EXPECT_EQ(fold.icon, &Control::IconShape::Play);
        press();
        EXPECT_FALSE(block.itemControls.empty());
        EXPECT_EQ(window->contentHeight, before);
        EXPECT_EQ(fold.icon, &Control::IconShape::TriangleDown);
    });
}

TEST_F(SettingWindowTest, CameraControlOnTurnsClippingOffInTheSameStep) {
    runWithWindow([this] {
        const auto object = makeSelectedFigures(1).front();
        object->clipping = 1;
        object->camera = 0;
        Edit::EditCommand::setEnableCameraObject(object, true);
        EXPECT_EQ(object->camera, 1);
        EXPECT_EQ(object->clipping, 0);
        undo->undo();
        EXPECT_EQ(object->camera, 0);
        EXPECT_EQ(object->clipping, 1);
    });
}

TEST_F(SettingWindowTest, MidpointsSpacedEvenlyInOneStep) {
    runWithWindow([this] {
        const auto object = makeSelectedFigures(1).front();
        struct Case {
            std::int32_t end;
            std::vector<std::int32_t> spaced;
        };
        for (const Case& c : {Case{99, {25, 50, 75}}, Case{9, {2, 5, 7}}}) {
            object->end = c.end;
            object->sections = {1, 2, 3};
            Edit::EditCommand::changeSectionSpaceEvenly(object);
            EXPECT_EQ(object->sections, c.spaced);
            undo->undo();
            EXPECT_EQ(object->sections, (std::vector<std::int32_t>{1, 2, 3}));
        }
    });
}

Component::EffectItemNumberControl* numberRow(const std::wstring& name) {
    SettingComponent* window = System::Singleton<SettingComponent>::instance();
    for (const auto& block : window->blocks)
        for (const auto& row : block->itemControls)
            if (row->getItem() && row->getItem()->name == name)
                return dynamic_cast<Component::EffectItemNumberControl*>(row.get());
    return nullptr;
}

void SettingWindowTest::pressMovementButton(const std::wstring& name, bool alt) {
    Component::EffectItemNumberControl* row = numberRow(name);
    ASSERT_NE(row, nullptr);
    scrollIntoView(*row);
    const Window::WindowControl& button = *row->movementButton;
    Ui::Testing::setKeyDown(Ui::VirtualKey::Menu, alt);
    clickAt(button.controlRect.left + 6, centreY(button), true);
    Ui::Testing::setKeyDown(Ui::VirtualKey::Menu, false);
}

Effect::EffectItemNumber& zoomOf(const Edit::Object& object) {
    for (const auto& effect : object.effects)
        if (Effect::EffectItem* item = effect->findItem(L"拡大率")) return item->to<Effect::EffectItemNumber>();
    throw std::runtime_error("no zoom");
}

// What a plug-in writes into an item of the focus object shows in that item's row as the section closes,
// and one undo puts the row back.
TEST_F(SettingWindowTest, AValueAPluginSetsOnTheFocusObjectShowsInItsRowAtOnce) {
    runWithWindow([this] {
        const auto objects = makeSelectedFigures(1);
        ASSERT_EQ(objects.size(), 1u);
        const std::wstring before = zoomCell().valueText;
        ASSERT_FALSE(before.empty());
        static std::u16string effectName;
        effectName.clear();
        for (const auto& effect : objects.front()->effects)
            if (effect->findItem(L"拡大率"))
                for (const wchar_t* c = effect->name; *c; ++c) effectName += static_cast<char16_t>(*c);
        ASSERT_FALSE(effectName.empty());
        static bool set = false;
        set = false;
        Plugin::CommonPluginService* plugins = Plugin::CommonPluginService::instance();
        ASSERT_NE(plugins, nullptr);
        ASSERT_TRUE(plugins->callEditSection(nullptr, [](void*, EDIT_SECTION* e) {
            set = e->set_object_item_value(e->get_focus_object(), effectName.c_str(), u"拡大率", "250");
        }));
        ASSERT_TRUE(set);
        ASSERT_DOUBLE_EQ(zoomOf(*objects.front()).pointValue(0), 250.0);
        EXPECT_NE(zoomCell().valueText, before);
        EXPECT_NE(zoomCell().valueText.find(L"250"), std::wstring::npos) << System::wideToUtf8(zoomCell().valueText);
        System::Singleton<Undo::UndoService>::instance()->undo();
        EXPECT_EQ(zoomCell().valueText, before);
    });
}

// The focus a plug-in moves is the object the window shows; when it deletes the focus object, the window
// lets it go.
TEST_F(SettingWindowTest, TheWindowFollowsTheFocusAPluginSetsAndDropsTheObjectItDeletes) {
    runWithWindow([this] {
        const auto objects = makeSelectedFigures(2);
        ASSERT_EQ(objects.size(), 2u);
        ASSERT_EQ(window->getFocusObject(), objects[0]);
        Plugin::CommonPluginService* plugins = Plugin::CommonPluginService::instance();
        ASSERT_NE(plugins, nullptr);
        ASSERT_TRUE(plugins->callEditSection(
            nullptr, [](void*, EDIT_SECTION* e) { e->set_focus_object(e->find_object(1, 0)); }));
        EXPECT_EQ(window->getFocusObject(), objects[1]);
        EXPECT_EQ(edit->currentScene->getFocusObject(), objects[1]);
        ASSERT_TRUE(
            plugins->callEditSection(nullptr, [](void*, EDIT_SECTION* e) { e->delete_object(e->get_focus_object()); }));
        EXPECT_EQ(objects[1]->layer, -1);
        EXPECT_EQ(window->getFocusObject(), nullptr);
    });
}

TEST_F(SettingWindowTest, DraggingANumberCellIsOneStepForEverySelectedObject) {
    runWithWindow([this] {
        const auto objects = makeSelectedFigures(3);
        Component::EffectItemNumberControl* row = numberRow(L"拡大率");
        ASSERT_NE(row, nullptr);
        Control::SliderInputControl& cell = row->startCell;
        ASSERT_GT(cell.face.controlRect.width, 0);
        const double before = zoomOf(*objects[0]).pointValue(0);
        dragFace(cell, 60);
        const double after = zoomOf(*objects[0]).pointValue(0);
        EXPECT_GT(after, before);
        for (const auto& object : objects) EXPECT_EQ(zoomOf(*object).pointValue(0), after);
        EXPECT_FALSE(undo->isGroupOpen());
        undo->undo();
        for (const auto& object : objects) EXPECT_EQ(zoomOf(*object).pointValue(0), before);
        EXPECT_GE(objects[0]->layer, 0);
        // The step holds the whole drag: redo brings back its last value, not its first step's.
        undo->redo();
        for (const auto& object : objects) EXPECT_EQ(zoomOf(*object).pointValue(0), after);

        // Right and then back left past the start within one press, by the window system's own events:
        // the value follows both ways, and the press is one step.
        namespace T = Ui::Testing;
        // Undo and redo may have built the rows anew.
        Component::EffectItemNumberControl* again = numberRow(L"拡大率");
        ASSERT_NE(again, nullptr);
        const int x = centreX(again->startCell.face), y = centreY(again->startCell.face);
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
        for (int d = 10; d <= 60; d += 10)
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x + d, y, T::LeftButton, 0);
        const double right = zoomOf(*objects[0]).pointValue(0);
        EXPECT_GT(right, after);
        for (int d = 50; d >= -60; d -= 10)
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x + d, y, T::LeftButton, 0);
        const double left = zoomOf(*objects[0]).pointValue(0);
        EXPECT_LT(left, after);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x - 60, y, T::LeftButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, 0, 0);
        for (const auto& object : objects) EXPECT_EQ(zoomOf(*object).pointValue(0), left);
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
        undo->undo();
        for (const auto& object : objects) EXPECT_EQ(zoomOf(*object).pointValue(0), after);

        // A drag that ends where it began leaves the values as they were and no step: undo still takes
        // back the drag before it.
        undo->redo();
        const std::size_t kept = edit->currentScene->undoHistory.steps.size();
        again = numberRow(L"拡大率");
        ASSERT_NE(again, nullptr);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
        for (const int d : {20, 40, 20, 0})
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x + d, y, T::LeftButton, 0);
        EXPECT_TRUE(undo->isGroupOpen());
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, 0, 0);
        EXPECT_FALSE(undo->isGroupOpen());
        EXPECT_FALSE(again->startCell.edit.visible) << "a drag opens no edit";
        for (const auto& object : objects) EXPECT_EQ(zoomOf(*object).pointValue(0), left);
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), kept);
        undo->undo();
        for (const auto& object : objects) EXPECT_EQ(zoomOf(*object).pointValue(0), after);
    });
}

TEST_F(SettingWindowTest, TypedTextAndCtrlWheelNotchesOnANumberCellAreOneStepEachAndNoneAtTheLimit) {
    runWithWindow([this] {
        const auto objects = makeSelectedFigures(1);
        const Edit::Object& object = *objects.front();
        const auto steps = [this] { return edit->currentScene->undoHistory.steps.size(); };
        const struct {
            const char16_t* text;
            double value;
        } typed[] = {
            {u"1+", 1.0},         // the expression fails: the number before the operator is read
            {u"", 100.0},         // an emptied edit restores the default
            {u"0.5005", 0.501},   // a decimal half rounds away from zero (0.5005 * 1000 is 500.49999999999994)
            {u"20000", 10000.0},  // clamped to the range
        };
        for (const auto& c : typed) {
            SCOPED_TRACE(c.value);
            const std::size_t before = steps();
            typeIntoZoomCell(c.text);
            send(Message::MouseMove, 1, 1);
            EXPECT_DOUBLE_EQ(zoomOf(object).pointValue(0), c.value);
            EXPECT_EQ(steps(), before + 1) << "everything typed while the edit is open is one step";
        }
        // At the maximum a notch that would raise the value changes nothing and leaves no step.
        std::size_t before = steps();
        wheelAt(centreX(zoomCell().face), centreY(zoomCell().face), -120, true);
        EXPECT_DOUBLE_EQ(zoomOf(object).pointValue(0), 10000.0);
        EXPECT_EQ(steps(), before);
        // One notch away from the user lowers by the wheel step (one display unit); with Shift by one unit.
        wheelAt(centreX(zoomCell().face), centreY(zoomCell().face), 120, true);
        EXPECT_DOUBLE_EQ(zoomOf(object).pointValue(0), 9999.0);
        Ui::Testing::setKeyDown(Ui::VirtualKey::Shift, true);
        wheelAt(centreX(zoomCell().face), centreY(zoomCell().face), 120, true);
        Ui::Testing::setKeyDown(Ui::VirtualKey::Shift, false);
        EXPECT_DOUBLE_EQ(zoomOf(object).pointValue(0), 9998.999);
        EXPECT_EQ(steps(), before + 2);
        // A negative step reverses the notches, however large it is.
        window->sliderWheelStep = -1e30f;
        wheelAt(centreX(zoomCell().face), centreY(zoomCell().face), -120, true);
        EXPECT_DOUBLE_EQ(zoomOf(object).pointValue(0), 0.0);
        wheelAt(centreX(zoomCell().face), centreY(zoomCell().face), 120, true);
        EXPECT_DOUBLE_EQ(zoomOf(object).pointValue(0), 10000.0);
        window->sliderWheelStep = 1.0f;
    });
}

// Esc leaves the edit as Enter does: what was typed stays applied, as one step.
TEST_F(SettingWindowTest, EscLeavesANumberCellsEditWithTheTypedValueKeptInOneStep) {
    runWithWindow([this] {
        const auto objects = makeSelectedFigures(2);
        const std::size_t before = edit->currentScene->undoHistory.steps.size();
        Control::SliderInputControl& face = zoomCell();
        clickAt(centreX(face.face), centreY(face.face));
        ASSERT_TRUE(face.edit.visible);
        for (const char16_t ch : std::u16string(u"\b2*3")) Ui::sendMessage(mainWindow, Message::Char, ch, 0);
        EXPECT_TRUE(undo->isGroupOpen());
        Ui::sendMessage(mainWindow, Message::KeyDown, Ui::VirtualKey::Escape, 0);
        send(Message::MouseMove, 1, 1);
        EXPECT_FALSE(zoomCell().edit.visible);
        EXPECT_FALSE(undo->isGroupOpen());
        for (const auto& object : objects) EXPECT_DOUBLE_EQ(zoomOf(*object).pointValue(0), 6.0);
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), before + 1);
        undo->undo();
        for (const auto& object : objects) EXPECT_DOUBLE_EQ(zoomOf(*object).pointValue(0), 100.0);
    });
}

// The buttons at either end of a cell step by the button step (at least one unit of the item), by one
// unit with Shift, each press one step; the window's option hides them on the rows built after it.
TEST_F(SettingWindowTest, ANumberCellsButtonsStepByTheButtonStepAndHideByTheOption) {
    runWithWindow([this] {
        const auto objects = makeSelectedFigures(2);
        const auto steps = [this] { return edit->currentScene->undoHistory.steps.size(); };
        const auto press = [this](const Window::WindowControl& button, bool shift) {
            Ui::Testing::setKeyDown(Ui::VirtualKey::Shift, shift);
            clickAt(centreX(button), centreY(button), true);
            Ui::Testing::setKeyDown(Ui::VirtualKey::Shift, false);
        };
        ASSERT_TRUE(zoomCell().increaseButton.visible);
        const double start = zoomOf(*objects[0]).pointValue(0);
        const struct {
            float step;
            bool shift, up;
            double change;
        } cases[] = {
            {0.0001f, false, true, 0.001},  // a tenth of a unit of this item rounds to nothing: one unit
            {0.001f, false, true, 0.001},  {0.5f, false, true, 0.5},
            {0.5f, false, false, -0.5},    {0.5f, true, true, 0.001},  // with Shift one unit whatever the step
            {2.0f, false, false, -2.0},
        };
        double expected = start;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.step << (c.shift ? " shift" : "") << (c.up ? " up" : " down"));
            window->sliderButtonStep = c.step;
            const std::size_t before = steps();
            Control::SliderInputControl& cell = zoomCell();
            press(c.up ? static_cast<Window::WindowControl&>(cell.increaseButton) : cell.decreaseButton, c.shift);
            expected += c.change;
            for (const auto& object : objects) EXPECT_NEAR(zoomOf(*object).pointValue(0), expected, 1e-9);
            EXPECT_EQ(steps(), before + 1);
            EXPECT_FALSE(undo->isGroupOpen());
        }
        window->sliderButtonStep = 0.001f;
        window->sliderButtonHidden = 1;
        window->rebuild();
        EXPECT_FALSE(zoomCell().increaseButton.visible);
        EXPECT_FALSE(zoomCell().decreaseButton.visible);
        window->sliderButtonHidden = 0;
    });
}

// The texts go through the program's own script engine. An expression it cannot evaluate (or evaluates to
// no number) gives the number it starts with; an endless quotient is a number beyond the range, limited.
TEST_F(SettingWindowTest, ATypedExpressionThatFailsGivesItsLeadingNumberAndAnEndlessOneIsLimited) {
    runWithWindow([this] {
        const auto objects = makeSelectedFigures(1);
        const Edit::Object& object = *objects.front();
        const auto steps = [this] { return edit->currentScene->undoHistory.steps.size(); };
        const struct {
            const char16_t* keys;  // typed after the opened edit's text is deleted
            int wheel;             // a notch over the open edit afterwards (0: none)
            double value;
        } cases[] = {
            {u"1+2\b", 0, 1.0},    // "1+2" is 3, then "1+" fails: the number before the plus sign
            {u"4*", -120, 5.0},    // the wheel steps the leading number of what was typed
            {u"7/0", 0, 10000.0},  // endless: limited to the maximum
            {u"-7/0", 0, 0.0},     // and to the minimum
            {u"3*(0/0)", 0, 3.0},  // no number at all: the leading digits
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.value);
            const std::size_t before = steps();
            typeIntoZoomCell(c.keys, c.wheel);
            send(Message::MouseMove, 1, 1);
            EXPECT_DOUBLE_EQ(zoomOf(object).pointValue(0), c.value);
            EXPECT_EQ(steps(), before + 1);
        }
        // Texts the engine computes to nothing are no value (not 0): all comment, or the chunk's empty
        // arguments. Typed over the selected text, they leave the value and the history alone.
        for (const std::u16string keys : {u"--", u"--5", u"...", u"(...)"}) {
            SCOPED_TRACE(std::string(keys.begin(), keys.end()));
            const std::size_t before = steps();
            Control::SliderInputControl& cell = zoomCell();
            const int x = centreX(cell.face), y = centreY(cell.face);
            namespace T = Ui::Testing;
            ASSERT_TRUE(T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0));
            ASSERT_TRUE(T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0));
            ASSERT_TRUE(T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, 0));
            ASSERT_TRUE(cell.edit.visible);
            // Each key as the window system sends it: its press with the character it types, its release.
            const auto type = [this](int qtKey, const std::wstring& typed) {
                EXPECT_TRUE(T::sendKeyEvent(mainWindow, true, qtKey, 0, typed, false));
                Ui::processPendingMessages();
                T::sendKeyEvent(mainWindow, false, qtKey, 0, typed, false);
                Ui::processPendingMessages();
            };
            for (const char16_t ch : keys) type(ch, std::wstring(1, static_cast<wchar_t>(ch)));
            EXPECT_EQ(cell.edit.text, std::wstring(keys.begin(), keys.end()));
            EXPECT_DOUBLE_EQ(zoomOf(object).pointValue(0), 3.0) << "while typing";
            type(0x01000004 /* Return */, L"\r");
            EXPECT_FALSE(cell.edit.visible);
            ASSERT_TRUE(T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, 0, 0));
            EXPECT_DOUBLE_EQ(zoomOf(object).pointValue(0), 3.0);
            EXPECT_EQ(zoomCell().valueText, L"3.000");
            EXPECT_EQ(steps(), before);
        }
    });
}

TEST(SettingNumberRowTest, PairViewAndShownIndexFollowTheModeAndThePoints) {
    using Row = Component::EffectItemNumberControl;
    struct Case {
        std::int32_t mode, points, section;
        bool pair;
        std::int32_t shown;
    };
    const Case cases[] = {
        {2, 1, 0, false, 0}, {2, 2, 0, true, 0},  {2, 3, 1, true, 1},  {2, 3, 5, true, 1},
        {1, 2, 0, true, 0},  {1, 3, 1, false, 1}, {1, 3, 5, false, 2}, {0, 3, 2, false, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Row::pairViewFor(c.mode, c.points), c.pair) << c.mode << "/" << c.points;
        EXPECT_EQ(Row::shownIndexFor(c.mode, c.points, c.section), c.shown) << c.mode << "/" << c.points;
    }
}

Component::EffectItemColorControl* colorRow() {
    SettingComponent* window = System::Singleton<SettingComponent>::instance();
    for (const auto& block : window->blocks)
        for (const auto& row : block->itemControls)
            if (auto* color = dynamic_cast<Component::EffectItemColorControl*>(row.get())) return color;
    return nullptr;
}

Effect::EffectItemColor& colorOf(const Edit::Object& object) {
    for (const auto& effect : object.effects)
        if (Effect::EffectItem* item = effect->findItem(L"色")) return item->to<Effect::EffectItemColor>();
    throw std::runtime_error("no colour");
}

TEST_F(SettingWindowTest, TypedHexTextIsOneStepOnEverySelectedObject) {
    runWithWindow([this] {
        const auto objects = makeSelectedFigures(3);
        Component::EffectItemColorControl* row = colorRow();
        ASSERT_NE(row, nullptr);
        Control::ButtonInputControl& input = row->hexInput;
        // What the input does while the user types: begin, each accepted text, end.
        input.beginChangeCallback(input);
        for (const wchar_t* text : {L"ff", L"ff80", L"ff8000"}) {
            input.valueText = text;
            input.valueChangedCallback(input);
        }
        input.endChangeCallback(input);
        for (const auto& object : objects) {
            const Effect::EffectItemColor& color = colorOf(*object);
            EXPECT_EQ(color.red, 255);
            EXPECT_EQ(color.green, 128);
            EXPECT_EQ(color.blue, 0);
        }
        EXPECT_EQ(row->hexInput.valueText, L"ff8000");
        EXPECT_EQ(row->rgbText.text, L"255,128,0");
        EXPECT_FALSE(undo->isGroupOpen());
        undo->undo();
        for (const auto& object : objects) EXPECT_EQ(colorOf(*object).rgb(), 0xffffffu);
        // Text that is no colour changes nothing; an empty text does not unset an item of type 10.
        for (const wchar_t* text : {L"zzzzzz", L""}) {
            input.beginChangeCallback(input);
            input.valueText = text;
            input.valueChangedCallback(input);
            input.endChangeCallback(input);
            EXPECT_EQ(colorOf(*objects[0]).rgb(), 0xffffffu);
            EXPECT_EQ(colorOf(*objects[0]).noColor, 0);
        }
    });
}

TEST(SettingColorRowTest, TheSwatchFrameContrastsWithTheColour) {
    using Row = Component::EffectItemColorControl;
    EXPECT_NEAR(Row::contrastGrey({128, 128, 128}), 0.2f, 1e-6);  // 0.502 - 0.66, limited
    EXPECT_NEAR(Row::contrastGrey({255, 255, 255}), 0.34f, 1e-5);
    EXPECT_NEAR(Row::contrastGrey({0, 0, 0}), 0.66f, 1e-6);
}

TEST_F(SettingWindowTest, TheTextRowShowsATextWindowEditOfTheSameLengthAndTypesOneStepPerChange) {
    runWithWindow([this] {
        namespace Vk = Ui::VirtualKey;
        std::shared_ptr<Edit::Object> first = Edit::EditCommand::createObject(L"テキスト", 0, 0);
        std::shared_ptr<Edit::Object> second = Edit::EditCommand::createObject(L"テキスト", 1, 0);
        ASSERT_TRUE(first && second);
        edit->selectObject(first, true);
        edit->selectObject(second, true);
        edit->setFocusObject(first);
        // The row as the window shows it now (an undo may rebuild the blocks).
        auto textRow = [this] { return row<Component::EffectItemTextControl>(); };
        auto& firstText = first->effects.front()->findItem(L"テキスト")->to<Effect::EffectItemText>();
        auto& secondText = second->effects.front()->findItem(L"テキスト")->to<Effect::EffectItemText>();
        // Keys typed into a field: a click gives it the focus, the caret goes to the end.
        const auto typeInto = [](Control::EditControl& field, const std::u16string& typed) {
            const Ui::WindowHandle handle = field.container->owner->controlWindow();
            const int x = field.controlRect.left + field.controlRect.width / 2;
            const int y = field.controlRect.top + field.controlRect.height / 2;
            Ui::sendMessage(handle, Message::MouseMove, 0, Ui::packPoint(x, y));
            Ui::sendMessage(handle, Message::LButtonDown, Ui::MouseLeft, Ui::packPoint(x, y));
            Ui::sendMessage(handle, Message::LButtonUp, 0, Ui::packPoint(x, y));
            Ui::sendMessage(handle, Message::KeyDown, Vk::End, 0);
            for (const char16_t c : typed) Ui::sendMessage(handle, Message::Char, c, 0);
        };
        ASSERT_NE(textRow(), nullptr);
        // Typing: each change of the field is a step of the focused object only.
        scrollIntoView(*textRow());
        typeInto(textRow()->edit, u"abc");
        EXPECT_EQ(firstText.text, L"abc");
        EXPECT_EQ(secondText.text, L"");
        undo->undo();
        EXPECT_EQ(firstText.text, L"ab");
        ASSERT_NE(textRow(), nullptr);
        EXPECT_EQ(textRow()->edit.text, L"ab");
        // The text window beside it: the last letter selected and typed over keeps the length.
        auto& textWindow = *System::Singleton<Component::EffectTextSettingComponent>::instance();
        if (textWindow.isHidden()) System::Singleton<Window::WindowService>::instance()->toggleClient(&textWindow);
        Component::EffectTextSettingControl& editor = textWindow.editor;
        ASSERT_TRUE(editor.target);
        ASSERT_EQ(editor.text, L"ab");
        typeInto(editor, u"");
        Ui::Testing::setKeyDown(Vk::Shift, true);
        Ui::sendMessage(editor.container->owner->controlWindow(), Message::KeyDown, Vk::Left, 0);
        Ui::Testing::setKeyDown(Vk::Shift, false);
        Ui::sendMessage(editor.container->owner->controlWindow(), Message::Char, u'Y', 0);
        EXPECT_EQ(firstText.text, L"aY");
        ASSERT_NE(textRow(), nullptr);
        EXPECT_EQ(textRow()->edit.text, L"aY");
        // And the next keystroke in the row builds on it instead of writing the stale text back.
        scrollIntoView(*textRow());
        typeInto(textRow()->edit, u"!");
        EXPECT_EQ(firstText.text, L"aY!");
        EXPECT_EQ(editor.text, L"aY!");
    });
}

TEST_F(SettingWindowTest, ArithmeticTypedIntoNumberAndWholeNumberCellsIsEvaluatedAndALayerRangeTakesDigits) {
    runWithWindow([this] {
        const struct {
            const wchar_t* effect;
            const wchar_t* item;
            double value;  // after "2*3" and Enter
        } cases[] = {
            {L"図形", L"拡大率", 6},
            {L"音声波形表示", L"横解像度", 6},
            {L"グループ制御", L"対象レイヤー数", 23},  // the operator is not taken
        };
        int layer = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.item));
            std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(c.effect, layer++, 0);
            ASSERT_TRUE(object);
            edit->setFocusObject(object);
            Control::SliderInputControl* cell = nullptr;
            Component::EffectItemBaseControl* shown = nullptr;
            if (auto* number = row<Component::EffectItemNumberControl>(c.item)) {
                cell = &number->startCell;
                shown = number;
            } else if (auto* whole = row<Component::EffectItemIntegerControl>(c.item)) {
                cell = &whole->cell;
                shown = whole;
            }
            ASSERT_NE(cell, nullptr);
            scrollIntoView(*shown);
            clickAt(centreX(cell->face), centreY(cell->face));
            ASSERT_TRUE(cell->edit.visible);
            for (const char16_t ch : std::u16string(u"2*3")) Ui::sendMessage(mainWindow, Message::Char, ch, 0);
            Ui::sendMessage(mainWindow, Message::KeyDown, Ui::VirtualKey::Return, 0);
            send(Message::MouseMove, 1, 1);
            Effect::EffectItem* item = nullptr;
            for (const auto& effect : object->effects)
                if (!item) item = effect->findItem(c.item);
            ASSERT_NE(item, nullptr);
            if (auto* number = dynamic_cast<Effect::EffectItemNumber*>(item))
                EXPECT_DOUBLE_EQ(number->pointValue(0), c.value);
            else
                EXPECT_EQ(item->to<Effect::EffectItemInteger>().value, static_cast<std::int32_t>(c.value));
        }
    });
}

// A movie's audio flag is a whole number of the kind that has no control: its block shows no row for it.
TEST_F(SettingWindowTest, AWholeNumberWithoutAControlHasNoRowInItsBlock) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> movie = Edit::EditCommand::createObject(L"動画ファイル", 0, 0);
        ASSERT_TRUE(movie);
        edit->setFocusObject(movie);
        ASSERT_NE(movie->effects.front()->findItem(L"音声付き"), nullptr);
        int rows = 0;
        bool audioRow = false;
        for (const auto& block : window->blocks)
            for (const auto& shown : block->itemControls) {
                ++rows;
                if (shown->getItem() && shown->getItem()->name == L"音声付き") audioRow = true;
            }
        EXPECT_GT(rows, 0);
        EXPECT_FALSE(audioRow);
    });
}

TEST_F(SettingWindowTest, ALayerRangeTypedIntoItsCellMovesTheControlRangeAtOnceInOneStep) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> control = Edit::EditCommand::createObject(L"グループ制御", 0, 0);
        ASSERT_TRUE(control);
        edit->setFocusObject(control);
        auto* row = this->row<Component::EffectItemIntegerControl>(L"対象レイヤー数");
        ASSERT_NE(row, nullptr);
        ASSERT_NE(dynamic_cast<Component::EffectItemLayerRangeControl*>(row), nullptr);
        // How many layers below the control object it reaches, as the timeline and the rendering see it.
        const auto reach = [this] {
            const Edit::LayerLane* lane = edit->currentScene->findLayerLane(0);
            return lane && !lane->controlRanges.empty() ? lane->controlRanges.front().layerCount : -1;
        };
        const std::int32_t before = reach();
        ASSERT_NE(before, 3);
        // A new control object reaches no layers: the face says "---" and the edit opens empty.
        ASSERT_EQ(itemOf<Effect::EffectItemInteger>(*control, L"対象レイヤー数").value, 0);
        scrollIntoView(*row);
        EXPECT_EQ(row->cell.zeroText, L"---");
        EXPECT_EQ(row->cell.valueText, L"");
        // The click and the keys as the desktop delivers them.
        namespace T = Ui::Testing;
        const int x = centreX(row->cell.face), y = centreY(row->cell.face);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::NoButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
        Ui::processPendingMessages();
        ASSERT_TRUE(row->cell.edit.visible);
        EXPECT_EQ(row->cell.edit.text, L"");
        constexpr int kQtKeyReturn = 0x01000004;
        T::sendKeyEvent(mainWindow, true, '3', 0, L"3", false);
        T::sendKeyEvent(mainWindow, false, '3', 0, {}, false);
        T::sendKeyEvent(mainWindow, true, kQtKeyReturn, 0, L"\r", false);
        T::sendKeyEvent(mainWindow, false, kQtKeyReturn, 0, {}, false);
        Ui::processPendingMessages();
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, T::NoButton, 0);
        EXPECT_FALSE(row->cell.edit.visible);
        EXPECT_EQ(itemOf<Effect::EffectItemInteger>(*control, L"対象レイヤー数").value, 3);
        EXPECT_EQ(reach(), 3);
        undo->undo();
        EXPECT_EQ(reach(), before);
        EXPECT_EQ(itemOf<Effect::EffectItemInteger>(*control, L"対象レイヤー数").value, 0);
        undo->redo();
        EXPECT_EQ(reach(), 3);
        EXPECT_EQ(itemOf<Effect::EffectItemInteger>(*control, L"対象レイヤー数").value, 3);
    });
}

// A file of several tracks as its reader reports it; the track count can change as the file on disk does.
class TrackFiles : public Effect::InputFileLookup {
public:
    bool findInputFile(const std::wstring& path, std::uint32_t, Effect::InputFileFacts& out) const override {
        if (path != L"/m/tracks.avi") return false;
        out = {};
        out.video = out.audio = out.multiTrack = true;
        out.videoTrackCount = 1;
        out.audioTrackCount = tracks;
        out.frameCount = 300;
        out.rate = 30;
        out.sampleCount = 480000;
        out.sampleRate = 48000;
        return true;
    }
    std::uint32_t tracks = 3;
};

// The lookup in place of the program's readers while the window runs; the program's own comes back after.
class InstalledLookup {
public:
    explicit InstalledLookup(std::shared_ptr<const Effect::InputFileLookup> lookup)
        : previous_(Effect::InputFileLookup::current()) {
        Effect::InputFileLookup::install(std::move(lookup));
    }
    ~InstalledLookup() { Effect::InputFileLookup::install(previous_); }
    InstalledLookup(const InstalledLookup&) = delete;
    InstalledLookup& operator=(const InstalledLookup&) = delete;

private:
    std::shared_ptr<const Effect::InputFileLookup> previous_;
};

// A whole number typed into a row whose item asks for change notices reaches its effect: the video input
// reads its file again on a change of トラック, and the row's range follows what the file now holds.
TEST_F(SettingWindowTest, ATrackTypedIntoItsRowMakesTheVideoInputReadItsFileAgain) {
    const auto files = std::make_shared<TrackFiles>();
    runWithWindow([&] {
        const InstalledLookup installed(files);
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"動画ファイル", 0, 0);
        ASSERT_TRUE(object);
        auto& file = itemOf<Effect::EffectItemFile>(*object, L"ファイル");
        file.setPath(L"/m/tracks.avi");
        // The window built its rows for the new object before it had a file.
        edit->setFocusObject(nullptr);
        edit->setFocusObject(object);
        auto* row = this->row<Component::EffectItemIntegerControl>(L"トラック");
        ASSERT_NE(row, nullptr) << "three tracks: the row is shown";
        auto& track = itemOf<Effect::EffectItemInteger>(*object, L"トラック");
        ASSERT_EQ(track.maximum, 2);

        files->tracks = 4;
        ASSERT_TRUE(typeWholeNumber(*row, u'1'));
        EXPECT_EQ(track.value, 1);
        object->effects.front()->updateItemVisibility();
        EXPECT_EQ(track.maximum, 3) << "the fourth track of the file is offered";
    });
}

// A speed typed into the row of a video object fits the object to its file at that speed (10 s at 200 %:
// 150 frames), keeping its start; one undo gives back the length and the speed. A speed below 10 % would
// stretch the object without bound: the length is left alone.
TEST_F(SettingWindowTest, ASpeedTypedIntoItsRowFitsTheVideoObjectToItsFileInOneStep) {
    const auto files = std::make_shared<TrackFiles>();
    runWithWindow([&] {
        const InstalledLookup installed(files);
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"動画ファイル", 0, 20);
        ASSERT_TRUE(object);
        itemOf<Effect::EffectItemFile>(*object, L"ファイル").setPath(L"/m/tracks.avi");
        edit->setFocusObject(nullptr);
        edit->setFocusObject(object);
        auto& speed = itemOf<Effect::EffectItemNumber>(*object, L"再生速度");
        const std::int32_t start = object->start, end = object->end;
        const auto typeSpeed = [&](const std::u16string& text) {
            auto* number = row<Component::EffectItemNumberControl>(L"再生速度");
            if (!number) return false;
            scrollIntoView(*number);
            clickAt(centreX(number->startCell.face), centreY(number->startCell.face));
            if (!number->startCell.edit.visible) return false;
            // The opened edit holds the value selected: the typed text replaces it.
            for (const char16_t ch : text) Ui::sendMessage(mainWindow, Message::Char, ch, 0);
            Ui::sendMessage(mainWindow, Message::KeyDown, Ui::VirtualKey::Return, 0);
            send(Message::MouseMove, 1, 1);
            return true;
        };

        ASSERT_TRUE(typeSpeed(u"200"));
        EXPECT_DOUBLE_EQ(speed.pointValue(0), 200);
        EXPECT_EQ(object->start, start);
        EXPECT_EQ(object->end - object->start, 149);

        undo->undo();
        EXPECT_DOUBLE_EQ(speed.pointValue(0), 100);
        EXPECT_EQ(object->start, start);
        EXPECT_EQ(object->end, end);

        ASSERT_TRUE(typeSpeed(u"5"));
        EXPECT_DOUBLE_EQ(speed.pointValue(0), 5);
        EXPECT_EQ(object->end, end) << "too slow a speed leaves the length alone";
    });
}

// One file of 10 seconds (30 fps video, 48 kHz sound) under the path it opens at.
class OneFile : public Effect::InputFileLookup {
public:
    bool findInputFile(const std::wstring& path, std::uint32_t, Effect::InputFileFacts& out) const override {
        if (path != opens) return false;
        out = {};
        out.video = out.audio = true;
        out.frameCount = 300;
        out.rate = 30;
        out.sampleCount = 480000;
        out.sampleRate = 48000;
        return true;
    }
    std::wstring opens;
};

// A dropped path that starts with a folder variable names the file in that folder: each file input stores
// the real path and fits its object to the file (10 s at 30 fps: 300 frames).
TEST_F(SettingWindowTest, AFileDroppedUnderAFolderVariableIsStoredExpandedAndFitsItsObject) {
    const auto files = std::make_shared<OneFile>();
    runWithWindow([&] {
        const std::wstring dropped = L"%AppData%/clips/ten.avi";
        files->opens = System::FileName::expanded(dropped);
        ASSERT_NE(files->opens, dropped);
        const InstalledLookup installed(files);
        std::int32_t layer = 0;
        for (const wchar_t* input : {L"動画ファイル", L"音声ファイル", L"音声波形表示"}) {
            SCOPED_TRACE(System::wideToUtf8(input));
            const std::shared_ptr<Edit::Object> object =
                Edit::EditCommand::createObject(input, layer++, 0, Edit::EditCommand::dropRequest(&dropped));
            ASSERT_TRUE(object);
            EXPECT_EQ(itemOf<Effect::EffectItemFile>(*object, L"ファイル").path(), files->opens);
            EXPECT_EQ(object->end - object->start + 1, 300);
        }
    });
}

// The id of the first entry of the menu (or its sub-menus) with the text, 0 when none.
std::uint32_t entryId(const Window::MenuModel& model, const std::wstring& text) {
    for (const Window::MenuEntry& entry : model.entries) {
        if (entry.id && entry.text == text) return entry.id;
        if (entry.subMenu)
            if (const std::uint32_t inner = entryId(*entry.subMenu, text)) return inner;
    }
    return 0;
}

TEST_F(SettingWindowTest, ATimeControlledMovementOpensTheTimeWindowWhenAskedAndTheToolWindowsMarkTheirRowsIcon) {
    runWithWindow([this] {
        makeSelected(1, L"図形", L"");
        auto& times = *System::Singleton<Component::EffectTimeSettingComponent>::instance();
        auto& colours = *System::Singleton<Component::EffectColorSettingComponent>::instance();
        auto* windows = System::Singleton<Window::WindowService>::instance();
        const auto choose = [](const std::wstring& text) {
            Window::PopupMenu::setTracker([text](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
                return entryId(menu.model(), text);
            });
        };
        // The movement chosen from the row's button; the option decides whether the window opens.
        for (const auto& [item, option] : {std::pair{L"X", 0}, std::pair{L"Y", 1}}) {
            SCOPED_TRACE(option);
            if (!times.isHidden()) windows->toggleClient(&times);
            times.showWindowTargetMovement = option;
            Component::EffectItemNumberControl* number = numberRow(item);
            ASSERT_NE(number, nullptr);
            ASSERT_NE(number->movementButton, nullptr);
            scrollIntoView(*number);
            choose(L"直線移動(時間制御)");
            const Window::WindowControl& button = *number->movementButton;
            clickAt(button.controlRect.left + 6, centreY(button), true);
            Window::PopupMenu::setTracker({});
            number = numberRow(item);  // the change rebuilt the blocks
            ASSERT_NE(number, nullptr);
            ASSERT_TRUE(number->item->movement() && number->item->movement()->isTimeControlled());
            EXPECT_EQ(times.isHidden(), option == 0);
            if (option == 0) {
                EXPECT_FALSE(number->movementButton->iconActive);
                EXPECT_EQ(number->movementButton->iconTooltipText, L"時間制御を編集");
                // Its icon opens the window on the row's item all the same.
                const Window::ControlRect& icon = number->movementButton->icon.rect;
                clickAt(icon.left + icon.width / 2, icon.top + icon.height / 2, true);
                EXPECT_FALSE(times.isHidden());
                EXPECT_EQ(times.curve.item(), number->item);
                continue;
            }
            EXPECT_EQ(times.curve.item(), number->item);
            EXPECT_TRUE(number->movementButton->iconActive);
            // The other members of its linked group are marked with it, and no longer once it is unlinked.
            EXPECT_TRUE(numberRow(L"X")->movementButton->iconActive);
            number->item->group->linked = 0;
            windows->toggleClient(&times);
            windows->toggleClient(&times);
            ASSERT_EQ(times.curve.item(), number->item);
            EXPECT_FALSE(numberRow(L"X")->movementButton->iconActive);
            EXPECT_TRUE(numberRow(L"Y")->movementButton->iconActive);
            number->item->group->linked = 1;
            // Hidden, the window marks nothing.
            windows->toggleClient(&times);
            EXPECT_FALSE(numberRow(item)->movementButton->iconActive);
        }
        // The colour icon opens the colour window on the row's item and is marked while it shows.
        auto* colour = row<Component::EffectItemColorControl>();
        ASSERT_NE(colour, nullptr);
        scrollIntoView(*colour);
        EXPECT_FALSE(colour->nameButton.iconActive);
        const Window::ControlRect& icon = colour->nameButton.icon.rect;
        clickAt(icon.left + icon.width / 2, icon.top + icon.height / 2, true);
        ASSERT_FALSE(colours.isHidden());
        colour = row<Component::EffectItemColorControl>();
        EXPECT_TRUE(colour->nameButton.iconActive);
        windows->toggleClient(&colours);
        EXPECT_FALSE(row<Component::EffectItemColorControl>()->nameButton.iconActive);
    });
}

TEST_F(SettingWindowTest, MovementMenuChoicesReachTheLinkedGroupOfEverySelectedObjectAndValuesOnlyTheSameMovement) {
    runWithWindow([this] {
        const auto objects = makeSelected(2, L"図形", L"");
        for (const auto& object : objects) {
            object->end = 99;
            object->sections = {30, 60};  // three sections, four points
        }
        const auto members = [](const Edit::Object& object) {
            std::vector<Effect::EffectItemNumber*> found;
            for (const wchar_t* name : {L"X", L"Y", L"Z"})
                found.push_back(&itemOf<Effect::EffectItemNumber>(object, name));
            return found;
        };
        const auto choose = [this](const std::wstring& text) {
            Window::PopupMenu::setTracker([text](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
                return entryId(menu.model(), text);
            });
            Component::EffectItemNumberControl* x = numberRow(L"X");
            ASSERT_NE(x, nullptr);
            scrollIntoView(*x);
            clickAt(x->movementButton->controlRect.left + 6, centreY(*x->movementButton), true);
            Window::PopupMenu::setTracker({});
        };
        const auto steps = [this] { return edit->currentScene->undoHistory.steps.size(); };
        std::size_t before = steps();
        // Each choice says what it did, on which layer and at which frame.
        ::Test::LogCapture log;
        const auto said = [&log](const char* place) {
            std::vector<std::string> lines;
            for (const auto& entry : log.ofType("INFO"))
                if (entry.place == place) lines.push_back(entry.message);
            return lines;
        };
        objects[0]->start = 7;
        choose(L"直線移動");
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(said("Component::EffectItemNumberBase::updateMovement"),
                  std::vector<std::string>{"set move type [直線移動] layer=0 frame=7"});
        for (const auto& object : objects)
            for (Effect::EffectItemNumber* member : members(*object)) {
                ASSERT_NE(member->movement(), nullptr);
                EXPECT_EQ(std::wstring(member->movement()->name), L"直線移動");
                EXPECT_EQ(member->values().size(), 4u);
            }
        before = steps();
        choose(L"中間点無視");
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(said("Component::EffectItemNumberBase::updateMovementFlag"),
                  std::vector<std::string>{"toggle move flag [4] layer=0 frame=7"});
        for (const auto& object : objects)
            for (Effect::EffectItemNumber* member : members(*object)) {
                EXPECT_NE(member->flags & Effect::EffectItemNumber::kIgnoreMidpoints, 0u);
                EXPECT_EQ(member->values().size(), 2u);
            }
        undo->undo();
        for (Effect::EffectItemNumber* member : members(*objects[1])) EXPECT_EQ(member->values().size(), 4u);

        // The other object's X moves otherwise now: a drag on the row changes the focused object only.
        auto& teleport = Effect::EffectService::instance()->findMovement(L"瞬間移動");
        ASSERT_NE(teleport.movement, nullptr);
        Effect::EffectItemNumber& otherX = itemOf<Effect::EffectItemNumber>(*objects[1], L"X");
        otherX.group->linked = 0;
        otherX.setMovement(*teleport.movement, objects[1]->getObjectFrames());
        const double otherBefore = otherX.pointValue(0);
        Component::EffectItemNumberControl* x = numberRow(L"X");
        ASSERT_NE(x, nullptr);
        scrollIntoView(*x);
        dragFace(x->startCell, 60);
        EXPECT_NE(itemOf<Effect::EffectItemNumber>(*objects[0], L"X").pointValue(0), otherBefore);
        EXPECT_EQ(otherX.pointValue(0), otherBefore);
    });
}

// Each mode picked from the row's menu on an object of three sections gives the item and its linked
// partners the mode's flags, point count and parameters, whatever the mode before had set.
TEST_F(SettingWindowTest, PickedModesGiveTheGroupTheirFlagsPointsAndParameters) {
    runWithWindow([this] {
        const auto object = makeSelected(1, L"図形", L"").front();
        object->end = 99;
        object->sections = {30, 60};
        const auto choose = [this](const std::wstring& text) {
            Window::PopupMenu::setTracker([text](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
                return entryId(menu.model(), text);
            });
            pressMovementButton(L"X", false);
            Window::PopupMenu::setTracker({});
        };
        using Item = Effect::EffectItemNumber;
        constexpr std::uint32_t kAcc = Item::kAccelerate, kDec = Item::kDecelerate, kTwo = Item::kIgnoreMidpoints;
        const struct {
            const wchar_t* mode;
            std::uint32_t flags;
            std::size_t points;
            std::vector<double> params;
        } steps[] = {
            {L"補間移動", kAcc | kDec, 4, {}}, {L"ランダム移動", kTwo, 2, {15}},  {L"移動量指定", kTwo, 2, {}},
            {L"瞬間移動", 0, 4, {}},           {L"補間移動", kAcc | kDec, 4, {}}, {L"直線移動", 0, 4, {}},
            {L"ランダム移動", kTwo, 2, {15}},  {L"移動無し", 0, 1, {}},
        };
        for (const auto& step : steps) {
            choose(step.mode);
            for (const wchar_t* name : {L"X", L"Y", L"Z"}) {
                const Item& item = itemOf<Item>(*object, name);
                SCOPED_TRACE(System::wideToUtf8(step.mode) + " " + System::wideToUtf8(name));
                ASSERT_NE(item.movement(), nullptr);
                EXPECT_EQ(std::wstring(item.movement()->name), step.mode);
                EXPECT_EQ(item.flags & (kAcc | kDec | kTwo), step.flags);
                EXPECT_EQ(item.values().size(), step.points);
                EXPECT_EQ(item.params, step.params);
                EXPECT_TRUE(item.timeCurve.empty());
            }
        }
    });
}

// The row's movement menu offers the listed modes in their registration order; 再生範囲 only on the
// playback position of a media input, at its own place in that order.
TEST_F(SettingWindowTest, TheMovementMenuListsTheModesInOrderAndThePlaybackRangeOnlyForThePlaybackPosition) {
    runWithWindow([this] {
        std::vector<std::wstring> offered;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            offered.clear();
            for (const Window::MenuEntry& entry : menu.model().entries) {
                if (entry.type == Window::MenuEntry::Type::kSeparator) break;
                offered.push_back(entry.text);
            }
            return 0;
        });
        const std::vector<std::wstring> listed = {L"移動無し", L"直線移動",           L"直線移動(時間制御)",
                                                  L"補間移動", L"補間移動(時間制御)", L"ランダム移動",
                                                  L"瞬間移動", L"移動量指定"};
        makeSelected(1, L"図形", L"");
        pressMovementButton(L"X", false);
        EXPECT_EQ(offered, listed);

        std::shared_ptr<Edit::Object> movie = Edit::EditCommand::createObject(L"動画ファイル", 1, 0);
        ASSERT_TRUE(movie);
        edit->setFocusObject(nullptr);
        edit->setFocusObject(movie);
        offered.clear();
        pressMovementButton(L"再生位置", false);
        std::vector<std::wstring> withRange = listed;
        withRange.insert(withRange.begin() + 1, L"再生範囲");
        EXPECT_EQ(offered, withRange);
        Window::PopupMenu::setTracker({});
    });
}

// A mode of a track-bar script in the script folder, picked from the movement menu: the item takes the
// header's speed line (accelerate on, decelerate off, whatever the mode before had set) and its parameter.
TEST_F(SettingWindowTest, AScriptModePickedFromTheMenuTakesItsHeadersSpeedAndParameter) {
    dir.write("data/Script/ease.tra2", "--speed:1,0\n--param:強さ,50\n--label:揺れ方\nreturn 0\n");
    dir.write("data/module.ini", "[ease.tra2]\r\ntrust=1\r\n");
    runWithWindow([this] {
        const auto object = makeSelected(1, L"図形", L"").front();
        const auto choose = [this](const std::wstring& text) {
            Window::PopupMenu::setTracker([text](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
                return entryId(menu.model(), text);
            });
            Component::EffectItemNumberControl* x = numberRow(L"X");
            ASSERT_NE(x, nullptr);
            scrollIntoView(*x);
            clickAt(x->movementButton->controlRect.left + 6, centreY(*x->movementButton), true);
            Window::PopupMenu::setTracker({});
        };
        using Item = Effect::EffectItemNumber;
        const Item& x = itemOf<Item>(*object, L"X");
        choose(L"補間移動");
        ASSERT_EQ(std::wstring(x.movement()->name), L"補間移動");
        ASSERT_EQ(x.flags & (Item::kAccelerate | Item::kDecelerate), Item::kAccelerate | Item::kDecelerate);
        choose(L"ease");
        ASSERT_NE(x.movement(), nullptr);
        EXPECT_EQ(std::wstring(x.movement()->name), L"ease");
        EXPECT_EQ(x.flags & (Item::kAccelerate | Item::kDecelerate), Item::kAccelerate);
        EXPECT_EQ(x.params, std::vector<double>{50});
        EXPECT_EQ(Effect::EffectService::instance()->findMovement(L"ease").label.value(), L"揺れ方");
    });
}

TEST_F(SettingWindowTest, TheMovementButtonOpensItsMenuAndWithAltTheMovementsSettingsAtOnce) {
    runWithWindow([this] {
        makeSelected(1, L"図形", L"");
        int menus = 0;
        std::wstring chosen;
        std::vector<std::wstring> offered;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            ++menus;
            offered.clear();
            for (const Window::MenuEntry& entry : menu.model().entries) offered.push_back(entry.text);
            return entryId(menu.model(), chosen);
        });
        int dialogs = 0;
        const Dialog::MovementSettingDialog::Presenter installed = Dialog::MovementSettingDialog::presenter;
        Dialog::MovementSettingDialog::presenter = [&](Dialog::MovementSettingDialog& dialog) {
            ++dialogs;
            for (auto& row : dialog.rows) row.value = 40.0;
            return true;
        };
        const auto press = [&](bool alt) { pressMovementButton(L"X", alt); };
        // A movement without settings: Alt offers nothing, neither the menu nor a dialog.
        press(true);
        EXPECT_EQ(menus, 0);
        EXPECT_EQ(dialogs, 0);
        chosen = L"ランダム移動";
        press(false);
        ASSERT_EQ(menus, 1);
        Component::EffectItemNumberControl* x = numberRow(L"X");
        ASSERT_NE(x, nullptr);
        ASSERT_NE(x->item->movement(), nullptr);
        ASSERT_EQ(std::wstring(x->item->movement()->name), L"ランダム移動");
        EXPECT_EQ(x->movementButton->tooltipText, L"ランダム移動 : 15");
        EXPECT_EQ(x->movementButton->iconTooltipText, L"設定値を変更");
        // With Alt the button opens the settings dialog of its movement, without a menu; so does its icon.
        press(true);
        EXPECT_EQ(menus, 1);
        EXPECT_EQ(dialogs, 1);
        x = numberRow(L"X");
        ASSERT_NE(x, nullptr);
        const Window::ControlRect& icon = x->movementButton->icon.rect;
        clickAt(icon.left + icon.width / 2, icon.top + icon.height / 2, true);
        EXPECT_EQ(menus, 1);
        EXPECT_EQ(dialogs, 2);
        x = numberRow(L"X");
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->item->params, std::vector<double>{40.0});
        // Without Alt the menu offers the settings with their values.
        chosen.clear();
        press(false);
        EXPECT_EQ(menus, 2);
        EXPECT_EQ(dialogs, 2);
        EXPECT_NE(std::find(offered.begin(), offered.end(), L"設定 : 40"), offered.end());
        // With a language loaded the words come from its menu table and the values and names follow them.
        auto* translate = System::Singleton<Translate::TranslateService>::instance();
        ASSERT_NE(translate, nullptr);
        translate->menuTable[L"設定"] = L"Settings";
        translate->menuTable[L"グループ化"] = L"Group";
        Translate::translationActive = true;
        press(false);
        Translate::translationActive = false;
        translate->menuTable.erase(L"設定");
        translate->menuTable.erase(L"グループ化");
        EXPECT_NE(std::find(offered.begin(), offered.end(), L"Settings : 40"), offered.end());
        EXPECT_NE(std::find(offered.begin(), offered.end(), L"Group [X,Y,Z]"), offered.end());
        Window::PopupMenu::setTracker({});
        Dialog::MovementSettingDialog::presenter = installed;
    });
}

// The movement's settings from its button with Alt, in the dialog the program shows: titled with the
// movement's name, one row per setting (labelled 設定値, as the movement names none), the typed value
// applied in one undo step on Enter and nothing at all on Escape.
TEST_F(SettingWindowTest, TheMovementSettingsDialogTakesTheTypedValueOnEnterOnly) {
    runWithWindow([this] {
        makeSelected(1, L"図形", L"");
        Window::PopupMenu::setTracker([](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            return entryId(menu.model(), L"ランダム移動");
        });
        const auto press = [&](bool alt) { pressMovementButton(L"X", alt); };
        press(false);
        Window::PopupMenu::setTracker({});
        Component::EffectItemNumberControl* x = numberRow(L"X");
        ASSERT_NE(x, nullptr);
        ASSERT_NE(x->item->movement(), nullptr);
        ASSERT_EQ(std::wstring(x->item->movement()->name), L"ランダム移動");
        const Effect::EffectItemNumber* item = x->item;
        const std::vector<double> before = item->effectiveParams();
        ASSERT_EQ(before.size(), 1u);

        struct Case {
            const char* what;
            std::uint32_t key;
            std::vector<double> after;
            std::size_t newSteps;
        };
        for (const Case& test :
             {Case{"escape", Ui::VirtualKey::Escape, before, 0}, Case{"enter", Ui::VirtualKey::Return, {-12.5}, 1}}) {
            SCOPED_TRACE(test.what);
            std::vector<std::wstring> labels;
            std::vector<std::wstring> shownValues;
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
                for (Ui::ControlHandle control : Ui::Testing::childControls(dialog)) {
                    if (Ui::kindOf(control) == Ui::ControlKind::Label) labels.push_back(Ui::controlText(control));
                    if (Ui::kindOf(control) != Ui::ControlKind::Edit) continue;
                    shownValues.push_back(Ui::controlText(control));
                    Ui::setControlFocus(control);
                    Ui::selectAll(control, true);
                    Ui::Testing::typeText(L"-12.5");
                }
                Ui::Testing::pressKey(test.key);
            });
            Ui::Testing::takeDialogs();
            const std::size_t steps = edit->currentScene->undoHistory.steps.size();
            press(true);
            EXPECT_EQ(Ui::Testing::takeDialogs(), std::vector<std::wstring>{L"ランダム移動"});
            EXPECT_EQ(labels, std::vector<std::wstring>{L"設定値"});
            EXPECT_EQ(shownValues, std::vector<std::wstring>{L"15"});
            EXPECT_EQ(item->effectiveParams(), test.after);
            EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + test.newSteps);
        }
    });
}

// The entry at the path of texts in a menu as the window built it.
const Ui::MenuItem* shownAt(const Ui::MenuItems& items, const std::vector<std::wstring>& path, std::size_t depth = 0) {
    for (const Ui::MenuItem& item : items) {
        if (item.text != path[depth]) continue;
        if (depth + 1 == path.size()) return &item;
        if (const Ui::MenuItem* found = shownAt(item.children, path, depth + 1)) return found;
    }
    return nullptr;
}

// The movement menu as the window shows it: the current movement in a one-level group marks that group's
// entry as well; in a deeper group only the movement itself is marked.
TEST_F(SettingWindowTest, TheMovementMenuMarksTheGroupOfTheCurrentMovementOnlyOneLevelDeep) {
    runWithWindow([this] {
        makeSelected(1, L"図形", L"");
        Effect::MovementDefine& linear = Effect::EffectService::instance()->findMovement(L"直線移動");
        const struct {
            const wchar_t* label;
            std::vector<std::wstring> path;
            bool groupMarked;
        } cases[] = {
            {L"G", {L"G", L"直線移動"}, true},
            {L"G\\H", {L"G", L"H", L"直線移動"}, false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.label));
            linear.label = c.label;
            Ui::MenuItems shown;
            const auto open = [&](bool choose) {
                Ui::Testing::scriptPopupMenuChoice([&shown, &c, choose](const Ui::MenuItems& items) -> std::uint32_t {
                    shown = items;
                    const Ui::MenuItem* item = shownAt(items, c.path);
                    return choose && item ? item->id : 0;
                });
                Component::EffectItemNumberControl* x = numberRow(L"X");
                ASSERT_NE(x, nullptr);
                scrollIntoView(*x);
                clickAt(x->movementButton->controlRect.left + 6, centreY(*x->movementButton), true);
            };
            open(true);
            Component::EffectItemNumberControl* x = numberRow(L"X");
            ASSERT_NE(x, nullptr);
            ASSERT_EQ(x->item->movement(), linear.movement.get());
            open(false);
            const Ui::MenuItem* item = shownAt(shown, c.path);
            const Ui::MenuItem* group = shownAt(shown, {L"G"});
            ASSERT_NE(item, nullptr);
            ASSERT_NE(group, nullptr);
            EXPECT_TRUE(item->checked && item->radioCheck);
            EXPECT_EQ(group->kind, Ui::MenuItem::Kind::SubMenu);
            EXPECT_EQ(group->checked, c.groupMarked);
            EXPECT_EQ(group->radioCheck, c.groupMarked);
            if (const Ui::MenuItem* inner = shownAt(shown, {L"G", L"H"})) {
                EXPECT_FALSE(inner->checked);
            }
            // The movement that was current before sits at the top, unmarked now.
            const Ui::MenuItem* none = shownAt(shown, {L"移動無し"});
            ASSERT_NE(none, nullptr);
            EXPECT_FALSE(none->checked);
            // Back to no movement for the next case.
            Ui::Testing::scriptPopupMenuChoice([](const Ui::MenuItems& items) -> std::uint32_t {
                const Ui::MenuItem* found = shownAt(items, {L"移動無し"});
                return found ? found->id : 0;
            });
            x = numberRow(L"X");
            ASSERT_NE(x, nullptr);
            clickAt(x->movementButton->controlRect.left + 6, centreY(*x->movementButton), true);
            ASSERT_EQ(numberRow(L"X")->item->movement(), Effect::EffectService::instance()->noMove->movement.get());
        }
        linear.label = L"";
    });
}

// The movement menu under its movements: the flags the movement offers, checked as the item holds them,
// and the grouping of the item's number group while the group may be unlinked. A flag chosen reaches the
// linked group of every selected object in one step, and only the item itself once the group is unlinked.
TEST_F(SettingWindowTest, TheMovementMenuOffersTheFlagsOfItsMovementAndTheGroupingWhileTheGroupMayUnlink) {
    runWithWindow([this] {
        const auto objects = makeSelected(2, L"図形", L"");
        for (const auto& object : objects) {
            object->end = 99;
            object->sections = {30, 60};  // three sections, four points
        }
        const auto find = [](const Ui::MenuItems& items, const std::wstring& text) -> const Ui::MenuItem* {
            const auto walk = [&text](const Ui::MenuItems& list, const auto& self) -> const Ui::MenuItem* {
                for (const Ui::MenuItem& item : list) {
                    if (item.kind == Ui::MenuItem::Kind::Command && item.text == text) return &item;
                    if (const Ui::MenuItem* inner = self(item.children, self)) return inner;
                }
                return nullptr;
            };
            return walk(items, walk);
        };
        // The entries below the movements as "|" (a separator before it), the text and "*" (checked).
        Ui::MenuItems shown;
        const auto open = [&](const std::wstring& choice) {
            Ui::Testing::scriptPopupMenuChoice([&shown, &find, choice](const Ui::MenuItems& items) -> std::uint32_t {
                shown = items;
                const Ui::MenuItem* item = choice.empty() ? nullptr : find(items, choice);
                return item ? item->id : 0;
            });
            Component::EffectItemNumberControl* x = numberRow(L"X");
            ASSERT_NE(x, nullptr);
            scrollIntoView(*x);
            clickAt(x->movementButton->controlRect.left + 6, centreY(*x->movementButton), true);
        };
        const auto below = [&shown] {
            std::vector<std::wstring> texts;
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const std::wstring& text = shown[i].text;
                if (text != L"加速" && text != L"減速" && text != L"中間点無視" && text.rfind(L"設定", 0) != 0 &&
                    text.rfind(L"グループ化", 0) != 0)
                    continue;
                const bool after = i > 0 && shown[i - 1].kind == Ui::MenuItem::Kind::Separator;
                texts.push_back((after ? L"|" : L"") + text + (shown[i].checked ? L"*" : L""));
            }
            return texts;
        };
        const auto flagsOf = [&objects](const wchar_t* name) {
            std::vector<std::uint32_t> flags;
            for (const auto& object : objects) flags.push_back(itemOf<Effect::EffectItemNumber>(*object, name).flags);
            return flags;
        };
        const auto steps = [this] { return edit->currentScene->undoHistory.steps.size(); };
        using Texts = std::vector<std::wstring>;
        using Flags = std::vector<std::uint32_t>;

        // A fixed single point and a jump offer no flag at all.
        open(L"");
        EXPECT_EQ(below(), Texts{L"|グループ化 [X,Y,Z]*"}) << "移動無し";
        open(L"瞬間移動");
        open(L"");
        EXPECT_EQ(below(), Texts{L"|グループ化 [X,Y,Z]*"}) << "瞬間移動";

        open(L"直線移動");
        open(L"");
        EXPECT_EQ(below(), (Texts{L"|加速", L"減速", L"中間点無視", L"|グループ化 [X,Y,Z]*"}));
        std::size_t before = steps();
        open(L"加速");
        EXPECT_EQ(steps(), before + 1);
        for (const wchar_t* name : {L"X", L"Y", L"Z"}) {
            SCOPED_TRACE(System::wideToUtf8(name));
            EXPECT_EQ(flagsOf(name),
                      (Flags{Effect::EffectItemNumber::kAccelerate, Effect::EffectItemNumber::kAccelerate}));
            for (const auto& object : objects)
                EXPECT_EQ(itemOf<Effect::EffectItemNumber>(*object, name).values().size(), 4u);
        }
        open(L"");
        EXPECT_EQ(below(), (Texts{L"|加速*", L"減速", L"中間点無視", L"|グループ化 [X,Y,Z]*"}));
        open(L"加速");  // again: off on every member
        EXPECT_EQ(flagsOf(L"Y"), (Flags{0, 0}));

        // Unlinked on the focused object only: there a flag changes the row's item alone, on the other
        // selected object its whole group, which is still linked.
        before = steps();
        open(L"グループ化 [X,Y,Z]");
        EXPECT_EQ(steps(), before + 1);
        open(L"");
        EXPECT_EQ(below(), (Texts{L"|加速", L"減速", L"中間点無視", L"|グループ化 [X,Y,Z]"}));
        open(L"減速");
        constexpr std::uint32_t slow = Effect::EffectItemNumber::kDecelerate;
        EXPECT_EQ(flagsOf(L"X"), (Flags{slow, slow}));
        EXPECT_EQ(flagsOf(L"Y"), (Flags{0, slow}));

        // A group whose link is fixed has no grouping entry.
        itemOf<Effect::EffectItemNumber>(*objects[0], L"X").group->linkedFixed = 1;
        open(L"");
        EXPECT_EQ(below(), (Texts{L"|加速", L"減速*", L"中間点無視"}));
    });
}

TEST_F(SettingWindowTest, ANumberRowShowsAndEditsThePointsOfTheCursorsSectionWithTheirEndMarks) {
    runWithWindow([this] {
        const auto objects = makeSelected(1, L"図形", L"");
        objects[0]->end = 99;
        objects[0]->sections = {30, 60};  // three sections, four points
        const auto pick = [](const std::wstring& text) {
            Window::PopupMenu::setTracker([text](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
                return entryId(menu.model(), text);
            });
        };
        pick(L"直線移動");
        Component::EffectItemNumberControl* x = numberRow(L"X");
        ASSERT_NE(x, nullptr);
        scrollIntoView(*x);
        clickAt(x->movementButton->controlRect.left + 6, centreY(*x->movementButton), true);
        Window::PopupMenu::setTracker({});
        auto& item = itemOf<Effect::EffectItemNumber>(*objects[0], L"X");
        ASSERT_EQ(item.values().size(), 4u);
        for (int i = 0; i < 4; ++i) item.setValue(i + 1, i);

        // Two cells, the shown section's start and end point; the marks tell the object's first and last.
        const struct {
            int frame;
            double start, end;
            bool startLeft, startRight, endRight;
        } sections[] = {{45, 2, 3, false, false, false}, {5, 1, 2, true, false, false}, {80, 3, 4, false, false, true}};
        for (const auto& c : sections) {
            SCOPED_TRACE(c.frame);
            edit->setCurrentFrame(c.frame);
            x = numberRow(L"X");
            ASSERT_NE(x, nullptr);
            EXPECT_DOUBLE_EQ(x->startCell.getValue(), c.start);
            EXPECT_DOUBLE_EQ(x->endCell.getValue(), c.end);
            EXPECT_EQ(x->startCell.leftMark, c.startLeft);
            EXPECT_EQ(x->startCell.rightMark, c.startRight);
            EXPECT_FALSE(x->endCell.leftMark);
            EXPECT_EQ(x->endCell.rightMark, c.endRight);
        }
        // An item of one point beside it has one cell in the last section too, marked as both the first and
        // the last point.
        Component::EffectItemNumberControl* centre = numberRow(L"中心X");
        ASSERT_NE(centre, nullptr);
        EXPECT_FALSE(centre->endCell.visible);
        EXPECT_TRUE(centre->startCell.leftMark && centre->startCell.rightMark);
        // The cells share the value area: the start cell at its left, the end cell at its right edge.
        const Window::ControlRect& area = x->valueContainer.controlRect;
        ASSERT_TRUE(x->endCell.visible);
        EXPECT_EQ(x->startCell.controlRect.left, area.left);
        EXPECT_EQ(x->endCell.controlRect.left + x->endCell.controlRect.width, area.left + area.width);
        EXPECT_EQ(x->startCell.controlRect.width, x->endCell.controlRect.width);
        EXPECT_LT(x->startCell.controlRect.left + x->startCell.controlRect.width, x->endCell.controlRect.left);

        // In the middle section Tab leads from the start cell's edit to the end cell's, whose typed value
        // is the section's end point; the rest of the object keeps its points, and it is one step.
        edit->setCurrentFrame(45);
        x = numberRow(L"X");
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        clickAt(centreX(x->startCell.face), centreY(x->startCell.face));
        ASSERT_TRUE(x->startCell.edit.visible);
        Ui::sendMessage(mainWindow, Message::Char, u'\t', 0);
        ASSERT_TRUE(x->endCell.edit.visible);
        EXPECT_FALSE(x->startCell.edit.visible);
        Ui::sendMessage(mainWindow, Message::Char, u'\b', 0);
        Ui::sendMessage(mainWindow, Message::Char, u'7', 0);
        Ui::sendMessage(mainWindow, Message::KeyDown, Ui::VirtualKey::Return, 0);
        send(Message::MouseMove, 1, 1);
        EXPECT_EQ(item.values(), (std::vector<std::int32_t>{100, 200, 700, 400}));
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);

        // Shown as points only, the row has one cell: the point nearest to the cursor.
        pick(L"2点間のみ表示");
        x = numberRow(L"X");
        rightClickAt(centreX(x->startCell.face), centreY(x->startCell.face));
        Window::PopupMenu::setTracker({});
        edit->setCurrentFrame(80);
        x = numberRow(L"X");
        ASSERT_NE(x, nullptr);
        EXPECT_FALSE(x->endCell.visible);
        EXPECT_DOUBLE_EQ(x->startCell.getValue(), 4);
        EXPECT_TRUE(x->startCell.rightMark);
        EXPECT_EQ(x->startCell.controlRect.width, x->valueContainer.controlRect.width);
    });
}

// The section display chosen from the window's menu decides per row: a pair of cells only where the item
// has two points or more (in the mode of two points only: exactly two), the pair sharing the value area in
// two equal halves.
TEST_F(SettingWindowTest, TheSectionDisplayGivesEachNumberRowOneCellOrAPairByItsPointCount) {
    runWithWindow([this] {
        const auto objects = makeSelected(1, L"図形", L"");
        objects[0]->end = 99;
        objects[0]->sections = {30, 60};  // three sections, four points
        const Effect::MovementDefine& linear = Effect::EffectService::instance()->findMovement(L"直線移動");
        ASSERT_NE(linear.movement, nullptr);
        for (const wchar_t* name : {L"X", L"Y"}) {
            auto& item = itemOf<Effect::EffectItemNumber>(*objects[0], name);
            item.group->linked = 0;
            item.setMovement(*linear.movement, objects[0]->getObjectFrames());
        }
        // Y ignores its midpoints: two points on an object of four; Z keeps its single point.
        auto& y = itemOf<Effect::EffectItemNumber>(*objects[0], L"Y");
        y.flags |= Effect::EffectItemNumber::kIgnoreMidpoints;
        y.setPointCount(4);
        ASSERT_EQ(itemOf<Effect::EffectItemNumber>(*objects[0], L"X").values().size(), 4u);
        ASSERT_EQ(y.values().size(), 2u);
        window->refreshSettingValues();
        edit->setCurrentFrame(45);

        const struct {
            const wchar_t* mode;
            bool x, y;  // whether X (four points) and Y (two points) show a pair
        } modes[] = {{L"区間表示しない", false, false}, {L"2点間のみ表示", false, true}, {L"区間表示する", true, true}};
        for (const auto& c : modes) {
            SCOPED_TRACE(System::wideToUtf8(c.mode));
            Component::EffectItemNumberControl* x = numberRow(L"X");
            ASSERT_NE(x, nullptr);
            scrollIntoView(*x);
            x = numberRow(L"X");
            Window::PopupMenu::setTracker([&c](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
                return entryId(menu.model(), c.mode);
            });
            rightClickAt(centreX(x->startCell.face), centreY(x->startCell.face));
            Window::PopupMenu::setTracker({});
            const std::pair<const wchar_t*, bool> rows[] = {{L"X", c.x}, {L"Y", c.y}, {L"Z", false}};
            for (const auto& [name, pair] : rows) {
                SCOPED_TRACE(System::wideToUtf8(name));
                Component::EffectItemNumberControl* shown = numberRow(name);
                ASSERT_NE(shown, nullptr);
                scrollIntoView(*shown);
                shown = numberRow(name);
                EXPECT_EQ(shown->endCell.visible, pair);
                const Window::ControlRect& area = shown->valueContainer.controlRect;
                if (!pair) {
                    EXPECT_EQ(shown->startCell.controlRect.width, area.width);
                    continue;
                }
                const int half =
                    std::max((shown->fullRect.width - 3 * shown->marginWidth - shown->headerWidth) / 2 - 1, 1);
                EXPECT_EQ(shown->startCell.controlRect.width, half);
                EXPECT_EQ(shown->endCell.controlRect.width, half);
                EXPECT_EQ(shown->endCell.controlRect.left + half, area.left + area.width);
            }
            // A pair of two points shows the first and the last, whichever section the cursor is in.
            if (c.y) {
                Component::EffectItemNumberControl* two = numberRow(L"Y");
                EXPECT_TRUE(two->startCell.leftMark);
                EXPECT_TRUE(two->endCell.rightMark);
            }
        }
    });
}

TEST_F(SettingWindowTest, TheSceneChooserOpensOnAPlainClickOnlyAndAnAltDoubleClickGoesToTheScene) {
    runWithWindow([this] {
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifySceneChanged = 1;
            // A "&" of the name goes to the menu doubled: shown as written, no mnemonic.
            edit->project.findOrCreateScene(1)->name = L"一&二";
        }
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"シーン", 0, 0);
        ASSERT_TRUE(object);
        edit->setFocusObject(object);
        int menus = 0;
        std::uint32_t chosen = 0;
        std::vector<std::wstring> offered;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            ++menus;
            for (const Window::MenuEntry& entry : menu.model().entries) offered.push_back(entry.text);
            return chosen = entryId(menu.model(), L"一&&二");
        });
        const auto chooser = [this] { return row<Component::EffectItemSceneControl>(); };
        ASSERT_NE(chooser(), nullptr);
        scrollIntoView(*chooser());
        const auto press = [&](bool alt, bool twice) {
            const Window::WindowControl& button = chooser()->nameButton;
            const int x = centreX(button), y = centreY(button);
            Ui::Testing::setKeyDown(Ui::VirtualKey::Menu, alt);
            clickAt(x, y);
            if (twice) clickAt(x, y);
            Ui::Testing::setKeyDown(Ui::VirtualKey::Menu, false);
            send(Message::MouseMove, 1, 1);
        };
        press(true, false);
        EXPECT_EQ(menus, 0);
        press(false, false);
        EXPECT_EQ(menus, 1);
        EXPECT_EQ(offered, std::vector<std::wstring>{L"一&&二"}) << "neither the root nor the edited scene";
        ASSERT_NE(chosen, 0u);
        EXPECT_EQ(itemOf<Effect::EffectItemScene>(*object, L"シーン").value, 1);
        // Alt and a double click: the scene the object shows becomes the edited one, without a menu.
        press(true, true);
        EXPECT_EQ(menus, 1);
        EXPECT_EQ(edit->currentScene->id, 1u);
        Window::PopupMenu::setTracker({});
    });
}

// A scene chosen from the menu with three scene objects selected: the focused one alone takes it, in one
// step that undo takes back whole.
TEST_F(SettingWindowTest, ASceneChosenWithSeveralObjectsSelectedChangesTheFocusedOneInOneStep) {
    runWithWindow([this] {
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifySceneChanged = 1;
            edit->project.findOrCreateScene(1)->name = L"一";
            edit->project.findOrCreateScene(2)->name = L"二";
        }
        const auto objects = makeSelected(3, L"シーン", L"");
        ASSERT_EQ(objects.size(), 3u);
        ASSERT_EQ(window->getFocusObject(), objects.front());
        const auto sceneOf = [](const Edit::Object& object) {
            return itemOf<Effect::EffectItemScene>(object, L"シーン").value;
        };
        for (const auto& object : objects) ASSERT_EQ(sceneOf(*object), 0);
        std::vector<std::wstring> offered;
        std::vector<bool> checked;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            offered.clear();
            checked.clear();
            for (const Window::MenuEntry& entry : menu.model().entries) {
                offered.push_back(entry.text);
                checked.push_back(entry.checked);
            }
            return entryId(menu.model(), L"二");
        });
        auto* chooser = row<Component::EffectItemSceneControl>();
        ASSERT_NE(chooser, nullptr);
        scrollIntoView(*chooser);
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        clickAt(centreX(chooser->nameButton), centreY(chooser->nameButton));
        send(Message::MouseMove, 1, 1);
        EXPECT_EQ(offered, (std::vector<std::wstring>{L"一", L"二"}));
        EXPECT_EQ(checked, (std::vector<bool>{false, false}));
        EXPECT_EQ(sceneOf(*objects[0]), 2);
        EXPECT_EQ(sceneOf(*objects[1]), 0);
        EXPECT_EQ(sceneOf(*objects[2]), 0);
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
        EXPECT_FALSE(undo->isGroupOpen());
        chooser = row<Component::EffectItemSceneControl>();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->valueLabel.text, L"二");

        // Pressed again, the menu marks the chosen scene; choosing it again changes nothing to undo.
        clickAt(centreX(chooser->nameButton), centreY(chooser->nameButton));
        send(Message::MouseMove, 1, 1);
        EXPECT_EQ(checked, (std::vector<bool>{false, true}));
        Window::PopupMenu::setTracker({});
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);

        undo->undo();
        for (const auto& object : objects) EXPECT_EQ(sceneOf(*object), 0);
    });
}

// A scene chosen from the menu gives the object the scene's length: a 30 fps scene whose last frame is 299
// fits a 30 fps object to 300 frames at 100 %, and undo gives the object its old length and no scene.
TEST_F(SettingWindowTest, ASceneChosenFromTheMenuFitsTheObjectToTheScenesLength) {
    runWithWindow([this] {
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifySceneChanged = 1;
            const std::shared_ptr<Edit::Scene> shown = edit->project.findOrCreateScene(1);
            shown->name = L"十秒";
            shown->createEmptyObject(0, 100, 299);
            shown->updateLayerLanes();
        }
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"シーン", 0, 0);
        ASSERT_TRUE(object);
        edit->setFocusObject(object);
        const std::int32_t before = object->end - object->start + 1;
        ASSERT_NE(before, 300);
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            return entryId(menu.model(), L"十秒");
        });
        auto* chooser = row<Component::EffectItemSceneControl>();
        ASSERT_NE(chooser, nullptr);
        scrollIntoView(*chooser);
        clickAt(centreX(chooser->nameButton), centreY(chooser->nameButton));
        send(Message::MouseMove, 1, 1);
        Window::PopupMenu::setTracker({});
        EXPECT_EQ(itemOf<Effect::EffectItemScene>(*object, L"シーン").value, 1);
        EXPECT_EQ(object->end - object->start + 1, 300);
        undo->undo();
        EXPECT_EQ(itemOf<Effect::EffectItemScene>(*object, L"シーン").value, 0);
        EXPECT_EQ(object->end - object->start + 1, before);
    });
}

TEST_F(SettingWindowTest, TheSceneChooserNamesItsSceneAndWithNoOtherSceneTipsInsteadOfAMenu) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"シーン", 0, 0);
        ASSERT_TRUE(object);
        edit->setFocusObject(object);
        auto& scene = itemOf<Effect::EffectItemScene>(*object, L"シーン");
        const auto chooser = [this] { return row<Component::EffectItemSceneControl>(); };
        ASSERT_NE(chooser(), nullptr);
        ASSERT_EQ(edit->project.scenes.size(), 1u) << "only the root, which is edited";
        // A press shows the tip for three seconds where the pointer is, and no menu.
        int menus = 0;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu&, Window::MenuPoint) -> std::uint32_t {
            ++menus;
            return 0;
        });
        Window::ToolTips::hide();
        scrollIntoView(*chooser());
        clickAt(centreX(chooser()->nameButton), centreY(chooser()->nameButton));
        Window::PopupMenu::setTracker({});
        EXPECT_EQ(menus, 0);
        EXPECT_TRUE(Window::ToolTips::isVisible());
        EXPECT_EQ(Window::ToolTips::text(), L"シーンを追加すると表示されます");
        EXPECT_EQ(Window::ToolTips::time(), 3000);
        EXPECT_EQ(scene.value, 0);
        Window::ToolTips::hide();

        // The value text: none chosen, a scene's own name, else the default name of the id.
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifySceneChanged = 1;
            edit->project.findOrCreateScene(2)->name = L"";
            edit->project.findOrCreateScene(3)->name = L"三";
        }
        const struct {
            std::int32_t value;
            const wchar_t* shown;
        } cases[] = {{0, L"未選択"},
                     {3, L"三"},
                     {2, L"Scene2"},
                     {9, L"Scene9"},
                     // a reference a hand-edited file made negative: the id as written
                     {-5, L"Scene-5"}};
        for (const auto& c : cases) {
            scene.value = c.value;
            window->refreshSettingValues();
            ASSERT_NE(chooser(), nullptr);
            EXPECT_EQ(chooser()->valueLabel.text, c.shown) << c.value;
        }
    });
}

TEST_F(SettingWindowTest, TwoOptionButtonsShareARowAndTheirMenuChoiceReachesEverySelectedObjectInOneStep) {
    runWithWindow([this] {
        const auto text = twoTextObjects<Component::EffectItemSelectButtonControl>(L"文字装飾", L"文字揃え");
        ASSERT_TRUE(text.ready());
        const auto& objects = text.objects;
        auto* decoration = text.first;
        auto* alignment = text.second;
        scrollIntoView(*alignment);
        // One row: the first button keeps the left margin, the one that starts inside the row does not.
        EXPECT_EQ(decoration->button.fullRect.top, alignment->button.fullRect.top);
        EXPECT_EQ(decoration->button.fullRect.left, decoration->fullRect.left + decoration->marginWidth);
        EXPECT_EQ(alignment->button.fullRect.left, alignment->fullRect.left);
        EXPECT_LE(decoration->button.fullRect.left + decoration->button.fullRect.width,
                  alignment->button.fullRect.left);

        const auto alignOf = [](const Edit::Object& object) -> std::int32_t {
            return itemOf<Effect::EffectItemSelectButton>(object, L"文字揃え").value;
        };
        const Effect::EffectItemSelect::SharedList* list = alignment->getItem()->to<Effect::EffectItemSelect>().list;
        ASSERT_NE(list, nullptr);
        ASSERT_GE(list->byValue.size(), 3u);
        const std::int32_t before = alignOf(*objects[0]);
        const std::int32_t target = std::prev(list->byValue.end())->first;
        ASSERT_NE(before, target);
        std::vector<std::wstring> offered;
        std::vector<std::wstring> checked;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : menu.model().entries) {
                offered.push_back(entry.text);
                if (entry.checked) checked.push_back(entry.text);
            }
            return entryId(menu.model(), list->displayName(target));
        });
        clickAt(centreX(alignment->button), centreY(alignment->button));
        Window::PopupMenu::setTracker({});
        std::vector<std::wstring> expected;
        for (const auto& entry : list->byValue) expected.push_back(list->displayName(entry.first));
        EXPECT_EQ(offered, expected) << "every option in value order";
        EXPECT_EQ(checked, std::vector<std::wstring>{list->displayName(before)});
        for (const auto& object : objects) EXPECT_EQ(alignOf(*object), target);
        alignment = row<Component::EffectItemSelectButtonControl>(L"文字揃え");
        ASSERT_NE(alignment, nullptr);
        EXPECT_EQ(alignment->button.text, list->displayName(target));
        undo->undo();
        for (const auto& object : objects) EXPECT_EQ(alignOf(*object), before) << "one step";
    });
}

// An option named with "&" reads the same in the button and in its menu, where the "&" is no mnemonic.
TEST_F(SettingWindowTest, AnOptionButtonsMenuShowsAnAmpersandInAnOptionNameAsWritten) {
    runWithWindow([this] {
        const auto objects = makeSelected(1, L"テキスト", L"");
        ASSERT_EQ(objects.size(), 1u);
        auto& alignment = itemOf<Effect::EffectItemSelectButton>(*objects[0], L"文字揃え");
        const std::shared_ptr<Effect::EffectItemSelect::SharedList> named =
            Effect::EffectItemSelect::SharedList::create();
        named->add(0, L"左&右");
        named->add(1, L"上");
        struct Restore {
            Effect::EffectItemSelectButton& item;
            const Effect::EffectItemSelect::SharedList* list;
            std::int32_t value;
            ~Restore() {
                item.list = list;
                item.value = value;
            }
        } restore{alignment, alignment.list, alignment.value};
        alignment.list = named.get();
        alignment.value = 1;
        window->refreshSettingValues();
        auto* button = row<Component::EffectItemSelectButtonControl>(L"文字揃え");
        ASSERT_NE(button, nullptr);
        scrollIntoView(*button);
        std::vector<std::wstring> offered;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : menu.model().entries) offered.push_back(entry.text);
            return entryId(menu.model(), L"左&&右");
        });
        clickAt(centreX(button->button), centreY(button->button));
        Window::PopupMenu::setTracker({});
        EXPECT_EQ(offered, (std::vector<std::wstring>{L"左&&右", L"上"}));
        EXPECT_EQ(alignment.value, 0);
        button = row<Component::EffectItemSelectButtonControl>(L"文字揃え");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->button.text, L"左&右");
    });
}

// The bold and italic check buttons take their share of one row; a press on one toggles it on every
// selected object in one step.
TEST_F(SettingWindowTest, CheckButtonsShareARowAndAPressTogglesEverySelectedObjectInOneStep) {
    runWithWindow([this] {
        // B and I of the text object: B ends where I begins, and neither keeps the left margin (neither
        // starts the row).
        const auto buttons = twoTextObjects<Component::EffectItemCheckButtonControl>(L"B", L"I");
        ASSERT_TRUE(buttons.ready());
        scrollIntoView(*buttons.first);
        const Window::ControlRect& b = buttons.first->fullRect;
        const Window::ControlRect& i = buttons.second->fullRect;
        EXPECT_EQ(b.top, i.top);
        EXPECT_LT(b.left, i.left);
        EXPECT_EQ(b.left + b.width, i.left);
        EXPECT_EQ(buttons.first->button.fullRect.left, b.left);
        const Window::ControlRect& italicButton = buttons.second->button.fullRect;
        EXPECT_EQ(italicButton.left + italicButton.width, i.left + i.width - buttons.second->marginWidth);
        // The row with the two option buttons before them is one row high: the text below starts under it.
        const auto* decoration = row<Component::EffectItemSelectButtonControl>(L"文字装飾");
        const auto* text = row<Component::EffectItemTextControl>(L"テキスト");
        ASSERT_TRUE(decoration && text);
        EXPECT_EQ(decoration->fullRect.top, b.top);
        EXPECT_EQ(text->fullRect.top, b.top + b.height);

        const auto boldOf = [](const Edit::Object& object) {
            return itemOf<Effect::EffectItemCheckButton>(object, L"B").value;
        };
        ASSERT_EQ(boldOf(*buttons.objects[0]), 0);
        clickAt(centreX(buttons.first->button), centreY(buttons.first->button));
        for (const auto& object : buttons.objects) EXPECT_EQ(boldOf(*object), 1);
        EXPECT_EQ(itemOf<Effect::EffectItemCheckButton>(*buttons.objects[1], L"I").value, 0);
        undo->undo();
        for (const auto& object : buttons.objects) EXPECT_EQ(boldOf(*object), 0);
    });
}

// 影を付ける of a directional light shows or hides its 影の範囲 row: a click on the check rebuilds the
// light's rows at once, and the light then casts no shadow.
TEST_F(SettingWindowTest, TheShadowCheckOfALightShowsAndHidesItsShadowRange) {
    runWithWindow([this] {
        const auto objects = makeSelected(1, L"カメラ制御", L"並行光源(カメラ制御)");
        ASSERT_EQ(objects.size(), 1u);
        const auto rangeShown = [this] {
            for (const auto& block : window->blocks)
                for (const auto& control : block->itemControls)
                    if (control->getItem() && control->getItem()->name == L"影の範囲") return true;
            return false;
        };
        const auto clickShadow = [this] {
            auto* shadow = row<Component::EffectItemCheckControl>(L"影を付ける");
            ASSERT_NE(shadow, nullptr);
            scrollIntoView(*shadow);
            ASSERT_GT(shadow->check.controlRect.width, 0);
            clickAt(centreX(shadow->check), centreY(shadow->check), true);
        };
        Effect::EffectItemCheck& shadow = itemOf<Effect::EffectItemCheck>(*objects.front(), L"影を付ける");
        ASSERT_EQ(shadow.value, 1);
        EXPECT_TRUE(rangeShown());
        clickShadow();
        EXPECT_EQ(shadow.value, 0);
        EXPECT_FALSE(rangeShown()) << "the rows were not rebuilt for the unchecked light";
        clickShadow();
        EXPECT_EQ(shadow.value, 1);
        EXPECT_TRUE(rangeShown());
        // Undo brings the rows back as the check was.
        undo->undo();
        EXPECT_EQ(shadow.value, 0);
        EXPECT_FALSE(rangeShown());
    });
}

TEST_F(SettingWindowTest, CtrlWheelOnAnOptionFieldStopsAtEitherEndAndLeadsAnUnlistedValueToTheFirst) {
    runWithWindow([this] {
        const auto objects = makeSelected(1, L"図形", L"");
        auto& blend = itemOf<Effect::EffectItemSelect>(*objects[0], L"合成モード");
        ASSERT_NE(blend.list, nullptr);
        const std::int32_t first = blend.list->byValue.begin()->first;
        const std::int32_t last = blend.list->byValue.rbegin()->first;
        ASSERT_NE(first, last);
        const struct {
            std::int32_t before;
            int delta;
            bool ctrl;
            std::int32_t after;
            bool edited;
        } cases[] = {
            {last, -120, true, last, false},       // towards the user at the last option
            {first, 120, true, first, false},      // away from the user at the first option
            {last + 100, 120, true, first, true},  // a value the list lacks
            {first, -120, false, first, false},    // without Ctrl the field leaves the wheel alone
            {first, -120, true, std::next(blend.list->byValue.begin())->first, true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.before);
            blend.value = c.before;
            window->refreshSettingValues();
            auto* shown = row<Component::EffectItemSelectControl>(L"合成モード");
            ASSERT_NE(shown, nullptr);
            scrollIntoView(*shown);
            const std::uint64_t edits = Edit::EditService::editCounter;
            wheelAt(centreX(shown->field), centreY(shown->field), c.delta, c.ctrl);
            EXPECT_EQ(blend.value, c.after);
            EXPECT_EQ(Edit::EditService::editCounter != edits, c.edited);
        }
        // A list without options (a script's select that names none) offers no target: no edit, no step.
        const std::shared_ptr<Effect::EffectItemSelect::SharedList> none =
            Effect::EffectItemSelect::SharedList::create();
        struct Restore {
            Effect::EffectItemSelect& item;
            const Effect::EffectItemSelect::SharedList* list;
            ~Restore() { item.list = list; }
        } restore{blend, blend.list};
        blend.list = none.get();
        blend.value = 3;
        window->refreshSettingValues();
        auto* shown = row<Component::EffectItemSelectControl>(L"合成モード");
        ASSERT_NE(shown, nullptr);
        const std::uint64_t edits = Edit::EditService::editCounter;
        const bool couldUndo = undo->canUndo();
        wheelAt(centreX(shown->field), centreY(shown->field), 120, true);
        EXPECT_EQ(Edit::EditService::editCounter, edits);
        EXPECT_EQ(undo->canUndo(), couldUndo);
        EXPECT_EQ(blend.value, 3);
    });
}

// A name the option list lacks, as a plug-in or a hand-edited project sets it (a line break in it already
// a space): the field shows it as held; a Ctrl+wheel notch leads to the first option and undo brings the
// unlisted name back, shown and written as before.
TEST_F(SettingWindowTest, AnOptionFieldShowsAnUnlistedNameAndUndoBringsItBackAfterAChoice) {
    runWithWindow([this] {
        const auto figure = makeSelected(1, L"図形", L"").front();
        auto& blend = itemOf<Effect::EffectItemSelect>(*figure, L"合成モード");
        ASSERT_NE(blend.list, nullptr);
        blend.fromString("消えた\r\nモード");
        blend.value = blend.list->byValue.rbegin()->first + 7;
        ASSERT_EQ(blend.toString(), "消えた  モード");
        window->refreshSettingValues();
        const auto field = [this] { return row<Component::EffectItemSelectControl>(L"合成モード"); };
        ASSERT_NE(field(), nullptr);
        EXPECT_EQ(field()->field.text, L"消えた  モード");
        scrollIntoView(*field());
        wheelAt(centreX(field()->field), centreY(field()->field), -120, true);
        const std::int32_t first = blend.list->byValue.begin()->first;
        EXPECT_EQ(blend.value, first);
        ASSERT_NE(field(), nullptr);
        EXPECT_EQ(field()->field.text, blend.list->displayName(first));
        undo->undo();
        EXPECT_EQ(blend.toString(), "消えた  モード");
        ASSERT_NE(field(), nullptr);
        EXPECT_EQ(field()->field.text, L"消えた  モード");
    });
}

// With a language loaded: the option's name comes from the effect table, the names and the zero text of a
// whole-number row from its effect's own section, and the scene chooser's "未選択" from the effect table.
TEST_F(SettingWindowTest, TheChoiceAndWholeNumberRowsShowTheirTextsInTheLoadedLanguage) {
    runWithWindow([this] {
        ::Test::TranslationEntries names;
        ASSERT_NE(names.service(), nullptr);
        names.add(&Translate::TranslateService::effectTable, L"加算", L"Add");
        names.add(&Translate::TranslateService::effectTable, L"未選択", L"None");
        names.addInSection(L"音声波形表示", L"横解像度", L"Columns");
        names.addInSection(L"音声波形表示", L"---", L"auto");
        names.activate();

        const auto figure = makeSelected(1, L"図形", L"").front();
        auto& blend = itemOf<Effect::EffectItemSelect>(*figure, L"合成モード");
        ASSERT_NE(blend.list, nullptr);
        blend.value = blend.list->valueOf(L"加算");
        window->refreshSettingValues();
        auto* field = row<Component::EffectItemSelectControl>(L"合成モード");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->field.text, L"Add");

        std::shared_ptr<Edit::Object> wave = Edit::EditCommand::createObject(L"音声波形表示", 1, 0);
        ASSERT_TRUE(wave);
        edit->setFocusObject(wave);
        ASSERT_EQ(itemOf<Effect::EffectItemInteger>(*wave, L"横解像度").value, 0);
        auto* columns = row<Component::EffectItemIntegerControl>(L"横解像度");
        ASSERT_NE(columns, nullptr);
        EXPECT_EQ(columns->label.text, L"Columns");
        EXPECT_EQ(columns->cell.zeroText, L"auto");
        EXPECT_EQ(columns->cell.valueText, L"");

        std::shared_ptr<Edit::Object> scene = Edit::EditCommand::createObject(L"シーン", 2, 0);
        ASSERT_TRUE(scene);
        edit->setFocusObject(scene);
        auto* chooser = row<Component::EffectItemSceneControl>();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->valueLabel.text, L"None");
    });
}

// An option row's name sits on a button-coloured label, set apart from the plain labels of the other rows
// (the shipped style's ButtonBody).
TEST_F(SettingWindowTest, AnOptionRowsNameLabelIsDrawnOnTheButtonColour) {
    runWithWindow([this] {
        makeSelected(1, L"図形", L"");
        const auto* option = row<Component::EffectItemSelectControl>(L"合成モード");
        ASSERT_NE(option, nullptr);
        scrollIntoView(*option);
        const Window::ControlRect label = option->label.controlRect;
        ASSERT_GT(label.width, 2);
        ASSERT_GT(label.height, 2);
        EXPECT_EQ(pixel(label.left + 1, label.top + 1), 0x363636u);
        EXPECT_EQ(pixel(label.left + label.width - 2, label.top + label.height - 2), 0x363636u);
    });
}

// The desktop's own wheel events: without Ctrl (and no list open) the option field leaves the notch to the
// window, which scrolls; with Ctrl the field takes it and the window stays where it is.
TEST_F(SettingWindowTest, APlainWheelOverAnOptionFieldScrollsTheWindowAndACtrlWheelStepsTheOption) {
    runWithWindow([this] {
        namespace T = Ui::Testing;
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"反転").front();
        for (const wchar_t* filter : {L"ぼかし", L"モザイク", L"色調補正"})
            Edit::EditCommand::setEffect(object, filter, nullptr, false);
        auto& blend = itemOf<Effect::EffectItemSelect>(*object, L"合成モード");
        ASSERT_NE(blend.list, nullptr);
        ASSERT_GE(blend.list->byValue.size(), 2u);
        const std::int32_t first = blend.list->byValue.begin()->first;
        const std::int32_t second = std::next(blend.list->byValue.begin())->first;
        blend.value = first;
        window->refreshSettingValues();
        const Control::ScrollBarControl& bar = window->scrollBar;
        ASSERT_GT(bar.maximum - bar.minimum, bar.last - bar.first) << "the rows fit: nothing to scroll";
        // The notches come a minute apart, so that the last one's target keeps none of the wheel.
        Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance();
        ASSERT_NE(dispatcher, nullptr);
        const std::function<std::uint64_t()> clock = dispatcher->tickCount;
        struct RestoreClock {
            Window::WindowMouseService* dispatcher;
            std::function<std::uint64_t()> clock;
            ~RestoreClock() { dispatcher->tickCount = clock; }
        } restoreClock{dispatcher, clock};
        std::uint64_t later = 0;
        // A notch towards the user over the field, the row at the top of the view; where the list stood before.
        const auto notch = [&](int modifiers) {
            auto* shown = row<Component::EffectItemSelectControl>(L"合成モード");
            if (!shown) return -1;
            scrollIntoView(*shown);
            const std::int32_t before = window->scrollPosition();
            later += 60000;
            dispatcher->tickCount = [clock, at = later] { return clock() + at; };
            const int x = centreX(shown->field), y = centreY(shown->field);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::NoButton, modifiers);
            T::sendWheelEvent(mainWindow, x, y, -120, modifiers);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::NoButton, T::NoModifier);
            return before;
        };
        std::uint64_t edits = Edit::EditService::editCounter;
        std::int32_t before = notch(T::NoModifier);
        ASSERT_GE(before, 0);
        EXPECT_GT(window->scrollPosition(), before) << "the window took the notch";
        EXPECT_EQ(blend.value, first);
        EXPECT_EQ(Edit::EditService::editCounter, edits);

        edits = Edit::EditService::editCounter;
        before = notch(T::ControlModifier);
        ASSERT_GE(before, 0);
        EXPECT_EQ(window->scrollPosition(), before) << "the field took the notch";
        EXPECT_EQ(blend.value, second);
        EXPECT_NE(Edit::EditService::editCounter, edits);
        undo->undo();
        EXPECT_EQ(blend.value, first) << "one step";
    });
}

TEST_F(SettingWindowTest, AWholeNumberTypedWithThreeObjectsSelectedChangesTheFocusedOneInOneStep) {
    runWithWindow([this] {
        const auto objects = makeSelected(3, L"音声波形表示", L"");
        ASSERT_EQ(objects.size(), 3u);
        const auto widthOf = [](const Edit::Object& object) {
            return itemOf<Effect::EffectItemInteger>(object, L"横解像度").value;
        };
        std::vector<std::int32_t> before;
        for (const auto& object : objects) before.push_back(widthOf(*object));
        ASSERT_NE(before[0], 7);
        auto* cell = row<Component::EffectItemIntegerControl>(L"横解像度");
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(typeWholeNumber(*cell, u'7'));
        EXPECT_EQ(widthOf(*objects[0]), 7);
        EXPECT_EQ(widthOf(*objects[1]), before[1]);
        EXPECT_EQ(widthOf(*objects[2]), before[2]);
        undo->undo();
        EXPECT_EQ(widthOf(*objects[0]), before[0]);

        // A drag by the window system's own events: many values within one press, whole numbers all, on the
        // focused object only, and one step for the press.
        namespace T = Ui::Testing;
        cell = row<Component::EffectItemIntegerControl>(L"横解像度");
        ASSERT_NE(cell, nullptr);
        scrollIntoView(*cell);
        const int x = centreX(cell->cell.face), y = centreY(cell->cell.face);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::NoButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
        std::vector<std::int32_t> seen;
        for (int d = 10; d <= 60; d += 10) {
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x + d, y, T::LeftButton, 0);
            if (seen.empty() || seen.back() != widthOf(*objects[0])) seen.push_back(widthOf(*objects[0]));
        }
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x + 60, y, T::LeftButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, T::NoButton, 0);
        EXPECT_GE(seen.size(), 2u) << "the value follows the drag";
        EXPECT_GT(widthOf(*objects[0]), before[0]);
        EXPECT_EQ(widthOf(*objects[1]), before[1]);
        EXPECT_EQ(widthOf(*objects[2]), before[2]);
        EXPECT_FALSE(undo->isGroupOpen());
        // With a step per value one undo would stop at the drag's last but one value.
        undo->undo();
        for (std::size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(widthOf(*objects[i]), before[i]);
    });
}

// Which row a whole-number item gets follows its control flag and its type: none without the flag or for
// the type that asks for none, a layer range for type 14, a plain whole-number cell otherwise.
TEST_F(SettingWindowTest, AWholeNumberItemsRowFollowsItsControlFlagAndType) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"動画ファイル", 0, 0);
        ASSERT_TRUE(object);
        auto& item = itemOf<Effect::EffectItemInteger>(*object, L"音声付き");
        enum class Shown { None, Whole, LayerRange };
        const struct {
            std::uint8_t hasControl;
            std::uint8_t type;
            Shown shown;
        } cases[] = {{0, Effect::EffectItemInteger::kTypeNoControl, Shown::None},
                     {1, Effect::EffectItemInteger::kTypeNoControl, Shown::None},
                     {0, 0, Shown::None},
                     {0, 14, Shown::None},
                     {1, 0, Shown::Whole},
                     {1, 14, Shown::LayerRange}};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << int(c.hasControl) << " " << int(c.type));
            item.hasControl = c.hasControl;
            item.type = c.type;
            edit->setFocusObject(nullptr);
            edit->setFocusObject(object);
            const auto* any = row<Component::EffectItemBaseControl>(L"音声付き");
            const auto* range = row<Component::EffectItemLayerRangeControl>(L"音声付き");
            const auto* whole = row<Component::EffectItemIntegerControl>(L"音声付き");
            switch (c.shown) {
                case Shown::None:
                    EXPECT_EQ(any, nullptr);
                    break;
                case Shown::Whole:
                    EXPECT_NE(whole, nullptr);
                    EXPECT_EQ(range, nullptr);
                    break;
                case Shown::LayerRange:
                    EXPECT_NE(range, nullptr);
                    break;
            }
        }
    });
}

// Typed text that is no number leaves a whole-number cell's value and adds no undo step; an emptied edit
// gives the item its default.
TEST_F(SettingWindowTest, AWholeNumberCellKeepsItsValueForTextAndTakesTheDefaultWhenEmptied) {
    runWithWindow([this] {
        const auto objects = makeSelected(1, L"音声波形表示", L"");
        ASSERT_EQ(objects.size(), 1u);
        auto& width = itemOf<Effect::EffectItemInteger>(*objects[0], L"横解像度");
        width.value = width.defaultValue + 5;
        ASSERT_LE(width.value, width.maximum);
        window->refreshSettingValues();
        // Every change of the text applies at once: the typed characters go in front of the shown value,
        // and backspaces from its end empty it.
        const auto typeInto = [this](const std::u16string& typed, bool empty) {
            auto* shown = row<Component::EffectItemIntegerControl>(L"横解像度");
            if (!shown) return false;
            scrollIntoView(*shown);
            clickAt(centreX(shown->cell.face), centreY(shown->cell.face));
            if (!shown->cell.edit.visible) return false;
            Ui::sendMessage(mainWindow, Message::KeyDown, empty ? Ui::VirtualKey::End : Ui::VirtualKey::Home, 0);
            for (int i = 0; empty && i < 8; ++i) {
                Ui::sendMessage(mainWindow, Message::KeyDown, Ui::VirtualKey::Back, 0);
                Ui::sendMessage(mainWindow, Message::Char, 0x08, 0);
            }
            for (const char16_t c : typed) Ui::sendMessage(mainWindow, Message::Char, c, 0);
            Ui::sendMessage(mainWindow, Message::KeyDown, Ui::VirtualKey::Return, 0);
            send(Message::MouseMove, 1, 1);
            return true;
        };
        const std::int32_t before = width.value;
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        ASSERT_TRUE(typeInto(u"((", false));
        EXPECT_EQ(width.value, before);
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps);
        ASSERT_TRUE(typeInto(u"", true));
        EXPECT_EQ(width.value, width.defaultValue);
        undo->undo();
        EXPECT_EQ(width.value, before);
    });
}

// A whole-number cell steps by whole units: a Ctrl+wheel notch moves it by one, and a wheel step the
// settings make smaller than one unit still moves it by one instead of nothing.
TEST_F(SettingWindowTest, ACtrlWheelNotchOnAWholeNumberCellStepsByOneEvenForASmallerWheelStep) {
    runWithWindow([this] {
        const auto objects = makeSelected(1, L"音声波形表示", L"");
        ASSERT_EQ(objects.size(), 1u);
        auto& width = itemOf<Effect::EffectItemInteger>(*objects[0], L"横解像度");
        const auto cell = [this]() -> Control::SliderInputControl& {
            auto* shown = row<Component::EffectItemIntegerControl>(L"横解像度");
            if (!shown) throw std::runtime_error("no whole-number row");
            return shown->cell;
        };
        width.value = 10;
        window->refreshSettingValues();
        scrollIntoView(*row<Component::EffectItemIntegerControl>(L"横解像度"));
        const std::int32_t start = width.value;
        ASSERT_GT(start, width.minimum + 2);
        ASSERT_LT(start, width.maximum - 2);
        const float wheelStep = window->sliderWheelStep;
        for (const float step : {1.0f, 0.3f}) {
            SCOPED_TRACE(step);
            window->sliderWheelStep = step;
            const std::int32_t before = width.value;
            const std::size_t steps = edit->currentScene->undoHistory.steps.size();
            wheelAt(centreX(cell().face), centreY(cell().face), -120, true);
            EXPECT_EQ(width.value, before + 1);
            wheelAt(centreX(cell().face), centreY(cell().face), 120, true);
            wheelAt(centreX(cell().face), centreY(cell().face), 120, true);
            EXPECT_EQ(width.value, before - 1);
            EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 3) << "a step per notch";
        }
        window->sliderWheelStep = wheelStep;
    });
}

// Tab from a whole-number cell's edit goes on to the next value edit of its block, which then takes the
// typed digits; the value typed before the Tab is kept.
TEST_F(SettingWindowTest, TabFromAWholeNumberCellMovesToTheNextValueEditOfItsBlock) {
    runWithWindow([this] {
        const auto objects = makeSelected(1, L"音声波形表示", L"");
        ASSERT_EQ(objects.size(), 1u);
        auto* columns = row<Component::EffectItemIntegerControl>(L"横解像度");
        auto* rows = row<Component::EffectItemIntegerControl>(L"縦解像度");
        ASSERT_NE(columns, nullptr);
        ASSERT_NE(rows, nullptr);
        Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance();
        ASSERT_NE(dispatcher, nullptr);
        scrollIntoView(*columns);
        clickAt(centreX(columns->cell.face), centreY(columns->cell.face));
        ASSERT_TRUE(columns->cell.edit.visible);
        Ui::sendMessage(mainWindow, Message::Char, u'7', 0);
        Ui::sendMessage(mainWindow, Message::KeyDown, Ui::VirtualKey::Tab, 0);
        Ui::sendMessage(mainWindow, Message::Char, u'\t', 0);
        EXPECT_EQ(dispatcher->focus(), &rows->cell.edit);
        EXPECT_TRUE(rows->cell.edit.visible);
        EXPECT_EQ(itemOf<Effect::EffectItemInteger>(*objects[0], L"横解像度").value, 7);
        Ui::sendMessage(mainWindow, Message::Char, u'5', 0);
        Ui::sendMessage(mainWindow, Message::KeyDown, Ui::VirtualKey::Return, 0);
        send(Message::MouseMove, 1, 1);
        EXPECT_EQ(itemOf<Effect::EffectItemInteger>(*objects[0], L"縦解像度").value, 5);
    });
}

TEST_F(SettingWindowTest, EachRowKindsOwnGestureChangesItsItemInOneStepThatUndoTakesBack) {
    {
        std::ofstream script(dir.path() / "script.anm2", std::ios::binary);
        script << "@見出し\n--string@s:題名,abc\nobj.ox = 0\n";
    }
    runWithWindow([this] {
        // A press and release on the part of the row of the item, scrolled into view, and the pointer away.
        const auto pressOn = [this]<typename Row, typename Part>(const wchar_t* name, Part Row::*part) {
            Row* shown = row<Row>(name);
            ASSERT_NE(shown, nullptr);
            scrollIntoView(*shown);
            const Window::WindowControl& target = shown->*part;
            ASSERT_GT(target.controlRect.width, 0);
            clickAt(centreX(target), centreY(target), true);
        };
        const struct {
            const wchar_t* effect;
            const wchar_t* filter;   // none when empty
            const wchar_t* watched;  // the item the gesture changes
            std::string after;       // its text afterwards
            const wchar_t* entry;    // what a menu the gesture opens picks
            std::function<void()> gesture;
        } cases[] = {
            {L"図形", L"", L"合成モード", "加算", L"",
             [&] {
                 pressOn(L"合成モード", &Component::EffectItemSelectControl::field);
                 // The list's lines are the options in value order.
                 const auto* shown = row<Component::EffectItemSelectControl>(L"合成モード");
                 int line = 0;
                 for (const auto& option : shown->getItem()->to<Effect::EffectItemSelect>().list->byValue) {
                     if (std::wstring(option.second) == L"加算") break;
                     ++line;
                 }
                 Ui::Testing::popupListPress(line, false);
             }},
            {L"図形", L"見出し", L"題名", "abcx", L"",
             [&] {
                 pressOn(L"題名", &Component::EffectItemStringControl::edit);
                 Ui::sendMessage(mainWindow, Message::KeyDown, Ui::VirtualKey::End, 0);
                 Ui::sendMessage(mainWindow, Message::Char, u'x', 0);
             }},
            {L"音声波形表示", L"", L"横解像度", "40", L"Type5",
             [&] { pressOn(L"波形のプリセット", &Component::EffectItemButtonControl::button); }},
            {L"図形", L"ぼかし", L"サイズ固定", "1", L"",
             [&] { pressOn(L"サイズ固定", &Component::EffectItemCheckControl::check); }},
        };
        int layer = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.watched));
            std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(c.effect, layer++, 0);
            ASSERT_TRUE(object);
            if (*c.filter) Edit::EditCommand::setEffect(object, c.filter, nullptr, false);
            edit->setFocusObject(object);
            Effect::EffectItem* item = nullptr;
            for (const auto& effect : object->effects)
                if (!item) item = effect->findItem(c.watched);
            ASSERT_NE(item, nullptr);
            const std::string before = item->toString();
            ASSERT_NE(before, c.after);
            const std::wstring entry = c.entry;
            int menus = 0;
            Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
                ++menus;
                return entryId(menu.model(), entry);
            });
            c.gesture();
            Window::PopupMenu::setTracker({});
            EXPECT_EQ(menus, entry.empty() ? 0 : 1);
            EXPECT_EQ(item->toString(), c.after);
            EXPECT_FALSE(undo->isGroupOpen());
            undo->undo();
            EXPECT_EQ(item->toString(), before);
            undo->redo();
            EXPECT_EQ(item->toString(), c.after);
        }
    });
}

TEST_F(SettingWindowTest, APopupOpenedByAPressEndsThatPressSoTheNextPressReachesTheScrollBar) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"反転").front();
        for (const wchar_t* filter : {L"ぼかし", L"モザイク", L"色調補正"})
            Edit::EditCommand::setEffect(object, filter, nullptr, false);
        window->scrollTo(0);
        Control::ScrollBarControl& bar = window->scrollBar;
        ASSERT_GT(bar.maximum - bar.minimum, bar.last - bar.first) << "the rows fit: nothing to scroll";
        Component::EffectItemNumberControl* x = numberRow(L"X");
        ASSERT_NE(x, nullptr);
        ASSERT_NE(x->movementButton, nullptr);
        // The movement menu opens on the press and takes its release (dismissed here).
        int menus = 0;
        Ui::Testing::scriptPopupMenuChoice([&menus](const Ui::MenuItems&) -> std::uint32_t {
            ++menus;
            return 0;
        });
        const Window::WindowControl& button = *x->movementButton;
        send(Message::MouseMove, button.controlRect.left + 6, centreY(button));
        send(Message::LButtonDown, button.controlRect.left + 6, centreY(button), Ui::MouseLeft);
        ASSERT_EQ(menus, 1);
        // A press on the track below the thumb pages down.
        const int bx = bar.controlRect.left + bar.controlRect.width / 2;
        const int by = bar.controlRect.top + bar.controlRect.height - bar.arrowSize - 4;
        clickAt(bx, by, true);
        EXPECT_GT(window->scrollPosition(), 0);
    });
}

TEST_F(SettingWindowTest, TheOptionFieldOpensTheListUnderItselfOnItsLineAndTheWheelStepsTheOpenList) {
    runWithWindow([this] {
        const auto objects = makeSelected(2, L"図形", L"");
        const auto blendOf = [](const Edit::Object& object) -> Effect::EffectItemSelect& {
            return itemOf<Effect::EffectItemSelect>(object, L"合成モード");
        };
        const Effect::EffectItemSelect::SharedList* list = blendOf(*objects[0]).list;
        ASSERT_NE(list, nullptr);
        std::vector<std::int32_t> values;
        for (const auto& entry : list->byValue) values.push_back(entry.first);
        ASSERT_GE(values.size(), 4u);
        // Start on the third option, so that the selected line is not simply the first.
        for (const auto& object : objects) blendOf(*object).value = values[2];
        window->refreshSettingValues();
        const auto field = [this]() -> Control::TextButtonWheelControl& {
            auto* shown = row<Component::EffectItemSelectControl>(L"合成モード");
            if (!shown) throw std::runtime_error("no blend row");
            return shown->field;
        };
        scrollIntoView(field());
        const Window::ControlRect at = field().fullRect;
        clickAt(centreX(field()), centreY(field()));
        ASSERT_TRUE(Window::ListBox::isOpen());
        EXPECT_TRUE(row<Component::EffectItemSelectControl>(L"合成モード")->isOptionListOpen());
        EXPECT_TRUE(Ui::popupListVisible());
        EXPECT_EQ(Ui::popupListCount(), int(values.size()));
        EXPECT_EQ(Ui::popupListSelection(), 2) << "the current option's line";
        // A list short enough to show all its lines shows them all, its first line at the top.
        if (Ui::popupListRect().height == int(values.size()) * Ui::popupListItemHeight() + 4) {
            EXPECT_EQ(Ui::popupListTopIndex(), 0);
        }
        int sx = at.left, sy = at.top;
        Ui::clientToScreen(mainWindow, sx, sy);
        const Ui::Rect shown = Ui::popupListRect();
        EXPECT_EQ(shown.x, sx);
        EXPECT_EQ(shown.width, at.width);
        EXPECT_EQ(shown.y, sy + at.height) << "under the field";
        if (const char* folder = std::getenv("MOBRIX_SCREENSHOT_DIR"); folder && *folder) {
            // The window with the list laid over it where the desktop shows it.
            int width = 0, height = 0, lw = 0, lh = 0;
            std::vector<std::uint32_t> pixels = grab(width, height);
            const std::vector<std::uint32_t> lines = Ui::Testing::grabPopupList(&lw, &lh);
            int ox = 0, oy = 0;
            Ui::clientToScreen(mainWindow, ox, oy);
            for (int y = 0; y < lh; ++y)
                for (int x = 0; x < lw; ++x) {
                    const int px = shown.x - ox + x, py = shown.y - oy + y;
                    if (px >= 0 && px < width && py >= 0 && py < height)
                        pixels[std::size_t(py) * std::size_t(width) + std::size_t(px)] =
                            lines[std::size_t(y) * std::size_t(lw) + std::size_t(x)];
                }
            PanelTest::writeScreenshot(pixels, width, height, "setting-option-list.png");
        }

        // The wheel over the field, without Ctrl: the open list's selection moves and its line is chosen,
        // on every selected object, one step each; the list stays open.
        wheelAt(centreX(field()), centreY(field()), -120, false);
        EXPECT_EQ(Ui::popupListSelection(), 3);
        for (const auto& object : objects) EXPECT_EQ(blendOf(*object).value, values[3]);
        wheelAt(centreX(field()), centreY(field()), 120, false);
        wheelAt(centreX(field()), centreY(field()), 120, false);
        EXPECT_EQ(Ui::popupListSelection(), 1);
        for (const auto& object : objects) EXPECT_EQ(blendOf(*object).value, values[1]);
        EXPECT_TRUE(Window::ListBox::isOpen());

        // The arrow keys move the selection only; a press on a line chooses it and closes the list.
        Ui::Testing::popupListArrowKey(true);
        Ui::Testing::popupListArrowKey(true);
        EXPECT_EQ(Ui::popupListSelection(), 3);
        EXPECT_EQ(blendOf(*objects[0]).value, values[1]);
        Ui::Testing::popupListPress(Ui::popupListSelection(), false);
        EXPECT_FALSE(Window::ListBox::isOpen());
        for (const auto& object : objects) EXPECT_EQ(blendOf(*object).value, values[3]);
        EXPECT_EQ(field().text, list->displayName(values[3]));
        undo->undo();
        EXPECT_EQ(blendOf(*objects[0]).value, values[1]);
        undo->undo();
        for (const auto& object : objects) EXPECT_EQ(blendOf(*object).value, values[2]) << "a step per notch";
        undo->redo();

        // Escape closes the list and chooses nothing; then the plain wheel is the window's again.
        clickAt(centreX(field()), centreY(field()));
        ASSERT_TRUE(Window::ListBox::isOpen());
        Ui::Testing::popupListEscape();
        EXPECT_FALSE(Window::ListBox::isOpen());
        wheelAt(centreX(field()), centreY(field()), -120, false);
        EXPECT_EQ(blendOf(*objects[0]).value, values[1]);
        // A press in the window while the list is open closes it without reaching the field.
        clickAt(centreX(field()), centreY(field()));
        ASSERT_TRUE(Window::ListBox::isOpen());
        clickAt(centreX(field()), centreY(field()));
        EXPECT_FALSE(Window::ListBox::isOpen());
        EXPECT_EQ(blendOf(*objects[0]).value, values[1]);
    });
}

// A click in the open option list below its last line, where the pointer came from that line, chooses
// nothing: the value stays, no edit is counted, and the list closes, giving the keyboard focus back to the
// window it was opened from.
TEST_F(SettingWindowTest, AClickInTheOptionListBelowItsLinesChoosesNothingAndTheFocusGoesBack) {
    runWithWindow([this] {
        const auto objects = makeSelected(1, L"図形", L"");
        auto& blend = itemOf<Effect::EffectItemSelect>(*objects[0], L"合成モード");
        ASSERT_NE(blend.list, nullptr);
        const std::int32_t before = blend.value;
        auto* shown = row<Component::EffectItemSelectControl>(L"合成モード");
        ASSERT_NE(shown, nullptr);
        scrollIntoView(*shown);
        Ui::setForegroundWindow(mainWindow);
        Ui::processPendingMessages();
        const Ui::WindowHandle focused = Ui::focusWindow();
        ASSERT_EQ(focused, mainWindow);
        clickAt(centreX(shown->field), centreY(shown->field));
        ASSERT_TRUE(Window::ListBox::isOpen());
        Ui::processPendingMessages();
        ASSERT_NE(Ui::focusWindow(), focused) << "the open list has the focus";
        const int count = Ui::popupListCount();
        const int below = Ui::Testing::popupListViewHeight() - 1;
        ASSERT_GE(below, count * Ui::popupListItemHeight()) << "the list shows all its lines and room below";

        Ui::Testing::popupListHover(count - 1);
        ASSERT_EQ(Ui::popupListSelection(), count - 1);
        const std::uint64_t edits = Edit::EditService::editCounter;
        Ui::Testing::popupListPressAt(5, below, false);
        EXPECT_FALSE(Window::ListBox::isOpen());
        EXPECT_EQ(blend.value, before);
        EXPECT_EQ(Edit::EditService::editCounter, edits);
        Ui::processPendingMessages();
        EXPECT_EQ(Ui::focusWindow(), focused);
    });
}

// At either end of the open list the wheel has no line to move to: it chooses nothing, so no edit is counted.
TEST_F(SettingWindowTest, TheWheelPastEitherEndOfTheOpenOptionListEditsNothing) {
    runWithWindow([this] {
        const auto objects = makeSelected(1, L"図形", L"");
        auto& blend = itemOf<Effect::EffectItemSelect>(*objects[0], L"合成モード");
        ASSERT_NE(blend.list, nullptr);
        const std::int32_t first = blend.list->byValue.begin()->first;
        const std::int32_t last = blend.list->byValue.rbegin()->first;
        ASSERT_NE(first, last);
        const struct {
            std::int32_t value;
            int delta;
            int line;
        } cases[] = {
            {first, 120, 0},
            {last, -120, int(blend.list->byValue.size()) - 1},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.value);
            blend.value = c.value;
            window->refreshSettingValues();
            auto* shown = row<Component::EffectItemSelectControl>(L"合成モード");
            ASSERT_NE(shown, nullptr);
            scrollIntoView(*shown);
            clickAt(centreX(shown->field), centreY(shown->field));
            ASSERT_TRUE(Window::ListBox::isOpen());
            ASSERT_EQ(Ui::popupListSelection(), c.line);
            const std::uint64_t edits = Edit::EditService::editCounter;
            wheelAt(centreX(shown->field), centreY(shown->field), c.delta, false);
            EXPECT_EQ(Ui::popupListSelection(), c.line);
            EXPECT_EQ(blend.value, c.value);
            EXPECT_EQ(Edit::EditService::editCounter, edits);
            Ui::Testing::popupListEscape();
            EXPECT_FALSE(Window::ListBox::isOpen());
        }
    });
}

TEST(SettingSelectRowTest, AnUnlistedValueShowsTheNameTheProjectHeldAndTheWheelFindsTheFirst) {
    std::vector<Effect::EffectItem*> items;
    const auto list = Effect::EffectItemSelect::SharedList::create();
    list->add(1, L"一");
    list->add(3, L"三");
    list->add(5, L"五");
    Effect::EffectItemSelect item(items, L"選択", 3, list);
    EXPECT_EQ(Component::optionText(item), L"三");
    EXPECT_EQ(Component::wheelTarget(item, -120), 5);  // towards the user: the next
    EXPECT_EQ(Component::wheelTarget(item, 120), 1);
    item.value = 5;
    EXPECT_EQ(Component::wheelTarget(item, -120), 5);  // past the end: nothing
    item.value = 1;
    EXPECT_EQ(Component::wheelTarget(item, 120), 1);
    item.value = 4;
    item.unlistedText = "四";
    EXPECT_EQ(Component::optionText(item), L"四");
    EXPECT_EQ(Component::wheelTarget(item, 120), 1);
    item.unlistedText.clear();
    EXPECT_EQ(Component::optionText(item), L"");
}

TEST_F(SettingWindowTest, ARowDestroyedMidGestureCommitsItsStep) {
    runWithWindow([this] {
        const auto objects = makeSelectedFigures(1);
        Component::EffectItemNumberControl* row = numberRow(L"拡大率");
        ASSERT_NE(row, nullptr);
        row->beginValueChange();
        row->setValue(0, 250.0);
        ASSERT_TRUE(undo->isGroupOpen());
        // The window drops its blocks while the gesture is open (another object is shown).
        window->setObject(nullptr);
        window->flushRetired();
        EXPECT_FALSE(undo->isGroupOpen());
        undo->undo();
        EXPECT_EQ(zoomOf(*objects[0]).pointValue(0), 100.0);
    });
}

TEST_F(SettingWindowTest, WindowDrawsTheGaugeBlocksAndADraggedValueThatCtrlZTakesBack) {
    runWithWindow([this] {
        // A figure with two filters: three blocks.
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"図形", 0, 0);
        ASSERT_TRUE(object);
        Edit::EditCommand::setEffect(object, L"反転", nullptr, false);
        Edit::EditCommand::setEffect(object, L"ぼかし", nullptr, false);
        edit->setFocusObject(object);
        ASSERT_EQ(window->blocks.size(), 3u);
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels = grab(width, height);
        ASSERT_GT(width, 0);
        // The header row and the first block's rows lie where the window placed them.
        const auto at = [&](int x, int y) {
            return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFF;
        };
        const Component::EffectItemNumberControl* zoom = numberRow(L"拡大率");
        ASSERT_NE(zoom, nullptr);
        const Window::ControlRect face = zoom->startCell.face.controlRect;
        ASSERT_GT(face.width, 0);
        ASSERT_GT(face.height, 0);
        EXPECT_GE(face.top, window->rect[1] + window->headerHeight());
        EXPECT_EQ(at(face.left + 2, face.top + 2), 0x363636u);  // the idle face in ButtonBody
        PanelTest::writeScreenshot(pixels, width, height, "setting.png");

        const double before = zoomOf(*object).pointValue(0);
        dragFace(numberRow(L"拡大率")->startCell, 80);
        const double dragged = zoomOf(*object).pointValue(0);
        EXPECT_GT(dragged, before);
        EXPECT_EQ(numberRow(L"拡大率")->startCell.getValue(), dragged);
        pixels = grab(width, height);
        PanelTest::writeScreenshot(pixels, width, height, "setting-dragged.png");

        // Ctrl+Z: the Edit menu's undo through the shortcut table.
        Ui::Testing::setKeyDown(Ui::VirtualKey::Control, true);
        Ui::sendMessage(mainWindow, Message::KeyDown, 'Z', 0);
        Ui::Testing::setKeyDown(Ui::VirtualKey::Control, false);
        EXPECT_EQ(zoomOf(*object).pointValue(0), before);
        ASSERT_NE(numberRow(L"拡大率"), nullptr);
        EXPECT_EQ(numberRow(L"拡大率")->startCell.getValue(), before);
        pixels = grab(width, height);
        PanelTest::writeScreenshot(pixels, width, height, "setting-undone.png");
    });
}

TEST_F(SettingWindowTest, AFileSetOrClearedOnItsRowIsOneStepAndShowsItsName) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"画像ファイル", 0, 0);
        ASSERT_TRUE(object);
        edit->setFocusObject(object);
        auto fileRow = [this]() -> Component::EffectItemFileControl* {
            for (const auto& block : window->blocks)
                for (const auto& r : block->itemControls)
                    if (auto* row = dynamic_cast<Component::EffectItemFileControl*>(r.get())) return row;
            return nullptr;
        };
        ASSERT_NE(fileRow(), nullptr);
        EXPECT_EQ(fileRow()->field.text, L"未選択");
        EXPECT_FALSE(fileRow()->field.clearShown);
        auto& file = object->effects.front()->findItem(L"ファイル")->to<Effect::EffectItemFile>();
        // A real picture: the input loads what the row sets.
        const std::wstring widePicture = writePicture("a.png");
        fileRow()->updateFile(widePicture);
        EXPECT_EQ(file.path(), widePicture);
        ASSERT_NE(fileRow(), nullptr);
        EXPECT_EQ(fileRow()->field.text, L"a.png");
        undo->undo();
        EXPECT_TRUE(file.path().empty());
        ASSERT_NE(fileRow(), nullptr);
        EXPECT_EQ(fileRow()->field.text, L"未選択");
    });
}

TEST(SettingFileRowTest, TheNameIsThePartAfterTheLastSeparatorOfEitherKind) {
    EXPECT_EQ(Component::fileNameOf(L"/a/b/c.png"), L"c.png");
    EXPECT_EQ(Component::fileNameOf(L"C:\\a\\b.png"), L"b.png");
    EXPECT_EQ(Component::fileNameOf(L"a/b\\c.wav"), L"c.wav");
    EXPECT_EQ(Component::fileNameOf(L"plain.txt"), L"plain.txt");
    EXPECT_EQ(Component::fileNameOf(L"dir/"), L"");
}

}  // namespace

namespace {

// A text object holding 1 MiB (1,024 lines of 1,024 characters): every key typed into its row is taken
// at once, as one step, and the text the object holds follows the keys. Times are printed, not bounded:
// the bound here only tells an answer from a hang.
TEST_F(SettingWindowTest, KeysTypedIntoA1MiBTextAreTakenAtOnce) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"テキスト", 0, 0);
        ASSERT_TRUE(object);
        auto& text = object->effects.front()->findItem(L"テキスト")->to<Effect::EffectItemText>();
        std::wstring line(1023, L'a');
        for (std::size_t i = 0; i < line.size(); i += 7) line[i] = L' ';
        std::wstring big;
        for (int i = 0; i < 1024; ++i) big += line + L"\n";
        text.text = big;
        edit->setFocusObject(object);
        auto* row = this->row<Component::EffectItemTextControl>();
        ASSERT_NE(row, nullptr);
        scrollIntoView(*row);
        // Real window-system events: a click gives the field the focus, then the keys.
        const Ui::WindowHandle handle = clickIntoField(row->edit);
        namespace T = Ui::Testing;
        const auto start = std::chrono::steady_clock::now();
        for (const wchar_t c : std::wstring(L"typed")) {
            const int key = 0x41 + (c - L'a');  // the window system's numbers of letter keys: their capitals
            T::sendKeyEvent(handle, true, key, T::NoModifier, std::wstring(1, c), false);
            T::sendKeyEvent(handle, false, key, T::NoModifier, std::wstring(1, c), false);
            Ui::processPendingMessages();
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("5 keys into a 1 MiB text: %.0f ms\n", ms);
        EXPECT_EQ(text.text.size(), big.size() + 5);
        EXPECT_NE(text.text.find(L"typed"), std::wstring::npos);
        EXPECT_LT(ms, 60000);
    });
}

// Keys typed into a text field that has the keyboard focus are the field's: the letters that are the
// keys of splitting an object and of adding a section point, and Delete, change the text and leave the
// object as it was.
TEST_F(SettingWindowTest, ShortcutKeysTypedIntoAFocusedFieldOnlyEditItsText) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"テキスト", 0, 0);
        ASSERT_TRUE(object);
        auto& text = object->effects.front()->findItem(L"テキスト")->to<Effect::EffectItemText>();
        text.text = L"abc";
        edit->setFocusObject(object);
        edit->setCurrentFrame((object->start + object->end) / 2);  // where S would split and P add a point
        ASSERT_LT(object->start, edit->currentScene->getCursorFrame());
        const std::int32_t end = object->end;
        const std::vector<std::int32_t> sections = object->sections;
        auto* row = this->row<Component::EffectItemTextControl>();
        ASSERT_NE(row, nullptr);
        scrollIntoView(*row);
        const Ui::WindowHandle handle = clickIntoField(row->edit);
        namespace T = Ui::Testing;
        constexpr int kQtKeyDelete = 0x01000007;
        for (const auto& [key, typed] : {std::pair<int, std::wstring>{'S', L"s"}, {'P', L"p"}, {kQtKeyDelete, L""}}) {
            T::sendKeyEvent(handle, true, key, T::NoModifier, typed, false);
            T::sendKeyEvent(handle, false, key, T::NoModifier, typed, false);
            Ui::processPendingMessages();
        }
        EXPECT_NE(text.text.find(L"sp"), std::wstring::npos) << System::wideToUtf8(text.text);
        EXPECT_GE(object->layer, 0);
        EXPECT_EQ(object->end, end);
        EXPECT_EQ(object->sections, sections);
    });
}

// The time window lets go of an item whose movement the user changes to one without time control, and
// its title goes back to the bar's own text.
TEST_F(SettingWindowTest, TheTimeWindowLetsGoOfAnItemWhoseMovementLosesItsTimeControl) {
    runWithWindow([this] {
        makeSelected(1, L"図形", L"");
        auto& times = *System::Singleton<Component::EffectTimeSettingComponent>::instance();
        times.showWindowTargetMovement = 1;
        const auto choose = [this](const std::wstring& text) {
            Window::PopupMenu::setTracker([text](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
                return entryId(menu.model(), text);
            });
            Component::EffectItemNumberControl* number = numberRow(L"X");
            ASSERT_NE(number, nullptr);
            ASSERT_NE(number->movementButton, nullptr);
            scrollIntoView(*number);
            const Window::WindowControl& button = *number->movementButton;
            clickAt(button.controlRect.left + 6, centreY(button), true);
            Window::PopupMenu::setTracker({});
        };
        choose(L"直線移動(時間制御)");
        ASSERT_FALSE(times.isHidden());
        ASSERT_NE(times.curve.item(), nullptr);
        EXPECT_NE(times.titleText, L"時間制御");
        choose(L"直線移動");
        Component::EffectItemNumberControl* number = numberRow(L"X");
        ASSERT_NE(number, nullptr);
        ASSERT_TRUE(number->item->movement());
        ASSERT_FALSE(number->item->movement()->isTimeControlled());
        EXPECT_FALSE(times.curve.target);
        EXPECT_EQ(times.title.titleText.text, L"時間制御");
    });
}

}  // namespace

// The two edge checks of エッジ抽出 exclude each other on every selected object, not only on the one the
// window shows: each object's filter hears of the change made to it.
// A number that an effect answers to changes every selected object as it changes the focused one: each
// text fitted to its length gets the length of its own text at the new display speed.
TEST_F(SettingWindowTest, ANumberDraggedOnSeveralTextsFitsEachTextsLength) {
    runWithWindow([this] {
        const auto objects = makeSelected(2, L"テキスト", L"");
        ASSERT_EQ(objects.size(), 2u);
        const std::wstring texts[2] = {L"abcdefghijklmnop", L"abcd"};
        for (std::size_t i = 0; i < objects.size(); ++i) {
            auto& text = dynamic_cast<Effect::TextInput&>(*objects[i]->effects.front());
            text.text.text = texts[i];
            text.fitLength.value = 1;
        }
        Component::EffectItemNumberControl* speed = numberRow(L"表示速度");
        ASSERT_NE(speed, nullptr);
        scrollIntoView(*speed);
        speed = numberRow(L"表示速度");
        const std::int32_t lengths[2] = {objects[0]->end - objects[0]->start, objects[1]->end - objects[1]->start};
        dragFace(speed->startCell, 60);
        const Edit::Scene& scene = *edit->currentScene;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const auto& text = dynamic_cast<const Effect::TextInput&>(*objects[i]->effects.front());
            ASSERT_GT(text.displaySpeed.pointValue(0), 0) << i;
            const std::int32_t fitted = text.fittedLength(scene.videoRate, scene.videoScale);
            EXPECT_EQ(objects[i]->end - objects[i]->start + 1, fitted) << "object " << i;
        }
        EXPECT_NE(objects[0]->end - objects[0]->start, objects[1]->end - objects[1]->start);
        // One step takes both lengths back.
        undo->undo();
        for (std::size_t i = 0; i < objects.size(); ++i)
            EXPECT_EQ(objects[i]->end - objects[i]->start, lengths[i]) << "object " << i;
    });
}

// A text whose フォント value the font list lacks cannot be measured: dragging its display speed keeps the
// object's length and the program goes on.
TEST_F(SettingWindowTest, ATextWithAFontTheListLacksKeepsItsLengthWhenItsSpeedIsDragged) {
    runWithWindow([this] {
        const auto objects = makeSelected(1, L"テキスト", L"");
        ASSERT_EQ(objects.size(), 1u);
        auto& text = dynamic_cast<Effect::TextInput&>(*objects[0]->effects.front());
        text.text.text = L"abcdefgh";
        text.fitLength.value = 1;
        text.font.value = 9999;
        text.font.unlistedText.clear();
        const std::int32_t length = objects[0]->end - objects[0]->start;
        Component::EffectItemNumberControl* speed = numberRow(L"表示速度");
        ASSERT_NE(speed, nullptr);
        scrollIntoView(*speed);
        speed = numberRow(L"表示速度");
        ::Test::LogCapture log;
        dragFace(speed->startCell, 60);
        EXPECT_GT(text.displaySpeed.pointValue(0), 0);
        EXPECT_EQ(objects[0]->end - objects[0]->start, length);
        EXPECT_FALSE(log.ofType("WARN").empty());
    });
}

TEST_F(SettingWindowTest, ACheckThatClearsAnotherClearsItOnEverySelectedObject) {
    runWithWindow([this] {
        const auto objects = makeSelected(2, L"図形", L"エッジ抽出");
        const auto edgeOf = [](const Edit::Object& object) -> Effect::EdgeFilter& {
            for (const auto& effect : object.effects)
                if (auto* edge = dynamic_cast<Effect::EdgeFilter*>(effect.get())) return *edge;
            throw std::runtime_error("no edge filter");
        };
        const auto checkRow = [this](const wchar_t* name) { return row<Component::EffectItemCheckControl>(name); };
        ASSERT_NE(checkRow(L"透明度エッジを抽出"), nullptr);
        scrollIntoView(*checkRow(L"透明度エッジを抽出"));
        Component::EffectItemCheckControl* alpha = checkRow(L"透明度エッジを抽出");
        clickAt(centreX(alpha->check), centreY(alpha->check), true);
        for (const auto& object : objects) {
            EXPECT_EQ(edgeOf(*object).alphaEdges.value, 1);
            EXPECT_EQ(edgeOf(*object).luminanceEdges.value, 0) << "both checks on";
        }
        ASSERT_NE(checkRow(L"輝度エッジを抽出"), nullptr);
        EXPECT_FALSE(checkRow(L"輝度エッジを抽出")->check.isChecked);
        // One step takes both objects back to luminance edges.
        undo->undo();
        for (const auto& object : objects) {
            EXPECT_EQ(edgeOf(*object).alphaEdges.value, 0);
            EXPECT_EQ(edgeOf(*object).luminanceEdges.value, 1);
        }
    });
}

// Letters typed into the text of a text object fitted to its display speed lengthen the object to the
// frames its last character needs to appear; at display speed 0 the length stays.
TEST_F(SettingWindowTest, LettersTypedIntoAFittedTextLengthenTheObject) {
    runWithWindow([this] {
        for (const double speed : {5.0, 0.0}) {
            SCOPED_TRACE(speed);
            std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"テキスト", speed > 0 ? 0 : 1, 0);
            ASSERT_TRUE(object);
            auto& input = dynamic_cast<Effect::TextInput&>(*object->effects.front());
            input.fitLength.value = 1;
            input.displaySpeed.setValue(speed, 0);
            edit->setFocusObject(object);
            const std::int32_t before = object->end - object->start + 1;
            auto* row = this->row<Component::EffectItemTextControl>();
            ASSERT_NE(row, nullptr);
            scrollIntoView(*row);
            row = this->row<Component::EffectItemTextControl>();
            const Ui::WindowHandle handle = clickIntoField(row->edit);
            namespace T = Ui::Testing;
            for (const wchar_t c : std::wstring(L"abcdefgh")) {
                const int key = 0x41 + (c - L'a');
                T::sendKeyEvent(handle, true, key, T::NoModifier, std::wstring(1, c), false);
                T::sendKeyEvent(handle, false, key, T::NoModifier, std::wstring(1, c), false);
                Ui::processPendingMessages();
            }
            ASSERT_EQ(input.text.text.size(), 8u) << System::wideToUtf8(input.text.text);
            const Edit::Scene& scene = *edit->currentScene;
            if (speed > 0) {
                // Eight characters at 5 a second: the last appears after 1.4 s.
                EXPECT_EQ(object->end - object->start + 1,
                          static_cast<std::int32_t>(std::floor(scene.videoRate * 1.4 / scene.videoScale + 1e-9)));
            } else {
                EXPECT_EQ(object->end - object->start + 1, before);
            }
        }
    });
}

// The name the timeline shows for a text follows what is typed into it and what undo and redo restore.
TEST_F(SettingWindowTest, ATextsNameFollowsTypingUndoAndRedo) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"テキスト", 0, 0);
        ASSERT_TRUE(object);
        Effect::EffectBase& input = *object->effects.front();
        edit->setFocusObject(object);
        ASSERT_EQ(input.getDisplayName(), L"テキスト");
        auto* row = this->row<Component::EffectItemTextControl>();
        ASSERT_NE(row, nullptr);
        scrollIntoView(*row);
        row = this->row<Component::EffectItemTextControl>();
        const Ui::WindowHandle handle = clickIntoField(row->edit);
        namespace T = Ui::Testing;
        for (const wchar_t c : std::wstring(L"ab")) {
            const int key = 0x41 + (c - L'a');
            T::sendKeyEvent(handle, true, key, T::NoModifier, std::wstring(1, c), false);
            T::sendKeyEvent(handle, false, key, T::NoModifier, std::wstring(1, c), false);
            Ui::processPendingMessages();
        }
        EXPECT_EQ(input.getDisplayName(), L"ab");
        T::sendKeyEvent(handle, true, 0x01000004, T::NoModifier, L"\r", false);  // Return: a line feed
        T::sendKeyEvent(handle, false, 0x01000004, T::NoModifier, L"\r", false);
        Ui::processPendingMessages();
        const std::wstring typed = itemOf<Effect::EffectItemText>(*object, L"テキスト").text;
        edit->setFocusObject(nullptr);
        Ui::processPendingMessages();
        undo->undo();
        const std::wstring undone = itemOf<Effect::EffectItemText>(*object, L"テキスト").text;
        EXPECT_NE(undone, typed);
        EXPECT_EQ(input.getDisplayName(), undone.empty() ? L"テキスト" : undone) << System::wideToUtf8(undone);
        undo->redo();
        EXPECT_EQ(itemOf<Effect::EffectItemText>(*object, L"テキスト").text, typed);
        std::wstring shown = typed;
        for (wchar_t& c : shown)
            if (c == L'\n') c = L'\u23ce';
        EXPECT_EQ(input.getDisplayName(), shown) << System::wideToUtf8(typed);
    });
}

// A held cell through the window system's own events: the arrow keys step one unit and carry the drag's
// start along, Shift drags by the fine step, the hide option takes the pointer away during a drag, direct
// move jumps to the pressed place without opening the edit on a single click, and a notch over the open
// edit steps from the typed text.
TEST_F(SettingWindowTest, AHeldNumberCellStepsByTheArrowsDragsFinelyWithShiftAndFollowsTheDragOptions) {
    runWithWindow([this] {
        const auto objects = makeSelectedFigures(1);
        const Edit::Object& object = *objects.front();
        const auto steps = [this] { return edit->currentScene->undoHistory.steps.size(); };
        const auto cursor = [] { return Window::WindowMouseService::instance()->cursor.requestedCursor; };
        namespace T = Ui::Testing;
        {
            Control::SliderInputControl& cell = zoomCell();
            const int x = centreX(cell.face), y = centreY(cell.face);
            const double start = zoomOf(object).pointValue(0);
            const std::size_t before = steps();
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0);
            EXPECT_EQ(cursor(), &Window::CursorResource::leftRight);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
            Ui::sendMessage(mainWindow, Message::KeyDown, Ui::VirtualKey::Left, 0);
            EXPECT_NEAR(zoomOf(object).pointValue(0), start - 0.001, 1e-9);
            Ui::sendMessage(mainWindow, Message::KeyDown, Ui::VirtualKey::Right, 0);
            Ui::sendMessage(mainWindow, Message::KeyDown, Ui::VirtualKey::Right, 0);
            EXPECT_NEAR(zoomOf(object).pointValue(0), start + 0.001, 1e-9);
            // Back at the press point after a move: the value the keys reached, not the value of the press.
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x + 1, y, T::LeftButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::LeftButton, 0);
            EXPECT_NEAR(zoomOf(object).pointValue(0), start + 0.001, 1e-9);
            EXPECT_EQ(cursor(), &Window::CursorResource::colorPick);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, 0, 0);
            EXPECT_EQ(steps(), before + 1);
        }
        {
            Control::SliderInputControl& cell = zoomCell();
            const int x = centreX(cell.face), y = centreY(cell.face);
            const double start = zoomOf(object).pointValue(0);
            const double fine = static_cast<double>(cell.fineStep) / cell.scale;
            ASSERT_LT(cell.fineStep, cell.dragRatio);
            T::setKeyDown(Ui::VirtualKey::Shift, true);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, T::ShiftModifier);
            for (int d = 5; d <= 20; d += 5)
                T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x + d, y, T::LeftButton, T::ShiftModifier);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x + 20, y, T::LeftButton, T::ShiftModifier);
            T::setKeyDown(Ui::VirtualKey::Shift, false);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, 0, 0);
            EXPECT_NEAR(zoomOf(object).pointValue(0), start + 20 * fine, 1e-9);
        }
        window->slideMouseHidden = 1;
        window->rebuild();
        {
            Control::SliderInputControl& cell = zoomCell();
            const int x = centreX(cell.face), y = centreY(cell.face);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x + 10, y, T::LeftButton, 0);
            EXPECT_EQ(cursor(), &Window::CursorResource::none);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x + 10, y, T::LeftButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, 0, 0);
        }
        window->slideMouseHidden = 0;
        window->sliderDirectMove = 1;
        window->rebuild();
        {
            Control::SliderInputControl& cell = zoomCell();
            const int x = cell.face.controlRect.left + cell.face.controlRect.width / 4, y = centreY(cell.face);
            const std::size_t before = steps();
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, 0, 0);
            const Window::CursorResource* outside = cursor();
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0);
            EXPECT_EQ(cursor(), outside) << "direct move leaves the pointer as it is";
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
            EXPECT_NEAR(zoomOf(object).pointValue(0),
                        10000.0 * (x - cell.face.controlRect.left) / cell.face.controlRect.width, 0.001);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, centreX(cell.face), y, T::LeftButton, 0);
            EXPECT_NEAR(zoomOf(object).pointValue(0), 5000.0, 0.001);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, centreX(cell.face), y, T::LeftButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, 0, 0);
            EXPECT_FALSE(zoomCell().edit.visible) << "in direct move only a double click opens the edit";
            EXPECT_EQ(steps(), before + 1);
        }
        window->sliderDirectMove = 0;
        window->rebuild();
        // A notch over the open edit applies the typed text plus or minus the wheel step, in the same step.
        for (const auto& [notch, value] : {std::pair{-120, 6.0}, std::pair{120, 4.0}}) {
            const std::size_t before = steps();
            typeIntoZoomCell(u"5", notch);
            send(Message::MouseMove, 1, 1);
            EXPECT_DOUBLE_EQ(zoomOf(object).pointValue(0), value);
            EXPECT_EQ(steps(), before + 1);
        }
    });
}

TEST_F(SettingWindowTest, ThePresetButtonOfAWaveformObjectSetsItsLayoutRowsInOneStep) {
    runWithWindow([this] {
        const auto objects = makeSelected(1, L"音声波形表示", L"");
        ASSERT_EQ(objects.size(), 1u);
        auto* button = row<Component::EffectItemButtonControl>(L"波形のプリセット");
        ASSERT_NE(button, nullptr);
        scrollIntoView(*button);
        std::vector<std::wstring> shown;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            std::uint32_t chosen = 0;
            for (const Window::MenuEntry& entry : menu.model().entries) {
                shown.push_back(entry.text);
                if (entry.text == L"Type3") chosen = entry.id;
            }
            return chosen;
        });
        button = row<Component::EffectItemButtonControl>(L"波形のプリセット");
        ASSERT_NE(button, nullptr);
        clickAt(centreX(button->button), centreY(button->button), true);
        Window::PopupMenu::setTracker({});
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"Type1", L"Type2", L"Type3", L"Type4", L"Type5"}));
        const Edit::Object& object = *objects.front();
        EXPECT_EQ(itemOf<Effect::EffectItemInteger>(object, L"横解像度").value, 32);
        EXPECT_EQ(itemOf<Effect::EffectItemInteger>(object, L"縦解像度").value, 40);
        EXPECT_EQ(itemOf<Effect::EffectItemInteger>(object, L"横スペース").value, 25);
        EXPECT_EQ(itemOf<Effect::EffectItemInteger>(object, L"縦スペース").value, 25);
        EXPECT_EQ(itemOf<Effect::EffectItemCheck>(object, L"スペクトラム表示").value, 1);
        EXPECT_EQ(itemOf<Effect::EffectItemCheck>(object, L"ミラー表示").value, 0);
        EXPECT_FALSE(undo->isGroupOpen());
        undo->undo();
        EXPECT_EQ(itemOf<Effect::EffectItemInteger>(object, L"横解像度").value, 0);
        EXPECT_EQ(itemOf<Effect::EffectItemCheck>(object, L"スペクトラム表示").value, 0);
    });
}
