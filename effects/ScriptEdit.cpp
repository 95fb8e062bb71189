#include "effects/ScriptEdit.h"

namespace Effect {

ScriptEdit::ScriptEdit() { declare(L"スクリプト制御", kFilter, kVideo, kVideo, L"アニメーション効果", false); }

}  // namespace Effect
