/*
 * Sets up a sound file input by tying its items to the playback code.
 */
#include "effects/AudioLoad.h"

namespace Effect {

AudioLoad::AudioLoad() {
    declare(L"音声ファイル", kInput, kAudio, kAudio, L"", false);
    track.notifyOnChange = 1;
    trackItem = &track;
    initialize(kMediaAudio, position, speed, &file, &loop);
}

}  // namespace Effect
