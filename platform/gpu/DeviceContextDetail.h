#pragma once
// Internal to platform/gpu: helpers shared by the files of DeviceContext.

#include <cstddef>

#include "platform/gpu/ShaderReflection.h"

namespace Platform::Gpu::Detail {

// The index of a stage's bindings in DeviceContext's per-stage state.
inline std::size_t stageIndex(ShaderStage stage) { return static_cast<std::size_t>(stage); }

}  // namespace Platform::Gpu::Detail
