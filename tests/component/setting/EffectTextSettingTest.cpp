#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "SettingProgramFixture.h"
#include "component/setting/EffectTextSettingComponent.h"
#include "component/setting/TextTags.h"
#include "edit/commands/ClipboardCommands.h"
#include "edit/commands/ViewCommands.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectItemText.h"
#include "effect/EffectService.h"
#include "effect/PaletteManager.h"
#include "media/FontManager.h"
#include "platform/ui/FileDrop.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/ToolTipWindow.h"
#include "support/InstalledLanguage.h"
#include "system/Color.h"
#include "system/FileName.h"
#include "system/SettingService.h"
#include "system/Utf8.h"
#include "window/WindowService.h"

namespace {

namespace Tags = Component::TextTags;
using SettingTest::SettingProgram;
using TextWindowTest = SettingProgram;

std::filesystem::path fixture(const char* name) { return std::filesystem::path(MOBRIX_SETTING_FIXTURES) / name; }

// Clicks into the middle of the window's editor, as the user does before typing.
void clickIntoEditor(Component::EffectTextSettingComponent& window) {
    namespace T = Platform::Ui::Testing;
    const Component::EffectTextSettingControl& editor = window.editor;
    const Platform::Ui::WindowHandle shownIn = window.controlWindow();
    const int x = editor.controlRect.left + editor.controlRect.width / 2;
    const int y = editor.controlRect.top + editor.controlRect.height / 2;
    T::sendMouseEvent(shownIn, T::MouseEventKind::Move, x, y, T::NoButton, T::NoModifier);
    T::sendMouseEvent(shownIn, T::MouseEventKind::Press, x, y, T::LeftButton, T::NoModifier);
    T::sendMouseEvent(shownIn, T::MouseEventKind::Release, x, y, T::NoButton, T::NoModifier);
    Platform::Ui::processPendingMessages();
}

// Presses and releases a key in the window with Ctrl and Shift held as `modifiers` says.
void typeInto(Component::EffectTextSettingComponent& window, int qtKey, int modifiers, const std::wstring& typed) {
    namespace T = Platform::Ui::Testing;
    const Platform::Ui::WindowHandle shownIn = window.controlWindow();
    T::clearKeyState();
    T::setKeyDown(Platform::Ui::VirtualKey::Control, (modifiers & T::ControlModifier) != 0);
    T::setKeyDown(Platform::Ui::VirtualKey::Shift, (modifiers & T::ShiftModifier) != 0);
    T::sendKeyEvent(shownIn, true, qtKey, modifiers, typed, false);
    T::sendKeyEvent(shownIn, false, qtKey, modifiers, typed, false);
    Platform::Ui::processPendingMessages();
    T::clearKeyState();
}

TEST(TextTagTest, TheTagAroundAPositionAndTheFieldUnderTheCaret) {
    const std::wstring text = L"ab<#ff0000,00ff00>cd<s34,Font>";
    const struct {
        std::int32_t position;
        std::int32_t start;
        wchar_t letter;
    } cases[] = {
        {2, 2, L'#'},
        {5, 2, L'#'},
        {17, 2, L'#'},
        {0, -1, 0},
        {19, -1, 0},
        {22, 20, L's'},
        {static_cast<std::int32_t>(text.size()), -1, 0},  // the caret at the end
    };
    for (const auto& c : cases) {
        const Tags::Tag tag = Tags::findTag(text, c.position);
        EXPECT_EQ(tag.start, c.start) << c.position;
        if (tag) {
            EXPECT_EQ(tag.letter, c.letter) << c.position;
        }
    }
    // Fields of "<#ff0000,00ff00>": parameters 4..17.
    const struct {
        std::int32_t caret, index, start, end;
    } fields[] = {{5, 0, 4, 9}, {9, 0, 4, 9}, {10, 1, 11, 16}, {16, 1, 11, 16}};
    for (const auto& f : fields) {
        const Tags::Field field = Tags::fieldAt(text, 4, 16, f.caret);
        EXPECT_EQ((std::array<std::int32_t, 3>{field.index, field.start, field.end}),
                  (std::array<std::int32_t, 3>{f.index, f.start, f.end}))
            << f.caret;
    }
}

TEST(TextTagTest, PositionAndSizeTagsWrapTheSelectionAndLeaveAbsoluteValuesAlone) {
    std::wstring text = L"xABy";
    std::int32_t s = 1, e = 3;
    ASSERT_TRUE(Tags::shiftSelection(text, s, e, 1, 0));
    EXPECT_EQ(text, L"x<p+1,+0>AB<p-1,+0>y");
    EXPECT_EQ(text.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s)), L"AB");
    ASSERT_TRUE(Tags::shiftSelection(text, s, e, 1, 0));
    EXPECT_EQ(text, L"x<p+2,+0>AB<p-2,+0>y");
    EXPECT_EQ(text.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s)), L"AB");

    // A '>' that closes no tag is no position tag: one is inserted after it.
    text = L">AB";
    s = 1, e = 3;
    ASSERT_TRUE(Tags::shiftSelection(text, s, e, 1, 0));
    EXPECT_EQ(text, L"><p+1,+0>AB<p-1,+0>");
    EXPECT_EQ(text.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s)), L"AB");
    // A selection at the text's start has no tag before it.
    std::wstring atStart = L"AB";
    std::int32_t s0 = 0, e0 = 2;
    ASSERT_TRUE(Tags::shiftSelection(atStart, s0, e0, 0, -1));
    EXPECT_EQ(atStart, L"<p+0,-1>AB<p+0,+1>");

    text = L"<s34>AB";
    s = 5, e = 7;
    ASSERT_TRUE(Tags::resizeSelection(text, s, e, 1));
    EXPECT_EQ(text, L"<s34>AB<s-1>");
    std::wstring plain = L"AB";
    s = 0, e = 2;
    ASSERT_TRUE(Tags::resizeSelection(plain, s, e, 1));
    EXPECT_EQ(plain, L"<s+1>AB<s-1>");
    s = e = 1;
    EXPECT_FALSE(Tags::resizeSelection(plain, s, e, 1));
    // Only a relative number that fits changes; a malformed or out-of-range one leaves the tag unchanged.
    const struct {
        const wchar_t* tag;
        std::int32_t delta;
        const wchar_t* changed;
    } parameters[] = {
        {L"<p+x,+0>", 1, L"<p+x,+0>"},
        {L"<p+-5,+0>", 1, L"<p+-5,+0>"},
        {L"<p+2147483648,+0>", -1, L"<p+2147483648,+0>"},
        {L"<p-2147483649,+0>", 1, L"<p-2147483649,+0>"},
        {L"<p+2147483647,+0>", 1, L"<p+2147483647,+0>"},
        {L"<p-5,+0>", 1, L"<p-4,+0>"},
        {L"<p+0,+0>", -1, L"<p-1,+0>"},
        {L"<p-1,+0>", 1, L"<p+0,+0>"},
    };
    for (const auto& c : parameters) {
        std::wstring tag = c.tag;
        Tags::addToParameter(tag, 0, L'p', 0, c.delta);
        EXPECT_EQ(tag, c.changed) << System::wideToUtf8(c.tag);
    }
}

TEST(TextTagTest, TheWordListParserTakesTwoAndThreeFieldLines) {
    std::ifstream in(fixture("default.word"), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::vector<Tags::WordItem> words = Tags::parseWordList(bytes.str());
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0], (Tags::WordItem{L"a", L"b\nc", L"d"}));
    EXPECT_EQ(words[1], (Tags::WordItem{L"label", L"text", L""}));
    EXPECT_EQ(words[2], (Tags::WordItem{L"色", L"<#ff0000>", L""}));

    // Saved with a byte-order mark: the first line is still a comment, and the first label has no mark.
    EXPECT_EQ(Tags::parseWordList("\xEF\xBB\xBF; a|b|c\r\n色|x\r\n"),
              (std::vector<Tags::WordItem>{{L"色", L"x", L""}}));
    EXPECT_EQ(Tags::parseWordList("\xEF\xBB\xBF"
                                  "色|x"),
              (std::vector<Tags::WordItem>{{L"色", L"x", L""}}));
}

Component::EffectTextSettingComponent& textWindow() {
    return *System::Singleton<Component::EffectTextSettingComponent>::instance();
}

TEST_F(TextWindowTest, TypingIsOneStepAndTheUndoKeyActsOnlyOnTheTargetItem) {
    run([&] {
        auto& window = textWindow();
        const auto text = createObject(L"テキスト", 0);
        System::Singleton<Window::WindowService>::instance()->toggleClient(&window);
        edit->setFocusObject(text);
        Component::EffectTextSettingControl& editor = window.editor;
        ASSERT_TRUE(editor.target);
        auto& item = SettingProgram::item<Effect::EffectItemText>(*text, L"テキスト", L"テキスト");

        const std::size_t before = undoSteps();
        editor.insertText(L"hello", L"");
        EXPECT_EQ(item.text, L"hello");
        EXPECT_EQ(undoSteps(), before + 1);

        // The undo key: the target's own step is undone, another object's change is left alone.
        Platform::Ui::Testing::clearKeyState();
        Platform::Ui::Testing::setKeyDown(Platform::Ui::VirtualKey::Control, true);
        EXPECT_TRUE(editor.handleKey('Z'));
        EXPECT_EQ(item.text, L"");
        const auto other = createObject(L"テキスト", 1);
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.openUndoGroup().pushEffectUpdate(other->effects.front());
            SettingProgram::item<Effect::EffectItemText>(*other, L"テキスト", L"テキスト").text = L"other";
        }
        editor.handleKey('Z');
        EXPECT_EQ(SettingProgram::item<Effect::EffectItemText>(*other, L"テキスト", L"テキスト").text, L"other");

        // Ctrl+Right twice on a selection.
        editor.text = L"AB";
        editor.selectionStart = 0, editor.selectionEnd = 2;
        EXPECT_TRUE(editor.handleKey(Platform::Ui::VirtualKey::Right));
        EXPECT_TRUE(editor.handleKey(Platform::Ui::VirtualKey::Right));
        EXPECT_EQ(item.text, L"<p+2,+0>AB<p-2,+0>");
        // Numpad plus beside an absolute size.
        editor.text = L"<s34>AB";
        editor.selectionStart = 5, editor.selectionEnd = 7;
        EXPECT_TRUE(editor.handleKey(Platform::Ui::VirtualKey::Add));
        EXPECT_EQ(item.text, L"<s34>AB<s-1>");
        Platform::Ui::Testing::clearKeyState();
    });
}

// The editor's keys as the window delivers them: the undo keys typed into the focused editor act on the
// target item alone and never reach the program's own undo, and Ctrl with an arrow or the numeric-pad plus
// wraps the selection in tags.
TEST_F(TextWindowTest, KeysTypedIntoTheEditorUndoOnlyTheTargetAndWrapTheSelection) {
    run([&] {
        auto& window = textWindow();
        const auto text = createObject(L"テキスト", 0);
        const auto other = createObject(L"テキスト", 1);
        System::Singleton<Window::WindowService>::instance()->toggleClient(&window);
        edit->setFocusObject(text);
        Component::EffectTextSettingControl& editor = window.editor;
        ASSERT_TRUE(editor.target);
        auto& item = SettingProgram::item<Effect::EffectItemText>(*text, L"テキスト", L"テキスト");
        auto& otherItem = SettingProgram::item<Effect::EffectItemText>(*other, L"テキスト", L"テキスト");

        namespace T = Platform::Ui::Testing;
        clickIntoEditor(window);
        const auto type = [&](int qtKey, int modifiers, const std::wstring& typed) {
            typeInto(window, qtKey, modifiers, typed);
        };
        constexpr int kQtKeyRight = 0x01000014;
        type('A', T::NoModifier, L"a");
        ASSERT_EQ(item.text, L"a");

        // Another object's change is the newest step: the undo key in the editor leaves it, and the text.
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.openUndoGroup().pushEffectUpdate(other->effects.front());
            otherItem.text = L"other";
        }
        type('Z', T::ControlModifier, L"\x1a");
        EXPECT_EQ(otherItem.text, L"other");
        EXPECT_EQ(item.text, L"a");

        type('B', T::NoModifier, L"b");
        ASSERT_EQ(item.text, L"ab");
        type('Z', T::ControlModifier, L"\x1a");
        EXPECT_EQ(item.text, L"a");
        EXPECT_EQ(editor.text, L"a");
        type('Z', T::ControlModifier | T::ShiftModifier, L"\x1a");
        EXPECT_EQ(item.text, L"ab");
        EXPECT_EQ(editor.text, L"ab");

        editor.anchor = editor.selectionStart = 0;
        editor.caret = editor.selectionEnd = 2;
        type(kQtKeyRight, T::ControlModifier, L"");
        EXPECT_EQ(item.text, L"<p+1,+0>ab<p-1,+0>");
        type('+', T::ControlModifier | T::KeypadModifier, L"+");
        EXPECT_EQ(item.text, L"<p+1,+0><s+1>ab<s-1><p-1,+0>");
        EXPECT_EQ(editor.text.substr(static_cast<std::size_t>(editor.selectionStart),
                                     static_cast<std::size_t>(editor.selectionEnd - editor.selectionStart)),
                  L"ab");
        EXPECT_EQ(otherItem.text, L"other");
    });
}

// The editor's undo and redo follow the keys the user assigned to the Edit menu's commands.
TEST_F(TextWindowTest, TheEditorUndoesWithTheKeysAssignedToTheUndoAndRedoCommands) {
    dir.write("data/keyboard.ini",
              "[shortcut.0]\nname=編集:元に戻す\ncode=113\n[shortcut.1]\nname=編集:やり直し\ncode=114\n");
    run([&] {
        auto& window = textWindow();
        const auto text = createObject(L"テキスト", 0);
        System::Singleton<Window::WindowService>::instance()->toggleClient(&window);
        edit->setFocusObject(text);
        Component::EffectTextSettingControl& editor = window.editor;
        ASSERT_TRUE(editor.target);
        auto& item = SettingProgram::item<Effect::EffectItemText>(*text, L"テキスト", L"テキスト");

        namespace T = Platform::Ui::Testing;
        clickIntoEditor(window);
        const auto type = [&](int qtKey, int modifiers, const std::wstring& typed) {
            typeInto(window, qtKey, modifiers, typed);
        };
        constexpr int kQtKeyF2 = 0x01000031, kQtKeyF3 = 0x01000032;
        type('A', T::NoModifier, L"a");
        type('B', T::NoModifier, L"b");
        ASSERT_EQ(item.text, L"ab");
        type('Z', T::ControlModifier, L"\x1a");
        EXPECT_EQ(item.text, L"ab") << "Ctrl+Z is no longer the undo key";
        type(kQtKeyF2, T::NoModifier, L"");
        EXPECT_EQ(item.text, L"a");
        EXPECT_EQ(editor.text, L"a");
        type(kQtKeyF3, T::NoModifier, L"");
        EXPECT_EQ(item.text, L"ab");
        EXPECT_EQ(editor.text, L"ab");
    });
}

const Platform::Ui::MenuItem* firstCommand(const std::vector<Platform::Ui::MenuItem>& items) {
    for (const Platform::Ui::MenuItem& item : items) {
        if (item.kind == Platform::Ui::MenuItem::Kind::Command) return &item;
        if (const Platform::Ui::MenuItem* inner = firstCommand(item.children)) return inner;
    }
    return nullptr;
}

TEST_F(TextWindowTest, CtrlSpaceOffersPresetColoursForTheFirstTwoColourFieldsAndTheWordsElsewhere) {
    run([&] {
        auto& window = textWindow();
        const auto text = createObject(L"テキスト", 0);
        System::Singleton<Window::WindowService>::instance()->toggleClient(&window);
        edit->setFocusObject(text);
        Component::EffectTextSettingControl& editor = window.editor;
        auto& item = SettingProgram::item<Effect::EffectItemText>(*text, L"テキスト", L"テキスト");
        Platform::Ui::Testing::clearKeyState();
        Platform::Ui::Testing::setKeyDown(Platform::Ui::VirtualKey::Control, true);

        std::wstring chosen;
        Platform::Ui::Testing::scriptPopupMenuChoice([&](const Platform::Ui::MenuItems& shown) -> std::uint32_t {
            const Platform::Ui::MenuItem* first = firstCommand(shown);
            if (!first) return 0;
            chosen = first->text;
            return first->id;
        });
        editor.text = L"<#ff0000,00ff00>";
        editor.updateTextLayout();
        editor.caret = 11;  // in the second colour
        EXPECT_TRUE(editor.handleKey(Platform::Ui::VirtualKey::Space));
        ASSERT_FALSE(chosen.empty());
        const auto& presets = Effect::EffectService::instance()->palettes.presetColors;
        const auto preset = presets.find(chosen.substr(0, chosen.find(L'\t')));
        ASSERT_NE(preset, presets.end()) << System::wideToUtf8(chosen);
        const System::Color::Bytes b =
            System::Color::toBytes(preset->second.color[0], preset->second.color[1], preset->second.color[2]);
        EXPECT_EQ(item.text, L"<#ff0000," + System::utf8ToWide(System::Color::toHexString(b)) + L">");

        // A third field is no colour: the word popup (empty without a word file) opens instead.
        Platform::Ui::Testing::takePopupMenus();
        editor.text = L"<#ff0000,00ff00,x>";
        editor.updateTextLayout();
        editor.caret = 17;
        EXPECT_TRUE(editor.handleKey(Platform::Ui::VirtualKey::Space));
        const std::vector<Platform::Ui::MenuItems> menus = Platform::Ui::Testing::takePopupMenus();
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(firstCommand(menus.front()), nullptr);
        Platform::Ui::Testing::clearKeyState();
    });
}

// Ctrl+Space as the window delivers it (its KeyDown and the space it would type, both queued) to the
// focused editor: a font field of a size or font tag offers the fonts, any other place the word file's
// phrases; the space itself is never typed.
TEST_F(TextWindowTest, CtrlSpaceOffersFontsInFontFieldsAndTheWordFilesPhrasesElsewhere) {
    {
        const std::string path = System::wideToUtf8(System::FileName::expanded(L"%Default%\\default.word"));
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << "; a comment\r\n\r\nno bar\r\na|b\\nc|d\r\n";
    }
    run([&] {
        auto& window = textWindow();
        const auto text = createObject(L"テキスト", 0);
        System::Singleton<Window::WindowService>::instance()->toggleClient(&window);
        edit->setFocusObject(text);
        Component::EffectTextSettingControl& editor = window.editor;
        auto& item = SettingProgram::item<Effect::EffectItemText>(*text, L"テキスト", L"テキスト");
        ASSERT_TRUE(editor.target);
        editor.setActive(true);
        const Platform::Ui::WindowHandle shownIn = window.controlWindow();
        const auto ctrlSpace = [&] {
            Platform::Ui::Testing::clearKeyState();
            Platform::Ui::Testing::setKeyDown(Platform::Ui::VirtualKey::Control, true);
            Platform::Ui::postMessage(shownIn, Platform::Ui::Message::KeyDown, Platform::Ui::VirtualKey::Space, 0);
            Platform::Ui::postMessage(shownIn, Platform::Ui::Message::Char, u' ', 0);
            Platform::Ui::processPendingMessages();
            Platform::Ui::Testing::clearKeyState();
        };
        const auto place = [&](const std::wstring& value, std::int32_t caret) {
            editor.text = value;
            editor.updateTextLayout();
            editor.caret = editor.anchor = caret;
            editor.selectionStart = editor.selectionEnd = 0;
        };
        // The menu shown, its first command chosen.
        std::vector<std::wstring> offered;
        const auto chooseFirst = [&] {
            Platform::Ui::Testing::scriptPopupMenuChoice([&](const Platform::Ui::MenuItems& shown) -> std::uint32_t {
                offered.clear();
                const Platform::Ui::MenuItem* first = firstCommand(shown);
                if (first) offered.push_back(first->text);
                return first ? first->id : 0;
            });
        };
        // Only fonts with a name in the user's language are listed unless shown by hand: one is shown.
        const Media::FontManager* fonts = System::Singleton<Media::FontManager>::instance();
        ASSERT_NE(fonts, nullptr);
        std::vector<Media::FontDefine*> listed = fonts->getFontDefineList();
        ASSERT_FALSE(listed.empty());
        for (Media::FontDefine* font : listed) font->hide = font == listed.front() ? 0 : 1;
        const std::wstring firstFont = listed.front()->getName();

        const struct {
            const wchar_t* value;
            std::int32_t caret;
            bool offersFonts;
        } cases[] = {
            {L"<s34,Font>", 6, true},   // the second field of a size tag
            {L"<s34,Font>", 3, false},  // its first field: the size
            {L"<@Font>", 3, true},      // the first field of a font tag
            {L"<@Font,x>", 8, false},   // a font tag's second field
            {L"plain", 2, false},       // no tag
        };
        for (const auto& c : cases) {
            place(c.value, c.caret);
            chooseFirst();
            ctrlSpace();
            ASSERT_EQ(offered.size(), 1u) << System::wideToUtf8(c.value);
            if (c.offersFonts) {
                // The font field is replaced by the chosen font.
                std::wstring expected = c.value;
                const Component::TextTags::Tag tag = Component::TextTags::findTag(expected, 1);
                const Component::TextTags::Field field =
                    Component::TextTags::fieldAt(expected, tag.start + 2, tag.end - 1, c.caret);
                expected.replace(static_cast<std::size_t>(field.start),
                                 static_cast<std::size_t>(field.end - field.start + 1), firstFont);
                EXPECT_EQ(item.text, expected) << System::wideToUtf8(c.value);
            } else {
                // The one phrase of the word file, shown with its text in the right-hand column.
                EXPECT_EQ(offered.front(), L"a\tb\nc") << System::wideToUtf8(c.value);
                std::wstring expected = c.value;
                expected.insert(static_cast<std::size_t>(c.caret), L"b\nc");
                EXPECT_EQ(item.text, expected) << System::wideToUtf8(c.value);
            }
            EXPECT_EQ(editor.text.find(L' '), std::wstring::npos) << System::wideToUtf8(c.value);
        }

        // A phrase with an after-text wraps the selection.
        place(L"XY", 0);
        editor.selectionStart = 0, editor.selectionEnd = 2;
        chooseFirst();
        ctrlSpace();
        EXPECT_EQ(item.text, L"b\ncXYd");
        EXPECT_EQ(editor.text.substr(static_cast<std::size_t>(editor.selectionStart),
                                     static_cast<std::size_t>(editor.selectionEnd - editor.selectionStart)),
                  L"b\nc");
    });
}

void collectChecked(const std::vector<Platform::Ui::MenuItem>& items, std::vector<std::wstring>& checked) {
    for (const Platform::Ui::MenuItem& item : items) {
        if (item.kind == Platform::Ui::MenuItem::Kind::Command && item.checked) checked.push_back(item.text);
        collectChecked(item.children, checked);
    }
}

// The font popup of a font field marks the style's default family by its configured name; a family that
// is not installed marks no font (not the face drawing falls back to).
TEST_F(TextWindowTest, TheFontPopupMarksTheStylesDefaultFamilyByName) {
    {
        const std::filesystem::path style = dir.path() / "style.conf";
        std::ifstream in(style, std::ios::binary);
        std::string content{std::istreambuf_iterator<char>(in), {}};
        in.close();
        const std::size_t line = content.find("DefaultFamily=");
        ASSERT_NE(line, std::string::npos);
        content.replace(line, content.find('\n', line) - line, "DefaultFamily=No Such Family");
        std::ofstream(style, std::ios::binary) << content;
    }
    run([&] {
        auto& window = textWindow();
        const auto text = createObject(L"テキスト", 0);
        System::Singleton<Window::WindowService>::instance()->toggleClient(&window);
        edit->setFocusObject(text);
        Component::EffectTextSettingControl& editor = window.editor;
        ASSERT_TRUE(editor.target);
        ASSERT_EQ(Setting::DefaultFamily, L"No Such Family");
        const Media::FontManager* fonts = System::Singleton<Media::FontManager>::instance();
        ASSERT_NE(fonts, nullptr);
        const std::vector<Media::FontDefine*> listed = fonts->getFontDefineList();
        ASSERT_GE(listed.size(), 2u);
        for (Media::FontDefine* font : listed) font->hide = 0;
        editor.setActive(true);
        const Platform::Ui::WindowHandle shownIn = window.controlWindow();
        // Ctrl+Space in the font field of a font tag, the popup dismissed; the marked fonts.
        const auto markedFonts = [&] {
            std::vector<std::wstring> checked;
            bool shown = false;
            Platform::Ui::Testing::scriptPopupMenuChoice([&](const Platform::Ui::MenuItems& items) -> std::uint32_t {
                shown = true;
                collectChecked(items, checked);
                return 0;
            });
            editor.text = L"<@Font>";
            editor.updateTextLayout();
            editor.caret = editor.anchor = 3;
            editor.selectionStart = editor.selectionEnd = 0;
            Platform::Ui::Testing::clearKeyState();
            Platform::Ui::Testing::setKeyDown(Platform::Ui::VirtualKey::Control, true);
            Platform::Ui::postMessage(shownIn, Platform::Ui::Message::KeyDown, Platform::Ui::VirtualKey::Space, 0);
            Platform::Ui::postMessage(shownIn, Platform::Ui::Message::Char, u' ', 0);
            Platform::Ui::processPendingMessages();
            Platform::Ui::Testing::clearKeyState();
            EXPECT_TRUE(shown);
            return checked;
        };
        EXPECT_EQ(markedFonts(), std::vector<std::wstring>{});
        // A family that is installed is marked under its name.
        const std::wstring installed = listed[1]->getName();
        Setting::DefaultFamily = installed;
        EXPECT_EQ(markedFonts(), std::vector<std::wstring>{installed});
        Setting::DefaultFamily = L"No Such Family";
    });
}

TEST_F(TextWindowTest, DroppedTextFilesAreInsertedWithoutTheirByteOrderMark) {
    run([&] {
        auto& window = textWindow();
        const auto text = createObject(L"テキスト", 0);
        System::Singleton<Window::WindowService>::instance()->toggleClient(&window);
        edit->setFocusObject(text);
        Component::EffectTextSettingControl& editor = window.editor;
        auto& item = SettingProgram::item<Effect::EffectItemText>(*text, L"テキスト", L"テキスト");
        EXPECT_TRUE(Component::EffectTextSettingControl::acceptsFile(L"/a/b.TXT"));
        EXPECT_FALSE(Component::EffectTextSettingControl::acceptsFile(L"/a/b.png"));
        EXPECT_FALSE(Component::EffectTextSettingControl::acceptsFile(L"/a.txt/b"));

        Window::DropTarget::DropData png;
        png.files = {L"/tmp/picture.png"};
        EXPECT_FALSE(editor.procDragOver(0, 0, &png));
        ASSERT_TRUE(editor.insertFile(System::utf8ToWide(fixture("bom.txt").string())));
        EXPECT_EQ(item.text, L"utf8 text");
        ASSERT_TRUE(editor.insertFile(System::utf8ToWide(fixture("sjis.TXT").string())));
        EXPECT_EQ(item.text, L"utf8 textあい");
        EXPECT_FALSE(editor.insertFile(L"/no/such/file.txt"));

        // Dragged from the desktop onto the field: a text file goes in at the caret, a picture is refused.
        const int x = editor.controlRect.left + editor.controlRect.width / 2;
        const int y = editor.controlRect.top + editor.controlRect.height / 2;
        const auto url = [](const std::filesystem::path& path) {
            return System::utf8ToWide("file://" + path.string());
        };
        const Platform::Ui::WindowHandle shownIn = window.controlWindow();
        EXPECT_FALSE(Platform::Ui::Testing::dragEnter(shownIn, {L"file:///tmp/picture.png"}, x, y).copy);
        EXPECT_TRUE(Platform::Ui::Testing::dragEnter(shownIn, {url(fixture("bom.txt"))}, x, y).copy);
        // The hovering drag says what a drop does, under the pointer.
        EXPECT_TRUE(Platform::Ui::isToolTipWindowVisible());
        EXPECT_EQ(Platform::Ui::toolTipWindowText(), L"テキストを追加");
        int screenX = x, screenY = y;
        Platform::Ui::clientToScreen(shownIn, screenX, screenY);
        EXPECT_EQ(Platform::Ui::toolTipWindowRect().y, screenY + Platform::Ui::cursorHeight());
        EXPECT_TRUE(Platform::Ui::Testing::dragDrop(shownIn, {url(fixture("bom.txt"))}, x, y).accepted);
        Platform::Ui::processPendingMessages();
        EXPECT_EQ(item.text, L"utf8 textあいutf8 text");

        // A file with Windows line ends dropped inside the text: the caret rests right behind what went in.
        {
            std::ifstream crlf(fixture("crlf.txt"), std::ios::binary);
            ASSERT_EQ(std::string(std::istreambuf_iterator<char>(crlf), {}), "x\r\ny\r\n");
        }
        editor.caret = editor.anchor = 4;
        editor.selectionStart = editor.selectionEnd = 4;
        EXPECT_TRUE(Platform::Ui::Testing::dragEnter(shownIn, {url(fixture("crlf.txt"))}, x, y).copy);
        EXPECT_TRUE(Platform::Ui::Testing::dragDrop(shownIn, {url(fixture("crlf.txt"))}, x, y).accepted);
        Platform::Ui::processPendingMessages();
        EXPECT_EQ(item.text, L"utf8x\ny\n textあいutf8 text");
        EXPECT_EQ(editor.caret, 8);

        // A text file that cannot be read (here a folder by that name) inserts nothing and shows the error.
        const std::filesystem::path unreadable = dir.path() / "folder.txt";
        std::filesystem::create_directory(unreadable);
        Platform::Ui::Testing::takeMessageBoxes();
        EXPECT_TRUE(Platform::Ui::Testing::dragEnter(shownIn, {url(unreadable)}, x, y).copy);
        EXPECT_TRUE(Platform::Ui::Testing::dragDrop(shownIn, {url(unreadable)}, x, y).accepted);
        Platform::Ui::processPendingMessages();
        EXPECT_EQ(item.text, L"utf8x\ny\n textあいutf8 text");
        const auto boxes = Platform::Ui::Testing::takeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // The box names the file and why it was not read.
        EXPECT_EQ(boxes.front().request.text, L"ファイルの読み込みに失敗しました\n\n" +
                                                  System::utf8ToWide(unreadable.string()) +
                                                  L"\nファイルが見つかりません");
    });
}

TEST_F(TextWindowTest, TheEditMenusTextEditShowsTheWindowAtTheTextsEnd) {
    run([&] {
        auto& window = textWindow();
        ASSERT_TRUE(window.isHidden());
        const auto text = createObject(L"テキスト", 0);
        SettingProgram::item<Effect::EffectItemText>(*text, L"テキスト", L"テキスト").text = L"abc";
        edit->selectObject(text, false);
        Edit::ViewCommands::editObjectText();
        EXPECT_FALSE(window.isHidden());
        ASSERT_TRUE(window.editor.target);
        EXPECT_EQ(window.editor.text, L"abc");
        EXPECT_EQ(window.editor.caret, 3);
        // Hidden, a focused text object keeps the window hidden unless the option is on.
        System::Singleton<Window::WindowService>::instance()->toggleClient(&window);
        ASSERT_TRUE(window.isHidden());
        EXPECT_FALSE(window.editor.target);
        const auto second = createObject(L"テキスト", 1);
        edit->setFocusObject(second);
        EXPECT_TRUE(window.isHidden());
        window.showWindowFocusTextObject = 1;
        edit->setFocusObject(text);
        EXPECT_FALSE(window.isHidden());
        EXPECT_EQ(window.editor.target.object, text);
    });
}

// The window follows the scene shown: another scene without a focused text object leaves it without a
// target, the first scene back gives it its focused object again; an object deleted under it is let go,
// the editor emptied and disabled and the title greyed, so nothing typed next goes to a removed object.
TEST_F(TextWindowTest, TheWindowFollowsTheSceneAndLetsGoOfADeletedObject) {
    run([&] {
        auto& window = textWindow();
        const auto text = createObject(L"テキスト", 0);
        SettingProgram::item<Effect::EffectItemText>(*text, L"テキスト", L"テキスト").text = L"abc";
        System::Singleton<Window::WindowService>::instance()->toggleClient(&window);
        edit->setFocusObject(text);
        Component::EffectTextSettingControl& editor = window.editor;
        ASSERT_EQ(editor.target.object, text);
        const auto show = [&](std::uint32_t id) {
            edit->beginEdit();
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifySceneChanged = 1;
            edit->switchScene(id, true);
        };
        show(1);
        Platform::Ui::processPendingMessages();
        EXPECT_FALSE(editor.target);
        EXPECT_TRUE(editor.text.empty());
        EXPECT_EQ(window.title.titleText.textBrush, &window.brushSet->TextDisable);
        show(0);
        Platform::Ui::processPendingMessages();
        EXPECT_EQ(editor.target.object, text);
        EXPECT_EQ(editor.text, L"abc");
        EXPECT_TRUE(editor.enabled);
        EXPECT_EQ(window.title.titleText.textBrush, &window.brushSet->Text);

        edit->selectObject(text, false);
        Edit::ClipboardCommands::deleteObject();
        Platform::Ui::processPendingMessages();
        EXPECT_FALSE(editor.target);
        EXPECT_TRUE(editor.text.empty());
        EXPECT_FALSE(editor.enabled);
        EXPECT_EQ(window.title.titleText.textBrush, &window.brushSet->TextDisable);
    });
}

// Ctrl with each arrow key moves the selection by position tags in that direction, Ctrl with the keypad's
// minus shrinks it by size tags: the tag before the selection takes the step, the one behind it undoes it.
TEST_F(TextWindowTest, CtrlWithEachArrowAndTheKeypadMinusWrapTheSelectionInTheirDirection) {
    run([&] {
        auto& window = textWindow();
        const auto text = createObject(L"テキスト", 0);
        System::Singleton<Window::WindowService>::instance()->toggleClient(&window);
        edit->setFocusObject(text);
        Component::EffectTextSettingControl& editor = window.editor;
        ASSERT_TRUE(editor.target);
        auto& item = SettingProgram::item<Effect::EffectItemText>(*text, L"テキスト", L"テキスト");

        namespace T = Platform::Ui::Testing;
        clickIntoEditor(window);
        const auto type = [&](int qtKey, int modifiers, const std::wstring& typed) {
            typeInto(window, qtKey, modifiers, typed);
        };
        constexpr int kQtKeyLeft = 0x01000012, kQtKeyUp = 0x01000013, kQtKeyRight = 0x01000014, kQtKeyDown = 0x01000015;
        type('A', T::NoModifier, L"a");
        type('B', T::NoModifier, L"b");
        ASSERT_EQ(item.text, L"ab");

        const struct {
            int qtKey;
            int modifiers;
            const wchar_t* typed;
            const wchar_t* expected;
        } cases[] = {
            {kQtKeyLeft, T::ControlModifier, L"", L"<p-1,+0>ab<p+1,+0>"},
            {kQtKeyUp, T::ControlModifier, L"", L"<p-1,-1>ab<p+1,+1>"},
            {kQtKeyDown, T::ControlModifier, L"", L"<p-1,+0>ab<p+1,+0>"},
            {kQtKeyRight, T::ControlModifier, L"", L"<p+0,+0>ab<p+0,+0>"},
            {'-', T::ControlModifier | T::KeypadModifier, L"-", L"<p+0,+0><s-1>ab<s+1><p+0,+0>"},
        };
        // The selection taken backwards, from its end to its start, as Shift+Left makes it.
        type(kQtKeyLeft, T::ShiftModifier, L"");
        type(kQtKeyLeft, T::ShiftModifier, L"");
        for (const auto& c : cases) {
            type(c.qtKey, c.modifiers, c.typed);
            EXPECT_EQ(item.text, c.expected);
            EXPECT_EQ(editor.text.substr(static_cast<std::size_t>(editor.selectionStart),
                                         static_cast<std::size_t>(editor.selectionEnd - editor.selectionStart)),
                      L"ab")
                << System::wideToUtf8(c.expected);
        }
    });
}

// The option is kept with the settings: at the next start a focused text object shows the hidden window.
TEST_F(TextWindowTest, TheShowOnFocusOptionIsKeptForTheNextStart) {
    run([&] {
        auto& window = textWindow();
        ASSERT_EQ(window.showWindowFocusTextObject.value(), 0);
        window.showWindowFocusTextObject = 1;
    });
    run([&] {
        auto& window = textWindow();
        EXPECT_EQ(window.showWindowFocusTextObject.value(), 1);
        const auto text = createObject(L"テキスト", 0);
        ASSERT_TRUE(window.isHidden());
        edit->setFocusObject(text);
        EXPECT_FALSE(window.isHidden());
        EXPECT_EQ(window.editor.target.object, text);
    });
}

// The word file of the user's folder comes first, the installed one stands in when the user has none. A
// list found empty is looked for again at the next Ctrl+Space; one that was read is kept as it was read.
TEST_F(TextWindowTest, TheWordListFallsBackToTheInstalledFileAndIsReadUntilItHoldsWords) {
    run([&] {
        auto& window = textWindow();
        const auto text = createObject(L"テキスト", 0);
        System::Singleton<Window::WindowService>::instance()->toggleClient(&window);
        edit->setFocusObject(text);
        Component::EffectTextSettingControl& editor = window.editor;
        ASSERT_TRUE(editor.target);
        const auto write = [](const wchar_t* folder, const char* content) {
            const std::filesystem::path path(
                System::wideToUtf8(System::FileName::expanded(std::wstring(folder) + L"\\default.word")));
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << content;
        };
        const auto offered = [&] {
            Platform::Ui::Testing::takePopupMenus();
            Platform::Ui::Testing::clearKeyState();
            Platform::Ui::Testing::setKeyDown(Platform::Ui::VirtualKey::Control, true);
            EXPECT_TRUE(editor.handleKey(Platform::Ui::VirtualKey::Space));
            Platform::Ui::Testing::clearKeyState();
            std::vector<std::wstring> texts;
            for (const Platform::Ui::MenuItems& menu : Platform::Ui::Testing::takePopupMenus())
                for (const Platform::Ui::MenuItem& item : menu)
                    if (item.kind == Platform::Ui::MenuItem::Kind::Command) texts.push_back(item.text);
            return texts;
        };
        const std::filesystem::path user(System::wideToUtf8(System::FileName::expanded(L"%Default%\\default.word")));
        std::filesystem::remove(user);
        const std::filesystem::path installed(
            System::wideToUtf8(System::FileName::expanded(L"%AppInstall%\\default.word")));
        std::filesystem::remove(installed);
        EXPECT_TRUE(offered().empty());
        write(L"%AppInstall%", "installed|i\n");
        EXPECT_EQ(offered(), std::vector<std::wstring>{L"installed\ti"});
        // Read once it holds words: a user file made afterwards is not looked at while the window lives.
        write(L"%Default%", "user|u\n");
        EXPECT_EQ(offered(), std::vector<std::wstring>{L"installed\ti"});
    });
}

// The title comes through the Menu table of the language the user switches to, also while the window keeps
// its target, and goes back to the program's own text when the language is taken off.
TEST_F(TextWindowTest, TheTitleFollowsALanguageSwitchWhileTheTargetStays) {
    run([&] {
        auto& window = textWindow();
        const auto text = createObject(L"テキスト", 0);
        System::Singleton<Window::WindowService>::instance()->toggleClient(&window);
        edit->setFocusObject(text);
        ASSERT_TRUE(window.editor.target);
        ASSERT_EQ(window.title.titleText.text, L"テキスト編集");
        {
            const ::Test::InstalledLanguage language(dir, "[Menu]\nテキスト編集=Text edit\n");
            ASSERT_TRUE(language.active());
            Platform::Ui::processPendingMessages();
            EXPECT_EQ(window.editor.target.object, text);
            EXPECT_EQ(window.title.titleText.text, L"Text edit");
            EXPECT_EQ(window.title.titleText.textBrush, &window.brushSet->Text);
        }
        Platform::Ui::processPendingMessages();
        EXPECT_EQ(window.title.titleText.text, L"テキスト編集");
        EXPECT_EQ(window.title.titleText.textBrush, &window.brushSet->Text);
    });
}

}  // namespace
