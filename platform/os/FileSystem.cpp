/*
 * Answers questions about folders and files and changes them with direct system calls, handing
 * failed calls' errno to errorFromErrno so that callers see Windows numbers. The functions keep no
 * state between calls; results go into the caller's arguments. Deletion and copying are tied to
 * FileStream: removeFile asks for the locks that open streams hold, and copyFile moves its bytes
 * through two streams and relies on their commit and discard rules. The two functions for the
 * user's folders share one lookup of the home folder and differ in how they check and tidy its
 * result.
 */
#include "platform/os/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/os/FileStream.h"
#include "platform/os/HResult.h"

namespace Platform::Os {
namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t kEpochDifference = 11644473600ULL;

// Times before 1970 are valid file times too; a time before 1601 gives 0 and one beyond the range of a file
// time its largest value.
std::uint64_t fileTime(const struct timespec& time) {
    // One second is 10,000,000 units of 100 ns, so 1970-01-01 plus 1,500 ns gives
    // 116444736000000000 + 15.
    constexpr std::uint64_t kUnitsPerSecond = 10000000ULL;
    constexpr auto kEarliest = -static_cast<std::int64_t>(kEpochDifference);
    const auto seconds = static_cast<std::int64_t>(time.tv_sec);
    if (seconds < kEarliest) return 0;
    // Unsigned, so that the largest times do not overflow.
    const std::uint64_t sinceEpoch = static_cast<std::uint64_t>(seconds) + kEpochDifference;
    constexpr std::uint64_t kLatest = std::numeric_limits<std::uint64_t>::max();
    // The limit leaves one whole second spare, because the fraction added below can reach
    // 9,999,999 units and must not wrap past the largest value.
    if (sinceEpoch > (kLatest - kUnitsPerSecond) / kUnitsPerSecond) return kLatest;
    return sinceEpoch * kUnitsPerSecond + static_cast<std::uint64_t>(time.tv_nsec) / 100;
}

}  // namespace

// The list is cleared before the folder is opened, so a false result leaves it empty. An empty
// folder name means the current folder.
bool listDirectory(const std::string& folder, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    // This descriptor belongs to dir and ends with closedir; it must not be closed on its own.
    const int dirFd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        struct stat st {};
        // Looking names up relative to the open folder avoids building paths. Flag 0 follows
        // links; an entry that cannot be examined, such as one deleted since it was read, is
        // skipped without failing the listing.
        if (fstatat(dirFd, entry->d_name, &st, 0) != 0) continue;
        DirectoryEntry out;
        out.name = entry->d_name;
        out.directory = S_ISDIR(st.st_mode);
        out.regular = S_ISREG(st.st_mode);
        out.size = static_cast<std::uint64_t>(st.st_size);
        out.lastWriteTime = fileTime(st.st_mtim);
        entries.push_back(std::move(out));
    }
    closedir(dir);
    return true;
}

// Works through the path by prefixes: "/a/b//c" tries "/a", "/a/b" and then the whole string.
// Repeated separators are skipped, and a trailing one adds no level.
std::int32_t createDirectories(const std::string& path) {
    if (path.empty()) return ERROR_PATH_NOT_FOUND;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
    // Each missing level from the top; a level that another thread creates meanwhile is fine.
    std::size_t position = path.find_first_not_of('/');
    while (position != std::string::npos) {
        const std::size_t end = path.find('/', position);
        const std::string level = path.substr(0, end);
        if (mkdir(level.c_str(), 0777) != 0) {
            const int error = errno;
            if (error != EEXIST) return errorFromErrno(error);
            // EEXIST also comes back for a file or a broken link, so the level must prove to be a
            // folder. With a file "a/f", creating "a/f" gives ERROR_FILE_EXISTS and creating
            // "a/f/x" gives ERROR_PATH_NOT_FOUND.
            if (stat(level.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return end == std::string::npos ? ERROR_FILE_EXISTS : ERROR_PATH_NOT_FOUND;
        }
        if (end == std::string::npos) break;
        position = path.find_first_not_of('/', end);
    }
    return ERROR_SUCCESS;
}

// Follows links, so a broken link counts as absent, as does a path that cannot be examined.
bool exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::int32_t removeFile(const std::string& path) {
    struct stat st {};
    // lstat looks at the link itself: removing a link deletes only the link, and the lock check
    // below is passed over for it.
    if (lstat(path.c_str(), &st) != 0) return errorFromErrno(errno);
    if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
    if (S_ISREG(st.st_mode)) {
        // An open stream of the program holds one of the sharing locks.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            bool busy = false;
            // Asks about both sharing bytes without taking a lock. A write lock is the one to ask
            // for because it conflicts with read and write locks alike; F_UNLCK in the answer
            // means nobody holds the byte. The offsets must stay equal to those FileStream locks,
            // and the zeroed structure matters because these commands require l_pid to be 0.
            for (int which = 0; which < 2 && !busy; ++which) {
                struct flock lock {};
                lock.l_type = F_WRLCK;
                lock.l_whence = SEEK_SET;
                lock.l_start = static_cast<off_t>(0x7FFFFFFF00000000LL) + which;
                lock.l_len = 1;
                busy = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
            }
            ::close(fd);
            if (busy) return ERROR_SHARING_VIOLATION;
        }
    }
    if (unlink(path.c_str()) != 0) return errorFromErrno(errno);
    return ERROR_SUCCESS;
}

std::int32_t copyFile(const std::string& from, const std::string& to) {
    // A file copied onto itself (another spelling of its path, or a link to it) already holds what the
    // copy would write; opening it to replace it while it is open for reading would only fail.
    struct stat fromInfo {};
    struct stat toInfo {};
    // Device and inode together identify a file, whatever path led to it.
    if (stat(from.c_str(), &fromInfo) == 0 && S_ISREG(fromInfo.st_mode) && stat(to.c_str(), &toInfo) == 0 &&
        fromInfo.st_dev == toInfo.st_dev && fromInfo.st_ino == toInfo.st_ino)
        return ERROR_SUCCESS;
    // The source is opened first, so a missing or locked source ends the copy before the target is
    // touched.
    FileStream source;
    if (const std::int32_t error = source.open(from, FileStream::Mode::Read)) return error;
    FileStream target;
    if (const std::int32_t error = target.open(to, FileStream::Mode::Replace)) return error;
    char buffer[64 * 1024];
    // A read stops short only at the end of the file, so 100,000 bytes arrive as 65,536, 34,464
    // and then 0. An error return in the loop leaves without commit, which drops a pending
    // replacement.
    for (;;) {
        std::size_t read = 0;
        if (const std::int32_t error = source.read(buffer, sizeof buffer, read)) return error;
        if (read == 0) break;
        std::size_t written = 0;
        if (const std::int32_t error = target.write(buffer, read, written)) return error;
        if (written != read) return ERROR_WRITE_FAULT;
    }
    // Until this succeeds a regular target keeps its old content, so its error is the result of
    // the copy. An empty source gets here without any write.
    return target.commit();
}

std::int32_t executablePath(std::string& path) {
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length < 0) return errorFromErrno(errno);
    // readlink cuts a long path silently and adds no terminating zero. A completely filled buffer
    // is therefore treated as cut, which makes 4,095 bytes the longest path accepted.
    if (static_cast<std::size_t>(length) >= sizeof buffer) return ERROR_INSUFFICIENT_BUFFER;
    path.assign(buffer, static_cast<std::size_t>(length));
    return ERROR_SUCCESS;
}

namespace {

// $HOME when it is an absolute path, else the account's own folder, as given.
std::int32_t homeFolder(std::string& path) {
    if (const char* env = std::getenv("HOME"); env && env[0] == '/') {
        path = env;
        return ERROR_SUCCESS;
    }
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // The strings of the entry live in the local buffer, so the folder has to be copied into path
    // before returning.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found || !found->pw_dir)
        return ERROR_PATH_NOT_FOUND;
    path = found->pw_dir;
    return ERROR_SUCCESS;
}

}  // namespace

// Works on a local string, so path is unchanged on failure. The account's folder has not been
// checked by homeFolder, hence the test for an absolute path here; "/home/u//" becomes "/home/u",
// while "/" stays.
std::int32_t userHomeFolder(std::string& path) {
    std::string home;
    if (const std::int32_t error = homeFolder(home)) return error;
    if (home.empty() || home[0] != '/') return ERROR_PATH_NOT_FOUND;
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    path = std::move(home);
    return ERROR_SUCCESS;
}

std::int32_t userDataFolder(std::string& path) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is invalid by the XDG rules and is ignored.
    if (xdg && xdg[0] == '/') {
        path = xdg;
    } else {
        // homeFolder gives the value untrimmed: "/home/u/" leads to "/home/u//.local/share", which
        // names the same folder. The folder is not created here.
        std::string home;
        if (const std::int32_t error = homeFolder(home)) return error;
        path = home + "/.local/share";
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return ERROR_SUCCESS;
}

}  // namespace Platform::Os
