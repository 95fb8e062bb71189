#include "effects/ParticleOutput.h"

namespace Effect {

ParticleOutput::ParticleOutput() { declare(L"パーティクル出力", kOutput, kVideo, kVideo, L"", false); }

}  // namespace Effect
