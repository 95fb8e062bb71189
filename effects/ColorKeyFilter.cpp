#include "effects/ColorKeyFilter.h"

namespace Effect {

ColorKeyFilter::ColorKeyFilter() {
    declare(L"カラーキー", kFilter, kVideo, kVideo, L"抽出", false);
    keyColor.noColor = 1;
}

}  // namespace Effect
