#pragma once
// Shader::RasterizerStateList: the 3 rasterizer states by index (front faces clockwise, depth clipping
// on): 0 solid without culling (every full-target pass and 2-D drawing), 1 solid with back faces culled
// (3-D objects whose back faces are hidden), 2 wireframe without culling.
// Built on the main thread; entries are created on the drawing thread (first uses must not race).

#include <array>
#include <cstddef>

#include "media/ComResource.h"
#include "platform/gpu/GpuTypes.h"

namespace Shader {

class RasterizerStateList {
public:
    static constexpr std::size_t kCount = 3;

    RasterizerStateList();

    Media::ComResource<Platform::Gpu::RasterizerState>& entry(std::size_t index) { return entries_.at(index); }
    std::shared_ptr<Platform::Gpu::RasterizerState> get(std::size_t index) { return entry(index).createResource(); }

    static Platform::Gpu::RasterizerDesc describe(std::size_t index);

private:
    std::array<Media::ComResource<Platform::Gpu::RasterizerState>, kCount> entries_;
};

}  // namespace Shader
