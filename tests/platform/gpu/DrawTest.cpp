// Drawing on the GPU layer: Direct3D's orientation and pixel centres, constant packing, unordered access
// in pixel and compute shaders, dual-source blending, culling, and the variants these need.

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <thread>

#include "platform/gpu/GpuPass.h"

namespace {

using GpuTest::Image;
using GpuTest::imagesMatch;
using GpuTest::kHalfAbsolute;
using GpuTest::kHalfMaxError;
using GpuTest::kHalfRmsError;

// Every pixel different and no symmetry: a flipped or shifted result cannot match.
Image asymmetric(std::uint32_t w, std::uint32_t h) {
    // Red grows with x alone and green with y alone, so swapped axes show up too. In a 5 × 3 image
    // the pixel (4, 2) gets 0.4, 0.5, 0.05 * (4 + 6) = 0.5 and 1, and no channel passes 1 at the
    // sizes used here.
    Image image(w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) image.set(x, y, 0.1f * x, 0.25f * y, 0.05f * (x + 3 * y), 1.0f);
    }
    return image;
}

// The test framework builds a new fixture for each test, so every test starts with its own pass,
// and shaders, samplers or blend states bound by one test cannot reach the next.
class DrawTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the bodies can use the pass
    // without checking it again.
    void SetUp() override { ASSERT_TRUE(pass.ok()); }
    GpuTest::Pass pass;
};

TEST_F(DrawTest, OrientationSurvivesUploadDrawAndReadBack) {
    const Image source = asymmetric(5, 3);
    auto input = pass.texture(source);
    EXPECT_TRUE(imagesMatch(pass.read(input), source, kHalfAbsolute)) << "upload and read-back";

    // By pixel position (Load at SV_Position) ...
    auto byPosition = pass.pixelShader(R"(
        Texture2D texture0 : register(t0);
        float4 main(float4 pos : SV_Position) : SV_Target { return texture0.Load(int3(pos.xy, 0)); })");
    // The output has the size of the source, so each target pixel loads exactly one texel and the
    // two images can be compared pixel by pixel.
    auto output = pass.texture(Image(5, 3));
    pass.draw(byPosition, output, {input});
    EXPECT_TRUE(imagesMatch(pass.read(output), source, kHalfAbsolute)) << "Load at SV_Position";

    // ... and by texture coordinate through a point sampler: v = 0 is the top row.
    auto byCoordinate = pass.pixelShader(R"(
        Texture2D texture0 : register(t0);
        SamplerState sampler0 : register(s0);
        float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD) : SV_Target {
            return texture0.Sample(sampler0, uv);
        })");
    // At equal sizes the coordinate of a pixel centre hits a texel centre: for x = 2 of 5 it is
    // 2.5 / 5 = 0.5, the middle of texel 2, which spans 0.4 to 0.6. Point filtering then returns
    // that texel unmixed.
    Platform::Gpu::SamplerDesc point;
    point.filter = Platform::Gpu::Filter::MinMagMipPoint;
    std::shared_ptr<Platform::Gpu::SamplerState> sampler;
    ASSERT_EQ(pass.dev().createSamplerState(point, &sampler), Platform::Gpu::S_OK);
    // The sampler goes into slot 0, the s0 of the shader, and must be bound before the draw, which
    // is handed only the shader, the target and the input texture.
    pass.context().setSamplers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &sampler);
    auto sampled = pass.texture(Image(5, 3));
    pass.draw(byCoordinate, sampled, {input});
    EXPECT_TRUE(imagesMatch(pass.read(sampled), source, kHalfAbsolute)) << "Sample at TEXCOORD";
}

// The shader writes its own position as the colour, so the target records which coordinates the
// rasteriser gave to each pixel.
TEST_F(DrawTest, PixelCentresLieAtHalfPixelsWithRowZeroOnTop) {
    auto shader = pass.pixelShader(R"(
        float4 main(float4 pos : SV_Position) : SV_Target { return float4(pos.x, pos.y, pos.z, 1.0); })");
    auto output = pass.texture(Image(4, 2));
    pass.draw(shader, output);
    Image expected(4, 2);
    for (std::uint32_t y = 0; y < 2; ++y) {
        // Pixel (3, 1) has to read 3.5, 1.5, 0: values past 1 must come through unclamped. With
        // the rows counted from the bottom, row 0 would hold 1.5 in green instead of 0.5.
        for (std::uint32_t x = 0; x < 4; ++x) expected.set(x, y, x + 0.5f, y + 0.5f, 0.0f, 1.0f);
    }
    EXPECT_TRUE(imagesMatch(pass.read(output), expected, kHalfAbsolute));
}

TEST_F(DrawTest, ClipSpaceYUpIsTheTopOfTheImage) {
    // One triangle over the top-left corner in clip space (x from -1, y up to +1).
    const float triangle[] = {-1, 1, 0, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0, 0};
    // Each vertex takes five floats, the position in the first three; the last two stay zero
    // because this shader does not read them. The corners are (-1, 1), (0, 1) and (-1, 0).
    pass.setVertices(triangle, 3);
    auto white = pass.pixelShader("float4 main(float4 pos : SV_Position) : SV_Target { return 1.0; }");
    auto output = pass.texture(Image(4, 4));
    pass.draw(white, output);
    // On 4 × 4 pixels the centre of pixel (0, 0) lies at (-0.75, 0.75) in clip space, inside the
    // triangle. Were y flipped, the triangle would land on pixel (0, 3) instead, which is why the
    // bottom left is checked as well as the opposite corner.
    const Image result = pass.read(output);
    EXPECT_EQ(result.at(0, 0)[0], 1.0f) << "top left is covered";
    EXPECT_EQ(result.at(3, 3)[0], 0.0f) << "bottom right is not";
    EXPECT_EQ(result.at(0, 3)[0], 0.0f) << "bottom left is not";
}

TEST_F(DrawTest, ConstantsFollowHlslPacking) {
    // Offsets by the HLSL rules: a member never straddles a 16-byte register; array elements start a
    // register but the last one is not padded; so a float after an array, and a float2 at byte 4 of a
    // register, share registers where std140 would not let them.
    auto shader = pass.pixelShader(R"(
        cbuffer Constant : register(b0) {
            float3 a;      // 0
            float b;       // 12
            float c[3];    // 16, 32, 48
            float d;       // 52
            float f;       // 56
            int2 g;        // 64 (at 60 it would straddle)
            float2 h;      // 72
            float e;       // 80
            float2 m;      // 84
            float3 n;      // 96
            float k;       // 108
        };
        float4 main(float4 pos : SV_Position) : SV_Target {
            int x = int(pos.x);
            if (x == 0) return float4(a, b);
            if (x == 1) return float4(c[0], c[1], c[2], d);
            if (x == 2) return float4(f, float(g.x), float(g.y), e);
            if (x == 3) return float4(h, m);
            return float4(n, k);
        })");
    // The last member, k, starts at byte 108 and ends at 112, which is seven whole registers;
    // Direct3D wants constant buffer sizes in multiples of 16. Bytes that belong to no member stay
    // zero.
    std::vector<std::uint8_t> bytes(112, 0);
    auto put = [&](std::size_t offset, float v) { std::memcpy(&bytes[offset], &v, 4); };
    // Pairs of byte offset and value. Each offset is written out by hand rather than taken from a
    // C++ struct, whose layout rules differ: the elements of c sit at 16, 32 and 48, with d
    // directly behind the last one at 52.
    const float values[][2] = {{0, 0.5f}, {4, 0.25f}, {8, 0.125f}, {12, 2},     {16, 3},    {32, 4},
                               {48, 5},   {52, 6},    {56, 7},     {72, 0.75f}, {76, 1.5f}, {80, 8},
                               {84, -2},  {88, 9},    {96, 10},    {100, 11},   {104, 12},  {108, 13}};
    for (const auto& v : values) put(static_cast<std::size_t>(v[0]), v[1]);
    // The two integers are copied on their own, since put() stores the bit pattern of a float and
    // the shader would read that as a quite different int.
    const std::int32_t g[2] = {-3, 9};
    std::memcpy(&bytes[64], g, 8);
    Platform::Gpu::BufferDesc desc;
    desc.byteWidth = 112;
    desc.bindFlags = Platform::Gpu::Bind::ConstantBuffer;
    std::shared_ptr<Platform::Gpu::Buffer> constants;
    ASSERT_EQ(pass.dev().createBuffer(desc, nullptr, &constants), Platform::Gpu::S_OK);
    pass.context().updateSubresource(constants, 0, nullptr, bytes.data(), 112, 0);
    pass.context().setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &constants);
    // One pixel for each branch of the shader: pos.x is 0.5 to 4.5, which int() cuts to 0 to 4.
    // Between them the five pixels return every member of the buffer.
    auto output = pass.texture(Image(5, 1));
    pass.draw(shader, output);
    Image expected(5, 1);
    expected.set(0, 0, 0.5f, 0.25f, 0.125f, 2);
    expected.set(1, 0, 3, 4, 5, 6);
    // Offsets 56, 64, 68 and 80: f, both halves of g, and e. If g were placed at byte 60, directly
    // after f, its first half would read as zero here.
    expected.set(2, 0, 7, -3, 9, 8);
    expected.set(3, 0, 0.75f, 1.5f, -2, 9);
    expected.set(4, 0, 10, 11, 12, 13);
    EXPECT_TRUE(imagesMatch(pass.read(output), expected, kHalfAbsolute));

    // A later update reaches the next draw (the repacked copy follows the buffer).
    put(0, 0.0f);
    // The buffer is not bound again, so the binding made above has to pick up the new contents.
    // Only a.x changes, from 0.5 to 0, and that is the red of pixel 0.
    pass.context().updateSubresource(constants, 0, nullptr, bytes.data(), 112, 0);
    pass.draw(shader, output);
    EXPECT_EQ(pass.read(output).at(0, 0)[0], 0.0f);
}

TEST_F(DrawTest, ConstantsMatchingStd140AreBoundAsTheyAre) {
    // float4, float3 + float, a float4x4: the same in both layouts; values still arrive.
    auto shader = pass.pixelShader(R"(
        cbuffer Constant : register(b0) {
            float4 color;
            float3 v;
            float w;
            float4x4 m;
        };
        float4 main(float4 pos : SV_Position) : SV_Target {
            return pos.x < 1 ? color : (pos.x < 2 ? float4(v, w) : mul(float4(1, 0, 0, 0), m));
        })");
    std::vector<float> floats(24, 0.0f);
    // Each float is its index divided by 8, so a wrong value in the output tells which element was
    // read instead. The members start at the indices 0 (color), 4 (v), 7 (w) and 8 (m).
    for (int i = 0; i < 24; ++i) floats[i] = 0.125f * i;
    Platform::Gpu::BufferDesc desc;
    desc.byteWidth = 96;
    desc.bindFlags = Platform::Gpu::Bind::ConstantBuffer;
    // Here the contents are given when the buffer is created, a different way in than the later
    // update used by the packing test above.
    const Platform::Gpu::SubresourceData data{floats.data(), 96, 0};
    std::shared_ptr<Platform::Gpu::Buffer> constants;
    ASSERT_EQ(pass.dev().createBuffer(desc, &data, &constants), Platform::Gpu::S_OK);
    pass.context().setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &constants);
    auto output = pass.texture(Image(3, 1));
    pass.draw(shader, output);
    Image expected(3, 1);
    expected.set(0, 0, 0, 0.125f, 0.25f, 0.375f);
    expected.set(1, 0, 0.5f, 0.625f, 0.75f, 0.875f);
    // Row vector times matrix: the first row of m (row-major in memory by default is column-major in
    // HLSL, so the first row is the first element of each column).
    expected.set(2, 0, 1.0f, 1.5f, 2.0f, 2.5f);
    // The columns of m begin at the floats 8, 12, 16 and 20, hence 1, 1.5, 2 and 2.5 in the last
    // pixel. A transposed matrix would give the floats 8 to 11 instead: 1, 1.125, 1.25 and 1.375.
    EXPECT_TRUE(imagesMatch(pass.read(output), expected, kHalfAbsolute));
}

TEST_F(DrawTest, HalfFloatTextureIsReadAndWrittenThroughUnorderedAccess) {
    const Image source = asymmetric(4, 3);
    Image expected(4, 3);
    // The formula applies to all four channels, so alpha goes from 1 to 2.25 and must not be
    // clamped on the way.
    for (std::size_t i = 0; i < source.pixels.size(); ++i) expected.pixels[i] = source.pixels[i] * 2.0f + 0.25f;

    // Compute: one group per pixel, read-modify-write of RGBA16F (the front end declares rgba32f).
    auto compute = pass.computeShader(R"(
        RWTexture2D<float4> dst : register(u0);
        [numthreads(1, 1, 1)]
        void main(uint3 id : SV_DispatchThreadID) { dst[id.xy] = dst[id.xy] * 2.0 + 0.25; })");
    auto texture = pass.texture(source);
    auto view = pass.uav(texture);
    pass.context().setComputeShader(compute);
    pass.context().setComputeUnorderedAccessViews(0, 1, &view);
    // With a group size of 1 × 1 × 1 this runs the shader once for each of the 4 × 3 pixels, so no
    // two invocations touch the same one.
    pass.context().dispatch(4, 3, 1);
    std::shared_ptr<Platform::Gpu::UnorderedAccessView> none;
    // An empty pointer clears slot 0, so the texture is no longer bound for writing when it is
    // read back.
    pass.context().setComputeUnorderedAccessViews(0, 1, &none);
    EXPECT_TRUE(imagesMatch(pass.read(texture), expected, kHalfAbsolute)) << "compute";

    // Pixel shader: the same through u1 beside a render target, and an R32_FLOAT view in u2 in the same
    // draw (two formats in one program).
    auto pixel = pass.pixelShader(R"(
        RWTexture2D<float4> buffer : register(u1);
        RWTexture2D<float> depth : register(u2);
        float4 main(float4 pos : SV_Position) : SV_Target {
            int2 p = int2(pos.xy);
            buffer[p] = buffer[p] * 2.0 + 0.25;
            depth[p] = depth[p] + pos.x;
            return 0.5;
        })");
    // A new copy of the source, because the compute pass has already changed the first texture;
    // that way the same expected image serves both halves of the test.
    auto second = pass.texture(source);
    Platform::Gpu::Texture2DDesc depthDesc;
    depthDesc.width = 4;
    depthDesc.height = 3;
    depthDesc.format = Platform::Gpu::Format::R32_Float;
    depthDesc.bindFlags =
        Platform::Gpu::Bind::ShaderResource | Platform::Gpu::Bind::RenderTarget | Platform::Gpu::Bind::UnorderedAccess;
    std::vector<float> depthValues(12, 1.0f);
    // The row pitch is 16 bytes: four pixels of one 4-byte float each.
    const Platform::Gpu::SubresourceData depthData{depthValues.data(), 16, 0};
    std::shared_ptr<Platform::Gpu::Texture2D> depth;
    ASSERT_EQ(pass.dev().createTexture2D(depthDesc, &depthData, &depth), Platform::Gpu::S_OK);
    auto target = pass.texture(Image(4, 3));
    auto rtv = pass.target(target);
    std::shared_ptr<Platform::Gpu::UnorderedAccessView> uavs[] = {pass.uav(second), pass.uav(depth)};
    // One render target takes slot 0, and the two views start at slot 1, so uavs[0] becomes u1 and
    // uavs[1] becomes u2. In Direct3D 11 targets and these views share one range of output slots,
    // so the start must not be below the number of targets.
    pass.context().setRenderTargetsAndUnorderedAccessViews(1, &rtv, 1, 2, uavs);
    const Platform::Gpu::Viewport viewport{0, 0, 4, 3, 0, 1};
    pass.context().setViewports(1, &viewport);
    // A null state means the default one, with blending off, and the mask lets every sample
    // through. Viewport and blend state are set by hand here because drawBound() is given nothing
    // but the shader.
    pass.context().setBlendState(nullptr, nullptr, ~0u);
    pass.drawBound(pixel);
    pass.context().setRenderTargets(0, nullptr);
    EXPECT_TRUE(imagesMatch(pass.read(second), expected, kHalfAbsolute)) << "pixel shader";
    std::uint32_t pitch = 0;
    // Rows in the raw bytes are stepped by the pitch that comes back, not by 16, since mapped rows
    // may be padded.
    std::vector<std::uint8_t> raw = pass.readRaw(depth, &pitch);
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            float v;
            std::memcpy(&v, &raw[y * pitch + x * 4], 4);
            // The shader adds pos.x to the initial 1, so x = 2 gives 1 + 2.5 = 3.5 in every row.
            EXPECT_FLOAT_EQ(v, 1.0f + x + 0.5f) << "R32_FLOAT at " << x << ", " << y;
        }
    }
}

// Integer remainder and division truncate toward zero, so a remainder takes the dividend's sign (as in C),
// and so does the float remainder, for every sign of either operand (the most negative integer too), in
// scalars and vectors; an unsigned remainder stays unsigned. The operands come from constants, as a script's would, and
// from locals the optimiser may fold.
TEST_F(DrawTest, RemainderAndDivisionTakeTheSignOfTheDividend) {
    // The x position picks the case and the y position the kind of check: row 0 scalars, row 1
    // vectors, row 2 the unsigned remainder and the locals.
    auto shader = pass.pixelShader(R"(
        cbuffer Constant : register(b0) {
            int4 ints[6];
            float4 floats[6];
        };
        float4 main(float4 pos : SV_Position) : SV_Target {
            const int4 i = ints[int(pos.x)];
            const float4 f = floats[int(pos.x)];
            if (pos.y < 1) return float4(i.x % i.y, i.x / i.y, fmod(f.x, f.y), f.x % f.y);
            if (pos.y < 2) return float4(i.xz % i.yw, i.xz / i.yw);
            int2 v = int2(-5, 5);
            int k = 7, m = -3;
            return float4(uint(i.x) % uint(i.y), -7 % 3, k % m, (v % 3).x * 10 + (v % 3).y);
        })");
    struct Case {
        std::int32_t ints[4];
        float floats[4];
    };
    // The ints hold two pairs of dividend and divisor, the floats one pair and two fillers. The
    // expected values are computed in C++, so a divisor must not be zero, nor -1 beside INT32_MIN,
    // whose quotient does not fit an int.
    const Case cases[] = {
        {{-7, 3, 7, -3}, {-7.5f, 2.0f, 0, 0}}, {{7, -3, -7, -3}, {7.5f, -2.0f, 0, 0}},
        {{-7, 2, 7, 2}, {-7.5f, -2.0f, 0, 0}}, {{-5, 3, 5, 3}, {7.5f, 2.0f, 0, 0}},
        {{-1, 7, 9, -4}, {-0.5f, 3.0f, 0, 0}}, {{INT32_MIN, 3, INT32_MIN, 2}, {-2.25f, 0.5f, 0, 0}},
    };
    // Must equal the length of both arrays in the shader: a seventh case needs both of them raised
    // to 7, or the floats would no longer start where the shader looks for them.
    constexpr std::uint32_t n = std::size(cases);
    std::vector<std::uint8_t> bytes(sizeof(cases), 0);
    // The shader wants all ints first and then all floats, while a Case holds them side by side,
    // so the two halves are copied apart. Case 2 puts its ints at byte 32 and its floats at 6 * 16
    // + 32 = 128.
    for (std::size_t k = 0; k < n; ++k) {
        std::memcpy(&bytes[k * 16], cases[k].ints, 16);
        std::memcpy(&bytes[n * 16 + k * 16], cases[k].floats, 16);
    }
    Platform::Gpu::BufferDesc desc;
    desc.byteWidth = static_cast<std::uint32_t>(bytes.size());
    desc.bindFlags = Platform::Gpu::Bind::ConstantBuffer;
    const Platform::Gpu::SubresourceData data{bytes.data(), desc.byteWidth, 0};
    std::shared_ptr<Platform::Gpu::Buffer> constants;
    ASSERT_EQ(pass.dev().createBuffer(desc, &data, &constants), Platform::Gpu::S_OK);
    pass.context().setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &constants);
    // A 32-bit float target is needed here: INT32_MIN / 3 is about -7.2e8, far beyond the 65504 at
    // which half floats end.
    auto output = pass.texture(Image(n, 3), Platform::Gpu::Format::R32G32B32A32_Float);
    pass.draw(shader, output);
    Image expected(n, 3);
    for (std::uint32_t x = 0; x < n; ++x) {
        const std::int32_t* i = cases[x].ints;
        const float* f = cases[x].floats;
        // For -7 and 3 this gives -1 and -2, and fmod(-7.5, 2) gives -1.5. A remainder that rounds
        // down would give 2 and -3 instead. The fmod value stands twice because the shader
        // computes it by fmod() and by the % operator.
        expected.set(x, 0, static_cast<float>(i[0] % i[1]), static_cast<float>(i[0] / i[1]), std::fmod(f[0], f[1]),
                     std::fmod(f[0], f[1]));
        expected.set(x, 1, static_cast<float>(i[0] % i[1]), static_cast<float>(i[2] % i[3]),
                     static_cast<float>(i[0] / i[1]), static_cast<float>(i[2] / i[3]));
        // As unsigned, -7 is 4294967289, which 3 divides evenly, so case 0 expects 0 where a
        // signed remainder would give -1. The vector (-5, 5) % 3 is (-2, 2), packed into one
        // channel as -2 * 10 + 2 = -18.
        expected.set(x, 2, static_cast<float>(static_cast<std::uint32_t>(i[0]) % static_cast<std::uint32_t>(i[1])),
                     -1.0f, 1.0f, -20.0f + 2.0f);
    }
    // Zero tolerance: one step off in a quotient or remainder must fail, and both sides round
    // large integers to float in the same way.
    EXPECT_TRUE(imagesMatch(pass.read(output), expected, GpuTest::Tolerance::absolute(0.0f, 0.0f)));
}

TEST_F(DrawTest, DualSourceBlendWeighsByTheSecondOutput) {
    // target = first * (1 - second.a) + target * second.a
    auto shader = pass.pixelShader(R"(
        struct Out { float4 c0 : SV_Target0; float4 c1 : SV_Target1; };
        Out main(float4 pos : SV_Position) {
            Out o;
            o.c0 = float4(1.0, 0.5, 0.25, 1.0);
            o.c1 = float4(0.0, 0.0, 0.0, pos.x / 4.0);
            return o;
        })");
    Platform::Gpu::BlendDesc desc;
    desc.renderTarget[0].blendEnable = true;
    // Colour and alpha get the same factors, so the alpha of the target is mixed by the second
    // output too.
    desc.renderTarget[0].srcBlend = desc.renderTarget[0].srcBlendAlpha = Platform::Gpu::Blend::InvSrc1Alpha;
    desc.renderTarget[0].destBlend = desc.renderTarget[0].destBlendAlpha = Platform::Gpu::Blend::Src1Alpha;
    std::shared_ptr<Platform::Gpu::BlendState> blend;
    ASSERT_EQ(pass.dev().createBlendState(desc, &blend), Platform::Gpu::S_OK);
    // Nothing in the description says outright that two sources are used; the state has to
    // conclude it from the Src1 factors.
    EXPECT_TRUE(blend->dualSource());
    Image base(4, 1);
    for (std::uint32_t x = 0; x < 4; ++x) base.set(x, 0, 0.0f, 1.0f, 0.5f, 0.5f);
    auto output = pass.texture(base);
    pass.draw(shader, output, {}, blend);
    Image expected(4, 1);
    for (std::uint32_t x = 0; x < 4; ++x) {
        // For x = 1 the weight is 1.5 / 4 = 0.375. Green becomes 0.5 * 0.625 + 1 * 0.375 = 0.6875
        // and alpha 1 * 0.625 + 0.5 * 0.375 = 0.8125.
        const float w = (x + 0.5f) / 4.0f;
        expected.set(x, 0, 1.0f * (1 - w), 0.5f * (1 - w) + 1.0f * w, 0.25f * (1 - w) + 0.5f * w,
                     1.0f * (1 - w) + 0.5f * w);
    }
    EXPECT_TRUE(imagesMatch(pass.read(output), expected, kHalfAbsolute));

    // The same shader without a dual-source blend state writes its first output only.
    auto plain = pass.texture(base);
    // The target again starts from the base colours, not from black, so a blend left over from the
    // draw above would show as a mixture of the two.
    pass.draw(shader, plain);
    Image first(4, 1);
    for (std::uint32_t x = 0; x < 4; ++x) first.set(x, 0, 1.0f, 0.5f, 0.25f, 1.0f);
    EXPECT_TRUE(imagesMatch(pass.read(plain), first, kHalfAbsolute));
}

TEST_F(DrawTest, BackFacesAreCulledByScreenWinding) {
    // Clockwise on screen (row 0 at the top) is the front face, as in Direct3D.
    const float clockwise[] = {-1, 1, 0, 0, 0, 1, 1, 0, 0, 0, -1, -1, 0, 0, 0};
    // The same three corners with the last two swapped: both triangles cover the top-left half, so
    // only the winding can make the results differ.
    const float counterClockwise[] = {-1, 1, 0, 0, 0, -1, -1, 0, 0, 0, 1, 1, 0, 0, 0};
    Platform::Gpu::RasterizerDesc desc;  // solid, back faces culled, clockwise front
    desc.cullMode = Platform::Gpu::CullMode::Back;
    std::shared_ptr<Platform::Gpu::RasterizerState> cullBack;
    ASSERT_EQ(pass.dev().createRasterizerState(desc, &cullBack), Platform::Gpu::S_OK);
    auto white = pass.pixelShader("float4 main(float4 pos : SV_Position) : SV_Target { return 1.0; }");
    // The state stays set on the context across both draws, and the test relies on that.
    pass.context().setRasterizerState(cullBack);
    pass.setVertices(clockwise, 3);
    auto front = pass.texture(Image(4, 4));
    pass.draw(white, front);
    pass.setVertices(counterClockwise, 3);
    auto back = pass.texture(Image(4, 4));
    pass.draw(white, back);
    // Puts the pass back to drawing both windings, so a draw added below does not lose its back
    // faces by surprise.
    pass.context().setRasterizerState(pass.cullNone());
    EXPECT_EQ(pass.read(front).at(0, 0)[0], 1.0f) << "the front face is drawn";
    EXPECT_EQ(pass.read(back).at(0, 0)[0], 0.0f) << "the back face is culled";
}

TEST_F(DrawTest, TextureBoundAsTargetReadsAsEmpty) {
    // Binding a texture as the target unbinds it from the shader-resource slots, so a pass cannot read
    // what it writes: Load reads zero.
    auto copy = pass.pixelShader(R"(
        Texture2D texture0 : register(t0);
        float4 main(float4 pos : SV_Position) : SV_Target { return texture0.Load(int3(pos.xy, 0)) + 0.5; })");
    Image ones(2, 2);
    // With ones in the texture, a shader that still saw it would write 1.5; only an empty slot
    // gives 0 + 0.5.
    for (float& v : ones.pixels) v = 1.0f;
    auto texture = pass.texture(ones);
    auto view = pass.view(texture);
    // The order is the point of the test: the texture is bound for reading first, and binding it
    // as the target afterwards has to push it out of that slot.
    pass.context().setShaderResources(Platform::Gpu::ShaderStage::Pixel, 0, 1, &view);
    auto rtv = pass.target(texture);
    pass.context().setRenderTargets(1, &rtv);
    const Platform::Gpu::Viewport viewport{0, 0, 2, 2, 0, 1};
    pass.context().setViewports(1, &viewport);
    pass.context().setBlendState(nullptr, nullptr, ~0u);
    pass.drawBound(copy);
    pass.context().setRenderTargets(0, nullptr);
    EXPECT_EQ(pass.read(texture).at(1, 1)[0], 0.5f);
}

TEST_F(DrawTest, ResourcesMadeOnAnotherThreadAreDrawnHere) {
    const Image source = asymmetric(3, 2);
    std::shared_ptr<Platform::Gpu::Texture2D> texture;
    std::shared_ptr<Platform::Gpu::PixelShader> shader;
    std::thread worker([&] {
        texture = pass.texture(source);
        shader = pass.pixelShader(R"(
            Texture2D texture0 : register(t0);
            float4 main(float4 pos : SV_Position) : SV_Target { return texture0.Load(int3(pos.xy, 0)); })");
    });
    // The join orders the worker's writes to both pointers before the reads below, so no lock is
    // needed. It also means that the creating thread has ended before its texture and shader are
    // used.
    worker.join();
    ASSERT_TRUE(texture && shader);
    auto output = pass.texture(Image(3, 2));
    pass.draw(shader, output, {texture});
    EXPECT_TRUE(imagesMatch(pass.read(output), source, kHalfAbsolute));
}

// A thread that runs what it is given, one task at a time, and lives until destroyed.
class Worker {
public:
    Worker() : thread_([this] { loop(); }) {}
    ~Worker() {
        // The flag is set by a task on the worker itself. That wakes a loop waiting on an empty
        // queue, and as the loop reads the flag on the same thread, it needs no lock. The loop
        // sees it as soon as this task returns.
        run([this] { stop_ = true; });
        thread_.join();
    }
    // Blocks until the task has finished, so a task may capture the caller's locals by reference.
    // An exception thrown in it comes out of done.get(). A task must not call run() on its own
    // worker: it would wait for itself forever.
    void run(std::function<void()> task) {
        std::packaged_task<void()> job(std::move(task));
        std::future<void> done = job.get_future();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        // Notified after the lock is released, so the woken thread does not run straight into a
        // held mutex.
        wake_.notify_one();
        done.get();
    }

private:
    void loop() {
        while (!stop_) {
            std::packaged_task<void()> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                // The condition covers wake-ups without cause as well as a job queued before the
                // loop came to wait, whose notification would otherwise be lost.
                wake_.wait(lock, [this] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // Runs with the mutex released, so other threads can queue jobs while a long one is at
            // work.
            job();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<void()>> jobs_;
    bool stop_ = false;
    // Declared last on purpose: members are built in this order, and the thread starts loop() at
    // once, which uses the mutex, the queue and the flag.
    std::thread thread_;
};

TEST(DeviceLifetime, AThreadThatOutlivesADeviceServesTheNextOne) {
    // Lives outside the loop, so one and the same thread works for three devices in turn; anything
    // kept per thread for a destroyed device must not be used for the next.
    Worker worker;
    for (int round = 0; round < 3; ++round) {
        std::shared_ptr<Platform::Gpu::Device> device;
        std::string reason;
        ASSERT_EQ(Platform::Gpu::Device::create(&device, &reason), Platform::Gpu::S_OK) << reason;
        Platform::Gpu::Texture2DDesc desc;
        desc.width = 2;
        desc.height = 1;
        desc.format = Platform::Gpu::Format::R8G8B8A8_UNorm;
        desc.bindFlags = Platform::Gpu::Bind::ShaderResource;
        // The last byte carries the round, so contents left over from an earlier round would not
        // compare equal.
        const std::uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, static_cast<std::uint8_t>(round)};
        const Platform::Gpu::SubresourceData data{pixels, 8, 8};
        std::shared_ptr<Platform::Gpu::Texture2D> texture;
        // Made on the worker, read on this thread, released on the worker after the device is gone here.
        worker.run([&] { EXPECT_EQ(device->createTexture2D(desc, &data, &texture), Platform::Gpu::S_OK); });
        // Only usage and flags change. Size and format stay those of the texture, as
        // copyResource() needs, and a staging texture in Direct3D 11 may have no bind flags.
        desc.usage = Platform::Gpu::Usage::Staging;
        desc.bindFlags = 0;
        desc.cpuAccessFlags = Platform::Gpu::CpuAccess::Read;
        std::shared_ptr<Platform::Gpu::Texture2D> staging;
        ASSERT_EQ(device->createTexture2D(desc, nullptr, &staging), Platform::Gpu::S_OK);
        device->immediateContext().copyResource(staging, texture);
        Platform::Gpu::MappedSubresource mapped;
        ASSERT_EQ(device->immediateContext().map(staging, 0, Platform::Gpu::MapType::Read, 0, &mapped),
                  Platform::Gpu::S_OK);
        // The image has a single row, so its 8 bytes lie together and the mapped row pitch does
        // not matter.
        EXPECT_EQ(std::memcmp(mapped.data, pixels, 8), 0) << "round " << round;
        device->immediateContext().unmap(staging, 0);
        staging.reset();
        // Dropped by hand while the texture is still alive. Left to the end of the scope, the
        // locals would go in reverse order, the texture before the device and on this thread, and
        // the late release on the worker would not be tested.
        device.reset();
        worker.run([&] { texture.reset(); });
    }
}

}  // namespace
