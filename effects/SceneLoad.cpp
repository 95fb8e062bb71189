#include "effects/SceneLoad.h"

namespace Effect {

SceneLoad::SceneLoad() {
    declare(L"シーン", kInput, kVideoAudio, kVideoAudio, L"", false);
    scene.maximum = 1000000;
    scene.notifyOnChange = 1;
    initialize(kMediaVideo, position, speed, nullptr, &loop);
}

}  // namespace Effect
