// Buffers and script shaders of a script filter on both engines, on a 4 × 4 red object: shaders that read
// the buffers they write through private copies, a compute shader that adds its constants, the blends and
// samplers by name, shaders of another script effect, the random texture as input only, the copy and
// clear table of the named buffers with image files as sources, and the errors of names, outputs, blends
// and samplers.

#include <filesystem>
#include <optional>

#include "ScriptApiFixture.h"
#include "app/CacheServiceHooks.h"
#include "app/InputHooks.h"
#include "app/ServiceStack.h"
#include "media/ImageService.h"
#include "media/resource/ResourceService.h"
#include "render/CacheHooks.h"
#include "render/CacheService.h"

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
    "--[[pixelshader@fill:\n"
    "cbuffer k : register(b0) { float4 colour; };\n"
    "float4 fill(float4 p : SV_Position) : SV_Target { return colour; }\n"
    "]]\n"
    "--[[pixelshader@pick:\n"
    "Texture2D src : register(t0);\n"
    "float4 pick(float4 p : SV_Position) : SV_Target {\n"
    "  float v = src.Load(int3(p.xy, 0)).r; return float4(v, v, v, 1); }\n"
    "]]\n"
    "local function fails(f, ...) local ok, e = pcall(f, ...) return ok and 'ok' or e end\n";

void expectPixel(const Px& got, const Px& expected, const char* what) {
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], expected[i], 0.01) << what << " channel " << i;
}

class ScriptShaderApiTest : public ScriptRun {
protected:
    Px objectPixel(std::uint32_t x, std::uint32_t y) const { return pixelOf(lastFrame, 30 + x, 16 + y); }

    // The drawn object holds the first texels of the shared random texture, each at its own position.
    void expectRamp() const {
        const std::vector<float> ramp = Resource::randomTextureValues();
        for (std::uint32_t y = 0; y < 4; ++y)
            for (std::uint32_t x = 0; x < 4; ++x) {
                const float v = ramp[y * 256 + x];
                expectPixel(objectPixel(x, y), {v, v, v, 1}, "texel");
            }
    }
};

TEST_P(ScriptShaderApiTest, APixelShaderReadsItsOwnOutputAsItWas) {
    run(std::string(kShaders) + "obj.pixelshader('invert', 'object', 'object')\n");
    expectPixel(objectPixel(0, 0), {0, 1, 1, 1}, "inverted");
    expectPixel(objectPixel(3, 3), {0, 1, 1, 1}, "inverted");
}

TEST_P(ScriptShaderApiTest, AComputeShaderAddsItsConstantsPerThreadGroup) {
    // Two groups in x and one in y: only the first row's first two pixels change; then no counts at all:
    // one group, the first pixel alone.
    run(std::string(kShaders) +
        "obj.computeshader('addc', 'object', nil, {0, 0, 0.5, 0}, 2)\n"
        "obj.computeshader('addc', 'object', nil, {0, 0.5, 0, 0})\n");
    expectPixel(objectPixel(0, 0), {1, 0.5f, 0.5f, 1}, "added by both");
    expectPixel(objectPixel(1, 0), {1, 0, 0.5f, 1}, "added");
    expectPixel(objectPixel(2, 0), {1, 0, 0, 1}, "outside the groups");
    expectPixel(objectPixel(0, 1), {1, 0, 0, 1}, "outside the groups");
}

// The device drops a dispatch of more groups along an axis than it takes (65535), as it does one of none:
// only the last call, whose count is cut to the limit, adds its constants.
TEST_P(ScriptShaderApiTest, ACountPastTheGroupLimitDispatchesNothing) {
    run(std::string(kShaders) +
        "obj.computeshader('addc', 'object', nil, {0, 0, 0.5, 0}, 65536)\n"
        "obj.computeshader('addc', 'object', nil, {0, 0, 0.5, 0}, 1, 1e9)\n"
        "obj.computeshader('addc', 'object', nil, {0, 0, 0.5, 0}, -1)\n"
        "obj.computeshader('addc', 'object', nil, {0, 0.5, 0, 0}, 65535.5)\n");
    expectPixel(objectPixel(0, 0), {1, 0.5f, 0, 1}, "the last call alone");
    expectPixel(objectPixel(3, 0), {1, 0.5f, 0, 1}, "the last call alone");
    expectPixel(objectPixel(0, 1), {1, 0, 0, 1}, "outside the groups");
}

// The input named "random" is the shared shuffled-ramp texture: each pixel of the object takes the
// texel at its own position.
TEST_P(ScriptShaderApiTest, TheRandomInputIsTheSharedShuffledRamp) {
    run(std::string(kShaders) + "obj.pixelshader('pick', 'object', 'random')\n");
    expectRamp();
}

// The random texture is shared by every effect and every frame: as an output it names no buffer, so a
// script cannot write it, and what later reads it is still the ramp.
TEST_P(ScriptShaderApiTest, TheRandomTextureIsNoOutput) {
    const Lines lines = run(std::string(kShaders) +
                            "--[[computeshader@green:\n"
                            "RWTexture2D<float4> dst : register(u0);\n"
                            "[numthreads(1, 1, 1)] void green(uint3 id : SV_DispatchThreadID) {\n"
                            "  dst[id.xy] = float4(0, 1, 0, 1); }\n"
                            "]]\n"
                            "print(fails(obj.pixelshader, 'fill', 'random', nil, {1, 1, 1, 1}))\n"
                            "print(fails(obj.computeshader, 'green', 'random', nil, 4, 4))\n"
                            "obj.computeshader('green', {'random', 'object'}, nil, nil, 4, 4)\n"
                            "print(obj.getpixel(3, 3))\n"
                            "obj.pixelshader('pick', 'object', 'random')\n");
    const std::string logged = "invalid buffer type. name=random";
    EXPECT_EQ(lines, (Lines{logged, "invalid shader output parameter", logged, "invalid shader output parameter",
                            logged, std::to_string(0x00ff00) + " 1"}));
    expectRamp();
}

// A number in a table of buffer names is a name like any other, and so is an empty text: logged by its
// text, not as a missing one (only a value that is no name is "unknown"), and the names beside it still
// count.
TEST_P(ScriptShaderApiTest, NumbersInNameTablesAreLoggedByTheirText) {
    const Lines lines = run(std::string(kShaders) +
                            "print(fails(obj.pixelshader, 'invert', {7}))\n"
                            "print(fails(obj.pixelshader, 'invert', ''))\n"
                            "obj.pixelshader('invert', 'object', {2.5, 'object', true, ''})\n");
    EXPECT_EQ(lines,
              (Lines{"invalid buffer type. name=7", "invalid shader output parameter",
                     "invalid buffer type. name=", "invalid shader output parameter", "invalid buffer type. name=2.5",
                     "invalid buffer type. name=unknown", "invalid buffer type. name="}));
    expectPixel(objectPixel(1, 1), {0, 1, 1, 1}, "inverted");
}

// A section that does not compile is reported once, at the first use, and not compiled again on later
// frames; the section before it is drawn on every frame and the run goes on.
TEST_P(ScriptShaderApiTest, AFailingSectionIsReportedOnceAndTheEarlierOneDrawsEveryFrame) {
    addScript(std::string(kShaders) +
              "--[[pixelshader@broken:\nfloat4 broken(float4 p : SV_Position) : SV_Target { return missing; }\n]]\n"
              "print(fails(obj.pixelshader, 'broken', 'object'))\n"
              "obj.pixelshader('invert', 'object', 'object')\n"
              "print('went on')\n");
    std::size_t reports = 0;
    for (std::int32_t frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const Lines lines = printed(frame);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].find("invalid shader name"), std::string::npos) << lines[0];
        EXPECT_EQ(lines[1], "went on");
        for (const std::string& warning : warnings) reports += warning.rfind("script shader load faild [", 0) == 0;
        expectPixel(objectPixel(1, 1), {0, 1, 1, 1}, "inverted");
    }
    EXPECT_EQ(reports, 1u);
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
                            "obj.clearbuffer('tempbuffer', 4, 4)\n"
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
                            "print(obj.copybuffer('obj', 'tmp'), obj.copybuffer('obj', 'cache:none'), obj.w, obj.h, "
                            "obj.getpixel(3, 3))\n"
                            "print(obj.copybuffer('tmp', 'obj'), obj.copybuffer('cache:a', 'tmp'))\n"
                            "print(fails(obj.copybuffer, 'frm', 'frm'), fails(obj.copybuffer, 'obj', 'obj'), "
                            "fails(obj.copybuffer, 'x', 'obj'), fails(obj.copybuffer, 'obj', 'y'))\n"
                            "print(fails(obj.copybuffer, 'frm', 'obj'))\n"
                            "print(fails(obj.clearbuffer, 'object', 0, 10), fails(obj.clearbuffer, 'nothing'), "
                            "fails(obj.clearbuffer, 'obj'), fails(obj.clearbuffer, 'tmp', 2, 2), "
                            "fails(obj.clearbuffer, 'frm', 0xffffff))\n"
                            "obj.clearbuffer('object', 8, 2, 0x0000ff)\n"
                            "print(obj.w, obj.h, obj.getpixel(7, 1))\n"
                            "print(obj.copybuffer('obj', 'cache:a'), obj.w, obj.h, obj.getpixel(0, 0))\n"
                            "obj.clearbuffer('tempbuffer', 3, 5)\n"
                            "print(obj.copybuffer('obj', 'tmp'), obj.w, obj.h, obj.getpixel(0, 0))\n");
    const std::string red = std::to_string(0xff0000);
    const std::string refused = "invalid buffer type";
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "false false 4 4 " + red + " 1") << "a missing source leaves the object as it was";
    EXPECT_EQ(lines[1], "true true");
    EXPECT_EQ(lines[2], "invalid buffer type invalid buffer type invalid buffer type invalid buffer type");
    EXPECT_EQ(lines[3], "different buffer size");
    EXPECT_EQ(lines[4], "invalid buffer size " + refused + " " + refused + " " + refused + " " + refused)
        << "only obj.copybuffer takes the short names";
    EXPECT_EQ(lines[5], "8 2 255 1");
    EXPECT_EQ(lines[6], "true 4 4 " + red + " 1");
    EXPECT_EQ(lines[7], "true 3 5 0 0");
}

// The frame copied into a temporary buffer: made at the frame's size, each pixel where the frame has it,
// for "tempbuffer" and a "cache:" name alike; copied back into the object it gives the object that size.
TEST_P(ScriptShaderApiTest, TheFrameCopiesIntoTemporaryBuffersAtItsSize) {
    const Lines lines = run(std::string(kShaders) +
                            "--[[pixelshader@corner:\n"
                            "float4 corner(float4 p : SV_Position) : SV_Target {\n"
                            "  return p.x < 1 && p.y < 1 ? float4(0, 0, 1, 1) : float4(0, 1, 0, 1); }\n"
                            "]]\n"
                            "obj.clearbuffer('tempbuffer', 2, 2)\n"
                            "obj.pixelshader('corner', 'framebuffer')\n"
                            "for _, name in ipairs({'tmp', 'cache:frame'}) do\n"
                            "  obj.clearbuffer('object', 4, 4)\n"
                            "  print(obj.copybuffer(name, 'frm'), obj.copybuffer('obj', name), obj.w, obj.h, "
                            "obj.getpixel(0, 0), obj.getpixel(63, 35))\n"
                            "end\n"
                            "obj.clearbuffer('object', 4, 4, 0xff0000)\n");
    const std::string blue = std::to_string(0x0000ff), green = std::to_string(0x00ff00);
    // The first read is cut to its colour by Lua's rule for a call inside an argument list.
    EXPECT_EQ(lines, Lines(2, "true true 64 36 " + blue + " " + green + " 1"));
}

TEST_P(ScriptShaderApiTest, DrawsReachTheTemporaryBufferAfterItIsMadeAnew) {
    // The draw target is 16 × 16; a copy of the 4 × 4 object, or a sized clear, makes the buffer anew at
    // 4 × 4, and the draw after it must land there: the loaded buffer shows the drawn blue object.
    for (const char* remake : {"obj.copybuffer('tmp', 'obj')\n", "obj.clearbuffer('tempbuffer', 4, 4)\n"}) {
        const Lines lines = run(std::string("obj.setoption('drawtarget', 'tempbuffer', 16, 16)\n") + remake +
                                "obj.clearbuffer('object', 0x0000ff)\n"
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
        "if obj.frame == 0 then obj.clearbuffer('cache:keep', 64, 64, 0x00ff00) obj.clearbuffer('tempbuffer', 8, 8) "
        "end\n"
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
                            "obj.clearbuffer('object', 2, 2, 1e300)\n"
                            "print(obj.w, obj.h, obj.getpixel(1, 1))\n"
                            "obj.clearbuffer('object', 0/0)\n"
                            "obj.pixeloption('get', 'obj')\n"
                            "print(obj.getpixel(0, 0))\n"
                            "print(fails(obj.clearbuffer, 'object', 2, 0/0, 0xffffff))\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "2 2 " + std::to_string(0xffffff) + " 1");
    EXPECT_EQ(lines[1], "0 1");
    EXPECT_NE(lines[2].find("invalid buffer size"), std::string::npos) << lines[2];
}

// Over the opaque red object a fill of half-covering green (0, 0.5, 0, 0.5): each blend of its own, read
// back as unpremultiplied bytes. Then each sampler reads a 2 × 1 red | blue buffer at a texel centre left
// of it, half-way between its texels and at two centres right of it: outside is transparent for "clip"
// and "dot", the edge for "clamp", the buffer again for "loop" and its mirror image for "mirror"; only
// "dot" reads the middle as one texel.
TEST_P(ScriptShaderApiTest, BlendsAndSamplersByName) {
    const Lines lines =
        run(std::string(kShaders) +
            "--[[pixelshader@halves:\n"
            "float4 halves(float4 p : SV_Position) : SV_Target {\n"
            "  return p.x < 1 ? float4(1, 0, 0, 1) : float4(0, 0, 1, 1); }\n"
            "]]\n"
            "--[[pixelshader@sample:\n"
            "Texture2D src : register(t0);\n"
            "SamplerState smp : register(s0);\n"
            "cbuffer k : register(b0) { float2 uv; };\n"
            "float4 sample(float4 p : SV_Position) : SV_Target { return src.SampleLevel(smp, uv, 0); }\n"
            "]]\n"
            "obj.pixeloption('type', 'rgb')\n"
            "local function rgba(x, y) return table.concat({obj.getpixel(x, y)}, ',') end\n"
            "local half = {0, 0.5, 0, 0.5}\n"
            "obj.pixelshader('fill', 'object', nil, half)\n"
            "local r = {rgba(0, 0)}\n"
            "for _, b in ipairs({'copy', 'draw', 'mask', 'add'}) do\n"
            "  obj.clearbuffer('object', 0xff0000)\n"
            "  obj.pixelshader('fill', 'object', nil, half, b)\n"
            "  r[#r + 1] = rgba(3, 3)\n"
            "end\n"
            "print(table.concat(r, ' '))\n"
            "obj.clearbuffer('tempbuffer', 2, 1)\n"
            "obj.pixelshader('halves', 'tempbuffer')\n"
            "obj.clearbuffer('object', 1, 1)\n"
            "for _, s in ipairs({'clip', 'clamp', 'loop', 'mirror', 'dot'}) do\n"
            "  local r = {s}\n"
            "  for _, u in ipairs({-0.25, 0.5, 1.25, 1.75}) do\n"
            "    obj.pixelshader('sample', 'object', 'tempbuffer', {u, 0.5}, 'copy', s)\n"
            "    r[#r + 1] = rgba(0, 0)\n"
            "  end\n"
            "  print(table.concat(r, ' '))\n"
            "end\n");
    EXPECT_EQ(
        lines,
        (Lines{"0,255,0,128 0,255,0,128 128,128,0,255 255,0,0,128 255,128,0,255",
               "clip 0,0,0,0 128,0,128,255 0,0,0,0 0,0,0,0", "clamp 255,0,0,255 128,0,128,255 0,0,255,255 0,0,255,255",
               "loop 0,0,255,255 128,0,128,255 255,0,0,255 0,0,255,255",
               "mirror 255,0,0,255 128,0,128,255 0,0,255,255 255,0,0,255", "dot 0,0,0,0 0,0,255,255 0,0,0,0 0,0,0,0"}));
}

// A compute shader with two outputs that are also its inputs, in the other order: each output reads the
// other buffer as it was (through private copies), so the object and the temporary buffer swap. A pixel
// shader on the frame reads the frame as it was in the same way.
TEST_P(ScriptShaderApiTest, ShadersReadBuffersTheyWriteAsTheyWere) {
    const Lines lines = run(std::string(kShaders) +
                            "--[[computeshader@swap:\n"
                            "RWTexture2D<float4> a : register(u0);\n"
                            "RWTexture2D<float4> b : register(u1);\n"
                            "Texture2D<float4> x : register(t0);\n"
                            "Texture2D<float4> y : register(t1);\n"
                            "[numthreads(1, 1, 1)] void swap(uint3 id : SV_DispatchThreadID) {\n"
                            "  a[id.xy] = x[id.xy]; b[id.xy] = y[id.xy]; }\n"
                            "]]\n"
                            "obj.clearbuffer('tempbuffer', 4, 4, 0x0000ff)\n"
                            "obj.computeshader('swap', {'tempbuffer', 'object'}, {'object', 'tempbuffer'}, nil, 4, 4)\n"
                            "print(obj.getpixel(3, 3))\n"
                            "obj.copybuffer('obj', 'tmp')\n"
                            "print(obj.getpixel(3, 3))\n"
                            "obj.clearbuffer('framebuffer', 0x0000ff)\n"
                            "obj.pixelshader('invert', 'framebuffer', 'framebuffer')\n");
    EXPECT_EQ(lines, (Lines{std::to_string(0x0000ff) + " 1", std::to_string(0xff0000) + " 1"}));
    expectPixel(pixelOf(lastFrame, 0, 0), {1, 1, 0, 1}, "the frame inverted");
    expectPixel(objectPixel(0, 0), {1, 0, 0, 1}, "the object drawn after it");
}

// A call that replaces the object image reads back the placement the script set and writes every object
// field again, as the other calls that change the object do: the zoom is folded into the scales.
TEST_P(ScriptShaderApiTest, ReplacingTheObjectWritesItsFieldsAgain) {
    const Lines lines = run(std::string(kShaders) +
                            "obj.ox = 7 obj.zoom = 2 obj.alpha = 0.5\n"
                            "obj.copybuffer('tmp', 'obj')\n"
                            "obj.copybuffer('obj', 'tmp')\n"
                            "print(obj.ox, obj.zoom, obj.sx, obj.alpha, obj.w)\n"
                            "obj.zoom = 3\n"
                            "obj.clearbuffer('object', 2, 2)\n"
                            "print(obj.ox, obj.zoom, obj.sx, obj.w)\n");
    EXPECT_EQ(lines, (Lines{"7 1 2 0.5 4", "7 1 6 2"}));
}

// "shader@effect" takes the shader from another registered script effect; the effect must be a script,
// and neither part may be empty.
TEST_P(ScriptShaderApiTest, AShaderOfAnotherScriptEffect) {
    registry->service().registerEffect(
        [] {
            auto effect = std::make_shared<Effect::ScriptFilter>();
            effect->setScriptSource({L"他の効果",
                                     "--[[pixelshader@green:\n"
                                     "float4 green(float4 p : SV_Position) : SV_Target { return float4(0, 1, 0, 1); }\n"
                                     "]]\n"
                                     "--[[computeshader@blue:\n"
                                     "RWTexture2D<float4> dst : register(u0);\n"
                                     "[numthreads(1, 1, 1)] void blue(uint3 id : SV_DispatchThreadID) {\n"
                                     "  dst[id.xy] = float4(0, 0, 1, 1); }\n"
                                     "]]\n"},
                                    L"/other", nullptr, nullptr);
            return std::shared_ptr<Effect::EffectBase>(effect);
        },
        "class Effect::ScriptFilter");
    const Lines lines = run(std::string(kShaders) +
                            "for _, name in ipairs({'green', 'green@標準描画', 'green@', '@他の効果', "
                            "'green@他の効果@', 'blue@他の効果'}) do\n"
                            "  print(fails(obj.pixelshader, name, 'object'))\n"
                            "end\n"
                            "obj.pixelshader('green@他の効果', 'object')\n"
                            "obj.computeshader('blue@他の効果', 'object', nil, nil, 2, 4)\n");
    EXPECT_EQ(lines, Lines(6, "invalid shader name"));
    for (std::uint32_t y = 0; y < 4; ++y) {
        expectPixel(objectPixel(1, y), {0, 0, 1, 1}, "the other script's compute shader");
        expectPixel(objectPixel(2, y), {0, 1, 0, 1}, "the other script's pixel shader");
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptShaderApiTest, ::testing::Values("lua", "luaJIT"));

// Image files as copy sources, with the program's image cache: a path is taken from the script's folder
// unless it is absolute; a file that cannot be read gives false and leaves the object as it was.
class ScriptShaderImageTest : public ScriptShaderApiTest {
protected:
    void SetUp() override {
        ScriptShaderApiTest::SetUp();
        App::acquireInputService(services);
        cache.emplace();
        App::installCacheFileHook();
        folder = registry->dir.path() / "scripts";
        std::filesystem::create_directories(folder / "sub");
        // An opaque 2 × 1 PNG: yellow, cyan.
        const std::uint8_t pixels[8] = {255, 255, 0, 255, 0, 255, 255, 255};
        Media::ImageService().saveToFile((folder / "sub" / "pic.png").wstring(), pixels, 2, 1, 8,
                                         Media::ImageService::SourceFormat::RGBA32,
                                         Media::ImageService::Container::Png);
    }
    void TearDown() override {
        Cache::CacheHooks::instance().setOpenFile({});
        cache.reset();
        services.releaseAll();
        ScriptShaderApiTest::TearDown();
    }

    App::ServiceStack services;
    std::optional<System::Singleton<Cache::CacheService>> cache;
    std::filesystem::path folder;
};

TEST_P(ScriptShaderImageTest, ImageFilesAreCopySources) {
    auto prototype = std::make_shared<Effect::ScriptFilter>();
    prototype->setScriptSource(
        {L"Api", "--script:" + GetParam() + "\n" + kShaders +
                     "local function show(...) print(obj.copybuffer(...), obj.w, obj.h, obj.getpixel(1, 0)) end\n"
                     "show('obj', 'image:sub/none.png')\n"
                     "show('obj', 'image:sub/pic.png')\n"
                     "obj.clearbuffer('object', 3, 3)\n"
                     "show('obj', 'image:sub\\\\pic.png')\n"
                     "show('obj', 'image:pic.png')\n"
                     "obj.clearbuffer('object', 3, 3)\n"
                     "print(obj.copybuffer('cache:pic', 'image:" +
                     (folder / "sub" / "pic.png").string() +
                     "'))\n"
                     "show('obj', 'cache:pic')\n"
                     "print(fails(obj.copybuffer, 'frm', 'image:sub/pic.png'))\n"},
        folder.wstring(), nullptr, nullptr);
    prototypes.push_back(prototype);
    auto instance = prototype->newInstance();
    instance->shareResource(*prototype);
    addObject(0, small(), L"標準描画", {instance});
    const std::string red = std::to_string(0xff0000), cyan = std::to_string(0x00ffff);
    EXPECT_EQ(printed(), (Lines{"false 4 4 " + red + " 1", "true 2 1 " + cyan + " 1", "true 2 1 " + cyan + " 1",
                                "false 2 1 " + cyan + " 1", "true", "true 2 1 " + cyan + " 1", "invalid buffer type"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptShaderImageTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
