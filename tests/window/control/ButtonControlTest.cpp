// Buttons driven through the dispatcher: click on press, held and hover looks, repeat clicks, check
// buttons, and what they draw.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

#include "ControlFixture.h"
#include "media/ImageService.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/ThreadTimer.h"
#include "platform/ui/ToolTipWindow.h"
#include "support/LogCapture.h"
#include "system/Exception.h"
#include "system/Timer.h"
#include "system/Utf8.h"
#include "window/IconShape.h"
#include "window/ToolTips.h"
#include "window/control/ButtonControl.h"
#include "window/control/ControlText.h"

namespace {

using namespace ControlTest;

class ButtonControlTest : public Fixture {};

TEST_F(ButtonControlTest, ClickFiresOnThePressAndTheLookFollowsTheGesture) {
    Control::IconButtonControl button(&*container, 10, 10, 40, 20, nullptr);
    button.framed = true;
    int clicks = 0;
    button.clickCallback = [&](Control::ButtonControl& b) {
        EXPECT_EQ(&b, &button);
        ++clicks;
    };
    struct Step {
        Message message;
        int x;
        int clicks;
        std::uint32_t body;  // the colour inside the frame afterwards
    };
    const Step steps[] = {
        {Message::MouseMove, 20, 0, kBodyHover}, {Message::LButtonDown, 20, 1, kBodyPress},
        {Message::MouseMove, 25, 1, kBodyPress},                                       // no drag follows a held press
        {Message::LButtonUp, 25, 1, kBodyHover}, {Message::MouseMove, 200, 1, kBody},  // left the button
    };
    for (const Step& s : steps) {
        at(s.message, s.x, 15, s.message == Message::LButtonDown ? std::uintptr_t{Ui::MouseLeft} : std::uintptr_t{0});
        EXPECT_EQ(clicks, s.clicks) << static_cast<int>(s.message);
        EXPECT_EQ(pixel(30, 20), s.body) << static_cast<int>(s.message) << " at " << s.x;
        EXPECT_EQ(pixel(10, 10), kBorder);
    }
    button.enabled = false;
    button.procPaint();
    EXPECT_EQ(pixel(30, 20), kBodyDisable);
}

// The press is held wherever the pointer goes: dragged off the button and released outside the window it
// clicks once, at the press, and keeps the held look until the release; the release and a lost capture
// end the held look at once without a second click.
TEST_F(ButtonControlTest, AHeldPressDraggedOffAndReleasedOutsideClicksOnlyOnce) {
    namespace T = Ui::Testing;
    Control::IconButtonControl button(&*container, 10, 10, 40, 20, nullptr);
    button.framed = true;
    int clicks = 0;
    button.clickCallback = [&](Control::ButtonControl&) { ++clicks; };
    struct End {
        const char* what;
        std::function<void()> run;
    };
    const End ends[] = {
        {"released outside the window",
         [&] { T::sendMouseEvent(window, T::MouseEventKind::Release, -40, 260, T::LeftButton, T::NoModifier); }},
        {"capture taken away", [&] { T::sendActivationEvent(window, false); }},
    };
    for (const End& end : ends) {
        SCOPED_TRACE(end.what);
        T::sendActivationEvent(window, true);
        clicks = 0;
        T::sendMouseEvent(window, T::MouseEventKind::Move, 20, 15, T::NoButton, T::NoModifier);
        T::sendMouseEvent(window, T::MouseEventKind::Press, 20, 15, T::LeftButton, T::NoModifier);
        EXPECT_EQ(clicks, 1);
        for (const int x : {200, -30, 25, 300}) {
            T::sendMouseEvent(window, T::MouseEventKind::Move, x, 15, T::LeftButton, T::NoModifier);
            EXPECT_EQ(pixel(30, 20), kBodyPress) << "held, pointer at " << x;
        }
        end.run();
        EXPECT_EQ(clicks, 1);
        EXPECT_NE(pixel(30, 20), kBodyPress);
        EXPECT_FALSE(button.captured);
        T::sendMouseEvent(window, T::MouseEventKind::Move, 200, 100, T::NoButton, T::NoModifier);
        EXPECT_EQ(pixel(30, 20), kBody);
        EXPECT_EQ(clicks, 1);
    }
    // A quick second press (the desktop's double click) is a press like any other: a second click.
    T::sendActivationEvent(window, true);
    clicks = 0;
    T::sendMouseEvent(window, T::MouseEventKind::Move, 20, 15, T::NoButton, T::NoModifier);
    T::sendMouseEvent(window, T::MouseEventKind::Press, 20, 15, T::LeftButton, T::NoModifier);
    T::sendMouseEvent(window, T::MouseEventKind::Release, 20, 15, T::LeftButton, T::NoModifier);
    T::sendMouseEvent(window, T::MouseEventKind::DoubleClick, 20, 15, T::LeftButton, T::NoModifier);
    T::sendMouseEvent(window, T::MouseEventKind::Release, 20, 15, T::LeftButton, T::NoModifier);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(button.captured);
}

// The check mark scales with the shorter side: s = min(w, h), from (0.2 s, 0.5 s) over (0.4 s, 0.75 s) to
// (0.8 s, 0.25 s), 0.11 s wide, from the button's own corner.
TEST_F(ButtonControlTest, CheckMarkScalesWithTheShorterSideFromTheButtonsCorner) {
    struct Case {
        int left, top, width, height;
    };
    for (const Case c : {Case{10, 10, 160, 80}, Case{200, 20, 80, 160}}) {
        SCOPED_TRACE(c.width);
        Control::CheckButtonControl check(&*container, c.left, c.top, c.width, c.height);
        check.framed = false;
        check.isChecked = true;
        check.procPaint();
        const double s = std::min(c.width, c.height);
        // Points on the two strokes (pixel centres within a third of the width of the line) and points
        // well off them.
        const auto at = [&](double fx, double fy) {
            return pixel(c.left + static_cast<int>(fx * s), c.top + static_cast<int>(fy * s));
        };
        EXPECT_EQ(at(0.3, 0.625), kText);  // the middle of the short stroke
        EXPECT_EQ(at(0.6, 0.5), kText);    // the middle of the long stroke
        EXPECT_EQ(at(0.78, 0.27), kText);  // near the long stroke's end
        EXPECT_EQ(at(0.5, 0.75), kGrouping);
        EXPECT_EQ(at(0.15, 0.3), kGrouping);
        EXPECT_EQ(at(0.9, 0.25), kGrouping);  // past the end
        check.isChecked = false;
        check.procPaint();
        EXPECT_FALSE(anyPixel(c.left, c.top, c.left + c.width, c.top + c.height, kText));
    }
}

TEST_F(ButtonControlTest, RepeatButtonClicksAfterTheDelayThenEveryIntervalUntilReleased) {
    Control::RepeatClickButtonControl button(&*container, 10, 10, 20, 20, &Control::IconShape::Plus);
    std::vector<std::string> log;
    button.pressCallback = [&](Control::ButtonControl&) { log.push_back("press"); };
    button.clickCallback = [&](Control::ButtonControl&) { log.push_back("click"); };
    button.releaseCallback = [&](Control::ButtonControl&) { log.push_back("release"); };
    at(Message::MouseMove, 15, 15);
    at(Message::LButtonDown, 15, 15, Ui::MouseLeft);
    EXPECT_EQ(log, (std::vector<std::string>{"press", "click"}));
    const std::uintptr_t id = button.repeatTimer.id();
    ASSERT_NE(id, 0u);
    // The delay's tick clicks and re-arms for the interval; each later tick clicks.
    for (int tick = 0; tick < 6; ++tick) System::Timer::timerProc(button.repeatTimer.id());
    EXPECT_EQ(std::count(log.begin(), log.end(), "click"), 7);
    at(Message::LButtonUp, 15, 15);
    EXPECT_EQ(button.repeatTimer.id(), 0u);
    EXPECT_EQ(log.back(), "release");
    System::Timer::timerProc(id);  // a tick queued before the release clicks nothing
    EXPECT_EQ(std::count(log.begin(), log.end(), "click"), 7);
    EXPECT_EQ(std::count(log.begin(), log.end(), "release"), 1);
}

// A repeated click fails as the first one may: the system's own error, or memory running out for what the
// click asked. Either is shown once, the repeating stops, and the editor goes on.
TEST_F(ButtonControlTest, ARepeatedClickThatFailsShowsItsErrorAndStopsRepeating) {
    struct Case {
        std::function<void()> fail;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {[] { throw System::Exception::fromMessage("Test::step", "the value is locked.", ""); },
         L"the value is locked."},
        {[] { throw std::bad_alloc(); }, L"operator new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.shown));
        Control::RepeatClickButtonControl button(&*container, 10, 10, 20, 20, &Control::IconShape::Plus);
        int clicks = 0;
        button.clickCallback = [&](Control::ButtonControl&) {
            if (++clicks == 3) c.fail();
        };
        at(Message::MouseMove, 15, 15);
        at(Message::LButtonDown, 15, 15, Ui::MouseLeft);
        Ui::Testing::takeMessageBoxes();
        // The delay's tick, then the interval's first tick, which fails.
        System::Timer::timerProc(button.repeatTimer.id());
        const std::uintptr_t id = button.repeatTimer.id();
        ASSERT_NE(id, 0u);
        EXPECT_NO_THROW(System::Timer::timerProc(id));
        EXPECT_EQ(clicks, 3);
        const std::vector<Ui::Testing::MessageBoxRecord> boxes = Ui::Testing::takeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].request.text.find(c.shown), std::wstring::npos);
        EXPECT_EQ(button.repeatTimer.id(), 0u);
        System::Timer::timerProc(id);
        EXPECT_EQ(clicks, 3);
        at(Message::LButtonUp, 15, 15);
    }
}

TEST_F(ButtonControlTest, ARepeatButtonWhosePressIsTakenAwayStopsAsOnRelease) {
    namespace T = Ui::Testing;
    Control::RepeatClickButtonControl button(&*container, 10, 10, 20, 20, &Control::IconShape::Plus);
    int clicks = 0, releases = 0;
    button.clickCallback = [&](Control::ButtonControl&) { ++clicks; };
    button.releaseCallback = [&](Control::ButtonControl&) { ++releases; };
    T::sendMouseEvent(window, T::MouseEventKind::Move, 15, 15, T::NoButton, T::NoModifier);
    T::sendMouseEvent(window, T::MouseEventKind::Press, 15, 15, T::LeftButton, T::NoModifier);
    EXPECT_EQ(clicks, 1);
    const std::uintptr_t id = button.repeatTimer.id();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(pixel(12, 12), kBodyPress);
    // Another window takes the activation while the button is held: the press ends there.
    T::sendActivationEvent(window, false);
    EXPECT_EQ(button.repeatTimer.id(), 0u);
    EXPECT_EQ(releases, 1);
    EXPECT_NE(pixel(12, 12), kBodyPress);
    System::Timer::timerProc(id);
    T::sendMouseEvent(window, T::MouseEventKind::Release, 15, 15, T::LeftButton, T::NoModifier);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(releases, 1);
}

// A click that ends the press itself (its command takes the activation away, as a message box does) stops
// the repeating there: neither the press nor the delay's tick may start the timer again after the release.
TEST_F(ButtonControlTest, ARepeatButtonWhoseClickEndsThePressDoesNotRepeatAfterwards) {
    namespace T = Ui::Testing;
    for (const int losingClick : {1, 2}) {
        Control::RepeatClickButtonControl button(&*container, 10, 10, 20, 20, &Control::IconShape::Plus);
        int clicks = 0, releases = 0;
        button.clickCallback = [&](Control::ButtonControl&) {
            if (++clicks == losingClick) T::sendActivationEvent(window, false);
        };
        button.releaseCallback = [&](Control::ButtonControl&) { ++releases; };
        T::sendActivationEvent(window, true);
        T::sendMouseEvent(window, T::MouseEventKind::Move, 15, 15, T::NoButton, T::NoModifier);
        T::sendMouseEvent(window, T::MouseEventKind::Press, 15, 15, T::LeftButton, T::NoModifier);
        if (losingClick == 2) System::Timer::timerProc(button.repeatTimer.id());
        EXPECT_EQ(clicks, losingClick);
        EXPECT_EQ(releases, 1) << losingClick;
        EXPECT_EQ(button.repeatTimer.id(), 0u) << "the timer runs on after the press ended, click " << losingClick;
        T::sendMouseEvent(window, T::MouseEventKind::Release, 15, 15, T::LeftButton, T::NoModifier);
        EXPECT_EQ(clicks, losingClick);
    }
}

// A click may take its own button away (the owner rebuilds the row it sits in): in the press callback (0),
// on the press's click and on a tick's click alike, the button is gone and leaves no timer behind that
// would tick into it.
TEST_F(ButtonControlTest, ARepeatButtonDestroyedByItsOwnClickLeavesNoTimerBehind) {
    namespace T = Ui::Testing;
    for (const int destroyingClick : {0, 1, 2, 3}) {
        SCOPED_TRACE(destroyingClick);
        const std::size_t timersBefore = System::Timer::callbacks().size();
        auto button =
            std::make_unique<Control::RepeatClickButtonControl>(&*container, 10, 10, 20, 20, &Control::IconShape::Plus);
        int clicks = 0;
        button->pressCallback = [&](Control::ButtonControl&) {
            if (destroyingClick == 0) button.reset();
        };
        button->clickCallback = [&](Control::ButtonControl&) {
            if (++clicks == destroyingClick) button.reset();
        };
        T::sendMouseEvent(window, T::MouseEventKind::Move, 15, 15, T::NoButton, T::NoModifier);
        T::sendMouseEvent(window, T::MouseEventKind::Press, 15, 15, T::LeftButton, T::NoModifier);
        for (int tick = 1; tick < destroyingClick; ++tick) {
            ASSERT_NE(button, nullptr);
            System::Timer::timerProc(button->repeatTimer.id());
        }
        EXPECT_EQ(button, nullptr);
        EXPECT_EQ(clicks, destroyingClick);
        EXPECT_EQ(System::Timer::callbacks().size(), timersBefore);
        T::sendMouseEvent(window, T::MouseEventKind::Release, 15, 15, T::LeftButton, T::NoModifier);
        EXPECT_EQ(clicks, destroyingClick);
    }
}

// The repeat timing comes from the desktop's keyboard settings; whatever the desktop reports, a held button
// waits 250 to 1000 ms before repeating and then repeats every 30 to 500 ms.
TEST_F(ButtonControlTest, RepeatTimingStaysWithinTheKeyboardSettingsRange) {
    auto& system = System::Singleton<Setting::SettingService>::instance()->system;
    const auto saved = std::pair{system.keyRepeatDelay, system.keyRepeatInterval};
    struct Case {
        std::int32_t delay, interval, wantDelay, wantInterval;
    };
    const Case cases[] = {
        {500, 100, 500, 100},       // inside the range: as reported
        {0, 1, 250, 30},            // a rate of 1000 a second
        {-7, 0, 250, 30},           // nonsense from the desktop
        {100000, 1000, 1000, 500},  // a rate of one a second
        {INT32_MIN, INT32_MAX, 250, 500},
    };
    for (const Case& c : cases) {
        system.keyRepeatDelay = c.delay;
        system.keyRepeatInterval = c.interval;
        EXPECT_EQ(Control::RepeatClickButtonControl::repeatDelay(), c.wantDelay) << c.delay;
        EXPECT_EQ(Control::RepeatClickButtonControl::repeatInterval(), c.wantInterval) << c.interval;
    }
    std::tie(system.keyRepeatDelay, system.keyRepeatInterval) = saved;
}

// Held in the running loop, the button waits the keyboard delay before its first repeat and then repeats at
// the keyboard interval. Timers never fire early, so only lower bounds are checked: a long delay with a short
// interval, then a short delay with a long interval, tells the two apart.
TEST_F(ButtonControlTest, AHeldRepeatButtonWaitsTheKeyboardDelayThenRepeatsAtTheInterval) {
    using Clock = std::chrono::steady_clock;
    auto& system = System::Singleton<Setting::SettingService>::instance()->system;
    const auto saved = std::pair{system.keyRepeatDelay, system.keyRepeatInterval};
    struct Case {
        std::int32_t delay, interval;
    };
    for (const Case c : {Case{1000, 30}, Case{250, 500}}) {
        SCOPED_TRACE(c.delay);
        system.keyRepeatDelay = c.delay;
        system.keyRepeatInterval = c.interval;
        Control::RepeatClickButtonControl button(&*container, 10, 10, 20, 20, &Control::IconShape::Plus);
        std::vector<Clock::time_point> clicks;
        button.clickCallback = [&](Control::ButtonControl&) {
            clicks.push_back(Clock::now());
            if (clicks.size() == 3) Ui::postQuitMessage(0);
        };
        at(Message::MouseMove, 15, 15);
        at(Message::LButtonDown, 15, 15, Ui::MouseLeft);
        ASSERT_EQ(clicks.size(), 1u);
        // Only tells a repeat that never comes from one that does.
        const std::uintptr_t guard = Ui::setThreadTimer(0, 20000, [](std::uintptr_t) { Ui::postQuitMessage(-1); });
        EXPECT_EQ(Ui::runMessageLoop(), 0);
        Ui::killThreadTimer(guard);
        at(Message::LButtonUp, 15, 15);
        ASSERT_EQ(clicks.size(), 3u);
        EXPECT_GE(clicks[1] - clicks[0], std::chrono::milliseconds(c.delay - 5));
        EXPECT_GE(clicks[2] - clicks[1], std::chrono::milliseconds(c.interval - 5));
        EXPECT_EQ(button.repeatTimer.id(), 0u);
    }
    std::tie(system.keyRepeatDelay, system.keyRepeatInterval) = saved;
}

TEST_F(ButtonControlTest, TextCheckButtonShowsItsStateByTheLabelColourOnly) {
    struct Case {
        int width;
        const wchar_t* label;
    };
    for (const Case c : {Case{100, L"ABCD"}, Case{30, L"ABCDEFGHIJ"}}) {
        Control::CheckTextButtonControl check(&*container, 10, 10, c.width, 20, c.label);
        check.framed = false;
        const int labelWidth =
            Control::textSize(*Control::makeTextLayout(Control::styleTextFormat(Control::StyleFont::Control), c.label))
                .width;
        const int left = std::max(2, (c.width - labelWidth) / 2);
        // The first column with ink: the layout starts there, its first glyph a pixel or two further.
        auto firstInk = [&] {
            for (int x = 10; x < 10 + c.width; ++x)
                for (int y = 10; y < 30; ++y)
                    if (pixel(x, y) != kGrouping) return x - 10;
            return -1;
        };
        for (const bool checked : {true, false}) {
            check.isChecked = checked;
            check.procPaint();
            EXPECT_EQ(anyPixel(10, 10, 10 + c.width, 30, kText), checked) << c.width;
            EXPECT_EQ(anyPixel(10, 10, 10 + c.width, 30, kTextDisable), !checked) << c.width;
            EXPECT_GE(firstInk(), left) << c.width;
            EXPECT_LE(firstInk(), left + 3) << c.width;
        }
    }
}

TEST_F(ButtonControlTest, CheckButtonTogglesOnlyWithItsCallbackAndDrawsByState) {
    Control::CheckButtonControl check(&*container, 10, 10, 40, 20);
    click(30, 20);
    EXPECT_FALSE(check.isChecked);  // no setCheckCallback: no toggle
    std::vector<bool> states;
    check.setCheckCallback([&](Control::CheckButtonControl& b) { states.push_back(b.isChecked); });
    click(30, 20);
    click(30, 20);
    click(30, 20);
    EXPECT_EQ(states, (std::vector<bool>{true, false, true}));
    at(Message::MouseMove, 200, 100);
    // Framed and checked: the body colour with the frame; unframed: the idle colour.
    EXPECT_EQ(pixel(45, 25), kBody);
    EXPECT_EQ(pixel(10, 10), kBorder);
    check.framed = false;
    check.procPaint();
    EXPECT_EQ(pixel(45, 25), kGrouping);
    EXPECT_EQ(pixel(10, 10), kGrouping);
    // The owner's background takes the idle one's place; hovered, held or framed and checked, the state
    // colour shows over it.
    check.backgroundProvider = [&]() -> Control::Brush* { return &check.brushSet->GroupingSelect; };
    check.procPaint();
    EXPECT_EQ(pixel(45, 25), kGroupingSelect);
    at(Message::MouseMove, 45, 25);
    EXPECT_EQ(pixel(45, 25), kBodyHover);
    at(Message::MouseMove, 200, 100);
    check.framed = true;
    check.procPaint();
    EXPECT_EQ(pixel(45, 25), kBody);
}

TEST_F(ButtonControlTest, IconColourFollowsTheStateOfAFlatButton) {
    // The plus sign's bars cross at the centre of the box.
    Control::IconButtonControl flat(&*container, 100, 10, 40, 40, &Control::IconShape::Plus);
    flat.procPaint();
    EXPECT_EQ(pixel(120, 30), kBody);
    at(Message::MouseMove, 105, 15);
    EXPECT_EQ(pixel(120, 30), kBodyHover);
    flat.framed = true;
    flat.enabled = false;
    flat.procPaint();
    EXPECT_EQ(pixel(120, 30), kTextDisable);
    EXPECT_EQ(pixel(103, 13), kBodyDisable);
}

// The background and the icon colour of an icon button by its frame, its two brushes and its state. Before
// each paint the button's place is filled with a colour no brush has, so a paint that leaves the background
// alone shows it.
TEST_F(ButtonControlTest, IconButtonBackgroundAndIconColourByBrushesAndState) {
    enum State { Idle, Hover, Held, Disabled };
    constexpr std::uint32_t kUntouched = kBorderFocus;
    struct Case {
        const char* what;
        bool framed;
        bool background;  // backgroundBrush = GroupingSelect
        bool iconBrush;   // iconBrush = Text
        std::uint32_t body[4], icon[4];
    };
    const Case cases[] = {
        {"flat, no brushes: the icon shows the state",
         false,
         false,
         false,
         {kUntouched, kUntouched, kUntouched, kUntouched},
         {kBody, kBodyHover, kBodyPress, kBodyDisable}},
        {"flat with a background only",
         false,
         true,
         false,
         {kGroupingSelect, kGroupingSelect, kGroupingSelect, kGroupingSelect},
         {kBody, kBodyHover, kBodyPress, kBodyDisable}},
        {"flat with both brushes (title header): the background gives way while hovered or held",
         false,
         true,
         true,
         {kGroupingSelect, kBodyHover, kBodyPress, kGroupingSelect},
         {kText, kText, kText, kText}},
        {"flat with an icon brush only",
         false,
         false,
         true,
         {kBody, kBodyHover, kBodyPress, kBodyDisable},
         {kText, kText, kText, kText}},
        {"framed: the state body, the icon in the text colours",
         true,
         false,
         false,
         {kBody, kBodyHover, kBodyPress, kBodyDisable},
         {kText, kText, kText, kTextDisable}},
        {"framed with a background but no icon brush: the background is not used",
         true,
         true,
         false,
         {kBody, kBodyHover, kBodyPress, kBodyDisable},
         {kText, kText, kText, kTextDisable}},
    };
    const auto untouch = [&] {
        target.beginDraw();
        target.fillRectangle(100, 100, 140, 140, Control::brushOf(target.brushSet.BorderFocus));
        target.endDraw();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Control::IconButtonControl button(&*container, 100, 100, 40, 40, &Control::IconShape::Plus);
        button.framed = c.framed;
        if (c.background) button.backgroundBrush = &target.brushSet.GroupingSelect;
        if (c.iconBrush) button.iconBrush = &target.brushSet.Text;
        for (const State state : {Idle, Hover, Held, Disabled}) {
            at(Message::MouseMove, 300, 190);
            button.enabled = state != Disabled;
            untouch();
            if (state == Idle || state == Disabled) {
                button.procPaint();
            } else {
                at(Message::MouseMove, 110, 110);  // entering paints
                if (state == Held) {
                    untouch();
                    at(Message::LButtonDown, 110, 110, Ui::MouseLeft);  // the press paints
                }
            }
            EXPECT_EQ(pixel(104, 104), c.body[state]) << "state " << state;
            EXPECT_EQ(pixel(120, 120), c.icon[state]) << "state " << state;  // where the plus bars cross
            EXPECT_EQ(pixel(100, 100) == kBorder, c.framed) << "state " << state;
            if (state == Held) at(Message::LButtonUp, 110, 110);
        }
    }
}

// A check toggle of two pictures shows the one of its state, stretched over the button, and swaps them at
// each press.
TEST_F(ButtonControlTest, CheckBitmapButtonShowsThePictureOfItsState) {
    const auto solid = [](std::uint8_t red) {
        return [red](std::shared_ptr<Platform::Draw2d::Bitmap>* out) {
            std::vector<std::uint8_t> pixels(32 * 32 * 4, 0);
            for (std::size_t i = 0; i < pixels.size(); i += 4) {
                pixels[i + 2] = red;
                pixels[i + 3] = 255;
            }
            Platform::Draw2d::Bitmap::create(32, 32, Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied,
                                             pixels.data(), 32 * 4, Platform::Draw2d::PixelOrder::Bgra,
                                             Platform::Draw2d::AlphaMode::Premultiplied, out);
        };
    };
    Control::Bitmap on, off;
    on.generator = solid(0xff);
    off.generator = solid(0x80);
    Control::CheckBitmapButtonControl toggle(&*container, 10, 10, 16, 16, false);
    toggle.checkedBitmap = &on;
    toggle.uncheckedBitmap = &off;
    std::vector<bool> states;
    toggle.setCheckCallback([&](Control::CheckButtonControl& b) { states.push_back(b.isChecked); });
    toggle.procPaint();
    EXPECT_EQ(pixel(10, 10), 0x800000u);
    EXPECT_EQ(pixel(25, 25), 0x800000u);
    click(18, 18);
    EXPECT_EQ(pixel(10, 10), 0xff0000u);
    EXPECT_EQ(pixel(25, 25), 0xff0000u);
    click(18, 18);
    EXPECT_EQ(pixel(18, 18), 0x800000u);
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_FALSE(anyPixel(8, 8, 30, 30, kBorder));  // not framed
}

TEST_F(ButtonControlTest, HiddenButtonIsNotHitAndDrawsNothing) {
    Control::CheckButtonControl below(&*container, 10, 10, 40, 20);
    Control::IconButtonControl hidden(&*container, 10, 10, 40, 20, nullptr);
    hidden.visible = false;
    int hiddenClicks = 0;
    hidden.clickCallback = [&](Control::ButtonControl&) { ++hiddenClicks; };
    below.setCheckCallback({});
    click(30, 20);
    EXPECT_EQ(hiddenClicks, 0);
    EXPECT_TRUE(below.isChecked);
}

// A size below 1 counts from the parent's size: a width of minus the parent's width (or a height of minus
// its height) leaves nothing of the button, which then neither draws (not even its frame) nor takes a
// press from the button beneath it.
TEST_F(ButtonControlTest, AButtonOfZeroWidthOrHeightDrawsNothingAndIsNotHit) {
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{-320, 20}, Case{40, -200}}) {
        SCOPED_TRACE(c.width);
        Control::CheckButtonControl below(&*container, 10, 10, 40, 20);
        below.framed = false;
        int toggles = 0;
        below.setCheckCallback([&](Control::CheckButtonControl&) { ++toggles; });
        below.procPaint();
        Control::IconButtonControl empty(&*container, 10, 10, c.width, c.height, &Control::IconShape::Plus);
        ASSERT_TRUE(empty.controlRect.width == 0 || empty.controlRect.height == 0);
        empty.framed = true;
        int clicks = 0;
        empty.clickCallback = [&](Control::ButtonControl&) { ++clicks; };
        empty.procPaint();
        EXPECT_FALSE(anyPixel(0, 0, 320, 200, kBorder));
        click(10, 10);
        click(30, 20);
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(toggles, 2);
        at(Message::MouseMove, 300, 190);
    }
}

TEST_F(ButtonControlTest, BitmapButtonFillsItsBackgroundByStateBehindTheBitmap) {
    // A transparent picture: only the background shows.
    Control::Bitmap picture;
    picture.generator = [](std::shared_ptr<Platform::Draw2d::Bitmap>* out) {
        Platform::Draw2d::Bitmap::create(4, 4, Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied, nullptr, 0,
                                         Platform::Draw2d::PixelOrder::Bgra, Platform::Draw2d::AlphaMode::Premultiplied,
                                         out);
    };
    Control::BitmapButtonControl button(&*container, 10, 10, 20, 20, &picture);
    button.procPaint();
    EXPECT_EQ(pixel(20, 20), kBackground);
    at(Message::MouseMove, 20, 20);
    EXPECT_EQ(pixel(20, 20), kBodyHover);
    at(Message::MouseMove, 200, 150);
    button.backgroundBrush = nullptr;  // no background in any state: what was there stays
    button.framed = true;
    button.procPaint();
    EXPECT_EQ(pixel(20, 20), kBackground);
    EXPECT_EQ(pixel(10, 10), kBorder);
}

TEST_F(ButtonControlTest, BitmapButtonStretchesItsPictureOverItsWholeRectangle) {
    // A 32 x 32 picture, white on its left half and clear on its right half.
    Control::Bitmap picture;
    picture.generator = [](std::shared_ptr<Platform::Draw2d::Bitmap>* out) {
        std::vector<std::uint8_t> pixels(32 * 32 * 4, 0);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 16; ++x) std::fill_n(&pixels[(y * 32 + x) * 4], 4, std::uint8_t{255});
        Platform::Draw2d::Bitmap::create(32, 32, Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied, pixels.data(),
                                         32 * 4, Platform::Draw2d::PixelOrder::Bgra,
                                         Platform::Draw2d::AlphaMode::Premultiplied, out);
    };
    struct Case {
        int top, width, height;
    };
    for (const Case c : {Case{10, 16, 16}, Case{60, 48, 24}}) {
        Control::BitmapButtonControl button(&*container, 10, c.top, c.width, c.height, &picture);
        button.backgroundBrush = nullptr;
        button.procPaint();
        const int half = c.width / 2, y = c.top;
        // White from the left edge to the middle over the whole height, not letter-boxed into a square.
        EXPECT_EQ(pixel(10, y), 0xffffffu) << c.width;
        EXPECT_EQ(pixel(10 + half - 2, y + c.height - 1), 0xffffffu) << c.width;
        EXPECT_NE(pixel(10 + half + 1, y + c.height / 2), 0xffffffu) << c.width;
        EXPECT_NE(pixel(10 + c.width, y + c.height / 2), 0xffffffu) << c.width;
    }
}

TEST_F(ButtonControlTest, AnIconPictureThatCannotBeHadDrawsAsNothingAndIsReportedOnce) {
    // The lock picture is no PNG at all; the unlock picture is not in the table.
    const std::uint8_t broken[] = {0x89, 'P', 'N', 'G', 1, 2, 3, 4};
    const Media::ImageService::Resource table[] = {{L"144", broken, sizeof broken}};
    System::Singleton<Media::ImageService> images;
    images.instance()->setResources(table, 1);
    ::Test::LogCapture log;
    struct Case {
        Control::Bitmap* picture;
        const char* name;
        const char* resource;
    };
    for (const Case c : {Case{&target.bitmapSet.IconLock, "IconLock", "144"},
                         Case{&target.bitmapSet.IconUnlock, "IconUnlock", "145"}}) {
        log.clear();
        Ui::Testing::takeMessageBoxes();
        Control::BitmapButtonControl button(&*container, 10, 10, 20, 20, c.picture);
        // The window's paint throws nothing, which would end the program.
        EXPECT_NO_THROW(button.procPaint()) << c.name;
        // Hovering paints the button through the dispatcher: its body shows, the picture adds nothing, and
        // no error box comes up at each hover.
        at(Message::MouseMove, 20, 20);
        EXPECT_EQ(pixel(20, 20), kBodyHover) << c.name;
        at(Message::MouseMove, 200, 150);
        at(Message::MouseMove, 20, 20);
        EXPECT_EQ(pixel(20, 20), kBodyHover) << c.name;
        std::vector<::Test::LogEntry> reports;
        for (const ::Test::LogEntry& e : log.ofType("ERROR"))
            if (e.place == "Media::ImageService::loadFromResource") reports.push_back(e);
        EXPECT_TRUE(Ui::Testing::takeMessageBoxes().empty()) << c.name;
        ASSERT_EQ(reports.size(), 1u) << c.name;  // said once, not at every paint
        EXPECT_NE(reports[0].message.find(c.name), std::string::npos) << reports[0].message;
        EXPECT_NE(reports[0].message.find(c.resource), std::string::npos) << reports[0].message;
        at(Message::MouseMove, 200, 150);
    }
}

TEST_F(ButtonControlTest, RestingPointerShowsTheTooltipUnlessItIsEmpty) {
    Control::IconButtonControl button(&*container, 10, 10, 20, 20, nullptr);
    Window::ToolTips::hide();
    at(Message::MouseMove, 15, 15);
    Ui::sendMessage(window, Message::MouseHover, 0, Ui::packPoint(15, 15));
    EXPECT_FALSE(Window::ToolTips::isVisible());
    button.tooltipText = L"拡大";
    Ui::sendMessage(window, Message::MouseHover, 0, Ui::packPoint(15, 15));
    EXPECT_TRUE(Window::ToolTips::isVisible());
    EXPECT_EQ(Window::ToolTips::text(), L"拡大");
    EXPECT_EQ(Window::ToolTips::time(), -1);
    // Under the pointer's shape, not over it.
    int x = 0, y = 0;
    ASSERT_TRUE(Ui::cursorPos(x, y));
    ASSERT_GT(Ui::cursorHeight(), 0);
    EXPECT_EQ(Ui::toolTipWindowRect().x, x);
    EXPECT_EQ(Ui::toolTipWindowRect().y, y + Ui::cursorHeight());
    Window::ToolTips::hide();
}

}  // namespace
