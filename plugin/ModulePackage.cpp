#include "plugin/ModulePackage.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <system_error>

#include "plugin/PluginText.h"
#include "system/EventCommandType.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/MessageBox.h"
#include "system/Utf8.h"

namespace Plugin {

namespace {

constexpr const wchar_t* kInstallPrefixes[] = {L"Plugin\\", L"Script\\",     L"Language\\", L"Alias\\",
                                               L"Figure\\", L"Transition\\", L"Preset\\",   L"Default\\"};

std::filesystem::path native(const std::wstring& path) {
    return std::filesystem::path(System::wideToUtf8(System::FileName::expanded(path)));
}

constexpr const char* kUninstallPlace = "Plugin::ModuleService::InstalledPackage::uninstall";

// A package file's path below the data folder. Only the folder is expanded: text in an entry name that
// looks like a path variable ("%AppData%") is part of the name, as the copy out of the archive writes it.
std::wstring dataFilePath(const std::wstring& file) {
    std::wstring relative = file;
    System::FileName::normalizeSeparators(relative);
    return System::FileName::expanded(L"%AppData%/") + relative;
}

// A folder itself, not a link to one (a link is a file of its own and goes like one).
bool isFolder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::symlink_status(path, error));
}

std::wstring fileNameOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

void showError(const std::exception& error) {
    if (const auto& show = ModuleService::hooks().showInstallError)
        show(error);
    else
        Dialog::showException(error);
}

std::wstring recordDate(const std::filesystem::path& record) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(record, error);
    if (error) return {};
    const auto system =
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(time));
    const std::time_t seconds = std::chrono::system_clock::to_time_t(system);
    std::tm local{};
    localtime_r(&seconds, &local);
    wchar_t text[32];
    std::swprintf(text, 32, L"%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// A value of the record on one line: a TAB is written as a space (another control character is refused
// before the question, see checkRecordValues).
std::wstring recordLine(std::wstring text) {
    std::replace(text.begin(), text.end(), L'\t', L' ');
    return text;
}

// The name of a package's staging or backup folder in the data folder: the prefix and the id, so that a
// backup kept after a failed reinstall stays apart from every other package's. An id too long for one
// name of the file system (its record "<id>.ini" may still fit) gives the prefix and a hash of the id.
std::string workFolderName(const char* prefix, const std::wstring& id) {
    constexpr std::size_t kNameMax = 255;
    const std::string text = System::wideToUtf8(id);
    std::string name = prefix + text;
    if (name.size() <= kNameMax) return name;
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    name = prefix;
    for (int shift = 60; shift >= 0; shift -= 4) name += "0123456789abcdef"[(hash >> shift) & 0xF];
    return name;
}

}  // namespace

// ---- the archive ---------------------------------------------------------------------------------------

std::wstring ModuleService::Package::installablePath(const std::wstring& entry) {
    std::wstring path = entry;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (path.find(L"..") != std::wstring::npos) return {};
    // The path is written as a value of the record and, for plug-ins and scripts, as a trust-list section:
    // a control character would break either line (brackets and "=" break neither).
    if (!System::IniFile::isPlainValue(path)) return {};
    for (const wchar_t* prefix : kInstallPrefixes)
        if (path.rfind(prefix, 0) == 0 && path.size() > std::wcslen(prefix)) return path;
    return {};
}

std::vector<std::wstring> ModuleService::Package::cleanList(const std::vector<std::wstring>& paths) {
    std::vector<std::u16string> units;
    for (const std::wstring& path : paths) {
        const std::wstring kept = installablePath(path);
        if (!kept.empty()) units.push_back(toUtf16(kept));
    }
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    std::vector<std::wstring> sorted;
    for (const std::u16string& u : units) sorted.push_back(fromUtf16(u));
    return sorted;
}

std::wstring ModuleService::Package::cleanId(std::wstring id) {
    for (wchar_t& c : id)
        if (std::wstring_view(L"\\/:*?\"'<>|%=,").find(c) != std::wstring_view::npos) c = L'_';
    return id;
}

// The archive is a dropped file, opened as it stands: a backslash in its name is no folder.
ModuleService::Package::Package(const std::wstring& path, std::vector<std::string>* errors) : path_(path) {
    try {
        archive_.openFile(path_, System::Zip::OpenMode::Package);
        std::vector<std::wstring> entries;
        archive_.getFileList(entries);
        for (const std::wstring& entry : entries) {
            if (entry == L"package.txt") hasText_ = true;
            if (entry == L"package.ini") hasIni_ = true;
        }
        files_ = cleanList(entries);
        for (const std::wstring& skipped : archive_.skippedEntries())
            System::Log::warn("Plugin::ModuleService::Package::Package", L"entry left out [%s]", skipped);
    } catch (const std::exception& error) {
        files_.clear();
        if (errors)
            errors->push_back(error.what());
        else
            showError(error);
    }
}

std::wstring ModuleService::Package::value(const char* key) {
    if (hasIni_ && !iniRead_) {
        iniRead_ = true;
        try {
            const std::string text = archive_.getFileText(L"package.ini");
            description_.loadMemory(std::string_view(text));
        } catch (const std::exception&) {
            // The defaults stand in.
        }
    }
    const System::IniFile::VALUE& found = description_.getSection("package").findValue(key);
    return System::utf8ToWide(found.text.str());
}

std::wstring ModuleService::Package::getName() {
    std::wstring name = value("name");
    if (name.empty()) {
        name = fileNameOf(path_);
        name = name.substr(0, name.find(L'.'));
    }
    return recordLine(std::move(name));
}

std::wstring ModuleService::Package::getInformation() { return recordLine(value("information")); }

std::wstring ModuleService::Package::getFileName() const { return recordLine(fileNameOf(path_)); }

std::wstring ModuleService::Package::getId() {
    std::wstring id = value("id");
    if (id.empty()) {
        id = fileNameOf(path_);
        const std::size_t dot = id.rfind(L'.');
        if (dot != std::wstring::npos) id.resize(dot);
    }
    return cleanId(id);
}

std::wstring ModuleService::Package::getText() {
    if (!hasText_) return {};
    try {
        return System::utf8ToWide(archive_.getFileText(L"package.txt"));
    } catch (const std::exception&) {
        return {};
    }
}

std::wstring ModuleService::Package::getRecordPath() {
    return System::FileName::expanded(L"%Package%/" + getId() + L".ini");
}

void ModuleService::Package::checkRecordValues() {
    // The record is what uninstalls the package later: a line it cannot hold as written (a break, or a
    // path that is not one of the package's installable files) is refused before anything is copied.
    const bool recordable = std::all_of(files_.begin(), files_.end(),
                                        [](const std::wstring& file) { return installablePath(file) == file; }) &&
                            System::IniFile::isPlainValue(getName()) &&
                            System::IniFile::isPlainValue(getInformation()) &&
                            System::IniFile::isPlainValue(getFileName());
    if (!recordable)
        throw System::Exception::fromMessageFormat("Plugin::ModuleService::Package::checkRecordValues",
                                                   "package name, information or file name holds a control character",
                                                   L"%s", path_);
}

void ModuleService::Package::install(const std::wstring& destination) {
    constexpr const char* kPlace = "Plugin::ModuleService::Package::install";
    if (files_.empty()) return;
    checkRecordValues();
    const std::wstring record = getRecordPath();
    const std::filesystem::path target = native(destination);
    // 1. The new files go to a staging folder first: a failed copy leaves the installed version alone.
    const std::filesystem::path staging = target / workFolderName(".staging-", getId());
    std::error_code error;
    std::filesystem::remove_all(staging, error);
    try {
        archive_.copyFile(files_, System::utf8ToWide(staging.string()));
    } catch (...) {
        std::filesystem::remove_all(staging, error);
        throw;
    }
    // 2. The previous version's files move aside, 3. the new ones move in; a failure puts the old ones
    // back, so the installed version is never lost.
    const InstalledPackage previous(record, L"");
    const std::filesystem::path backup = target / workFolderName(".backup-", getId());
    std::filesystem::remove_all(backup, error);
    const auto relativeOf = [](const std::wstring& file) {
        std::wstring relative = file;
        std::replace(relative.begin(), relative.end(), L'\\', L'/');
        return std::filesystem::path(System::wideToUtf8(relative));
    };
    std::vector<std::filesystem::path> aside;
    std::vector<std::filesystem::path> movedIn;
    // The folders the new files needed, made by this install, deepest last.
    std::vector<std::filesystem::path> madeFolders;
    const auto moveTo = [&error](const std::filesystem::path& from, const std::filesystem::path& to,
                                 std::vector<std::filesystem::path>* made = nullptr) {
        if (made) {
            std::vector<std::filesystem::path> missing;
            for (std::filesystem::path folder = to.parent_path();
                 !folder.empty() && folder != folder.parent_path() && !std::filesystem::exists(folder, error);
                 folder = folder.parent_path())
                missing.push_back(folder);
            made->insert(made->end(), missing.rbegin(), missing.rend());
        }
        std::filesystem::create_directories(to.parent_path(), error);
        if (error) return false;
        std::filesystem::rename(from, to, error);
        return !error;
    };
    bool failed = false;
    std::filesystem::path failedPath;
    for (const std::wstring& file : previous.files) {
        const std::filesystem::path from = target / relativeOf(file);
        // A folder in a file's place is not the package's to take (an uninstall leaves it, too).
        if (!std::filesystem::exists(from, error) || isFolder(from)) continue;
        if (!moveTo(from, backup / relativeOf(file))) {
            failed = true;
            failedPath = from;
            break;
        }
        aside.push_back(relativeOf(file));
    }
    for (std::size_t i = 0; !failed && i < files_.size(); ++i) {
        const std::filesystem::path relative = relativeOf(files_[i]);
        if (!moveTo(staging / relative, target / relative, &madeFolders)) {
            failed = true;
            failedPath = target / relative;
            break;
        }
        movedIn.push_back(relative);
    }
    if (failed) {
        for (const std::filesystem::path& relative : movedIn) std::filesystem::remove(target / relative, error);
        // A folder made for a new file may stand where an old file goes back (the old "Plugin\x", the new
        // "Plugin\x\y"): the folders go first, each only when empty.
        for (auto folder = madeFolders.rbegin(); folder != madeFolders.rend(); ++folder)
            std::filesystem::remove(*folder, error);
        bool restored = true;
        for (const std::filesystem::path& relative : aside)
            restored = moveTo(backup / relative, target / relative) && restored;
        std::filesystem::remove_all(staging, error);
        // An old file that could not go back stays in the backup folder rather than being deleted with it.
        if (restored)
            std::filesystem::remove_all(backup, error);
        else
            System::Log::warn(kPlace, L"previous version kept in [%s]", System::utf8ToWide(backup.string()));
        throw System::Exception::fromMessage(kPlace, "MoveFile() failed.", failedPath.string());
    }
    std::filesystem::remove_all(backup, error);
    std::filesystem::remove_all(staging, error);
    // The previous version is gone now: its files and its record are reported as an uninstall reports them.
    if (!previous.files.empty()) {
        for (const std::wstring& file : previous.files)
            System::Log::info(kUninstallPlace, L"remove : %s", dataFilePath(file));
        System::Log::info(kUninstallPlace, L"remove : %s", previous.recordPath);
    }
    // 4. The record.
    System::Log::info(kPlace, L"create : %s", record);
    System::Log::verbose("System::IniFile::Save::Save", L"saveFile : %s", record);
    std::string text = "[package]\r\n";
    text += "name=" + System::wideToUtf8(getName()) + "\r\n";
    text += "information=" + System::wideToUtf8(getInformation()) + "\r\n";
    text += "file=" + System::wideToUtf8(getFileName()) + "\r\n";
    text += "[files]\r\n";
    for (std::size_t i = 0; i < files_.size(); ++i)
        text += std::to_string(i) + "=" + System::wideToUtf8(files_[i]) + "\r\n";
    // A replacing write: the new text takes the old record's place in one rename, and its temporary name
    // fits beside a record whose own name is as long as the file system allows.
    System::File out(record, System::File::kReplace);
    out.write(text);
    out.commit();
}

// ---- the records ---------------------------------------------------------------------------------------

ModuleService::InstalledPackage::InstalledPackage(const std::wstring& recordPath, const std::wstring& date)
    : date(date), recordPath(recordPath) {
    System::IniFile document;
    document.loadFile(recordPath);
    const System::IniFile::SectionRef package = document.getSection("package");
    name = System::utf8ToWide(package.findValue("name").text.str());
    information = System::utf8ToWide(package.findValue("information").text.str());
    file = System::utf8ToWide(package.findValue("file").text.str());
    const std::wstring recordName = fileNameOf(recordPath);
    if (name.empty()) name = recordName.substr(0, recordName.find(L'.'));
    if (file.empty()) {
        const std::size_t dot = recordName.rfind(L'.');
        file = (dot == std::wstring::npos ? recordName : recordName.substr(0, dot)) + L".zip";
    }
    const System::IniFile::SectionRef list = document.getSection("files");
    std::vector<std::wstring> listed;
    for (int i = 0;; ++i) {
        const System::IniFile::VALUE* value = list.section->find(std::to_string(i));
        if (!value) break;
        // An empty value damages the record: it then lists nothing, so nothing of it is ever deleted.
        if (value->text.str().empty()) return;
        listed.push_back(System::utf8ToWide(value->text.str()));
    }
    files = Package::cleanList(listed);
}

void ModuleService::InstalledPackage::uninstall() const {
    // A record without files is damaged or empty: it stays, as the files it may have named do.
    if (files.empty()) return;
    std::error_code error;
    for (const std::wstring& path : files) {
        const std::wstring expanded = dataFilePath(path);
        System::Log::info(kUninstallPlace, L"remove : %s", expanded);
        // Only files are deleted: a folder that stands where a listed file was stays, empty or not.
        if (!isFolder(native(expanded))) std::filesystem::remove(native(expanded), error);
    }
    System::Log::info(kUninstallPlace, L"remove : %s", recordPath);
    std::filesystem::remove(native(recordPath), error);
}

// ---- the module service's package flows ----------------------------------------------------------------

void ModuleService::installPackageFile(const std::wstring& source, const std::wstring& destination,
                                       std::vector<std::string>& errors) {
    Package package(source, &errors);
    if (package.files().empty())
        throw System::Exception::fromMessageFormat("Plugin::ModuleService::executeInstallPackageFile",
                                                   "package install failed", L"%s", source);
    package.install(destination);
}

void ModuleService::markPackageConflicts(std::vector<PackageFile>& files, const std::wstring& ownRecordPath) {
    for (const System::File::FileInfo& record : System::File::findFilesOfPattern(L"%Package%/*.ini")) {
        const std::wstring path = System::FileName::expanded(record.path);
        if (path == ownRecordPath) continue;
        const InstalledPackage other(path, L"");
        for (PackageFile& entry : files)
            if (std::find(other.files.begin(), other.files.end(), entry.path) != other.files.end())
                entry.conflict = true;
    }
}

bool ModuleService::confirmInstallPackage(const std::wstring& path) {
    Package package(path);
    if (package.files().empty()) return false;
    try {
        package.checkRecordValues();
    } catch (const std::exception& error) {
        showError(error);
        return false;
    }
    const std::wstring record = package.getRecordPath();
    const InstalledPackage installed(record, L"");
    std::vector<PackageFile> rows;
    std::error_code error;
    for (const std::wstring& file : package.files())
        rows.push_back({file, std::filesystem::exists(native(dataFilePath(file)), error) ? 1 : 0, false});
    for (const std::wstring& old : installed.files) {
        if (std::find(package.files().begin(), package.files().end(), old) != package.files().end()) continue;
        if (std::filesystem::exists(native(dataFilePath(old)), error)) rows.push_back({old, 2, false});
    }
    markPackageConflicts(rows, record);
    const auto& confirm = hooks().confirmPackageInstall;
    if (!confirm || !confirm(rows, package.getName(), package.getInformation(), package.getText())) return false;
    for (const std::wstring& file : package.files()) {
        const std::int32_t type = getInstallFileType(file);
        if (type != kInstallPlugin && type != kInstallScript) continue;
        // Only the install folder goes: the plug-in "Plugin\Script\x.mbx2" has the key "Script\x.mbx2",
        // never that of another file "x.mbx2" (the two folders share one key space).
        std::wstring key = file;
        for (const wchar_t* prefix : {L"Plugin\\", L"Script\\"})
            if (key.rfind(prefix, 0) == 0) {
                key = key.substr(std::wcslen(prefix));
                break;
            }
        TrustEntry& entry = trustList_[key];
        entry.trust = 1;
        entry.seen = true;
        entry.changed = true;
    }
    return true;
}

std::vector<ModuleService::InstalledPackage> ModuleService::getInstalledPackageList() const {
    std::vector<InstalledPackage> list;
    for (const System::File::FileInfo& record : System::File::findFilesOfPattern(L"%Package%/*.ini")) {
        const std::wstring path = System::FileName::expanded(record.path);
        InstalledPackage installed(path, recordDate(native(path)));
        if (!installed.files.empty()) list.push_back(std::move(installed));
    }
    return list;
}

void ModuleService::requestUninstallPackage(std::uintptr_t ownerDialog, const std::vector<std::wstring>& recordPaths) {
    for (const std::wstring& path : recordPaths) {
        const InstalledPackage installed(path, L"");
        if (installed.files.empty()) continue;  // damaged or empty: nothing to ask about or remove
        // Every file the record claims, also one already gone: the list says what the uninstall removes.
        std::vector<PackageFile> rows;
        for (const std::wstring& file : installed.files) rows.push_back({file, 2, false});
        markPackageConflicts(rows, path);
        const auto& confirm = hooks().confirmPackageUninstall;
        if (!confirm || !confirm(ownerDialog, rows, installed.name, installed.information)) continue;
        uninstallQueue_.push_back(path);
        uninstallPending_ = true;
    }
    // Also a removal queued by an earlier request (whose restart was refused while an export ran) asks
    // again: the queue is only carried out when the editor goes.
    if (uninstallPending_) Event::postEventCommand(Event::EventCommandType::ApplicationRestart);
}

void ModuleService::executeUninstallPackage() {
    if (!uninstallPending_) return;
    for (const std::wstring& path : uninstallQueue_) {
        try {
            const InstalledPackage installed(path, L"");
            System::Log::info("Plugin::ModuleService::executeUninstallPackage", L"uninstall : %s", installed.file);
            installed.uninstall();
        } catch (const std::exception& error) {
            showError(error);
        }
    }
    uninstallQueue_.clear();
}

}  // namespace Plugin
