#include "effects/GroupControl.h"

#include "edit/Object.h"
#include "effects/ControlMath.h"
#include "effects/FilterPasses.h"
#include "media/RenderBuffer.h"
#include "render/RenderSection.h"
#include "render/ViewMatrices.h"

namespace Effect {

void GroupControl::getOutputView(OutputView& out, Render::RenderSection& section) {
    out = section.view;
    // Held as the placement below holds them, so the anchor stands where the range is drawn.
    out.values[OutputView::kPositionX] += ControlMath::heldPosition(x.getValue(section));
    out.values[OutputView::kPositionY] += ControlMath::heldPosition(y.getValue(section));
    out.values[OutputView::kPositionZ] += ControlMath::heldPosition(z.getValue(section));
}

void GroupControl::controlVideo(Render::RenderSection& section) {
    using namespace ControlMath;
    // A script may move the position to any number: no number places as 0, one past any scene far out.
    const float px = heldPosition(x.getValue(section));
    const float py = heldPosition(y.getValue(section));
    const float pz = heldPosition(z.getValue(section));
    // A turn that is no finite number is none, one past any float a whole number of turns nearer 0; a zoom
    // that is no number is 0, an infinite one the item's largest and one past any scene is held far out.
    const float rx = heldAngle(rotationX.getValue(section));
    const float ry = heldAngle(rotationY.getValue(section));
    const float rz = heldAngle(rotationZ.getValue(section));
    const float zoomPercent = heldFactor(FilterPasses::finiteValue(zoom, section));
    const float s = zoomPercent * 0.01f;
    Media::Matrix4 m =
        Media::multiplyMatrix(ControlMath::rotationZ(rz * kDegree), ControlMath::rotationY(ry * kDegree));
    m = Media::multiplyMatrix(m, ControlMath::rotationX(rx * kDegree));
    m = Media::multiplyMatrix(m, Media::Matrix4::scaling(s, s, s));
    m = Media::multiplyMatrix(m, Media::Matrix4::translation(px, py, pz));
    const bool ownFlat = zoomPercent == 100.0f && pz == 0.0f && rz == 0.0f && ry == 0.0f && rx == 0.0f;

    // The walk queues this task while the section still names the enclosing group; its task ran first.
    const GroupControl* parent = nullptr;
    const std::shared_ptr<Edit::Object> enclosing = section.view.groupObject();
    if (enclosing && enclosing != section.currentObject && !enclosing->effects.empty())
        parent = dynamic_cast<const GroupControl*>(enclosing->effects.front().get());
    if (parent && parent->projected_) {
        placement_ = Media::multiplyMatrix(m, parent->placement_);
        projection_ = parent->projection_;
        flat_ = parent->flat_ && ownFlat;
    } else {
        // The screen projection with its eye 1024 in front of the group's position: the range converges
        // there rather than at the frame centre, and a point at Z = 0 keeps its pixel.
        Render::SectionView at = Render::SectionView::initial();
        at.values[OutputView::kPositionX] = px;
        at.values[OutputView::kPositionY] = py;
        const Media::RenderBuffer* frame = section.view.target;
        placement_ = m;
        projection_ = frame ? Render::getScreenMatrix(at, frame->width, frame->height) : Media::Matrix4::identity();
        flat_ = ownFlat;
    }
    projected_ = (parent && parent->projected_) || section.view.target != nullptr;
}

}  // namespace Effect
