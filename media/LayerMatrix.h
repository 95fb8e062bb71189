#pragma once
// A layer's X and Y offset as a translation applied after the projection: the matrix moves clip space by
// (2X / scene width, -2Y / scene height). Made by the render walk for layers with an offset and shared by
// the section copies of that layer's objects. A plain value: any thread.

#include <cstdint>

#include "media/VectorMath.h"

namespace Media {

struct LayerMatrix {
    Matrix4 matrix = Matrix4::identity();
    std::int32_t x = 0;
    std::int32_t y = 0;
};

}  // namespace Media
