#include "edit/Layer.h"

namespace Edit {

bool Layer::isDefault() const {
    return hide == 0 && lock == 0 && name.empty() && x == 0 && y == 0 && volume == 100.0f && balance == 0.0f;
}

}  // namespace Edit
