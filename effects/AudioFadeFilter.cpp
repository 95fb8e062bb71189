#include "effects/AudioFadeFilter.h"

namespace Effect {

AudioFadeFilter::AudioFadeFilter() { declare(L"音量フェード", kFilter, kAudio, kAudio, L"音声効果", true); }

}  // namespace Effect
