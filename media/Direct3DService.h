#pragma once
// Media::Direct3DService: the one GPU device of the program with its immediate context, the pixel formats
// every GPU buffer uses, the "Direct3D" configuration group, and the cache of the pipeline state that is
// bound, which lets the drawing code skip context calls that would change nothing. It also binds what every
// pass binds: a frame or a resource buffer as the render target with a full-size viewport, unordered-access
// views, a vertex buffer.
//
// A singleton (System::Singleton) made during start-up; Get() returns it. Its settings come from
// system.conf, section Config, through Direct3DSettings.
//
// Threads: made and released on the main thread. All drawing through `context` and the bound-state cache
// happens on the video render object worker thread; resources may be created on any thread through
// `device`. Nothing here locks.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw2d/RenderTarget.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/DeviceContext.h"
#include "system/Config.h"
#include "system/IniFile.h"

namespace Shader {
class BlendStateList;
class SamplerStateList;
class RasterizerStateList;
}  // namespace Shader

namespace Media {

class VertexShader;
class PixelShader;
class ComputeShader;
class ResourceBuffer;
class RenderBuffer;

// The values of system.conf, section Config, that the service reads. The settings service hands its
// section over; tests fill the fields.
struct Direct3DSettings {
    std::uint32_t pixelFormat = 10;  // R16G16B16A16_FLOAT
    std::uint32_t maskFormat = 65;   // A8_UNORM
    std::uint32_t shadowBufferSize = 0;

    // PixelFormat (10 when empty), MaskFormat (65 when empty), ShadowBufferSize (required: a missing or
    // unreadable value throws the ini-value exception).
    static Direct3DSettings fromSection(const System::IniFile::SectionRef& section);
};

struct SampleDescription {
    std::uint32_t count = 1;
    std::uint32_t quality = 0;
};

class Direct3DService {
public:
    // Reads the settings from the settings service's system.conf, once the device is made.
    Direct3DService();
    explicit Direct3DService(const Direct3DSettings& settings);
    ~Direct3DService();
    Direct3DService(const Direct3DService&) = delete;
    Direct3DService& operator=(const Direct3DService&) = delete;

    // The instance (null before construction and after release).
    static Direct3DService& Get() { return *instance_; }
    static Direct3DService* instance() { return instance_; }

    // --- binding helpers (drawing thread) ------------------------------------------------------------
    // Binds the frame's render-target view (made when missing) as the only target, with the viewport
    // {0, 0, width, height, 0, 1}.
    void setRenderTarget(RenderBuffer& frame);
    // As setRenderTarget, with unordered-access views from slot 1 (slot 0 is the target).
    void setRenderTargetAndUnorderedAccessViews(RenderBuffer& frame, std::uint32_t count,
                                                const std::shared_ptr<Platform::Gpu::UnorderedAccessView>* views);
    void setResourceRenderTarget(ResourceBuffer& buffer);
    // Binds the buffer's unordered-access view (made when missing) at a compute slot.
    void setComputeUnorderedAccessView(std::uint32_t slot, ResourceBuffer& buffer);
    // Topology, vertex buffer at slot 0 with its stride, one draw of its vertex count. Binds no shader.
    // Takes a Media::VertexBufferCommon (or anything with its fields buffer, stride, count, topology).
    template <typename VertexBuffer>
    void drawVertexBuffer(const VertexBuffer& buffer) {
        drawBuffer(buffer.buffer, buffer.stride, buffer.count,
                   static_cast<Platform::Gpu::PrimitiveTopology>(buffer.topology));
    }
    void drawBuffer(const std::shared_ptr<Platform::Gpu::Buffer>& buffer, std::uint32_t stride, std::uint32_t count,
                    Platform::Gpu::PrimitiveTopology topology);
    // Three vertices of 28 bytes drawn as a strip. They go through one buffer the service keeps (made on
    // first use, refilled each time) rather than a new buffer a draw.
    void drawTriangleStrip(const void* vertices);

    // --- the bound-state cache -----------------------------------------------------------------------
    struct BoundState {
        const VertexShader* vertexShader = nullptr;
        const PixelShader* pixelShader = nullptr;
        const ComputeShader* computeShader = nullptr;
        const Platform::Gpu::BlendState* blendState = nullptr;
        // The blend state was bound with a factor of its own: the next bind without one must go to the
        // context, or the factor-weighted states would keep that factor instead of (1, 1, 1, 1).
        bool blendFactorGiven = false;
        const Platform::Gpu::RasterizerState* rasterizerState = nullptr;
        const Platform::Gpu::SamplerState* pixelSampler0 = nullptr;
    };
    BoundState bound;

    // Forgets what is bound, so that the next draw binds everything (after others drove the context).
    void clearBoundState() { bound = BoundState{}; }
    // After foreign OpenGL code ran on the drawing thread: this cache and the GPU layer's record of what it
    // last set are both forgotten, so the next draw binds everything again.
    void forgetForeignDrawing();
    // The OpenGL description of a texture for such code (name, target, internal format, size, samples),
    // with the thread's context current; false without GL storage.
    struct ForeignTexture {
        std::uint32_t name = 0;
        std::uint32_t target = 0;
        std::uint32_t internalFormat = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t samples = 1;
    };
    bool foreignTexture(const std::shared_ptr<Platform::Gpu::Texture2D>& texture, ForeignTexture& out);

    // Binds through the cache: each calls the context only when the state differs from the cached one
    // (the blend state also whenever a factor is given or the last bind gave one; a null factor means
    // (1, 1, 1, 1)).
    void bindBlendState(const std::shared_ptr<Platform::Gpu::BlendState>& state, const float* factor);
    void bindRasterizerState(const std::shared_ptr<Platform::Gpu::RasterizerState>& state);
    void bindPixelSampler0(const std::shared_ptr<Platform::Gpu::SamplerState>& state);
    // owner identifies the vertex shader object in the cache; shader and layout are what gets bound.
    void bindVertexShader(const VertexShader* owner, const std::shared_ptr<Platform::Gpu::VertexShader>& shader,
                          const std::shared_ptr<Platform::Gpu::InputLayout>& layout);
    void bindPixelShader(const PixelShader* owner, const std::shared_ptr<Platform::Gpu::PixelShader>& shader);
    void bindComputeShader(const ComputeShader* owner, const std::shared_ptr<Platform::Gpu::ComputeShader>& shader);

    // --- what the shared render resources register -----------------------------------------------------
    // The full-target quads of the built-in shader set that the pixel shaders' draw callbacks draw: the
    // vertex shader object (its cache identity) with its code and layout, and the quad's vertex buffer.
    struct FullTargetQuad {
        const VertexShader* owner = nullptr;
        std::shared_ptr<Platform::Gpu::VertexShader> shader;
        std::shared_ptr<Platform::Gpu::InputLayout> layout;
        std::shared_ptr<Platform::Gpu::Buffer> vertices;
        std::uint32_t stride = 0;
        std::uint32_t count = 0;
        Platform::Gpu::PrimitiveTopology topology = Platform::Gpu::PrimitiveTopology::TriangleStrip;
    };
    FullTargetQuad positionQuad;    // POSITION only, for shaders that read SV_Position
    FullTargetQuad positionUvQuad;  // POSITION and TEXCOORD, for shaders that also read TEXCOORD

    // The built-in pixel shaders by number (the frame read-backs draw with 2, 13, 14 and 15), and the
    // state lists (blend entry 4 and rasterizer entry 0 surround every full-target pass). Set by their
    // owner when it is built and cleared when it goes.
    std::vector<PixelShader*> builtinPixelShaders;
    Shader::BlendStateList* blendStates = nullptr;
    Shader::SamplerStateList* samplerStates = nullptr;
    Shader::RasterizerStateList* rasterizerStates = nullptr;

    // The registered built-in pixel shader of that number; throws when there is none.
    PixelShader& builtinPixelShader(std::uint32_t number) const;
    // Entry 4 of the blend list (blending off) and entry 0 of the rasterizer list (solid, no culling),
    // created on first use; throw when the lists are not registered.
    std::shared_ptr<Platform::Gpu::BlendState> defaultBlendState() const;
    std::shared_ptr<Platform::Gpu::RasterizerState> defaultRasterizerState() const;

    // The device's memory budget and what is in use, in bytes. The device's answer: a failure code when it
    // cannot tell (E_FAIL without a device), and then both are 0.
    Platform::Gpu::HResult queryVideoMemory(std::uint64_t& budget, std::uint64_t& usage) const;

    // --- fields that everyone reads -------------------------------------------------------------------
    std::shared_ptr<Platform::Gpu::Device> device;
    Platform::Gpu::DeviceContext* context = nullptr;
    // The one 2-D drawing context that draws text, figures, SVG documents and masks into GPU textures
    // (Media::Surface). Used only under Platform::Draw2d::DrawingLock, on whatever thread.
    std::shared_ptr<Platform::Draw2d::RenderTarget> d2dContext;
    std::uint32_t pixelFormat = 10;
    std::uint32_t maskFormat = 65;
    SampleDescription frameSampleDesc;
    std::uint32_t shadowBufferSize = 0;
    std::wstring gpuName;
    std::uint32_t gpuMemory = 0;  // MiB

    // Configuration group "Direct3D" of mobrix2.ini.
    System::Config::Group config{"Direct3D"};
    System::Config::Int multiSampleCount{config, "MultiSampleCount", 8};
    System::Config::Int maxAnisotropy{config, "MaxAnisotropy", 16};
    System::Config::Int highDpiMode{config, "HighDpiMode", 1};
    System::Config::String outputYUVColorSpace{config, "OutputYUVColorSpace", L""};
    System::Config::Int outputYUVColorRange{config, "OutputYUVColorRange", 0};

private:
    void initialize(const std::function<Direct3DSettings()>& readSettings);

    std::shared_ptr<Platform::Gpu::Buffer> stripVertices_;

    System::Config::GroupBinding configBinding_{config};
    static inline Direct3DService* instance_ = nullptr;
};

// The mix-in of classes that use the device: their handle on the service.
class Direct3DInstance {
protected:
    Direct3DInstance() : Direct3D(Direct3DService::Get()) {}
    Direct3DService& Direct3D;
};

}  // namespace Media
