// Labels, text buttons, the wheel button, the clearable label and the value field, driven through the
// dispatcher and read back from the window's target.

#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "system/Utf8.h"
#include "window/ToolTips.h"
#include "window/control/RectControl.h"
#include "window/control/TextControls.h"

namespace {

using namespace ControlTest;
namespace VK = Platform::Ui::VirtualKey;

class TextControlsTest : public Fixture {
public:
    bool wheel(int x, int y, int delta) {
        int sx = x, sy = y;
        Ui::clientToScreen(window, sx, sy);
        return Ui::sendMessage(window, Message::MouseWheel, Ui::wheelParam(delta, 0), Ui::packPoint(sx, sy)) == 0;
    }
    // Text is drawn antialiased: a pixel with more than half the text colour's green is ink (no other
    // colour of the style comes near it).
    bool isInk(int x, int y) const { return ((pixel(x, y) >> 8) & 0xff) > 0xa0; }
    bool anyInk(int x0, int y0, int x1, int y1) const {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (isInk(x, y)) return true;
        return false;
    }
    // The leftmost column of the rectangle that holds ink, or -1.
    int firstTextColumn(int x0, int y0, int x1, int y1) const {
        for (int x = x0; x < x1; ++x)
            if (anyInk(x, y0, x + 1, y1)) return x;
        return -1;
    }
    // The first column and row of ink in a rectangle, relative to its corner; -1 without ink.
    std::pair<int, int> inkCorner(int x0, int y0, int x1, int y1) const {
        int left = -1, top = -1;
        for (int x = x0; x < x1 && left < 0; ++x)
            if (anyInk(x, y0, x + 1, y1)) left = x - x0;
        for (int y = y0; y < y1 && top < 0; ++y)
            if (anyInk(x0, y, x1, y + 1)) top = y - y0;
        return {left, top};
    }
    void clear(int x, int y, int w, int h) {
        Control::RectControl blank(&*container, x, y, w, h);
        blank.fillBrush = target.brushSet.Background.createResource().get();
        blank.procPaint();
    }
    // The ink corner of a text laid out in the format and drawn at (x, y) of a plain rectangle at (0, 100).
    std::pair<int, int> reference(const std::shared_ptr<const Platform::Text::TextFormat>& format,
                                  const std::wstring& text, int x, int y, int width = 160) {
        Control::RectControl plain(&*container, 0, 100, 160, 60);
        plain.fillBrush = target.brushSet.Background.createResource().get();
        plain.paintCallback = [&](Control::RectControl& r) {
            r.drawTextLayout(*Control::makeTextLayout(format, text), static_cast<float>(x), static_cast<float>(y),
                             Control::brushOf(target.brushSet.Text));
        };
        plain.procPaint();
        return inkCorner(0, 100, width, 160);
    }
};

TEST_F(TextControlsTest, LabelIsPlacedByItsAlignmentAndTakesNoInput) {
    Control::TextControl label(&*container, 0, 0, 100, 20, L"llll", 1);
    EXPECT_TRUE(std::find(dispatcher->objects().begin(), dispatcher->objects().end(), &label) ==
                dispatcher->objects().end());
    const auto layout = Control::makeTextLayout(label.textFormat, label.text);
    const Control::TextSize size = Control::textSize(*layout);
    label.backgroundBrush = &target.brushSet.Background;
    label.procPaint();
    // The glyphs' ink starts a little right of the layout's left edge: compare the two alignments.
    const int centred = firstTextColumn(0, 0, 100, 20);
    ASSERT_GE(centred, 0);
    label.alignment = 0;
    label.procPaint();
    const int left = firstTextColumn(0, 0, 100, 20);
    EXPECT_EQ(centred - left, (100 - size.width) / 2);
    label.frameBrush = &target.brushSet.Border;
    label.procPaint();
    EXPECT_EQ(firstTextColumn(0, 0, 100, 20), left + 2);
    EXPECT_EQ(pixel(0, 0), kBorder);
}

TEST_F(TextControlsTest, TextButtonKeepsItsTextThreePixelsFromTheEdge) {
    Control::TextButtonControl button(&*container, 10, 10, 30, 20, L"a very long caption");
    int clicks = 0;
    button.clickCallback = [&](Control::ButtonControl&) { ++clicks; };
    button.procPaint();
    const int first = firstTextColumn(10, 10, 40, 30);
    ASSERT_GE(first, 13);
    EXPECT_LE(first, 15);
    click(20, 20);
    EXPECT_EQ(clicks, 1);
}

TEST_F(TextControlsTest, DropDownButtonDrawsItsArrowAQuarterTextHeightFromTheRight) {
    Control::TextButtonWheelControl selector(&*container, 0, 0, 80, 24);
    selector.procPaint();
    const int H =
        Control::textSize(*Control::makeTextLayout(Control::styleTextFormat(Control::StyleFont::Control), L"")).height;
    const float u = H / 5.0f, right = 80 - 0.25f * H;
    // Ink in the arrow's middle and near its top right corner; the body right of the corner and left of it.
    EXPECT_TRUE(isInk(static_cast<int>(right - 1.5f * u), 12));
    EXPECT_TRUE(isInk(static_cast<int>(right) - 2, static_cast<int>(12 - u) + 1));
    EXPECT_EQ(pixel(static_cast<int>(right) + 1, 12), kBody);
    EXPECT_FALSE(isInk(static_cast<int>(right - 3 * u) - 1, 12));
}

TEST_F(TextControlsTest, WheelButtonTakesTheWheelOnlyWhenItsPredicateSays) {
    struct Below : Control::TextButtonControl {
        using TextButtonControl::TextButtonControl;
        void procMouseWheel(int, int, std::int32_t delta) override { received += delta; }
        int received = 0;
    } below(&*container, 0, 0, 200, 100, L"");
    below.acceptWheel = true;
    Control::TextButtonWheelControl selector(&*container, 10, 10, 80, 20);
    int turned = 0;
    selector.setWheelCallback([&](Control::TextButtonWheelControl&, int delta) { turned += delta; });
    bool allow = true;
    selector.wheelPredicate = [&](Control::TextButtonWheelControl&) { return allow; };
    at(Message::MouseMove, 20, 15);
    wheel(20, 15, 120);
    EXPECT_EQ(turned, 120);
    EXPECT_EQ(below.received, 0);
    allow = false;
    now += 10000;  // not the sticky wheel target any more
    wheel(20, 15, -120);
    EXPECT_EQ(turned, 120);
    EXPECT_EQ(below.received, -120);
}

TEST_F(TextControlsTest, ClearBoxShowsOnHoverWhenClearingIsPossibleAndClearsOnAPressInIt) {
    Control::TextClearButtonControl label(&*container, 10, 10, 100, 20);
    label.text = L"name";
    int cleared = 0;
    label.clearCallback = [&] { ++cleared; };
    bool possible = false;
    label.canClear = [&] { return possible; };
    at(Message::MouseMove, 100, 20);
    EXPECT_FALSE(label.clearShown);
    at(Message::MouseMove, 200, 150);
    possible = true;
    at(Message::MouseMove, 100, 20);
    EXPECT_TRUE(label.clearShown);
    at(Message::MouseMove, 101, 20);
    EXPECT_TRUE(label.overClear);
    EXPECT_EQ(pixel(96, 14), kBodyHover);  // inside the box, clear of the cross
    at(Message::LButtonDown, 101, 20, Ui::MouseLeft);
    at(Message::LButtonUp, 101, 20);
    EXPECT_EQ(cleared, 1);
    EXPECT_FALSE(label.clearShown);
}

TEST_F(TextControlsTest, ClearBoxCrossHasRoundEnds) {
    // A 44-high label: the cross sits in the 40-pixel square at (70, 12), its strokes 6 pixels wide from
    // (0.3, 0.3) to (0.7, 0.7) and from (0.3, 0.7) to (0.7, 0.3) of the square. Round ends reach 3 pixels
    // past each end point, so the pixels just outside the ends along the strokes are ink; square ends
    // would leave them the box's colour.
    Control::TextClearButtonControl label(&*container, 10, 10, 100, 44);
    label.text = L"name";
    label.clearCallback = [] {};
    at(Message::MouseMove, 20, 30);
    ASSERT_TRUE(label.clearShown);
    EXPECT_EQ(pixel(75, 17), kBody);  // the box, clear of the cross
    EXPECT_EQ(pixel(89, 31), kText);  // the strokes cross at the centre
    EXPECT_EQ(pixel(80, 22), kText);  // before (0.3, 0.3)
    EXPECT_EQ(pixel(80, 41), kText);  // before (0.3, 0.7)
    EXPECT_EQ(pixel(99, 41), kText);  // past (0.7, 0.7)
}

TEST_F(TextControlsTest, ValueFieldFollowsTheTypingWhileItMatchesAndReportsOneGesture) {
    Control::ButtonInputControl field(&*container, 10, 10, 120, 24);
    field.acceptPattern = L"^([0-9a-zA-Z]{6}|)$";
    field.edit.charFilter = Control::EditControl::kHexColorFilter;
    field.setValue(L"ff0000", true, false);
    std::vector<std::string> log;
    field.valueChangedCallback = [&](Control::ButtonInputControl& f) {
        log.push_back(System::wideToUtf8(f.valueText));
    };
    field.beginChangeCallback = [&](Control::ButtonInputControl&) { log.push_back("begin"); };
    field.endChangeCallback = [&](Control::ButtonInputControl&) { log.push_back("end"); };

    click(30, 20);
    EXPECT_TRUE(field.edit.visible);
    EXPECT_FALSE(field.button.visible);
    EXPECT_EQ(dispatcher->focus(), &field.edit);
    EXPECT_EQ(field.edit.selectionStart, 0);
    EXPECT_EQ(field.edit.selectionEnd, 6);
    EXPECT_EQ(field.edit.caret, 6);
    for (const char16_t c : std::u16string(u"abcd12")) Ui::sendMessage(window, Message::Char, c, 0);
    // Four characters do not match: the value stays; the sixth makes them the value.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "abcd12"}));
    Ui::sendMessage(window, Message::KeyDown, VK::Escape, 0);
    EXPECT_EQ(dispatcher->focus(), nullptr);
    EXPECT_TRUE(field.button.visible);
    EXPECT_EQ(field.valueText, L"abcd12");  // Escape keeps what was typed
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "abcd12", "end"}));

    // Deleting everything: the empty alternative matches.
    log.clear();
    click(30, 20);
    Ui::sendMessage(window, Message::Char, 8, 0);
    EXPECT_EQ(field.valueText, L"");
    EXPECT_EQ(log, (std::vector<std::string>{"begin", ""}));
}

TEST_F(TextControlsTest, ValueFieldShowsItsPlaceholderOnlyWhileEmptyAndEnabled) {
    Control::ButtonInputControl field(&*container, 10, 10, 120, 24);
    field.acceptPattern = L"^(.*)$";
    field.placeholderText = L"WWWW";
    field.procPaint();
    EXPECT_TRUE(anyInk(10, 10, 130, 34));
    field.setValue(L"", true, false);
    field.button.enabled = false;
    field.procPaint();
    EXPECT_FALSE(anyInk(10, 10, 130, 34));
    EXPECT_EQ(pixel(70, 22), kGrouping);
}

TEST_F(TextControlsTest, TabMovesBetweenValueFieldsOfAFocusGroup) {
    Control::ButtonInputControl first(&*container, 10, 10, 120, 24), second(&*container, 10, 50, 120, 24);
    std::vector<std::string> log;
    for (Control::ButtonInputControl* field : {&first, &second}) {
        field->acceptPattern = L"^(.*)$";
        field->beginChangeCallback = [&log, field, &first](Control::ButtonInputControl&) {
            log.push_back(field == &first ? "begin 1" : "begin 2");
        };
        field->endChangeCallback = [&log, field, &first](Control::ButtonInputControl&) {
            log.push_back(field == &first ? "end 1" : "end 2");
        };
    }
    first.setValue(L"one", true, false);
    second.setValue(L"second", true, false);
    auto group = std::make_shared<Control::EditFocusGroup::Group>();
    first.edit.setGroup(group);
    second.edit.setGroup(group);

    click(30, 20);
    chars(u"x\t");
    // Leaving ends the first field's gesture; arriving selects the whole value with the caret at its end.
    EXPECT_TRUE(first.button.visible);
    EXPECT_FALSE(first.edit.visible);
    EXPECT_EQ(first.valueText, L"x");
    EXPECT_EQ(dispatcher->focus(), &second.edit);
    EXPECT_FALSE(second.button.visible);
    EXPECT_EQ(second.edit.selectionStart, 0);
    EXPECT_EQ(second.edit.selectionEnd, 6);
    EXPECT_EQ(second.edit.caret, 6);
    EXPECT_EQ(log, (std::vector<std::string>{"begin 1", "end 1"}));
    // A disabled field is passed over.
    first.enabled = false;
    chars(u"\t");
    EXPECT_EQ(dispatcher->focus(), &second.edit);
    EXPECT_FALSE(first.edit.visible);
}

TEST_F(TextControlsTest, IconOfATextButtonIsDimmedUnlessActive) {
    Control::Bitmap white;
    white.generator = [](std::shared_ptr<Platform::Draw2d::Bitmap>* out) {
        const std::vector<std::uint8_t> pixels(4 * 4 * 4, 0xff);
        Platform::Draw2d::Bitmap::create(4, 4, Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied, pixels.data(), 16,
                                         Platform::Draw2d::PixelOrder::Bgra, Platform::Draw2d::AlphaMode::Premultiplied,
                                         out);
    };
    Control::TextIconButtonControl button(&*container, 10, 10, 100, 20, L"");
    button.iconBitmap = &white;
    button.procMove();
    button.procPaint();
    // Idle: no fill behind the picture (the square's edge keeps the body), the picture at 0.7 over it.
    EXPECT_EQ(pixel(92, 12), kBody);
    const std::uint32_t dimmed = pixel(100, 20);
    EXPECT_NEAR(static_cast<int>(dimmed & 0xff), 0xb2, 3);
    button.iconActive = true;
    button.procPaint();
    EXPECT_EQ(pixel(92, 12), kBodyPress);
    EXPECT_EQ(pixel(100, 20), 0xffffffu);
    // Hovered and active, the square keeps the pressed colour rather than the hover one.
    at(Message::MouseMove, 100, 20);
    ASSERT_TRUE(button.icon.hovered);
    EXPECT_EQ(pixel(92, 12), kBodyPress);
}

TEST_F(TextControlsTest, IconOfATextButtonTakesItsOwnPressesAtTheRightEnd) {
    Control::Bitmap picture;
    picture.generator = [](std::shared_ptr<Platform::Draw2d::Bitmap>* out) {
        Platform::Draw2d::Bitmap::create(4, 4, Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied, nullptr, 0,
                                         Platform::Draw2d::PixelOrder::Bgra, Platform::Draw2d::AlphaMode::Premultiplied,
                                         out);
    };
    Control::TextIconButtonControl button(&*container, 10, 10, 100, 20, L"scene");
    int clicks = 0, iconClicks = 0;
    button.clickCallback = [&](Control::ButtonControl&) { ++clicks; };
    button.iconClickCallback = [&](Control::TextIconButtonControl&) { ++iconClicks; };
    click(100, 20);  // no picture: no icon part, the button takes it
    EXPECT_EQ(clicks, 1);
    button.iconBitmap = &picture;
    button.procMove();
    EXPECT_EQ(button.icon.rect, (Window::ControlRect{90, 10, 20, 20}));
    at(Message::MouseMove, 200, 150);
    click(100, 20);
    EXPECT_EQ(iconClicks, 1);
    EXPECT_EQ(clicks, 1);
    // Hovered, the icon's square shows the hover colour; the rest of the button is idle.
    EXPECT_EQ(pixel(93, 14), kBodyHover);
    EXPECT_EQ(pixel(60, 12), kBody);
    click(40, 20);
    EXPECT_EQ(clicks, 2);
}

TEST_F(TextControlsTest, TrimmedTextEndsInAnEllipsisWithinTheWidthLessFour) {
    // Capital W's fill the whole text height; the ellipsis only marks the baseline. The last W drawn ends
    // before the sign, and the sign ends within w - 4 of the text's start.
    const std::wstring longText(20, L'W');
    Control::TextButtonControl button(&*container, 10, 10, 60, 20, 2u);
    button.text = longText;
    Control::TextControl label(&*container, 10, 40, 60, 20, longText, 2);
    button.procPaint();
    label.procPaint();
    for (const int top : {10, 40}) {
        int last = -1;
        for (int x = 10; x < 70; ++x)
            if (anyInk(x, top + 2, x + 1, top + 18)) last = x;
        ASSERT_GT(last, 10);
        // The start is 3 for the button (raised to the minimum) and 0 for the label.
        const int start = top == 10 ? 13 : 10;
        EXPECT_LT(last, start + 60 - 4) << top;
        // Ink right at the end, but only low down: the sign's dots, not a letter cut by the edge.
        EXPECT_FALSE(anyInk(last - 1, top + 2, last + 1, top + 10)) << top;
    }
}

TEST_F(TextControlsTest, LabelWithoutAlignmentTableEntryStandsAtItsCorner) {
    // Alignment 3 sits 2 pixels in from the corner, any other value at the corner itself.
    struct Case {
        std::uint32_t alignment;
        int offset;
    };
    int first[2] = {}, top[2] = {};
    const Case cases[] = {{3, 2}, {7, 0}};
    for (int i = 0; i < 2; ++i) {
        Control::TextControl label(&*container, 10 + 70 * i, 10, 60, 40, L"l", cases[i].alignment);
        label.procPaint();
        first[i] = firstTextColumn(10 + 70 * i, 10, 70 + 70 * i, 50) - 70 * i;
        for (int y = 10; y < 50 && !top[i]; ++y)
            if (anyInk(10 + 70 * i, y, 70 + 70 * i, y + 1)) top[i] = y;
    }
    EXPECT_EQ(first[0] - first[1], 2);
    EXPECT_EQ(top[0] - top[1], 2);
}

TEST_F(TextControlsTest, LabelWithoutItsOwnTextBrushDrawsInTheTextColour) {
    Control::TextControl label(&*container, 10, 10, 60, 20, L"WWW", 0);
    label.textBrush = nullptr;
    label.procPaint();
    EXPECT_TRUE(anyPixel(10, 10, 70, 30, kText));
}

TEST_F(TextControlsTest, DisabledTextButtonsDrawTheirTextInTheDisabledColour) {
    // The brightest channel over the text is the text colour (antialiased edges are darker).
    const auto brightest = [&](int x0, int y0, int x1, int y1) {
        int m = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) m = std::max(m, static_cast<int>(pixel(x, y) & 0xff));
        return m;
    };
    Control::TextButtonControl button(&*container, 10, 10, 80, 20, L"WWW");
    Control::TextIconButtonControl iconButton(&*container, 10, 40, 80, 20, L"WWW");
    for (Control::ButtonControl* b :
         {static_cast<Control::ButtonControl*>(&button), static_cast<Control::ButtonControl*>(&iconButton)}) {
        b->procPaint();
        const int top = b == &button ? 10 : 40;
        EXPECT_EQ(brightest(13, top + 3, 87, top + 17), static_cast<int>(kText & 0xff));
        b->enabled = false;
        b->procPaint();
        EXPECT_EQ(brightest(13, top + 3, 87, top + 17), static_cast<int>(kTextDisable & 0xff));
    }
}

// A trimmed label is clipped at its layout box, w - 4 wide: in a label too narrow for the ellipsis the
// sign is cut there, not drawn on to the label's edge.
TEST_F(TextControlsTest, TrimmedTextIsClippedAtItsLayoutBox) {
    // The sign's dots are small and antialiased: any green well above the background's is ink here.
    const auto inked = [&](int x0, int x1) {
        for (int y = 10; y < 30; ++y)
            for (int x = x0; x < x1; ++x)
                if (((pixel(x, y) >> 8) & 0xff) > 0x60) return true;
        return false;
    };
    // At x = 10 and 10 wide, the box ends at 16.
    Control::TextControl label(&*container, 10, 10, 10, 20, std::wstring(20, L'W'), 2);
    label.procPaint();
    EXPECT_TRUE(inked(10, 16));
    EXPECT_FALSE(inked(16, 20));
}

TEST_F(TextControlsTest, ClearBoxTakesPressesOnlyInTheLastHeightLessTwoPixels) {
    // A 100 x 20 label at x = 10: the box's hot part starts at 100 - 20 + 2 = 82, window x 92.
    for (const auto& [x, clears] : {std::pair{91, 0}, std::pair{92, 1}}) {
        Control::TextClearButtonControl label(&*container, 10, 10, 100, 20);
        int cleared = 0;
        label.clearCallback = [&] { ++cleared; };
        at(Message::MouseMove, x, 20);
        click(x, 20);
        EXPECT_EQ(cleared, clears) << x;
        at(Message::MouseMove, 200, 150);
    }
}

TEST_F(TextControlsTest, IconOfATextButtonHasItsOwnTooltipAndHoldsNoPress) {
    Control::Bitmap picture;
    picture.generator = [](std::shared_ptr<Platform::Draw2d::Bitmap>* out) {
        Platform::Draw2d::Bitmap::create(4, 4, Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied, nullptr, 0,
                                         Platform::Draw2d::PixelOrder::Bgra, Platform::Draw2d::AlphaMode::Premultiplied,
                                         out);
    };
    Control::TextIconButtonControl button(&*container, 10, 10, 100, 20, L"scene");
    button.iconBitmap = &picture;
    button.iconTooltipText = L"参照";
    button.tooltipText = L"名前";
    button.procMove();
    Window::ToolTips::hide();
    for (const auto& [x, tip] : {std::pair{100, L"参照"}, std::pair{40, L"名前"}}) {
        at(Message::MouseMove, x, 20);
        Ui::sendMessage(window, Message::MouseHover, 0, Ui::packPoint(x, 20));
        EXPECT_TRUE(Window::ToolTips::isVisible()) << x;
        EXPECT_EQ(Window::ToolTips::text(), tip) << x;
        EXPECT_EQ(Window::ToolTips::time(), -1) << x;
    }
    at(Message::MouseMove, 100, 20);
    at(Message::LButtonDown, 100, 20, Ui::MouseLeft);
    EXPECT_FALSE(dispatcher->isCaptured());
    at(Message::LButtonUp, 100, 20);
    Window::ToolTips::hide();
}

TEST_F(TextControlsTest, EnterEndsTheEditingOfAValueFieldAndKeepsTheValue) {
    Control::ButtonInputControl field(&*container, 10, 10, 120, 24);
    field.acceptPattern = L"^(.*)$";
    field.setValue(L"one", true, false);
    int ends = 0;
    field.endChangeCallback = [&](Control::ButtonInputControl&) { ++ends; };
    click(30, 20);
    chars(u"two");
    key(VK::Return);
    EXPECT_EQ(dispatcher->focus(), nullptr);
    EXPECT_TRUE(field.button.visible);
    EXPECT_FALSE(field.edit.visible);
    EXPECT_EQ(field.valueText, L"two");
    EXPECT_EQ(ends, 1);
}

// A field with a default value: a text that does not fit leaves the last good value, a text set from outside
// that does not fit becomes the default, and emptying the field falls back to the default.
TEST_F(TextControlsTest, ValueFieldFallsBackToItsDefaultWhenEmptied) {
    Control::ButtonInputControl field(&*container, 10, 10, 120, 24);
    field.acceptPattern = L"^([0-9]{2})$";
    field.defaultText = L"00";
    field.setValue(L"abc", true, false);
    EXPECT_EQ(field.valueText, L"00");
    EXPECT_EQ(field.edit.text, L"00");
    field.setValue(L"42", true, false);
    std::vector<std::string> log;
    field.valueChangedCallback = [&](Control::ButtonInputControl& f) {
        log.push_back(System::wideToUtf8(f.valueText));
    };
    field.beginChangeCallback = [&](Control::ButtonInputControl&) { log.push_back("begin"); };
    click(30, 20);
    chars(u"7");
    EXPECT_EQ(field.valueText, L"42");
    chars(u"\b");
    EXPECT_EQ(field.edit.text, L"");
    EXPECT_EQ(field.valueText, L"00");
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "00"}));
}

// Where each kind of text control puts its text, against the same layout drawn at the expected corner in
// a plain rectangle below: the ink must start at the same offset from the control's corner, across and down.
TEST_F(TextControlsTest, TextStandsWhereItsAlignmentOrStylePutsIt) {
    const std::wstring text = L"Hg";
    const auto controlFormat = Control::styleTextFormat(Control::StyleFont::Control);
    const auto editFormat = Control::styleTextFormat(Control::StyleFont::EditControl);
    const Control::TextSize c = Control::textSize(*Control::makeTextLayout(controlFormat, text));
    const Control::TextSize e = Control::textSize(*Control::makeTextLayout(editFormat, text));
    ASSERT_GT(c.height, 12);  // a button 12 high puts it at its 3-pixel minimum
    struct Case {
        const char* what;
        std::function<std::unique_ptr<Window::WindowControl>()> make;
        int w, h, x, y;
        bool edit = false;
        std::wstring caption = L"Hg";
    };
    const auto label = [&](std::uint32_t alignment, bool framed) {
        return [&, alignment, framed] {
            auto l = std::make_unique<Control::TextControl>(&*container, 0, 0, 100, 20, text, alignment);
            if (framed) l->frameBrush = &target.brushSet.Border;
            return std::unique_ptr<Window::WindowControl>(std::move(l));
        };
    };
    const auto textButton = [&](std::uint32_t style, int w, int h, const std::wstring& caption = L"Hg") {
        return [&, style, w, h, caption] {
            auto b = std::make_unique<Control::TextButtonControl>(&*container, 0, 0, w, h, style);
            b->text = caption;
            return std::unique_ptr<Window::WindowControl>(std::move(b));
        };
    };
    const Case cases[] = {
        {"label, alignment 0", label(0, false), 100, 20, 0, (20 - c.height) / 2},
        {"label, alignment 1, framed", label(1, true), 100, 20, 2 + (100 - c.width) / 2, 2 + (20 - c.height) / 2},
        {"label, alignment 1", label(1, false), 100, 20, (100 - c.width) / 2, (20 - c.height) / 2},
        {"label, alignment 2", label(2, false), 100, 20, 0, (20 - c.height) / 2},
        {"label, alignment 3, framed", label(3, true), 100, 20, 4, 4},
        {"label, another alignment", label(9, false), 100, 20, 0, 0},
        {"button, style 0", textButton(0, 100, 40), 100, 40, (100 - c.width) / 2, (40 - c.height) / 2},
        {"button, style 0, lower than its text", textButton(0, 100, 12), 100, 12, (100 - c.width) / 2, 3},
        {"button, style 1", textButton(1, 100, 40), 60, 40, std::max(c.height / 6, 3), (40 - c.height) / 2},
        {"button, style 2", textButton(2, 100, 40), 100, 40, (100 - c.width) / 2, (40 - c.height) / 2},
        {"button, another style", textButton(5, 100, 40), 100, 40, 3, 3},
        {"button, style 0, narrower than its text", textButton(0, 30, 40, L"Hg Hg Hg Hg"), 30, 40, 3,
         (40 - c.height) / 2, false, L"Hg Hg Hg Hg"},
        {"icon button",
         [&] {
             return std::unique_ptr<Window::WindowControl>(
                 std::make_unique<Control::TextIconButtonControl>(&*container, 0, 0, 100, 40, text));
         },
         100, 40, std::max(3, (100 - c.width) / 2), std::max(3, (40 - c.height) / 2)},
        {"clear label",
         [&] {
             auto l = std::make_unique<Control::TextClearButtonControl>(&*container, 0, 0, 100, 40);
             l->text = text;
             return std::unique_ptr<Window::WindowControl>(std::move(l));
         },
         100, 40, 0, (40 - c.height) / 2},
        {"value field",
         [&] {
             auto f = std::make_unique<Control::ButtonInputControl>(&*container, 0, 0, 100, 40);
             f->acceptPattern = L"^(.*)$";
             f->setValue(text, true, false);
             return std::unique_ptr<Window::WindowControl>(std::move(f));
         },
         100, 40, (100 - e.width) / 2, (40 - e.height) / 2, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto expected = reference(k.edit ? editFormat : controlFormat, k.caption, k.x, k.y, k.w);
        ASSERT_GE(expected.first, 0);
        clear(0, 0, 160, 60);
        const std::unique_ptr<Window::WindowControl> control = k.make();
        container->procMove();
        control->procPaint();
        EXPECT_EQ(inkCorner(0, 0, k.w, k.h), expected);
    }
}

// Typing hides the pointer and shows the text cursor over the field; when the editing ends the pointer
// comes back as the window's default one.
TEST_F(TextControlsTest, ValueFieldGivesThePointerBackWhenTheEditingEnds) {
    Control::ButtonInputControl field(&*container, 10, 10, 120, 24);
    field.acceptPattern = L"^(.*)$";
    for (const bool byPress : {false, true}) {
        SCOPED_TRACE(byPress ? "a press elsewhere" : "Enter");
        click(30, 20);
        ASSERT_EQ(dispatcher->focus(), &field.edit);
        at(Message::MouseMove, 31, 20);
        EXPECT_EQ(dispatcher->cursor.requestedCursor, &Window::CursorResource::iBeam);
        chars(u"a");
        ASSERT_NE(dispatcher->cursor.requestedCursor, dispatcher->cursor.defaultCursor);
        if (byPress) {
            click(200, 150);
        } else {
            key(VK::Return);
        }
        EXPECT_EQ(dispatcher->focus(), nullptr);
        EXPECT_TRUE(field.button.visible);
        EXPECT_EQ(dispatcher->cursor.requestedCursor, dispatcher->cursor.defaultCursor);
    }
}

// With a large font the drop-down text leaves a sixth of its height on the left, more than the minimum.
class LargeTextControlsTest : public TextControlsTest {
    std::string styleConf() const override {
        std::string style = TextControlsTest::styleConf();
        style.replace(style.find("Control=12"), 10, "Control=40");
        return style;
    }
};

TEST_F(LargeTextControlsTest, DropDownTextStartsASixthOfItsHeightFromTheLeft) {
    const auto format = Control::styleTextFormat(Control::StyleFont::Control);
    const Control::TextSize size = Control::textSize(*Control::makeTextLayout(format, L"Hg"));
    ASSERT_GE(size.height / 6, 5);
    const auto expected = reference(format, L"Hg", size.height / 6, (60 - size.height) / 2);
    clear(0, 0, 160, 60);
    Control::TextButtonWheelControl selector(&*container, 0, 0, 160, 60);
    selector.text = L"Hg";
    selector.procPaint();
    EXPECT_EQ(inkCorner(0, 0, 100, 60), expected);
}

// Each way of leaving the field ends the editing once and keeps what was typed: a press elsewhere, a wheel
// elsewhere, and the window losing the keyboard focus.
TEST_F(TextControlsTest, ValueFieldEndsItsEditingWhenTheFocusGoesElsewhere) {
    Control::ButtonInputControl field(&*container, 10, 10, 120, 24);
    field.acceptPattern = L"^(.*)$";
    int ends = 0;
    field.endChangeCallback = [&](Control::ButtonInputControl&) { ++ends; };
    const std::pair<const char*, std::function<void()>> leaves[] = {
        {"press", [&] { click(200, 150); }},
        {"wheel", [&] { wheel(200, 150, 120); }},
        {"window", [&] { Ui::sendMessage(window, Message::KillFocus, 0, 0); }},
    };
    int expectedEnds = 0;
    for (const auto& [name, leave] : leaves) {
        click(30, 20);
        ASSERT_EQ(dispatcher->focus(), &field.edit) << name;
        EXPECT_TRUE(field.edit.caretVisible) << name;
        chars(u"a");
        leave();
        EXPECT_EQ(dispatcher->focus(), nullptr) << name;
        EXPECT_TRUE(field.button.visible) << name;
        EXPECT_FALSE(field.edit.visible) << name;
        EXPECT_EQ(ends, ++expectedEnds) << name;
        EXPECT_EQ(field.valueText, L"a") << name;
    }
    // Editing without a change reports no end.
    click(30, 20);
    key(VK::Escape);
    EXPECT_EQ(ends, expectedEnds);
}

}  // namespace
