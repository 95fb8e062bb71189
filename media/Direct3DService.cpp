/*
 * Brings up the GPU device, checks the configured formats against what the program can use, and
 * then serves as the route by which passes bind state and draw. Start-up runs in a fixed order:
 * device, settings, capability log, colour table, and last the instance pointer. The bind
 * functions compare each request with the record in `bound` and call the context only on a
 * difference, so code that changes the same state by another route must clear that record. Render
 * targets, viewports, vertex buffers and topology are not in the record and are sent on every
 * call.
 */
#include "media/Direct3DService.h"

#include "media/PixelShader.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/ResourceConvert.h"
#include "media/YUVformat.h"
#include "media/pipeline/BlendStateList.h"
#include "media/pipeline/RasterizerStateList.h"
#include "platform/gpu/Messages.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/MessageBox.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace Media {

// On false, out keeps its old contents, so callers must test the result before reading it.
bool Direct3DService::foreignTexture(const std::shared_ptr<Platform::Gpu::Texture2D>& texture, ForeignTexture& out) {
    Platform::Gpu::DeviceContext::NativeTexture native;
    if (!context || !context->nativeTexture(texture, native)) return false;
    out = {native.name, native.target, native.internalFormat, native.width, native.height, native.samples};
    return true;
}

// Both records have to go: with only the upper one cleared, the next bind would reach the context,
// which could still take the state for already applied.
void Direct3DService::forgetForeignDrawing() {
    clearBoundState();
    if (context) context->forgetAppliedState();
}

namespace {

constexpr const char* kPlace = "Media::Direct3DService::Direct3DService";
constexpr std::uint32_t kDefaultPixelFormat = 10;  // R16G16B16A16_FLOAT
constexpr std::uint32_t kDefaultMaskFormat = 65;   // A8_UNORM

struct FormatName {
    const char* name;
    Platform::Gpu::Format format;
};

// The formats whose support is logged at start-up, in this order.
const FormatName* formatSupportTable(std::size_t* count) {
    // Static, so the returned pointer stays valid after the call.
    static const FormatName table[] = {
        {"DXGI_FORMAT_R8G8B8A8_UNORM", Platform::Gpu::Format::R8G8B8A8_UNorm},
        {"DXGI_FORMAT_B8G8R8A8_UNORM", Platform::Gpu::Format::B8G8R8A8_UNorm},
        {"DXGI_FORMAT_A8_UNORM", Platform::Gpu::Format::A8_UNorm},
        {"DXGI_FORMAT_R16G16B16A16_FLOAT", Platform::Gpu::Format::R16G16B16A16_Float},
        {"DXGI_FORMAT_G8R8_G8B8_UNORM", Platform::Gpu::Format::G8R8_G8B8_UNorm},
        {"DXGI_FORMAT_R16G16B16A16_UNORM", Platform::Gpu::Format::R16G16B16A16_UNorm},
        {"DXGI_FORMAT_R16G16B16A16_SNORM", Platform::Gpu::Format::R16G16B16A16_SNorm},
    };
    *count = std::size(table);
    return table;
}

// The settings service must exist before the default constructor runs; without it the start ends
// here with an exception.
Direct3DSettings settingsFromService() {
    Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    if (!settings) {
        throw System::Exception::fromMessage(kPlace, "settings service not created.", nullptr);
    }
    return Direct3DSettings::fromSection(settings->system.system.getSection("Config"));
}

void showRovWarning() {
    // No window exists yet during start-up: the box has no owner and is modal to the whole program.
    Dialog::showMessageBox({L"D3D ROVs not supported.\n\n一部の機能が正しく動作しない可能性があります",
                            L"Mobrix Tavlek2", Dialog::MessageBoxButtons::Ok, Dialog::MessageBoxIcon::Warning, 0,
                            true});
}

}  // namespace

Direct3DSettings Direct3DSettings::fromSection(const System::IniFile::SectionRef& section) {
    Direct3DSettings settings;
    settings.pixelFormat = static_cast<std::uint32_t>(section.findValue("PixelFormat").toInt(10));
    settings.maskFormat = static_cast<std::uint32_t>(section.findValue("MaskFormat").toInt(65));
    const System::IniFile::VALUE& shadow = section.findValue("ShadowBufferSize");
    // A value of 0 or -5 fails the check below, as does kMaxSize + 1, while 1 and kMaxSize itself
    // pass.
    const std::int32_t edge = shadow.toInt();
    // A shadow map is a square texture of this edge: zero or less makes none, and anything past the largest
    // texture edge would be cut down to a map of gigabytes.
    if (edge < 1 || edge > static_cast<std::int32_t>(ResourceBuffer::kMaxSize)) {
        throw System::Exception::fromMessageFormat("System::IniFile::VALUE::toInt",
                                                   "ini file parameter invalid format(int).", L"%s", shadow.describe());
    }
    // The range check has ruled out negative values, so the cast cannot change the number.
    settings.shadowBufferSize = static_cast<std::uint32_t>(edge);
    return settings;
}

// Hands over the function itself, not its result, so that initialize decides when the settings are
// read.
Direct3DService::Direct3DService() { initialize(&settingsFromService); }

Direct3DService::Direct3DService(const Direct3DSettings& settings) {
    // Capturing by reference is enough: initialize calls the lambda before it returns and does not
    // keep it.
    initialize([&settings] { return settings; });
}

// Shared by both constructors, which differ only in where the settings come from. Unusable pixel
// and mask formats are replaced with a warning, whereas a failed device creation or an exception
// from readSettings ends construction.
void Direct3DService::initialize(const std::function<Direct3DSettings()>& readSettings) {
    // The GPU layer's own reports go to the log.
    Platform::Gpu::setMessageHandler(
        [](const std::string& message) { System::Log::warn("Platform::Gpu::Device", "%s", message); });

    std::string reason;
    const Platform::Gpu::HResult hr = Platform::Gpu::Device::create(&device, &reason);
    if (Platform::Gpu::failed(hr)) {
        // The code alone tells a user nothing; the layer's reason says what the machine lacks.
        System::Log::error(kPlace, "%s", reason);
        throw System::Exception::fromHResult("D3D11CreateDevice", kPlace, hr, reason);
    }
    // A borrowed pointer to the context the device owns, valid only as long as the device lives.
    context = &device->immediateContext();
    d2dContext = Platform::Draw2d::RenderTarget::create();
    const Platform::Gpu::AdapterDesc& adapter = device->adapterDesc();
    System::Log::info(kPlace, "D3D feature level : 0x%08x", adapter.featureLevel);

    gpuName = adapter.description;
    // Bytes to MiB: 8589934592 >> 20 gives 8192.
    gpuMemory = static_cast<std::uint32_t>(adapter.dedicatedVideoMemory >> 20);
    System::Log::info(kPlace, L"GPU: %s", gpuName);
    System::Log::info(kPlace, "GPU Memory: %dMB", gpuMemory);

    // Read only once the device stands: a machine without a usable device is reported as such first, and the
    // log names the device before a settings error ends the start.
    const Direct3DSettings settings = readSettings();
    pixelFormat = settings.pixelFormat;
    // Every upload converts into the working format; one the conversion cannot fill would fail them all.
    if (!ResourceConvert::servesDestinationFormat(pixelFormat)) {
        System::Log::warn(kPlace, "PixelFormat %u is not supported, format %u is used", pixelFormat,
                          kDefaultPixelFormat);
        pixelFormat = kDefaultPixelFormat;
    }
    maskFormat = settings.maskFormat;
    // The masks are drawn into, sampled and read back a byte a texel; the one single-byte format is the
    // only one all of them can use.
    if (maskFormat != kDefaultMaskFormat) {
        System::Log::warn(kPlace, "MaskFormat %u is not supported, format %u is used", maskFormat, kDefaultMaskFormat);
        maskFormat = kDefaultMaskFormat;
    }
    shadowBufferSize = settings.shadowBufferSize;
    frameSampleDesc = SampleDescription{1, 0};

    const Platform::Gpu::FeatureDataOptions2 options = device->featureOptions2();
    System::Log::info(kPlace, "D3D ROVsSupported : %d", options.rovsSupported ? 1 : 0);
    // Only a warning: start-up goes on once the box is closed.
    if (!options.rovsSupported) showRovWarning();

    std::size_t count = 0;
    const FormatName* table = formatSupportTable(&count);
    for (std::size_t i = 0; i < count; ++i) {
        // Starts at 0, so a format for which the query sets no bits is logged as unsupported.
        std::uint32_t support = 0;
        device->checkFormatSupport(table[i].format, &support);
        System::Log::info(kPlace, "D3D %s Texture2D Supported : %d", table[i].name,
                          (support & Platform::Gpu::FormatSupport::Texture2D) ? 1 : 0);
    }

    // Optional here, unlike in settingsFromService: with settings passed in directly the service
    // may be absent, and the colour table is then not initialised from it.
    if (Setting::SettingService* settingsService = System::Singleton<Setting::SettingService>::instance()) {
        YUVformat::InitializeColorTable(settingsService->system.system);
    }
    // Set last, so an exception further up never leaves Get() pointing at a half-built service.
    instance_ = this;
}

// The instance pointer goes first, so that shaders destroyed later find no service and leave its
// cache alone. What was made for drawing is released before the device, the borrowed context is
// only nulled, and the message handler stays until the end so that reports made while the device
// is released still reach the log.
Direct3DService::~Direct3DService() {
    if (instance_ == this) instance_ = nullptr;
    stripVertices_.reset();
    d2dContext.reset();
    context = nullptr;
    device.reset();
    Platform::Gpu::setMessageHandler(nullptr);
}

PixelShader& Direct3DService::builtinPixelShader(std::uint32_t number) const {
    // The size is tested first, so the index is never out of range; a number past the end and an
    // empty slot give the same error.
    if (number >= builtinPixelShaders.size() || !builtinPixelShaders[number]) {
        throw System::Exception::fromMessageFormat("Media::Direct3DService::builtinPixelShader",
                                                   "built-in shader not loaded.", L"pixel shader %u", number);
    }
    return *builtinPixelShaders[number];
}

std::shared_ptr<Platform::Gpu::BlendState> Direct3DService::defaultBlendState() const {
    if (!blendStates) {
        throw System::Exception::fromMessage("Media::Direct3DService::defaultBlendState", "state lists not set.",
                                             nullptr);
    }
    // The entry creates its state on the first call and returns the same object afterwards, so the
    // cache's address comparison can recognise it.
    return blendStates->entry(4).createResource();
}

std::shared_ptr<Platform::Gpu::RasterizerState> Direct3DService::defaultRasterizerState() const {
    if (!rasterizerStates) {
        throw System::Exception::fromMessage("Media::Direct3DService::defaultRasterizerState", "state lists not set.",
                                             nullptr);
    }
    // Shared in the same way as the default blend state: repeated calls give one object until the
    // entry is released.
    return rasterizerStates->entry(0).createResource();
}

void Direct3DService::setRenderTarget(RenderBuffer& frame) {
    std::shared_ptr<Platform::Gpu::RenderTargetView> view = frame.createRenderTargetView();
    context->setRenderTargets(1, &view);
    // Taken from the frame on each call, so a target of another size cannot inherit the previous
    // viewport: a 1920 by 1080 frame gets {0, 0, 1920, 1080, 0, 1}.
    const Platform::Gpu::Viewport viewport{0, 0, static_cast<float>(frame.width), static_cast<float>(frame.height),
                                           0, 1};
    context->setViewports(1, &viewport);
}

void Direct3DService::setRenderTargetAndUnorderedAccessViews(
    RenderBuffer& frame, std::uint32_t count, const std::shared_ptr<Platform::Gpu::UnorderedAccessView>* views) {
    std::shared_ptr<Platform::Gpu::RenderTargetView> view = frame.createRenderTargetView();
    // Targets and unordered-access views share one range of output slots in Direct3D 11. The
    // single target takes slot 0, so the views start at 1: with a count of 2 they fill slots 1 and
    // 2, and shaders must declare them there.
    context->setRenderTargetsAndUnorderedAccessViews(1, &view, 1, count, views);
    const Platform::Gpu::Viewport viewport{0, 0, static_cast<float>(frame.width), static_cast<float>(frame.height),
                                           0, 1};
    context->setViewports(1, &viewport);
}

// Does for a ResourceBuffer what setRenderTarget does for a frame; the buffer's own width and
// height set the viewport.
void Direct3DService::setResourceRenderTarget(ResourceBuffer& buffer) {
    std::shared_ptr<Platform::Gpu::RenderTargetView> view = buffer.createRenderTargetView();
    context->setRenderTargets(1, &view);
    const Platform::Gpu::Viewport viewport{0, 0, static_cast<float>(buffer.width), static_cast<float>(buffer.height),
                                           0, 1};
    context->setViewports(1, &viewport);
}

// Call this before ComputeShader::dispatch, which binds the shader but no views.
void Direct3DService::setComputeUnorderedAccessView(std::uint32_t slot, ResourceBuffer& buffer) {
    std::shared_ptr<Platform::Gpu::UnorderedAccessView> view = buffer.createUnorderedAccessView();
    context->setComputeUnorderedAccessViews(slot, 1, &view);
}

// Uses whatever shaders, states and target are bound at the time, so those must be set first. The
// count is in vertices and the stride in bytes.
void Direct3DService::drawBuffer(const std::shared_ptr<Platform::Gpu::Buffer>& buffer, std::uint32_t stride,
                                 std::uint32_t count, Platform::Gpu::PrimitiveTopology topology) {
    context->setPrimitiveTopology(topology);
    const std::uint32_t offset = 0;
    context->setVertexBuffers(0, 1, &buffer, &stride, &offset);
    context->draw(count, 0);
}

// The caller must supply 3 * 28 = 84 readable bytes. Three vertices in a strip make exactly one
// triangle.
void Direct3DService::drawTriangleStrip(const void* vertices) {
    if (!stripVertices_) {
        Platform::Gpu::BufferDesc desc;
        desc.byteWidth = 3 * 28;
        desc.bindFlags = Platform::Gpu::Bind::VertexBuffer;
        const Platform::Gpu::HResult hr = device->createBuffer(desc, nullptr, &stripVertices_);
        if (Platform::Gpu::failed(hr)) {
            throw System::Exception::fromHResult("Direct3DService::Get().device->CreateBuffer",
                                                 "Media::VertexBufferCommon::create", hr);
        }
    }
    // Overwrites the previous triangle; the context keeps draws and updates in call order, so an
    // earlier draw still uses its own vertices.
    context->updateSubresource(stripVertices_, 0, nullptr, vertices, 3 * 28, 0);
    drawBuffer(stripVertices_, 28, 3, Platform::Gpu::PrimitiveTopology::TriangleStrip);
}

void Direct3DService::bindBlendState(const std::shared_ptr<Platform::Gpu::BlendState>& state, const float* factor) {
    // Take state A bound with a factor and then twice without one. The second bind goes through
    // because blendFactorGiven is still true, and clears the flag; the third matches on everything
    // and is skipped. A given factor always goes through, since its values are not stored for
    // comparison.
    if (bound.blendState != state.get() || factor || bound.blendFactorGiven) {
        // The mask has all 32 bits set, so no sample is left out.
        context->setBlendState(state, factor, 0xffffffffu);
        bound.blendState = state.get();
        bound.blendFactorGiven = factor != nullptr;
    }
}

void Direct3DService::bindRasterizerState(const std::shared_ptr<Platform::Gpu::RasterizerState>& state) {
    // Compares addresses only. The record holds a bare pointer and does not keep the state alive.
    if (bound.rasterizerState != state.get()) {
        context->setRasterizerState(state);
        bound.rasterizerState = state.get();
    }
}

// Only pixel slot 0 is tracked. Code that sets this slot directly on the context must also reset
// the record, or the next bind may be skipped wrongly.
void Direct3DService::bindPixelSampler0(const std::shared_ptr<Platform::Gpu::SamplerState>& state) {
    if (bound.pixelSampler0 != state.get()) {
        context->setSamplers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &state);
        bound.pixelSampler0 = state.get();
    }
}

void Direct3DService::bindVertexShader(const VertexShader* owner,
                                       const std::shared_ptr<Platform::Gpu::VertexShader>& shader,
                                       const std::shared_ptr<Platform::Gpu::InputLayout>& layout) {
    // Shader and input layout travel together under one owner, so an owner that replaces either
    // must clear its entry here, or the old pair stays bound.
    if (bound.vertexShader != owner) {
        context->setVertexShader(shader);
        context->setInputLayout(layout);
        bound.vertexShader = owner;
    }
}

void Direct3DService::bindPixelShader(const PixelShader* owner,
                                      const std::shared_ptr<Platform::Gpu::PixelShader>& shader) {
    // The shader argument is not compared: a new shader under the same owner is bound only after
    // the entry has been cleared.
    if (bound.pixelShader != owner) {
        context->setPixelShader(shader);
        bound.pixelShader = owner;
    }
}

void Direct3DService::bindComputeShader(const ComputeShader* owner,
                                        const std::shared_ptr<Platform::Gpu::ComputeShader>& shader) {
    // ComputeShader clears this entry when it reloads or is destroyed, which keeps the owner
    // comparison valid.
    if (bound.computeShader != owner) {
        context->setComputeShader(shader);
        bound.computeShader = owner;
    }
}

Platform::Gpu::HResult Direct3DService::queryVideoMemory(std::uint64_t& budget, std::uint64_t& usage) const {
    // Zeroed before anything can fail, so each early return leaves both at 0; the real figures are
    // copied only after the query succeeds.
    budget = usage = 0;
    if (!device) return Platform::Gpu::E_FAIL;
    Platform::Gpu::VideoMemoryInfo info;
    const Platform::Gpu::HResult result = device->queryVideoMemoryInfo(&info);
    if (Platform::Gpu::failed(result)) return result;
    budget = info.budget;
    usage = info.currentUsage;
    return result;
}

}  // namespace Media
