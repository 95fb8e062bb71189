/*
 * Allocates and frees aligned byte blocks, turning a failed allocation into an Exception that
 * names the caller's place.
 */
#include "system/GrowableBuffer.h"

#include <new>

#include "platform/os/HResult.h"
#include "system/Exception.h"

namespace System::Detail {

std::uint8_t* allocateBytes(std::uint32_t n, std::size_t alignment, const char* place) {
    auto* data = static_cast<std::uint8_t*>(::operator new[](n, std::align_val_t(alignment), std::nothrow));
    if (!data) throw Exception::fromWin32Error(place, Platform::Os::ERROR_OUTOFMEMORY);
    return data;
}

void freeBytes(std::uint8_t* data, std::size_t alignment) noexcept {
    // The alignment must be the one the block was allocated with.
    if (data) ::operator delete[](data, std::align_val_t(alignment));
}

}  // namespace System::Detail
