#include "effects/BokashiFilter.h"

namespace Effect {

BokashiFilter::BokashiFilter() { declare(L"ぼかし", kFilter, kVideo, kVideo, L"ぼかし", true); }

}  // namespace Effect
