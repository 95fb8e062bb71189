/*
 * Each call fetches the translation service anew and passes the text through it, or returns the
 * text as it came when translation is not active or no service instance exists.
 */
#include "system/Translation.h"

#include "system/Singleton.h"
#include "system/TranslateService.h"

namespace Window {

std::wstring translateMessage(const std::wstring& text) {
    const Translate::TranslateService* service = System::Singleton<Translate::TranslateService>::instance();
    if (!Translate::translationActive || !service) return text;
    return service->translateMessage(text);
}

std::wstring translateDialog(const std::wstring& text) {
    const Translate::TranslateService* service = System::Singleton<Translate::TranslateService>::instance();
    if (!Translate::translationActive || !service) return text;
    return service->translateDialog(text);
}

}  // namespace Window
