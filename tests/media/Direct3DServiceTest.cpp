// The Direct3D service: its start-up log and warning box, the settings it reads from system.conf, its
// configuration group, and the bound-state cache that spares repeated context calls.

#include <gtest/gtest.h>

#include "media/ConstantBufferCommon.h"
#include "media/Direct3DFixture.h"
#include "media/ResourceBuffer.h"
#include "platform/ui/TestHooks.h"
#include "support/LogCapture.h"
#include "system/IniFile.h"

namespace {

using GpuTest::Image;
using MediaTest::makeBuffer;
using MediaTest::pixelShader;
using MediaTest::readImage;

// Runs the callable and hands back the text of the std::exception it throws. No throw gives an
// empty string, so a caller that searches the result for a non-empty message fails in that case
// too; anything else thrown passes through.
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Substring match over the captured entries, so a test can name just the fixed part of a line,
// such as "GPU: ", and leave out what depends on the machine.
bool logged(const ::Test::LogCapture& log, const std::string& text) {
    for (const ::Test::LogEntry& e : log.entries()) {
        if (e.message.find(text) != std::string::npos) return true;
    }
    return false;
}

// Needs a process with no live service. The shared one from direct3D() lasts until exit once it is
// made, so the tests that build their own have to run before the Direct3DCacheTest ones, as they
// do in gtest's default order.
TEST(Direct3DService, StartUpLogsTheDeviceAndKeepsTheConfigurationDefaults) {
    ASSERT_FALSE(Media::Direct3DService::instance()) << "this test makes its own service";
    ::Test::LogCapture log;
    Media::Direct3DSettings settings;
    settings.pixelFormat = 10;
    settings.maskFormat = 65;
    settings.shadowBufferSize = 512;
    // Drops boxes left by earlier code, so that the count of one below belongs to this constructor
    // alone.
    Platform::Ui::Testing::takeMessageBoxes();
    {
        // The inner scope ends the service's life before the last check, which expects the
        // instance to be gone again.
        Media::Direct3DService service(settings);
        EXPECT_EQ(&Media::Direct3DService::Get(), &service);
        // 0xb100 is Direct3D feature level 11_1.
        EXPECT_TRUE(logged(log, "D3D feature level : 0x0000b100"));
        EXPECT_TRUE(logged(log, "GPU: "));
        EXPECT_TRUE(logged(log, "GPU Memory: "));
        EXPECT_TRUE(logged(log, "D3D ROVsSupported : 0"));
        // Without rasterizer-ordered views: one warning box, before any window exists, so without an owner.
        const std::vector<Platform::Ui::Testing::MessageBoxRecord> boxes = Platform::Ui::Testing::takeMessageBoxes();
        // Fatal on purpose: the checks after it index boxes[0].
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].request.text, L"D3D ROVs not supported.\n\n一部の機能が正しく動作しない可能性があります");
        EXPECT_EQ(boxes[0].request.caption, L"Mobrix Tavlek2");
        EXPECT_EQ(boxes[0].request.icon, Platform::Ui::MessageBoxIcon::Warning);
        EXPECT_EQ(boxes[0].request.buttons, Platform::Ui::MessageBoxButtons::Ok);
        EXPECT_EQ(boxes[0].request.owner, 0u);
        for (const char* format : {"R8G8B8A8_UNORM", "B8G8R8A8_UNORM", "A8_UNORM", "R16G16B16A16_FLOAT",
                                   "G8R8_G8B8_UNORM", "R16G16B16A16_UNORM", "R16G16B16A16_SNORM"}) {
            EXPECT_TRUE(logged(log, std::string("D3D DXGI_FORMAT_") + format + " Texture2D Supported : 1")) << format;
        }
        EXPECT_FALSE(service.gpuName.empty());
        EXPECT_EQ(service.shadowBufferSize, 512u);
        // The frame stays at one sample a pixel even though multiSampleCount defaults to 8.
        EXPECT_EQ(service.frameSampleDesc.count, 1u);
        EXPECT_EQ(service.frameSampleDesc.quality, 0u);
        // Without a configuration document every parameter keeps its default.
        EXPECT_EQ(service.multiSampleCount, 8);
        EXPECT_EQ(service.maxAnisotropy, 16);
        EXPECT_EQ(service.highDpiMode, 1);
        EXPECT_EQ(service.outputYUVColorSpace, L"");
        EXPECT_EQ(service.outputYUVColorRange, 0);
        EXPECT_STREQ(service.config.name, "Direct3D");
        EXPECT_EQ(service.config.parameters.size(), 5u);
    }
    EXPECT_FALSE(Media::Direct3DService::instance());
}

// The value 10 is the control: it goes through unchanged and must not warn, while 2 and 28 both
// end as 10 with a warning that names the configured number.
TEST(Direct3DService, AWorkingFormatTheUploadsCannotFillFallsBackToFormat10WithAWarning) {
    ASSERT_FALSE(Media::Direct3DService::instance()) << "this test makes its own service";
    for (const std::uint32_t configured : {2u, 28u, 10u}) {
        SCOPED_TRACE(configured);
        ::Test::LogCapture log;
        Media::Direct3DSettings settings;
        settings.pixelFormat = configured;
        settings.shadowBufferSize = 512;
        // Declared inside the loop body, so each service is destroyed before the next is made; the
        // log is fresh each time as well, and a warning from one round can't satisfy the next.
        Media::Direct3DService service(settings);
        EXPECT_EQ(service.pixelFormat, 10u);
        const bool warned = logged(log, "PixelFormat " + std::to_string(configured) + " is not supported");
        EXPECT_EQ(warned, configured != 10u);
    }
}

// The same pattern as for the working format, with 65 as the value that passes silently. The mask
// built at the end shows that the format left in the service really works as a render target,
// beyond being the expected number.
TEST(Direct3DService, AMaskFormatTheMasksCannotUseFallsBackToFormat65WithAWarning) {
    ASSERT_FALSE(Media::Direct3DService::instance()) << "this test makes its own service";
    // Hand-edited values: unknown to the device, "none", single-channel but four bytes a texel, the default.
    for (const std::uint32_t configured : {9999u, 0u, 41u, 65u}) {
        SCOPED_TRACE(configured);
        ::Test::LogCapture log;
        Media::Direct3DSettings settings;
        settings.maskFormat = configured;
        settings.shadowBufferSize = 512;
        Media::Direct3DService service(settings);
        EXPECT_EQ(service.maskFormat, 65u);
        const bool warned = logged(log, "MaskFormat " + std::to_string(configured) + " is not supported");
        EXPECT_EQ(warned, configured != 65u);
        // A mask made the way the effects make theirs can be drawn into.
        EXPECT_NO_THROW({
            Media::ResourceBuffer mask(8, 8, service.maskFormat);
            mask.createRenderTargetView();
        });
    }
}

// Parsing only, with no service made. PixelFormat=28 and MaskFormat=41 come through as written
// here; replacing them is left to the service's constructor, as the two tests above show.
TEST(Direct3DService, SettingsComeFromTheConfigSection) {
    // When error is set, the three numbers are not looked at.
    struct Case {
        const char* text;
        std::uint32_t pixel, mask, shadow;
        const char* error;  // null: no error
    };
    // The formats may be left out and then become 10 and 65, but ShadowBufferSize is required. Its
    // accepted range has 16384 as the top: that value passes and 16385 fails, as do 0 and -1. The
    // two error texts can't be mistaken for each other in a substring search, since one has a full
    // stop right after "(int)" where the other goes on with "or undefined".
    const Case cases[] = {
        {"[Config]\nShadowBufferSize=1024\n", 10, 65, 1024, nullptr},
        {"[Config]\nPixelFormat=28\nMaskFormat=41\nShadowBufferSize=64\n", 28, 41, 64, nullptr},
        {"[Config]\nPixelFormat=10\n", 0, 0, 0, "ini file parameter invalid format(int) or undefined."},
        {"[Config]\nShadowBufferSize=big\n", 0, 0, 0, "ini file parameter invalid format(int) or undefined."},
        {"[Config]\nPixelFormat=x\nShadowBufferSize=8\n", 0, 0, 0, "ini file parameter invalid format(int)."},
        {"[Config]\nShadowBufferSize=16384\n", 10, 65, 16384, nullptr},
        // A number, but no edge a shadow map can have.
        {"[Config]\nShadowBufferSize=0\n", 0, 0, 0, "ini file parameter invalid format(int)."},
        {"[Config]\nShadowBufferSize=-1\n", 0, 0, 0, "ini file parameter invalid format(int)."},
        {"[Config]\nShadowBufferSize=16385\n", 0, 0, 0, "ini file parameter invalid format(int)."},
        {"", 0, 0, 0, "ini file parameter invalid format(int) or undefined."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        System::IniFile ini;
        ini.loadMemory(c.text);
        if (c.error) {
            const std::string text = messageOf([&] { Media::Direct3DSettings::fromSection(ini.getSection("Config")); });
            EXPECT_NE(text.find(c.error), std::string::npos) << text;
        } else {
            const Media::Direct3DSettings s = Media::Direct3DSettings::fromSection(ini.getSection("Config"));
            EXPECT_EQ(s.pixelFormat, c.pixel);
            EXPECT_EQ(s.maskFormat, c.mask);
            EXPECT_EQ(s.shadowBufferSize, c.shadow);
        }
    }
}

// The tests share the fixture's one service, so the bound state left by one test is still in the
// cache when the next begins. Each must bring the cache to a known state itself or measure
// differences in the call counts.
class Direct3DCacheTest : public ::testing::Test {
protected:
    // The first call builds the service; a failed assertion here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(MediaTest::direct3D().service); }
    Media::Direct3DService& d3d() { return *MediaTest::direct3D().service; }
};

TEST_F(Direct3DCacheTest, RepeatedPassesBindShaderAndStatesOnce) {
    auto shader = pixelShader("float4 main(float4 pos : SV_Position) : SV_Target { return 0.5; }");
    auto target = makeBuffer(Image(2, 2));
    Media::ConstantBufferCommon none;
    // Warm-up pass: whatever was bound before, the cache now holds this shader and its states, so
    // the counts taken next are a steady baseline.
    shader->drawGenerate(*target, none, nullptr);
    // Held by value so that the baseline stays put while later draws raise the counters.
    const Platform::Gpu::DeviceContext::CallCounts before = d3d().context->callCounts();
    shader->drawGenerate(*target, none, nullptr);
    shader->drawGenerate(*target, none, nullptr);
    const Platform::Gpu::DeviceContext::CallCounts& after = d3d().context->callCounts();
    EXPECT_EQ(after.setPixelShader, before.setPixelShader);
    EXPECT_EQ(after.setVertexShader, before.setVertexShader);
    EXPECT_EQ(after.setBlendState, before.setBlendState);
    EXPECT_EQ(after.setRasterizerState, before.setRasterizerState);
    // Both passes did reach the context; the unchanged bind counts do not come from skipped draws.
    EXPECT_EQ(after.draw, before.draw + 2);

    // After someone else drove the context, the cache is cleared and everything is bound again.
    d3d().clearBoundState();
    shader->drawGenerate(*target, none, nullptr);
    const Platform::Gpu::DeviceContext::CallCounts& cleared = d3d().context->callCounts();
    // Still compared with the first baseline, because the two repeated passes added no binds.
    EXPECT_EQ(cleared.setPixelShader, before.setPixelShader + 1);
    EXPECT_EQ(cleared.setVertexShader, before.setVertexShader + 1);
    EXPECT_EQ(cleared.setBlendState, before.setBlendState + 1);
    EXPECT_EQ(cleared.setRasterizerState, before.setRasterizerState + 1);
    EXPECT_EQ(readImage(*target).at(0, 0)[0], 0.5f);
}

// The same blend state goes to the context again whenever a factor is given, and once more on the next bind
// without one, so that a factor-weighted state falls back to (1, 1, 1, 1) instead of keeping the last factor.
TEST_F(Direct3DCacheTest, ABlendFactorIsAlwaysBoundAndThenDropped) {
    // Load takes the integer pixel position, so the texel arrives unfiltered and the blend alone
    // decides the result.
    auto copy = pixelShader(R"(
        Texture2D texture0 : register(t0);
        float4 main(float4 pos : SV_Position) : SV_Target { return texture0.Load(int3(pos.xy, 0)); })");
    auto white = makeBuffer(Image(1, 1));
    const float one[4] = {1, 1, 1, 1};
    d3d().context->clearRenderTargetView(white->createRenderTargetView(), one);
    // Blend entry 20: factor × source + (1 − factor) × target.
    const std::shared_ptr<Platform::Gpu::BlendState> weighted = d3d().blendStates->get(20);
    const float quarter[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    const float threeQuarters[4] = {0.75f, 0.75f, 0.75f, 0.75f};
    // The steps run in order against one cache, and each expected count depends on the step before
    // it.
    struct Step {
        const char* name;
        const float* factor;
        std::uint64_t binds;  // context calls of this step
        float red;            // the frame's red after the step, from black
    };
    // With a white source over black, red equals the factor: 0.25 × 1 + 0.75 × 0 = 0.25. A null
    // factor counts as 1 and gives 1.0. Only the fourth step binds nothing, since neither it nor
    // the step before has a factor.
    const Step steps[] = {
        {"first factor", quarter, 1, 0.25f},        {"another factor, same state", threeQuarters, 1, 0.75f},
        {"no factor after one", nullptr, 1, 1.0f},  {"no factor again", nullptr, 0, 1.0f},
        {"a factor after none", quarter, 1, 0.25f},
    };
    Media::RenderBuffer frame;
    frame.createTexture2D(1, 1);
    const float black[4] = {0, 0, 0, 1};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Back to black each time, or the last result would blend in: the second step would give
        // 0.75 + 0.25 × 0.25 = 0.8125 instead of 0.75.
        d3d().context->clearRenderTargetView(frame.createRenderTargetView(), black);
        const std::uint64_t before = d3d().context->callCounts().setBlendState;
        copy->drawToRenderBlendFactor(frame, *white, weighted, step.factor);
        EXPECT_EQ(d3d().context->callCounts().setBlendState - before, step.binds);
        EXPECT_NEAR(readImage(frame.texture).at(0, 0)[0], step.red, 1e-3);
    }
}

TEST_F(Direct3DCacheTest, AShaderMadeWhereAReleasedOneLivedIsBoundAfresh) {
    // The cache compares addresses: a released shader must not leave its address standing for "bound".
    auto target = makeBuffer(Image(1, 1));
    Media::ConstantBufferCommon none;
    // Placement new into one buffer guarantees that both shaders get the same address, which the
    // heap would not. The buffer owns nothing, hence the explicit destructor calls.
    alignas(Media::PixelShader) unsigned char storage[sizeof(Media::PixelShader)];
    auto* first = new (storage) Media::PixelShader();
    first->compileFromMemory("a.hlsl", "float4 main(float4 p : SV_Position) : SV_Target { return 0.25; }", "main");
    first->drawGenerate(*target, none, nullptr);
    first->~PixelShader();
    auto* second = new (storage) Media::PixelShader();
    second->compileFromMemory("b.hlsl", "float4 main(float4 p : SV_Position) : SV_Target { return 0.75; }", "main");
    second->drawGenerate(*target, none, nullptr);
    // Had the first shader's address still counted as bound, the second draw would have kept the
    // old shader and left 0.25 here.
    EXPECT_EQ(readImage(*target).at(0, 0)[0], 0.75f);
    second->~PixelShader();
}

TEST_F(Direct3DCacheTest, RenderTargetHelpersSetAFullSizeViewport) {
    // A triangle strip of three 28-byte vertices over the top-left half, drawn into a frame.
    auto white = pixelShader("float4 main(float4 pos : SV_Position) : SV_Target { return 1.0; }");
    Media::RenderBuffer frame;
    frame.createTexture2D(4, 2);
    const float clear[4] = {0, 0, 0, 0};
    d3d().context->clearRenderTargetView(frame.createRenderTargetView(), clear);
    d3d().setRenderTarget(frame);
    const Media::Direct3DService::FullTargetQuad& quad = d3d().positionUvQuad;
    d3d().bindRasterizerState(d3d().rasterizerStates->get(0));
    d3d().bindBlendState(d3d().blendStates->get(4), nullptr);
    d3d().bindVertexShader(quad.owner, quad.shader, quad.layout);
    d3d().bindPixelShader(white.get(), white->shader);
    // Seven floats a vertex, 28 bytes: position, uv, and two more that the quad's input layout
    // does not read. The corners are top left, top right and bottom left.
    const float strip[3 * 7] = {-1, 1, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, -1, -1, 0, 0, 1, 1, 0};
    d3d().drawTriangleStrip(strip);
    d3d().context->setRenderTargets(0, nullptr);
    const Image image = readImage(frame.texture);
    // In the 4 × 2 frame the centre of pixel (0, 0) is at (-0.75, 0.5), above the diagonal y = x
    // and so covered; that of pixel (3, 1) is at (0.75, -0.5), below it, and keeps the clear
    // colour.
    EXPECT_EQ(image.at(0, 0)[0], 1.0f);
    EXPECT_EQ(image.at(3, 1)[0], 0.0f);
}

}  // namespace
