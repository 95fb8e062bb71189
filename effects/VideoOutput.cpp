/*
 * Declares the standard output effect as taking and giving video.
 */
#include "effects/VideoOutput.h"

namespace Effect {

VideoOutput::VideoOutput() { declare(L"標準描画", kOutput, kVideo, kVideo, L"", false); }

}  // namespace Effect
