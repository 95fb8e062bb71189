#include "app/Lifecycle.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

#include "edit/commands/ProjectCommands.h"
#include "platform/os/Restart.h"
#include "system/ApplicationFlags.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "system/Log.h"
#include "system/MessageBox.h"
#include "system/Singleton.h"
#include "window/WindowService.h"

namespace App {

namespace {

void defaultMessageLoop() {
    if (Window::WindowService* windows = System::Singleton<Window::WindowService>::instance())
        windows->processMessage();
}

void defaultRestart() { Platform::Os::restartProgram({"-restart"}); }

Event::EventService* events() { return System::Singleton<Event::EventService>::instance(); }

}  // namespace

Lifecycle::Lifecycle(std::vector<ServiceRow> table)
    : messageLoop(defaultMessageLoop), restartProgram(defaultRestart), table_(std::move(table)) {}

Lifecycle::~Lifecycle() { releaseServices(); }

int Lifecycle::run() {
    try {
        startUp();
        runBeginHandlers();
        runMessageLoop();
        stopBeforeEnd();
        runEndHandlers();
        stopThreads();
        releaseServices();
    } catch (const std::exception& exception) {
        try {
            stopThreads();
        } catch (const std::exception&) {
            // The release below must happen all the same.
        }
        releaseServices();
        try {
            Dialog::showException(exception);
        } catch (const std::exception&) {
            // Nothing is left to report it with; the program ends all the same.
        }
    }
    if (keptRows_) endLeavingWorkers();
    if (System::ApplicationFlags::restart.load() && restartProgram) restartProgram();
    return 0;
}

void Lifecycle::endLeavingWorkers() {
    // The kept services still hold their settings: written as they stand, then the process ends without
    // their release or the static destructors, which the thread left running would meet.
    System::Config::saveDocumentNow();
    if (System::ApplicationFlags::restart.load() && restartProgram) restartProgram();
    std::fflush(nullptr);
    std::quick_exit(0);
}

void Lifecycle::startUp() {
    acquired_.reserve(table_.size());
    guardsAfter_.reserve(table_.size());
    for (const ServiceRow& row : table_) {
        row.acquire(services_);
        acquired_.push_back(&row);
        guardsAfter_.push_back(services_.size());
        if (row.started) row.started(*this);
        guardsAfter_.back() = services_.size();
    }
    finishStartUp();
}

void Lifecycle::runBeginHandlers() {
    if (Event::EventService* service = events()) service->callListeners(service->applicationBeginHandlers);
}

void Lifecycle::runMessageLoop() {
    try {
        if (messageLoop) messageLoop();
    } catch (const std::exception& exception) {
        System::ApplicationFlags::abnormalExit.store(true);
        Edit::ProjectCommands* commands = System::Singleton<Edit::ProjectCommands>::instance();
        // No automatic backup of a model that may be half changed.
        if (commands) commands->backupHistory.stopTimer();
        try {
            Dialog::showFatalException(exception);
        } catch (const std::exception&) {
            // The backup below matters more than the dialog.
        }
        // Here rather than in an end handler, so that a failing handler before it cannot skip it; it runs
        // once, so the end handler's own attempt does nothing.
        if (commands) {
            try {
                commands->start.applicationRecovery();
            } catch (const std::exception& failure) {
                System::Log::error("wWinMain", "%s", failure.what());
            }
        }
    }
}

void Lifecycle::runEndHandlers() {
    if (Event::EventService* service = events()) service->callListeners(service->applicationEndHandlers);
}

void Lifecycle::stopBeforeEnd() {
    if (std::exchange(stoppedBeforeEnd_, true)) return;
    for (const ServiceRow* row : acquired_)
        if (row->stopBeforeEnd) row->stopBeforeEnd();
}

void Lifecycle::stopThreads() {
    stopBeforeEnd();
    while (stopped_ < acquired_.size()) {
        const ServiceRow* row = acquired_[stopped_++];
        if (row->stopThreads) row->stopThreads();
        // A thread of this row's was left running: this row and those before it stay.
        if (!keptRows_ && System::ApplicationFlags::abandonedWorker.load()) keptRows_ = stopped_;
    }
}

void Lifecycle::releaseServices() {
    if (keptRows_) {
        // Only the services made after the kept rows go; what the thread left running reaches stays.
        services_.releaseDownTo(guardsAfter_[*keptRows_ - 1]);
        return;
    }
    services_.releaseAll();
    acquired_.clear();
    guardsAfter_.clear();
    stopped_ = 0;
    stoppedBeforeEnd_ = false;
}

}  // namespace App
