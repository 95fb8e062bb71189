#include "effects/FigureLoad.h"

namespace Effect {

FigureLoad::FigureLoad() {
    declare(L"図形", kInput, kVideo, kVideo, L"", false);
    // A new file must be checked (and refused when unreadable) as soon as it is chosen.
    figure.notifyOnChange = 1;
}

}  // namespace Effect
