/*
 * Keeps a multi-line editor and the text item of one effect in step. The panel picks the target
 * when the focus object changes, when it is shown or when the text edit hook is called, and the
 * editor then holds its own copy of the item's text. Typed edits reach applyText through
 * changeCallback; tag, menu and file edits reach it through afterProgrammaticChange. A change made
 * elsewhere comes back through refreshTextSetting, which reloads the editor when the two texts
 * differ. Offsets such as the caret index the editor's copy, so they have to be put right whenever
 * that text is replaced.
 */
#include "component/setting/EffectTextSettingComponent.h"

#include <algorithm>
#include <cwctype>
#include <regex>

#include "component/MenuDefineMenu.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/ViewCommandHooks.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemText.h"
#include "effect/PaletteManager.h"
#include "media/FontManager.h"
#include "platform/ui/Input.h"
#include "platform/ui/ToolTipWindow.h"
#include "system/Color.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/MediaRefusal.h"
#include "system/MessageBox.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"
#include "window/Shortcut.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/model/BaseMenu.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

namespace VK = Platform::Ui::VirtualKey;

// The ids handleKey compares with the command a key is bound to, so rebinding undo or redo changes
// the keys taken there as well.
constexpr std::uint32_t kUndoCommand = Undo::UndoService::kUndoCommand;
constexpr std::uint32_t kRedoCommand = Undo::UndoService::kRedoCommand;

// The text comes back unchanged while no translation is active or the service does not exist.
std::wstring menuText(const std::wstring& text) {
    if (!Translate::translationActive) return text;
    const auto* translate = System::Singleton<Translate::TranslateService>::instance();
    return translate ? translate->translateMenu(text.c_str()) : text;
}

// Dereferences the item without a test: the target must be set and its item must be a text item.
Effect::EffectItemText& textItem(const EffectItemTarget& target) { return target.item->to<Effect::EffectItemText>(); }

}  // namespace

// ---- editor ----------------------------------------------------------------------------------------------

EffectTextSettingControl::EffectTextSettingControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y,
                                                   std::int32_t w, std::int32_t h)
    : EditControl(parent, x, y, w, h) {
    charFilter = kNoVariationSelectorFilter;
    // There is no target yet; setTarget enables the field and resetTarget disables it again.
    enabled = false;
    // Text files dragged from the desktop go in at the caret.
    acceptFileDrop = true;
    // Covers the edits the base control makes itself. Code here that assigns the text directly has
    // to end in afterProgrammaticChange to be written.
    changeCallback = [this](Control::EditControl&) { applyText(); };
    keyFilter = [this](int key) { return handleKey(static_cast<std::uint32_t>(key)); };
}

// A target that equals the present one leaves text, caret and scroll alone, so focusing the same
// object again does not disturb the user. Otherwise the item's text is copied in without being
// written back, which makes no undo step. The target given must hold a text item, since its text
// is read at once.
bool EffectTextSettingControl::setTarget(const EffectItemTarget& next) {
    if (target.sameAs(next)) return false;
    target = next;
    text = textItem(target).text;
    // The old offsets belong to the previous text and could lie past the end of the new one, so
    // they are cleared before the layout is built.
    caret = anchor = 0;
    selectionStart = selectionEnd = 0;
    scrollX = scrollY = 0;
    enabled = true;
    updateTextLayout();
    updateScroll();
    procPaint();
    return true;
}

// True when there was a target to drop; callers use this to redraw the title just when something
// changed.
bool EffectTextSettingControl::resetTarget() {
    if (!target) return false;
    // A disabled field keeps no keyboard: what would be typed next has nowhere to go.
    releaseFocus();
    target.reset();
    // The field is emptied directly, without applyText, so the item keeps its text.
    text.clear();
    caret = anchor = 0;
    selectionStart = selectionEnd = 0;
    scrollX = scrollY = 0;
    enabled = false;
    updateTextLayout();
    // The bar comes back to the top with the empty field.
    if (scrollCallback) scrollCallback(*this);
    procPaint();
    return true;
}

// Writes nothing to the item, so taking over an undone text does not create a new undo step. A
// selection collapses to the caret, because its far end may have no counterpart in the new text.
void EffectTextSettingControl::reloadText(const std::wstring& stored) {
    text = stored;
    // With the caret at 10 and a stored text of 4 characters it lands at 4, the end; a caret that
    // still fits is not moved.
    caret = std::min<std::int32_t>(caret, static_cast<std::int32_t>(stored.size()));
    anchor = selectionStart = selectionEnd = caret;
    updateTextLayout();
    // A text made shorter elsewhere (an undo of a long paste) must not leave the view scrolled past its end.
    std::int32_t maxX = 0, maxY = 0, marginX = 0, marginY = 0;
    // The limits depend on the layout, so they are read after updateTextLayout has measured the
    // new text.
    scrollMaxima(&maxX, &maxY, &marginX, &marginY);
    scrollX = std::min(scrollX, maxX);
    scrollY = std::min(scrollY, maxY);
    if (scrollCallback) scrollCallback(*this);
    procPaint();
}

// Does nothing without a target or a scene. Otherwise it opens an update section, pushes the
// effect for undo, stores the text and closes the section, whose flags ask for the setting views
// to be refreshed.
void EffectTextSettingControl::applyText() {
    Edit::EditService* edit = editService();
    if (!target || !edit || !edit->currentScene) return;
    // The object, effect or item may have left the scene since the target was taken; the target is
    // then dropped instead of written to.
    if (!isTargetLive(edit->currentScene.get(), target)) {
        resetTarget();
        return;
    }
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.refreshTimeSetting = 1;
    // The setting window's row re-reads the item, so its next keystroke builds on this text.
    section.refreshSettingValues = 1;
    section.notifyObjectUpdated = 1;
    section.targetObject = target.object;
    // Pushed before the item is assigned, so that the undo step can hold the effect with its old
    // text.
    section.openUndoGroup().pushEffectUpdate(target.effect);
    Effect::EffectItemText& item = textItem(target);
    item.text = text;
    // An item can ask for its effect to hear of the change. The request carries the open section,
    // so it has to be sent before the section closes.
    if (item.notifyOnChange) {
        Effect::ItemCommandRequest request;
        request.kind = Effect::ItemCommandRequest::ItemChanged;
        request.section = &section;
        request.object = target.object;
        request.effect = target.effect;
        request.item = target.item;
        target.effect->itemCommand(request);
    }
    // Closing leads back to refreshTextSetting. The item already equals the editor's text there,
    // so caret and selection survive.
    section.close();
}

// With a selection, t and after are put around it and the selected text stays: "abc" with "b"
// selected, t "<x>" and after "</x>" becomes "a<x>b</x>c". Without a selection t goes in at the
// caret and after is ignored.
void EffectTextSettingControl::insertText(const std::wstring& t, const std::wstring& after) {
    std::int32_t at = caret;
    if (hasSelection()) {
        const std::int32_t s = selectionStart, e = selectionEnd;
        // The end goes first: inserting at s would shift e, and after would land in the wrong
        // place.
        if (!after.empty()) text.insert(static_cast<std::size_t>(e), after);
        text.insert(static_cast<std::size_t>(s), t);
        at = s;
    } else {
        text.insert(static_cast<std::size_t>(at), t);
    }
    // The caret stays at the start of the selection (a tag's parameters, or the inserted text), so a
    // Shift+arrow goes on from there with the selection's far end held.
    static const std::wregex kTag(L"^<[#@srwcp?].*>$");
    // Skips "<" and the tag letter in front and leaves out ">" behind. "<#ff0000>" has 9
    // characters; inserted at 5 it gives a caret of 7 and an end of 7 + 9 - 3 = 13, which covers
    // "ff0000". A bare "<#>" gives an empty selection just before ">".
    if (std::regex_match(t, kTag)) {
        caret = at + 2;
        selectionEnd = caret + static_cast<std::int32_t>(t.size()) - 3;
    } else {
        // The selection covers t alone; text inserted from after lies outside it.
        caret = at;
        selectionEnd = at + static_cast<std::int32_t>(t.size());
    }
    selectionStart = caret;
    anchor = selectionEnd;
    afterProgrammaticChange();
}

// Here the caret goes to the end of the selection and the anchor to its start, the reverse of
// insertText. Both offsets must fit the replaced text, as they are not clamped.
void EffectTextSettingControl::replaceText(const std::wstring& replaced, std::int32_t start, std::int32_t end) {
    text = replaced;
    selectionStart = anchor = start;
    selectionEnd = caret = end;
    afterProgrammaticChange();
}

// The common end of edits that assign the text directly. Caret and selection must be set before
// the call; each call goes on to applyText and so can make one undo step.
void EffectTextSettingControl::afterProgrammaticChange() {
    // The text was changed behind the base control's back, so the length kept beside it is renewed
    // before the layout.
    textLength = static_cast<std::int32_t>(text.size());
    updateTextLayout();
    // The caret shows at once where the change left it, and the pointer (hidden while typing) comes back
    // for the popups' next choice.
    restartCaret();
    updateScroll();
    updateImePosition();
    procPaint();
    if (Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance())
        dispatcher->setCursor(&Window::CursorResource::arrow);
    // Last, because applyText may drop a dead target or lead to a refresh, and both need the text
    // and offsets to agree by then.
    applyText();
}

// The tag keys with Ctrl are tried first, then undo and redo by their bound commands. False hands
// the key back to the editor's normal handling.
bool EffectTextSettingControl::handleKey(std::uint32_t key) {
    if (!target) return false;
    // The range runs from Space (32) to numpad minus (109) and takes in the arrows and numpad
    // plus. Other keys within it leave the switch by default and are still tested as shortcuts
    // below.
    if (Platform::Ui::isKeyDown(VK::Control) && key >= 32 && key < 110) {
        switch (key) {
            case VK::Space: {
                // A caret right in front of "<" counts as outside the tag, so phrases can be
                // inserted there even though a tag follows.
                const TextTags::Tag tag =
                    caret < static_cast<std::int32_t>(text.size()) && text[static_cast<std::size_t>(caret)] == L'<'
                        ? TextTags::Tag{}
                        : TextTags::findTag(text, caret);
                // Stays false for other tags, and when the caret is in a field the menu does not
                // serve; the word menu then opens instead.
                bool shown = false;
                if (tag && tag.letter == L'#')
                    shown = openColorMenu(tag);
                else if (tag && (tag.letter == L'@' || tag.letter == L's'))
                    shown = openFontMenu(tag, tag.letter == L'@' ? 0 : 1);
                if (!shown) openWordMenu();
                return true;
            }
            case VK::Left:
            case VK::Up:
            case VK::Right:
            case VK::Down: {
                // One step per key press, with y growing downwards: Left gives (-1, 0) and Up
                // gives (0, -1).
                const std::int32_t dx = key == VK::Left ? -1 : key == VK::Right ? 1 : 0;
                const std::int32_t dy = key == VK::Up ? -1 : key == VK::Down ? 1 : 0;
                // The tag function works on copies, so when it declines, the editor is unchanged
                // and no undo step is made. The key still counts as taken, which keeps the arrow
                // from moving the caret.
                std::wstring changed = text;
                std::int32_t s = selectionStart, e = selectionEnd;
                if (TextTags::shiftSelection(changed, s, e, dx, dy)) replaceText(changed, s, e);
                return true;
            }
            case VK::Add:
            case VK::Subtract: {
                std::wstring changed = text;
                // As for the arrows, with a step of +1 or -1; a refused resize writes nothing.
                std::int32_t s = selectionStart, e = selectionEnd;
                if (TextTags::resizeSelection(changed, s, e, key == VK::Add ? 1 : -1)) replaceText(changed, s, e);
                return true;
            }
            default:
                break;
        }
    }
    const std::uint32_t command = Window::Shortcut::getCommandId(key);
    Undo::UndoService* undo = System::Singleton<Undo::UndoService>::instance();
    if (undo && command == kUndoCommand) {
        // The key is consumed whatever undoText finds, so it does not go on to a wider undo when
        // the item has nothing left to take back.
        undo->undoText(target.item);
        return true;
    }
    if (undo && command == kRedoCommand) {
        undo->redoText(target.item);
        return true;
    }
    return false;
}

// The field search starts after "<#" and stops before ">". Fields 0 and 1 take a colour; in a
// later field this returns false and handleKey offers the word menu.
bool EffectTextSettingControl::openColorMenu(const TextTags::Tag& tag) {
    const TextTags::Field field = TextTags::fieldAt(text, tag.start + 2, tag.end - 1, caret);
    if (field.index > 1) return false;
    // The field is selected before the menu opens, because the callback replaces the selection.
    // Closing the menu without a choice leaves the text as it was.
    selectionStart = anchor = field.start;
    selectionEnd = caret = field.end + 1;
    Window::PopupMenu menu;
    Menu::appendPresetColorMenu(menu, [this](Effect::PresetColorDefine* color) {
        if (!color) return;
        deleteRange(selectionStart, selectionEnd);
        const System::Color::Bytes b = System::Color::toBytes(color->color[0], color->color[1], color->color[2]);
        insertText(System::utf8ToWide(System::Color::toHexString(b)), L"");
    });
    menu.show();
    return true;
}

// The expected index is the field that holds the font: 0 in an "@" tag, 1 in an "s" tag. With the
// caret in field 0 of an "s" tag the result is false and the word menu opens.
bool EffectTextSettingControl::openFontMenu(const TextTags::Tag& tag, std::int32_t expected) {
    const TextTags::Field field = TextTags::fieldAt(text, tag.start + 2, tag.end - 1, caret);
    if (field.index != expected) return false;
    // Selected now so that the chosen font name replaces the whole field, wherever in it the caret
    // was.
    selectionStart = anchor = field.start;
    selectionEnd = caret = field.end + 1;
    // The style's default family is marked by its name as configured: a family that is not installed marks
    // nothing rather than the face the font manager falls back to.
    const std::wstring current = Setting::DefaultFamily;
    Window::PopupMenu menu;
    Menu::appendFontMenu(
        menu,
        [this](Media::FontDefine* font) {
            if (!font) return;
            deleteRange(selectionStart, selectionEnd);
            insertText(font->getName(), L"");
        },
        current.c_str());
    menu.show();
    return true;
}

// The label is translated for display, but the inserted text is taken as the list has it. Each
// callback holds its own copy of the entry.
void EffectTextSettingControl::openWordMenu() {
    Window::PopupMenu menu;
    for (const TextTags::WordItem& word : getWordList())
        menu.insertItem(menuText(word.label) + L"\t" + word.text,
                        [this, word] { insertText(word.text, word.afterText); });
    menu.show();
}

// Read on first use and kept. An empty result is not remembered as final, so a list added later is
// found at the next call.
const std::vector<TextTags::WordItem>& EffectTextSettingControl::getWordList() {
    if (!wordList.empty()) return wordList;
    // The list in the %Default% folder wins over the installed one as a whole; the two are not
    // merged.
    std::wstring path = System::FileName::expanded(L"%Default%\\default.word");
    if (!System::File::exists(path)) path = System::FileName::expanded(L"%AppInstall%\\default.word");
    if (!System::File::exists(path)) return wordList;
    // A file that cannot be read is logged and leaves the list empty, so Ctrl+Space does not fail
    // with an exception.
    try {
        System::File file(path, 0);
        std::string bytes(static_cast<std::size_t>(file.getSize()), '\0');
        if (!bytes.empty()) file.readBlock(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        wordList = TextTags::parseWordList(bytes);
    } catch (const std::exception& e) {
        System::Log::warn("Component::EffectTextSettingControl::getWordList", "%s", std::string(e.what()));
    }
    return wordList;
}

// The case of the extension does not matter: "NOTE.TXT" is accepted.
bool EffectTextSettingControl::acceptsFile(const std::wstring& path) {
    const std::size_t dot = path.find_last_of(L'.');
    // A separator after the last dot means that the dot belongs to a folder: "a.txt/readme" has no
    // extension of its own.
    if (dot == std::wstring::npos || path.find_first_of(L"/\\", dot) != std::wstring::npos) return false;
    std::wstring extension = path.substr(dot + 1);
    for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
    return extension == L"txt";
}

// Looks at the first of the dragged files alone, as procDrop does, so the tip and the drop agree.
bool EffectTextSettingControl::procDragOver(int, int, Window::DropTarget::DropData* data) {
    if (!target || !data || data->files.empty() || !acceptsFile(data->files.front())) return false;
    Window::ToolTips::show(data->x, data->y + Platform::Ui::cursorHeight(), L"テキストを追加", 0);
    return true;
}

// A file that cannot be read still returns true: the drop was taken here and the error message is
// its answer.
bool EffectTextSettingControl::procDrop(int, int, Window::DropTarget::DropData* data) {
    if (!target || !data || data->files.empty() || !acceptsFile(data->files.front())) return false;
    if (!insertFile(data->files.front())) Dialog::postErrorText(System::readFailedText(data->files.front()));
    return true;
}

bool EffectTextSettingControl::insertFile(const std::wstring& path) {
    std::wstring content;
    if (!System::File::read(path, content)) return false;
    // The byte-order mark belongs to the file, not to the text.
    if (!content.empty() && content.front() == L'\uFEFF') content.erase(0, 1);
    // The layout turns "\r\n" into "\n" only after the insertion; normalised here, the caret lands just
    // behind the inserted text rather than one place further for every line of a Windows file.
    content = normalizedLineEnds(content);
    // The selection is given up first, so a dropped file adds to the text instead of replacing
    // what was selected.
    selectionStart = selectionEnd = anchor = caret;
    text.insert(static_cast<std::size_t>(caret), content);
    caret += static_cast<std::int32_t>(content.size());
    selectionStart = selectionEnd = anchor = caret;
    afterProgrammaticChange();
    return true;
}

// ---- panel -----------------------------------------------------------------------------------------------

EffectTextSettingComponent::EffectTextSettingComponent()
    : WindowClientRenderTarget(kTitle, kConfigId, Window::DefaultPlacement::settingText, Window::kFloatWithoutTitle),
      itemHeight(layoutValue("SettingItemHeight", 22)),
      clientArea{rect[0], rect[1], rect[2], rect[3]},
      controls(this, &clientArea, &clientArea),
      // The window floats without a caption: the bar stays, to move it, close it and dock it again.
      title(&controls, itemHeight, kTitle, bitmapSet ? &bitmapSet->IconText : nullptr, true),
      layout(&controls, 8, itemHeight + 8, -8, -8),
      editor(&layout.inner, 0, 0, -layoutValue("ScrollBarSize", 20), 0),
      scrollBar(&layout.inner, &editor, -layoutValue("ScrollBarSize", 20), 0, 0, 0) {
    // A right click anywhere in the window opens its window menu, the one way to its option; a wheel
    // anywhere scrolls the editor, which takes the wheel itself only while it has the keyboard.
    acceptContextMenu = true;
    acceptWheel = true;
    title.addCloseButton(this);
    // Focus changes arrive in onFocus, which decides between following the object and showing the
    // window.
    followFocusObject(*this, editService(), [this](const std::shared_ptr<Edit::Object>& object) { onFocus(object); });
    // Registers for refreshTextSetting; the destructor takes the registration back.
    if (Edit::EditService* edit = editService()) edit->addSettingRefresh(this);
    // The hook holds a bare pointer to this panel, so it must not outlive it; the destructor
    // clears it.
    Edit::ViewCommandHooks::instance().beginTextEdit = [this](const Edit::TextTarget& target) {
        beginTextEdit(target);
    };
    procMove();
    updateTitleColor();
}

EffectTextSettingComponent::~EffectTextSettingComponent() {
    Edit::ViewCommandHooks::instance().beginTextEdit = nullptr;
    if (Edit::EditService* edit = editService()) edit->removeSettingRefresh(this);
}

void EffectTextSettingComponent::procPaint() {
    if (isHidden()) return;
    PaintScope scope(*this);
    if (!scope.active() || !brushSet) return;
    fillRect(Control::brushOf(brushSet->Background));
    for (Window::WindowControl* child : controls.children) child->procPaint();
}

// The child controls were built on the address of clientArea, so it has to hold the new rectangle
// before they are laid out.
void EffectTextSettingComponent::procMove() {
    clientArea = {rect[0], rect[1], rect[2], rect[3]};
    controls.procMove();
}

void EffectTextSettingComponent::procMouseWheel(int x, int y, std::int32_t delta) {
    scrollBar.procMouseWheel(x, y, delta);
}

void EffectTextSettingComponent::fillWindowMenu(Window::BaseMenu& menu) {
    {
        Window::BaseMenu options(menu, L"オプション");
        // The callback flips the option between 0 and 1; the check mark shows its state at the
        // time the menu is filled.
        const Window::BaseMenu::Item item =
            options.insertItem(L"テキストオブジェクトのフォーカス時にウィンドウを表示",
                               [this] { showWindowFocusTextObject = showWindowFocusTextObject > 0 ? 0 : 1; });
        Window::BaseMenu::checkItem(item, showWindowFocusTextObject > 0);
    }
    WindowClient::fillWindowMenu(menu);
}

// Hiding drops the target; showing looks up the focus object afresh. The base class goes first
// because retarget tests isHidden.
void EffectTextSettingComponent::setVisible(bool visible) {
    WindowClient::setVisible(visible);
    if (!visible) {
        if (editor.resetTarget()) updateTitleColor();
        return;
    }
    Edit::EditService* edit = editService();
    retarget(edit && edit->currentScene ? edit->currentScene->getFocusObject() : nullptr);
}

// The call replaces this instance, so nothing of it may be used afterwards. The new panel gets its
// target from the focus object through setVisible.
void EffectTextSettingComponent::recreateClient() {
    System::Singleton<EffectTextSettingComponent>::recreateInstance("Component::EffectTextSettingComponent");
    if (auto* fresh = System::Singleton<EffectTextSettingComponent>::instance()) fresh->setVisible(true);
}

// A null object, an object without a text item and a hidden panel all end in the reset at the
// bottom.
void EffectTextSettingComponent::retarget(const std::shared_ptr<Edit::Object>& object) {
    if (!isHidden() && object) {
        const EffectItemTarget found = getTextItem(object);
        if (found) {
            editor.setTarget(found);
            updateTitleColor();
            return;
        }
    }
    if (editor.resetTarget()) updateTitleColor();
}

void EffectTextSettingComponent::onFocus(const std::shared_ptr<Edit::Object>& object) {
    if (!isHidden()) return retarget(object);
    // A hidden panel takes no target here; it just asks for the window, and does so when the
    // option is on and the object has text.
    if (showWindowFocusTextObject != 0 && getTextItem(object)) {
        if (auto* windows = System::Singleton<Window::WindowService>::instance()) windows->toggleClient(this);
    }
}

void EffectTextSettingComponent::beginTextEdit(const Edit::TextTarget& target) {
    // toggleClient would hide a window that is already open, hence the test.
    if (isHidden()) {
        if (auto* windows = System::Singleton<Window::WindowService>::instance()) windows->toggleClient(this);
    }
    // Without an item the editor keeps the target it has.
    if (target.item) {
        EffectItemTarget t;
        t.object = target.object, t.effect = target.effect, t.item = target.item;
        editor.setTarget(t);
        updateTitleColor();
    }
    // Key messages still waiting are dropped before typing starts, so that they do not end up in
    // the text.
    Window::discardKeyMessages();
    editor.caret = editor.anchor = static_cast<std::int32_t>(editor.text.size());
    editor.selectionStart = editor.selectionEnd = editor.caret;
    editor.beginTyping(editor.text);
    // Collapsed once more after beginTyping, so that the first key typed cannot replace a
    // selection.
    editor.selectionStart = editor.selectionEnd = editor.anchor = editor.caret;
    editor.procPaint();
}

// Called for changes from any source, the editor's own writes included, so it has to cope with
// both.
void EffectTextSettingComponent::refreshTextSetting() {
    if (!editor.target) return updateTitleColor();
    Edit::EditService* edit = editService();
    if (!edit || !isTargetLive(edit->currentScene.get(), editor.target)) {
        editor.resetTarget();
        updateTitleColor();
        return;
    }
    // A language switch closes such a section too: the title follows it while the target stays.
    updateTitleColor();
    const std::wstring& stored = textItem(editor.target).text;
    // After the editor's own write the texts are equal; reloading would collapse the selection
    // insertText has just made.
    if (stored == editor.text) return;
    editor.reloadText(stored);
}

void EffectTextSettingComponent::updateTitleColor() {
    // The title in the current language, greyed without a target.
    title.updateTitle();
    // Set after updateTitle and before the paint, so that the normal text colour is the one drawn
    // while there is a target.
    if (brushSet && editor.target) title.titleText.textBrush = &brushSet->Text;
    title.procPaint();
}

}  // namespace Component
