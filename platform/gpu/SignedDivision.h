#pragma once
// Signed integer division and remainder the same on every driver. The module's OpSDiv and OpSRem
// truncate toward zero (the remainder takes the dividend's sign, as in C and HLSL), but the GLSL they
// become (a / b, and a - b * (a / b)) leaves division of a negative operand to the driver. They are
// rewritten over the operands' magnitudes, where unsigned / and % mean the same everywhere, with the sign
// put back: a / b = (|a| / |b|) * sign(a) * sign(b), a % b = (|a| % |b|) * sign(a). A magnitude is taken
// as unsigned, so that of the most negative value is right too. Division by zero stays unspecified.
// Internal to platform/gpu. Thread-safe: pure functions.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform::Gpu::Detail {

// The module with every 32-bit signed OpSDiv and OpSRem (scalar or vector) rewritten as above. False,
// with out untouched, when the module has none, does not import the GLSL extended instructions or cannot
// be read.
bool rewriteSignedDivision(const std::uint32_t* words, std::size_t count, std::vector<std::uint32_t>* out);

}  // namespace Platform::Gpu::Detail
