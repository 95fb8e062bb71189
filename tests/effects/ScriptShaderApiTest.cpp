// Buffers and script shaders of a script filter on both engines, on a 4 × 4 red object: a pixel shader
// that reads its own output through a private copy, a compute shader that adds its constants, the copy
// and clear table of the named buffers, and the errors of names, outputs, blends and samplers.

#include "ScriptApiFixture.h"
#include "media/resource/ResourceService.h"

namespace {

using DrawTest::pixelOf;
using DrawTest::Px;
using ScriptApiTest::ScriptRun;
using Lines = std::vector<std::string>;

const char* kShaders =
    "--[[pixelshader@invert:\n"
    "Texture2D src : register(t0);\n"
    "float4 invert(float4 p : SV_Position) : SV_Target {\n"
    "  float4 c = src.Load(int3(p.xy, 0)); return float4(c.a - c.rgb, c.a); }\n"
    "]]\n"
    "--[[computeshader@addc:\n"
    "RWTexture2D<float4> dst : register(u0);\n"
    "cbuffer k : register(b0) { float4 add; };\n"
    "[numthreads(1, 1, 1)] void addc(uint3 id : SV_DispatchThreadID) { dst[id.xy] = dst[id.xy] + add; }\n"
    "]]\n"
    "local function fails(f, ...) local ok, e = pcall(f, ...) return ok and 'ok' or e end\n";

class ScriptShaderApiTest : public ScriptRun {
protected:
    Px objectPixel(std::uint32_t x, std::uint32_t y) const { return pixelOf(lastFrame, 30 + x, 16 + y); }
};

void expectPixel(const Px& got, const Px& expected, const char* what) {
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], expected[i], 0.01) << what << " channel " << i;
}

TEST_P(ScriptShaderApiTest, APixelShaderReadsItsOwnOutputAsItWas) {
    run(std::string(kShaders) + "obj.pixelshader('invert', 'object', 'object')\n");
    expectPixel(objectPixel(0, 0), {0, 1, 1, 1}, "inverted");
    expectPixel(objectPixel(3, 3), {0, 1, 1, 1}, "inverted");
}

TEST_P(ScriptShaderApiTest, AComputeShaderAddsItsConstantsPerThreadGroup) {
    // Two groups in x and one in y: only the first row's first two pixels change.
    run(std::string(kShaders) + "obj.computeshader('addc', 'object', nil, {0, 0, 0.5, 0}, 2)\n");
    expectPixel(objectPixel(0, 0), {1, 0, 0.5f, 1}, "added");
    expectPixel(objectPixel(1, 0), {1, 0, 0.5f, 1}, "added");
    expectPixel(objectPixel(2, 0), {1, 0, 0, 1}, "outside the groups");
    expectPixel(objectPixel(0, 1), {1, 0, 0, 1}, "outside the groups");
}

// The input named "random" is the shared shuffled-ramp texture: each pixel of the object takes the
// texel at its own position.
TEST_P(ScriptShaderApiTest, TheRandomInputIsTheSharedShuffledRamp) {
    run("--[[pixelshader@pick:\n"
        "Texture2D src : register(t0);\n"
        "float4 pick(float4 p : SV_Position) : SV_Target {\n"
        "  float v = src.Load(int3(p.xy, 0)).r; return float4(v, v, v, 1); }\n"
        "]]\n"
        "obj.pixelshader('pick', 'object', 'random')\n");
    const std::vector<float> ramp = Resource::randomTextureValues();
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) {
            const float v = ramp[y * 256 + x];
            expectPixel(objectPixel(x, y), {v, v, v, 1}, "texel");
        }
}

TEST_P(ScriptShaderApiTest, ShaderArgumentErrors) {
    const Lines lines = run(std::string(kShaders) +
                            "print(fails(obj.pixelshader, 'nope', 'object'))\n"
                            "print(fails(obj.pixelshader, 'invert@', 'object'))\n"
                            "print(fails(obj.pixelshader, '@Api', 'object'))\n"
                            "print(fails(obj.pixelshader, 'invert', {'object', 'object'}))\n"
                            "print(fails(obj.pixelshader, 'invert', 'nothing'))\n"
                            "print(fails(obj.pixelshader, 'invert', 'object', nil, nil, 'weird'))\n"
                            "print(fails(obj.pixelshader, 'invert', 'object', nil, nil, 'copy', 'weird'))\n"
                            "print(fails(obj.computeshader, 'addc', nil))\n"
                            "print(fails(obj.computeshader, 'invert', 'object'))\n"
                            "obj.clearbuffer('tmp', 4, 4)\n"
                            "for _, b in ipairs({'copy', 'draw', 'mask', 'add'}) do\n"
                            "  for _, s in ipairs({'clip', 'clamp', 'loop', 'mirror', 'dot'}) do\n"
                            "    obj.pixelshader('invert', 'tempbuffer', 'object', nil, b, s)\n"
                            "  end\nend\n"
                            "obj.pixelshader('invert', 'tempbuffer', 'random')\n"
                            "print('every blend and sampler')\n");
    const std::vector<const char*> expected = {"invalid shader name",
                                               "invalid shader name",
                                               "invalid shader name",
                                               "invalid shader output parameter",
                                               "invalid shader output parameter",
                                               "invalid shader blend mode",
                                               "invalid shader sampler type",
                                               "invalid shader output parameter",
                                               "invalid shader name"};
    ASSERT_EQ(lines.size(), expected.size() + 2) << "the missing buffer is logged as well";
    std::size_t at = 0;
    for (std::size_t i = 0; i < expected.size(); ++i, ++at) {
        if (lines[at].rfind("invalid buffer type. name=", 0) == 0) ++at;
        EXPECT_NE(lines[at].find(expected[i]), std::string::npos) << i << ": " << lines[at];
    }
    EXPECT_EQ(lines.back(), "every blend and sampler");  // and the random texture is an input
}

TEST_P(ScriptShaderApiTest, CopiesAndClearsBetweenNamedBuffers) {
    const Lines lines = run(std::string(kShaders) +
                            "print(obj.copybuffer('obj', 'cache:none'), obj.copybuffer('tmp', 'obj'), "
                            "obj.copybuffer('cache:a', 'tmp'))\n"
                            "print(fails(obj.copybuffer, 'frm', 'frm'), fails(obj.copybuffer, 'obj', 'obj'), "
                            "fails(obj.copybuffer, 'x', 'obj'), fails(obj.copybuffer, 'obj', 'y'))\n"
                            "print(fails(obj.copybuffer, 'frm', 'obj'))\n"
                            "print(fails(obj.clearbuffer, 'obj', 0, 10), fails(obj.clearbuffer, 'nothing'))\n"
                            "obj.clearbuffer('obj', 8, 2, 0x0000ff)\n"
                            "print(obj.w, obj.h, obj.getpixel(7, 1))\n"
                            "print(obj.copybuffer('obj', 'cache:a'), obj.w, obj.h, obj.getpixel(0, 0))\n"
                            "obj.clearbuffer('tmp', 3, 5)\n"
                            "print(obj.copybuffer('obj', 'tmp'), obj.w, obj.h, obj.getpixel(0, 0))\n");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "false true true");
    EXPECT_EQ(lines[1], "invalid buffer type invalid buffer type invalid buffer type invalid buffer type");
    EXPECT_EQ(lines[2], "different buffer size");
    EXPECT_EQ(lines[3], "invalid buffer size invalid buffer type");
    EXPECT_EQ(lines[4], "8 2 255 1");
    EXPECT_EQ(lines[5], "true 4 4 " + std::to_string(0xff0000) + " 1");
    EXPECT_EQ(lines[6], "true 3 5 0 0");
}

TEST_P(ScriptShaderApiTest, DrawsReachTheTemporaryBufferAfterItIsMadeAnew) {
    // The draw target is 16 × 16; a copy of the 4 × 4 object, or a sized clear, makes the buffer anew at
    // 4 × 4, and the draw after it must land there: the loaded buffer shows the drawn blue object.
    for (const char* remake : {"obj.copybuffer('tmp', 'obj')\n", "obj.clearbuffer('tmp', 4, 4)\n"}) {
        const Lines lines = run(std::string("obj.setoption('drawtarget', 'tempbuffer', 16, 16)\n") + remake +
                                "obj.clearbuffer('obj', 0x0000ff)\n"
                                "obj.draw()\n"
                                "obj.copybuffer('obj', 'tmp')\n"
                                "print(obj.w, obj.h, obj.getpixel(1, 1))\n");
        EXPECT_EQ(lines, Lines{"4 4 255 1"}) << remake;
    }
}

// A "cache:" buffer is found again in later frames while the budget keeps it; "tempbuffer" belongs to the
// frame that made it.
TEST_P(ScriptShaderApiTest, ACacheBufferOutlivesItsFrame) {
    addScript(
        "if obj.frame == 0 then obj.clearbuffer('cache:keep', 64, 64, 0x00ff00) obj.clearbuffer('tmp', 8, 8) end\n"
        "print(obj.frame, obj.copybuffer('obj', 'tmp'), obj.copybuffer('obj', 'cache:keep'), obj.w, obj.h, "
        "obj.getpixel(5, 5))\n");
    const std::string green = std::to_string(0x00ff00);
    EXPECT_EQ(printed(0), Lines{"0 true true 64 64 " + green + " 1"});
    EXPECT_EQ(printed(1), Lines{"1 false true 64 64 " + green + " 1"});
    EXPECT_EQ(printed(2), Lines{"2 false true 64 64 " + green + " 1"});
}

// A clear colour far out of range keeps its low 24 bits of the saturated integer (white); NaN is black.
TEST_P(ScriptShaderApiTest, ClearColoursFarOutOfRangeSaturate) {
    const Lines lines = run(std::string(kShaders) +
                            "obj.clearbuffer('obj', 2, 2, 1e300)\n"
                            "print(obj.w, obj.h, obj.getpixel(1, 1))\n"
                            "obj.clearbuffer('obj', 0/0)\n"
                            "obj.pixeloption('get', 'obj')\n"
                            "print(obj.getpixel(0, 0))\n"
                            "print(fails(obj.clearbuffer, 'obj', 2, 0/0, 0xffffff))\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "2 2 " + std::to_string(0xffffff) + " 1");
    EXPECT_EQ(lines[1], "0 1");
    EXPECT_NE(lines[2].find("invalid buffer size"), std::string::npos) << lines[2];
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptShaderApiTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
