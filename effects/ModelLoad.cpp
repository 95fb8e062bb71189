#include "effects/ModelLoad.h"

namespace Effect {

ModelLoad::ModelLoad() { declare(L"モデルファイル", kInput, kVideo, kVideo, L"", false); }

}  // namespace Effect
