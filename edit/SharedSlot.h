#pragma once
// Edit::SharedSlot: a shared pointer that one thread replaces while others read it, each read getting a
// whole pointer with its own reference. The scene keeps its focus object in one, because the main thread
// changes the focus without the edit lock while render threads read it.
//
// (The standard library's atomic shared pointer of this toolchain releases its internal lock without
// release ordering after a load, so a load and a later store are not ordered; a short mutex is.)
// Thread-safe.

#include <memory>
#include <mutex>
#include <utility>

namespace Edit {

template <typename T>
class SharedSlot {
public:
    SharedSlot() = default;
    SharedSlot(const SharedSlot&) = delete;
    SharedSlot& operator=(const SharedSlot&) = delete;

    std::shared_ptr<T> load() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void store(std::shared_ptr<T> value) {
        // The old pointer is released after the lock, so a destructor never runs under it.
        {
            std::lock_guard lock(mutex_);
            value_.swap(value);
        }
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<T> value_;
};

}  // namespace Edit
