#pragma once
// The matrices the camera and group controls and the camera lights are built from: turns about one axis
// and the perspective of a focal distance (the look-to matrix is Media::lookToMatrix). Row vectors
// (p' = p · M) as in media/VectorMath.h; angles in radians. Pure functions, any thread.

#include "media/VectorMath.h"

namespace Effect::ControlMath {

// Degrees to radians with the single-precision factor the controls use.
inline constexpr float kDegree = 0.017453292f;

Media::Matrix4 rotationX(float radians);
Media::Matrix4 rotationY(float radians);
Media::Matrix4 rotationZ(float radians);

// The camera perspective of focal distance d for a width × height frame: view space to clip space, depth
// d / 20 / z (1 on the near plane d / 20, falling towards 0 far away).
Media::Matrix4 cameraProjection(float d, float width, float height);

}  // namespace Effect::ControlMath
