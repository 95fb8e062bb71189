/*
 * Builds row-vector matrices from a view's values and from the controls over it, computing them
 * anew on each call. The chain runs from getObjectMatrix through appendGroupPlacement into
 * getCameraMatrix, and getCameraDepth multiplies the whole of it. A control takes part only
 * through the first effect of its object; where that effect offers no usable matrices, a fallback
 * applies, down to the screen projection of the view's target. Factor order matters: in every
 * matrix product the left one acts first.
 */
#include "render/ViewMatrices.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include "edit/Object.h"
#include "effect/EffectBase.h"
#include "media/RenderBuffer.h"
#include "render/ControlMatrices.h"
#include "render/RenderSection.h"

namespace Render {

using Media::Matrix4;

namespace {

// Null for no object, an object without effects, or a first effect of another type. The pointer
// owns nothing, so the object has to outlive its use.
template <typename T>
const T* controlOf(const std::shared_ptr<Edit::Object>& object) {
    if (!object || object->effects.empty()) return nullptr;
    return dynamic_cast<const T*>(object->effects.front().get());
}

const Matrix4& identityMatrix() {
    static const Matrix4 identity = Matrix4::identity();
    return identity;
}

// Reached only as a fallback, so a view without a target throws only when no control supplies the
// projection.
Matrix4 screenOf(const SectionView& view) {
    if (!view.target) throw std::runtime_error("Render::RenderWorkerBase::RenderSection::getCameraMatrix: no target.");
    return getScreenMatrix(view, view.target->width, view.target->height);
}

// A camera that has not computed its matrices shows its range as the frame would without it.
Matrix4 cameraV(const SectionView& view) {
    const auto* camera = controlOf<CameraMatrices>(view.cameraObject());
    return camera && camera->hasCameraProjection() ? camera->cameraViewProjection() : screenOf(view);
}

// A group whose hasGroupProjection is false counts as no group at all, for its placement as well
// as its projection.
const GroupMatrices* projectedGroup(const SectionView& view) {
    const auto* g = controlOf<GroupMatrices>(view.groupObject());
    return g && g->hasGroupProjection() ? g : nullptr;
}

}  // namespace

Media::Quaternion getRotationQuaternion(const SectionView& view) {
    const auto& v = view.values;
    Media::Quaternion n = {v[SectionView::kQuaternionX], v[SectionView::kQuaternionY], v[SectionView::kQuaternionZ],
                           v[SectionView::kQuaternionW]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2] + n[3] * n[3]);
    // A zero quaternion skips the division, which would give NaN, and stays zero through the
    // products below; getScaleRotationMatrix tests for that. A quaternion of (0, 0, 0, 2) has
    // length 2 and becomes (0, 0, 0, 1).
    if (length > 0.0f) {
        for (float& c : n) c /= length;
    }
    Media::Quaternion q = Media::multiplyQuaternion(n, Media::axisAngleQuaternion(0, v[SectionView::kRotationX]));
    q = Media::multiplyQuaternion(q, Media::axisAngleQuaternion(1, v[SectionView::kRotationY]));
    return Media::multiplyQuaternion(q, Media::axisAngleQuaternion(2, v[SectionView::kRotationZ]));
}

Matrix4 getScaleRotationMatrix(const SectionView& view) {
    const auto& v = view.values;
    const Media::Quaternion q = getRotationQuaternion(view);
    // A zero orientation stays zero through the product; its rotation is zero too, so that the object
    // collapses to its position. The rotation formula alone would give the identity and draw the object
    // as if it had no rotation items.
    Matrix4 rotation;
    if (q[0] != 0.0f || q[1] != 0.0f || q[2] != 0.0f || q[3] != 0.0f) {
        rotation = Media::rotationMatrix(q);
    } else {
        // With w kept at 1, a point (x, y, z, 1) becomes (0, 0, 0, 1), which the position
        // translation can still move.
        rotation.m[3][3] = 1.0f;
    }
    return Media::multiplyMatrix(
        Matrix4::scaling(v[SectionView::kScaleX], v[SectionView::kScaleY], v[SectionView::kScaleZ]), rotation);
}

// The centre is the pivot and is subtracted in unscaled units. With centre 10, scale 2, position
// 100 and no rotation, x = 10 lands on 100 and x = 15 on 110.
Matrix4 getObjectMatrix(const SectionView& view) {
    const auto& v = view.values;
    Matrix4 m = Matrix4::translation(-v[SectionView::kCenterX], -v[SectionView::kCenterY], -v[SectionView::kCenterZ]);
    m = Media::multiplyMatrix(m, getScaleRotationMatrix(view));
    return Media::multiplyMatrix(
        m, Matrix4::translation(v[SectionView::kPositionX], v[SectionView::kPositionY], v[SectionView::kPositionZ]));
}

// Perspective whose vanishing point is the object's own x and y, while the plane z = 0 keeps its
// pixel scale. For width 1920, position x 100 and a point at x = 960, z = 0: (960 - 100) * 2048 /
// 1920 is 917.33, the last translation adds 1024 * 200 / 1920 = 106.67, and 1024 over w = 1024
// gives 1, the right edge. Both sizes must be above 0, since they divide.
Matrix4 getScreenMatrix(const SectionView& view, std::uint32_t width, std::uint32_t height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float x = view.values[SectionView::kPositionX], y = view.values[SectionView::kPositionY];
    Matrix4 p;
    p.m[0][0] = 2048.0f / w;
    p.m[1][1] = -2048.0f / h;
    p.m[2][3] = 1.0f;
    // Clip z is constant and w is z + 1024, so depth falls with distance: 51.2 / 1024 = 0.05 at z
    // = 0.
    p.m[3][2] = 51.2f;
    Matrix4 m = Media::multiplyMatrix(Matrix4::translation(-x, -y, 1024.0f), p);
    // Applied after the projection, the shift is multiplied by w and so survives the perspective
    // divide unchanged at any depth.
    return Media::multiplyMatrix(m, Matrix4::translation(2.0f * x / w, -2.0f * y / h, 0.0f));
}

Matrix4 getGroupMatrix(const SectionView& view) { return appendGroupPlacement(view, getObjectMatrix(view)); }

// A composite object decides alone: if its first effect offers no matrices, the object matrix is
// returned as it is and the group is not consulted.
Matrix4 appendGroupPlacement(const SectionView& view, const Matrix4& object) {
    if (const auto composite = view.compositeObject()) {
        const auto* c = controlOf<CompositeMatrices>(composite);
        return c ? Media::multiplyMatrix(object, c->compositePlacement()) : object;
    }
    if (const auto* g = projectedGroup(view)) return Media::multiplyMatrix(object, g->groupPlacement());
    return object;
}

// A camera object returns early, so the layer matrix is not applied under a camera. Without one,
// the group's projection is preferred to the composite's, the reverse of the order in
// appendGroupPlacement.
Matrix4 getCameraMatrix(const SectionView& view) {
    if (view.cameraObject()) return cameraV(view);
    Matrix4 projection;
    const auto* c = controlOf<CompositeMatrices>(view.compositeObject());
    if (const auto* g = projectedGroup(view)) {
        projection = g->groupProjection();
    } else if (c) {
        projection = c->compositeProjection();
    } else {
        projection = screenOf(view);
    }
    // Multiplied last, the layer matrix acts on clip space, after the projection.
    if (const auto layerMatrix = view.layerMatrix())
        projection = Media::multiplyMatrix(projection, layerMatrix->matrix);
    return projection;
}

Matrix4 getWorldMatrix(const SectionView& view) {
    const bool camera = view.cameraObject() != nullptr;
    if (const auto composite = view.compositeObject()) {
        const auto* c = controlOf<CompositeMatrices>(composite);
        // A composite object without matrices of its own still takes this branch, with the
        // identity as its world.
        const Matrix4& world = c ? c->compositeWorld() : identityMatrix();
        return Media::multiplyMatrix(world, camera ? cameraV(view) : getCameraMatrix(view));
    }
    const auto* g = projectedGroup(view);
    if (camera) return g ? Media::multiplyMatrix(g->groupPlacement(), cameraV(view)) : cameraV(view);
    if (g) return Media::multiplyMatrix(g->groupPlacement(), getCameraMatrix(view));
    // Cancels the object's own depth: at position z = 200, a point at z = 200 moves to 0, where
    // the screen projection keeps pixel scale.
    return Media::multiplyMatrix(Matrix4::translation(0, 0, -view.values[SectionView::kPositionZ]),
                                 getCameraMatrix(view));
}

Matrix4 getCameraDepth(const SectionView& view) {
    return Media::multiplyMatrix(getGroupMatrix(view), getCameraMatrix(view));
}

Matrix4 getLightMatrix(const SectionView& view, const LightRecord& light) {
    const auto* camera = controlOf<CameraMatrices>(view.cameraObject());
    // Only the object is required. If its first effect is no camera control, the light aims at the
    // origin.
    if (!view.cameraObject())
        throw std::runtime_error("Render::RenderWorkerBase::RenderSection::getLightMatrix: no camera control.");
    const std::array<float, 3> t = camera ? camera->cameraTargetPoint() : std::array<float, 3>{0, 0, 0};
    const Media::Vector3 eye = {t[0] + light.direction[0], t[1] + light.direction[1], t[2] + light.direction[2]};
    const Media::Vector3 r2 = Media::normaliseVector3({t[0] - eye[0], t[1] - eye[1], t[2] - eye[2]});
    Media::Vector3 r0 = Media::normaliseVector3(Media::crossVector3({0, 1, 0}, r2));
    // A light straight above or below the target: up would be parallel to the view; (0, 0, 1) takes over.
    if (r0[0] == 0 && r0[1] == 0 && r0[2] == 0) r0 = Media::normaliseVector3(Media::crossVector3({0, 0, 1}, r2));
    // r2 and r0 are perpendicular unit vectors, so their cross product needs no normalising.
    const Media::Vector3 r1 = Media::crossVector3(r2, r0);
    Matrix4 look = Matrix4::identity();
    // The axes go into columns because points are row vectors: each output coordinate is then the
    // dot product with one axis.
    for (std::size_t i = 0; i < 3; ++i) {
        look.m[i][0] = r0[i];
        look.m[i][1] = r1[i];
        look.m[i][2] = r2[i];
    }
    look.m[3][0] = -Media::dotVector3(r0, eye);
    look.m[3][1] = -Media::dotVector3(r1, eye);
    look.m[3][2] = -Media::dotVector3(r2, eye);
    // Orthographic, so w stays 1. With range 2000, a point 1000 to the side lands on the edge at
    // 1. With depth 4000, view depths from -2000 to 2000 map to 0 to 1, and the target, one unit
    // ahead of the eye, gets 0.50025.
    Matrix4 ortho;
    ortho.m[0][0] = 2.0f / light.range;
    ortho.m[1][1] = -2.0f / light.range;
    ortho.m[2][2] = 1.0f / light.depth;
    ortho.m[3][2] = 0.5f;
    ortho.m[3][3] = 1.0f;
    return Media::multiplyMatrix(look, ortho);
}

}  // namespace Render
