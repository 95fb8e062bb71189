/*
 * Keeps a constant table of blend equations and turns a row into a Direct3D state when that entry
 * is first wanted. The constructor only stores a generator in each entry; a generator later asks
 * describe for its row's description and hands that to the device. Script names map to a few of
 * the same indices.
 */
#include "media/pipeline/BlendStateList.h"

#include "media/Direct3DService.h"
#include "system/Exception.h"

namespace Shader {

namespace {

using B = Platform::Gpu::Blend;
using O = Platform::Gpu::BlendOp;

// One blend equation: the first three factors and operation act on colour, the last three on
// alpha. Direct3D accepts no colour factors such as SrcColor in the alpha places.
struct Row {
    bool enable;
    B src, dest;
    O op;
    B srcAlpha, destAlpha;
    O opAlpha;
};

// The position of a row is its public index, so rows may be changed in place but not reordered.
// Row 0 adds source to target × (1 − source alpha): source 0.5 with alpha 0.5 over target 1 gives
// 0.5 + 0.5 = 1. Rows 14, 20 and 21 depend on the blend factor set at the draw, rows 5 to 7 on a
// second pixel shader output. Max in row 16 ignores its factors.
constexpr Row kRows[BlendStateList::kCount] = {
    {true, B::One, B::InvSrcAlpha, O::Add, B::One, B::InvSrcAlpha, O::Add},
    {true, B::InvDestAlpha, B::One, O::Add, B::InvDestAlpha, B::One, O::Add},
    {true, B::SrcAlpha, B::InvSrcAlpha, O::Add, B::One, B::InvSrcAlpha, O::Add},
    {true, B::DestAlpha, B::InvSrcAlpha, O::Add, B::Zero, B::One, O::Add},
    {false, B::One, B::Zero, O::Add, B::One, B::Zero, O::Add},
    {true, B::InvSrc1Alpha, B::Src1Alpha, O::Add, B::InvSrc1Alpha, B::Src1Alpha, O::Add},
    {true, B::Src1Alpha, B::InvSrc1Alpha, O::Add, B::Src1Alpha, B::InvSrc1Alpha, O::Add},
    {true, B::InvSrc1Alpha, B::Zero, O::Add, B::InvSrc1Alpha, B::Zero, O::Add},
    {true, B::Zero, B::SrcAlpha, O::Add, B::Zero, B::SrcAlpha, O::Add},
    {true, B::Zero, B::InvSrcAlpha, O::Add, B::Zero, B::InvSrcAlpha, O::Add},
    {true, B::Zero, B::SrcAlpha, O::Add, B::One, B::Zero, O::Add},
    {true, B::Zero, B::SrcColor, O::Add, B::Zero, B::One, O::Add},
    {true, B::One, B::One, O::Add, B::One, B::InvSrcAlpha, O::Add},
    {true, B::One, B::One, O::Add, B::InvDestAlpha, B::One, O::Add},
    {true, B::BlendFactor, B::One, O::Add, B::BlendFactor, B::InvSrcAlpha, O::Add},
    {true, B::DestAlpha, B::Zero, O::Add, B::DestAlpha, B::Zero, O::Add},
    {true, B::One, B::One, O::Max, B::One, B::One, O::Max},
    {true, B::Zero, B::SrcAlpha, O::Add, B::Zero, B::One, O::Add},
    {true, B::One, B::One, O::Add, B::One, B::One, O::Add},
    {true, B::DestAlpha, B::One, O::Add, B::Zero, B::One, O::Add},
    {true, B::BlendFactor, B::InvBlendFactor, O::Add, B::BlendFactor, B::InvBlendFactor, O::Add},
    {true, B::InvBlendFactor, B::BlendFactor, O::Add, B::InvBlendFactor, B::BlendFactor, O::Add},
};

}  // namespace

// The index must be below kCount, because the table access here has no range check; entry() does
// check.
Platform::Gpu::BlendDesc BlendStateList::describe(std::size_t index) {
    const Row& row = kRows[index];
    Platform::Gpu::BlendDesc desc;
    desc.alphaToCoverageEnable = false;
    // With independent blending off, Direct3D applies renderTarget[0] to all bound targets, so the
    // other slots need no values.
    desc.independentBlendEnable = false;
    Platform::Gpu::RenderTargetBlendDesc& rt = desc.renderTarget[0];
    rt.blendEnable = row.enable;
    rt.srcBlend = row.src;
    rt.destBlend = row.dest;
    rt.blendOp = row.op;
    rt.srcBlendAlpha = row.srcAlpha;
    rt.destBlendAlpha = row.destAlpha;
    rt.blendOpAlpha = row.opAlpha;
    rt.renderTargetWriteMask = Platform::Gpu::ColorWrite::All;
    return desc;
}

BlendStateList::BlendStateList() {
    for (std::size_t i = 0; i < kCount; ++i) {
        // The index is captured by value because the generator runs long after the loop has ended.
        // The device is also looked up at that moment, not while the list is being built.
        entries_[i].generator = [i](std::shared_ptr<Platform::Gpu::BlendState>* state) {
            const Platform::Gpu::HResult hr =
                Media::Direct3DService::Get().device->createBlendState(describe(i), state);
            if (Platform::Gpu::failed(hr)) {
                throw System::Exception::fromHResult("Direct3DService::Get().device->CreateBlendState",
                                                     "Shader::BlendStateList::BlendStateList::<lambda_1>::operator ()",
                                                     hr);
            }
        };
    }
}

// Test for -1 before using the result as an index: converted to std::size_t it becomes the largest
// value, and entry() throws.
int BlendStateList::findScriptName(std::string_view name) {
    if (name == "draw") return 0;
    if (name == "copy") return 4;
    if (name == "mask") return 8;
    if (name == "add") return 12;
    return -1;
}

}  // namespace Shader
