#include "effects/BasicAngle.h"

namespace Effect {

BasicAngle::BasicAngle() { declare(L"回転", kFilter, kVideo, kVideo, L"基本効果", false); }

}  // namespace Effect
