#pragma once
// Component::EffectTextSettingComponent: the docked panel "Window.setting.text" ("テキスト編集") with a large
// multi-line editor for the text item of the focused text object. Every change is written to the item at
// once, one undo step each. The editor helps with the inline tags: Ctrl+Space offers preset colours, fonts
// or the word list's phrases by the tag under the caret, Ctrl+arrows shift a selection by position tags,
// Ctrl+numpad plus/minus resize it by size tags, and a dropped .txt file is inserted at the caret. The undo
// keys act on the target item alone while the editor has the keyboard.
//
// One instance (System::Singleton), created at start-up. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "component/WindowTitleControl.h"
#include "component/setting/EffectItemTarget.h"
#include "component/setting/TextTags.h"
#include "edit/EditInstance.h"
#include "edit/SettingRefresh.h"
#include "system/Config.h"
#include "system/EventInstance.h"
#include "window/WindowClientRenderTarget.h"
#include "window/control/AreaControl.h"
#include "window/control/EditControl.h"
#include "window/control/ScrollBarControl.h"

namespace Edit {
struct TextTarget;
}

namespace Component {

class EffectTextSettingControl : public Control::EditControl, public Edit::EditInstance {
public:
    EffectTextSettingControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y, std::int32_t w,
                             std::int32_t h);

    bool procDragOver(int x, int y, Window::DropTarget::DropData* data) override;
    bool procDrop(int x, int y, Window::DropTarget::DropData* data) override;

    // Follows a text target (the text, caret and scroll anew when it differs); false when it is the same.
    bool setTarget(const EffectItemTarget& target);
    bool resetTarget();
    // The item's text after a change made elsewhere: the caret kept where it fits, the view within the text.
    void reloadText(const std::wstring& stored);
    // The editor's text into the item: one undo step.
    void applyText();
    // t at the caret, or t before and after after the selection; a tag inserted selects its parameters.
    void insertText(const std::wstring& t, const std::wstring& after);
    // The key hook; true when the key was taken.
    bool handleKey(std::uint32_t key);
    // Inserts a text file at the caret (a leading byte-order mark is left out); false when it cannot be read.
    bool insertFile(const std::wstring& path);
    const std::vector<TextTags::WordItem>& getWordList();
    // Replaces the whole text after a tag change, keeping the selection given, and writes it.
    void replaceText(const std::wstring& text, std::int32_t start, std::int32_t end);

    static bool acceptsFile(const std::wstring& path);

    EffectItemTarget target;
    std::vector<TextTags::WordItem> wordList;

private:
    void afterProgrammaticChange();
    void openWordMenu();
    bool openColorMenu(const TextTags::Tag& tag);
    bool openFontMenu(const TextTags::Tag& tag, std::int32_t expected);
};

class EffectTextSettingComponent : public Window::WindowClientRenderTarget,
                                   public Edit::EditInstance,
                                   public Event::EventInstance,
                                   public Edit::SettingRefresh {
public:
    static constexpr const wchar_t* kTitle = L"テキスト編集";
    static constexpr const char* kConfigId = "Window.setting.text";

    EffectTextSettingComponent();
    ~EffectTextSettingComponent() override;

    void procPaint() override;
    void procMove() override;
    void procMouseWheel(int x, int y, std::int32_t delta) override;
    void fillWindowMenu(Window::BaseMenu& menu) override;
    void setVisible(bool visible) override;
    void recreateClient() override;

    void retarget(const std::shared_ptr<Edit::Object>& object);
    // The Edit menu's text edit: shows the window and gives its editor the keyboard at the caret.
    void beginTextEdit(const Edit::TextTarget& target);

    static EffectItemTarget getTextItem(const std::shared_ptr<Edit::Object>& object) { return findTextItem(object); }

    // Edit::SettingRefresh
    void refreshTextSetting() override;

    System::Config::Group config{kConfigId};
    System::Config::Int showWindowFocusTextObject{config, "ShowWindowFocusTextObject", 0};
    System::Config::GroupBinding binding{config};

    std::int32_t itemHeight;
    Window::ControlRect clientArea;
    Window::WindowControlParent controls;
    WindowTitleControl title;
    Control::AreaControl layout;
    EffectTextSettingControl editor;
    Control::EditScrollBarControl scrollBar;

private:
    void updateTitleColor();
    void onFocus(const std::shared_ptr<Edit::Object>& object);
};

}  // namespace Component
