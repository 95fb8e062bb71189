#pragma once
// The matrices the camera and group controls and the camera lights are built from: turns about one axis
// and the perspective of a focal distance (the look-to matrix is Media::lookToMatrix). Row vectors
// (p' = p · M) as in media/VectorMath.h; angles in radians. Pure functions, any thread.

#include <algorithm>
#include <cmath>
#include <limits>

#include "media/VectorMath.h"

namespace Effect::ControlMath {

// Degrees to radians with the single-precision factor the controls use.
inline constexpr float kDegree = 0.017453292f;

// A value a script may have moved to any number, as a float: one that is no number counts 0 and one past
// limit either way (infinite included) is held there.
inline float heldWithin(double value, double limit) {
    if (std::isnan(value)) return 0;
    return static_cast<float>(std::clamp(value, -limit, limit));
}

// A row's value as a place in pixels: a script may move it to any number, and one that is no number places
// as 0 does while one past any scene is held far out, so that no infinity reaches the matrices or shaders.
inline float heldPosition(double value) { return heldWithin(value, 1.0e9); }

// A scale or opacity factor worked out in double precision: one that is no number counts 0 and one past
// 65536 either way is held there. An object scaled further has no more to show (a pixel of its image already
// covers any frame) while its corners, thousands of frames out, would no longer be clipped to the frame in
// single precision where the drawing meets it.
inline float heldFactor(double value) { return heldWithin(value, 65536.0); }

// A row's value as a turn in degrees: one that is no finite number is none, and one past any float is
// taken a whole number of turns nearer 0 (the same turn); the rest are kept as they are, as scripts read
// them back.
inline float heldAngle(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    if (std::abs(degrees) > std::numeric_limits<float>::max()) degrees = std::fmod(degrees, 360.0);
    return static_cast<float>(degrees);
}

Media::Matrix4 rotationX(float radians);
Media::Matrix4 rotationY(float radians);
Media::Matrix4 rotationZ(float radians);

// The camera perspective of focal distance d for a width × height frame: view space to clip space, depth
// d / 20 / z (1 on the near plane d / 20, falling towards 0 far away).
Media::Matrix4 cameraProjection(float d, float width, float height);

}  // namespace Effect::ControlMath
