#include "effects/BasicMove.h"

namespace Effect {

BasicMove::BasicMove() { declare(L"座標", kFilter, kVideo, kVideo, L"基本効果", false); }

}  // namespace Effect
