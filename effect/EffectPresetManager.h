#pragma once
// Effect presets: the values of one effect of an object (optionally with the effects after it) kept under a
// name in "%Preset%/<effect key>[.<label>].<name>.preset", to be applied to the same effect of another
// object. The preset menu of the object setting window lists the presets of an effect, applies one and
// creates a new one from the current values.
//
// A preset file is ini text: section "Preset" with "target" ("self": the effect and, for an input effect,
// the output effect after it; "all": the effect and every effect after it), then "Effect.0", "Effect.1", ...
// in the preset form of the parameter writer (effect.name, the flags, the included items). The file name is
// read back by its points, so a key, label or name holding a point is refused when a preset is saved.
//
// The manager keeps no preset state: every call reads or writes the files. The edit model sits above this
// library, so an object is seen through PresetObject and the edit section through PresetEditAccess, both
// provided by the edit service. Menus and dialogs are shown through the Ui functions that the caller
// installs (the setting window, or a test). Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace System {
class IniFile;
}  // namespace System

namespace Effect {

class EffectBase;
class EffectDefine;
class EffectService;

// One object as the preset operations see it. Every change is made inside the edit that
// PresetEditAccess::runEdit opened, and the record functions are its undo records.
class PresetObject {
public:
    virtual ~PresetObject() = default;
    // The effect list in order (input or control effect, its output effect, then the filters).
    virtual std::vector<std::shared_ptr<EffectBase>> effects() const = 0;
    // The number of sections: the section boundaries + 1.
    virtual std::uint32_t sectionCount() const = 0;
    // Records the effect list (which effects, in which order) for undo.
    virtual void recordEffectList() = 0;
    // Records the values of one effect of the list for undo.
    virtual void recordEffectValues(const std::shared_ptr<EffectBase>& effect) = 0;
    // Removes the last effect of the list.
    virtual void removeLastEffect() = 0;
    // Sets an effect of the definition into the object as its kind asks (an input or output effect replaces
    // the present one, a filter is appended) and returns the new effect.
    virtual std::shared_ptr<EffectBase> setEffect(EffectDefine& define) = 0;
    // Drops the effects that do not fit the input's media and adds a missing output effect.
    virtual void tidyEffects() = 0;
};

// The edit service's side of applying a preset.
struct PresetEditAccess {
    // Opens an edit on the current scene for the focus object (counts the edit, stops the player, takes the
    // edit lock, opens one undo group, makes the object the section's target, flags the setting window to
    // rebuild, the time, colour and text setting windows to refresh and the object-updated event), runs
    // body and closes the section; also when body throws, which then passes on.
    std::function<void(PresetObject& focus, const std::function<void()>& body)> runEdit;
    // The other selected objects of the current scene (without the focus object).
    std::function<std::vector<std::shared_ptr<PresetObject>>(PresetObject& focus)> otherSelected;
};

// The effects that a new preset may include, with their items.
struct EffectPresetTargetItem {
    std::wstring name;
    bool include = true;
};

struct EffectPresetTarget {
    std::wstring key;
    bool include = false;  // pre-selected for the preset
    std::vector<EffectPresetTargetItem> items;
};

class EffectPresetTargetList {
public:
    // The first target of the key; another key throws "not found effect preset target.".
    EffectPresetTarget& getTarget(const std::wstring& key);
    // The first target of the key, or null.
    const EffectPresetTarget* findTarget(const std::wstring& key) const;

    std::vector<EffectPresetTarget> targets;
};

class EffectPresetManager {
public:
    struct PresetEntry {
        std::wstring path;  // the expanded file path
        std::wstring name;
        std::wstring label;  // empty when the file name has none
    };

    // One entry of the preset menu: a command item, a sub-menu (children) or a separator.
    struct MenuItem {
        std::wstring text;
        std::function<void()> command;
        std::vector<MenuItem> children;
        bool subMenu = false;
        bool separator = false;
        // The text is the user's (a preset's name or label), shown as written rather than as a label
        // of the program whose "&" marks a mnemonic.
        bool named = false;
    };

    // What the create dialog shows and gives back.
    struct PresetDialogValues {
        std::wstring title;
        std::wstring name;
        std::wstring label;
        bool all = false;  // range: false "自身の項目のみ", true "自身以降のフィルタ効果を含める"
        EffectPresetTargetList targets;
        std::vector<std::wstring> labels;  // offered in the label field
    };

    // The user interface the operations show. Missing functions: no menu is shown, the dialog counts as
    // cancelled, a question as answered with cancel, and errors go to the log at ERROR.
    struct Ui {
        // Shows the menu at the cursor; the chosen command item, or null.
        std::function<const MenuItem*(const MenuItem& root)> showMenu;
        // The preset dialog; false when cancelled. The dialog may change every field of values.
        std::function<bool(PresetDialogValues& values)> presetDialog;
        // An OK / cancel question; true for OK.
        std::function<bool(const std::wstring& text)> confirm;
        // The error dialog: its text and the failure's message (UTF-8).
        std::function<void(const std::wstring& text, const std::string& detail)> errorDialog;
    };

    EffectPresetManager(EffectService& registry, Ui ui = {}, PresetEditAccess edit = {});

    // The preset menu of an effect: the presets by label (sub-menus first), then the create item.
    MenuItem buildPresetMenu(PresetObject& object, const std::shared_ptr<EffectBase>& effect, bool all);
    // Builds the menu, shows it and runs the chosen command.
    void showPresetMenu(PresetObject& object, const std::shared_ptr<EffectBase>& effect, bool all);
    // The create dialog and the save; true when a preset was saved.
    bool createPreset(PresetObject& object, const std::shared_ptr<EffectBase>& effect, bool all);

    std::vector<PresetEntry> getPresetList(const EffectBase& effect) const;
    std::vector<std::wstring> getPresetLabelList(const EffectBase& effect) const;
    // "%Preset%/<key>[.<label>].<name>.preset", expanded. The parts are not checked here (listing passes "*").
    static std::wstring getPresetFilePath(const EffectBase& effect, const std::wstring& name,
                                          const std::wstring& label);
    // Why a preset of this effect under that name and label could not be saved or read back (a message for
    // the user); empty when it can.
    static std::wstring checkPresetName(const EffectBase& effect, const std::wstring& name, const std::wstring& label);

    EffectPresetTargetList makeTargetList(PresetObject& object, const std::shared_ptr<EffectBase>& effect) const;
    // Stores the left-out items of every target as its definition's "PresetExclude".
    void saveTargetExclusions(const EffectPresetTargetList& targets) const;
    // Writes the preset file (replaced as a whole only when complete). Throws "invalid effect index" when the
    // effect is not in the object, and the file layer's errors.
    void saveEffectPresetFile(const std::wstring& path, PresetObject& object, const std::shared_ptr<EffectBase>& effect,
                              bool all, const EffectPresetTargetList& targets) const;
    // Applies a preset file to the object (and to the other selected objects whose effect at the same place
    // is of the same class) as one undoable edit. A failure shows "プリセットの読み込みに失敗しました" and gives
    // false; what was changed before it stays, recorded in the undo group.
    bool loadMultiEffectPresetFile(const std::wstring& path, PresetObject& object,
                                   const std::shared_ptr<EffectBase>& effect);
    // Reads the preset's sections into one object from position first on (inside an open edit).
    void loadEffectPresetFile(System::IniFile& document, PresetObject& object, std::size_t first, std::size_t end,
                              bool all) const;

private:
    void showError(const std::wstring& text, const std::string& detail) const;

    EffectService* registry_;
    Ui ui_;
    PresetEditAccess edit_;
};

}  // namespace Effect
