#pragma once
// A growable block of bytes aligned to 32 bytes, for vector instructions on video and audio samples
// (see system/GrowableBuffer.h).

#include <cstddef>

#include "system/GrowableBuffer.h"

namespace System {

struct AlignedBufferTraits {
    static constexpr std::size_t alignment = 32;
    static constexpr const char* place = "System::AlignedBuffer::allocMemory";
};

class AlignedBuffer : public GrowableBuffer<AlignedBufferTraits> {};

}  // namespace System
