#include "effects/MonochromeFilter.h"

namespace Effect {

MonochromeFilter::MonochromeFilter() { declare(L"単色化", kFilter, kVideo, kVideo, L"色調整", true); }

}  // namespace Effect
