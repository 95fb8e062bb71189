#include "platform/ui/Taskbar.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QString>
#include <QVariantMap>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "platform/ui/Application.h"
#include "platform/ui/QtSupport.h"

namespace Platform::Ui {

namespace {

// The id the windows carry too (Application.cpp gives the toolkit the program name "mobrix2").
constexpr const char* kDesktopFileId = "mobrix2.desktop";
constexpr const char* kObjectPath = "/org/mobrix/tavlek2/LauncherEntry";
constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";
constexpr const char* kConnectionName = "mobrix2-taskbar";

struct Update {
    bool visible = false;
    double progress = 0.0;
};

// What the bus side knows. The connecting thread and the main thread meet here; the mutex also keeps the
// signals in the order in which they were asked for.
struct LauncherBus {
    enum class Phase { Unknown, Connecting, Ready, Absent };
    std::mutex mutex;
    Phase phase = Phase::Unknown;
    std::optional<QDBusConnection> connection;
    // The latest update asked for while the bus was being reached; only that one is sent.
    std::optional<Update> pending;
};

// Never destroyed: the connecting thread is detached and may still be running when the statics go.
LauncherBus& launcherBus() {
    static LauncherBus* bus = new LauncherBus;
    return *bus;
}

// Whether a session bus can be looked for at all. Without an address and without the per-user socket the
// bus library would try to launch a bus of its own; that is never wanted for a progress bar.
bool sessionBusConfigured() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    std::error_code error;
    return std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", error);
}

// False when the signal cannot go out: the bus has gone away (a signal queued on a connection that has ended
// would vanish without a word), and such a connection is never made again by itself.
bool sendSignal(const QDBusConnection& connection, const Update& update) {
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath), QString::fromLatin1(kInterface),
                                                     QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), update.progress);
    properties.insert(QStringLiteral("progress-visible"), update.visible);
    signal << QString::fromLatin1("application://") + QString::fromLatin1(kDesktopFileId) << properties;
    // Queued on the connection; never waits for the bus.
    return connection.isConnected() && connection.send(signal);
}

// A bus that took no signal is given up, so that a long run reports its end once, not for every percent.
// The code of the failed send (the bus has gone: a broken pipe), else S_OK.
Os::HResult sendOrGiveUp(LauncherBus& bus, const Update& update) {
    if (sendSignal(*bus.connection, update)) return Os::S_OK;
    const Os::HResult failure = Os::hresultFromError(Os::ERROR_BROKEN_PIPE);
    bus.phase = LauncherBus::Phase::Absent;
    bus.connection.reset();
    return failure;
}

void connectInBackground() {
    std::thread([] {
        QDBusConnection connection =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromLatin1(kConnectionName));
        LauncherBus& bus = launcherBus();
        std::lock_guard lock(bus.mutex);
        if (!connection.isConnected()) {
            bus.phase = LauncherBus::Phase::Absent;
            bus.pending.reset();
            Detail::logLine("the session bus cannot be reached (" + connection.lastError().message().toStdString() +
                            "): the taskbar shows no progress.");
            return;
        }
        bus.connection = connection;
        bus.phase = LauncherBus::Phase::Ready;
        // No caller waits for this one: the layer says itself when it could not go out.
        if (bus.pending && Os::failed(sendOrGiveUp(bus, *bus.pending)))
            Detail::logLine("the taskbar progress could not be sent: the taskbar shows no further progress.");
        bus.pending.reset();
    }).detach();
}

}  // namespace

Os::HResult setTaskbarProgress(WindowHandle /*window*/, TaskbarProgressState state, std::uint32_t completed,
                               std::uint32_t total) {
    Update update;
    update.visible = state != TaskbarProgressState::None;
    if (update.visible && total > 0) update.progress = double(std::min(completed, total)) / double(total);

    LauncherBus& bus = launcherBus();
    std::lock_guard lock(bus.mutex);
    switch (bus.phase) {
        case LauncherBus::Phase::Absent:
            return Os::S_OK;
        case LauncherBus::Phase::Ready:
            return sendOrGiveUp(bus, update);
        case LauncherBus::Phase::Connecting:
            bus.pending = update;
            return Os::S_OK;
        case LauncherBus::Phase::Unknown:
            // Removing a progress that was never shown needs no bus.
            if (!update.visible || !ensureApplication()) return Os::S_OK;
            if (!sessionBusConfigured()) {
                bus.phase = LauncherBus::Phase::Absent;
                return Os::S_OK;
            }
            bus.phase = LauncherBus::Phase::Connecting;
            bus.pending = update;
            connectInBackground();
            return Os::S_OK;
    }
    return Os::S_OK;
}

}  // namespace Platform::Ui

namespace Platform::Ui::Testing {

const char* taskbarDesktopFileId() { return kDesktopFileId; }
const char* taskbarObjectPath() { return kObjectPath; }

}  // namespace Platform::Ui::Testing
