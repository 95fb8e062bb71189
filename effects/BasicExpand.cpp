#include "effects/BasicExpand.h"

namespace Effect {

BasicExpand::BasicExpand() { declare(L"領域拡張", kFilter, kVideo, kVideo, L"基本効果", false); }

}  // namespace Effect
