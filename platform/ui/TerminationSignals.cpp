#include "platform/ui/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>

#include "platform/ui/Application.h"
#include "platform/ui/QtSupport.h"
#include "platform/ui/Window.h"

namespace Platform::Ui {

namespace {

int pipeRead = -1;
int pipeWrite = -1;
QSocketNotifier* notifier = nullptr;
struct sigaction previousTerm;
struct sigaction previousInt;
bool installed = false;
// True from the first signal until the main window refused to close; closingWindow is the window asked.
bool closing = false;
WindowHandle closingWindow = 0;

static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the handler stores into the flag");
std::atomic<std::atomic<bool>*> terminationFlag{nullptr};
// The signals the main thread has taken (each ends the open boxes with their cancel answers).
std::atomic<std::uint32_t> signalCount{0};

extern "C" void onTerminationSignal(int signalNumber) {
    const int saved = errno;
    if (std::atomic<bool>* flag = terminationFlag.load(std::memory_order_acquire))
        flag->store(true, std::memory_order_release);
    const char byte = static_cast<char>(signalNumber);
    // Async-signal-safe; a full pipe already holds a pending request.
    [[maybe_unused]] const ssize_t written = ::write(pipeWrite, &byte, 1);
    errno = saved;
}

void drainPipe() {
    char buffer[64];
    while (::read(pipeRead, buffer, sizeof buffer) > 0) {
    }
}

void closeMainWindow() {
    const WindowHandle window = mainWindow();
    // A program that made a new main window after the old one closed is running again.
    if (closing && (window == 0 || window == closingWindow)) return;
    closing = true;
    closingWindow = window;
    if (window == 0) {
        postQuitMessage(0);
        return;
    }
    Detail::logLine("termination signal: closing the main window");
    sendMessage(window, Message::Close, CloseByTermination, 0);
    // Signals that came while the close was handled belong to it.
    drainPipe();
    if (isWindow(window)) closing = false;
}

void onPipeReadable() {
    drainPipe();
    signalCount.fetch_add(1, std::memory_order_acq_rel);
    // An open dialog, box or menu runs its loop over the windows the close destroys: the loops end first
    // with their cancel answers, and the close follows once the outermost has returned.
    if (Detail::endModalLoops([] { closeMainWindow(); })) {
        Detail::logLine("termination signal: ending the open modal loops");
        return;
    }
    closeMainWindow();
}

}  // namespace

bool installTerminationSignals() {
    if (installed) return true;
    if (!isMainThread()) {
        errno = EPERM;
        return false;
    }
    if (!ensureApplication()) return false;
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    pipeRead = fds[0];
    pipeWrite = fds[1];
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, &previousTerm) != 0 || ::sigaction(SIGINT, &action, &previousInt) != 0) {
        const int error = errno;
        ::sigaction(SIGTERM, &previousTerm, nullptr);
        ::close(pipeRead);
        ::close(pipeWrite);
        pipeRead = pipeWrite = -1;
        errno = error;
        return false;
    }
    notifier = new QSocketNotifier(pipeRead, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [] { Detail::runGuarded([] { onPipeReadable(); }); });
    closing = false;
    installed = true;
    return true;
}

void setTerminationFlag(std::atomic<bool>* flag) { terminationFlag.store(flag, std::memory_order_release); }

std::uint32_t terminationSignalCount() { return signalCount.load(std::memory_order_acquire); }

void removeTerminationSignals() {
    if (!installed) return;
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGINT, &previousInt, nullptr);
    // It may be the notifier whose signal is being handled now.
    notifier->setEnabled(false);
    notifier->deleteLater();
    notifier = nullptr;
    ::close(pipeRead);
    ::close(pipeWrite);
    pipeRead = pipeWrite = -1;
    closing = false;
    installed = false;
}

}  // namespace Platform::Ui
