#include "menu/dialog/AliasDialog.h"

namespace Dialog {

AliasDialog::AliasDialog(const std::wstring& subject) : titleText_(translate(L"エイリアスを作成") + L" - " + subject) {
    title = titleText_.c_str();
}

bool AliasDialog::input(std::wstring& name, std::wstring& label, const std::vector<std::wstring>& labels) {
    return InputNameLabelFolderDialog::input(L"エイリアス名", name, label, labels);
}

bool showAliasNameDialog(Edit::NameLabelRequest& request) {
    InputNameLabelFolderDialog dialog;
    dialog.title = request.title.c_str();
    const std::wstring caption = request.caption.empty() ? std::wstring(L"エイリアス名") : request.caption;
    return dialog.input(caption.c_str(), request.name, request.label, request.labels);
}

}  // namespace Dialog
