#include "effects/MotionBlurFilter.h"

namespace Effect {

MotionBlurFilter::MotionBlurFilter() { declare(L"モーションブラー", kFilter, kVideo, kVideo, L"ぼかし", true); }

}  // namespace Effect
