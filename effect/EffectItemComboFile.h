#pragma once
// Either one option of a list or a file: the combo-file item, and the figure select (a combo file over
// the figure list of the shared render resources; type 15 in the figure input, 19 in script headers).
// The value is the option's value, or -1 when a file is chosen.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemSelect.h"

namespace Effect {

class EffectItemComboFile : public EffectItem {
public:
    using SharedList = EffectItemSelect::SharedList;

    EffectItemComboFile(std::vector<EffectItem*>& items, std::uint8_t type, std::wstring name,
                        std::int32_t defaultValue, std::shared_ptr<const SharedList> list, std::uint64_t filterId);

    // Copy and compare use value and path.
    void copyFrom(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    // The option's name for an option, the path for a file; for an option the list lacks, the unlisted
    // text.
    std::string toString() const override;
    // A known option name selects it (the list's smallest value when the name's value is gone) and clears
    // the path; other text with a "." is a file path; anything else keeps the choice and becomes the
    // unlisted text.
    void fromString(const std::string& text) override;
    // A value of at most two characters is a decimal option value (clearing the path); longer values are
    // read by fromString.
    void fromTxoString(const std::string& value, const std::string& key, const wchar_t* effectName,
                       bool number) override;
    ControlKind controlKind() const override { return ControlKind::ComboFile; }
    const wchar_t* getFilePath() const override { return path_.c_str(); }
    // A non-empty path chooses that file (leading path variable expanded); an empty path changes nothing.
    void setFilePath(const wchar_t* path) override;

    // The option's display name (the unlisted text for an option the list lacks), or the file name after
    // the last folder separator.
    std::wstring getDisplayText() const;

    const std::wstring& path() const { return path_; }
    void selectOption(std::int32_t option);

    const SharedList* list;
    std::uint64_t filterId;
    std::int32_t value;
    std::shared_ptr<const SharedList> owner;
    // The last text read that named no option and no file (UTF-8); copied with the value.
    std::string unlistedText;

protected:
    EffectItemComboFile(const EffectItemComboFile&) = default;

private:
    std::wstring path_;
};

class EffectItemFigureSelect : public EffectItemComboFile {
public:
    static constexpr std::uint8_t kType = 15;
    static constexpr std::uint8_t kTypeScript = 19;
    static constexpr std::uint64_t kFigureFilter = 1;  // the figure file filter of the control

    // figure: the named figure (a name not in the list throws std::out_of_range), or null for figure 1.
    EffectItemFigureSelect(std::vector<EffectItem*>& items, std::wstring name, const wchar_t* figure = nullptr,
                           std::uint8_t type = kType);
    std::unique_ptr<EffectItem> clone() const override;

protected:
    EffectItemFigureSelect(const EffectItemFigureSelect&) = default;
};

}  // namespace Effect
