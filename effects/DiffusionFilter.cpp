#include "effects/DiffusionFilter.h"

namespace Effect {

DiffusionFilter::DiffusionFilter() { declare(L"拡散光", kFilter, kVideo, kVideo, L"光効果", true); }

}  // namespace Effect
