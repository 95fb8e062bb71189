// Input of the program's windows: Qt events delivered as input messages, key numbers, capture and
// cursors.

#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

#include <QtGui/QCursor>
#include <QtGui/QImage>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"

namespace {

namespace Ui = Platform::Ui;
using Ui::Message;
using Ui::WindowHandle;

// One message as the window procedure got it, without the window handle. The defaulted equality
// lets a test compare a whole recorded sequence with an expected vector in one EXPECT_EQ, so
// order, count and both parameters are checked together.
struct Received {
    Message message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    friend bool operator==(const Received&, const Received&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Received. A failed comparison then prints the message number and parameters instead of raw
// bytes.
void PrintTo(const Received& r, std::ostream* out) {
    *out << "{" << static_cast<int>(r.message) << ", " << r.wParam << ", " << r.lParam << "}";
}

// Fixture with one window whose procedure records the input messages it gets and still passes each
// of them on to defaultWindowProc. The procedure captures this, so the window must be destroyed
// before the fixture goes.
class InputTest : public ::testing::Test {
protected:
    // Held keys are state shared beyond a single test, so they are cleared both here and in
    // TearDown. A key left down by one test would otherwise change what isKeyDown answers in the
    // next.
    void SetUp() override {
        ASSERT_TRUE(Ui::ensureApplication());
        Ui::Testing::clearKeyState();
        window = Ui::createWindow({L"input", {10, 20, 300, 200}}, [this](WindowHandle w, Message m, std::uintptr_t wp,
                                                                         std::intptr_t lp) {
            // The filter relies on the numeric order of the Message enumerators: a message has to
            // be at or above MouseMove to be recorded. Focus and activation messages are left out
            // because they depend on when the desktop activates the window, which would make the
            // exact sequences below unpredictable.
            if (m >= Message::MouseMove && m != Message::SetFocus && m != Message::KillFocus && m != Message::Activate)
                received.push_back({m, wp, lp});
            return Ui::defaultWindowProc(w, m, wp, lp);
        });
        ASSERT_NE(window, 0u);
    }
    void TearDown() override {
        // The capture is given up while the window and the recording vector still exist, since the
        // loser of a capture receives a message. A test may have destroyed the window itself,
        // hence the isWindow check. The last pump clears out what is still queued before the next
        // test starts.
        Ui::releaseCapture();
        if (Ui::isWindow(window)) Ui::destroyWindow(window);
        Ui::processPendingMessages();
        Ui::Testing::clearKeyState();
    }
    // Pumps the loop first so that posted messages are included, then swaps the record with an
    // empty vector. Each call therefore returns just what arrived since the previous call.
    std::vector<Received> take() {
        Ui::processPendingMessages();
        std::vector<Received> taken;
        taken.swap(received);
        return taken;
    }

    // Zero stands for no window.
    WindowHandle window = 0;
    std::vector<Received> received;
};

TEST(VirtualKeyTable, QtKeysMapToTheWindowsNumbers) {
    struct Case {
        int qtKey;
        bool keypad;
        std::uint32_t expected;
    };
    // The keypad flag separates keys that Qt gives the same code: Key_0 is 0x30 on the main block
    // and 0x60 on the keypad, Key_Minus 0xBD and 0x6D. A shifted symbol maps to the key it sits
    // on, so the exclamation mark gives 0x31, the number of the 1 key. Function keys run on
    // without a gap, F24 being 0x70 + 23 = 0x87. A key without a number gives 0.
    const Case cases[] = {
        {Qt::Key_A, false, 0x41},
        {Qt::Key_Z, false, 0x5A},
        {Qt::Key_0, false, 0x30},
        {Qt::Key_9, false, 0x39},
        {Qt::Key_Exclam, false, 0x31},
        {Qt::Key_F1, false, 0x70},
        {Qt::Key_F12, false, 0x7B},
        {Qt::Key_F24, false, 0x87},
        {Qt::Key_Return, false, 0x0D},
        {Qt::Key_Enter, false, 0x0D},
        {Qt::Key_Backspace, false, 0x08},
        {Qt::Key_Tab, false, 0x09},
        {Qt::Key_Backtab, false, 0x09},
        {Qt::Key_Space, false, 0x20},
        {Qt::Key_Escape, false, 0x1B},
        {Qt::Key_Delete, false, 0x2E},
        {Qt::Key_Insert, false, 0x2D},
        {Qt::Key_Home, false, 0x24},
        {Qt::Key_End, false, 0x23},
        {Qt::Key_PageUp, false, 0x21},
        {Qt::Key_PageDown, false, 0x22},
        {Qt::Key_Left, false, 0x25},
        {Qt::Key_Up, false, 0x26},
        {Qt::Key_Right, false, 0x27},
        {Qt::Key_Down, false, 0x28},
        {Qt::Key_Shift, false, 0x10},
        {Qt::Key_Control, false, 0x11},
        {Qt::Key_Alt, false, 0x12},
        {Qt::Key_0, true, 0x60},
        {Qt::Key_7, true, 0x67},
        {Qt::Key_Asterisk, true, 0x6A},
        {Qt::Key_Plus, true, 0x6B},
        {Qt::Key_Minus, true, 0x6D},
        {Qt::Key_Period, true, 0x6E},
        {Qt::Key_Slash, true, 0x6F},
        {Qt::Key_Minus, false, 0xBD},
        {Qt::Key_Comma, false, 0xBC},
        {Qt::Key_Period, false, 0xBE},
        {Qt::Key_Slash, false, 0xBF},
        {Qt::Key_Semicolon, false, 0xBA},
        {Qt::Key_BracketLeft, false, 0xDB},
        {Qt::Key_Henkan, false, 0x1C},
        {Qt::Key_Muhenkan, false, 0x1D},
        {Qt::Key_VolumeUp, false, 0},
    };
    for (const Case& c : cases) {
        // Names the failing row by its Qt key code, since the loop runs one assertion for the
        // whole table.
        SCOPED_TRACE(c.qtKey);
        EXPECT_EQ(Ui::virtualKeyFromQtKey(c.qtKey, c.keypad), c.expected);
    }
}

// The wParam flags describe the state after the event: a press includes its own button, a release
// no longer does. They come from each event alone, which is why the middle press carries just
// MouseMiddle although the double click before it was never followed by a release.
TEST_F(InputTest, QtMouseEventsArriveAsButtonMessagesAndADoubleClickAsAPress) {
    using Ui::Testing::MouseEventKind;
    Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, 5, 6, Ui::Testing::NoButton, 0);
    Ui::Testing::sendMouseEvent(window, MouseEventKind::Press, 7, 8, Ui::Testing::LeftButton,
                                Ui::Testing::ControlModifier);
    Ui::Testing::sendMouseEvent(window, MouseEventKind::Release, 7, 8, Ui::Testing::LeftButton, 0);
    Ui::Testing::sendMouseEvent(window, MouseEventKind::DoubleClick, 7, 8, Ui::Testing::LeftButton, 0);
    // A negative x is a point left of the client area, as a drag beyond the window's edge gives.
    Ui::Testing::sendMouseEvent(window, MouseEventKind::Press, -3, 9, Ui::Testing::MiddleButton, 0);
    EXPECT_EQ(take(), (std::vector<Received>{
                          {Message::MouseMove, 0, Ui::packPoint(5, 6)},
                          {Message::LButtonDown, Ui::MouseLeft | Ui::MouseControl, Ui::packPoint(7, 8)},
                          {Message::LButtonUp, 0, Ui::packPoint(7, 8)},
                          {Message::LButtonDown, Ui::MouseLeft, Ui::packPoint(7, 8)},
                          {Message::MButtonDown, Ui::MouseMiddle, Ui::packPoint(-3, 9)},
                      }));
    // The packed x has to come back with its sign, or a point left of the window would be read as
    // one far to the right.
    EXPECT_EQ(Ui::pointX(Ui::packPoint(-3, 9)), -3);
}

TEST_F(InputTest, AnUnansweredRightReleaseAsksForTheContextMenuInScreenCoordinates) {
    using Ui::Testing::MouseEventKind;
    Ui::Testing::sendMouseEvent(window, MouseEventKind::Release, 30, 40, Ui::Testing::RightButton, 0);
    int x = 30, y = 40;
    // Converts x and y in place from client to screen coordinates. Both the context menu and the
    // wheel message below are compared with the converted pair, while RButtonUp keeps the client
    // position 30, 40.
    ASSERT_TRUE(Ui::clientToScreen(window, x, y));
    EXPECT_EQ(take(), (std::vector<Received>{{Message::RButtonUp, 0, Ui::packPoint(30, 40)},
                                             {Message::ContextMenu, window, Ui::packPoint(x, y)}}));

    // The event goes in with client coordinates, but the message carries the screen position,
    // unlike the button messages.
    Ui::Testing::sendWheelEvent(window, 30, 40, -120, 0);
    const std::vector<Received> wheel = take();
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(wheel[0].message, Message::MouseWheel);
    // The delta shares wParam with other data, so it is read through wheelDelta, which must keep
    // the minus sign of a backward turn.
    EXPECT_EQ(Ui::wheelDelta(wheel[0].wParam), -120);
    EXPECT_EQ(wheel[0].lParam, Ui::packPoint(x, y));
}

TEST_F(InputTest, KeysArriveInOrderAsVirtualKeysWithTheirCharactersAndRepeats) {
    Ui::Testing::sendKeyEvent(window, true, Qt::Key_A, 0, L"a", false);
    // A repeat sets kKeyRepeatBit on the key-down but not on the character that follows it.
    Ui::Testing::sendKeyEvent(window, true, Qt::Key_A, 0, L"a", true);
    // The key state already follows the event here, before take() has pumped the loop.
    EXPECT_TRUE(Ui::isKeyDown('A'));
    Ui::Testing::sendKeyEvent(window, false, Qt::Key_A, 0, L"a", false);
    EXPECT_FALSE(Ui::isKeyDown('A'));
    // With Alt held, the pair becomes SysKeyDown and SysChar. No event for the Alt key itself is
    // sent, so Menu counts as down purely because of the modifier on this event.
    Ui::Testing::sendKeyEvent(window, true, Qt::Key_F, Ui::Testing::AltModifier, L"f", false);
    EXPECT_TRUE(Ui::isKeyDown(Ui::VirtualKey::Menu));
    // F10 arrives as a system key even without Alt. Its text is empty, so no character message
    // follows.
    Ui::Testing::sendKeyEvent(window, true, Qt::Key_F10, 0, L"", false);
    // The modifiers of the latest event replace the earlier ones: Shift now reads as down and Menu
    // as up, again without events for those keys.
    Ui::Testing::sendKeyEvent(window, true, Qt::Key_Delete, Ui::Testing::ShiftModifier, L"", false);
    EXPECT_TRUE(Ui::isKeyDown(Ui::VirtualKey::Shift));
    EXPECT_FALSE(Ui::isKeyDown(Ui::VirtualKey::Menu));
    EXPECT_EQ(take(), (std::vector<Received>{
                          {Message::KeyDown, 'A', 0},
                          {Message::Char, 'a', 0},
                          {Message::KeyDown, 'A', Ui::kKeyRepeatBit},
                          {Message::Char, 'a', 0},
                          {Message::KeyUp, 'A', 0},
                          {Message::SysKeyDown, 'F', 0},
                          {Message::SysChar, 'f', 0},
                          {Message::SysKeyDown, Ui::VirtualKey::F1 + 9, 0},
                          {Message::KeyDown, Ui::VirtualKey::Delete, 0},
                      }));
}

// The keys whose characters the desktop reports otherwise than the program's key handling expects them
// (the texts are those an X11 desktop gives).
TEST_F(InputTest, EditingKeysTypeTheCharactersTheFieldsExpect) {
    // The text is what the desktop attaches to the key event, and typed lists the character codes
    // that must reach the window, which may differ from it.
    struct Case {
        int qtKey;
        int modifiers;
        std::wstring desktopText;
        std::uint32_t virtualKey;
        std::vector<std::uintptr_t> typed;
    };
    // Three corrections are covered: the 0x7F that comes with Delete is dropped, Ctrl+Backspace
    // turns the backspace character 8 into 0x7F, and Shift+Tab types a 9 although its text is
    // empty.
    const Case cases[] = {
        {Qt::Key_Delete, 0, L"\x7f", Ui::VirtualKey::Delete, {}},  // the key-down deletes; no second delete
        {Qt::Key_Delete, Ui::Testing::ControlModifier, L"\x7f", Ui::VirtualKey::Delete, {}},
        {Qt::Key_Backspace, 0, L"\b", Ui::VirtualKey::Back, {8}},
        {Qt::Key_Backspace, Ui::Testing::ControlModifier, L"\b", Ui::VirtualKey::Back, {0x7F}},
        {Qt::Key_Backtab, Ui::Testing::ShiftModifier, L"", Ui::VirtualKey::Tab, {9}},
        {Qt::Key_Tab, 0, L"\t", Ui::VirtualKey::Tab, {9}},
    };
    for (const Case& c : cases) {
        // Throws away the key-up that the previous row left behind, so that the comparison below
        // sees this row's messages alone.
        take();
        Ui::Testing::sendKeyEvent(window, true, c.qtKey, c.modifiers, c.desktopText, false);
        std::vector<Received> expected{{Message::KeyDown, c.virtualKey, 0}};
        for (const std::uintptr_t unit : c.typed) expected.push_back({Message::Char, unit, 0});
        EXPECT_EQ(take(), expected) << "key " << std::hex << c.qtKey << " modifiers " << c.modifiers;
        Ui::Testing::sendKeyEvent(window, false, c.qtKey, c.modifiers, c.desktopText, false);
    }
}

TEST_F(InputTest, QueuedKeyDownsAreVisibleAndQueuedCharactersCanBeDropped) {
    // Gets one entry for each key-down or character the second window handles. It is declared
    // before the window because the procedure writes to it by reference.
    std::vector<bool> queuedBehind;
    const WindowHandle other =
        Ui::createWindow({}, [&](WindowHandle w, Message m, std::uintptr_t wp, std::intptr_t lp) {
            // Asks, from inside the handler, whether another key-down of the same key is still
            // waiting.
            if (m == Message::KeyDown) queuedBehind.push_back(Ui::isKeyDownQueued(w, static_cast<std::uint32_t>(wp)));
            if (m == Message::Char) queuedBehind.push_back(false);
            return Ui::defaultWindowProc(w, m, wp, lp);
        });
    // With X, X, X, Y queued, the first two X see another X behind them. The third has just the Y
    // behind it and the Y has nothing, which gives true, true, false, false.
    for (int i = 0; i < 3; ++i) Ui::postMessage(other, Message::KeyDown, 'X', Ui::kKeyRepeatBit);
    Ui::postMessage(other, Message::KeyDown, 'Y', 0);
    Ui::processPendingMessages();
    EXPECT_EQ(queuedBehind, (std::vector<bool>{true, true, false, false}));

    queuedBehind.clear();
    Ui::postMessage(other, Message::Char, 'a', 0);
    Ui::postMessage(other, Message::Char, 'b', 0);
    // Drops a and b, which are queued but not yet delivered. The c posted afterwards has to
    // survive, so the discard must not affect later characters.
    Ui::discardQueuedChars();
    Ui::postMessage(other, Message::Char, 'c', 0);
    Ui::processPendingMessages();
    EXPECT_EQ(queuedBehind.size(), 1u);  // only the character typed after the discard
    Ui::destroyWindow(other);
}

TEST_F(InputTest, ReleasingOrMovingTheCaptureTellsTheWindowThatHadIt) {
    const WindowHandle other = Ui::createWindow({}, nullptr);
    EXPECT_TRUE(Ui::setCapture(window));
    EXPECT_EQ(Ui::captureWindow(), window);
    // Moving the capture directly, without a release in between, must notify the window that loses
    // it. The second window has no procedure of its own, so nothing is recorded for it.
    Ui::setCapture(other);
    EXPECT_EQ(take(), (std::vector<Received>{{Message::CaptureChanged, 0, 0}}));
    Ui::setCapture(window);
    Ui::releaseCapture();
    EXPECT_EQ(Ui::captureWindow(), 0u);
    EXPECT_EQ(take(), (std::vector<Received>{{Message::CaptureChanged, 0, 0}}));
    // With no capture held, a release sends no message.
    Ui::releaseCapture();
    EXPECT_TRUE(take().empty());
    // Another window taking the activation ends the capture as well.
    Ui::setCapture(window);
    Ui::Testing::sendActivationEvent(window, false);
    EXPECT_EQ(Ui::captureWindow(), 0u);
    EXPECT_EQ(take(), (std::vector<Received>{{Message::CaptureChanged, 0, 0}}));
    // A window that goes takes its capture with it.
    Ui::setCapture(other);
    Ui::destroyWindow(other);
    EXPECT_EQ(Ui::captureWindow(), 0u);
}

TEST_F(InputTest, CursorsLoadOnceAndUnknownNumbersFail) {
    Ui::CursorHandle arrow = 0, again = 0, pick = 0, none = 0;
    EXPECT_TRUE(Ui::loadCursor(true, 32512, arrow));
    EXPECT_TRUE(Ui::loadCursor(true, 32512, again));
    // A second load gives back the same handle instead of building another cursor.
    EXPECT_EQ(arrow, again);
    EXPECT_NE(arrow, 0u);
    for (std::uint32_t id :
         {32513u, 32514u, 32644u, 32645u, 32646u, 32648u, 32649u, 32650u, 32652u, 32653u, 32657u, 32658u}) {
        Ui::CursorHandle handle = 0;
        EXPECT_TRUE(Ui::loadCursor(true, id, handle)) << id;
    }
    EXPECT_TRUE(Ui::loadCursor(false, 130, pick));
    EXPECT_NE(pick, arrow);
    Ui::CursorHandle leftRight = 0, upDown = 0;
    EXPECT_TRUE(Ui::loadCursor(false, 129, leftRight));
    EXPECT_TRUE(Ui::loadCursor(false, 143, upDown));
    EXPECT_NE(leftRight, upDown);
    // The flag selects between two separate sets of numbers: 130 exists with false and 32512 with
    // true, and each fails when looked up in the other set.
    EXPECT_FALSE(Ui::loadCursor(true, 130, none));
    EXPECT_FALSE(Ui::loadCursor(false, 32512, none));
    Ui::setClassCursor(window, pick);
    Ui::setClassCursor(window, 0);  // hides the pointer
}

// The crosshair is four short arms around an open centre, so that the pixel under the hot spot stays in
// sight; it is black with a white rim.
TEST_F(InputTest, CrosshairCursorHasFourShortArmsAroundAnOpenCentre) {
    Ui::CursorHandle handle = 0;
    ASSERT_TRUE(Ui::loadCursor(false, 130, handle));
    // The handle is the address of a QCursor. It is borrowed here and must not be deleted.
    const QCursor& cursor = *reinterpret_cast<const QCursor*>(handle);
    EXPECT_EQ(cursor.hotSpot(), QPoint(16, 9));
    // A fixed format with alpha makes the pixels comparable with qRgb, which yields fully opaque
    // colours.
    const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(32, 32));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(qAlpha(image.pixel(16 + dx, 9 + dy)), 0) << dx << " " << dy;
    const QPoint directions[] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const QPoint& d : directions) {
        // Each arm covers the distances 3 to 7 from the hot spot. The upper one, for example, runs
        // from y = 9 - 3 = 6 to y = 9 - 7 = 2 in column 16.
        for (int along = 3; along <= 7; ++along)
            EXPECT_EQ(image.pixel(16 + d.x() * along, 9 + d.y() * along), qRgb(0, 0, 0)) << d.x() << d.y() << along;
        EXPECT_EQ(image.pixel(16 + d.x() * 8, 9 + d.y() * 8), qRgb(255, 255, 255));  // the rim at the arm's end
        EXPECT_EQ(qAlpha(image.pixel(16 + d.x() * 10, 9 + d.y() * 10)), 0);          // short: clear beyond
    }
}

// A window destroyed by its own procedure while it handles a click (docking a floating panel from its own
// bar): the widget outlives the handler and goes when the toolkit's deferred delete comes, which touches
// nothing of it afterwards (the sanitizer builds see any write into the freed widget).
TEST_F(InputTest, AWindowDestroyedFromItsOwnClickGoesOnceTheHandlerIsOver) {
    int destroys = 0;
    const WindowHandle own = Ui::createWindow({L"own", {40, 40, 200, 100}},
                                              [&](WindowHandle w, Message m, std::uintptr_t wp, std::intptr_t lp) {
                                                  if (m == Message::Destroy) ++destroys;
                                                  // The handler goes on to defaultWindowProc with a
                                                  // handle that has just been destroyed, so the
                                                  // default handling has to cope with that.
                                                  if (m == Message::LButtonUp) Ui::destroyWindow(w);
                                                  return Ui::defaultWindowProc(w, m, wp, lp);
                                              });
    ASSERT_NE(own, 0u);
    Ui::showWindow(own, Ui::ShowCommand::Normal);
    using Kind = Ui::Testing::MouseEventKind;
    ASSERT_TRUE(Ui::Testing::sendMouseEvent(own, Kind::Press, 20, 20, Ui::Testing::LeftButton, 0));
    ASSERT_TRUE(Ui::Testing::sendMouseEvent(own, Kind::Release, 20, 20, Ui::Testing::LeftButton, 0));
    // The handle is invalid as soon as the click returns, although the widget behind it still
    // waits for its deferred delete.
    EXPECT_FALSE(Ui::isWindow(own));
    EXPECT_EQ(destroys, 1);
    // The deferred delete runs here.
    Ui::processPendingMessages();
    Ui::processPendingMessages();
    // An event for a dead handle is refused and does not reach the procedure, so the count of
    // Destroy messages stays at one.
    EXPECT_FALSE(Ui::Testing::sendMouseEvent(own, Kind::Press, 20, 20, Ui::Testing::LeftButton, 0));
    EXPECT_EQ(destroys, 1);
}

}  // namespace
