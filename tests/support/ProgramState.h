#pragma once
// The process-wide state that a test running the program's windows starts and ends with, as a fresh
// process has it.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "system/ApplicationFlags.h"
#include "system/FileName.h"
#include "system/Logger.h"
#include "system/Singleton.h"

namespace Test {

// The UI layer's test hooks and held keys, and the program's exit flags.
inline void resetProgramState() {
    Platform::Ui::Testing::reset();
    Platform::Ui::Testing::clearKeyState();
    System::ApplicationFlags::abnormalExit = false;
    System::ApplicationFlags::restart = false;
}

// After a run: the main window destroyed when it is still there, the messages it left handled and the
// loop's quit taken, the path variables cleared, then the state reset as above.
inline void endProgramRun(Platform::Ui::WindowHandle mainWindow = {}) {
    if (Platform::Ui::isWindow(mainWindow)) Platform::Ui::destroyWindow(mainWindow);
    Platform::Ui::processPendingMessages();
    Platform::Ui::postQuitMessage(0);
    Platform::Ui::runMessageLoop();
    System::FileName::clearVariableList();
    resetProgramState();
}

// Handles the window system's messages and timers until done() holds or the limit has passed; whether it
// holds. The limit only tells a wait that ends from one that hangs.
inline bool processMessagesUntil(const std::function<bool()>& done,
                                 std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < until) {
        Platform::Ui::processPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// The running logger's recent lines, newest first; none without a logger.
inline std::vector<std::string> loggedLines() {
    std::vector<std::string> lines;
    if (System::Log::Logger* logger = System::Singleton<System::Log::Logger>::instance()) {
        std::lock_guard lock(logger->mutex);
        for (const auto& line : logger->viewLines) lines.push_back(line.text);
    }
    return lines;
}

}  // namespace Test
