#include "system/DataBuffer.h"

#include <new>
#include <utility>

#include "platform/os/HResult.h"
#include "system/Exception.h"

namespace System {

DataBuffer::DataBuffer(DataBuffer&& other) noexcept
    : size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      data_(std::exchange(other.data_, nullptr)) {}

DataBuffer& DataBuffer::operator=(DataBuffer&& other) noexcept {
    if (this != &other) {
        release();
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
}

void DataBuffer::release() noexcept {
    delete[] data_;
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

void DataBuffer::allocMemory(std::uint32_t n) {
    if (capacity_ >= n) {
        size_ = n;
        return;
    }
    release();
    data_ = new (std::nothrow) std::uint8_t[n];
    if (!data_) throw Exception::fromWin32Error("System::DataBuffer::allocMemory", Platform::Os::ERROR_OUTOFMEMORY);
    capacity_ = n;
    size_ = n;
}

}  // namespace System
