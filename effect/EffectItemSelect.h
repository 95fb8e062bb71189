#pragma once
// Choice items: one option of a shared list. Files store the option's name, so a file stays readable
// when option values change. A name read that the list lacks (a font not installed here, a figure file
// gone) is held and written back while the value is not in the list, so saving never fails on a choice
// and a file keeps what this run cannot offer.
//
// - `EffectItemSelect` (type 11): a drop-down list.
// - `EffectItemSelectButton` (type 12): a button in the item row that opens the option list.
// - `EffectItemFontSelect` (type 18): the installed font families, one process-wide list.
//
// Built-in effects use static lists that live for the whole run; scripts and filter plug-ins make their
// own with SharedList::create and add, and the items keep those alive through their owner pointer.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "effect/EffectItem.h"

namespace Effect {

class EffectItemSelect : public EffectItem {
public:
    static constexpr std::uint8_t kType = 11;

    // Option values and names. Lists are filled before the items that use them are made and are
    // read-only afterwards, so any thread may read them.
    class SharedList {
    public:
        // A new, empty list; translationSection names the language-file section of its option names
        // (null: the general effect table). The section text must outlive the list.
        static std::shared_ptr<SharedList> create(const wchar_t* translationSection = nullptr);
        explicit SharedList(const wchar_t* translationSection = nullptr) : translationSection(translationSection) {}
        SharedList(const SharedList&) = delete;
        SharedList& operator=(const SharedList&) = delete;

        // The first name given for a value stays, and so does the first value given for a name.
        void add(std::int32_t value, const wchar_t* name);

        bool containsName(const std::wstring& name) const { return byName.count(name) != 0; }
        bool containsValue(std::int32_t value) const { return byValue.count(value) != 0; }
        // Throws std::out_of_range for a name or value that is not in the list.
        std::int32_t valueOf(const std::wstring& name) const { return byName.at(name); }
        const wchar_t* nameOf(std::int32_t value) const { return byValue.at(value); }
        // The name as shown: translated while a language file is active. Throws std::out_of_range for a
        // value that is not in the list.
        std::wstring displayName(std::int32_t value) const;
        bool empty() const { return byValue.empty(); }
        // The smallest value of the list; the list must not be empty.
        std::int32_t smallestValue() const { return byValue.begin()->first; }

        std::map<std::int32_t, const wchar_t*> byValue;
        std::unordered_map<std::wstring, std::int32_t> byName;
        const wchar_t* translationSection;
        std::list<std::wstring> names;  // owns the texts that byValue points at
    };

    EffectItemSelect(std::vector<EffectItem*>& items, std::wstring name, std::int32_t defaultValue,
                     std::shared_ptr<const SharedList> list);

    void copyFrom(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    // The option's name; for a value not in the list, the unlisted text.
    std::string toString() const override;
    // A known name selects its option; any other text keeps the value and becomes the unlisted text.
    void fromString(const std::string& text) override;
    // A value of at most two characters is a decimal option value (a value not in the list takes the
    // list's smallest); longer values, and short ones that are no number, are read as names.
    void fromTxoString(const std::string& value, const std::string& key, const wchar_t* effectName,
                       bool number) override;
    ControlKind controlKind() const override { return ControlKind::Select; }

    const SharedList* list;
    std::int32_t value;
    std::shared_ptr<const SharedList> owner;
    // The last text read that named no option (UTF-8); copied with the value.
    std::string unlistedText;

protected:
    EffectItemSelect(std::vector<EffectItem*>* items, std::uint8_t type, std::wstring name, std::int32_t defaultValue,
                     std::shared_ptr<const SharedList> list);
    EffectItemSelect(const EffectItemSelect&) = default;
};

class EffectItemSelectButton : public EffectItemSelect {
public:
    static constexpr std::uint8_t kType = 12;

    // start and end: the button's place within the item row, as fractions of its width.
    EffectItemSelectButton(std::vector<EffectItem*>& items, std::wstring name, std::int32_t defaultValue,
                           std::shared_ptr<const SharedList> list, float start, float end);
    std::unique_ptr<EffectItem> clone() const override;
    ControlKind controlKind() const override { return ControlKind::SelectButton; }

    float start;
    float end;

protected:
    EffectItemSelectButton(const EffectItemSelectButton&) = default;
};

class EffectItemFontSelect : public EffectItemSelect {
public:
    static constexpr std::uint8_t kType = 18;

    // family: an installed family (another name throws std::out_of_range), or null for the configured
    // default family (held as the unlisted text while no family is installed).
    EffectItemFontSelect(std::vector<EffectItem*>& items, std::wstring name, const wchar_t* family = nullptr);
    std::unique_ptr<EffectItem> clone() const override;
    ControlKind controlKind() const override { return ControlKind::FontSelect; }
    // A family this machine lacks is kept by name (value kUnlisted): written back as read and shown in the
    // item's row, while the text draws in the default family until the user picks one. A project made
    // where the family is installed keeps its font through a save on a machine without it.
    void fromString(const std::string& text) override;
    // Two kept families differ by name.
    bool equals(const EffectItem& other) const override;

    static constexpr std::int32_t kUnlisted = -1;

    // The process-wide list of installed families (values 0, 1, ... in menu order), built from the
    // installed item sources and built again whenever their families or default family differ from
    // those it was built from (the font registry may come after the first use). Items made before keep
    // the list they were made with.
    static std::shared_ptr<const SharedList> getFontList();
    // The index of the configured default family in that list (0 when it is not installed).
    static std::int32_t getDefaultFontIndex();

protected:
    EffectItemFontSelect(const EffectItemFontSelect&) = default;
};

// Reads a predecessor option value of at most two characters: the value when the list has it, else the
// list's smallest value. False when the text is longer or no decimal number (read it as a name then).
bool readShortOptionValue(const EffectItemSelect::SharedList& list, const std::string& text, std::int32_t& out);

}  // namespace Effect
