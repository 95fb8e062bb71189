#include "effects/AudioBufferLoad.h"

namespace Effect {

AudioBufferLoad::AudioBufferLoad() { declare(L"オーディオバッファ", kInput, kAudio, kAudio, L"", false); }

}  // namespace Effect
