#pragma once
// The matrices an object is drawn with, as functions of its view alone: the placement, the screen projection,
// the placement combined with the group or composite control in force, the camera's view-projection (or the
// screen projection with the layer offset), the world matrix, the depth matrix the walk orders objects under
// a camera by, and a light's view-projection for shadow maps.
//
// Row vectors, p' = p × M; in A × B, A applies first (media/VectorMath.h). The controls are read through
// render/ControlMatrices.h on the view's camera, group and composite objects. Thread-safe as far as those
// objects are: the caller holds the frame's edit lock.

#include <cstdint>

#include "media/VectorMath.h"

namespace Render {

struct SectionView;

// The orientation quaternion (normalised) followed by the rotations about x, y and z, in that order.
Media::Quaternion getRotationQuaternion(const SectionView& view);
// Scale, then the rotation.
Media::Matrix4 getScaleRotationMatrix(const SectionView& view);
// The centre to the origin, scale and rotation, then the position.
Media::Matrix4 getObjectMatrix(const SectionView& view);
// The default projection of a width × height frame: 2048 / width, −2048 / height, the eye 1024 in front.
Media::Matrix4 getScreenMatrix(const SectionView& view, std::uint32_t width, std::uint32_t height);
// The object matrix combined with the placement of the composite or else the group control in force.
Media::Matrix4 getGroupMatrix(const SectionView& view);
// An object's own matrix followed by the placement of the composite or else the group control in force.
Media::Matrix4 appendGroupPlacement(const SectionView& view, const Media::Matrix4& object);
// The camera control's view-projection; else the group's or the composite's projection, or the screen
// projection of the view's target (none: throws), followed by the layer offset.
Media::Matrix4 getCameraMatrix(const SectionView& view);
// The group's or the composite's world placement (T(0, 0, −z) without either) × the camera matrix.
Media::Matrix4 getWorldMatrix(const SectionView& view);
// Group matrix × camera matrix: object to clip space.
Media::Matrix4 getCameraDepth(const SectionView& view);

// A light for shadow maps: the direction towards the light (a unit vector), the shadow range and the shadow
// depth range.
struct LightRecord {
    float direction[3] = {0, 0, 0};
    float range = 1;
    float depth = 1;
};
// The light's view-projection, looking from the camera target plus the direction at the target. Without a
// camera-control object there is no light matrix: throws.
Media::Matrix4 getLightMatrix(const SectionView& view, const LightRecord& light);

}  // namespace Render
