// The render state lists: every blend state and every sampler state drawn on tiny textures and compared
// with a CPU model of the Direct3D rules; the rasterizer states' culling and fill; the script names.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "media/ConstantBufferCommon.h"
#include "media/Direct3DFixture.h"

namespace {

using GpuTest::Image;
using GpuTest::imagesMatch;
using GpuTest::kHalfAbsolute;
using GpuTest::kHalfMaxError;
using GpuTest::kHalfRmsError;
using MediaTest::makeBuffer;
using MediaTest::pixelShader;
using MediaTest::readImage;

using Rgba = std::array<float, 4>;

// Each list entry is drawn through the GPU and read back, then compared with plain C++ arithmetic
// that takes the same entry's description as its input. For blending, factorOf and combine feed
// blend, and byPurpose gives a second answer that never looks at the description; for sampling,
// addressed feeds texel, which feeds sample. The fixture's tests draw through one shared service
// whose bound states outlive a draw, so they bind what they depend on, clear the bound state, or
// count calls from a snapshot. The last fixture test builds its own lists to watch entries being
// filled, and the script name test runs without the fixture.
class RenderStateListTest : public ::testing::Test {
protected:
    // A fatal assertion in SetUp makes gtest skip the test body, so d3d() is not dereferenced when
    // no service exists.
    void SetUp() override { ASSERT_TRUE(MediaTest::direct3D().service); }
    // Returns the shared service itself, not a copy: states bound and calls counted by one test
    // are still there for the next.
    Media::Direct3DService& d3d() { return *MediaTest::direct3D().service; }
};

// --- blending --------------------------------------------------------------------------------------------

Rgba factorOf(Platform::Gpu::Blend b, const Rgba& s, const Rgba& s1, const Rgba& d, const Rgba& f) {
    using B = Platform::Gpu::Blend;
    // Returns the factor for all four channels at once. The caller takes channels 0 to 2 from the
    // colour factors and channel 3 from the alpha factors, so an alpha factor such as SrcAlpha is
    // simply repeated four times.
    switch (b) {
        case B::Zero:
            return {0, 0, 0, 0};
        case B::One:
            return {1, 1, 1, 1};
        case B::SrcColor:
            return s;
        case B::InvSrcColor:
            return {1 - s[0], 1 - s[1], 1 - s[2], 1 - s[3]};
        case B::SrcAlpha:
            return {s[3], s[3], s[3], s[3]};
        case B::InvSrcAlpha:
            return {1 - s[3], 1 - s[3], 1 - s[3], 1 - s[3]};
        case B::DestAlpha:
            return {d[3], d[3], d[3], d[3]};
        case B::InvDestAlpha:
            return {1 - d[3], 1 - d[3], 1 - d[3], 1 - d[3]};
        case B::DestColor:
            return d;
        case B::InvDestColor:
            return {1 - d[0], 1 - d[1], 1 - d[2], 1 - d[3]};
        case B::BlendFactor:
            return f;
        case B::InvBlendFactor:
            return {1 - f[0], 1 - f[1], 1 - f[2], 1 - f[3]};
        case B::Src1Color:
            return s1;
        case B::InvSrc1Color:
            return {1 - s1[0], 1 - s1[1], 1 - s1[2], 1 - s1[3]};
        case B::Src1Alpha:
            return {s1[3], s1[3], s1[3], s1[3]};
        case B::InvSrc1Alpha:
            return {1 - s1[3], 1 - s1[3], 1 - s1[3], 1 - s1[3]};
        // A factor without a case above is reported as a test failure rather than passed over; the
        // zeros returned afterwards only let the run go on, because ADD_FAILURE does not stop the
        // test.
        default:
            break;
    }
    ADD_FAILURE() << "factor " << static_cast<int>(b) << " is not modelled";
    return {0, 0, 0, 0};
}

// Takes operands that are already weighted, except for Min and Max, where blend passes the raw
// values. The order matters for the two subtractions: with s 0.5 and d 0.2, Subtract gives 0.3 and
// RevSubtract gives -0.3.
float combine(Platform::Gpu::BlendOp op, float s, float d) {
    switch (op) {
        case Platform::Gpu::BlendOp::Add:
            return s + d;
        case Platform::Gpu::BlendOp::Subtract:
            return s - d;
        case Platform::Gpu::BlendOp::RevSubtract:
            return d - s;
        case Platform::Gpu::BlendOp::Min:
            return std::min(s, d);
        case Platform::Gpu::BlendOp::Max:
            return std::max(s, d);
    }
    // Reached only by a value outside the five operations; it gives the function a result on that
    // path.
    return 0;
}

// Direct3D's blend of one pixel.
Rgba blend(const Platform::Gpu::BlendDesc& desc, const Rgba& s, const Rgba& s1, const Rgba& d, const Rgba& f) {
    // Only the first render target's description is modelled, which is the one the tests draw to.
    const Platform::Gpu::RenderTargetBlendDesc& rt = desc.renderTarget[0];
    // With blending disabled the source replaces the target, alpha included, and neither factors
    // nor operations are looked at.
    if (!rt.blendEnable) return s;
    // Colour and alpha have separate factors and operations, so four factors are worked out: these
    // two for red, green and blue, the next two for alpha.
    const Rgba fs = factorOf(rt.srcBlend, s, s1, d, f), fd = factorOf(rt.destBlend, s, s1, d, f);
    const Rgba fsa = factorOf(rt.srcBlendAlpha, s, s1, d, f), fda = factorOf(rt.destBlendAlpha, s, s1, d, f);
    Rgba out{};
    for (int c = 0; c < 3; ++c) {
        // Direct3D ignores the blend factors for Min and Max, so those compare unweighted values.
        // Weighting them would change the result: a source of 0.5 under a factor of 0.5 would
        // enter the comparison as 0.25.
        const bool minMax = rt.blendOp == Platform::Gpu::BlendOp::Min || rt.blendOp == Platform::Gpu::BlendOp::Max;
        out[c] = minMax ? combine(rt.blendOp, s[c], d[c]) : combine(rt.blendOp, s[c] * fs[c], d[c] * fd[c]);
    }
    // Alpha is tested on its own, because its operation may be Min or Max while the colour's is
    // not, and the reverse.
    const bool minMaxAlpha =
        rt.blendOpAlpha == Platform::Gpu::BlendOp::Min || rt.blendOpAlpha == Platform::Gpu::BlendOp::Max;
    out[3] =
        minMaxAlpha ? combine(rt.blendOpAlpha, s[3], d[3]) : combine(rt.blendOpAlpha, s[3] * fsa[3], d[3] * fda[3]);
    // Nothing is clamped to 1: adding the second test pixel's reds gives 0.3 + 1 = 1.3, and the
    // drawn target is expected to hold that.
    return out;
}

// What each entry is for, written out per channel on premultiplied colour (s the first output, s1 the second,
// d the target, f the blend factor): a check of the list's factors that does not go through them.
Rgba byPurpose(std::size_t index, const Rgba& s, const Rgba& s1, const Rgba& d, const Rgba& f) {
    Rgba o{};
    const float sa = s[3], da = d[3], s1a = s1[3];
    // Runs a rule for the four channels in turn. A rule that treats alpha differently tests c < 3
    // itself; a rule without that test applies one formula to colour and alpha alike.
    const auto each = [&](auto rule) {
        for (int c = 0; c < 4; ++c) o[c] = rule(c);
    };
    switch (index) {
        case 0:  // premultiplied over
            each([&](int c) { return s[c] + d[c] * (1 - sa); });
            break;
        case 1:  // premultiplied under
            each([&](int c) { return s[c] * (1 - da) + d[c]; });
            break;
        // With the first test pixel, red is 0.5 * 0.5 + 0.2 * 0.5 = 0.35 and alpha is 0.5 + 0.8 *
        // 0.5 = 0.9. The source alpha is not multiplied by itself, which is why alpha needs its
        // own formula.
        case 2:  // straight colour over, premultiplied alpha
            each([&](int c) { return c < 3 ? s[c] * sa + d[c] * (1 - sa) : sa + da * (1 - sa); });
            break;
        case 3:  // over where the target has alpha, the target's alpha kept
            each([&](int c) { return c < 3 ? s[c] * da + d[c] * (1 - sa) : da; });
            break;
        case 4:  // copy
            o = s;
            break;
        // The second output's alpha is the target's share. With 0.25 there, red goes from 0.5 over
        // 0.2 to 0.5 * 0.75 + 0.2 * 0.25 = 0.425.
        case 5:
            each([&](int c) { return s[c] * (1 - s1a) + d[c] * s1a; });
            break;
        // The shares of entry 5 exchanged: the second output's alpha now weighs the source, so the
        // same pixel gives 0.5 * 0.25 + 0.2 * 0.75 = 0.275.
        case 6:
            each([&](int c) { return s[c] * s1a + d[c] * (1 - s1a); });
            break;
        // The source cut down by the second output's alpha, with nothing of the target left in the
        // result.
        case 7:
            each([&](int c) { return s[c] * (1 - s1a); });
            break;
        case 8:  // the target multiplied by the source alpha
            each([&](int c) { return d[c] * sa; });
            break;
        case 9:  // the target erased by the source alpha
            each([&](int c) { return d[c] * (1 - sa); });
            break;
        // The target's colour is scaled as in entry 8, but its alpha is replaced by the source's
        // instead of being multiplied.
        case 10:
            each([&](int c) { return c < 3 ? d[c] * sa : sa; });
            break;
        // Colour is multiplied channel by channel with the source colour; the target's alpha
        // stays.
        case 11:
            each([&](int c) { return c < 3 ? d[c] * s[c] : da; });
            break;
        case 12:  // colour added, alpha over
            each([&](int c) { return c < 3 ? s[c] + d[c] : sa + da * (1 - sa); });
            break;
        case 13:  // colour added, alpha under
            each([&](int c) { return c < 3 ? s[c] + d[c] : sa * (1 - da) + da; });
            break;
        // The factor weighs the source only, while the target's alpha is still reduced by the
        // unweighted source alpha. With a factor alpha of 0.5, alphas 0.5 and 0.8 give 0.5 * 0.5 +
        // 0.8 * 0.5 = 0.65.
        case 14:  // the factor-weighted source added
            each([&](int c) { return c < 3 ? f[c] * s[c] + d[c] : f[3] * sa + da * (1 - sa); });
            break;
        case 15:  // the source only where the target has alpha
            each([&](int c) { return s[c] * da; });
            break;
        case 16:  // the larger per channel
            each([&](int c) { return std::max(s[c], d[c]); });
            break;
        // The colour rule of entries 8 and 10 once more; the three differ in alpha, which here is
        // the target's own.
        case 17:
            each([&](int c) { return c < 3 ? d[c] * sa : da; });
            break;
        case 18:  // everything added
            each([&](int c) { return s[c] + d[c]; });
            break;
        // The source colour is weighted by the target's alpha and added, so a fully transparent
        // target takes no colour; its alpha is kept.
        case 19:
            each([&](int c) { return c < 3 ? s[c] * da + d[c] : da; });
            break;
        // With the default factor of 1 this is the source alone, and entry 21 is the target alone.
        // That is why both are also drawn with a real factor.
        case 20:  // mixed by the factor
            each([&](int c) { return f[c] * s[c] + (1 - f[c]) * d[c]; });
            break;
        case 21:  // the reverse mix
            each([&](int c) { return (1 - f[c]) * s[c] + f[c] * d[c]; });
            break;
        // An index beyond the cases fails here, so an entry added to the list needs its purpose
        // written down before the blend test passes.
        default:
            ADD_FAILURE() << "no purpose for entry " << index;
    }
    return o;
}

TEST_F(RenderStateListTest, EveryBlendStateMatchesTheModel) {
    // The four pixels are a half-transparent, an opaque, a quarter-opaque and an empty source.
    // Against them stand targets of alpha 0.8, 0.5, 0 and 1, so the alpha-dependent terms are
    // tried at their ends and in between.
    const Rgba src[4] = {{0.5f, 0.25f, 0.125f, 0.5f}, {0.3f, 0.6f, 0.9f, 1}, {0.7f, 0.2f, 0.1f, 0.25f}, {0, 0, 0, 0}};
    // Only the alphas differ from zero, because the second output enters byPurpose through its
    // alpha alone.
    const Rgba src1[4] = {{0, 0, 0, 0.25f}, {0, 0, 0, 0.75f}, {0, 0, 0, 1}, {0, 0, 0, 0.5f}};
    const Rgba dst[4] = {{0.2f, 0.4f, 0.6f, 0.8f}, {1, 0.5f, 0.25f, 0.5f}, {0, 0, 0, 0}, {0.9f, 0.1f, 0.3f, 1}};
    // Two outputs: the second one only matters to the dual-source states 5 to 7.
    auto shader = pixelShader(R"(
        cbuffer Constant : register(b0) { float4 first[4]; float4 second[4]; };
        struct Out { float4 c0 : SV_Target0; float4 c1 : SV_Target1; };
        Out main(float4 pos : SV_Position) {
            Out o;
            int x = int(pos.x);
            o.c0 = first[x];
            o.c1 = second[x];
            return o;
        })");
    // Eight four-float elements match the shader's two arrays of four float4 with no padding
    // between them: elements 0 to 3 are first, 4 to 7 are second. The shader picks its element by
    // truncating the pixel centre, so 2.5 becomes column 2.
    Media::ConstantBuffer<std::array<Rgba, 8>> constants;
    constants.create();
    std::copy(std::begin(src), std::end(src), constants.data.begin());
    std::copy(std::begin(src1), std::end(src1), constants.data.begin() + 4);
    constants.update();

    struct Case {
        std::size_t index;
        bool withFactor;
    };
    std::vector<Case> cases;
    for (std::size_t i = 0; i < Shader::BlendStateList::kCount; ++i) cases.push_back({i, false});
    // These are the entries whose rule in byPurpose reads the factor; they run a second time so
    // that a factor other than 1 is seen to act.
    for (std::size_t i : {14, 20, 21}) cases.push_back({i, true});
    // Red, green and blue differ from one another, so a factor applied to the wrong colour channel
    // changes the result.
    const Rgba givenFactor{0.25f, 0.5f, 0.75f, 0.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "blend state " << c.index << (c.withFactor ? " with a factor" : ""));
        // The target is rebuilt for every case, since the draw blends into it and the next entry
        // must start from the same values.
        Image destination(4, 1);
        for (std::uint32_t x = 0; x < 4; ++x) destination.set(x, 0, dst[x][0], dst[x][1], dst[x][2], dst[x][3]);
        auto target = makeBuffer(destination);
        d3d().context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &constants.buffer);
        d3d().setResourceRenderTarget(*target);
        shader->drawCallback(*shader, d3d().blendStates->get(c.index), c.withFactor ? givenFactor.data() : nullptr);
        // Takes the target off the output stage once the draw is done, before its pixels are read
        // back.
        d3d().context->setRenderTargets(0, nullptr);

        const Rgba f = c.withFactor ? givenFactor : Rgba{1, 1, 1, 1};  // no factor means (1, 1, 1, 1)
        Image expected(4, 1);
        for (std::uint32_t x = 0; x < 4; ++x) {
            // The expected image comes from the entry's description, so the comparison with the
            // GPU shows whether the drawn state behaves as described.
            const Rgba out = blend(Shader::BlendStateList::describe(c.index), src[x], src1[x], dst[x], f);
            expected.set(x, 0, out[0], out[1], out[2], out[3]);
            const Rgba meant = byPurpose(c.index, src[x], src1[x], dst[x], f);
            // Compares the two CPU answers with each other. A wrong factor in the description
            // would pass the GPU comparison if the drawn state had it too, but it fails here. The
            // tolerance covers float rounding only.
            for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(out[ch], meant[ch], 1e-6f) << "pixel " << x << " channel " << ch;
        }
        EXPECT_TRUE(imagesMatch(readImage(*target), expected, kHalfAbsolute));
    }
    // The model itself: entry 0 draws premultiplied colour over, entry 16 keeps the larger value.
    const Rgba over = blend(Shader::BlendStateList::describe(0), src[0], src1[0], dst[0], {1, 1, 1, 1});
    EXPECT_FLOAT_EQ(over[0], 0.5f + 0.2f * 0.5f);
    const Rgba larger = blend(Shader::BlendStateList::describe(16), src[0], src1[0], dst[0], {1, 1, 1, 1});
    EXPECT_FLOAT_EQ(larger[3], 0.8f);
}

TEST_F(RenderStateListTest, ABlendFactorRebindsTheSameState) {
    auto shader = pixelShader("float4 main(float4 pos : SV_Position) : SV_Target { return 1.0; }");
    auto target = makeBuffer(Image(1, 1));
    const std::shared_ptr<Platform::Gpu::BlendState> state = d3d().blendStates->get(20);
    d3d().setResourceRenderTarget(*target);
    // This draw comes before the count is taken, so state 20 is already bound without a factor,
    // whatever an earlier test left behind.
    shader->drawCallback(*shader, state, nullptr);
    const std::uint64_t before = d3d().context->callCounts().setBlendState;
    shader->drawCallback(*shader, state, nullptr);
    EXPECT_EQ(d3d().context->callCounts().setBlendState, before) << "the same state without a factor: cached";
    const float factor[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    shader->drawCallback(*shader, state, factor);
    shader->drawCallback(*shader, state, factor);
    // Both draws count, although the state and the factor values are the same in the second one.
    EXPECT_EQ(d3d().context->callCounts().setBlendState, before + 2) << "a factor always binds";
    d3d().context->setRenderTargets(0, nullptr);

    // The same state without a factor after one with a factor: the default (1, 1, 1, 1) again, so that
    // state 20 gives the source alone, not a mix with the target by the earlier factor.
    auto mixed = makeBuffer(MediaTest::filled(1, 1, 0, 0, 0, 0));
    // The target is all zeros and the shader writes 1, so a factor of 0.5 left over from before
    // would show as 0.5 * 1 + 0.5 * 0 = 0.5 instead of 1.
    d3d().setResourceRenderTarget(*mixed);
    shader->drawCallback(*shader, state, nullptr);
    d3d().context->setRenderTargets(0, nullptr);
    EXPECT_TRUE(imagesMatch(readImage(*mixed), MediaTest::filled(1, 1, 1, 1, 1, 1), kHalfAbsolute));
    // Going back from a factor to none costs exactly one more bind, even though the state object
    // has not changed.
    EXPECT_EQ(d3d().context->callCounts().setBlendState, before + 3);
}

// --- sampling --------------------------------------------------------------------------------------------

int addressed(int i, int n, Platform::Gpu::TextureAddressMode mode, bool* border) {
    // Maps a texel index that may lie outside 0 to n - 1 to one inside, for one axis. The border
    // flag is only ever set, never reset, so the caller clears it once and passes it for both
    // axes.
    switch (mode) {
        case Platform::Gpu::TextureAddressMode::Wrap:
            // The remainder of a negative number is negative or zero in C++, hence the added n:
            // for i = -1 and n = 2, -1 + 2 = 1, the last texel.
            return ((i % n) + n) % n;
        case Platform::Gpu::TextureAddressMode::Mirror: {
            // The pattern repeats every 2 * n texels, and the second half runs backwards. For n =
            // 2, index -1 becomes 3 and then 4 - 1 - 3 = 0, and index 2 becomes 1, so the edge
            // texel appears twice.
            const int m = ((i % (2 * n)) + 2 * n) % (2 * n);
            return m >= n ? 2 * n - 1 - m : m;
        }
        case Platform::Gpu::TextureAddressMode::Clamp:
            return std::clamp(i, 0, n - 1);
        case Platform::Gpu::TextureAddressMode::Border:
            // The colour is not chosen here, as one axis does not know about the other; the
            // clamped index returned with the flag is then not used by texel.
            if (i < 0 || i >= n) *border = true;
            return std::clamp(i, 0, n - 1);
        case Platform::Gpu::TextureAddressMode::MirrorOnce:
            break;
    }
    return 0;
}

Rgba texel(const Image& t, int x, int y, const Platform::Gpu::SamplerDesc& d) {
    bool border = false;
    const int ax = addressed(x, static_cast<int>(t.width), d.addressU, &border);
    const int ay = addressed(y, static_cast<int>(t.height), d.addressV, &border);
    // One axis outside is enough for the border colour, even where the other axis lies inside the
    // texture.
    if (border) return d.borderColor;
    const float* p = t.at(static_cast<std::uint32_t>(ax), static_cast<std::uint32_t>(ay));
    return {p[0], p[1], p[2], p[3]};
}

// Direct3D's sample at (u, v) of the top mip level.
Rgba sample(const Image& t, float u, float v, const Platform::Gpu::SamplerDesc& d) {
    // Point filtering takes the texel that contains the coordinate. It needs floor, not a cast: u
    // = -0.125 on two texels is -0.25, which a cast would turn into texel 0 instead of -1. Other
    // filters go through the linear path below.
    if (d.filter == Platform::Gpu::Filter::MinMagMipPoint) {
        return texel(t, static_cast<int>(std::floor(u * t.width)), static_cast<int>(std::floor(v * t.height)), d);
    }
    // Texel centres lie at half positions, so half a texel is taken off before the split into
    // index and weight. With u = 0.375 on two texels, x is 0.25: texel 0 weighs 0.75 and texel 1
    // weighs 0.25.
    const float x = u * t.width - 0.5f, y = v * t.height - 0.5f;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    Rgba out{};
    for (int c = 0; c < 4; ++c) {
        // The four neighbours are addressed one by one, so a sample near the edge can mix texels
        // with the border colour or with texels from the opposite side.
        const float top = texel(t, x0, y0, d)[c] * (1 - fx) + texel(t, x0 + 1, y0, d)[c] * fx;
        const float bottom = texel(t, x0, y0 + 1, d)[c] * (1 - fx) + texel(t, x0 + 1, y0 + 1, d)[c] * fx;
        out[c] = top * (1 - fy) + bottom * fy;
    }
    return out;
}

TEST_F(RenderStateListTest, EverySamplerStateMatchesTheModel) {
    // Four different colours, one of them with alpha 0.5, so that reading a wrong neighbour
    // changes the result.
    Image texture(2, 2);
    texture.set(0, 0, 1, 0, 0, 1);
    texture.set(1, 0, 0, 1, 0, 1);
    texture.set(0, 1, 0, 0, 1, 1);
    texture.set(1, 1, 1, 1, 1, 0.5f);
    auto source = makeBuffer(texture);
    // Inside and outside on both axes, at coordinates whose filter weights are exact quarters.
    const float coordinates[8][2] = {{-0.5f, 0.625f},   {-0.125f, 1.25f}, {0.375f, -0.25f}, {0.75f, 0.5f},
                                     {1.375f, -0.875f}, {2.0f, 0.375f},   {-1.0f, 1.75f},   {0.625f, 0.125f}};
    auto shader = pixelShader(R"(
        cbuffer Constant : register(b0) { float4 at[8]; };
        Texture2D texture0 : register(t0);
        SamplerState sampler0 : register(s0);
        float4 main(float4 pos : SV_Position) : SV_Target {
            return texture0.SampleLevel(sampler0, at[int(pos.x)].xy, 0);
        })");
    // One four-float element per coordinate, because an element of an HLSL constant array takes a
    // full 16-byte register; only x and y are used.
    Media::ConstantBuffer<std::array<Rgba, 8>> constants;
    constants.create();
    for (int i = 0; i < 8; ++i) constants.data[i] = {coordinates[i][0], coordinates[i][1], 0, 0};
    constants.update();
    // At (-1, 1.75), two texels left of the texture and one and a half below it, worked out by hand for
    // each entry's addressing: the border entries read their border colour (transparent black, and opaque
    // white for 7), clamping reads the bottom-left texel, wrapping the mean of the bottom row, mirroring the
    // top-right texel.
    const Rgba farOutside[Shader::SamplerStateList::kCount] = {
        {0, 0, 0, 0}, {0, 0, 1, 1}, {0.5f, 0.5f, 1, 0.75f}, {0, 1, 0, 1},
        {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 1},           {1, 1, 1, 1},
    };
    for (std::size_t index = 0; index < Shader::SamplerStateList::kCount; ++index) {
        SCOPED_TRACE(::testing::Message() << "sampler state " << index);
        auto target = makeBuffer(Image(8, 1));
        // The shader samples through register s0, so the entry under test has to be bound there
        // before the draw.
        d3d().bindPixelSampler0(d3d().samplerStates->get(index));
        shader->draw(*target, *source, constants, nullptr);
        Image expected(8, 1);
        const Platform::Gpu::SamplerDesc desc = Shader::SamplerStateList::describe(index);
        for (std::uint32_t x = 0; x < 8; ++x) {
            const Rgba s = sample(texture, coordinates[x][0], coordinates[x][1], desc);
            expected.set(x, 0, s[0], s[1], s[2], s[3]);
        }
        const Image got = readImage(*target);
        EXPECT_TRUE(imagesMatch(got, expected, kHalfAbsolute));
        // Target column 6 holds the coordinate (-1, 1.75). In the linear model x is -2.5, half of
        // texel -3 and half of texel -2, and y is exactly 3. Wrapping makes these columns 1 and 0
        // of row 1; mirroring makes both column 1 of row 0. Since these values were not computed
        // by sample, they check the model as well.
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.at(6, 0)[c], farOutside[index][c], 1e-3f) << "channel " << c;
    }
}

TEST_F(RenderStateListTest, BindingTheSameSamplerTwiceCallsOnce) {
    // Without this, entry 2 could still be bound from earlier work, the first call would be
    // skipped, and the count would not rise.
    d3d().clearBoundState();
    const std::uint64_t before = d3d().context->callCounts().setSamplers;
    d3d().bindPixelSampler0(d3d().samplerStates->get(2));
    d3d().bindPixelSampler0(d3d().samplerStates->get(2));
    EXPECT_EQ(d3d().context->callCounts().setSamplers, before + 1);
    d3d().clearBoundState();
    // Clearing forgets what is bound, so the same sampler must reach the context again.
    d3d().bindPixelSampler0(d3d().samplerStates->get(2));
    EXPECT_EQ(d3d().context->callCounts().setSamplers, before + 2) << "after the cache is cleared";
}

// --- rasterizing -----------------------------------------------------------------------------------------

TEST_F(RenderStateListTest, RasterizerStatesCullAndFillAsListed) {
    auto white = pixelShader("float4 main(float4 pos : SV_Position) : SV_Target { return 1.0; }");
    // The full-target quad winds counter-clockwise on screen (a back face); the same quad from its top
    // row down winds clockwise (a front face).
    const Media::Direct3DService::FullTargetQuad& quad = d3d().positionQuad;
    // Four corners of three floats each: top left, top right, bottom left, bottom right. They are
    // drawn with the stride, vertex count and topology of the service's quad, so the two layouts
    // must stay the same.
    const float frontVertices[] = {-1, 1, 0, 1, 1, 0, -1, -1, 0, 1, -1, 0};
    std::shared_ptr<Platform::Gpu::Buffer> front;
    Platform::Gpu::BufferDesc desc;
    desc.byteWidth = sizeof frontVertices;
    desc.bindFlags = Platform::Gpu::Bind::VertexBuffer;
    const Platform::Gpu::SubresourceData data{frontVertices, desc.byteWidth, 0};
    ASSERT_EQ(d3d().device->createBuffer(desc, &data, &front), Platform::Gpu::S_OK);
    // Draws the given vertices in white under one rasterizer entry and returns how many of the 64
    // pixels were covered. It binds the target, states and shaders itself, so the calls do not
    // depend on one another.
    auto count = [&](std::size_t index, const std::shared_ptr<Platform::Gpu::Buffer>& vertices) {
        auto target = makeBuffer(Image(8, 8));
        d3d().setResourceRenderTarget(*target);
        d3d().bindRasterizerState(d3d().rasterizerStates->get(index));
        // Entry 4 copies, so the white reaches the target unblended.
        d3d().bindBlendState(d3d().blendStates->get(4), nullptr);
        d3d().bindVertexShader(quad.owner, quad.shader, quad.layout);
        d3d().bindPixelShader(white.get(), white->shader);
        d3d().drawBuffer(vertices, quad.stride, quad.count, quad.topology);
        d3d().context->setRenderTargets(0, nullptr);
        const Image image = readImage(*target);
        int covered = 0;
        for (std::uint32_t y = 0; y < 8; ++y) {
            // The shader writes 1.0, so red above 0.5 marks a pixel that was drawn.
            for (std::uint32_t x = 0; x < 8; ++x) covered += image.at(x, y)[0] > 0.5f ? 1 : 0;
        }
        return covered;
    };
    EXPECT_EQ(count(0, quad.vertices), 64) << "solid, no culling";
    EXPECT_EQ(count(0, front), 64) << "solid, no culling";
    // The same entry must drop one winding and keep the other; either result alone could also come
    // from an entry that culls everything or nothing.
    EXPECT_EQ(count(1, quad.vertices), 0) << "back faces culled";
    EXPECT_EQ(count(1, front), 64) << "front faces drawn";
    // This quad is a back face, so pixels appearing at all also shows that entry 2 does not cull
    // back faces. The exact number depends on the line rules, hence only a range is tested.
    const int wire = count(2, quad.vertices);
    EXPECT_GT(wire, 0);
    EXPECT_LT(wire, 32) << "wireframe draws the edges only";
    // The service is shared, so wireframe would otherwise stay bound after this test.
    d3d().bindRasterizerState(d3d().rasterizerStates->get(0));
}

// A full-target pass after a 3-D draw left back-face culling and an adding blend bound: the pass binds
// rasterizer entry 0 (its quad is a back face) and, given no blend state, copies with entry 4.
TEST_F(RenderStateListTest, APassWithoutStatesDrawsUnculledAndCopies) {
    auto shader = pixelShader("float4 main(float4 pos : SV_Position) : SV_Target { return float4(0.25, 0, 0, 1); }");
    // Each leftover state would give its own wrong picture: with culling the target stays at 0.5,
    // and with adding red becomes 0.25 + 0.5 = 0.75.
    auto target = makeBuffer(MediaTest::filled(4, 4, 0.5f, 0.5f, 0.5f, 0.5f));
    d3d().bindRasterizerState(d3d().rasterizerStates->get(1));
    d3d().bindBlendState(d3d().blendStates->get(18), nullptr);
    d3d().setResourceRenderTarget(*target);
    shader->drawCallback(*shader, nullptr, nullptr);
    d3d().context->setRenderTargets(0, nullptr);
    EXPECT_TRUE(imagesMatch(readImage(*target), MediaTest::filled(4, 4, 0.25f, 0, 0, 1), kHalfAbsolute));
}

// Making the lists creates no state: an entry's state appears on its first use and is kept.
TEST_F(RenderStateListTest, StatesAreMadeOnFirstUseOnly) {
    // New lists are made here because those of the service may already hold states that other
    // tests used.
    Shader::BlendStateList blends;
    Shader::SamplerStateList samplers;
    Shader::RasterizerStateList rasterizers;
    // Counts entries without a state. Looking an entry up must not create its state, or the counts
    // below would fall to zero.
    const auto emptyCount = [](auto& list, std::size_t count) {
        std::size_t empty = 0;
        for (std::size_t i = 0; i < count; ++i) empty += list.entry(i).resource ? 0 : 1;
        return empty;
    };
    EXPECT_EQ(emptyCount(blends, 22), 22u);
    EXPECT_EQ(emptyCount(samplers, 8), 8u);
    EXPECT_EQ(emptyCount(rasterizers, 3), 3u);
    // The first index past the end must throw, which also pins the sizes at 22, 8 and 3.
    EXPECT_THROW(blends.entry(22), std::out_of_range);
    EXPECT_THROW(samplers.entry(8), std::out_of_range);
    EXPECT_THROW(rasterizers.entry(3), std::out_of_range);

    const std::shared_ptr<Platform::Gpu::BlendState> first = blends.entry(14).createResource();
    ASSERT_TRUE(first);
    // The second call returns the same object, so the state is kept and not made again.
    EXPECT_EQ(blends.entry(14).createResource(), first);
    // Only the entry that was asked for is filled; the other 21 stay empty.
    EXPECT_EQ(emptyCount(blends, 22), 21u);
    ASSERT_TRUE(samplers.entry(7).createResource());
    EXPECT_EQ(emptyCount(samplers, 8), 7u);
    ASSERT_TRUE(rasterizers.entry(2).createResource());
    EXPECT_EQ(emptyCount(rasterizers, 3), 2u);
}

// Uses plain TEST, since looking up a name needs no Direct3D service.
TEST(RenderStateNames, ScriptWordsSelectStates) {
    EXPECT_EQ(Shader::BlendStateList::findScriptName("copy"), 4);
    EXPECT_EQ(Shader::BlendStateList::findScriptName("mask"), 8);
    EXPECT_EQ(Shader::BlendStateList::findScriptName("draw"), 0);
    EXPECT_EQ(Shader::BlendStateList::findScriptName("add"), 12);
    // Names are matched with their case, and a word that is not found gives -1 rather than a
    // default entry.
    EXPECT_EQ(Shader::BlendStateList::findScriptName("Copy"), -1);
    EXPECT_EQ(Shader::SamplerStateList::findScriptName("clip"), 0);
    EXPECT_EQ(Shader::SamplerStateList::findScriptName("clamp"), 1);
    EXPECT_EQ(Shader::SamplerStateList::findScriptName("loop"), 2);
    EXPECT_EQ(Shader::SamplerStateList::findScriptName("mirror"), 3);
    EXPECT_EQ(Shader::SamplerStateList::findScriptName("dot"), 5);
    // The wrapping sampler goes by "loop", so the Direct3D word for it is not found.
    EXPECT_EQ(Shader::SamplerStateList::findScriptName("wrap"), -1);
}

}  // namespace
