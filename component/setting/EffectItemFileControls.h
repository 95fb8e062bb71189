#pragma once
// The rows that choose a file or a folder: the name button opens the file or folder dialog, the value
// field shows the name after the last "/" or "\" (or the item's text for none) with a clear button while
// a path is set, and hovering it asks the effect for the item's information. A chosen, dropped or cleared
// path is one undo step on the focused object only. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "component/setting/EffectItemControl.h"
#include "window/control/TextControls.h"

namespace Effect {
class EffectItemFile;
class EffectItemFolder;
}  // namespace Effect

namespace Component {

// The file name of a path: the part after its last "/" or "\".
std::wstring fileNameOf(const std::wstring& path);

class EffectItemFileControl : public EffectItemControl<Effect::EffectItemFile> {
public:
    // The file dialog's filter for a file item's filter id (the input service's); empty: every file.
    static inline std::function<std::wstring(std::uint64_t filterId)> fileFilterOf;

    EffectItemFileControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                          Effect::EffectItem* item);
    void updateValue() override;
    void updateFile(const std::wstring& path) override;
    void chooseFile();

    Control::TextIconButtonControl nameButton;
    Control::TextClearButtonControl field;
};

class EffectItemFolderControl : public EffectItemControl<Effect::EffectItemFolder> {
public:
    EffectItemFolderControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                            Effect::EffectItem* item);
    void updateValue() override;
    void setFolder(const std::wstring& path);
    void chooseFolder();

    Control::TextIconButtonControl nameButton;
    Control::TextClearButtonControl field;
};

}  // namespace Component
