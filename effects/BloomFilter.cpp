#include "effects/BloomFilter.h"

namespace Effect {

BloomFilter::BloomFilter() {
    declare(L"発光", kFilter, kVideo, kVideo, L"光効果", true);
    lightColor.noColor = 1;
}

}  // namespace Effect
