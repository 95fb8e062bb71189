// The layer setting panel as the program installs it: the real service table runs, the panel is shown in
// the main window and driven by window messages through the real dispatcher. Each slider gesture is one
// undo step of the layer it edits; the panel never edits the shared empty lane. With MOBRIX_SCREENSHOT_DIR
// set, the drawn panel is written there as layer-setting.png (scripts/layer-setting-screenshot.sh).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "PanelProgramFixture.h"
#include "app/Lifecycle.h"
#include "app/ServiceTable.h"
#include "component/EditComponent.h"
#include "component/EditLayerHeaderControl.h"
#include "component/LayerSettingComponent.h"
#include "component/setting/SettingComponent.h"
#include "component/setting/SettingHeader.h"
#include "edit/EditService.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/EditCommand.h"
#include "edit/undo/UndoService.h"
#include "platform/imaging/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "plugin/CommonPluginService.h"
#include "plugin/sdk/PluginSdk.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "support/AppFolder.h"
#include "support/InstalledLanguage.h"
#include "support/ProgramState.h"
#include "support/TempDir.h"
#include "support/TranslationEntries.h"
#include "system/ApplicationFlags.h"
#include "system/EventInstance.h"
#include "system/EventService.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"
#include "window/ToolTips.h"
#include "window/WindowFloating.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/model/PopupMenu.h"

namespace {

namespace fs = std::filesystem;
namespace Ui = Platform::Ui;
namespace VK = Platform::Ui::VirtualKey;
using Component::LayerSettingComponent;
using Ui::Message;

class LayerSettingPanelTest : public PanelTest::PanelProgram<LayerSettingComponent> {
protected:
    Edit::Layer& lane(std::int32_t index) { return *edit->currentScene->getLayerLane(index).layer; }
    // A click and a face drag by the window system's own mouse events, as the desktop delivers them.
    void realClick(int x, int y) {
        namespace T = Ui::Testing;
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, 0, 0);
    }
    void realDrag(const Control::SliderInputControl& slider, int dx) {
        namespace T = Ui::Testing;
        const int x = centreX(slider.face), y = centreY(slider.face);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
        for (int d = 10; d <= dx; d += 10)
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x + d, y, T::LeftButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x + dx, y, T::LeftButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, 0, 0);
    }
    // The steps of the current scene's history.
    int undoSteps() {
        int steps = 0;
        while (undo->canUndo()) {
            undo->undo();
            ++steps;
        }
        return steps;
    }
};

TEST_F(LayerSettingPanelTest, DraggingASliderIsOneUndoStepOfTheTargetLayer) {
    runWithPanel([this] {
        ASSERT_EQ(panel->targetIndex(), 0);
        ASSERT_EQ(panel->targetLayer(), edit->currentScene->getLayerLane(0).layer);
        Control::SliderInputControl& x = *panel->sliders[LayerSettingComponent::kX];
        ASSERT_GT(x.face.controlRect.width, 0);
        // A change made while the scene plays stops the playback.
        Render::MoviePlayer& player = System::Singleton<Render::RenderService>::instance()->player();
        player.play(Render::kTaskPlayerEdit, false);
        ASSERT_TRUE(player.isPlaying());
        const std::uint64_t edits = Edit::EditService::editCounter;
        dragFace(x, 50);
        EXPECT_FALSE(player.isPlaying());
        player.stop(false);
        // Every drag step is an edit of its own, and X takes whole numbers.
        EXPECT_GT(Edit::EditService::editCounter - edits, 1u);
        EXPECT_GT(lane(0).x, 0);
        EXPECT_EQ(lane(0).x, x.getValue());
        EXPECT_FALSE(undo->isGroupOpen());
        EXPECT_EQ(undoSteps(), 1);
        EXPECT_EQ(lane(0).x, 0);
        EXPECT_EQ(x.getValue(), 0.0);  // the undo's layer event refreshed the panel
    });
}

TEST_F(LayerSettingPanelTest, TypedVolumeKeepsItsTenthsAndWheelStepsTheBalanceOneStepANotch) {
    runWithPanel([this] {
        Control::SliderInputControl& volume = *panel->sliders[LayerSettingComponent::kVolume];
        clickAt(centreX(volume.face), centreY(volume.face));
        ASSERT_TRUE(volume.edit.visible);
        for (const char16_t c : std::u16string(u"12.34")) Ui::sendMessage(mainWindow, Message::Char, c, 0);
        Ui::sendMessage(mainWindow, Message::KeyDown, VK::Return, 0);
        EXPECT_TRUE(volume.face.visible);
        EXPECT_FLOAT_EQ(lane(0).volume, 12.3f);

        Control::SliderInputControl& balance = *panel->sliders[LayerSettingComponent::kBalance];
        Ui::Testing::setKeyDown(VK::Control, true);
        for (int notch = 0; notch < 2; ++notch) {
            int sx = centreX(balance.face) + notch, sy = centreY(balance.face);
            Ui::clientToScreen(mainWindow, sx, sy);
            Ui::sendMessage(mainWindow, Message::MouseWheel, Ui::wheelParam(-120, 0), Ui::packPoint(sx, sy));
        }
        Ui::Testing::setKeyDown(VK::Control, false);
        EXPECT_FLOAT_EQ(lane(0).balance, 2.0f);
        EXPECT_EQ(undoSteps(), 3);  // the typing, then each notch
        EXPECT_FLOAT_EQ(lane(0).volume, 100.0f);
        EXPECT_FLOAT_EQ(lane(0).balance, 0.0f);
    });
}

TEST_F(LayerSettingPanelTest, LockButtonTogglesTheTargetLayersLockInAStepOfItsOwn) {
    runWithPanel([this] {
        Control::CheckBitmapButtonControl& lock = *panel->lockButton;
        ASSERT_GT(lock.controlRect.width, 0);
        EXPECT_FALSE(lock.isChecked);
        clickAt(centreX(lock), centreY(lock));
        EXPECT_EQ(lane(0).lock, 1);
        EXPECT_TRUE(lock.isChecked);
        EXPECT_EQ(undoSteps(), 1);
        EXPECT_EQ(lane(0).lock, 0);
        EXPECT_FALSE(lock.isChecked);
    });
}

TEST_F(LayerSettingPanelTest, AChangeWithoutABeginLeavesTheLayerAlone) {
    runWithPanel([this] {
        Control::SliderInputControl& x = *panel->sliders[LayerSettingComponent::kX];
        x.setValue(25);
        x.changeCallback(x);
        EXPECT_EQ(lane(0).x, 0);
        EXPECT_FALSE(undo->canUndo());
    });
}

TEST_F(LayerSettingPanelTest, AMissingLaneIsMadeByTheEditNeverTheSharedEmptyLane) {
    runWithPanel([this] {
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.scene->lanes.clear();
        }
        panel->refresh(true);
        EXPECT_EQ(panel->targetIndex(), 0);
        EXPECT_EQ(panel->targetLayer(), nullptr);
        Control::SliderInputControl& y = *panel->sliders[LayerSettingComponent::kY];
        dragFace(y, 40);
        // The timeline may have grown the lanes it shows meanwhile; lane 0 is the one the edit made.
        ASSERT_GE(edit->currentScene->getLaneCount(), 1);
        EXPECT_GT(lane(0).y, 0);
        EXPECT_EQ(panel->targetLayer(), edit->currentScene->getLayerLane(0).layer);
        EXPECT_EQ(Edit::LayerObjectManager::emptyLane().layer->y, 0);
        EXPECT_EQ(undoSteps(), 1);
        EXPECT_EQ(lane(0).y, 0);
    });
}

TEST_F(LayerSettingPanelTest, TargetFollowsTheCurrentLayerOnlyAsItsOptionAndEventsSay) {
    runWithPanel([this] {
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.scene->ensureLayer(3);
        }
        Edit::Scene& scene = *edit->currentScene;
        Event::EventService& events = *System::Singleton<Event::EventService>::instance();
        scene.cursorLayer = 2;
        events.callListeners(events.changeLayerHandlers, 2);
        EXPECT_EQ(panel->targetIndex(), 0);  // ClickLayerChangeTarget 0: the panel stays
        events.callListeners(events.updateLayerHandlers);
        EXPECT_EQ(panel->targetIndex(), 0);  // its layer is still in the scene
        panel->clickLayerChangeTarget = 1;
        events.callListeners(events.changeLayerHandlers, 2);
        EXPECT_EQ(panel->targetIndex(), 2);
        EXPECT_EQ(panel->title.titleText.text, L"Layer3");

        // The target's lane is removed: the next layer event chooses the current layer's lane again.
        const std::shared_ptr<Edit::Layer> old = panel->targetLayer();
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifyLayerUpdated = 1;
            section.scene->deleteLayer(2);
        }
        EXPECT_NE(panel->targetLayer(), old);
        EXPECT_EQ(panel->targetLayer(), scene.getLayerLane(2).layer);

        // A layer inserted above by the timeline's command moves the target down a lane: the panel does
        // not follow it there but shows the current layer again.
        panel->clickLayerChangeTarget = 0;
        const std::shared_ptr<Edit::Layer> pushed = panel->targetLayer();
        lane(1).x = 11;  // what comes down into the current layer's lane
        System::Singleton<Component::EditComponent>::instance()->getHeader()->insertLayer(0);
        ASSERT_EQ(pushed->index, 3);
        EXPECT_EQ(panel->targetIndex(), 2);
        EXPECT_EQ(panel->targetLayer(), scene.getLayerLane(2).layer);
        EXPECT_EQ(panel->sliders[LayerSettingComponent::kX]->getValue(), 11.0);
        EXPECT_EQ(panel->title.titleText.text, L"Layer3");
        // Its undo moves the lanes back: the layer now at the target's index is shown.
        undo->undo();
        EXPECT_EQ(panel->targetLayer(), scene.getLayerLane(2).layer);
        EXPECT_EQ(panel->targetLayer(), pushed);

        scene.cursorLayer = 1;
        events.callListeners(events.changeSceneHandlers, 0);
        EXPECT_EQ(panel->targetIndex(), 1);  // a scene switch always re-targets
    });
}

TEST_F(LayerSettingPanelTest, OptionsMenuTogglesTheChangeOfTargetWithTheCurrentLayer) {
    runWithPanel([this] {
        for (const bool checkedBefore : {false, true}) {
            Window::PopupMenu menu;
            panel->fillWindowMenu(menu);
            const Window::MenuModel& top = menu.model();
            ASSERT_FALSE(top.entries.empty());
            const Window::MenuEntry& options = top.entries.front();
            ASSERT_EQ(options.text, L"オプション");
            ASSERT_TRUE(options.subMenu && options.subMenu->entries.size() == 1u);
            const Window::MenuEntry& item = options.subMenu->entries.front();
            EXPECT_EQ(item.text, L"レイヤー選択時に設定対象レイヤーを変更");
            EXPECT_EQ(item.checked, checkedBefore);
            EXPECT_GT(top.entries.size(), 1u);  // the common window menu follows
            EXPECT_TRUE(menu.runCommand(item.id));
            EXPECT_EQ(panel->clickLayerChangeTarget.value(), checkedBefore ? 0 : 1);
        }
        // Any value but 0 counts as on and turns off.
        panel->clickLayerChangeTarget = 5;
        Window::PopupMenu menu;
        panel->fillWindowMenu(menu);
        EXPECT_TRUE(menu.runCommand(menu.model().entries.front().subMenu->entries.front().id));
        EXPECT_EQ(panel->clickLayerChangeTarget.value(), 0);
    });
}

// The object setting window's slider options reach the panel's sliders as soon as the user toggles them
// there, not only when the panel is next built.
TEST_F(LayerSettingPanelTest, SliderOptionsToggledInTheSettingWindowApplyAtOnce) {
    runWithPanel([this] {
        auto* setting = System::Singleton<Component::SettingComponent>::instance();
        ASSERT_NE(setting, nullptr);
        const auto toggle = [setting](const std::wstring& label) {
            Window::PopupMenu menu;
            setting->fillWindowMenu(menu);
            const Window::MenuModel& top = menu.model();
            ASSERT_FALSE(top.entries.empty());
            ASSERT_TRUE(top.entries.front().subMenu);
            for (const Window::MenuEntry& item : top.entries.front().subMenu->entries) {
                if (item.text != label) continue;
                EXPECT_TRUE(menu.runCommand(item.id));
                return;
            }
            ADD_FAILURE() << "no item for the option";
        };
        toggle(L"スライダーをクリックした位置に移動");
        Control::SliderInputControl& x = *panel->sliders[LayerSettingComponent::kX];
        // A press three quarters along the face moves the value there at once.
        const int px = x.face.controlRect.left + x.face.controlRect.width * 3 / 4;
        realClick(px, centreY(x.face));
        EXPECT_GT(lane(0).x, 3000);
        EXPECT_LT(lane(0).x, 7000);
        EXPECT_FALSE(x.edit.visible);

        toggle(L"スライダーをクリックした位置に移動");
        toggle(L"スライダーの増減ボタンを表示");
        for (const auto& slider : panel->sliders) EXPECT_FALSE(slider->decreaseButton.visible);
        const std::int32_t before = lane(0).x;
        // Without the option a click opens the typed value instead.
        realClick(px, centreY(x.face));
        EXPECT_EQ(lane(0).x, before);
        EXPECT_TRUE(x.edit.visible);
    });
}

// The drag sensitivity set in the setting window's slider dialog reaches the panel's sliders at once.
TEST_F(LayerSettingPanelTest, SliderSensitivitySetInTheSettingWindowsDialogAppliesAtOnce) {
    runWithPanel([this] {
        auto* setting = System::Singleton<Component::SettingComponent>::instance();
        ASSERT_NE(setting, nullptr);
        Control::SliderInputControl& x = *panel->sliders[LayerSettingComponent::kX];
        realDrag(x, 50);
        const std::int32_t before = lane(0).x;
        ASSERT_GT(before, 0);
        undo->undo();
        ASSERT_EQ(lane(0).x, 0);

        bool closed = false;
        Ui::Testing::scriptDialogAnswer([&closed](Ui::ControlHandle dialog) {
            std::vector<Ui::ControlHandle> edits;
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                if (Ui::kindOf(control) == Ui::ControlKind::Edit) edits.push_back(control);
            ASSERT_FALSE(edits.empty());
            Ui::setControlText(edits.front(), L"1000");  // ten times the default sensitivity
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                if (Ui::kindOf(control) == Ui::ControlKind::Button && Ui::controlText(control) == L"OK")
                    Ui::Testing::clickControl(control);
            closed = !Ui::isControlVisible(dialog);
        });
        Window::PopupMenu menu;
        setting->fillWindowMenu(menu);
        const Window::MenuModel& top = menu.model();
        ASSERT_TRUE(!top.entries.empty() && top.entries.front().subMenu);
        bool ran = false;
        for (const Window::MenuEntry& item : top.entries.front().subMenu->entries)
            if (item.text == L"スライダーの移動量の設定") ran = menu.runCommand(item.id);
        ASSERT_TRUE(ran);
        ASSERT_TRUE(closed);
        ASSERT_EQ(setting->sliderMoveRatio.value(), 1000);

        realDrag(x, 50);
        EXPECT_GT(lane(0).x, 5 * before);
    });
}

// The panel's parts where the layout metrics put them: the bar with the lock left of the close button, the
// strip under it, and the four rows of label and slider, one row pitch apart inside the margin, each with its
// label, default, range and step.
TEST_F(LayerSettingPanelTest, PartsStandWhereTheLayoutMetricsPutThem) {
    runWithPanel([this] {
        const int left = panel->rect[0], top = panel->rect[1], width = panel->rect[2], height = panel->rect[3];
        const int m = panel->margin, h = panel->itemHeight, header = panel->headerWidth;
        ASSERT_GT(width, header + 2 * m);
        const Window::ControlRect& bar = panel->title.controlRect;
        EXPECT_EQ(std::vector<int>({bar.left, bar.top, bar.width, bar.height}),
                  std::vector<int>({left, top, width, h}));
        const Window::ControlRect& strip = panel->separator.controlRect;
        EXPECT_EQ(std::vector<int>({strip.left, strip.top, strip.width, strip.height}),
                  std::vector<int>({left, top + h, width, 2}));
        const Window::ControlRect& lock = panel->lockButton->controlRect;
        ASSERT_FALSE(panel->title.iconButtons.empty());
        const Window::ControlRect& close = panel->title.iconButtons.back()->controlRect;
        EXPECT_EQ(lock.width, h - 4);
        EXPECT_EQ(close.left, left + width - h);
        EXPECT_EQ(lock.left, close.left - h);
        const int areaTop = top + h + m + 2;
        const struct {
            const wchar_t* label;
            std::int32_t defaultValue, minimum, maximum, scale, decimals;  // in units of the step
        } rows[LayerSettingComponent::kRowCount] = {{L"X", 0, -10000, 10000, 1, 0},
                                                    {L"Y", 0, -10000, 10000, 1, 0},
                                                    {L"音量", 1000, 0, 10000, 10, 1},
                                                    {L"左右", 0, -1000, 1000, 10, 1}};
        for (std::size_t r = 0; r < LayerSettingComponent::kRowCount; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(panel->labels[r]->text, rows[r].label);
            EXPECT_EQ(panel->labels[r]->alignment, 1u);
            EXPECT_EQ(panel->labels[r]->backgroundBrush, &panel->brushSet->ButtonBody);
            const Control::SliderInputControl& input = *panel->sliders[r];
            EXPECT_EQ(std::vector<std::int32_t>(
                          {input.defaultValue, input.minimum, input.maximum, input.scale, input.decimals}),
                      std::vector<std::int32_t>(
                          {rows[r].defaultValue, rows[r].minimum, rows[r].maximum, rows[r].scale, rows[r].decimals}));
            const int y = areaTop + static_cast<int>(r) * (h + 2);
            const Window::ControlRect& label = panel->labels[r]->controlRect;
            EXPECT_EQ(std::vector<int>({label.left, label.top, label.width, label.height}),
                      std::vector<int>({left + m, y, header, h}));
            const Window::ControlRect& slider = panel->sliders[r]->controlRect;
            EXPECT_EQ(std::vector<int>({slider.left, slider.top, slider.width, slider.height}),
                      std::vector<int>({left + m + header + m, y, width - 2 * m - header - m, h}));
        }
        EXPECT_LE(areaTop + 3 * (h + 2) + h, top + height - m) << "the last row fits inside the bottom margin";
    });
}

TEST_F(LayerSettingPanelTest, PanelDrawsItsTitleLabelsAndSliders) {
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    Window::ControlRect label, face, area;
    runWithPanel([&, this] {
        edit->currentScene->getLayerLane(0).layer->volume = 55.5f;
        panel->refresh(true);
        System::Singleton<Window::WindowService>::instance()->redraw();
        pixels = Ui::Testing::grabWindow(mainWindow, &width, &height);
        label = panel->labels[LayerSettingComponent::kVolume]->controlRect;
        face = panel->sliders[LayerSettingComponent::kVolume]->face.controlRect;
        area = {panel->rect[0], panel->rect[1], panel->rect[2], panel->rect[3]};
        EXPECT_EQ(panel->sliders[LayerSettingComponent::kVolume]->valueText, L"55.5");
    });
    ASSERT_GT(width, 0);
    ASSERT_GT(face.width, 0);
    const auto at = [&](int x, int y) {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFF;
    };
    // The shipped colours: the label on ButtonBody, the face idle in ButtonBody, the panel in Grouping.
    EXPECT_EQ(at(label.left + 2, label.top + 2), 0x363636u);
    EXPECT_EQ(at(face.left + 2, face.top + 2), 0x363636u);
    EXPECT_EQ(at(area.left + 1, area.top + area.height - 2), 0x2c2c2cu);
    // The value's text is drawn in the face's middle.
    bool ink = false;
    for (int x = face.left + face.width / 3; x < face.left + face.width * 2 / 3; ++x)
        ink = ink || at(x, face.top + face.height / 2) != 0x363636u;
    EXPECT_TRUE(ink);

    PanelTest::writeScreenshot(pixels, width, height, "layer-setting.png");
}

// Floated out of the main window, the panel's icons and brushes come from its own window: that window
// decodes its copies of the pictures and makes its own brushes and draws them as the main window did,
// while the main window keeps its own.
TEST_F(LayerSettingPanelTest, AFloatingPanelDrawsItsIconsAndBrushesFromItsOwnWindowsSets) {
    runWithPanel([this] {
        ASSERT_NE(panel->bitmapSet, nullptr);
        Media::RenderTargetWindow::BitmapSet& mainIcons = *panel->bitmapSet;
        const Control::CheckBitmapButtonControl& dockedLock = *panel->lockButton;
        const Window::ControlRect docked = dockedLock.controlRect;
        ASSERT_GE(docked.width, 8);
        int width = 0, height = 0;
        const std::vector<std::uint32_t> mainPixels = grab(width, height);
        const auto region = [](const std::vector<std::uint32_t>& pixels, int stride, const Window::ControlRect& r) {
            std::vector<std::uint32_t> out;
            for (int y = r.top; y < r.top + r.height; ++y)
                for (int x = r.left; x < r.left + r.width; ++x) out.push_back(pixels[std::size_t(y) * stride + x]);
            return out;
        };
        const std::vector<std::uint32_t> dockedLockPixels = region(mainPixels, width, docked);
        const std::shared_ptr<Platform::Draw2d::Bitmap> mainUnlock = mainIcons.IconUnlock.resource;
        ASSERT_TRUE(mainUnlock) << "the docked panel drew the open padlock";
        ASSERT_NE(panel->brushSet, nullptr);
        Media::RenderTargetWindow::BrushSet& mainBrushes = *panel->brushSet;
        const std::shared_ptr<Platform::Draw2d::SolidColorBrush> mainGrouping = mainBrushes.Grouping.resource;
        ASSERT_TRUE(mainGrouping) << "the docked panel drew its background";

        panel->setFloating(true);  // the panel is made again inside a window of its own
        LayerSettingComponent* floated = System::Singleton<LayerSettingComponent>::instance();
        ASSERT_NE(floated, nullptr);
        ASSERT_NE(floated->floatingWindow(), nullptr);
        Media::RenderTargetWindow& own = floated->floatingWindow()->renderTarget;
        const Control::CheckBitmapButtonControl& lock = *floated->lockButton;
        EXPECT_EQ(lock.checkedBitmap, &own.bitmapSet.IconLock);
        EXPECT_EQ(lock.uncheckedBitmap, &own.bitmapSet.IconUnlock);
        EXPECT_EQ(floated->title.icon, &own.bitmapSet.IconLayers);

        int fw = 0, fh = 0;
        const std::vector<std::uint32_t> floatPixels = Ui::Testing::grabWindow(own.window(), &fw, &fh);
        ASSERT_GT(fw, 0);
        ASSERT_TRUE(own.bitmapSet.IconUnlock.resource) << "the floating window decoded its own picture";
        EXPECT_NE(own.bitmapSet.IconUnlock.resource, mainUnlock);
        EXPECT_EQ(mainIcons.IconUnlock.resource, mainUnlock) << "the main window's copy stays its own";
        // The brushes too: the panel and its controls draw with the floating window's set, which made its
        // own background brush of the same colour; the main window's brush stays where it was.
        EXPECT_EQ(floated->brushSet, &own.brushSet);
        EXPECT_NE(&own.brushSet, &mainBrushes);
        EXPECT_EQ(floated->labels[0]->brushSet, &own.brushSet);
        EXPECT_EQ(floated->labels[0]->backgroundBrush, &own.brushSet.ButtonBody);
        ASSERT_TRUE(own.brushSet.Grouping.resource) << "the floating window made its own background brush";
        EXPECT_NE(own.brushSet.Grouping.resource, mainGrouping);
        EXPECT_EQ(mainBrushes.Grouping.resource, mainGrouping);
        EXPECT_TRUE(own.brushSet.Grouping.resource->color() == mainGrouping->color());
        ASSERT_EQ(lock.controlRect.width, docked.width);
        ASSERT_EQ(lock.controlRect.height, docked.height);
        // The same picture drawn the same (the filter's rounding differs by the place by a step at most).
        const std::vector<std::uint32_t> floatLockPixels = region(floatPixels, fw, lock.controlRect);
        int differing = 0;
        for (std::size_t i = 0; i < floatLockPixels.size(); ++i)
            for (int shift : {0, 8, 16})
                if (std::abs(int((floatLockPixels[i] >> shift) & 0xFF) - int((dockedLockPixels[i] >> shift) & 0xFF)) >
                    2)
                    ++differing;
        EXPECT_EQ(differing, 0);
    });
}

// A click on a value of the floating panel while the main window is active opens its field for typing. The
// desktop may move the activation to the floating window only after the press has reached it, and the main
// window's focus loss then arrives after the field took the keyboard: the field stays open, and the keys
// typed next are its value.
TEST_F(LayerSettingPanelTest, AFieldClickedInTheFloatingPanelKeepsItsTypingWhenTheActivationFollows) {
    runWithPanel([this] {
        namespace T = Ui::Testing;
        panel->setFloating(true);
        LayerSettingComponent* floated = System::Singleton<LayerSettingComponent>::instance();
        ASSERT_NE(floated, nullptr);
        ASSERT_NE(floated->floatingWindow(), nullptr);
        const Ui::WindowHandle own = floated->floatingWindow()->window();
        // The floating window is the active one, as the desktop has it once the click below has moved the
        // activation there.
        Ui::setForegroundWindow(own);
        Ui::processPendingMessages();
        ASSERT_EQ(Ui::foregroundWindow(), own);

        Control::SliderInputControl& x = *floated->sliders[LayerSettingComponent::kX];
        const int cx = centreX(x.face), cy = centreY(x.face);
        T::sendMouseEvent(own, T::MouseEventKind::Move, cx, cy, 0, 0);
        T::sendMouseEvent(own, T::MouseEventKind::Press, cx, cy, T::LeftButton, 0);
        T::sendMouseEvent(own, T::MouseEventKind::Release, cx, cy, T::LeftButton, 0);
        ASSERT_TRUE(x.edit.visible);
        // The main window's focus loss, which the desktop reports only after the press reached the field.
        T::sendFocusEvent(mainWindow, false, false);
        Ui::processPendingMessages();
        EXPECT_TRUE(x.edit.visible) << "the main window's focus loss closed the field just clicked";

        for (const auto& [qtKey, typed] : {std::pair{int('4'), L"4"}, std::pair{int('2'), L"2"}}) {
            for (const bool press : {true, false}) {
                T::sendKeyEvent(own, press, qtKey, 0, typed, false);
                Ui::processPendingMessages();
            }
        }
        constexpr int kQtReturn = 0x01000004;
        for (const bool press : {true, false}) {
            T::sendKeyEvent(own, press, kQtReturn, 0, L"\r", false);
            Ui::processPendingMessages();
        }
        EXPECT_EQ(lane(0).x, 42);

        // The floating window losing the keyboard to another program still ends the typing there.
        T::sendMouseEvent(own, T::MouseEventKind::Move, cx, cy + 1, 0, 0);
        T::sendMouseEvent(own, T::MouseEventKind::Press, cx, cy, T::LeftButton, 0);
        T::sendMouseEvent(own, T::MouseEventKind::Release, cx, cy, T::LeftButton, 0);
        ASSERT_TRUE(x.edit.visible);
        T::sendFocusEvent(own, false, false);
        EXPECT_FALSE(x.edit.visible);
    });
}

// The repeat buttons of a slider read as signs, not arrows: a minus at the left end, drawn left of the
// button's middle, and a plus at the right end whose upright stands right of the middle and whose bar runs
// to the button's right edge.
TEST_F(LayerSettingPanelTest, SliderRepeatButtonsShowAMinusAndAPlusDrawnTowardsTheirEnds) {
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    Window::ControlRect minus, plus;
    runWithPanel([&, this] {
        const Control::SliderInputControl& x = *panel->sliders[LayerSettingComponent::kX];
        ASSERT_TRUE(x.decreaseButton.visible);
        ASSERT_TRUE(x.increaseButton.visible);
        pixels = grab(width, height);
        minus = x.decreaseButton.controlRect;
        plus = x.increaseButton.controlRect;
    });
    ASSERT_GE(minus.height, 16);
    ASSERT_GE(minus.width, 8);
    ASSERT_EQ(plus.width, minus.width);
    // Ink: the sign in the text colour on the shipped ButtonBody (0x363636).
    const auto ink = [&](const Window::ControlRect& r, int x, int y) {
        const std::uint32_t c = pixels[std::size_t(r.top + y) * std::size_t(width) + std::size_t(r.left + x)];
        return ((c >> 8) & 0xFF) > 0x90;
    };
    const int w = minus.width, h = minus.height;
    // The minus: one bar in the middle band (0.5 of the height, 0.15 thick), from the left edge (0.15 of
    // the width less its round cap) to about 0.85 of the width; nothing above or below the band.
    int top = h, bottom = -1, left = w, right = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (ink(minus, x, y)) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    ASSERT_GE(bottom, 0) << "the minus is drawn";
    EXPECT_GE(top, h * 38 / 100);
    EXPECT_LE(bottom, h * 62 / 100);
    EXPECT_LE(left, 1);
    EXPECT_LE(right, w - 2);
    EXPECT_GE(right, w * 7 / 10);
    // The plus: its upright at 0.6 of the width is one unbroken run from about 0.25 to 0.75 of the height,
    // and its bar reaches the right edge.
    const int upright = w * 6 / 10;
    int run = 0, longest = 0;
    for (int y = 0; y < h; ++y) {
        run = ink(plus, upright, y) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_GE(longest, h * 45 / 100);
    EXPECT_TRUE(ink(plus, w - 1, h / 2));
    EXPECT_FALSE(ink(plus, upright, h * 15 / 100));
}

// Layer clicks on the timeline's header, as the user makes them: with the option off the panel stays on its
// layer (and its lock button locks that layer, not the clicked one); with it on, the clicked layer becomes
// the target, hidden or not.
TEST_F(LayerSettingPanelTest, HeaderClicksMoveTheTargetOnlyWithTheOptionOn) {
    runWithPanel([this] {
        auto* timeline = System::Singleton<Component::EditComponent>::instance();
        ASSERT_NE(timeline, nullptr);
        ASSERT_FALSE(timeline->isHidden());
        Component::EditLayerHeaderControl& header = *timeline->getHeader();
        ASSERT_GT(header.controlRect.height, 4 * header.rowHeight);
        const int hx = header.controlRect.left + header.controlRect.width / 2;
        const auto rowY = [&header](int row) {
            return header.controlRect.top + row * header.rowHeight + header.rowHeight / 2;
        };
        ASSERT_GT(edit->currentScene->getLaneCount(), 3);

        clickAt(hx, rowY(3), true);
        ASSERT_EQ(edit->currentScene->cursorLayer, 3);
        EXPECT_EQ(panel->targetIndex(), 0);
        EXPECT_EQ(panel->title.titleText.text, L"Layer1");
        Control::CheckBitmapButtonControl& lock = *panel->lockButton;
        hoverAt(centreX(lock), centreY(lock));
        EXPECT_EQ(Window::ToolTips::text(), L"レイヤーのロック");
        clickAt(centreX(lock), centreY(lock), true);
        EXPECT_EQ(lane(0).lock, 1);
        EXPECT_EQ(lane(3).lock, 0);
        EXPECT_TRUE(lock.isChecked);

        panel->clickLayerChangeTarget = 1;
        clickAt(hx, rowY(2), true);
        ASSERT_EQ(edit->currentScene->cursorLayer, 2);
        EXPECT_EQ(panel->targetIndex(), 2);
        EXPECT_EQ(panel->targetLayer(), edit->currentScene->getLayerLane(2).layer);
        EXPECT_EQ(panel->title.titleText.text, L"Layer3");
        EXPECT_FALSE(lock.isChecked);
        EXPECT_EQ(lane(2).hide, 1);  // the header's click hid it; the panel edits it all the same
        dragFace(*panel->sliders[LayerSettingComponent::kBalance], 30);
        EXPECT_GT(lane(2).balance, 0.0f);
        EXPECT_EQ(lane(0).balance, 0.0f);
        // The timeline's own lock command on that layer shows on the button.
        Edit::EditCommand::toggleCurrentLayerLock();
        EXPECT_EQ(lane(2).lock, 1);
        EXPECT_TRUE(lock.isChecked);

        // Closed by its close button, the panel follows nothing; shown again, it takes the current layer.
        panel->clickLayerChangeTarget = 0;
        ASSERT_EQ(panel->title.iconButtons.size(), 1u);
        const Window::WindowControl& close = *panel->title.iconButtons.front();
        clickAt(centreX(close), centreY(close), true);
        ASSERT_TRUE(panel->isHidden());
        clickAt(hx, rowY(1), true);
        ASSERT_EQ(edit->currentScene->cursorLayer, 1);
        System::Singleton<Window::WindowService>::instance()->toggleClient(panel);
        ASSERT_FALSE(panel->isHidden());
        EXPECT_EQ(panel->targetIndex(), 1);
        EXPECT_EQ(panel->title.titleText.text, L"Layer2");
        EXPECT_FALSE(lock.isChecked);
    });
}

// Tab and Shift+Tab in a typed value move among the four fields, round at either end.
TEST_F(LayerSettingPanelTest, TabMovesTheTypedValueAmongTheFourFields) {
    runWithPanel([this] {
        const auto& s = panel->sliders;
        clickAt(centreX(s[LayerSettingComponent::kX]->face), centreY(s[LayerSettingComponent::kX]->face));
        ASSERT_TRUE(s[LayerSettingComponent::kX]->edit.visible);
        const auto typing = [&s] {
            int open = -1, count = 0;
            for (int r = 0; r < int(LayerSettingComponent::kRowCount); ++r)
                if (s[r]->edit.visible) open = r, ++count;
            return count == 1 ? open : -count;
        };
        // Keys as the desktop delivers them: the key with the text it types.
        const auto key = [this](int qtKey, int modifiers, const std::wstring& typed) {
            for (const bool press : {true, false}) {
                Ui::Testing::sendKeyEvent(mainWindow, press, qtKey, modifiers, typed, false);
                Ui::processPendingMessages();
            }
        };
        constexpr int kQtTab = 0x01000001, kQtBacktab = 0x01000002;
        const auto tab = [&key](bool shift) {
            if (shift) Ui::Testing::setKeyDown(VK::Shift, true);
            key(shift ? kQtBacktab : kQtTab, shift ? Ui::Testing::ShiftModifier : 0, L"\t");
            if (shift) Ui::Testing::setKeyDown(VK::Shift, false);
        };
        tab(false);
        EXPECT_EQ(typing(), LayerSettingComponent::kY);
        key('-', 0, L"-");
        key('7', 0, L"7");
        tab(false);
        EXPECT_EQ(typing(), LayerSettingComponent::kVolume);
        EXPECT_EQ(lane(0).y, -7);
        tab(false);
        tab(false);
        EXPECT_EQ(typing(), LayerSettingComponent::kX);
        tab(true);
        EXPECT_EQ(typing(), LayerSettingComponent::kBalance);
    });
}

// A layer's name stands in the title as it is, however long; an empty name shows the numbered one. Values
// past the rows' ranges (a script may set any number, NaN included) show at the nearest limit and are
// written only when the user changes that very row.
TEST_F(LayerSettingPanelTest, TitleShowsTheNameAndOddValuesStayUntilTheirRowIsEdited) {
    runWithPanel([this] {
        const std::wstring longName(400, L'長');
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifyLayerUpdated = 1;
            Edit::Layer& layer = *section.scene->getLayerLane(0).layer;
            layer.name = longName;
            layer.x = 50000;
            layer.y = -2147483647 - 1;
            layer.volume = std::numeric_limits<float>::quiet_NaN();
            layer.balance = std::numeric_limits<float>::infinity();
        }
        EXPECT_EQ(panel->title.titleText.text, longName);
        EXPECT_LE(panel->title.titleText.controlRect.left + panel->title.titleText.controlRect.width,
                  panel->lockButton->controlRect.left);
        const auto& s = panel->sliders;
        EXPECT_EQ(s[LayerSettingComponent::kX]->getValue(), 10000.0);
        EXPECT_EQ(s[LayerSettingComponent::kY]->getValue(), -10000.0);
        EXPECT_EQ(s[LayerSettingComponent::kBalance]->getValue(), 100.0);
        const double shownVolume = s[LayerSettingComponent::kVolume]->getValue();
        EXPECT_TRUE(shownVolume >= 0.0 && shownVolume <= 1000.0) << shownVolume;
        dragFace(*s[LayerSettingComponent::kVolume], 30);
        EXPECT_GT(lane(0).volume, 0.0f);
        EXPECT_EQ(lane(0).x, 50000);
        EXPECT_EQ(lane(0).y, -2147483647 - 1);
        EXPECT_TRUE(std::isinf(lane(0).balance));
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifyLayerUpdated = 1;
            section.scene->getLayerLane(0).layer->name.clear();
        }
        EXPECT_EQ(panel->title.titleText.text, L"Layer1");
    });
}

// The option, chosen in the menu that a right click on the panel opens, is kept in the panel's own section of
// mobrix2.ini beside its placement, and read back by the next run.
TEST_F(LayerSettingPanelTest, TheOptionChosenByARightClickIsKeptInThePanelsSectionOfTheSettingsFile) {
    runWithPanel([this] {
        const auto commandAt = [](const Ui::MenuItems& items, const std::wstring& path) -> std::uint32_t {
            for (const Ui::MenuItem& entry : items)
                for (const Ui::MenuItem& item : entry.children)
                    if (entry.text + L"/" + item.text == path) return item.id;
            return 0;
        };
        // Below the last row, on the panel itself.
        const Window::ControlRect area = panel->valueArea.controlRect;
        const Window::ControlRect last = panel->sliders[LayerSettingComponent::kBalance]->controlRect;
        const int x = area.left + area.width / 2, y = area.top + area.height - 2;
        ASSERT_GT(y, last.top + last.height);
        Ui::Testing::resetMenus();
        for (int round = 0; round < 2; ++round) {
            Ui::Testing::scriptPopupMenuChoice([&commandAt](const Ui::MenuItems& items) {
                return commandAt(items, L"オプション/レイヤー選択時に設定対象レイヤーを変更");
            });
            rightClickAt(x, y);
            const std::vector<Ui::MenuItems> menus = Ui::Testing::takePopupMenus();
            ASSERT_EQ(menus.size(), 1u);
            ASSERT_GT(menus[0].size(), 1u);
            ASSERT_EQ(menus[0][0].text, L"オプション");
            ASSERT_EQ(menus[0][0].children.size(), 1u);
            EXPECT_EQ(menus[0][0].children[0].checked, round == 1);
            EXPECT_EQ(panel->clickLayerChangeTarget.value(), round == 0 ? 1 : 0);
        }
        panel->clickLayerChangeTarget = 1;
    });
    const std::string ini = ::Test::TempDir::read(dir.path() / "data" / "mobrix2.ini");
    const std::size_t section = ini.find("[Window.layer.setting]");
    ASSERT_NE(section, std::string::npos) << ini;
    const std::size_t next = ini.find("\n[", section);
    const std::string body = ini.substr(section, next == std::string::npos ? std::string::npos : next - section);
    EXPECT_NE(body.find("ClickLayerChangeTarget=1"), std::string::npos) << body;
    ::Test::endProgramRun(mainWindow);
    System::FileName::initializeVariableList(System::utf8ToWide(dir.path().string()));
    runWithPanel([this] {
        EXPECT_EQ(panel->clickLayerChangeTarget.value(), 1);
        edit->setCurrentLayer(2);
        EXPECT_EQ(panel->targetIndex(), 2);
    });
}

}  // namespace

// A plug-in's edit section that moves the current layer while a value is being typed moves the target (the
// option on); the keys typed after it change the new target, and undo restores both layers with the step.
TEST_F(LayerSettingPanelTest, ATargetMovedWhileAValueIsTypedIsRestoredByTheGesturesUndo) {
    runWithPanel([this] {
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.scene->ensureLayer(3);
        }
        panel->clickLayerChangeTarget = 1;
        Control::SliderInputControl& x = *panel->sliders[LayerSettingComponent::kX];
        clickAt(centreX(x.face), centreY(x.face));
        ASSERT_TRUE(x.edit.visible);
        const auto key = [this](int qtKey, const std::wstring& typed) {
            for (const bool press : {true, false}) {
                Ui::Testing::sendKeyEvent(mainWindow, press, qtKey, 0, typed, false);
                Ui::processPendingMessages();
            }
        };
        key('2', L"2");
        ASSERT_EQ(lane(0).x, 2);

        Plugin::CommonPluginService* plugins = Plugin::CommonPluginService::instance();
        ASSERT_NE(plugins, nullptr);
        ASSERT_TRUE(plugins->callEditSection(
            nullptr, [](void*, EDIT_SECTION* section) { section->set_cursor_layer_frame(2, 0); }));
        ASSERT_EQ(panel->targetIndex(), 2);
        ASSERT_TRUE(x.edit.visible);
        key('5', L"5");
        constexpr int kQtReturn = 0x01000004;
        key(kQtReturn, L"\r");
        ASSERT_NE(lane(2).x, 0);
        EXPECT_EQ(lane(0).x, 2);

        ASSERT_TRUE(undo->canUndo());
        undo->undo();
        EXPECT_EQ(lane(0).x, 0);
        EXPECT_EQ(lane(2).x, 0);
        EXPECT_FALSE(undo->canUndo());
    });
}

// With a language loaded, the panel built anew (as floating or docking it builds it) labels its rows from the
// effect table and names an unnamed layer from the name table; it comes back shown, on the current layer.
TEST_F(LayerSettingPanelTest, APanelBuiltWithALanguageShowsItsLabelsAndLayerNamesTranslated) {
    runWithPanel([this] {
        ::Test::TranslationEntries names;
        ASSERT_NE(names.service(), nullptr);
        names.add(&Translate::TranslateService::effectTable, L"音量", L"Volume");
        names.add(&Translate::TranslateService::effectTable, L"左右", L"Pan");
        names.add(&Translate::TranslateService::nameTable, L"Layer", L"Ebene");
        names.activate();
        edit->currentScene->cursorLayer = 2;

        panel->recreateClient();
        panel = System::Singleton<LayerSettingComponent>::instance();
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->isHidden());
        EXPECT_FALSE(panel->hidden);
        EXPECT_EQ(panel->targetIndex(), 2);
        EXPECT_EQ(panel->title.titleText.text, L"Ebene3");
        const auto label = [&](LayerSettingComponent::Row row) { return panel->labels[row]->text; };
        EXPECT_EQ(label(LayerSettingComponent::kX), L"X");
        EXPECT_EQ(label(LayerSettingComponent::kY), L"Y");
        EXPECT_EQ(label(LayerSettingComponent::kVolume), L"Volume");
        EXPECT_EQ(label(LayerSettingComponent::kBalance), L"Pan");
    });
}

// A layer's own name stands in the title as the user gave it under a language whose menu table holds the
// same text.
TEST_F(LayerSettingPanelTest, UnderALanguageTheTitleKeepsTheLayersOwnName) {
    runWithPanel([this] {
        const ::Test::InstalledLanguage language(dir, "[Menu]\n\xE7\xB7\xA8\xE9\x9B\x86=Edit\n");
        ASSERT_TRUE(language.active());
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifyLayerUpdated = 1;
            section.scene->getLayerLane(0).layer->name = L"編集";
        }
        EXPECT_EQ(panel->title.titleText.text, L"編集");
    });
}

// A panel built anew replaces its old records: it is in each of its lists once, after the panels that
// stayed, and a layer event raised afterwards reaches the new panel.
TEST_F(LayerSettingPanelTest, APanelBuiltAnewIsRegisteredOnceInEachListAfterThoseThatStayed) {
    runWithPanel([this] {
        Event::EventService* events = System::Singleton<Event::EventService>::instance();
        ASSERT_NE(events, nullptr);
        panel->recreateClient();
        panel = System::Singleton<LayerSettingComponent>::instance();
        ASSERT_NE(panel, nullptr);
        Event::EventInstance* mine = panel;
        const auto check = [&](const std::vector<Event::EventInstance*>& owners, const char* list) {
            SCOPED_TRACE(list);
            EXPECT_EQ(std::count(owners.begin(), owners.end(), mine), 1);
            ASSERT_FALSE(owners.empty());
            EXPECT_EQ(owners.back(), mine) << "the panels that stayed come first";
            EXPECT_GT(owners.size(), 1u) << "the timeline stayed in the list";
        };
        check(events->owners(events->changeLayerHandlers), "layer");
        check(events->owners(events->updateLayerHandlers), "layer settings");
        check(events->owners(events->changeSceneHandlers), "scene");

        lane(0).x = 37;
        events->callListeners(events->updateLayerHandlers);
        EXPECT_EQ(panel->sliders[LayerSettingComponent::kX]->getValue(), 37.0);
    });
}

namespace {

// The item of the menu as shown at the path ("parent/child"), or null.
const Ui::MenuItem* shownItem(const Ui::MenuItems& items, const std::wstring& path) {
    const std::size_t slash = path.find(L'/');
    for (const Ui::MenuItem& item : items) {
        if (item.text != path.substr(0, slash)) continue;
        if (slash == std::wstring::npos) return &item;
        if (const Ui::MenuItem* found = shownItem(item.children, path.substr(slash + 1))) return found;
    }
    return nullptr;
}

}  // namespace

// The setting window's option switches the sliders' thumb for this panel too. Switched off while the pointer
// had last been near a slider's thumb, it leaves no grip behind there: the face shows the sideways cursor
// and a press drags the value by steps instead of placing it under the pointer.
TEST_F(LayerSettingPanelTest, TheThumbSwitchedOffInTheSettingWindowLeavesTheSlidersNoGrip) {
    runWithPanel([this] {
        namespace T = Ui::Testing;
        auto* window = System::Singleton<Component::SettingComponent>::instance();
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(window->isHidden());
        const auto toggleThumb = [&] {
            bool found = false;
            T::scriptPopupMenuChoice([&found](const Ui::MenuItems& items) -> std::uint32_t {
                const Ui::MenuItem* item = shownItem(items, L"オプション/スライダーのつまみを表示");
                found = item != nullptr;
                return item ? item->id : 0;
            });
            const Window::ControlRect& gauge = window->header->gauge.controlRect;
            const int gx = gauge.left + 4, gy = gauge.top + gauge.height / 2;
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, gx, gy, T::NoButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, gx, gy, T::RightButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, gx, gy, T::RightButton, 0);
            T::resetMenus();
            return found;
        };
        Control::SliderInputControl& x = *panel->sliders[LayerSettingComponent::kX];
        Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance();
        ASSERT_TRUE(toggleThumb());
        ASSERT_TRUE(x.thumb);
        const int y = centreY(x.face);
        const int thumbX = x.face.controlRect.left + x.face.valuePosition();
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, thumbX, y, T::NoButton, 0);
        ASSERT_EQ(dispatcher->cursor.requestedCursor, &Window::CursorResource::hand);
        ASSERT_TRUE(toggleThumb());
        ASSERT_FALSE(x.thumb);

        const int pressX = thumbX + 3;
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, pressX, y, T::NoButton, 0);
        EXPECT_EQ(dispatcher->cursor.requestedCursor, &Window::CursorResource::leftRight);
        const std::int32_t start = x.value;
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, pressX, y, T::LeftButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, pressX + 10, y, T::LeftButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, pressX + 20, y, T::LeftButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, pressX + 20, y, T::LeftButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, T::NoButton, 0);
        const std::int32_t d = static_cast<std::int32_t>(std::lround(20.0 * x.dragRatio));
        EXPECT_EQ(x.value, start + d - d % x.dragQuantum) << "a plain drag of 20 pixels";
        EXPECT_EQ(lane(0).x, x.getValue());
    });
}
