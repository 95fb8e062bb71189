#include "effects/AudioVolume.h"

namespace Effect {

AudioVolume::AudioVolume() { declare(L"音量調整", kFilter, kAudio, kAudio, L"音声効果", true); }

}  // namespace Effect
