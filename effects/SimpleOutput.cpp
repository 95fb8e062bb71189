#include "effects/SimpleOutput.h"

namespace Effect {

SimpleOutput::SimpleOutput() { declare(L"基本出力", kOutput, kVideo, kVideo, L"", false); }

}  // namespace Effect
