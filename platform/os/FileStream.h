#pragma once
// One open file with the sharing rules and the create behaviour of the program's five open modes.
//
// Sharing is emulated with open-file-description locks on two bytes far past any content ("read" and
// "write"), so that it holds between the streams of one process as well as between processes of the
// program (other programs are not bound by it, as usual on this platform):
//   Read        read; others may read and may write through WriteShared/OpenAlways (the log stays readable)
//   Replace     write; nobody else may open the target while the new content is written
//   WriteShared write, replacing the content; others may read, nobody else may write
//   OpenAlways  write, opening or creating without truncation; others may read, nobody else may write
//   Scratch     read and write, replaced, owner-only, removed when closed; nobody else may open it
//
// Replace never writes into the target: the content goes to a temporary file in the target's folder, and
// commit() puts it in the target's place in one rename (after flushing it to disk), keeping the target's
// permission bits. A stream closed without commit, a failed commit or a crash leave the previous file
// untouched. The temporary file is ".<name>.<8 letters>.tmp", with the name cut where the whole would pass
// the folder's name limit; its writer holds a lock on it until the rename, so one that a killed writer
// left behind is known by the lock nobody holds: the next replace of the same target removes it, and
// removeAbandonedTemporaries clears a whole folder. A target that is not a regular file (a device, a
// pipe) is written directly.
//
// Every function returns 0 or a Windows error number (platform/os/HResult.h). Not thread-safe: one owner.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform::Os {

class FileStream {
public:
    enum class Mode { Read = 0, Replace = 1, WriteShared = 2, OpenAlways = 3, Scratch = 4 };

    FileStream() = default;
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Opens path (UTF-8, '/' separators) in the mode; an open stream is discarded first.
    std::int32_t open(const std::string& path, Mode mode);
    bool isOpen() const { return fd_ >= 0; }
    // True while a Replace stream has content waiting for commit().
    bool pendingReplace() const { return !temporary_.empty(); }

    // Reads until count bytes or the end of the file; done tells how many arrived.
    std::int32_t read(void* buffer, std::size_t count, std::size_t& done);
    // Writes all count bytes unless an error stops it; done tells how many went out.
    std::int32_t write(const void* buffer, std::size_t count, std::size_t& done);
    // One run of bytes of a gathered write.
    struct Piece {
        const void* data;
        std::size_t size;
    };
    // Writes the pieces one after the other from position on, without moving the stream's position: all
    // of them unless an error stops it; done tells how many bytes went out. A stream that cannot be
    // written at a position (a pipe) is positioned first; seekFailed then tells that the positioning was
    // what failed.
    std::int32_t writeAt(std::uint64_t position, const Piece* pieces, std::size_t count, std::size_t& done,
                         bool& seekFailed);
    // Has the system start putting the bytes of the range on disk without waiting for them, so that the
    // flush of commit() finds little left to do. Only a hint: a file that cannot take it is left alone,
    // and a failure of the disk shows in commit().
    void startWriteBack(std::uint64_t position, std::uint64_t size);
    // Writes past the system's cache: a second descriptor of the same file whose writes go from the
    // caller's memory to the disk, without the cache's pages being made, filled and written back. The
    // result is the alignment that the memory, the position and the size of each such write need, or 0
    // when the file cannot be written so (not a regular file, a file system without it).
    std::size_t openDirect();
    // One such write; returns ERROR_INVALID_PARAMETER when the system refuses this write so (then write it
    // as usual), else as write.
    std::int32_t writeDirect(std::uint64_t position, const void* buffer, std::size_t count, std::size_t& done);
    std::int32_t seek(std::int64_t position);
    std::int32_t size(std::uint64_t& bytes) const;

    // Closes the stream; for Replace, first puts the new content in the target's place. On an error the
    // stream is closed too and the target is as it was.
    std::int32_t commit();
    // Closes the stream; a pending replace is dropped and the target stays as it was.
    void discard();

    // Removes the temporary files of any target in folder whose writer has gone (a live writer's file
    // stays); returns how many.
    static std::size_t removeAbandonedTemporaries(const std::string& folder);
    // The start of the names of target's temporary files (its name, cut to fit, between dots).
    static std::string temporaryPrefix(const std::string& target);

private:
    void closeAll();
    // Replace: the existing target is locked, and a temporary file beside it takes the writes.
    std::int32_t openReplace(const std::string& path);
    // The temporary file beside the target that a replace writes into.
    std::int32_t createTemporary(const std::string& target);

    int fd_ = -1;
    int directFd_ = -1;          // openDirect: the same file, written past the cache
    int targetLock_ = -1;        // Replace: the existing target, held open for its sharing locks
    int temporaryLock_ = -1;     // Replace: the temporary file's writer lock, held until the rename
    std::string target_;         // Replace: the file that commit() replaces
    std::string temporary_;      // Replace: the file being written
    std::string removeOnClose_;  // Scratch: the file to remove when closed
};

}  // namespace Platform::Os
