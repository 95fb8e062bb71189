#pragma once
// Dialog::AliasDialog: the name and folder of a new alias, titled "エイリアスを作成 - " and what the alias is
// made from ("オブジェクト", "全体" or the effect's name). Main thread only.

#include <string>
#include <vector>

#include "edit/commands/CommandDialogs.h"
#include "menu/dialog/InputNameLabelDialog.h"

namespace Dialog {

class AliasDialog : public InputNameLabelFolderDialog {
public:
    explicit AliasDialog(const std::wstring& subject);
    // The name captioned "エイリアス名" and the folder label; true on OK with both written back.
    bool input(std::wstring& name, std::wstring& label, const std::vector<std::wstring>& labels);

    const std::wstring& titleText() const { return titleText_; }

private:
    std::wstring titleText_;
};

// The alias savers' question (Edit::CommandDialogs::nameLabelDialog): the alias dialog for the request's
// subject.
bool showAliasNameDialog(Edit::NameLabelRequest& request);

}  // namespace Dialog
