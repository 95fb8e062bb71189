#include "platform/ui/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <unordered_map>

#include "platform/ui/Application.h"
#include "platform/ui/QtSupport.h"

namespace Platform::Ui {

namespace {

class TopLevelWidget;

struct WindowRecord {
    TopLevelWidget* widget = nullptr;
    WindowProc proc;
    bool destroying = false;
};

// Main thread only.
std::unordered_map<WindowHandle, WindowRecord> windows;
WindowHandle lastHandle = 0;
std::atomic<WindowHandle> theMainWindow{0};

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
    explicit TopLevelWidget(WindowHandle handle) : handle_(handle) {}

    int depth() const { return depth_; }
    bool inPaint() const { return inPaint_; }

    // The client image the program drew; copied, so the program's buffer may change afterwards.
    void setImage(const std::uint8_t* pixels, int width, int height, std::size_t stride) {
        if (image_.width() != width || image_.height() != height)
            image_ = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < height; ++y)
            std::memcpy(image_.scanLine(y), pixels + static_cast<std::size_t>(y) * stride,
                        static_cast<std::size_t>(width) * 4);
    }

protected:
    bool event(QEvent* event) override {
        ++depth_;
        bool handled = false;
        switch (event->type()) {
            case QEvent::Close:
                // The procedure decides; the default handling destroys the window.
                event->ignore();
                Detail::runGuarded([this] { callProc(handle_, Message::Close, 0, 0); });
                handled = true;
                break;
            case QEvent::Move:
                reportPosition(true, false);
                break;
            case QEvent::Resize: {
                reportPosition(false, true);
                const QSize size = static_cast<QResizeEvent*>(event)->size();
                const std::uintptr_t kind = isMaximized()   ? SizeMaximized
                                            : isMinimized() ? SizeMinimized
                                                            : SizeRestored;
                Detail::runGuarded(
                    [&] { callProc(handle_, Message::Size, kind, packSize(size.width(), size.height())); });
                break;
            }
            case QEvent::WindowStateChange:
                reportPosition(false, false);
                break;
            case QEvent::Paint:
                // The procedure draws and presents its image, which paintEvent then shows; an image
                // presented during this call asks for no further paint.
                inPaint_ = true;
                Detail::runGuarded([this] { callProc(handle_, Message::Paint, 0, 0); });
                inPaint_ = false;
                break;
            default:
                break;
        }
        const bool result = handled || QWidget::event(event);
        --depth_;
        return result;
    }

    void paintEvent(QPaintEvent*) override {
        if (image_.isNull()) return;
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, image_);
    }

private:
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
    QImage image_;
};

QWidget* widget(WindowHandle window) {
    WindowRecord* record = recordOf(window);
    return record ? record->widget : nullptr;
}

}  // namespace

namespace Detail {

void deliverMessage(MessageEvent& event) {
    std::intptr_t result = callProc(event.window, event.message, event.wParam, event.lParam);
    if (event.reply) event.reply->finish(result);
}

QWidget* widgetOf(WindowHandle window) { return widget(window); }

void setTransientOwner(QWidget* dialog, WindowHandle owner) {
    QWidget* ownerWidget = widget(owner);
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
    created->setWindowTitle(Detail::toQString(options.title));
    created->setMinimumSize(options.minimumWidth, options.minimumHeight);
    created->setGeometry(options.rect.x, options.rect.y, options.rect.width, options.rect.height);
    windows.emplace(handle, WindowRecord{created, std::move(proc), false});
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

std::intptr_t defaultWindowProc(WindowHandle window, Message message, std::uintptr_t, std::intptr_t) {
    if (message == Message::Close) destroyWindow(window);
    return 0;
}

bool showWindow(WindowHandle window, ShowCommand command) {
    QWidget* target = widget(window);
    if (!target) return false;
    switch (command) {
        case ShowCommand::Hide:
            target->hide();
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
    target->setWindowTitle(Detail::toQString(text));
    return true;
}

std::wstring windowText(WindowHandle window) {
    QWidget* target = widget(window);
    return target ? Detail::fromQString(target->windowTitle()) : std::wstring();
}

Rect windowRect(WindowHandle window) {
    QWidget* target = widget(window);
    if (!target) return Rect{};
    const QRect rect = target->isMaximized() || target->isMinimized() ? target->normalGeometry() : target->geometry();
    return Rect{rect.x(), rect.y(), rect.width(), rect.height()};
}

bool moveWindow(WindowHandle window, int x, int y) {
    QWidget* target = widget(window);
    if (!target) return false;
    const QRect rect = target->geometry();
    target->setGeometry(x, y, rect.width(), rect.height());
    return true;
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
    QWidget* target = widget(window);
    if (!target) return false;
    target->update();
    return true;
}

Rect clientRect(WindowHandle window) {
    QWidget* target = widget(window);
    if (!target) return Rect{};
    return Rect{0, 0, target->width(), target->height()};
}

bool presentWindowImage(WindowHandle window, const std::uint8_t* pixels, int width, int height, std::size_t stride) {
    WindowRecord* record = recordOf(window);
    if (!record || !pixels || width <= 0 || height <= 0 || stride < static_cast<std::size_t>(width) * 4) return false;
    record->widget->setImage(pixels, width, height, stride);
    if (!record->widget->inPaint()) record->widget->update();
    return true;
}

Rect virtualScreenRect() {
    if (!isMainThread() || !ensureApplication()) return Rect{};
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return Rect{};
    const QRect rect = screen->virtualGeometry();
    return Rect{rect.x(), rect.y(), rect.width(), rect.height()};
}

bool postMessage(WindowHandle window, Message message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (window == 0) return false;
    std::lock_guard lock(Detail::postMutex());
    Detail::Dispatcher* target = Detail::dispatcher();
    if (!target) return false;
    QCoreApplication::postEvent(target, new Detail::MessageEvent(window, message, wParam, lParam, nullptr));
    return true;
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

bool postUserMessage(std::uintptr_t wParam, std::intptr_t lParam) {
    return postMessage(theMainWindow.load(), Message::User, wParam, lParam);
}

std::intptr_t sendUserMessage(std::uintptr_t wParam, std::intptr_t lParam) {
    return sendMessage(theMainWindow.load(), Message::User, wParam, lParam);
}

}  // namespace Platform::Ui
