#pragma once
// Rasterizer-ordered image access: a pixel shader's read-modify-write of an image must see the fragments
// that cover one pixel in primitive order, as a rasterizer-ordered view guarantees. HLSL declares such an
// image with a RasterizerOrdered... type; the compiler gives it the Coherent decoration (the front end has
// no ordered types), and on a device that orders fragments the translator brackets the entry point's image
// accesses with a pixel-interlock-ordered critical section.
// Internal to platform/gpu. Thread-safe: pure functions.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Gpu::Detail {

// Whether a GL context with these extensions can order fragments (fragment shader interlock, or the
// older fragment shader ordering, which the translated code uses when interlock is missing).
bool orderedViewsAvailable(const std::vector<std::string>& extensions);

// The HLSL text the compiler puts before every source: the ordered types as coherent read-write ones.
const char* orderedTypesPreamble();

// The module with its fragment entry point made pixel-interlock ordered: the capability, the extension,
// the execution mode, the critical section's begin at the entry point's start and its end after the last
// image access, at the entry function's own level where the structured control flow allows it (so that
// discards after the accesses stay outside). False, with out untouched, when there is nothing to order:
// no Coherent storage image, no image access, an entry point of another stage, or a module that already
// has an interlock.
bool orderImageAccess(const std::uint32_t* words, std::size_t count, std::vector<std::uint32_t>* out);

}  // namespace Platform::Gpu::Detail
