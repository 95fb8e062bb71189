#pragma once
// A growable block of bytes for codecs, media readers and audio buffers. allocMemory only grows the block:
// asking for less keeps the block and its content, asking for more replaces it (the content is not kept).
// Movable, not copyable. Not thread-safe: one owner uses it.

#include <cstddef>
#include <cstdint>

namespace System {

class DataBuffer {
public:
    DataBuffer() = default;
    ~DataBuffer() { release(); }
    DataBuffer(DataBuffer&& other) noexcept;
    DataBuffer& operator=(DataBuffer&& other) noexcept;
    DataBuffer(const DataBuffer&) = delete;
    DataBuffer& operator=(const DataBuffer&) = delete;

    // Makes n bytes usable. A failed allocation throws the error 14 (not enough memory) and leaves the buffer
    // without a block.
    void allocMemory(std::uint32_t n);

    std::uint8_t* data() noexcept { return data_; }
    const std::uint8_t* data() const noexcept { return data_; }
    std::uint32_t size() const noexcept { return size_; }
    std::uint32_t capacity() const noexcept { return capacity_; }

private:
    void release() noexcept;

    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
    std::uint8_t* data_ = nullptr;
};

}  // namespace System
