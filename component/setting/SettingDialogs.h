#pragma once
// The name questions of the tool windows, which live above this layer: the application installs them at
// start-up (a missing one counts as cancelled). Each returns true on OK with the values written back.
// Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "effect/EffectPresetManager.h"

namespace Component {

struct SettingDialogs {
    static SettingDialogs& instance();

    // A palette's name and one-level label.
    std::function<bool(const std::wstring& title, std::wstring& name, std::wstring& label,
                       const std::vector<std::wstring>& labels)>
        nameLabel;
    // A preset's name (captioned) and folder label.
    std::function<bool(const std::wstring& title, const wchar_t* caption, std::wstring& name, std::wstring& label,
                       const std::vector<std::wstring>& labels)>
        nameLabelFolder;
    // The preset create dialog the preset menus of the setting window hand on.
    std::function<bool(Effect::EffectPresetManager::PresetDialogValues& values)> presetDialog;
};

}  // namespace Component
