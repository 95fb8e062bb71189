#pragma once
// The mark that a run of the program is going on: a small file in the data folder, held open with an
// exclusive lock for the whole run and removed at its orderly end. The lock goes with the process however
// it ends, so a mark that exists while nobody holds its lock was left by a run that did not end (a crash,
// a kill): the next start finds it and can offer back what that run had backed up. A mark that another
// running instance holds is never taken for such a one.
//
// Each run has its own mark, named by its process id, so two instances never share one. The content is a
// few lines of text that the run rewrites in place (the lock belongs to the open file, which must stay).
// Not thread-safe: one owner.

#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Os {

class RunMark {
public:
    RunMark() = default;
    ~RunMark();
    RunMark(const RunMark&) = delete;
    RunMark& operator=(const RunMark&) = delete;

    // Creates and locks folder/<prefix><process id><suffix> (UTF-8 path): 0, or the Windows error number.
    std::int32_t create(const std::string& folder, const std::string& prefix, const std::string& suffix);
    bool isHeld() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    // Replaces the content: 0, or the Windows error number.
    std::int32_t write(const std::string& content);
    // The orderly end: the mark is removed and its lock given up.
    void remove();

    // A mark that a run left without ending, taken over: its content, and the mark removed. While one
    // start claims it, another start at the same moment does not see it.
    struct Abandoned {
        std::string path;
        std::string content;
    };
    // Every mark named <prefix>...<suffix> in folder whose run has gone; each is removed as it is claimed.
    static std::vector<Abandoned> claimAbandoned(const std::string& folder, const std::string& prefix,
                                                 const std::string& suffix);

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace Platform::Os
