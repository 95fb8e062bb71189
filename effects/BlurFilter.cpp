#include "effects/BlurFilter.h"

namespace Effect {

BlurFilter::BlurFilter() { declare(L"放射ブラー", kFilter, kVideo, kVideo, L"ぼかし", true); }

}  // namespace Effect
