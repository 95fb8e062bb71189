#include "effects/TimeControl.h"

#include "effect/Movements.h"

namespace Effect {

TimeControl::TimeControl() {
    declare(kControl, kVideoAudio, kVideoAudio, L"オブジェクト制御", false);
    subMedia = kSubMediaTime;
}

void TimeControl::onRegister(EffectDefine& /*define*/) {
    position.assignMovement(Movements::linearSpeed());
    position.setPointCount(2);
    position.setValue(0, 0);
    position.setValue(100, 1);
}

}  // namespace Effect
