#pragma once
// The program's one wrapper of an open file, with a fixed table of open modes, whole-block transfers that
// treat a short transfer as an error, a whole-file text reader, folder creation and directory listings.
//
//   mode 0  kRead        read; others may read (also while the log writer writes)
//   mode 1  kReplace     write a new content for the whole file; nobody else may open it meanwhile
//   mode 2  kWriteShared write, replacing the content in place; others may read (the log file)
//   mode 3  kOpenAlways  write, opening or creating without truncation; others may read
//   mode 4  kScratch     read and write, replaced, owner-only, removed when closed
//
// Saving a whole file (mode 1) never destroys the previous file: the new content goes to a temporary
// file in the same folder and takes the target's place, in one rename, when the file is committed.
//
//     System::File file;
//     file.open(path, System::File::kReplace);
//     file.write(text);          // a failure throws; the old file stays as it was
//     file.commit();             // the target now holds the new text (throws when that fails)
//
// A replacing File that is destroyed without commit() commits too, unless an exception is unwinding past
// it or one of its operations failed: then the new content is dropped and the target stays untouched.
// discard() drops it on purpose. Failures of commit() in the destructor are logged, not thrown, so call
// commit() where a failed save must be reported.
//
// Paths may use "\" or "/" as separators; callers expand path variables first (System::FileName).
// A File, a listing or its results belong to the thread that uses them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/FileStream.h"
#include "system/Exception.h"

namespace System {

class File {
public:
    static constexpr std::int32_t kRead = 0;
    static constexpr std::int32_t kReplace = 1;
    static constexpr std::int32_t kWriteShared = 2;
    static constexpr std::int32_t kOpenAlways = 3;
    static constexpr std::int32_t kScratch = 4;

    // One entry of a directory listing.
    struct FileInfo {
        std::wstring path;
        std::uint32_t size = 0;           // the low 32 bits of the size in bytes
        std::uint64_t lastWriteTime = 0;  // 100-nanosecond units since 1601-01-01 UTC
    };

    File() = default;
    File(const std::wstring& path, std::int32_t mode) { open(path, mode); }
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens path with a mode of the table, closing an open file first (a replacing write
    // commits unless one of its operations failed). A failure throws
    // "failed to open file." with the path as note, after logging the failed call "CreateFileW".
    void open(const std::wstring& path, std::int32_t mode);
    // open that reports a failed open instead of throwing: 0, or the Windows error number (nothing is
    // logged), for callers that name the failure in their own terms.
    std::int32_t tryOpen(const std::wstring& path, std::int32_t mode);
    bool isOpen() const { return stream_.isOpen(); }

    // Reads exactly count bytes; fewer (the end of the file) throws the read fault (error 30).
    void readBlock(void* buffer, std::uint32_t count);
    // Writes exactly count bytes; fewer throws the write fault (error 29).
    void write(const void* buffer, std::uint32_t count);
    void write(std::string_view bytes);
    using Piece = Platform::Os::FileStream::Piece;
    // Writes the pieces one after the other from position on, leaving the file's position where it was
    // (for a file without positions, a pipe, it is moved there first). Fails as write and seek do.
    void writeAt(std::uint64_t position, const Piece* pieces, std::size_t count);
    // Has the system start putting that range on disk now rather than at commit; never waits for the disk
    // and never fails (a failure of the disk shows in commit()).
    void startWriteBack(std::uint64_t position, std::uint64_t size) { stream_.startWriteBack(position, size); }
    // Writes that go from memory to the disk past the system's cache (for files of many megabytes): the
    // alignment of memory, position and size they need, or 0 when this file cannot be written so.
    std::size_t openDirectWrites() { return stream_.openDirect(); }
    // One such write of aligned bytes; false when the system refuses it (write it with writeAt then).
    // Fails as write does.
    bool writeDirect(std::uint64_t position, const void* buffer, std::size_t count);
    // Sets the position to that many bytes from the start.
    void seek(std::int64_t position);
    // The size of the open file in bytes.
    std::uint64_t getSize() const;

    // Closes the file; a replacing write first puts the new content in the target's place. Throws when that
    // fails ("failed to save file." with the path as note); the target is then as it was.
    void commit();
    void close() { commit(); }
    // Closes the file; a replacing write is dropped and the target stays as it was.
    void discard();

    // Reads a whole text file: UTF-8 when the bytes up to the first zero byte are valid UTF-8, otherwise
    // Shift-JIS (code page 932, a damaged byte costing one character), and the system's code page only
    // when no Shift-JIS converter is at hand (System::legacyTextToWide). A byte-order mark stays; text after
    // a zero byte is dropped. Never throws: false on any failure (already logged).
    static bool read(const std::wstring& path, std::wstring& text);

    // Creates the folder and its missing parents; an existing folder is fine. Throws otherwise.
    static void createDirectory(const std::wstring& path);
    // The error of a failed folder creation (result: a Windows error number).
    [[nodiscard]] static Exception::Error createDirectoryError(std::int32_t result);
    // The user's folder for program data (the data folder "mobrix2" lies in it).
    static std::wstring getSystemDirectory();
    // The user's home folder without a trailing separator; empty when the system names none.
    static std::wstring getHomeDirectory();

    // Every file matching pattern (a folder and a name with "*" and "?", compared without case) whose
    // extension has the pattern's length ("*" and "*.*" list nothing), in name order. Files are regular files
    // and links to them (no pipes, sockets or devices), with names that a path can give back (UTF-8, no
    // "\"). path is folder + "/" +
    // name when a folder (path variables allowed) is given, the name alone otherwise. Never fails: a missing
    // folder or a bad pattern gives an empty list.
    static std::vector<FileInfo> findFiles(const std::wstring& pattern, const wchar_t* folder = nullptr);
    // findFiles in the pattern's own folder (path variables allowed): each path is that folder + "/" + name,
    // or the name alone for a pattern without a folder.
    static std::vector<FileInfo> findFilesOfPattern(const std::wstring& pattern);
    // The sub-folders matching pattern, each with its name alone, in name order; names beginning with "."
    // are left out, and so are names that a path cannot give back (as for findFiles).
    static std::vector<FileInfo> findDirectories(const std::wstring& pattern);
    // Pointers into list in the order of path (code units of UTF-16, so "B" before "a"). The list must
    // outlive them.
    static std::vector<const FileInfo*> sortFileList(const std::vector<FileInfo>& list);

    static bool exists(const std::wstring& path);
    static bool isDirectory(const std::wstring& path);
    // Whether something is there by the name that cannot be read as a file now (a folder, a file the user
    // may not read, one another writer holds): a missing file is none. A caller that takes such a file for
    // an empty one would lose what it holds when it writes the file again.
    static bool isPresentButUnreadable(const std::wstring& path);
    // Removes a file: 0, or the Windows error number (32 while a File of the program has it open).
    static std::int32_t deleteFile(const std::wstring& path);
    // Copies a file over another, replacing it safely as mode 1 does: 0, or the Windows error number.
    static std::int32_t copyFile(const std::wstring& from, const std::wstring& to);
    // Removes the temporary files that writers killed while replacing a file in folder (path variables
    // allowed) left behind; a file that a live writer still writes stays. Returns how many went.
    static std::size_t removeAbandonedTemporaries(const std::wstring& folder);

private:
    // Throws after marking a pending replace as failed.
    [[noreturn]] void fail(Exception::Error error);

    Platform::Os::FileStream stream_;
    std::wstring path_;
    bool failed_ = false;
    int exceptionsAtOpen_ = 0;
};

}  // namespace System
