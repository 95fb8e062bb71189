#include "effects/BasicAlpha.h"

namespace Effect {

BasicAlpha::BasicAlpha() { declare(L"透明度", kFilter, kVideo, kVideo, L"基本効果", false); }

}  // namespace Effect
