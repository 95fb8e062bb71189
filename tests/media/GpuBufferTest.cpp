// GPU buffers: resource buffers (sizes, bind rules by format, clears, region copies, resizing, RGBA
// uploads), frame buffers (auxiliary buffers, shadow maps, read-backs) and the lazily made holders.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

#include "media/ComResource.h"
#include "media/ConstantBufferCommon.h"
#include "media/CpuAccessBuffer.h"
#include "media/Direct2DService.h"
#include "media/Direct3DFixture.h"
#include "media/ImageBuffer.h"
#include "media/RenderBuffer.h"
#include "media/ResourceConvert.h"
#include "media/Surface.h"

namespace {

using GpuTest::Image;
using GpuTest::imagesMatch;
using GpuTest::kHalfAbsolute;
using GpuTest::kHalfMaxError;
using GpuTest::kHalfRmsError;
using MediaTest::filled;
using MediaTest::makeBuffer;
using MediaTest::readImage;

// Drives resource buffers, frame buffers, staging copies and lazily made holders through the one
// Direct3D service, which the fixture requires before a test body runs. Drawing and copying tests
// mostly build an Image of floats, upload it with makeBuffer, run one operation and compare
// readImage's result with an expected Image within kHalfAbsolute. Where exact values or bytes
// matter, floatsOf or a CpuAccessBuffer reads them without that tolerance. Refused operations are
// checked by their exception text through messageOf. The tests share the service's context and
// shader table, so a change to either outlives the test that made it unless it is put back.
class GpuBufferTest : public ::testing::Test {
protected:
    // A fatal assertion here makes gtest skip the test body, so the bodies can use
    // Direct3DService::Get() without checking it again.
    void SetUp() override { ASSERT_TRUE(MediaTest::direct3D().service); }
};

// The texts an exception carries.
std::string messageOf(const std::function<void()>& f) {
    // Catches only exceptions derived from std::exception; anything else passes through and fails
    // the test by itself.
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    // A call that did not throw gives an empty text, so a caller looking for a phrase in it fails
    // instead of passing by accident.
    return "";
}

// The 32-bit float channels of a buffer (R32_FLOAT: 1, R32G32_FLOAT: 2), row by row.
std::vector<float> floatsOf(Media::ResourceBuffer& buffer, std::uint32_t channels) {
    // The staging buffer takes the source's size and format because copyResource copies a whole
    // texture and converts nothing.
    Media::CpuAccessBuffer staging(buffer.width, buffer.height, buffer.format);
    Media::Direct3DService::Get().context->copyResource(staging.texture, buffer.texture);
    Media::CpuAccessBuffer::Read read(staging);
    // The caller's channel count must match the format: it sets how many bytes are taken from each
    // row, and too large a count would run past the row's pixels.
    const std::size_t rowFloats = std::size_t(buffer.width) * channels;
    std::vector<float> values(rowFloats * buffer.height);
    for (std::uint32_t y = 0; y < buffer.height; ++y) {
        // Rows are copied one at a time because the read pitch may be wider than the pixels. A
        // buffer 3 wide with one channel gives 12 bytes per row, packed without gaps in the
        // result.
        std::memcpy(&values[y * rowFloats], read.data() + std::size_t(y) * read.rowPitch(), rowFloats * 4);
    }
    return values;
}

// Gives each pixel of a small image its own colour, red telling the column and green the row, so a
// misplaced copy shows. Pixel (3, 2) is 0.375, 0.5, 0.5, 1. These fractions are exact in half
// floats, so uploading loses nothing.
Image numbered(std::uint32_t w, std::uint32_t h) {
    Image image(w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) image.set(x, y, 0.125f * x, 0.25f * y, 0.5f, 1.0f);
    }
    return image;
}

TEST_F(GpuBufferTest, SizesAreCutAndZeroMakesNoTexture) {
    // Zero in both dimensions is the accepted way to make a buffer without a texture, to be filled
    // later; it still reports the default format 10. Zero in one dimension only is an error, as
    // the failed-creation test shows.
    Media::ResourceBuffer empty(0, 0);
    EXPECT_FALSE(empty.texture);
    EXPECT_EQ(empty.getFormat(), 10u);
    Media::ResourceBuffer wide(20000, 10);
    // The width is cut to 16384, the largest 2D texture side in Direct3D 11, while the height of
    // 10 is kept. The texture's own description is checked too, so that the fields and the texture
    // agree.
    EXPECT_EQ(wide.width, 16384u);
    EXPECT_EQ(wide.height, 10u);
    ASSERT_TRUE(wide.texture);
    EXPECT_EQ(wide.texture->desc().width, 16384u);
}

TEST_F(GpuBufferTest, OnlyTheFormatsEffectsDrawIntoGetTargetViews) {
    struct Case {
        std::uint32_t format;
        bool drawable;
    };
    // The first four formats can be drawn into; the other five can only be sampled. The shader
    // view is expected for all nine.
    const Case cases[] = {{10, true},  {65, true},  {41, true},  {16, true}, {28, false},
                          {87, false}, {88, false}, {11, false}, {13, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Media::ResourceBuffer buffer(4, 2, c.format);
        EXPECT_TRUE(buffer.createShaderResourceView());
        if (c.drawable) {
            EXPECT_TRUE(buffer.createRenderTargetView());
            EXPECT_TRUE(buffer.createUnorderedAccessView());
        } else {
            // The text must name both the device call that failed and the buffer operation that
            // asked for it, hence two searches in one message.
            const std::string rtv = messageOf([&] { buffer.createRenderTargetView(); });
            EXPECT_NE(rtv.find("Direct3D.device->CreateRenderTargetView"), std::string::npos) << rtv;
            EXPECT_NE(rtv.find("Media::ResourceBuffer::createRenderTargetView"), std::string::npos) << rtv;
            const std::string uav = messageOf([&] { buffer.createUnorderedAccessView(); });
            EXPECT_NE(uav.find("Direct3D.device->CreateUnorderedAccessView"), std::string::npos) << uav;
            // The failed creation must leave no view cached in the buffer, or a later call could
            // take it for a finished one.
            EXPECT_FALSE(buffer.renderTargetView);
        }
    }
}

TEST_F(GpuBufferTest, ClearRectClearsOnlyANonEmptyRectangle) {
    auto buffer = makeBuffer(filled(4, 3, 1, 1, 1, 1));
    const float red[4] = {1, 0, 0, 1};
    buffer->clearRect(red, 2, 0, 2, 3);  // left == right
    buffer->clearRect(red, 0, 2, 4, 1);  // top > bottom
    EXPECT_TRUE(imagesMatch(readImage(*buffer), filled(4, 3, 1, 1, 1, 1), kHalfAbsolute));
    // Right and bottom are exclusive: 1, 1, 3, 3 covers columns 1 and 2 of rows 1 and 2, four of
    // the twelve pixels.
    buffer->clearRect(red, 1, 1, 3, 3);
    Image expected = filled(4, 3, 1, 1, 1, 1);
    for (std::uint32_t y = 1; y < 3; ++y) {
        for (std::uint32_t x = 1; x < 3; ++x) expected.set(x, y, 1, 0, 0, 1);
    }
    EXPECT_TRUE(imagesMatch(readImage(*buffer), expected, kHalfAbsolute));
    const float clear[4] = {0, 0.5f, 0, 0.5f};
    buffer->clear(clear);
    EXPECT_TRUE(imagesMatch(readImage(*buffer), filled(4, 3, 0, 0.5f, 0, 0.5f), kHalfAbsolute));
}

TEST_F(GpuBufferTest, RegionCopyCloneAndResize) {
    const Image source = numbered(4, 3);
    auto buffer = makeBuffer(source);

    Media::ResourceBuffer region(2, 2);
    // The arguments are the source's left and top, then width and height. Target pixel (0, 0)
    // receives source pixel (1, 1), which is 0.125, 0.25, 0.5, 1.
    region.copyRegionFrom(*buffer, 1, 1, 2, 2);
    Image expected(2, 2);
    for (std::uint32_t y = 0; y < 2; ++y) {
        // Sixteen bytes are the four floats of one pixel.
        for (std::uint32_t x = 0; x < 2; ++x) std::memcpy(expected.at(x, y), source.at(x + 1, y + 1), 16);
    }
    EXPECT_TRUE(imagesMatch(readImage(region), expected, kHalfAbsolute)) << "region";
    // A target wider or taller than the box reaches is left as it is.
    auto larger = makeBuffer(filled(4, 4, 1, 1, 1, 1));
    larger->copyRegionFrom(*buffer, 1, 1, 2, 2);
    EXPECT_TRUE(imagesMatch(readImage(*larger), filled(4, 4, 1, 1, 1, 1), kHalfAbsolute)) << "larger target";

    EXPECT_TRUE(imagesMatch(readImage(*buffer->clone()), source, kHalfAbsolute)) << "clone";

    // A buffer in a format of its own is copied in that format, values and all.
    Media::ResourceBuffer values(0, 0, 41);  // R32_FLOAT
    // The buffer was constructed at 0 by 0, so it has no texture yet. The size is set by hand
    // first because createTexture2D takes only the pixels and their row pitch, here 12 bytes.
    values.width = 3;
    values.height = 2;
    // 1e6 lies beyond the largest half float, 65504, so a clone that passed through the default
    // half-float format would not return it.
    const float numbers[6] = {0.5f, -2.0f, 1e6f, 3.25f, 0.0f, -0.125f};
    values.createTexture2D(numbers, 3 * sizeof(float));
    std::unique_ptr<Media::ResourceBuffer> copied = values.clone();
    EXPECT_EQ(copied->format, 41u);
    // Compared exactly, without the half-float tolerance, since a copy in the same format must not
    // change a bit of these values.
    EXPECT_EQ(floatsOf(*copied, 1), std::vector<float>(std::begin(numbers), std::end(numbers))) << "float clone";

    // Larger and centred: the border is transparent black.
    auto centred = buffer->createResized(8, 5, 2, 1);
    Image bordered(8, 5);
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) std::memcpy(bordered.at(x + 2, y + 1), source.at(x, y), 16);
    }
    EXPECT_TRUE(imagesMatch(readImage(*centred), bordered, kHalfAbsolute)) << "centred";

    // Shifted so that the image runs past the new edge on either side: what fits is copied.
    auto shifted = buffer->createResized(4, 3, 2, -1);
    Image cut(4, 3);
    for (std::uint32_t y = 0; y < 2; ++y) {
        // With offsets 2 and -1, source row 0 falls off the top and columns 2 and 3 off the right.
        // What remains is 2 by 2 pixels: source (0, 1) lands at (2, 0), and the bottom row stays
        // empty.
        for (std::uint32_t x = 0; x < 2; ++x) std::memcpy(cut.at(x + 2, y), source.at(x, y + 1), 16);
    }
    EXPECT_TRUE(imagesMatch(readImage(*shifted), cut, kHalfAbsolute)) << "shifted";

    // Entirely outside: all transparent.
    auto outside = buffer->createResized(4, 3, 4, 0);
    EXPECT_TRUE(imagesMatch(readImage(*outside), Image(4, 3), kHalfAbsolute)) << "outside";
}

// A buffer sharing a held image draws from the held texture until its first write, which copies the held
// pixels first: every kind of write leaves the held image as it was and the sharing buffer with the held
// pixels under what the write changed.
TEST_F(GpuBufferTest, ASharingBufferCopiesTheHeldImageOnItsFirstWrite) {
    const Image source = numbered(4, 3);
    const float red[4] = {1, 0, 0, 1};
    Image clearedCentre = source;
    for (std::uint32_t y = 1; y < 3; ++y)
        for (std::uint32_t x = 1; x < 3; ++x) clearedCentre.set(x, y, 1, 0, 0, 1);
    const Image other = filled(4, 3, 0, 0, 1, 1);
    struct Row {
        const char* write;
        // Takes the owning pointer by reference, not the buffer, so that a row can also move the
        // buffer away, as the frame row does.
        std::function<void(std::unique_ptr<Media::ResourceBuffer>&)> apply;
        // Left empty where the row makes no claim about the pixels afterwards; the held image is
        // still compared for those rows.
        std::optional<Image> expected;  // what the sharing buffer then holds
    };
    const Row rows[] = {
        {"clear", [&](auto& b) { b->clear(red); }, filled(4, 3, 1, 0, 0, 1)},
        {"clearRect", [&](auto& b) { b->clearRect(red, 1, 1, 3, 3); }, clearedCentre},
        {"render target view", [](auto& b) { b->createRenderTargetView(); }, source},
        {"unordered access view", [](auto& b) { b->createUnorderedAccessView(); }, source},
        {"region copy", [&](auto& b) { b->copyRegionFrom(*makeBuffer(other), 0, 0, 4, 3); }, other},
        {"surface", [](auto& b) { (void)b->getSurface(); }, std::nullopt},
        {"own texture", [](auto& b) { b->ownTexture(); }, source},
        {"taken by a frame",
         [](auto& b) {
             // The frame has the same 4 by 3 size as the buffer it takes. Drawing green afterwards
             // shows that the frame does not write through to the held texture after the buffer
             // has changed hands.
             Media::RenderBuffer frame;
             frame.createTexture2D(4, 3);
             frame.takeContent(std::move(b));
             const float green[4] = {0, 1, 0, 1};
             frame.service->context->clearRenderTargetView(frame.createRenderTargetView(), green);
         },
         std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.write);
        // Each row gets a fresh held image, so damage done by one kind of write cannot hide or
        // cause a failure in the next.
        const std::shared_ptr<Media::ResourceBuffer> held = makeBuffer(source);
        std::unique_ptr<Media::ResourceBuffer> view = Media::ResourceBuffer::sharing(held);
        ASSERT_TRUE(view && view->sharesTexture());
        // Before the first write nothing has been copied: texture and shader view are the same
        // objects as the held image's, not equal copies.
        EXPECT_EQ(view->texture, held->texture);
        EXPECT_EQ(view->createShaderResourceView(), held->createShaderResourceView());
        EXPECT_TRUE(imagesMatch(readImage(*view), source, kHalfAbsolute));
        row.apply(view);
        EXPECT_TRUE(imagesMatch(readImage(*held), source, kHalfAbsolute)) << "the held image changed";
        // The frame row has given its buffer away, so there is no sharing buffer left to look at;
        // only the held image could be checked.
        if (!view) continue;
        EXPECT_FALSE(view->sharesTexture());
        EXPECT_NE(view->texture, held->texture);
        if (row.expected) {
            EXPECT_TRUE(imagesMatch(readImage(*view), *row.expected, kHalfAbsolute));
        }
    }
    // Sharing nothing gives a null pointer and does not throw, so callers must test the result
    // before using it.
    EXPECT_EQ(Media::ResourceBuffer::sharing(nullptr), nullptr);
}

TEST_F(GpuBufferTest, ImagesInThePixelFormatAreUploadedAsTheyAre) {
    const Image source = numbered(3, 2);
    auto image = Media::ImageBuffer::makeShared(10, 3, 2);
    const std::vector<std::uint16_t> halves = source.toHalves();
    // A row is 3 pixels of 4 halves, so 12 values or 24 bytes. The target address comes from row()
    // because the image's pitch need not be 24.
    for (std::uint32_t y = 0; y < 2; ++y) std::memcpy(image->row(y), &halves[y * 12], 24);
    Media::ResourceBuffer buffer(*image, Media::ConvertOptions{});
    EXPECT_EQ(buffer.width, 3u);
    EXPECT_EQ(buffer.getFormat(), 10u);
    EXPECT_TRUE(imagesMatch(readImage(buffer), source, kHalfAbsolute));
    // A YUY2 image is kept as pairs of 69 (same memory layout).
    auto yuy2 = Media::ImageBuffer::makeShared(107, 4, 1);
    Media::ResourceBuffer pairs(0, 0);
    pairs.uploadImage(*yuy2);
    EXPECT_EQ(pairs.getFormat(), 69u);
    // The width stays counted in pixels, 4, although every two pixels share one four-byte group.
    EXPECT_EQ(pairs.texture->desc().width, 4u);
}

TEST_F(GpuBufferTest, CopyFromRgbaTakesOnlyEightBitColourIntoAnEmptyBuffer) {
    const std::uint8_t pixels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0};
    Media::ResourceBuffer buffer(0, 0);
    buffer.copyFromRGBA(28, pixels, 2, 2);
    EXPECT_EQ(buffer.getFormat(), 28u);
    Media::CpuAccessBuffer staging(2, 2, 28);
    Media::Direct3DService::Get().context->copyResource(staging.texture, buffer.texture);
    {
        Media::CpuAccessBuffer::Read read(staging);
        // Rows are compared singly because the read pitch can exceed the 8 bytes that two pixels
        // take.
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(std::memcmp(read.data() + y * read.rowPitch(), pixels + y * 8, 8), 0) << "row " << y;
        }
    }
    // The first upload gave the buffer a texture, so a second one is refused even with the same
    // size and format; the call fills empty buffers only.
    EXPECT_NE(messageOf([&] { buffer.copyFromRGBA(28, pixels, 2, 2); }).find("already allocated resource buffer."),
              std::string::npos);
    Media::ResourceBuffer other(0, 0);
    EXPECT_NE(messageOf([&] { other.copyFromRGBA(10, pixels, 2, 2); }).find("invalid pixel format."),
              std::string::npos);
    // The format is refused without leaving a texture behind, so the buffer is still empty.
    EXPECT_FALSE(other.texture);
}

TEST_F(GpuBufferTest, FrameAuxiliaryBuffersAppearOnFirstUseWithTheirClears) {
    Media::RenderBuffer frame;
    EXPECT_EQ(frame.width, 0u);
    EXPECT_FALSE(frame.texture);
    frame.createTexture2D(3, 2);
    ASSERT_TRUE(frame.texture);
    // Keeps the texture's address to tell an untouched texture from a new one of equal size.
    const Platform::Gpu::Texture2D* first = frame.texture.get();
    frame.createTexture2D(3, 2);
    EXPECT_EQ(frame.texture.get(), first) << "same size: nothing happens";

    // Cleared before any getter has run: the per-frame clear must work only on buffers that exist,
    // or every frame would pay for all of them.
    frame.clearAuxiliaryBuffers();
    EXPECT_FALSE(frame.depthBuffer || frame.transparentBuffer || frame.transparentDepthBuffer || frame.normalBuffer ||
                 frame.normalTransparentBuffer)
        << "a fresh frame gets no auxiliary buffer";

    Media::ResourceBuffer* normal = frame.getNormalBuffer();
    EXPECT_EQ(frame.getNormalBuffer(), normal);
    EXPECT_EQ(normal->getFormat(), 10u);
    // The normal buffer starts at 0, 0, 0, -1 and not at transparent black, so code that clears it
    // must use the same value.
    EXPECT_TRUE(imagesMatch(readImage(*normal), filled(3, 2, 0, 0, 0, -1), kHalfAbsolute));
    EXPECT_EQ(frame.getDepthBuffer()->getFormat(), 41u);
    EXPECT_EQ(frame.getTransparentBuffer()->getFormat(), frame.getFormat());

    // A fresh frame has no shadow map slots, so even index 0 is out of range.
    EXPECT_THROW(frame.getShadowBuffer(0), std::out_of_range);
    EXPECT_EQ(messageOf([&] { frame.getShadowBuffer(0); }), "invalid vector subscript");
    // The vector's size sets how many shadow maps may be asked for; its entries stay null until
    // getShadowBuffer makes them one by one.
    frame.shadowMaps.resize(2);
    Media::ResourceBuffer* shadow = frame.getShadowBuffer(1);
    EXPECT_EQ(frame.getShadowBuffer(1), shadow);
    EXPECT_FALSE(frame.shadowMaps[0]);
    EXPECT_EQ(shadow->width, 8u);
    EXPECT_EQ(shadow->getFormat(), 16u);

    // Six floats are the 3 by 2 pixels of a one-channel buffer. Depth starts at 0, while the
    // shadow map's two channels start at 1, giving 8 * 8 * 2 = 128 ones.
    EXPECT_EQ(floatsOf(*frame.getDepthBuffer(), 1), std::vector<float>(6, 0.0f));
    EXPECT_EQ(floatsOf(*frame.getTransparentDepthBuffer(), 1), std::vector<float>(6, 0.0f));
    EXPECT_EQ(floatsOf(*shadow, 2), std::vector<float>(8 * 8 * 2, 1.0f));

    // Drawing into every auxiliary buffer, then the per-frame clear restores each one's first clear.
    const float junk[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    Platform::Gpu::DeviceContext& context = *Media::Direct3DService::Get().context;
    normal->clear(junk);
    frame.getNormalTransparentBuffer()->clear(junk);
    frame.getTransparentBuffer()->clear(junk);
    // The float buffers are overwritten through their unordered access views. The junk value 0.5
    // differs from the 0, -1 and 1 that the clears write, so a buffer the clear skipped would
    // show.
    for (Media::ResourceBuffer* b : {frame.getDepthBuffer(), frame.getTransparentDepthBuffer(), shadow}) {
        context.clearUnorderedAccessViewFloat(b->createUnorderedAccessView(), junk);
    }
    frame.clearAuxiliaryBuffers();
    EXPECT_TRUE(imagesMatch(readImage(*normal), filled(3, 2, 0, 0, 0, -1), kHalfAbsolute));
    EXPECT_TRUE(imagesMatch(readImage(*frame.getNormalTransparentBuffer()), filled(3, 2, 0, 0, 0, -1), kHalfAbsolute));
    EXPECT_TRUE(imagesMatch(readImage(*frame.getTransparentBuffer()), filled(3, 2, 0, 0, 0, 0), kHalfAbsolute));
    EXPECT_EQ(floatsOf(*frame.getDepthBuffer(), 1), std::vector<float>(6, 0.0f));
    EXPECT_EQ(floatsOf(*frame.getTransparentDepthBuffer(), 1), std::vector<float>(6, 0.0f));
    EXPECT_EQ(floatsOf(*shadow, 2), std::vector<float>(8 * 8 * 2, 1.0f));
    EXPECT_FALSE(frame.shadowMaps[0]) << "the clear makes no shadow map";
}

TEST_F(GpuBufferTest, FrameReadBacks) {
    Media::RenderBuffer frame;
    frame.createTexture2D(3, 2);
    const float colour[4] = {0.25f, 0.5f, 0.75f, 0.5f};
    Media::Direct3DService::Get().context->clearRenderTargetView(frame.createRenderTargetView(), colour);

    std::shared_ptr<Media::ImageBuffer> image = frame.copyToImage();
    EXPECT_EQ(image->format, 10u);
    EXPECT_EQ(image->width, 3u);
    // Format 10 takes 8 bytes per pixel, so a row needs at least 24. The pitch may be larger and
    // is therefore handed to fromHalves in the next check.
    EXPECT_GE(image->pitch, 3u * 8);
    EXPECT_TRUE(imagesMatch(Image::fromHalves(3, 2, image->data(), image->pitch),
                            filled(3, 2, 0.25f, 0.5f, 0.75f, 0.5f), kHalfAbsolute));

    auto copy = frame.copyToResource(true);
    EXPECT_TRUE(imagesMatch(readImage(*copy), filled(3, 2, 0.25f, 0.5f, 0.75f, 0.5f), kHalfAbsolute));

    // RGBA frames come out in tight rows although the read pitch is wider.
    Media::RenderBuffer rgba(28);
    rgba.createTexture2D(3, 2);
    Media::Direct3DService::Get().context->clearRenderTargetView(rgba.createRenderTargetView(), colour);
    // Four bytes more than the 24 the pixels need, filled with a marker, so that a copy using the
    // wider read pitch or one pixel too many is noticed.
    std::vector<std::uint8_t> rows(3 * 2 * 4 + 4, 0xAB);
    rgba.copyToRGBA(rows.data());
    for (int i = 0; i < 6; ++i) {
        // 0.25 * 255 is 63.75 and 0.5 * 255 is 127.5, so the neighbouring byte is accepted too,
        // whichever way the rounding goes.
        EXPECT_NEAR(rows[i * 4 + 0], 64, 1) << i;
        EXPECT_NEAR(rows[i * 4 + 1], 128, 1) << i;
        EXPECT_NEAR(rows[i * 4 + 3], 128, 1) << i;
    }
    EXPECT_EQ(rows[24], 0xAB) << "nothing written past the rows";
    EXPECT_NE(messageOf([&] { frame.copyToRGBA(rows.data()); }).find("invalid pixel format."), std::string::npos);
}

TEST_F(GpuBufferTest, ReadBacksInOtherFormatsDrawWithTheirShaders) {
    // Stand-ins for built-in pixel shaders 2, 13, 14 and 15 that each write their own number, so the
    // images show which shader a read-back chose.
    Media::Direct3DService& d3d = *MediaTest::direct3D().service;
    std::vector<std::unique_ptr<Media::PixelShader>> shaders;
    const std::vector<Media::PixelShader*> saved = d3d.builtinPixelShaders;
    d3d.builtinPixelShaders.assign(16, nullptr);
    for (std::uint32_t n : {2u, 13u, 14u, 15u}) {
        // Dividing by 255 makes an 8-bit channel read back as the shader's number itself: 13.0 /
        // 255 is stored as the byte 13.
        shaders.push_back(MediaTest::pixelShader("float4 main(float4 p : SV_Position) : SV_Target { return " +
                                                 std::to_string(n) + ".0 / 255.0; }"));
        d3d.builtinPixelShaders[n] = shaders.back().get();
    }
    Media::RenderBuffer frame;
    frame.createTexture2D(2, 1);
    struct Case {
        std::uint32_t format;
        bool flag;
        std::uint32_t shader;
    };
    // For formats 87 and 28 the flag chooses between shader 13 when set and 15 when not. Formats
    // 88 and 11 are each tried with one flag value, drawing with 14 and 2.
    const Case cases[] = {{88, false, 14}, {87, true, 13},  {87, false, 15},
                          {28, true, 13},  {28, false, 15}, {11, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << c.format << " flag " << c.flag);
        std::shared_ptr<Media::ImageBuffer> image = frame.copyToImageFormat(c.format, c.flag);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->format, c.format);
        EXPECT_EQ(image->width, 2u);
        const std::uint8_t* p = image->data();
        // Format 11 has 16-bit channels, low byte first, and 65535 is 255 * 257. Shader 2
        // therefore writes 2 / 255 * 65535 = 514, and 514 / 257 gives back 2.
        const std::uint32_t first = c.format == 11 ? (p[0] | p[1] << 8) / 257 : p[0];
        EXPECT_EQ(first, c.shader);
    }
    // The frame copy into a buffer that is not a plain copy draws through shader 14.
    auto copy = frame.copyToResource(false);
    // The tolerance of 0.001 is well below the step of about 0.004 between two shader numbers, so
    // shader 13 or 15 could not pass for 14.
    EXPECT_NEAR(readImage(*copy).at(1, 0)[0], 14.0f / 255.0f, 1e-3f);
    d3d.builtinPixelShaders = saved;
}

TEST_F(GpuBufferTest, YuvFramesArePackedIntoPairs) {
    // A frame whose bytes are Y, U, V per pixel becomes Y0 U Y1 V.
    Media::RenderBuffer frame(28);
    frame.createTexture2D(4, 1);
    const std::uint8_t bytes[16] = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255};
    Media::Direct3DService::Get().context->updateSubresource(frame.texture, 0, nullptr, bytes, 16, 0);
    std::shared_ptr<Media::ImageBuffer> image = frame.copyToImageYUY2();
    ASSERT_EQ(image->format, 107u);
    // Each pair keeps both brightness bytes but takes U and V from its first pixel alone: pixels
    // 10, 20, 30 and 40, 50, 60 become 10, 20, 40, 30. The second pixel's 50 and 60 are dropped,
    // not averaged in.
    const std::uint8_t expected[8] = {10, 20, 40, 30, 70, 80, 100, 90};
    EXPECT_EQ(std::memcmp(image->data(), expected, 8), 0);
}

// Turns the holder's type into a plain function without arguments, so that holders of different
// interfaces can stand in one table. The holder has no generator, so createResource has nothing to
// call and throws.
template <typename T>
void useEmptyHolder() {
    Media::ComResource<T> holder;
    holder.createResource();
}

TEST_F(GpuBufferTest, HoldersCreateOnceAndRetryAfterFailure) {
    // A holder without a generator names its own interface.
    const std::pair<const char*, std::function<void()>> empties[] = {
        {"ID3D11BlendState", &useEmptyHolder<Platform::Gpu::BlendState>},
        {"ID3D11SamplerState", &useEmptyHolder<Platform::Gpu::SamplerState>},
        {"ID3D11RasterizerState", &useEmptyHolder<Platform::Gpu::RasterizerState>},
        {"ID2D1TransformedGeometry", &useEmptyHolder<Platform::Draw2d::TransformedGeometry>},
    };
    for (const auto& [name, use] : empties) {
        const std::string text = messageOf(use);
        EXPECT_NE(text.find("resource generator not set."), std::string::npos) << name << ": " << text;
        // The interface name in the text is spelled as a Direct3D one, with "struct" before it,
        // and not as the Platform type that the holder was made with.
        EXPECT_NE(text.find(std::string("Media::ComResource<struct ") + name + ">::createResource"), std::string::npos)
            << text;
    }

    int calls = 0;
    bool fail = true;
    // The generator counts its calls and fails for as long as the flag is set, which lets the test
    // tell a retry from a cached result.
    Media::ComResource<Platform::Gpu::BlendState> holder([&](std::shared_ptr<Platform::Gpu::BlendState>* state) {
        ++calls;
        if (fail) throw std::runtime_error("no");
        Media::Direct3DService::Get().device->createBlendState(Platform::Gpu::BlendDesc{}, state);
    });
    EXPECT_THROW(holder.createResource(), std::runtime_error);
    // A throwing generator leaves the holder empty, so the next call tries again and does not hand
    // out a half-made resource.
    EXPECT_FALSE(holder.resource);
    fail = false;
    const std::shared_ptr<Platform::Gpu::BlendState> made = holder.createResource();
    EXPECT_TRUE(made);
    EXPECT_EQ(holder.createResource(), made);
    // Two calls for three requests: the one that threw, the one that succeeded, and none for the
    // last, which got the kept resource.
    EXPECT_EQ(calls, 2);
}

TEST_F(GpuBufferTest, ConstantBufferOfZeroBytesIsRefused) {
    Media::ConstantBufferCommon constants;
    const std::string text = messageOf([&] { constants.create(nullptr, 0); });
    EXPECT_NE(text.find("Direct3DService::Get().device->CreateBuffer"), std::string::npos) << text;
    EXPECT_NE(text.find("Media::ConstantBufferCommon::create"), std::string::npos) << text;
    // The refusal does not spoil the object: the same one accepts 32 bytes afterwards, with null
    // meaning that no initial contents are given.
    constants.create(nullptr, 32);
    EXPECT_TRUE(constants.buffer);
}

// Each failed creation names the device call and the operation that made it.
TEST_F(GpuBufferTest, FailedCreationsNameTheCallAndThePlace) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* call;
        const char* place;
    };
    // Kept outside the table because one case captures it by reference and the checks after the
    // loop use it again.
    Media::RenderBuffer eightBit(28);
    eightBit.createTexture2D(2, 2);
    // Unlike a resource buffer, whose width of 20000 is cut, a frame passes an oversized width on
    // and the device refuses it. A frame without a texture fails when a view is asked for, not
    // when it is constructed.
    const Case cases[] = {
        {"resource texture", [] { Media::ResourceBuffer(0, 4); }, "Direct3D.device->CreateTexture2D",
         "Media::ResourceBuffer::createTexture2D"},
        {"frame texture", [] { Media::RenderBuffer().createTexture2D(20000, 4); }, "Direct3D.device->CreateTexture2D",
         "Media::RenderBuffer::createTexture2D"},
        {"staging texture", [] { Media::CpuAccessBuffer(0, 4, 10); }, "Direct3DService::Get().device->CreateTexture2D",
         "Media::CpuAccessBuffer::CpuAccessBuffer"},
        {"frame view of another format", [&] { eightBit.createUnorderedAccessView(); },
         "Direct3D.device->CreateUnorderedAccessView", "Media::RenderBuffer::createUnorderedAccessView"},
        {"frame without texture", [] { Media::RenderBuffer().createShaderResourceView(); },
         "Direct3D.device->CreateShaderResourceView", "Media::RenderBuffer::createShaderResourceView"},
        {"frame target without texture", [] { Media::RenderBuffer().createRenderTargetView(); },
         "Direct3D.device->CreateRenderTargetView", "Media::RenderBuffer::createRenderTargetView"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = messageOf(c.make);
        EXPECT_NE(text.find(c.call), std::string::npos) << text;
        EXPECT_NE(text.find(c.place), std::string::npos) << text;
    }
    // The refused unordered access view in the table leaves the frame usable. Format 28 gets a
    // render target view here, which a resource buffer of that format does not.
    EXPECT_TRUE(eightBit.createRenderTargetView()) << "a frame of any format is drawn into";
    EXPECT_TRUE(eightBit.createShaderResourceView());
}

}  // namespace
