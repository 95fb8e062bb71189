// Vertex lists on the GPU: which primitives reach the frame, the shared one-quad buffers, the refusal of
// lists without a whole primitive and of oversized buffers, the shader-pair binding through the state
// cache, the input layouts built from the vertex shaders' signatures and the errors of making them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "media/ShaderBase.h"
#include "media/ShaderSetFixture.h"
#include "media/VertexBufferCommon.h"
#include "media/VertexList.h"
#include "media/VertexListDraw.h"
#include "media/VertexShader.h"

namespace {

using namespace ShaderTest;
using Media::XYZ_COL;

class VertexListDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MediaTest::direct3D().service);
        set = &shaders();
        Media::Direct3DService& s = d3d();
        s.bindRasterizerState(MediaTest::direct3D().rasterizerStates->get(0));
        s.bindBlendState(MediaTest::direct3D().blendStates->get(4), nullptr);
        Shader::BuiltinShaderList::Constant& c = set->constants.data;
        c = {};
        for (int i = 0; i < 4; ++i) c.projection[i][i] = 1;
        c.alpha = 1;
        set->constants.update();
        s.context->setConstantBuffers(Platform::Gpu::ShaderStage::Vertex, 0, 1, &set->constants.buffer);
        s.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &set->constants.buffer);
    }

    // Draws the list into a cleared 4 × 2 frame and reads it back.
    Image drawn(Media::VertexList& list, bool withNormals = false) {
        Media::RenderBuffer frame;
        frame.createTexture2D(4, 2);
        const float clear[4] = {0, 0, 0, 0};
        d3d().context->clearRenderTargetView(frame.createRenderTargetView(), clear);
        d3d().setRenderTarget(frame);
        if (withNormals) {
            // The lit pair writes colour only where its depth test passes: give it its buffers.
            std::vector<std::shared_ptr<Platform::Gpu::UnorderedAccessView>> views = {
                frame.getDepthBuffer()->createUnorderedAccessView(),
                frame.getTransparentBuffer()->createUnorderedAccessView(),
                frame.getTransparentDepthBuffer()->createUnorderedAccessView(),
                frame.getNormalBuffer()->createUnorderedAccessView(),
                frame.getNormalTransparentBuffer()->createUnorderedAccessView()};
            d3d().setRenderTargetAndUnorderedAccessViews(frame, 5, views.data());
            list.setShaderLit();
            list.drawNormal();
        } else {
            list.setShaderFlat();
            list.draw();
        }
        d3d().context->setRenderTargets(0, nullptr);
        return MediaTest::readImage(frame.texture);
    }

    Shader::BuiltinShaderList* set = nullptr;
};

// The corners of a rectangle of the clip square, in order around it, in one colour.
void addQuad(std::vector<XYZ_COL>& v, float x0, float x1, float r, float g) {
    v.push_back({x0, 1, 0.5f, r, g, 0, 1});
    v.push_back({x1, 1, 0.5f, r, g, 0, 1});
    v.push_back({x1, -1, 0.5f, r, g, 0, 1});
    v.push_back({x0, -1, 0.5f, r, g, 0, 1});
}

// Expected frame: pixel columns [0, 2) in the left colour, [2, 4) in the right one.
Image halves(const Px& left, const Px& right) {
    Image image(4, 2);
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) {
            const Px& p = x < 2 ? left : right;
            image.set(x, y, p[0], p[1], p[2], p[3]);
        }
    return image;
}

const Px kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kNone{0, 0, 0, 0};

// The text of the error a call throws, up to and with its HRESULT code (the place it names must be the
// buffer's create); empty when nothing is thrown.
std::string refusal(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        const std::string text = e.what();
        const std::size_t code = text.find("HRESULT: ");
        const std::string place = text.substr(text.rfind('\n') + 1);
        EXPECT_EQ(place, "Media::VertexBufferCommon::create()") << text;
        return code == std::string::npos ? text : text.substr(0, code + 19);
    }
    return {};
}

const std::string kZeroBufferRefusal =
    "Direct3DService::Get().device->CreateBuffer() failed.\n\n[Note]\nHRESULT: 0x80070057";

TEST_F(VertexListDrawTest, WholeQuadsAreDrawnAndTheRestIgnored) {
    Media::VertexListQuadPosColor list;
    addQuad(list.vertices, -1, 0, 1, 0);
    addQuad(list.vertices, 0, 1, 0, 1);
    EXPECT_TRUE(imagesMatch(drawn(list), halves(kRed, kGreen), kHalfRelative)) << "8 vertices: two quads";

    list.vertices.resize(7);
    EXPECT_TRUE(imagesMatch(drawn(list), halves(kRed, kNone), kHalfRelative)) << "7 vertices: one quad";

    // Without a whole quad the temporary buffer would be of zero bytes, which the device refuses.
    for (std::size_t n : {0u, 1u, 3u}) {
        list.vertices.resize(n);
        EXPECT_EQ(refusal([&] { list.draw(); }), kZeroBufferRefusal) << n << " vertices";
        EXPECT_EQ(refusal([&] { list.drawNormal(); }), kZeroBufferRefusal) << n << " vertices, with normals";
    }
    // The failed draw left nothing behind: the next one draws.
    list.vertices.clear();
    addQuad(list.vertices, 0, 1, 0, 1);
    EXPECT_TRUE(imagesMatch(drawn(list), halves(kNone, kGreen), kHalfRelative));

    // Triangles: seven vertices give two, the seventh is ignored.
    Media::VertexListTrianglePosColor triangles;
    for (const auto& [x0, x1, r, g] : {std::array<float, 4>{-1, 0, 1, 0}, std::array<float, 4>{0, 1, 0, 1}}) {
        triangles.vertices.push_back({x0, 1, 0.5f, r, g, 0, 1});
        triangles.vertices.push_back({x1 + (x1 - x0), 1, 0.5f, r, g, 0, 1});
        triangles.vertices.push_back({x0, -3, 0.5f, r, g, 0, 1});
    }
    triangles.vertices.push_back({-1, -1, 0.5f, 1, 1, 1, 1});
    const Image t = drawn(triangles);
    EXPECT_EQ(t.at(0, 1)[0], 1.0f);  // inside the first triangle
    EXPECT_EQ(t.at(2, 0)[1], 1.0f);  // inside the second
    triangles.vertices.resize(2);
    EXPECT_EQ(refusal([&] { triangles.draw(); }), kZeroBufferRefusal);
    EXPECT_EQ(refusal([&] { triangles.drawNormal(); }), kZeroBufferRefusal);
    Media::VertexListTrianglePosUvNorm none;
    EXPECT_EQ(refusal([&] { none.draw(); }), kZeroBufferRefusal);
}

TEST_F(VertexListDrawTest, BuffersPastA32BitSizeAreRefusedNotWrapped) {
    // 0x20000001 vertices of 40 bytes are 40 bytes more than 16 GiB: wrapped to a 32-bit size they would
    // make a 40-byte buffer that a draw of the whole count reads beyond.
    Media::VertexBufferCommon buffer;
    EXPECT_EQ(refusal([&] { buffer.create(nullptr, 0x20000001u, 40); }),
              "Direct3DService::Get().device->CreateBuffer() failed.\n\n[Note]\nHRESULT: 0x80070057");
    EXPECT_FALSE(buffer.buffer);
    buffer.create(nullptr, 3, 28);
    EXPECT_TRUE(buffer.buffer);

    // A list whose vertex count does not fit 32 bits: cut to 32 bits, 2^32 + 6 would draw these six.
    std::vector<XYZ_COL> six(6, XYZ_COL{0, 0, 0.5f, 1, 0, 0, 1});
    EXPECT_EQ(refusal([&] { Media::drawTriangleListBytes(six.data(), (std::size_t{1} << 32) + 6, sizeof(XYZ_COL)); }),
              kZeroBufferRefusal);
    EXPECT_EQ(refusal([&] { Media::drawTriangleListBytes(six.data(), 6, sizeof(XYZ_COL)); }), "");
}

TEST_F(VertexListDrawTest, SingleQuadsReuseTheSharedStripBuffers) {
    Media::VertexListQuadPosColor list;
    addQuad(list.vertices, -1, 1, 0, 1);
    EXPECT_TRUE(imagesMatch(drawn(list), halves(kGreen, kGreen), kHalfRelative));
    const Platform::Gpu::Buffer* shared = set->singleQuad28.buffer.get();
    ASSERT_TRUE(shared);
    for (auto& v : list.vertices) v.r = 1, v.g = 0;
    EXPECT_TRUE(imagesMatch(drawn(list), halves(kRed, kRed), kHalfRelative));  // new contents, same buffer
    EXPECT_EQ(set->singleQuad28.buffer.get(), shared);

    // With normals the 40-byte strip serves: a 28-byte list gets its face normal on the way.
    EXPECT_TRUE(imagesMatch(drawn(list, true), halves(kRed, kRed), kHalfRelative));
    const Platform::Gpu::Buffer* shared40 = set->singleQuad40.buffer.get();
    ASSERT_TRUE(shared40);
    EXPECT_TRUE(imagesMatch(drawn(list, true), halves(kRed, kRed), kHalfRelative));
    EXPECT_EQ(set->singleQuad40.buffer.get(), shared40);
}

TEST_F(VertexListDrawTest, ShaderPairsAreBoundOnlyWhenTheyChange) {
    Media::VertexListQuadPosColor colours;
    Media::VertexListQuadPosUv textures;
    const auto& counts = d3d().context->callCounts();
    colours.setShaderFlat();
    const auto vs = counts.setVertexShader, ps = counts.setPixelShader, layouts = counts.setInputLayout;
    colours.setShaderFlat();
    Media::VertexListTrianglePosColor().setShaderFlat();  // the same pair for every colour kind
    EXPECT_EQ(counts.setVertexShader, vs);
    EXPECT_EQ(counts.setPixelShader, ps);
    EXPECT_EQ(counts.setInputLayout, layouts);
    textures.setShaderFlat();
    EXPECT_EQ(counts.setVertexShader, vs + 1);
    EXPECT_EQ(counts.setPixelShader, ps + 1);
    textures.setShaderDepthWrite();
    EXPECT_EQ(counts.setPixelShader, ps + 2);
}

TEST_F(VertexListDrawTest, InputLayoutsFollowTheSignature) {
    // The lit texture vertex shader: POSITION (float4), NORMAL (float4), TEXUV (float2), COLOR (float),
    // read from 40-byte vertices with a 36-byte layout.
    const auto& elements = set->vertexShader(2).layout->elements();
    ASSERT_EQ(elements.size(), 4u);
    const Platform::Gpu::Format formats[4] = {Platform::Gpu::Format::R32G32B32_Float,
                                              Platform::Gpu::Format::R32G32B32_Float,
                                              Platform::Gpu::Format::R32G32_Float, Platform::Gpu::Format::R32_Float};
    const char* names[4] = {"POSITION", "NORMAL", "TEXUV", "COLOR"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(elements[i].semanticName, names[i]);
        EXPECT_EQ(elements[i].format, formats[i]) << names[i];
        EXPECT_EQ(elements[i].alignedByteOffset, Platform::Gpu::kAppendAlignedElement);
    }

    struct Case {
        const char* name;
        std::uint8_t mask;
        Platform::Gpu::ComponentType type;
        Platform::Gpu::Format expected;
    };
    using T = Platform::Gpu::ComponentType;
    using F = Platform::Gpu::Format;
    const Case cases[] = {
        {"A", 1, T::UInt32, F::R32_UInt},
        {"A", 3, T::SInt32, F::R32G32_SInt},
        {"A", 2, T::Float32, F::R32G32_Float},
        {"A", 7, T::Float32, F::R32G32B32_Float},
        {"A", 4, T::UInt32, F::R32G32B32_UInt},
        {"A", 15, T::SInt32, F::R32G32B32A32_SInt},
        {"A", 8, T::Float32, F::R32G32B32A32_Float},
        {"POSITION", 15, T::Float32, F::R32G32B32_Float},
        {"NORMAL", 15, T::SInt32, F::R32G32B32_SInt},
        {"POSITIONT", 15, T::Float32, F::R32G32B32_Float},
        {"A", 0, T::Float32, F::Unknown},
        {"A", 16, T::Float32, F::Unknown},
        {"A", 15, T::Unknown, F::Unknown},
    };
    for (const Case& c : cases) {
        Platform::Gpu::SignatureParameter p;
        p.semanticName = c.name;
        p.mask = c.mask;
        p.componentType = c.type;
        EXPECT_EQ(Media::VertexShader::elementFormat(p), c.expected) << c.name << " mask " << int(c.mask);
    }
}

TEST_F(VertexListDrawTest, ANewLayoutOfABoundShaderReachesTheContext) {
    Media::VertexShader shader(d3d());
    const Media::ShaderBlob position = Media::ShaderCompile::compileFromMemory(
        "position", "float4 main(float4 p : POSITION) : SV_Position { return p; }", "main", "vs_5_0");
    const Media::ShaderBlob coloured = Media::ShaderCompile::compileFromMemory(
        "coloured", "float4 main(float4 p : POSITION, float4 c : COLOR) : SV_Position { return p * c; }", "main",
        "vs_5_0");
    shader.loadFromMemory(position.data(), position.size() * 4);
    shader.bind();
    const auto& counts = d3d().context->callCounts();
    const auto layouts = counts.setInputLayout;
    shader.bind();
    EXPECT_EQ(counts.setInputLayout, layouts);  // already bound

    shader.createInputLayout(coloured.data(), coloured.size() * 4);
    ASSERT_EQ(shader.layout->elements().size(), 2u);
    shader.bind();
    EXPECT_EQ(counts.setInputLayout, layouts + 1) << "the context kept the replaced layout";
}

// The first line and the place of the error a call throws.
std::pair<std::string, std::string> failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        const std::string text = e.what();
        return {text.substr(0, text.find('\n')), text.substr(text.rfind('\n') + 1)};
    }
    return {};
}

TEST_F(VertexListDrawTest, VertexShaderFailuresNameTheirCall) {
    Media::VertexShader shader(d3d());
    const Media::ShaderBlob pixel = Media::ShaderCompile::compileFromMemory(
        "pixel", "float4 main(float4 p : SV_Position) : SV_Target { return p; }", "main", "ps_5_0");
    EXPECT_EQ(failureOf([&] { shader.loadFromMemory(pixel.data(), pixel.size() * 4); }),
              std::make_pair(std::string("Direct3D.device->CreateVertexShader() failed."),
                             std::string("Media::VertexShader::loadFromMemory()")));
    EXPECT_FALSE(shader.shader);

    // A matrix input has no element format: the shader is made, its layout is refused.
    const Media::ShaderBlob matrix = Media::ShaderCompile::compileFromMemory(
        "matrix", "float4 main(float4x4 m : MATRIX) : SV_Position { return m[0]; }", "main", "vs_5_0");
    EXPECT_EQ(failureOf([&] { shader.loadFromMemory(matrix.data(), matrix.size() * 4); }),
              std::make_pair(std::string("Direct3D.device->CreateInputLayout() failed."),
                             std::string("Media::VertexShader::createInputLayout()")));
    EXPECT_TRUE(shader.shader);
    EXPECT_FALSE(shader.layout);
}

}  // namespace
