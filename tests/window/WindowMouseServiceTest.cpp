// The input dispatcher: synthetic message sequences to a real window of the offscreen platform and the
// operations of the input objects that they reach.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "edit/EditService.h"
#include "edit/undo/UndoService.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "support/TempDir.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/Shortcut.h"
#include "window/WindowMouseService.h"

namespace {

namespace Ui = Platform::Ui;
using Ui::Message;
using Window::WindowMouse;
using Window::WindowMouseService;

using Log = std::vector<std::string>;

// An input object that writes every operation it gets into the log, "name:Operation x,y".
class Probe : public WindowMouse {
public:
    enum class OnPress { Nothing, Capture, Hold };

    Probe(Log& log, std::string name, Ui::WindowHandle window, int x, int y, int w, int h, int order)
        : WindowMouse(window, rect, order), rect{x, y, w, h}, log_(log), name_(std::move(name)) {}

    void procMouseMove(int x, int y) override {
        note("Move", x, y);
        if (moveCursor && x < moveCursorBelowX) WindowMouseService::instance()->setCursor(moveCursor);
    }
    void procMouseDrag(int x, int y) override { note("Drag", x, y); }
    void procCaptureCancel() override { note("CaptureCancel"); }
    bool procCaptureKey(std::uint32_t key) override {
        note("CaptureKey " + std::to_string(key));
        return takeCaptureKeys;
    }
    void procKeyRelease() override { note("KeyRelease"); }
    void procLeftDown(int x, int y) override {
        note("LeftDown", x, y);
        press();
        if (throwOnPress) throw std::logic_error("press faulted");
        if (failOnPress) throw System::Exception::fromMessage("Probe::procLeftDown", "press failed.", "probe.txt");
        if (exhaustOnPress) throw std::bad_alloc();
    }
    void procLeftUp(int x, int y) override { note("LeftUp", x, y); }
    void procRightDown(int x, int y) override {
        note("RightDown", x, y);
        press();
    }
    void procRightUp(int x, int y) override { note("RightUp", x, y); }
    void procMiddleDown(int x, int y) override {
        note("MiddleDown", x, y);
        press();
    }
    void procMiddleUp(int x, int y) override { note("MiddleUp", x, y); }
    void procMouseEnter() override { note("Enter"); }
    void procMouseLeave() override {
        note("Leave");
        if (onLeave) onLeave();
    }
    void procCaptureEnd() override { note("CaptureEnd"); }
    void procMouseWheel(int x, int y, std::int32_t delta) override { note("Wheel " + std::to_string(delta), x, y); }
    bool procKeyDown(std::uint32_t key) override {
        note("KeyDown " + std::to_string(key));
        return true;
    }
    bool procChar(std::uint16_t unit) override {
        note("Char " + std::to_string(unit));
        return true;
    }
    void procFocusLost() override {
        note("FocusLost");
        if (onFocusLost) onFocusLost();
    }
    bool procFocusIme(Window::ImeAttachment* attachment) override {
        note(attachment->attached ? "FocusIme attached" : "FocusIme detached");
        return wantsIme;
    }
    void procContextMenu(int x, int y) override { note("ContextMenu", x, y); }
    bool procDragOver(int x, int y, Window::DropTarget::DropData*) override {
        note("DragOver", x, y);
        return acceptDrag;
    }
    bool procDrop(int x, int y, Window::DropTarget::DropData*) override {
        note("Drop", x, y);
        return acceptDrag;
    }
    void procDragLeave() override {
        note("DragLeave");
        if (onLeave) onLeave();
    }
    void procColorPick(const std::uint8_t* rgb) override { note(rgb ? "ColorPick" : "ColorPick null"); }
    void procMouseHover() override { note("Hover"); }

    std::int32_t rect[4];
    OnPress onPress = OnPress::Nothing;
    int captureDx = 0;
    int captureDy = 0;
    Window::CursorResource* captureCursor = &Window::CursorResource::sizeWE;
    // Asked for while the pointer moves over the object left of moveCursorBelowX (an edge, a text).
    Window::CursorResource* moveCursor = nullptr;
    int moveCursorBelowX = 0;
    bool takeCaptureKeys = false;
    bool acceptDrag = false;
    bool throwOnPress = false;    // a fault of the program's own
    bool failOnPress = false;     // an error of the command the press starts
    bool exhaustOnPress = false;  // the command the press starts runs out of memory
    bool wantsIme = false;
    // Run when the object loses the focus, the hover or the file drag (a field that commits its value and
    // so rebuilds the panel around it).
    std::function<void()> onFocusLost;
    std::function<void()> onLeave;

private:
    void press() {
        WindowMouseService* dispatcher = WindowMouseService::instance();
        if (onPress == OnPress::Capture) dispatcher->beginCapture(captureDx, captureDy, captureCursor);
        if (onPress == OnPress::Hold) dispatcher->holdPress();
    }
    void note(const std::string& what) { log_.push_back(name_ + ":" + what); }
    void note(const std::string& what, int x, int y) {
        log_.push_back(name_ + ":" + what + " " + std::to_string(x) + "," + std::to_string(y));
    }

    Log& log_;
    std::string name_;
};

class WindowMouseServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Ui::ensureApplication());
        Ui::Testing::clearKeyState();
        // keyboard.ini of the shortcut tests lies in a folder of their own.
        System::FileName::initializeVariableList(System::utf8ToWide(dir.path().string()),
                                                 System::utf8ToWide((dir.path() / "data").string()));
        dispatcher.emplace();
        dispatcher->tickCount = [this] { return now; };
        dispatcher->dragWidth = 6;
        dispatcher->dragHeight = 6;
        dispatcher->doubleClickTime = 500;
        window = Ui::createWindow({L"input", {0, 0, 400, 300}},
                                  [this](Ui::WindowHandle w, Message m, std::uintptr_t wp, std::intptr_t lp) {
                                      // Set after the default handling, which may send further messages.
                                      const bool answered = dispatcher->procMessage(w, m, wp, lp);
                                      const std::intptr_t result = answered ? 0 : Ui::defaultWindowProc(w, m, wp, lp);
                                      handled = answered;
                                      return result;
                                  });
        ASSERT_NE(window, 0u);
    }
    void TearDown() override {
        objects.clear();
        Ui::releaseCapture();
        if (Ui::isWindow(floating)) Ui::destroyWindow(floating);
        if (Ui::isWindow(window)) Ui::destroyWindow(window);
        Ui::processPendingMessages();
        dispatcher.reset();
        Ui::Testing::clearKeyState();
        System::FileName::clearVariableList();
    }

    // A floating window beside the first one, its messages also to the dispatcher.
    Ui::WindowHandle openFloating() {
        floating = Ui::createWindow({L"floating", {500, 0, 200, 200}}, [this](Ui::WindowHandle w, Message m,
                                                                              std::uintptr_t wp, std::intptr_t lp) {
            return dispatcher->procMessage(w, m, wp, lp) ? 0 : Ui::defaultWindowProc(w, m, wp, lp);
        });
        return floating;
    }
    // The pointer moves to the point and clicks the left button there, as the window system reports it.
    static void realClick(Ui::WindowHandle w, int x, int y) {
        namespace T = Ui::Testing;
        T::sendMouseEvent(w, T::MouseEventKind::Move, x, y, T::NoButton, 0);
        T::sendMouseEvent(w, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
        T::sendMouseEvent(w, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
    }
    Probe& add(const std::string& name, int x, int y, int w, int h, int order = 0) {
        objects.push_back(std::make_unique<Probe>(log, name, window, x, y, w, h, order));
        return *objects.back();
    }
    // Sends one message through the window's procedure; true when the dispatcher answered it.
    bool send(Message message, std::uintptr_t wParam, std::intptr_t lParam) {
        handled = false;
        Ui::sendMessage(window, message, wParam, lParam);
        return handled;
    }
    bool at(Message message, int x, int y) { return send(message, 0, Ui::packPoint(x, y)); }
    bool wheel(int x, int y, int delta) {
        int sx = x, sy = y;
        Ui::clientToScreen(window, sx, sy);
        return send(Message::MouseWheel, Ui::wheelParam(delta, 0), Ui::packPoint(sx, sy));
    }
    Log take() {
        Log taken;
        taken.swap(log);
        return taken;
    }

    ::Test::TempDir dir;
    std::optional<WindowMouseService> dispatcher;
    Ui::WindowHandle window = 0;
    Ui::WindowHandle floating = 0;
    std::uint64_t now = 100000;
    bool handled = false;
    Log log;
    std::vector<std::unique_ptr<Probe>> objects;
};

TEST_F(WindowMouseServiceTest, HitTestTakesTheTopmostThenTheNearestCentreAndADisabledTopSwallowsInput) {
    struct Case {
        const char* what;
        int x, y;
        const char* expected;  // the name of the object that gets the press, or "" for none
    };
    // a: 0..100 order 0; b: 50..150 order 0 (same order, overlapping a); c: 200..260 order 1 above
    // d: 200..300 order 0; e: disabled, order 5, above f at 320..380; g: invisible above h.
    add("a", 0, 0, 100, 100);
    add("b", 50, 0, 100, 100);
    add("c", 200, 0, 60, 100, 1);
    add("d", 200, 0, 100, 100);
    Probe& e = add("e", 320, 0, 60, 50, 5);
    add("f", 320, 0, 60, 100);
    Probe& g = add("g", 0, 150, 100, 100, 9);
    add("h", 0, 150, 100, 100);
    e.enabled = false;
    g.visible = false;
    const Case cases[] = {
        {"only a", 10, 10, "a"},
        {"nearer to a's centre", 60, 50, "a"},
        {"nearer to b's centre", 90, 50, "b"},
        {"higher order wins over the nearer centre", 255, 50, "c"},
        {"right edge is outside c", 260, 50, "d"},
        {"disabled object on top swallows", 330, 10, ""},
        {"below the disabled object", 330, 70, "f"},
        {"invisible objects are skipped", 10, 160, "h"},
        {"nothing there", 10, 120, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        now += 1000;  // no double clicks
        at(Message::LButtonDown, c.x, c.y);
        at(Message::LButtonUp, c.x, c.y);
        std::string pressed;
        for (const std::string& line : take()) {
            if (line.find(":LeftDown") != std::string::npos) pressed = line.substr(0, line.find(':'));
        }
        EXPECT_EQ(pressed, c.expected);
    }
    // Moves and the wheel do not pass the disabled object either.
    e.acceptWheel = true;
    objects[5]->acceptWheel = true;
    at(Message::MouseMove, 340, 20);
    wheel(340, 20, 120);
    for (const std::string& line : take()) {
        EXPECT_EQ(line.find("f:"), std::string::npos) << line;
        EXPECT_EQ(line.find("e:"), std::string::npos) << line;
    }
}

TEST_F(WindowMouseServiceTest, DoubleClickNeedsTheSameButtonAndPointWithinTheTime) {
    add("a", 0, 0, 200, 200);
    struct Press {
        Message message;
        int x, y;
        std::uint64_t time;
        bool doubleClick;
    };
    struct Case {
        const char* what;
        std::vector<Press> presses;
    };
    const Case cases[] = {
        {"same point within the time",
         {{Message::LButtonDown, 10, 10, 0, false}, {Message::LButtonDown, 10, 10, 499, true}}},
        {"one pixel away", {{Message::LButtonDown, 10, 10, 0, false}, {Message::LButtonDown, 11, 10, 100, false}}},
        {"the other button", {{Message::LButtonDown, 10, 10, 0, false}, {Message::RButtonDown, 10, 10, 100, false}}},
        {"too late", {{Message::LButtonDown, 10, 10, 0, false}, {Message::LButtonDown, 10, 10, 500, false}}},
        {"a third press is compared with the first",
         {{Message::LButtonDown, 10, 10, 0, false},
          {Message::LButtonDown, 10, 10, 200, true},
          {Message::LButtonDown, 10, 10, 450, true},
          {Message::LButtonDown, 10, 10, 550, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        now += 10000;
        const std::uint64_t start = now;
        for (const Press& press : c.presses) {
            now = start + press.time;
            at(press.message, press.x, press.y);
            EXPECT_EQ(dispatcher->isDoubleClick(), press.doubleClick) << press.time;
            at(press.message == Message::LButtonDown ? Message::LButtonUp : Message::RButtonUp, press.x, press.y);
        }
    }
}

TEST_F(WindowMouseServiceTest, CaptureBecomesADragAfterTheThresholdOrTheDoubleClickTime) {
    Probe& a = add("a", 100, 100, 200, 100);
    a.onPress = Probe::OnPress::Capture;
    struct Case {
        const char* what;
        int dx, dy;
        std::uint64_t after;
        bool drag;
    };
    const Case cases[] = {
        {"5 pixels within 200 ms", 5, 0, 200, false}, {"5 pixels down within 200 ms", 0, 5, 200, false},
        {"1 pixel after 600 ms", 1, 0, 600, true},    {"6 pixels at once", 6, 0, 0, true},
        {"6 pixels up at once", 0, -6, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        now += 10000;
        EXPECT_TRUE(at(Message::LButtonDown, 150, 150));
        now += c.after;
        at(Message::MouseMove, 150 + c.dx, 150 + c.dy);
        EXPECT_EQ(dispatcher->isDragStarted(), c.drag);
        // Drag positions are relative to the rectangle's top left (beginCapture(0, 0)).
        const std::string drag = "a:Drag " + std::to_string(50 + c.dx) + "," + std::to_string(50 + c.dy);
        const Log lines = take();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), drag), c.drag ? 1 : 0);
        // Only a drag answers the release as handled; the capture ends through CaptureChanged either way.
        EXPECT_EQ(at(Message::LButtonUp, 150 + c.dx, 150 + c.dy), c.drag);
        EXPECT_EQ(take(),
                  (Log{"a:LeftUp " + std::to_string(50 + c.dx) + "," + std::to_string(50 + c.dy), "a:CaptureEnd"}));
        EXPECT_EQ(dispatcher->pressed(), nullptr);
        EXPECT_FALSE(a.captured);
    }
}

TEST_F(WindowMouseServiceTest, PressesWithoutCaptureHoldAndGrabOffset) {
    add("plain", 0, 0, 100, 100);  // takes no capture
    Probe& held = add("held", 100, 0, 100, 100);
    Probe& handle = add("handle", 200, 0, 100, 100);
    held.onPress = Probe::OnPress::Hold;
    handle.onPress = Probe::OnPress::Capture;
    handle.captureDx = -10;
    handle.captureDy = -5;

    // Without beginCapture: no release, no capture end, the release is not handled.
    EXPECT_FALSE(at(Message::LButtonDown, 10, 10));
    at(Message::MouseMove, 60, 10);
    EXPECT_FALSE(at(Message::LButtonUp, 60, 10));
    // The pressed object gets the moves until the release, wherever the pointer is.
    EXPECT_EQ(take(), (Log{"plain:Enter", "plain:Move 10,10", "plain:LeftDown 10,10", "plain:Move 60,10"}));
    EXPECT_EQ(dispatcher->pressed(), nullptr);

    // A held press is answered, and its release brings the release and the capture end.
    now += 1000;
    EXPECT_TRUE(at(Message::LButtonDown, 110, 10));
    at(Message::MouseMove, 250, 40);
    EXPECT_TRUE(at(Message::LButtonUp, 250, 40));
    EXPECT_EQ(take(), (Log{"plain:Leave", "held:Enter", "held:Move 10,10", "held:LeftDown 10,10", "held:Move 150,40",
                           "held:LeftUp 150,40", "held:CaptureEnd"}));

    // With an offset the drag reports the position relative to the rectangle minus the offset.
    now += 1000;
    EXPECT_TRUE(at(Message::LButtonDown, 210, 5));
    at(Message::MouseMove, 240, 5);
    at(Message::MouseMove, 240, 5);  // the same position again: nothing
    at(Message::LButtonUp, 240, 5);
    const Log lines = take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "handle:Drag 50,10"), 1) << ::testing::PrintToString(lines);
}

TEST_F(WindowMouseServiceTest, RightClickOpensTheContextMenuUnlessThePressTookTheFocus) {
    Probe& lane = add("lane", 0, 0, 200, 200);
    Probe& field = add("field", 0, 200, 200, 50);
    lane.acceptRightButton = true;
    lane.acceptContextMenu = true;

    EXPECT_FALSE(at(Message::RButtonDown, 20, 30));
    EXPECT_FALSE(at(Message::RButtonUp, 20, 30));  // default processing asks for the context menu
    EXPECT_EQ(take(), (Log{"lane:Enter", "lane:Move 20,30", "lane:RightDown 20,30", "lane:ContextMenu 20,30"}));

    dispatcher->setKeyboardFocus(&field);
    now += 1000;
    at(Message::RButtonDown, 20, 30);
    EXPECT_TRUE(at(Message::RButtonUp, 20, 30));
    EXPECT_EQ(take(), (Log{"field:FocusLost", "lane:RightDown 20,30"}));
    EXPECT_EQ(dispatcher->focus(), nullptr);
}

// A right press while the left button holds a capture reaches the holder only when it asks for that: an
// object that takes the right button otherwise hears nothing of it until the capture ends.
TEST_F(WindowMouseServiceTest, ARightPressDuringACaptureReachesOnlyAnObjectThatTakesItThen) {
    Probe& row = add("row", 0, 0, 200, 200);
    row.onPress = Probe::OnPress::Capture;
    row.acceptRightButton = true;
    for (const bool whileCaptured : {false, true}) {
        SCOPED_TRACE(whileCaptured);
        row.acceptRightButtonWhileCaptured = whileCaptured;
        now += 10000;
        EXPECT_TRUE(at(Message::LButtonDown, 20, 30));
        take();
        EXPECT_TRUE(at(Message::RButtonDown, 20, 40));
        const Log expected = whileCaptured ? Log{"row:RightDown 20,40"} : Log{};
        EXPECT_EQ(take(), expected);
        EXPECT_EQ(dispatcher->pressed(), &row);
        at(Message::RButtonUp, 20, 40);
        at(Message::LButtonUp, 20, 40);
        take();
        EXPECT_EQ(dispatcher->pressed(), nullptr);
    }
}

TEST_F(WindowMouseServiceTest, EachButtonReachesTheTopObjectThatTakesItAndItsReleaseTheCapturedOne) {
    Probe& low = add("low", 0, 0, 200, 200, 0);
    low.acceptRightButton = true;
    low.acceptMiddleButton = true;
    Probe& top = add("top", 0, 0, 100, 100, 1);
    const struct {
        Message down, up;
        const char* pressed;
        const char* released;
    } cases[] = {
        {Message::LButtonDown, Message::LButtonUp, "top:LeftDown 10,20", "top:LeftUp 10,20"},
        {Message::RButtonDown, Message::RButtonUp, "low:RightDown 10,20", "low:RightUp 10,20"},
        {Message::MButtonDown, Message::MButtonUp, "low:MiddleDown 10,20", "low:MiddleUp 10,20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressed);
        for (Probe::OnPress onPress : {Probe::OnPress::Capture, Probe::OnPress::Nothing}) {
            low.onPress = top.onPress = onPress;
            const bool captures = onPress == Probe::OnPress::Capture;
            now += 1000;  // never a double click
            at(Message::MouseMove, 10, 20);
            take();
            EXPECT_EQ(at(c.down, 10, 20), captures);
            EXPECT_EQ(take(), Log{c.pressed});
            // A release without a drag is not answered; only a captured object hears of it.
            EXPECT_FALSE(at(c.up, 10, 20));
            EXPECT_EQ(take(), captures ? (Log{c.released, std::string(c.pressed, 4) + "CaptureEnd"}) : Log{});
            EXPECT_EQ(dispatcher->pressed(), nullptr);
        }
    }
}

TEST_F(WindowMouseServiceTest, AltLeftPressIsARightPressWhenTheEditSettingSaysSo) {
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    Probe& lane = add("lane", 0, 0, 200, 200);
    lane.acceptRightButton = true;
    lane.onPress = Probe::OnPress::Capture;
    Ui::Testing::setKeyDown(Ui::VirtualKey::Menu, true);

    // Off (the default): Alt changes nothing.
    at(Message::LButtonDown, 10, 10);
    at(Message::LButtonUp, 10, 10);
    EXPECT_EQ(take(),
              (Log{"lane:Enter", "lane:Move 10,10", "lane:LeftDown 10,10", "lane:LeftUp 10,10", "lane:CaptureEnd"}));

    edit.instance()->options().altLeftClickToRightClick = 1;
    now += 1000;
    EXPECT_TRUE(at(Message::LButtonDown, 10, 10));
    at(Message::LButtonUp, 10, 10);  // the release stays a left release
    EXPECT_EQ(take(), (Log{"lane:RightDown 10,10", "lane:LeftUp 10,10", "lane:CaptureEnd"}));
    edit.instance()->options().altLeftClickToRightClick = 0;
}

TEST_F(WindowMouseServiceTest, WheelStaysWithItsObjectForTheDoubleClickTime) {
    Probe& outer = add("outer", 0, 0, 300, 300, 1);
    Probe& inner = add("inner", 100, 100, 100, 100, 2);
    outer.acceptWheel = true;
    inner.acceptWheel = true;

    EXPECT_TRUE(wheel(20, 20, 120));
    now += 300;
    wheel(150, 150, -120);  // over the inner object, but the wheel is still turning on the outer one
    now += 501;
    wheel(150, 150, -240);
    EXPECT_EQ(take(), (Log{"outer:Wheel 120 20,20", "outer:Wheel -120 150,150", "inner:Wheel -240 50,50"}));
}

TEST_F(WindowMouseServiceTest, KeysGoToTheCaptureTheFocusOrTheShortcutsAndQueuedRepeatsAreDropped) {
    Window::ShortcutTable* shortcuts = nullptr;
    System::Singleton<Window::ShortcutTable> table;
    shortcuts = table.instance();
    int runs = 0;
    shortcuts->registerCommand(
        L"run", Ui::VirtualKey::F1 + 4, [&] { ++runs; }, nullptr, 0);

    Probe& lane = add("lane", 0, 0, 200, 200);
    Probe& field = add("field", 0, 200, 200, 50);

    // No focus, no capture: the shortcut runs.
    EXPECT_TRUE(send(Message::KeyDown, Ui::VirtualKey::F1 + 4, 0));
    EXPECT_EQ(runs, 1);

    // A backlog of three repeats: only the last is processed.
    for (int i = 0; i < 3; ++i) Ui::postMessage(window, Message::KeyDown, Ui::VirtualKey::F1 + 4, Ui::kKeyRepeatBit);
    Ui::processPendingMessages();
    EXPECT_EQ(runs, 2);

    // The focus object takes keys and characters.
    dispatcher->setKeyboardFocus(&field);
    EXPECT_TRUE(send(Message::KeyDown, 'A', 0));
    EXPECT_TRUE(send(Message::Char, 'a', 0));
    EXPECT_EQ(take(), (Log{"field:KeyDown 65", "field:Char 97"}));
    dispatcher->releaseKeyboardFocus(nullptr);
    take();

    // During a capture the pressed object is asked first; an arrow key makes the capture a drag.
    lane.onPress = Probe::OnPress::Capture;
    at(Message::LButtonDown, 10, 10);
    take();
    EXPECT_FALSE(dispatcher->isDragStarted());
    send(Message::KeyDown, Ui::VirtualKey::Left, 0);
    EXPECT_TRUE(dispatcher->isDragStarted());
    lane.takeCaptureKeys = true;
    EXPECT_TRUE(send(Message::KeyDown, 'S', 0));
    EXPECT_EQ(take(), (Log{"lane:CaptureKey 37", "lane:CaptureKey 83"}));
    // A shortcut pressed during the capture cancels it and runs (no undo group is open).
    lane.takeCaptureKeys = false;
    EXPECT_TRUE(send(Message::KeyDown, Ui::VirtualKey::F1 + 4, 0));
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(take(), (Log{"lane:CaptureKey 116", "lane:CaptureCancel"}));
    EXPECT_FALSE(dispatcher->isCaptured());
    at(Message::LButtonUp, 10, 10);
    EXPECT_EQ(take(), (Log{"lane:LeftUp 10,10", "lane:CaptureEnd"}));
}

TEST_F(WindowMouseServiceTest, HandledAltKeysKeepTheMenuBarClosed) {
    System::Singleton<Window::ShortcutTable> table;
    int runs = 0;
    table.instance()->registerCommand(
        L"file", 'F' | Window::Shortcut::kAlt, [&] { ++runs; }, nullptr, 0);
    Ui::Testing::setKeyDown(Ui::VirtualKey::Menu, true);

    EXPECT_TRUE(send(Message::SysKeyDown, 'F', 0));
    EXPECT_TRUE(send(Message::SysKeyDown, 'F', Ui::kKeyRepeatBit));  // the repeat answers as the first did
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(send(Message::SysChar, 'f', 0));
    EXPECT_TRUE(send(Message::SysKeyUp, Ui::VirtualKey::Menu, 0));

    EXPECT_FALSE(send(Message::SysKeyDown, 'G', 0));
    EXPECT_FALSE(send(Message::SysKeyUp, Ui::VirtualKey::Menu, 0));
}

TEST_F(WindowMouseServiceTest, KeyWatchFiresOnceOnTheKeyOrTheFocusRelease) {
    Probe& lane = add("lane", 0, 0, 200, 200);
    Probe& other = add("other", 200, 0, 100, 100);
    Probe& field = add("field", 0, 200, 200, 50);

    dispatcher->watchKeyRelease(&lane, Ui::VirtualKey::Control);
    dispatcher->watchKeyRelease(&other, Ui::VirtualKey::Shift);  // the first watch wins
    send(Message::KeyUp, Ui::VirtualKey::Shift, 0);
    send(Message::KeyUp, Ui::VirtualKey::Control, 0);
    send(Message::KeyUp, Ui::VirtualKey::Control, 0);
    EXPECT_EQ(take(), (Log{"lane:KeyRelease"}));

    dispatcher->setKeyboardFocus(&field);
    dispatcher->watchKeyRelease(&lane, WindowMouseService::kFocusReleaseWatch);
    send(Message::KillFocus, 0, 0);
    EXPECT_EQ(take(), (Log{"field:FocusLost", "lane:KeyRelease"}));

    // Activation checks a key that went up while another window was active.
    Ui::Testing::setKeyDown(Ui::VirtualKey::Control, true);
    dispatcher->watchKeyRelease(&lane, Ui::VirtualKey::Control);
    send(Message::Activate, Ui::kActivateActive, 0);
    EXPECT_TRUE(take().empty());
    Ui::Testing::setKeyDown(Ui::VirtualKey::Control, false);
    send(Message::Activate, Ui::kActivateActive, 0);
    EXPECT_EQ(take(), (Log{"lane:KeyRelease"}));

    // The activation of a clicked window may come after the press: the press's own end settles the
    // watch, so a selection made by the press lasts while the button is held.
    lane.onPress = Probe::OnPress::Capture;
    EXPECT_TRUE(at(Message::LButtonDown, 50, 50));
    dispatcher->watchKeyRelease(&lane, Ui::VirtualKey::Control);
    take();
    send(Message::Activate, Ui::kActivateActive, 0);
    EXPECT_TRUE(take().empty());
    at(Message::LButtonUp, 50, 50);
    take();
    send(Message::Activate, Ui::kActivateActive, 0);
    EXPECT_EQ(take(), (Log{"lane:KeyRelease"}));
}

TEST_F(WindowMouseServiceTest, DispatchGuardStopsReentrantDispatchAndIsClearedWhenAnOperationThrows) {
    Probe& a = add("a", 0, 0, 200, 200);
    Probe& b = add("b", 200, 0, 200, 200);
    b.acceptContextMenu = true;
    a.throwOnPress = true;
    EXPECT_THROW(at(Message::LButtonDown, 10, 10), std::logic_error);
    EXPECT_FALSE(dispatcher->isDispatchGuarded());
    a.throwOnPress = false;
    at(Message::LButtonUp, 10, 10);
    // A command's error is shown after the guard is gone, and the input after it is dispatched again.
    Ui::Testing::takeMessageBoxes();
    a.failOnPress = true;
    now += 1000;
    EXPECT_NO_THROW(at(Message::LButtonDown, 10, 10));
    EXPECT_FALSE(dispatcher->isDispatchGuarded());
    const auto boxes = Ui::Testing::takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].request.text.find(L"press failed."), std::wstring::npos);
    a.failOnPress = false;
    at(Message::LButtonUp, 10, 10);
    take();
    // Memory that runs out for a command is that command's failure too.
    a.exhaustOnPress = true;
    now += 1000;
    EXPECT_NO_THROW(at(Message::LButtonDown, 10, 10));
    EXPECT_FALSE(dispatcher->isDispatchGuarded());
    const auto exhausted = Ui::Testing::takeMessageBoxes();
    ASSERT_EQ(exhausted.size(), 1u);
    EXPECT_NE(exhausted[0].request.text.find(L"Dialog::runUserCommand"), std::wstring::npos);
    a.exhaustOnPress = false;
    at(Message::LButtonUp, 10, 10);
    take();

    // A message that arrives while an operation runs (a modal loop inside it) finds no target.
    struct Nested : WindowMouse {
        Nested(Ui::WindowHandle w, const std::int32_t* r, Log& l) : WindowMouse(w, r, 9), log(l) {}
        void procLeftDown(int, int) override {
            int x = 250, y = 10;
            Ui::clientToScreen(window(), x, y);
            WindowMouseService::instance()->procMessage(window(), Message::ContextMenu, window(), Ui::packPoint(x, y));
            log.push_back("nested done");
        }
        Log& log;
    };
    const std::int32_t rect[4] = {0, 0, 100, 100};
    Nested nested(window, rect, log);
    now += 1000;
    at(Message::LButtonDown, 10, 10);
    EXPECT_EQ(take(), (Log{"nested done"}));
    EXPECT_FALSE(dispatcher->isDispatchGuarded());
    at(Message::LButtonUp, 10, 10);
    // Afterwards the same message reaches its object again.
    int x = 250, y = 10;
    Ui::clientToScreen(window, x, y);
    send(Message::ContextMenu, window, Ui::packPoint(x, y));
    EXPECT_EQ(take(), (Log{"b:ContextMenu 50,10"}));
}

// A press that the modal loop of a context menu pumps brings no hover or move to the object under it
// either: its move at the press point reaches nothing, as the press itself does.
TEST_F(WindowMouseServiceTest, AReentrantPressReachesNoObjectThroughItsMoveEither) {
    add("b", 200, 0, 200, 200);
    struct Nested : WindowMouse {
        Nested(Ui::WindowHandle w, const std::int32_t* r, Log& l) : WindowMouse(w, r, 9), log(l) {
            acceptContextMenu = true;
        }
        void procContextMenu(int, int) override {
            Ui::WindowHandle w = window();
            WindowMouseService::instance()->procMessage(w, Message::LButtonDown, 0, Ui::packPoint(250, 10));
            WindowMouseService::instance()->procMessage(w, Message::LButtonUp, 0, Ui::packPoint(250, 10));
            log.push_back("menu closed");
        }
        Log& log;
    };
    const std::int32_t rect[4] = {0, 0, 100, 100};
    Nested nested(window, rect, log);
    at(Message::MouseMove, 10, 10);
    int x = 10, y = 10;
    Ui::clientToScreen(window, x, y);
    send(Message::ContextMenu, window, Ui::packPoint(x, y));
    EXPECT_EQ(take(), (Log{"menu closed"}));
    EXPECT_NE(dispatcher->hoveredObject(), objects[0].get());
    EXPECT_FALSE(dispatcher->isDispatchGuarded());
    // Afterwards the pointer over b reaches it again.
    at(Message::MouseMove, 260, 10);
    EXPECT_EQ(take(), (Log{"b:Enter", "b:Move 60,10"}));
}

// A cursor that cannot be loaded fails once with the call and the place; the drag that asked for it goes
// on without further errors for each of its moves, and the next cursor asked for is shown.
TEST_F(WindowMouseServiceTest, ACursorThatCannotBeLoadedFailsOnceAndTheDragGoesOn) {
    Window::CursorResource missing{31999, true};
    Probe& lane = add("lane", 0, 0, 200, 200);
    lane.onPress = Probe::OnPress::Capture;
    lane.captureCursor = &missing;
    Ui::Testing::takeMessageBoxes();
    at(Message::LButtonDown, 10, 10);
    const auto boxes = Ui::Testing::takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].request.text.find(L"LoadCursor"), std::wstring::npos);
    EXPECT_NE(boxes[0].request.text.find(L"Window::WindowMouseService::MouseCursor::updateWindowCursor"),
              std::wstring::npos);
    for (int x = 20; x <= 60; x += 20) at(Message::MouseMove, x, 10);
    EXPECT_TRUE(Ui::Testing::takeMessageBoxes().empty());
    at(Message::LButtonUp, 60, 10);
    const Log lines = take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "lane:Drag 60,10"), 1) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines.back(), "lane:CaptureEnd");
    EXPECT_EQ(dispatcher->cursor.appliedCursor, &Window::CursorResource::arrow);
    EXPECT_TRUE(Ui::Testing::takeMessageBoxes().empty());
}

TEST_F(WindowMouseServiceTest, FileDragsGoToObjectsThatTakeThemAndEndWithDragLeave) {
    Probe& refusing = add("refusing", 0, 0, 100, 100);
    Probe& taking = add("taking", 100, 0, 100, 100);
    refusing.acceptFileDrop = true;
    taking.acceptFileDrop = true;
    taking.acceptDrag = true;
    Window::DropTarget::DropData data;
    data.files = {L"/tmp/a.png"};
    const auto over = [&](Message message, int x, int y) {
        data.x = x;
        data.y = y;
        Ui::clientToScreen(window, data.x, data.y);
        data.accepted = false;
        return send(message, 0, reinterpret_cast<std::intptr_t>(&data));
    };
    EXPECT_TRUE(over(Message::FileDragOver, 10, 10));
    EXPECT_FALSE(data.accepted);
    over(Message::FileDragOver, 150, 10);
    EXPECT_TRUE(data.accepted);
    over(Message::FileDrop, 150, 10);
    EXPECT_TRUE(data.accepted);
    send(Message::FileDragLeave, 0, 0);
    EXPECT_EQ(take(), (Log{"refusing:DragOver 10,10", "refusing:DragLeave", "taking:DragOver 50,10",
                           "taking:Drop 50,10", "taking:DragLeave"}));
    // An empty file list does nothing.
    data.files.clear();
    EXPECT_TRUE(over(Message::FileDragOver, 150, 10));
    EXPECT_TRUE(take().empty());
}

TEST_F(WindowMouseServiceTest, FileDragsBehindAModalDialogReachNobody) {
    Probe& taking = add("taking", 0, 0, 100, 100);
    taking.acceptFileDrop = true;
    taking.acceptDrag = true;
    Window::DropTarget::DropData data;
    data.files = {L"/tmp/a.png"};
    data.x = 10;
    data.y = 10;
    Ui::clientToScreen(window, data.x, data.y);
    EXPECT_TRUE(send(Message::FileDragOver, 0, reinterpret_cast<std::intptr_t>(&data)));
    EXPECT_TRUE(data.accepted);
    take();
    {
        // The window as the modal disabler leaves it while a box or dialog is open.
        Ui::enableWindow(window, false);
        for (const Message message : {Message::FileDragOver, Message::FileDrop}) {
            data.accepted = false;
            EXPECT_TRUE(send(message, 0, reinterpret_cast<std::intptr_t>(&data)));
            EXPECT_FALSE(data.accepted) << "no effect behind the dialog";
        }
        send(Message::FileDragLeave, 0, 0);
        Ui::enableWindow(window, true);
    }
    EXPECT_EQ(take(), (Log{"taking:DragLeave"})) << "the hover from before the dialog ends, nothing else";
}

// A picker that goes away while its pick runs ends the pick: the pointer shows the arrow again at once and
// the next press is an ordinary press of what lies under it.
TEST_F(WindowMouseServiceTest, AColorPickEndsWithThePickerThatRunsIt) {
    add("other", 100, 0, 100, 100);
    Probe& picker = add("picker", 0, 0, 100, 100);
    at(Message::MouseMove, 10, 10);
    dispatcher->beginColorPick(&picker);
    at(Message::MouseMove, 150, 10);
    dispatcher->cursor.updateWindowCursor();
    ASSERT_EQ(dispatcher->cursor.appliedCursor, &Window::CursorResource::colorPick);
    take();
    objects.pop_back();
    EXPECT_EQ(dispatcher->colorPickObject(), nullptr);
    EXPECT_EQ(dispatcher->cursor.requestedCursor, &Window::CursorResource::arrow);
    EXPECT_EQ(dispatcher->cursor.appliedCursor, &Window::CursorResource::arrow);
    at(Message::LButtonDown, 150, 10);
    at(Message::LButtonUp, 150, 10);
    const Log lines = take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "other:LeftDown 50,10"), lines.end());
}

TEST_F(WindowMouseServiceTest, ColorPickCancelsInsideThePickerAndPicksElsewhere) {
    Probe& picker = add("picker", 0, 0, 100, 100);
    add("other", 100, 0, 100, 100);
    at(Message::MouseMove, 10, 10);
    dispatcher->beginColorPick(&picker);
    EXPECT_EQ(dispatcher->cursor.requestedCursor, &Window::CursorResource::colorPick);
    EXPECT_FALSE(at(Message::LButtonDown, 10, 10));
    EXPECT_EQ(take(), (Log{"picker:Enter", "picker:Move 10,10", "picker:Leave", "picker:ColorPick null"}));
    EXPECT_EQ(dispatcher->colorPickObject(), nullptr);

    // Elsewhere the pixel under the pointer is read; where the screen cannot be read the pick ends as
    // cancelled, never with a made-up colour. Either way the picker hears of the end exactly once.
    dispatcher->beginColorPick(&picker);
    at(Message::MouseMove, 150, 10);  // no hover while picking
    EXPECT_FALSE(at(Message::LButtonDown, 150, 10));
    const Log lines = take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("picker:ColorPick", 0), 0u);

    // A key press cancels; deactivation picks.
    dispatcher->beginColorPick(&picker);
    send(Message::KeyDown, 'A', 0);
    dispatcher->beginColorPick(&picker);
    send(Message::Activate, Ui::kActivateInactive, 0);
    const Log ends = take();
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0], "picker:ColorPick null");
    EXPECT_EQ(ends[1].rfind("picker:ColorPick", 0), 0u);
    EXPECT_EQ(dispatcher->cursor.requestedCursor, &Window::CursorResource::arrow);
}

// A pick started while another runs tells the first one it was cancelled; a pick started during a press
// ends the press and the hover, so the release reaches nobody and the next press picks.
TEST_F(WindowMouseServiceTest, AColorPickEndsThePressAndAnEarlierPick) {
    Probe& slider = add("slider", 0, 0, 100, 100);
    slider.onPress = Probe::OnPress::Capture;
    Probe& first = add("first", 100, 0, 100, 100);
    Probe& second = add("second", 200, 0, 100, 100);
    at(Message::MouseMove, 10, 10);
    at(Message::LButtonDown, 10, 10);
    take();
    dispatcher->beginColorPick(&first);
    EXPECT_EQ(take(), (Log{"slider:CaptureEnd", "slider:Leave"})) << "the press and the hover end";
    EXPECT_EQ(dispatcher->pressed(), nullptr);
    EXPECT_EQ(dispatcher->cursor.requestedCursor, &Window::CursorResource::colorPick);
    EXPECT_EQ(Window::CursorResource::colorPick.id, 130u);

    dispatcher->beginColorPick(&second);
    EXPECT_EQ(take(), (Log{"first:ColorPick null"}));
    EXPECT_EQ(dispatcher->colorPickObject(), &second);
    EXPECT_EQ(dispatcher->cursor.requestedCursor, &Window::CursorResource::colorPick);

    at(Message::LButtonUp, 10, 10);
    at(Message::MouseMove, 20, 10);
    EXPECT_EQ(take(), Log{}) << "no release, drag or hover for the slider";
    at(Message::LButtonDown, 20, 10);
    const Log picked = take();
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].rfind("second:ColorPick", 0), 0u);
    EXPECT_EQ(dispatcher->colorPickObject(), nullptr);
}

TEST_F(WindowMouseServiceTest, EndlessDragCountsOnlyHorizontalMotion) {
    Probe& slider = add("slider", 0, 0, 400, 300);
    slider.onPress = Probe::OnPress::Capture;
    slider.captureCursor = &Window::CursorResource::none;
    int sx = 100, sy = 100;
    Ui::clientToScreen(window, sx, sy);
    if (!Ui::setCursorPos(sx, sy)) GTEST_SKIP() << "the window system does not let the program move the pointer";
    at(Message::LButtonDown, 100, 100);
    at(Message::MouseMove, 110, 100);  // the drag starts; the pointer is hidden and stays where it was
    take();
    for (int step = 0; step < 2; ++step) {
        Ui::setCursorPos(sx + 20, sy + 30);  // the user moves the pointer
        at(Message::MouseMove, 120, 130);    // the dispatcher puts it back
        int px = 0, py = 0;
        Ui::cursorPos(px, py);
        EXPECT_EQ(px, sx);
        EXPECT_EQ(py, sy);
        at(Message::MouseMove, 100, 100);  // the move the warp causes reports the drag
    }
    EXPECT_EQ(take(), (Log{"slider:Drag 120,100", "slider:Drag 140,100"}));
    at(Message::LButtonUp, 100, 100);
}

TEST_F(WindowMouseServiceTest, EndlessDragWithoutPointerWarpingReportsPlainOffsets) {
    Probe& slider = add("slider", 0, 0, 400, 300);
    slider.onPress = Probe::OnPress::Capture;
    slider.captureCursor = &Window::CursorResource::none;
    int sx = 100, sy = 100;
    Ui::clientToScreen(window, sx, sy);
    if (!Ui::setCursorPos(sx, sy)) GTEST_SKIP() << "the window system does not let the program move the pointer";
    at(Message::LButtonDown, 100, 100);
    at(Message::MouseMove, 110, 100);
    take();
    Ui::setCursorPos(sx + 20, sy + 30);  // the user moves the pointer
    Ui::Testing::blockPointerWarp(true);
    at(Message::MouseMove, 120, 130);  // it cannot be put back: the move is a drag of its own
    at(Message::MouseMove, 90, 100);
    Ui::Testing::blockPointerWarp(false);
    int px = 0, py = 0;
    Ui::cursorPos(px, py);
    EXPECT_EQ(px, sx + 20);
    EXPECT_EQ(take(), (Log{"slider:Drag 120,130", "slider:Drag 90,100"}));
    at(Message::LButtonUp, 90, 100);
}

TEST_F(WindowMouseServiceTest, DestroyedObjectsLeaveNoReferenceAndHoverFollowsThePointer) {
    auto owned = std::make_unique<Probe>(log, "gone", window, 0, 0, 100, 100, 0);
    Probe& gone = *owned;
    gone.onPress = Probe::OnPress::Capture;
    at(Message::MouseMove, 10, 10);
    dispatcher->setKeyboardFocus(&gone);
    at(Message::LButtonDown, 10, 10);
    dispatcher->watchKeyRelease(&gone, Ui::VirtualKey::Control);
    EXPECT_EQ(dispatcher->pressed(), &gone);
    owned.reset();
    EXPECT_EQ(dispatcher->pressed(), nullptr);
    EXPECT_EQ(dispatcher->focus(), nullptr);
    EXPECT_EQ(dispatcher->hoveredObject(), nullptr);
    EXPECT_EQ(dispatcher->keyWatch(), nullptr);
    at(Message::MouseMove, 20, 20);
    at(Message::LButtonUp, 20, 20);
    send(Message::KeyUp, Ui::VirtualKey::Control, 0);

    add("next", 0, 0, 100, 100);
    take();
    at(Message::MouseMove, 30, 30);
    send(Message::MouseHover, 0, 0);
    send(Message::MouseLeave, 0, 0);
    EXPECT_EQ(take(), (Log{"next:Enter", "next:Move 30,30", "next:Hover", "next:Leave"}));
}

// The pointer resting on an object brings one hover from the window system's own timer; an object that
// shows a tip per item asks again when the item under the pointer changes, and only the hovered object can.
TEST_F(WindowMouseServiceTest, ThePointerRestingOnAnObjectBringsOneHoverUntilTheObjectAsksAgain) {
    namespace T = Ui::Testing;
    Probe& list = add("list", 0, 0, 200, 100);
    Probe& other = add("other", 0, 150, 200, 100);
    Ui::showWindow(window, Ui::ShowCommand::Normal);
    const auto hovers = [&] { return std::count(log.begin(), log.end(), std::string("list:Hover")); };
    // Runs the window system's events for the time (a bound that only tells a hover from none).
    const auto rest = [&](std::chrono::milliseconds time, long long until) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end && hovers() < until) {
            Ui::processPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    T::sendMouseEvent(window, T::MouseEventKind::Move, 20, 20, T::NoButton, 0);
    rest(std::chrono::seconds(10), 1);
    EXPECT_EQ(hovers(), 1);
    // Resting on: no second hover of its own.
    rest(std::chrono::milliseconds(3 * Ui::kHoverTime), 2);
    EXPECT_EQ(hovers(), 1);
    // An object that is not hovered cannot ask for one.
    other.trackMouseEvent();
    rest(std::chrono::milliseconds(3 * Ui::kHoverTime), 2);
    EXPECT_EQ(hovers(), 1);
    list.trackMouseEvent();
    rest(std::chrono::seconds(10), 2);
    EXPECT_EQ(hovers(), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("other:Hover")), 0);
}

// The object a message is meant for may go while another object hears of the message first: the field
// losing the focus, the object losing the hover or the file drag rebuilds the panel. The dispatcher then
// keeps no reference to the gone object and calls nothing on it.
TEST_F(WindowMouseServiceTest, AnObjectGoneWhileAnotherHearsOfTheMessageIsNotTakenAsItsTarget) {
    Window::DropTarget::DropData data;
    data.files = {L"/tmp/a.png"};
    struct Case {
        const char* what;
        std::function<void(Probe& before)> arrange;  // makes before the object that hears of it first
        std::function<void()> message;
    };
    const auto dragAt = [&](int x, int y) {
        Ui::clientToScreen(window, x, y);
        data.x = x;
        data.y = y;
        send(Message::FileDragOver, 0, reinterpret_cast<std::intptr_t>(&data));
    };
    const auto focus = [&](Probe& before) { dispatcher->setKeyboardFocus(&before); };
    const Case cases[] = {
        {"a left press takes the focus away", focus, [&] { at(Message::LButtonDown, 150, 50); }},
        {"a right press takes the focus away", focus, [&] { at(Message::RButtonDown, 150, 50); }},
        {"the wheel takes the focus away", focus, [&] { wheel(150, 50, 120); }},
        {"the pointer leaves the hovered object", [&](Probe&) { at(Message::MouseMove, 50, 50); },
         [&] { at(Message::MouseMove, 150, 50); }},
        {"the file drag leaves the object under it", [&](Probe&) { dragAt(50, 50); }, [&] { dragAt(150, 50); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        now += 10000;
        objects.clear();
        Probe& before = add("before", 0, 0, 100, 100);
        before.acceptFileDrop = true;
        Probe* doomed = &add("doomed", 100, 0, 100, 100);
        doomed->onPress = Probe::OnPress::Capture;
        doomed->acceptRightButton = doomed->acceptWheel = doomed->acceptFileDrop = true;
        c.arrange(before);
        take();
        before.onFocusLost = before.onLeave = [&] {
            objects.pop_back();
            log.push_back("gone");
        };
        c.message();
        const Log lines = take();
        const auto gone = std::find(lines.begin(), lines.end(), "gone");
        ASSERT_NE(gone, lines.end());
        for (auto line = gone; line != lines.end(); ++line) EXPECT_NE(line->rfind("doomed:", 0), 0u) << *line;
        for (const WindowMouse* reference :
             {dispatcher->pressed(), dispatcher->hoveredObject(), dispatcher->dropHover(), dispatcher->focus()}) {
            EXPECT_NE(reference, static_cast<const WindowMouse*>(doomed));
        }
        // So that a failure above does not go on to reach the gone object.
        dispatcher->detach(doomed);
        before.onFocusLost = before.onLeave = nullptr;
        send(Message::FileDragLeave, 0, 0);
        Ui::releaseCapture();
    }
}

}  // namespace

namespace {

TEST_F(WindowMouseServiceTest, RealWindowSystemEventsReachTheObjectsOperations) {
    using Ui::Testing::MouseEventKind;
    Probe& slider = add("slider", 50, 50, 200, 100);
    Probe& field = add("field", 0, 200, 200, 50);
    slider.onPress = Probe::OnPress::Capture;

    Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, 60, 60, Ui::Testing::NoButton, 0);
    Ui::Testing::sendMouseEvent(window, MouseEventKind::Press, 60, 60, Ui::Testing::LeftButton, 0);
    Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, 90, 61, Ui::Testing::LeftButton, 0);
    Ui::Testing::sendMouseEvent(window, MouseEventKind::Release, 90, 61, Ui::Testing::LeftButton, 0);
    EXPECT_EQ(take(), (Log{"slider:Enter", "slider:Move 10,10", "slider:LeftDown 10,10", "slider:Drag 40,11",
                           "slider:LeftUp 40,11", "slider:CaptureEnd"}));
    EXPECT_EQ(Ui::captureWindow(), 0u);

    // Keys go through the queue to the object with the keyboard focus, the character after its key.
    dispatcher->setKeyboardFocus(&field);
    Ui::Testing::sendKeyEvent(window, true, 'B', 0, L"b", false);  // Qt numbers letters as ASCII
    Ui::processPendingMessages();
    EXPECT_EQ(take(), (Log{"field:KeyDown 66", "field:Char 98"}));

    // The wheel's delta keeps its sign, also where the desktop reports more than one message can carry.
    field.acceptWheel = true;
    const struct {
        int delta;
        const char* line;
    } wheels[] = {{120, "field:Wheel 120 10,20"},
                  {-240, "field:Wheel -240 10,20"},
                  {40000, "field:Wheel 32767 10,20"},
                  {-40000, "field:Wheel -32768 10,20"}};
    for (const auto& w : wheels) {
        now += 1000;
        Ui::Testing::sendWheelEvent(window, 10, 220, w.delta, 0);
        EXPECT_EQ(take(), Log{w.line});
    }
}

}  // namespace

namespace {

TEST_F(WindowMouseServiceTest, TheInputMethodServesOnlyAFocusObjectThatWantsIt) {
    Probe& edit = add("edit", 0, 0, 200, 50);
    Probe& list = add("list", 0, 100, 200, 50);
    edit.wantsIme = true;

    dispatcher->setKeyboardFocus(&edit);
    EXPECT_TRUE(dispatcher->imeAttachment().attached);
    EXPECT_EQ(dispatcher->imeAttachment().window, window);
    // A finished composition reaches the object as UTF-16 units, a character beyond the basic plane as
    // its surrogate pair.
    Ui::Testing::sendInputMethodEvent(window, L"", L"a\U0001F600");
    EXPECT_EQ(take(), (Log{"edit:FocusIme attached", "edit:Char 97", "edit:Char 55357", "edit:Char 56832"}));
    EXPECT_TRUE(dispatcher->imeAttachment().attached);

    // An object that does not want it: the composition cannot start and its text never arrives.
    dispatcher->setKeyboardFocus(&list);
    take();
    EXPECT_TRUE(dispatcher->imeAttachment().attached);
    Ui::Testing::sendInputMethodEvent(window, L"", L"b");
    EXPECT_EQ(take(), (Log{"list:FocusIme attached"}));
    EXPECT_FALSE(dispatcher->imeAttachment().attached);
    dispatcher->releaseKeyboardFocus(nullptr);
    EXPECT_FALSE(dispatcher->imeAttachment().attached);
}

// A focused field that goes with its panel leaves the input method off, as a release of the focus does,
// so the next field to take the focus, in whichever window, gets it on its own window.
TEST_F(WindowMouseServiceTest, AFocusedObjectThatGoesTakesTheInputMethodWithIt) {
    auto owned = std::make_unique<Probe>(log, "gone", window, 0, 0, 200, 50, 0);
    dispatcher->setKeyboardFocus(owned.get());
    ASSERT_TRUE(dispatcher->imeAttachment().attached);
    owned.reset();
    EXPECT_EQ(dispatcher->focus(), nullptr);
    EXPECT_FALSE(dispatcher->imeAttachment().attached);

    ASSERT_NE(openFloating(), 0u);
    objects.push_back(std::make_unique<Probe>(log, "far", floating, 0, 0, 100, 50, 0));
    Probe& far = *objects.back();
    far.wantsIme = true;
    dispatcher->setKeyboardFocus(&far);
    EXPECT_TRUE(dispatcher->imeAttachment().attached);
    EXPECT_EQ(dispatcher->imeAttachment().window, floating);
    take();
    Ui::Testing::sendInputMethodEvent(floating, L"", L"c");
    EXPECT_EQ(take(), (Log{"far:FocusIme attached", "far:Char 99"}));
}

}  // namespace

namespace {

TEST_F(WindowMouseServiceTest, AClickInAnotherWindowPicksEvenWhereItsPointFallsInsideThePickersRectangle) {
    // The picker lies in a floating window; the pick is finished by a click in the main window at client
    // coordinates that would lie inside the picker's rectangle if they were the floating window's.
    ASSERT_NE(openFloating(), 0u);
    objects.push_back(std::make_unique<Probe>(log, "picker", floating, 0, 0, 100, 100, 0));
    dispatcher->beginColorPick(objects.back().get());
    realClick(window, 10, 10);
    EXPECT_EQ(take(), (Log{"picker:ColorPick"}));
    EXPECT_EQ(dispatcher->colorPickObject(), nullptr);
}

}  // namespace

namespace {

TEST_F(WindowMouseServiceTest, ThePointerEnteringAnotherWindowAtTheSameClientPointMovesTheHover) {
    using Ui::Testing::MouseEventKind;
    ASSERT_NE(openFloating(), 0u);
    add("main", 0, 0, 100, 100);
    objects.push_back(std::make_unique<Probe>(log, "floating", floating, 0, 0, 100, 100, 0));
    Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, 10, 10, Ui::Testing::NoButton, 0);
    Ui::Testing::sendMouseEvent(floating, MouseEventKind::Move, 10, 10, Ui::Testing::NoButton, 0);
    // Back in the main window at the same point, the hover returns there.
    realClick(window, 10, 10);
    EXPECT_EQ(take(), (Log{"main:Enter", "main:Move 10,10", "main:Leave", "floating:Enter", "floating:Move 10,10",
                           "floating:Leave", "main:Enter", "main:Move 10,10", "main:LeftDown 10,10"}));
}

}  // namespace

namespace {

// The cursor every window of the program shows is the one the dispatcher applied last: a window the
// pointer left while it showed another one does not keep that one when the pointer comes back.
TEST_F(WindowMouseServiceTest, EveryProgramWindowShowsTheCursorAppliedLast) {
    using Ui::Testing::MouseEventKind;
    dispatcher->setMainWindow(window);
    ASSERT_NE(openFloating(), 0u);
    add("main", 0, 0, 100, 100);
    objects.push_back(std::make_unique<Probe>(log, "edge", floating, 0, 0, 100, 100, 0));
    objects.back()->moveCursor = &Window::CursorResource::sizeWE;
    objects.back()->moveCursorBelowX = 20;
    Ui::CursorHandle arrow = 0;
    Ui::CursorHandle sizeWE = 0;
    ASSERT_TRUE(Ui::loadCursor(true, Window::CursorResource::arrow.id, arrow));
    ASSERT_TRUE(Ui::loadCursor(true, Window::CursorResource::sizeWE.id, sizeWE));

    Ui::Testing::sendMouseEvent(floating, MouseEventKind::Move, 10, 10, Ui::Testing::NoButton, 0);
    EXPECT_TRUE(Ui::Testing::showsCursor(floating, sizeWE));
    Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, 50, 50, Ui::Testing::NoButton, 0);
    EXPECT_TRUE(Ui::Testing::showsCursor(window, arrow));
    // Back over the floating window, away from the edge: the arrow, not the edge's cursor of before.
    Ui::Testing::sendMouseEvent(floating, MouseEventKind::Move, 60, 10, Ui::Testing::NoButton, 0);
    EXPECT_TRUE(Ui::Testing::showsCursor(floating, arrow));
    // A window opened later shows the cursor of the moment too.
    dispatcher->setDefaultCursor(&Window::CursorResource::appStarting);
    Ui::CursorHandle appStarting = 0;
    ASSERT_TRUE(Ui::loadCursor(true, Window::CursorResource::appStarting.id, appStarting));
    Ui::destroyWindow(floating);
    ASSERT_NE(openFloating(), 0u);
    EXPECT_TRUE(Ui::Testing::showsCursor(floating, appStarting));

    // A window without a desktop frame shows its border's sizing cursor while the pointer is on it; off
    // the border it shows the program's cursor of now, not the one from before the pointer came onto it.
    Ui::WindowOptions options{L"frameless", {0, 400, 200, 200}};
    options.frameless = true;
    const Ui::WindowHandle frameless =
        Ui::createWindow(options, [this](Ui::WindowHandle w, Message m, std::uintptr_t wp, std::intptr_t lp) {
            return dispatcher->procMessage(w, m, wp, lp) ? 0 : Ui::defaultWindowProc(w, m, wp, lp);
        });
    ASSERT_NE(frameless, 0u);
    Ui::Testing::sendMouseEvent(frameless, MouseEventKind::Move, 1, 100, Ui::Testing::NoButton, 0);
    EXPECT_FALSE(Ui::Testing::showsCursor(frameless, appStarting));
    dispatcher->setDefaultCursor(&Window::CursorResource::arrow);
    Ui::Testing::sendMouseEvent(frameless, MouseEventKind::Move, 100, 100, Ui::Testing::NoButton, 0);
    EXPECT_TRUE(Ui::Testing::showsCursor(frameless, arrow));
    Ui::destroyWindow(frameless);
}

}  // namespace

namespace {

// Releasing Alt alone highlights the menu bar; after a handled Alt+key or a wheel turned with Alt held it
// stays closed (the wheel is always taken, and Alt+wheel scrolls the timeline's layers).
TEST_F(WindowMouseServiceTest, ReleasingAltAfterAnAltWheelLeavesTheMenuBarClosed) {
    namespace T = Ui::Testing;
    constexpr int kQtKeyAlt = 0x01000023;
    Ui::MenuItem file;
    file.kind = Ui::MenuItem::Kind::SubMenu;
    file.text = L"File";
    file.children.push_back({});
    file.children.back().text = L"Open";
    file.children.back().id = 40001;
    ASSERT_TRUE(Ui::setMenuBar(window, {nullptr, [file] { return Ui::MenuItems{file}; }}));
    Ui::showWindow(window, Ui::ShowCommand::Normal);
    Ui::setFocus(window);
    Probe& lane = add("lane", 0, 0, 400, 200);
    lane.acceptWheel = true;
    const auto releaseAlt = [&] {
        T::sendKeyEvent(window, false, kQtKeyAlt, T::NoModifier, L"", false);
        Ui::processPendingMessages();
        return T::isMenuBarActive(window);
    };

    T::sendKeyEvent(window, true, kQtKeyAlt, T::AltModifier, L"", false);
    T::sendWheelEvent(window, 50, 50, -120, T::AltModifier);
    EXPECT_FALSE(releaseAlt());
    EXPECT_EQ(take(), (Log{"lane:Wheel -120 50,50"}));
    // Alt alone (last: the bar keeps the keyboard then).
    T::sendKeyEvent(window, true, kQtKeyAlt, T::AltModifier, L"", false);
    EXPECT_TRUE(releaseAlt());
}

}  // namespace
