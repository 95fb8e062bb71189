#include "effects/DropShadowFilter.h"

namespace Effect {

DropShadowFilter::DropShadowFilter() { declare(L"ドロップシャドウ", kFilter, kVideo, kVideo, L"装飾", false); }

}  // namespace Effect
