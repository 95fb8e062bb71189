#include "effects/FrameLineFilter.h"

#include "system/FileName.h"

namespace Effect {

FrameLineFilter::FrameLineFilter() { declare(kFilter, kVideo, kVideo, L"装飾", false); }

std::int32_t FrameLineFilter::getReferenceScene() const { return pattern.path().empty() ? pattern.scene : -1; }

bool FrameLineFilter::canDropFile(const std::vector<std::wstring>& paths) const {
    return paths.size() == 1 && System::FileName::findFilterIndex(pattern.fileFilter, paths.front()) > 0;
}

}  // namespace Effect
