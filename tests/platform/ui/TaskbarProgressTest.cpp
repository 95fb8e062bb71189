#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QVariantMap>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Taskbar.h"
#include "platform/ui/TestHooks.h"
#include "support/LogCapture.h"
#include "tests/window/FooterFixture.h"

namespace {

struct SeenUpdate {
    QString path;
    QString application;
    bool visible = false;
    double progress = -1.0;
};

// Records every launcher-entry signal seen on the bus.
class LauncherListener : public QObject {
    Q_OBJECT
public:
    std::vector<SeenUpdate> seen;

public slots:
    void onUpdate(const QDBusMessage& message) {
        SeenUpdate update;
        update.path = message.path();
        const QList<QVariant> args = message.arguments();
        if (args.size() == 2) {
            update.application = args[0].toString();
            // The dict arrives as a bus argument to be taken apart as a{sv}.
            const QVariantMap properties = qdbus_cast<QVariantMap>(args[1]);
            update.visible = properties.value(QStringLiteral("progress-visible")).toBool();
            update.progress = properties.value(QStringLiteral("progress"), -1.0).toDouble();
        }
        seen.push_back(update);
    }
};

// A session bus of the test's own, so that the program's signals go nowhere else.
class PrivateSessionBus {
public:
    bool start() {
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!daemon.waitForStarted(20000)) return false;
        QElapsedTimer clock;
        clock.start();
        while (!daemon.canReadLine() && clock.elapsed() < 20000)
            if (!daemon.waitForReadyRead(500) && daemon.state() != QProcess::Running) return false;
        address = QString::fromLocal8Bit(daemon.readLine()).trimmed();
        return !address.isEmpty();
    }
    ~PrivateSessionBus() {
        if (daemon.state() == QProcess::NotRunning) return;
        daemon.terminate();
        if (!daemon.waitForFinished(20000)) daemon.kill();
    }
    QProcess daemon;
    QString address;
};

class TaskbarProgressTest : public WindowTest::FooterFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        if (!bus.start()) GTEST_SKIP() << "no private session bus: dbus-daemon could not be started";
        // The program reaches the session bus through the usual variable; nothing in this program has
        // looked for the bus yet.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toLocal8Bit());
        listenerBus.emplace(QDBusConnection::connectToBus(bus.address, QStringLiteral("taskbar-test-listener")));
        ASSERT_TRUE(listenerBus->isConnected()) << listenerBus->lastError().message().toStdString();
        ASSERT_TRUE(listenerBus->connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                         QStringLiteral("Update"), &listener, SLOT(onUpdate(QDBusMessage))));
        FooterFixture::SetUp();
    }
    void afterRelease() override {
        if (listenerBus) QDBusConnection::disconnectFromBus(QStringLiteral("taskbar-test-listener"));
    }

    // Pumps the loop until `count` signals were seen (or a wide bound passes: the bus is local).
    bool waitForSignals(std::size_t count) {
        QElapsedTimer clock;
        clock.start();
        while (listener.seen.size() < count && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return listener.seen.size() >= count;
    }

    PrivateSessionBus bus;
    std::optional<QDBusConnection> listenerBus;
    LauncherListener listener;
};

TEST_F(TaskbarProgressTest, FooterStatusShowsProgressOnTheLauncherEntryUntilTheBusGoesAway) {
    Window::WindowFooter& strip = footer();

    strip.setStatus(L"出力中", nullptr, 0.0f);
    ASSERT_TRUE(waitForSignals(1));
    strip.setStatus(L"出力中", nullptr, 0.5f);
    ASSERT_TRUE(waitForSignals(2));
    // The same whole percent again sends nothing new; the next percent does.
    strip.setStatus(L"出力中", nullptr, 0.504f);
    strip.setStatus(L"出力中", nullptr, 0.999f);
    ASSERT_TRUE(waitForSignals(3));
    strip.setStatus(L"", nullptr, 0.0f);
    ASSERT_TRUE(waitForSignals(4));
    // Anything sent late would show up now.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    const QString application =
        QStringLiteral("application://") + QString::fromLatin1(Platform::Ui::Testing::taskbarDesktopFileId());
    EXPECT_EQ(application, QStringLiteral("application://mobrix2.desktop"));
    struct Expected {
        bool visible;
        double progress;
    };
    const std::vector<Expected> expected = {{true, 0.0}, {true, 0.5}, {true, 0.99}, {false, 0.0}};
    ASSERT_EQ(listener.seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const SeenUpdate& seen = listener.seen[i];
        EXPECT_EQ(seen.path, QString::fromLatin1(Platform::Ui::Testing::taskbarObjectPath()));
        EXPECT_EQ(seen.application, application);
        EXPECT_EQ(seen.visible, expected[i].visible);
        EXPECT_DOUBLE_EQ(seen.progress, expected[i].progress);
    }
    EXPECT_EQ(strip.lastTaskbarValue(), -1);

    // The program keeps one bus connection for its whole run, so what follows is part of this test. When the
    // bus goes away during a run, the footer carries on; the failed call is logged once, as the footer's
    // error, and the taskbar is left alone from then on.
    strip.setStatus(L"出力中", nullptr, 0.0f);
    ASSERT_TRUE(waitForSignals(5));
    ::Test::LogCapture log;
    std::vector<std::string> lines;
    struct SinkReset {
        ~SinkReset() { Platform::Ui::setLogSink(nullptr); }
    } sinkReset;
    Platform::Ui::setLogSink([&](const std::string& line) { lines.push_back(line); });
    QDBusConnection::disconnectFromBus(QStringLiteral("taskbar-test-listener"));
    listenerBus.reset();
    bus.daemon.terminate();
    ASSERT_TRUE(bus.daemon.waitForFinished(20000));

    // The program's connection sees the end of the bus on its own time: each new percent tries again.
    const auto sendFailures = [&] {
        const std::vector<::Test::LogEntry> errors = log.ofType("ERROR");
        return std::count_if(errors.begin(), errors.end(), [](const ::Test::LogEntry& entry) {
            return entry.message.find(
                       "taskbarList->SetProgressState() failed in "
                       "Window::WindowFooter::setTaskbarProgress()") != std::string::npos;
        });
    };
    QElapsedTimer clock;
    clock.start();
    for (int percent = 1; sendFailures() == 0 && clock.elapsed() < 20000; percent = percent % 99 + 1) {
        strip.setStatus(L"出力中", nullptr, static_cast<float>(percent) / 100.0f);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_EQ(sendFailures(), 1) << "the failed send is logged";
    const std::uint32_t drawn = strip.drawCount();
    for (int percent = 0; percent <= 100; percent += 10) strip.setStatus(L"出力中", nullptr, percent / 100.0f);
    strip.setStatus(L"", nullptr, 0.0f);
    EXPECT_EQ(sendFailures(), 1) << "a bus that failed once is not tried again";
    EXPECT_TRUE(lines.empty()) << "the footer's error is the one report: " << (lines.empty() ? "" : lines.front());
    EXPECT_EQ(strip.drawCount(), drawn + 12) << "the footer goes on drawing";
    EXPECT_TRUE(strip.statusText().empty());
    EXPECT_EQ(strip.lastTaskbarValue(), -1);
}

}  // namespace

#include "TaskbarProgressTest.moc"
