#include "platform/ui/WaitHandles.h"

#include <poll.h>

#include <QSocketNotifier>
#include <cerrno>
#include <memory>
#include <unordered_map>

#include "platform/os/WaitHandle.h"
#include "platform/ui/Application.h"
#include "platform/ui/QtSupport.h"

namespace Platform::Ui {

namespace {

struct Watch {
    QSocketNotifier* notifier = nullptr;
    std::shared_ptr<std::function<void()>> callback;
};

// Main thread only.
std::unordered_map<int, Watch> watches;
int modalDepth = 0;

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
    if (handle < 0) {
        errno = EBADF;
        return false;
    }
    if (watches.count(handle)) return false;
    if (!ensureApplication()) return false;
    auto* notifier = new QSocketNotifier(handle, QSocketNotifier::Read);
    notifier->setEnabled(modalDepth == 0);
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

ModalScope::ModalScope() {
    if (modalDepth++ == 0) {
        for (auto& [handle, watch] : watches) watch.notifier->setEnabled(false);
    }
}

ModalScope::~ModalScope() {
    if (--modalDepth == 0) {
        for (auto& [handle, watch] : watches) watch.notifier->setEnabled(true);
    }
}

}  // namespace Detail

}  // namespace Platform::Ui
