// The 3-D shaders of the built-in set, drawn the way the object drawing binds them: polygons through
// vertex lists (flat, depth-tested with transparency, lit, shadow maps), and the full-target passes over
// the auxiliary buffers (transparent layer, focus map, depth of field, lighting). Each result is compared
// with a CPU reference of its arithmetic.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "media/ShaderSetFixture.h"
#include "media/VertexList.h"

namespace {

using namespace ShaderTest;
using MediaTest::makeBuffer;
using MediaTest::readImage;
using Shader::BuiltinShaderList;

class Shader3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MediaTest::direct3D().service);
        set = &shaders();
        service = &d3d();
        service->bindRasterizerState(MediaTest::direct3D().rasterizerStates->get(0));
        service->bindBlendState(MediaTest::direct3D().blendStates->get(0), nullptr);
        service->bindPixelSampler0(MediaTest::direct3D().samplerStates->get(1));
    }
    void TearDown() override {
        const std::shared_ptr<Platform::Gpu::ShaderResourceView> none[10];
        service->context->setShaderResources(Platform::Gpu::ShaderStage::Pixel, 0, 10, none);
        service->context->setRenderTargets(0, nullptr);
    }

    // The object constants with projection = identity (positions are clip coordinates, z the depth value).
    void setConstants(float alpha, int blend, float shine = 0) {
        BuiltinShaderList::Constant& c = set->constants.data;
        c = {};
        for (int i = 0; i < 4; ++i) c.projection[i][i] = c.normalWorld[i][i] = 1;
        c.alpha = alpha;
        c.blend = blend;
        c.shine = shine;
        set->constants.update();
        service->context->setConstantBuffers(Platform::Gpu::ShaderStage::Vertex, 0, 1, &set->constants.buffer);
        service->context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &set->constants.buffer);
    }

    void bindTexture(std::uint32_t slot, Media::ResourceBuffer& buffer) {
        service->context->setShaderResources(Platform::Gpu::ShaderStage::Pixel, slot, 1,
                                             &buffer.createShaderResourceView());
    }

    // The lighting pass over the target: the constants, the normal and depth buffers at t0 and t1, a shadow
    // map at its slot, and the full-frame quad, which carries the ray towards the viewer (+z) in its normal.
    void light(Media::RenderBuffer& target, Media::ConstantBufferCommon& constants, Media::ResourceBuffer& normals,
               Media::ResourceBuffer& depth, std::uint32_t shadowSlot, Media::ResourceBuffer& shadow) {
        service->setRenderTarget(target);
        service->context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &constants.buffer);
        service->bindPixelSampler0(MediaTest::direct3D().samplerStates->get(7));
        service->bindBlendState(MediaTest::direct3D().blendStates->get(4), nullptr);
        bindTexture(0, normals);
        bindTexture(1, depth);
        bindTexture(shadowSlot, shadow);
        auto quad = std::make_shared<Media::VertexListQuadPosUvNorm>();
        quad->vertices = {{-1, 1, 0, 0, 0, 1, 0, 0, 1, 0},
                          {1, 1, 0, 0, 0, 1, 1, 0, 1, 0},
                          {1, -1, 0, 0, 0, 1, 1, 1, 1, 0},
                          {-1, -1, 0, 0, 0, 1, 0, 1, 1, 0}};
        set->vertexShader(6).bind();
        service->bindPixelShader(&set->pixelShader(33), set->pixelShader(33).shader);
        quad->drawNormal();
    }

    std::unique_ptr<Media::RenderBuffer> frame(const Image& content) {
        auto f = std::make_unique<Media::RenderBuffer>();
        f->createTexture2D(content.width, content.height);
        auto source = makeBuffer(content);
        service->context->copyResource(f->texture, source->texture);
        return f;
    }

    // Binds the frame with its depth set (and normal set) as unordered-access views 1 to 5.
    void bindDepthTargets(Media::RenderBuffer& f, bool normals) {
        std::vector<std::shared_ptr<Platform::Gpu::UnorderedAccessView>> views = {
            f.getDepthBuffer()->createUnorderedAccessView(), f.getTransparentBuffer()->createUnorderedAccessView(),
            f.getTransparentDepthBuffer()->createUnorderedAccessView()};
        if (normals) {
            views.push_back(f.getNormalBuffer()->createUnorderedAccessView());
            views.push_back(f.getNormalTransparentBuffer()->createUnorderedAccessView());
        }
        service->setRenderTargetAndUnorderedAccessViews(f, std::uint32_t(views.size()), views.data());
    }

    BuiltinShaderList* set = nullptr;
    Media::Direct3DService* service = nullptr;
};

// A quad over the whole target (clip coordinates) at depth z, texture v growing downwards.
std::shared_ptr<Media::VertexListQuadPosUv> texturedQuad(float z, float alpha = 1) {
    auto list = std::make_shared<Media::VertexListQuadPosUv>();
    list->vertices = {
        {-1, 1, z, 0, 0, alpha, 0}, {1, 1, z, 1, 0, alpha, 0}, {1, -1, z, 1, 1, alpha, 0}, {-1, -1, z, 0, 1, alpha, 0}};
    return list;
}

std::shared_ptr<Media::VertexListQuadPosColor> colouredQuad(float z, const Px& c, bool reversed = false) {
    auto list = std::make_shared<Media::VertexListQuadPosColor>();
    list->vertices = {{-1, 1, z, c[0], c[1], c[2], c[3]},
                      {1, 1, z, c[0], c[1], c[2], c[3]},
                      {1, -1, z, c[0], c[1], c[2], c[3]},
                      {-1, -1, z, c[0], c[1], c[2], c[3]}};
    if (reversed) std::swap(list->vertices[1], list->vertices[3]);
    return list;
}

Px over(const Px& o, const Px& d) { return add(o, scale(d, 1 - o[3])); }  // blend state 0

// What the colour vertex shaders give: (rgb × a, a) × alpha.
Px premultiplied(const Px& c, float alpha) { return scale(Px{c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]}, alpha); }

Image mapImage(const Image& a, const Image& b, const std::function<Px(const Px&, const Px&, int, int)>& f) {
    Image out(a.width, a.height);
    for (std::uint32_t y = 0; y < a.height; ++y)
        for (std::uint32_t x = 0; x < a.width; ++x) {
            const Px p = f(pixel(a, int(x), int(y)), pixel(b, int(x), int(y)), int(x), int(y));
            out.set(x, y, p[0], p[1], p[2], p[3]);
        }
    return out;
}

const Image kTexture = makeImage(4, 3,
                                 {{0.2f, 0.4f, 0.6f, 1},
                                  {0.25f, 0.125f, 0.0625f, 0.5f},
                                  {0, 0, 0, 0},
                                  {0.5f, 0.5f, 0.5f, 0.5f},
                                  {0.12f, 0.04f, 0.02f, 0.4f},
                                  {0.5f, 0.75f, 0.25f, 0.75f}});
const Image kBackground = makeImage(4, 3, {{0.5f, 0.5f, 0.5f, 1}, {0.1f, 0.6f, 0.3f, 0.7f}, {0, 0, 0, 0}});

TEST_F(Shader3DTest, FlatPolygonsBlendOntoTheFrame) {
    auto texture = makeBuffer(kTexture);
    for (int mode : {0, 1, 4, 12, 21}) {
        SCOPED_TRACE(mode);
        auto f = frame(kBackground);
        auto copy = f->copyToResource(true);
        setConstants(0.5f, mode);
        bindTexture(0, *texture);
        bindTexture(1, *copy);
        service->setRenderTarget(*f);
        const auto list = texturedQuad(0, 0.8f);
        list->setShaderFlat();
        list->draw();
        // The texture maps one texel to one pixel; the coverage is vertex alpha × alpha = 0.4.
        const Image expected = mapImage(kTexture, kBackground, [mode](const Px& s, const Px& d, int, int) {
            const auto o = blendReference(mode, s, d, 0.4f);
            if (mode == 0) return over(scale(s, 0.4f), d);
            return o ? over(*o, d) : d;
        });
        EXPECT_TRUE(imagesMatch(readImage(f->texture), expected, kHalfRelative));
    }

    // A coloured polygon: its colour premultiplied and scaled by alpha.
    auto f = frame(kBackground);
    setConstants(0.5f, 0);
    service->setRenderTarget(*f);
    const Px colour{0.5f, 0.25f, 1, 0.5f};
    const auto list = colouredQuad(0, colour);
    list->setShaderFlat();
    list->draw();
    EXPECT_TRUE(
        imagesMatch(readImage(f->texture),
                    mapImage(kBackground, kBackground,
                             [&](const Px&, const Px& d, int, int) { return over(premultiplied(colour, 0.5f), d); }),
                    kHalfRelative));
}

TEST_F(Shader3DTest, ReductionAveragesTheFootprint) {
    // A 12 × 12 texture onto a 4 × 4 frame: a footprint of 3 texels, so 3 × 3 samples on texel centres.
    Image big(12, 12);
    for (std::uint32_t y = 0; y < 12; ++y)
        for (std::uint32_t x = 0; x < 12; ++x) big.set(x, y, half(x / 12.0f), half(y / 12.0f), (x + y) % 2, 1);
    auto texture = makeBuffer(big);
    auto f = frame(filledImage(4, 4, {0, 0, 0, 0}));
    setConstants(1, 0);
    bindTexture(0, *texture);
    service->setRenderTarget(*f);
    const auto list = texturedQuad(0);
    list->setShaderFlat();
    list->draw();
    Image expected(4, 4);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) {
            Px sum{};
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) sum = add(sum, pixel(big, int(3 * x) + i, int(3 * y) + j));
            const Px mean = scale(sum, 1.0f / 9);
            expected.set(x, y, mean[0], mean[1], mean[2], mean[3]);
        }
    EXPECT_TRUE(imagesMatch(readImage(f->texture), expected, kHalfRelative));
}

TEST_F(Shader3DTest, DepthTestSoftensEdgesAndLayersTransparency) {
    const Px red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 0.5f};
    auto f = frame(filledImage(2, 2, {0, 0, 0, 1}));
    setConstants(1, 0);
    auto drawQuad = [&](float z, const Px& c) {
        bindDepthTargets(*f, false);
        const auto list = colouredQuad(z, c);
        list->setShaderDepthTest();
        list->draw();
    };
    auto frameIs = [&](const Px& p) { return imagesMatch(readImage(f->texture), filledImage(2, 2, p), kHalfRelative); };

    drawQuad(0.1f, red);  // nothing drawn yet: opaque, depth 0.1
    EXPECT_TRUE(frameIs(red));
    EXPECT_NEAR(readFloats(*f->getDepthBuffer()).at(1, 1)[0], 0.1f, 1e-6f);

    drawQuad(51.2f / 512.5f, green);  // half a distance unit behind: cover 0, dropped
    EXPECT_TRUE(frameIs(red));
    drawQuad(0.1f, green);  // at the stored depth: cover 0.5, drawn at half strength, depth kept
    EXPECT_TRUE(frameIs(over(scale(green, 0.5f), red)));
    EXPECT_NEAR(readFloats(*f->getDepthBuffer()).at(0, 0)[0], 0.1f, 1e-6f);

    drawQuad(0.2f, red);  // nearer and opaque: replaces
    EXPECT_TRUE(frameIs(red));
    EXPECT_NEAR(readFloats(*f->getDepthBuffer()).at(0, 1)[0], 0.2f, 1e-6f);

    // Transparent fragments go to the transparent layer, not to the frame.
    drawQuad(0.3f, blue);
    EXPECT_TRUE(frameIs(red));
    const Px blueOut = premultiplied(blue, 1);
    EXPECT_TRUE(imagesMatch(readImage(*f->getTransparentBuffer()), filledImage(2, 2, blueOut), kHalfRelative));
    EXPECT_NEAR(readFloats(*f->getTransparentDepthBuffer()).at(1, 0)[0], 0.3f, 1e-6f);
    drawQuad(0.25f, blue);  // behind the layer: laid under it
    const Px layered = add(scale(blueOut, 1 - blueOut[3]), blueOut);
    EXPECT_TRUE(imagesMatch(readImage(*f->getTransparentBuffer()), filledImage(2, 2, layered), kHalfRelative));

    // Pixel shader 34 lays the layer over the frame where it lies in front of the opaque surface.
    service->setRenderTargetAndUnorderedAccessViews(
        *f, 3,
        std::vector<std::shared_ptr<Platform::Gpu::UnorderedAccessView>>{
            f->getDepthBuffer()->createUnorderedAccessView(), f->getTransparentBuffer()->createUnorderedAccessView(),
            f->getTransparentDepthBuffer()->createUnorderedAccessView()}
            .data());
    Media::PixelShader& composite = set->pixelShader(34);
    composite.drawCallback(composite, MediaTest::direct3D().blendStates->get(0), nullptr);
    EXPECT_TRUE(frameIs(over(layered, red)));

    // An opaque fragment in front of the layer clears it there.
    drawQuad(0.5f, green);
    EXPECT_TRUE(frameIs(green));
    EXPECT_TRUE(imagesMatch(readImage(*f->getTransparentBuffer()), filledImage(2, 2, {0, 0, 0, 0}), kHalfRelative));

    // The textured kind tests the same way with its sampled colour × vertex alpha.
    auto texture = makeBuffer(filledImage(2, 2, {0.25f, 0.5f, 0.75f, 1}));
    bindTexture(0, *texture);
    bindDepthTargets(*f, false);
    const auto textured = texturedQuad(0.6f);
    textured->setShaderDepthTest();
    textured->draw();
    EXPECT_TRUE(frameIs({0.25f, 0.5f, 0.75f, 1}));
    EXPECT_NEAR(readFloats(*f->getDepthBuffer()).at(0, 0)[0], 0.6f, 1e-6f);
}

// Under a blend mode the depth-tested shaders blend onto the frame pixel first and then sort the result:
// opaque onto the frame, a result below alpha 0.99 into the transparent layer.
TEST_F(Shader3DTest, DepthTestedPolygonsBlendBeforeTheyAreSorted) {
    const Px background{0.2f, 0.4f, 0.6f, 1}, grey{0.25f, 0.25f, 0.25f, 1};
    for (int mode : {1, 2, 12}) {
        SCOPED_TRACE(mode);
        auto f = frame(filledImage(2, 2, background));
        auto copy = f->copyToResource(true);
        setConstants(1, mode);
        bindTexture(1, *copy);
        bindDepthTargets(*f, false);
        const auto list = colouredQuad(0.1f, grey);
        list->setShaderDepthTest();
        list->draw();
        const Px blended = *blendReference(mode, grey, background, 1);
        EXPECT_TRUE(imagesMatch(readImage(f->texture), filledImage(2, 2, over(blended, background)), kHalfRelative));
        EXPECT_NEAR(readFloats(*f->getDepthBuffer()).at(1, 1)[0], 0.1f, 1e-6f);
    }

    // A textured polygon at vertex alpha 0.5 under 加算: the blended colour has alpha 0.5 and goes to the layer.
    auto f = frame(filledImage(2, 2, background));
    auto copy = f->copyToResource(true);
    auto texture = makeBuffer(filledImage(2, 2, grey));
    setConstants(1, 1);
    bindTexture(0, *texture);
    bindTexture(1, *copy);
    bindDepthTargets(*f, false);
    const auto textured = texturedQuad(0.3f, 0.5f);
    textured->setShaderDepthTest();
    textured->draw();
    EXPECT_TRUE(imagesMatch(readImage(f->texture), filledImage(2, 2, background), kHalfRelative));
    EXPECT_TRUE(imagesMatch(readImage(*f->getTransparentBuffer()),
                            filledImage(2, 2, *blendReference(1, grey, background, 0.5f)), kHalfRelative));
    EXPECT_NEAR(readFloats(*f->getTransparentDepthBuffer()).at(0, 1)[0], 0.3f, 1e-6f);

    // A result below alpha 0.001 is dropped: neither the layer nor its depth changes.
    const Image layer = readImage(*f->getTransparentBuffer());
    setConstants(1, 0);
    bindDepthTargets(*f, false);
    const auto faint = colouredQuad(0.4f, {1, 1, 1, 0.0005f});
    faint->setShaderDepthTest();
    faint->draw();
    EXPECT_TRUE(imagesMatch(readImage(*f->getTransparentBuffer()), layer, kHalfRelative));
    EXPECT_NEAR(readFloats(*f->getTransparentDepthBuffer()).at(0, 1)[0], 0.3f, 1e-6f);
    EXPECT_TRUE(imagesMatch(readImage(f->texture), filledImage(2, 2, background), kHalfRelative));
}

// Two quads of one list over the same pixels, the second a little behind the first, so that whichever
// comes second at a pixel is a soft edge (cover 1/4 after the first, 3/4 after the second): the frame is
// the same either way, the depth left behind tells which came first. With ordered views it is primitive
// order everywhere; without them the fragments of one draw are unordered and either may come first.
TEST_F(Shader3DTest, ASelfOverlappingDrawLeavesOneOfTheTwoOrdersAtEachPixel) {
    const Px a{1, 0, 0, 1}, b{0, 0, 1, 1};
    const float za = 0.1f;
    const float zb = 5.12f / 51.225f;  // cover 0.25 behind za
    auto f = frame(filledImage(64, 36, {0, 0, 0, 1}));
    setConstants(1, 0);
    bindDepthTargets(*f, false);
    auto list = colouredQuad(za, a);
    const auto second = colouredQuad(zb, b);
    list->vertices.insert(list->vertices.end(), second->vertices.begin(), second->vertices.end());
    list->setShaderDepthTest();
    list->draw();

    EXPECT_TRUE(
        imagesMatch(readImage(f->texture), filledImage(64, 36, add(scale(a, 0.75f), scale(b, 0.25f))), kHalfRelative));
    const Image depth = readFloats(*f->getDepthBuffer());
    int inOrder = 0, reversed = 0;
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float d = pixel(depth, x, y)[0];
            if (std::abs(d - za) < 1e-7f) {
                ++inOrder;
            } else if (std::abs(d - zb) < 1e-7f) {
                ++reversed;
            } else {
                ADD_FAILURE() << "depth " << d << " at " << x << ", " << y;
            }
        }
    }
    if (service->device->featureOptions2().rovsSupported) {
        EXPECT_EQ(reversed, 0);
    }
    std::printf("pixels in primitive order: %d, reversed: %d\n", inOrder, reversed);
}

TEST_F(Shader3DTest, LitPolygonsRecordNormalsTurnedForBackFaces) {
    auto f = frame(filledImage(2, 2, {0, 0, 0, 1}));
    setConstants(1, 0, 0.25f);
    auto drawLit = [&](float z, const Px& c, bool reversed) {
        bindDepthTargets(*f, true);
        auto list = std::make_shared<Media::VertexListQuadPosColorNorm>();
        const auto flat = colouredQuad(z, c, reversed);
        for (const auto& v : flat->vertices)
            list->vertices.push_back({v.x, v.y, v.z, 0, 0, 2, v.r, v.g, v.b, v.a});  // normal +z, unnormalised
        list->setShaderLit();
        list->drawNormal();
    };
    drawLit(0.1f, {1, 1, 1, 1}, false);
    EXPECT_NEAR(readFloats(*f->getDepthBuffer()).at(1, 1)[0], 0.1f, 1e-6f);
    EXPECT_TRUE(imagesMatch(readImage(f->texture), filledImage(2, 2, {1, 1, 1, 1}), kHalfRelative));
    EXPECT_TRUE(imagesMatch(readImage(*f->getNormalBuffer()), filledImage(2, 2, {0, 0, 1, 0.25f}), kHalfRelative));
    drawLit(0.2f, {1, 1, 1, 1}, true);  // the other winding is a back face
    EXPECT_TRUE(imagesMatch(readImage(*f->getNormalBuffer()), filledImage(2, 2, {0, 0, -1, 0.25f}), kHalfRelative));

    // A transparent fragment in front: its alpha outweighs the empty layer, so the layer takes its normal.
    drawLit(0.3f, {1, 1, 1, 0.5f}, false);
    EXPECT_TRUE(
        imagesMatch(readImage(*f->getNormalTransparentBuffer()), filledImage(2, 2, {0, 0, 1, 0.25f}), kHalfRelative));
    EXPECT_TRUE(imagesMatch(readImage(*f->getNormalBuffer()), filledImage(2, 2, {0, 0, -1, 0.25f}), kHalfRelative));
    // An opaque fragment in front of the layer marks the layer's normal as no surface.
    drawLit(0.4f, {1, 1, 1, 1}, false);
    EXPECT_TRUE(
        imagesMatch(readImage(*f->getNormalTransparentBuffer()), filledImage(2, 2, {0, 0, 0, -1}), kHalfRelative));

    // A textured list without normals gets its face normal: (0, 0, 1) for this winding.
    auto texture = makeBuffer(filledImage(2, 2, {1, 1, 1, 1}));
    bindTexture(0, *texture);
    bindDepthTargets(*f, true);
    const auto textured = texturedQuad(0.5f);
    textured->setShaderLit();
    textured->drawNormal();
    EXPECT_TRUE(imagesMatch(readImage(*f->getNormalBuffer()), filledImage(2, 2, {0, 0, 1, 0.25f}), kHalfRelative));
}

// The transparent layer's normal follows the part that weighs more in its colour: a fragment in front gives
// it when its alpha is at least what it lets through of the layer, one behind when the layer lets more of
// it through than the layer's own alpha.
// The lit vertex shaders turn the normalised normal by the rows of normalWorld (row i gives component i);
// its fourth column and row take no part.
TEST_F(Shader3DTest, NormalsAreTurnedByTheRowsOfTheNormalMatrix) {
    auto f = frame(filledImage(2, 2, {0, 0, 0, 1}));
    setConstants(1, 0, 0.75f);
    BuiltinShaderList::Constant& c = set->constants.data;
    const float turn[4][4] = {{0, 0, 1, 5}, {0, 1, 0, 5}, {-1, 0, 0, 5}, {5, 5, 5, 5}};  // a quarter turn about y
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) c.normalWorld[i][j] = turn[i][j];
    set->constants.update();
    bindDepthTargets(*f, true);
    auto list = std::make_shared<Media::VertexListQuadPosColorNorm>();
    const auto flat = colouredQuad(0.1f, {1, 1, 1, 1});
    for (const auto& v : flat->vertices) list->vertices.push_back({v.x, v.y, v.z, 0, 0, 3, v.r, v.g, v.b, v.a});
    list->setShaderLit();
    list->drawNormal();
    EXPECT_TRUE(imagesMatch(readImage(*f->getNormalBuffer()), filledImage(2, 2, {1, 0, 0, 0.75f}), kHalfRelative));
}

TEST_F(Shader3DTest, TheTransparentLayerTakesTheNormalOfTheFragmentThatWeighsMore) {
    std::unique_ptr<Media::RenderBuffer> f;
    auto drawLit = [&](float z, float alpha, bool backFace) {
        bindDepthTargets(*f, true);
        auto list = std::make_shared<Media::VertexListQuadPosColorNorm>();
        const auto flat = colouredQuad(z, {1, 1, 1, alpha}, backFace);
        for (const auto& v : flat->vertices) list->vertices.push_back({v.x, v.y, v.z, 0, 0, 1, v.r, v.g, v.b, v.a});
        list->setShaderLit();
        list->drawNormal();
    };
    const Px front{0, 0, 1, 0.5f}, back{0, 0, -1, 0.5f};
    struct Step {
        bool freshFrame;
        float z, alpha;
        bool backFace;
        Px expected;
        const char* what;
    };
    const Step steps[] = {
        {true, 0.3f, 0.9f, false, front, "the first fragment of a layer"},
        {false, 0.35f, 0.1f, true, front, "a faint fragment in front of a dense layer"},  // 0.1 < 0.1 x 0.9
        {true, 0.3f, 0.5f, true, back, "the first fragment of a layer"},
        {false, 0.35f, 0.4f, false, front, "a fragment in front that outweighs the layer"},  // 0.4 >= 0.6 x 0.5
        {false, 0.2f, 0.9f, true, front, "a fragment behind a layer that outweighs it"},     // 0.7 >= 0.3 x 0.9
        {true, 0.3f, 0.2f, false, front, "the first fragment of a layer"},
        {false, 0.2f, 0.9f, true, back, "a fragment behind that outweighs the layer"},    // 0.2 < 0.8 x 0.9
        {false, 0.1f, 0.95f, false, back, "a fragment behind that the layer outweighs"},  // 0.92 >= 0.08 x 0.95
    };
    Image opaqueNormals;
    for (const Step& step : steps) {
        if (step.freshFrame) {
            f = frame(filledImage(2, 2, {0, 0, 0, 1}));
            setConstants(1, 0, 0.5f);
            drawLit(0.05f, 1, false);  // an opaque surface far behind the layer
            opaqueNormals = readImage(*f->getNormalBuffer());
        }
        drawLit(step.z, step.alpha, step.backFace);
        EXPECT_TRUE(
            imagesMatch(readImage(*f->getNormalTransparentBuffer()), filledImage(2, 2, step.expected), kHalfRelative))
            << step.what << " at " << step.z;
        // None of them is opaque: the normal buffer of opaque surfaces keeps what it held.
        EXPECT_TRUE(imagesMatch(readImage(*f->getNormalBuffer()), opaqueNormals, kHalfRelative)) << step.z;
    }
}

TEST_F(Shader3DTest, ShadowPassesKeepTheNearestCoveredDepth) {
    // Shadow maps: cleared to 1; a nearer (smaller) depth with enough alpha stores (z, z²).
    Media::ResourceBuffer map(2, 2, 16);
    const float one[4] = {1, 1, 1, 1};
    service->context->clearUnorderedAccessViewFloat(map.createUnorderedAccessView(), one);
    set->lightConstants.data = {};
    for (int i = 0; i < 4; ++i) set->lightConstants.data.lightProjection[i][i] = 1;
    set->lightConstants.update();
    service->context->setConstantBuffers(Platform::Gpu::ShaderStage::Vertex, 1, 1, &set->lightConstants.buffer);
    setConstants(1, 0);
    auto texture = makeBuffer(filledImage(2, 2, {1, 1, 1, 1}));
    auto drawShadow = [&](const std::shared_ptr<Media::VertexList>& list) {
        const std::shared_ptr<Platform::Gpu::UnorderedAccessView> uav = map.createUnorderedAccessView();
        service->context->setRenderTargetsAndUnorderedAccessViews(0, nullptr, 0, 1, &uav);
        const Platform::Gpu::Viewport viewport{0, 0, 2, 2, 0, 1};
        service->context->setViewports(1, &viewport);
        bindTexture(0, *texture);
        list->setShaderDepthWrite();
        list->draw();
    };
    auto stored = [&] { return pixel(readFloats(map), 1, 1); };
    drawShadow(colouredQuad(0.6f, {1, 1, 1, 1}));
    EXPECT_NEAR(stored()[0], 0.6f, 1e-6f);
    EXPECT_NEAR(stored()[1], 0.36f, 1e-6f);
    drawShadow(colouredQuad(0.8f, {1, 1, 1, 1}));  // farther: kept
    EXPECT_NEAR(stored()[0], 0.6f, 1e-6f);
    drawShadow(colouredQuad(0.3f, {1, 1, 1, 0.4f}));  // too transparent to cast
    EXPECT_NEAR(stored()[0], 0.6f, 1e-6f);
    drawShadow(texturedQuad(0.4f, 0.5f));  // texture alpha 1 × vertex alpha 0.5
    EXPECT_NEAR(stored()[0], 0.4f, 1e-6f);
    EXPECT_NEAR(stored()[1], 0.16f, 1e-6f);
    const std::shared_ptr<Platform::Gpu::UnorderedAccessView> none;
    service->context->setRenderTargetsAndUnorderedAccessViews(0, nullptr, 0, 1, &none);
}

// The lighting constants of pixel shader 33 (912 bytes).
struct LightingConstants {
    float projection[8][4][4] = {};
    struct Light {
        std::int32_t type = 0;
        float pos[3] = {};
        float col[4] = {};
        float range = 0, depth = 0, dummy[2] = {};
    } source[8];
    std::int32_t lightNum = 0;
    float ambient[3] = {};
};
static_assert(sizeof(LightingConstants) == 912);

// The lighting model of one light without shadow.
float specularDiffuse(const float n[3], float shine, const float v[3], const float l[3]) {
    auto dot = [](const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    auto sat = [](float x) { return std::clamp(x, 0.0f, 1.0f); };
    float h[3] = {v[0] + l[0], v[1] + l[1], v[2] + l[2]};
    const float hl = std::sqrt(dot(h, h));
    for (float& c : h) c /= hl;
    const float r = (1 - shine) * (1 - shine), a2 = r * r;
    const float F = 0.04f + 0.96f * std::pow(1 - sat(dot(h, l)), 5.0f);
    const float NL = sat(dot(n, l)), NH = sat(dot(n, h)), NV = sat(dot(n, v));
    const float q = NH * NH * (a2 - 1) + 1;
    const float D = a2 / (q * q);
    const float G =
        0.5f / (NL * std::sqrt(NV * NV * (1 - a2) + a2) + NV * std::sqrt(NL * NL * (1 - a2) + a2) + 0.00001f);
    return (D * G * F + (1 - F)) * NL;
}

TEST_F(Shader3DTest, LightingAddsLightsAndShadowsToTheAmbient) {
    // Two pixels with a surface (normal +z, shininess 0.5) and one without (w < 0).
    auto normals = makeBuffer(makeImage(3, 1, {{0, 0, 1, 0.5f}, {0, 0, 2, 0.5f}, {0, 0, 1, -1}}));
    auto depth = makeFloatBuffer(makeImage(3, 1, {{0.3f, 0, 0, 0}, {0.7f, 0, 0, 0}, {0.5f, 0, 0, 0}}));
    // A shadow map holding depth 0.5 (variance 0.01) everywhere.
    auto shadow = makeFloatBuffer(filledImage(8, 8, {0.5f, 0.26f, 0, 0}), 2);

    LightingConstants c;
    const float third = 1 / std::sqrt(3.0f);
    c.lightNum = 2;
    c.ambient[0] = 0.1f, c.ambient[1] = 0.2f, c.ambient[2] = 0.3f;
    c.source[0].type = 1;  // unshadowed
    c.source[0].pos[0] = third, c.source[0].pos[1] = third, c.source[0].pos[2] = third;
    c.source[0].col[0] = 1, c.source[0].col[1] = 0.5f, c.source[0].col[2] = 0.25f;
    c.source[1].type = 2;  // shadowed; its projection carries every pixel to the map's centre at its own depth
    c.source[1].pos[2] = 1;
    c.source[1].col[0] = c.source[1].col[1] = c.source[1].col[2] = 0.5f;
    c.projection[1][2][2] = 1, c.projection[1][3][3] = 1;
    c.source[2].type = 1;  // beyond lightNum: ignored
    c.source[2].col[0] = 100;
    Media::ConstantBufferCommon buffer;
    buffer.create(&c, sizeof c);

    const Px before{0.25f, 0.5f, 0.75f, 1};
    auto target = frame(filledImage(3, 1, before));
    light(*target, buffer, *normals, *depth, 3, *shadow);

    const float n[3] = {0, 0, 1}, v[3] = {0, 0, 1}, l0[3] = {third, third, third}, l1[3] = {0, 0, 1};
    const float first = specularDiffuse(n, 0.5f, v, l0), second = specularDiffuse(n, 0.5f, v, l1);
    // Pixel 0 lies at depth 0.3, in front of the stored 0.5: lit. Pixel 1 at 0.7 lies behind it.
    const float variance = 0.26f - 0.25f + 0.0001f;
    const float shadowed = variance / (variance + 0.2f * 0.2f);
    Image expected(3, 1);
    for (int x = 0; x < 2; ++x) {
        const float s = x == 0 ? 1 : shadowed;
        expected.set(std::uint32_t(x), 0, 0.1f + first + 0.5f * second * s, 0.2f + 0.5f * first + 0.5f * second * s,
                     0.3f + 0.25f * first + 0.5f * second * s, 0);
    }
    expected.set(2, 0, before[0], before[1], before[2], before[3]);  // no surface: the target keeps its pixel
    EXPECT_TRUE(imagesMatch(readImage(target->texture), expected, kHalfRelative));
}

// The shadow factor filters the map over 5 × 5 texels with the weights (1, 4, 6, 4, 1)² / 256: texels
// set apart at three offsets from the carried point move the mean depth by their own weights only.
TEST_F(Shader3DTest, ShadowFactorFiltersTheMapWithBinomialWeights) {
    auto normals = makeBuffer(filledImage(2, 1, {0, 0, 1, 0.5f}));
    auto depth = makeFloatBuffer(makeImage(2, 1, {{0.7f, 0, 0, 0}, {0.52f, 0, 0, 0}}));
    // Depth 0.5 and second moment 0.3 everywhere but at offsets (1, 0), (2, -2) and (0, 2) from texel (4, 4).
    Image map = filledImage(8, 8, {0.5f, 0.3f, 0, 0});
    map.set(5, 4, 0.756f, 0.3f, 0, 0);
    map.set(6, 2, 1.012f, 0.3f, 0, 0);
    map.set(4, 6, 0.628f, 0.3f, 0, 0);
    auto shadow = makeFloatBuffer(map, 2);

    LightingConstants c;
    c.lightNum = 2;
    c.source[1].type = 3;  // no kind of light: adds nothing
    c.source[1].pos[2] = 1;
    c.source[1].col[0] = c.source[1].col[1] = c.source[1].col[2] = 100;
    c.source[0].type = 2;
    c.source[0].pos[2] = 1;
    c.source[0].col[0] = c.source[0].col[1] = c.source[0].col[2] = 1;
    // Every pixel is carried to the centre of texel (4, 4), (4.5 / 8) × 2 − 1 = 0.125, at its own depth.
    c.projection[0][0][3] = 0.125f, c.projection[0][1][3] = 0.125f;
    c.projection[0][2][2] = 1, c.projection[0][3][3] = 1;
    Media::ConstantBufferCommon buffer;
    buffer.create(&c, sizeof c);

    auto target = frame(filledImage(2, 1, {0, 0, 0, 1}));
    light(*target, buffer, *normals, *depth, 2, *shadow);

    const float n[3] = {0, 0, 1};
    const float lit = specularDiffuse(n, 0.5f, n, n);
    // Weights 24, 1 and 6 of 256: m = 0.5 + (24 × 0.256 + 0.512 + 6 × 0.128) / 256 = 0.529.
    const float m = 0.529f, variance = 0.3f - m * m + 0.0001f;
    const float shadowed = variance / (variance + (0.7f - m) * (0.7f - m));
    Image expected(2, 1);
    expected.set(0, 0, lit * shadowed, lit * shadowed, lit * shadowed, 0);
    expected.set(1, 0, lit, lit, lit, 0);  // 0.52 lies in front of the mean: fully lit
    EXPECT_TRUE(imagesMatch(readImage(target->texture), expected, kHalfRelative));
}

TEST_F(Shader3DTest, FocusMapAndDepthOfField) {
    // Depth values: nothing; opaque at 0.125 over a layer behind it; opaque 0.0625 under a denser transparent
    // layer at 0.25; nothing under a transparent layer at 0.5.
    auto depth = makeFloatBuffer(makeImage(4, 1, {{0, 0, 0, 0}, {0.125f, 0, 0, 0}, {0.0625f, 0, 0, 0}, {0, 0, 0, 0}}));
    auto transparentDepth =
        makeFloatBuffer(makeImage(4, 1, {{0, 0, 0, 0}, {0.0625f, 0, 0, 0}, {0.25f, 0, 0, 0}, {0.5f, 0, 0, 0}}));
    auto transparent = makeBuffer(makeImage(4, 1, {{0, 0, 0, 0}, {0, 0, 0, 0.9f}, {0, 0, 0, 0.75f}, {0, 0, 0, 0.1f}}));
    Media::ResourceBuffer radii(4, 1, 41);
    Media::ConstantBufferCommon focus;
    const float block[4] = {256, 2, 0, 0};  // focusDepth, level
    focus.create(block, sizeof block);
    service->context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &focus.buffer);
    bindTexture(2, *transparent);
    set->pixelShader(35).draw2(radii, *depth, *transparentDepth, nullptr);
    const Image r = readFloats(radii);
    auto radius = [](float d) { return std::min(std::fabs((51.2f / d - 256) / (51.2f / d)) * 2, 64.0f); };
    EXPECT_EQ(r.at(0, 0)[0], 65.0f);
    EXPECT_NEAR(r.at(1, 0)[0], radius(0.125f), 1e-4f);  // the layer lies behind the surface
    EXPECT_NEAR(r.at(2, 0)[0], radius(0.25f), 1e-4f);   // in front and denser than 0.5
    EXPECT_NEAR(r.at(3, 0)[0], radius(0.5f), 1e-4f);    // in front of nothing

    // Depth of field: a radius below 1.05 keeps the pixel; radius 3 gathers a 3 × 3 grid of pixel centres;
    // radius 70 a 16 × 16 grid whose far samples reach too far and count as the centre.
    const Image sharp = makeImage(5, 5,
                                  {{0.1f, 0.2f, 0.3f, 1},
                                   {0.9f, 0.5f, 0.1f, 1},
                                   {0.4f, 0.4f, 0.8f, 1},
                                   {0, 1, 0, 1},
                                   {1, 1, 1, 1},
                                   {0.3f, 0.6f, 0.9f, 1},
                                   {0.5f, 0, 0.5f, 1}});
    Image radiusImage(5, 5);
    for (std::uint32_t y = 0; y < 5; ++y)
        for (std::uint32_t x = 0; x < 5; ++x)
            radiusImage.set(x, y, (x + y) % 3 == 0 ? 0.5f : (x == 4 ? 70 : 3), 0, 0, 0);
    auto image = makeBuffer(sharp);
    auto blur = makeFloatBuffer(radiusImage);
    auto out = makeBuffer(filledImage(5, 5, {0, 0, 0, 0}));
    service->bindPixelSampler0(MediaTest::direct3D().samplerStates->get(1));
    set->pixelShader(36).draw2(*out, *image, *blur, nullptr);
    Image expected(5, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const float b = radiusImage.at(std::uint32_t(x), std::uint32_t(y))[0];
            const Px centre = pixel(sharp, x, y);
            Px result = centre;
            if (b >= 1.05f) {
                const int n = std::clamp(int(b / 2 + 1.5f), 1, 16);
                const float reach = b > 64 ? 64 : 66;
                Px sum = scale(centre, n / 2.0f);
                float total = n / 2.0f;
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i) {
                        const float u = (x + 0.5f - b / 2 + (i + 0.5f) * b / n) / 5;
                        const float v = (y + 0.5f - b / 2 + (j + 0.5f) * b / n) / 5;
                        const float rs = sampleClamp(radiusImage, u, v)[0];
                        const float weight =
                            (n / 2.0f - std::hypot(i - (n - 1) / 2.0f, j - (n - 1) / 2.0f)) * std::min(b, rs);
                        sum = add(sum, scale(rs <= reach ? sampleClamp(sharp, u, v) : centre, weight));
                        total += weight;
                    }
                result = total > 0.0001f ? scale(sum, 1 / total) : centre;
            }
            expected.set(std::uint32_t(x), std::uint32_t(y), result[0], result[1], result[2], result[3]);
        }
    EXPECT_TRUE(imagesMatch(readImage(*out), expected, kHalfRelative));
}

}  // namespace
