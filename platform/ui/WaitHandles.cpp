#include "platform/ui/WaitHandles.h"

#include <fcntl.h>
#include <poll.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/os/WaitHandle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/QtSupport.h"

namespace Platform::Ui {

namespace {

struct Watch {
    QSocketNotifier* notifier = nullptr;
    std::shared_ptr<std::function<void()>> callback;
};

// Main thread only.
std::unordered_map<int, Watch> watches;
// The open modal loops, innermost last; while ending, every loop ends as it opens, and afterLoops runs
// once the outermost has returned.
std::vector<Detail::ModalScope*> modalLoops;
bool endingLoops = false;
std::function<void()> afterLoops;

bool readable(int handle) {
    pollfd entry{handle, POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN);
}

void signalled(int handle) {
    auto found = watches.find(handle);
    if (found == watches.end()) return;
    // Several handles may have been seen at once; one served earlier may have reset this one.
    if (!readable(handle) || !Platform::Os::completeWait(handle)) return;
    // The callback runs on its own reference, so that it may unwatch its own handle.
    std::shared_ptr<std::function<void()>> callback = found->second.callback;
    Detail::runGuarded([&] { (*callback)(); });
}

}  // namespace

bool watchHandle(int handle, std::function<void()> callback) {
    if (!isMainThread()) {
        errno = EPERM;
        return false;
    }
    // Only an open descriptor can be waited on; the desktop's wait on a closed one fails too.
    if (handle < 0 || ::fcntl(handle, F_GETFD) == -1) {
        errno = EBADF;
        return false;
    }
    if (watches.count(handle)) return false;
    if (!ensureApplication()) return false;
    auto* notifier = new QSocketNotifier(handle, QSocketNotifier::Read);
    notifier->setEnabled(modalLoops.empty());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [handle] { signalled(handle); });
    watches.emplace(handle, Watch{notifier, std::make_shared<std::function<void()>>(std::move(callback))});
    return true;
}

void unwatchHandle(int handle) {
    if (!isMainThread()) return;
    auto found = watches.find(handle);
    if (found == watches.end()) return;
    QSocketNotifier* notifier = found->second.notifier;
    watches.erase(found);
    // It may be the notifier whose signal is running now.
    notifier->setEnabled(false);
    notifier->deleteLater();
}

bool isWatched(int handle) { return isMainThread() && watches.count(handle) != 0; }

namespace Detail {

ModalScope::ModalScope(std::function<void()> end) : end_(std::move(end)) {
    // The loop takes the mouse: a press held in a window never sees its release there.
    releaseCapture();
    if (modalLoops.empty()) {
        for (auto& [handle, watch] : watches) watch.notifier->setEnabled(false);
    }
    modalLoops.push_back(this);
    if (endingLoops && end_) {
        queued_ = std::make_unique<QObject>();
        QTimer::singleShot(0, queued_.get(), [this] { runGuarded(end_); });
    }
}

ModalScope::~ModalScope() {
    modalLoops.erase(std::remove(modalLoops.begin(), modalLoops.end(), this), modalLoops.end());
    if (!modalLoops.empty()) return;
    for (auto& [handle, watch] : watches) watch.notifier->setEnabled(true);
    if (!endingLoops) return;
    endingLoops = false;
    std::function<void()> then = std::move(afterLoops);
    afterLoops = nullptr;
    if (then && dispatcher()) QTimer::singleShot(0, dispatcher(), [then] { runGuarded(then); });
}

bool endModalLoops(std::function<void()> then) {
    if (modalLoops.empty()) return false;
    if (endingLoops) return true;
    endingLoops = true;
    afterLoops = std::move(then);
    // An end may open or close loops of its own: the loops open now, innermost first.
    const std::vector<ModalScope*> open(modalLoops.rbegin(), modalLoops.rend());
    for (ModalScope* loop : open) {
        if (std::find(modalLoops.begin(), modalLoops.end(), loop) == modalLoops.end()) continue;
        if (loop->end_) runGuarded(loop->end_);
    }
    return true;
}

}  // namespace Detail

}  // namespace Platform::Ui
