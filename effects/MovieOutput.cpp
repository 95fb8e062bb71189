/*
 * Declares an output effect whose media is picture and sound together.
 */
#include "effects/MovieOutput.h"

namespace Effect {

MovieOutput::MovieOutput() { declare(L"映像再生", kOutput, kVideoAudio, kVideoAudio, L"", false); }

}  // namespace Effect
