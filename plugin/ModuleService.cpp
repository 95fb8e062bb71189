#include "plugin/ModuleService.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "platform/os/HResult.h"
#include "platform/os/SharedLibrary.h"
#include "plugin/CommonPluginService.h"
#include "plugin/ModulePackage.h"
#include "plugin/PluginHandleList.h"
#include "plugin/sdk/PluginSdk.h"
#include "system/EventCommandType.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/MessageBox.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"

namespace Plugin {

const wchar_t* const ModuleKindNames[10] = {
    L"",
    L"フィルタ効果",
    L"オブジェクト",
    L"カメラ効果",
    L"トラックバー",
    L"スクリプトモジュール",
    L"入力プラグイン",
    L"出力プラグイン",
    L"フィルタプラグイン",
    L"汎用プラグイン",
};

const wchar_t* moduleKindText(std::int32_t kind) {
    const wchar_t* name = kind >= 0 && kind < 10 ? ModuleKindNames[kind] : ModuleKindNames[0];
    if (Translate::translationActive) {
        if (const auto* translate = System::Singleton<Translate::TranslateService>::instance()) {
            const wchar_t* translated = translate->translateDialog(name);
            return translated ? translated : name;
        }
    }
    return name;
}

std::wstring moduleKindName(std::int32_t kind) { return moduleKindText(kind); }

namespace {

constexpr const char* kInitializePlace = "Plugin::ModuleService::InitializePlugin";
constexpr const wchar_t* kTrustFile = L"%AppData%/module.ini";

// The loaded libraries that were turned away at their version check (refused, or faulting in
// RequiredVersion), by module handle: nothing of them was started, so their clean-up export is not theirs
// to run when the loader lets them go. A new load of a handle forgets what an earlier one left.
struct UnstartedLibraries {
    std::mutex lock;
    std::unordered_set<const void*> handles;
};
UnstartedLibraries& unstartedLibraries() {
    static UnstartedLibraries list;
    return list;
}

void markUnstarted(const void* handle, bool unstarted) {
    UnstartedLibraries& list = unstartedLibraries();
    std::lock_guard guard(list.lock);
    if (unstarted)
        list.handles.insert(handle);
    else
        list.handles.erase(handle);
}

// True (and the mark taken) when the library's load was turned away at its version check.
bool takeUnstarted(const void* handle) {
    UnstartedLibraries& list = unstartedLibraries();
    std::lock_guard guard(list.lock);
    return list.handles.erase(handle) != 0;
}

std::wstring fileNameOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Only the install folder's leading variable is expanded: a sub-folder or file name is the file system's
// text, and a "%Plugin%" spelled in it is part of that name.
std::wstring installDestination(std::int32_t type, const wchar_t* folder, const std::wstring& fileName) {
    std::wstring path = System::FileName::expanded(ModuleService::getInstallPluginScriptPath(type, nullptr));
    if (type == kInstallScript && folder && *folder) path += std::wstring(folder) + L"/";
    return path + fileName;
}

}  // namespace

ModuleService::Hooks& ModuleService::hooks() {
    static Hooks hooks;
    return hooks;
}

ModuleService::ModuleService() { loadTrustList(); }

ModuleService::~ModuleService() {
    executeUninstallPackage();
    if (!installPending_) return;
    // Every plug-in library is unloaded by now: the copies race with nothing. The thread's errors are
    // shown here, on the main thread, once it has ended.
    std::thread installer([this] { executeInstallPluginScriptFile(); });
    installer.join();
    for (const std::string& text : installErrors_) {
        const System::Exception::Error error(text);
        try {
            if (hooks().showInstallError)
                hooks().showInstallError(error);
            else
                Dialog::showException(error);
        } catch (...) {
            // The program is ending; the failure is in the log.
        }
    }
}

void ModuleService::loadTrustList() {
    trustList_.clear();
    System::IniFile document;
    document.loadFile(kTrustFile);
    // The sections in file order; the first one without a readable "trust" value ends the reading, and the
    // keys after it are asked about again.
    try {
        for (System::IniFile::Section* section : document.sections()) {
            const System::IniFile::SectionRef ref{section->name(), section};
            const std::int32_t trust = ref.getValue("trust").toInt(0);
            trustList_.try_emplace(System::utf8ToWide(section->name()), TrustEntry{trust, false, false});
        }
    } catch (const std::exception&) {
        // The list keeps what was read before the bad section.
    }
}

void ModuleService::saveTrustList() {
    if (trustList_.empty()) return;
    bool needed = false;
    for (const auto& [key, entry] : trustList_) {
        if (!entry.seen || entry.changed) {
            needed = true;
            break;
        }
    }
    if (!needed) return;
    try {
        const std::wstring path = System::FileName::expanded(kTrustFile);
        System::Log::verbose("System::IniFile::Save::Save", L"saveFile : %s", path);
        std::string text;
        for (const auto& [key, entry] : trustList_) {
            if (!entry.seen) continue;
            // A key that would break its section line (a control character) could trust another file: it is
            // never written. Brackets and "=" read back as they stand, as a section line runs from its first
            // "[" to its last "]": "[c[1].mbx2]" is the section "c[1].mbx2".
            if (key.empty() || !System::IniFile::isPlainValue(key)) {
                System::Log::warn("Plugin::ModuleService::saveTrustList", L"trust key left out [%s]", key);
                continue;
            }
            text += "[" + System::wideToUtf8(key) + "]\r\n";
            text += "trust=" + std::to_string(entry.trust) + "\r\n";
        }
        // Replaced whole: the new text goes to a temporary file of its own beside the list, is on disk
        // before it takes the list's name, and a failure on the way leaves the old list as it was.
        System::File file(path, System::File::kReplace);
        file.write(text);
        file.commit();
    } catch (const std::exception&) {
        // The answers of this run are asked again at the next start.
    }
}

std::wstring ModuleService::trustKey(const std::wstring& fileName, const wchar_t* folder) {
    if (!folder || !*folder) return fileName;
    return std::wstring(folder) + L"\\" + fileName;
}

std::wstring ModuleService::getInstallPluginScriptPath(std::int32_t type, const wchar_t* folder) {
    switch (type) {
        case kInstallPlugin:
            return L"%Plugin%/";
        case kInstallScript:
            return folder && *folder ? std::wstring(L"%Script%/") + folder + L"/" : L"%Script%/";
        case kInstallPackage:
            return L"%AppData%/";
        default:
            throw System::Exception::fromMessage("Plugin::ModuleService::getInstallPluginScriptPath",
                                                 "invalid install file type", nullptr);
    }
}

std::int32_t ModuleService::getInstallFileType(const std::wstring& text) {
    const std::wstring extension = System::FileName::getExtension(fileNameOf(text));
    for (const wchar_t* plugin : {L"mbi2", L"mbo2", L"mbf2", L"mbx2"})
        if (extension == plugin) return kInstallPlugin;
    for (const wchar_t* script :
         {L"mod2", L"anm2", L"obj2", L"cam2", L"scn2", L"tra2", L"anm", L"obj", L"cam", L"scn", L"tra"})
        if (extension == script) return kInstallScript;
    constexpr std::wstring_view kPackage = L"mb2pkg.zip";
    if (text.size() >= kPackage.size() && std::wstring_view(text).substr(text.size() - kPackage.size()) == kPackage)
        return kInstallPackage;
    return 0;
}

std::int32_t ModuleService::getDroppedFileType(const std::wstring& path) {
    const std::int32_t type = getInstallFileType(path);
    if (type == kInstallScript && System::FileName::getExtension(fileNameOf(path)) == L"obj" && isWavefrontModel(path))
        return 0;
    return type;
}

bool ModuleService::isWavefrontModel(const std::wstring& path) {
    constexpr std::size_t kRead = 64 * 1024;
    const std::string file = System::wideToUtf8(System::FileName::expanded(path));
    // Only a regular file is read: this runs while files are dragged over the preview, and opening a pipe
    // waits for its writer. Anything else is judged by its name.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string text(kRead, '\0');
    in.read(text.data(), static_cast<std::streamsize>(kRead));
    text.resize(static_cast<std::size_t>(in.gcount()));
    // "v 1 2 3" is no Lua statement, and a script's header lines are Lua comments: a file with both is
    // left a script, as its extension says.
    bool vertex = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos) continue;
        line.remove_prefix(first);
        if (line.substr(0, 2) == "--") return false;
        if (vertex || line.size() < 2 || line[0] != 'v' || (line[1] != ' ' && line[1] != '\t')) continue;
        const char* p = line.data() + 2;
        const char* const stop = line.data() + line.size();
        int count = 0;
        for (; count < 3; ++count) {
            while (p < stop && (*p == ' ' || *p == '\t')) ++p;
            if (p < stop && *p == '+') ++p;
            double value = 0;
            const std::from_chars_result read = std::from_chars(p, stop, value);
            if (read.ec != std::errc() || read.ptr == p) break;
            p = read.ptr;
        }
        vertex = count == 3;
    }
    return vertex;
}

std::wstring ModuleService::findScriptFolder(const std::wstring& fileName) {
    for (const System::File::FileInfo& folder : System::File::findDirectories(L"%Script%/*")) {
        const std::wstring name = fileNameOf(folder.path);
        std::error_code ignored;
        const std::wstring candidate = System::FileName::expanded(L"%Script%/") + name + L"/" + fileName;
        if (std::filesystem::exists(System::wideToUtf8(candidate), ignored)) return name;
    }
    return {};
}

void ModuleService::requestInstallPluginScriptFile(const std::vector<std::wstring>& paths) {
    for (const std::wstring& path : paths) {
        const std::wstring fileName = fileNameOf(path);
        const std::int32_t type = getInstallFileType(fileName);
        if (type == 0)
            throw System::Exception::fromMessage("Plugin::ModuleService::requestInstallPluginScriptFile",
                                                 "invalid install file type", nullptr);
        if (type == kInstallPackage) {
            if (!confirmInstallPackage(path)) continue;
            installQueue_.push_back({path, System::FileName::expanded(L"%AppData%") + L"/", type});
            installPending_ = true;
            continue;
        }
        const std::wstring folder = type == kInstallScript ? findScriptFolder(fileName) : std::wstring();
        if (!checkTrust(fileName, folder.c_str(), type, true)) continue;
        installQueue_.push_back({path, installDestination(type, folder.c_str(), fileName), type});
        installPending_ = true;
    }
    if (!installPending_) return;
    saveTrustList();
    Event::postEventCommand(Event::EventCommandType::ApplicationRestart);
}

void ModuleService::executeInstallPluginScriptFile() {
    constexpr const char* kPlace = "Plugin::ModuleService::executeInstallPluginScriptFile";
    if (!installPending_) return;
    for (const InstallRequest& request : installQueue_) {
        try {
            System::Log::info(kPlace, L"install : %s -> %s", request.source, request.destination);
            if (request.type == kInstallPackage) {
                installPackageFile(request.source, request.destination, installErrors_);
                continue;
            }
            const std::filesystem::path target(System::wideToUtf8(request.destination));
            // The copy is staged under a short name of its own beside the destination: a name grown from the
            // file's would pass the file system's name limit for a long name that installs fine, and no
            // plug-in or script listing takes a hidden ".tmp" file.
            const std::filesystem::path staged = target.parent_path() / ".install.tmp";
            std::error_code error;
            // Whatever an earlier run left under the staging name goes first: a link there would take the
            // copy to the file it points at, outside the install folder.
            std::filesystem::remove(staged, error);
            error.clear();
            // The source is the file the user dropped and was asked about, taken as it stands: a backslash
            // or a "%...%" in a dropped name is part of that name, never a folder or a variable to resolve.
            std::filesystem::copy_file(System::wideToUtf8(request.source), staged,
                                       std::filesystem::copy_options::overwrite_existing, error);
            if (!error) std::filesystem::rename(staged, target, error);
            if (error) {
                std::error_code ignored;
                std::filesystem::remove(staged, ignored);
                // The platform error of the copy, logged and worded as every failed system call is, with
                // both ends in its note: a missing or unwritable install folder fails with the same code as
                // a vanished source.
                const std::int32_t hresult =
                    System::Exception::hresultFromError(Platform::Os::errorFromErrno(error.value()));
                throw System::Exception::fromHResult(
                    "CopyFile", kPlace, hresult,
                    System::wideToUtf8(request.source) + " -> " + System::wideToUtf8(request.destination));
            }
        } catch (const std::exception& error) {
            installErrors_.push_back(error.what());
        }
    }
}

bool ModuleService::checkTrust(const std::wstring& fileName, const wchar_t* folder, std::int32_t type, bool install) {
    if (type == kInstallPackage || (type != kInstallPlugin && type != kInstallScript))
        throw System::Exception::fromMessage("Plugin::ModuleService::checkTrust", "invalid trust file type", nullptr);
    // The backslash is the key's folder separator: a name or folder holding one (or a slash) has no key of
    // its own. "sub\\x.mbx2" in the root would pass on the trust of "x.mbx2", or spell the key of the
    // sub-folder's file, and its path reaches that other file once separators are normalised.
    const auto separated = [](std::wstring_view text) { return text.find_first_of(L"\\/") != std::wstring_view::npos; };
    if (separated(fileName) || (folder && separated(folder))) {
        System::Log::warn("Plugin::ModuleService::checkTrust", L"file name with a folder separator not used [%s]",
                          trustKey(fileName, folder));
        return false;
    }
    const std::wstring key = trustKey(fileName, folder);
    if (install) {
        const std::wstring destination = installDestination(type, folder, fileName);
        std::error_code ignored;
        const bool exists = std::filesystem::exists(System::wideToUtf8(destination), ignored);
        const auto& confirm = hooks().confirmInstall;
        if (!confirm || !confirm(key, exists)) return false;
    } else {
        auto found = trustList_.find(key);
        if (found != trustList_.end()) {
            found->second.seen = true;
            if (found->second.trust != 0) return true;
        }
        // Declined once, the file stays unused until the next start: a later scan of this run (a discarded
        // cache) does not put the question again.
        if (declinedKeys_.contains(key)) return false;
        const auto& ask = hooks().askTrust;
        if (!ask || !ask(key)) {
            declinedKeys_.insert(key);
            return false;
        }
    }
    TrustEntry& entry = trustList_[key];
    entry.trust = 1;
    entry.seen = true;
    entry.changed = true;
    return true;
}

void ModuleService::InitializePlugin(Platform::Os::SharedLibrary& library, const std::wstring& path) {
    using RequiredVersionProc = std::uint32_t (*)();
    using InitializeLoggerProc = void (*)(LOG_HANDLE*);
    using InitializeConfigProc = void (*)(CONFIG_HANDLE*);
    // The verdict is the low byte of the result register, read as a byte: read as a bool, a plug-in's
    // true other than 1 (a byte of 2, an int whose low byte is set) is what the compiler may test bit by
    // bit, and so refused or taken at the optimiser's whim.
    using InitializeProc = std::uint8_t (*)(std::uint32_t);

    markUnstarted(library.handle(), false);
    if (auto requireVersionProc = library.function<RequiredVersionProc>("RequiredVersion")) {
        try {
            const std::uint32_t required = CommonPluginService::callPluginProc(
                [&] { return requireVersionProc(); }, "(DWORD (*)())requireVersionProc", kInitializePlace, path);
            if (required > kHostVersion) {
                const wchar_t* message = L"プラグインはこの本体バージョンをサポートしていません";
                std::wstring shown = message;
                if (Translate::translationActive) {
                    if (const auto* translate = System::Singleton<Translate::TranslateService>::instance())
                        shown = translate->translateMessage(message);
                }
                throw System::Exception::fromMessageFormat(kInitializePlace, "version not supported",
                                                           L"%s\n\n[Plugin]\n%s", shown, path);
            }
        } catch (...) {
            // Turned away at the version check: nothing of the plug-in was started.
            markUnstarted(library.handle(), true);
            throw;
        }
    }
    const std::wstring fileName = fileNameOf(path);
    if (auto initializeLoggerProc = library.function<InitializeLoggerProc>("InitializeLogger")) {
        if (auto* logs = System::Singleton<LogHandleList>::instance()) {
            LOG_HANDLE* handle = logs->make(fileName);
            CommonPluginService::callPluginProc([&] { initializeLoggerProc(handle); },
                                                "(void (*)(LOG_HANDLE*))initializeLoggerProc", kInitializePlace, path);
        }
    }
    if (auto initializeConfigProc = library.function<InitializeConfigProc>("InitializeConfig")) {
        if (auto* configs = System::Singleton<ConfigHandleList>::instance()) {
            CONFIG_HANDLE* handle = configs->make(fileName);
            CommonPluginService::callPluginProc([&] { initializeConfigProc(handle); },
                                                "(void (*)(CONFIG_HANDLE*))initializeConfigProc", kInitializePlace,
                                                path);
        }
    }
    if (auto initializeProc = library.function<InitializeProc>("InitializePlugin")) {
        const std::uint8_t verdict = CommonPluginService::callPluginProc(
            [&] { return initializeProc(kHostVersion); }, "(bool (*)(DWORD))initializeProc", kInitializePlace, path);
        if (verdict == 0)
            throw System::Exception::fromMessageFormat(kInitializePlace, "initialize plugin failed", L"Plugin: %s",
                                                       path);
    }
}

void ModuleService::UninitializePlugin(Platform::Os::SharedLibrary& library) {
    using UninitializeProc = void (*)();
    // A plug-in that refused this host (or faulted telling its version) had none of its exports run but
    // RequiredVersion, and gets none run as it goes.
    if (takeUnstarted(library.handle())) return;
    auto uninitializeProc = library.function<UninitializeProc>("UninitializePlugin");
    if (!uninitializeProc) return;
    // An exception the plug-in lets escape is reported as its fault would be: the unloading code, often a
    // destructor, takes the host's errors only, and nothing of the plug-in's may outlive its library.
    CommonPluginService::callPlainProc([&] { uninitializeProc(); }, "(void (*)())uninitializeProc",
                                       "Plugin::ModuleService::UninitializePlugin");
}

}  // namespace Plugin
