#include "effects/LineClipFilter.h"

namespace Effect {

LineClipFilter::LineClipFilter() { declare(L"斜めクリッピング", kFilter, kVideo, kVideo, L"クリッピング", true); }

}  // namespace Effect
