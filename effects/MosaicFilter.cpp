#include "effects/MosaicFilter.h"

namespace Effect {

MosaicFilter::MosaicFilter() { declare(L"モザイク", kFilter, kVideo, kVideo, L"加工", true); }

}  // namespace Effect
