#include "effects/ClipFilter.h"

namespace Effect {

ClipFilter::ClipFilter() { declare(L"クリッピング", kFilter, kVideo, kVideo, L"クリッピング", true); }

}  // namespace Effect
