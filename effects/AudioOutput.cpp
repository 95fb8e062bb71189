#include "effects/AudioOutput.h"

namespace Effect {

AudioOutput::AudioOutput() { declare(L"音声再生", kOutput, kAudio, kAudio, L"", false); }

}  // namespace Effect
