#include "effects/TempBufferOutput.h"

namespace Effect {

TempBufferOutput::TempBufferOutput() { declare(L"仮想バッファ出力", kOutput, kVideo, kVideo, L"", false); }

}  // namespace Effect
