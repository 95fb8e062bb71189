/*
 * Resolves path variables such as "%AppData%" to folders, takes paths apart, and reads the pattern
 * lists of file-dialog filters. The variables sit in one process-wide table that expand builds
 * from the program's location when it meets a leading variable and finds the table empty. Readers
 * share a lock on the table, and a second lock covers building it. The filter functions all work
 * from the same split into pairs, so their pair numbers agree.
 */
#include "system/FileName.h"

#include <ctime>
#include <filesystem>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/os/FileSystem.h"
#include "platform/os/HResult.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/Format.h"
#include "system/TextUtil.h"
#include "system/Utf8.h"

namespace System {
namespace {

constexpr const char* kInitPlace = "System::FileName::initializeVariableList";

// The sub-folders of the data folder, in the order in which they are created.
constexpr const wchar_t* kDataFolders[] = {L"Plugin",     L"Script",   L"Default", L"Alias", L"Preset", L"Figure",
                                           L"Transition", L"Language", L"Backup",  L"Log",   L"Package"};

// Lock order is building first, then mutex. The builder fills the list through setVariable, which
// takes mutex for each entry, so mutex must not be held while building.
struct VariableList {
    std::shared_mutex mutex;
    std::unordered_map<std::wstring, std::wstring> folders;
    std::mutex building;  // one thread builds the list; the others wait for it
};

VariableList& variables() {
    static VariableList list;
    return list;
}

bool listEmpty() {
    VariableList& list = variables();
    std::shared_lock lock(list.mutex);
    return list.folders.empty();
}

// At least one character is kept, so the root "/" survives, while "/opt/app//" becomes "/opt/app".
std::wstring stripTrailingSeparators(std::wstring folder) {
    while (folder.size() > 1 && FileName::isSeparator(folder.back())) folder.pop_back();
    return folder;
}

// Only A to Z change, so the result does not depend on the locale.
wchar_t lowerAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

std::wstring lowerAscii(std::wstring text) {
    for (wchar_t& c : text) c = lowerAscii(c);
    return text;
}

// The pairs of a dialog filter: description and pattern list, up to the first empty part.
std::vector<std::vector<std::wstring>> filterPatterns(const std::wstring& filter) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    while (start < filter.size()) {
        const std::size_t end = filter.find(L'\0', start);
        std::wstring part = filter.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (part.empty()) break;
        parts.push_back(std::move(part));
        // A last part without its closing NUL is still taken.
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    std::vector<std::vector<std::wstring>> pairs;
    // A description left without a pattern list forms no pair and is dropped.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::vector<std::wstring> patterns;
        for (std::wstring pattern : split(parts[i + 1], L';')) {
            trimSpaces(pattern);
            patterns.push_back(std::move(pattern));
        }
        pairs.push_back(std::move(patterns));
    }
    return pairs;
}

// A pattern "*.ext" names ext (possibly empty, or "*" for "*.*"); other patterns name none.
bool namedExtension(const std::wstring& pattern, std::wstring& extension) {
    if (pattern.size() < 2 || pattern[0] != L'*' || pattern[1] != L'.') return false;
    extension = lowerAscii(pattern.substr(2));
    return true;
}

}  // namespace

void FileName::normalizeSeparators(std::wstring& path) {
    for (wchar_t& c : path)
        if (c == L'\\') c = L'/';
}

namespace {

// Builds the list; the caller holds the building lock. An empty data folder follows the rule: "data" beside
// the program when it exists, else the user's data folder.
void buildVariableList(const std::wstring& installFolder, const std::wstring& dataFolder = std::wstring()) {
    std::wstring install = installFolder;
    FileName::normalizeSeparators(install);
    install = stripTrailingSeparators(install);
    FileName::setVariable(L"%AppInstall%", install);

    std::wstring data = dataFolder;
    FileName::normalizeSeparators(data);
    data = stripTrailingSeparators(data);
    if (data.empty()) {
        // A data folder beside the program keeps the installation self-contained.
        data = install + L"/data";
        if (!File::isDirectory(data)) data = stripTrailingSeparators(File::getSystemDirectory()) + L"/mobrix2";
    }
    // The data folder comes first because the folders in the loop below lie inside it.
    File::createDirectory(data);
    FileName::setVariable(L"%AppData%", data);

    for (const wchar_t* name : kDataFolders) {
        const std::wstring folder = data + L"/" + name;
        File::createDirectory(folder);
        FileName::setVariable(std::wstring(L"%") + name + L"%", folder);
    }
}

void buildProgramVariableList() {
    std::string program;
    if (const std::int32_t error = Platform::Os::executablePath(program))
        throw Exception::fromHResult("GetModuleFileNameW", kInitPlace, Exception::hresultFromError(error));
    const std::size_t slash = program.find_last_of('/');
    if (slash == std::string::npos)
        throw Exception::fromHResult("PathCchRemoveFileSpec", kInitPlace, Platform::Os::E_INVALIDARG);
    // "/opt/mobrix/app" has its last slash at 11 and gives "/opt/mobrix". A program directly in
    // the root has it at 0, where the substring would be empty, so "/" is passed instead.
    buildVariableList(utf8ToWide(slash == 0 ? std::string("/") : program.substr(0, slash)));
}

// Copies the folder while the lock is held, so the caller can use it afterwards. Unlike
// getVariable, the result tells an unset variable from one set to an empty text.
bool lookUp(const std::wstring& name, std::wstring& folder) {
    VariableList& list = variables();
    std::shared_lock lock(list.mutex);
    const auto found = list.folders.find(name);
    if (found == list.folders.end()) return false;
    folder = found->second;
    return true;
}

}  // namespace

void FileName::initializeVariableList() {
    std::lock_guard building(variables().building);
    // Also drops variables set by hand. An expand that sees the emptied list waits for the
    // building lock and tests again.
    clearVariableList();
    buildProgramVariableList();
}

void FileName::initializeVariableList(const std::wstring& installFolder) {
    std::lock_guard building(variables().building);
    clearVariableList();
    buildVariableList(installFolder);
}

void FileName::initializeVariableList(const std::wstring& installFolder, const std::wstring& dataFolder) {
    std::lock_guard building(variables().building);
    clearVariableList();
    buildVariableList(installFolder, dataFolder);
}

void FileName::expand(std::wstring& path) {
    if (path.empty()) return;
    // Work is done on a copy, so an exception while building the list leaves path as it was.
    std::wstring result = path;
    normalizeSeparators(result);
    // "^%[^%]+%": a variable only at the very start.
    if (result[0] == L'%') {
        const std::size_t close = result.find(L'%', 1);
        // For "%AppData%/style.conf" close is 8, and the name is the first 9 characters, both
        // percent signs included. "%%" has close at 1 and is left alone.
        if (close != std::wstring::npos && close > 1) {
            const std::wstring name = result.substr(0, close + 1);
            // The first test spares the building lock once the list has entries; the second keeps
            // two threads that both saw it empty from building it twice.
            if (listEmpty()) {
                std::lock_guard building(variables().building);
                // Another thread may have built it meanwhile.
                if (listEmpty()) buildProgramVariableList();
            }
            std::wstring folder;
            if (lookUp(name, folder)) replaceAll(result, name, folder);
        }
    }
    path = std::move(result);
}

// Setting a variable in an empty list also stops expand from building the standard one, because
// expand only asks whether the list is empty.
void FileName::setVariable(const std::wstring& name, const std::wstring& folder) {
    VariableList& list = variables();
    std::unique_lock lock(list.mutex);
    list.folders[name] = folder;
}

// A later automatic build starts from the running program's folder, even if the list had been
// initialized for another one.
void FileName::clearVariableList() {
    VariableList& list = variables();
    std::unique_lock lock(list.mutex);
    list.folders.clear();
}

// Only looks; it does not build the list, so before the first build the result is empty.
std::wstring FileName::getVariable(const std::wstring& name) {
    VariableList& list = variables();
    std::shared_lock lock(list.mutex);
    const auto found = list.folders.find(name);
    return found == list.folders.end() ? std::wstring() : found->second;
}

std::wstring FileName::getDirectory(std::wstring_view path) {
    const std::size_t separator = path.find_last_of(L"\\/");
    // A separator at position 0 also gives an empty text: "/b.txt" and "b.txt" cannot be told
    // apart by the result.
    return separator == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, separator));
}

std::wstring FileName::getStem(std::wstring_view path) {
    const std::size_t separator = path.find_last_of(L"\\/");
    const std::wstring_view name = separator == std::wstring_view::npos ? path : path.substr(separator + 1);
    const std::size_t dot = name.find_last_of(L'.');
    return std::wstring(dot == std::wstring_view::npos ? name : name.substr(0, dot));
}

std::wstring FileName::getExtension(std::wstring_view path) {
    // The dot is searched only behind the last separator, so "/a.b/c" has no extension. A name
    // ending in a dot gives an empty one as well.
    const std::size_t separator = path.find_last_of(L"\\/");
    const std::wstring_view name = separator == std::wstring_view::npos ? path : path.substr(separator + 1);
    const std::size_t dot = name.find_last_of(L'.');
    return dot == std::wstring_view::npos ? std::wstring() : lowerAscii(std::wstring(name.substr(dot + 1)));
}

std::wstring FileName::getAbsolutePath(const std::wstring& path) {
    const std::wstring full = expanded(path);
    // A path that already starts with "/" is returned without removing its ".." parts. A relative
    // "../b.txt" in "/srv/a" becomes "/srv/b.txt".
    if (full.empty() || full.front() == L'/') return full;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(wideToUtf8(full), error);
    return error ? full : utf8ToWide(absolute.lexically_normal().string());
}

std::wstring FileName::makeTimeStampName(const std::wstring& folder, const std::wstring& name,
                                         const std::wstring& extension) {
    return makeTimeStampName(folder, name, extension, std::chrono::system_clock::now());
}

std::wstring FileName::makeTimeStampName(const std::wstring& folder, const std::wstring& name,
                                         const std::wstring& extension, std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    const auto sinceEpoch = time.time_since_epoch();
    auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                            sinceEpoch - std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch))
                            .count();
    // duration_cast cuts toward zero, so a time before the epoch leaves a negative rest: -1250 ms
    // leaves -250, which becomes 750 and fits the three digits.
    if (milliseconds < 0) milliseconds += 1000;
    std::tm local{};
    // localtime_r writes to the caller's structure, so threads do not share a result buffer.
    localtime_r(&seconds, &local);
    std::wstring path = folder;
    // tm_year counts from 1900 and tm_mon from 0: 124 and 2 give "2024-03". The limit covers the
    // name and the stamp only; the folder, dot and extension come on top. The folder is joined
    // without a separator, so it must bring its own.
    path += formatLimited(259, std::wstring_view(L"%s_%02d-%02d-%02d_%02d-%02d-%02d-%03d"), name, local.tm_year + 1900,
                          local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                          static_cast<int>(milliseconds));
    path += L".";
    path += extension;
    // Expanding comes last, so a folder such as "%Backup%/" is resolved and any "\" in the name
    // also becomes "/".
    expand(path);
    return path;
}

std::vector<std::wstring> FileName::getFilterExtensions(const std::wstring& filter) {
    std::vector<std::wstring> extensions;
    for (const auto& patterns : filterPatterns(filter)) {
        for (const std::wstring& pattern : patterns) {
            std::wstring extension;
            // Anything beginning with "*" after the dot is treated as a wildcard. Repeated
            // extensions are kept, one for each pattern.
            if (!namedExtension(pattern, extension) || extension.empty() || extension[0] == L'*') continue;
            extensions.push_back(std::move(extension));
        }
    }
    return extensions;
}

std::int32_t FileName::findFilterIndex(const std::wstring& filter, std::wstring_view path) {
    const std::wstring wanted = getExtension(path);
    std::int32_t index = 0;
    for (const auto& patterns : filterPatterns(filter)) {
        // Counted before the patterns are looked at, so a pair that names no extension still takes
        // a number and the later pairs keep their positions.
        ++index;
        for (const std::wstring& pattern : patterns) {
            std::wstring extension;
            // "*.*" names "*", which does not equal an ordinary extension. With "*.png" and "*.*"
            // as pairs, "a.bmp" therefore gives 0 rather than 2.
            if (namedExtension(pattern, extension) && extension == wanted) return index;
        }
    }
    return 0;
}

bool FileName::filterTakesFile(const std::wstring& filter, std::wstring_view path) {
    // A match by extension settles it; the loop below adds the patterns that list every file,
    // which findFilterIndex does not count as a match.
    if (findFilterIndex(filter, path) > 0) return true;
    for (const auto& patterns : filterPatterns(filter))
        for (const std::wstring& pattern : patterns)
            if (pattern == L"*" || pattern == L"*.*") return true;
    return false;
}

// index counts from 0, so a result of findFilterIndex must be lowered by 1 first. For "*.;*.txt"
// the answer is "txt"; for "*.*" it is "*", which a caller wanting a real suffix has to sort out.
std::wstring FileName::getFilterExtension(const std::wstring& filter, std::int32_t index) {
    const auto pairs = filterPatterns(filter);
    if (index < 0 || static_cast<std::size_t>(index) >= pairs.size()) return std::wstring();
    for (const std::wstring& pattern : pairs[static_cast<std::size_t>(index)]) {
        // A bare "*." names no extension: the pair's default is the next pattern that names one.
        std::wstring extension;
        if (namedExtension(pattern, extension) && !extension.empty()) return extension;
    }
    return std::wstring();
}

}  // namespace System
