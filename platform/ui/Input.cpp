#include "platform/ui/Input.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <array>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/ui/Application.h"
#include "platform/ui/QtSupport.h"

namespace Platform::Ui {

namespace {

// Main thread only, except the queue counts (posting threads).
std::array<bool, 256> keyTable{};
// Counts the changes the windows report to keyTable: a posted key's state holds until the next one.
std::uint64_t keyTableChanges = 0;
Detail::PostedKeyState* postedKeyState = nullptr;
WindowHandle theCapture = 0;
WindowHandle lastMouseWindow = 0;

std::mutex queueMutex;
std::map<std::pair<WindowHandle, std::uint32_t>, int> queuedKeyDowns;
// Every posted key press and character carries its number in the order of posting; a discard drops those
// numbered up to the last one posted when it ran (Char messages alone, or presses and characters alike).
std::uint64_t keysPosted = 0;
std::uint64_t charsDroppedUntil = 0;
std::uint64_t keysDroppedUntil = 0;

struct HoverTracking {
    std::unique_ptr<QTimer> timer;
    bool requested = false;
};
std::unordered_map<WindowHandle, HoverTracking> hoverTracking;
std::unordered_map<WindowHandle, std::wstring> imeResults;
std::unordered_map<WindowHandle, std::wstring> imeCompositions;
std::unordered_map<WindowHandle, Rect> imeCarets;
std::unordered_map<WindowHandle, std::pair<std::wstring, int>> imeFonts;

// The cursors loaded so far, by (own = 0 / system = 1, id); kept until the process ends.
std::map<std::pair<int, std::uint32_t>, QCursor*>& cursors() {
    static auto* map = new std::map<std::pair<int, std::uint32_t>, QCursor*>();
    return *map;
}

bool isKeyMessage(Message message) { return message == Message::KeyDown || message == Message::SysKeyDown; }
// What types or edits: key presses and characters. Releases are not numbered and never dropped, so a
// watcher of a held key still sees it let go.
bool isPressOrChar(Message message) {
    return isKeyMessage(message) || message == Message::Char || message == Message::SysChar;
}

struct KeyRow {
    int qtKey;
    std::uint32_t virtualKey;
};

// Keys whose Qt number is not the virtual-key number itself (letters and digits are).
constexpr KeyRow kKeyRows[] = {
    {Qt::Key_Backspace, VirtualKey::Back},
    {Qt::Key_Tab, VirtualKey::Tab},
    {Qt::Key_Backtab, VirtualKey::Tab},
    {Qt::Key_Clear, VirtualKey::Clear},
    {Qt::Key_Return, VirtualKey::Return},
    {Qt::Key_Enter, VirtualKey::Return},
    {Qt::Key_Shift, VirtualKey::Shift},
    {Qt::Key_Control, VirtualKey::Control},
    {Qt::Key_Alt, VirtualKey::Menu},
    {Qt::Key_AltGr, VirtualKey::Menu},
    {Qt::Key_Pause, VirtualKey::Pause},
    {Qt::Key_CapsLock, VirtualKey::Capital},
    {Qt::Key_Kana_Lock, VirtualKey::Kana},
    {Qt::Key_Katakana, VirtualKey::Kana},
    {Qt::Key_Hiragana_Katakana, VirtualKey::Kana},
    {Qt::Key_Kanji, VirtualKey::Kanji},
    {Qt::Key_Zenkaku_Hankaku, VirtualKey::Kanji},
    {Qt::Key_Escape, VirtualKey::Escape},
    {Qt::Key_Henkan, VirtualKey::Convert},
    {Qt::Key_Muhenkan, VirtualKey::NonConvert},
    {Qt::Key_Space, VirtualKey::Space},
    {Qt::Key_PageUp, VirtualKey::Prior},
    {Qt::Key_PageDown, VirtualKey::Next},
    {Qt::Key_End, VirtualKey::End},
    {Qt::Key_Home, VirtualKey::Home},
    {Qt::Key_Left, VirtualKey::Left},
    {Qt::Key_Up, VirtualKey::Up},
    {Qt::Key_Right, VirtualKey::Right},
    {Qt::Key_Down, VirtualKey::Down},
    {Qt::Key_Select, VirtualKey::Select},
    {Qt::Key_Print, VirtualKey::Snapshot},
    {Qt::Key_Execute, VirtualKey::Execute},
    {Qt::Key_Insert, VirtualKey::Insert},
    {Qt::Key_Delete, VirtualKey::Delete},
    {Qt::Key_Help, VirtualKey::Help},
    {Qt::Key_Meta, VirtualKey::LWin},
    {Qt::Key_Super_L, VirtualKey::LWin},
    {Qt::Key_Super_R, VirtualKey::RWin},
    {Qt::Key_Menu, VirtualKey::Apps},
    {Qt::Key_Sleep, VirtualKey::Sleep},
    {Qt::Key_NumLock, VirtualKey::NumLock},
    {Qt::Key_ScrollLock, VirtualKey::Scroll},
    {Qt::Key_Semicolon, VirtualKey::Oem1},
    {Qt::Key_Colon, VirtualKey::Oem1},
    {Qt::Key_Plus, VirtualKey::OemPlus},
    {Qt::Key_Equal, VirtualKey::OemPlus},
    {Qt::Key_Comma, VirtualKey::OemComma},
    {Qt::Key_Less, VirtualKey::OemComma},
    {Qt::Key_Minus, VirtualKey::OemMinus},
    {Qt::Key_Underscore, VirtualKey::OemMinus},
    {Qt::Key_Period, VirtualKey::OemPeriod},
    {Qt::Key_Greater, VirtualKey::OemPeriod},
    {Qt::Key_Slash, VirtualKey::Oem2},
    {Qt::Key_Question, VirtualKey::Oem2},
    {Qt::Key_QuoteLeft, VirtualKey::Oem3},
    {Qt::Key_AsciiTilde, VirtualKey::Oem3},
    {Qt::Key_At, VirtualKey::Oem3},
    {Qt::Key_BracketLeft, VirtualKey::Oem4},
    {Qt::Key_BraceLeft, VirtualKey::Oem4},
    {Qt::Key_Backslash, VirtualKey::Oem5},
    {Qt::Key_Bar, VirtualKey::Oem5},
    {Qt::Key_yen, VirtualKey::Oem5},
    {Qt::Key_BracketRight, VirtualKey::Oem6},
    {Qt::Key_BraceRight, VirtualKey::Oem6},
    {Qt::Key_Apostrophe, VirtualKey::Oem7},
    {Qt::Key_QuoteDbl, VirtualKey::Oem7},
    {Qt::Key_AsciiCircum, VirtualKey::Oem7},
};

// Keypad keys by their Qt number.
constexpr KeyRow kKeypadRows[] = {
    {Qt::Key_Asterisk, VirtualKey::Multiply}, {Qt::Key_Plus, VirtualKey::Add},
    {Qt::Key_Minus, VirtualKey::Subtract},    {Qt::Key_Period, VirtualKey::Decimal},
    {Qt::Key_Comma, VirtualKey::Decimal},     {Qt::Key_Slash, VirtualKey::Divide},
};

struct CursorRow {
    bool fromSystem;
    std::uint32_t id;
    Qt::CursorShape shape;
};

constexpr CursorRow kCursorRows[] = {
    {true, 32512, Qt::ArrowCursor},
    {true, 32513, Qt::IBeamCursor},
    {true, 32514, Qt::WaitCursor},
    {true, 32515, Qt::CrossCursor},
    {true, 32516, Qt::UpArrowCursor},
    {true, 32642, Qt::SizeFDiagCursor},
    {true, 32643, Qt::SizeBDiagCursor},
    {true, 32644, Qt::SizeHorCursor},
    {true, 32645, Qt::SizeVerCursor},
    {true, 32646, Qt::SizeAllCursor},
    {true, 32648, Qt::ForbiddenCursor},
    {true, 32649, Qt::PointingHandCursor},
    {true, 32650, Qt::BusyCursor},
    {true, 32651, Qt::WhatsThisCursor},
    // The scroll cursors: north-south, west-east, all, then north, south, west, east and the corners.
    {true, 32652, Qt::SplitVCursor},
    {true, 32653, Qt::SplitHCursor},
    {true, 32654, Qt::SizeAllCursor},
    {true, 32655, Qt::UpArrowCursor},
    {true, 32656, Qt::SizeVerCursor},
    {true, 32657, Qt::SizeHorCursor},
    {true, 32658, Qt::SizeHorCursor},
    {true, 32659, Qt::SizeFDiagCursor},
    {true, 32660, Qt::SizeBDiagCursor},
    {true, 32661, Qt::SizeBDiagCursor},
    {true, 32662, Qt::SizeFDiagCursor},
    {true, 32663, Qt::SizeAllCursor},
};

QWidget* widgetOf(WindowHandle window) { return Detail::widgetOf(window); }

// The program's own cursors, 32 x 32 with the hot spot at (16, 9): 129 two triangles pointing left and
// right, 143 up and down, 130 the crosshair of the colour pick and of a slider's drag. Black with a white
// rim, so they show on any background.
QCursor ownCursor(std::uint32_t id) {
    constexpr int kHotX = 16;
    constexpr int kHotY = 9;
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::black);
    if (id == 130) {
        // Four short arms around an open centre: the pixel under the hot spot stays in sight.
        constexpr int kGap = 2;
        constexpr int kArm = 7;
        constexpr int kLength = kArm - kGap;
        const QRect arms[] = {{kHotX, kHotY - kArm, 1, kLength},
                              {kHotX, kHotY + kGap + 1, 1, kLength},
                              {kHotX - kArm, kHotY, kLength, 1},
                              {kHotX + kGap + 1, kHotY, kLength, 1}};
        for (const QRect& arm : arms) painter.fillRect(arm.adjusted(-1, -1, 1, 1), Qt::white);
        for (const QRect& arm : arms) painter.fillRect(arm, Qt::black);
    } else {
        const bool horizontal = id == 129;
        const auto point = [&](int along, int across) {
            return horizontal ? QPoint(kHotX + along, kHotY + across) : QPoint(kHotX + across, kHotY + along);
        };
        const QPoint first[] = {point(-2, -5), point(-2, 5), point(-8, 0)};
        const QPoint second[] = {point(2, -5), point(2, 5), point(8, 0)};
        painter.drawPolygon(first, 3);
        painter.drawPolygon(second, 3);
    }
    painter.end();
    return QCursor(pixmap, kHotX, kHotY);
}

Qt::KeyboardModifiers qtModifiers(int modifiers) {
    Qt::KeyboardModifiers result;
    if (modifiers & Testing::ShiftModifier) result |= Qt::ShiftModifier;
    if (modifiers & Testing::ControlModifier) result |= Qt::ControlModifier;
    if (modifiers & Testing::AltModifier) result |= Qt::AltModifier;
    if (modifiers & Testing::KeypadModifier) result |= Qt::KeypadModifier;
    return result;
}

Qt::MouseButton qtButton(int button) {
    switch (button) {
        case Testing::LeftButton:
            return Qt::LeftButton;
        case Testing::RightButton:
            return Qt::RightButton;
        case Testing::MiddleButton:
            return Qt::MiddleButton;
        default:
            return Qt::NoButton;
    }
}

}  // namespace

namespace Detail {

void noteModifiers(Qt::KeyboardModifiers modifiers) {
    ++keyTableChanges;
    keyTable[VirtualKey::Shift] = modifiers.testFlag(Qt::ShiftModifier);
    keyTable[VirtualKey::Control] = modifiers.testFlag(Qt::ControlModifier);
    keyTable[VirtualKey::Menu] = modifiers.testFlag(Qt::AltModifier);
}

void noteKey(std::uint32_t virtualKey, bool down) {
    ++keyTableChanges;
    if (virtualKey < keyTable.size()) keyTable[virtualKey] = down;
}

void noteMouseWindow(WindowHandle window) {
    lastMouseWindow = window;
    // The pointer moved: the rest that ends in MouseHover starts again.
    auto found = hoverTracking.find(window);
    if (found != hoverTracking.end() && found->second.requested) found->second.timer->start(kHoverTime);
}

std::uint64_t noteKeyPosted(WindowHandle window, Message message, std::uintptr_t wParam) {
    std::lock_guard lock(queueMutex);
    if (isKeyMessage(message)) ++queuedKeyDowns[{window, static_cast<std::uint32_t>(wParam)}];
    return isPressOrChar(message) ? ++keysPosted : 0;
}

std::shared_ptr<const std::array<bool, 256>> keyStateForPost(Message message) {
    if (!isPressOrChar(message) && message != Message::KeyUp && message != Message::SysKeyUp) return nullptr;
    if (!isMainThread()) return nullptr;
    return std::make_shared<const std::array<bool, 256>>(keyTable);
}

PostedKeyState::PostedKeyState(std::shared_ptr<const std::array<bool, 256>> keys)
    : keys_(std::move(keys)), seen_(keyTableChanges), outer_(postedKeyState) {
    postedKeyState = this;
}

PostedKeyState::~PostedKeyState() { postedKeyState = outer_; }

const std::array<bool, 256>* PostedKeyState::current() {
    for (const PostedKeyState* state = postedKeyState; state; state = state->outer_)
        if (state->seen_ == keyTableChanges) return state->keys_ ? state->keys_.get() : nullptr;
    return nullptr;
}

bool noteKeyDelivered(WindowHandle window, Message message, std::uintptr_t wParam, std::uint64_t sequence) {
    std::lock_guard lock(queueMutex);
    if (isKeyMessage(message)) {
        auto found = queuedKeyDowns.find({window, static_cast<std::uint32_t>(wParam)});
        if (found != queuedKeyDowns.end() && --found->second <= 0) queuedKeyDowns.erase(found);
    }
    if (sequence == 0) return true;
    if (sequence <= keysDroppedUntil) return false;
    return message != Message::Char || sequence > charsDroppedUntil;
}

void setImeResult(WindowHandle window, const std::wstring& text) { imeResults[window] = text; }
void setImeComposition(WindowHandle window, const std::wstring& text) { imeCompositions[window] = text; }

void forgetWindowInput(WindowHandle window) {
    hoverTracking.erase(window);
    imeResults.erase(window);
    imeCompositions.erase(window);
    imeCarets.erase(window);
    imeFonts.erase(window);
    if (theCapture == window) theCapture = 0;
    if (lastMouseWindow == window) lastMouseWindow = 0;
}

}  // namespace Detail

std::uint32_t virtualKeyFromQtKey(int qtKey, bool keypad) {
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return VirtualKey::Numpad0 + (qtKey - Qt::Key_0);
        for (const KeyRow& row : kKeypadRows) {
            if (row.qtKey == qtKey) return row.virtualKey;
        }
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<std::uint32_t>(qtKey);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<std::uint32_t>(qtKey);
    // Shifted digits of the US layout type these; the key is the digit.
    constexpr int kShiftedDigits[] = {Qt::Key_ParenRight, Qt::Key_Exclam,   Qt::Key_At,          Qt::Key_NumberSign,
                                      Qt::Key_Dollar,     Qt::Key_Percent,  Qt::Key_AsciiCircum, Qt::Key_Ampersand,
                                      Qt::Key_Asterisk,   Qt::Key_ParenLeft};
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VirtualKey::F1 + (qtKey - Qt::Key_F1);
    for (const KeyRow& row : kKeyRows) {
        if (row.qtKey == qtKey) return row.virtualKey;
    }
    for (int digit = 0; digit < 10; ++digit) {
        if (kShiftedDigits[digit] == qtKey) return 0x30 + static_cast<std::uint32_t>(digit);
    }
    return 0;
}

bool isKeyDown(std::uint32_t virtualKey) {
    // A queued key is handled with the keys held when it was typed: Shift let go before a busy window
    // got to a Shift+arrow still selects.
    const std::array<bool, 256>* posted = Detail::PostedKeyState::current();
    const std::array<bool, 256>& table = posted ? *posted : keyTable;
    return virtualKey < table.size() && table[virtualKey];
}

bool setCapture(WindowHandle window) {
    QWidget* target = widgetOf(window);
    if (!target) return false;
    if (theCapture == window) return true;
    const WindowHandle old = theCapture;
    theCapture = window;
    if (old != 0 && isWindow(old)) sendMessage(old, Message::CaptureChanged, 0, 0);
    return true;
}

WindowHandle captureWindow() { return theCapture; }

void releaseCapture() {
    const WindowHandle old = theCapture;
    if (old == 0) return;
    theCapture = 0;
    if (isWindow(old)) sendMessage(old, Message::CaptureChanged, 0, 0);
}

bool setFocus(WindowHandle window) {
    QWidget* target = widgetOf(window);
    if (!target) return false;
    if (!target->hasFocus()) target->setFocus(Qt::OtherFocusReason);
    return true;
}

WindowHandle focusWindow() {
    QWidget* focused = QApplication::focusWidget();
    if (!focused) return 0;
    return Detail::handleOfWidget(focused->window());
}

WindowHandle foregroundWindow() {
    QWidget* active = QApplication::activeWindow();
    return active ? Detail::handleOfWidget(active) : 0;
}

struct ActiveWindowRecord::Held {
    QPointer<QWidget> window;
};

ActiveWindowRecord::ActiveWindowRecord() : held_(std::make_unique<Held>()) {
    if (isMainThread() && applicationExists()) held_->window = QApplication::activeWindow();
}

ActiveWindowRecord::~ActiveWindowRecord() = default;

bool ActiveWindowRecord::activate() const {
    QWidget* window = held_->window.data();
    if (!window || !window->isVisible()) return false;
    // The offscreen platform has no stacking order to change.
    if (!isUnattended()) window->raise();
    window->activateWindow();
    return true;
}

bool cursorPos(int& x, int& y) {
    if (!isMainThread()) {
        errno = EPERM;
        return false;
    }
    if (!ensureApplication()) return false;
    const QPoint point = QCursor::pos();
    x = point.x();
    y = point.y();
    return true;
}

namespace {
bool pointerWarpBlocked = false;
}  // namespace

bool setCursorPos(int x, int y) {
    if (!isMainThread() || !ensureApplication() || pointerWarpBlocked) return false;
    QCursor::setPos(x, y);
    // Platforms without pointer warping (Wayland) leave the pointer where it is.
    const QPoint point = QCursor::pos();
    return point.x() == x && point.y() == y;
}

bool screenToClient(WindowHandle window, int& x, int& y) {
    QWidget* target = widgetOf(window);
    if (!target) return false;
    const QPoint point = target->mapFromGlobal(QPoint(x, y));
    x = point.x();
    y = point.y() - Detail::clientTop(window);
    return true;
}

bool clientToScreen(WindowHandle window, int& x, int& y) {
    QWidget* target = widgetOf(window);
    if (!target) return false;
    const QPoint point = target->mapToGlobal(QPoint(x, y + Detail::clientTop(window)));
    x = point.x();
    y = point.y();
    return true;
}

bool trackMouseEvent(WindowHandle window, bool cancel) {
    if (!widgetOf(window)) return false;
    HoverTracking& tracking = hoverTracking[window];
    if (cancel) {
        tracking.requested = false;
        if (tracking.timer) tracking.timer->stop();
        return true;
    }
    if (!tracking.timer) {
        tracking.timer = std::make_unique<QTimer>();
        tracking.timer->setSingleShot(true);
        QObject::connect(tracking.timer.get(), &QTimer::timeout, [window] {
            auto found = hoverTracking.find(window);
            if (found == hoverTracking.end() || !found->second.requested) return;
            // One hover per request, as the desktop's tracking gives it.
            found->second.requested = false;
            Detail::runGuarded([window] { sendMessage(window, Message::MouseHover, 0, 0); });
        });
    }
    tracking.requested = true;
    tracking.timer->start(kHoverTime);
    return true;
}

bool isKeyDownQueued(WindowHandle window, std::uint32_t virtualKey) {
    std::lock_guard lock(queueMutex);
    auto found = queuedKeyDowns.find({window, virtualKey});
    return found != queuedKeyDowns.end() && found->second > 0;
}

void discardQueuedChars() {
    std::lock_guard lock(queueMutex);
    charsDroppedUntil = keysPosted;
}

void discardQueuedKeys() {
    std::lock_guard lock(queueMutex);
    keysDroppedUntil = keysPosted;
}

void associateIme(WindowHandle window, bool enabled) {
    QWidget* target = widgetOf(window);
    if (!target) return;
    target->setAttribute(Qt::WA_InputMethodEnabled, enabled);
    if (target->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

std::wstring imeResultString(WindowHandle window) {
    auto found = imeResults.find(window);
    return found == imeResults.end() ? std::wstring() : found->second;
}

std::wstring imeCompositionString(WindowHandle window) {
    auto found = imeCompositions.find(window);
    return found == imeCompositions.end() ? std::wstring() : found->second;
}

void setImeCaretRect(WindowHandle window, const Rect& caret) {
    imeCarets[window] = caret;
    QWidget* target = widgetOf(window);
    if (target && target->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

void setImeFont(WindowHandle window, const std::wstring& family, int pixelHeight) {
    imeFonts[window] = {family, pixelHeight};
    QWidget* target = widgetOf(window);
    if (target && target->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImFont);
}

bool imeFont(WindowHandle window, std::wstring& family, int& pixelHeight) {
    auto found = imeFonts.find(window);
    if (found == imeFonts.end()) return false;
    family = found->second.first;
    pixelHeight = found->second.second;
    return true;
}

Rect imeCaretRect(WindowHandle window) {
    auto found = imeCarets.find(window);
    return found == imeCarets.end() ? Rect{} : found->second;
}

bool loadCursor(bool fromSystem, std::uint32_t id, CursorHandle& handle) {
    const auto key = std::make_pair(fromSystem ? 1 : 0, id);
    auto& loaded = cursors();
    if (auto found = loaded.find(key); found != loaded.end()) {
        handle = reinterpret_cast<CursorHandle>(found->second);
        return true;
    }
    if (!fromSystem && (id == 129 || id == 130 || id == 143)) {
        if (!isMainThread()) {
            errno = EPERM;
            return false;
        }
        if (!ensureApplication()) return false;
        QCursor* cursor = new QCursor(ownCursor(id));
        loaded.emplace(key, cursor);
        handle = reinterpret_cast<CursorHandle>(cursor);
        return true;
    }
    for (const CursorRow& row : kCursorRows) {
        if (row.fromSystem != fromSystem || row.id != id) continue;
        QCursor* cursor = new QCursor(row.shape);
        loaded.emplace(key, cursor);
        handle = reinterpret_cast<CursorHandle>(cursor);
        return true;
    }
    errno = ENOENT;
    return false;
}

void setCursor(CursorHandle handle) {
    QWidget* target = widgetOf(lastMouseWindow);
    if (!target) return;
    target->setCursor(handle ? *reinterpret_cast<QCursor*>(handle) : QCursor(Qt::BlankCursor));
}

void setClassCursor(WindowHandle window, CursorHandle handle) {
    if (!widgetOf(window)) return;
    Detail::setClassCursor(reinterpret_cast<const QCursor*>(handle));
}

bool screenPixel(int x, int y, std::uint8_t (&rgb)[3]) {
    if (!isMainThread() || !ensureApplication()) return false;
    QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    const QPoint origin = screen->geometry().topLeft();
    const QImage image = screen->grabWindow(0, x - origin.x(), y - origin.y(), 1, 1).toImage();
    if (image.isNull() || image.width() < 1 || image.height() < 1) return false;
    const QRgb pixel = image.pixel(0, 0);
    rgb[0] = static_cast<std::uint8_t>(qRed(pixel));
    rgb[1] = static_cast<std::uint8_t>(qGreen(pixel));
    rgb[2] = static_cast<std::uint8_t>(qBlue(pixel));
    return true;
}

}  // namespace Platform::Ui

namespace Platform::Ui::Testing {

void blockPointerWarp(bool blocked) { pointerWarpBlocked = blocked; }

void setKeyDown(std::uint32_t virtualKey, bool down) { Detail::noteKey(virtualKey, down); }

void clearKeyState() {
    ++keyTableChanges;
    keyTable.fill(false);
}

bool showsCursor(WindowHandle window, CursorHandle handle) {
    const QWidget* target = widgetOf(window);
    if (!target) return false;
    const QCursor shown = target->cursor();
    if (!handle) return shown.shape() == Qt::BlankCursor;
    const QCursor& expected = *reinterpret_cast<const QCursor*>(handle);
    if (shown.shape() != expected.shape()) return false;
    return shown.shape() != Qt::BitmapCursor || shown.pixmap().cacheKey() == expected.pixmap().cacheKey();
}

namespace {

// The mouse event of that kind to the widget, at its own point and the screen point.
void sendMouse(QWidget* target, const QPointF& local, const QPointF& global, MouseEventKind kind, int button,
               int modifiers) {
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton changed = qtButton(button);
    Qt::MouseButtons held;
    switch (kind) {
        case MouseEventKind::Move:
            type = QEvent::MouseMove;
            held = changed;
            changed = Qt::NoButton;
            break;
        case MouseEventKind::Press:
            type = QEvent::MouseButtonPress;
            held = changed;
            break;
        case MouseEventKind::DoubleClick:
            type = QEvent::MouseButtonDblClick;
            held = changed;
            break;
        case MouseEventKind::Release:
            type = QEvent::MouseButtonRelease;
            break;
    }
    QMouseEvent event(type, local, local, global, changed, held, qtModifiers(modifiers));
    QApplication::sendEvent(target, &event);
}

}  // namespace

bool sendMouseEvent(WindowHandle window, MouseEventKind kind, int x, int y, int button, int modifiers) {
    QWidget* target = widgetOf(window);
    if (!target) return false;
    const QPointF local(x, y + Detail::clientTop(window));
    sendMouse(target, local, target->mapToGlobal(local), kind, button, modifiers);
    return true;
}

bool sendMouseEventAtPoint(WindowHandle window, MouseEventKind kind, int x, int y, int button, int modifiers) {
    QWidget* top = widgetOf(window);
    if (!top) return false;
    const QPoint point(x, y + Detail::clientTop(window));
    QWidget* target = top->childAt(point);
    if (!target) target = top;
    const QPointF local = target->mapFrom(top, QPointF(point));
    const QPointF global = top->mapToGlobal(QPointF(point));
    sendMouse(target, local, global, kind, button, modifiers);
    if (kind == MouseEventKind::Press && button == RightButton) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, local.toPoint(), global.toPoint(), qtModifiers(modifiers));
        QApplication::sendEvent(target, &menu);
    }
    return true;
}

bool sendWheelEvent(WindowHandle window, int x, int y, int delta, int modifiers) {
    QWidget* target = widgetOf(window);
    if (!target) return false;
    const QPointF local(x, y + Detail::clientTop(window));
    const QPointF global = target->mapToGlobal(local);
    QWheelEvent event(local, global, QPoint(), QPoint(0, delta), Qt::NoButton, qtModifiers(modifiers),
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    return true;
}

bool sendKeyEvent(WindowHandle window, bool press, int qtKey, int modifiers, const std::wstring& text,
                  bool autoRepeat) {
    QWidget* target = widgetOf(window);
    if (!target) return false;
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, qtModifiers(modifiers),
                    Detail::toQString(text), autoRepeat);
    QApplication::sendEvent(target, &event);
    return true;
}

bool sendInputMethodEvent(WindowHandle window, const std::wstring& preedit, const std::wstring& commit) {
    QWidget* target = widgetOf(window);
    if (!target) return false;
    QInputMethodEvent event(Detail::toQString(preedit), {});
    event.setCommitString(Detail::toQString(commit));
    QApplication::sendEvent(target, &event);
    return true;
}

bool imeFontAnswer(WindowHandle window, std::wstring& family, int& pixelHeight) {
    QWidget* target = widgetOf(window);
    if (!target) return false;
    const QVariant answer = target->inputMethodQuery(Qt::ImFont);
    if (!answer.canConvert<QFont>()) return false;
    const QFont font = answer.value<QFont>();
    family = Detail::fromQString(font.family());
    pixelHeight = font.pixelSize();
    return true;
}

bool sendActivationEvent(WindowHandle window, bool active) {
    QWidget* target = widgetOf(window);
    if (!target) return false;
    QEvent event(active ? QEvent::WindowActivate : QEvent::WindowDeactivate);
    QApplication::sendEvent(target, &event);
    return true;
}

bool sendLeaveEvent(WindowHandle window) {
    QWidget* target = widgetOf(window);
    if (!target) return false;
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(target, &event);
    return true;
}

bool sendFocusEvent(WindowHandle window, bool in, bool forPopup) {
    QWidget* target = widgetOf(window);
    if (!target) return false;
    QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut,
                      forPopup ? Qt::PopupFocusReason : Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(target, &event);
    return true;
}

}  // namespace Platform::Ui::Testing
