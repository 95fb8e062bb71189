#include "system/Zip.h"

#include <unordered_map>
#include <utility>

#include "platform/os/HResult.h"
#include "platform/zip/ZipArchive.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace System {

using namespace Platform::Os;

namespace {

constexpr const char* kOpenPlace = "System::Zip::openFile";
constexpr const char* kCopyPlace = "System::Zip::copyFile";
constexpr const char* kTextPlace = "System::Zip::getFileText";
constexpr const char* kInvalidName = "zip entry name is not a path inside the archive.";
constexpr std::size_t kMaxDepth = 256;
constexpr std::size_t kCopyChunk = 64 * 1024;
// The largest entry read whole as text. The size comes from the archive's own record, so a damaged or
// hostile record must not decide how much memory is taken before a byte is read.
constexpr std::uint64_t kMaxTextSize = 64ull * 1024 * 1024;

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Splits an entry path into its names ("." and empty names drop out). False for a path that could leave
// the folder it is copied to: "..", a leading separator (absolute path), a ":" (drive letter, stream
// name), or more than kMaxDepth levels.
bool splitEntryPath(const std::wstring& path, std::vector<std::wstring>& names) {
    names.clear();
    if (!path.empty() && isSeparator(path.front())) return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !isSeparator(path[end])) ++end;
        std::wstring name = path.substr(start, end - start);
        if (name == L"..") return false;
        if (name.find(L':') != std::wstring::npos) return false;
        if (!name.empty() && name != L".") names.push_back(std::move(name));
        start = end + 1;
    }
    return names.size() <= kMaxDepth;
}

std::wstring joinNames(const std::vector<std::wstring>& names, std::size_t count) {
    std::wstring path;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) path += L'\\';
        path += names[i];
    }
    return path;
}

void collectFiles(const Zip::Item& item, std::vector<const Zip::Item*>& out) {
    if (!item.folder) {
        out.push_back(&item);
        return;
    }
    for (const auto& child : item.children) collectFiles(*child, out);
}

}  // namespace

Zip::Zip() : archive_(std::make_unique<Platform::Zip::Archive>()), rootFolder_(std::make_unique<Folder>()) {
    rootFolder_->folder = true;
}

Zip::~Zip() = default;

bool Zip::isOpen() const { return archive_->isOpen(); }

void Zip::openFile(const std::wstring& path, OpenMode mode) {
    archive_->close();
    skipped_.clear();
    rootFolder_ = std::make_unique<Folder>();
    rootFolder_->folder = true;
    path_ = path;

    Platform::Zip::Archive::OpenStep step = Platform::Zip::Archive::OpenStep::File;
    const HResult hr = archive_->open(wideToUtf8(path), step);
    if (failed(hr)) {
        throw Exception::fromHResult(
            step == Platform::Zip::Archive::OpenStep::File ? "SHCreateItemFromParsingName" : "zipFile->BindToHandler",
            kOpenPlace, hr);
    }

    // Build the folder tree; folders named only inside paths are made on first sight, in archive order.
    auto root = std::make_unique<Folder>();
    root->folder = true;
    std::unordered_map<std::wstring, Item*> folders;  // relative path -> folder
    std::unordered_map<std::wstring, Item*> files;
    std::vector<std::wstring> names;
    const std::uint64_t count = archive_->entryCount();
    for (std::uint64_t index = 0; index < count; ++index) {
        Platform::Zip::EntryInfo info;
        const HResult infoHr = archive_->entryInfo(index, info);
        if (failed(infoHr)) {
            archive_->close();
            throw Exception::fromHResult("zipFile->BindToHandler", kOpenPlace, infoHr);
        }
        const std::wstring name = utf8ToWide(info.name);
        // A package's entry names go into the installed-package record and the trust list as lines of
        // their own: a name that would break a line there (a control character) is left out like a
        // traversal. Brackets and "=" break none: a record line starts with its index and "=", and a
        // trust-list section runs from its first "[" to its last "]".
        const bool recordable = mode != OpenMode::Package || IniFile::isPlainValue(name);
        const bool valid = splitEntryPath(name, names);
        // One path is a file or a folder, never both: an entry that needs a folder where an earlier entry
        // is a file, or that is a file where an earlier entry made a folder, could never be copied out.
        bool clash = false;
        if (valid && !names.empty()) {
            const std::size_t levels = info.folder ? names.size() : names.size() - 1;
            for (std::size_t level = 0; !clash && level < levels; ++level)
                clash = files.count(joinNames(names, level + 1)) != 0;
            if (!info.folder) clash = clash || folders.count(joinNames(names, names.size())) != 0;
        }
        if (!valid || clash || !recordable) {
            if (mode == OpenMode::Package) {
                skipped_.push_back(name);
                continue;
            }
            archive_->close();
            throw Exception::fromMessageFormat(kOpenPlace, kInvalidName, L"%s", name);
        }
        if (names.empty()) continue;  // "./": the root itself

        Item* parent = root.get();
        const std::size_t folderLevels = info.folder ? names.size() : names.size() - 1;
        for (std::size_t level = 0; level < folderLevels; ++level) {
            const std::wstring folderPath = joinNames(names, level + 1);
            auto found = folders.find(folderPath);
            if (found == folders.end()) {
                auto folder = std::make_unique<Item>();
                folder->name = names[level];
                folder->path = folderPath;
                folder->folder = true;
                found = folders.emplace(folderPath, folder.get()).first;
                parent->children.push_back(std::move(folder));
            }
            parent = found->second;
        }
        if (info.folder) {
            // A stored folder entry gives the folder its attributes, also when a path named it first.
            if (parent->entry == Item::kNoEntry) {
                parent->entry = index;
                parent->hidden = info.hidden;
            }
            continue;
        }
        const std::wstring filePath = joinNames(names, names.size());
        if (files.count(filePath) != 0) continue;  // a repeated name: the first entry stands
        auto file = std::make_unique<Item>();
        file->name = names.back();
        file->path = filePath;
        file->entry = index;
        file->hidden = info.hidden;
        file->size = info.size;
        files.emplace(filePath, file.get());
        parent->children.push_back(std::move(file));
    }
    rootFolder_ = std::move(root);
}

void Zip::enumFileList(const Folder& folder, std::uint32_t kinds, const EnumCallback& callback) const {
    for (const auto& child : folder.children) {
        if (child->hidden && (kinds & kIncludeHidden) == 0) continue;
        if (child->folder ? (kinds & kFolders) == 0 : (kinds & kNonFolders) == 0) continue;
        callback(*child, child->name);
    }
}

void Zip::getFileList(const Folder& folder, const std::wstring& prefix, std::vector<std::wstring>& out) const {
    enumFileList(folder, kFolders, [&](const Item& item, const std::wstring& name) {
        if (name == L"." || name == L"..") return;
        getFileList(item, prefix + name + L"\\", out);
    });
    enumFileList(folder, kNonFolders, [&](const Item&, const std::wstring& name) { out.push_back(prefix + name); });
}

void Zip::getFileList(std::vector<std::wstring>& out) const { getFileList(*rootFolder_, L"", out); }

const Zip::Item& Zip::findItem(const std::wstring& entry, const char* place) const {
    std::vector<std::wstring> names;
    if (!splitEntryPath(entry, names)) throw Exception::fromMessageFormat(place, kInvalidName, L"%s", entry);
    const Item* item = rootFolder_.get();
    for (const std::wstring& name : names) {
        const Item* next = nullptr;
        if (item->folder) {
            for (const auto& child : item->children) {
                if (child->name == name) {
                    next = child.get();
                    break;
                }
            }
        }
        if (next == nullptr) {
            throw Exception::fromHResult("rootFolder->ParseDisplayName", place, hresultFromError(ERROR_FILE_NOT_FOUND));
        }
        item = next;
    }
    if (item == rootFolder_.get()) {
        throw Exception::fromHResult("rootFolder->ParseDisplayName", place, hresultFromError(ERROR_FILE_NOT_FOUND));
    }
    return *item;
}

void Zip::copyFile(const std::vector<std::wstring>& entries, const std::wstring& destination) {
    std::wstring folder = destination;
    // An empty destination means the entries' own relative paths; a separator there would make them
    // absolute paths from the file system's root.
    if (!folder.empty() && !isSeparator(folder.back())) folder += L'\\';
    // The destination alone is expanded: text in an entry name that looks like a path variable stays text.
    FileName::expand(folder);

    // Check every entry and create the folders first; only then write anything.
    std::vector<std::pair<const Item*, std::wstring>> queue;
    for (const std::wstring& entry : entries) {
        Log::info(kCopyPlace, L"copy : %s -> %s", entry, destination);
        const Item& item = findItem(entry, kCopyPlace);
        std::vector<const Item*> itemFiles;
        collectFiles(item, itemFiles);
        for (const Item* file : itemFiles) {
            std::wstring target = folder + file->path;
            File::createDirectory(FileName::getDirectory(target) + L"\\");
            queue.emplace_back(file, std::move(target));
        }
    }

    // Each file is written beside its target and takes its place only when the whole entry was read, so a
    // damaged entry never leaves a half-written file (or destroys the file it would have replaced).
    std::string buffer(kCopyChunk, '\0');
    for (const auto& [file, target] : queue) {
        // Which file of which archive is damaged: the box is all the user sees of a failed install.
        const std::string where = wideToUtf8(file->path) + " in " + wideToUtf8(path_);
        const auto readFailure = [&where](HResult failure) {
            return Exception::fromHResult("fileOperation->PerformOperations", kCopyPlace, failure, where);
        };
        Platform::Zip::EntryStream stream;
        HResult hr = stream.open(*archive_, file->entry);
        if (failed(hr)) throw readFailure(hr);
        // A target that cannot be written (no permission, a folder in its place) fails the copy step too,
        // naming the file that could not be written.
        File out;
        if (const std::int32_t error = out.tryOpen(target, File::kReplace); error != 0) {
            std::wstring shown = target;
            FileName::normalizeSeparators(shown);
            throw Exception::fromHResult("fileOperation->PerformOperations", kCopyPlace, hresultFromError(error),
                                         wideToUtf8(shown));
        }
        for (;;) {
            std::size_t got = 0;
            hr = stream.read(buffer.data(), buffer.size(), got);
            if (failed(hr)) throw readFailure(hr);
            if (got == 0) break;
            out.write(buffer.data(), static_cast<std::uint32_t>(got));
        }
        out.commit();
    }
}

std::string Zip::getFileText(const std::wstring& entry) {
    const Item& item = findItem(entry, kTextPlace);
    if (item.folder) throw Exception::fromHResult("src->BindToHandler", kTextPlace, E_NOINTERFACE);
    Platform::Zip::EntryStream stream;
    HResult hr = stream.open(*archive_, item.entry);
    if (failed(hr)) throw Exception::fromHResult("src->BindToHandler", kTextPlace, hr);
    if (item.size > kMaxTextSize) throw Exception::fromHResult("stream->Read", kTextPlace, E_OUTOFMEMORY);
    // Sized from the archive's record; a shorter stream leaves the rest zero.
    std::string bytes(static_cast<std::size_t>(item.size), '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        std::size_t got = 0;
        hr = stream.read(bytes.data() + filled, bytes.size() - filled, got);
        if (failed(hr)) throw Exception::fromHResult("stream->Read", kTextPlace, hr);
        if (got == 0) break;
        filled += got;
    }
    return bytes;
}

}  // namespace System
