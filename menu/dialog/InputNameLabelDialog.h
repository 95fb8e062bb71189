#pragma once
// The name and label questions: a required name field and a label combo box offering the known labels.
// Dialog::InputNameLabelDialog names palettes (the label is one level); Dialog::InputNameLabelFolderDialog
// names presets, preset colours and aliases, whose label is a folder path of levels joined by single
// backslashes. The caller sets the title before input; the values change only on OK. Main thread only.

#include <string>
#include <vector>

#include "window/dialog/DialogItems.h"
#include "window/dialog/DialogTemplate.h"

namespace Dialog {

class InputNameLabelDialog : public DialogTemplate {
public:
    // "パレット名" and "ラベル"; true on OK with both written back.
    bool input(std::wstring& name, std::wstring& label, const std::vector<std::wstring>& labels);
};

class InputNameLabelFolderDialog : public DialogTemplate {
public:
    // The name captioned by the caller ("プリセット名", "エイリアス名") and the folder label "ラベル".
    bool input(const wchar_t* caption, std::wstring& name, std::wstring& label,
               const std::vector<std::wstring>& labels);
};

}  // namespace Dialog
