#include "plugin/BackgroundFileWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace Plugin {

namespace {
BackgroundFileWriter::Bytes copyOf(const void* data, std::uint32_t size) {
    const auto* first = static_cast<const std::uint8_t*>(data);
    return std::make_shared<const std::vector<std::uint8_t>>(first, first + size);
}

// What one call of the writer's thread takes at most: the operations that follow on in the file.
constexpr std::size_t kGatherBytes = std::size_t(16) << 20;
constexpr std::size_t kGatherOperations = 256;
constexpr std::uint64_t kBlock = std::uint64_t(1) << 20;
}  // namespace

BackgroundFileWriter::BackgroundFileWriter(System::File& file, std::size_t maxWaitingBytes, std::uint64_t position)
    : file_(file),
      maxWaitingBytes_(std::max<std::size_t>(maxWaitingBytes, 1)),
      position_(position),
      unsentStart_(position),
      unsentEnd_(position),
      thread_([this] { run(); }) {}

BackgroundFileWriter::~BackgroundFileWriter() { abandon(); }

void BackgroundFileWriter::write(const void* data, std::uint32_t size) {
    if (size == 0) return;
    write(copyOf(data, size));
}

void BackgroundFileWriter::write(Bytes bytes) {
    if (!bytes || bytes->empty()) return;
    const std::uint8_t* data = bytes->data();
    const std::size_t size = bytes->size();
    write(std::move(bytes), data, size);
}

void BackgroundFileWriter::write(std::shared_ptr<const void> owner, const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    push({position_, std::move(owner), data, size});
    position_ += size;
}

void BackgroundFileWriter::writeAt(std::uint64_t position, const void* data, std::uint32_t size, std::uint64_t resume) {
    if (size) {
        Bytes bytes = copyOf(data, size);
        const std::uint8_t* first = bytes->data();
        push({position, std::move(bytes), first, size});
    }
    position_ = resume;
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
    finishing_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return failure_ || stopping_ || (queue_.empty() && !busy_ && !finishing_); });
    finishing_ = false;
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
    {
        std::lock_guard lock(diskMutex_);
        diskStopping_ = true;
        diskChanged_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    // The writer's thread is gone: the disk's thread, if it started one, is known here.
    if (diskThread_.joinable()) diskThread_.join();
}

void BackgroundFileWriter::throwFailure() {
    if (failure_) std::rethrow_exception(failure_);
}

void BackgroundFileWriter::written(std::uint64_t start, std::uint64_t size) {
    if (start != unsentEnd_) {
        // A patch elsewhere (a size field, a header): what was pending goes to the disk now, and a new
        // stretch begins.
        file_.startWriteBack(unsentStart_, unsentEnd_ - unsentStart_);
        unsentStart_ = start;
    }
    unsentEnd_ = start + size;
    if (unsentEnd_ - unsentStart_ < kWriteBackBytes) return;
    // Whole megabytes only: the page the next append goes on filling stays for a later stretch.
    const std::uint64_t end = unsentEnd_ / kBlock * kBlock;
    if (end <= unsentStart_) return;
    file_.startWriteBack(unsentStart_, end - unsentStart_);
    unsentStart_ = end;
}

void BackgroundFileWriter::FreeBlock::operator()(std::uint8_t* p) const { std::free(p); }

void BackgroundFileWriter::writeCached(std::uint64_t position, const std::uint8_t* data, std::size_t size) {
    // A block still on its way could land over these bytes afterwards; and the file is one thread's at a time.
    drainBlocks();
    const System::File::Piece piece{data, size};
    file_.writeAt(position, &piece, 1);
    written(position, size);
}

void BackgroundFileWriter::writeBlock() {
    if (!directChecked_) {
        // The first block goes out here: whether the file takes writes past the cache shows now.
        if (!file_.writeDirect(blockStart_, block_.get(), kBlockBytes)) {
            // Refused past the cache after all: this block and everything after it go through the cache.
            writeCached(blockStart_, block_.get(), kBlockBytes);
            block_.reset();
            return;
        }
        directChecked_ = true;
    } else {
        Block next = takeSpareBlock();
        if (!next) {
            writeCached(blockStart_, block_.get(), kBlockBytes);
            block_.reset();
            return;
        }
        submitBlock(blockStart_, std::move(block_));
        block_ = std::move(next);
    }
    blockStart_ += kBlockBytes;
    blockFill_ = 0;
    blockWrittenToFill_ = true;
}

BackgroundFileWriter::Block BackgroundFileWriter::takeSpareBlock() {
    std::unique_lock lock(diskMutex_);
    diskChanged_.wait(lock, [&] {
        return diskStopping_ || diskFailure_ || diskRefused_ || !spareBlocks_.empty() || blocksMade_ < kBlocks;
    });
    if (diskFailure_) std::rethrow_exception(diskFailure_);
    if (diskStopping_ || diskRefused_) return {};
    if (!spareBlocks_.empty()) {
        Block block = std::move(spareBlocks_.back());
        spareBlocks_.pop_back();
        return block;
    }
    ++blocksMade_;
    lock.unlock();
    return Block(static_cast<std::uint8_t*>(std::aligned_alloc(alignment_, kBlockBytes)));
}

void BackgroundFileWriter::submitBlock(std::uint64_t position, Block block) {
    {
        std::lock_guard lock(diskMutex_);
        diskQueue_.push_back({position, std::move(block)});
        diskChanged_.notify_all();
    }
    if (!diskThread_.joinable()) diskThread_ = std::thread([this] { runDisk(); });
}

void BackgroundFileWriter::drainBlocks() {
    if (!diskThread_.joinable()) return;
    std::unique_lock lock(diskMutex_);
    diskChanged_.wait(lock, [&] { return diskStopping_ || diskFailure_ || (diskQueue_.empty() && !diskBusy_); });
    if (diskFailure_) std::rethrow_exception(diskFailure_);
}

void BackgroundFileWriter::runDisk() {
    std::unique_lock lock(diskMutex_);
    for (;;) {
        diskChanged_.wait(lock, [&] { return diskStopping_ || !diskQueue_.empty(); });
        if (diskStopping_) return;
        PendingBlock pending = std::move(diskQueue_.front());
        diskQueue_.pop_front();
        diskBusy_ = true;
        lock.unlock();
        std::exception_ptr failed;
        bool refused = false;
        try {
            if (!file_.writeDirect(pending.position, pending.block.get(), kBlockBytes)) {
                // Refused past the cache after all: this block through the cache, and the writer goes on so.
                const System::File::Piece piece{pending.block.get(), kBlockBytes};
                file_.writeAt(pending.position, &piece, 1);
                refused = true;
            }
        } catch (...) {
            failed = std::current_exception();
        }
        lock.lock();
        diskBusy_ = false;
        spareBlocks_.push_back(std::move(pending.block));
        if (refused) diskRefused_ = true;
        if (failed) {
            // Nothing after the first failure reaches the file.
            if (!diskFailure_) diskFailure_ = failed;
            for (PendingBlock& left : diskQueue_) spareBlocks_.push_back(std::move(left.block));
            diskQueue_.clear();
        }
        diskChanged_.notify_all();
    }
}

void BackgroundFileWriter::writePartialBlock() {
    if (!block_ || blockWrittenToFill_ || blockFill_ == 0) return;
    // Its bytes stay in the block: once it is full, the whole block goes past the cache over them.
    writeCached(blockStart_, block_.get(), blockFill_);
    blockWrittenToFill_ = true;
}

void BackgroundFileWriter::store(std::uint64_t position, const std::uint8_t* data, std::size_t size) {
    if (!block_) return writeCached(position, data, size);
    const std::uint64_t end = blockStart_ + blockFill_;
    if (position == end) {
        while (size > 0) {
            const std::size_t take = std::min(size, kBlockBytes - blockFill_);
            std::memcpy(block_.get() + blockFill_, data, take);
            blockFill_ += take;
            blockWrittenToFill_ = false;
            data += take;
            size -= take;
            if (blockFill_ == kBlockBytes) {
                writeBlock();
                if (!block_) return writeCached(position + take, data, size);
            }
            position += take;
        }
        return;
    }
    if (position + size <= end && position + size > blockStart_) {
        // A patch of bytes in the block (and of bytes before it, already in the file).
        const std::size_t before = position < blockStart_ ? static_cast<std::size_t>(blockStart_ - position) : 0;
        if (before) writeCached(position, data, before);
        std::memcpy(block_.get() + (position + before - blockStart_), data + before, size - before);
        blockWrittenToFill_ = false;
        return;
    }
    if (position + size <= blockStart_) return writeCached(position, data, size);
    // Anything else (appends that go on past the end): the block goes out as it is, and from here on
    // everything goes through the cache.
    writePartialBlock();
    block_.reset();
    writeCached(position, data, size);
}

void BackgroundFileWriter::run() {
    std::vector<Operation> batch;
    std::vector<System::File::Piece> pieces;
    std::unique_lock lock(mutex_);
    {
        // Past the cache only from an aligned start, and never for less than a block's worth of room.
        const std::size_t alignment = pastTheCache ? file_.openDirectWrites() : 0;
        if (alignment && kBlockBytes % alignment == 0 && unsentStart_ % alignment == 0) {
            block_.reset(static_cast<std::uint8_t*>(std::aligned_alloc(alignment, kBlockBytes)));
            blockStart_ = unsentStart_;
            alignment_ = alignment;
            blocksMade_ = 1;
        }
    }
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || failure_ || !queue_.empty() || finishing_; });
        if (stopping_ || failure_) return;
        if (queue_.empty()) {
            // finish: what waits in the partial block goes out too.
            busy_ = true;
            lock.unlock();
            std::exception_ptr failed;
            try {
                drainBlocks();
                writePartialBlock();
            } catch (...) {
                failed = std::current_exception();
            }
            lock.lock();
            busy_ = false;
            finishing_ = false;
            if (failed) failure_ = failed;
            changed_.notify_all();
            continue;
        }
        // The front operation and those that follow it on in the file, up to a bound.
        batch.clear();
        std::size_t bytes = 0;
        while (!queue_.empty() && batch.size() < kGatherOperations && bytes < kGatherBytes &&
               (batch.empty() || queue_.front().position == batch.back().position + batch.back().size)) {
            bytes += queue_.front().size;
            batch.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        busy_ = true;
        lock.unlock();
        std::exception_ptr failed;
        try {
            if (block_) {
                for (const Operation& operation : batch) store(operation.position, operation.data, operation.size);
            } else {
                pieces.clear();
                for (const Operation& operation : batch) pieces.push_back({operation.data, operation.size});
                file_.writeAt(batch.front().position, pieces.data(), pieces.size());
                written(batch.front().position, bytes);
            }
        } catch (...) {
            failed = std::current_exception();
        }
        batch.clear();  // the owners let go of the bytes outside the lock
        lock.lock();
        busy_ = false;
        waitingBytes_ -= std::min(waitingBytes_, bytes);
        if (failed) failure_ = failed;
        changed_.notify_all();
    }
}

}  // namespace Plugin
