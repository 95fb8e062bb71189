#include "effects/ChromaKeyFilter.h"

namespace Effect {

ChromaKeyFilter::ChromaKeyFilter() {
    declare(L"クロマキー", kFilter, kVideo, kVideo, L"抽出", false);
    keyColor.noColor = 1;
}

}  // namespace Effect
