#include "effects/BorderBlurFilter.h"

namespace Effect {

BorderBlurFilter::BorderBlurFilter() { declare(L"境界ぼかし", kFilter, kVideo, kVideo, L"ぼかし", false); }

}  // namespace Effect
