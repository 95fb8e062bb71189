#include "effects/AudioMonoFilter.h"

namespace Effect {

AudioMonoFilter::AudioMonoFilter() { declare(L"モノラル化", kFilter, kAudio, kAudio, L"音声効果", true); }

}  // namespace Effect
