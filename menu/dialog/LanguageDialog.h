#pragma once
// Dialog::LanguageDialog: the interface language: "Default" (the built-in texts) or one of the language
// files. OK stores the choice and applies it at once. Main thread only.

#include "window/dialog/DialogTemplate.h"

namespace Dialog {

class LanguageDialog : public DialogTemplate {
public:
    static constexpr const wchar_t* kTitle = L"言語の設定";
    // "Default" and the language files; OK stores the choice ("" for Default) and applies it at once.
    bool show();
};

bool showLanguageDialog();

}  // namespace Dialog
