#pragma once
// What an effect may add to the rows of its block in the object setting window, from its
// setupItemControls: the window lives above the effect library, so the application installs these at
// start-up. Until then nothing is added. Main thread only.

#include <functional>
#include <string>

namespace Component {
class EffectSetting;
}

namespace Effect {

class EffectItem;

struct SettingBlockHooks {
    // Hovering the item's row asks the effect for the item's information (item command 100).
    static inline std::function<void(Component::EffectSetting& block, EffectItem& item)> installInformation;
    // A button with the text on the row of a file item that runs the action; false when the item has no
    // file row in the block.
    static inline std::function<bool(Component::EffectSetting& block, EffectItem& item, const std::wstring& text,
                                     std::function<void()> action)>
        addFileButton;

    static void information(Component::EffectSetting& block, EffectItem& item) {
        if (installInformation) installInformation(block, item);
    }
};

}  // namespace Effect
