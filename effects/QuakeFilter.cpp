#include "effects/QuakeFilter.h"

namespace Effect {

QuakeFilter::QuakeFilter() { declare(L"振動", kFilter, kVideo, kVideo, L"アニメーション効果", false); }

}  // namespace Effect
