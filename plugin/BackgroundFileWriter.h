#pragma once
// Plugin::BackgroundFileWriter: a file's writes and seeks done in order on a thread of their own, so that
// the thread that produces the bytes (an export run) goes on with the next frame while the system takes
// the last one. At most a bounded number of bytes waits at a time; the producer waits for room beyond it.
// The first failure stops the writing; the next call of the producer (or finish) throws it, and nothing
// queued after it reaches the file.
//
// Threads: one producer thread calls everything; the file is touched only by the writer's thread from
// construction until finish or abandon has returned.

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

    BackgroundFileWriter(System::File& file, std::size_t maxWaitingBytes);
    // Abandons what has not been written (finish first to keep it).
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter&) = delete;
    BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

    // Appends a copy of the bytes at the file's position.
    void write(const void* data, std::uint32_t size);
    // Appends the shared bytes, which must not change afterwards.
    void write(Bytes bytes);
    // Appends size bytes at data, which owner keeps alive and unchanged until they are written (an image's
    // pixels, say, written without a copy).
    void write(std::shared_ptr<const void> owner, const std::uint8_t* data, std::size_t size);
    // Writes a copy of the bytes at position, then goes on at resume.
    void writeAt(std::uint64_t position, const void* data, std::uint32_t size, std::uint64_t resume);

    // Waits until everything queued is in the file; throws the first failure.
    void finish();
    // Stops at once: what has not been written is dropped. Never throws.
    void abandon() noexcept;

private:
    struct Operation {
        std::int64_t seek = -1;       // before the write, when >= 0
        std::int64_t seekAfter = -1;  // after it, when >= 0
        std::shared_ptr<const void> owner;
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
    };

    void push(Operation operation);
    void run();
    void throwFailure();

    System::File& file_;
    const std::size_t maxWaitingBytes_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Operation> queue_;
    std::size_t waitingBytes_ = 0;
    bool busy_ = false;  // the writer's thread holds an operation
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace Plugin
