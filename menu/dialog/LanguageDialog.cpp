#include "menu/dialog/LanguageDialog.h"

#include <algorithm>

#include "system/Singleton.h"
#include "system/TextUtil.h"
#include "system/TranslateService.h"
#include "window/dialog/DialogItems.h"

namespace Dialog {

bool LanguageDialog::show() {
    Translate::TranslateService* translate = System::Singleton<Translate::TranslateService>::instance();
    if (!translate) return false;
    const std::vector<std::wstring> languages = translate->getLanguageList();
    DialogItemListBox* choice = addListBox(L"言語", 0);
    for (const std::wstring& language : languages) choice->addString(language);
    const std::wstring current = translate->language.value();
    // The language's file is loaded whatever the letter case of its name in the setting (one edited by hand,
    // say): an entry that differs only in case is the language shown now, unless one matches exactly.
    for (const bool exact : {false, true})
        for (std::size_t i = 1; i < languages.size() && !current.empty(); ++i)
            if (exact ? languages[i] == current : System::equalsIgnoringCase(languages[i], current))
                choice->selected = static_cast<std::int32_t>(i);
    mode = AlwaysOk;
    if (!create(0, 0)) return false;
    const std::size_t chosen = static_cast<std::size_t>(std::max(choice->selected, 0));
    translate->language = chosen == 0 || chosen >= languages.size() ? std::wstring() : languages[chosen];
    translate->applyLanguage();
    return true;
}

bool showLanguageDialog() {
    LanguageDialog dialog;
    dialog.title = LanguageDialog::kTitle;
    return dialog.show();
}

}  // namespace Dialog
