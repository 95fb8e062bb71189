#include "effects/PolarFilter.h"

namespace Effect {

PolarFilter::PolarFilter() { declare(L"極座標変換", kFilter, kVideo, kVideo, L"変形", false); }

}  // namespace Effect
