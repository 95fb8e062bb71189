#pragma once
// Plugin::BackgroundFileWriter: a file's writes done in order on a thread of their own, so that the thread
// that produces the bytes (an export run) goes on with the next frame while the system takes the last one.
// At most a bounded number of bytes waits at a time; the producer waits for room beyond it. The first
// failure stops the writing; the next call of the producer (or finish) throws it, and nothing queued after
// it reaches the file.
//
// Every write lands at a position the writer keeps itself (appends follow each other from the start
// position; writeAt patches bytes before it and sets where appends go on). Where the file allows it, the
// appends are gathered into aligned blocks of several megabytes that go from memory to the disk past the
// system's cache: making, filling and writing back the cache's pages for a file of gigabytes costs more
// than the disk takes, and none of the file is read again. A thread of the disk's writes the full blocks in
// order while the next ones fill, so that copying into a block and the disk's write of the one before
// overlap. Patches of bytes already on the disk and the last, partial block go through the cache, once
// every block handed over is in the file. Elsewhere the thread gathers what follows on in the file into
// calls cut at the file's megabytes, and hands each stretch of several megabytes written to the disk at
// once. Either way the file's one flush at its commit finds little left, instead of the whole file, and
// the disk works while the next frames are made.
//
// Threads: one producer thread calls everything; the file is touched only by the writer's thread and the
// disk's thread, never both at once, from construction until finish or abandon has returned.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "system/File.h"

namespace Plugin {

class BackgroundFileWriter {
public:
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

    // position: where the first append lands (the file's position when it was just opened: 0).
    BackgroundFileWriter(System::File& file, std::size_t maxWaitingBytes, std::uint64_t position = 0);
    // Abandons what has not been written (finish first to keep it).
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter&) = delete;
    BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

    // Appends a copy of the bytes.
    void write(const void* data, std::uint32_t size);
    // Appends the shared bytes, which must not change afterwards.
    void write(Bytes bytes);
    // Appends size bytes at data, which owner keeps alive and unchanged until they are written (an image's
    // pixels, say, queued without a copy).
    void write(std::shared_ptr<const void> owner, const std::uint8_t* data, std::size_t size);
    // Writes a copy of the bytes at position, then appends go on at resume.
    void writeAt(std::uint64_t position, const void* data, std::uint32_t size, std::uint64_t resume);

    // Waits until everything queued is in the file; throws the first failure.
    void finish();
    // Stops at once: what has not been written is dropped. Never throws.
    void abandon() noexcept;

    // The stretch of file handed to the disk at once (a multiple of the megabyte the calls are cut at), and
    // the block written past the cache.
    static constexpr std::uint64_t kWriteBackBytes = std::uint64_t(8) << 20;
    static constexpr std::size_t kBlockBytes = std::size_t(8) << 20;
    // Blocks at most: one filling, the others on their way to the disk.
    static constexpr std::size_t kBlocks = 4;
    // Whether writers made from now on write past the cache where the file allows it. Off: on the disks
    // measured, the cache with its write-back started every few megabytes kept the disk busier than one
    // block at a time past it (the export benchmark's --past-the-cache compares the two on a disk).
    static inline bool pastTheCache = false;

private:
    struct Operation {
        std::uint64_t position = 0;
        std::shared_ptr<const void> owner;
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
    };

    void push(Operation operation);
    void run();
    void throwFailure();
    // The writer's thread: bytes [start, start + size) are in the file.
    void written(std::uint64_t start, std::uint64_t size);
    // The writer's thread: writes through the cache, or into the block when it is in use.
    void writeCached(std::uint64_t position, const std::uint8_t* data, std::size_t size);
    void store(std::uint64_t position, const std::uint8_t* data, std::size_t size);
    // The writer's thread: the full block to the disk; the partial one through the cache.
    void writeBlock();
    void writePartialBlock();

    struct FreeBlock {
        void operator()(std::uint8_t* p) const;
    };
    using Block = std::unique_ptr<std::uint8_t, FreeBlock>;
    // The writer's thread: an empty block for the next appends; none when the blocks go no more (stopping,
    // refused by the file, no memory). Throws the disk thread's failure.
    Block takeSpareBlock();
    // The writer's thread: the full block at position to the disk's thread.
    void submitBlock(std::uint64_t position, Block block);
    // The writer's thread: waits until every block handed over is in the file; throws the disk thread's
    // failure.
    void drainBlocks();
    // The disk's thread.
    void runDisk();

    System::File& file_;
    const std::size_t maxWaitingBytes_;
    std::uint64_t position_;  // the producer's: where the next append lands
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Operation> queue_;
    std::size_t waitingBytes_ = 0;
    bool busy_ = false;       // the writer's thread holds operations
    bool finishing_ = false;  // finish waits: the partial block goes out too
    bool stopping_ = false;
    std::exception_ptr failure_;
    // The writer's thread's: the written bytes not yet handed to the disk, one stretch of the file.
    std::uint64_t unsentStart_ = 0, unsentEnd_ = 0;
    // The writer's thread's: the block of appends on their way past the cache (empty when the file does not
    // allow it), which holds the file's bytes [blockStart_, blockStart_ + blockFill_).
    Block block_;
    std::uint64_t blockStart_ = 0;
    std::size_t blockFill_ = 0;
    bool blockWrittenToFill_ = true;  // the partial block's bytes are in the file already
    std::size_t alignment_ = 0;
    bool directChecked_ = false;  // the first block went past the cache: the file takes such writes
    // The full blocks on their way to the disk, and the empty ones; guarded by diskMutex_.
    struct PendingBlock {
        std::uint64_t position = 0;
        Block block;
    };
    std::mutex diskMutex_;
    std::condition_variable diskChanged_;
    std::deque<PendingBlock> diskQueue_;
    std::vector<Block> spareBlocks_;
    std::size_t blocksMade_ = 0;
    bool diskBusy_ = false;
    bool diskStopping_ = false;
    bool diskRefused_ = false;  // a block was refused past the cache after all: it went through the cache
    std::exception_ptr diskFailure_;
    std::thread diskThread_;  // started by the writer's thread with the first block handed over
    std::thread thread_;
};

}  // namespace Plugin
