#include "effects/GroupAudioControl.h"

#include "edit/Object.h"
#include "effects/SoundLevels.h"
#include "render/RenderSection.h"

namespace Effect {

void GroupAudioControl::controlAudio(Render::RenderSection& section) {
    float left = static_cast<float>(soundVolume(volume, section) * 0.01);
    float right = left;
    const double p = soundBalance(balance, section);
    if (p > 0) left = static_cast<float>(left * (100 - p) * 0.01);
    if (p < 0) right = static_cast<float>(right * (100 + p) * 0.01);
    // The walk names the enclosing group while it queues this one; its task ran before this one.
    const auto& enclosing = section.groupAudioObject;
    if (enclosing && enclosing != section.currentObject && !enclosing->effects.empty()) {
        if (const auto* parent = dynamic_cast<const GroupAudioControl*>(enclosing->effects.front().get())) {
            left *= parent->leftGain;
            right *= parent->rightGain;
        }
    }
    leftGain = left;
    rightGain = right;
}

}  // namespace Effect
