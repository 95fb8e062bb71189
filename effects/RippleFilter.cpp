#include "effects/RippleFilter.h"

namespace Effect {

RippleFilter::RippleFilter() { declare(L"波紋", kFilter, kVideo, kVideo, L"変形", true); }

}  // namespace Effect
