// Pixel and compute shaders: run-time compilation and its errors, the draw callback chosen by the input
// signature, the draw family's binding convention, and dispatch.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <vector>

#include "media/ComputeShader.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DFixture.h"
#include "support/TempDir.h"

namespace {

using GpuTest::Image;
using GpuTest::imagesMatch;
using GpuTest::kHalfAbsolute;
using GpuTest::kHalfMaxError;
using GpuTest::kHalfRmsError;
using MediaTest::filled;
using MediaTest::makeBuffer;
using MediaTest::pixelShader;
using MediaTest::readImage;

// Shares one Direct3D service with the other tests, so bindings and counters carry over from test
// to test. Checks therefore bind what they rely on and compare counters by their difference.
class PixelShaderTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test's body from running, so d3d() can dereference the
    // service without a check of its own.
    void SetUp() override { ASSERT_TRUE(MediaTest::direct3D().service); }
    Media::Direct3DService& d3d() { return *MediaTest::direct3D().service; }
};

// Gives the text of the exception that f throws, or an empty string when it throws none. An empty
// result therefore stands for success in the tests that compile both good and bad source.
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST_F(PixelShaderTest, InputSignatureChoosesTheDrawCallback) {
    struct Case {
        const char* inputs;
        int expected;  // 0 nothing, 1 position quad, 2 position-and-texture quad
    };
    // The position must come first and be the only input, or be followed by float texture
    // coordinates and nothing more. The same two inputs in the other order match nothing, nor does
    // an integer uv.
    const Case cases[] = {
        {"float4 pos : SV_Position", 1},
        {"float4 pos : SV_Position, float2 uv : TEXCOORD", 2},
        {"float4 pos : SV_Position, float2 uv : TEXCOORD, float4 col : COLOR", 0},
        {"float2 uv : TEXCOORD", 0},
        {"float2 uv : TEXCOORD, float4 pos : SV_Position", 0},
        {"float4 pos : SV_Position, int2 uv : TEXCOORD", 0},
        // The semantic index and the components are not looked at.
        {"float4 pos : SV_Position, float4 uv : TEXCOORD3", 2},
        {"float4 pos : SV_Position, bool front : SV_IsFrontFace", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputs);
        // Unused inputs stay in the signature.
        auto shader = pixelShader(std::string("float4 main(") + c.inputs + ") : SV_Target { return 0.5; }");
        // The target starts at 0 and the shader writes 0.5, so a single pixel tells whether
        // anything was drawn.
        auto target = makeBuffer(filled(2, 2, 0, 0, 0, 0));
        // Never created and without data: drawGenerate accepts such a buffer when the shader reads
        // no constants.
        Media::ConstantBufferCommon none;
        shader->drawGenerate(*target, none, nullptr);
        const float drawn = readImage(*target).at(1, 1)[0];
        EXPECT_EQ(drawn, c.expected ? 0.5f : 0.0f);
        // target() gives a pointer only when the std::function holds exactly this type of function
        // pointer, and null otherwise. The two quad functions are stored that way; the callback
        // that draws nothing is not, which is why null is expected for it.
        const auto* fn = shader->drawCallback.target<void (*)(
            Media::PixelShader&, const std::shared_ptr<Platform::Gpu::BlendState>&, const float*)>();
        if (c.expected == 1) {
            ASSERT_TRUE(fn);
            EXPECT_EQ(*fn, &Media::PixelShader::drawQuadPosition);
        } else if (c.expected == 2) {
            ASSERT_TRUE(fn);
            EXPECT_EQ(*fn, &Media::PixelShader::drawQuadPosUv);
        } else {
            EXPECT_FALSE(fn) << "keeps the callback that draws nothing";
        }
    }
}

TEST_F(PixelShaderTest, ReloadWithAnUnmatchedSignatureKeepsTheCallbackAndItsQuad) {
    // The second signature matches neither pattern, so the shader goes on drawing the position quad; a
    // pass over a rectangle must still keep to the rectangle.
    auto shader = pixelShader("float4 main(float4 pos : SV_Position) : SV_Target { return 0.5; }");
    // Loads new code into the same object. The first code chose the position quad; this signature
    // has a second input that is no texture coordinate, so the choice stays as it was.
    shader->compileFromMemory("test.hlsl",
                              "float4 main(float4 pos : SV_Position, bool front : SV_IsFrontFace) : SV_Target "
                              "{ return 0.75; }",
                              "main");
    const auto* fn =
        shader->drawCallback
            .target<void (*)(Media::PixelShader&, const std::shared_ptr<Platform::Gpu::BlendState>&, const float*)>();
    ASSERT_TRUE(fn);
    EXPECT_EQ(*fn, &Media::PixelShader::drawQuadPosition);
    auto source = makeBuffer(filled(2, 1, 0, 0, 0, 0));
    auto target = makeBuffer(filled(2, 1, 0, 0, 0, 0));
    Media::ConstantBufferCommon none;
    // A viewport one pixel wide that starts at x = 1, with depth from 0 to 1. It covers only the
    // right pixel of the 2 x 1 target.
    const Platform::Gpu::Viewport right{1, 0, 1, 1, 0, 1};
    shader->drawRect(*target, *source, none, nullptr, right);
    const Image result = readImage(*target);
    EXPECT_EQ(result.at(0, 0)[0], 0.0f) << "outside the rectangle";
    // 0.75 comes from the second source. The reload did replace the code, and only the callback
    // was kept.
    EXPECT_EQ(result.at(1, 0)[0], 0.75f);
}

TEST_F(PixelShaderTest, CompileErrorsCarryTheCompilerText) {
    // The parameter list is never closed. The three checks look for the call that failed, the
    // method that raised the error, and the name given for the source, which together let a user
    // find the place.
    const std::string syntax = messageOf([] { pixelShader("float4 main( : SV_Target { return 0; }"); });
    EXPECT_NE(syntax.find("D3DCompile() failed"), std::string::npos) << syntax;
    EXPECT_NE(syntax.find("Media::ShaderCompile::compileFromMemory"), std::string::npos) << syntax;
    EXPECT_NE(syntax.find("test.hlsl"), std::string::npos) << "the note names the source: " << syntax;

    const std::string undeclared =
        messageOf([] { pixelShader("float4 main(float4 p : SV_Position) : SV_Target { return missing; }"); });
    EXPECT_NE(undeclared.find("missing"), std::string::npos) << undeclared;

    // This source is valid, but it has no function named main. The entry point is asked for by
    // name, so its absence is a compile error as well.
    const std::string entry = messageOf([] {
        Media::PixelShader shader;
        shader.compileFromMemory("test.hlsl", "float4 other() : SV_Target { return 0; }", "main");
    });
    EXPECT_NE(entry.find("D3DCompile() failed"), std::string::npos) << entry;

    // Compiled strictly, with warnings as errors: the failure carries the compiler's warning.
    const std::string warned = messageOf([] {
        pixelShader("float4 main(float4 p : SV_Position) : SV_Target { [loop] if (p.x > 1) p = 0; return p; }");
    });
    // A loop attribute on an if would normally be only a warning. Here the text must hold the
    // warning with its file and line, and also say why it stopped the compilation.
    EXPECT_NE(warned.find("D3DCompile() failed"), std::string::npos) << warned;
    EXPECT_NE(warned.find("test.hlsl:1: '' : attribute does not apply to a selection"), std::string::npos) << warned;
    EXPECT_NE(warned.find("warnings are treated as errors"), std::string::npos) << warned;
}

TEST_F(PixelShaderTest, IncludesAreFoundBesideTheSource) {
    ::Test::TempDir dir;
    const std::string folder = dir.path().string();
    { std::ofstream(folder + "/common.hlsli") << "float4 half_grey() { return 0.5; }\n"; }
    const std::string source =
        "#include \"common.hlsli\"\n"
        "float4 main(float4 p : SV_Position) : SV_Target { return half_grey(); }\n";
    Media::PixelShader shader;
    // main.hlsl is never written to disk. Its path serves only to find the folder where the
    // include is looked for, and the source itself comes from memory.
    shader.compileFromMemory((folder + "/main.hlsl").c_str(), source.c_str(), "main");
    auto target = makeBuffer(filled(1, 1, 0, 0, 0, 0));
    Media::ConstantBufferCommon none;
    shader.drawGenerate(*target, none, nullptr);
    // The 0.5 is returned by the function in common.hlsli, so it shows that the included text was
    // compiled and not just found.
    EXPECT_EQ(readImage(*target).at(0, 0)[0], 0.5f);

    const std::string missing = messageOf([&] {
        Media::PixelShader other;
        other.compileFromMemory((folder + "/main.hlsl").c_str(),
                                "#include \"absent.hlsli\"\nfloat4 main() : SV_Target { return 0; }", "main");
    });
    // The name of the absent include must be in the message, since the source may include many
    // files.
    EXPECT_NE(missing.find("absent.hlsli"), std::string::npos) << missing;
}

TEST_F(PixelShaderTest, SourceNestedTooDeeplyIsACompileErrorNotACrash) {
    // Each of these overflowed the compiler's stack and ended the program. Nesting counts after includes
    // and macros.
    auto repeat = [](const std::string& text, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += text;
        return out;
    };
    ::Test::TempDir dir;
    // OPEN, defined in the file written below, stands for 100 opening parentheses. A source can
    // thus be deeply nested while its own text shows little of it.
    const std::string folder = dir.path().string();
    { std::ofstream(folder + "/open.hlsli") << "#define OPEN " << repeat("(", 100) << "\n"; }
    struct Case {
        const char* name;
        std::string body;  // of main, which returns 0.5 when it compiles
        // Part of the expected message, or null when the source has to compile and draw.
        const char* error;
    };
    // The braces of main count as one level, so 100000 parentheses give 100001. In the macro case
    // 50 times OPEN gives 5000, and 5001 with the braces, though the source itself shows no
    // opening ones. The long sum is hardly nested at all and is refused for the length of its
    // statement. Terms multiplied by 0 leave the result at 0.5.
    const Case cases[] = {
        {"parentheses", "return " + repeat("(", 100000) + "0.5" + repeat(")", 100000) + ";", "nested 100001 deep"},
        {"blocks", repeat("{", 100000) + repeat("}", 100000) + " return 0.5;", "nested 100001 deep"},
        {"one long sum", "return 0.5 + 0 * (p.x" + repeat(" + p.x", 100000) + ");", "a statement of"},
        {"nesting from an included macro", "return 0.5 + 0 * " + repeat("OPEN ", 50) + "p.x" + repeat(")", 5000) + ";",
         "nested 5001 deep"},
        // Within the bounds, deep source still compiles.
        {"parentheses within bounds", "return " + repeat("(", 200) + "0.5" + repeat(")", 200) + ";", nullptr},
        {"long sum within bounds", "return 0.5 + 0 * (p.x" + repeat(" + p.x", 2000) + ");", nullptr},
        // A table's elements are each an expression of their own, however many there are.
        {"long table",
         "static const float4 table[1024] = {" + repeat("float4(0.5, 0, 0, 0), ", 1023) +
             "float4(0.5, 0, 0, 0)}; return table[int(p.x)];",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source =
            "#include \"open.hlsli\"\nfloat4 main(float4 p : SV_Position) : SV_Target {\n" + c.body + "\n}\n";
        // A new shader for each case, so that the check for an empty shader below cannot be
        // answered by one from an earlier case.
        Media::PixelShader shader;
        const std::string text =
            messageOf([&] { shader.compileFromMemory((folder + "/deep.hlsl").c_str(), source.c_str(), "main"); });
        if (c.error) {
            EXPECT_NE(text.find("D3DCompile() failed"), std::string::npos) << text;
            EXPECT_NE(text.find("deep.hlsl: error: "), std::string::npos) << text;
            EXPECT_NE(text.find(c.error), std::string::npos) << text;
            // A failed compilation leaves the object without a shader, so nothing half made is
            // left to draw with.
            EXPECT_FALSE(shader.shader);
            continue;
        }
        // Compared with the empty string rather than tested for it, so that an unexpected error is
        // printed in full.
        ASSERT_EQ(text, "");
        auto target = makeBuffer(filled(1, 1, 0, 0, 0, 0));
        Media::ConstantBufferCommon none;
        shader.drawGenerate(*target, none, nullptr);
        EXPECT_EQ(readImage(*target).at(0, 0)[0], 0.5f);
    }
}

TEST_F(PixelShaderTest, CodeThatCannotBeLoadedOrReflectedFails) {
    const Media::ShaderBlob compute =
        Media::ShaderCompile::compileFromMemory("test.hlsl", "[numthreads(1, 1, 1)] void main() {}", "main", "cs_5_0");
    Media::PixelShader shader;
    // The code is held in 32-bit words while the size is given in bytes, hence the factor 4. The
    // code itself is valid but made for another stage, so the device refuses it when the shader is
    // created.
    const std::string text = messageOf([&] { shader.loadFromMemory(compute.data(), compute.size() * 4); });
    EXPECT_NE(text.find("Direct3D.device->CreatePixelShader"), std::string::npos) << text;
    EXPECT_NE(text.find("Media::PixelShader::loadFromMemory"), std::string::npos) << text;

    const Media::ShaderBlob pixel = Media::ShaderCompile::compileFromMemory(
        "test.hlsl", "float4 main() : SV_Target { return 0; }", "main", "ps_5_0");
    Media::ComputeShader computeShader;
    // The same the other way round: pixel shader code given to a compute shader.
    const std::string other = messageOf([&] { computeShader.loadFromMemory(pixel.data(), pixel.size() * 4); });
    EXPECT_NE(other.find("Direct3D.device->CreateComputeShader"), std::string::npos) << other;

    // Code the reflection cannot read: the signature cannot choose a callback.
    const std::vector<std::uint32_t> junk(16, 0x12345678u);
    // Called directly, because loading the junk would also involve creating a shader from it, and
    // that could fail first. This way the error has to come from the reflection.
    const std::string reflect = messageOf([&] { shader.selectDrawFunction(junk.data(), junk.size() * 4); });
    EXPECT_NE(reflect.find("D3DReflect"), std::string::npos) << reflect;
    EXPECT_NE(reflect.find("Media::ShaderCompile::getShaderReflection"), std::string::npos) << reflect;
}

TEST_F(PixelShaderTest, PassesChainAndConstantsAndSourcesBindAtTheirSlots) {
    // out = t0 * scale + t1
    auto shader = pixelShader(R"(
        Texture2D texture0 : register(t0);
        Texture2D texture1 : register(t1);
        float4 main(float4 pos : SV_Position) : SV_Target {
            int3 p = int3(pos.xy, 0);
            return texture0.Load(p) + texture1.Load(p);
        })");
    auto scale = pixelShader(R"(
        cbuffer Constant : register(b0) { float alpha; int2 offset; };
        Texture2D texture0 : register(t0);
        float4 main(float4 pos : SV_Position) : SV_Target {
            return texture0.Load(int3(int2(pos.xy) + offset, 0)) * alpha;
        })");
    auto a = makeBuffer(filled(2, 2, 0.25f, 0, 0, 0.25f));
    auto b = makeBuffer(filled(2, 2, 0, 0.5f, 0, 0.25f));
    auto sum = makeBuffer(Image(2, 2));
    // Adds the two sources: (0.25, 0, 0, 0.25) + (0, 0.5, 0, 0.25) = (0.25, 0.5, 0, 0.5) in every
    // pixel.
    shader->draw2(*sum, *a, *b, nullptr);
    // The first pass's target is the next pass's source.
    Media::ConstantBuffer<std::array<std::uint8_t, 16>> constants;
    constants.create();
    const float alpha = 2.0f;
    const std::int32_t offset[2] = {1, 0};
    // The bytes follow the layout of the cbuffer: alpha takes bytes 0 to 3 and the two ints of
    // offset bytes 4 to 11. The last four only fill the buffer up to 16, since the size of a
    // constant buffer has to be a multiple of that.
    std::memcpy(constants.data.data(), &alpha, 4);
    std::memcpy(constants.data.data() + 4, offset, 8);
    // Changes to data reach the shader only through update(), so it has to come after both copies
    // and before the draw.
    constants.update();
    auto scaled = makeBuffer(Image(2, 2));
    scale->draw(*scaled, *sum, constants, nullptr);
    Image expected(2, 2);
    // Column 0 reads column 1 of the sum, times 2: (0.5, 1, 0, 1). Column 1 would read x = 2,
    // which lies outside the texture, and Load gives zeros there.
    for (std::uint32_t y = 0; y < 2; ++y) expected.set(0, y, 0.5f, 1.0f, 0, 1.0f);  // column 1 shifted in
    EXPECT_TRUE(imagesMatch(readImage(*scaled), expected, kHalfAbsolute));
    // and sum can be drawn into again right away
    shader->draw2(*sum, *scaled, *a, nullptr);
    // The pass adds a to the scaled image, so 0.25 is added to red and to alpha everywhere. For
    // this the sum, a source one pass earlier, must have been unbound, because a texture cannot be
    // read and drawn into at once.
    Image again = expected;
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 2; ++x) {
            float* p = again.at(x, y);
            p[0] += 0.25f;
            p[3] += 0.25f;
        }
    }
    EXPECT_TRUE(imagesMatch(readImage(*sum), again, kHalfAbsolute));
}

TEST_F(PixelShaderTest, DrawsToTheFrameWithABlendFactor) {
    // Blend entry 20: factor × source + (1 − factor) × target.
    auto copy = pixelShader(R"(
        Texture2D texture0 : register(t0);
        float4 main(float4 pos : SV_Position) : SV_Target { return texture0.Load(int3(pos.xy, 0)); })");
    Media::RenderBuffer frame;
    frame.createTexture2D(2, 1);
    const float black[4] = {0, 0, 0, 1};
    // Black but opaque, so that the alpha of the result depends on both sides of the blend.
    d3d().context->clearRenderTargetView(frame.createRenderTargetView(), black);
    auto white = makeBuffer(filled(2, 1, 1, 1, 1, 1));
    const float factor[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    copy->drawToRenderBlendFactor(frame, *white, d3d().blendStates->get(20), factor);
    const Image result = MediaTest::readImage(frame.texture);
    // Colour: 0.25 × 1 + 0.75 × 0 = 0.25. Alpha: 0.25 × 1 + 0.75 × 1 = 1, so it stays opaque.
    EXPECT_TRUE(imagesMatch(result, filled(2, 1, 0.25f, 0.25f, 0.25f, 1.0f), kHalfAbsolute));
}

TEST_F(PixelShaderTest, EachDrawOfTheFamilyBindsItsSourcesConstantsAndBlend) {
    // Red comes from t0, green from t1, blue from the constants at b0; the targets start with alpha 0.5,
    // which only the given blend state (18, adding) keeps: the default (blending off) replaces it with 0.
    auto shader = pixelShader(R"(
        cbuffer Constant : register(b0) { float4 c; };
        Texture2D texture0 : register(t0);
        Texture2D texture1 : register(t1);
        float4 main(float4 pos : SV_Position) : SV_Target {
            int3 p = int3(pos.xy, 0);
            return texture0.Load(p) + 2 * texture1.Load(p) + c;
        })");
    // Two sets of constants: the first, with blue 0.125, is handed to the draws that take
    // constants; the second is all zeros and is bound beforehand, so that the two can be told
    // apart in blue.
    Media::ConstantBuffer<std::array<float, 4>> constants, other;
    constants.create();
    constants.data = {0, 0, 0.125f, 0};
    constants.update();
    other.create();
    other.data = {0, 0, 0, 0};
    other.update();
    const std::shared_ptr<Platform::Gpu::BlendState> add = d3d().blendStates->get(18);
    const float unit[4] = {1, 1, 1, 1};
    auto source0 = makeBuffer(filled(2, 2, 0.25f, 0, 0, 0));
    // The shader doubles t1, so this green arrives as 0.5. With the two sources in each other's
    // slots, red would be 0.5 and green 0.25. Both have alpha 0 and add nothing to the target's
    // alpha.
    auto source1 = makeBuffer(filled(2, 2, 0, 0.25f, 0, 0));
    auto view0 = source0->createShaderResourceView();
    auto view1 = source1->createShaderResourceView();

    struct Case {
        const char* name;
        // Gets both possible targets so that the whole family fits one table; intoFrame tells
        // which of them to read back.
        std::function<void(Media::ResourceBuffer&, Media::RenderBuffer&)> draw;
        bool intoFrame;
        float r, g, b, a;
    };
    using R = Media::ResourceBuffer;
    using F = Media::RenderBuffer;
    Media::PixelShader& ps = *shader;
    // With the adding state the target's alpha of 0.5 remains, as the shader's alpha is 0.
    // drawToRenderNoConstant is given no state and so replaces it with 0. The last two read the
    // frame, whose alpha is 0.5: replacing gives 0.5, while adding would give 1.
    const Case cases[] = {
        {"drawGenerate", [&](R& t, F&) { ps.drawGenerate(t, constants, add); }, false, 0, 0, 0.125f, 0.5f},
        {"draw", [&](R& t, F&) { ps.draw(t, *source0, constants, add); }, false, 0.25f, 0, 0.125f, 0.5f},
        {"drawToRender", [&](R&, F& f) { ps.drawToRender(f, *source0, constants, add); }, true, 0.25f, 0, 0.125f, 0.5f},
        {"drawToRenderBlendFactor", [&](R&, F& f) { ps.drawToRenderBlendFactor(f, *source0, add, unit); }, true, 0.25f,
         0, 0, 0.5f},
        {"drawNoConstant", [&](R& t, F&) { ps.drawNoConstant(t, *source0, add); }, false, 0.25f, 0, 0, 0.5f},
        {"drawToRenderNoConstant", [&](R&, F& f) { ps.drawToRenderNoConstant(f, *source0); }, true, 0.25f, 0, 0, 0},
        {"draw2", [&](R& t, F&) { ps.draw2(t, *source0, *source1, add); }, false, 0.25f, 0.5f, 0, 0.5f},
        {"draw2ToRender", [&](R&, F& f) { ps.draw2ToRender(f, *source0, *source1, add); }, true, 0.25f, 0.5f, 0, 0.5f},
        {"drawViewToRender", [&](R&, F& f) { ps.drawViewToRender(f, view0, add); }, true, 0.25f, 0, 0, 0.5f},
        {"drawViews2ToRender", [&](R&, F& f) { ps.drawViews2ToRender(f, view0, view1, add); }, true, 0.25f, 0.5f, 0,
         0.5f},
        // The frame (alpha 0.5) is the source here, drawn over the target with the default state.
        {"drawRenderToResource", [&](R& t, F& f) { ps.drawRenderToResource(t, f); }, false, 0, 0, 0, 0.5f},
        {"drawRenderToResourceConstant", [&](R& t, F& f) { ps.drawRenderToResourceConstant(t, f, constants); }, false,
         0, 0, 0.125f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Target and frame are made anew for each case, since the adding state would otherwise
        // build on what the case before had drawn.
        auto target = makeBuffer(filled(2, 2, 0, 0, 0, 0.5f));
        Media::RenderBuffer frame;
        frame.createTexture2D(2, 2);
        const float start[4] = {0, 0, 0, 0.5f};
        d3d().context->clearRenderTargetView(frame.createRenderTargetView(), start);
        // What was bound before: the variants without constants draw with these constants, and those with
        // the default state must bind it in place of the adding one.
        d3d().context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &other.buffer);
        // Left bound on purpose: a draw that fails to bind the default state would add to the
        // target, and its alpha would give it away.
        d3d().bindBlendState(add, nullptr);
        c.draw(*target, frame);
        const Image result = c.intoFrame ? MediaTest::readImage(frame.texture) : readImage(*target);
        EXPECT_TRUE(imagesMatch(result, filled(2, 2, c.r, c.g, c.b, c.a), kHalfAbsolute));
    }
}

TEST_F(PixelShaderTest, PassesWithTheSameShaderAndStatesBindOnlyTheirResources) {
    auto copy = pixelShader(R"(
        Texture2D texture0 : register(t0);
        float4 main(float4 pos : SV_Position) : SV_Target { return texture0.Load(int3(pos.xy, 0)) + 0.125; })");
    auto a = makeBuffer(filled(2, 2, 0, 0, 0, 0));
    auto b = makeBuffer(filled(2, 2, 0, 0, 0, 0));
    // The first pass may bind the shader, the quad and the states. It is drawn before the counters
    // are noted, so that only what a repeated pass does is measured.
    copy->drawNoConstant(*b, *a, nullptr);
    // A reference to the live counters, while before is a copy. The differences below therefore
    // cover what was called since the copy was taken.
    const auto& counts = d3d().context->callCounts();
    Platform::Gpu::DeviceContext::CallCounts before = counts;
    // Ping-pong: each pass reads what the one before drew.
    copy->drawNoConstant(*a, *b, nullptr);
    copy->drawNoConstant(*b, *a, nullptr);
    // Each pass adds 0.125 to what it reads: b was 0.125 after the first, a becomes 0.25, and b
    // then 0.375. A pass that read an old source would end lower.
    EXPECT_EQ(readImage(*b).at(1, 1)[0], 0.375f);
    EXPECT_EQ(counts.setBlendState - before.setBlendState, 0u);
    EXPECT_EQ(counts.setRasterizerState - before.setRasterizerState, 0u);
    EXPECT_EQ(counts.setVertexShader - before.setVertexShader, 0u);
    EXPECT_EQ(counts.setInputLayout - before.setInputLayout, 0u);
    EXPECT_EQ(counts.setPixelShader - before.setPixelShader, 0u);
    EXPECT_EQ(counts.draw - before.draw, 2u);
    // Source bound and unbound, target bound and unbound, in each pass.
    EXPECT_EQ(counts.setShaderResources - before.setShaderResources, 4u);
    // Two passes with two calls each make four. Unbinding after each pass is what lets the next
    // one read the texture just drawn.
    EXPECT_EQ(counts.setRenderTargets - before.setRenderTargets, 4u);

    // A blend factor is handed over with its state every time, even when the state is already bound.
    const std::shared_ptr<Platform::Gpu::BlendState> weighed = d3d().blendStates->get(20);
    const float factor[4] = {1, 1, 1, 1};
    // Binds the blend state before the counters are noted, so the two draws that follow find it
    // bound already. Both must still set it, because the factor is passed in the same call and
    // could have changed.
    copy->drawBlendFactor(*b, *a, weighed, factor);
    before = counts;
    copy->drawBlendFactor(*b, *a, weighed, factor);
    copy->drawBlendFactor(*b, *a, weighed, factor);
    EXPECT_EQ(counts.setBlendState - before.setBlendState, 2u);
}

TEST_F(PixelShaderTest, DispatchBindsItsShaderOnce) {
    Media::ComputeShader shader;
    // One thread to a group, so dispatch(2, 2, 1) runs one thread for each pixel of the 2 x 2
    // target. Adding to the old value makes every dispatch visible in the result.
    shader.compileFromMemory("test.hlsl", R"(
        RWTexture2D<float4> dst : register(u0);
        [numthreads(1, 1, 1)]
        void main(uint3 id : SV_DispatchThreadID) { dst[id.xy] = dst[id.xy] + float4(0.25, 0, 0, 0); })",
                             "main");
    auto target = makeBuffer(filled(2, 2, 0, 0, 0, 1));
    // The target is bound by the caller, since dispatch takes only the group counts. The binding
    // stays in place for both dispatches.
    d3d().setComputeUnorderedAccessView(0, *target);
    // Copies the number itself, so it keeps its value while the counter goes on.
    const std::uint64_t before = d3d().context->callCounts().setComputeShader;
    shader.dispatch(2, 2, 1);
    shader.dispatch(2, 2, 1);
    // The first dispatch binds the shader and the second finds it bound. Red 0.5 = 2 × 0.25
    // further down shows that both of them ran all the same.
    EXPECT_EQ(d3d().context->callCounts().setComputeShader - before, 1u);
    std::shared_ptr<Platform::Gpu::UnorderedAccessView> none;
    // Binding an empty view frees slot 0, so the target is no longer bound for writing when it is
    // read back, and no later dispatch can write to it.
    d3d().context->setComputeUnorderedAccessViews(0, 1, &none);
    EXPECT_TRUE(imagesMatch(readImage(*target), filled(2, 2, 0.5f, 0, 0, 1), kHalfAbsolute));
}

TEST_F(PixelShaderTest, ThreadGroupsBeyondTheProfileAreCompileErrors) {
    struct Case {
        // The text between the parentheses of numthreads. It is used as it stands in the source
        // and again in the message expected from the compiler.
        const char* size;
        bool compiles;
    };
    // cs_5_0 allows 1024 in x and in y, 64 in z, and 1024 threads in the whole group. So 32 × 32 ×
    // 1 = 1024 is just allowed, while 32 × 32 × 2 = 2048 is too many although each size alone
    // would do. A size of 0 is refused as well.
    const Case cases[] = {
        {"1024, 1, 1", true},  {"1, 1024, 1", true}, {"1, 1, 64", true},   {"32, 32, 1", true}, {"1025, 1, 1", false},
        {"1, 1025, 1", false}, {"1, 1, 65", false},  {"32, 32, 2", false}, {"0, 1, 1", false},  {"1, 0, 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Sizes within the profile load and run: the group's first thread marks the pixel.
        const std::string source = std::string(R"(
            RWTexture2D<float4> dst : register(u0);
            [numthreads()") + c.size +
                                   R"()]
            void main(uint index : SV_GroupIndex) {
                if (index == 0) dst[uint2(0, 0)] = float4(1, 0, 0, 1);
            })";
        Media::ComputeShader shader;
        const std::string text = messageOf([&] { shader.compileFromMemory("group.hlsl", source.c_str(), "main"); });
        if (!c.compiles) {
            // The message names the sizes and the profile, and is found under the name of the
            // source like any other compile error.
            EXPECT_NE(text.find("D3DCompile() failed"), std::string::npos) << text;
            EXPECT_NE(text.find("group.hlsl: error: numthreads(" + std::string(c.size) + ") is beyond cs_5_0"),
                      std::string::npos)
                << text;
            continue;
        }
        ASSERT_EQ(text, "");
        auto target = makeBuffer(filled(1, 1, 0, 0, 0, 0));
        d3d().setComputeUnorderedAccessView(0, *target);
        // A single group is enough. However many threads it has, only the one with index 0 writes,
        // so the pixel is set once.
        shader.dispatch(1, 1, 1);
        std::shared_ptr<Platform::Gpu::UnorderedAccessView> none;
        d3d().context->setComputeUnorderedAccessViews(0, 1, &none);
        EXPECT_EQ(readImage(*target).at(0, 0)[0], 1.0f);
    }
}

}  // namespace
