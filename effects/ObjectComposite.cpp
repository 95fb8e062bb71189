#include "effects/ObjectComposite.h"

#include <algorithm>
#include <cmath>

#include "edit/Object.h"
#include "media/RenderBuffer.h"
#include "render/RenderSection.h"
#include "render/ViewMatrices.h"

namespace Effect {

namespace {

constexpr double kMaxSide = Media::ResourceBuffer::kMaxSize;

// 2 × floor(|offset|) + 2 for the offset of a corner from the centre in pixels, within the largest texture.
std::uint32_t sideFor(double offset) {
    const double a = std::fabs(offset);
    if (!(a < kMaxSide)) return Media::ResourceBuffer::kMaxSize;  // also NaN
    return static_cast<std::uint32_t>(std::min(kMaxSide, 2.0 * std::floor(a) + 2.0));
}

}  // namespace

std::array<std::uint32_t, 2> ObjectComposite::neededSize(const Media::Matrix4& matrix, float width, float height,
                                                         std::array<std::uint32_t, 2> current) {
    const float hw = width / 2, hh = height / 2;
    Media::Float4 corners[4] = {{-hw, -hh, 0, 1}, {hw, -hh, 0, 1}, {hw, hh, 0, 1}, {-hw, hh, 0, 1}};
    Media::transformVector4Stream(corners, corners, 4, matrix);
    for (const Media::Float4& c : corners) {
        // A corner at or behind the eye has no place on the screen; its projection would be infinite or
        // mirrored.
        if (!(c.w > 0)) continue;
        current[0] = std::max(current[0], sideFor(double(c.x) / (2.0 * c.w)));
        current[1] = std::max(current[1], sideFor(double(c.y) / (2.0 * c.w)));
    }
    return current;
}

void ObjectComposite::inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) {
    if (image) {
        // The end of the range: the gathered image becomes the composite object's own.
        // The composite stands for the objects inside, which offer their own snap points.
        section.snapTarget = 0;
        out = std::move(image);
        return;
    }
    // The start of the range: the objects inside are drawn relative to the composite's placement.
    Render::SectionView view = section.view;
    section.getOutputView(view);
    position[0] = view.values[OutputView::kPositionX];
    position[1] = view.values[OutputView::kPositionY];
    position[2] = view.values[OutputView::kPositionZ];
    const Media::RenderBuffer* frame = section.view.target;
    projection = Render::getScreenMatrix(view, frame ? frame->width : 1, frame ? frame->height : 1);
    world = Render::getObjectMatrix(view);
    if (const auto group = section.view.groupObject(); group && !group->effects.empty()) {
        if (const auto* g = dynamic_cast<const Render::GroupMatrices*>(group->effects.front().get()))
            world = Media::multiplyMatrix(world, g->groupPlacement());
    }
    placement = Media::multiplyMatrix(world, Media::Matrix4::scaling(1, 1, 0));
    out.reset();
}

Media::ResourceBuffer* ObjectComposite::compositeBuffer(Render::RenderSection&, const Render::SectionView& view,
                                                        float width, float height) {
    const Media::Matrix4 matrix =
        Media::multiplyMatrix(Render::getObjectMatrix(view), Render::getScreenMatrix(view, 1, 1));
    const std::array<std::uint32_t, 2> current = {image ? image->width : 0u, image ? image->height : 0u};
    const std::array<std::uint32_t, 2> size = neededSize(matrix, width, height, current);
    if (size[0] == 0 || size[1] == 0) return image.get();
    static constexpr float kClear[4] = {0, 0, 0, 0};
    if (!image) {
        image = std::make_unique<Media::ResourceBuffer>(size[0], size[1]);
        image->clear(kClear);
    } else if (size != current) {
        // The old content stays centred in the larger image.
        const auto x = static_cast<std::int32_t>((size[0] - current[0]) / 2);
        const auto y = static_cast<std::int32_t>((size[1] - current[1]) / 2);
        image = image->createResized(size[0], size[1], x, y);
    }
    return image.get();
}

}  // namespace Effect
