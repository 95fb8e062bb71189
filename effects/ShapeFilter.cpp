#include "effects/ShapeFilter.h"

namespace Effect {

ShapeFilter::ShapeFilter() { declare(L"シャープ", kFilter, kVideo, kVideo, L"加工", true); }

}  // namespace Effect
