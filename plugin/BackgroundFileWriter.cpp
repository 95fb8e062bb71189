#include "plugin/BackgroundFileWriter.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Plugin {

BackgroundFileWriter::BackgroundFileWriter(System::File& file, std::size_t maxWaitingBytes)
    : file_(file), maxWaitingBytes_(std::max<std::size_t>(maxWaitingBytes, 1)), thread_([this] { run(); }) {}

BackgroundFileWriter::~BackgroundFileWriter() { abandon(); }

namespace {
BackgroundFileWriter::Bytes copyOf(const void* data, std::uint32_t size) {
    const auto* first = static_cast<const std::uint8_t*>(data);
    return std::make_shared<const std::vector<std::uint8_t>>(first, first + size);
}
}  // namespace

void BackgroundFileWriter::write(const void* data, std::uint32_t size) {
    if (size == 0) return;
    write(copyOf(data, size));
}

void BackgroundFileWriter::write(Bytes bytes) {
    if (!bytes || bytes->empty()) return;
    const std::uint8_t* data = bytes->data();
    const std::size_t size = bytes->size();
    push({-1, -1, std::move(bytes), data, size});
}

void BackgroundFileWriter::write(std::shared_ptr<const void> owner, const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    push({-1, -1, std::move(owner), data, size});
}

void BackgroundFileWriter::writeAt(std::uint64_t position, const void* data, std::uint32_t size, std::uint64_t resume) {
    Bytes bytes = copyOf(data, size);
    const std::uint8_t* first = bytes->data();
    push({static_cast<std::int64_t>(position), static_cast<std::int64_t>(resume), std::move(bytes), first, size});
}

void BackgroundFileWriter::push(Operation operation) {
    const std::size_t size = operation.size;
    std::unique_lock lock(mutex_);
    // A write larger than the bound waits until nothing else does.
    changed_.wait(
        lock, [&] { return failure_ || stopping_ || waitingBytes_ == 0 || waitingBytes_ + size <= maxWaitingBytes_; });
    throwFailure();
    if (stopping_) return;
    waitingBytes_ += size;
    queue_.push_back(std::move(operation));
    changed_.notify_all();
}

void BackgroundFileWriter::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failure_ || stopping_ || (queue_.empty() && !busy_); });
    throwFailure();
}

void BackgroundFileWriter::abandon() noexcept {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
        waitingBytes_ = 0;
        changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
}

void BackgroundFileWriter::throwFailure() {
    if (failure_) std::rethrow_exception(failure_);
}

void BackgroundFileWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || failure_ || !queue_.empty(); });
        if (stopping_ || failure_) return;
        Operation operation = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        std::exception_ptr failed;
        try {
            if (operation.seek >= 0) file_.seek(operation.seek);
            if (operation.size) file_.write(operation.data, static_cast<std::uint32_t>(operation.size));
            if (operation.seekAfter >= 0) file_.seek(operation.seekAfter);
        } catch (...) {
            failed = std::current_exception();
        }
        const std::size_t size = operation.size;
        operation.owner.reset();
        lock.lock();
        busy_ = false;
        waitingBytes_ -= std::min(waitingBytes_, size);
        if (failed) failure_ = failed;
        changed_.notify_all();
    }
}

}  // namespace Plugin
