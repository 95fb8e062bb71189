#include "effects/MovieLoad.h"

namespace Effect {

MovieLoad::MovieLoad() {
    declare(L"動画ファイル", kInput, kVideoAudio, kVideoAudio, L"", false);
    track.notifyOnChange = 1;
    trackItem = &track;
    initialize(kMediaVideo, position, speed, &file, &loop);
}

}  // namespace Effect
