#include "effects/BeforeObjectLoad.h"

namespace Effect {

BeforeObjectLoad::BeforeObjectLoad() { declare(L"直前オブジェクト", kInput, kVideo, kVideo, L"", false); }

}  // namespace Effect
