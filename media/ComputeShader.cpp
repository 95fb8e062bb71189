/*
 * Builds a GPU compute shader from bytecode or HLSL source and runs it, keeping the service's
 * bound-state cache in step, since that cache knows a shader by its owner's address.
 */
#include "media/ComputeShader.h"

#include "media/Direct3DService.h"
#include "platform/gpu/PassProfile.h"
#include "system/Exception.h"

namespace Media {

ComputeShader::ComputeShader() : service(&Direct3DService::Get()) {}

ComputeShader::~ComputeShader() {
    // Asks instance() rather than the stored pointer, because the service may already be gone.
    if (Direct3DService* d3d = Direct3DService::instance()) {
        if (d3d->bound.computeShader == this) d3d->bound.computeShader = nullptr;
    }
}

void ComputeShader::loadFromMemory(const void* bytecode, std::size_t size) {
    shader.reset();
    // The cache compares owners, so without this a reloaded shader would still count as bound and
    // dispatch would not bind the new one.
    if (service->bound.computeShader == this) service->bound.computeShader = nullptr;
    const Platform::Gpu::HResult hr = service->device->createComputeShader(bytecode, size, &shader);
    if (Platform::Gpu::failed(hr)) {
        throw System::Exception::fromHResult("Direct3D.device->CreateComputeShader",
                                             "Media::ComputeShader::loadFromMemory", hr);
    }
}

void ComputeShader::compileFromMemory(const char* sourceName, const char* source, const char* entryPoint) {
    const ShaderBlob blob = ShaderCompile::compileFromMemory(sourceName, source, entryPoint, "cs_5_0");
    // The blob counts 32-bit words: 300 of them make 1200 bytes.
    loadFromMemory(blob.data(), blob.size() * sizeof(std::uint32_t));
}

void ComputeShader::dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    const Platform::Gpu::PassScope scope(*service->context, "compute pass");
    service->bindComputeShader(this, shader);
    service->context->dispatch(x, y, z);
}

}  // namespace Media
