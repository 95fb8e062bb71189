#pragma once
// The File menu's two lists of files, newest first: the recently used projects (Edit::ProjectHistory,
// kept in history.ini in %AppData%) and the backup projects in %Backup% (Edit::BackupHistory), which also
// owns the automatic backup.
//
// history.ini holds one section "[project]" with the keys "1", "2", ... (newest first, at most 100 read).
// Backup files are named "AutoBackup_" or "ExceptionBackup_" + the time stamp
// "YYYY-MM-DD_hh-mm-ss-mmm" + ".mbp2"; only names of exactly that form belong to the list, so no other file
// in the folder is ever deleted. The list is the folder listing (in name order) reversed: the exception
// backups newest first, then the automatic ones newest first, so trimming deletes the oldest automatic
// backups before any recovery file.
//
// The automatic backup runs from a one-minute thread timer. It writes the project to a new backup file
// after AutoBackupInterval minutes, only when the model was edited since the last backup, not during
// playback, an export or an open edit section, and not after an abnormal exit; the oldest backups beyond
// AutoBackupFileMax are deleted only after the new file has been written.
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "system/Timer.h"

namespace Edit {

class EditService;

class FileHistory {
public:
    static constexpr std::int32_t kMaxEntries = 100;

    virtual ~FileHistory() = default;

    // Fills the list from its store.
    virtual void load() {}
    // Writes the list to its store.
    virtual void save() {}
    // What happens to an entry dropped by trimming.
    virtual void removeFile(const std::wstring& /*path*/) {}

    // Puts the path at the front (an equal entry, compared exactly, moves there) and trims. An empty path
    // or one that names a folder (nothing after the last separator) is ignored.
    void add(const std::wstring& path);
    // Drops the oldest entries beyond maxCount, calling removeFile for each.
    void trim();
    // The limit, clamped to 0 .. 100.
    void setMaxCount(std::int32_t count);
    // Views of the entries in list order, valid until the list changes.
    std::vector<std::wstring_view> getList() const;
    // The entry, or an empty text for an index outside the list.
    std::wstring getPath(std::int32_t index) const;
    void clear() { paths.clear(); }

    std::int32_t maxCount = kMaxEntries;
    std::vector<std::wstring> paths;  // newest first
};

class ProjectHistory : public FileHistory {
public:
    // A missing or unreadable file gives an empty list, silently.
    void load() override;
    // Writes the file anew, numbering the entries from 1; a path holding a line break or NUL cannot stand
    // on one line and is left out. Throws when the file cannot be written (the previous file then stays).
    // A file that could not be read at load is not written over while it still cannot be read.
    void save() override;

    std::wstring file = L"%AppData%/history.ini";

private:
    // The file's entries in order; false when the file is there but cannot be read now (another instance
    // writing it holds it).
    bool readEntries(std::vector<std::wstring>& entries) const;

    // The file could not be read at load: writing this run's list alone would drop every entry it holds,
    // so its entries are read again and kept behind this run's before it is written.
    bool unreadFile_ = false;
};

class BackupHistory : public FileHistory {
public:
    // What an automatic backup needs of the rest of the program. The edit service gives the settings and
    // the current scene; the others are optional.
    struct Host {
        EditService* edit = nullptr;
        std::function<bool()> isExporting;                    // a file export runs
        std::function<bool(const std::wstring& path)> write;  // saves the project in backup mode
    };

    BackupHistory() = default;
    ~BackupHistory() override;

    // Lists the folder's backup files, newest first.
    void load() override;
    // Deletes the backup file; a failure is ignored (the entry is dropped all the same).
    void removeFile(const std::wstring& path) override;

    // Starts (or re-arms) the one-minute timer when automatic backups are on with an interval and a file
    // count of at least 1; stops it otherwise. The minute count starts again.
    void updateTimer();
    void stopTimer() { timer.clear(); }
    // One tick of the timer: a minute more, then a backup attempt.
    void onTimer();
    // Whether automatic backups are on, with an interval and a file count of at least 1.
    bool enabled() const;
    // One attempt; true when a backup file was written. Nothing while automatic backups are off.
    bool autoBackupProject();
    // The name of a new automatic backup file: "%Backup%/AutoBackup_<time stamp>.mbp2".
    std::wstring newBackupPath() const;
    // Writes the project to the path now, whatever the timer counted, and puts it at the front of the list
    // (trimmed to AutoBackupFileMax). False, with nothing deleted, when it could not be written.
    bool writeBackup(const std::wstring& path);

    // Whether a file name (without folder) is a backup file's.
    static bool isBackupFileName(std::wstring_view name);

    Host host;
    std::wstring folder = L"%Backup%";
    std::uint64_t lastEditCounter = 0;
    System::Timer timer;
    std::int32_t elapsedMinutes = 0;
};

}  // namespace Edit
