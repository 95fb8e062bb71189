#pragma once
// The Direct3D service of the media GPU tests, made once per test program, with the three state lists and
// the two full-target quads registered the way the shared render resources register them (built here from
// two small vertex shaders, so that these tests stand without the built-in shader set). Also reads GPU
// buffers back into images.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "media/CpuAccessBuffer.h"
#include "media/Direct3DService.h"
#include "media/PixelShader.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BlendStateList.h"
#include "media/pipeline/RasterizerStateList.h"
#include "media/pipeline/SamplerStateList.h"
#include "platform/gpu/GpuTestUtil.h"

namespace MediaTest {

using GpuTest::Image;

struct Direct3D {
    std::unique_ptr<Media::Direct3DService> service;
    std::unique_ptr<Shader::BlendStateList> blendStates;
    std::unique_ptr<Shader::SamplerStateList> samplerStates;
    std::unique_ptr<Shader::RasterizerStateList> rasterizerStates;
    int positionTag = 0, positionUvTag = 0;  // stand for the built-in vertex shader objects in the cache

    Direct3D() {
        Media::Direct3DSettings settings;
        settings.shadowBufferSize = 8;
        service = std::make_unique<Media::Direct3DService>(settings);
        blendStates = std::make_unique<Shader::BlendStateList>();
        samplerStates = std::make_unique<Shader::SamplerStateList>();
        rasterizerStates = std::make_unique<Shader::RasterizerStateList>();
        service->blendStates = blendStates.get();
        service->samplerStates = samplerStates.get();
        service->rasterizerStates = rasterizerStates.get();
        // The full-target quads: (-1, -1) bottom left; v = 0 at the top.
        const float position[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
        const float positionUv[] = {-1, -1, 0, 0, 1, 1, 0, 1, -1, 0, 1, 1, 1, 0,
                                    -1, 1,  0, 0, 0, 1, 0, 1, 1,  0, 1, 0, 1, 0};
        service->positionQuad = makeQuad(R"(
            float4 main(float3 pos : POSITION) : SV_Position { return float4(pos, 1.0); })",
                                         {{"POSITION", 0, Platform::Gpu::Format::R32G32B32_Float, 0, 0}}, position, 12);
        service->positionQuad.owner = reinterpret_cast<const Media::VertexShader*>(&positionTag);
        service->positionUvQuad = makeQuad(
            R"(
            struct Out { float4 pos : SV_Position; float2 uv : TEXCOORD; };
            Out main(float3 pos : POSITION, float2 uv : TEXCOORD) { Out o; o.pos = float4(pos, 1.0); o.uv = uv; return o; })",
            {{"POSITION", 0, Platform::Gpu::Format::R32G32B32_Float, 0, 0},
             {"TEXCOORD", 0, Platform::Gpu::Format::R32G32_Float, 0, 12}},
            positionUv, 28);
        service->positionUvQuad.owner = reinterpret_cast<const Media::VertexShader*>(&positionUvTag);
    }

    Media::Direct3DService::FullTargetQuad makeQuad(const char* hlsl,
                                                    std::vector<Platform::Gpu::InputElementDesc> elements,
                                                    const float* vertices, std::uint32_t stride) {
        Media::Direct3DService::FullTargetQuad quad;
        const std::vector<std::uint32_t> code = GpuTest::compile(hlsl, "vs_5_0");
        EXPECT_EQ(service->device->createVertexShader(code.data(), code.size() * 4, &quad.shader), Platform::Gpu::S_OK);
        EXPECT_EQ(service->device->createInputLayout(elements.data(), static_cast<std::uint32_t>(elements.size()),
                                                     code.data(), code.size() * 4, &quad.layout),
                  Platform::Gpu::S_OK);
        Platform::Gpu::BufferDesc desc;
        desc.byteWidth = 4 * stride;
        desc.bindFlags = Platform::Gpu::Bind::VertexBuffer;
        const Platform::Gpu::SubresourceData data{vertices, desc.byteWidth, 0};
        EXPECT_EQ(service->device->createBuffer(desc, &data, &quad.vertices), Platform::Gpu::S_OK);
        quad.stride = stride;
        quad.count = 4;
        quad.topology = Platform::Gpu::PrimitiveTopology::TriangleStrip;
        return quad;
    }
};

// The one service of the test program, made on first use and released at exit.
inline Direct3D& direct3D() {
    static Direct3D d;
    return d;
}

// A half-float image read back from a buffer in the pixel format.
inline Image readImage(const std::shared_ptr<Platform::Gpu::Texture2D>& texture) {
    const Platform::Gpu::Texture2DDesc& desc = texture->desc();
    Media::CpuAccessBuffer staging(desc.width, desc.height, static_cast<std::uint32_t>(desc.format));
    Media::Direct3DService::Get().context->copyResource(staging.texture, texture);
    Media::CpuAccessBuffer::Read read(staging);
    return Image::fromHalves(desc.width, desc.height, read.data(), read.rowPitch());
}
inline Image readImage(Media::ResourceBuffer& buffer) { return readImage(buffer.texture); }

// A buffer in the pixel format made from an image.
inline std::unique_ptr<Media::ResourceBuffer> makeBuffer(const Image& image) {
    auto buffer = std::make_unique<Media::ResourceBuffer>(0, 0);
    buffer->width = image.width;
    buffer->height = image.height;
    std::vector<std::uint16_t> halves = image.toHalves();
    buffer->createTexture2D(halves.data(), image.width * 8);
    return buffer;
}

inline Image filled(std::uint32_t w, std::uint32_t h, float r, float g, float b, float a) {
    Image image(w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) image.set(x, y, r, g, b, a);
    }
    return image;
}

inline std::unique_ptr<Media::PixelShader> pixelShader(const std::string& hlsl) {
    auto shader = std::make_unique<Media::PixelShader>();
    shader->compileFromMemory("test.hlsl", hlsl.c_str(), "main");
    return shader;
}

}  // namespace MediaTest
