#include "effects/ParticleOutput.h"

#include "effect/EffectService.h"

namespace Effect {

ParticleOutput::ParticleOutput() {
    declare(kOutput, kVideo, kVideo, L"", false);
    setPlacementItems(&position, &zoom, &angle);
}

const EffectDefine* ParticleOutput::getDefaultInputEffect() const {
    EffectService* service = EffectService::instance();
    return service ? service->tryFindEffect(L"図形") : nullptr;
}

}  // namespace Effect
