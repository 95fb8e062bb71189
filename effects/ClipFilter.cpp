#include "effects/ClipFilter.h"

#include <array>
#include <cmath>

#include "edit/Scene.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

void ClipFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                             std::unique_ptr<Media::ResourceBuffer>&& in) {
    auto nearest = [&](const EffectItemNumber& item) {
        return static_cast<std::int32_t>(std::lround(item.getValue(section)));
    };
    const std::int32_t t = nearest(top), b = nearest(bottom), l = nearest(left), r = nearest(right);
    if (!in || (t == 0 && b == 0 && l == 0 && r == 0)) {
        out = std::move(in);
        return;
    }
    const auto w = static_cast<std::int32_t>(in->width), h = static_cast<std::int32_t>(in->height);
    const std::int32_t x0 = l, x1 = w - r, y0 = t, y1 = h - b;
    const bool empty = x1 - x0 < 1 || y1 - y0 < 1;

    if (section.filterObjectMode) {
        // The image is the frame: it keeps its size, and what was cut shows the background.
        const std::array<float, 4> colour = section.scene ? section.scene->background : std::array<float, 4>{};
        if (empty) {
            in->clear(colour.data());
        } else {
            in->clearRect(colour.data(), 0, 0, x0, h);
            in->clearRect(colour.data(), 0, 0, w, y0);
            in->clearRect(colour.data(), x1, 0, w, h);
            in->clearRect(colour.data(), 0, y1, w, h);
        }
        out = std::move(in);
        return;
    }
    if (empty) {
        out.reset();  // nothing left to draw: the chain ends here
        return;
    }
    auto kept = std::make_unique<Media::ResourceBuffer>(static_cast<std::uint32_t>(x1 - x0),
                                                        static_cast<std::uint32_t>(y1 - y0));
    kept->copyRegionFrom(*in, static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0), kept->width,
                         kept->height);
    if (!moveCenter.value) {
        // Keep the remaining pixels where they were on screen.
        section.view.values[OutputView::kCenterX] -= static_cast<float>(l - r) / 2.0f;
        section.view.values[OutputView::kCenterY] -= static_cast<float>(t - b) / 2.0f;
    }
    in.reset();
    out = std::move(kept);
}

}  // namespace Effect
