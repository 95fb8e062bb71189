#pragma once
// App::Lifecycle: the whole life of the program on its main thread.
//
// run() creates the services of the table in order, writes the plug-ins' trust list once all of them exist,
// lays out the panels, runs the application-begin handlers and the message loop, and on the way out stops
// what must not run beside the end handlers (the waveform worker's file reads), runs the application-end
// handlers, stops the services' worker threads and releases every service in the reverse order of
// creation (the settings service last, which writes mobrix2.ini once). Then, when asked for, the program
// starts itself again with "-restart".
//
// Two ways out by exception (standard exceptions only):
//   - one that leaves the message loop is an abnormal exit: the abnormal-exit flag is set, the automatic
//     backup stops, the fatal exception dialog is shown, the exception backup and the recovery copy are
//     written, and the whole orderly shut-down follows;
//   - one from anywhere else (start-up, a begin or end handler, a stop) stops the worker threads that were
//     not stopped yet, releases every service acquired so far in reverse order and only then shows the
//     plain exception dialog; the end handlers that had not run do not run.
// run() returns 0 on every path. When a stop leaves a worker thread running (stuck in code that never
// returns; the abandoned-worker flag), the services of that row and the rows before it are not released,
// since the thread may still reach them: the later ones are, the settings are written as they stand and
// the process ends with status 0 at once (quick_exit), without the static destructors.
//
// Main thread only.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "app/ServiceStack.h"
#include "app/ServiceTable.h"

namespace App {

class Lifecycle {
public:
    explicit Lifecycle(std::vector<ServiceRow> table = serviceTable());
    ~Lifecycle();
    Lifecycle(const Lifecycle&) = delete;
    Lifecycle& operator=(const Lifecycle&) = delete;

    int run();

    // The message loop; by default the window service's, when it exists.
    std::function<void()> messageLoop;
    // Starts the program again; by default its own executable with the single argument "-restart".
    std::function<void()> restartProgram;

    // The number of services held now.
    std::size_t servicesHeld() const { return services_.size(); }

private:
    void startUp();
    void runBeginHandlers();
    void runMessageLoop();
    void runEndHandlers();
    void stopBeforeEnd();
    void stopThreads();
    // Releases every service, or only those after the kept rows when a worker was left running.
    void releaseServices();
    // With a worker left running: writes the settings, restarts when asked, and ends the process.
    [[noreturn]] void endLeavingWorkers();

    std::vector<ServiceRow> table_;
    ServiceStack services_;
    // The rows whose services were acquired, and how many of their stops have been run.
    std::vector<const ServiceRow*> acquired_;
    std::size_t stopped_ = 0;
    // The number of guards held after each acquired row (its start step included).
    std::vector<std::size_t> guardsAfter_;
    // Set when a row's stop left a worker thread running: the number of rows (from the first) kept.
    std::optional<std::size_t> keptRows_;
    bool stoppedBeforeEnd_ = false;
};

}  // namespace App
