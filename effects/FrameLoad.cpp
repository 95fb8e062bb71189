#include "effects/FrameLoad.h"

namespace Effect {

FrameLoad::FrameLoad() { declare(L"フレームバッファ", kInput, kVideo, kVideo, L"", false); }

}  // namespace Effect
