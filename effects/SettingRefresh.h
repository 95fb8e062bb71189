#pragma once
// What an effect raises on the open edit section when one of its notify items changed and the setting
// window must show the result (other rows shown or hidden, another item's value changed): closing the
// section then rebuilds the object's rows and refreshes the timeline and the other views. The effect only
// raises the flags; the section clears them when it closes.

#include "edit/EditSection.h"

namespace Effect {

// The rows, their values, the lanes and the object-updated event. No section (an information request):
// nothing to raise.
inline void raiseSettingRefresh(Edit::EditSection* section) {
    if (!section) return;
    section->rebuildSetting = 1;
    section->refreshSettingValues = 1;
    section->refreshLanes = 1;
    section->notifyObjectUpdated = 1;
}

}  // namespace Effect
