// The object setting window beside the text and colour windows as the program installs them, driven by
// the window system's own mouse and key events: a text typed in テキスト編集 renames the text block's
// header, the colour window's sliders follow the option menu of the setting window, the colour circle
// moves the colour from the first pixel of a drag, every one of fast arrow presses moves the cursor (only a
// backlog of repeats of a held key is thinned), the text edit shortcut opens the text window without
// the keys queued behind it, and the text window without a target or after an undo keeps its view true.

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "SettingWindowFixture.h"
#include "component/setting/EffectColorSettingComponent.h"
#include "component/setting/EffectSettingHeader.h"
#include "component/setting/EffectTextSettingComponent.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemText.h"
#include "effect/EffectService.h"
#include "effect/PaletteManager.h"
#include "media/FontManager.h"
#include "platform/ui/Menu.h"
#include "system/Clipboard.h"
#include "system/Color.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"

namespace {

namespace Ui = Platform::Ui;
using Kind = Ui::Testing::MouseEventKind;

// Qt key numbers, as the window system's key events carry them.
constexpr int kQtKeyRight = 0x01000014;
constexpr int kQtKeyHome = 0x01000010;
constexpr int kQtKeyEnd = 0x01000011;
constexpr int kQtKeyControl = 0x01000021;
constexpr int kQtKeyLeft = 0x01000012;

class ToolWindowInputTest : public SettingWindowFixtures::SettingWindowProgram {
protected:
    void TearDown() override {
        Ui::Testing::clearKeyState();
        SettingWindowProgram::TearDown();
    }
    // The tool window panel shown beside the setting window.
    template <typename Panel>
    Panel& show() {
        Panel* panel = System::Singleton<Panel>::instance();
        EXPECT_NE(panel, nullptr);
        if (panel->isHidden()) System::Singleton<Window::WindowService>::instance()->toggleClient(panel);
        EXPECT_FALSE(panel->isHidden());
        return *panel;
    }
    void mouse(Kind kind, int x, int y, int button = Ui::Testing::NoButton) {
        Ui::Testing::sendMouseEvent(mainWindow, kind, x, y, button, 0);
    }
    void click(int x, int y) {
        mouse(Kind::Move, x, y);
        mouse(Kind::Press, x, y, Ui::Testing::LeftButton);
        mouse(Kind::Release, x, y, Ui::Testing::LeftButton);
    }
    // A key of the keyboard pressed (and released) in the main window; the keys wait in its queue until
    // the loop turns.
    void key(int qtKey, bool press, const std::wstring& text = {}, bool autoRepeat = false) {
        Ui::Testing::sendKeyEvent(mainWindow, press, qtKey, 0, text, autoRepeat);
    }
    // A key pressed and released with the modifiers, handled at once.
    void press(int qtKey, int modifiers, const std::wstring& typed = {}) {
        Ui::Testing::sendKeyEvent(mainWindow, true, qtKey, modifiers, typed, false);
        Ui::Testing::sendKeyEvent(mainWindow, false, qtKey, modifiers, {}, false);
        Ui::processPendingMessages();
    }
    // A focused text object whose text "AB" was typed into the text window and selected with Shift+Left;
    // its text item.
    Effect::EffectItemText& typeAndSelectAB(Component::EffectTextSettingComponent& text) {
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"テキスト", 0, 0);
        EXPECT_TRUE(object);
        edit->setFocusObject(object);
        EXPECT_TRUE(text.editor.target);
        click(centreX(text.editor), centreY(text.editor));
        press('A', 0, L"A");
        press('B', 0, L"B");
        press(kQtKeyLeft, Ui::Testing::ShiftModifier);
        press(kQtKeyLeft, Ui::Testing::ShiftModifier);
        return itemOf<Effect::EffectItemText>(*object, L"テキスト");
    }
};

TEST_F(ToolWindowInputTest, TextTypedInTheTextWindowRenamesTheTextBlocksHeader) {
    runWithWindow([this] {
        auto& text = show<Component::EffectTextSettingComponent>();
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"テキスト", 0, 0);
        ASSERT_TRUE(object);
        edit->setFocusObject(object);
        ASSERT_FALSE(window->blocks.empty());
        ASSERT_TRUE(text.editor.target);
        const std::wstring before = window->blocks.front()->header->nameText.text;
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();

        click(centreX(text.editor), centreY(text.editor));
        for (const wchar_t* letter : {L"a", L"b", L"c"}) {
            const int qtKey = 'A' + (letter[0] - L'a');
            key(qtKey, true, letter);
            key(qtKey, false);
        }
        Ui::processPendingMessages();
        EXPECT_EQ(itemOf<Effect::EffectItemText>(*object, L"テキスト").text, L"abc");
        // One undo step for each letter.
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 3);
        ASSERT_FALSE(window->blocks.empty());
        EXPECT_NE(before, L"abc");
        // The block's name is the object's text: [テキスト] [標準描画] of the block with input and output.
        const std::wstring shown = window->blocks.front()->header->nameText.text;
        EXPECT_EQ(shown.rfind(L"abc [", 0), 0u) << System::wideToUtf8(shown);
    });
}

// The tag keys of the text window from the keyboard: Ctrl+Right wraps the selection in position tags and
// Ctrl with the keypad's plus in size tags, neither types its character, the pointer hidden by typing comes
// back as the arrow, and Ctrl+Z takes back the last tag change of this item alone (Ctrl+Shift+Z brings it
// back), in the editor too.
TEST_F(ToolWindowInputTest, TagKeysWrapTheSelectionAndCtrlZTakesTheLastOneBack) {
    runWithWindow([this] {
        auto& text = show<Component::EffectTextSettingComponent>();
        std::shared_ptr<Edit::Object> other = Edit::EditCommand::createObject(L"テキスト", 1, 0);
        ASSERT_TRUE(other);
        Effect::EffectItemText& item = typeAndSelectAB(text);
        ASSERT_EQ(item.text, L"AB");
        const Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance();
        ASSERT_NE(dispatcher, nullptr);
        EXPECT_NE(dispatcher->cursor.requestedCursor, &Window::CursorResource::arrow);

        press(kQtKeyRight, Ui::Testing::ControlModifier);
        EXPECT_EQ(item.text, L"<p+1,+0>AB<p-1,+0>");
        EXPECT_EQ(dispatcher->cursor.requestedCursor, &Window::CursorResource::arrow);
        press('+', Ui::Testing::ControlModifier | Ui::Testing::KeypadModifier, L"+");
        EXPECT_EQ(item.text, L"<p+1,+0><s+1>AB<s-1><p-1,+0>");
        // Ctrl+Space beside no tag: the word popup (empty without a word file), and no space is typed.
        Ui::Testing::scriptPopupMenuChoice([](const Ui::MenuItems&) -> std::uint32_t { return 0; });
        press(' ', Ui::Testing::ControlModifier, L" ");
        EXPECT_EQ(item.text, L"<p+1,+0><s+1>AB<s-1><p-1,+0>");

        press('Z', Ui::Testing::ControlModifier, L"\x1a");
        EXPECT_EQ(item.text, L"<p+1,+0>AB<p-1,+0>");
        EXPECT_EQ(text.editor.text, item.text);
        // Ctrl+Shift+Z brings it back, and Ctrl+Z takes it back again.
        press('Z', Ui::Testing::ControlModifier | Ui::Testing::ShiftModifier, L"\x1a");
        EXPECT_EQ(item.text, L"<p+1,+0><s+1>AB<s-1><p-1,+0>");
        EXPECT_EQ(text.editor.text, item.text);
        press('Z', Ui::Testing::ControlModifier, L"\x1a");
        EXPECT_EQ(item.text, L"<p+1,+0>AB<p-1,+0>");

        // The newest step changed another object: Ctrl+Z in the editor leaves it and this item alone.
        auto& otherItem = itemOf<Effect::EffectItemText>(*other, L"テキスト");
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.openUndoGroup().pushEffectUpdate(other->effects.front());
            otherItem.text = L"other";
        }
        ASSERT_TRUE(text.editor.hasFocus());
        press('Z', Ui::Testing::ControlModifier, L"\x1a");
        EXPECT_EQ(otherItem.text, L"other");
        EXPECT_EQ(item.text, L"<p+1,+0>AB<p-1,+0>");
    });
}

// Ctrl+Space beside no tag offers the word file's phrases, "label<Tab>text" (comments, also a first one
// behind a byte-order mark, are no phrases); a three-field line puts its
// text (with "\\n" as a line feed) before the selection and its after-text behind it. The inserted text, or
// a tag's parameters, is selected with the caret at its start, so Shift+Right takes its first character off.
TEST_F(ToolWindowInputTest, CtrlSpaceOffersTheWordFilesPhrasesAroundTheSelection) {
    runWithWindow([this] {
        const std::wstring folder = System::FileName::getVariable(L"%Default%");
        ASSERT_FALSE(folder.empty());
        const std::string wordFile = System::wideToUtf8(folder) + "/default.word";
        // Saved with a byte-order mark before its first line, a comment.
        std::ofstream(wordFile, std::ios::binary)
            << "\xEF\xBB\xBF; label|phrase\r\n\r\nnothing\r\na|b\\nc|d\r\n色|<#ff0000>\r\n";
        auto& text = show<Component::EffectTextSettingComponent>();
        Effect::EffectItemText& item = typeAndSelectAB(text);

        std::vector<std::wstring> shown;
        // Ctrl+Space, choosing the word popup's entry of the index.
        const auto choose = [&](std::size_t choice) {
            Ui::Testing::scriptPopupMenuChoice([&shown, choice](const Ui::MenuItems& items) -> std::uint32_t {
                shown.clear();
                for (const Ui::MenuItem& entry : items)
                    if (entry.kind == Ui::MenuItem::Kind::Command) shown.push_back(entry.text);
                return choice < items.size() ? items[choice].id : 0;
            });
            press(' ', Ui::Testing::ControlModifier, L" ");
        };
        choose(0);
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"a\tb\nc", L"色\t<#ff0000>"}));
        EXPECT_EQ(item.text, L"b\ncABd");
        EXPECT_EQ(text.editor.selectionStart, 0);
        EXPECT_EQ(text.editor.selectionEnd, 3);
        press(kQtKeyRight, Ui::Testing::ShiftModifier);
        EXPECT_EQ(text.editor.selectionStart, 1);
        EXPECT_EQ(text.editor.selectionEnd, 3);

        // A tag goes in before the selection with its parameters selected, the caret after "<#".
        choose(1);
        std::remove(wordFile.c_str());
        EXPECT_EQ(item.text, L"b<#ff0000>\ncABd");
        EXPECT_EQ(text.editor.selectionStart, 3);
        EXPECT_EQ(text.editor.selectionEnd, 9);
        press(kQtKeyRight, Ui::Testing::ShiftModifier);
        EXPECT_EQ(text.editor.selectionStart, 4);
        EXPECT_EQ(text.editor.selectionEnd, 9);
    });
}

// A wheel anywhere in the text window scrolls its editor through the editor's scroll bar, whether or not
// the editor has the keyboard.
TEST_F(ToolWindowInputTest, AWheelAnywhereInTheTextWindowScrollsTheEditor) {
    runWithWindow([this] {
        auto& text = show<Component::EffectTextSettingComponent>();
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"テキスト", 0, 0);
        ASSERT_TRUE(object);
        std::wstring lines;
        for (int line = 0; line < 200; ++line) lines += L"line\n";
        itemOf<Effect::EffectItemText>(*object, L"テキスト").text = lines;
        edit->setFocusObject(nullptr);
        edit->setFocusObject(object);
        ASSERT_EQ(text.editor.text, lines);
        ASSERT_EQ(text.editor.scrollY, 0);
        for (const Window::WindowControl* over : {static_cast<const Window::WindowControl*>(&text.editor),
                                                  static_cast<const Window::WindowControl*>(&text.title)}) {
            const std::int32_t before = text.editor.scrollY;
            const int x = centreX(*over), y = centreY(*over);
            mouse(Kind::Move, x, y);
            Ui::Testing::sendWheelEvent(mainWindow, x, y, -120, 0);
            Ui::processPendingMessages();
            EXPECT_GT(text.editor.scrollY, before);
        }
    });
}

// The option of the text window's own menu (a right click on its title bar) shows its state as a check mark
// and flips the stored value between 0 and 1.
TEST_F(ToolWindowInputTest, TheTextWindowsOptionMenuFlipsShowingTheWindowOnTextFocus) {
    runWithWindow([this] {
        auto& text = show<Component::EffectTextSettingComponent>();
        ASSERT_EQ(text.showWindowFocusTextObject.value(), 0);
        for (const bool wasOn : {false, true}) {
            bool found = false, checked = !wasOn;
            Ui::Testing::scriptPopupMenuChoice([&](const Ui::MenuItems& items) -> std::uint32_t {
                for (const Ui::MenuItem& entry : items)
                    if (entry.text == L"オプション")
                        for (const Ui::MenuItem& option : entry.children)
                            if (option.text == L"テキストオブジェクトのフォーカス時にウィンドウを表示") {
                                found = true, checked = option.checked;
                                return option.id;
                            }
                return 0;
            });
            const int x = centreX(text.title), y = centreY(text.title);
            mouse(Kind::Move, x, y);
            mouse(Kind::Press, x, y, Ui::Testing::RightButton);
            mouse(Kind::Release, x, y, Ui::Testing::RightButton);
            Ui::processPendingMessages();
            ASSERT_TRUE(found);
            EXPECT_EQ(checked, wasOn);
            EXPECT_EQ(text.showWindowFocusTextObject.value(), wasOn ? 0 : 1);
        }
    });
}

// テキストを編集 by its shortcut Ctrl+E on a selected text object: the text window opens with the caret at
// the end of the text. The keys still waiting behind the shortcut (its own character and a Home pressed
// before the loop turned) are dropped, so neither reaches the text; what is typed afterwards goes at the end.
TEST_F(ToolWindowInputTest, TheTextEditShortcutDropsTheKeysWaitingBehindIt) {
    runWithWindow([this] {
        auto* text = System::Singleton<Component::EffectTextSettingComponent>::instance();
        ASSERT_NE(text, nullptr);
        if (!text->isHidden()) System::Singleton<Window::WindowService>::instance()->toggleClient(text);
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"テキスト", 0, 0);
        ASSERT_TRUE(object);
        auto& item = itemOf<Effect::EffectItemText>(*object, L"テキスト");
        item.text = L"abc";
        edit->selectObject(object, false);
        mouse(Kind::Move, 1, 1);

        // Ctrl stays held until the queue has been handled, as for a user whose keys wait behind a busy loop.
        const auto ctrlKey = [this](int qtKey, bool press, const std::wstring& typed = {}) {
            Ui::Testing::sendKeyEvent(mainWindow, press, qtKey, Ui::Testing::ControlModifier, typed, false);
        };
        ctrlKey('E', true, L"\x05");
        ctrlKey(kQtKeyHome, true);
        ctrlKey(kQtKeyHome, false);
        ctrlKey('E', false);
        Ui::processPendingMessages();
        key(kQtKeyControl, false);
        Ui::processPendingMessages();
        EXPECT_FALSE(text->isHidden());
        EXPECT_EQ(text->editor.target.object, object);
        EXPECT_EQ(item.text, L"abc");

        key('X', true, L"x");
        key('X', false);
        Ui::processPendingMessages();
        EXPECT_EQ(item.text, L"abcx");
    });
}

TEST_F(ToolWindowInputTest, TheColourSlidersFollowTheOptionMenuAndTheCircleMovesFromTheFirstPixel) {
    runWithWindow([this] {
        auto& colour = show<Component::EffectColorSettingComponent>();
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"テキスト", 0, 0);
        ASSERT_TRUE(object);
        edit->setFocusObject(object);
        auto& item = itemOf<Effect::EffectItemColor>(*object, L"文字色");
        // A saturated colour, so that a hue change changes the item.
        item.red = 255, item.green = 0, item.blue = 0;
        colour.setTarget(object, &item, false);
        ASSERT_EQ(colour.target.item, &item);
        Control::SliderInputControl& red = *colour.rgbInput.sliders[0];
        ASSERT_TRUE(red.increaseButton.visible);

        // スライダーの増減ボタンを表示 from the setting window's own menu (a right click on its header).
        const auto toggleButtons = [&] {
            Ui::Testing::scriptPopupMenuChoice([](const Ui::MenuItems& items) -> std::uint32_t {
                for (const Ui::MenuItem& entry : items)
                    if (entry.text == L"オプション")
                        for (const Ui::MenuItem& option : entry.children)
                            if (option.text == L"スライダーの増減ボタンを表示") return option.id;
                return 0;
            });
            const Window::WindowControl& area = *window->blocks.back()->header;
            const int x = area.controlRect.left + 4, y = centreY(area);
            mouse(Kind::Move, x, y);
            mouse(Kind::Press, x, y, Ui::Testing::RightButton);
            mouse(Kind::Release, x, y, Ui::Testing::RightButton);
            Ui::processPendingMessages();
        };
        toggleButtons();
        EXPECT_NE(window->sliderButtonHidden.value(), 0);
        for (const auto* input : {static_cast<Component::EffectColorInputBase*>(&colour.rgbInput),
                                  static_cast<Component::EffectColorInputBase*>(&colour.hsvInput)})
            for (const auto& slider : input->sliders) {
                EXPECT_FALSE(slider->increaseButton.visible);
                EXPECT_FALSE(slider->decreaseButton.visible);
            }
        int width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = grab(width, height);
        PanelTest::writeScreenshot(pixels, width, height, "colour-sliders-without-buttons.png");
        toggleButtons();
        EXPECT_EQ(window->sliderButtonHidden.value(), 0);
        EXPECT_TRUE(red.increaseButton.visible);

        // A press on the ring and a move of one pixel: the hue follows that pixel at once.
        const Component::EffectColorCircleControl& circle = colour.circle;
        const int cx = circle.controlRect.left + circle.geometry.x0 + circle.geometry.D / 2;
        const int ringY = circle.controlRect.top + circle.geometry.y0 + circle.geometry.T / 2;
        ASSERT_GT(circle.geometry.D, 40);
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        mouse(Kind::Move, cx, ringY);
        mouse(Kind::Press, cx, ringY, Ui::Testing::LeftButton);
        const float pressed = colour.hue;
        mouse(Kind::Move, cx + 1, ringY, Ui::Testing::LeftButton);
        const float moved = colour.hue;
        mouse(Kind::Move, cx + 2, ringY, Ui::Testing::LeftButton);
        const float movedAgain = colour.hue;
        mouse(Kind::Release, cx + 2, ringY, Ui::Testing::LeftButton);
        EXPECT_NE(moved, pressed);
        EXPECT_NE(movedAgain, moved);
        EXPECT_FALSE(undo->isGroupOpen());
        // The whole drag is one step.
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
    });
}

TEST_F(ToolWindowInputTest, EveryFastArrowPressCountsWhileABacklogOfRepeatsIsThinned) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"図形", 0, 0);
        ASSERT_TRUE(object);
        edit->setCurrentFrame(0);
        mouse(Kind::Move, 1, 1);
        // Five presses and releases, all waiting in the queue before the first is handled.
        for (int i = 0; i < 5; ++i) {
            key(kQtKeyRight, true);
            key(kQtKeyRight, false);
        }
        Ui::processPendingMessages();
        EXPECT_EQ(edit->currentScene->getCursorFrame(), 5);
        // A held key: its press counts, of the repeats waiting behind it only the last one.
        key(kQtKeyRight, true);
        for (int i = 0; i < 4; ++i) key(kQtKeyRight, true, {}, true);
        key(kQtKeyRight, false);
        Ui::processPendingMessages();
        EXPECT_EQ(edit->currentScene->getCursorFrame(), 7);
    });
}

// A text window that loses its target (another kind of object focused) shows a disabled, empty editor:
// the title greys, the keyboard goes, so nothing typed lands in the empty field, and the scroll bar comes
// back to the top with the editor, so a wheel cannot scroll the empty field away.
TEST_F(ToolWindowInputTest, TheTextWindowWithoutATargetTakesNoTypingAndItsBarFollowsTheEmptyEditor) {
    runWithWindow([this] {
        auto& text = show<Component::EffectTextSettingComponent>();
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"テキスト", 0, 0);
        std::shared_ptr<Edit::Object> figure = Edit::EditCommand::createObject(L"図形", 1, 0);
        ASSERT_TRUE(object && figure);
        std::wstring lines;
        for (int line = 0; line < 200; ++line) lines += L"line\n";
        auto& item = itemOf<Effect::EffectItemText>(*object, L"テキスト");
        item.text = lines;
        edit->setFocusObject(object);
        ASSERT_EQ(text.editor.text, lines);
        EXPECT_EQ(text.title.titleText.textBrush, &text.brushSet->Text);
        const int x = centreX(text.editor), y = centreY(text.editor);
        click(x, y);
        ASSERT_TRUE(text.editor.hasFocus());
        for (int turn = 0; turn < 5; ++turn) {
            Ui::Testing::sendWheelEvent(mainWindow, x, y, -120, 0);
            Ui::processPendingMessages();
        }
        ASSERT_GT(text.editor.scrollY, 0);
        ASSERT_EQ(text.scrollBar.first, text.editor.scrollY);

        edit->setFocusObject(figure);
        EXPECT_FALSE(text.editor.target);
        EXPECT_EQ(text.title.titleText.textBrush, &text.brushSet->TextDisable);
        EXPECT_EQ(text.editor.scrollY, 0);
        EXPECT_EQ(text.scrollBar.first, 0);
        EXPECT_FALSE(text.editor.hasFocus());
        press('X', 0, L"x");
        EXPECT_EQ(text.editor.text, L"");
        EXPECT_EQ(item.text, lines);
        mouse(Kind::Move, x, y);
        Ui::Testing::sendWheelEvent(mainWindow, x, y, -120, 0);
        Ui::processPendingMessages();
        EXPECT_EQ(text.editor.scrollY, 0);
    });
}

// A long text pasted at the end scrolls the editor down; Ctrl+Z takes the paste back and the editor shows
// the short text again instead of the empty space below it, its bar following.
TEST_F(ToolWindowInputTest, UndoingALongPasteBringsTheShortTextBackIntoView) {
    runWithWindow([this] {
        auto& text = show<Component::EffectTextSettingComponent>();
        Effect::EffectItemText& item = typeAndSelectAB(text);
        ASSERT_EQ(item.text, L"AB");
        press(kQtKeyEnd, 0);
        std::wstring lines;
        for (int line = 0; line < 200; ++line) lines += L"\nline";
        ASSERT_TRUE(System::Clipboard::setText(lines));
        press('V', Ui::Testing::ControlModifier, L"\x16");
        ASSERT_EQ(item.text, L"AB" + lines);
        ASSERT_GT(text.editor.scrollY, 0);

        press('Z', Ui::Testing::ControlModifier, L"\x1a");
        ASSERT_EQ(item.text, L"AB");
        EXPECT_EQ(text.editor.text, L"AB");
        EXPECT_EQ(text.editor.scrollY, 0);
        EXPECT_EQ(text.scrollBar.first, 0);
        EXPECT_LT(text.scrollBar.maximum, text.editor.fullRect.height);
    });
}

// Ctrl+Space offers what the tag field under the caret takes: the preset colours in a colour tag's first
// two fields, the fonts in a size tag's second field and a font tag's first; the choice replaces the
// field. Elsewhere in a tag it is the word popup (empty without a word file), and the text stays.
TEST_F(ToolWindowInputTest, CtrlSpaceOffersColoursOrFontsByTheTagFieldUnderTheCaret) {
    runWithWindow([this] {
        Media::FontManager* fonts = System::Singleton<Media::FontManager>::instance();
        ASSERT_NE(fonts, nullptr);
        const std::vector<Media::FontDefine*> defines = fonts->getFontDefineList();
        ASSERT_FALSE(defines.empty());
        // One font shown in the menu, whatever the machine's locale hides.
        for (Media::FontDefine* define : defines) define->hide = 1;
        Media::FontDefine& shownFont = *defines.front();
        shownFont.hide = 0;
        const auto& presets = Effect::EffectService::instance()->palettes.presetColors;
        auto& text = show<Component::EffectTextSettingComponent>();
        Effect::EffectItemText& item = typeAndSelectAB(text);
        const std::shared_ptr<Edit::Object> object = text.editor.target.object;
        ASSERT_TRUE(object);

        enum class Offer { Colours, Fonts, Words };
        const struct {
            const wchar_t* tag;
            std::int32_t caret;
            Offer offer;
            const wchar_t* field;  // the field the choice replaces
        } cases[] = {
            {L"<#ff0000,00ff00>", 11, Offer::Colours, L"00ff00"},
            {L"<#ff0000,00ff00,x>", 17, Offer::Words, L""},
            {L"<s34,Font>", 6, Offer::Fonts, L"Font"},
            {L"<s34,Font>", 3, Offer::Words, L""},
            {L"<@Font>", 3, Offer::Fonts, L"Font"},
        };
        const std::function<const Ui::MenuItem*(const Ui::MenuItems&)> firstCommand =
            [&](const Ui::MenuItems& items) -> const Ui::MenuItem* {
            for (const Ui::MenuItem& entry : items) {
                if (entry.kind == Ui::MenuItem::Kind::Command) return &entry;
                if (const Ui::MenuItem* inner = firstCommand(entry.children)) return inner;
            }
            return nullptr;
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.tag) + " at " + std::to_string(c.caret));
            item.text = c.tag;
            edit->setFocusObject(nullptr);
            edit->setFocusObject(object);
            ASSERT_EQ(text.editor.text, c.tag);
            click(centreX(text.editor), centreY(text.editor));
            press(kQtKeyHome, 0);
            for (std::int32_t step = 0; step < c.caret; ++step) press(kQtKeyRight, 0);
            std::wstring chosen;
            Ui::Testing::scriptPopupMenuChoice([&](const Ui::MenuItems& items) -> std::uint32_t {
                const Ui::MenuItem* entry = firstCommand(items);
                if (entry) chosen = entry->text;
                return entry ? entry->id : 0;
            });
            press(' ', Ui::Testing::ControlModifier, L" ");
            std::wstring expected = c.tag;
            switch (c.offer) {
                case Offer::Words:
                    EXPECT_EQ(chosen, L"");
                    break;
                case Offer::Fonts:
                    EXPECT_EQ(chosen, shownFont.name);
                    expected.replace(expected.find(c.field), std::wcslen(c.field), shownFont.name);
                    break;
                case Offer::Colours: {
                    const auto preset = presets.find(chosen.substr(0, chosen.find(L'\t')));
                    ASSERT_NE(preset, presets.end()) << System::wideToUtf8(chosen);
                    const System::Color::Bytes b = System::Color::toBytes(
                        preset->second.color[0], preset->second.color[1], preset->second.color[2]);
                    expected.replace(expected.find(c.field), std::wcslen(c.field),
                                     System::utf8ToWide(System::Color::toHexString(b)));
                    break;
                }
            }
            EXPECT_EQ(item.text, expected);
            EXPECT_EQ(text.editor.text, item.text);
        }
    });
}

}  // namespace
