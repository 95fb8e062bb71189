#include "effects/ColorChangeFilter.h"

namespace Effect {

ColorChangeFilter::ColorChangeFilter() {
    declare(L"特定色域変換", kFilter, kVideo, kVideo, L"色調整", true);
    before.noColor = 1;
}

}  // namespace Effect
