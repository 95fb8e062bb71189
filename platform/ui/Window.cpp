#include "platform/ui/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <unordered_map>
#include <utility>

#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/QtSupport.h"
#include "platform/ui/TestHooks.h"

namespace Platform::Ui {

namespace {

class TopLevelWidget;

struct WindowRecord {
    TopLevelWidget* widget = nullptr;
    WindowProc proc;
    bool destroying = false;
    Testing::PaintRecord paints;
};

// Main thread only.
std::unordered_map<WindowHandle, WindowRecord> windows;
WindowHandle lastHandle = 0;
std::atomic<WindowHandle> theMainWindow{0};
// The windows share one class, and with it the cursor the program last gave it (a handle that is kept for
// the life of the program; null hides the pointer).
bool theClassCursorSet = false;
const QCursor* theClassCursor = nullptr;

// The toolkit reads "[*]" in a window title as the place of its modified mark and leaves it out of the
// caption; a doubled one stands for the text itself. The program's titles are file and panel names, shown
// as they are, so every "[*]" is doubled on the way in and halved on the way out.
constexpr QLatin1StringView kTitleMark("[*]");
constexpr QLatin1StringView kEscapedTitleMark("[*][*]");

QString toTitle(const std::wstring& text) { return Detail::toQString(text).replace(kTitleMark, kEscapedTitleMark); }

std::wstring fromTitle(QString title) { return Detail::fromQString(title.replace(kEscapedTitleMark, kTitleMark)); }

// The characters a key press types, as the program's key handling expects them: the Delete key types
// nothing (fields delete on its key-down; its character as well would delete twice), Ctrl+Backspace
// types DEL, and Shift+Tab (which the window system reports as a key of its own, with no text) types a
// tab with Shift held.
QString typedCharacters(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool plainControl = modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier);
    switch (event.key()) {
        case Qt::Key_Delete:
            return {};
        case Qt::Key_Backspace:
            return plainControl ? QString(QChar(0x7F)) : event.text();
        case Qt::Key_Backtab:
            if (event.text().isEmpty() && !modifiers.testFlag(Qt::ControlModifier) &&
                !modifiers.testFlag(Qt::AltModifier))
                return QString(QChar(u'\t'));
            return event.text();
        default:
            return event.text();
    }
}

WindowRecord* recordOf(WindowHandle window) {
    if (!isMainThread()) return nullptr;
    auto found = windows.find(window);
    return found == windows.end() ? nullptr : &found->second;
}

std::intptr_t callProc(WindowHandle window, Message message, std::uintptr_t wParam, std::intptr_t lParam) {
    WindowRecord* record = recordOf(window);
    if (!record) return 0;
    // A copy: the procedure may destroy its own window.
    WindowProc proc = record->proc;
    if (!proc) return defaultWindowProc(window, message, wParam, lParam);
    return proc(window, message, wParam, lParam);
}

class TopLevelWidget : public QWidget {
public:
    explicit TopLevelWidget(WindowHandle handle) : handle_(handle) {
        // Moves arrive without a button held too, and the window takes the keyboard focus like any other.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

    int depth() const { return depth_; }
    bool inPaint() const { return inPaint_; }

    // The client image the program drew; copied, so the program's buffer may change afterwards. Returns
    // the rectangle (image coordinates) whose pixels changed: only they are copied, and only they need
    // showing again. A new size copies and returns the whole image.
    // `area` (image coordinates) bounds where the pixels may differ from the kept ones.
    QRect setImage(const std::uint8_t* pixels, int width, int height, std::size_t stride, QRect area) {
        if (image_.width() != width || image_.height() != height) {
            image_ = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
            const auto rowBytes = static_cast<std::size_t>(width) * 4;
            for (int y = 0; y < height; ++y)
                std::memcpy(image_.scanLine(y), pixels + static_cast<std::size_t>(y) * stride, rowBytes);
            return QRect(0, 0, width, height);
        }
        area &= QRect(0, 0, width, height);
        if (area.isEmpty()) return QRect();
        const auto areaBytes = static_cast<std::size_t>(area.width()) * 4;
        const std::size_t offset = static_cast<std::size_t>(area.left()) * 4;
        int left = width, right = -1, top = height, bottom = -1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const std::uint8_t* source = pixels + static_cast<std::size_t>(y) * stride;
            std::uint8_t* kept = image_.scanLine(y);
            if (std::memcmp(source + offset, kept + offset, areaBytes) == 0) continue;
            int first = area.left();
            while (std::memcmp(source + first * 4, kept + first * 4, 4) == 0) ++first;
            int last = area.right();
            while (std::memcmp(source + last * 4, kept + last * 4, 4) == 0) --last;
            std::memcpy(kept + first * 4, source + first * 4, static_cast<std::size_t>(last - first + 1) * 4);
            left = std::min(left, first);
            right = std::max(right, last);
            top = std::min(top, y);
            bottom = y;
        }
        return bottom < 0 ? QRect() : QRect(left, top, right - left + 1, bottom - top + 1);
    }
    // A frame presented outside a paint: the changed part of the window is shown again from the kept
    // image, without asking the procedure to draw the whole window.
    void showChanged(const QRect& changed) {
        if (changed.isEmpty()) return;
        const QRect area = changed.translated(0, top_);
        presented_ |= area;
        update(area);
    }
    // The next paint runs the procedure, whatever it covers.
    void markStale() { stale_ = true; }
    const QImage& keptImage() const { return image_; }
    WindowHandle handle() const { return handle_; }

    int clientTop() const { return top_; }
    void setClientTop(int top) {
        top = std::max(top, 0);
        if (top == top_) return;
        top_ = top;
        stale_ = true;
        const std::uintptr_t kind = isMaximized() ? SizeMaximized : isMinimized() ? SizeMinimized : SizeRestored;
        Detail::runGuarded([&] { callProc(handle_, Message::Size, kind, packSize(width(), clientHeight())); });
        update();
    }
    int clientHeight() const { return std::max(height() - top_, 0); }

    void setFrameless(bool frameless) { frameless_ = frameless; }
    bool frameless() const { return frameless_; }
    // The program's cursor; on the border the edge's cursor stays until the pointer leaves it.
    void setProgramCursor(const QCursor& cursor) {
        if (overFrame_) {
            savedCursor_ = cursor;
        } else {
            setCursor(cursor);
        }
    }

protected:
    bool event(QEvent* event) override {
        // The delete that destroyWindow left for later frees this widget inside the call: nothing of it may
        // be touched afterwards.
        if (event->type() == QEvent::DeferredDelete) return QWidget::event(event);
        ++depth_;
        bool handled = false;
        switch (event->type()) {
            case QEvent::Close:
                // The procedure decides; the default handling destroys the window.
                event->ignore();
                notify(Message::Close);
                handled = true;
                break;
            case QEvent::Move:
                reportPosition(true, false);
                break;
            case QEvent::Resize:
                resized(static_cast<QResizeEvent*>(event)->size());
                break;
            case QEvent::WindowStateChange:
                reportPosition(false, false);
                break;
            case QEvent::Paint:
                painting(static_cast<QPaintEvent*>(event)->rect());
                break;
            case QEvent::MouseMove:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseButtonRelease:
                handled = mouseEvent(*static_cast<QMouseEvent*>(event));
                break;
            case QEvent::Wheel:
                handled = deliverWheel(*static_cast<QWheelEvent*>(event));
                break;
            case QEvent::Leave:
                notify(Message::MouseLeave);
                break;
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                keyEvent(*static_cast<QKeyEvent*>(event));
                handled = true;
                break;
            case QEvent::ShortcutOverride:
                // Every key reaches the window's own handling; nothing of Qt's shortcuts takes it first.
                event->accept();
                handled = true;
                break;
            case QEvent::InputMethod:
                deliverInputMethod(*static_cast<QInputMethodEvent*>(event));
                handled = true;
                break;
            // A popup menu takes the keys while it is open without taking the window's focus: the
            // object with the keyboard focus keeps it (and its selection) for the menu's commands.
            case QEvent::FocusIn:
                if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) notify(Message::SetFocus);
                break;
            case QEvent::FocusOut:
                if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) notify(Message::KillFocus);
                break;
            case QEvent::WindowActivate:
                notify(Message::Activate, kActivateActive);
                break;
            case QEvent::WindowDeactivate:
                notify(Message::Activate, kActivateInactive);
                // Another window taking the activation ends a press held here, as the desktop's capture ends.
                if (captureWindow() == handle_) Detail::runGuarded([] { releaseCapture(); });
                break;
            default:
                break;
        }
        const bool result = handled || QWidget::event(event);
        --depth_;
        return result;
    }

    // A procedure that draws its new size while it handles Size has presented the whole window; the paint
    // that follows shows it. One that does not gets Paint (the kept image has the old size).
    void resized(const QSize& size) {
        reportPosition(false, true);
        const std::uintptr_t kind = isMaximized() ? SizeMaximized : isMinimized() ? SizeMinimized : SizeRestored;
        const int height = std::max(size.height() - top_, 0);
        Detail::runGuarded([&] { callProc(handle_, Message::Size, kind, packSize(size.width(), height)); });
    }

    // A paint that covers only what the program presented since the last one shows the kept image. Any
    // other (the first, a resize, a real expose, a repaint asked for) lets the procedure draw and present
    // its image, which paintEvent then shows; an image presented during this call asks for no further paint.
    void painting(const QRect& asked) {
        WindowRecord* record = recordOf(handle_);
        if (record) {
            ++record->paints.paints;
            record->paints.lastArea = Rect{asked.x(), asked.y() - top_, asked.width(), asked.height()};
        }
        const bool presentedOnly = !stale_ && !image_.isNull() && image_.width() == width() &&
                                   image_.height() == clientHeight() && presented_.contains(asked);
        presented_ = QRect();
        if (presentedOnly) return;
        stale_ = false;
        inPaint_ = true;
        if (record) ++record->paints.procPaints;
        notify(Message::Paint);
        inPaint_ = false;
    }

    // A message without a point for the window's procedure; what it throws is handled as the loop does.
    void notify(Message message, std::uintptr_t wParam = 0) {
        Detail::runGuarded([&] { callProc(handle_, message, wParam, 0); });
    }

    void paintEvent(QPaintEvent* event) override {
        if (image_.isNull()) return;
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const QRect area = event->rect() & QRect(0, top_, image_.width(), image_.height());
        if (!area.isEmpty()) painter.drawImage(area, image_, area.translated(0, -top_));
    }

private:
    static std::uintptr_t mouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
        std::uintptr_t flags = 0;
        if (buttons.testFlag(Qt::LeftButton)) flags |= MouseLeft;
        if (buttons.testFlag(Qt::RightButton)) flags |= MouseRight;
        if (buttons.testFlag(Qt::MiddleButton)) flags |= MouseMiddle;
        if (modifiers.testFlag(Qt::ShiftModifier)) flags |= MouseShift;
        if (modifiers.testFlag(Qt::ControlModifier)) flags |= MouseControl;
        return flags;
    }

    // The edges of a frameless window under a point of the widget.
    Qt::Edges frameEdges(const QPoint& point) const {
        Qt::Edges edges;
        if (point.x() < kFrameBorder) edges |= Qt::LeftEdge;
        if (point.x() >= width() - kFrameBorder) edges |= Qt::RightEdge;
        if (point.y() < kFrameBorder) edges |= Qt::TopEdge;
        if (point.y() >= height() - kFrameBorder) edges |= Qt::BottomEdge;
        return edges;
    }

    static Qt::CursorShape edgeCursor(Qt::Edges edges) {
        const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
        const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        if (horizontal && vertical) {
            const bool falling = edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
            return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
        }
        return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
    }

    // The frame of a frameless window: its border sizes the window, as a desktop frame would. True when
    // the event belonged to the frame (the procedure then sees a move over the frame, or nothing).
    bool frameEvent(QMouseEvent& event) {
        const QPoint point = event.position().toPoint();
        const QPoint global = event.globalPosition().toPoint();
        if (sizing_) {
            if (event.type() == QEvent::MouseButtonRelease) {
                sizing_ = Qt::Edges();
            } else if (event.type() == QEvent::MouseMove) {
                QRect next = sizeStart_;
                const QPoint d = global - pressGlobal_;
                const int minW = std::max(minimumWidth(), 2 * kFrameBorder);
                const int minH = std::max(minimumHeight(), 2 * kFrameBorder);
                if (sizing_ & Qt::LeftEdge) next.setLeft(std::min(next.left() + d.x(), next.right() - minW + 1));
                if (sizing_ & Qt::RightEdge) next.setRight(std::max(next.right() + d.x(), next.left() + minW - 1));
                if (sizing_ & Qt::TopEdge) next.setTop(std::min(next.top() + d.y(), next.bottom() - minH + 1));
                if (sizing_ & Qt::BottomEdge) next.setBottom(std::max(next.bottom() + d.y(), next.top() + minH - 1));
                setGeometry(next);
            }
            return true;
        }
        const Qt::Edges edges = isMaximized() ? Qt::Edges() : frameEdges(point);
        if (event.type() == QEvent::MouseMove && event.buttons() == Qt::NoButton) {
            if (edges) {
                if (!overFrame_) savedCursor_ = cursor();
                overFrame_ = true;
                setCursor(edgeCursor(edges));
                Detail::runGuarded([this] { callProc(handle_, Message::NcMouseMove, 0, 0); });
                return true;
            }
            if (overFrame_) {
                overFrame_ = false;
                setCursor(savedCursor_);
            }
            return false;
        }
        if (event.type() == QEvent::MouseButtonPress && event.button() == Qt::LeftButton && edges) {
            if (!windowHandle() || !windowHandle()->startSystemResize(edges)) {
                // The desktop cannot size it: the layer follows the pointer until the release.
                sizing_ = edges;
                pressGlobal_ = global;
                sizeStart_ = geometry();
            }
            return true;
        }
        return overFrame_ && edges;
    }

    bool mouseEvent(QMouseEvent& event) {
        Detail::noteModifiers(event.modifiers());
        Detail::noteMouseWindow(handle_);
        if (frameless_ && frameEvent(event)) return true;
        Message message = Message::MouseMove;
        if (event.type() != QEvent::MouseMove) {
            const bool down = event.type() != QEvent::MouseButtonRelease;
            switch (event.button()) {
                case Qt::LeftButton:
                    message = down ? Message::LButtonDown : Message::LButtonUp;
                    break;
                case Qt::RightButton:
                    message = down ? Message::RButtonDown : Message::RButtonUp;
                    break;
                case Qt::MiddleButton:
                    message = down ? Message::MButtonDown : Message::MButtonUp;
                    break;
                default:
                    return false;
            }
        }
        const QPoint point = event.position().toPoint();
        const std::uintptr_t flags = mouseFlags(event.buttons(), event.modifiers());
        Detail::runGuarded([&] { callProc(handle_, message, flags, packPoint(point.x(), point.y() - top_)); });
        return true;
    }

    bool deliverWheel(QWheelEvent& event) {
        Detail::noteModifiers(event.modifiers());
        Detail::noteMouseWindow(handle_);
        const int turned = event.angleDelta().y() != 0 ? event.angleDelta().y() : event.angleDelta().x();
        if (turned == 0) return true;
        // The message carries a signed 16-bit delta: a larger turn is the largest one, not one the other way.
        const int delta = std::clamp(turned, -32768, 32767);
        const QPoint global = event.globalPosition().toPoint();
        const std::uintptr_t flags = mouseFlags(event.buttons(), event.modifiers());
        Detail::runGuarded([&] {
            callProc(handle_, Message::MouseWheel, wheelParam(delta, flags), packPoint(global.x(), global.y()));
        });
        // The window always takes the wheel: releasing Alt after turning it leaves the menu bar closed.
        if (event.modifiers().testFlag(Qt::AltModifier)) Detail::endMenuBarAlt();
        return true;
    }

    // Keys go through the queue in their order, so a slow handler can see the repeats waiting behind it.
    void keyEvent(QKeyEvent& event) {
        const bool press = event.type() == QEvent::KeyPress;
        Detail::noteModifiers(event.modifiers());
        std::uint32_t key = virtualKeyFromQtKey(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
        if (key == 0 && event.text().isEmpty()) return;
        const bool repeat = press && (event.isAutoRepeat() || isKeyDown(key));
        // A modifier's own event carries the state before it; the key itself says what it is now.
        if (key != 0) Detail::noteKey(key, press);
        // The bar's own watch of a lone Alt began before this press reached the window: end it at once while
        // the bar is not to take the key, so that the release highlights nothing.
        if (press && key == VirtualKey::Menu && !Detail::menuBarTakesAlt(handle_)) Detail::endMenuBarAlt();
        const bool alt = event.modifiers().testFlag(Qt::AltModifier) || key == VirtualKey::Menu;
        const bool system = alt || key == VirtualKey::F1 + 9;
        if (key != 0) {
            const Message message = press ? (system ? Message::SysKeyDown : Message::KeyDown)
                                          : (system ? Message::SysKeyUp : Message::KeyUp);
            postMessage(handle_, message, key, repeat ? kKeyRepeatBit : 0);
        }
        if (!press) return;
        const QString text = typedCharacters(event);
        for (const QChar unit : text) {
            postMessage(handle_, alt ? Message::SysChar : Message::Char, unit.unicode(), 0);
        }
    }

    void deliverInputMethod(QInputMethodEvent& event) {
        if (!composing_ && (!event.preeditString().isEmpty() || !event.commitString().isEmpty())) {
            composing_ = true;
            Detail::runGuarded([this] { callProc(handle_, Message::ImeStartComposition, 0, 0); });
        }
        if (!event.commitString().isEmpty()) {
            Detail::setImeResult(handle_, Detail::fromQString(event.commitString()));
            Detail::runGuarded([this] { callProc(handle_, Message::ImeComposition, 0, kImeResultString); });
        }
        // The composition is drawn by the program at its caret: tell it of every change, its end too.
        const std::wstring preedit = Detail::fromQString(event.preeditString());
        if (preedit != preedit_) {
            preedit_ = preedit;
            Detail::setImeComposition(handle_, preedit);
            Detail::runGuarded([this] { callProc(handle_, Message::ImeComposition, 0, kImeCompositionString); });
        }
        composing_ = !event.preeditString().isEmpty();
    }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
        if (query == Qt::ImCursorRectangle) {
            const Rect caret = imeCaretRect(handle_);
            return QRect(caret.x, caret.y, caret.width, caret.height);
        }
        std::wstring family;
        int pixelHeight = 0;
        if (query == Qt::ImFont && imeFont(handle_, family, pixelHeight)) {
            QFont font = QWidget::inputMethodQuery(Qt::ImFont).value<QFont>();
            if (!family.empty()) font.setFamily(Detail::toQString(family));
            if (pixelHeight > 0) font.setPixelSize(pixelHeight);
            return font;
        }
        return QWidget::inputMethodQuery(query);
    }

    void reportPosition(bool moved, bool sized) {
        WindowPos pos;
        const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
        pos.rect = Rect{normal.x(), normal.y(), normal.width(), normal.height()};
        pos.moved = moved;
        pos.sized = sized;
        pos.maximized = isMaximized();
        pos.minimized = isMinimized();
        Detail::runGuarded(
            [&] { callProc(handle_, Message::WindowPosChanged, 0, reinterpret_cast<std::intptr_t>(&pos)); });
    }

    WindowHandle handle_;
    int depth_ = 0;
    bool inPaint_ = false;
    bool frameless_ = false;
    bool overFrame_ = false;  // the pointer is on a frameless window's border (its cursor is the edge's)
    QCursor savedCursor_;     // the program's cursor from before it came onto the border
    Qt::Edges sizing_;        // the edges the layer itself moves while the button is held
    QPoint pressGlobal_;
    QRect sizeStart_;
    bool stale_ = true;  // the kept image may not show the window as the program has it now
    QRect presented_;    // what frames presented outside a paint asked to show since the last paint
    int top_ = 0;
    QImage image_;
    bool composing_ = false;
    std::wstring preedit_;
};

QWidget* widget(WindowHandle window) {
    WindowRecord* record = recordOf(window);
    return record ? record->widget : nullptr;
}

}  // namespace

namespace Detail {

void deliverMessage(MessageEvent& event) {
    if (!noteKeyDelivered(event.window, event.message, event.wParam, event.keySequence)) {
        if (event.reply) event.reply->finish(0);
        return;
    }
    if (std::function<void()> undelivered = std::exchange(event.undelivered, nullptr)) {
        // The window went while the message was queued: its sender's release runs instead.
        if (!recordOf(event.window)) {
            undelivered();
            return;
        }
    }
    const PostedKeyState keys(event.keyState);
    std::intptr_t result = callProc(event.window, event.message, event.wParam, event.lParam);
    if (event.reply) event.reply->finish(result);
}

QWidget* widgetOf(WindowHandle window) { return widget(window); }

void setClassCursor(const QCursor* cursor) {
    theClassCursorSet = true;
    theClassCursor = cursor;
    for (auto& entry : windows) {
        if (entry.second.widget) entry.second.widget->setProgramCursor(cursor ? *cursor : QCursor(Qt::BlankCursor));
    }
}

void setClientTop(WindowHandle window, int top) {
    if (WindowRecord* record = recordOf(window)) record->widget->setClientTop(top);
}

void markWindowStale(WindowHandle window) {
    if (WindowRecord* record = recordOf(window)) record->widget->markStale();
}

QImage keptWindowImage(WindowHandle window) {
    const WindowRecord* record = recordOf(window);
    return record ? record->widget->keptImage() : QImage();
}

Testing::PaintRecord paintRecord(WindowHandle window) {
    const WindowRecord* record = recordOf(window);
    return record ? record->paints : Testing::PaintRecord{};
}

int clientTop(WindowHandle window) {
    const WindowRecord* record = recordOf(window);
    return record ? record->widget->clientTop() : 0;
}

WindowHandle handleOfWidget(QWidget* candidate) {
    auto* topLevel = dynamic_cast<TopLevelWidget*>(candidate);
    return topLevel && recordOf(topLevel->handle()) ? topLevel->handle() : 0;
}

void setTransientOwner(QWidget* dialog, WindowHandle owner) {
    // A dialog opened from a running modal dialog (the export's file dialog) stays over that one.
    QWidget* ownerWidget = QApplication::activeModalWidget();
    if (!ownerWidget || ownerWidget == dialog) ownerWidget = widget(owner);
    if (!dialog || !ownerWidget) return;
    dialog->winId();
    ownerWidget->winId();
    if (dialog->windowHandle() && ownerWidget->windowHandle())
        dialog->windowHandle()->setTransientParent(ownerWidget->windowHandle());
}

}  // namespace Detail

WindowHandle createWindow(const WindowOptions& options, WindowProc proc) {
    if (!isMainThread()) {
        errno = EPERM;
        return 0;
    }
    if (!ensureApplication()) return 0;
    const WindowHandle handle = ++lastHandle;
    auto* created = new TopLevelWidget(handle);
    const WindowHandle owner = recordOf(options.owner) ? options.owner : 0;
    // The desktop keeps a window above its owner and off the task bar only when it is told the owner
    // (the transient-for hint), which Qt gives only to dialog, tool and popup windows: an owned window is
    // a tool window, with the buttons of a normal one (less minimising where the window does without).
    const Qt::WindowFlags buttons =
        (options.minimizeButton ? Qt::WindowMinMaxButtonsHint : Qt::WindowMaximizeButtonHint) |
        Qt::WindowCloseButtonHint;
    if (owner)
        created->setWindowFlags(Qt::Tool | buttons);
    else if (!options.minimizeButton)
        created->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                buttons);
    if (options.frameless) {
        created->setWindowFlags(created->windowFlags() | Qt::FramelessWindowHint);
        created->setFrameless(true);
    }
    created->setWindowTitle(toTitle(options.title));
    if (theClassCursorSet) created->setCursor(theClassCursor ? *theClassCursor : QCursor(Qt::BlankCursor));
    created->setMinimumSize(options.minimumWidth, options.minimumHeight);
    // A place at the end of the number range: the far edge must still be a number, or the toolkit shrinks
    // the window to a pixel there.
    const auto start = [](int position, int extent) {
        return static_cast<int>(std::min<std::int64_t>(position, std::int64_t{INT_MAX} - std::max(extent, 0)));
    };
    created->setGeometry(start(options.rect.x, options.rect.width), start(options.rect.y, options.rect.height),
                         options.rect.width, options.rect.height);
    windows.emplace(handle, WindowRecord{created, std::move(proc), false, {}});
    // As a dialog: above its owner, without a task-bar entry of its own.
    if (owner) Detail::setTransientOwner(created, owner);
    return handle;
}

bool destroyWindow(WindowHandle window) {
    WindowRecord* record = recordOf(window);
    if (!record || record->destroying) return false;
    // The window still exists during Destroy; a nested destroy of it is refused.
    record->destroying = true;
    WindowProc proc = record->proc;
    std::exception_ptr failure;
    if (proc) {
        try {
            proc(window, Message::Destroy, 0, 0);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    auto found = windows.find(window);
    TopLevelWidget* target = found->second.widget;
    windows.erase(found);
    Detail::forgetWindowInput(window);
    WindowHandle expected = window;
    theMainWindow.compare_exchange_strong(expected, 0);
    target->hide();
    // Inside one of its own event handlers the widget must outlive the handler.
    if (target->depth() > 0) {
        target->deleteLater();
    } else {
        delete target;
    }
    if (failure) std::rethrow_exception(failure);
    return true;
}

bool isWindow(WindowHandle window) { return recordOf(window) != nullptr; }

std::intptr_t defaultWindowProc(WindowHandle window, Message message, std::uintptr_t, std::intptr_t lParam) {
    if (message == Message::Close) destroyWindow(window);
    if (message == Message::RButtonUp) {
        // A right click that nobody took asks for the context menu at the pointer.
        int x = pointX(lParam);
        int y = pointY(lParam);
        clientToScreen(window, x, y);
        callProc(window, Message::ContextMenu, window, packPoint(x, y));
    }
    return 0;
}

bool showWindow(WindowHandle window, ShowCommand command) {
    QWidget* target = widget(window);
    if (!target) return false;
    switch (command) {
        case ShowCommand::Hide:
            target->hide();
            break;
        case ShowCommand::Show:
            target->show();
            break;
        case ShowCommand::Normal:
            target->showNormal();
            break;
        case ShowCommand::Maximized:
            target->showMaximized();
            break;
        case ShowCommand::Minimized:
            target->showMinimized();
            break;
    }
    return true;
}

bool isWindowVisible(WindowHandle window) {
    QWidget* target = widget(window);
    return target && target->isVisible();
}

bool isMaximized(WindowHandle window) {
    QWidget* target = widget(window);
    return target && target->isMaximized();
}

bool isMinimized(WindowHandle window) {
    QWidget* target = widget(window);
    return target && target->isMinimized();
}

bool setWindowText(WindowHandle window, const std::wstring& text) {
    QWidget* target = widget(window);
    if (!target) return false;
    target->setWindowTitle(toTitle(text));
    return true;
}

std::wstring windowText(WindowHandle window) {
    QWidget* target = widget(window);
    return target ? fromTitle(target->windowTitle()) : std::wstring();
}

Rect windowRect(WindowHandle window) {
    QWidget* target = widget(window);
    if (!target) return Rect{};
    const QRect rect = target->isMaximized() || target->isMinimized() ? target->normalGeometry() : target->geometry();
    return Rect{rect.x(), rect.y(), rect.width(), rect.height()};
}

Rect windowScreenRect(WindowHandle window) {
    QWidget* target = widget(window);
    if (!target) return Rect{};
    const QRect rect = target->frameGeometry();
    return Rect{rect.x(), rect.y(), rect.width(), rect.height()};
}

bool moveWindow(WindowHandle window, int x, int y) {
    QWidget* target = widget(window);
    if (!target) return false;
    const QRect rect = target->geometry();
    target->setGeometry(x, y, rect.width(), rect.height());
    return true;
}

bool startSystemMove(WindowHandle window) {
    QWidget* target = widget(window);
    if (!target || !target->isVisible()) return false;
    QWindow* handle = target->windowHandle();
    return handle && handle->startSystemMove();
}

WindowHandle windowOwner(WindowHandle window) {
    // What the window system holds: the window whose platform window is this one's transient parent.
    QWidget* target = widget(window);
    const QWindow* parent = target && target->windowHandle() ? target->windowHandle()->transientParent() : nullptr;
    if (!parent) return 0;
    for (const auto& [handle, record] : windows)
        if (record.widget->windowHandle() == parent) return handle;
    return 0;
}

bool isFrameless(WindowHandle window) {
    const WindowRecord* record = recordOf(window);
    return record && record->widget->frameless();
}

bool hasMinimizeButton(WindowHandle window) {
    const WindowRecord* record = recordOf(window);
    if (!record) return false;
    const Qt::WindowFlags flags = record->widget->windowFlags();
    constexpr Qt::WindowFlags kButtonHints = Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
                                             Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint;
    // A window that names no buttons has the desktop's defaults, which minimise a normal window.
    if (!(flags & kButtonHints)) return (flags & Qt::WindowType_Mask) == Qt::Window;
    return flags.testFlag(Qt::WindowMinimizeButtonHint);
}

bool resizeWindow(WindowHandle window, int width, int height) {
    QWidget* target = widget(window);
    if (!target) return false;
    target->resize(width, height);
    return true;
}

bool setMinimumSize(WindowHandle window, int width, int height) {
    QWidget* target = widget(window);
    if (!target) return false;
    target->setMinimumSize(width, height);
    return true;
}

bool enableWindow(WindowHandle window, bool enable) {
    QWidget* target = widget(window);
    if (!target) return false;
    const bool wasDisabled = !target->isEnabled();
    target->setEnabled(enable);
    return wasDisabled;
}

bool isWindowEnabled(WindowHandle window) {
    QWidget* target = widget(window);
    return target && target->isEnabled();
}

bool setForegroundWindow(WindowHandle window) {
    QWidget* target = widget(window);
    if (!target) return false;
    // The offscreen platform has no stacking order to change.
    if (!isUnattended()) target->raise();
    target->activateWindow();
    return true;
}

bool invalidateWindow(WindowHandle window) {
    WindowRecord* record = recordOf(window);
    if (!record) return false;
    record->widget->markStale();
    record->widget->update();
    return true;
}

Rect clientRect(WindowHandle window) {
    QWidget* target = widget(window);
    if (!target) return Rect{};
    auto* topLevel = dynamic_cast<TopLevelWidget*>(target);
    return Rect{0, 0, target->width(), topLevel ? topLevel->clientHeight() : target->height()};
}

bool presentWindowImage(WindowHandle window, const std::uint8_t* pixels, int width, int height, std::size_t stride,
                        const Rect* changed) {
    WindowRecord* record = recordOf(window);
    if (!record || !pixels || width <= 0 || height <= 0 || stride < static_cast<std::size_t>(width) * 4) return false;
    const QRect area =
        changed ? QRect(changed->x, changed->y, changed->width, changed->height) : QRect(0, 0, width, height);
    const QRect shown = record->widget->setImage(pixels, width, height, stride, area);
    if (!record->widget->inPaint()) record->widget->showChanged(shown);
    return true;
}

Rect virtualScreenRect() {
    if (!isMainThread() || !ensureApplication()) return Rect{};
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return Rect{};
    const QRect rect = screen->virtualGeometry();
    return Rect{rect.x(), rect.y(), rect.width(), rect.height()};
}

bool setProgramIcon(const std::uint8_t* png, std::size_t size) {
    if (!isMainThread() || !ensureApplication() || !png || size == 0) return false;
    QPixmap picture;
    if (!picture.loadFromData(png, static_cast<uint>(size), "PNG")) return false;
    QApplication::setWindowIcon(QIcon(picture));
    return true;
}

namespace {

bool postWith(WindowHandle window, Message message, std::uintptr_t wParam, std::intptr_t lParam,
              std::function<void()> undelivered) {
    if (window == 0) return false;
    std::lock_guard lock(Detail::postMutex());
    Detail::Dispatcher* target = Detail::dispatcher();
    if (!target) return false;
    auto* event = new Detail::MessageEvent(window, message, wParam, lParam, nullptr);
    event->keySequence = Detail::noteKeyPosted(window, message, wParam);
    event->keyState = Detail::keyStateForPost(message);
    event->undelivered = std::move(undelivered);
    QCoreApplication::postEvent(target, event);
    return true;
}

}  // namespace

bool postMessage(WindowHandle window, Message message, std::uintptr_t wParam, std::intptr_t lParam) {
    return postWith(window, message, wParam, lParam, {});
}

std::intptr_t sendMessage(WindowHandle window, Message message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (window == 0) return 0;
    if (isMainThread()) return callProc(window, message, wParam, lParam);
    auto reply = std::make_shared<Detail::SendReply>();
    {
        std::lock_guard lock(Detail::postMutex());
        Detail::Dispatcher* target = Detail::dispatcher();
        if (!target) return 0;
        QCoreApplication::postEvent(target, new Detail::MessageEvent(window, message, wParam, lParam, reply));
    }
    std::unique_lock lock(reply->mutex);
    reply->done.wait(lock, [&] { return reply->finished; });
    return reply->result;
}

void setMainWindow(WindowHandle window) { theMainWindow.store(window); }

WindowHandle mainWindow() { return theMainWindow.load(); }

bool postUserMessage(std::uintptr_t wParam, std::intptr_t lParam, std::function<void()> undelivered) {
    return postWith(theMainWindow.load(), Message::User, wParam, lParam, std::move(undelivered));
}

std::intptr_t sendUserMessage(std::uintptr_t wParam, std::intptr_t lParam) {
    return sendMessage(theMainWindow.load(), Message::User, wParam, lParam);
}

}  // namespace Platform::Ui
