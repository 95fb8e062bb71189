#include "effects/BasicScale.h"

namespace Effect {

BasicScale::BasicScale() { declare(L"拡大率", kFilter, kVideo, kVideo, L"基本効果", false); }

}  // namespace Effect
