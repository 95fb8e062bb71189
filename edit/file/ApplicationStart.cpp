#include "edit/file/ApplicationStart.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "edit/EditService.h"
#include "edit/commands/CommandDialogs.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/undo/UndoService.h"
#include "system/ApplicationFlags.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/MessageBox.h"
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

constexpr const char* kRunMarkPrefix = "running.";
constexpr const char* kRunMarkSuffix = ".mark";
constexpr const char* kRunPlace = "Edit::EditService::applicationBegin";

// The value of "key=" in a run mark's lines, empty when it has none.
std::wstring markValue(const std::string& content, const std::string& key) {
    const std::string start = key + "=";
    std::size_t at = 0;
    while (at < content.size()) {
        const std::size_t end = content.find('\n', at);
        const std::string_view line(content.data() + at, (end == std::string::npos ? content.size() : end) - at);
        if (line.starts_with(start)) return System::utf8ToWide(std::string(line.substr(start.size())));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return {};
}

// Whether one of the start-up files is there to be read: a folder of its name is no project and stays.
bool isStartFile(const std::wstring& file) {
    const std::wstring path = System::FileName::expanded(file);
    return System::File::exists(path) && !System::File::isDirectory(path);
}

// The file's last write time, or nothing when it has none to read.
bool writeTime(const std::wstring& path, std::filesystem::file_time_type& time) {
    std::error_code error;
    time = std::filesystem::last_write_time(std::filesystem::path(System::wideToUtf8(path)), error);
    return !error;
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
        const std::wstring expanded = System::FileName::expanded(argument);
        if (System::FileName::getExtension(expanded) != L"mbp2") continue;
        // A shell passes the path as typed, relative to the folder the program was started in: the project,
        // its recent entry and the resume file keep the full path, which a start from any folder finds.
        options[ProjectFile] = expanded.front() == L'/' ? argument : System::FileName::getAbsolutePath(argument);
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

bool ApplicationStart::adoptAbandonedRun() {
    const std::string folder = System::wideToUtf8(System::FileName::expanded(runMarkFolder));
    std::wstring backup;
    std::wstring project;
    std::filesystem::file_time_type newest{};
    for (const Platform::Os::RunMark::Abandoned& mark :
         Platform::Os::RunMark::claimAbandoned(folder, kRunMarkPrefix, kRunMarkSuffix)) {
        const std::wstring markBackup = markValue(mark.content, "backup");
        System::Log::info(kRunPlace, L"a previous run did not end : %s backup=%s", System::utf8ToWide(mark.path),
                          markBackup);
        std::filesystem::file_time_type time;
        if (markBackup.empty() || !writeTime(markBackup, time)) continue;
        if (!backup.empty() && time <= newest) continue;
        backup = markBackup;
        project = markValue(mark.content, "project");
        newest = time;
    }
    if (backup.empty()) return false;
    std::filesystem::file_time_type saved;
    if (!project.empty() && writeTime(project, saved) && saved >= newest) {
        System::Log::info(kRunPlace, L"the project was saved after its last backup : %s", project);
        return false;
    }
    const std::wstring recover = System::FileName::expanded(recoverFile);
    // The recovery file of a failure that was handled in order is the newer word.
    if (System::File::exists(recover)) return false;
    if (System::File::copyFile(backup, recover) != 0) {
        System::Log::error(kRunPlace, L"the backup of the previous run could not be offered : %s", backup);
        return false;
    }
    // The backup holds work that its project's file does not.
    try {
        System::File out(markerOf(recoverFile), System::File::kReplace);
        out.commit();
    } catch (const std::exception&) {
        // The recovery file is there; only its modified mark is missing (already logged).
    }
    return true;
}

void ApplicationStart::markRunning() {
    const std::string folder = System::wideToUtf8(System::FileName::expanded(runMarkFolder));
    if (const std::int32_t error = runMark_.create(folder, kRunMarkPrefix, kRunMarkSuffix)) {
        // The run goes on; only a crash of it could not be offered back.
        System::Log::error(kRunPlace, L"the run mark could not be made (error %d) in %s", error,
                           System::utf8ToWide(folder));
        return;
    }
    writeRunMark();
}

void ApplicationStart::writeRunMark() {
    if (!runMark_.isHeld()) return;
    std::string content = "project=" + System::wideToUtf8(markedProject_) + "\n";
    content += "backup=" + System::wideToUtf8(markedBackup_) + "\n";
    if (const std::int32_t error = runMark_.write(content))
        System::Log::error("Edit::BackupHistory::autoBackupProject", L"the run mark could not be written (error %d)",
                           error);
}

void ApplicationStart::noteBackup(const std::wstring& path) {
    // Paths with a line break cannot be a line of the mark.
    const std::wstring project = commands_.edit.project.path;
    if (path.find_first_of(L"\r\n") != std::wstring::npos || project.find_first_of(L"\r\n") != std::wstring::npos)
        return;
    markedBackup_ = System::FileName::expanded(path);
    markedProject_ = project.empty() ? project : System::FileName::expanded(project);
    writeRunMark();
}

void ApplicationStart::forgetBackup() {
    if (markedBackup_.empty()) return;
    markedBackup_.clear();
    markedProject_.clear();
    writeRunMark();
}

std::wstring ApplicationStart::runMarkPath() const {
    return runMark_.isHeld() ? System::utf8ToWide(runMark_.path()) : std::wstring();
}

void ApplicationStart::applicationBegin() {
    EditService& edit = commands_.edit;
    OptionMap options = parseCommandLine();
    // What killed writers left in the data folders.
    System::File::removeAbandonedTemporaries(L"%AppData%");
    System::File::removeAbandonedTemporaries(backupFolder);
    adoptAbandonedRun();

    // The project comes from a start file that goes at this start (recovery or restart).
    bool fromRemovedFile = false;
    if (isStartFile(recoverFile)) {
        const std::uint32_t signals = Dialog::terminationSignalCount();
        const bool restore = EditDialogs::confirm(
            L"前回アプリケーションが正常に終了しませんでした\n\nプロジェクトを復元しますか？", true);
        if (restore && openStartFile(recoverFile)) {
            options[Recovered] = L"";
            fromRemovedFile = true;
        }
        // A termination signal ended the question with its cancel answer: nobody declined, and the file may
        // be the only copy of the work, so the next start asks again.
        if (restore || Dialog::terminationSignalCount() == signals)
            removeStartFile(recoverFile);
        else
            System::Log::info(kRunPlace,
                              "the recovery question was not answered; the project is kept for the next start");
    }

    if (options.count(Recovered)) {
        // The recovered project stays.
    } else if (options.count(Restart)) {
        if (isStartFile(restartFile)) {
            if (openStartFile(restartFile))
                fromRemovedFile = true;
            else
                commands_.newProject();
            removeStartFile(restartFile);
        }
    } else if (options.count(ProjectFile)) {
        if (!commands_.loadProject(options[ProjectFile], false, true, false)) commands_.newProject();
    } else if (edit.options().editResume != 0) {
        if (isStartFile(resumeFile) && !openStartFile(resumeFile)) commands_.newProject();
    } else {
        commands_.newProject();
    }

    commands_.projectHistory.setMaxCount(edit.options().historyFileMax);
    commands_.projectHistory.trim();
    commands_.backupHistory.setMaxCount(edit.options().autoBackupFileMax);
    commands_.backupHistory.trim();
    commands_.backupHistory.updateTimer();
    // The unsaved work of a removed start file would be lost by a crash before the first automatic backup:
    // it becomes a backup at once, which the run mark names.
    if (fromRemovedFile && edit.undoService && edit.undoService->modified) {
        const std::wstring path = commands_.backupHistory.newBackupPath();
        System::Log::info(kRunPlace, L"unsaved project backup : %s", path);
        commands_.backupHistory.writeBackup(path);
    }
    // The registration of this run's recovery.
    markRunning();
}

void ApplicationStart::applicationEnd() {
    commands_.backupHistory.stopTimer();
    // An exception that left the message loop: the failure files are written here unless the entry
    // function has written them already.
    if (System::ApplicationFlags::abnormalExit.load() && !recoveryWritten_.load()) applicationRecovery();
    if (commands_.edit.options().editResume != 0 && !System::ApplicationFlags::abnormalExit.load())
        saveStartFile(resumeFile);
    // The run ends in order: nothing for the next start to recover but what was written above. After a
    // failure whose work reached no recovery file, the mark stays, so that the next start offers the run's
    // last automatic backup as after a crash.
    if (!System::ApplicationFlags::abnormalExit.load() || recoveryOffered_.load()) runMark_.remove();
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
    const std::wstring recover = System::FileName::expanded(recoverFile);
    bool offered = false;
    if (!onOtherThread) {
        // When the backup folder cannot take the project, the recovery file itself still can.
        offered = commands_.saveProject(path, true) ? System::File::copyFile(path, recover) == 0
                                                    : commands_.saveProject(recover, true);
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
            offered = System::File::copyFile(path, recover) == 0;
        } catch (const std::exception&) {
            // Logged by the writer.
            try {
                commands_.files.saveFile(edit.project, recover);
                offered = true;
            } catch (const std::exception&) {
                // Logged by the writer; the run's last automatic backup is offered instead.
            }
        }
        edit.editLock.unlock_shared();
    }
    // This run's attempt is made; a failed write is not repeated (its error was reported).
    recoveryWritten_.store(true);
    // Without a recovery file the resume file is the best copy of the work left: keep it.
    if (!offered) return;
    recoveryOffered_.store(true);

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
