#include "effects/AngleClipFilter.h"

namespace Effect {

AngleClipFilter::AngleClipFilter() { declare(L"扇クリッピング", kFilter, kVideo, kVideo, L"クリッピング", true); }

}  // namespace Effect
