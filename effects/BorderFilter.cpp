#include "effects/BorderFilter.h"

#include "system/FileName.h"

namespace Effect {

BorderFilter::BorderFilter() { declare(kFilter, kVideo, kVideo, L"装飾", false); }

std::int32_t BorderFilter::getReferenceScene() const { return pattern.path().empty() ? pattern.scene : -1; }

bool BorderFilter::canDropFile(const std::vector<std::wstring>& paths) const {
    return paths.size() == 1 && System::FileName::findFilterIndex(pattern.fileFilter, paths.front()) > 0;
}

}  // namespace Effect
