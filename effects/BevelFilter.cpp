#include "effects/BevelFilter.h"

namespace Effect {

BevelFilter::BevelFilter() { declare(L"凸エッジ", kFilter, kVideo, kVideo, L"装飾", false); }

}  // namespace Effect
