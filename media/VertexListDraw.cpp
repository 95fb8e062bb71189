/*
 * Binds built-in shader pairs and sends expanded vertices to the Direct3D service. Single quads
 * reuse a buffer owned by the current shader set, while triangle lists get a buffer that lives for
 * one call. Binding and quad drawing therefore need the shader set loaded first, and triangle
 * lists do not ask for it.
 */
#include "media/VertexListDraw.h"

#include <cstdint>
#include <cstring>

#include "media/Direct3DService.h"
#include "media/VertexBufferCommon.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "system/Exception.h"

namespace Media {

namespace {

Shader::BuiltinShaderList& shaderSet(const char* place) {
    Shader::BuiltinShaderList* set = Shader::BuiltinShaderList::current();
    if (!set) throw System::Exception::fromMessage(place, "built-in shader set not loaded.", nullptr);
    return *set;
}

}  // namespace

void bindShaderPair(ShaderPair pair) {
    // (vertex shader, pixel shader) of each drawing mode.
    static const std::uint32_t numbers[][2] = {{0, 30}, {3, 37}, {1, 31}, {4, 38}, {2, 32}, {5, 39}, {7, 40}, {8, 41}};
    Shader::BuiltinShaderList& set = shaderSet("Media::VertexList::setShader");
    // The enum value is the row index, so the table must keep the order of ShaderPair: ColorLit is
    // 5 and selects {5, 39}.
    const std::uint32_t* n = numbers[static_cast<int>(pair)];
    set.vertexShader(n[0]).bind();
    PixelShader& ps = set.pixelShader(n[1]);
    Direct3DService::Get().bindPixelShader(&ps, ps.shader);
}

void drawSharedQuadBytes(const void* vertices, std::size_t stride) {
    Shader::BuiltinShaderList& set = shaderSet("Media::VertexList::draw");
    VertexBufferCommon& quad = stride == 40 ? set.singleQuad40 : set.singleQuad28;
    // The length comes from the shared buffer, not the caller, so the source must hold at least
    // that many bytes. The previous quad is overwritten.
    std::memcpy(quad.vertices.data(), vertices, quad.vertices.size());
    quad.update();
    Direct3DService::Get().drawVertexBuffer(quad);
}

void drawTriangleListBytes(const void* vertices, std::size_t count, std::size_t stride) {
    // A count past 32 bits cut down to the buffer's 32-bit count would draw some other, smaller list.
    if (count > UINT32_MAX || stride > UINT32_MAX) {
        throw System::Exception::fromHResult("Direct3DService::Get().device->CreateBuffer",
                                             "Media::VertexBufferCommon::create", Platform::Gpu::E_INVALIDARG);
    }
    VertexBufferCommon list;
    list.topology = static_cast<std::uint32_t>(Platform::Gpu::PrimitiveTopology::TriangleList);
    list.create(vertices, static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(stride));
    Direct3DService::Get().drawVertexBuffer(list);
}

}  // namespace Media
