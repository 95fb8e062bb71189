#pragma once
// Turns shader code (SPIR-V from the HLSL front end) into GLSL 4.50 for separable programs, and says how
// Direct3D's registers map onto the GL binding points of the result:
// - t and s registers become combined samplers on texture units (a texture read without a sampler gets
//   a unit of its own); the units of a stage start at a base so that a vertex and a pixel program never
//   share one;
// - b registers become uniform blocks. HLSL packs constants tighter than std140 can express (a float2
//   right after a float, a float3 after a float); such blocks are laid out as std140 and the constants are
//   repacked into a block buffer of the program at draw time, following the copy ranges given here;
// - u registers become images on units of the same number. Their format must be written in the code, and
//   the front end writes rgba32f for every float4 image: each variant of a program takes the formats of the
//   textures bound at draw time. A pixel program's Coherent images are its rasterizer-ordered ones (see
//   OrderedAccess): the ordered variant puts their accesses in a pixel-interlock-ordered critical section
//   and keeps them coherent; the unordered one drops the qualifier and orders nothing;
// - stage inputs and outputs are located by semantic, so a vertex and a pixel program meet without being
//   linked; SV_Target1 of a program drawn with dual-source blending becomes location 0, index 1.
// Internal to platform/gpu. Thread-safe: pure functions (a global table of varying locations is guarded).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/ShaderReflection.h"

namespace Platform::Gpu::Detail {

struct CopyRange {
    std::uint32_t source = 0;  // byte offset in the HLSL layout
    std::uint32_t target = 0;  // byte offset in the std140 layout
    std::uint32_t size = 0;
};

struct TextureBinding {
    std::uint32_t unit = 0;
    std::uint32_t textureSlot = 0;
    std::int32_t samplerSlot = -1;  // -1: read without a sampler (Load)
};

struct ConstantBufferBinding {
    std::uint32_t slot = 0;     // b register
    std::uint32_t binding = 0;  // GL uniform buffer binding point
    std::uint32_t hlslSize = 0;
    std::uint32_t glSize = 0;
    bool direct = true;  // the HLSL layout is the std140 layout: the buffer is bound as it is
    std::vector<CopyRange> ranges;
};

struct ImageBinding {
    std::uint32_t slot = 0;            // u register = image unit
    std::uint32_t declaredFormat = 0;  // GL internal format written by the front end
    bool ordered = false;              // declared rasterizer-ordered (pixel programs only)
};

inline constexpr std::uint32_t kMaxImageSlots = 16;
// The t and s registers a shader may name: the context keeps this many of each.
inline constexpr std::uint32_t kMaxTextureSlots = 16;
inline constexpr std::uint32_t kMaxSamplerSlots = 16;

struct ShaderInterface {
    ShaderReflection reflection;
    std::vector<TextureBinding> textures;
    std::vector<ConstantBufferBinding> constantBuffers;
    std::vector<ImageBinding> images;
    std::uint32_t targetMask = 0;    // SV_Target outputs written, one bit per index
    bool dualSourceCapable = false;  // writes SV_Target0 and SV_Target1
    bool orderedImages = false;      // a pixel program with rasterizer-ordered images
};

struct VariantKey {
    bool dualSource = false;
    std::array<std::uint32_t, kMaxImageSlots> imageFormats{};  // GL internal format per u slot; 0 = as declared
    bool ordered = false;  // rasterizer-ordered images in a critical section (a device that orders fragments)
    bool operator==(const VariantKey&) const = default;
};

// Texture unit and uniform buffer binding bases per stage.
std::uint32_t textureUnitBase(ShaderStage stage);
std::uint32_t uniformBindingBase(ShaderStage stage);

// Shader code as the layer stores it: the SPIR-V module and the signature as the source declared it (the
// optimiser drops inputs that the code never reads, but the signature keeps them, as callers expect).
struct ShaderCode {
    ShaderStage stage = ShaderStage::Pixel;
    std::vector<SignatureParameter> inputs;
    std::vector<SignatureParameter> outputs;
    bool declaredSignature = false;  // false: the signature is the module's own
    const std::uint32_t* words = nullptr;
    std::size_t wordCount = 0;
};

// Reads bytecode: the layer's container (signature + SPIR-V) or bare SPIR-V words.
HResult decodeShaderCode(const void* bytecode, std::size_t size, ShaderCode* code, std::string* error);
// Packs a module and its declared signature into the container.
std::vector<std::uint32_t> encodeShaderCode(ShaderStage stage, const std::vector<SignatureParameter>& inputs,
                                            const std::vector<SignatureParameter>& outputs,
                                            const std::vector<std::uint32_t>& spirv);
// The stage and signature a module itself declares.
HResult readModuleSignature(const std::uint32_t* words, std::size_t wordCount, ShaderStage* stage,
                            std::vector<SignatureParameter>* inputs, std::vector<SignatureParameter>* outputs,
                            std::string* error);

// Translates; glsl may be null when only the interface is wanted. Fails with E_INVALIDARG for code that is
// not SPIR-V or not of a supported stage, and E_NOTIMPL for constructs the layer does not map.
HResult translateShader(const ShaderCode& code, const VariantKey& variant, ShaderInterface* shaderInterface,
                        std::string* glsl, std::string* error);

}  // namespace Platform::Gpu::Detail
