#include "effects/LightFilter.h"

namespace Effect {

LightFilter::LightFilter() { declare(L"ライト", kFilter, kVideo, kVideo, L"光効果", false); }

}  // namespace Effect
