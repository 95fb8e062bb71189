/*
 * Owns one aligned byte block, reused while it is large enough and replaced when it is not; a move
 * leaves the source empty.
 */
#include "system/AlignedBuffer.h"

#include <new>
#include <utility>

#include "platform/os/HResult.h"
#include "system/Exception.h"

namespace System {

AlignedBuffer::AlignedBuffer(AlignedBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      size_(std::exchange(other.size_, 0)) {}

AlignedBuffer& AlignedBuffer::operator=(AlignedBuffer&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void AlignedBuffer::release() noexcept {
    // Must name the same alignment as the new[] in allocMemory.
    if (data_) ::operator delete[](data_, std::align_val_t(kAlignment));
    data_ = nullptr;
    capacity_ = 0;
    size_ = 0;
}

// Growing loses the contents: at capacity 100, a request for 60 only changes the size, but 200
// frees the block first.
void AlignedBuffer::allocMemory(std::uint32_t n) {
    if (capacity_ >= n) {
        size_ = n;
        return;
    }
    release();
    data_ = static_cast<std::uint8_t*>(::operator new[](n, std::align_val_t(kAlignment), std::nothrow));
    // release() has already zeroed the fields, so a failed allocation leaves an empty buffer.
    if (!data_) throw Exception::fromWin32Error("System::AlignedBuffer::allocMemory", Platform::Os::ERROR_OUTOFMEMORY);
    capacity_ = n;
    size_ = n;
}

}  // namespace System
