/*
 * Builds the matrices entry by entry for row vectors, so row i of a rotation is where axis i ends
 * up.
 */
#include "effects/ControlMath.h"

#include <cmath>

namespace Effect::ControlMath {

using Media::Matrix4;

// A quarter turn takes +y to +z.
Matrix4 rotationX(float a) {
    const float c = std::cos(a), s = std::sin(a);
    Matrix4 m = Matrix4::identity();
    m.m[1][1] = c;
    m.m[1][2] = s;
    m.m[2][1] = -s;
    m.m[2][2] = c;
    return m;
}

// A quarter turn takes +z to +x.
Matrix4 rotationY(float a) {
    const float c = std::cos(a), s = std::sin(a);
    Matrix4 m = Matrix4::identity();
    m.m[0][0] = c;
    m.m[0][2] = -s;
    m.m[2][0] = s;
    m.m[2][2] = c;
    return m;
}

Matrix4 rotationZ(float a) {
    const float c = std::cos(a), s = std::sin(a);
    Matrix4 m = Matrix4::identity();
    m.m[0][0] = c;
    m.m[0][1] = s;
    m.m[1][0] = -s;
    m.m[1][1] = c;
    return m;
}

// w becomes z, so at z = d one unit is one pixel: x = width / 2 lands on 1. The negative y scale
// makes positive y point down.
Matrix4 cameraProjection(float d, float width, float height) {
    Matrix4 p;
    p.m[0][0] = 2 * d / width;
    p.m[1][1] = -2 * d / height;
    p.m[2][3] = 1;
    p.m[3][2] = d / 20;
    return p;
}

}  // namespace Effect::ControlMath
