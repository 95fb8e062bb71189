// Texture formats of the GPU layer: rows go in and come back unchanged in every format, sampling reads what
// Direct3D reads (alpha-only, no-alpha and packed-pair formats), the bind rules refuse views a format cannot
// have, and read-back rows keep a pitch wider than the pixels.

#include <gtest/gtest.h>

#include "platform/gpu/GpuPass.h"

namespace {

using GpuTest::Image;
using GpuTest::imagesMatch;
using GpuTest::kByteMaxError;
using GpuTest::kHalfAbsolute;
using GpuTest::kHalfMaxError;
using GpuTest::kHalfRmsError;

// Puts small textures with hand-written contents on the GPU and checks them by two routes: the
// stored bytes, fetched through a staging copy, and the values a shader reads, drawn into a
// half-float target and read as an Image. The first route proves storage, the second how a
// format's channels are interpreted. Refused creations are checked by result code, refused copies
// by unchanged pixels. Each test has its own Pass, but the device behind it is shared by the
// program, so context state carries over between tests.
class FormatTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running. Without a device the Pass constructor
    // returns early, and dev() and context() would dereference a null pointer.
    void SetUp() override { ASSERT_TRUE(pass.ok()); }

    std::shared_ptr<Platform::Gpu::Texture2D> make(Platform::Gpu::Format format, std::uint32_t w, std::uint32_t h,
                                                   const void* rows, std::uint32_t pitch,
                                                   std::uint32_t bind = Platform::Gpu::Bind::ShaderResource) {
        Platform::Gpu::Texture2DDesc desc;
        desc.width = w;
        desc.height = h;
        desc.format = format;
        desc.bindFlags = bind;
        const Platform::Gpu::SubresourceData data{rows, pitch, pitch * h};
        std::shared_ptr<Platform::Gpu::Texture2D> texture;
        // EXPECT, because ASSERT_* cannot be used in a function that returns a value. A refused
        // creation is recorded and the test goes on, so callers that dereference the pointer check
        // it themselves.
        EXPECT_EQ(pass.dev().createTexture2D(desc, &data, &texture), Platform::Gpu::S_OK)
            << Platform::Gpu::Device::lastFailure();
        return texture;
    }

    // What a shader reads from the texture, pixel by pixel (Load at SV_Position).
    Image sampled(const std::shared_ptr<Platform::Gpu::Texture2D>& texture) {
        // SV_Position lies at the pixel centre, so pixel 2 arrives as 2.5 and the conversion to
        // int gives texel 2. Load uses no sampler, so neighbouring texels are not filtered into
        // the result.
        auto shader = pass.pixelShader(R"(
            Texture2D texture0 : register(t0);
            float4 main(float4 pos : SV_Position) : SV_Target { return texture0.Load(int3(pos.xy, 0)); })");
        auto output = pass.texture(Image(texture->desc().width, texture->desc().height));
        pass.draw(shader, output, {texture});
        return pass.read(output);
    }

    GpuTest::Pass pass;
};

TEST_F(FormatTest, RowsComeBackUnchangedInEveryFormat) {
    struct Case {
        Platform::Gpu::Format format;
        std::uint32_t bytesPerPixel;
    };
    const Case cases[] = {
        {Platform::Gpu::Format::R16G16B16A16_Float, 8}, {Platform::Gpu::Format::R16G16B16A16_UNorm, 8},
        {Platform::Gpu::Format::R16G16B16A16_SNorm, 8}, {Platform::Gpu::Format::R8G8B8A8_UNorm, 4},
        {Platform::Gpu::Format::B8G8R8A8_UNorm, 4},     {Platform::Gpu::Format::B8G8R8X8_UNorm, 4},
        {Platform::Gpu::Format::R32_Float, 4},          {Platform::Gpu::Format::R32G32_Float, 8},
        {Platform::Gpu::Format::A8_UNorm, 1},           {Platform::Gpu::Format::G8R8_G8B8_UNorm, 2}};
    // The packed-pair format stores two pixels in four bytes, hence its 2 bytes per pixel and the
    // need for an even width. More than one row is needed for a wrong pitch to show.
    const std::uint32_t w = 6, h = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        // Bytes that are valid values in every format (no NaN halves or floats, no -32768 snorm).
        const std::uint32_t pitch = w * c.bytesPerPixel + 4;  // a source pitch wider than the row
        // The filler marks the padding. With 8 bytes per pixel a row has 48 pixel bytes and a
        // pitch of 52; an upload that ignored the pitch would begin row 1 with four 0xEE bytes,
        // which the pattern below cannot produce.
        std::vector<std::uint8_t> rows(pitch * h, 0xEE);
        for (std::uint32_t y = 0; y < h; ++y) {
            // The largest byte is 63 (0x3F), so a half with it on top has exponent 15, short of
            // the 31 that marks infinity or NaN. The 31 * y term starts the rows at 1, 32 and 63,
            // so swapped or repeated rows are noticed.
            for (std::uint32_t i = 0; i < w * c.bytesPerPixel; ++i)
                rows[y * pitch + i] = static_cast<std::uint8_t>((7 * i + 31 * y) % 63 + 1);
        }
        auto texture = make(c.format, w, h, rows.data(), pitch);
        ASSERT_TRUE(texture);
        std::uint32_t readPitch = 0;
        std::vector<std::uint8_t> back = pass.readRaw(texture, &readPitch);
        // Fatal, because the comparison steps through back by readPitch and a shorter pitch would
        // let memcmp run past the end of the vector.
        ASSERT_GE(readPitch, w * c.bytesPerPixel);
        for (std::uint32_t y = 0; y < h; ++y) {
            EXPECT_EQ(std::memcmp(&back[y * readPitch], &rows[y * pitch], w * c.bytesPerPixel), 0) << "row " << y;
        }
    }
}

TEST_F(FormatTest, SamplingReadsWhatDirect3DReads) {
    // A8: (0, 0, 0, a).
    const std::uint8_t alpha[4] = {0, 64, 128, 255};
    Image expected(4, 1);
    for (std::uint32_t x = 0; x < 4; ++x) expected.set(x, 0, 0, 0, 0, alpha[x] / 255.0f);
    // A root mean square cannot exceed the largest difference, so passing the same number twice
    // lets the worst channel alone decide.
    EXPECT_TRUE(imagesMatch(sampled(make(Platform::Gpu::Format::A8_UNorm, 4, 1, alpha, 4)), expected,
                            GpuTest::Tolerance::absolute(kByteMaxError, kByteMaxError)))
        << "A8";

    // BGRA: the bytes are blue, green, red, alpha; BGRX reads alpha 1 whatever the fourth byte holds.
    const std::uint8_t bgra[8] = {255, 128, 0, 64, 0, 0, 255, 0};
    Image colours(2, 1);
    colours.set(0, 0, 0, 128 / 255.0f, 1, 64 / 255.0f);
    colours.set(1, 0, 1, 0, 0, 0);
    EXPECT_TRUE(imagesMatch(sampled(make(Platform::Gpu::Format::B8G8R8A8_UNorm, 2, 1, bgra, 8)), colours,
                            GpuTest::Tolerance::absolute(kByteMaxError, kByteMaxError)))
        << "BGRA";
    // The same bytes are uploaded again with 64 and 0 in fourth place, so alpha 1 in both pixels
    // has to come from the format.
    colours.at(0, 0)[3] = 1;
    colours.at(1, 0)[3] = 1;
    EXPECT_TRUE(imagesMatch(sampled(make(Platform::Gpu::Format::B8G8R8X8_UNorm, 2, 1, bgra, 8)), colours,
                            GpuTest::Tolerance::absolute(kByteMaxError, kByteMaxError)))
        << "BGRX";

    // Packed pairs Y0 U Y1 V: each pixel reads (U, Y, V, 1).
    const std::uint8_t pairs[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    Image yuv(4, 1);
    // Bytes 10, 20, 30, 40 give pixels 0 and 1 a common U of 20 and V of 40, with their own Y of
    // 10 and 30. Pixel 1 does not mix in the next pair's U of 60.
    yuv.set(0, 0, 20 / 255.0f, 10 / 255.0f, 40 / 255.0f, 1);
    yuv.set(1, 0, 20 / 255.0f, 30 / 255.0f, 40 / 255.0f, 1);
    yuv.set(2, 0, 60 / 255.0f, 50 / 255.0f, 80 / 255.0f, 1);
    yuv.set(3, 0, 60 / 255.0f, 70 / 255.0f, 80 / 255.0f, 1);
    EXPECT_TRUE(imagesMatch(sampled(make(Platform::Gpu::Format::G8R8_G8B8_UNorm, 4, 1, pairs, 8)), yuv,
                            GpuTest::Tolerance::absolute(kByteMaxError, kByteMaxError)))
        << "G8R8_G8B8";

    // R16G16B16A16_SNORM: 32767 is 1, -32767 is -1.
    const std::int16_t snorm[4] = {32767, -32767, 16384, 0};
    Image signedValues(1, 1);
    signedValues.set(0, 0, 1, -1, 16384 / 32767.0f, 0);
    EXPECT_TRUE(imagesMatch(sampled(make(Platform::Gpu::Format::R16G16B16A16_SNorm, 1, 1, snorm, 8)), signedValues,
                            kHalfAbsolute))
        << "SNORM";
}

TEST_F(FormatTest, AlphaOnlyTargetsBlendWithTheirOwnAlpha) {
    // A mask (A8) drawn into keeps only alpha, and blend factors that read the destination's alpha see it.
    const std::uint8_t alpha[4] = {0, 64, 128, 255};
    auto mask = make(
        Platform::Gpu::Format::A8_UNorm, 4, 1, alpha, 4,
        Platform::Gpu::Bind::ShaderResource | Platform::Gpu::Bind::RenderTarget | Platform::Gpu::Bind::UnorderedAccess);
    auto shader = pass.pixelShader("float4 main(float4 p : SV_Position) : SV_Target { return float4(1, 1, 1, 0.5); }");
    Platform::Gpu::BlendDesc desc;  // a = src.a × dest.a + dest.a × (1 − src.a) ... in parts:
    desc.renderTarget[0].blendEnable = true;
    // With a source alpha of 0.5 the sum is 0.5 * d + d * 0.5 = d, so a correct blend leaves the
    // mask as it was: 64 stays 64. Were the destination's alpha read as 1, the result would be
    // about 160; read as 0, it would be 32.
    desc.renderTarget[0].srcBlend = desc.renderTarget[0].srcBlendAlpha = Platform::Gpu::Blend::DestAlpha;
    desc.renderTarget[0].destBlend = desc.renderTarget[0].destBlendAlpha = Platform::Gpu::Blend::InvSrcAlpha;
    std::shared_ptr<Platform::Gpu::BlendState> blend;
    ASSERT_EQ(pass.dev().createBlendState(desc, &blend), Platform::Gpu::S_OK);
    pass.draw(shader, mask, {}, blend);
    std::uint32_t pitch = 0;
    std::vector<std::uint8_t> back = pass.readRaw(mask, &pitch);
    for (int x = 0; x < 4; ++x) {
        const float d = alpha[x] / 255.0f;
        EXPECT_NEAR(back[x], (0.5f * d + d * 0.5f) * 255.0f, 1.5f) << x;
    }
    Image expected(4, 1);
    // Built from the bytes read back, not from the original alphas, so blend rounding is not
    // counted again and the check rests on the colour channels.
    for (std::uint32_t x = 0; x < 4; ++x) expected.set(x, 0, 0, 0, 0, back[x] / 255.0f);
    EXPECT_TRUE(imagesMatch(sampled(mask), expected, GpuTest::Tolerance::absolute(kByteMaxError, kByteMaxError)))
        << "colour stays zero";
}

TEST_F(FormatTest, ViewsTheBindFlagsDoNotAllowAreRefused) {
    const std::uint8_t rgba[4] = {1, 2, 3, 4};
    auto readOnly = make(Platform::Gpu::Format::R8G8B8A8_UNorm, 1, 1, rgba, 4, Platform::Gpu::Bind::ShaderResource);
    std::shared_ptr<Platform::Gpu::RenderTargetView> rtv;
    EXPECT_EQ(pass.dev().createRenderTargetView(readOnly, nullptr, &rtv), Platform::Gpu::E_INVALIDARG);
    EXPECT_FALSE(rtv);
    std::shared_ptr<Platform::Gpu::UnorderedAccessView> uav;
    EXPECT_EQ(pass.dev().createUnorderedAccessView(readOnly, nullptr, &uav), Platform::Gpu::E_INVALIDARG);
    std::shared_ptr<Platform::Gpu::ShaderResourceView> srv;
    EXPECT_EQ(pass.dev().createShaderResourceView(readOnly, nullptr, &srv), Platform::Gpu::S_OK);
    Platform::Gpu::ShaderResourceViewDesc otherFormat;
    // Both formats take four bytes per pixel, so the refusal is about the differing format, not
    // the size.
    otherFormat.format = Platform::Gpu::Format::B8G8R8A8_UNorm;
    EXPECT_EQ(pass.dev().createShaderResourceView(readOnly, &otherFormat, &srv), Platform::Gpu::E_INVALIDARG);

    struct Case {
        Platform::Gpu::Format format;
        std::uint32_t bind;
        std::uint32_t width;
        Platform::Gpu::HResult expected;
    };
    // The packed-pair format at the even width 2 fails on RenderTarget alone. Bind 0 is refused
    // with the default usage, although readRaw creates its staging textures without bind flags.
    // The last two rows pin the width limit from both sides: 16385 fails and 16384 passes.
    const Case cases[] = {
        {Platform::Gpu::Format::G8R8_G8B8_UNorm,
         Platform::Gpu::Bind::ShaderResource | Platform::Gpu::Bind::RenderTarget, 2, Platform::Gpu::E_INVALIDARG},
        {Platform::Gpu::Format::G8R8_G8B8_UNorm, Platform::Gpu::Bind::ShaderResource, 3,
         Platform::Gpu::E_INVALIDARG},  // odd width
        {Platform::Gpu::Format::R32G32B32_Float, Platform::Gpu::Bind::ShaderResource, 2,
         Platform::Gpu::E_INVALIDARG},  // vertex format only
        {Platform::Gpu::Format::Unknown, Platform::Gpu::Bind::ShaderResource, 2, Platform::Gpu::E_INVALIDARG},
        {Platform::Gpu::Format::R16G16B16A16_Float, 0, 2, Platform::Gpu::E_INVALIDARG},
        {Platform::Gpu::Format::R16G16B16A16_Float, Platform::Gpu::Bind::ShaderResource, 16385,
         Platform::Gpu::E_INVALIDARG},
        {Platform::Gpu::Format::R16G16B16A16_Float, Platform::Gpu::Bind::ShaderResource, 16384, Platform::Gpu::S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.format) << " bind " << c.bind << " width " << c.width);
        Platform::Gpu::Texture2DDesc desc;
        desc.width = c.width;
        desc.height = 1;
        desc.format = c.format;
        desc.bindFlags = c.bind;
        std::shared_ptr<Platform::Gpu::Texture2D> texture;
        EXPECT_EQ(pass.dev().createTexture2D(desc, nullptr, &texture), c.expected);
    }
    Platform::Gpu::BufferDesc empty;
    empty.bindFlags = Platform::Gpu::Bind::VertexBuffer;
    std::shared_ptr<Platform::Gpu::Buffer> buffer;
    EXPECT_EQ(pass.dev().createBuffer(empty, nullptr, &buffer), Platform::Gpu::E_INVALIDARG) << "zero bytes";
    Platform::Gpu::BufferDesc uneven;
    // A constant register is 16 bytes, so 20 bytes is one register and a quarter.
    uneven.byteWidth = 20;
    uneven.bindFlags = Platform::Gpu::Bind::ConstantBuffer;
    EXPECT_EQ(pass.dev().createBuffer(uneven, nullptr, &buffer), Platform::Gpu::E_INVALIDARG) << "not whole registers";
}

TEST_F(FormatTest, CopiesAndClearsStayInsideTheirTextures) {
    Image source(4, 4);
    for (std::uint32_t y = 0; y < 4; ++y) {
        // Blue and alpha of 1 tell a copied pixel from the target's zeroes even at (0, 0), and
        // steps of 0.25 are exact in half float.
        for (std::uint32_t x = 0; x < 4; ++x) source.set(x, y, 0.25f * x, 0.25f * y, 1, 1);
    }
    auto from = pass.texture(source);
    auto to = pass.texture(Image(4, 4));
    const Platform::Gpu::Box outside{2, 2, 0, 5, 4, 1};  // past the source's right edge
    pass.context().copySubresourceRegion(to, 0, 0, 0, 0, from, 0, &outside);
    EXPECT_TRUE(imagesMatch(pass.read(to), Image(4, 4), kHalfAbsolute)) << "an invalid box copies nothing";
    const Platform::Gpu::Box box{2, 2, 0, 4, 4, 1};
    pass.context().copySubresourceRegion(to, 0, 3, 3, 0, from, 0, &box);  // 2 × 2 at (3, 3) does not fit
    EXPECT_TRUE(imagesMatch(pass.read(to), Image(4, 4), kHalfAbsolute)) << "a target out of range copies nothing";
    pass.context().copySubresourceRegion(to, 0, 1, 0, 0, from, 0, &box);
    Image expected(4, 4);
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 2; ++x) std::memcpy(expected.at(x + 1, y), source.at(x + 2, y + 2), 16);
    }
    EXPECT_TRUE(imagesMatch(pass.read(to), expected, kHalfAbsolute));

    // A rectangle partly outside is clipped.
    const float red[4] = {1, 0, 0, 1};
    // Columns -2 to 1 and rows 3 to 8 are asked for, which leaves (0, 3) and (1, 3) inside the
    // texture. A copy out of range is dropped whole; a clear is cut down.
    const Platform::Gpu::Rect rect{-2, 3, 2, 9};
    pass.context().clearView(pass.target(to), red, &rect, 1);
    expected.set(0, 3, 1, 0, 0, 1);
    expected.set(1, 3, 1, 0, 0, 1);
    EXPECT_TRUE(imagesMatch(pass.read(to), expected, kHalfAbsolute));
}

}  // namespace
