#include "effects/ImageLoop.h"

namespace Effect {

ImageLoop::ImageLoop() { declare(L"画像ループ", kFilter, kVideo, kVideo, L"配置", false); }

}  // namespace Effect
