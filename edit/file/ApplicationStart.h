#pragma once
// Edit::ApplicationStart: which project the program shows after start-up, and the files that keep the
// user's work across a restart, an ordinary exit and a failure. All are project files written in backup
// mode (the project's path, modified flag and history stay as they are):
//
//   %AppData%/recover.mbp2   a copy of the exception backup after a failure; offered at the next start
//                            (and removed at that start whatever the answer, unless a termination signal
//                            ended the question: nobody answered it, so the next start asks again)
//   %AppData%/restart.mbp2   written when a restart is requested; opened and removed by the start with
//                            "-restart"
//   %AppData%/resume.mbp2    written at every ordinary exit while EditResume is on; opened by a start
//                            without a project argument; removed after a failure
//   %Backup%/ExceptionBackup_<time stamp>.mbp2   after a failure
//
// Beside each of the first three, a file of the same name + ".modified" exists while the saved project
// held unsaved changes; opening the project from it marks the project modified again, so quitting still
// asks before the changes are lost.
//
// Start-up (applicationBegin, an application-begin handler): the recovery question, then the first rule
// that applies: the recovered project stays; "-restart" opens the restart file; a ".mbp2" argument is
// opened with path fixing; with EditResume the resume file is opened; otherwise a new project. Then the
// history limits are applied and the automatic backup timer starts. A project with unsaved changes opened
// from the recovery or the restart file, which this start removes, is written to an automatic backup at
// once, so that a crash before the first timed backup still offers it.
//
// The process's arguments come from the entry function (setCommandLine). The platform has no
// application-recovery service to register with; recoveryCallback is what such a service would call. The
// recovery after an exception in the message loop is run by the entry function right after its dialog;
// the end handler runs it only when nobody has.
//
// For a run that ends without any code of its own running (a crash, a kill), the registration is the run
// mark (Platform::Os::RunMark): %AppData%/running.<process id>.mark, locked for the whole run and removed
// by the end handler, also at the end that a termination signal asks for. It names the last automatic
// backup of the run and the project's file at that time (no backup after the project was saved, opened or
// made new). A start that finds the mark of a run that did not end does what the recovery callback would
// have done in that run: when the backup is newer than the project's file, it becomes the recovery file
// (with its modified mark), and the recovery question follows as after any failure. The mark of another
// instance that is still running is held by it and never taken.
// Main thread only, except recoveryCallback.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/os/RunMark.h"

namespace Edit {

class ProjectCommands;

class ApplicationStart {
public:
    enum StartOption : std::uint32_t { ProjectFile = 1, Restart = 2, Recovered = 3 };
    using OptionMap = std::unordered_map<std::uint32_t, std::wstring>;

    explicit ApplicationStart(ProjectCommands& commands);
    ApplicationStart(const ApplicationStart&) = delete;
    ApplicationStart& operator=(const ApplicationStart&) = delete;

    // The process's arguments, the program path first (the entry function passes its argv, UTF-8).
    // getCommandLine returns a copy made under the lock, so a later setCommandLine cannot change it.
    static void setCommandLine(std::vector<std::wstring> arguments);
    static void setCommandLine(int argc, char** argv);
    static std::vector<std::wstring> getCommandLine();

    // The options of the stored arguments.
    OptionMap parseCommandLine() const;
    // The options of the arguments after the program path: "-restart" (exactly), and the last argument
    // whose extension (after expansion, compared in lower case) is "mbp2", kept as written (a relative one
    // is taken from the current folder).
    static OptionMap parseArguments(const std::vector<std::wstring>& arguments);

    void applicationBegin();
    // Stops the backup timer and, while EditResume is on and the exit is ordinary, writes the resume file.
    void applicationEnd();
    // Saves the restart file and asks the message loop to end for a restart (the quit request of
    // Edit::CommandDialogs, installed by the program); nothing while a restart is pending,
    // during an export, or when the restart file cannot be written (the work would be lost).
    void applicationRestart();
    // Writes the exception backup, copies it to the recovery file and removes the resume file. When the
    // backup cannot be written, the project goes straight to the recovery file; when no recovery file could
    // be written, the resume file and the run mark stay for the next start. Runs once (an attempt skipped
    // because the model was busy may be made again).
    // onOtherThread: the main thread may be stuck, possibly inside a change: the model is read only under
    // the shared edit lock, and when that cannot be had within a few seconds nothing is written.
    void applicationRecovery(bool onOtherThread = false);
    // What a platform recovery service would call on its own thread; returns 0.
    static int recoveryCallback();
    // The program is ending for a termination signal, with nobody to answer the save prompt: a modified
    // project is written to a new automatic backup file (listed among the backups at the next start) and
    // the log says where. True when a backup was written.
    bool terminationBackup();

    bool recoveryWritten() const { return recoveryWritten_.load(); }

    // The run mark: an automatic backup was written to path (of the project's file as it is now); the
    // project was saved, opened or made new, so no backup holds more than its file.
    void noteBackup(const std::wstring& path);
    void forgetBackup();
    // The run mark's file while this run holds it, else empty.
    std::wstring runMarkPath() const;

    std::wstring recoverFile = L"%AppData%/recover.mbp2";
    std::wstring restartFile = L"%AppData%/restart.mbp2";
    std::wstring resumeFile = L"%AppData%/resume.mbp2";
    std::wstring backupFolder = L"%Backup%";
    std::wstring runMarkFolder = L"%AppData%";
    // How long the recovery thread waits for the model to be free before it gives up writing.
    std::chrono::milliseconds recoveryLockWait{3000};

private:
    // Opens one of the start-up files like the recovery file (no prompt, no path fixing, not as a backup)
    // and restores its modified mark. False when it could not be opened.
    bool openStartFile(const std::wstring& file);
    // Saves the project to one of the start-up files with its modified mark.
    bool saveStartFile(const std::wstring& file);
    static std::wstring markerOf(const std::wstring& file);
    static void removeStartFile(const std::wstring& file);
    // A run that did not end: its last backup, where newer than its project's file, becomes the recovery
    // file. True when one did.
    bool adoptAbandonedRun();
    void markRunning();
    void writeRunMark();

    ProjectCommands& commands_;
    std::mutex recoveryMutex_;  // the recovery thread and the main thread may both try
    std::atomic<bool> recoveryWritten_{false};
    std::atomic<bool> recoveryOffered_{false};  // the recovery file holds this run's work
    Platform::Os::RunMark runMark_;
    std::wstring markedBackup_;
    std::wstring markedProject_;
};

}  // namespace Edit
