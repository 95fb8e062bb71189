#include "platform/os/FileStream.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/os/HResult.h"

namespace Platform::Os {
namespace {

// The two sharing bytes, far past any content a file of the program can have.
constexpr off_t kLockBase = static_cast<off_t>(0x7FFFFFFF00000000LL);
constexpr int kReadByte = 0;
constexpr int kWriteByte = 1;

enum class LockResult { Taken, Conflict, Unsupported };

LockResult lockByte(int fd, int which, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kLockBase + which;
    lock.l_len = 1;
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return LockResult::Taken;
    // A file system without these locks cannot share-check; the file still opens.
    return errno == EAGAIN || errno == EACCES ? LockResult::Conflict : LockResult::Unsupported;
}

bool lockAll(int fd, std::initializer_list<std::pair<int, short>> locks) {
    for (const auto& [which, type] : locks)
        if (lockByte(fd, which, type) == LockResult::Conflict) return false;
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The error of a failed open: a missing folder reads "path not found", as users know it.
std::int32_t openError(const std::string& path, int error) {
    if (error == ENOENT) {
        struct stat st {};
        if (stat(folderOf(path).c_str(), &st) != 0) return ERROR_PATH_NOT_FOUND;
        return ERROR_FILE_NOT_FOUND;
    }
    return errorFromErrno(error);
}

// Opens without blocking on pipes, then makes the descriptor blocking again.
int openBlocking(const std::string& path, int flags, mode_t mode = 0) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0) return -1;
    const int current = fcntl(fd, F_GETFL);
    if (current >= 0) fcntl(fd, F_SETFL, current & ~O_NONBLOCK);
    return fd;
}

std::string randomSuffix() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 generator(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        static_cast<std::uint64_t>(getpid()));
    std::string suffix(8, 'a');
    for (char& c : suffix) c = kLetters[generator() % (sizeof kLetters - 1)];
    return suffix;
}

// A temporary file's name: "." + the target's name + "." + 8 letters + ".tmp". The target's name is cut
// (at a character boundary) where the whole would pass the folder's name limit, so every name that may
// be saved can be saved.
constexpr std::size_t kSuffixLength = 8;
constexpr std::size_t kNameOverhead = 1 + 1 + kSuffixLength + 4;

std::size_t nameLimit(const std::string& folder) {
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > static_cast<long>(kNameOverhead) ? static_cast<std::size_t>(limit) : 255;
}

std::string temporaryStem(const std::string& folder, const std::string& name) {
    std::size_t keep = name.size();
    const std::size_t limit = nameLimit(folder);
    if (keep + kNameOverhead > limit) {
        keep = limit - kNameOverhead;
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    }
    return "." + name.substr(0, keep) + ".";
}

bool isSuffix(const std::string& name, std::size_t from) {
    if (name.size() != from + kSuffixLength + 4 || name.compare(from + kSuffixLength, 4, ".tmp") != 0) return false;
    for (std::size_t i = from; i < from + kSuffixLength; ++i)
        if (!((name[i] >= 'a' && name[i] <= 'z') || (name[i] >= '0' && name[i] <= '9'))) return false;
    return true;
}

// One of our temporary files, of any target (stem empty) or of the target with that stem.
bool isTemporaryName(const std::string& name, const std::string& stem) {
    if (!stem.empty()) return name.compare(0, stem.size(), stem) == 0 && isSuffix(name, stem.size());
    if (name.size() < kNameOverhead + 1 || name[0] != '.') return false;
    const std::size_t dot = name.size() - kSuffixLength - 5;
    return dot > 1 && name[dot] == '.' && isSuffix(name, dot + 1);
}

// A temporary file whose writer has gone: its writer holds a lock on it from creation to rename, so a
// lock that can be had means nobody writes it any more. The lock is held while the name is checked and
// removed, so a writer that just created the file sees its loss and takes another name.
bool removeIfAbandoned(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool removed = false;
    struct stat opened {};
    struct stat named {};
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
        removed = unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

std::size_t removeAbandonedIn(const std::string& folder, const std::string& stem) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir))
        if (isTemporaryName(entry->d_name, stem)) names.emplace_back(entry->d_name);
    closedir(dir);
    std::size_t removed = 0;
    const std::string base = folder == "/" ? std::string() : folder;
    for (const std::string& name : names)
        if (removeIfAbandoned(base + "/" + name)) ++removed;
    return removed;
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

}  // namespace

FileStream::~FileStream() { discard(); }

void FileStream::closeAll() {
    if (directFd_ >= 0) ::close(directFd_);
    directFd_ = -1;
    if (fd_ >= 0) ::close(fd_);
    if (targetLock_ >= 0) ::close(targetLock_);
    if (temporaryLock_ >= 0) ::close(temporaryLock_);
    fd_ = -1;
    targetLock_ = -1;
    temporaryLock_ = -1;
    target_.clear();
    temporary_.clear();
    removeOnClose_.clear();
}

void FileStream::discard() {
    const std::string temporary = temporary_;
    const std::string scratch = removeOnClose_;
    closeAll();
    if (!temporary.empty()) unlink(temporary.c_str());
    if (!scratch.empty()) unlink(scratch.c_str());
}

namespace {

// Read: shared with other readers, refused while a writer holds the file.
std::int32_t openForReading(const std::string& path, int& out) {
    const int fd = openBlocking(path, O_RDONLY);
    if (fd < 0) return openError(path, errno);
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return ERROR_ACCESS_DENIED;
    }
    if (!lockAll(fd, {{kReadByte, F_RDLCK}})) {
        ::close(fd);
        return ERROR_SHARING_VIOLATION;
    }
    out = fd;
    return ERROR_SUCCESS;
}

// A new file, created without a name, given its writer lock and only then linked under its name: whoever
// finds the name (another instance clearing old files checks the sharing locks before it deletes) finds
// the file locked. -1 when the name appeared meanwhile or the file system has no unnamed files.
int createLocked(const std::string& path) {
    const int fd = ::open(folderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (lockByte(fd, kWriteByte, F_WRLCK) == LockResult::Conflict ||
        linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// WriteShared (emptied) and OpenAlways (kept as it is): one writer at a time, readers allowed.
std::int32_t openForWriting(const std::string& path, bool truncate, int& out) {
    int fd = openBlocking(path, O_WRONLY);
    if (fd < 0 && errno == ENOENT) {
        fd = createLocked(path);
        if (fd >= 0) {
            out = fd;
            return ERROR_SUCCESS;
        }
        // A name that appeared meanwhile, a dangling link or a file system without unnamed files.
        fd = openBlocking(path, O_WRONLY | O_CREAT, 0666);
    }
    if (fd < 0) return openError(path, errno);
    if (!lockAll(fd, {{kWriteByte, F_WRLCK}})) {
        ::close(fd);
        return ERROR_SHARING_VIOLATION;
    }
    // Truncated only once the sharing check has passed, so a refused open changes nothing.
    if (truncate && ftruncate(fd, 0) != 0) {
        struct stat st {};
        if (fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) {
            const int error = errno;
            ::close(fd);
            return errorFromErrno(error);
        }
    }
    out = fd;
    return ERROR_SUCCESS;
}

// Scratch: nobody else reads or writes it; emptied at once.
std::int32_t openScratch(const std::string& path, int& out) {
    const int fd = openBlocking(path, O_RDWR | O_CREAT, 0600);
    if (fd < 0) return openError(path, errno);
    if (!lockAll(fd, {{kReadByte, F_WRLCK}, {kWriteByte, F_WRLCK}})) {
        ::close(fd);
        return ERROR_SHARING_VIOLATION;
    }
    if (ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return errorFromErrno(error);
    }
    out = fd;
    return ERROR_SUCCESS;
}

// The real file behind a symbolic link, so that a replace keeps the link a link.
std::string replaceTarget(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(path.c_str(), nullptr)) {
            std::string target = real;
            std::free(real);
            return target;
        }
    }
    return path;
}

}  // namespace

std::int32_t FileStream::open(const std::string& path, Mode mode) {
    discard();
    if (path.empty()) return ERROR_PATH_NOT_FOUND;
    int fd = -1;
    std::int32_t result = ERROR_SUCCESS;
    switch (mode) {
        case Mode::Read:
            result = openForReading(path, fd);
            break;
        case Mode::WriteShared:
        case Mode::OpenAlways:
            result = openForWriting(path, mode == Mode::WriteShared, fd);
            break;
        case Mode::Scratch:
            result = openScratch(path, fd);
            if (result == ERROR_SUCCESS) removeOnClose_ = path;
            break;
        case Mode::Replace:
            return openReplace(path);
    }
    if (result == ERROR_SUCCESS) fd_ = fd;
    return result;
}

std::int32_t FileStream::openReplace(const std::string& path) {
    const std::string target = replaceTarget(path);
    struct stat st {};
    const bool exists = stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return openError(target, errno);
    if (exists) {
        if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
        if (!S_ISREG(st.st_mode)) {
            // A device or a pipe is written in place: there is nothing to replace.
            const int fd = openBlocking(target, O_WRONLY);
            if (fd < 0) return openError(target, errno);
            fd_ = fd;
            return ERROR_SUCCESS;
        }
        // A read-only file is not replaced, even though its folder would allow the rename.
        if (access(target.c_str(), W_OK) != 0) return errorFromErrno(errno);
        const int lock = openBlocking(target, O_WRONLY);
        if (lock < 0) return openError(target, errno);
        if (!lockAll(lock, {{kReadByte, F_WRLCK}, {kWriteByte, F_WRLCK}})) {
            ::close(lock);
            return ERROR_SHARING_VIOLATION;
        }
        targetLock_ = lock;
    }
    const std::int32_t result = createTemporary(target);
    if (result == ERROR_SUCCESS && exists) {
        // The new file takes the place of the old one with its permissions and, where allowed, its owner.
        fchmod(fd_, st.st_mode & 07777);
        if (fchown(fd_, st.st_uid, st.st_gid) != 0) {
            // Only the owner or root may give a file away; the new file stays ours then.
        }
    }
    return result;
}

std::int32_t FileStream::createTemporary(const std::string& target) {
    const std::string folder = folderOf(target);
    const std::string stem = temporaryStem(folder, nameOf(target));
    // What an earlier writer of this target left behind when it was killed.
    removeAbandonedIn(folder, stem);
    const std::string prefix = (folder == "/" ? std::string() : folder) + "/" + stem;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = prefix + randomSuffix() + ".tmp";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            const std::int32_t error = errno == ENOENT ? ERROR_PATH_NOT_FOUND : errorFromErrno(errno);
            closeAll();
            return error;
        }
        // The lock tells a cleaner that this file is being written. A cleaner that locked it first
        // removes it: then another name is taken.
        struct stat opened {};
        struct stat named {};
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &opened) != 0 || lstat(temporary.c_str(), &named) != 0 ||
            named.st_ino != opened.st_ino || named.st_dev != opened.st_dev) {
            ::close(fd);
            continue;
        }
        // A second descriptor of the same open file keeps the lock from the close to the rename.
        const int lock = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (lock < 0) {
            const std::int32_t error = errorFromErrno(errno);
            ::close(fd);
            unlink(temporary.c_str());
            closeAll();
            return error;
        }
        fd_ = fd;
        temporaryLock_ = lock;
        target_ = target;
        temporary_ = temporary;
        return ERROR_SUCCESS;
    }
    closeAll();
    return ERROR_FILE_EXISTS;
}

std::int32_t FileStream::read(void* buffer, std::size_t count, std::size_t& done) {
    done = 0;
    if (fd_ < 0) return ERROR_INVALID_HANDLE;
    auto* bytes = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = ::read(fd_, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EBADF ? ERROR_ACCESS_DENIED : errorFromErrno(errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return ERROR_SUCCESS;
}

std::int32_t FileStream::write(const void* buffer, std::size_t count, std::size_t& done) {
    // Written a piece at a time: one write() of several megabytes has the kernel take the page cache for
    // it in large blocks, which it prepares on a slow path (measured on ext4: 6 MiB writes 0.29 GB/s, 1 MiB
    // writes 3.5 GB/s). A frame of an uncompressed video is such a write.
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    done = 0;
    if (fd_ < 0) return ERROR_INVALID_HANDLE;
    const auto* bytes = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(fd_, bytes + done, std::min(count - done, kPiece));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EBADF ? ERROR_ACCESS_DENIED : errorFromErrno(errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return ERROR_SUCCESS;
}

std::int32_t FileStream::writeAt(std::uint64_t position, const Piece* pieces, std::size_t count, std::size_t& done,
                                 bool& seekFailed) {
    // As write: a call takes at most a megabyte.
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    constexpr int kMaxVectors = 64;
    done = 0;
    seekFailed = false;
    if (fd_ < 0) return ERROR_INVALID_HANDLE;
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) total += pieces[i].size;
    bool positioned = false;            // a stream without positions: placed once, then written in order
    std::size_t piece = 0, offset = 0;  // the first byte not yet written
    while (piece < count && pieces[piece].size == 0) ++piece;
    while (done < total) {
        iovec vectors[kMaxVectors];
        int used = 0;
        std::size_t bytes = 0;
        // Each call ends on a megabyte of the file, so the calls after a first short one are whole,
        // aligned megabytes.
        const std::size_t limit = kPiece - static_cast<std::size_t>((position + done) % kPiece);
        for (std::size_t p = piece, o = offset; p < count && used < kMaxVectors && bytes < limit; ++p, o = 0) {
            const std::size_t take = std::min(pieces[p].size - o, limit - bytes);
            if (take == 0) continue;
            vectors[used++] = {const_cast<char*>(static_cast<const char*>(pieces[p].data)) + o, take};
            bytes += take;
        }
        ssize_t n = -1;
        if (!positioned) {
            n = ::pwritev(fd_, vectors, used, static_cast<off_t>(position + done));
            if (n < 0 && errno == ESPIPE) {
                if (lseek(fd_, static_cast<off_t>(position + done), SEEK_SET) < 0) {
                    seekFailed = true;
                    return errorFromErrno(errno);
                }
                positioned = true;
            }
        }
        if (positioned) n = ::writev(fd_, vectors, used);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EBADF ? ERROR_ACCESS_DENIED : errorFromErrno(errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
        for (std::size_t left = static_cast<std::size_t>(n); left > 0;) {
            const std::size_t step = std::min(left, pieces[piece].size - offset);
            left -= step;
            offset += step;
            if (offset == pieces[piece].size) {
                ++piece;
                offset = 0;
            }
        }
        while (piece < count && pieces[piece].size == 0) ++piece;
    }
    return ERROR_SUCCESS;
}

void FileStream::startWriteBack(std::uint64_t position, std::uint64_t size) {
    if (fd_ < 0 || size == 0) return;
    // The writes are queued to the disk and this returns; a pipe or a device says no, which is fine.
    (void)sync_file_range(fd_, static_cast<off_t>(position), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
}

std::size_t FileStream::openDirect() {
    // The disks' logical blocks are at most this large; a position, size and address aligned to it suit
    // every one of them.
    constexpr std::size_t kAlignment = 4096;
    if (fd_ < 0) return 0;
    if (directFd_ >= 0) return kAlignment;
    // Only a stream opened for writing: the second descriptor must not make a read-only stream writable.
    const int flags = fcntl(fd_, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return 0;
    struct stat st {};
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    // The open file itself, whatever its name is by now.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    const int fd = ::open(self.c_str(), O_WRONLY | O_DIRECT | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || opened.st_ino != st.st_ino || opened.st_dev != st.st_dev) {
        ::close(fd);
        return 0;
    }
    directFd_ = fd;
    return kAlignment;
}

std::int32_t FileStream::writeDirect(std::uint64_t position, const void* buffer, std::size_t count, std::size_t& done) {
    done = 0;
    if (directFd_ < 0) return ERROR_INVALID_PARAMETER;
    const auto* bytes = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t n = ::pwrite(directFd_, bytes + done, count - done, static_cast<off_t>(position + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EINVAL ? ERROR_INVALID_PARAMETER : errorFromErrno(errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return ERROR_SUCCESS;
}

std::int32_t FileStream::seek(std::int64_t position) {
    if (fd_ < 0) return ERROR_INVALID_HANDLE;
    if (position < 0) return ERROR_NEGATIVE_SEEK;
    if (lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) return errorFromErrno(errno);
    return ERROR_SUCCESS;
}

std::int32_t FileStream::size(std::uint64_t& bytes) const {
    bytes = 0;
    if (fd_ < 0) return ERROR_INVALID_HANDLE;
    struct stat st {};
    if (fstat(fd_, &st) != 0) return errorFromErrno(errno);
    bytes = static_cast<std::uint64_t>(st.st_size);
    return ERROR_SUCCESS;
}

std::int32_t FileStream::commit() {
    if (fd_ < 0) return ERROR_INVALID_HANDLE;
    if (temporary_.empty()) {
        const std::string scratch = removeOnClose_;
        const int result = ::close(fd_);
        const int error = errno;
        fd_ = -1;
        closeAll();
        if (!scratch.empty()) unlink(scratch.c_str());
        return result == 0 || error == EINTR ? ERROR_SUCCESS : errorFromErrno(error);
    }
    // The new content is on disk before its name is; otherwise a power cut could leave an empty file.
    if (fsync(fd_) != 0) {
        const int error = errno;
        discard();
        return errorFromErrno(error);
    }
    const int result = ::close(fd_);
    fd_ = -1;
    if (result != 0 && errno != EINTR) {
        const int error = errno;
        discard();
        return errorFromErrno(error);
    }
    if (rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        discard();
        return errorFromErrno(error);
    }
    syncFolder(folderOf(target_));
    temporary_.clear();
    closeAll();
    return ERROR_SUCCESS;
}

std::size_t FileStream::removeAbandonedTemporaries(const std::string& folder) {
    return removeAbandonedIn(folder.empty() ? std::string(".") : folder, std::string());
}

std::string FileStream::temporaryPrefix(const std::string& target) {
    return temporaryStem(folderOf(target), nameOf(target));
}

}  // namespace Platform::Os
