#pragma once
// A language loaded for the length of a test: its tables written as a language file into a fresh folder,
// the language folder pointed there and the translation service made with it. At the end no language is
// active and the language folder is the one before.

#include <optional>
#include <string>

#include "support/TempDir.h"
#include "system/Config.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"

namespace Test {

class TestLanguage {
public:
    // tables: the language file's sections, such as "[Dialog]\n名前=Name\n".
    explicit TestLanguage(const std::string& tables) : previous_(System::FileName::getVariable(L"%Language%")) {
        folder_.write("test.mbl2", tables);
        System::FileName::setVariable(L"%Language%", folder_.path().wstring());
        document_.get().findOrAddValue("Translate", "Language").text = "test";
        service_.emplace();
    }
    ~TestLanguage() {
        service_.reset();
        System::FileName::setVariable(L"%Language%", previous_);
        Translate::translationActive = false;
    }
    TestLanguage(const TestLanguage&) = delete;
    TestLanguage& operator=(const TestLanguage&) = delete;

    Translate::TranslateService& service() { return *System::Singleton<Translate::TranslateService>::instance(); }

private:
    TempDir folder_;
    std::wstring previous_;
    System::Config::DocumentReference document_;
    std::optional<System::Singleton<Translate::TranslateService>> service_;
};

}  // namespace Test
