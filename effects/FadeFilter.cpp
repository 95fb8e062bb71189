#include "effects/FadeFilter.h"

namespace Effect {

FadeFilter::FadeFilter() { declare(L"フェード", kFilter, kVideo, kVideo, L"切り替え効果", false); }

}  // namespace Effect
