// The text edit control driven by window messages through the dispatcher: typing, deleting, caret moves,
// selection, surrogate pairs, the clipboard, the filter, Tab groups and the input method's commit.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "ControlFixture.h"
#include "platform/ui/TestHooks.h"
#include "system/Clipboard.h"
#include "system/Utf8.h"
#include "window/control/EditControl.h"
#include "window/model/PopupMenu.h"

namespace {

using namespace ControlTest;
namespace VK = Platform::Ui::VirtualKey;

class EditControlTest : public Fixture {
public:
    void SetUp() override {
        Fixture::SetUp();
        field.emplace(&*container, 10, 10, 200, 60);
        field->changeCallback = [this](Control::EditControl&) { ++changes; };
    }
    void TearDown() override {
        field.reset();
        Fixture::TearDown();
    }
    // The field focused with the text and the caret at the end.
    void start(const std::wstring& text) {
        now += 1000;  // no double click with the last start
        click(20, 20);
        field->text = text;
        field->updateTextLayout();
        field->caret = field->anchor = field->textLength;
        field->selectionStart = field->selectionEnd = 0;
        changes = 0;
    }
    void withKey(std::uint32_t modifier, std::uint32_t k) {
        hold(modifier, true);
        key(k);
        hold(modifier, false);
    }

    // A key as the desktop delivers it to the window: its Qt key number and the text it types, pressed and
    // released.
    void desktopKey(int qtKey, int modifiers, const std::wstring& typed) {
        for (const bool press : {true, false}) {
            Ui::Testing::sendKeyEvent(window, press, qtKey, modifiers, typed, false);
            Ui::processPendingMessages();
        }
    }

    std::optional<Control::EditControl> field;
    int changes = 0;
};

TEST_F(EditControlTest, KeysAndCharactersEditTheText) {
    struct Case {
        const char* name;
        std::wstring text;
        std::function<void(EditControlTest&)> input;
        std::wstring expected;
        std::int32_t caret;
    };
    const Case cases[] = {
        {"typing replaces a selection", L"abcd",
         [](EditControlTest& t) {
             t.field->selectionStart = 1;
             t.field->selectionEnd = 3;
             t.field->caret = 3;
             t.chars(u"X");
         },
         L"aXd", 2},
        {"backspace removes an emoji whole", L"a\U0001F600", [](EditControlTest& t) { t.chars(u"\b"); }, L"a", 1},
        {"a typed surrogate pair is one character", L"", [](EditControlTest& t) { t.chars(u"x\U0001F600y"); },
         L"x\U0001F600y", 3},
        {"left and right step over the emoji", L"a\U0001F600b",
         [](EditControlTest& t) {
             t.key(VK::Left);
             t.key(VK::Left);
             t.chars(u"-");
         },
         L"a-\U0001F600b", 2},
        {"shift+delete without selection is a backspace", L"abc",
         [](EditControlTest& t) { t.withKey(VK::Shift, VK::Delete); }, L"ab", 2},
        {"ctrl+delete stops at the line feed", L"ab\ncd",
         [](EditControlTest& t) {
             t.withKey(VK::Control, VK::Home);
             t.key(VK::Right);
             t.withKey(VK::Control, VK::Delete);
         },
         L"a\ncd", 1},
        {"delete at the end changes nothing", L"ab", [](EditControlTest& t) { t.key(VK::Delete); }, L"ab", 2},
        {"enter is a line feed", L"ab", [](EditControlTest& t) { t.chars(u"\r"); }, L"ab\n", 3},
        {"home and end of a line", L"ab\ncd",
         [](EditControlTest& t) {
             t.key(VK::Home);
             t.chars(u"<");
             t.key(VK::End);
             t.chars(u">");
         },
         L"ab\n<cd>", 7},
        {"ctrl+insert copies and shift+insert pastes", L"abc",
         [](EditControlTest& t) {
             t.withKey(VK::Control, VK::Home);
             t.hold(VK::Shift, true);
             t.key(VK::Right);
             t.key(VK::Right);
             t.hold(VK::Shift, false);
             t.withKey(VK::Control, VK::Insert);
             t.withKey(VK::Control, VK::End);
             t.withKey(VK::Shift, VK::Insert);
         },
         L"abcab", 5},
        {"insert alone does nothing", L"abc", [](EditControlTest& t) { t.key(VK::Insert); }, L"abc", 3},
    };
    for (const Case& c : cases) {
        start(c.text);
        c.input(*this);
        EXPECT_EQ(field->text, c.expected) << c.name;
        EXPECT_EQ(field->caret, c.caret) << c.name;
        EXPECT_FALSE(field->hasSelection()) << c.name;
    }
}

// Keys as the desktop delivers them to the window (the Qt key numbers and the texts an X11 desktop gives),
// so each key's key-down and its character both reach the field.
TEST_F(EditControlTest, DesktopKeysDeleteOnceAndShiftTabGoesBack) {
    constexpr int kQtBacktab = 0x01000002, kQtBackspace = 0x01000003, kQtDelete = 0x01000007;
    start(L"abcd");
    field->caret = field->anchor = 1;
    desktopKey(kQtDelete, 0, L"\x7f");
    EXPECT_EQ(field->text, L"acd");
    desktopKey(kQtDelete, Ui::Testing::ShiftModifier, L"\x7f");  // no selection: as Backspace
    EXPECT_EQ(field->text, L"cd");
    start(L"ab cd\nef");
    field->caret = field->anchor = 3;
    desktopKey(kQtBackspace, Ui::Testing::ControlModifier, L"\b");  // to the end of the line
    EXPECT_EQ(field->text, L"ab \nef");
    desktopKey(kQtBackspace, 0, L"\b");
    EXPECT_EQ(field->text, L"ab\nef");

    Control::EditControl second(&*container, 10, 80, 200, 30);
    auto group = std::make_shared<Control::EditFocusGroup::Group>();
    field->setGroup(group);
    second.setGroup(group);
    start(L"");
    desktopKey(kQtBacktab, Ui::Testing::ShiftModifier, L"");
    EXPECT_EQ(dispatcher->focus(), &second);
    group->clear();
    field->group.reset();
    second.group.reset();
}

// Keys that pile up while the window is busy: each is handled with the modifiers held when it was typed,
// not those of the moment the window gets to it.
TEST_F(EditControlTest, QueuedKeysKeepTheModifiersTheyWereTypedWith) {
    constexpr int kQtShift = 0x01000020, kQtControl = 0x01000021, kQtHome = 0x01000010, kQtLeft = 0x01000012,
                  kQtBacktab = 0x01000002;
    const auto queue = [this](bool press, int qtKey, int modifiers, const std::wstring& typed = L"") {
        Ui::Testing::sendKeyEvent(window, press, qtKey, modifiers, typed, false);
    };
    start(L"hello world");
    queue(true, kQtShift, 0);
    for (int i = 0; i < 2; ++i) {
        queue(true, kQtLeft, Ui::Testing::ShiftModifier);
        queue(false, kQtLeft, Ui::Testing::ShiftModifier);
    }
    queue(false, kQtShift, Ui::Testing::ShiftModifier);
    Ui::processPendingMessages();
    EXPECT_EQ(field->caret, 9);
    EXPECT_EQ(field->selectionStart, 9);
    EXPECT_EQ(field->selectionEnd, 11);

    start(L"ab\ncd");
    queue(true, kQtControl, 0);
    queue(true, kQtHome, Ui::Testing::ControlModifier);
    queue(false, kQtHome, Ui::Testing::ControlModifier);
    queue(false, kQtControl, Ui::Testing::ControlModifier);
    queue(true, kQtLeft, 0);  // typed after Control was let go: a plain move
    Ui::processPendingMessages();
    EXPECT_EQ(field->caret, 0);
    EXPECT_FALSE(field->hasSelection());

    Control::EditControl first(&*container, 10, 80, 200, 30), third(&*container, 10, 120, 200, 30);
    auto group = std::make_shared<Control::EditFocusGroup::Group>();
    first.setGroup(group);
    field->setGroup(group);
    third.setGroup(group);
    start(L"");
    queue(true, kQtShift, 0);
    queue(true, kQtBacktab, Ui::Testing::ShiftModifier);
    queue(false, kQtBacktab, Ui::Testing::ShiftModifier);
    queue(false, kQtShift, Ui::Testing::ShiftModifier);
    Ui::processPendingMessages();
    EXPECT_EQ(dispatcher->focus(), &first);  // backwards, not on to the third
    group->clear();
    first.group.reset();
    field->group.reset();
    third.group.reset();
}

// A field whose top is scrolled out of its panel (the clip cuts its first 20 pixels): a click and a drag
// land on the character drawn under the pointer, and the input method's candidates appear at the caret as
// drawn.
TEST_F(EditControlTest, AFieldPartlyOutOfViewHitsWhatItDraws) {
    const Window::ControlRect clip{0, 30, 320, 170};
    Window::WindowControlParent panel(&host, &clip, &area);
    panel.procMove();
    field.emplace(&panel, 10, 10, 200, 60);
    ASSERT_EQ(field->controlRect.top, 30);
    start(L"one\ntwo\nthree");
    // The window point of the middle of the character at a position, as the field draws it.
    const auto pointOf = [this](std::uint32_t position) {
        const auto m = field->lines.hitTestTextPosition(position);
        return std::pair{10 + 4 + static_cast<int>(m.left + 1), 10 + 4 + static_cast<int>(m.top + m.height / 2)};
    };
    const auto [x1, y1] = pointOf(5);  // "t|wo"
    now += 1000;
    at(Message::MouseMove, x1, y1);
    at(Message::LButtonDown, x1, y1, Ui::MouseLeft);
    EXPECT_EQ(field->caret, 5);
    const auto [x2, y2] = pointOf(10);  // "t|hree"
    at(Message::MouseMove, x2 + 20, y2, Ui::MouseLeft);
    at(Message::MouseMove, x2, y2, Ui::MouseLeft);
    at(Message::LButtonUp, x2, y2);
    EXPECT_EQ(field->selectionStart, 5);
    EXPECT_EQ(field->selectionEnd, 10);
    Ui::Testing::sendInputMethodEvent(window, L"に", L"");
    const auto caret = field->lines.hitTestTextPosition(static_cast<std::uint32_t>(field->caret));
    EXPECT_EQ(Ui::imeCaretRect(window).y, 10 + 5 + static_cast<int>(std::lround(caret.top)));
    Ui::Testing::sendInputMethodEvent(window, L"", L"");
    field.reset();
}

TEST_F(EditControlTest, LinesMoveTheCaretOnlyWhereThereIsALine) {
    start(L"abc\ndef\nghi");
    key(VK::Down);  // on the last line: stays
    EXPECT_EQ(field->caret, 11);
    key(VK::Up);
    EXPECT_EQ(field->caret, 7);
    key(VK::Up);
    key(VK::Up);  // on the first line: stays
    EXPECT_EQ(field->caret, 3);
    hold(VK::Shift, true);
    key(VK::Down);
    hold(VK::Shift, false);
    EXPECT_EQ(field->selectionStart, 3);
    EXPECT_EQ(field->selectionEnd, 7);
    EXPECT_EQ(changes, 0);  // moves are no edits
}

TEST_F(EditControlTest, SelectAllCopyCutAndPasteThroughTheClipboard) {
    start(L"hello");
    chars(u"\x01");  // Ctrl+A
    EXPECT_EQ(field->selectionEnd, 5);
    EXPECT_EQ(changes, 0);
    chars(u"\x03");  // Ctrl+C
    std::wstring clip;
    ASSERT_TRUE(System::Clipboard::getText(clip));
    EXPECT_EQ(clip, L"hello");
    field->selectionStart = field->anchor = 1;
    field->selectionEnd = field->caret = 3;
    chars(u"\x18");  // Ctrl+X
    EXPECT_EQ(field->text, L"hlo");
    ASSERT_TRUE(System::Clipboard::getText(clip));
    EXPECT_EQ(clip, L"el");
    chars(u"\x16");  // Ctrl+V
    EXPECT_EQ(field->text, L"hello");
    EXPECT_EQ(field->caret, 3);
    EXPECT_EQ(changes, 2);
}

// A cut while another program holds the clipboard: the failure is shown, and the selected text stays in the
// field instead of being lost from both.
TEST_F(EditControlTest, ACutThatCannotReachTheClipboardKeepsTheText) {
    start(L"hello");
    field->selectionStart = field->anchor = 1;
    field->selectionEnd = field->caret = 3;
    Platform::Ui::Testing::holdClipboard(true);
    chars(u"\x18");  // Ctrl+X
    Platform::Ui::Testing::holdClipboard(false);
    EXPECT_EQ(field->text, L"hello");
    EXPECT_EQ(field->selectionStart, 1);
    EXPECT_EQ(field->selectionEnd, 3);
    EXPECT_EQ(changes, 0);
    chars(u"\x18");
    EXPECT_EQ(field->text, L"hlo");
    std::wstring clip;
    ASSERT_TRUE(System::Clipboard::getText(clip));
    EXPECT_EQ(clip, L"el");
}

TEST_F(EditControlTest, FilterAppliesToTypingPastingAndTheInputMethod) {
    struct Case {
        const wchar_t* filter;
        std::wstring clipboard;
        std::u16string typed;
        std::wstring committed;
        std::wstring expected;
    };
    const Case cases[] = {
        {Control::EditControl::kSingleLineFilter, L"one\r\ntwo", u"\r!", L"", L"onetwo!"},
        {nullptr, L"a\r\nb\rc", u"", L"", L"a\nb\nc"},
        {Control::EditControl::kNumericFilter, L"1,5+2a", u",-3x(", L"", L"1,5+2,-3("},
        {nullptr, L"", u"", L"日本\U0001F600", L"日本\U0001F600"},
        {Control::EditControl::kHexColorFilter, L"", u"", L"ab#12", L"ab12"},
    };
    for (const Case& c : cases) {
        start(L"");
        field->charFilter = c.filter;
        if (!c.clipboard.empty()) {
            ASSERT_TRUE(System::Clipboard::setText(c.clipboard));
            chars(u"\x16");
        }
        chars(c.typed);
        if (!c.committed.empty()) Ui::Testing::sendInputMethodEvent(window, L"", c.committed);
        EXPECT_EQ(field->text, c.expected) << (c.filter ? System::wideToUtf8(c.filter) : "none");
    }
}

// A paste with carriage-return line ends in the middle of the text: the caret ends right behind the pasted
// text, so what is typed next follows it. Ctrl+V and the key typed after it come as the desktop gives them.
TEST_F(EditControlTest, PastedCarriageReturnsLeaveTheCaretBehindThePaste) {
    constexpr int kQtV = 0x56, kQtX = 0x58;
    for (const wchar_t* filter :
         {static_cast<const wchar_t*>(nullptr), Control::EditControl::kNoVariationSelectorFilter}) {
        start(L"[]");
        field->charFilter = filter;
        field->caret = field->anchor = 1;
        ASSERT_TRUE(System::Clipboard::setText(L"a\r\nb\rc"));
        desktopKey(kQtV, Ui::Testing::ControlModifier, L"\x16");
        EXPECT_EQ(field->caret, 6);
        desktopKey(kQtX, 0, L"x");
        EXPECT_EQ(field->text, L"[a\nb\ncx]");
    }
}

TEST_F(EditControlTest, AChangedFilterTakesEffectAtOnce) {
    start(L"");
    field->charFilter = Control::EditControl::kNumericFilter;
    chars(u"1a");
    field->charFilter = Control::EditControl::kHexColorFilter;
    chars(u"a+");
    field->charFilter = nullptr;
    chars(u"+");
    EXPECT_EQ(field->text, L"1a+");
}

TEST_F(EditControlTest, DoubleClickSelectsAWordThenTheLine) {
    start(L"f(word) x\nnext");
    const int y = 20;
    // A point inside "word": the field's text begins 4 pixels in.
    const int x = 10 + 4 + static_cast<int>(field->lines.hitTestTextPosition(3).left);
    at(Message::LButtonDown, x, y, Ui::MouseLeft);
    at(Message::LButtonUp, x, y);
    now += 100;
    at(Message::LButtonDown, x, y, Ui::MouseLeft);
    at(Message::LButtonUp, x, y);
    EXPECT_EQ(field->selectionStart, 2);
    EXPECT_EQ(field->selectionEnd, 6);
    now += 100;
    at(Message::LButtonDown, x, y, Ui::MouseLeft);
    at(Message::LButtonUp, x, y);
    EXPECT_EQ(field->selectionStart, 0);
    EXPECT_EQ(field->selectionEnd, 9);
    // The selection is drawn in its colour, the focused border in its own.
    EXPECT_TRUE(anyPixel(x - 2, 14, x + 2, 30, kTextSelect));
    EXPECT_EQ(pixel(10, 10), kBorderFocus);
}

TEST_F(EditControlTest, TabMovesThroughTheGroupSkippingFieldsThatCannotTakeTheFocus) {
    Control::EditControl second(&*container, 10, 80, 200, 30), third(&*container, 10, 120, 200, 30);
    auto group = std::make_shared<Control::EditFocusGroup::Group>();
    field->setGroup(group);
    second.setGroup(group);
    third.setGroup(group);
    second.enabled = false;
    start(L"");
    chars(u"\t");
    EXPECT_EQ(dispatcher->focus(), &third);
    EXPECT_EQ(field->text, L"");
    hold(VK::Shift, true);
    chars(u"\t");
    EXPECT_EQ(dispatcher->focus(), field.operator->());
    chars(u"\t");  // backwards wraps round to the last one
    hold(VK::Shift, false);
    EXPECT_EQ(dispatcher->focus(), &third);
    EXPECT_EQ(pixel(10, 10), kBorder);  // the field that lost the focus shows so
    // Without a group a tab is a character.
    field->group.reset();
    group->clear();
    start(L"");
    chars(u"\t");
    EXPECT_EQ(field->text, L"\t");
}

TEST_F(EditControlTest, DraggingPastTheRightEdgeScrollsAQuarterOfTheDistance) {
    start(std::wstring(200, L'm'));
    field->caret = field->anchor = 0;
    field->updateScroll();
    ASSERT_EQ(field->scrollX, 0);
    at(Message::LButtonDown, 20, 20, Ui::MouseLeft);
    at(Message::MouseMove, 30, 20, Ui::MouseLeft);  // past the drag threshold
    const int before = field->scrollX;
    at(Message::MouseMove, 10 + 200 + 40, 20, Ui::MouseLeft);
    EXPECT_EQ(field->scrollX, before + 10);
    at(Message::MouseMove, 10 + 200 + 41, 20, Ui::MouseLeft);
    EXPECT_EQ(field->scrollX, before + 20);
    at(Message::LButtonUp, 251, 20);
    EXPECT_TRUE(field->hasSelection());
}

// A press with Shift held extends the selection from the anchor; a drag past the left edge scrolls back by a
// quarter of the distance.
TEST_F(EditControlTest, ShiftPressExtendsAndDraggingPastTheLeftEdgeScrollsBack) {
    start(L"abc def");
    const int x = 10 + 4 + static_cast<int>(field->lines.hitTestTextPosition(2).left);
    hold(VK::Shift, true);
    at(Message::LButtonDown, x, 20, Ui::MouseLeft);
    at(Message::LButtonUp, x, 20);
    hold(VK::Shift, false);
    EXPECT_EQ(field->caret, 2);
    EXPECT_EQ(field->selectionStart, 2);
    EXPECT_EQ(field->selectionEnd, 7);

    start(std::wstring(200, L'm'));
    field->updateScroll();
    ASSERT_GT(field->scrollX, 40);
    at(Message::LButtonDown, 150, 20, Ui::MouseLeft);
    at(Message::MouseMove, 140, 20, Ui::MouseLeft);  // past the drag threshold
    const int before = field->scrollX;
    at(Message::MouseMove, 10 - 40, 20, Ui::MouseLeft);
    EXPECT_EQ(field->scrollX, before - 10);
    at(Message::MouseMove, 10 - 41, 20, Ui::MouseLeft);
    EXPECT_EQ(field->scrollX, before - 20);
    at(Message::LButtonUp, 10 - 41, 20);
    // The caret follows the pointer held to the field's left edge; the press point stays the other end.
    EXPECT_EQ(field->caret, field->getTextPosition(static_cast<float>(field->scrollX - 4), 0));
    EXPECT_EQ(field->selectionStart, field->caret);
    EXPECT_EQ(field->selectionEnd, field->anchor);
    EXPECT_GT(field->anchor, field->caret);
}

TEST_F(EditControlTest, CompositionIsShownAtTheCaretUntilItIsCommitted) {
    start(L"ab");
    field->charFilter = Control::EditControl::kSingleLineFilter;
    Ui::Testing::sendInputMethodEvent(window, L"にほ", L"");
    EXPECT_EQ(field->compositionText, L"にほ");
    EXPECT_EQ(field->text, L"ab");
    // The candidates are placed at the caret; the composition is underlined from there.
    const auto caret = field->lines.hitTestTextPosition(2);
    const int caretX = 10 + 4 + static_cast<int>(std::lround(caret.left));
    const Ui::Rect box = Ui::imeCaretRect(window);
    EXPECT_EQ(box.x, caretX);
    EXPECT_EQ(box.y, 10 + 5);
    // The input method is told the field's font: its family and its size as a character height.
    std::wstring family;
    int height = 0;
    ASSERT_TRUE(Ui::Testing::imeFontAnswer(window, family, height));
    EXPECT_EQ(family, field->textFormat->familyName());
    EXPECT_EQ(height, static_cast<int>(std::ceil(field->textFormat->fontSize())));
    const int underline = 10 + 4 + static_cast<int>(std::lround(caret.top + caret.height)) - 1;
    EXPECT_EQ(pixel(caretX + 3, underline), kText);
    Ui::Testing::sendInputMethodEvent(window, L"", L"日本\n語");
    EXPECT_EQ(field->text, L"ab日本語");  // the commit is filtered like a paste
    EXPECT_EQ(field->compositionText, L"");
    EXPECT_EQ(field->caret, 5);
    EXPECT_NE(pixel(caretX + 3, underline), kText);
}

// Two fields of one window in fonts of different sizes: the input method is told the font of the field it
// composes in, also when it comes back to a field whose font it was told before another field's.
TEST_F(EditControlTest, TheInputMethodIsToldTheFontOfEachFieldItComposesIn) {
    Control::EditControl other(&*container, 10, 120, 200, 30);
    other.textFormat = Control::styleTextFormat(Control::StyleFont::Control);
    other.updateTextLayout();
    const int fieldHeight = static_cast<int>(std::ceil(field->textFormat->fontSize()));
    const int otherHeight = static_cast<int>(std::ceil(other.textFormat->fontSize()));
    ASSERT_NE(fieldHeight, otherHeight);
    const auto composedHeight = [this](int x, int y) {
        now += 1000;
        click(x, y);
        Ui::Testing::sendInputMethodEvent(window, L"に", L"");
        Ui::Testing::sendInputMethodEvent(window, L"", L"");
        std::wstring family;
        int height = 0;
        EXPECT_TRUE(Ui::Testing::imeFontAnswer(window, family, height));
        return height;
    };
    EXPECT_EQ(composedHeight(20, 20), fieldHeight);
    EXPECT_EQ(composedHeight(20, 130), otherHeight);
    EXPECT_EQ(composedHeight(20, 20), fieldHeight);
}

TEST_F(EditControlTest, ContextMenuOffersWhatTheSelectionAllowsAndItsItemsEdit) {
    field->contextMenuEnabled = true;
    std::vector<std::wstring> shown;
    std::wstring choose;
    Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
        shown.clear();
        std::uint32_t chosen = 0;
        for (const Window::MenuEntry& e : menu.getMenu()->entries) {
            shown.push_back(e.text);
            if (e.text == choose) chosen = e.id;
        }
        return chosen;
    });
    start(L"abc");
    choose = L"すべてを選択";
    at(Message::RButtonDown, 20, 20, Ui::MouseRight);
    at(Message::RButtonUp, 20, 20);
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"貼り付け", L"すべてを選択"}));
    EXPECT_EQ(field->selectionEnd, 3);
    choose = L"削除";
    at(Message::RButtonDown, 20, 20, Ui::MouseRight);
    at(Message::RButtonUp, 20, 20);
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"切り取り", L"コピー", L"貼り付け", L"削除"}));
    EXPECT_EQ(field->text, L"");
    Window::PopupMenu::setTracker({});
}

TEST_F(EditControlTest, TheContextMenusCopyTakesTheSelectionThatWasThereWhenTheMenuOpened) {
    namespace T = Ui::Testing;
    field->contextMenuEnabled = true;
    start(L"abc");
    chars(u"\x01");  // Ctrl+A
    ASSERT_TRUE(System::Clipboard::setText(L"old"));
    Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
        // As a real menu does when it opens: the window's widget hears that the popup took the keys.
        T::sendFocusEvent(window, false, true);
        std::uint32_t chosen = 0;
        for (const Window::MenuEntry& e : menu.getMenu()->entries) {
            if (e.text == L"コピー") chosen = e.id;
        }
        T::sendFocusEvent(window, true, true);
        return chosen;
    });
    T::sendMouseEvent(window, T::MouseEventKind::Move, 20, 20, T::NoButton, 0);
    T::sendMouseEvent(window, T::MouseEventKind::Press, 20, 20, T::RightButton, 0);
    T::sendMouseEvent(window, T::MouseEventKind::Release, 20, 20, T::RightButton, 0);
    Window::PopupMenu::setTracker({});
    std::wstring clip;
    ASSERT_TRUE(System::Clipboard::getText(clip));
    EXPECT_EQ(clip, L"abc");
    EXPECT_EQ(dispatcher->focus(), &*field);
    // The window losing the focus to another window still ends the field's.
    T::sendFocusEvent(window, false, false);
    EXPECT_EQ(dispatcher->focus(), nullptr);
}

TEST_F(EditControlTest, PageKeysMoveByTheLinesThatFitTheView) {
    // A view of 5.4 lines: a page is 5 of them.
    const float line = field->lineHeight();
    field.emplace(&*container, 10, 10, 200, static_cast<std::int32_t>(std::lround(5.4f * line)) + 8);
    std::wstring text;
    for (int i = 0; i < 12; ++i) text += L"x\n";
    start(text);
    hold(VK::Control, true);
    key(VK::Home);
    hold(VK::Control, false);
    key(VK::Next);
    EXPECT_EQ(field->lineStart(field->caret), 10);  // line 5
    key(VK::Next);
    key(VK::Next);  // only two lines are left below: the caret stops on the last
    EXPECT_EQ(field->caret, 24);
    key(VK::Prior);
    EXPECT_EQ(field->caret, 14);
}

TEST_F(EditControlTest, NarrowTextIsCentredWhenAskedAndStaysPut) {
    field->centreHorizontally = true;
    start(L"ab");
    field->updateScroll();
    const int centred = (field->contentWidth - 192) / 2;
    EXPECT_EQ(field->scrollX, centred);
    key(VK::Left);
    key(VK::Home);
    EXPECT_EQ(field->scrollX, centred);
}

// The owner's background brush fills the field; an owner that clears it gets the style's Background.
TEST_F(EditControlTest, TheFieldIsFilledWithItsBackgroundBrushOrTheStylesBackground) {
    for (const auto& [brush, colour] : {std::pair{&target.brushSet.Grouping, kGrouping},
                                        std::pair<Control::Brush*, std::uint32_t>{nullptr, kBackground}}) {
        field->backgroundBrush = brush;
        start(L"");
        field->procPaint();
        EXPECT_EQ(pixel(100, 40), colour);
    }
}

TEST_F(EditControlTest, KeyFilterTakesAKeyAndDropsTheCharacterItWouldType) {
    start(L"");
    std::vector<int> asked;
    field->keyFilter = [&](int k) {
        asked.push_back(k);
        return k == 'T';
    };
    // As the window delivers a typed key: its KeyDown, then its Char, both queued.
    for (const auto& [k, c] : {std::pair{0x54u, u't'}, std::pair{0x55u, u'u'}}) {
        Ui::postMessage(window, Message::KeyDown, k, 0);
        Ui::postMessage(window, Message::Char, c, 0);
        Ui::processPendingMessages();
    }
    EXPECT_EQ(asked, (std::vector<int>{'T', 'U'}));
    EXPECT_EQ(field->text, L"u");
}

// Where the lines of the field stand: every position's box, the line count and the widths, as one layout
// of the whole text gives them.
void expectLinesMatchOneLayout(const Control::EditControl& field) {
    const auto whole = Control::makeTextLayout(field.textFormat, field.text);
    EXPECT_EQ(field.lines.lineCount(), whole->metrics().lineCount);
    EXPECT_FLOAT_EQ(field.lines.width(), whole->metrics().widthIncludingTrailingWhitespace);
    EXPECT_FLOAT_EQ(field.lines.height(), whole->metrics().height);
    for (std::uint32_t p = 0; p <= field.text.size(); ++p) {
        const auto a = field.lines.hitTestTextPosition(p);
        const auto b = whole->hitTestTextPosition(p, false, nullptr, nullptr);
        ASSERT_TRUE(a.textPosition == b.textPosition && a.left == b.left && a.top == b.top && a.width == b.width)
            << "position " << p;
    }
    const auto range = field.lines.hitTestTextRange(1, static_cast<std::uint32_t>(field.text.size()), 0, 1e9f);
    const auto wholeRange = whole->hitTestTextRange(1, static_cast<std::uint32_t>(field.text.size()), 0, 0);
    ASSERT_EQ(range.size(), wholeRange.size());
    for (std::size_t i = 0; i < range.size(); ++i) {
        EXPECT_EQ(range[i].textPosition, wholeRange[i].textPosition);
        EXPECT_FLOAT_EQ(range[i].top, wholeRange[i].top);
        EXPECT_FLOAT_EQ(range[i].width, wholeRange[i].width);
    }
}

// An edit lays out only the lines it touched; the lines before and after it keep theirs and move. What
// the field then shows and hits is what a layout of the whole new text gives.
TEST_F(EditControlTest, AnEditLaysOutOnlyTheLinesItTouched) {
    struct Case {
        const char* name;
        std::function<void(EditControlTest&)> input;
        std::wstring expected;
        std::uint64_t laidOut;
    };
    const Case cases[] = {
        {"a character inside a line", [](EditControlTest& t) { t.chars(u"X"); }, L"one\ntwXo\nthree\n\nfour", 1},
        {"enter splits a line", [](EditControlTest& t) { t.chars(u"\r"); }, L"one\ntw\no\nthree\n\nfour", 2},
        {"backspace at a line's start joins two",
         [](EditControlTest& t) {
             t.key(VK::Left);
             t.key(VK::Left);
             t.chars(u"\b");
         },
         L"onetwo\nthree\n\nfour", 1},
        {"a paste of lines over a selection across lines",
         [](EditControlTest& t) {
             t.field->selectionStart = t.field->anchor = 1;
             t.field->selectionEnd = t.field->caret = 11;
             ASSERT_TRUE(System::Clipboard::setText(L"A\nB\nC"));
             t.chars(u"\x16");
         },
         L"oA\nB\nCee\n\nfour", 4},  // the cut line, then the three pasted ones
        {"delete of an empty line",
         [](EditControlTest& t) {
             t.withKey(VK::Control, VK::End);
             t.key(VK::Up);
             t.key(VK::Delete);
         },
         L"one\ntwo\nthree\nfour", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(L"one\ntwo\nthree\n\nfour");
        field->caret = field->anchor = 6;  // "tw|o"
        const std::uint64_t before = field->lines.laidOutLines();
        c.input(*this);
        EXPECT_EQ(field->text, c.expected);
        EXPECT_EQ(field->lines.laidOutLines() - before, c.laidOut);
        expectLinesMatchOneLayout(*field);
    }
}

// A key in a text of 1 MiB (16384 lines) lays out its one line, not the text.
TEST_F(EditControlTest, AKeyInAMebibyteOfTextLaysOutOneLine) {
    std::wstring text;
    for (int i = 0; i < 16384; ++i) text += std::wstring(63, static_cast<wchar_t>(L'a' + i % 26)) + L"\n";
    start(text);
    field->caret = field->anchor = 64 * 8000 + 10;
    const std::uint64_t before = field->lines.laidOutLines();
    chars(u"Z");
    key(VK::Right);
    chars(u"\b");
    EXPECT_EQ(field->lines.laidOutLines() - before, 2u);
    EXPECT_EQ(field->text.size(), text.size());
    EXPECT_EQ(field->text[64 * 8000 + 10], L'Z');
    EXPECT_EQ(field->lines.hitTestTextPosition(64 * 8000 + 10).top, field->lines.hitTestTextPosition(64 * 8000).top);
    EXPECT_FLOAT_EQ(field->lines.hitTestTextPosition(64 * 8000).top, 8000 * field->lineHeight());
}

// A printed probe, not a check: the time of one typed key (with its repaint) in a text of 1 MiB. Run with
// --gtest_also_run_disabled_tests.
TEST_F(EditControlTest, DISABLED_PrintsTheTimeOfAKeyInAMebibyteOfText) {
    std::wstring text;
    for (int i = 0; i < 16384; ++i) text += std::wstring(63, static_cast<wchar_t>(L'a' + i % 26)) + L"\n";
    start(text);
    field->caret = field->anchor = 64 * 8000 + 10;
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) chars(u"Z");
    const auto each = (std::chrono::steady_clock::now() - begin) / 10;
    std::printf("a key in 1 MiB of text: %.2f ms\n", std::chrono::duration<double, std::milli>(each).count());
    EXPECT_EQ(field->text.size(), text.size() + 10);
}

// Every key that could change the text tells the owner, also when the filter refused the character or
// nothing was left to delete; a copy and the other control characters do not.
TEST_F(EditControlTest, EveryKeyThatCouldEditTellsTheOwner) {
    start(L"");
    field->charFilter = Control::EditControl::kSingleLineFilter;
    const struct {
        const char* name;
        std::function<void(EditControlTest&)> input;
        int changes;
    } cases[] = {
        {"a refused enter", [](EditControlTest& t) { t.chars(u"\r"); }, 1},
        {"a backspace at the start", [](EditControlTest& t) { t.chars(u"\b"); }, 1},
        {"a delete at the end", [](EditControlTest& t) { t.key(VK::Delete); }, 1},
        {"a paste of nothing the filter keeps",
         [](EditControlTest& t) {
             ASSERT_TRUE(System::Clipboard::setText(L"\r\n"));
             t.chars(u"\x16");
         },
         1},
        {"a copy", [](EditControlTest& t) { t.chars(u"\x03"); }, 0},
        {"another control character", [](EditControlTest& t) { t.chars(u"\x05\x1b"); }, 0},
    };
    for (const auto& c : cases) {
        changes = 0;
        c.input(*this);
        EXPECT_EQ(changes, c.changes) << c.name;
        EXPECT_EQ(field->text, L"") << c.name;
    }
}

// A press elsewhere ends the focus: the selection goes, the caret stops blinking and is not drawn, the
// border shows the loss, and the right button no longer opens the field's menu.
TEST_F(EditControlTest, LosingTheFocusEndsSelectionCaretAndMenu) {
    field->contextMenuEnabled = true;
    int menus = 0;
    Window::PopupMenu::setTracker([&](const Window::PopupMenu&, Window::MenuPoint) -> std::uint32_t {
        ++menus;
        return 0;
    });
    start(L"hello");
    chars(u"\x01");  // Ctrl+A
    ASSERT_NE(field->caretTimer.id(), 0u);
    const auto m = field->lines.hitTestTextPosition(5);
    const int caretX = 10 + 4 + static_cast<int>(m.left);
    const int caretY = 10 + 4 + static_cast<int>(std::lround(m.top + m.height / 2));
    EXPECT_EQ(pixel(caretX, caretY), kText);
    now += 1000;
    click(300, 190);
    EXPECT_EQ(dispatcher->focus(), nullptr);
    EXPECT_FALSE(field->hasSelection());
    EXPECT_EQ(field->caretTimer.id(), 0u);
    EXPECT_NE(pixel(caretX, caretY), kText);
    EXPECT_EQ(pixel(10, 10), kBorder);
    at(Message::RButtonDown, 20, 20, Ui::MouseRight);
    at(Message::RButtonUp, 20, 20);
    EXPECT_EQ(menus, 0);
    Window::PopupMenu::setTracker({});
}

// The caret blinks at the desktop's blink time, and the strip it leaves is drawn again as it was: the
// text and a composition being typed at the caret.
TEST_F(EditControlTest, TheCaretBlinksAndRestoresWhatLiesUnderIt) {
    start(L"ab");
    Ui::Testing::sendInputMethodEvent(window, L"にほ", L"");
    const auto m = field->lines.hitTestTextPosition(2);
    const int caretX = 10 + 4 + static_cast<int>(m.left);
    const int underline = 10 + 4 + static_cast<int>(std::lround(m.top + m.height)) - 1;
    ASSERT_EQ(pixel(caretX + 3, underline), kText);
    const int blink = System::Singleton<Setting::SettingService>::instance()->system.caretBlinkTime;
    const auto begin = std::chrono::steady_clock::now();
    while (field->caretVisible && std::chrono::steady_clock::now() - begin < std::chrono::seconds(10))
        Ui::processPendingMessages();
    ASSERT_FALSE(field->caretVisible);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(blink) / 2);
    EXPECT_EQ(pixel(caretX, underline), kText);  // the composition's underline, not a gap in it
    EXPECT_EQ(pixel(caretX + 3, underline), kText);
    Ui::Testing::sendInputMethodEvent(window, L"", L"");
}

// The pointer over the focused field is the I-beam; a key that moves the caret or edits hides it until the
// mouse moves again. Over a field without the focus it stays as it was, and a hover reaches the owner.
TEST_F(EditControlTest, ThePointerIsAnIBeamOverTheFocusedFieldAndHiddenByKeys) {
    const auto requested = [this] { return dispatcher->cursor.requestedCursor; };
    start(L"abc");
    at(Message::MouseMove, 30, 20);
    EXPECT_EQ(requested(), &Window::CursorResource::iBeam);
    key(VK::Left);
    EXPECT_EQ(requested(), &Window::CursorResource::none);
    at(Message::MouseMove, 31, 20);
    EXPECT_EQ(requested(), &Window::CursorResource::iBeam);
    chars(u"x");
    EXPECT_EQ(requested(), &Window::CursorResource::none);
    now += 1000;
    click(300, 190);
    at(Message::MouseMove, 30, 20);
    EXPECT_NE(requested(), &Window::CursorResource::iBeam);
    int hovers = 0;
    field->hoverCallback = [&] { ++hovers; };
    at(Message::MouseHover, 30, 20);
    EXPECT_EQ(hovers, 1);
}

// Tab in a group is no character even where it moves nowhere: alone in the group, with every other member
// unable to take the focus, or in a group that no longer lists the field. The field keeps the focus.
TEST_F(EditControlTest, TabThatFindsNoOtherFieldIsNotHandledAndTypesNothing) {
    auto group = std::make_shared<Control::EditFocusGroup::Group>();
    field->setGroup(group);
    start(L"");
    EXPECT_FALSE(field->procChar(9)) << "alone";
    chars(u"\t");
    Control::EditControl second(&*container, 10, 80, 200, 30);
    second.setGroup(group);
    second.enabled = false;
    EXPECT_FALSE(field->procChar(9)) << "no other can take the focus";
    group->erase(group->begin());
    EXPECT_FALSE(field->procChar(9)) << "not listed";
    EXPECT_EQ(field->text, L"");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(dispatcher->focus(), &*field);
    group->clear();
    field->group.reset();
    second.group.reset();
    // Destroying one member empties the list the others share.
    {
        Control::EditControl member(&*container, 10, 80, 200, 30);
        member.setGroup(group);
        field->setGroup(group);
        ASSERT_EQ(group->size(), 2u);
    }
    EXPECT_TRUE(group->empty());
    field->group.reset();
}

// A field activated by its owner is focused as by a press (caret, right button, border); deactivated, it
// loses all of that. A wheel turned elsewhere ends the focus too.
TEST_F(EditControlTest, ActivationFocusesTheFieldAndAWheelElsewhereEndsIt) {
    field->contextMenuEnabled = true;
    field->setActive(true);
    EXPECT_EQ(dispatcher->focus(), &*field);
    EXPECT_TRUE(field->caretVisible);
    EXPECT_TRUE(field->acceptRightButton);
    EXPECT_NE(field->caretTimer.id(), 0u);
    EXPECT_EQ(pixel(10, 10), kBorderFocus);
    field->setActive(false);
    EXPECT_FALSE(field->acceptRightButton);
    EXPECT_EQ(field->caretTimer.id(), 0u);
    start(L"abc");
    ASSERT_EQ(dispatcher->focus(), &*field);
    Ui::sendMessage(window, Message::MouseWheel, Ui::wheelParam(-120, 0), Ui::packPoint(300, 190));
    EXPECT_EQ(dispatcher->focus(), nullptr);
    EXPECT_EQ(pixel(10, 10), kBorder);
}

// The caret is kept in view with a margin (a quarter of the field, at most two lines across and one line
// down), the text scrolls at most half a margin beyond its end, a drag past the bottom scrolls a quarter of
// the distance, and a text lower than a centring field sits in its middle.
TEST_F(EditControlTest, TheCaretIsKeptInViewWithMargins) {
    int scrolls = 0;
    field->scrollCallback = [&](Control::EditControl&) { ++scrolls; };
    start(std::wstring(200, L'm'));
    const int line = static_cast<int>(std::ceil(field->lineHeight()));
    const int mx = std::min(200 / 4, 2 * line), my = std::min(60 / 4, line);
    scrolls = 0;
    field->updateScroll();
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(field->scrollX, field->contentWidth + mx / 2 - 192);
    // The drawn caret follows the scroll.
    field->procPaint();
    auto m = field->lines.hitTestTextPosition(200);
    EXPECT_EQ(pixel(10 + 4 + static_cast<int>(m.left) - field->scrollX, 10 + 4 + static_cast<int>(m.height / 2)),
              kText);
    field->scrollX = 0;
    field->caret = 50;
    field->updateScroll();
    m = field->lines.hitTestTextPosition(50);
    EXPECT_EQ(field->scrollX, static_cast<int>(m.left + m.width) - 192 + mx);
    field->caret = 10;
    field->updateScroll();
    m = field->lines.hitTestTextPosition(10);
    EXPECT_EQ(field->scrollX, static_cast<int>(m.left) - mx);

    std::wstring lines;
    for (int i = 0; i < 20; ++i) lines += L"x\n";
    start(lines);
    field->updateScroll();
    EXPECT_EQ(field->scrollY, field->contentHeight + my / 2 - 52);
    withKey(VK::Control, VK::Home);
    EXPECT_EQ(field->scrollY, 0);
    at(Message::LButtonDown, 20, 20, Ui::MouseLeft);
    at(Message::MouseMove, 20, 30, Ui::MouseLeft);  // past the drag threshold
    const int before = field->scrollY;
    scrolls = 0;
    at(Message::MouseMove, 20, 10 + 60 + 20, Ui::MouseLeft);
    EXPECT_EQ(field->scrollY, before + 5);
    EXPECT_EQ(scrolls, 1);
    at(Message::MouseMove, 20, 10 + 60 + 3, Ui::MouseLeft);  // inside the 4 pixels past the edge: no scroll
    EXPECT_EQ(field->scrollY, before + 5);
    EXPECT_EQ(scrolls, 1);
    at(Message::LButtonUp, 20, 73);

    field->centreVertically = field->centreHorizontally = true;
    start(L"ab");
    field->updateScroll();
    EXPECT_EQ(field->scrollY, (field->contentHeight - 52) / 2);
    EXPECT_LT(field->scrollY, 0);
    field->procPaint();
    EXPECT_FALSE(anyPixel(15, 14, 60, 66, kText));  // nothing drawn at the left
    EXPECT_TRUE(anyPixel(100, 14, 125, 66, kText));
}

// The moving and clipboard keys as the desktop delivers them (Qt key numbers, the modifier's own press and
// release around the key): lines, ends, pages, Shift selection, Ctrl+Insert, Shift+Delete, Shift+Insert and
// the Ctrl letters.
TEST_F(EditControlTest, DesktopKeysMoveSelectAndUseTheClipboard) {
    constexpr int kHome = 0x01000010, kEnd = 0x01000011, kLeft = 0x01000012, kUp = 0x01000013, kRight = 0x01000014,
                  kDown = 0x01000015, kPageUp = 0x01000016, kPageDown = 0x01000017, kInsert = 0x01000006,
                  kDelete = 0x01000007, kReturn = 0x01000004, kShift = 0x01000020, kControl = 0x01000021;
    const int shift = Ui::Testing::ShiftModifier, control = Ui::Testing::ControlModifier;
    const auto withModifier = [&](int modifierKey, int modifier, int qtKey) {
        Ui::Testing::sendKeyEvent(window, true, modifierKey, 0, L"", false);
        Ui::processPendingMessages();
        desktopKey(qtKey, modifier, L"");
        Ui::Testing::sendKeyEvent(window, false, modifierKey, modifier, L"", false);
        Ui::processPendingMessages();
    };
    start(L"hello world\nsecond");
    desktopKey(kHome, 0, L"");
    EXPECT_EQ(field->caret, 12);
    desktopKey(kUp, 0, L"");
    EXPECT_EQ(field->caret, 0);
    desktopKey(kEnd, 0, L"");
    EXPECT_EQ(field->caret, 11);
    desktopKey(kDown, 0, L"");
    EXPECT_EQ(field->lineStart(field->caret), 12);
    withModifier(kControl, control, kHome);
    EXPECT_EQ(field->caret, 0);
    desktopKey(kRight, 0, L"");
    withModifier(kShift, shift, kEnd);
    EXPECT_EQ(field->selectionStart, 1);
    EXPECT_EQ(field->selectionEnd, 11);
    withModifier(kControl, control, kInsert);
    std::wstring clip;
    ASSERT_TRUE(System::Clipboard::getText(clip));
    EXPECT_EQ(clip, L"ello world");
    withModifier(kShift, shift, kDelete);  // with a selection: a cut
    EXPECT_EQ(field->text, L"h\nsecond");
    withModifier(kShift, shift, kInsert);
    EXPECT_EQ(field->text, L"hello world\nsecond");
    desktopKey(kReturn, 0, L"\r");
    EXPECT_EQ(field->text, L"hello world\n\nsecond");
    withModifier(kControl, control, kEnd);
    desktopKey(kPageUp, 0, L"");
    EXPECT_EQ(field->lineStart(field->caret), 0);  // a view of more than two lines: up to the first
    desktopKey(kPageDown, 0, L"");
    EXPECT_EQ(field->caret, field->textLength);
    desktopKey(kLeft, 0, L"");
    desktopKey('A', control, L"\x01");
    EXPECT_EQ(field->selectionEnd, field->textLength);
    desktopKey('X', control, L"\x18");
    EXPECT_EQ(field->text, L"");
    desktopKey('V', control, L"\x16");
    EXPECT_EQ(field->text, L"hello world\n\nsecond");
}

}  // namespace
