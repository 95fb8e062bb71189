#include "media/FrameReadBack.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <utility>

#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/PixelShader.h"
#include "media/RenderBuffer.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/DeviceContext.h"
#include "platform/gpu/PassProfile.h"
#include "system/Log.h"

namespace Media {

namespace {
constexpr const char* kPlace = "Media::FrameReadBack::read";
// Frames waiting for their read-back: enough to keep the drawing thread going while one is read.
constexpr std::int64_t kWaitingFrames = 3;
}  // namespace

// What the read-back thread needs of one frame. Everything of the drawing thread's service is taken
// there; this thread touches only GPU objects, which any thread may use.
struct FrameReadBack::Job {
    std::shared_ptr<ImageBuffer> ready;  // converted on the drawing thread already
    std::shared_ptr<Platform::Gpu::Device> device;
    std::shared_ptr<Platform::Gpu::Texture2D> frame;
    std::shared_ptr<Platform::Gpu::Fence> fence;
    std::uint32_t width = 0, height = 0, format = 0, drawFormat = 0;
    std::shared_ptr<Platform::Gpu::PixelShader> pixelShader;
    Direct3DService::FullTargetQuad quad;
    std::shared_ptr<Platform::Gpu::BlendState> blend;
    std::shared_ptr<Platform::Gpu::RasterizerState> rasterizer;
    Done done;
};

FrameReadBack::FrameReadBack() { thread_.semaphore().setMax(kWaitingFrames); }

FrameReadBack::~FrameReadBack() {
    thread_.flush();
    thread_.stop();
    // The context's GL objects go with it; a thread without a current context of the device leaves them
    // to the next one that has one.
    targetView_.reset();
    target_.reset();
    context_.reset();
}

void FrameReadBack::flush() { thread_.flush(); }

void FrameReadBack::read(RenderBuffer& frame, std::uint32_t format, bool flag, Done done) {
    auto job = std::make_shared<Job>();
    job->done = std::move(done);
    Direct3DService& service = *frame.service;
    const RenderBuffer::Conversion conversion = RenderBuffer::conversionFor(service, format, flag);
    const Direct3DService::FullTargetQuad* quad = nullptr;
    if (conversion.shader) {
        if (conversion.shader->quad == PixelShader::Quad::Position) quad = &service.positionQuad;
        if (conversion.shader->quad == PixelShader::Quad::PositionUv) quad = &service.positionUvQuad;
    }
    // With the pass profile on, every pass is timed on the drawing thread, so that the profile's sums add up
    // to the frame time (timer queries of two contexts overlap on a software rasterizer).
    if (!quad || !quad->shader || !conversion.shader->shader || frame.sampleCount != 1 || !frame.texture ||
        Platform::Gpu::PassProfile::enabled()) {
        job->ready = frame.copyToImageFormat(format, flag);
    } else {
        // The texture leaves the frame, so that nothing drawn into the frame from now on reaches this read:
        // the frame's next draw first gives it a new texture.
        job->device = service.device;
        job->frame = std::move(frame.texture);
        frame.releaseTexture();
        job->width = frame.width;
        job->height = frame.height;
        job->format = format;
        job->drawFormat = conversion.drawFormat;
        job->pixelShader = conversion.shader->shader;
        job->quad = *quad;
        job->blend = service.defaultBlendState();
        job->rasterizer = service.defaultRasterizerState();
        job->fence = service.context->signalFence();
    }
    thread_.postUntagged([this, job] {
        std::shared_ptr<ImageBuffer> image = std::move(job->ready);
        if (job->frame) {
            try {
                convert(*job);
                image = std::move(job->ready);
            } catch (const std::bad_alloc&) {
                System::Log::error(kPlace, "out of memory");
            } catch (const std::exception& e) {
                System::Log::error(kPlace, "%s", e.what());
            }
            // The frame's texture is let go here, after this thread's commands that read it.
            job->frame.reset();
        }
        job->done(std::move(image));
    });
}

void FrameReadBack::convert(Job& job) {
    Platform::Gpu::Device& device = *job.device;
    if (!context_) context_ = device.createSideContext();
    Platform::Gpu::DeviceContext& context = *context_;
    context.waitFence(job.fence);
    const auto drawFormat = static_cast<Platform::Gpu::Format>(job.drawFormat);
    if (!target_ || target_->desc().width != job.width || target_->desc().height != job.height ||
        target_->desc().format != drawFormat) {
        targetView_.reset();
        target_.reset();
        Platform::Gpu::Texture2DDesc desc;
        desc.width = job.width;
        desc.height = job.height;
        desc.format = drawFormat;
        desc.bindFlags = Platform::Gpu::Bind::RenderTarget | Platform::Gpu::Bind::ShaderResource;
        std::shared_ptr<Platform::Gpu::Texture2D> texture;
        std::shared_ptr<Platform::Gpu::RenderTargetView> view;
        if (Platform::Gpu::failed(device.createTexture2D(desc, nullptr, &texture)) ||
            Platform::Gpu::failed(device.createRenderTargetView(texture, nullptr, &view))) {
            throw std::runtime_error("the read-back target cannot be made: " + Platform::Gpu::Device::lastFailure());
        }
        target_ = std::move(texture);
        targetView_ = std::move(view);
    }
    std::shared_ptr<Platform::Gpu::ShaderResourceView> source;
    if (Platform::Gpu::failed(device.createShaderResourceView(job.frame, nullptr, &source))) {
        throw std::runtime_error("the frame cannot be read: " + Platform::Gpu::Device::lastFailure());
    }
    const Platform::Gpu::Viewport viewport{0, 0, static_cast<float>(job.width), static_cast<float>(job.height), 0, 1};
    const std::uint32_t offset = 0;
    context.setRenderTargets(1, &targetView_);
    context.setViewports(1, &viewport);
    context.setShaderResources(Platform::Gpu::ShaderStage::Pixel, 0, 1, &source);
    context.setRasterizerState(job.rasterizer);
    context.setBlendState(job.blend, nullptr, 0xffffffffu);
    context.setVertexShader(job.quad.shader);
    context.setInputLayout(job.quad.layout);
    context.setPixelShader(job.pixelShader);
    context.setPrimitiveTopology(job.quad.topology);
    context.setVertexBuffers(0, 1, &job.quad.vertices, &job.quad.stride, &offset);
    context.draw(job.quad.count, 0);
    // Nothing of this frame stays bound to the context.
    context.clearState();
    std::shared_ptr<ImageBuffer> image =
        RenderBuffer::readTexture(context, target_, job.drawFormat, job.width, job.height);
    if (!image) throw std::runtime_error("the frame cannot be read back");
    image->format = job.format;
    job.ready = std::move(image);
    convertedHere_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace Media
