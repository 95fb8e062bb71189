#include "effects/ColorFilter.h"

namespace Effect {

ColorFilter::ColorFilter() { declare(L"色調補正", kFilter, kVideo, kVideo, L"色調整", true); }

}  // namespace Effect
