#pragma once
// Packages: zip archives ("...mb2pkg.zip") of plug-ins, scripts and other user data with an optional
// "package.ini" (section "package": name, information, id) and "package.txt", installed below the data
// folder, and the installed-package records in %Package% that list and later remove them.
//
// Only entries under Plugin\, Script\, Language\, Alias\, Figure\, Transition\, Preset\ or Default\ (case
// kept) without ".." are installed; an entry that would leave its folder is left out, the rest of the
// archive stays usable.

#include <memory>
#include <string>
#include <vector>

#include "plugin/ModuleService.h"
#include "system/IniFile.h"
#include "system/Zip.h"

namespace Plugin {

class ModuleService::Package {
public:
    // Opens and lists the archive; a failure leaves no files and is shown (exception box), or, given
    // errors (the install thread, where no box can show), kept there for the main thread to show.
    explicit Package(const std::wstring& path, std::vector<std::string>* errors = nullptr);

    const std::vector<std::wstring>& files() const { return files_; }
    // The name and the information as the record holds them (a TAB written as a space).
    std::wstring getName();
    std::wstring getInformation();
    // The archive's file name as the record holds it (a TAB written as a space).
    std::wstring getFileName() const;
    std::wstring getId();
    std::wstring getText();
    // "%Package%/" + id + ".ini", expanded.
    std::wstring getRecordPath();
    // See ModuleService::installPackageFile; throws.
    void install(const std::wstring& destination);
    // Throws when a value of the record (name, information, file name, a file's path) cannot stand on its
    // line: asked before the user is, so that an accepted package is never refused after the restart.
    void checkRecordValues();

    // The installable form of an entry path ("\" between levels), or "" when it is not installable.
    static std::wstring installablePath(const std::wstring& entry);
    // The id with the characters a file name cannot hold replaced by "_".
    static std::wstring cleanId(std::wstring id);
    // Installable paths sorted by UTF-16 code units, duplicates dropped.
    static std::vector<std::wstring> cleanList(const std::vector<std::wstring>& paths);

private:
    std::wstring value(const char* key);

    std::wstring path_;
    std::vector<std::wstring> files_;
    bool hasText_ = false;
    bool hasIni_ = false;
    bool iniRead_ = false;
    System::IniFile description_;
    System::Zip archive_;
};

class ModuleService::InstalledPackage {
public:
    // Reads the record (a missing file reads as empty).
    InstalledPackage(const std::wstring& recordPath, const std::wstring& date);

    // Deletes the files the record lists (below the data folder) and the record.
    void uninstall() const;

    std::wstring name;
    std::wstring file;
    std::wstring information;
    std::wstring date;
    std::wstring recordPath;
    std::vector<std::wstring> files;
};

}  // namespace Plugin
