/*
 * Counts open waits and yielded runs in two process-wide atomics. Each ReaderYield object raises
 * the wait count for its lifetime, so overlapping waits keep requested() true until the last one
 * ends, while the yield count only grows.
 */
#include "edit/ReaderYield.h"

#include <atomic>
#include <thread>

namespace Edit {

namespace {

std::atomic<std::int32_t> gWaits{0};
std::atomic<std::uint64_t> gYields{0};

}  // namespace

ReaderYield::ReaderYield() { gWaits.fetch_add(1, std::memory_order_acq_rel); }

ReaderYield::~ReaderYield() { gWaits.fetch_sub(1, std::memory_order_acq_rel); }

bool ReaderYield::requested() { return gWaits.load(std::memory_order_acquire) > 0; }

void ReaderYield::noteYielded() { gYields.fetch_add(1, std::memory_order_acq_rel); }

std::uint64_t ReaderYield::yieldCount() { return gYields.load(std::memory_order_acquire); }

// Polls about once a millisecond and gives up at the bound, so a return does not prove that no
// wait is open. A bound of zero returns without sleeping.
void ReaderYield::waitWhileRequested(std::chrono::milliseconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (requested() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace Edit
