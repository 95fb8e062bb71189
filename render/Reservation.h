#pragma once
// Cache::Reservation: the promise that a reserved cache key is completed. A scene render that fills a
// reserved key gets a completion holding one; calling it completes the key with the result, and when the
// last copy goes uncalled (the render threw, was cancelled or never started) the reservation is abandoned,
// so the key's waiters never wait forever. The store must outlive every completion: the render workers
// stop before the cache service goes.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace Cache {

template <typename Store, typename Key, typename Buffer>
class Reservation {
public:
    using Bytes = std::function<std::uint64_t(const Buffer&)>;

    Reservation(Store& store, Key key, Bytes bytes) : store_(store), key_(std::move(key)), bytes_(std::move(bytes)) {}
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
    ~Reservation() { complete(nullptr); }

    // The first call completes the key, or abandons its reservation for an empty buffer (its waiters get
    // nothing); later calls change nothing.
    void complete(std::shared_ptr<Buffer> buffer) {
        if (done_.exchange(true)) return;
        if (!buffer) {
            store_.abandon(key_);
            return;
        }
        const std::uint64_t bytes = bytes_(*buffer);
        store_.complete(key_, std::move(buffer), bytes);
    }

    // A completion for the render: the reservation lives as long as any copy of it.
    static std::function<void(std::shared_ptr<Buffer>)> completion(const std::shared_ptr<Reservation>& reservation) {
        return [reservation](std::shared_ptr<Buffer> buffer) { reservation->complete(std::move(buffer)); };
    }

private:
    Store& store_;
    Key key_;
    Bytes bytes_;
    std::atomic<bool> done_{false};
};

}  // namespace Cache
