#include "effects/NoiseReductionFilter.h"

namespace Effect {

NoiseReductionFilter::NoiseReductionFilter() { declare(L"ノイズ除去", kFilter, kVideo, kVideo, L"加工", true); }

}  // namespace Effect
