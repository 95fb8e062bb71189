// The slider input driven through the dispatcher: drags in every mode, the wheel with Ctrl, the repeat
// buttons, typed values (refused texts among them), Enter and Escape; each gesture reports one begin and
// one end around its changes.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ControlFixture.h"
#include "system/Config.h"
#include "system/IniFile.h"
#include "system/Timer.h"
#include "system/Utf8.h"
#include "window/control/SliderInputControl.h"

namespace {

using namespace ControlTest;
namespace VK = Platform::Ui::VirtualKey;
using Control::SliderInputControl;

class SliderInputControlTest : public Fixture {
public:
    // The slider at (10, 10), 200 × 24: repeat buttons 12 wide at both ends, the face from x 22 to 198.
    static constexpr int kLeft = 10, kTop = 10, kWidth = 200, kHeight = 24, kFaceLeft = 22, kFaceWidth = 176;

    void SetUp() override {
        Fixture::SetUp();
        auto& style = System::Singleton<Setting::SettingService>::instance()->style;
        const std::pair<const char*, const char*> colours[] = {{"ButtonBodySelect", "777777"},
                                                               {"SliderCursor", "0000aa"},
                                                               {"SliderThumbBody", "00aa00"},
                                                               {"SliderThumbBodyFocus", "aa0000"},
                                                               {"SliderThumbBorder", "aaaa00"}};
        for (const auto& [key, colour] : colours) style.findOrAddValue("Color", key).text = colour;
        sliderSettings.moveMode = 2;
        SliderInputControl::settingsSource = [this] { return sliderSettings; };
    }
    void TearDown() override {
        SliderInputControl::settingsSource = &SliderInputControl::readSettings;
        SliderInputControl::calculator = nullptr;
        Fixture::TearDown();
    }

    // A slider that logs its gesture: "begin", each value ("v=…"), "end".
    std::unique_ptr<SliderInputControl> makeSlider(double value, double minimum, double maximum, double step) {
        auto slider = std::make_unique<SliderInputControl>(&*container, kLeft, kTop, kWidth, kHeight);
        slider->setRange(value, minimum, maximum, step);
        slider->beginChangeCallback = [this](SliderInputControl&) { log.push_back("begin"); };
        slider->changeCallback = [this](SliderInputControl& s) {
            log.push_back("v=" + System::wideToUtf8(s.valueText));
        };
        slider->endChangeCallback = [this](SliderInputControl&) { log.push_back("end"); };
        return slider;
    }
    void press(int x) {
        now += 2000;  // never the second press of a double click
        at(Message::MouseMove, x, 20);
        at(Message::LButtonDown, x, 20, Ui::MouseLeft);
    }
    void drag(int x) { at(Message::MouseMove, x, 20, Ui::MouseLeft); }
    void release(int x) { at(Message::LButtonUp, x, 20); }
    bool wheel(int x, int y, int delta) {
        now += 1000;
        int sx = x, sy = y;
        Ui::clientToScreen(window, sx, sy);
        return Ui::sendMessage(window, Message::MouseWheel, Ui::wheelParam(delta, 0), Ui::packPoint(sx, sy)) == 0;
    }
    void type(const std::u16string& text) { chars(text); }

    static constexpr std::uint32_t kSelect = 0x777777, kCursor = 0x0000aa, kThumb = 0x00aa00, kThumbFocus = 0xaa0000,
                                   kThumbBorder = 0xaaaa00;
    SliderInputControl::Settings sliderSettings;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(SliderInputControlTest, ValueTextShowsTheScaledUnits) {
    struct Case {
        double step, value;
        const wchar_t* zeroText;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {0.001, -0.005, L"", L"-0.005"},
        {0.001, 12.345, L"", L"12.345"},
        {0.1, 0.0, L"", L"0.0"},
        {1, -42, L"", L"-42"},
        {0.01, 0.0, L"なし", L""},
        {0.01, 3.0, L"なし", L"3.00"},
        // A step that is no power of ten shows the value, not its units, with the decimals it needs.
        {0.5, -2.5, L"", L"-2.5"},
        {0.05, 0.35, L"", L"0.35"},
        {0.25, 99.75, L"", L"99.75"},
        {1.0 / 3, 2.0 / 3, L"", L"0.7"},
        {1e-9 / 3, -1e-9, L"", L"-0.000000001"},
    };
    for (const Case& c : cases) {
        auto slider = std::make_unique<SliderInputControl>(&*container, kLeft, kTop, kWidth, kHeight);
        slider->zeroText = c.zeroText;
        slider->setRange(1.0, -100, 100, c.step);
        slider->setValue(c.value);
        EXPECT_EQ(slider->valueText, c.shown) << c.step << " " << c.value;
        // setValue keeps the edit's text with the value and reports nothing.
        EXPECT_EQ(slider->edit.text, slider->valueText);
    }
    EXPECT_TRUE(log.empty());
}

// The text follows the range it is given even where the units stay the same: a value at the largest unit
// (the one a field holds before it is given any), and a field given a finer step.
TEST_F(SliderInputControlTest, SetRangeShowsTheValueInTheNewScale) {
    auto slider = std::make_unique<SliderInputControl>(&*container, kLeft, kTop, kWidth, kHeight);
    slider->setRange(1e12, 0, 1e12, 1);
    EXPECT_EQ(slider->valueText, L"2147483647");
    EXPECT_EQ(slider->edit.text, L"2147483647");
    slider->setRange(1000, 0, 2000, 1);
    slider->setRange(1, 0, 2, 0.001);
    EXPECT_EQ(slider->value, 1000);
    EXPECT_EQ(slider->valueText, L"1.000");
    EXPECT_EQ(slider->edit.text, L"1.000");
}

// With the converter the field holds the converted value at the converter's own step: the range passes
// through it with the flag set for the maximum only, a value set or read with the flag of a last point
// that is not also the first.
TEST_F(SliderInputControlTest, ConverterShapesTheRangeAndTheValueByTheMarks) {
    std::vector<std::pair<double, bool>> calls;
    auto slider = std::make_unique<SliderInputControl>(&*container, kLeft, kTop, kWidth, kHeight);
    slider->converter = true;
    slider->converterStep = 0.5;
    slider->toInternal = [&calls](double v, bool flag) {
        calls.emplace_back(v, flag);
        return flag ? v * 10 : v * 2;
    };
    slider->toExternal = [](double v, bool flag) { return flag ? v / 10 : v / 2; };
    slider->setRange(3, 1, 50, 0.001);
    const std::vector<std::pair<double, bool>> rangeCalls = {{3, false}, {1, false}, {50, true}, {3, false}};
    EXPECT_EQ(calls, rangeCalls);
    EXPECT_EQ(slider->scale, 2);
    EXPECT_EQ(slider->defaultValue, 12);
    EXPECT_EQ(slider->minimum, 4);
    EXPECT_EQ(slider->maximum, 1000);
    EXPECT_EQ(slider->value, 12);
    EXPECT_EQ(slider->valueText, L"6.0");
    EXPECT_DOUBLE_EQ(slider->getValue(), 3.0);

    struct Case {
        bool left, right;
        std::int32_t units;
    };
    const Case cases[] = {{false, true, 80}, {true, true, 16}, {true, false, 16}, {false, false, 16}};
    for (const Case& c : cases) {
        slider->leftMark = c.left;
        slider->rightMark = c.right;
        slider->setValue(4);
        EXPECT_EQ(slider->value, c.units) << c.left << c.right;
        EXPECT_DOUBLE_EQ(slider->getValue(), 4.0) << c.left << c.right;
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(SliderInputControlTest, DragRatioQuantumAndFineStepFollowTheMoveSettings) {
    System::Singleton<Setting::SettingService>::instance()->system.screenWidth = 1000;
    struct Case {
        std::int32_t mode, ratio;
        double minimum, maximum, step;
        float dragRatio;
        std::int32_t quantum, fine;
    };
    const Case cases[] = {
        {0, 100, 0, 10, 0.01, 100.0f, 100, 10},   // one real unit (100 units) per pixel
        {0, 50, 0, 10, 0.01, 50.0f, 50, 5},       // halved by the ratio
        {2, 100, 0, 1, 0.001, 5.0f, 5, 1},        // 1000 units over the 200-pixel field
        {1, 100, 0, 100, 0.001, 100.0f, 50, 10},  // 100000 units over the 1000-pixel screen
        {2, 100, -10000, 10000, 1, 10.0f, 1, 1},  // at most ten real units per pixel
        {2, 1, 0, 1, 0.001, 0.05f, 1, 1},         // at least 0.05
        // An odd scale past half the i32 range steps down as any other: 1428571429, 571428571, ….
        {2, 100, 0, 0.1, 7e-10, 714285.715f, 457142, 45714},
    };
    for (const Case& c : cases) {
        sliderSettings.moveMode = c.mode;
        sliderSettings.moveRatio = c.ratio;
        auto slider = std::make_unique<SliderInputControl>(&*container, kLeft, kTop, kWidth, kHeight);
        slider->setRange(0, c.minimum, c.maximum, c.step);
        EXPECT_FLOAT_EQ(slider->dragRatio, c.dragRatio) << c.mode << " " << c.ratio << " " << c.maximum;
        EXPECT_EQ(slider->dragQuantum, c.quantum) << c.mode << " " << c.ratio << " " << c.maximum;
        EXPECT_EQ(slider->fineStep, c.fine) << c.mode << " " << c.ratio << " " << c.maximum;
    }
}

TEST_F(SliderInputControlTest, EachDragModeIsOneGestureOfItsOwnSteps) {
    struct Case {
        const char* name;
        std::uint32_t key;  // held through the gesture; 0 for none
        bool thumb;
        double maximum;
        int pressX, dragX;
        Log expected;
    };
    // With the range 0 … 176 in whole units over the 176-pixel face the value under face x is x.
    const Case cases[] = {
        // 40 pixels × ratio 2.5 = 100, cut to the quantum 30: 90.
        {"plain", 0, false, 1000, 60, 100, {"begin", "v=190", "end"}},
        // 40 pixels × the fine step 3.
        {"fine", VK::Shift, false, 1000, 60, 100, {"begin", "v=220", "end"}},
        // Alt: the value under the pointer at the press, then under it while dragging.
        {"absolute", VK::Menu, false, kFaceWidth, kFaceLeft + 50, kFaceLeft + 80, {"begin", "v=50", "v=80", "end"}},
        // A press within 5 pixels of the thumb (at 100) grabs it and places nothing; the drag places it
        // under the pointer.
        {"thumb", 0, true, kFaceWidth, kFaceLeft + 102, kFaceLeft + 132, {"begin", "v=132", "end"}},
        // At the limit the drag changes nothing, and the gesture is still reported once.
        {"limited", 0, false, 100, 60, 100, {"begin", "end"}},
    };
    for (const Case& c : cases) {
        log.clear();
        auto slider = makeSlider(100, 0, c.maximum, 1);
        slider->thumb = c.thumb;
        slider->dragRatio = 2.5f;
        slider->dragQuantum = 30;
        slider->fineStep = 3;
        if (c.key) hold(c.key, true);
        press(c.pressX);
        drag(c.dragX);
        release(c.dragX);
        if (c.key) hold(c.key, false);
        EXPECT_EQ(log, c.expected) << c.name;
        EXPECT_FALSE(slider->changing) << c.name;
        EXPECT_TRUE(slider->face.visible) << c.name;  // a drag opens no edit
        at(Message::MouseMove, 300, 150);
    }
}

TEST_F(SliderInputControlTest, ChangingModeWhileDraggingStartsAfreshAndArrowKeysStepByOneUnit) {
    auto slider = makeSlider(100, 0, 1000, 1);
    slider->dragRatio = 1.0f;
    slider->dragQuantum = 1;
    slider->fineStep = 5;
    press(60);
    drag(80);  // +20 plain
    hold(VK::Shift, true);
    drag(82);  // fine from this point on: nothing yet
    drag(84);  // +2 × 5
    hold(VK::Shift, false);
    key(VK::Right);  // one unit
    drag(85);        // plain again from this point
    drag(87);        // +2
    release(87);
    EXPECT_EQ(log, (Log{"begin", "v=120", "v=130", "v=131", "v=133", "end"}));
}

TEST_F(SliderInputControlTest, ClickOpensTheEditButWithAltOnlyADoubleClickDoes) {
    auto slider = makeSlider(100, 0, 176, 1);
    click(kFaceLeft + 50, 20);
    EXPECT_TRUE(slider->edit.visible);
    EXPECT_FALSE(slider->face.visible);
    EXPECT_EQ(dispatcher->focus(), &slider->edit);
    EXPECT_EQ(slider->edit.selectionEnd, 3);  // all of "100" selected
    // Numbers are typed without the input method, and a composition cannot bring it back.
    EXPECT_FALSE(dispatcher->imeAttachment().attached);
    Ui::sendMessage(window, Message::ImeStartComposition, 0, 0);
    EXPECT_FALSE(dispatcher->imeAttachment().attached);
    EXPECT_EQ(log, (Log{"begin", "end"}));
    key(VK::Escape);
    EXPECT_TRUE(slider->face.visible);
    EXPECT_EQ(dispatcher->focus(), nullptr);

    log.clear();
    hold(VK::Menu, true);
    now += 2000;
    at(Message::LButtonDown, kFaceLeft + 40, 20, Ui::MouseLeft);
    at(Message::LButtonUp, kFaceLeft + 40, 20);
    EXPECT_TRUE(slider->face.visible);  // placed, no edit
    at(Message::LButtonDown, kFaceLeft + 40, 20, Ui::MouseLeft);
    at(Message::LButtonUp, kFaceLeft + 40, 20);
    hold(VK::Menu, false);
    EXPECT_TRUE(slider->edit.visible);  // the double click's second press opened it
    EXPECT_EQ(log, (Log{"begin", "v=40", "end", "begin", "end"}));
}

TEST_F(SliderInputControlTest, WheelChangesTheValueOnlyWithCtrlEachNotchAGesture) {
    auto slider = makeSlider(1, -10, 10, 0.001);
    sliderSettings.wheelStep = 0.5;
    wheel(100, 20, 120);
    EXPECT_TRUE(log.empty());  // without Ctrl the face does not take the wheel
    hold(VK::Control, true);
    wheel(100, 20, 120);   // away from the user: lower
    wheel(100, 20, -120);  // toward: higher
    hold(VK::Shift, true);
    wheel(100, 20, -120);  // Shift: one unit
    hold(VK::Shift, false);
    hold(VK::Control, false);
    EXPECT_EQ(log, (Log{"begin", "v=0.500", "end", "begin", "v=1.000", "end", "begin", "v=1.001", "end"}));
}

TEST_F(SliderInputControlTest, RepeatButtonsStepUntilReleasedInOneGesture) {
    auto slider = makeSlider(0.5, 0, 1, 0.001);
    sliderSettings.buttonStep = 0.01;
    ASSERT_TRUE(slider->decreaseButton.visible);
    at(Message::MouseMove, 15, 20);
    at(Message::LButtonDown, 15, 20, Ui::MouseLeft);
    System::Timer::timerProc(slider->decreaseButton.repeatTimer.id());
    System::Timer::timerProc(slider->decreaseButton.repeatTimer.id());
    at(Message::LButtonUp, 15, 20);
    EXPECT_EQ(log, (Log{"begin", "v=0.490", "v=0.480", "v=0.470", "end"}));

    log.clear();
    hold(VK::Shift, true);
    now += 2000;
    at(Message::MouseMove, 205, 20);
    at(Message::LButtonDown, 205, 20, Ui::MouseLeft);
    at(Message::LButtonUp, 205, 20);
    hold(VK::Shift, false);
    EXPECT_EQ(log, (Log{"begin", "v=0.471", "end"}));

    // At the limit a press changes nothing but still reports its gesture.
    log.clear();
    slider->setValue(1.0);
    now += 2000;
    at(Message::LButtonDown, 205, 20, Ui::MouseLeft);
    at(Message::LButtonUp, 205, 20);
    EXPECT_EQ(log, (Log{"begin", "end"}));
}

TEST_F(SliderInputControlTest, NarrowFieldShowsNoRepeatButtonsUnlessForced) {
    auto slider = makeSlider(0, 0, 1, 0.001);
    slider->w = slider->valueTextWidth + kHeight - 1;
    slider->updateLayout();
    slider->procMove();
    EXPECT_FALSE(slider->decreaseButton.visible);
    EXPECT_EQ(slider->face.controlRect.left, kLeft);
    slider->forceButtons = true;
    slider->procMove();
    EXPECT_TRUE(slider->increaseButton.visible);
    EXPECT_EQ(slider->face.controlRect.left, kFaceLeft);
    slider->noButtons = true;
    slider->procMove();
    EXPECT_FALSE(slider->increaseButton.visible);
}

TEST_F(SliderInputControlTest, ParseValueReadsTheNumberTheTextStartsWith) {
    auto slider = makeSlider(0, -1000, 1000, 0.001);
    struct Case {
        const wchar_t* text;
        bool read;
        double value;
    };
    // The rest after the number is ignored; a text that starts with no number is none.
    const Case cases[] = {
        {L"12", true, 12},    {L"-0.5", true, -0.5}, {L"+3", true, 3},      {L".25", true, 0.25}, {L"7.", true, 7},
        {L"", false, 0},      {L"-", false, 0},      {L"1.2.3", true, 1.2}, {L"2*3", true, 2},    {L"1,5", true, 1},
        {L"12abc", true, 12}, {L"+-1", false, 0},    {L"inf", false, 0},    {L"nan", false, 0},   {L"1e999", false, 0},
        {L"５", false, 0},    {L"(2)", false, 0},    {L" 4", true, 4},      {L"1+", true, 1},     {L"8５", true, 8},
    };
    for (const Case& c : cases) {
        if (c.read) {
            EXPECT_DOUBLE_EQ(slider->parseValue(c.text), c.value) << System::wideToUtf8(c.text);
        } else {
            EXPECT_THROW(slider->parseValue(c.text), std::exception) << System::wideToUtf8(c.text);
        }
    }
    // Expressions go to the calculator only when they are on and one is installed; what it refuses is
    // read as a plain number.
    SliderInputControl::calculator = [](const std::wstring& text) -> double {
        if (text == L"2*3") return 6;
        if (text == L"1,5") return 1;  // the first of the two values
        throw std::runtime_error("syntax error");
    };
    EXPECT_DOUBLE_EQ(slider->parseValue(L"2*3"), 2);
    slider->expressions = true;
    EXPECT_DOUBLE_EQ(slider->parseValue(L"2*3"), 6);
    EXPECT_DOUBLE_EQ(slider->parseValue(L"1,5"), 1);  // a comma makes an expression too
    EXPECT_DOUBLE_EQ(slider->parseValue(L"-4"), -4);
    EXPECT_DOUBLE_EQ(slider->parseValue(L"2*"), 2);
    EXPECT_THROW(slider->parseValue(L"*2"), std::exception);
    // An endless result is a number to limit; NaN is none, and the text's own number counts then.
    SliderInputControl::calculator = [](const std::wstring& text) -> double {
        if (text == L"5/0") return HUGE_VAL;
        return std::nan("");
    };
    EXPECT_EQ(slider->parseValue(L"5/0"), HUGE_VAL);
    EXPECT_DOUBLE_EQ(slider->parseValue(L"3*(0/0)"), 3);
    EXPECT_THROW(slider->parseValue(L"(0/0)"), std::exception);
}

TEST_F(SliderInputControlTest, TypedTextFollowsTheTypingAndRefusesWhatIsNoNumber) {
    auto slider = makeSlider(5, -100, 100, 0.1);
    click(100, 20);
    log.clear();
    // The filter keeps a comma; the number is the part before it, so the value stays as read before it.
    type(u"1,5");
    EXPECT_EQ(slider->edit.text, L"1,5");
    EXPECT_EQ(slider->valueText, L"1.0");
    type(u"\b\b2");
    EXPECT_EQ(slider->edit.text, L"12");
    // Letters stay out.
    type(u"e");
    EXPECT_EQ(slider->edit.text, L"12");
    type(u".");                             // "12." reads as 12: no change
    type(u"5");                             // 12.5
    type(u".");                             // "12.5." reads as 12.5: the value stays
    type(u"\x01\b");                        // all selected and deleted: the default
    type(u"-");                             // a sign alone: nothing
    type(u"999");                           // limited to 100
    EXPECT_EQ(slider->edit.text, L"-999");  // the edit keeps the typing
    key(VK::Return);
    EXPECT_TRUE(slider->face.visible);
    EXPECT_EQ(log, (Log{"begin", "v=1.0", "v=12.0", "v=12.5", "v=5.0", "v=-9.0", "v=-99.0", "v=-100.0", "end"}));
    EXPECT_EQ(slider->valueText, L"-100.0");
}

TEST_F(SliderInputControlTest, TypedDecimalHalvesRoundAwayFromZero) {
    // 1.005 and 0.285 fall a hair below the half as doubles, 2.675 does not: all round alike, as typed.
    const std::pair<std::u16string, std::wstring> cases[] = {
        {u"1.005", L"1.01"}, {u"-1.005", L"-1.01"}, {u"0.285", L"0.29"}, {u"2.675", L"2.68"}, {u"1.0049", L"1.00"}};
    for (const auto& [typed, shown] : cases) {
        auto slider = makeSlider(0, -100, 100, 0.01);
        click(100, 20);
        type(typed);
        key(VK::Return);
        EXPECT_EQ(slider->valueText, shown) << System::wideToUtf8(shown);
        EXPECT_EQ(slider->getValue(), std::stod(System::wideToUtf8(shown))) << System::wideToUtf8(shown);
    }
}

TEST_F(SliderInputControlTest, TypedExpressionsNeedTheCalculator) {
    auto slider = makeSlider(0, -1000, 1000, 1);
    slider->expressions = true;
    slider->edit.charFilter = SliderInputControl::kExpressionFilter;
    click(100, 20);
    log.clear();
    type(u"2*3");  // without a calculator "2*3" is the number before the operator
    EXPECT_EQ(log, (Log{"begin", "v=2"}));
    key(VK::Escape);

    SliderInputControl::calculator = [](const std::wstring& text) -> double {
        if (text == L"12*3") return 36;
        throw std::runtime_error("incomplete");
    };
    log.clear();
    click(100, 20);
    type(u"12*3");  // replaces the selected "2"
    key(VK::Escape);
    EXPECT_EQ(log, (Log{"begin", "end", "begin", "v=1", "v=12", "v=36", "end"}));
}

TEST_F(SliderInputControlTest, WheelOverTheEditStepsTheTypedValue) {
    auto slider = makeSlider(0, -10, 10, 0.1);
    click(100, 20);
    log.clear();
    type(u"\b2");
    wheel(100, 20, -120);  // over the edit: no Ctrl needed
    EXPECT_EQ(slider->edit.text, L"3.0");
    EXPECT_EQ(dispatcher->focus(), &slider->edit);
    key(VK::Return);
    EXPECT_EQ(log, (Log{"begin", "v=2.0", "v=3.0", "end"}));
}

// With a zero text the open edit holds no text for the value 0: a notch over it steps from 0, as from any
// other value, and does not take the emptied edit for a request of the default.
TEST_F(SliderInputControlTest, WheelOverTheEditStepsFromAZeroShownAsItsZeroText) {
    auto slider = makeSlider(5, 0, 10, 1);
    slider->zeroText = L"Auto";
    slider->setValue(1);
    click(100, 20);
    ASSERT_TRUE(slider->edit.visible);
    log.clear();
    wheel(100, 20, 120);
    EXPECT_EQ(slider->value, 0);
    EXPECT_EQ(slider->edit.text, L"");
    wheel(100, 20, 120);  // already at the minimum
    EXPECT_EQ(slider->value, 0);
    wheel(100, 20, -120);
    EXPECT_EQ(slider->value, 1);
    EXPECT_EQ(slider->edit.text, L"1");
    key(VK::Return);
    EXPECT_EQ(log, (Log{"begin", "v=", "v=1", "end"}));
}

TEST_F(SliderInputControlTest, TabMovesBetweenTheEditsOfAFocusGroup) {
    auto first = makeSlider(1, 0, 10, 1);
    auto second = std::make_unique<SliderInputControl>(&*container, kLeft, 50, kWidth, kHeight);
    second->setRange(2, 0, 10, 1);
    auto group = std::make_shared<Control::EditFocusGroup::Group>();
    first->edit.setGroup(group);
    second->edit.setGroup(group);
    click(100, 20);
    type(u"\t");
    EXPECT_TRUE(first->face.visible);
    EXPECT_TRUE(second->edit.visible);
    EXPECT_EQ(dispatcher->focus(), &second->edit);
    EXPECT_FALSE(dispatcher->imeAttachment().attached) << "the edit reached by Tab types without it too";
    EXPECT_EQ(log, (Log{"begin", "end"}));
}

TEST_F(SliderInputControlTest, FaceShowsTheCursorBarWhileHoveredAndTheZeroText) {
    // The value 20 of 0 … 176 stands 20 pixels into the face, clear of the centred text.
    auto slider = makeSlider(20, 0, 176, 1);
    slider->showCursor = true;
    slider->procPaint();
    EXPECT_EQ(pixel(kFaceLeft + 20, 12), kBody);  // idle: no bar
    at(Message::MouseMove, 150, 20);
    EXPECT_EQ(pixel(kFaceLeft + 20, 12), kCursor);  // hovered: the bar at the value's place
    EXPECT_EQ(pixel(kFaceLeft + 60, 12), kBodyHover);
    slider->face.enabled = false;
    slider->face.procPaint();
    EXPECT_EQ(pixel(kFaceLeft + 20, 12), kGrouping);
    // A zero text takes the place of 0 on the face only.
    slider->zeroText = L"なし";
    slider->setValue(0);
    EXPECT_EQ(slider->valueText, L"");
}

TEST_F(SliderInputControlTest, ThumbAndEdgeMarksFollowTheFaceState) {
    // The value 20 of 0 … 176: the thumb covers face x 18 to 21, clear of the centred text.
    auto slider = makeSlider(20, 0, 176, 1);
    slider->thumb = true;
    slider->leftMark = slider->rightMark = true;
    const auto face = [this](int x) { return pixel(kFaceLeft + x, 14); };
    struct Expect {
        int x;
        std::uint32_t colour;
    };
    const auto check = [&](const char* state, std::initializer_list<Expect> expected) {
        for (const Expect& e : expected) EXPECT_EQ(face(e.x), e.colour) << state << " at face x " << e.x;
    };
    slider->procPaint();
    // Idle without the cursor shown: no thumb, the edge marks two bars at each end.
    check("idle", {{19, kBody},
                   {0, kBorder},
                   {1, kBorder},
                   {2, kBody},
                   {3, kBorder},
                   {4, kBody},
                   {kFaceWidth - 4, kBorder},
                   {kFaceWidth - 3, kBody},
                   {kFaceWidth - 1, kBorder}});
    slider->showCursor = true;
    slider->procPaint();
    check("idle with the cursor shown", {{18, kThumb}, {21, kThumb}, {22, kBody}, {0, kBorder}});
    at(Message::MouseMove, kFaceLeft + 100, 20);
    // Hovered away from the thumb: the hover fill, the thumb with its outline, no edge marks.
    check("hovered", {{19, kThumb}, {17, kThumbBorder}, {30, kBodyHover}, {0, kBodyHover}});
    at(Message::MouseMove, kFaceLeft + 23, 20);
    check("near the thumb", {{19, kThumbFocus}, {30, kBody}});
    at(Message::MouseMove, kFaceLeft + 100, 20);
    now += 2000;
    at(Message::LButtonDown, kFaceLeft + 100, 20, Ui::MouseLeft);
    // Held away from it: the cursor bar on the held fill.
    check("held", {{19, kCursor}, {30, kSelect}, {0, kSelect}});
    at(Message::LButtonUp, kFaceLeft + 100, 20);
}

// The pointer over the face asks for the sideways cursor, the hand near the thumb; a press takes the
// crosshair, or hides the pointer for a plain or fine drag when asked to, but never to place the value.
TEST_F(SliderInputControlTest, CursorsFollowThePlaceAndTheDragMode) {
    auto slider = makeSlider(20, 0, 176, 1);
    slider->thumb = true;
    const auto requested = [this] { return dispatcher->cursor.requestedCursor; };
    at(Message::MouseMove, kFaceLeft + 100, 20);
    EXPECT_EQ(requested(), &Window::CursorResource::leftRight);
    at(Message::MouseMove, kFaceLeft + 24, 20);
    EXPECT_EQ(requested(), &Window::CursorResource::hand);
    at(Message::MouseMove, kFaceLeft + 26, 20);  // 6 pixels off: no longer near
    EXPECT_EQ(requested(), &Window::CursorResource::leftRight);

    struct Case {
        const char* name;
        bool hideMouse;
        std::uint32_t key;
        const Window::CursorResource* held;
    };
    const Case cases[] = {
        {"plain", false, 0, &Window::CursorResource::colorPick},
        {"plain, hidden", true, 0, &Window::CursorResource::none},
        {"fine, hidden", true, VK::Shift, &Window::CursorResource::none},
        {"absolute", true, VK::Menu, &Window::CursorResource::colorPick},
    };
    for (const Case& c : cases) {
        slider->hideMouse = c.hideMouse;
        if (c.key) hold(c.key, true);
        press(kFaceLeft + 100);
        EXPECT_EQ(requested(), c.held) << c.name;
        release(kFaceLeft + 100);
        if (c.key) hold(c.key, false);
        key(VK::Escape);  // the click opened the edit
    }
    // Grabbing the thumb (the Alt press put the value at 100) places the value: the pointer stays in sight.
    at(Message::MouseMove, kFaceLeft + 102, 20);
    press(kFaceLeft + 102);
    EXPECT_TRUE(slider->face.thumbMode);
    EXPECT_EQ(requested(), &Window::CursorResource::colorPick);
    release(kFaceLeft + 102);
}

// The thumb switched off in the options (the owners apply them to the sliders they already show) leaves no
// grip behind where the pointer last was near it: the face takes the sideways cursor, paints its cursor bar and a
// press there drags the value by steps instead of placing it.
TEST_F(SliderInputControlTest, ThumbSwitchedOffLeavesNoGripBehind) {
    auto slider = makeSlider(20, 0, 176, 1);
    slider->dragRatio = 1.0f;
    slider->dragQuantum = 1;
    SliderInputControl::Settings options;
    options.thumb = true;
    slider->applyOptions(options);
    at(Message::MouseMove, kFaceLeft + 21, 20);
    ASSERT_EQ(dispatcher->cursor.requestedCursor, &Window::CursorResource::hand);
    options.thumb = false;
    slider->applyOptions(options);
    at(Message::MouseMove, kFaceLeft + 22, 20);
    EXPECT_EQ(dispatcher->cursor.requestedCursor, &Window::CursorResource::leftRight);
    EXPECT_EQ(pixel(kFaceLeft + 19, 14), kCursor);  // the hovered face's cursor bar, no thumb
    now += 2000;
    at(Message::LButtonDown, kFaceLeft + 22, 20, Ui::MouseLeft);
    drag(kFaceLeft + 32);
    release(kFaceLeft + 32);
    EXPECT_EQ(log, (Log{"begin", "v=30", "end"}));
}

// Direct move switched on while the pointer was near the thumb: the pointer's place no longer counts, so the
// hovered face takes the hover fill with the thumb in its focus colour, as anywhere else on it.
TEST_F(SliderInputControlTest, DirectMoveSwitchedOnNearTheThumbForgetsTheNearness) {
    auto slider = makeSlider(20, 0, 176, 1);
    SliderInputControl::Settings options;
    options.thumb = true;
    slider->applyOptions(options);
    at(Message::MouseMove, kFaceLeft + 21, 20);
    ASSERT_TRUE(slider->face.nearThumb);
    options.directMove = true;
    slider->applyOptions(options);
    at(Message::MouseMove, kFaceLeft + 22, 20);
    EXPECT_FALSE(slider->face.nearThumb);
    EXPECT_EQ(pixel(kFaceLeft + 60, 14), kBodyHover);
    EXPECT_EQ(pixel(kFaceLeft + 19, 14), kThumbFocus);
}

// The value moved away under a resting pointer (a wheel notch here) takes its thumb along: a press where the
// thumb was grabs nothing and drags by steps.
TEST_F(SliderInputControlTest, APressAfterTheThumbMovedAwayUnderTheRestingPointerDragsBySteps) {
    auto slider = makeSlider(20, 0, 176, 1);
    slider->thumb = true;
    sliderSettings.wheelStep = 10;
    at(Message::MouseMove, kFaceLeft + 21, 20);
    ASSERT_TRUE(slider->face.nearThumb);
    hold(VK::Control, true);
    wheel(kFaceLeft + 21, 20, -120);
    hold(VK::Control, false);
    ASSERT_EQ(slider->value, 30);
    slider->dragRatio = 1.0f;
    slider->dragQuantum = 1;
    log.clear();
    now += 2000;
    at(Message::LButtonDown, kFaceLeft + 21, 20, Ui::MouseLeft);
    EXPECT_FALSE(slider->face.thumbMode);
    drag(kFaceLeft + 31);
    release(kFaceLeft + 31);
    EXPECT_EQ(log, (Log{"begin", "v=40", "end"}));
}

// With direct move a press places the value under the pointer at once (Shift drags finely instead), the
// thumb is drawn in its focus colour while held, and only a double click opens the edit. The position
// factor scales the value placed and the thumb's place alike.
TEST_F(SliderInputControlTest, DirectMovePlacesTheValueAtThePress) {
    auto slider = makeSlider(100, 0, 176, 1);
    slider->thumb = slider->directMove = true;
    slider->fineStep = 3;
    dispatcher->setCursor(&Window::CursorResource::arrow);
    at(Message::MouseMove, kFaceLeft + 102, 20);
    EXPECT_FALSE(slider->face.nearThumb);  // the pointer's place is not looked at
    EXPECT_EQ(dispatcher->cursor.requestedCursor, &Window::CursorResource::arrow);
    press(kFaceLeft + 50);
    EXPECT_EQ(log, (Log{"begin", "v=50"}));
    EXPECT_EQ(pixel(kFaceLeft + 49, 14), kThumbFocus);
    EXPECT_EQ(pixel(kFaceLeft + 100, 14), kSelect);
    drag(kFaceLeft + 80);
    release(kFaceLeft + 80);
    EXPECT_EQ(log, (Log{"begin", "v=50", "v=80", "end"}));
    EXPECT_TRUE(slider->face.visible);

    log.clear();
    hold(VK::Shift, true);
    press(kFaceLeft + 60);
    drag(kFaceLeft + 70);
    release(kFaceLeft + 70);
    hold(VK::Shift, false);
    EXPECT_EQ(log, (Log{"begin", "v=110", "end"}));  // 10 pixels × the fine step from 80

    log.clear();
    slider->positionFactor = 0.5;
    press(kFaceLeft + 60);
    release(kFaceLeft + 60);
    EXPECT_EQ(log, (Log{"begin", "v=30", "end"}));
    EXPECT_EQ(slider->face.valuePosition(), 60);
    at(Message::LButtonDown, kFaceLeft + 60, 20, Ui::MouseLeft);
    at(Message::LButtonUp, kFaceLeft + 60, 20);
    EXPECT_TRUE(slider->edit.visible);
}

TEST_F(SliderInputControlTest, SettingsAreReadFromTheSettingSection) {
    System::Config::DocumentReference document;
    EXPECT_EQ(SliderInputControl::readSettings().moveMode, 1);
    document.get().findOrAddValue("Setting", "SliderMoveMode").text = "0";
    document.get().findOrAddValue("Setting", "SliderWheelStep").text = "-2.5";
    document.get().findOrAddValue("Setting", "SliderButtonStep").text = "abc";  // unreadable: the default
    document.get().findOrAddValue("Setting", "SliderCursorHidden").text = "1";
    document.get().findOrAddValue("Setting", "SliderThumb").text = "1";
    const SliderInputControl::Settings s = SliderInputControl::readSettings();
    EXPECT_EQ(s.moveMode, 0);
    EXPECT_DOUBLE_EQ(s.wheelStep, -2.5);
    EXPECT_DOUBLE_EQ(s.buttonStep, 0.001);
    auto slider = makeSlider(0, 0, 1, 1);
    slider->applyOptions(s);
    EXPECT_FALSE(slider->showCursor);
    EXPECT_TRUE(slider->thumb);
    EXPECT_FALSE(slider->directMove);
}

}  // namespace
