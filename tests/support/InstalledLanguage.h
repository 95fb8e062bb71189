#pragma once
// A language file installed into the running program as a user installs one, for the length of a scope:
// written into the test's folder and registered with the program's own translation service (the "language
// set" box it shows taken); at the end of the scope the program is back on no language.

#include <string>

#include "platform/ui/Application.h"
#include "platform/ui/TestHooks.h"
#include "support/TempDir.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"

namespace Test {

class InstalledLanguage {
public:
    // tables: the language file's sections, such as "[Menu]\n編集=Edit\n".
    InstalledLanguage(TempDir& dir, const std::string& tables)
        : service_(System::Singleton<Translate::TranslateService>::instance()) {
        if (!service_) return;
        service_->registerLanguageFile(System::utf8ToWide(dir.write("Names.mbl2", tables).string()));
        Platform::Ui::processPendingMessages();
        (void)Platform::Ui::Testing::takeMessageBoxes();
    }
    ~InstalledLanguage() {
        if (!service_) return;
        service_->language = L"";
        service_->applyLanguage();
    }
    InstalledLanguage(const InstalledLanguage&) = delete;
    InstalledLanguage& operator=(const InstalledLanguage&) = delete;

    // Whether the language took: the service was there and a language is now active.
    bool active() const { return service_ && Translate::translationActive; }

private:
    Translate::TranslateService* service_;
};

}  // namespace Test
