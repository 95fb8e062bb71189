/*
 * Describes rasterizer states by index and creates each on the device when its entry is first
 * used, through generators that the constructor stores.
 */
#include "media/pipeline/RasterizerStateList.h"

#include "media/Direct3DService.h"
#include "system/Exception.h"

namespace Shader {

// Indices 1 and 2 each change one setting, and any other value yields the description of state 0;
// the range check is in entry().
Platform::Gpu::RasterizerDesc RasterizerStateList::describe(std::size_t index) {
    Platform::Gpu::RasterizerDesc desc;
    desc.fillMode = index == 2 ? Platform::Gpu::FillMode::Wireframe : Platform::Gpu::FillMode::Solid;
    desc.cullMode = index == 1 ? Platform::Gpu::CullMode::Back : Platform::Gpu::CullMode::None;
    desc.frontCounterClockwise = false;
    desc.depthBias = 0;
    desc.depthBiasClamp = 0;
    desc.slopeScaledDepthBias = 0;
    desc.depthClipEnable = true;
    // With the scissor test off, scissor rectangles set on the context have no effect on drawing
    // with these states.
    desc.scissorEnable = false;
    desc.multisampleEnable = false;
    desc.antialiasedLineEnable = false;
    return desc;
}

RasterizerStateList::RasterizerStateList() {
    for (std::size_t i = 0; i < kCount; ++i) {
        // Captures the index by value, as the loop variable no longer exists when the generator
        // runs.
        entries_[i].generator = [i](std::shared_ptr<Platform::Gpu::RasterizerState>* state) {
            const Platform::Gpu::HResult hr =
                Media::Direct3DService::Get().device->createRasterizerState(describe(i), state);
            if (Platform::Gpu::failed(hr)) {
                throw System::Exception::fromHResult(
                    "Direct3DService::Get().device->CreateRasterizerState",
                    "Shader::RasterizerStateList::RasterizerStateList::<lambda_1>::operator ()", hr);
            }
        };
    }
}

}  // namespace Shader
