#include "platform/ui/Application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QTimerEvent>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/QtSupport.h"

namespace Platform::Ui {

namespace {

int applicationArgc = 1;
char applicationName[] = "mobrix2";
char* applicationArgv[] = {applicationName, nullptr};

// The application object lives until the process ends: windows, timers and the clipboard may be used until
// the last static destructor, and Qt does not support creating a second one.
QApplication* application = nullptr;
Detail::Dispatcher* theDispatcher = nullptr;
// Written once by the main thread; read by posting threads.
std::atomic<std::thread::id> mainThread{};
std::atomic<bool> mainThreadKnown{false};

std::atomic<bool> quitPending{false};
std::atomic<int> quitCode{0};
// The loops of runMessageLoop, innermost last (main thread only).
std::vector<QEventLoop*> loops;

std::exception_ptr pendingException;

void exitLoops() {
    for (QEventLoop* loop : loops) loop->exit(quitCode.load());
}

}  // namespace

namespace Detail {

QString toQString(const std::wstring& text) { return QString::fromWCharArray(text.data(), qsizetype(text.size())); }

std::wstring fromQString(const QString& text) { return text.toStdWString(); }

void SendReply::finish(std::intptr_t value) {
    std::lock_guard lock(mutex);
    if (finished) return;
    result = value;
    finished = true;
    done.notify_all();
}

MessageEvent::MessageEvent(WindowHandle window_, Message message_, std::uintptr_t wParam_, std::intptr_t lParam_,
                           std::shared_ptr<SendReply> reply_)
    : QEvent(messageEventType()),
      window(window_),
      message(message_),
      wParam(wParam_),
      lParam(lParam_),
      reply(std::move(reply_)) {}

MessageEvent::~MessageEvent() {
    // A message dropped unhandled (window gone, application ended) still releases its sender.
    if (reply) reply->finish(0);
    if (undelivered) {
        try {
            undelivered();
        } catch (...) {
            // A destructor must not throw; the release was all it had to do.
        }
    }
}

bool Dispatcher::event(QEvent* event) {
    if (event->type() == messageEventType()) {
        auto& message = static_cast<MessageEvent&>(*event);
        runGuarded([&] { deliverMessage(message); });
        return true;
    }
    if (event->type() == quitEventType()) {
        // A quit that an earlier loop already took is stale.
        if (quitPending.load()) exitLoops();
        return true;
    }
    return QObject::event(event);
}

void Dispatcher::timerEvent(QTimerEvent* event) {
    const int id = event->timerId();
    runGuarded([id] { dispatchThreadTimer(id); });
}

Dispatcher* dispatcher() { return theDispatcher; }

std::mutex& postMutex() {
    static std::mutex mutex;
    return mutex;
}

QEvent::Type messageEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type quitEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void runGuarded(const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        if (!pendingException) pendingException = std::current_exception();
        exitLoops();
    }
}

void rethrowPending() {
    if (!pendingException) return;
    std::exception_ptr pending = pendingException;
    pendingException = nullptr;
    std::rethrow_exception(pending);
}

}  // namespace Detail

bool ensureApplication() {
    if (application) return true;
    if (QCoreApplication::instance()) {
        // Someone else made one (a test harness); use it.
        application = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!application) {
            errno = ENOTSUP;
            return false;
        }
    } else {
        if (isMainThread()) {
            // The program scales its interface itself, by the desktop's DPI, when the display setting asks
            // for the enlarged size; Qt's own scaling, fixed here before any setting is read, would scale it
            // a second time and make the fixed size impossible.
            if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING")) qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
            application = new QApplication(applicationArgc, applicationArgv);
            // The desktop matches the windows to the program's entry (and to the taskbar progress, which
            // names the same entry) by this id.
            QGuiApplication::setDesktopFileName(QString::fromLatin1(applicationName));
        } else {
            errno = EPERM;
            return false;
        }
        // Qt adopts the user's locale for everything; numbers must not follow it.
        std::setlocale(LC_NUMERIC, "C");
    }
    QGuiApplication::setQuitOnLastWindowClosed(false);
    mainThread.store(std::this_thread::get_id());
    mainThreadKnown.store(true);
    {
        std::lock_guard lock(Detail::postMutex());
        theDispatcher = new Detail::Dispatcher();
    }
    return true;
}

bool applicationExists() { return application != nullptr; }

void setFixedInterfaceSize(bool fixed) {
    if (!isMainThread() || !ensureApplication()) return;
    // The toolkit's own font as the desktop gave it, kept to go back to.
    static std::optional<QFont> desktopFont;
    if (!desktopFont) {
        if (!fixed) return;
        desktopFont = QApplication::font();
    }
    QFont font = *desktopFont;
    if (fixed && font.pixelSize() <= 0 && font.pointSizeF() > 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0))));
    QApplication::setFont(font);
}

bool isMainThread() { return !mainThreadKnown.load() || std::this_thread::get_id() == mainThread.load(); }

bool isUnattended() {
    if (!ensureApplication()) return true;
    // A run on a real display that nobody watches (the screenshot of the main window under a virtual
    // X server): boxes answer by themselves there too.
    if (const char* unattended = std::getenv("MOBRIX_UNATTENDED"); unattended && std::string(unattended) == "1")
        return true;
    const QString name = QGuiApplication::platformName();
    return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

int runMessageLoop() {
    ensureApplication();
    Detail::rethrowPending();
    // A quit posted before the loop still lets the messages posted before it be handled: its event is in
    // the queue behind them, or, when it was taken without a loop to end, a new one goes to the back.
    if (quitPending.load()) postQuitMessage(quitCode.load());
    QEventLoop loop;
    loops.push_back(&loop);
    loop.exec();
    loops.pop_back();
    const int code = quitCode.load();
    quitPending.store(false);
    Detail::rethrowPending();
    return code;
}

void postQuitMessage(int exitCode) {
    quitCode.store(exitCode);
    quitPending.store(true);
    std::lock_guard lock(Detail::postMutex());
    if (theDispatcher) QCoreApplication::postEvent(theDispatcher, new QEvent(Detail::quitEventType()));
}

void processPendingMessages() {
    if (!ensureApplication()) return;
    Detail::rethrowPending();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Detail::rethrowPending();
}

}  // namespace Platform::Ui
