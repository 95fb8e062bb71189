#include "effects/ObjectDivide.h"

namespace Effect {

ObjectDivide::ObjectDivide() { declare(L"オブジェクト分割", kFilter, kVideo, kVideo, L"配置", false); }

}  // namespace Effect
