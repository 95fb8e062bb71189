#include "edit/file/ApplicationStart.h"

#include <chrono>
#include <exception>
#include <mutex>
#include <thread>

#include "edit/EditService.h"
#include "edit/commands/CommandDialogs.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/undo/UndoService.h"
#include "system/ApplicationFlags.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace Edit {

namespace {

std::mutex& commandLineMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::wstring>& commandLine() {
    static std::vector<std::wstring> arguments;
    return arguments;
}

}  // namespace

ApplicationStart::ApplicationStart(ProjectCommands& commands) : commands_(commands) {}

void ApplicationStart::setCommandLine(std::vector<std::wstring> arguments) {
    std::lock_guard lock(commandLineMutex());
    commandLine() = std::move(arguments);
}

void ApplicationStart::setCommandLine(int argc, char** argv) {
    std::vector<std::wstring> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(argv && argv[i] ? System::utf8ToWide(argv[i]) : std::wstring());
    setCommandLine(std::move(arguments));
}

std::vector<std::wstring> ApplicationStart::getCommandLine() {
    std::lock_guard lock(commandLineMutex());
    return commandLine();
}

ApplicationStart::OptionMap ApplicationStart::parseCommandLine() const {
    std::vector<std::wstring> arguments;
    {
        std::lock_guard lock(commandLineMutex());
        arguments = commandLine();
    }
    if (!arguments.empty()) arguments.erase(arguments.begin());
    return parseArguments(arguments);
}

ApplicationStart::OptionMap ApplicationStart::parseArguments(const std::vector<std::wstring>& arguments) {
    OptionMap options;
    for (const std::wstring& argument : arguments) {
        if (!argument.empty() && argument.front() == L'-') {
            if (argument == L"-restart") {
                options[Restart] = L"";
                System::Log::info("Edit::EditService::parseCommandLine", "option : restart");
            }
            continue;
        }
        if (System::FileName::getExtension(System::FileName::expanded(argument)) != L"mbp2") continue;
        options[ProjectFile] = argument;
        System::Log::info("Edit::EditService::parseCommandLine", L"project : %s", argument);
    }
    return options;
}

std::wstring ApplicationStart::markerOf(const std::wstring& file) {
    return System::FileName::expanded(file) + L".modified";
}

void ApplicationStart::removeStartFile(const std::wstring& file) {
    System::File::deleteFile(System::FileName::expanded(file));
    System::File::deleteFile(markerOf(file));
}

bool ApplicationStart::openStartFile(const std::wstring& file) {
    const std::wstring path = System::FileName::expanded(file);
    if (!commands_.loadProject(path, false, false, false)) return false;
    if (System::File::exists(markerOf(file)) && commands_.edit.undoService)
        commands_.edit.undoService->setModified(true);
    return true;
}

bool ApplicationStart::saveStartFile(const std::wstring& file) {
    const std::wstring path = System::FileName::expanded(file);
    if (!commands_.saveProject(path, true)) return false;
    const bool modified = commands_.edit.undoService && commands_.edit.undoService->modified;
    const std::wstring marker = markerOf(file);
    if (!modified) {
        System::File::deleteFile(marker);
        return true;
    }
    try {
        System::File out(marker, System::File::kReplace);
        out.commit();
    } catch (const std::exception&) {
        // The project is saved; only the reminder of its unsaved changes is missing (already logged).
    }
    return true;
}

void ApplicationStart::applicationBegin() {
    EditService& edit = commands_.edit;
    OptionMap options = parseCommandLine();

    if (System::File::exists(System::FileName::expanded(recoverFile))) {
        if (EditDialogs::confirm(L"前回アプリケーションが正常に終了しませんでした\n\nプロジェクトを復元しますか？",
                                 true) &&
            openStartFile(recoverFile))
            options[Recovered] = L"";
        removeStartFile(recoverFile);
    }

    if (options.count(Recovered)) {
        // The recovered project stays.
    } else if (options.count(Restart)) {
        if (System::File::exists(System::FileName::expanded(restartFile))) {
            if (!openStartFile(restartFile)) commands_.newProject();
            removeStartFile(restartFile);
        }
    } else if (options.count(ProjectFile)) {
        if (!commands_.loadProject(options[ProjectFile], false, true, false)) commands_.newProject();
    } else if (edit.options().editResume != 0) {
        if (System::File::exists(System::FileName::expanded(resumeFile)) && !openStartFile(resumeFile))
            commands_.newProject();
    } else {
        commands_.newProject();
    }

    commands_.projectHistory.setMaxCount(edit.options().historyFileMax);
    commands_.projectHistory.trim();
    commands_.backupHistory.setMaxCount(edit.options().autoBackupFileMax);
    commands_.backupHistory.trim();
    commands_.backupHistory.updateTimer();
}

void ApplicationStart::applicationEnd() {
    commands_.backupHistory.stopTimer();
    // An exception that left the message loop: the failure files are written here unless the entry
    // function has written them already.
    if (System::ApplicationFlags::abnormalExit.load() && !recoveryWritten_.load()) applicationRecovery();
    if (commands_.edit.options().editResume != 0 && !System::ApplicationFlags::abnormalExit.load())
        saveStartFile(resumeFile);
}

void ApplicationStart::applicationRestart() {
    if (System::ApplicationFlags::restart.load()) return;
    if (commands_.isExporting && commands_.isExporting()) {
        System::Log::warn("Edit::EditService::applicationRestart", "can not restart because output file");
        return;
    }
    System::Log::info("Edit::EditService::applicationRestart", "restart application");
    // Restarting without the restart file would drop the unsaved work; the failed save was reported.
    if (!saveStartFile(restartFile)) return;
    System::ApplicationFlags::restart.store(true);
    CommandDialogs::instance().requestQuit();
}

void ApplicationStart::applicationRecovery(bool onOtherThread) {
    std::lock_guard lock(recoveryMutex_);
    System::ApplicationFlags::abnormalExit.store(true);
    if (recoveryWritten_.load()) return;
    const std::wstring path = System::FileName::makeTimeStampName(backupFolder + L"/", L"ExceptionBackup", L"mbp2");
    System::Log::info("Edit::EditService::applicationRecovery", L"exception backup : %s", path);

    EditService& edit = commands_.edit;
    const bool modified = edit.undoService && edit.undoService->modified;
    bool written = false;
    if (!onOtherThread) {
        written = commands_.saveProject(path, true);
    } else {
        // The main thread may be in the middle of a change: write only a model that nobody is changing.
        const auto deadline = std::chrono::steady_clock::now() + recoveryLockWait;
        bool locked = false;
        while (!(locked = edit.editLock.try_lock_shared()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!locked) {
            System::Log::error("Edit::EditService::applicationRecovery", "edit section busy, exception backup skipped");
            return;
        }
        try {
            commands_.files.saveFile(edit.project, path);
            written = true;
        } catch (const std::exception&) {
            // Logged by the writer; the files below would hold nothing new.
        }
        edit.editLock.unlock_shared();
    }
    // This run's attempt is made; a failed write is not repeated (its error was reported).
    recoveryWritten_.store(true);
    // Without a new backup the resume file is the best copy of the work left: keep it.
    if (!written) return;

    const std::wstring recover = System::FileName::expanded(recoverFile);
    System::File::copyFile(path, recover);
    if (modified) {
        try {
            System::File out(markerOf(recoverFile), System::File::kReplace);
            out.commit();
        } catch (const std::exception&) {
            // The recovery file is there; only its modified mark is missing (already logged).
        }
    } else {
        System::File::deleteFile(markerOf(recoverFile));
    }
    removeStartFile(resumeFile);
}

bool ApplicationStart::terminationBackup() {
    constexpr const char* place = "Edit::EditService::terminationBackup";
    const EditService& edit = commands_.edit;
    if (!edit.undoService || !edit.undoService->modified) return false;
    BackupHistory& backups = commands_.backupHistory;
    const std::wstring path = backups.newBackupPath();
    System::Log::info(place, L"termination signal: modified project backup : %s", path);
    if (backups.writeBackup(path)) return true;
    System::Log::error(place, "termination signal: the modified project could not be backed up");
    return false;
}

int ApplicationStart::recoveryCallback() {
    if (ProjectCommands* commands = System::Singleton<ProjectCommands>::instance())
        commands->start.applicationRecovery(true);
    return 0;
}

}  // namespace Edit
