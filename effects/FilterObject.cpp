#include "effects/FilterObject.h"

#include "effect/EffectDefine.h"

namespace Effect {

FilterObject::FilterObject() { declare(kControl, kVideoAudio, kVideoAudio, L"", true); }

void FilterObject::onRegister(EffectDefine& define) { define.filterObject = true; }

}  // namespace Effect
