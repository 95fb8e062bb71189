#include "media/FrameReadBack.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/PixelShader.h"
#include "media/RenderBuffer.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/DeviceContext.h"
#include "platform/gpu/PassProfile.h"
#include "system/Log.h"

namespace Media {

namespace {
constexpr const char* kPlace = "Media::FrameReadBack::read";
// Frames waiting for their read-back: enough to keep the drawing thread going while one is read.
constexpr std::int64_t kWaitingFrames = 3;
// Rows of a frame read and converted at a time on the CPU.
constexpr std::uint32_t kBandRows = 32;

// A conversion pass of the built-in shader set, taken on the drawing thread: everything the read-back
// thread draws it with.
struct Pass {
    std::shared_ptr<Platform::Gpu::PixelShader> pixelShader;  // null: no such pass
    Direct3DService::FullTargetQuad quad;
    std::shared_ptr<Platform::Gpu::BlendState> blend;
    std::shared_ptr<Platform::Gpu::RasterizerState> rasterizer;
};

Pass passOf(Direct3DService& service, const PixelShader* shader) {
    Pass pass;
    if (!shader || !shader->shader) return pass;
    const Direct3DService::FullTargetQuad* quad = nullptr;
    if (shader->quad == PixelShader::Quad::Position) quad = &service.positionQuad;
    if (shader->quad == PixelShader::Quad::PositionUv) quad = &service.positionUvQuad;
    if (!quad || !quad->shader) return pass;
    pass.pixelShader = shader->shader;
    pass.quad = *quad;
    pass.blend = service.defaultBlendState();
    pass.rasterizer = service.defaultRasterizerState();
    return pass;
}

// The pass drawn from source into target, a full-target quad.
void draw(Platform::Gpu::DeviceContext& context, const Pass& pass, Platform::Gpu::Device& device,
          const std::shared_ptr<Platform::Gpu::Texture2D>& source,
          const std::shared_ptr<Platform::Gpu::RenderTargetView>& target, std::uint32_t width, std::uint32_t height) {
    std::shared_ptr<Platform::Gpu::ShaderResourceView> view;
    if (Platform::Gpu::failed(device.createShaderResourceView(source, nullptr, &view))) {
        throw std::runtime_error("the frame cannot be read: " + Platform::Gpu::Device::lastFailure());
    }
    const Platform::Gpu::Viewport viewport{0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1};
    const std::uint32_t offset = 0;
    context.setRenderTargets(1, &target);
    context.setViewports(1, &viewport);
    context.setShaderResources(Platform::Gpu::ShaderStage::Pixel, 0, 1, &view);
    context.setRasterizerState(pass.rasterizer);
    context.setBlendState(pass.blend, nullptr, 0xffffffffu);
    context.setVertexShader(pass.quad.shader);
    context.setInputLayout(pass.quad.layout);
    context.setPixelShader(pass.pixelShader);
    context.setPrimitiveTopology(pass.quad.topology);
    context.setVertexBuffers(0, 1, &pass.quad.vertices, &pass.quad.stride, &offset);
    context.draw(pass.quad.count, 0);
    // Nothing of this draw stays bound to the context.
    context.clearState();
}

struct Target {
    std::shared_ptr<Platform::Gpu::Texture2D> texture;
    std::shared_ptr<Platform::Gpu::RenderTargetView> view;
};

Target makeTarget(Platform::Gpu::Device& device, std::uint32_t width, std::uint32_t height,
                  Platform::Gpu::Format format) {
    Platform::Gpu::Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.bindFlags = Platform::Gpu::Bind::RenderTarget | Platform::Gpu::Bind::ShaderResource;
    Target target;
    if (Platform::Gpu::failed(device.createTexture2D(desc, nullptr, &target.texture)) ||
        Platform::Gpu::failed(device.createRenderTargetView(target.texture, nullptr, &target.view))) {
        throw std::runtime_error("the read-back target cannot be made: " + Platform::Gpu::Device::lastFailure());
    }
    return target;
}
}  // namespace

// What the read-back thread needs of one frame. Everything of the drawing thread's service is taken
// there; this thread touches only GPU objects, which any thread may use.
struct FrameReadBack::Job {
    std::shared_ptr<ImageBuffer> ready;  // converted on the drawing thread already
    std::shared_ptr<Platform::Gpu::Device> device;
    std::shared_ptr<Platform::Gpu::Texture2D> frame;
    std::shared_ptr<Platform::Gpu::Fence> fence;
    std::uint32_t width = 0, height = 0, format = 0, drawFormat = 0;
    Pass conversion;
    // The blue-first formats of a half-float frame are converted on the CPU (HalfToUnorm), through the
    // table that the opaque pass (table) gives; a frame the CPU cannot convert goes through conversion.
    // format is what the pass gives (88 for kBGR24Dib); wanted is what the caller asked for.
    enum class OnCpu { No, Bgrx, BgraClamped, Bgr24Dib } onCpu = OnCpu::No;
    std::uint32_t wanted = 0;
    Pass table;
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
    job->wanted = format;
    // The DIB's rows are the blue-first pass's bytes without the fourth.
    if (format == ImageFormat::kBGR24Dib) format = ImageFormat::kBGRX;
    Direct3DService& service = *frame.service;
    const RenderBuffer::Conversion conversion = RenderBuffer::conversionFor(service, format, flag);
    job->conversion = passOf(service, conversion.shader);
    if (!job->conversion.pixelShader || frame.sampleCount != 1 || !frame.texture) {
        job->ready = frame.copyToImageFormat(format, flag);
    } else {
        if (frame.texture->desc().format == Platform::Gpu::Format::R16G16B16A16_Float) {
            const Shader::BuiltinShaderList* set = Shader::BuiltinShaderList::current();
            job->table = passOf(service, set ? &set->opaqueToBgrxShader : nullptr);
            if (job->table.pixelShader && format == ImageFormat::kBGRX) {
                job->onCpu = job->wanted == ImageFormat::kBGR24Dib ? Job::OnCpu::Bgr24Dib : Job::OnCpu::Bgrx;
            }
            if (job->table.pixelShader && format == ImageFormat::kBGRA && !flag) job->onCpu = Job::OnCpu::BgraClamped;
        }
        job->device = service.device;
        job->width = frame.width;
        job->height = frame.height;
        job->format = format;
        job->drawFormat = conversion.drawFormat;
        if (Platform::Gpu::PassProfile::enabled()) {
            // With the pass profile on, every pass is timed on the drawing thread, so that the profile's sums
            // add up to the frame time (timer queries of two contexts overlap on a software rasterizer). The
            // frame is converted as the read-back thread would, here.
            job->frame = frame.texture;
            if (job->onCpu != Job::OnCpu::No) {
                const Platform::Gpu::PassScope scope(*service.context, "read-back conversion");
                convertOnCpu(*service.context, drawingThreadCpu_, *job);
                // The table's pass, when it was drawn here, went round the service's bound-state cache.
                service.clearBoundState();
            }
            job->frame.reset();
            if (!job->ready) job->ready = frame.copyToImageFormat(format, flag);
        } else {
            // The texture leaves the frame, so that nothing drawn into the frame from now on reaches this
            // read: the frame's next draw first gives it a new texture.
            job->frame = std::move(frame.texture);
            frame.releaseTexture();
            job->fence = service.context->signalFence();
        }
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
        // A frame that went through the pass (or the drawing thread) is packed into the DIB here.
        if (image && job->wanted == ImageFormat::kBGR24Dib && image->format == ImageFormat::kBGRX) {
            try {
                image = image->toBgr24Dib();
            } catch (const std::bad_alloc&) {
                System::Log::error(kPlace, "out of memory");
                image.reset();
            }
        }
        job->done(std::move(image));
    });
}

void FrameReadBack::buildTable(Platform::Gpu::DeviceContext& context, CpuConversion& cpu, const Job& job) {
    cpu.tableTried = true;
    Platform::Gpu::Device& device = *job.device;
    constexpr std::uint32_t side = HalfToUnorm::kTableSide;
    try {
        const std::vector<std::uint16_t> texels = HalfToUnorm::tableTexels();
        Platform::Gpu::Texture2DDesc desc;
        desc.width = side;
        desc.height = side;
        desc.format = Platform::Gpu::Format::R16G16B16A16_Float;
        desc.bindFlags = Platform::Gpu::Bind::ShaderResource;
        const Platform::Gpu::SubresourceData data{texels.data(), side * 8, side * side * 8};
        std::shared_ptr<Platform::Gpu::Texture2D> source;
        if (Platform::Gpu::failed(device.createTexture2D(desc, &data, &source))) {
            throw std::runtime_error("the table's texels cannot be made: " + Platform::Gpu::Device::lastFailure());
        }
        const Target target = makeTarget(device, side, side, Platform::Gpu::Format::R8G8B8A8_UNorm);
        draw(context, job.table, device, source, target.view, side, side);
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(side) * side * 4);
        if (Platform::Gpu::failed(context.readTexture(target.texture, rows.data(), side * 4))) {
            throw std::runtime_error("the table cannot be read back");
        }
        if (!cpu.table.setTable(rows.data(), side * 4)) {
            throw std::runtime_error("the conversion pass is not a function of each channel");
        }
    } catch (const std::exception& e) {
        // Frames then go through the pass, as they would without the table.
        System::Log::warn(kPlace, "%s; frames are converted by the pass", e.what());
    }
}

bool FrameReadBack::convertOnCpu(Platform::Gpu::DeviceContext& context, CpuConversion& cpu, Job& job) {
    if (!cpu.table.hasTable() && !cpu.tableTried) buildTable(context, cpu, job);
    if (!cpu.table.hasTable()) return false;
    // A band at a time: each read holds the driver's texture lock only briefly (the drawing thread's texture
    // calls wait for it), and the band is still in the cache when it is converted.
    const std::size_t sourcePitch = static_cast<std::size_t>(job.width) * 8;
    cpu.halves.resize(sourcePitch / 2 * std::min(kBandRows, job.height));
    const bool dib = job.onCpu == Job::OnCpu::Bgr24Dib;
    std::shared_ptr<ImageBuffer> image =
        ImageBuffer::makeShared(dib ? ImageFormat::kBGR24Dib : job.format, job.width, job.height);
    for (std::uint32_t y = 0; y < job.height; y += kBandRows) {
        const std::uint32_t rows = std::min(kBandRows, job.height - y);
        if (Platform::Gpu::failed(context.readTextureRows(job.frame, y, rows, cpu.halves.data(),
                                                          static_cast<std::uint32_t>(sourcePitch)))) {
            return false;
        }
        if (dib) {
            // Bottom row first: the band's first row is the DIB's row height - 1 - y, the next one below it.
            // The bytes that pad a row to 4 go to the file too, so they are zeros.
            cpu.table.toBgr(cpu.halves.data(), sourcePitch, image->row(job.height - 1 - y),
                            -static_cast<std::ptrdiff_t>(image->pitch), job.width, rows);
            if (const std::size_t padding = image->pitch - std::size_t(job.width) * 3) {
                for (std::uint32_t r = 0; r < rows; ++r)
                    std::memset(image->row(job.height - 1 - y - r) + image->pitch - padding, 0, padding);
            }
            continue;
        }
        std::uint8_t* target = image->row(y);
        if (job.onCpu == Job::OnCpu::Bgrx) {
            cpu.table.toBgrx(cpu.halves.data(), sourcePitch, target, image->pitch, job.width, rows);
        } else if (!cpu.table.toBgraClamped(cpu.halves.data(), sourcePitch, target, image->pitch, job.width, rows)) {
            return false;
        }
    }
    job.ready = std::move(image);
    convertedWithoutPass_.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void FrameReadBack::convert(Job& job) {
    Platform::Gpu::Device& device = *job.device;
    if (!context_) context_ = device.createSideContext();
    context_->waitFence(job.fence);
    if (job.onCpu != Job::OnCpu::No && convertOnCpu(*context_, readBackCpu_, job)) {
        convertedHere_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const auto drawFormat = static_cast<Platform::Gpu::Format>(job.drawFormat);
    if (!target_ || target_->desc().width != job.width || target_->desc().height != job.height ||
        target_->desc().format != drawFormat) {
        targetView_.reset();
        target_.reset();
        Target target = makeTarget(device, job.width, job.height, drawFormat);
        target_ = std::move(target.texture);
        targetView_ = std::move(target.view);
    }
    draw(*context_, job.conversion, device, job.frame, targetView_, job.width, job.height);
    std::shared_ptr<ImageBuffer> image =
        RenderBuffer::readTexture(*context_, target_, job.drawFormat, job.width, job.height);
    if (!image) throw std::runtime_error("the frame cannot be read back");
    image->format = job.format;
    job.ready = std::move(image);
    convertedHere_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace Media
