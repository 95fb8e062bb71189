#include "effects/BasicOutput.h"

namespace Effect {

BasicOutput::BasicOutput() { setPlacementItems(&position, &zoom, &rotationZ); }

}  // namespace Effect
