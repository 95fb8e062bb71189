#pragma once
// Shader::SamplerStateList: the program's 8 sampler states by index (only the top mip level is read):
//  0 linear, border (0, 0, 0, 0) "clip"   4 linear, mirror across, border (0, 0, 0, 0) down
//  1 linear, clamp "clamp"                5 point, border (0, 0, 0, 0) "dot"
//  2 linear, wrap "loop"                  6 point, clamp
//  3 linear, mirror "mirror"              7 linear, border (1, 1, 1, 1)
// Built on the main thread; entries are created on the drawing thread (first uses must not race).

#include <array>
#include <cstddef>
#include <string_view>

#include "media/ComResource.h"
#include "platform/gpu/GpuTypes.h"

namespace Shader {

class SamplerStateList {
public:
    static constexpr std::size_t kCount = 8;

    SamplerStateList();

    Media::ComResource<Platform::Gpu::SamplerState>& entry(std::size_t index) { return entries_.at(index); }
    std::shared_ptr<Platform::Gpu::SamplerState> get(std::size_t index) { return entry(index).createResource(); }

    static Platform::Gpu::SamplerDesc describe(std::size_t index);
    // The index of a script name ("clip", "clamp", "loop", "mirror", "dot"), or -1.
    static int findScriptName(std::string_view name);

private:
    std::array<Media::ComResource<Platform::Gpu::SamplerState>, kCount> entries_;
};

}  // namespace Shader
