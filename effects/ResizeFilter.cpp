#include "effects/ResizeFilter.h"

namespace Effect {

ResizeFilter::ResizeFilter() { declare(L"リサイズ", kFilter, kVideo, kVideo, L"変形", false); }

}  // namespace Effect
