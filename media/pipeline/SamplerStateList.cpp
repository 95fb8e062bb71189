/*
 * Holds a constant table of filter and address modes and creates the matching Direct3D samplers on
 * demand. The constructor gives each entry a generator, which passes its row through describe to
 * the device, and findScriptName maps script words to the same indices.
 */
#include "media/pipeline/SamplerStateList.h"

#include "media/Direct3DService.h"
#include "system/Exception.h"

namespace Shader {

namespace {

using A = Platform::Gpu::TextureAddressMode;

struct Row {
    Platform::Gpu::Filter filter;
    A u, v, w;
    float border;
};

constexpr Row kRows[SamplerStateList::kCount] = {
    {Platform::Gpu::Filter::MinMagMipLinear, A::Border, A::Border, A::Border, 0},
    {Platform::Gpu::Filter::MinMagMipLinear, A::Clamp, A::Clamp, A::Clamp, 0},
    {Platform::Gpu::Filter::MinMagMipLinear, A::Wrap, A::Wrap, A::Wrap, 0},
    {Platform::Gpu::Filter::MinMagMipLinear, A::Mirror, A::Mirror, A::Mirror, 0},
    {Platform::Gpu::Filter::MinMagMipLinear, A::Mirror, A::Border, A::Border, 0},
    {Platform::Gpu::Filter::MinMagMipPoint, A::Border, A::Border, A::Border, 0},
    {Platform::Gpu::Filter::MinMagMipPoint, A::Clamp, A::Clamp, A::Clamp, 0},
    {Platform::Gpu::Filter::MinMagMipLinear, A::Border, A::Border, A::Border, 1},
};

}  // namespace

Platform::Gpu::SamplerDesc SamplerStateList::describe(std::size_t index) {
    const Row& row = kRows[index];
    Platform::Gpu::SamplerDesc desc;
    desc.filter = row.filter;
    desc.addressU = row.u;
    desc.addressV = row.v;
    desc.addressW = row.w;
    desc.mipLODBias = 0;
    desc.maxAnisotropy = 0;
    desc.comparisonFunc = Platform::Gpu::ComparisonFunc::Always;
    // One number fills all four channels, so a border of 1 is opaque white and 0 is fully
    // transparent.
    desc.borderColor = {row.border, row.border, row.border, row.border};
    desc.minLOD = 0;
    // Equal minimum and maximum pin sampling to mip level 0, whatever the picture's scale.
    desc.maxLOD = 0;
    return desc;
}

SamplerStateList::SamplerStateList() {
    for (std::size_t i = 0; i < kCount; ++i) {
        entries_[i].generator = [i](std::shared_ptr<Platform::Gpu::SamplerState>* state) {
            const Platform::Gpu::HResult hr =
                Media::Direct3DService::Get().device->createSamplerState(describe(i), state);
            if (Platform::Gpu::failed(hr)) {
                throw System::Exception::fromHResult(
                    "Direct3DService::Get().device->CreateSamplerState",
                    "Shader::SamplerStateList::SamplerStateList::<lambda_1>::operator ()", hr);
            }
        };
    }
}

// Indices 4, 6 and 7 have no script name and are reached by number; -1 must be handled before
// indexing.
int SamplerStateList::findScriptName(std::string_view name) {
    if (name == "clip") return 0;
    if (name == "clamp") return 1;
    if (name == "loop") return 2;
    if (name == "mirror") return 3;
    if (name == "dot") return 5;
    return -1;
}

}  // namespace Shader
