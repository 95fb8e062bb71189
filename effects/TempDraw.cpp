#include "effects/TempDraw.h"

namespace Effect {

TempDraw::TempDraw() { declare(L"オフスクリーン描画", kFilter, kVideo, kVideo, L"", false); }

}  // namespace Effect
