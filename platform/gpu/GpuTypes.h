#pragma once
// The value types of the GPU layer: formats, resource and view descriptions, state descriptions, input
// elements, boxes and viewports. They follow the shape of the Direct3D 11 records the program was designed
// against, with our own names, so that the media code reads like the passes it implements. Formats keep
// their DXGI numbers as their identity (10 is half-float RGBA, 28 8-bit RGBA ...): the numbers are stored
// in images, files and plug-in records.
// Thread-safe: plain values.

#include <array>
#include <cstdint>
#include <string>

#include "platform/os/HResult.h"

namespace Platform::Gpu {

using HResult = Platform::Os::HResult;
using Platform::Os::E_FAIL;
using Platform::Os::E_INVALIDARG;
using Platform::Os::E_NOTIMPL;
using Platform::Os::E_OUTOFMEMORY;
using Platform::Os::failed;
using Platform::Os::S_OK;
using Platform::Os::succeeded;

// The layer's own failure codes beside the common ones of platform/os.
inline constexpr HResult E_UNSUPPORTED = static_cast<HResult>(0x887A0004);   // the driver lacks a capability
inline constexpr HResult E_INVALID_CALL = static_cast<HResult>(0x887A0001);  // a call that breaks a rule
inline constexpr HResult E_COMPILE = static_cast<HResult>(0x80004005);       // shader compilation failed

// DXGI format numbers of the formats the layer knows.
enum class Format : std::uint32_t {
    Unknown = 0,
    R32G32B32A32_Float = 2,
    R32G32B32A32_UInt = 3,
    R32G32B32A32_SInt = 4,
    R32G32B32_Float = 6,
    R32G32B32_UInt = 7,
    R32G32B32_SInt = 8,
    R16G16B16A16_Float = 10,
    R16G16B16A16_UNorm = 11,
    R16G16B16A16_SNorm = 13,
    R32G32_Float = 16,
    R32G32_UInt = 17,
    R32G32_SInt = 18,
    R8G8B8A8_UNorm = 28,
    R32_Float = 41,
    R32_UInt = 42,
    R32_SInt = 43,
    A8_UNorm = 65,
    G8R8_G8B8_UNorm = 69,  // two pixels per 32-bit block (Y0 U Y1 V), shown as R = U, G = Y, B = V
    B8G8R8A8_UNorm = 87,
    B8G8R8X8_UNorm = 88,
};

constexpr std::uint32_t formatNumber(Format f) { return static_cast<std::uint32_t>(f); }

enum class Usage : std::uint32_t { Default = 0, Immutable = 1, Dynamic = 2, Staging = 3 };

namespace Bind {
inline constexpr std::uint32_t VertexBuffer = 0x1;
inline constexpr std::uint32_t IndexBuffer = 0x2;
inline constexpr std::uint32_t ConstantBuffer = 0x4;
inline constexpr std::uint32_t ShaderResource = 0x8;
inline constexpr std::uint32_t RenderTarget = 0x20;
inline constexpr std::uint32_t DepthStencil = 0x40;
inline constexpr std::uint32_t UnorderedAccess = 0x80;
}  // namespace Bind

// Texture2DDesc::miscFlags of this layer (Direct3D's own misc flags are not used).
namespace Misc {
// The caller writes every texel before anything reads the texture: it may get the storage of a texture
// of the same description that was released on the drawing thread, with whatever that held, instead of
// new storage (which on a software rasterizer costs a fresh allocation and a page fault a page).
inline constexpr std::uint32_t ContentsUndefined = 0x80000000u;
}  // namespace Misc

namespace CpuAccess {
inline constexpr std::uint32_t Write = 0x10000;
inline constexpr std::uint32_t Read = 0x20000;
}  // namespace CpuAccess

// Format support bits answered by Device::checkFormatSupport.
namespace FormatSupport {
inline constexpr std::uint32_t Texture2D = 0x20;
inline constexpr std::uint32_t ShaderLoad = 0x100;
inline constexpr std::uint32_t ShaderSample = 0x200;
inline constexpr std::uint32_t RenderTarget = 0x4000;
inline constexpr std::uint32_t Blendable = 0x8000;
inline constexpr std::uint32_t CpuLockable = 0x20000;
inline constexpr std::uint32_t TypedUnorderedAccessView = 0x400000;
}  // namespace FormatSupport

struct SampleDesc {
    std::uint32_t count = 1;
    std::uint32_t quality = 0;
};

struct Texture2DDesc {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t mipLevels = 1;
    std::uint32_t arraySize = 1;
    Format format = Format::Unknown;
    SampleDesc sampleDesc;
    Usage usage = Usage::Default;
    std::uint32_t bindFlags = 0;
    std::uint32_t cpuAccessFlags = 0;
    std::uint32_t miscFlags = 0;
};

struct BufferDesc {
    std::uint32_t byteWidth = 0;
    Usage usage = Usage::Default;
    std::uint32_t bindFlags = 0;
    std::uint32_t cpuAccessFlags = 0;
    std::uint32_t miscFlags = 0;
    std::uint32_t structureByteStride = 0;
};

// Initial contents of a resource: for a texture, rows of rowPitch bytes, top row first.
struct SubresourceData {
    const void* data = nullptr;
    std::uint32_t rowPitch = 0;
    std::uint32_t slicePitch = 0;
};

// A region in texels (or bytes for buffers): [left, right) x [top, bottom) x [front, back).
struct Box {
    std::uint32_t left = 0, top = 0, front = 0;
    std::uint32_t right = 0, bottom = 0, back = 1;
};

struct Rect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct Viewport {
    float topLeftX = 0, topLeftY = 0, width = 0, height = 0, minDepth = 0, maxDepth = 1;
};

enum class ViewDimension : std::uint32_t { Unknown = 0, Buffer = 1, Texture2D = 4, Texture2DMS = 6 };

struct ShaderResourceViewDesc {
    Format format = Format::Unknown;  // Unknown: the resource's format
    ViewDimension dimension = ViewDimension::Texture2D;
    std::uint32_t mostDetailedMip = 0;
    std::uint32_t mipLevels = 1;
};

struct RenderTargetViewDesc {
    Format format = Format::Unknown;
    ViewDimension dimension = ViewDimension::Texture2D;
    std::uint32_t mipSlice = 0;
};

struct UnorderedAccessViewDesc {
    Format format = Format::Unknown;
    ViewDimension dimension = ViewDimension::Texture2D;
    std::uint32_t mipSlice = 0;
};

enum class Blend : std::uint32_t {
    Zero = 1,
    One = 2,
    SrcColor = 3,
    InvSrcColor = 4,
    SrcAlpha = 5,
    InvSrcAlpha = 6,
    DestAlpha = 7,
    InvDestAlpha = 8,
    DestColor = 9,
    InvDestColor = 10,
    SrcAlphaSat = 11,
    BlendFactor = 14,
    InvBlendFactor = 15,
    Src1Color = 16,
    InvSrc1Color = 17,
    Src1Alpha = 18,
    InvSrc1Alpha = 19,
};

enum class BlendOp : std::uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };

namespace ColorWrite {
inline constexpr std::uint8_t Red = 1, Green = 2, Blue = 4, Alpha = 8, All = 15;
}

struct RenderTargetBlendDesc {
    bool blendEnable = false;
    Blend srcBlend = Blend::One;
    Blend destBlend = Blend::Zero;
    BlendOp blendOp = BlendOp::Add;
    Blend srcBlendAlpha = Blend::One;
    Blend destBlendAlpha = Blend::Zero;
    BlendOp blendOpAlpha = BlendOp::Add;
    std::uint8_t renderTargetWriteMask = ColorWrite::All;
};

struct BlendDesc {
    bool alphaToCoverageEnable = false;
    bool independentBlendEnable = false;
    std::array<RenderTargetBlendDesc, 8> renderTarget{};
};

// Filter numbers as Direct3D spells them; only the point and linear families are used.
enum class Filter : std::uint32_t {
    MinMagMipPoint = 0,
    MinMagPointMipLinear = 0x1,
    MinPointMagLinearMipPoint = 0x4,
    MinPointMagMipLinear = 0x5,
    MinLinearMagMipPoint = 0x10,
    MinLinearMagPointMipLinear = 0x11,
    MinMagLinearMipPoint = 0x14,
    MinMagMipLinear = 0x15,
    Anisotropic = 0x55,
};

enum class TextureAddressMode : std::uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 };

enum class ComparisonFunc : std::uint32_t {
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};

struct SamplerDesc {
    Filter filter = Filter::MinMagMipLinear;
    TextureAddressMode addressU = TextureAddressMode::Clamp;
    TextureAddressMode addressV = TextureAddressMode::Clamp;
    TextureAddressMode addressW = TextureAddressMode::Clamp;
    float mipLODBias = 0;
    std::uint32_t maxAnisotropy = 1;
    ComparisonFunc comparisonFunc = ComparisonFunc::Never;
    std::array<float, 4> borderColor{1, 1, 1, 1};
    float minLOD = -3.402823466e+38f;
    float maxLOD = 3.402823466e+38f;
};

enum class FillMode : std::uint32_t { Wireframe = 2, Solid = 3 };
enum class CullMode : std::uint32_t { None = 1, Front = 2, Back = 3 };

struct RasterizerDesc {
    FillMode fillMode = FillMode::Solid;
    CullMode cullMode = CullMode::Back;
    bool frontCounterClockwise = false;
    std::int32_t depthBias = 0;
    float depthBiasClamp = 0;
    float slopeScaledDepthBias = 0;
    bool depthClipEnable = true;
    bool scissorEnable = false;
    bool multisampleEnable = false;
    bool antialiasedLineEnable = false;
};

enum class PrimitiveTopology : std::uint32_t {
    Undefined = 0,
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
};

inline constexpr std::uint32_t kAppendAlignedElement = 0xffffffffu;

enum class InputClassification : std::uint32_t { PerVertexData = 0, PerInstanceData = 1 };

struct InputElementDesc {
    std::string semanticName;
    std::uint32_t semanticIndex = 0;
    Format format = Format::Unknown;
    std::uint32_t inputSlot = 0;
    std::uint32_t alignedByteOffset = kAppendAlignedElement;
    InputClassification inputSlotClass = InputClassification::PerVertexData;
    std::uint32_t instanceDataStepRate = 0;
};

enum class MapType : std::uint32_t { Read = 1, Write = 2, ReadWrite = 3, WriteDiscard = 4, WriteNoOverwrite = 5 };

struct MappedSubresource {
    void* data = nullptr;
    std::uint32_t rowPitch = 0;
    std::uint32_t depthPitch = 0;
};

// The device's memory now: its budget and what is in use, in bytes (Device::queryVideoMemoryInfo).
struct VideoMemoryInfo {
    std::uint64_t budget = 0;
    std::uint64_t currentUsage = 0;
};

// What Device::checkFeatureSupportOptions2 answers.
struct FeatureDataOptions2 {
    bool rovsSupported = false;
    bool typedUAVLoadAdditionalFormats = false;
};

// The device's description of itself.
struct AdapterDesc {
    std::wstring description;                // the renderer string of the driver
    std::uint64_t dedicatedVideoMemory = 0;  // bytes the driver reports as its own memory (0 when it says none)
    std::uint64_t sharedSystemMemory = 0;
    std::uint32_t featureLevel = 0;  // 0xb100 when every capability of the program is present
    // A renderer that rasterizes on the CPU, where a filtered sample costs more than the loads it replaces.
    bool softwareRasterizer = false;
};

inline constexpr std::uint32_t kFeatureLevel11_1 = 0xb100;

}  // namespace Platform::Gpu
