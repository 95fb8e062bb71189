#pragma once
// Shader::BuiltinShaderList: the program's fixed set of GPU programs (42 pixel, 11 vertex and 3 compute
// shaders, compiled into the program, two fast forms of pixel shader 30 and blue-first forms of 13 to 15), the two
// full-target quads that every 2-D pass draws, the two reusable single-quad vertex buffers of the vertex lists, and the
// shared constant buffers. Everything is addressed by number: the numbers are the interface between effects,
// conversions, the preview and the scripts.
//
// Built once (the shared render resources own it; tests build it directly) on the main thread after the
// Direct3D service, to which it registers its full-target quads and pixel shaders; destroyed in reverse
// member order. Afterwards only read, and drawn with on the video object worker thread, which also fills
// the CPU copies of the constant buffers just before each use.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "media/ComputeShader.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"
#include "media/VertexBufferCommon.h"
#include "media/VertexShader.h"

namespace Shader {

class BuiltinShaderList {
public:
    static constexpr std::uint32_t kPixelShaders2D = 30;
    static constexpr std::uint32_t kPixelShaders3D = 12;
    static constexpr std::uint32_t kPixelShaders = kPixelShaders2D + kPixelShaders3D;
    static constexpr std::uint32_t kVertexShaders3D = 9;
    static constexpr std::uint32_t kComputeShaders = 3;

    // The 16 bytes of constants shared by the 2-D passes; each pass lays out its own fields.
    struct SmallConstants {
        std::uint8_t bytes[16] = {};
    };

    // The 3-D constants (vertex and pixel slot b0).
    struct Constant {
        float projection[4][4] = {};  // to clip space; row i gives clip coordinate i (the transposed matrix)
        float alpha = 1;
        std::int32_t blend = 0;
        float padding0[2] = {};
        float normalWorld[4][4] = {};  // rows 0 to 2 turn normals
        float shine = 0;
        float padding1[3] = {};
    };
    // The shaders' packing: each matrix starts a 16-byte register.
    static_assert(sizeof(Constant) == 160 && offsetof(Constant, alpha) == 64 && offsetof(Constant, blend) == 68 &&
                  offsetof(Constant, normalWorld) == 80 && offsetof(Constant, shine) == 144);

    // The shadow pass (vertex slot b1).
    struct LightConstant {
        float lightProjection[4][4] = {};
    };
    static_assert(sizeof(LightConstant) == 64);

    BuiltinShaderList();
    ~BuiltinShaderList();
    BuiltinShaderList(const BuiltinShaderList&) = delete;
    BuiltinShaderList& operator=(const BuiltinShaderList&) = delete;

    // The set that exists (null before it is built).
    static BuiltinShaderList* current() { return current_; }

    // Pixel shaders 0 to 41, vertex shaders 0 to 8 (the 3-D ones), compute shaders 0 to 2.
    Media::PixelShader& pixelShader(std::uint32_t number);
    Media::VertexShader& vertexShader(std::uint32_t number);
    Media::ComputeShader& computeShader(std::uint32_t number);

    std::array<Media::PixelShader, kPixelShaders2D> pixelShaders2D;
    Media::VertexShader quadPositionShader;    // POSITION (float3) → SV_Position
    Media::VertexShader quadPositionUvShader;  // POSITION, TEXCOORD → SV_Position, TEXCOORD
    Media::VertexBufferCommon quadPosition;    // 4 vertices of 12 bytes, strip
    Media::VertexBufferCommon quadPositionUv;  // 4 vertices of 28 bytes, strip
    Media::ConstantBuffer<SmallConstants> smallConstants;
    std::array<Media::PixelShader, kPixelShaders3D> pixelShaders3D;
    std::array<Media::VertexShader, kVertexShaders3D> vertexShaders3D;
    Media::VertexBufferCommon singleQuad28;  // the one-quad strip of the 28-byte vertex lists
    Media::VertexBufferCommon singleQuad40;  // and of the 40-byte ones
    Media::ConstantBuffer<Constant> constants;
    Media::ConstantBuffer<LightConstant> lightConstants;
    std::array<Media::ComputeShader, kComputeShaders> computeShaders;
    // Pixel shader 30 in the plain blend for a quad drawn without perspective, whose footprint is the same
    // at every pixel: one sample, or the 2 × 2 grid, chosen once for the draw instead of by every pixel.
    Media::PixelShader quadSingleSampleShader;
    Media::PixelShader quadGridSampleShader;
    // Pixel shaders 13, 14 and 15 with red and blue swapped: drawn into an R8G8B8A8 target they leave the
    // bytes of a B8G8R8A8 (13, 15) or B8G8R8X8 (14) target, which a read-back copies without reordering.
    Media::PixelShader unpremultiplyToBgraShader;
    Media::PixelShader opaqueToBgrxShader;
    Media::PixelShader clampToBgraShader;

private:
    void buildQuads();
    void loadShaders();
    void registerWithService();

    static inline BuiltinShaderList* current_ = nullptr;
};

}  // namespace Shader
