/*
 * Loads the embedded shader programs, builds the full-target quads and lends both to the Direct3D
 * service. The constructor fills the vertex buffers, creates the constant buffers, loads the code
 * by stage and number, and registers the results last, because registration copies handles that
 * must already exist. The service then holds raw pointers into this object, which the destructor
 * withdraws before the members die. Lookups by number go through the three accessors at the end.
 */
#include "media/pipeline/BuiltinShaderList.h"

#include <utility>

#include "builtinShaders.h"
#include "media/Direct3DService.h"
#include "media/VertexFormat.h"
#include "system/Exception.h"

namespace Shader {

namespace {

constexpr const char* kPlace = "Shader::BuiltinShaderList::BuiltinShaderList";
constexpr std::uint32_t kStrip = static_cast<std::uint32_t>(Platform::Gpu::PrimitiveTopology::TriangleStrip);

// Numbers of the vertex shaders in the compiled table: the two quads first, then the 3-D ones.
constexpr std::uint32_t kQuadPositionNumber = 0;
constexpr std::uint32_t kQuadPositionUvNumber = 1;
// The 3-D vertex shaders are shifted by two against their public numbers: vertexShader(0) is
// number 2 in the compiled table.
constexpr std::uint32_t kFirst3DVertexNumber = 2;
// Pixel shader 30's fast forms.
constexpr std::uint32_t kQuadSingleSampleNumber = 130;
// The numbers from 113 up lie outside the range that pixelShader() accepts, so these variants are
// reached only through their own members.
constexpr std::uint32_t kQuadGridSampleNumber = 131;
// Blue-first forms of pixel shaders 13, 14 and 15.
constexpr std::uint32_t kUnpremultiplyToBgraNumber = 113;
constexpr std::uint32_t kOpaqueToBgrxNumber = 114;
constexpr std::uint32_t kClampToBgraNumber = 115;

// Looks up one embedded program and throws, naming stage and number, if the table lacks it, so
// callers can use the reference without a test.
const Platform::Gpu::EmbeddedShader& code(Platform::Gpu::ShaderStage stage, std::uint32_t number) {
    const Platform::Gpu::EmbeddedShader* shader = builtinShaders.find(stage, number);
    if (!shader) {
        // Indexed by the numeric value of the stage, so the order must match the ShaderStage
        // enumeration.
        static const char* const names[] = {"vertex", "pixel", "compute"};
        throw System::Exception::fromMessageFormat(kPlace, "built-in shader missing.", L"%s shader %u",
                                                   names[static_cast<int>(stage)], number);
    }
    return *shader;
}

}  // namespace

// The strides must match what buildQuads writes: 12 bytes are three floats of position. The two
// single-quad buffers only get their layout here and no vertices.
BuiltinShaderList::BuiltinShaderList()
    : quadPosition(4, kStrip, 12),
      quadPositionUv(4, kStrip, sizeof(Media::XYZ_UV)),
      singleQuad28(4, kStrip, 28),
      singleQuad40(4, kStrip, 40) {
    buildQuads();
    smallConstants.create();
    constants.create();
    lightConstants.create();
    loadShaders();
    // Everything that can fail while loading comes before this call, so a missing or rejected
    // shader leaves neither the service nor current_ pointing at a half-built list.
    registerWithService();
    current_ = this;
}

BuiltinShaderList::~BuiltinShaderList() {
    // Each test in this destructor clears an entry only if it still refers to this object, so
    // destroying an old list does not remove the registration of a newer one.
    if (current_ == this) current_ = nullptr;
    // The service may already be gone, in which case there is nothing to withdraw.
    if (Media::Direct3DService* d3d = Media::Direct3DService::instance()) {
        if (d3d->positionQuad.owner == &quadPositionShader) d3d->positionQuad = {};
        if (d3d->positionUvQuad.owner == &quadPositionUvShader) d3d->positionUvQuad = {};
        // The first pointer identifies the whole list, since registerWithService replaces the list
        // as a unit and starts it with pixel shader 0.
        if (!d3d->builtinPixelShaders.empty() && d3d->builtinPixelShaders[0] == &pixelShaders2D[0])
            d3d->builtinPixelShaders.clear();
    }
}

void BuiltinShaderList::buildQuads() {
    // Direct3D's full target: (−1, −1) is the bottom left; texture v grows downwards.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    // Runs parallel to the corners: corner 2, (−1, 1), is the top left and gets (0, 0), the start
    // of the texture. The strip winds counter-clockwise on the target, so a rasterizer state that
    // culls back faces with clockwise fronts would drop it.
    const float uvs[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    auto* positions = quadPosition.as<float>();
    auto* textured = quadPositionUv.as<Media::XYZ_UV>();
    for (int i = 0; i < 4; ++i) {
        // Positions are tightly packed floats, three per vertex: vertex 2 occupies elements 6 to
        // 8.
        positions[3 * i] = corners[i][0];
        positions[3 * i + 1] = corners[i][1];
        positions[3 * i + 2] = 0;
        textured[i] = {corners[i][0], corners[i][1], 0, uvs[i][0], uvs[i][1], 1, 0};
    }
    // The buffers are created from the CPU copies, so this has to follow the loop that fills them.
    quadPosition.create(quadPosition.vertices.data(), 4, 12);
    quadPositionUv.create(quadPositionUv.vertices.data(), 4, sizeof(Media::XYZ_UV));
}

void BuiltinShaderList::loadShaders() {
    // Pixel numbers are the same in the compiled table and in pixelShader(), which spreads them
    // over the 2-D and 3-D arrays.
    for (std::uint32_t i = 0; i < kPixelShaders; ++i) {
        const Platform::Gpu::EmbeddedShader& c = code(Platform::Gpu::ShaderStage::Pixel, i);
        pixelShader(i).loadFromMemory(c.data(), c.size());
    }
    const Platform::Gpu::EmbeddedShader& single = code(Platform::Gpu::ShaderStage::Pixel, kQuadSingleSampleNumber);
    quadSingleSampleShader.loadFromMemory(single.data(), single.size());
    const Platform::Gpu::EmbeddedShader& grid = code(Platform::Gpu::ShaderStage::Pixel, kQuadGridSampleNumber);
    quadGridSampleShader.loadFromMemory(grid.data(), grid.size());
    const std::pair<Media::PixelShader*, std::uint32_t> blueFirst[] = {
        {&unpremultiplyToBgraShader, kUnpremultiplyToBgraNumber},
        {&opaqueToBgrxShader, kOpaqueToBgrxNumber},
        {&clampToBgraShader, kClampToBgraNumber}};
    for (const auto& [shader, number] : blueFirst) {
        const Platform::Gpu::EmbeddedShader& c = code(Platform::Gpu::ShaderStage::Pixel, number);
        shader->loadFromMemory(c.data(), c.size());
    }
    const Platform::Gpu::EmbeddedShader& position = code(Platform::Gpu::ShaderStage::Vertex, kQuadPositionNumber);
    quadPositionShader.loadFromMemory(position.data(), position.size());
    const Platform::Gpu::EmbeddedShader& positionUv = code(Platform::Gpu::ShaderStage::Vertex, kQuadPositionUvNumber);
    quadPositionUvShader.loadFromMemory(positionUv.data(), positionUv.size());
    for (std::uint32_t i = 0; i < kVertexShaders3D; ++i) {
        const Platform::Gpu::EmbeddedShader& c = code(Platform::Gpu::ShaderStage::Vertex, kFirst3DVertexNumber + i);
        vertexShaders3D[i].loadFromMemory(c.data(), c.size());
    }
    for (std::uint32_t i = 0; i < kComputeShaders; ++i) {
        const Platform::Gpu::EmbeddedShader& c = code(Platform::Gpu::ShaderStage::Compute, i);
        computeShaders[i].loadFromMemory(c.data(), c.size());
    }
}

void BuiltinShaderList::registerWithService() {
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    const auto strip = Platform::Gpu::PrimitiveTopology::TriangleStrip;
    // The first field is the owner, which the destructor compares to recognise its own
    // registration.
    d3d.positionQuad = {&quadPositionShader,
                        quadPositionShader.shader,
                        quadPositionShader.layout,
                        quadPosition.buffer,
                        quadPosition.stride,
                        quadPosition.count,
                        strip};
    d3d.positionUvQuad = {&quadPositionUvShader,
                          quadPositionUvShader.shader,
                          quadPositionUvShader.layout,
                          quadPositionUv.buffer,
                          quadPositionUv.stride,
                          quadPositionUv.count,
                          strip};
    // Clearing first makes the position in the service's list equal the shader number, even if
    // another list had registered before.
    d3d.builtinPixelShaders.clear();
    for (std::uint32_t i = 0; i < kPixelShaders; ++i) d3d.builtinPixelShaders.push_back(&pixelShader(i));
}

Media::PixelShader& BuiltinShaderList::pixelShader(std::uint32_t number) {
    if (number < kPixelShaders2D) return pixelShaders2D[number];
    // Numbers below 30 have returned, so the subtraction cannot wrap: 41 reads element 11, while
    // 42 asks for element 12 and at() throws std::out_of_range.
    return pixelShaders3D.at(number - kPixelShaders2D);
}

// The two quad shaders are not reachable here; they are separate members.
Media::VertexShader& BuiltinShaderList::vertexShader(std::uint32_t number) { return vertexShaders3D.at(number); }

Media::ComputeShader& BuiltinShaderList::computeShader(std::uint32_t number) { return computeShaders.at(number); }

}  // namespace Shader
