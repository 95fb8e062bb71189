#include "effects/BasicInvert.h"

namespace Effect {

BasicInvert::BasicInvert() { declare(L"反転", kFilter, kVideo, kVideo, L"基本効果", true); }

}  // namespace Effect
