#pragma once
// A growable block of bytes for codecs, media readers and audio buffers (see system/GrowableBuffer.h).

#include <cstddef>

#include "system/GrowableBuffer.h"

namespace System {

struct DataBufferTraits {
    static constexpr std::size_t alignment = alignof(std::max_align_t);
    static constexpr const char* place = "System::DataBuffer::allocMemory";
};

class DataBuffer : public GrowableBuffer<DataBufferTraits> {};

}  // namespace System
