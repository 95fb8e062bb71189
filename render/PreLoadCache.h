#pragma once
// System::PreLoadCache<Key, Buffer>: the byte-limited, least-recently-used store behind every media cache.
// Render threads announce what they will need (request) and object tasks take it now (get); a buffer is
// loaded by the cache's own worker thread ("PreLoadCache", by default at most 16 queued loads), and never twice at
// once: a second caller of a key in flight waits for the first load. A caller may also reserve a key
// (get with no loader and reserve set) and fill it later from elsewhere (complete), as the scene renders
// do.
//
// Every pending key ends: a load that throws or produces nothing, a load task dropped unrun, the abandon of
// a reservation and stop all wake the key's waiters with an empty result, so nobody waits forever. A
// complete with an empty buffer changes nothing: a load in flight still ends when its loader returns.
//
// Threads: every operation but construction, destruction and stop may be called from any thread. One
// mutex guards the bookkeeping; it is never held while a loader runs, while a task is posted or while a
// caller waits. A loader must not call get of its own cache (it would wait for itself).

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "system/SyncEvent.h"
#include "system/WorkerThread.h"

namespace System {

template <typename Key, typename Buffer, typename Hash = std::hash<Key>>
class PreLoadCache {
public:
    using BufferPtr = std::shared_ptr<Buffer>;
    using Loader = std::function<void()>;

    static constexpr std::uint32_t kQueueBound = 16;

    struct LoadTask {
        Sync::Event done;
        BufferPtr result;
    };
    // A task whose event cannot be had throws before any shared block exists (a block made in place would
    // be unwound around the half-made task).
    static std::shared_ptr<LoadTask> newTask() { return std::shared_ptr<LoadTask>(new LoadTask()); }

    struct Entry {
        std::uint64_t bytes = 0;
        BufferPtr buffer;
        Key key;
    };

    // queueBound: the loads that may wait in the worker's queue before request and get wait for a place;
    // 0 for no bound.
    explicit PreLoadCache(std::uint64_t mebibytes, std::uint32_t queueBound = kQueueBound)
        : worker_("PreLoadCache"), queueBound_(queueBound) {
        setCacheSize(mebibytes);
        worker_.semaphore().setMax(queueBound);
    }
    ~PreLoadCache() { stop(); }
    PreLoadCache(const PreLoadCache&) = delete;
    PreLoadCache& operator=(const PreLoadCache&) = delete;

    void setCacheSize(std::uint64_t mebibytes) {
        std::lock_guard lock(mutex_);
        limit_ = mebibytes << 20;
        evict();
    }

    // Starts a load of the key on the worker unless it is held, in flight or reserved.
    void request(const Key& key, Loader loader) {
        if (!loader) return;
        std::shared_ptr<LoadTask> task;
        {
            std::lock_guard lock(mutex_);
            if (stopped_ || index_.count(key)) return;
            task = newTask();
            if (!pending_.emplace(key, task).second) return;
        }
        post(key, task, std::move(loader));
    }

    // The held buffer; else waits for the key's load in flight; else loads it with the loader and waits;
    // with no loader, reserves the key (reserve) or leaves it absent, and returns empty.
    BufferPtr get(const Key& key, Loader loader, bool reserve = false) {
        std::shared_ptr<LoadTask> task;
        bool start = false;
        {
            std::lock_guard lock(mutex_);
            if (auto found = index_.find(key); found != index_.end()) {
                lru_.splice(lru_.begin(), lru_, found->second);
                return found->second->buffer;
            }
            if (stopped_) return nullptr;
            if (auto inFlight = pending_.find(key); inFlight != pending_.end()) {
                task = inFlight->second;
            } else if (!loader && !reserve) {
                return nullptr;
            } else {
                // Made before it is entered: a task that cannot be made (no event left) throws and leaves
                // the key absent, where an empty entry would make every later caller of the key fail.
                task = newTask();
                pending_.emplace(key, task);
                if (!loader) return nullptr;  // reserved: the caller's work ends in complete
                start = true;
            }
        }
        if (start) post(key, task, std::move(loader));
        return waitResult(task);
    }

    // Reserves an absent key for the caller's work (which ends in complete) and returns true; false, never
    // waiting, when the key is held, loading or reserved already.
    bool reserve(const Key& key) {
        std::lock_guard lock(mutex_);
        if (stopped_ || index_.count(key) || pending_.count(key)) return false;
        pending_.emplace(key, newTask());
        return true;
    }

    // Hands a finished buffer to the cache and to the key's waiters. An empty buffer changes nothing: the
    // key stays pending, to be ended by its load task, a later complete, abandon or stop.
    void complete(const Key& key, BufferPtr buffer, std::uint64_t bytes) {
        if (!buffer) return;
        std::lock_guard lock(mutex_);
        insert(key, buffer, bytes);
        finishPending(key, nullptr, std::move(buffer));
    }

    // Ends a reservation whose work produced no buffer: the key's waiters wake with an empty result and the
    // key is no longer pending (a held entry stays). Only the caller that reserved the key calls it.
    void abandon(const Key& key) {
        std::lock_guard lock(mutex_);
        finishPending(key, nullptr, nullptr);
    }

    // The held buffer (moved to the front), or empty; never waits, reserves or loads.
    BufferPtr find(const Key& key) {
        std::lock_guard lock(mutex_);
        auto found = index_.find(key);
        if (found == index_.end()) return nullptr;
        lru_.splice(lru_.begin(), lru_, found->second);
        return found->second->buffer;
    }

    template <typename Predicate>
    void removeIf(Predicate predicate) {
        std::lock_guard lock(mutex_);
        for (auto it = lru_.begin(); it != lru_.end();) {
            if (predicate(it->key)) {
                held_ -= it->bytes;
                index_.erase(it->key);
                it = lru_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Drops every held entry (pending loads are not touched).
    void clear() {
        std::lock_guard lock(mutex_);
        lru_.clear();
        index_.clear();
        held_ = 0;
    }

    // Waits until every load queued before the call has run.
    void flush() {
        if (!stopped()) worker_.flush();
    }

    // Ends loading for good: queued loads are dropped, every waiter returns empty, and afterwards only held
    // entries are served.
    void stop() {
        worker_.stop();
        std::unordered_map<Key, std::shared_ptr<LoadTask>, Hash> pending;
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
            pending.swap(pending_);
        }
        for (auto& [key, task] : pending)
            if (task) task->done.set();
    }

    bool stopped() const {
        std::lock_guard lock(mutex_);
        return stopped_;
    }
    // The bound of the worker's queue; 0 when there is none.
    std::uint32_t queueBound() const { return queueBound_; }
    // Loads posted and not yet started.
    std::uint32_t queuedCount() const { return queued_.load(std::memory_order_acquire); }
    std::uint64_t heldBytes() const {
        std::lock_guard lock(mutex_);
        return held_;
    }
    std::uint64_t limitBytes() const {
        std::lock_guard lock(mutex_);
        return limit_;
    }
    std::size_t heldCount() const {
        std::lock_guard lock(mutex_);
        return lru_.size();
    }
    bool isPending(const Key& key) const {
        std::lock_guard lock(mutex_);
        return pending_.count(key) != 0;
    }
    bool isHeld(const Key& key) const {
        std::lock_guard lock(mutex_);
        return index_.count(key) != 0;
    }

private:
    // Ends the key's pending task when it is `only` (or any task when `only` is null).
    void finishPending(const Key& key, const LoadTask* only, BufferPtr result) {
        auto found = pending_.find(key);
        if (found == pending_.end() || !found->second) return;
        if (only && found->second.get() != only) return;
        std::shared_ptr<LoadTask> task = std::move(found->second);
        pending_.erase(found);
        task->result = std::move(result);
        task->done.set();
    }

    void insert(const Key& key, const BufferPtr& buffer, std::uint64_t bytes) {
        if (auto found = index_.find(key); found != index_.end()) {
            held_ -= found->second->bytes;
            lru_.erase(found->second);
            index_.erase(found);
        }
        lru_.push_front(Entry{bytes, buffer, key});
        index_.emplace(key, lru_.begin());
        held_ += bytes;
        evict();
    }

    void evict() {
        while (held_ > limit_ && !lru_.empty()) {
            Entry& last = lru_.back();
            held_ -= last.bytes;
            index_.erase(last.key);
            lru_.pop_back();
        }
    }

    // The run of one load: whatever happens to the task (it runs, throws, or is dropped unrun by stop), the
    // key's pending task is finished empty if the loader did not complete it.
    struct LoadGuard {
        LoadGuard(PreLoadCache* cache, const Key& key, std::shared_ptr<LoadTask> task)
            : cache(cache), key(key), task(std::move(task)) {}
        LoadGuard(const LoadGuard&) = delete;
        LoadGuard& operator=(const LoadGuard&) = delete;
        PreLoadCache* cache;
        Key key;
        std::shared_ptr<LoadTask> task;
        void finish() {
            std::lock_guard lock(cache->mutex_);
            cache->finishPending(key, task.get(), nullptr);
        }
        ~LoadGuard() { finish(); }
    };

    void post(const Key& key, const std::shared_ptr<LoadTask>& task, Loader loader) {
        auto guard = std::make_shared<LoadGuard>(this, key, task);
        queued_.fetch_add(1, std::memory_order_acq_rel);
        worker_.postUntagged([this, guard, loader = std::move(loader)] {
            queued_.fetch_sub(1, std::memory_order_acq_rel);
            try {
                loader();
            } catch (const std::exception&) {
                // A failed load gives its waiters an empty result; the next call loads again.
            }
            guard->finish();
        });
    }

    static BufferPtr waitResult(const std::shared_ptr<LoadTask>& task) {
        task->done.wait();
        return task->result;
    }

    Worker::WorkerThread worker_;
    std::uint32_t queueBound_ = 0;
    mutable std::mutex mutex_;
    std::unordered_map<Key, std::shared_ptr<LoadTask>, Hash> pending_;
    std::list<Entry> lru_;
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> index_;
    std::uint64_t limit_ = 0;
    std::uint64_t held_ = 0;
    bool stopped_ = false;
    std::atomic<std::uint32_t> queued_{0};
};

}  // namespace System
