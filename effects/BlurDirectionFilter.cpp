#include "effects/BlurDirectionFilter.h"

namespace Effect {

BlurDirectionFilter::BlurDirectionFilter() { declare(L"方向ブラー", kFilter, kVideo, kVideo, L"ぼかし", true); }

}  // namespace Effect
