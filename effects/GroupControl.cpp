#include "effects/GroupControl.h"

#include "render/RenderSection.h"

namespace Effect {

void GroupControl::getOutputView(OutputView& out, Render::RenderSection& section) {
    out = section.view;
    out.values[OutputView::kPositionX] += static_cast<float>(x.getValue(section));
    out.values[OutputView::kPositionY] += static_cast<float>(y.getValue(section));
    out.values[OutputView::kPositionZ] += static_cast<float>(z.getValue(section));
}

}  // namespace Effect
