#pragma once
// A growable block of bytes with a fixed alignment: the one implementation of System::DataBuffer and
// System::AlignedBuffer. allocMemory only grows the block: asking for less keeps the block and its
// content, asking for more replaces it (the content is not kept). Movable, not copyable. Not thread-safe:
// one owner uses it.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace System {

namespace Detail {
// Throws the error 14 (not enough memory) with the place when the block cannot be had.
std::uint8_t* allocateBytes(std::uint32_t n, std::size_t alignment, const char* place);
void freeBytes(std::uint8_t* data, std::size_t alignment) noexcept;
}  // namespace Detail

// Traits: static constexpr std::size_t alignment; static constexpr const char* place (of allocMemory).
template <typename Traits>
class GrowableBuffer {
public:
    static constexpr std::size_t kAlignment = Traits::alignment;

    GrowableBuffer() = default;
    ~GrowableBuffer() { release(); }
    GrowableBuffer(GrowableBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          capacity_(std::exchange(other.capacity_, 0)),
          size_(std::exchange(other.size_, 0)) {}
    GrowableBuffer& operator=(GrowableBuffer&& other) noexcept {
        if (this != &other) {
            release();
            data_ = std::exchange(other.data_, nullptr);
            capacity_ = std::exchange(other.capacity_, 0);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    GrowableBuffer(const GrowableBuffer&) = delete;
    GrowableBuffer& operator=(const GrowableBuffer&) = delete;

    // Makes n bytes usable. A failed allocation throws the error 14 (not enough memory) and leaves the buffer
    // without a block.
    void allocMemory(std::uint32_t n) {
        if (capacity_ >= n) {
            size_ = n;
            return;
        }
        release();
        data_ = Detail::allocateBytes(n, kAlignment, Traits::place);
        capacity_ = n;
        size_ = n;
    }

    std::uint8_t* data() noexcept { return data_; }
    const std::uint8_t* data() const noexcept { return data_; }
    std::uint32_t size() const noexcept { return size_; }
    std::uint32_t capacity() const noexcept { return capacity_; }

private:
    void release() noexcept {
        Detail::freeBytes(data_, kAlignment);
        data_ = nullptr;
        capacity_ = 0;
        size_ = 0;
    }

    std::uint8_t* data_ = nullptr;
    std::uint32_t capacity_ = 0;
    std::uint32_t size_ = 0;
};

}  // namespace System
