#include "edit/file/FileHistory.h"

#include <algorithm>
#include <exception>
#include <regex>

#include "edit/EditSection.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "system/ApplicationFlags.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"

namespace Edit {

namespace {

// The text after the last separator.
std::wstring_view fileNameOf(std::wstring_view path) {
    const std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

void FileHistory::add(const std::wstring& path) {
    if (fileNameOf(path).empty()) return;
    std::erase(paths, path);
    paths.insert(paths.begin(), path);
    trim();
}

void FileHistory::trim() {
    while (paths.size() > static_cast<std::size_t>(std::max(maxCount, 0))) {
        const std::wstring oldest = paths.back();
        removeFile(oldest);
        // removeFile may not change the list; drop the entry whatever it did.
        if (!paths.empty() && paths.back() == oldest) paths.pop_back();
    }
}

void FileHistory::setMaxCount(std::int32_t count) { maxCount = std::clamp(count, 0, kMaxEntries); }

std::vector<std::wstring_view> FileHistory::getList() const {
    return std::vector<std::wstring_view>(paths.begin(), paths.end());
}

std::wstring FileHistory::getPath(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= paths.size()) return {};
    return paths[static_cast<std::size_t>(index)];
}

bool ProjectHistory::readEntries(std::vector<std::wstring>& entries) const {
    entries.clear();
    const std::wstring path = System::FileName::expanded(file);
    try {
        System::IniFile ini;
        ini.loadFile(path, false, false);
        if (ini.sectionCount() == 0 && System::File::isPresentButUnreadable(path)) return false;
        const System::IniFile::SectionRef section = ini.getSection("project");
        if (section.empty()) return true;
        for (std::int32_t n = 1; n <= kMaxEntries; ++n) {
            const System::IniFile::VALUE& value = section.findValue(std::to_string(n));
            if (&value == &System::IniFile::emptyValue()) continue;
            std::wstring entry = value.toString(L"");
            if (!entry.empty()) entries.push_back(std::move(entry));
        }
    } catch (const std::exception&) {
        entries.clear();
    }
    return true;
}

void ProjectHistory::load() { unreadFile_ = !readEntries(paths); }

void ProjectHistory::save() {
    const std::wstring path = System::FileName::expanded(file);
    if (unreadFile_) {
        std::vector<std::wstring> stored;
        if (!readEntries(stored)) {
            System::Log::warn("Edit::ProjectHistory::save",
                              L"cannot read %s; it is not written, so its entries are kept", path);
            return;
        }
        unreadFile_ = false;
        for (std::wstring& entry : stored)
            if (std::find(paths.begin(), paths.end(), entry) == paths.end()) paths.push_back(std::move(entry));
        trim();
    }
    System::Log::verbose("System::IniFile::Save::Save", L"saveFile : %s", path);
    System::File out(path, System::File::kReplace);
    out.write(std::string_view("[project]\r\n"));
    // A line break (or NUL) in a path would end its line early and turn the rest into another key or an
    // entry for a different file; such a path cannot be written and is kept only for this run.
    std::int32_t key = 0;
    for (const std::wstring& entry : paths)
        if (entry.find_first_of(std::wstring_view(L"\r\n\0", 3)) == std::wstring::npos)
            System::IniFile::writeValue(out, std::to_string(++key), entry);
    out.commit();
}

BackupHistory::~BackupHistory() {
    try {
        timer.clear();
    } catch (const std::exception&) {
        // The timer goes with the program; nothing to report to.
    }
}

bool BackupHistory::isBackupFileName(std::wstring_view name) {
    static const std::wregex pattern(
        L"^(AutoBackup|ExceptionBackup)_[0-9]+-[0-9]+-[0-9]+_[0-9]+-[0-9]+-[0-9]+-[0-9]+\\.mbp2$");
    return std::regex_match(name.begin(), name.end(), pattern);
}

void BackupHistory::load() {
    paths.clear();
    // Each backup goes to the front, so the list is the listing reversed: with the listing in name order,
    // the exception backups come first (newest first), then the automatic ones (newest first), and
    // trimming drops the oldest automatic backups before any recovery file.
    for (const System::File::FileInfo& info :
         System::File::findFilesOfPattern(System::FileName::expanded(folder + L"/*.mbp2")))
        if (isBackupFileName(fileNameOf(info.path))) paths.insert(paths.begin(), System::FileName::expanded(info.path));
}

void BackupHistory::removeFile(const std::wstring& path) { System::File::deleteFile(path); }

bool BackupHistory::enabled() const {
    const EditOptions* options = host.edit ? &host.edit->options() : nullptr;
    return options && options->autoBackup != 0 && options->autoBackupInterval >= 1 && options->autoBackupFileMax >= 1;
}

void BackupHistory::updateTimer() {
    if (enabled()) {
        elapsedMinutes = 0;
        timer.set(60000, [this] { onTimer(); });
    } else {
        timer.clear();
    }
}

void BackupHistory::onTimer() {
    if (elapsedMinutes < INT32_MAX) ++elapsedMinutes;
    autoBackupProject();
}

bool BackupHistory::autoBackupProject() {
    EditService* edit = host.edit;
    // Playback stops try too: with automatic backups off (or no interval) they write nothing, also when
    // the minutes counted before they were turned off would be due.
    if (!edit || !enabled() || System::ApplicationFlags::abnormalExit.load()) return false;
    if (EditService::editCounter == lastEditCounter) return false;
    if (elapsedMinutes < edit->options().autoBackupInterval) return false;
    if (edit->currentScene && edit->currentScene->playing) return false;
    if (host.isExporting && host.isExporting()) return false;
    // A tick inside an open edit section (a dialog's loop that a command or a plug-in's entry runs in its
    // section) would write the model half edited and count the whole edit as backed up, so the rest of it
    // would be in no backup until the next edit; the backup waits for the section to close.
    if (heldSectionCount() > 0) return false;

    elapsedMinutes = 0;
    const std::wstring path = newBackupPath();
    System::Log::info("Edit::BackupHistory::autoBackupProject", L"auto backup : %s", path);
    // A failed write is tried again after the next interval.
    return writeBackup(path);
}

std::wstring BackupHistory::newBackupPath() const {
    return System::FileName::makeTimeStampName(folder + L"/", L"AutoBackup", L"mbp2");
}

bool BackupHistory::writeBackup(const std::wstring& path) {
    if (!host.write) return false;
    // The backup folder made at start-up may have been removed while the program ran; without it no
    // backup could be written again.
    try {
        const std::wstring folderOfPath = System::FileName::getDirectory(System::FileName::expanded(path));
        if (!folderOfPath.empty() && !System::File::isDirectory(folderOfPath))
            System::File::createDirectory(folderOfPath);
    } catch (const std::exception&) {
        // The write below fails and reports it.
    }
    // The new backup is written before the oldest one is deleted; a failed write deletes nothing.
    if (!host.write(path)) return false;
    lastEditCounter = EditService::editCounter;
    // The file just written is kept, also when backups are off (a termination's backup).
    if (host.edit) setMaxCount(std::max(host.edit->options().autoBackupFileMax.value(), 1));
    add(path);
    return true;
}

}  // namespace Edit
