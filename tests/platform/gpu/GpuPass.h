/*
 * Prepares once what a full-target draw needs, so that a test supplies a pixel shader, a target
 * and its sources. draw wraps the textures in new views, binds them, leaves the vertex side to
 * drawBound and unbinds them afterwards, so the target of one draw can be a source of the next.
 * Results come back as raw rows, which read turns into an Image. The device and its immediate
 * context are shared by the whole program, so the rasterizer, viewport and blend state set here
 * outlive a Pass. Check ok() before anything that uses the device.
 */
#pragma once
// A minimal full-target pass on the GPU layer for the platform tests: a quad vertex shader with its input
// layout and vertex buffer, textures made from images, read-back through a staging texture.

#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/GpuTestUtil.h"

namespace GpuTest {

inline const char* const kQuadVertexShader = R"(
struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD; };
VSOut main(float3 pos : POSITION, float2 uv : TEXCOORD) {
    VSOut o;
    o.pos = float4(pos, 1.0);
    o.uv = uv;
    return o;
}
)";

// Helpers record failures with EXPECT and carry on, so after a reported failure a returned pointer
// may be null.
class Pass {
public:
    Pass() : device_(device()) {
        // device() reports a missing device on its first call alone, as the result is kept in a
        // static. The members stay null here, so ok() is what tells later tests.
        if (!device_) return;
        const std::vector<std::uint32_t> code = compile(kQuadVertexShader, "vs_5_0");
        EXPECT_EQ(device_->createVertexShader(code.data(), code.size() * 4, &vertexShader_), Platform::Gpu::S_OK);
        // Both elements are packed into slot 0: the position at byte 0, the texture coordinate at
        // byte 12, 20 bytes in all. setVertices and the stride in drawBound rely on that size.
        const Platform::Gpu::InputElementDesc elements[] = {
            {"POSITION", 0, Platform::Gpu::Format::R32G32B32_Float, 0, Platform::Gpu::kAppendAlignedElement},
            {"TEXCOORD", 0, Platform::Gpu::Format::R32G32_Float, 0, Platform::Gpu::kAppendAlignedElement},
        };
        EXPECT_EQ(device_->createInputLayout(elements, 2, code.data(), code.size() * 4, &layout_), Platform::Gpu::S_OK);
        // Direct3D's full-target quad: (-1, -1) is the bottom left, texture v grows downwards.
        const float vertices[] = {-1, -1, 0, 0, 1, 1, -1, 0, 1, 1, -1, 1, 0, 0, 0, 1, 1, 0, 1, 0};
        setVertices(vertices, 4);
        // The quad winds counter-clockwise on screen, a back face for the context's default state (which,
        // like Direct3D's, culls back faces): full-target passes draw without culling.
        Platform::Gpu::RasterizerDesc solid;
        solid.cullMode = Platform::Gpu::CullMode::None;
        EXPECT_EQ(device_->createRasterizerState(solid, &cullNone_), Platform::Gpu::S_OK);
        // Bound once and not set again by draw, so a test that binds another rasterizer state has
        // to put cullNone() back before its next full-target draw.
        context().setRasterizerState(cullNone_);
    }

    const std::shared_ptr<Platform::Gpu::RasterizerState>& cullNone() const { return cullNone_; }

    bool ok() const { return device_ && vertexShader_ && layout_ && quad_; }
    Platform::Gpu::Device& dev() { return *device_; }
    Platform::Gpu::DeviceContext& context() { return device_->immediateContext(); }

    // Vertices of 5 floats (x, y, z, u, v), drawn as a strip.
    void setVertices(const float* vertices, std::uint32_t count) {
        Platform::Gpu::BufferDesc desc;
        desc.byteWidth = count * 20;
        desc.bindFlags = Platform::Gpu::Bind::VertexBuffer;
        const Platform::Gpu::SubresourceData data{vertices, desc.byteWidth, 0};
        EXPECT_EQ(device_->createBuffer(desc, &data, &quad_), Platform::Gpu::S_OK);
        // Buffer and count change together, because drawBound draws vertexCount_ vertices from
        // quad_. New vertices stay in use for the later draws of this Pass.
        vertexCount_ = count;
    }

    std::shared_ptr<Platform::Gpu::PixelShader> pixelShader(const std::string& hlsl) {
        std::shared_ptr<Platform::Gpu::PixelShader> shader;
        const std::vector<std::uint32_t> code = compile(hlsl, "ps_5_0");
        EXPECT_EQ(device_->createPixelShader(code.data(), code.size() * 4, &shader), Platform::Gpu::S_OK)
            << Platform::Gpu::Device::lastFailure();
        return shader;
    }

    std::shared_ptr<Platform::Gpu::ComputeShader> computeShader(const std::string& hlsl) {
        std::shared_ptr<Platform::Gpu::ComputeShader> shader;
        const std::vector<std::uint32_t> code = compile(hlsl, "cs_5_0");
        EXPECT_EQ(device_->createComputeShader(code.data(), code.size() * 4, &shader), Platform::Gpu::S_OK)
            << Platform::Gpu::Device::lastFailure();
        return shader;
    }

    std::shared_ptr<Platform::Gpu::Texture2D> texture(
        const Image& image, Platform::Gpu::Format format = Platform::Gpu::Format::R16G16B16A16_Float,
        std::uint32_t bind = Platform::Gpu::Bind::ShaderResource | Platform::Gpu::Bind::RenderTarget |
                             Platform::Gpu::Bind::UnorderedAccess) {
        Platform::Gpu::Texture2DDesc desc;
        desc.width = image.width;
        desc.height = image.height;
        desc.format = format;
        desc.bindFlags = bind;
        std::shared_ptr<Platform::Gpu::Texture2D> texture;
        // Both arrays are declared outside the branch because data just points into one of them,
        // and it has to live until createTexture2D has run.
        std::vector<std::uint16_t> halves = image.toHalves();
        std::vector<float> floats = image.pixels;
        Platform::Gpu::SubresourceData data;
        // A half-float row is width * 8 bytes, 32 for a width of 4. Any other format is fed 32-bit
        // floats at 16 bytes per pixel, so it has to be a four-channel float format.
        if (format == Platform::Gpu::Format::R16G16B16A16_Float) {
            data = {halves.data(), image.width * 8, 0};
        } else {
            data = {floats.data(), image.width * 16, 0};
        }
        EXPECT_EQ(device_->createTexture2D(desc, &data, &texture), Platform::Gpu::S_OK)
            << Platform::Gpu::Device::lastFailure();
        return texture;
    }

    // Raw rows of a texture through a staging copy; pitch receives the staging pitch.
    std::vector<std::uint8_t> readRaw(const std::shared_ptr<Platform::Gpu::Texture2D>& texture, std::uint32_t* pitch) {
        Platform::Gpu::Texture2DDesc desc = texture->desc();
        // The copied description keeps size and format equal, as copyResource requires. A staging
        // texture takes no bind flags, so those of the source are cleared.
        desc.usage = Platform::Gpu::Usage::Staging;
        desc.bindFlags = 0;
        desc.cpuAccessFlags = Platform::Gpu::CpuAccess::Read;
        std::shared_ptr<Platform::Gpu::Texture2D> staging;
        EXPECT_EQ(device_->createTexture2D(desc, nullptr, &staging), Platform::Gpu::S_OK);
        context().copyResource(staging, texture);
        Platform::Gpu::MappedSubresource mapped;
        EXPECT_EQ(context().map(staging, 0, Platform::Gpu::MapType::Read, 0, &mapped), Platform::Gpu::S_OK);
        // The rows are copied out because the mapped pointer is valid only until unmap. The
        // padding at the end of each row comes along, so callers step by the returned pitch.
        std::vector<std::uint8_t> rows(
            static_cast<const std::uint8_t*>(mapped.data),
            static_cast<const std::uint8_t*>(mapped.data) + static_cast<std::size_t>(mapped.rowPitch) * desc.height);
        *pitch = mapped.rowPitch;
        context().unmap(staging, 0);
        return rows;
    }

    Image read(const std::shared_ptr<Platform::Gpu::Texture2D>& texture) {
        std::uint32_t pitch = 0;
        std::vector<std::uint8_t> rows = readRaw(texture, &pitch);
        const Platform::Gpu::Texture2DDesc& desc = texture->desc();
        if (desc.format == Platform::Gpu::Format::R16G16B16A16_Float) {
            return Image::fromHalves(desc.width, desc.height, rows.data(), pitch);
        }
        Image image(desc.width, desc.height);
        // Row by row, since the staging pitch may exceed the 16 bytes per pixel that Image packs
        // tightly. Byte formats do not fit this path and are read with readRaw.
        for (std::uint32_t y = 0; y < desc.height; ++y) {
            std::memcpy(&image.pixels[static_cast<std::size_t>(y) * desc.width * 4], rows.data() + y * pitch,
                        static_cast<std::size_t>(desc.width) * 16);
        }
        return image;
    }

    std::shared_ptr<Platform::Gpu::ShaderResourceView> view(const std::shared_ptr<Platform::Gpu::Texture2D>& texture) {
        std::shared_ptr<Platform::Gpu::ShaderResourceView> v;
        EXPECT_EQ(device_->createShaderResourceView(texture, nullptr, &v), Platform::Gpu::S_OK);
        return v;
    }
    std::shared_ptr<Platform::Gpu::RenderTargetView> target(const std::shared_ptr<Platform::Gpu::Texture2D>& texture) {
        std::shared_ptr<Platform::Gpu::RenderTargetView> v;
        EXPECT_EQ(device_->createRenderTargetView(texture, nullptr, &v), Platform::Gpu::S_OK);
        return v;
    }
    std::shared_ptr<Platform::Gpu::UnorderedAccessView> uav(const std::shared_ptr<Platform::Gpu::Texture2D>& texture) {
        std::shared_ptr<Platform::Gpu::UnorderedAccessView> v;
        EXPECT_EQ(device_->createUnorderedAccessView(texture, nullptr, &v), Platform::Gpu::S_OK);
        return v;
    }

    // Binds the target with a full-size viewport and draws the quad with the pixel shader.
    void draw(const std::shared_ptr<Platform::Gpu::PixelShader>& shader,
              const std::shared_ptr<Platform::Gpu::Texture2D>& targetTexture,
              std::vector<std::shared_ptr<Platform::Gpu::Texture2D>> sources = {},
              const std::shared_ptr<Platform::Gpu::BlendState>& blend = nullptr, const float* factor = nullptr) {
        Platform::Gpu::DeviceContext& c = context();
        std::shared_ptr<Platform::Gpu::RenderTargetView> rtv = target(targetTexture);
        c.setRenderTargets(1, &rtv);
        // The viewport matches the target, so SV_Position counts target pixels from the top left.
        const Platform::Gpu::Viewport viewport{
            0, 0, static_cast<float>(targetTexture->desc().width), static_cast<float>(targetTexture->desc().height),
            0, 1};
        c.setViewports(1, &viewport);
        std::vector<std::shared_ptr<Platform::Gpu::ShaderResourceView>> views;
        for (const auto& s : sources) views.push_back(view(s));
        if (!views.empty())
            c.setShaderResources(Platform::Gpu::ShaderStage::Pixel, 0, static_cast<std::uint32_t>(views.size()),
                                 views.data());
        // Set on each draw, even when blend is null, so the blend state of an earlier draw does
        // not leak into this one.
        c.setBlendState(blend, factor, 0xffffffffu);
        drawBound(shader);
        // Null views clear exactly the slots set above. Direct3D does not allow a texture to be
        // read and drawn into at once, so a view left bound would clash when its texture becomes a
        // target.
        std::vector<std::shared_ptr<Platform::Gpu::ShaderResourceView>> none(views.size());
        if (!none.empty())
            c.setShaderResources(Platform::Gpu::ShaderStage::Pixel, 0, static_cast<std::uint32_t>(none.size()),
                                 none.data());
        c.setRenderTargets(0, nullptr);
    }

    // Draws the quad with what is bound now.
    void drawBound(const std::shared_ptr<Platform::Gpu::PixelShader>& shader) {
        // Targets, viewport, blend state and shader resources are the caller's to bind first; draw
        // does so, and a test with bindings of its own can call this directly.
        Platform::Gpu::DeviceContext& c = context();
        c.setVertexShader(vertexShader_);
        c.setInputLayout(layout_);
        c.setPixelShader(shader);
        const std::uint32_t stride = 20, offset = 0;
        c.setVertexBuffers(0, 1, &quad_, &stride, &offset);
        c.setPrimitiveTopology(Platform::Gpu::PrimitiveTopology::TriangleStrip);
        c.draw(vertexCount_, 0);
    }

private:
    std::shared_ptr<Platform::Gpu::Device> device_;
    std::shared_ptr<Platform::Gpu::VertexShader> vertexShader_;
    std::shared_ptr<Platform::Gpu::InputLayout> layout_;
    std::shared_ptr<Platform::Gpu::Buffer> quad_;
    std::shared_ptr<Platform::Gpu::RasterizerState> cullNone_;
    std::uint32_t vertexCount_ = 0;
};

}  // namespace GpuTest
