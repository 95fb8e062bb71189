#pragma once
// Shader::BlendStateList: the program's 22 blend states, addressed by index (the indices are part of the
// interface between subsystems: 4 is "copy", 0 "draw" and so on). Each entry is created on first use.
//
//  0 premultiplied over          8 multiply by source alpha ("mask")   16 per-channel maximum
//  1 premultiplied under         9 erase by source alpha               17 colour × source alpha, keep alpha
//  2 straight colour over       10 colour × source alpha, take alpha   18 add everything
//  3 over where target has alpha 11 colour × source colour, keep alpha  19 add weighted by target alpha
//  4 copy (blending off)        12 add colour, alpha over ("add")      20 factor × source + (1 − factor) × target
//  5-7 weighed by the second    13 add colour, alpha under             21 the reverse of 20
//      output's alpha (dual source) 14 add factor-weighted source      15 source where the target has alpha
//
// Built on the main thread; entries are created on the drawing thread (first uses must not race).

#include <array>
#include <cstddef>
#include <string_view>

#include "media/ComResource.h"
#include "platform/gpu/GpuTypes.h"

namespace Shader {

class BlendStateList {
public:
    static constexpr std::size_t kCount = 22;

    BlendStateList();

    // The holder of an entry; an index past the end throws std::out_of_range.
    Media::ComResource<Platform::Gpu::BlendState>& entry(std::size_t index) { return entries_.at(index); }
    // The state of an entry, created on first use.
    std::shared_ptr<Platform::Gpu::BlendState> get(std::size_t index) { return entry(index).createResource(); }

    // The description an entry is created from.
    static Platform::Gpu::BlendDesc describe(std::size_t index);
    // The index of a script name ("copy", "mask", "draw", "add"), or -1.
    static int findScriptName(std::string_view name);

private:
    std::array<Media::ComResource<Platform::Gpu::BlendState>, kCount> entries_;
};

}  // namespace Shader
