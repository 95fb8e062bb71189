#pragma once
// Plugin::ModuleService: which native plug-ins and script files the program may use (the trust list kept
// in "%AppData%/module.ini"), and the initialisation protocol every plug-in library goes through right
// after it is loaded and right before it is unloaded.
//
// A trust key is the file's name relative to the scanned root (%Plugin% or %Script%, which share one key
// space): "name.ext" directly in the root, "sub\name.ext" one folder below; compared exactly, case kept.
// A key not marked trusted is asked about through the trust question hook (installed from app/; without
// it, and in unattended runs, the answer is "do not use"); a declined key is not asked about again in the
// same run. Only keys asked about in this run are written back, and only when something was newly trusted
// or a stored key was not found again; the file is replaced through a temporary file.
//
// Main thread only, except the handle functions of the plug-in records (see PluginHandleList.h).

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Platform::Os {
class SharedLibrary;
}

namespace Plugin {

// The install file types of the trust check and the install flow.
inline constexpr std::int32_t kInstallPlugin = 1;
inline constexpr std::int32_t kInstallScript = 2;
inline constexpr std::int32_t kInstallPackage = 3;

// The host version plug-ins are told and may require at most.
inline constexpr std::uint32_t kHostVersion = 2003800;

// The module-kind names of the plug-in information lists (kind 0 to 9); a kind outside the table gives the
// empty name. Translated through the Dialog table while a language is loaded.
std::wstring moduleKindName(std::int32_t kind);
// The same name as a text that stays valid while the language stays (the table's or the built-in one), so
// that lists gathered on several threads at once can point to it.
const wchar_t* moduleKindText(std::int32_t kind);
extern const wchar_t* const ModuleKindNames[10];

class ModuleService {
public:
    class Package;
    class InstalledPackage;
    // One row of a package confirmation: a path below the data folder, its state (0 added, 1 overwritten,
    // 2 removed) and whether another installed package lists it too.
    struct PackageFile {
        std::wstring path;
        std::int32_t state = 0;
        bool conflict = false;
    };

    struct TrustEntry {
        std::int32_t trust = 0;  // non-zero: trusted; read values stay as read
        bool seen = false;       // asked about in this run: written back
        bool changed = false;    // newly trusted in this run
    };

    // The dialogs, installed from app/: the trust question for a found file (true: use it), and the install
    // confirmation for a dropped file (key, whether the destination exists; true: install). Unset: no.
    struct Hooks {
        std::function<bool(const std::wstring& key)> askTrust;
        std::function<bool(const std::wstring& key, bool exists)> confirmInstall;
        // The package confirmations: the file rows, the name, the information and (install) the text;
        // true when accepted. Unset: no.
        std::function<bool(const std::vector<PackageFile>& files, const std::wstring& name,
                           const std::wstring& information, const std::wstring& text)>
            confirmPackageInstall;
        // The uninstall confirmation stays over the dialog that asked (its handle; 0: the main window).
        std::function<bool(std::uintptr_t ownerDialog, const std::vector<PackageFile>& files, const std::wstring& name,
                           const std::wstring& information)>
            confirmPackageUninstall;
        // Shows an error of the install thread on the main thread after the join; by default the
        // exception box.
        std::function<void(const std::exception& error)> showInstallError;
    };
    static Hooks& hooks();

    ModuleService();
    ~ModuleService();
    ModuleService(const ModuleService&) = delete;
    ModuleService& operator=(const ModuleService&) = delete;

    // Writes module.ini when a key was newly trusted or dropped (see the header comment); failures are ignored.
    void saveTrustList();

    // fileName without folder; folder the first-level sub-folder, or null/empty for the root. type 1 plug-in,
    // 2 script; 3 (package) throws "invalid trust file type". With install: always asks the install
    // confirmation and trusts the key when accepted.
    bool checkTrust(const std::wstring& fileName, const wchar_t* folder, std::int32_t type, bool install);

    // A dropped file waiting for the shut-down.
    struct InstallRequest {
        std::wstring source;       // as dropped
        std::wstring destination;  // expanded: the copy's path, or for a package the data folder + "/"
        std::int32_t type = 0;
    };

    // 1 plug-in, 2 script, 3 package ("mb2pkg.zip" at the very end, case kept), 0 anything else.
    static std::int32_t getInstallFileType(const std::wstring& text);
    // The install type of a file dropped on the preview, read from disk where its name is not enough: an
    // ".obj" file whose text is a Wavefront model (a vertex line "v x y z" and no Lua comment line) is a
    // model to place on a layer, not an object script of the older form (0); otherwise getInstallFileType.
    static std::int32_t getDroppedFileType(const std::wstring& path);
    // Whether the first 64 KiB of a regular file read as a Wavefront model, as getDroppedFileType tests it;
    // anything else (a pipe, a device) is not opened.
    static bool isWavefrontModel(const std::wstring& path);
    // The first sub-folder of %Script% that holds a file of the name, or "".
    static std::wstring findScriptFolder(const std::wstring& fileName);
    // Confirms each dropped file (all must be installable: a type 0 throws "invalid install file type"),
    // queues the accepted ones, and when anything is queued saves the trust list and asks for a restart.
    void requestInstallPluginScriptFile(const std::vector<std::wstring>& paths);
    // Carries out the queue (the install thread at release). Each file is copied beside its destination
    // first and then renamed over it, so a failed copy leaves the old version; errors are kept for the
    // main thread and do not stop the other requests.
    void executeInstallPluginScriptFile();
    const std::vector<InstallRequest>& installQueue() const { return installQueue_; }

    // Packages. The confirmation of a dropped package: what it adds, overwrites and removes; accepted, its
    // plug-in and script files are trusted.
    bool confirmInstallPackage(const std::wstring& path);
    // Installs a package into the data folder (the install thread). The new files are staged first; only
    // then are the old version's files deleted and the new ones moved in, and the record is written through
    // a temporary file, so a failure keeps the previous version. Throws on failure; why the archive could
    // not be opened is added to errors before that.
    static void installPackageFile(const std::wstring& source, const std::wstring& destination,
                                   std::vector<std::string>& errors);
    // The installed packages of %Package%, each with its record's date.
    std::vector<InstalledPackage> getInstalledPackageList() const;
    // Confirms and queues the removal of the records' packages; then asks for a restart. The confirmation
    // stays over the dialog it was asked from (its handle; 0: the main window).
    void requestUninstallPackage(std::uintptr_t ownerDialog, const std::vector<std::wstring>& recordPaths);
    void executeUninstallPackage();
    // Sets the conflict flags against every record but ownRecordPath.
    static void markPackageConflicts(std::vector<PackageFile>& files, const std::wstring& ownRecordPath);
    const std::vector<std::wstring>& uninstallQueue() const { return uninstallQueue_; }
    bool installPending() const { return installPending_; }

    // The trust key of a file in a folder of the root ("" for the root itself).
    static std::wstring trustKey(const std::wstring& fileName, const wchar_t* folder);
    // The folder a dropped file of the type installs into (unexpanded): %Plugin% (the folder ignored),
    // %Script% plus "/folder" when given, %AppData% for a package; another type throws.
    static std::wstring getInstallPluginScriptPath(std::int32_t type, const wchar_t* folder);

    const std::unordered_map<std::wstring, TrustEntry>& trustList() const { return trustList_; }

    // The initialisation protocol: RequiredVersion, InitializeLogger, InitializeConfig, InitializePlugin,
    // each optional, each guarded. Throws when the plug-in refuses or faults; the handles it was given stay
    // in the handle lists. path is the library's full path (the plug-in name of the reports).
    static void InitializePlugin(Platform::Os::SharedLibrary& library, const std::wstring& path);
    // Calls the optional UninitializePlugin export under the plain guard; its fault, or an exception it lets
    // escape, propagates as the host's error. A load that InitializePlugin turned away at the version check
    // (refused or faulting there) is left alone: none of its exports but RequiredVersion ever runs.
    static void UninitializePlugin(Platform::Os::SharedLibrary& library);

private:
    void loadTrustList();

    std::unordered_map<std::wstring, TrustEntry> trustList_;
    // The keys declined in this run, never stored: the next run asks about them again.
    std::unordered_set<std::wstring> declinedKeys_;
    bool installPending_ = false;
    std::vector<InstallRequest> installQueue_;
    std::vector<std::string> installErrors_;
    bool uninstallPending_ = false;
    std::vector<std::wstring> uninstallQueue_;  // record paths
};

}  // namespace Plugin
