/*
 * Asks for the name and folder of a new alias by giving the shared name-and-folder dialog a title
 * and a caption.
 */
#include "menu/dialog/AliasDialog.h"

namespace Dialog {

AliasDialog::AliasDialog(const std::wstring& subject) : titleText_(translate(L"エイリアスを作成") + L" - " + subject) {
    // The member titleText_ keeps these characters alive for as long as the dialog.
    title = titleText_.c_str();
}

bool AliasDialog::input(std::wstring& name, std::wstring& label, const std::vector<std::wstring>& labels) {
    return InputNameLabelFolderDialog::input(L"エイリアス名", name, label, labels);
}

bool showAliasNameDialog(Edit::NameLabelRequest& request) {
    AliasDialog dialog(request.subject);
    return dialog.input(request.name, request.label, request.labels);
}

}  // namespace Dialog
