#pragma once
// Media::CpuAccessBuffer: a staging texture that frames are copied into to be read by the CPU, and the scope
// of one read: the texture is mapped while a Read exists and unmapped when it ends, also when an exception
// leaves the scope.
// Drawing thread only (the copy and the map use the immediate context).

#include <cstdint>
#include <memory>

#include "platform/gpu/Resources.h"

namespace Media {

class CpuAccessBuffer {
public:
    // A width × height texture of the format with CPU read access. Throws on failure.
    CpuAccessBuffer(std::uint32_t width, std::uint32_t height, std::uint32_t format);

    class Read {
    public:
        explicit Read(CpuAccessBuffer& buffer);
        ~Read();
        Read(const Read&) = delete;
        Read& operator=(const Read&) = delete;

        const std::uint8_t* data() const { return data_; }
        std::uint32_t rowPitch() const { return rowPitch_; }

    private:
        CpuAccessBuffer& buffer_;
        const std::uint8_t* data_ = nullptr;
        std::uint32_t rowPitch_ = 0;
    };

    std::shared_ptr<Platform::Gpu::Texture2D> texture;
};

}  // namespace Media
