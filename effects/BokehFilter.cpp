#include "effects/BokehFilter.h"

namespace Effect {

BokehFilter::BokehFilter() { declare(L"レンズブラー", kFilter, kVideo, kVideo, L"ぼかし", true); }

}  // namespace Effect
