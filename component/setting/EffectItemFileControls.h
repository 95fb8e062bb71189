#pragma once
// The rows that choose a source: a file, a folder, an option or a file (combo file), a media file, scene
// or the virtual buffer, a mask shape, file, scene or the virtual buffer, and a font. Each has a name
// button at the left and a value field that shows the name after the last "/" or "\" of a path, the
// option's or scene's name, or the item's text for none. A chosen, dropped or cleared path or a chosen
// scene is one undo step on the focused object only; an option chosen in a field (combo file, mask, font)
// is one undo step on every selected object with the same item. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "component/setting/EffectItemControl.h"
#include "component/setting/EffectItemSelectControls.h"
#include "window/control/TextControls.h"

namespace Effect {
class EffectItemComboFile;
class EffectItemFile;
class EffectItemFolder;
class EffectItemFontSelect;
class EffectItemMaskSelect;
class EffectItemMediaFile;
}  // namespace Effect

namespace Window {
class BaseMenu;
}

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
    // A button an effect adds to the row (an icon on the name button with its text as tooltip).
    void setExtraButton(const std::wstring& text, Control::Bitmap* image, std::function<void()> action);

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

// The shape of the rows with an option field: a name button at the left whose press runs the row's own
// action (press, with the tooltip), and the field beside it.
template <typename T, typename S = T>
class EffectItemOptionRow : public EffectItemControl<T>, public EffectItemSelectBase<S> {
public:
    Control::TextButtonControl nameButton;
    Control::TextButtonWheelControl field;

protected:
    EffectItemOptionRow(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                        Effect::EffectItem* item, const wchar_t* tooltip, std::function<void()> press);
};

// One of the item's options or a file: the name button opens the file dialog, the field lists the options.
class EffectItemComboFileControl : public EffectItemOptionRow<Effect::EffectItemComboFile> {
public:
    EffectItemComboFileControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                               Effect::EffectItem* item);
    void updateValue() override;
    // An empty path changes nothing.
    void updateFile(const std::wstring& path) override;
    void select(std::int32_t value) override;
    void chooseFile();
};

// An image or video file, a scene or the virtual buffer: the name button opens the source menu.
class EffectItemMediaFileControl : public EffectItemControl<Effect::EffectItemMediaFile> {
public:
    // The input service's image (video false) or video file filter; empty: every file.
    static inline std::function<std::wstring(bool video)> mediaFilterOf;

    EffectItemMediaFileControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                               Effect::EffectItem* item);
    void updateValue() override;
    void updateFile(const std::wstring& path) override;
    void setScene(std::int32_t id);
    void showSourceMenu();

    Control::TextIconButtonControl nameButton;
    Control::TextClearButtonControl field;
};

// A shape of the figure list, an image file, a scene or the virtual buffer; its dependent check row
// ("シーンの長さを合わせる") is shown only while a scene is the source.
class EffectItemMaskSelectControl : public EffectItemOptionRow<Effect::EffectItemMaskSelect> {
public:
    EffectItemMaskSelectControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                                Effect::EffectItem* item);
    void updateValue() override;
    // An empty path changes nothing.
    void updateFile(const std::wstring& path) override;
    void select(std::int32_t value) override;
    void setScene(std::int32_t id);
    void showSourceMenu();
};

// An installed font family: the name button opens the font menu, the field lists the families.
class EffectItemFontSelectControl : public EffectItemOptionRow<Effect::EffectItemFontSelect, Effect::EffectItemSelect> {
public:
    EffectItemFontSelectControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                                Effect::EffectItem* item);
    void updateValue() override;
    void select(std::int32_t value) override;
    void showFontMenu();
};

// The source text of a media or mask row for a path: "仮想バッファ" for a virtual buffer name (a leading
// "*"), else the file name.
std::wstring sourcePathText(const std::wstring& path);

}  // namespace Component
