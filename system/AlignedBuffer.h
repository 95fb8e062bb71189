#pragma once
// A growable block of bytes aligned to 32 bytes, for vector instructions on video and audio samples.
// allocMemory only grows the block: asking for less keeps the block and its content, asking for more
// replaces it (the content is not kept). Movable, not copyable. Not thread-safe: one owner uses it.

#include <cstddef>
#include <cstdint>

namespace System {

class AlignedBuffer {
public:
    static constexpr std::size_t kAlignment = 32;

    AlignedBuffer() = default;
    ~AlignedBuffer() { release(); }
    AlignedBuffer(AlignedBuffer&& other) noexcept;
    AlignedBuffer& operator=(AlignedBuffer&& other) noexcept;
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;

    // Makes n bytes usable. A failed allocation throws the error 14 (not enough memory) and leaves the buffer
    // without a block.
    void allocMemory(std::uint32_t n);

    std::uint8_t* data() noexcept { return data_; }
    const std::uint8_t* data() const noexcept { return data_; }
    std::uint32_t size() const noexcept { return size_; }
    std::uint32_t capacity() const noexcept { return capacity_; }

private:
    void release() noexcept;

    std::uint8_t* data_ = nullptr;
    std::uint32_t capacity_ = 0;
    std::uint32_t size_ = 0;
};

}  // namespace System
