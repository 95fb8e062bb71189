/*
 * Describes each rasterizer state by its index and stores a generator per entry; the device is
 * touched only when a generator runs, not during construction.
 */
#include "media/shader/RasterizerStateList.h"

#include "media/Direct3DService.h"
#include "system/Exception.h"

namespace Shader {

// Index 0 is solid without culling, 1 solid with back faces culled, 2 wireframe without culling.
Gpu::RasterizerDesc RasterizerStateList::describe(std::size_t index) {
    Gpu::RasterizerDesc desc;
    desc.fillMode = index == 2 ? Gpu::FillMode::Wireframe : Gpu::FillMode::Solid;
    desc.cullMode = index == 1 ? Gpu::CullMode::Back : Gpu::CullMode::None;
    desc.frontCounterClockwise = false;
    desc.depthBias = 0;
    desc.depthBiasClamp = 0;
    desc.slopeScaledDepthBias = 0;
    desc.depthClipEnable = true;
    desc.scissorEnable = false;
    desc.multisampleEnable = false;
    desc.antialiasedLineEnable = false;
    return desc;
}

RasterizerStateList::RasterizerStateList() {
    for (std::size_t i = 0; i < kCount; ++i) {
        // i is captured by value because the generator outlives the loop; a failed creation throws
        // with the HRESULT.
        entries_[i].generator = [i](std::shared_ptr<Gpu::RasterizerState>* state) {
            const Gpu::HResult hr = Media::Direct3DService::Get().device->createRasterizerState(describe(i), state);
            if (Gpu::failed(hr)) {
                throw System::Exception::fromHResult(
                    "Direct3DService::Get().device->CreateRasterizerState",
                    "Shader::RasterizerStateList::RasterizerStateList::<lambda_1>::operator ()", hr);
            }
        };
    }
}

}  // namespace Shader
