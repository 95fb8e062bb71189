#pragma once
// The GPU side of the vertex lists: binding a built-in shader pair through the bound-state cache and
// drawing expanded vertices through the shared single-quad buffers or a temporary triangle list.
// Video object worker thread only.

#include <cstddef>
#include <vector>

namespace Media {

enum class ShaderPair {
    TextureFlat,        // vertex shader 0, pixel shader 30
    ColorFlat,          // vertex shader 3, pixel shader 37
    TextureDepthTest,   // vertex shader 1, pixel shader 31
    ColorDepthTest,     // vertex shader 4, pixel shader 38
    TextureLit,         // vertex shader 2, pixel shader 32
    ColorLit,           // vertex shader 5, pixel shader 39
    TextureDepthWrite,  // vertex shader 7, pixel shader 40
    ColorDepthWrite,    // vertex shader 8, pixel shader 41
};

void bindShaderPair(ShaderPair pair);

// Four vertices of stride bytes (28 or 40) as a strip through the shared single-quad buffer of that size.
void drawSharedQuadBytes(const void* vertices, std::size_t stride);
// count vertices of stride bytes as a triangle list through a temporary vertex buffer. No vertex at all
// asks for a buffer of zero bytes, which the device refuses: that throws the CreateBuffer error.
void drawTriangleListBytes(const void* vertices, std::size_t count, std::size_t stride);

template <typename V>
void drawSharedQuad(const std::vector<V>& strip) {
    drawSharedQuadBytes(strip.data(), sizeof(V));
}

template <typename V>
void drawTriangleList(const std::vector<V>& list) {
    drawTriangleListBytes(list.data(), list.size(), sizeof(V));
}

}  // namespace Media
