#include "effect/EffectTranslation.h"

#include "system/Singleton.h"
#include "system/TranslateService.h"

namespace Effect {

namespace {

const Translate::TranslateService* activeService() {
    if (!Translate::translationActive) return nullptr;
    return System::Singleton<Translate::TranslateService>::instance();
}

}  // namespace

std::wstring translateInSection(const std::wstring& text, const std::wstring& section) {
    const Translate::TranslateService* service = activeService();
    return service ? service->translateSection(text, section) : text;
}

std::wstring translateEffectText(const std::wstring& text) {
    const Translate::TranslateService* service = activeService();
    return service ? service->translateEffect(text) : text;
}

}  // namespace Effect
