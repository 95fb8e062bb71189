/*
 * Forwards the comparison to the platform layer and returns its result unchanged.
 */
#include "system/NaturalString.h"

#include "platform/ui/NaturalCompare.h"

namespace System {

int compareNaturalString(std::wstring_view a, std::wstring_view b) {
    return Platform::Ui::compareNaturalTextWithMarks(a, b);
}

}  // namespace System
