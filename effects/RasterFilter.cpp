#include "effects/RasterFilter.h"

namespace Effect {

RasterFilter::RasterFilter() { declare(L"ラスター", kFilter, kVideo, kVideo, L"変形", true); }

}  // namespace Effect
