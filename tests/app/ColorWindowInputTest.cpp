// The colour setting window as the program installs it, driven by the window system's own mouse and key
// events: a right click on the window opens its window menu with the circle's base angle, the palette's
// cell menu stores colours and names cells, values typed into the slider rows reach the item (an emptied
// field returns to the colour the window started with), a ring drag ends cleanly when its capture is taken
// away, the title bar's buttons switch palettes and pick a colour from the screen, a stale palette
// setting falls back to the palette read first, a small grid frames its named cells in grey, and the
// preview shows both colours on screen and lights its swap corner under the pointer, and under a language
// the title bar's label and pick prompt come translated.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SettingWindowFixture.h"
#include "component/setting/EffectColorSettingComponent.h"
#include "component/setting/EffectItemColorControl.h"
#include "component/setting/SettingDialogs.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectService.h"
#include "effect/PaletteManager.h"
#include "media/ResourceBuffer.h"
#include "media/TextDraw.h"
#include "platform/draw2d/Bitmap.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "support/InstalledLanguage.h"
#include "support/LogCapture.h"
#include "system/Color.h"
#include "system/EventInstance.h"
#include "system/EventService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"
#include "window/ToolTips.h"
#include "window/WindowFloating.h"
#include "window/WindowService.h"

namespace {

namespace Ui = Platform::Ui;
using Kind = Ui::Testing::MouseEventKind;

constexpr int kQtKeyReturn = 0x01000004;
constexpr int kQtKeyBackspace = 0x01000003;
constexpr int kQtKeyTab = 0x01000001;
constexpr int kQtKeyEscape = 0x01000000;

// The id of the command at the path ("オプション/…") of a shown menu; 0 when it is not offered.
std::uint32_t commandAt(const Ui::MenuItems& items, const std::wstring& path, const std::wstring& prefix = L"") {
    for (const Ui::MenuItem& entry : items) {
        const std::wstring text = prefix + entry.text;
        if (text == path) return entry.id;
        if (const std::uint32_t id = commandAt(entry.children, path, text + L"/")) return id;
    }
    return 0;
}

class ColorWindowInputTest : public SettingWindowFixtures::SettingWindowProgram {
protected:
    void SetUp() override {
        SettingWindowProgram::SetUp();
        // Scripted answers a failed test left unused must not answer the next test's menus.
        Ui::Testing::reset();
        Ui::Testing::resetMenus();
    }
    Component::EffectColorSettingComponent& showColorWindow() {
        auto* panel = System::Singleton<Component::EffectColorSettingComponent>::instance();
        EXPECT_NE(panel, nullptr);
        if (panel->isHidden()) System::Singleton<Window::WindowService>::instance()->toggleClient(panel);
        Ui::processPendingMessages();
        EXPECT_FALSE(panel->isHidden());
        return *panel;
    }
    // A new text object on layer 0 whose text colour, set to rgb, the window then edits; null on failure.
    Effect::EffectItemColor* targetNewText(Component::EffectColorSettingComponent& w, std::array<std::uint8_t, 3> rgb) {
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"テキスト", 0, 0);
        if (!object) return nullptr;
        auto& item = itemOf<Effect::EffectItemColor>(*object, L"文字色");
        item.red = rgb[0], item.green = rgb[1], item.blue = rgb[2];
        w.setTarget(object, &item, false);
        return w.target.item == &item ? &item : nullptr;
    }
    void mouse(Kind kind, int x, int y, int button = Ui::Testing::NoButton) {
        Ui::Testing::sendMouseEvent(mainWindow, kind, x, y, button, 0);
    }
    void leftClick(int x, int y) {
        mouse(Kind::Move, x, y);
        mouse(Kind::Press, x, y, Ui::Testing::LeftButton);
        mouse(Kind::Release, x, y, Ui::Testing::LeftButton);
    }
    void rightClick(int x, int y) {
        mouse(Kind::Move, x, y);
        mouse(Kind::Press, x, y, Ui::Testing::RightButton);
        mouse(Kind::Release, x, y, Ui::Testing::RightButton);
        Ui::processPendingMessages();
    }
    // A click on the slider's face opens its text field; the text is typed and Enter ends it.
    // With erase, the field's text is first removed with Backspaces (key and character, as the desktop sends
    // them).
    void typeInto(const Control::SliderInputControl& slider, const std::wstring& text, bool erase = false) {
        const int x = centreX(slider.face), y = centreY(slider.face);
        leftClick(x, y);
        Ui::processPendingMessages();
        ASSERT_TRUE(slider.edit.visible);
        for (int i = 0; erase && i < 8; ++i) {
            Ui::Testing::sendKeyEvent(mainWindow, true, kQtKeyBackspace, 0, L"\b", false);
            Ui::Testing::sendKeyEvent(mainWindow, false, kQtKeyBackspace, 0, {}, false);
        }
        for (const wchar_t c : text) {
            Ui::Testing::sendKeyEvent(mainWindow, true, c, 0, std::wstring(1, c), false);
            Ui::Testing::sendKeyEvent(mainWindow, false, c, 0, {}, false);
        }
        Ui::Testing::sendKeyEvent(mainWindow, true, kQtKeyReturn, 0, L"\r", false);
        Ui::Testing::sendKeyEvent(mainWindow, false, kQtKeyReturn, 0, {}, false);
        Ui::processPendingMessages();
    }
};

// The base angle is an option of the window menu, which a right click on the window itself (here the strip
// below the title bar) opens; the angle chosen turns the ring at once and is kept in the settings file.
TEST_F(ColorWindowInputTest, ARightClickOnTheWindowOpensItsMenuWhoseBaseAngleTurnsTheRing) {
    std::wstring title, caption, initial;
    runWithWindow([&] {
        auto& w = showColorWindow();
        mouse(Kind::Move, w.separator.controlRect.left + 40, w.separator.controlRect.top + 1);
        Ui::Testing::takePopupMenus();
        Ui::Testing::scriptPopupMenuChoice(
            [](const Ui::MenuItems& items) { return commandAt(items, L"オプション/カラーサークルの基準角度"); });
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            title = Ui::dialogTitle(dialog);
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                if (Ui::kindOf(control) == Ui::ControlKind::Label && caption.empty()) {
                    caption = Ui::controlText(control);
                } else if (Ui::kindOf(control) == Ui::ControlKind::Edit) {
                    initial = Ui::controlText(control);
                    Ui::setControlText(control, L"90");
                }
            Ui::Testing::pressKey(Ui::VirtualKey::Return);
        });
        rightClick(w.separator.controlRect.left + 5, w.separator.controlRect.top + 1);
        const std::vector<Ui::MenuItems> menus = Ui::Testing::takePopupMenus();
        ASSERT_EQ(menus.size(), 1u);
        ASSERT_FALSE(menus[0].empty());
        EXPECT_EQ(menus[0][0].text, L"オプション") << "the option comes before the common window items";
        EXPECT_GT(menus[0].size(), 1u);
        EXPECT_EQ(static_cast<std::int32_t>(w.colorCircleAngle), 90);
        // The ring was drawn again for the new base: its top shows hue 90 (yellow-green, no blue).
        const Component::ColorCircle::Geometry& g = w.circle.geometry;
        ASSERT_GT(g.D, 20);
        EXPECT_EQ(w.circle.builtBase, 90);
        const std::uint8_t* top = w.circle.image.row(static_cast<std::uint32_t>(g.T / 2)) + (g.D / 2) * 4;
        EXPECT_NEAR(top[0], 128, 8);
        EXPECT_EQ(top[1], 255);
        EXPECT_LT(top[2], 8);
    });
    EXPECT_EQ(title, L"カラーサークルの基準角度");
    EXPECT_EQ(caption, L"基準角度");
    EXPECT_EQ(initial, L"60");
    const std::string ini = ::Test::TempDir::read(dir.path() / "data" / "mobrix2.ini");
    const std::size_t section = ini.find("[Window.setting.color]");
    ASSERT_NE(section, std::string::npos);
    EXPECT_NE(ini.find("ColorCircleAngle=90", section), std::string::npos);
}

// A click on the title bar offers the focus object's colour items; an "&" in an item's name is shown as
// written, not taken as the entry's shortcut mark.
TEST_F(ColorWindowInputTest, TheTitleBarsTargetMenuShowsAnAmpersandInAnItemNameAsWritten) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"テキスト", 0, 0);
        ASSERT_NE(object, nullptr);
        auto& item = itemOf<Effect::EffectItemColor>(*object, L"文字色");
        item.name = L"R&D";
        edit->setFocusObject(object);
        std::vector<std::wstring> shown;
        Ui::Testing::scriptPopupMenuChoice([&](const Ui::MenuItems& items) {
            for (const Ui::MenuItem& entry : items) shown.push_back(entry.text);
            return commandAt(items, L"テキスト [R&&D]");
        });
        const auto& bar = w.title.controlRect;
        leftClick(bar.left + 20, bar.top + bar.height / 2);
        Ui::processPendingMessages();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), L"テキスト [R&&D]");
        EXPECT_EQ(w.target.item, &item);
    });
}

// The cell menu in its order, with the clear item greyed on an unnamed cell; storing the current colour
// rewrites the palette file; naming a cell with another preset colour's name asks first, and a refusal brings
// the name dialog back with the typed name.
TEST_F(ColorWindowInputTest, TheCellMenuStoresTheColourInThePaletteFileAndAsksBeforeTakingAPresetsName) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        Component::EffectColorPaletteControl& palette = w.palette;
        ASSERT_TRUE(palette.palette);
        const auto& box = palette.controlRect;
        ASSERT_GE(box.width, 16);
        const int x = box.left + box.width / 8 + 2, y = box.top + box.height / 8 + 2;  // cell 9, unnamed
        ASSERT_TRUE(palette.palette->colors[9].name.empty());
        mouse(Kind::Move, x, y);
        EXPECT_EQ(palette.hoveredCell, 9);

        w.setColor({10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1});
        Ui::MenuItems shown;
        Ui::Testing::scriptPopupMenuChoice([&](const Ui::MenuItems& items) {
            shown = items;
            return commandAt(items, L"現在の色を登録");
        });
        rightClick(x, y);
        std::vector<std::wstring> texts;
        for (const Ui::MenuItem& entry : shown) texts.push_back(entry.text);
        EXPECT_EQ(texts, (std::vector<std::wstring>{L"現在の色を登録", L"", L"コピー", L"貼り付け", L"",
                                                    L"プリセット名を設定", L"プリセット名を解除"}));
        ASSERT_EQ(shown.size(), 7u);
        EXPECT_FALSE(shown[6].enabled);
        // The menu closed: the cell is no longer held highlighted.
        EXPECT_FALSE(palette.menuOpen);
        EXPECT_EQ(palette.hoveredCell, -1);
        const auto& stored = palette.palette->colors[9].color;
        const System::Color::Bytes bytes = System::Color::toBytes(stored[0], stored[1], stored[2]);
        EXPECT_EQ((std::array<int, 3>{bytes.red, bytes.green, bytes.blue}), (std::array<int, 3>{10, 20, 30}));
        const std::string file =
            ::Test::TempDir::read(System::wideToUtf8(Effect::PaletteManager::getPaletteFilePath(palette.currentKey())));
        EXPECT_NE(file.find("9=0a141e"), std::string::npos) << file;

        const std::wstring taken = palette.palette->colors[16].name;
        ASSERT_FALSE(taken.empty());
        // The name dialog the program installs: the taken name typed and OK; after the refusal it is shown
        // again holding that name, and cancelled.
        std::vector<std::wstring> titles, names;
        const auto answer = [&](bool typeTaken) {
            Ui::Testing::scriptDialogAnswer([&, typeTaken](Ui::ControlHandle dialog) {
                titles.push_back(Ui::dialogTitle(dialog));
                for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                    if (Ui::kindOf(control) == Ui::ControlKind::Edit) {
                        names.push_back(Ui::controlText(control));
                        break;
                    }
                if (typeTaken) {
                    // The name field has the keyboard when the dialog opens; OK takes it.
                    Ui::Testing::typeText(taken);
                    for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                        if (Ui::kindOf(control) == Ui::ControlKind::Button && Ui::controlText(control) == L"OK")
                            Ui::Testing::clickControl(control);
                } else {
                    Ui::Testing::closeDialog(dialog);
                }
            });
        };
        answer(true);
        answer(false);
        Ui::Testing::takeMessageBoxes();
        Ui::Testing::scriptMessageBoxAnswer(Ui::MessageBoxResult::Cancel);
        Ui::Testing::scriptPopupMenuChoice(
            [](const Ui::MenuItems& items) { return commandAt(items, L"プリセット名を設定"); });
        mouse(Kind::Move, x + 20, y + 20);
        rightClick(x, y);
        EXPECT_EQ(titles, (std::vector<std::wstring>{L"プリセット名を設定 - 色設定", L"プリセット名を設定 - 色設定"}));
        EXPECT_EQ(names, (std::vector<std::wstring>{L"", taken}));
        const auto boxes = Ui::Testing::takeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].request.text, L"同名のプリセットが存在しています\n変更しますか？");
        EXPECT_EQ(boxes[0].request.icon, Ui::MessageBoxIcon::Warning);
        EXPECT_TRUE(palette.palette->colors[9].name.empty());
        EXPECT_EQ(palette.palette->colors[16].name, taken);
    });
}

// A text's colour tag that names a preset colour takes the colour stored in the palette window by the time
// the preview is told to draw again: the render thread may start drawing as soon as it is told.
TEST_F(ColorWindowInputTest, AColourStoredInANamedCellReachesColourTagsBeforeThePreviewDrawsAgain) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        Component::EffectColorPaletteControl& palette = w.palette;
        ASSERT_TRUE(palette.palette);
        const std::wstring name = palette.palette->colors[16].name;  // the first cell of the third row
        ASSERT_FALSE(name.empty());
        const auto& box = palette.controlRect;
        ASSERT_GE(box.height, 16);
        const int x = box.left + 2, y = box.top + box.height / 4 + 2;

        // What a text drawn on the object-updated event (as the preview's redraw is) gives the tag.
        const std::wstring text = L"<#" + name + L">a";
        std::vector<Media::TextDraw::Color> drawn;
        struct Listener : Event::EventInstance {};
        Listener listener;
        Event::EventService* events = listener.eventService();
        ASSERT_NE(events, nullptr);
        events->addListener(events->updateObjectHandlers, &listener, [&](std::shared_ptr<Edit::Object>&) {
            Media::TextDraw draw(text.c_str(), L"", 40, 0, 0, false, false, false, false, 0, 0, 0, 1000, 0,
                                 {1, 1, 1, 1}, {0, 0, 0, 1});
            draw.drawLines(nullptr);
            std::shared_ptr<Platform::Draw2d::Bitmap> bitmap;
            if (Platform::Draw2d::Bitmap::create(100, 100, Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied,
                                                 &bitmap) != Platform::Draw2d::S_OK)
                return;
            draw.drawToBitmap(bitmap);
            if (!draw.placements.empty()) drawn.push_back(draw.placements[0].color);
        });

        mouse(Kind::Move, x, y);
        ASSERT_EQ(palette.hoveredCell, 16);
        w.setColor({0, 0.2f, 1, 1});
        Ui::Testing::scriptPopupMenuChoice(
            [](const Ui::MenuItems& items) { return commandAt(items, L"現在の色を登録"); });
        rightClick(x, y);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0], (Media::TextDraw::Color{0, 0.2f, 1, 1}));
    });
}

// Typed values: 128 into G is the green byte exactly and the HSV rows show the converted colour; 370 into H is
// held at a whole turn. Each typed value is one undo step.
TEST_F(ColorWindowInputTest, ValuesTypedIntoTheSliderRowsReachTheItem) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        Effect::EffectItemColor* target = targetNewText(w, {255, 255, 255});
        ASSERT_NE(target, nullptr);
        Effect::EffectItemColor& item = *target;
        ASSERT_TRUE(w.hsvInput.visible);
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        typeInto(*w.rgbInput.sliders[1], L"128");
        EXPECT_EQ((std::array<int, 3>{item.red, item.green, item.blue}), (std::array<int, 3>{255, 128, 255}));
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
        EXPECT_NEAR(w.hsvInput.sliders[0]->getValue(), 300, 0.1);
        EXPECT_NEAR(w.hsvInput.sliders[1]->getValue(), 127 / 255.0 * 100, 0.1);
        EXPECT_NEAR(w.hsvInput.sliders[2]->getValue(), 100, 0.1);

        typeInto(*w.hsvInput.sliders[0], L"370");
        EXPECT_EQ(w.hue, 1.0f);
        EXPECT_EQ((std::array<int, 3>{item.red, item.green, item.blue}), (std::array<int, 3>{255, 128, 128}));
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 2);
    });
}

// An emptied field returns to the colour the window started with (white), not to zero: the red byte to 255
// and the value to 100, while the other channels keep what the item held.
TEST_F(ColorWindowInputTest, AnEmptiedFieldReturnsToTheStartingWhite) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        Effect::EffectItemColor* target = targetNewText(w, {10, 20, 30});
        ASSERT_NE(target, nullptr);
        Effect::EffectItemColor& item = *target;
        ASSERT_TRUE(w.hsvInput.visible);
        typeInto(*w.rgbInput.sliders[0], L"", true);
        EXPECT_EQ((std::array<int, 3>{item.red, item.green, item.blue}), (std::array<int, 3>{255, 20, 30}));
        EXPECT_EQ(w.rgbInput.sliders[0]->getValue(), 255);

        typeInto(*w.rgbInput.sliders[0], L"40");
        typeInto(*w.hsvInput.sliders[2], L"50");
        ASSERT_NEAR(w.value, 0.5f, 1e-6f);
        typeInto(*w.hsvInput.sliders[2], L"", true);
        EXPECT_EQ(w.value, 1.0f);
        EXPECT_NEAR(w.hsvInput.sliders[2]->getValue(), 100, 1e-9);
        EXPECT_EQ(item.red, 255);  // (40, 20, 30) at full value: red, the highest channel, is full
    });
}

// The three fields of a group are one focus group: Tab takes the typed red to the item and opens green's
// field, and Return there ends the typing.
TEST_F(ColorWindowInputTest, TabMovesFromOneFieldOfAGroupToTheNext) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        Effect::EffectItemColor* target = targetNewText(w, {10, 20, 30});
        ASSERT_NE(target, nullptr);
        Effect::EffectItemColor& item = *target;
        const int x = centreX(w.rgbInput.sliders[0]->face), y = centreY(w.rgbInput.sliders[0]->face);
        leftClick(x, y);
        Ui::processPendingMessages();
        ASSERT_TRUE(w.rgbInput.sliders[0]->edit.visible);
        const auto key = [&](int code, const std::wstring& text) {
            Ui::Testing::sendKeyEvent(mainWindow, true, code, 0, text, false);
            Ui::Testing::sendKeyEvent(mainWindow, false, code, 0, {}, false);
            Ui::processPendingMessages();
        };
        for (const wchar_t c : std::wstring(L"100")) key(c, std::wstring(1, c));
        key(kQtKeyTab, L"\t");
        EXPECT_FALSE(w.rgbInput.sliders[0]->edit.visible);
        ASSERT_TRUE(w.rgbInput.sliders[1]->edit.visible);
        for (const wchar_t c : std::wstring(L"50")) key(c, std::wstring(1, c));
        key(kQtKeyReturn, L"\r");
        EXPECT_FALSE(w.rgbInput.sliders[1]->edit.visible);
        EXPECT_EQ((std::array<int, 3>{item.red, item.green, item.blue}), (std::array<int, 3>{100, 50, 30}));
    });
}

// A drag along a slider's face changes the colour at each move and is one undo step; a press on the HSV
// group's step button moves the hue by a tenth of a degree as a step of its own. The RGB rows hold whole
// bytes, the HSV rows one decimal.
TEST_F(ColorWindowInputTest, ASliderDragAndAStepButtonPressAreOneUndoStepEach) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        Effect::EffectItemColor* target = targetNewText(w, {10, 20, 30});
        ASSERT_NE(target, nullptr);
        Effect::EffectItemColor& item = *target;
        ASSERT_TRUE(w.hsvInput.visible);
        const auto bytes = [&] { return std::array<int, 3>{item.red, item.green, item.blue}; };
        const auto steps = [&] { return edit->currentScene->undoHistory.steps.size(); };
        for (const auto& slider : w.rgbInput.sliders) EXPECT_EQ(slider->decimals, 0);
        for (const auto& slider : w.hsvInput.sliders) EXPECT_EQ(slider->decimals, 1);
        const std::size_t start = steps();

        const Control::SliderInputControl& red = *w.rgbInput.sliders[0];
        const int x = centreX(red.face), y = centreY(red.face);
        mouse(Kind::Move, x, y);
        mouse(Kind::Press, x, y, Ui::Testing::LeftButton);
        std::vector<int> reds;
        for (const int dx : {10, 20, 40}) {
            mouse(Kind::Move, x + dx, y, Ui::Testing::LeftButton);
            reds.push_back(item.red);
        }
        mouse(Kind::Release, x + 40, y, Ui::Testing::LeftButton);
        Ui::processPendingMessages();
        EXPECT_TRUE(reds[0] > 10 && reds[1] > reds[0] && reds[2] > reds[1])
            << reds[0] << " " << reds[1] << " " << reds[2];
        EXPECT_EQ(item.red, static_cast<int>(red.getValue()));
        EXPECT_EQ((std::array<int, 2>{item.green, item.blue}), (std::array<int, 2>{20, 30}));
        EXPECT_FALSE(undo->isGroupOpen());
        EXPECT_EQ(steps(), start + 1);
        undo->undo();
        EXPECT_EQ(bytes(), (std::array<int, 3>{10, 20, 30}));

        const Control::SliderInputControl& hue = *w.hsvInput.sliders[0];
        ASSERT_TRUE(hue.increaseButton.visible);
        const double before = hue.getValue();
        const float hueBefore = w.hue;
        const int bx = centreX(hue.increaseButton), by = centreY(hue.increaseButton);
        leftClick(bx, by);
        Ui::processPendingMessages();
        EXPECT_NEAR(hue.getValue(), before + 0.1, 1e-9);
        EXPECT_NEAR(w.hue, hueBefore + 0.1f / 360, 1e-6f);
        EXPECT_FALSE(undo->isGroupOpen());
        EXPECT_EQ(steps(), start + 1) << "the undone drag gave way to the press's one step";
        undo->undo();
        EXPECT_EQ(bytes(), (std::array<int, 3>{10, 20, 30}));
    });
}

// The circle as the window draws it: the ring with the base angle (60) at its top growing clockwise, the
// square of the working hue from white at its top left to the pure hue at its top right and black along
// its bottom, and the markers on the working colour (for pure blue: the hue bar at the bottom of the ring,
// the saturation/value ring on the square's top right corner).
TEST_F(ColorWindowInputTest, TheCircleIsDrawnWithItsRingSquareAndMarkersWhereTheColourIs) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        ASSERT_EQ(w.circleBase(), 60);
        Effect::EffectItemColor* item = targetNewText(w, {0, 0, 255});
        ASSERT_NE(item, nullptr);
        ASSERT_NEAR(w.hue * 360, 240, 1e-3);
        const Component::EffectColorCircleControl& circle = w.circle;
        const Component::ColorCircle::Geometry& g = circle.geometry;
        ASSERT_GT(g.Q, 40);
        mouse(Kind::Move, circle.controlRect.left - 40, circle.controlRect.top - 40);
        System::Singleton<Window::WindowService>::instance()->redraw();
        Ui::processPendingMessages();
        int width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = Ui::Testing::grabWindow(mainWindow, &width, &height);
        const int left = circle.controlRect.left + g.x0, top = circle.controlRect.top + g.y0;
        ASSERT_LE(left + g.D, width);
        ASSERT_LE(top + g.D, height);
        const auto rgb = [&](int x, int y) {
            const std::uint32_t p = pixels[std::size_t(top + y) * std::size_t(width) + std::size_t(left + x)];
            return std::array<int, 3>{int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
        };
        const auto near = [](std::array<int, 3> got, std::array<int, 3> want) {
            for (int k = 0; k < 3; ++k)
                if (std::abs(got[k] - want[k]) > 12) return false;
            return true;
        };
        const auto text = [](std::array<int, 3> c) {
            return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
        };
        const int mid = g.D / 2, ring = g.T / 2;
        const struct {
            const char* where;
            int x, y;
            std::array<int, 3> colour;
        } cases[] = {
            {"ring top: hue 60", mid, ring, {255, 255, 0}},
            {"ring right: hue 150", g.D - 1 - ring, mid, {0, 255, 128}},
            {"ring left: hue 330", ring, mid, {255, 0, 128}},
            {"square top left: white", g.offset, g.offset, {255, 255, 255}},
            {"square bottom: black", g.offset + g.Q / 2, g.offset + g.Q - 1, {0, 0, 0}},
            {"square middle of the right edge: half blue", g.offset + g.Q - 1, g.offset + g.Q / 2, {0, 0, 128}},
        };
        for (const auto& c : cases) {
            EXPECT_TRUE(near(rgb(c.x, c.y), c.colour)) << c.where << ": " << text(rgb(c.x, c.y));
        }
        // The hue bar's outline crosses the ring's bottom (blue there) a pixel each side of its middle; the
        // marker's ring is drawn 4 pixels above the square's top right corner, where the image is empty and
        // the window's Grouping would show.
        for (const int x : {mid - 2, mid + 1}) {
            EXPECT_FALSE(near(rgb(x, g.D - 1 - ring), {0, 0, 255})) << "no hue bar at " << x;
        }
        const int cx = g.offset + g.Q, cy = g.offset - 4;
        ASSERT_EQ(circle.image.row(static_cast<std::uint32_t>(cy))[cx * 4 + 3], 0);
        EXPECT_FALSE(near(rgb(cx, cy), {0x2c, 0x2c, 0x2c})) << "no marker ring: " << text(rgb(cx, cy));
    });
}

// A filter whose colour asks to hear of every change; it notes the colour each time.
class ColourListener : public Effect::EffectBase {
public:
    ColourListener() {
        name = L"色を聞く";
        kind = kFilter;
        media = kVideo;
        subMedia = kVideo;
        colour.notifyOnChange = 1;
    }
    std::shared_ptr<Effect::EffectBase> newInstance() const override { return std::make_shared<ColourListener>(); }
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection&,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override {
        out = std::move(in);
    }
    bool itemCommand(Effect::ItemCommandRequest& request) override {
        if (request.kind == Effect::ItemCommandRequest::ItemChanged && request.item == &colour)
            heard.push_back(colour.toString());
        return false;
    }

    Effect::EffectItemColor colour{items, L"聞く色", 0xffffff};
    std::vector<std::string> heard;
};

// A value typed into the window tells the effect of the target and of every other selected object it
// changes, as the setting window's colour row does.
TEST_F(ColorWindowInputTest, AColourSetInTheWindowTellsEveryEffectThatAsksForItsChanges) {
    runWithWindow([&] {
        Effect::EffectService* registry = Effect::EffectService::instance();
        ASSERT_NE(registry, nullptr);
        ASSERT_NE(registry->registerEffect<ColourListener>("class ColourListener"), nullptr);
        const auto objects = makeSelected(2, L"図形", L"色を聞く");
        ASSERT_EQ(objects.size(), 2u);
        auto& w = showColorWindow();
        auto& focused = dynamic_cast<ColourListener&>(*objects[0]->effects.back());
        w.setTarget(objects[0], &focused.colour, true);
        ASSERT_EQ(w.target.item, &focused.colour);
        ASSERT_TRUE(w.rgbInput.visible);
        typeInto(*w.rgbInput.sliders[1], L"128");
        for (const auto& object : objects) {
            const auto& listener = dynamic_cast<const ColourListener&>(*object->effects.back());
            EXPECT_EQ(listener.colour.toString(), "ff80ff");
            // The window applies each keystroke's value; the last notice holds the typed value.
            ASSERT_FALSE(listener.heard.empty());
            EXPECT_EQ(listener.heard.back(), "ff80ff");
        }
    });
}

// A click on the title bar lists the focus object's colour items; the one chosen becomes the target with its
// own colour as the working and the earlier colour, the bar names it, and the next change goes to it alone.
TEST_F(ColorWindowInputTest, TheItemChosenFromTheTitleBarsListIsEditedFromItsOwnColour) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        const std::shared_ptr<Edit::Object> text = Edit::EditCommand::createObject(L"テキスト", 0, 0);
        ASSERT_NE(text, nullptr);
        auto& letters = itemOf<Effect::EffectItemColor>(*text, L"文字色");
        auto& edge = itemOf<Effect::EffectItemColor>(*text, L"影・縁色");
        edge.red = 10, edge.green = 20, edge.blue = 30;
        edit->setFocusObject(text);
        Ui::processPendingMessages();
        ASSERT_EQ(w.target.item, &letters);

        Ui::Testing::takePopupMenus();
        Ui::Testing::scriptPopupMenuChoice(
            [](const Ui::MenuItems& items) { return commandAt(items, L"テキスト [影・縁色]"); });
        const Window::ControlRect& bar = w.title.controlRect;
        const int x = bar.left + bar.width / 3, y = bar.top + bar.height / 2;
        leftClick(x, y);
        Ui::processPendingMessages();
        ASSERT_EQ(Ui::Testing::takePopupMenus().size(), 1u);
        ASSERT_EQ(w.target.item, &edge);
        EXPECT_TRUE(w.target.sameItemEffects.empty());
        EXPECT_EQ(w.title.titleText.text, L"テキスト [影・縁色]");
        const auto bytes = [](const Component::ColorValue& c) {
            const System::Color::Bytes b = System::Color::toBytes(c[0], c[1], c[2]);
            return std::array<int, 3>{b.red, b.green, b.blue};
        };
        EXPECT_EQ(bytes(w.currentColor), (std::array<int, 3>{10, 20, 30}));
        EXPECT_EQ(bytes(w.previousColor), (std::array<int, 3>{10, 20, 30}));

        typeInto(*w.rgbInput.sliders[0], L"200");
        EXPECT_EQ((std::array<int, 3>{edge.red, edge.green, edge.blue}), (std::array<int, 3>{200, 20, 30}));
        EXPECT_EQ((std::array<int, 3>{letters.red, letters.green, letters.blue}), (std::array<int, 3>{255, 255, 255}));
    });
}

// The colour row's icon opens the window on the same item of every selected object: one drag on a slider
// changes that item in each of them and is undone as one step, while an object whose effect holds an item
// of another name at that place keeps its colour.
TEST_F(ColorWindowInputTest, TheRowIconsTargetMovesTheSameItemOfEverySelectedObjectInOneStep) {
    runWithWindow([&] {
        const auto objects = makeSelected(4, L"テキスト", nullptr);
        ASSERT_EQ(objects.size(), 4u);
        std::vector<Effect::EffectItemColor*> items;
        for (const auto& object : objects) {
            Effect::EffectItemColor& item = itemOf<Effect::EffectItemColor>(*object, L"文字色");
            item.red = 100, item.green = 100, item.blue = 100;
            items.push_back(&item);
        }
        items[3]->name = L"別の色";
        Ui::processPendingMessages();
        auto* colourRow = row<Component::EffectItemColorControl>(L"文字色");
        ASSERT_NE(colourRow, nullptr);
        scrollIntoView(*colourRow);
        const Window::ControlRect& icon = colourRow->nameButton.icon.rect;
        clickAt(icon.left + icon.width / 2, icon.top + icon.height / 2);
        Ui::processPendingMessages();

        auto& w = *System::Singleton<Component::EffectColorSettingComponent>::instance();
        ASSERT_FALSE(w.isHidden());
        ASSERT_EQ(w.target.item, items[0]);
        EXPECT_EQ(w.target.sameItemEffects.size(), 3u);
        EXPECT_EQ(w.title.titleText.text, L"テキスト [文字色] (複数)");
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        dragFace(*w.rgbInput.sliders[0], 60);
        const int red = items[0]->red;
        EXPECT_GT(red, 100);
        for (std::size_t i = 1; i < 3; ++i) {
            EXPECT_EQ((std::array<int, 3>{items[i]->red, items[i]->green, items[i]->blue}),
                      (std::array<int, 3>{red, 100, 100}))
                << i;
        }
        EXPECT_EQ(items[3]->red, 100) << "another item at that place";
        EXPECT_FALSE(undo->isGroupOpen());
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
        undo->undo();
        for (const Effect::EffectItemColor* item : items) EXPECT_EQ(item->red, 100);
        EXPECT_EQ(System::Color::toBytes(w.currentColor[0], 0, 0).red, 100) << "the window reads the item again";
    });
}

// A drag on the ring whose capture is taken away (another window takes the pointer) ends as one step, and the
// ring's outline goes out when the pointer is no longer over the circle.
TEST_F(ColorWindowInputTest, ARingDragWhoseCaptureIsTakenEndsAsOneStepAndLeavesNoOutlineLit) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        Effect::EffectItemColor* target = targetNewText(w, {255, 0, 0});
        ASSERT_NE(target, nullptr);
        Effect::EffectItemColor& item = *target;
        const Component::EffectColorCircleControl& circle = w.circle;
        ASSERT_GT(circle.geometry.D, 40);
        const int x = circle.controlRect.left + circle.geometry.x0 + circle.geometry.D / 2;
        const int y = circle.controlRect.top + circle.geometry.y0 + circle.geometry.T / 2;
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        mouse(Kind::Move, x, y);
        mouse(Kind::Press, x, y, Ui::Testing::LeftButton);
        ASSERT_EQ(circle.dragMode, Component::ColorCircle::kRing);
        // Dragged out over the palette, where the pointer stays when the capture goes.
        const int outX = centreX(w.palette), outY = centreY(w.palette);
        mouse(Kind::Move, outX, outY, Ui::Testing::LeftButton);
        int sx = outX, sy = outY;
        ASSERT_TRUE(Ui::clientToScreen(mainWindow, sx, sy));
        ASSERT_TRUE(Ui::setCursorPos(sx, sy));
        Ui::releaseCapture();
        Ui::processPendingMessages();
        EXPECT_EQ(circle.dragMode, Component::ColorCircle::kNone);
        EXPECT_EQ(circle.hoverZone, Component::ColorCircle::kNone);
        EXPECT_FALSE(undo->isGroupOpen());
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
        EXPECT_NE((std::array<int, 3>{item.red, item.green, item.blue}), (std::array<int, 3>{255, 0, 0}));
    });
}

// The square dragged with the button held past the control's bottom makes the colour black while the hue and
// saturation stay; dragged back up to the square's top the colour is that hue again, all in one undo step.
// With the base angle 60, a press at the ring's top is the hue 60 and the drag follows the angle beyond the
// ring and the control (within a degree: the pointer is on whole pixels, the centre may be between two); let
// go beside the control, the drag leaves no outline lit.
TEST_F(ColorWindowInputTest, SquareAndRingDragsFollowThePointerBothWaysAsOneStepEach) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        ASSERT_EQ(w.circleBase(), 60);
        Effect::EffectItemColor* target = targetNewText(w, {0x40, 0x80, 0xc0});
        ASSERT_NE(target, nullptr);
        Effect::EffectItemColor& item = *target;
        const Component::EffectColorCircleControl& circle = w.circle;
        const Component::ColorCircle::Geometry& g = circle.geometry;
        ASSERT_GT(g.Q, 20);
        const int left = circle.controlRect.left + g.x0, top = circle.controlRect.top + g.y0;
        const auto bytes = [&] { return std::array<int, 3>{item.red, item.green, item.blue}; };
        const auto steps = [&] { return edit->currentScene->undoHistory.steps.size(); };
        const float hue = w.hue, saturation = w.saturation;
        ASSERT_GT(saturation, 0.1f);
        const std::size_t start = steps();

        const int sx = left + g.offset + g.Q / 2, sy = top + g.offset + g.Q / 2;
        mouse(Kind::Move, sx, sy);
        EXPECT_EQ(circle.hoverZone, Component::ColorCircle::kSquare);
        mouse(Kind::Press, sx, sy, Ui::Testing::LeftButton);
        ASSERT_EQ(circle.dragMode, Component::ColorCircle::kSquare);
        const float pressedSaturation = w.saturation;
        mouse(Kind::Move, sx, circle.controlRect.top + circle.controlRect.height + 30, Ui::Testing::LeftButton);
        EXPECT_EQ(w.value, 0.0f);
        EXPECT_EQ(bytes(), (std::array<int, 3>{0, 0, 0}));
        EXPECT_EQ(w.hue, hue);
        EXPECT_EQ(w.saturation, pressedSaturation);
        mouse(Kind::Move, sx, top + g.offset, Ui::Testing::LeftButton);
        EXPECT_EQ(w.value, 1.0f);
        const System::Color::RGBA back = System::Color::hsvToRgb(hue, pressedSaturation, 1);
        const System::Color::Bytes expected = System::Color::toBytes(back);
        EXPECT_EQ(bytes(), (std::array<int, 3>{expected.red, expected.green, expected.blue}));
        EXPECT_EQ(w.hue, hue) << "the hue came through black unchanged";
        mouse(Kind::Release, sx, top + g.offset, Ui::Testing::LeftButton);
        EXPECT_EQ(circle.dragMode, Component::ColorCircle::kNone);
        EXPECT_FALSE(undo->isGroupOpen());
        EXPECT_EQ(steps(), start + 1);
        undo->undo();
        EXPECT_EQ(bytes(), (std::array<int, 3>{0x40, 0x80, 0xc0}));

        // The ring: its top at the base angle, then past its right and left sides outside the control.
        const int cx = left + g.D / 2, cy = top + g.D / 2;
        mouse(Kind::Move, cx, top + g.T / 2);
        EXPECT_EQ(circle.hoverZone, Component::ColorCircle::kRing);
        mouse(Kind::Press, cx, top + g.T / 2, Ui::Testing::LeftButton);
        ASSERT_EQ(circle.dragMode, Component::ColorCircle::kRing);
        EXPECT_NEAR(w.hue * 360, 60, 1);
        mouse(Kind::Move, circle.controlRect.left + circle.controlRect.width + 40, cy, Ui::Testing::LeftButton);
        EXPECT_NEAR(w.hue * 360, 150, 1);
        mouse(Kind::Move, circle.controlRect.left - 40, cy, Ui::Testing::LeftButton);
        EXPECT_NEAR(w.hue * 360, 330, 1);
        mouse(Kind::Release, circle.controlRect.left - 40, cy, Ui::Testing::LeftButton);
        EXPECT_EQ(steps(), start + 1) << "the undone step gave way to the ring drag's one";
        EXPECT_FALSE(undo->isGroupOpen());
        undo->undo();
        EXPECT_EQ(bytes(), (std::array<int, 3>{0x40, 0x80, 0xc0}));
        // A drag let go just beside the control, within reach of the ring, leaves no outline lit.
        mouse(Kind::Move, cx, top + g.T / 2);
        mouse(Kind::Press, cx, top + g.T / 2, Ui::Testing::LeftButton);
        ASSERT_EQ(circle.dragMode, Component::ColorCircle::kRing);
        mouse(Kind::Move, circle.controlRect.left - 3, cy, Ui::Testing::LeftButton);
        mouse(Kind::Release, circle.controlRect.left - 3, cy, Ui::Testing::LeftButton);
        Ui::processPendingMessages();
        EXPECT_EQ(circle.dragMode, Component::ColorCircle::kNone);
        EXPECT_EQ(circle.hoverZone, Component::ColorCircle::kNone);
    });
}

// Every colour change repaints the slider groups alone; their labels stay as the whole window draws them,
// however long a drag goes on.
TEST_F(ColorWindowInputTest, TheSliderLabelsLookTheSameAfterALongDrag) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        ASSERT_NE(targetNewText(w, {0x40, 0x80, 0xc0}), nullptr);
        ASSERT_TRUE(w.hsvInput.visible);
        const auto labels = [&] {
            Ui::processPendingMessages();
            int width = 0, height = 0;
            const std::vector<std::uint32_t> shown = Ui::Testing::shownWindowImage(mainWindow, &width, &height);
            std::vector<std::uint32_t> out;
            for (const Component::EffectColorInputBase* group :
                 {static_cast<const Component::EffectColorInputBase*>(&w.rgbInput),
                  static_cast<const Component::EffectColorInputBase*>(&w.hsvInput)})
                for (const auto& label : group->labels) {
                    const Window::ControlRect& r = label->controlRect;
                    EXPECT_TRUE(r.width > 0 && r.left + r.width <= width && r.top + r.height <= height);
                    for (int y = r.top; y < std::min(r.top + r.height, height); ++y)
                        for (int x = r.left; x < std::min(r.left + r.width, width); ++x)
                            out.push_back(shown[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFFu);
                }
            return out;
        };
        System::Singleton<Window::WindowService>::instance()->redraw();
        const std::vector<std::uint32_t> before = labels();
        ASSERT_FALSE(before.empty());
        const Component::ColorCircle::Geometry& g = w.circle.geometry;
        const int x = w.circle.controlRect.left + g.x0 + g.D / 2, y = w.circle.controlRect.top + g.y0 + g.T / 2;
        mouse(Kind::Move, x, y);
        mouse(Kind::Press, x, y, Ui::Testing::LeftButton);
        ASSERT_EQ(w.circle.dragMode, Component::ColorCircle::kRing);
        for (int i = 0; i < 30; ++i) mouse(Kind::Move, x + (i % 2 ? 10 : -10), y, Ui::Testing::LeftButton);
        mouse(Kind::Release, x, y, Ui::Testing::LeftButton);
        EXPECT_EQ(labels(), before);
    });
}

}  // namespace

namespace {

// A setting that names no palette shows the palette the folder lists first, where letters sort without
// case ("apple" before "Bright", though "B" comes before "a" in the menu's code order), and the setting
// takes that palette's name at once.
TEST_F(ColorWindowInputTest, AStaleSelectedPaletteFallsBackToThePaletteReadFirst) {
    const std::filesystem::path folder = dir.path() / "data" / "Default";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Bright.palette", std::ios::binary) << "0=ffffff\r\n";
    std::ofstream(folder / "apple.palette", std::ios::binary) << "0=00ff00\r\n";
    std::ofstream(dir.path() / "data" / "mobrix2.ini", std::ios::binary)
        << "[Window.setting.color]\r\nSelectPalette=gone\r\n";
    runWithWindow([&] {
        auto& w = showColorWindow();
        EXPECT_EQ(w.palette.currentKey(), L"apple");
        EXPECT_EQ(std::wstring(w.selectPalette), L"apple");
        // The grid takes the colours of that palette.
        Effect::EffectItemColor* target = targetNewText(w, {1, 2, 3});
        ASSERT_NE(target, nullptr);
        const auto& box = w.palette.controlRect;
        leftClick(box.left + 2, box.top + 2);
        Ui::processPendingMessages();
        EXPECT_EQ((std::array<int, 3>{target->red, target->green, target->blue}), (std::array<int, 3>{0, 255, 0}));
    });
}

}  // namespace

namespace {

// The switch button's menu lists a palette by the name the user gave it, also under a language whose menu
// table holds the same text.
TEST_F(ColorWindowInputTest, UnderALanguageThePaletteMenuKeepsThePalettesOwnNames) {
    const std::filesystem::path folder = dir.path() / "data" / "Default";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "\xE7\xB7\xA8\xE9\x9B\x86.palette", std::ios::binary) << "0=ffffff\r\n";
    runWithWindow([&] {
        const ::Test::InstalledLanguage language(dir, "[Menu]\n\xE7\xB7\xA8\xE9\x9B\x86=Edit\n");
        ASSERT_TRUE(language.active());
        auto& w = showColorWindow();
        ASSERT_FALSE(w.title.bitmapButtons.empty());
        const Window::WindowControl& button = *w.title.bitmapButtons.front();
        Ui::MenuItems shown;
        Ui::Testing::scriptPopupMenuChoice([&](const Ui::MenuItems& items) {
            shown = items;
            return 0u;
        });
        leftClick(centreX(button), centreY(button));
        Ui::processPendingMessages();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front().text, L"編集");
    });
}

// The title bar's switch button opens the palette menu; a labelled palette chosen there fills the grid, whose
// hover information names it with its label, and the choice is what the settings file keeps.
TEST_F(ColorWindowInputTest, TheSwitchButtonChoosesAPaletteThatTheGridShowsAndTheSettingsKeep) {
    const std::filesystem::path folder = dir.path() / "data" / "Default";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "one.palette", std::ios::binary) << "0=ffffff\r\n";
    std::ofstream(folder / "grp.two.palette", std::ios::binary) << "0=102030\r\n1=405060|深い青\r\n";
    std::wstring tip;
    runWithWindow([&] {
        auto& w = showColorWindow();
        ASSERT_EQ(w.palette.currentKey(), L"grp.two");  // the folder lists it first
        w.palette.setCurrentPalette(L"one");
        ASSERT_FALSE(w.title.bitmapButtons.empty());
        const Window::WindowControl& button = *w.title.bitmapButtons.front();
        EXPECT_EQ(static_cast<const Control::BitmapButtonControl&>(button).tooltipText, L"パレットを切替");
        Ui::MenuItems shown;
        Ui::Testing::scriptPopupMenuChoice([&](const Ui::MenuItems& items) {
            shown = items;
            return commandAt(items, L"grp/two");
        });
        const ::Test::LogCapture log;
        const int x = centreX(button), y = centreY(button);
        leftClick(x, y);
        Ui::processPendingMessages();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front().text, L"grp");
        EXPECT_EQ(w.palette.currentKey(), L"grp.two");
        EXPECT_EQ(std::wstring(w.selectPalette), L"grp.two");
        bool logged = false;
        for (const ::Test::LogEntry& entry : log.ofType("INFO"))
            logged |= entry.place == "Component::EffectColorPaletteControl::selectPalette" &&
                      entry.message == "change palette : grp.two";
        EXPECT_TRUE(logged);
        // Cell 1 at the pointer: its preset name, the palette with its label, the bytes.
        const auto& box = w.palette.controlRect;
        const int cx = box.left + box.width / 8 + box.width / 16, cy = box.top + box.height / 16;
        hoverAt(cx, cy);
        EXPECT_EQ(w.palette.hoveredCell, 1);
        tip = Window::ToolTips::text();
    });
    EXPECT_EQ(tip, L"プリセット名 : 深い青\nパレット : two (grp)\nR : 64\nG : 80\nB : 96");
    const std::string ini = ::Test::TempDir::read(dir.path() / "data" / "mobrix2.ini");
    const std::size_t section = ini.find("[Window.setting.color]");
    ASSERT_NE(section, std::string::npos);
    EXPECT_NE(ini.find("SelectPalette=grp.two", section), std::string::npos) << ini;
}

}  // namespace

namespace {

// The title bar's switch menu makes and renames palettes through the program's own name dialog: a palette
// made with a label and a name is the file "<label>.<name>.palette" in the default folder, shown in the
// grid and checked in the label's sub-menu, whose entry is checked too; renaming it to the same name in
// another case asks nothing and moves its file.
TEST_F(ColorWindowInputTest, TheSwitchMenuCreatesALabelledPaletteAndRenamesItInAnotherCaseWithoutAQuestion) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        ASSERT_FALSE(w.title.bitmapButtons.empty());
        const Window::WindowControl& button = *w.title.bitmapButtons.front();
        const auto openMenu = [&](const wchar_t* command, Ui::MenuItems* shown = nullptr) {
            Ui::Testing::scriptPopupMenuChoice([command, shown](const Ui::MenuItems& items) {
                if (shown) *shown = items;
                return command ? commandAt(items, command) : 0u;
            });
            leftClick(centreX(button), centreY(button));
            Ui::processPendingMessages();
        };
        const auto fileOf = [](const wchar_t* key) {
            return std::filesystem::path(System::wideToUtf8(Effect::PaletteManager::getPaletteFilePath(key)));
        };
        // Each answer records the title and the fields the dialog opened with, types the given values, and
        // presses OK.
        std::vector<std::wstring> opened;
        const auto answer = [&](const wchar_t* name, const wchar_t* label) {
            Ui::Testing::scriptDialogAnswer([&opened, name, label](Ui::ControlHandle dialog) {
                std::wstring seen = Ui::dialogTitle(dialog);
                for (Ui::ControlHandle control : Ui::Testing::childControls(dialog)) {
                    if (Ui::kindOf(control) == Ui::ControlKind::Edit) {
                        seen += L"|" + Ui::controlText(control);
                        Ui::setControlText(control, name);
                    }
                }
                for (Ui::ControlHandle control : Ui::Testing::childControls(dialog)) {
                    if (Ui::kindOf(control) == Ui::ControlKind::ComboBox) {
                        seen += L"|" + Ui::controlText(control);
                        Ui::setControlText(control, label);
                    }
                }
                opened.push_back(seen);
                for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                    if (Ui::kindOf(control) == Ui::ControlKind::Button && Ui::controlText(control) == L"OK")
                        Ui::Testing::clickControl(control);
            });
        };
        (void)Ui::Testing::takeMessageBoxes();

        answer(L"b", L"a");
        openMenu(L"新しいパレットを作成");
        EXPECT_EQ(opened, (std::vector<std::wstring>{L"パレットを作成 - 色設定||"}));
        EXPECT_TRUE(std::filesystem::is_regular_file(fileOf(L"a.b")));
        EXPECT_EQ(w.palette.currentKey(), L"a.b");
        EXPECT_EQ(std::wstring(w.selectPalette), L"a.b");

        Ui::MenuItems shown;
        openMenu(nullptr, &shown);
        ASSERT_FALSE(shown.empty());
        const Ui::MenuItem& group = shown.front();
        EXPECT_EQ(group.text, L"a");
        EXPECT_TRUE(group.checked);
        EXPECT_TRUE(group.radioCheck);
        ASSERT_EQ(group.children.size(), 1u);
        EXPECT_EQ(group.children[0].text, L"b");
        EXPECT_TRUE(group.children[0].checked);

        opened.clear();
        answer(L"B", L"a");
        openMenu(L"パレット名を変更");
        EXPECT_EQ(opened, (std::vector<std::wstring>{L"パレット名を変更|b|a"}));
        for (const auto& asked : Ui::Testing::takeMessageBoxes())
            ADD_FAILURE() << "asked: " << System::wideToUtf8(asked.request.text);
        EXPECT_EQ(w.palette.currentKey(), L"a.B");
        EXPECT_TRUE(std::filesystem::is_regular_file(fileOf(L"a.B")));
        EXPECT_FALSE(std::filesystem::exists(fileOf(L"a.b")));
    });
}

}  // namespace

namespace {

// Under a language the hover information of a named cell carries the translated captions, while the preset
// name, the palette's name and its label stay as the user wrote them.
TEST_F(ColorWindowInputTest, UnderALanguageTheCellsHoverInformationTranslatesItsCaptionsOnly) {
    const std::filesystem::path folder = dir.path() / "data" / "Default";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "grp.two.palette", std::ios::binary) << "0=102030\r\n1=405060|深い青\r\n";
    std::wstring tip;
    runWithWindow([&] {
        const ::Test::InstalledLanguage language(
            dir,
            "[Message]\n\xE3\x83\x97\xE3\x83\xAA\xE3\x82\xBB\xE3\x83\x83\xE3\x83\x88\xE5\x90\x8D=Preset\n"
            "\xE3\x83\x91\xE3\x83\xAC\xE3\x83\x83\xE3\x83\x88=Palette\n");
        ASSERT_TRUE(language.active());
        auto& w = showColorWindow();
        w.palette.setCurrentPalette(L"grp.two");
        ASSERT_EQ(w.palette.currentKey(), L"grp.two");
        const auto& box = w.palette.controlRect;
        hoverAt(box.left + box.width / 8 + box.width / 16, box.top + box.height / 16);  // cell 1
        EXPECT_EQ(w.palette.hoveredCell, 1);
        tip = Window::ToolTips::text();
    });
    EXPECT_EQ(tip, L"Preset : 深い青\nPalette : two (grp)\nR : 64\nG : 80\nB : 96");
}

}  // namespace

namespace {

// The pipette on the title bar: the title asks for a click, a click on the screen takes the colour under the
// pointer (here a palette cell's) into the item as one step and restores the title; Escape ends a pick
// with nothing taken.
TEST_F(ColorWindowInputTest, APickOnTheScreenTakesTheColourUnderThePointerAndEscapeTakesNothing) {
    const std::filesystem::path folder = dir.path() / "data" / "Default";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "one.palette", std::ios::binary) << "2=20c040\r\n";
    runWithWindow([&] {
        auto& w = showColorWindow();
        Effect::EffectItemColor* target = targetNewText(w, {1, 2, 3});
        ASSERT_NE(target, nullptr);
        Effect::EffectItemColor& item = *target;
        const std::wstring label = w.title.titleText.text;
        const Control::BitmapButtonControl& pipette = *w.title.bitmapButtons.back();
        ASSERT_EQ(pipette.tooltipText, L"画面上から色を取得");
        const auto startPick = [&] {
            const int x = centreX(pipette), y = centreY(pipette);
            leftClick(x, y);
            Ui::processPendingMessages();
        };
        startPick();
        EXPECT_EQ(w.title.titleText.text, L"マウスクリックで色を取得");
        const auto& box = w.palette.controlRect;
        const int cx = box.left + 2 * box.width / 8 + box.width / 16, cy = box.top + box.height / 16;
        mouse(Kind::Move, cx, cy);
        int sx = cx, sy = cy;
        ASSERT_TRUE(Ui::clientToScreen(mainWindow, sx, sy));
        ASSERT_TRUE(Ui::setCursorPos(sx, sy));
        ASSERT_EQ(pixel(cx, cy), 0x20c040u);
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        mouse(Kind::Press, cx, cy, Ui::Testing::LeftButton);
        mouse(Kind::Release, cx, cy, Ui::Testing::LeftButton);
        Ui::processPendingMessages();
        EXPECT_EQ((std::array<int, 3>{item.red, item.green, item.blue}), (std::array<int, 3>{32, 192, 64}));
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
        EXPECT_EQ(w.title.titleText.text, label);

        startPick();
        Ui::Testing::sendKeyEvent(mainWindow, true, kQtKeyEscape, 0, L"\x1b", false);
        Ui::Testing::sendKeyEvent(mainWindow, false, kQtKeyEscape, 0, {}, false);
        Ui::processPendingMessages();
        EXPECT_EQ(w.title.titleText.text, label);
        mouse(Kind::Press, cx, cy, Ui::Testing::LeftButton);
        mouse(Kind::Release, cx, cy, Ui::Testing::LeftButton);
        Ui::processPendingMessages();
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
        EXPECT_EQ((std::array<int, 3>{item.red, item.green, item.blue}), (std::array<int, 3>{32, 192, 64}));
    });
}

}  // namespace

namespace {

// The pointer rests on a cell after its menu closed (nothing moved it): a second right click there opens the
// same cell's menu again, not the window menu, and its commands act on that cell.
TEST_F(ColorWindowInputTest, ASecondRightClickOnTheCellWherePointerRestsOpensItsMenuAgain) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        Component::EffectColorPaletteControl& palette = w.palette;
        ASSERT_TRUE(palette.palette);
        const auto& box = palette.controlRect;
        const int x = box.left + box.width / 8 + 2, y = box.top + box.height / 8 + 2;  // cell 9
        mouse(Kind::Move, x, y);
        w.setColor({10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1});
        std::vector<std::wstring> firstItems;
        for (const wchar_t* command : {L"現在の色を登録", L"コピー"}) {
            Ui::Testing::scriptPopupMenuChoice([&, command](const Ui::MenuItems& items) {
                firstItems.push_back(items.empty() ? L"" : items.front().text);
                return commandAt(items, command);
            });
            rightClick(x, y);
        }
        EXPECT_EQ(firstItems, (std::vector<std::wstring>{L"現在の色を登録", L"現在の色を登録"}));
        EXPECT_EQ(w.clipboardColor, palette.palette->colors[9].color);
        const System::Color::Bytes copied =
            System::Color::toBytes(w.clipboardColor[0], w.clipboardColor[1], w.clipboardColor[2]);
        EXPECT_EQ((std::array<int, 3>{copied.red, copied.green, copied.blue}), (std::array<int, 3>{10, 20, 30}));
    });
}

// A left click on a cell takes its colour as one step. Paste before any copy stores the black the window
// starts with; a copy then carries one cell's colour to
// another, and each paste rewrites the palette file. A name given with a label in the name dialog makes a
// preset colour with that label; clearing it (offered once the cell is named) takes the preset away.
TEST_F(ColorWindowInputTest, ACellClickTakesItsColourAndTheCellMenuPastesCopiesNamesAndClears) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        Component::EffectColorPaletteControl& palette = w.palette;
        ASSERT_TRUE(palette.palette);
        Effect::PaletteManager& manager = Effect::EffectService::instance()->palettes;
        const auto& box = palette.controlRect;
        const auto cellX = [&](int column) { return box.left + column * box.width / 8 + 2; };
        const int y = box.top + box.height / 8 + 2;  // row 1: cells 8 to 15
        ASSERT_TRUE(palette.palette->colors[9].name.empty());
        ASSERT_TRUE(palette.palette->colors[10].name.empty());
        const auto bytesOf = [](const std::array<float, 4>& c) {
            const System::Color::Bytes b = System::Color::toBytes(c[0], c[1], c[2]);
            return std::array<int, 3>{b.red, b.green, b.blue};
        };
        Ui::MenuItems shown;
        const auto choose = [&](int column, const wchar_t* command) {
            mouse(Kind::Move, box.left - 5, box.top - 5);
            Ui::Testing::scriptPopupMenuChoice([&shown, command](const Ui::MenuItems& items) {
                shown = items;
                return commandAt(items, command);
            });
            rightClick(cellX(column), y);
        };
        const auto fileText = [&] {
            return ::Test::TempDir::read(
                System::wideToUtf8(Effect::PaletteManager::getPaletteFilePath(palette.currentKey())));
        };

        // A left click takes the cell's colour into the window and the item as one step, which undo takes back.
        Effect::EffectItemColor* target = targetNewText(w, {1, 2, 3});
        ASSERT_NE(target, nullptr);
        const std::array<int, 3> eleven = bytesOf(palette.palette->colors[11].color);
        ASSERT_NE(eleven, (std::array<int, 3>{1, 2, 3}));
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        leftClick(cellX(3), y);
        Ui::processPendingMessages();
        EXPECT_EQ(bytesOf(w.currentColor), eleven);
        EXPECT_EQ((std::array<int, 3>{target->red, target->green, target->blue}), eleven);
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
        undo->undo();
        EXPECT_EQ((std::array<int, 3>{target->red, target->green, target->blue}), (std::array<int, 3>{1, 2, 3}));

        ASSERT_NE(bytesOf(palette.palette->colors[9].color), (std::array<int, 3>{0, 0, 0}));
        choose(1, L"貼り付け");
        EXPECT_EQ(bytesOf(palette.palette->colors[9].color), (std::array<int, 3>{0, 0, 0}));
        EXPECT_NE(fileText().find("9=000000"), std::string::npos) << fileText();

        const std::array<int, 3> source = bytesOf(palette.palette->colors[10].color);
        ASSERT_NE(source, (std::array<int, 3>{0, 0, 0}));
        choose(2, L"コピー");
        EXPECT_EQ(bytesOf(w.clipboardColor), source);
        choose(1, L"貼り付け");
        EXPECT_EQ(bytesOf(palette.palette->colors[9].color), source);
        char line[16];
        std::snprintf(line, sizeof line, "9=%02x%02x%02x", source[0], source[1], source[2]);
        EXPECT_NE(fileText().find(line), std::string::npos) << fileText();

        // The name dialog the program installs: a new name and a label typed, then OK.
        std::wstring title;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            title = Ui::dialogTitle(dialog);
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog)) {
                if (Ui::kindOf(control) == Ui::ControlKind::Edit) Ui::setControlText(control, L"自作の色");
                if (Ui::kindOf(control) == Ui::ControlKind::ComboBox) Ui::setControlText(control, L"自作");
            }
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                if (Ui::kindOf(control) == Ui::ControlKind::Button && Ui::controlText(control) == L"OK")
                    Ui::Testing::clickControl(control);
        });
        Ui::Testing::takeMessageBoxes();
        choose(1, L"プリセット名を設定");
        EXPECT_EQ(title, L"プリセット名を設定 - 色設定");
        for (const auto& asked : Ui::Testing::takeMessageBoxes())
            ADD_FAILURE() << System::wideToUtf8(asked.request.text);
        EXPECT_EQ(palette.palette->colors[9].name, L"自作の色");
        const auto made = manager.presetColors.find(L"自作の色");
        ASSERT_NE(made, manager.presetColors.end());
        EXPECT_EQ(std::wstring(made->second.label), L"自作");
        EXPECT_NE(fileText().find(System::wideToUtf8(std::wstring(line, line + 8) + L"|自作の色")), std::string::npos)
            << fileText();

        // Named now, the cell offers to clear its name; cleared, the preset colour is gone.
        choose(1, L"プリセット名を解除");
        ASSERT_EQ(shown.size(), 7u);
        EXPECT_TRUE(shown[6].enabled);
        EXPECT_TRUE(palette.palette->colors[9].name.empty());
        EXPECT_EQ(manager.presetColors.count(L"自作の色"), 0u);
        EXPECT_EQ(fileText().find("|自作の色"), std::string::npos) << fileText();
    });
}

}  // namespace

namespace {

// A grid large enough to print preset names: the name stands one pixel in from the dark band's left edge,
// so the band shows between the cell's edge and the name's first ink.
TEST_F(ColorWindowInputTest, APresetNameIsPrintedOnePixelInsideItsBand) {
    runWithWindow([&] {
        showColorWindow().setFloating(true);
        auto& w = *System::Singleton<Component::EffectColorSettingComponent>::instance();
        ASSERT_TRUE(w.isFloating());
        const Ui::WindowHandle window = w.floatingWindow()->window();
        ASSERT_TRUE(Ui::resizeWindow(window, 700, 900));
        Ui::processPendingMessages();
        Effect::PaletteManager& manager = Effect::EffectService::instance()->palettes;
        Component::EffectColorPaletteControl& palette = w.palette;
        ASSERT_TRUE(palette.palette);
        // A white cell named with full blocks, whose ink begins at the text's origin.
        manager.setColor(*palette.palette, 9, {1, 1, 1, 1});
        ASSERT_TRUE(manager.setColorName(*palette.palette, 9, std::wstring(L"\u2588\u2588\u2588")));
        System::Singleton<Window::WindowService>::instance()->redraw();
        Ui::processPendingMessages();
        int width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = Ui::Testing::grabWindow(window, &width, &height);
        const auto& box = palette.controlRect;
        const int x0 = box.left + box.width / 8, x1 = box.left + 2 * box.width / 8;
        const int y0 = box.top + box.height / 8, y1 = box.top + 2 * box.height / 8;
        ASSERT_LE(x1, width);
        ASSERT_LE(y1, height);
        const auto at = [&](int x, int y) {
            return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFFu;
        };
        // A row of the band the name's ink crosses: the band (black at half alpha over white) at the cell's
        // right, a lighter ink a few pixels in.
        int row = -1;
        for (int y = y1 - 1; y > y0 && row < 0; --y)
            if (at(x1 - 1, y) == 0x7f7f7fu && at(x0 + 4, y) != 0x7f7f7fu && at(x0 + 4, y) != 0xffffffu) row = y;
        ASSERT_GE(row, 0) << "no printed name in the band";
        EXPECT_EQ(at(x0 + 1, row), 0x7f7f7fu) << "the band's first column";
        EXPECT_EQ(at(x0 + 2, row), at(x0 + 4, row)) << "the name's first column";
        w.setFloating(false);
    });
}

// The docked window's grid has cells no taller than two text lines: a named cell is framed in grey (light
// on a dark colour, dark on a light one) and its name is not printed; an unnamed cell is its colour alone.
TEST_F(ColorWindowInputTest, ASmallGridFramesNamedCellsInGreyInsteadOfPrintingTheName) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        Effect::PaletteManager& manager = Effect::EffectService::instance()->palettes;
        Component::EffectColorPaletteControl& palette = w.palette;
        ASSERT_TRUE(palette.palette);
        const auto& box = palette.controlRect;
        ASSERT_GE(box.height / 8, 8);
        ASSERT_LE(box.height / 8, 30) << "a grid this tall prints names";
        // Cells 8 and 9 (row 1): a dark named one, and a light named one beside an unnamed light one.
        manager.setColor(*palette.palette, 8, {0, 0, 0.5f, 1});
        ASSERT_TRUE(manager.setColorName(*palette.palette, 8, std::wstring(L"dark")));
        manager.setColor(*palette.palette, 9, {1, 1, 1, 1});
        ASSERT_TRUE(manager.setColorName(*palette.palette, 9, std::wstring(L"light")));
        manager.setColor(*palette.palette, 10, {1, 1, 1, 1});
        ASSERT_TRUE(manager.setColorName(*palette.palette, 10, std::nullopt));
        mouse(Kind::Move, box.left - 20, box.top - 20);  // no cell highlighted
        System::Singleton<Window::WindowService>::instance()->redraw();
        Ui::processPendingMessages();
        int width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = Ui::Testing::grabWindow(mainWindow, &width, &height);
        const auto at = [&](int x, int y) {
            return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFFu;
        };
        const int y = box.top + box.height / 8 + box.height / 16;  // the middle of row 1
        const auto cellX = [&](int c) { return box.left + c * box.width / 8; };
        ASSERT_LE(cellX(3), width);
        // The frame's left stroke covers the third column of the cell; inside it the cell's colour shows.
        // L = 0.057 for the dark blue: grey 0.717; L = 1 for white: grey 0.34, held at least 0.2.
        EXPECT_EQ(at(cellX(0) + 2, y), 0xb7b7b7u);
        EXPECT_EQ(at(cellX(0) + 5, y), 0x000080u);
        EXPECT_EQ(at(cellX(1) + 2, y), 0x575757u);
        EXPECT_EQ(at(cellX(1) + 5, y), 0xffffffu);
        EXPECT_EQ(at(cellX(2) + 2, y), 0xffffffu);
    });
}

// The preview as the window draws it: the working colour fills the square, the colour the item had when it
// was targeted fills the lower-right corner, and only a pointer over that corner outlines it; a press there
// exchanges the two squares on screen.
TEST_F(ColorWindowInputTest, ThePreviewShowsTheWorkingColourWithTheEarlierOneInItsCornerAndLightsTheCorner) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        Effect::EffectItemColor* item = targetNewText(w, {0x20, 0x40, 0x80});
        ASSERT_NE(item, nullptr);
        w.setColor({0xc0 / 255.0f, 0x10 / 255.0f, 0x30 / 255.0f, 1});
        w.applyColor();
        const auto& box = w.preview.controlRect;
        ASSERT_GE(box.width, 16);
        ASSERT_GE(box.height, 16);
        const int sx = box.left + w.preview.swapX, sy = box.top + w.preview.swapY;
        const int cornerY = (sy + box.top + box.height) / 2;
        const auto shot = [&] {
            System::Singleton<Window::WindowService>::instance()->redraw();
            Ui::processPendingMessages();
            int width = 0, height = 0;
            std::vector<std::uint32_t> pixels = Ui::Testing::grabWindow(mainWindow, &width, &height);
            EXPECT_GE(width, box.left + box.width);
            EXPECT_GE(height, box.top + box.height);
            return [pixels = std::move(pixels), width](int x, int y) {
                return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFFu;
            };
        };

        mouse(Kind::Move, box.left + 4, box.top + 4);
        EXPECT_FALSE(w.preview.swapHot);
        {
            const auto at = shot();
            EXPECT_EQ(at(box.left + 4, box.top + 4), 0xc01030u);
            EXPECT_EQ(at(box.left + box.width / 2, box.top + box.height / 2), 0xc01030u);
            EXPECT_EQ(at(sx + 3, cornerY), 0x204080u);
            EXPECT_EQ(at(sx + 1, cornerY), 0x204080u) << "no outline while the pointer is elsewhere";
        }

        mouse(Kind::Move, sx + 3, cornerY);
        EXPECT_TRUE(w.preview.swapHot);
        {
            const auto at = shot();
            EXPECT_NE(at(sx + 1, cornerY), 0x204080u) << "the lit corner is outlined";
            EXPECT_EQ(at(sx + 5, cornerY), 0x204080u);
            EXPECT_EQ(at(box.left + 4, box.top + 4), 0xc01030u);
        }

        // Leaving the preview for the control beside it puts the corner out.
        const auto& slider = w.rgbInput.controlRect;
        mouse(Kind::Move, slider.left + slider.width / 2, slider.top + slider.height / 2);
        EXPECT_FALSE(w.preview.swapHot);
        EXPECT_EQ(shot()(sx + 1, cornerY), 0x204080u);
        // A press on the large square dragged into the corner is no press on the corner.
        mouse(Kind::Move, box.left + 4, box.top + 4);
        mouse(Kind::Press, box.left + 4, box.top + 4, Ui::Testing::LeftButton);
        mouse(Kind::Move, sx + 3, cornerY, Ui::Testing::LeftButton);
        mouse(Kind::Release, sx + 3, cornerY, Ui::Testing::LeftButton);
        EXPECT_EQ(item->red, 0xc0);
        EXPECT_EQ(System::Color::toBytes(w.currentColor[0], 0, 0).red, 0xc0);
        leftClick(sx + 3, cornerY);
        EXPECT_EQ(item->red, 0x20);
        mouse(Kind::Move, box.left + 4, box.top + 4);
        EXPECT_FALSE(w.preview.swapHot);
        {
            const auto at = shot();
            EXPECT_EQ(at(box.left + 4, box.top + 4), 0x204080u);
            EXPECT_EQ(at(sx + 3, cornerY), 0xc01030u);
            EXPECT_EQ(at(sx + 1, cornerY), 0xc01030u);
        }

        // The swap is one step of the program's own history: undo gives the item the edited colour back and
        // the window both of its colours.
        ASSERT_EQ(w.preview.editService(), System::Singleton<Edit::EditService>::instance());
        System::Singleton<Undo::UndoService>::instance()->undo();
        EXPECT_EQ(item->red, 0xc0);
        const auto bytes = [](const Component::ColorValue& c) { return System::Color::toBytes(c[0], c[1], c[2]); };
        EXPECT_EQ(bytes(w.currentColor).red, 0xc0);
        EXPECT_EQ(bytes(w.previousColor).red, 0x20);
    });
}

}  // namespace

namespace {

// Floating the window builds it anew: the new window goes on editing the same item from the same colours,
// its title names the item, the base angle set before is read back, and a colour set afterwards is one
// step on the item.
// The pipette of the floating window clicked while the main window was active: the desktop may move the
// activation to the floating window only after the click, and the main window's deactivation that follows
// leaves the pick running. The floating window losing the activation itself still ends it.
TEST_F(ColorWindowInputTest, APickStartedInTheFloatedWindowOutlastsTheMainWindowsLateDeactivation) {
    runWithWindow([&] {
        auto& docked = showColorWindow();
        ASSERT_NE(targetNewText(docked, {1, 2, 3}), nullptr);
        docked.setFloating(true);
        Ui::processPendingMessages();
        auto* w = System::Singleton<Component::EffectColorSettingComponent>::instance();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isFloating());
        const Ui::WindowHandle own = w->floatingWindow()->window();
        ASSERT_EQ(Ui::foregroundWindow(), own);
        const std::wstring label = w->title.titleText.text;
        EXPECT_EQ(Ui::windowText(own), label) << "the floated window's caption names the target";
        const Control::BitmapButtonControl& pipette = *w->title.bitmapButtons.back();
        ASSERT_EQ(pipette.tooltipText, L"画面上から色を取得");
        const int x = centreX(pipette), y = centreY(pipette);
        Ui::Testing::sendMouseEvent(own, Kind::Move, x, y, Ui::Testing::NoButton, 0);
        Ui::Testing::sendMouseEvent(own, Kind::Press, x, y, Ui::Testing::LeftButton, 0);
        Ui::Testing::sendMouseEvent(own, Kind::Release, x, y, Ui::Testing::LeftButton, 0);
        Ui::processPendingMessages();
        ASSERT_EQ(w->title.titleText.text, L"マウスクリックで色を取得");
        EXPECT_EQ(Ui::windowText(own), L"マウスクリックで色を取得");

        Ui::Testing::sendActivationEvent(mainWindow, false);
        Ui::processPendingMessages();
        EXPECT_EQ(w->title.titleText.text, L"マウスクリックで色を取得")
            << "the main window's deactivation ended the pick";

        Ui::Testing::sendActivationEvent(own, false);
        Ui::processPendingMessages();
        EXPECT_EQ(w->title.titleText.text, label);
        EXPECT_EQ(Ui::windowText(own), label);
        w->setFloating(false);
    });
}

TEST_F(ColorWindowInputTest, AFloatedWindowIsBuiltAnewAndGoesOnEditingItsItem) {
    runWithWindow([&] {
        auto& before = showColorWindow();
        Effect::EffectItemColor* item = targetNewText(before, {10, 20, 30});
        ASSERT_NE(item, nullptr);
        before.colorCircleAngle = 90;
        before.setColor({1, 0, 0, 1});
        before.applyColor();
        const std::wstring label = before.getTargetLabel();
        ASSERT_FALSE(label.empty());

        before.setFloating(true);
        Ui::processPendingMessages();
        auto* after = System::Singleton<Component::EffectColorSettingComponent>::instance();
        ASSERT_NE(after, nullptr);
        EXPECT_TRUE(after->isFloating());
        EXPECT_FALSE(after->isHidden());
        EXPECT_EQ(after->target.item, item);
        EXPECT_EQ(after->title.titleText.text, label);
        EXPECT_EQ(static_cast<std::int32_t>(after->colorCircleAngle), 90);
        EXPECT_FLOAT_EQ(after->currentColor[0], 1.0f);
        EXPECT_NEAR(after->previousColor[2], 30 / 255.0f, 1e-6);

        after->setColor({0, 0, 1, 1});
        after->applyColor();
        EXPECT_EQ(item->blue, 255);
        EXPECT_EQ(item->red, 0);
        undo->undo();
        EXPECT_EQ(item->red, 255);
        EXPECT_EQ(item->blue, 0);
        after->setFloating(false);
    });
}

}  // namespace

namespace {

// The window as it first opens: hidden on the right at start, then laid out in rows below the title bar and
// its strip (the preview square, both slider groups side by side, and the circle and the palette as two
// equal squares under them).
TEST_F(ColorWindowInputTest, TheWindowStartsHiddenOnTheRightAndLaysOutItsRowsBelowTheTitleBar) {
    runWithWindow([&] {
        auto* panel = System::Singleton<Component::EffectColorSettingComponent>::instance();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isHidden());
        EXPECT_EQ(panel->layout.area, Window::DockArea::kRight);
        auto& w = showColorWindow();
        const std::int32_t m = w.marginWidth, h = w.itemHeight, left = w.rect[0], top = w.rect[1];
        const std::int32_t width = w.rect[2], height = w.rect[3];
        const auto at = [](const Window::WindowControl& c) {
            const Window::ControlRect& r = c.controlRect;
            return std::array<std::int32_t, 4>{r.left, r.top, r.width, r.height};
        };
        EXPECT_EQ(at(w.title), (std::array<std::int32_t, 4>{left, top, width, h}));
        EXPECT_EQ(at(w.separator), (std::array<std::int32_t, 4>{left, top + h, width, m}));
        const std::int32_t y1 = h + 2 * m, P = 3 * h + 8;
        EXPECT_EQ(at(w.preview), (std::array<std::int32_t, 4>{left + m, top + y1, P, P}));
        const std::int32_t group = (width - 3 * m - P) / 2;
        ASSERT_TRUE(w.hsvInput.visible) << "the default width holds both groups";
        EXPECT_EQ(at(w.rgbInput), (std::array<std::int32_t, 4>{left + m + P, top + y1, group, P}));
        EXPECT_EQ(at(w.hsvInput), (std::array<std::int32_t, 4>{left + width - m - group, top + y1, group, P}));
        const std::int32_t y2 = y1 + P + m / 2 + m;
        const std::int32_t side = std::max(std::min(height - m / 2 - y2, (width - 2 * m) / 2), 1);
        ASSERT_GT(side, 1);
        EXPECT_EQ(at(w.circle), (std::array<std::int32_t, 4>{left + m / 2, top + y2, side, side}));
        EXPECT_EQ(at(w.palette), (std::array<std::int32_t, 4>{left + m / 2 + m + side, top + y2, side, side}));
    });
}

// A base angle kept in the settings file is the one the circle starts with and the one the angle dialog
// offers.
TEST_F(ColorWindowInputTest, TheBaseAngleKeptInTheSettingsFileIsTheOneTheDialogOffers) {
    std::ofstream(dir.path() / "data" / "mobrix2.ini", std::ios::binary)
        << "[Window.setting.color]\r\nColorCircleAngle=120\r\n";
    std::wstring initial;
    runWithWindow([&] {
        auto& w = showColorWindow();
        EXPECT_EQ(static_cast<std::int32_t>(w.colorCircleAngle), 120);
        EXPECT_EQ(w.circle.builtBase, 120);
        mouse(Kind::Move, w.separator.controlRect.left + 40, w.separator.controlRect.top + 1);
        Ui::Testing::scriptPopupMenuChoice(
            [](const Ui::MenuItems& items) { return commandAt(items, L"オプション/カラーサークルの基準角度"); });
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                if (Ui::kindOf(control) == Ui::ControlKind::Edit) {
                    initial = Ui::controlText(control);
                    Ui::setControlText(control, L"360");
                }
            Ui::Testing::pressKey(Ui::VirtualKey::Return);
        });
        rightClick(w.separator.controlRect.left + 5, w.separator.controlRect.top + 1);
        EXPECT_EQ(static_cast<std::int32_t>(w.colorCircleAngle), 360);
    });
    EXPECT_EQ(initial, L"120");
}

// Closed with its cross, the window keeps its target until the focus moves on, which lets it go and brings
// back the plain title; an item of another object than the one named is not taken and opens nothing.
TEST_F(ColorWindowInputTest, AClosedWindowKeepsItsTargetUntilTheFocusMovesOn) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        Effect::EffectItemColor* item = targetNewText(w, {1, 2, 3});
        ASSERT_NE(item, nullptr);
        ASSERT_FALSE(w.title.iconButtons.empty());
        const Window::WindowControl& cross = *w.title.iconButtons.back();
        leftClick(centreX(cross), centreY(cross));
        Ui::processPendingMessages();
        ASSERT_TRUE(w.isHidden());
        EXPECT_EQ(w.target.item, item);

        std::shared_ptr<Edit::Object> other = Edit::EditCommand::createObject(L"テキスト", 1, 0);
        ASSERT_NE(other, nullptr);
        edit->setFocusObject(other);
        EXPECT_FALSE(w.target);
        EXPECT_EQ(w.title.titleText.text, L"色設定");

        std::shared_ptr<Edit::Object> third = Edit::EditCommand::createObject(L"テキスト", 2, 0);
        ASSERT_NE(third, nullptr);
        w.setTarget(third, &itemOf<Effect::EffectItemColor>(*other, L"文字色"), false);
        EXPECT_FALSE(w.target);
        EXPECT_TRUE(w.isHidden());
    });
}

}  // namespace

// A value typed into the HSV group stays as typed, with the other two rows as they were, while the RGB rows
// and the item follow; a value of 0 makes black and keeps the hue and the saturation that were typed.
TEST_F(ColorWindowInputTest, HsvValuesStayAsTypedAndBlackKeepsTheirHueAndSaturation) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        Effect::EffectItemColor* target = targetNewText(w, {10, 20, 30});
        ASSERT_NE(target, nullptr);
        Effect::EffectItemColor& item = *target;
        ASSERT_TRUE(w.hsvInput.visible);
        const auto& hsv = w.hsvInput.sliders;
        const auto bytes = [&] { return std::array<int, 3>{item.red, item.green, item.blue}; };
        const double hue = hsv[0]->getValue();
        ASSERT_NEAR(hue, 210, 1e-9);
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        typeInto(*hsv[1], L"33.3");
        EXPECT_NEAR(hsv[1]->getValue(), 33.3, 1e-9) << "the item's rounded bytes do not move the typed value";
        EXPECT_NEAR(w.saturation, 0.333f, 1e-6f);
        EXPECT_NEAR(hsv[0]->getValue(), hue, 1e-9);
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
        EXPECT_EQ(bytes(), (std::array<int, 3>{20, 25, 30}));
        EXPECT_EQ((std::array<double, 3>{w.rgbInput.sliders[0]->getValue(), w.rgbInput.sliders[1]->getValue(),
                                         w.rgbInput.sliders[2]->getValue()}),
                  (std::array<double, 3>{20, 25, 30}));

        typeInto(*hsv[2], L"0");
        EXPECT_EQ(bytes(), (std::array<int, 3>{0, 0, 0}));
        EXPECT_NEAR(hsv[0]->getValue(), hue, 1e-9);
        EXPECT_NEAR(hsv[1]->getValue(), 33.3, 1e-9);
        typeInto(*hsv[2], L"100");
        const System::Color::Bytes back = System::Color::toBytes(System::Color::hsvToRgb(210 / 360.0f, 0.333f, 1));
        EXPECT_EQ(bytes(), (std::array<int, 3>{back.red, back.green, back.blue}));
    });
}

// The zone under the pointer lights its outline: both circles of the ring, or a frame just outside the square.
// A press 8 pixels beyond the ring's outer edge still starts a ring drag (its hue that of the pointer's
// angle); 9 pixels beyond it starts nothing and changes nothing.
TEST_F(ColorWindowInputTest, TheHoveredZoneIsOutlinedAndPressesReachEightPixelsBeyondTheRing) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        ASSERT_EQ(w.circleBase(), 60);
        Effect::EffectItemColor* target = targetNewText(w, {10, 20, 30});
        ASSERT_NE(target, nullptr);
        const Component::EffectColorCircleControl& circle = w.circle;
        const Component::ColorCircle::Geometry& g = circle.geometry;
        ASSERT_GT(g.T, 4);
        ASSERT_GT(g.offset, 4);
        const int left = circle.controlRect.left + g.x0, top = circle.controlRect.top + g.y0;
        const auto grab = [&](int x, int y) {
            mouse(Kind::Move, x, y);
            System::Singleton<Window::WindowService>::instance()->redraw();
            Ui::processPendingMessages();
            int width = 0, height = 0;
            std::vector<std::uint32_t> pixels = Ui::Testing::grabWindow(mainWindow, &width, &height);
            return [pixels = std::move(pixels), width, left, top](int x, int y) {
                return pixels[std::size_t(top + y) * std::size_t(width) + std::size_t(left + x)] & 0xffffff;
            };
        };
        const auto none = grab(circle.controlRect.left + 1, circle.controlRect.top + 1);
        ASSERT_EQ(circle.hoverZone, Component::ColorCircle::kNone);
        const auto ring = grab(left + g.D / 2, top + g.T / 2);
        ASSERT_EQ(circle.hoverZone, Component::ColorCircle::kRing);
        const auto square = grab(left + g.D / 2, top + g.D / 2 + 5);
        ASSERT_EQ(circle.hoverZone, Component::ColorCircle::kSquare);
        // The outer circle at the ring's top edge and the inner one at its inner edge; the square's frame
        // half a pixel outside its left column.
        const int mid = g.D / 2;
        EXPECT_NE(ring(mid, 0), none(mid, 0));
        EXPECT_NE(ring(mid, g.T), none(mid, g.T));
        EXPECT_EQ(ring(g.offset - 1, mid), none(g.offset - 1, mid));
        EXPECT_NE(square(g.offset - 1, mid), none(g.offset - 1, mid));
        EXPECT_EQ(square(mid, 0), none(mid, 0));
        mouse(Kind::Move, centreX(w.palette), centreY(w.palette));
        EXPECT_EQ(circle.hoverZone, Component::ColorCircle::kNone);

        // Along the top-left diagonal from the image's corner, the first points 9 and 8 pixels beyond the ring.
        const double c = g.D / 2.0;
        int at9 = -1, at8 = -1;
        for (int p = 0; p < g.D / 2 && at8 < 0; ++p) {
            const int beyond = static_cast<int>(std::trunc(std::hypot(p - c, p - c))) - (g.D - g.T) / 2 - g.T / 2;
            if (beyond == 9 && at9 < 0) at9 = p;
            if (beyond == 8) at8 = p;
        }
        ASSERT_GE(at9, 0);
        ASSERT_GE(at8, 0);
        const auto colour = w.currentColor;
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        mouse(Kind::Move, left + at9, top + at9);
        mouse(Kind::Press, left + at9, top + at9, Ui::Testing::LeftButton);
        EXPECT_EQ(circle.dragMode, Component::ColorCircle::kNone);
        mouse(Kind::Release, left + at9, top + at9, Ui::Testing::LeftButton);
        EXPECT_EQ(w.currentColor, colour);
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps);

        mouse(Kind::Move, left + at8, top + at8);
        mouse(Kind::Press, left + at8, top + at8, Ui::Testing::LeftButton);
        EXPECT_EQ(circle.dragMode, Component::ColorCircle::kRing);
        // Up and left is 315 degrees clockwise from the top, where the ring shows the base angle.
        EXPECT_NEAR(w.hue * 360, 15, 1.5);
        mouse(Kind::Release, left + at8, top + at8, Ui::Testing::LeftButton);
        EXPECT_EQ(circle.dragMode, Component::ColorCircle::kNone);
        EXPECT_FALSE(undo->isGroupOpen());
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
    });
}

namespace {

// The outlines that keep both squares apart from any colour: a grey picked by the colour's luminance (light
// on a dark colour, dark on a light one, held between 0.2 and 0.8), and the corner lit and put out by the
// pointer alone, with nothing else asking the window to draw.
TEST_F(ColorWindowInputTest, ThePreviewOutlinesEachSquareInItsContrastGreyAndRedrawsTheCornerOnHover) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        Effect::EffectItemColor* item = targetNewText(w, {0x80, 0x80, 0x80});
        ASSERT_NE(item, nullptr);
        w.setColor({0xf0 / 255.0f, 0xf0 / 255.0f, 0xf0 / 255.0f, 1});
        w.applyColor();
        const auto& box = w.preview.controlRect;
        ASSERT_GE(box.width, 16);
        const int sx = box.left + w.preview.swapX, sy = box.top + w.preview.swapY;
        const int middleY = box.top + w.preview.swapY / 2, cornerY = (sy + box.top + box.height) / 2;
        const auto grab = [&] {
            Ui::processPendingMessages();
            int width = 0, height = 0;
            std::vector<std::uint32_t> pixels = Ui::Testing::grabWindow(mainWindow, &width, &height);
            EXPECT_GE(width, box.left + box.width);
            EXPECT_GE(height, box.top + box.height);
            return [pixels = std::move(pixels), width](int x, int y) {
                return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFFu;
            };
        };
        // Each channel within 3 of the grey level expected.
        const auto grey = [](std::uint32_t pixel, int level) {
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - level) > 3) return false;
            return true;
        };
        mouse(Kind::Move, box.left + 4, box.top + 4);
        System::Singleton<Window::WindowService>::instance()->redraw();
        {
            const auto at = grab();
            EXPECT_EQ(at(box.left + 4, middleY), 0xf0f0f0u);
            // The large square's one-pixel outline runs along its edge, half over the square: f0 with the
            // grey 0.281 (0x48) of a light colour.
            EXPECT_TRUE(grey(at(box.left, middleY), (0xf0 + 0x48) / 2)) << std::hex << at(box.left, middleY);
            // The corner's outline of 1.5 covers three quarters of its first column: mid grey 0x80 takes
            // the lowest grey, 0.2 (0x33).
            EXPECT_TRUE(grey(at(sx, cornerY), (0x80 + 3 * 0x33) / 4)) << std::hex << at(sx, cornerY);
            EXPECT_EQ(at(sx + 3, cornerY), 0x808080u);
            EXPECT_EQ(at(sx + 1, cornerY), 0x808080u);
        }
        mouse(Kind::Move, sx + 3, cornerY);
        ASSERT_TRUE(w.preview.swapHot);
        {
            const auto at = grab();
            EXPECT_NE(at(sx + 1, cornerY), 0x808080u) << "the corner lights as the pointer enters it";
            EXPECT_EQ(at(box.left + 4, middleY), 0xf0f0f0u);
        }
        mouse(Kind::Move, box.left + 4, middleY);
        EXPECT_FALSE(w.preview.swapHot);
        EXPECT_EQ(grab()(sx + 1, cornerY), 0x808080u) << "and goes out as it leaves";
        EXPECT_EQ(item->red, 0xf0);
    });
}

}  // namespace

namespace {

// Under a language the title bar's texts come through the Menu table: the target's label, the prompt of a
// screen pick, and the panel's own title once the target is gone.
TEST_F(ColorWindowInputTest, UnderALanguageTheTitleBarShowsTheTargetAndThePickPromptTranslated) {
    runWithWindow([&] {
        auto& w = showColorWindow();
        const ::Test::InstalledLanguage language(
            dir, "[Menu]\nテキスト [文字色]=Text [Letters]\nマウスクリックで色を取得=Click to pick\n色設定=Colour\n");
        ASSERT_TRUE(language.active());
        const std::shared_ptr<Edit::Object> text = Edit::EditCommand::createObject(L"テキスト", 0, 0);
        ASSERT_NE(text, nullptr);
        edit->setFocusObject(text);
        Ui::processPendingMessages();
        ASSERT_EQ(w.target.item, &itemOf<Effect::EffectItemColor>(*text, L"文字色"));
        EXPECT_EQ(w.title.titleText.text, L"Text [Letters]");

        const Control::BitmapButtonControl& pipette = *w.title.bitmapButtons.back();
        leftClick(centreX(pipette), centreY(pipette));
        Ui::processPendingMessages();
        EXPECT_EQ(w.title.titleText.text, L"Click to pick");
        Ui::Testing::sendKeyEvent(mainWindow, true, kQtKeyEscape, 0, L"\x1b", false);
        Ui::Testing::sendKeyEvent(mainWindow, false, kQtKeyEscape, 0, {}, false);
        Ui::processPendingMessages();
        EXPECT_EQ(w.title.titleText.text, L"Text [Letters]") << "a cancelled pick restores the label";

        edit->setFocusObject(nullptr);
        Ui::processPendingMessages();
        EXPECT_FALSE(w.target);
        EXPECT_EQ(w.title.titleText.text, L"Colour");
    });
}

}  // namespace
