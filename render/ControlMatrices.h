#pragma once
// What the render section reads of the control effects that act on an object's placement: the camera
// control's view-projection and target point, a group control's placement and projection and the
// enclosing group's layer, an object composite's placement, projection and world matrices. The control
// effects implement these next to their own state; the section finds them on an object's first effect by
// a dynamic cast. An object whose effect does not offer them (or has not computed them for a frame) counts as the
// identity placement under the screen projection of the object's frame.
// Read on the video object thread and the walk thread while the frame holds the edit lock.

#include <array>
#include <cstdint>

#include "media/VectorMath.h"

namespace Render {

class CameraMatrices {
public:
    virtual const Media::Matrix4& cameraViewProjection() const = 0;
    virtual std::array<float, 3> cameraTargetPoint() const = 0;
    // False until the camera computed its view-projection for a frame.
    virtual bool hasCameraProjection() const { return true; }

protected:
    ~CameraMatrices() = default;
};

class GroupMatrices {
public:
    virtual const Media::Matrix4& groupPlacement() const = 0;
    virtual const Media::Matrix4& groupProjection() const = 0;
    // False until the group computed its projection for a frame; the objects then keep the screen
    // projection of their own frame.
    virtual bool hasGroupProjection() const { return true; }
    // The layer of the group-control object that encloses this one, or -1; the walk records it when it
    // meets the group.
    virtual std::int32_t enclosingGroupLayer() const = 0;
    virtual void setEnclosingGroupLayer(std::int32_t layer) = 0;
    // The first frame of that object, -1 when none is recorded: the enclosing group is looked up there,
    // so that an object of the range that a time control shows at another moment still meets the group
    // the walk met, not whatever its layer holds at that moment.
    virtual std::int32_t enclosingGroupStart() const { return -1; }
    virtual void setEnclosingGroupStart(std::int32_t /*frame*/) {}

protected:
    ~GroupMatrices() = default;
};

class CompositeMatrices {
public:
    virtual const Media::Matrix4& compositePlacement() const = 0;
    virtual const Media::Matrix4& compositeProjection() const = 0;
    virtual const Media::Matrix4& compositeWorld() const = 0;

protected:
    ~CompositeMatrices() = default;
};

}  // namespace Render
