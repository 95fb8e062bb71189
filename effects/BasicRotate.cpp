#include "effects/BasicRotate.h"

namespace Effect {

BasicRotate::BasicRotate() { declare(L"ローテーション", kFilter, kVideo, kVideo, L"基本効果", true); }

}  // namespace Effect
