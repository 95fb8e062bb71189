/*
 * Turns wide program paths and Windows-style error numbers into calls on the platform layer, and
 * its failures into logged exceptions or plain return values. Paths pass unnamable first and then
 * nativePath, so a path that would reach a different file is turned away before the system sees
 * it. An open file keeps its state in stream_, while failed_, path_ and exceptionsAtOpen_ decide
 * whether a replacing write may still take the target's place. tryOpen resets those three, fail
 * sets the flag, and commit, the destructor and the next tryOpen read it. The listing functions
 * share listPattern, the wildcard matcher and one name order, and give an empty list on failure.
 */
#include "system/File.h"

#include <algorithm>
#include <cwctype>
#include <exception>
#include <limits>
#include <new>

#include "platform/os/FileSystem.h"
#include "platform/os/HResult.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace System {
namespace {

using Platform::Os::FileStream;

// A path the system cannot be given as it is would name another file, so it names none: a NUL ends a path
// for the system, and a value that is no Unicode character (a lone surrogate) would turn into U+FFFD.
bool unnamable(std::wstring_view path) {
    // The cast to unsigned makes a negative wchar_t, where that type is signed, a value above
    // 0x10FFFF, so it is refused too.
    return std::any_of(path.begin(), path.end(), [](wchar_t c) {
        const auto cp = static_cast<std::uint32_t>(c);
        return cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF;
    });
}

// Changes separators and encoding but does not expand path variables. Check the path with
// unnamable first: the conversion here reports no error.
std::string nativePath(std::wstring_view path) {
    std::wstring text(path);
    FileName::normalizeSeparators(text);
    return wideToUtf8(text);
}

// Code points ordered as their UTF-16 code units order them: U+E000..U+FFFF sort after the supplementary
// planes, whose surrogates (D800..DFFF) come first.
char32_t utf16Key(wchar_t c) {
    // U+FFFD becomes 0x20FFFD and so sorts after U+1F600, which keeps its value. The offset lifts
    // the range above 0x10FFFF, the highest code point, so no two characters share a key.
    const auto cp = static_cast<char32_t>(c);
    return cp >= 0xE000 && cp <= 0xFFFF ? cp + 0x200000 : cp;
}

// Upper-cases one character at a time by the rules of the current C locale, so which letters count
// as equal depends on that locale.
char32_t foldKey(wchar_t c) { return utf16Key(static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)))); }

bool utf16Less(const std::wstring& a, const std::wstring& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](wchar_t x, wchar_t y) { return utf16Key(x) < utf16Key(y); });
}

// The order of names in a folder of the original file system: upper-cased code units, then exact.
bool nameLess(const std::wstring& a, const std::wstring& b) {
    // Two comparisons are needed because "not less" alone cannot tell greater from equal. "a" and
    // "B" are settled by their folded forms, A before B. "a" and "A" fold alike, so the exact
    // order decides and "A" comes first. Without that last step, names differing in case alone
    // would keep whatever order the folder delivered.
    const bool foldedLess = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                         [](wchar_t x, wchar_t y) { return foldKey(x) < foldKey(y); });
    if (foldedLess) return true;
    const bool foldedGreater = std::lexicographical_compare(
        b.begin(), b.end(), a.begin(), a.end(), [](wchar_t x, wchar_t y) { return foldKey(x) < foldKey(y); });
    return !foldedGreater && utf16Less(a, b);
}

// "*" and "?" wildcards, letters compared without case.
bool wildcardMatch(std::wstring_view pattern, std::wstring_view name) {
    // On a mismatch the match goes back to the latest "*" and lets it swallow one more character.
    // For "*.txt" and "a.b.txt" the first "." matches, "b" fails against "t", and the search
    // resumes at "b" until the second "." fits. Going back to the latest star is enough, since an
    // earlier one has already matched its part as far left as possible.
    std::size_t p = 0, n = 0, starP = std::wstring_view::npos, starN = 0;
    while (n < name.size()) {
        // The star is tested before the literal comparison, so a "*" that occurs in the name
        // itself cannot use up the wildcard.
        if (p < pattern.size() && pattern[p] == L'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == L'?' || foldKey(pattern[p]) == foldKey(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::wstring_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    // What is left of the pattern after its trailing stars must be nothing: "ab*" matches "ab",
    // but "ab?" does not, as "?" needs a character.
    return p == pattern.size();
}

// The length of the extension of a pattern or name: the text after the last "." with no separator after it;
// 0 when there is none or it begins with "*".
std::size_t extensionLength(std::wstring_view text) {
    // "a.txt" has size 5 and its dot at 1, giving 5 - 1 - 1 = 3; "a." gives 0. A "*" later in the
    // extension counts as one character, so "*.t*" gives 2.
    const std::size_t dot = text.find_last_of(L'.');
    if (dot == std::wstring_view::npos) return 0;
    if (text.find_first_of(L"\\/", dot) != std::wstring_view::npos) return 0;
    if (dot + 1 < text.size() && text[dot + 1] == L'*') return 0;
    return text.size() - dot - 1;
}

// The parts of one search: the expanded folder, the name pattern after it, and the folder's
// entries, unfiltered and with their names still as narrow text.
struct Listing {
    std::wstring folder;
    std::wstring namePattern;
    std::vector<Platform::Os::DirectoryEntry> entries;
};

// Splits the expanded pattern at its last "/", so it counts on expand leaving "/" as the
// separator. False means there is nothing to list, which the callers answer with an empty list.
bool listPattern(const std::wstring& pattern, Listing& listing) {
    if (unnamable(pattern)) return false;
    std::wstring path = pattern;
    FileName::expand(path);
    const std::size_t slash = path.find_last_of(L'/');
    listing.folder = slash == std::wstring::npos ? L"." : (slash == 0 ? L"/" : path.substr(0, slash));
    listing.namePattern = slash == std::wstring::npos ? path : path.substr(slash + 1);
    if (listing.namePattern.empty()) return false;
    return Platform::Os::listDirectory(wideToUtf8(listing.folder), listing.entries);
}

// Compares whole paths. The callers put the same prefix, or none, before the names of one list, so
// the result is still the order of names.
void sortByName(std::vector<File::FileInfo>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const File::FileInfo& a, const File::FileInfo& b) { return nameLess(a.path, b.path); });
}

// A name the program can give back to the file system: paths are wide text with "\" as a separator, so a
// name whose bytes are no UTF-8, or that holds a "\", would come back as the path of another file.
bool isAddressable(const std::string& name) { return isValidUtf8(name) && name.find('\\') == std::string::npos; }

// The size wraps at 4 GiB: a file of 5 GiB is listed with 1 GiB.
File::FileInfo infoOf(const Platform::Os::DirectoryEntry& entry, std::wstring path) {
    File::FileInfo info;
    info.path = std::move(path);
    info.size = static_cast<std::uint32_t>(entry.size & 0xFFFFFFFFu);
    info.lastWriteTime = entry.lastWriteTime;
    return info;
}

}  // namespace

File::~File() {
    if (!stream_.isOpen()) return;
    // The exception count is compared with the one at opening, not with zero, so a File opened in
    // cleanup code during an unwinding can still commit. Streams without a pending replace have
    // nothing to rename and are just closed.
    if (!stream_.pendingReplace() || failed_ || std::uncaught_exceptions() > exceptionsAtOpen_) {
        stream_.discard();
        return;
    }
    // An exception that left the destructor would end the program, so a failed commit has to stop
    // here.
    try {
        commit();
    } catch (const std::exception&) {
        // Logged when it was built; a destructor cannot report more.
    }
}

// The flag is set before the throw, so a caller that catches the error and carries on still cannot
// put a half-written file in the target's place.
void File::fail(Exception::Error error) {
    failed_ = true;
    throw error;
}

std::int32_t File::tryOpen(const std::wstring& path, std::int32_t mode) {
    // The previous file must be settled before path_ and failed_ are overwritten, since commit
    // uses both. That commit can throw, so an exception about the earlier file may leave this
    // function although a failed open is returned as a number.
    if (stream_.isOpen()) {
        // A replacing write whose failure was already thrown is dropped, not reported again.
        if (failed_)
            stream_.discard();
        else
            commit();
    }
    failed_ = false;
    path_ = path;
    exceptionsAtOpen_ = std::uncaught_exceptions();
    // This value stays when the mode lies outside 0 to 4. The cast below relies on
    // FileStream::Mode using the same numbers as the constants of File.
    std::int32_t error = Platform::Os::ERROR_INVALID_PARAMETER;
    if (unnamable(path))
        error = Platform::Os::ERROR_INVALID_NAME;
    else if (mode >= kRead && mode <= kScratch)
        error = stream_.open(nativePath(path), static_cast<FileStream::Mode>(mode));
    return error;
}

void File::open(const std::wstring& path, std::int32_t mode) {
    const std::int32_t error = tryOpen(path, mode);
    if (error == Platform::Os::ERROR_SUCCESS) return;
    // The call and its code go to the log; the user gets the message with the path and the reason.
    const std::int32_t hresult = Exception::hresultFromError(error);
    (void)Exception::fromHResult("CreateFileW", "System::File::open", hresult);
    // The note holds the path on its first line and the system's reason on the second.
    throw Exception::fromMessageFormat("System::File::open", "failed to open file.", L"%s\n%s", path,
                                       System::utf8ToWide(Exception::messageOf(hresult)));
}

void File::readBlock(void* buffer, std::uint32_t count) {
    std::size_t done = 0;
    if (const std::int32_t error = stream_.read(buffer, count, done))
        fail(Exception::fromHResult("ReadFile", "System::File::readBlock", Exception::hresultFromError(error)));
    // The end of the file is not an error to the stream: with 10 bytes left and 16 asked for, it
    // can report success with done at 10. The buffer may then be partly filled.
    if (done != count) fail(Exception::fromWin32Error("System::File::readBlock", Platform::Os::ERROR_READ_FAULT));
}

void File::write(const void* buffer, std::uint32_t count) {
    std::size_t done = 0;
    if (const std::int32_t error = stream_.write(buffer, count, done))
        fail(Exception::fromHResult("WriteFile", "System::File::write", Exception::hresultFromError(error)));
    // A short write marks the file as failed as well, so a replacing write with a gap in it is not
    // committed.
    if (done != count) fail(Exception::fromWin32Error("System::File::write", Platform::Os::ERROR_WRITE_FAULT));
}

void File::writeAt(std::uint64_t position, const Piece* pieces, std::size_t count) {
    std::size_t total = 0;
    // The stream reports one byte count for the whole group, so it is checked against the sum of
    // the pieces.
    for (std::size_t i = 0; i < count; ++i) total += pieces[i].size;
    std::size_t done = 0;
    bool seekFailed = false;
    if (const std::int32_t error = stream_.writeAt(position, pieces, count, done, seekFailed)) {
        // seekFailed only selects the call and place named in the log; both cases mark the file as
        // failed.
        if (seekFailed)
            fail(Exception::fromHResult("SetFilePointerEx", "System::File::seek", Exception::hresultFromError(error)));
        fail(Exception::fromHResult("WriteFile", "System::File::write", Exception::hresultFromError(error)));
    }
    if (done != total) fail(Exception::fromWin32Error("System::File::write", Platform::Os::ERROR_WRITE_FAULT));
}

bool File::writeDirect(std::uint64_t position, const void* buffer, std::size_t count) {
    std::size_t done = 0;
    const std::int32_t error = stream_.writeDirect(position, buffer, count, done);
    // A refusal with nothing written is not a failure: failed_ stays clear and the caller can send
    // the same range through writeAt. Once some bytes have gone out, the same error number is a
    // real failure.
    if (error == Platform::Os::ERROR_INVALID_PARAMETER && done == 0) return false;
    if (error) fail(Exception::fromHResult("WriteFile", "System::File::write", Exception::hresultFromError(error)));
    if (done != count) fail(Exception::fromWin32Error("System::File::write", Platform::Os::ERROR_WRITE_FAULT));
    return true;
}

void File::write(std::string_view bytes) {
    // The block write takes a 32-bit count, so longer text goes out in parts: 5 GiB becomes
    // 4294967295 bytes and then 1073741825. Empty text still makes one write of zero bytes.
    constexpr std::size_t kChunk = std::numeric_limits<std::uint32_t>::max();
    do {
        const std::size_t part = std::min(bytes.size(), kChunk);
        write(bytes.data(), static_cast<std::uint32_t>(part));
        bytes.remove_prefix(part);
    } while (!bytes.empty());
}

// A failed seek also blocks a pending replace, because later writes would land in the wrong place.
void File::seek(std::int64_t position) {
    if (const std::int32_t error = stream_.seek(position))
        fail(Exception::fromHResult("SetFilePointerEx", "System::File::seek", Exception::hresultFromError(error)));
}

// Throws without going through fail, so a failed size query does not stop a later commit.
std::uint64_t File::getSize() const {
    std::uint64_t bytes = 0;
    if (const std::int32_t error = stream_.size(bytes))
        throw Exception::fromHResult("GetFileSizeEx", "System::File::getSize", Exception::hresultFromError(error));
    return bytes;
}

void File::commit() {
    // Makes a second call harmless, such as close() after commit().
    if (!stream_.isOpen()) return;
    // Reached when a caller swallowed an earlier failure and commits anyway. The new content is
    // dropped and the save is reported as failed rather than seeming to succeed.
    if (stream_.pendingReplace() && failed_) {
        stream_.discard();
        throw Exception::fromMessageFormat("System::File::commit", "failed to save file.", L"%s", path_);
    }
    // The exception built first serves to log the call and its error number; the one thrown
    // carries the path for the user.
    if (const std::int32_t error = stream_.commit()) {
        (void)Exception::fromHResult("MoveFileExW", "System::File::commit", Exception::hresultFromError(error));
        throw Exception::fromMessageFormat("System::File::commit", "failed to save file.", L"%s", path_);
    }
}

void File::discard() { stream_.discard(); }

bool File::read(const std::wstring& path, std::wstring& text) {
    try {
        File file;
        file.open(path, kRead);
        const auto size = static_cast<std::uint32_t>(file.getSize() & 0xFFFFFFFFu);
        // A failed allocation ends in the catch below like any other standard exception. So does a
        // file that shrinks after its size was taken, because readBlock then comes up short.
        std::string bytes(size, '\0');
        file.readBlock(bytes.data(), size);
        file.close();
        // The cut comes before decoding, so bytes after the first zero cannot influence which
        // encoding is chosen.
        const std::size_t zero = bytes.find('\0');
        if (zero != std::string::npos) bytes.resize(zero);
        // Assigned last, so the caller's text keeps its old content when false is returned.
        text = legacyTextToWide(bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

Exception::Error File::createDirectoryError(std::int32_t result) {
    return Exception::fromHResult("SHCreateDirectory", "System::File::createDirectory",
                                  Exception::hresultFromError(result));
}

void File::createDirectory(const std::wstring& path) {
    if (unnamable(path)) throw createDirectoryError(Platform::Os::ERROR_INVALID_NAME);
    const std::int32_t result = Platform::Os::createDirectories(nativePath(path));
    // An existing folder counts as success, so callers can ask for a folder without testing for it
    // first.
    if (result == Platform::Os::ERROR_SUCCESS || result == Platform::Os::ERROR_ALREADY_EXISTS) return;
    throw createDirectoryError(result);
}

std::wstring File::getSystemDirectory() {
    std::string folder;
    // A missing data folder is an error here, while getHomeDirectory answers its own failure with
    // an empty text that callers must test for.
    if (const std::int32_t error = Platform::Os::userDataFolder(folder))
        throw Exception::fromHResult("SHGetKnownFolderPath", "System::File::getSystemDirectory",
                                     Exception::hresultFromError(error));
    return utf8ToWide(folder);
}

std::wstring File::getHomeDirectory() {
    std::string folder;
    if (Platform::Os::userHomeFolder(folder) != Platform::Os::ERROR_SUCCESS) return {};
    return utf8ToWide(folder);
}

std::vector<File::FileInfo> File::findFiles(const std::wstring& pattern, const wchar_t* folder) {
    std::vector<FileInfo> list;
    try {
        Listing listing;
        if (!listPattern(pattern, listing)) return list;
        // Names whose extension has another length than the pattern's are left out; "*" and "*.*" therefore
        // list nothing.
        const std::size_t wanted = extensionLength(listing.namePattern);
        if (wanted == 0) return list;
        std::wstring prefix;
        if (folder) {
            prefix = folder;
            FileName::expand(prefix);
            // An empty folder text would turn into "/" here, which is why findFilesOfPattern
            // passes no folder at all in that case.
            if (prefix.empty() || prefix.back() != L'/') prefix += L'/';
        }
        for (const auto& entry : listing.entries) {
            // Only files: a pipe, socket or device named like one would block or mislead whoever opens it.
            if (!entry.regular || !isAddressable(entry.name)) continue;
            const std::wstring name = utf8ToWide(entry.name);
            // Both tests are needed: "*.t?*" matches "a.text" as a wildcard, but its extension
            // length is 3 and the name's is 4, so the file is left out.
            if (extensionLength(name) != wanted || !wildcardMatch(listing.namePattern, name)) continue;
            list.push_back(infoOf(entry, folder ? prefix + name : name));
        }
        sortByName(list);
    } catch (const std::exception&) {
        // A failure midway gives up the entries found so far, so a caller does not get a partial
        // list.
        list.clear();
    }
    return list;
}

std::vector<File::FileInfo> File::findFilesOfPattern(const std::wstring& pattern) {
    // The folder is taken from the pattern as written; findFiles expands it separately for the
    // search and for the prefix, so both name the same place.
    const std::wstring folder = FileName::getDirectory(pattern);
    // A pattern without a folder lists the names alone.
    return folder.empty() ? findFiles(pattern) : findFiles(pattern, folder.c_str());
}

std::vector<File::FileInfo> File::findDirectories(const std::wstring& pattern) {
    std::vector<FileInfo> list;
    try {
        Listing listing;
        if (!listPattern(pattern, listing)) return list;
        for (const auto& entry : listing.entries) {
            // The leading-dot test also removes "." and "..", which would lead a caller that
            // descends into sub-folders round in circles.
            if (!entry.directory || entry.name.empty() || entry.name[0] == '.' || !isAddressable(entry.name)) continue;
            const std::wstring name = utf8ToWide(entry.name);
            // The extension-length rule of findFiles does not apply here, so "*" lists the
            // sub-folders.
            if (!wildcardMatch(listing.namePattern, name)) continue;
            list.push_back(infoOf(entry, name));
        }
        sortByName(list);
    } catch (const std::exception&) {
        list.clear();
    }
    return list;
}

// Case matters here, unlike in the listings' own order. The pointers refer to the elements of
// list, so adding to it or sorting it afterwards can leave them dangling or pointing at other
// entries.
std::vector<const File::FileInfo*> File::sortFileList(const std::vector<FileInfo>& list) {
    std::vector<const FileInfo*> sorted;
    sorted.reserve(list.size());
    for (const FileInfo& info : list) sorted.push_back(&info);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const FileInfo* a, const FileInfo* b) { return utf16Less(a->path, b->path); });
    return sorted;
}

// The check has to come first: a name cut at a NUL could report a different file as existing.
bool File::exists(const std::wstring& path) { return !unnamable(path) && Platform::Os::exists(nativePath(path)); }

bool File::isDirectory(const std::wstring& path) {
    return !unnamable(path) && Platform::Os::isDirectory(nativePath(path));
}

bool File::isPresentButUnreadable(const std::wstring& path) {
    if (unnamable(path)) return false;
    const std::string native = nativePath(path);
    // Folders are answered before the probe, so the result does not depend on how opening a folder
    // for reading turns out.
    if (Platform::Os::isDirectory(native)) return true;
    Platform::Os::FileStream probe;
    const std::int32_t error = probe.open(native, Platform::Os::FileStream::Mode::Read);
    if (error == Platform::Os::ERROR_SUCCESS) {
        probe.discard();
        return false;
    }
    // Just the two "not found" numbers mean that nothing is there. Other errors, such as denied
    // access, count as present, which keeps a caller from overwriting content it could not read.
    return error != Platform::Os::ERROR_FILE_NOT_FOUND && error != Platform::Os::ERROR_PATH_NOT_FOUND;
}

std::int32_t File::deleteFile(const std::wstring& path) {
    if (unnamable(path)) return Platform::Os::ERROR_INVALID_NAME;
    return Platform::Os::removeFile(nativePath(path));
}

// Both names are checked before the system is called, so a bad target name leaves the disk
// untouched.
std::int32_t File::copyFile(const std::wstring& from, const std::wstring& to) {
    if (unnamable(from) || unnamable(to)) return Platform::Os::ERROR_INVALID_NAME;
    return Platform::Os::copyFile(nativePath(from), nativePath(to));
}

std::size_t File::removeAbandonedTemporaries(const std::wstring& folder) {
    if (unnamable(folder)) return 0;
    // Expanded here because nativePath leaves path variables as they are; the log line then shows
    // the real folder as well.
    const std::wstring expanded = FileName::expanded(folder);
    const std::size_t removed = FileStream::removeAbandonedTemporaries(nativePath(expanded));
    if (removed > 0)
        Log::info("System::File::removeAbandonedTemporaries", L"removed %d abandoned temporary files in %s",
                  static_cast<int>(removed), expanded);
    return removed;
}

}  // namespace System
