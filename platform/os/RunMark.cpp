#include "platform/os/RunMark.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/HResult.h"

namespace Platform::Os {
namespace {

// Whether fd's file is still the one named path (nobody removed or replaced it since it was opened).
bool stillNamed(int fd, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
           opened.st_dev == named.st_dev;
}

std::string readAll(int fd) {
    std::string content;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
        at += n;
        if (content.size() > (1u << 20)) break;  // no mark of ours is that long
    }
    return content;
}

}  // namespace

RunMark::~RunMark() {
    // Not removed: a run that ends without remove() did not end in order. The lock goes with the file.
    if (fd_ >= 0) ::close(fd_);
}

std::int32_t RunMark::create(const std::string& folder, const std::string& prefix, const std::string& suffix) {
    if (fd_ >= 0) remove();
    const std::string path = folder + "/" + prefix + std::to_string(static_cast<long long>(getpid())) + suffix;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return errorFromErrno(errno);
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // A mark of this process id that another start is claiming right now: it goes in a moment.
            const int error = errno;
            ::close(fd);
            if (error != EWOULDBLOCK) return errorFromErrno(error);
            usleep(10000);
            continue;
        }
        if (!stillNamed(fd, path)) {
            ::close(fd);
            continue;
        }
        if (ftruncate(fd, 0) != 0) {
            const int error = errno;
            ::close(fd);
            return errorFromErrno(error);
        }
        fd_ = fd;
        path_ = path;
        return ERROR_SUCCESS;
    }
    return ERROR_SHARING_VIOLATION;
}

std::int32_t RunMark::write(const std::string& content) {
    if (fd_ < 0) return ERROR_INVALID_HANDLE;
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = pwrite(fd_, content.data() + done, content.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return errorFromErrno(n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
    if (ftruncate(fd_, static_cast<off_t>(content.size())) != 0) return errorFromErrno(errno);
    // The mark is read after a crash of the machine too.
    fdatasync(fd_);
    return ERROR_SUCCESS;
}

void RunMark::remove() {
    if (fd_ < 0) return;
    // Removed while the lock is held, so no start takes it for an abandoned one.
    unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

std::vector<RunMark::Abandoned> RunMark::claimAbandoned(const std::string& folder, const std::string& prefix,
                                                        const std::string& suffix) {
    std::vector<Abandoned> found;
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // A held lock: that run is still going (another instance, or this very process).
        struct stat st {};
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && stillNamed(fd, path)) {
            Abandoned mark{path, readAll(fd)};
            if (unlink(path.c_str()) == 0) found.push_back(std::move(mark));
        }
        ::close(fd);
    }
    return found;
}

}  // namespace Platform::Os
