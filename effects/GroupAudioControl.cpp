#include "effects/GroupAudioControl.h"

namespace Effect {

GroupAudioControl::GroupAudioControl() {
    declare(L"グループ制御(音声)", kControl, kAudio, kAudio, L"オブジェクト制御", false);
}

}  // namespace Effect
