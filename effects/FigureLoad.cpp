#include "effects/FigureLoad.h"

#include <algorithm>
#include <cmath>

#include "edit/Scene.h"
#include "effects/ExpandedColorFilter.h"
#include "effects/InputFileFilters.h"
#include "media/ResourceBuffer.h"
#include "media/SvgDocument.h"
#include "render/RenderSection.h"
#include "system/MessageBox.h"

namespace Effect {

void FigureLoad::inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) {
    out.reset();
    // In 32-bit floats throughout: the size of the image must not depend on the precision of the items.
    float w = static_cast<float>(size.getValue(section));
    float h = w;
    const float a = static_cast<float>(aspect.getValue(section));
    if (a > 0) w = w * (100 - a) * 0.01f;
    if (a < 0) h = w * (a + 100) * 0.01f;
    // A NaN fails both comparisons and draws nothing as well.
    if (!(w >= 1) || !(h >= 1)) return;
    // A script's movement may give a size far past the item's range: each side is held at the largest an
    // image can have, so that its pixel count stays a number an int holds.
    constexpr float kMostSide = static_cast<float>(Media::ResourceBuffer::kMaxSize);
    const auto width = static_cast<std::int32_t>(std::ceil(std::min(w, kMostSide)));
    const auto height = static_cast<std::int32_t>(std::ceil(std::min(h, kMostSide)));
    const std::array<float, 4> c = ExpandedColorFilter::lookupColor(section, *this, color);
    const float colour[4] = {c[0], c[1], c[2], 1.0f};
    if (figure.value >= 0) {
        if (!figures) return;
        const std::int32_t sceneWidth = section.scene ? section.scene->width : width;
        const std::int32_t sceneHeight = section.scene ? section.scene->height : height;
        // The figure list counts a line width that is no number as none, with round corners or without.
        out = figures->createFigureImage(figure.value, sceneWidth, sceneHeight, width, height, colour,
                                         static_cast<float>(lineWidth.getValue(section)), roundCorners.value != 0);
        return;
    }
    if (figure.value == -1 && !figure.path().empty())
        out = Media::SvgDocument::renderToBuffer(figure.path(), width, height, {colour[0], colour[1], colour[2], 1.0f},
                                                 0);
}

void FigureLoad::createResource() {
    BuiltinEffect::createResource();
    registerLayerDropFile(L"図形オブジェクト", InputFileFilters::kSvgFilter);
}

std::wstring FigureLoad::getDisplayName() const { return figure.getDisplayText(); }

bool FigureLoad::itemCommand(ItemCommandRequest& request) {
    if (request.kind == ItemCommandRequest::FileDropped) {
        // setFilePath ignores an empty path and expands a leading path variable.
        figure.setFilePath(request.path.c_str());
        return true;
    }
    if (request.kind != ItemCommandRequest::ItemChanged || request.item != &figure) return false;
    if (figure.value >= 0) return true;
    if (!figure.path().empty() && Media::SvgDocument::tryLoad(figure.path())) return true;
    // The file cannot be drawn: nothing is kept of it, and the default figure stands in its place.
    const std::int32_t fallback =
        figure.list->containsValue(1) || figure.list->empty() ? 1 : figure.list->smallestValue();
    figure.selectOption(fallback);
    Dialog::postErrorText(kUnsupportedFile);
    return false;
}

bool FigureLoad::canDropFile(const std::vector<std::wstring>& paths) const {
    return !paths.empty() && Media::SvgDocument::isSvgFile(paths.front());
}

}  // namespace Effect
