#pragma once
// The process-wide state that a test running the program's windows starts and ends with, as a fresh
// process has it.

#include <mutex>
#include <string>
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
