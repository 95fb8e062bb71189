// The colour, text and group-label rows of the object setting window as the program installs it, driven
// through the real dispatcher: keys typed into the hexadecimal input and the text fields, the pick button
// with its cancel, the undo keys inside a multi-line field and a press on a group label.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SettingWindowFixture.h"
#include "component/setting/EffectItemColorControl.h"
#include "component/setting/EffectItemFileControls.h"
#include "component/setting/EffectItemNumberControl.h"
#include "component/setting/EffectItemTextControls.h"
#include "component/setting/EffectSettingHeader.h"
#include "edit/EditService.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/EditCommand.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemText.h"
#include "effect/EffectService.h"
#include "effect/PaletteManager.h"
#include "media/ResourceBuffer.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDrop.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "support/InstalledLanguage.h"
#include "system/Clipboard.h"
#include "system/Color.h"
#include "system/Format.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"
#include "window/IconShape.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/model/PopupMenu.h"

namespace {

namespace Ui = Platform::Ui;
namespace Vk = Ui::VirtualKey;
using Ui::Message;

class SettingTextAndColourRowsTest : public SettingWindowFixtures::SettingWindowProgram {
protected:
    // The steps that can be undone (a redo tail left by an undo does not count).
    std::size_t steps() const {
        const Undo::UndoHistory& history = edit->currentScene->undoHistory;
        return history.steps.size() - static_cast<std::size_t>(history.undone);
    }

    // The object's multi-line text set to 30 lines of "line" and the line end, in one edit that rebuilds the
    // window; its row scrolled into view and returned (null when there is none).
    Component::EffectItemTextControl* showLongText(const std::shared_ptr<Edit::Object>& object,
                                                   const std::wstring& lineEnd) {
        std::wstring lines;
        for (int i = 0; i < 30; ++i) lines += L"line" + lineEnd;
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.targetObject = object;
            section.rebuildSetting = 1;
            section.notifyObjectUpdated = 1;
            itemOf<Effect::EffectItemText>(*object, L"テキスト").text = lines;
        }
        auto* shown = row<Component::EffectItemTextControl>();
        if (!shown) return nullptr;
        scrollIntoView(*shown);
        return row<Component::EffectItemTextControl>();
    }

    // A script filter with an optional colour (no colour by default), a one-line and a multi-line text and
    // a collapsed group.
    void writeScript() {
        std::ofstream script(dir.path() / "script.anm2", std::ios::binary);
        script << "@色と群\n--color@k:キー,\n--string@s:題名,abc\n--text@t:組::本文,x;\n"
                  "--group:G,false\n--track@b:B,0,10,1\n--group:\nobj.ox = 0\n";
    }

    void chars(const std::u16string& typed) {
        for (const char16_t c : typed) Ui::sendMessage(mainWindow, Message::Char, c, 0);
    }
    void key(std::uint32_t code) { Ui::sendMessage(mainWindow, Message::KeyDown, code, 0); }

    // Ctrl+Z (with Shift: Ctrl+Shift+Z) as the desktop delivers it: the key and the control character it types.
    void undoKey(bool shift) {
        const int modifiers = Ui::Testing::ControlModifier | (shift ? Ui::Testing::ShiftModifier : 0);
        Ui::Testing::sendKeyEvent(mainWindow, true, 0x5A /* Z */, modifiers, L"\x1a", false);
        Ui::Testing::sendKeyEvent(mainWindow, false, 0x5A, modifiers, L"\x1a", false);
        Ui::processPendingMessages();
    }

    // Opens the row's hexadecimal input (its text selected), types and closes it with Return.
    void typeHex(const wchar_t* item, const std::u16string& typed) {
        auto* shown = row<Component::EffectItemColorControl>(item);
        ASSERT_NE(shown, nullptr);
        scrollIntoView(*shown);
        clickAt(centreX(shown->hexInput), centreY(shown->hexInput));
        ASSERT_TRUE(shown->hexInput.edit.visible);
        chars(typed);
        key(Vk::Return);
        send(Message::MouseMove, 1, 1);
    }

    // A click in the field; the caret goes to its end.
    void focusField(Control::EditControl& field) {
        clickAt(field.controlRect.left + field.controlRect.width / 2,
                field.controlRect.top + field.controlRect.height / 2);
        key(Vk::End);
    }
};

TEST_F(SettingTextAndColourRowsTest, TypedHexTextReachesEverySelectedObjectAsOneLowerCaseStep) {
    runWithWindow([this] {
        const auto objects = makeSelected(2, L"図形", L"");
        const std::size_t before = steps();
        typeHex(L"色", u"\bFF8000");
        for (const auto& object : objects) {
            const auto& colour = itemOf<Effect::EffectItemColor>(*object, L"色");
            EXPECT_EQ(colour.rgb(), 0xff8000u);
        }
        EXPECT_EQ(steps(), before + 1) << "everything typed while the input is open is one step";
        auto* shown = row<Component::EffectItemColorControl>(L"色");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->hexInput.valueText, L"ff8000");
        EXPECT_EQ(shown->rgbText.text, L"255,128,0");
        // Six letters without a hexadecimal digit, or nothing at all, change a type 10 colour in no way.
        for (const std::u16string typed : {u"\bzzzzzz", u"\b"}) {
            typeHex(L"色", typed);
            EXPECT_EQ(itemOf<Effect::EffectItemColor>(*objects[0], L"色").rgb(), 0xff8000u);
            EXPECT_EQ(itemOf<Effect::EffectItemColor>(*objects[0], L"色").noColor, 0);
            EXPECT_EQ(row<Component::EffectItemColorControl>(L"色")->hexInput.valueText, L"ff8000");
        }
        EXPECT_EQ(steps(), before + 1);
        // Each pair counts by its leading hexadecimal digit.
        typeHex(L"色", u"\b1z2z3z");
        EXPECT_EQ(itemOf<Effect::EffectItemColor>(*objects[1], L"色").rgb(), 0x010203u);
        EXPECT_EQ(row<Component::EffectItemColorControl>(L"色")->hexInput.valueText, L"010203");
        typeHex(L"色", u"\bff8000");
        // The swatch: the colour inset by a pixel, framed in a grey that contrasts with it (0.2 here).
        const Window::ControlRect& cell = row<Component::EffectItemColorControl>(L"色")->swatch.controlRect;
        EXPECT_EQ(pixel(cell.left, cell.top + cell.height / 2), 0x333333u);
        EXPECT_EQ(pixel(cell.left + 1, cell.top + cell.height / 2), 0xff8000u);
        EXPECT_EQ(pixel(cell.left + cell.width / 2, cell.top + cell.height / 2), 0xff8000u);
    });
}

// The colour row's preset menu lists a preset colour by the name the user gave it, also under a language whose
// menu table holds the same text.
TEST_F(SettingTextAndColourRowsTest, UnderALanguageThePresetMenuKeepsThePresetsOwnNames) {
    runWithWindow([this] {
        const ::Test::InstalledLanguage language(dir, "[Menu]\n\xE7\xB7\xA8\xE9\x9B\x86=Edit\n");
        ASSERT_TRUE(language.active());
        auto& presets = Effect::EffectService::instance()->palettes.presetColors;
        presets.clear();
        presets.try_emplace(L"編集", std::array<float, 4>{1.0F, 0.0F, 0.0F, 1.0F}, L"編集", 1U);
        makeSelected(1, L"図形", L"");
        auto* shown = row<Component::EffectItemColorControl>(L"色");
        ASSERT_NE(shown, nullptr);
        scrollIntoView(*shown);
        shown = row<Component::EffectItemColorControl>(L"色");
        ASSERT_NE(shown, nullptr);
        std::vector<std::wstring> labels;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : menu.model().entries) labels.push_back(entry.text);
            return 0;
        });
        clickAt(centreX(shown->nameButton), centreY(shown->nameButton), true);
        Ui::processPendingMessages();
        Window::PopupMenu::setTracker({});
        EXPECT_EQ(labels, std::vector<std::wstring>{L"編集"});
    });
}

// The row from left to right: the name, the hex input a margin away, the pick button and the swatch as
// squares of the item height (the pick button two pixels past the input's end less a margin), the RGB text.
TEST_F(SettingTextAndColourRowsTest, TheColourRowPlacesItsPartsFromLeftToRight) {
    runWithWindow([this] {
        makeSelected(1, L"図形", L"");
        auto* shown = row<Component::EffectItemColorControl>(L"色");
        ASSERT_NE(shown, nullptr);
        const Window::ControlRect &name = shown->nameButton.controlRect, &hex = shown->hexInput.controlRect,
                                  &pick = shown->pickButton.controlRect, &swatch = shown->swatch.controlRect,
                                  &rgb = shown->rgbText.controlRect, &row = shown->controlRect;
        EXPECT_EQ(name.width, shown->headerWidth);
        EXPECT_EQ(hex.left, name.left + shown->headerWidth + shown->marginWidth);
        EXPECT_EQ(hex.width, shown->headerWidth);
        EXPECT_EQ(pick.left, hex.left + hex.width - shown->marginWidth + 2);
        EXPECT_EQ(pick.width, Setting::SettingItemHeight);
        EXPECT_EQ(swatch.left, pick.left + pick.width);
        EXPECT_EQ(swatch.width, Setting::SettingItemHeight);
        EXPECT_GE(rgb.left, swatch.left + swatch.width);
        EXPECT_GT(rgb.width, 0);
        EXPECT_LE(rgb.left + rgb.width, row.left + row.width);
    });
}

// The preset colour as bytes, 0xRRGGBB.
std::uint32_t presetBytes(const Effect::PresetColorDefine& define) {
    const System::Color::Bytes b = System::Color::toBytes(define.color[0], define.color[1], define.color[2]);
    return std::uint32_t(b.red) << 16 | std::uint32_t(b.green) << 8 | b.blue;
}

// The first entry of the menu (or its sub-menus) that names a preset of another colour than current.
const Window::MenuEntry* otherPreset(const Window::MenuModel& model, std::uint32_t current,
                                     const Effect::PresetColorDefine*& preset) {
    for (const Window::MenuEntry& entry : model.entries) {
        if (entry.subMenu) {
            if (const Window::MenuEntry* inner = otherPreset(*entry.subMenu, current, preset)) return inner;
            continue;
        }
        if (!entry.id) continue;
        for (const Effect::PresetColorDefine* define : Effect::EffectService::instance()->palettes.getPresetColorList())
            if (entry.text.find(define->name) == 0 && presetBytes(*define) != current) {
                preset = define;
                return &entry;
            }
    }
    return nullptr;
}

TEST_F(SettingTextAndColourRowsTest, APresetChosenFromTheNameButtonIsOneStepOnEverySelectedObject) {
    runWithWindow([this] {
        const auto objects = makeSelected(2, L"図形", L"");
        const std::uint32_t start = itemOf<Effect::EffectItemColor>(*objects[0], L"色").rgb();
        const Effect::PresetColorDefine* preset = nullptr;
        int menus = 0;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            ++menus;
            const Window::MenuEntry* entry = otherPreset(menu.model(), start, preset);
            return entry ? entry->id : 0;
        });
        auto* shown = row<Component::EffectItemColorControl>(L"色");
        ASSERT_NE(shown, nullptr);
        scrollIntoView(*shown);
        shown = row<Component::EffectItemColorControl>(L"色");
        const std::size_t before = steps();
        clickAt(shown->nameButton.controlRect.left + 6, centreY(shown->nameButton), true);
        Window::PopupMenu::setTracker({});
        EXPECT_EQ(menus, 1);
        ASSERT_NE(preset, nullptr) << "the menu lists the preset colours";
        for (const auto& object : objects)
            EXPECT_EQ(itemOf<Effect::EffectItemColor>(*object, L"色").rgb(), presetBytes(*preset));
        EXPECT_EQ(steps(), before + 1);
        EXPECT_FALSE(undo->isGroupOpen());
    });
}

TEST_F(SettingTextAndColourRowsTest, AnOptionalColourIsUnsetByAnEmptyInputAndWhileAPickRuns) {
    writeScript();
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"色と群").front();
        auto& key16 = itemOf<Effect::EffectItemColor>(*object, L"キー");
        ASSERT_EQ(key16.type, Effect::EffectItemColor::kTypeOptional);
        ASSERT_EQ(key16.noColor, 1);
        std::size_t before = steps();
        typeHex(L"キー", u"00ff00");
        EXPECT_EQ(key16.rgb(), 0x00ff00u);
        EXPECT_EQ(key16.noColor, 0);
        typeHex(L"キー", u"\b");
        EXPECT_EQ(key16.noColor, 1);
        EXPECT_EQ(key16.rgb(), 0u);
        auto* shown = row<Component::EffectItemColorControl>(L"キー");
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->hexInput.valueText.empty());
        EXPECT_EQ(shown->hexInput.placeholderText, L"未指定");
        EXPECT_TRUE(shown->rgbText.text.empty());
        EXPECT_EQ(steps(), before + 2);
        // Unset: a grey frame and nothing inside.
        const Window::ControlRect& cell = shown->swatch.controlRect;
        EXPECT_EQ(pixel(cell.left, cell.top + cell.height / 2), 0xa8a8a8u);
        EXPECT_NE(pixel(cell.left + cell.width / 2, cell.top + cell.height / 2), 0x00ff00u);

        // A pick on a set colour first unsets it as a step of its own; the picked colour is a second step.
        typeHex(L"キー", u"123456");
        const auto pickButton = [this] {
            auto* shown = row<Component::EffectItemColorControl>(L"キー");
            EXPECT_NE(shown, nullptr);
            return std::pair{centreX(shown->pickButton), centreY(shown->pickButton)};
        };
        before = steps();
        clickAt(pickButton().first, pickButton().second);
        EXPECT_EQ(key16.noColor, 1);
        EXPECT_EQ(steps(), before + 1);
        shown = row<Component::EffectItemColorControl>(L"キー");
        EXPECT_TRUE(shown->picking);
        EXPECT_EQ(shown->rgbText.text, L"マウスクリックで色を取得");
        clickAt(5, 5);  // anywhere else: the colour under the pointer
        shown = row<Component::EffectItemColorControl>(L"キー");
        EXPECT_FALSE(shown->picking);
        EXPECT_EQ(key16.noColor, 0);
        EXPECT_EQ(steps(), before + 2);
        EXPECT_EQ(shown->hexInput.valueText,
                  System::format(L"%02x%02x%02x", int(key16.red), int(key16.green), int(key16.blue)));
        undo->undo();
        EXPECT_EQ(key16.noColor, 1);
        undo->undo();
        EXPECT_EQ(key16.rgb(), 0x123456u);
        EXPECT_EQ(key16.noColor, 0);
        // A key cancels the pick: the colour stays unset and no further step is made.
        before = steps();
        clickAt(pickButton().first, pickButton().second);
        key(Vk::Escape);
        shown = row<Component::EffectItemColorControl>(L"キー");
        EXPECT_FALSE(shown->picking);
        EXPECT_TRUE(shown->rgbText.text.empty());
        EXPECT_EQ(key16.noColor, 1);
        EXPECT_EQ(steps(), before + 1);
    });
}

TEST_F(SettingTextAndColourRowsTest, EachChangeOfAOneLineTextIsAStepOfTheFocusedObjectAndTakesNoLineBreak) {
    writeScript();
    runWithWindow([this] {
        const auto objects = makeSelected(3, L"図形", L"色と群");
        auto* shown = row<Component::EffectItemStringControl>(L"題名");
        ASSERT_NE(shown, nullptr);
        scrollIntoView(*shown);
        const std::wstring start = itemOf<Effect::EffectItemString>(*objects[0], L"題名").text();
        const std::size_t before = steps();
        focusField(shown->edit);
        chars(u"abcde");
        chars(u"\r");
        EXPECT_EQ(itemOf<Effect::EffectItemString>(*objects[0], L"題名").text(), start + L"abcde");
        EXPECT_EQ(steps(), before + 5);
        for (std::size_t i = 1; i < objects.size(); ++i)
            EXPECT_EQ(itemOf<Effect::EffectItemString>(*objects[i], L"題名").text(), start);
        undo->undo();
        EXPECT_EQ(itemOf<Effect::EffectItemString>(*objects[0], L"題名").text(), start + L"abcd");
        ASSERT_NE(row<Component::EffectItemStringControl>(L"題名"), nullptr);
        EXPECT_EQ(row<Component::EffectItemStringControl>(L"題名")->edit.text, start + L"abcd");
        // A pasted text loses its line breaks and is one step.
        ASSERT_TRUE(System::Clipboard::setText(L"x\r\ny\nz"));
        shown = row<Component::EffectItemStringControl>(L"題名");
        ASSERT_NE(shown, nullptr);
        focusField(shown->edit);
        const std::size_t beforePaste = steps();
        chars(u"\u0016");
        EXPECT_EQ(itemOf<Effect::EffectItemString>(*objects[0], L"題名").text(), start + L"abcdxyz");
        EXPECT_EQ(steps(), beforePaste + 1);
    });
}

// A filter whose one-line text and colour ask to hear of every change made in the setting window; it notes
// the value the item holds each time.
class ChangeListener : public Effect::EffectBase {
public:
    ChangeListener() {
        name = L"変更を聞く";
        kind = kFilter;
        media = kVideo;
        subMedia = kVideo;
        title.notifyOnChange = 1;
        colour.notifyOnChange = 1;
        optional.notifyOnChange = 1;
    }
    std::shared_ptr<Effect::EffectBase> newInstance() const override { return std::make_shared<ChangeListener>(); }
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection&,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override {
        out = std::move(in);
    }
    bool itemCommand(Effect::ItemCommandRequest& request) override {
        if (request.kind != Effect::ItemCommandRequest::ItemChanged) return false;
        if (request.item == &title) heard.push_back(title.text());
        if (request.item == &colour) heard.push_back(System::utf8ToWide(colour.toString()));
        if (request.item == &optional) heard.push_back(System::utf8ToWide(optional.toString()));
        return false;
    }

    Effect::EffectItemString title{items, L"聞く題名", L"ab"};
    Effect::EffectItemColor colour{items, L"聞く色", 0x000000};
    Effect::EffectItemColor optional{items, L"聞く任意色", 0x123456, Effect::EffectItemColor::kTypeOptional};
    std::vector<std::wstring> heard;
};

class ChangeListenerRowsTest : public SettingTextAndColourRowsTest {
protected:
    // Registers the listener in the running program and puts it on count selected figures.
    std::vector<std::shared_ptr<Edit::Object>> makeListeners(int count) {
        Effect::EffectService* registry = Effect::EffectService::instance();
        EXPECT_NE(registry, nullptr);
        if (registry) {
            EXPECT_NE(registry->registerEffect<ChangeListener>("class ChangeListener"), nullptr);
        }
        return makeSelected(count, L"図形", L"変更を聞く");
    }
    static const ChangeListener& listenerOf(const Edit::Object& object) {
        return dynamic_cast<const ChangeListener&>(*object.effects.back());
    }
};

TEST_F(ChangeListenerRowsTest, ATypedOneLineTextTellsAnEffectThatAsksForItsChanges) {
    runWithWindow([this] {
        const auto objects = makeListeners(1);
        ASSERT_EQ(objects.size(), 1u);
        auto* shown = row<Component::EffectItemStringControl>(L"聞く題名");
        ASSERT_NE(shown, nullptr);
        scrollIntoView(*shown);
        focusField(shown->edit);
        chars(u"cd");
        const ChangeListener& listener = listenerOf(*objects[0]);
        EXPECT_EQ(listener.title.text(), L"abcd");
        EXPECT_EQ(listener.heard, (std::vector<std::wstring>{L"abc", L"abcd"})) << "one notice for each change";
    });
}

TEST_F(ChangeListenerRowsTest, ATypedHexColourTellsTheEffectOfEverySelectedObject) {
    runWithWindow([this] {
        const auto objects = makeListeners(2);
        ASSERT_EQ(objects.size(), 2u);
        typeHex(L"聞く色", u"\b00ff80");
        for (const auto& object : objects) {
            EXPECT_EQ(listenerOf(*object).colour.rgb(), 0x00ff80u);
            EXPECT_EQ(listenerOf(*object).heard, (std::vector<std::wstring>{L"00ff80"}));
        }
    });
}

// A pick on an optional colour unsets it first, and a cancelled pick leaves it so: that is a change too.
TEST_F(ChangeListenerRowsTest, APickThatUnsetsAnOptionalColourTellsItsEffect) {
    runWithWindow([this] {
        const auto objects = makeListeners(1);
        ASSERT_EQ(objects.size(), 1u);
        auto* shown = row<Component::EffectItemColorControl>(L"聞く任意色");
        ASSERT_NE(shown, nullptr);
        scrollIntoView(*shown);
        clickAt(centreX(shown->pickButton), centreY(shown->pickButton));
        key(Vk::Escape);
        const ChangeListener& listener = listenerOf(*objects[0]);
        EXPECT_EQ(listener.optional.noColor, 1);
        EXPECT_EQ(listener.heard, (std::vector<std::wstring>{L""}));
    });
}

// An undo taken while a text field has the keyboard focus (the Edit menu's command, which rebuilds the
// rows) leaves the field showing the undone text and still typing: the next character extends that text,
// never the text the field held before the undo.
TEST_F(SettingTextAndColourRowsTest, TypingAfterAnUndoGoesOnFromTheUndoneText) {
    writeScript();
    runWithWindow([this] {
        const auto objects = makeSelected(1, L"図形", L"色と群");
        const auto oneLine = [this]() -> Control::EditControl* {
            auto* shown = row<Component::EffectItemStringControl>(L"題名");
            return shown ? &shown->edit : nullptr;
        };
        const auto multiLine = [this]() -> Control::EditControl* {
            auto* shown = row<Component::EffectItemTextControl>(L"組::本文");
            return shown ? &shown->edit : nullptr;
        };
        const std::function<std::wstring()> texts[] = {
            [&] { return itemOf<Effect::EffectItemString>(*objects[0], L"題名").text(); },
            [&] { return itemOf<Effect::EffectItemText>(*objects[0], L"組::本文").text; },
        };
        const std::function<Control::EditControl*()> fields[] = {oneLine, multiLine};
        for (std::size_t i = 0; i < 2; ++i) {
            ASSERT_NE(fields[i](), nullptr) << i;
            scrollIntoView(*fields[i]());
            focusField(*fields[i]());
            const std::wstring start = texts[i]();
            chars(u"xyz");
            ASSERT_EQ(texts[i](), start + L"xyz") << i;
            undo->undo();
            EXPECT_EQ(texts[i](), start + L"xy") << i;
            ASSERT_NE(fields[i](), nullptr) << i;
            EXPECT_EQ(fields[i]()->text, start + L"xy") << i;
            chars(u"q");
            EXPECT_EQ(texts[i](), start + L"xyq") << i;
            ASSERT_NE(fields[i](), nullptr) << i;
            EXPECT_EQ(fields[i]()->text, start + L"xyq") << i;
            EXPECT_TRUE(fields[i]()->hasFocus()) << i;
            key(Vk::Escape);
        }
    });
}

TEST_F(SettingTextAndColourRowsTest, UndoKeysInAMultiLineTextActOnlyOnItsOwnNewestChange) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> text = Edit::EditCommand::createObject(L"テキスト", 0, 0);
        std::shared_ptr<Edit::Object> figure = Edit::EditCommand::createObject(L"図形", 1, 0);
        ASSERT_TRUE(text && figure);
        edit->setFocusObject(text);
        auto& item = itemOf<Effect::EffectItemText>(*text, L"テキスト");
        const auto field = [this]() -> Control::EditControl& {
            auto* shown = row<Component::EffectItemTextControl>();
            EXPECT_NE(shown, nullptr);
            scrollIntoView(*shown);
            return shown->edit;
        };
        focusField(field());
        chars(u"a\rb");
        EXPECT_NE(item.text.find(L'\n'), std::wstring::npos) << "the multi-line field takes a line break";
        const std::wstring typed = item.text;
        chars(u"\uFE0F");
        EXPECT_EQ(item.text, typed) << "a variation selector is not taken";
        undoKey(false);
        EXPECT_EQ(item.text, typed.substr(0, typed.size() - 1));
        undoKey(true);
        EXPECT_EQ(item.text, typed);
        // Another object's change is the newest step: the key changes nothing, here or elsewhere.
        edit->setFocusObject(figure);
        typeHex(L"色", u"\b00ff00");
        ASSERT_EQ(itemOf<Effect::EffectItemColor>(*figure, L"色").rgb(), 0x00ff00u);
        edit->setFocusObject(text);
        focusField(field());
        const std::size_t before = steps();
        undoKey(false);
        EXPECT_EQ(item.text, typed);
        EXPECT_EQ(itemOf<Effect::EffectItemColor>(*figure, L"色").rgb(), 0x00ff00u) << "the global undo did not run";
        EXPECT_EQ(steps(), before);
        EXPECT_EQ(field().text, typed);
    });
}

// A long multi-line text scrolls with the wheel over its bar as soon as the row is shown, and the window's
// next paint leaves it where it was scrolled: also a text with CR LF line ends (as a plug-in's default or
// an imported file may leave it), which the field shows with its own line feeds.
TEST_F(SettingTextAndColourRowsTest, AMultiLineTextScrollsAtOnceAndStaysScrolledAcrossAPaint) {
    // A program each: a wheel soon after another stays with the object that took the one before.
    for (const wchar_t* lineEnd : {L"\n", L"\r\n"}) {
        SCOPED_TRACE(std::wstring(lineEnd).size());
        runWithWindow([this, lineEnd] {
            const std::shared_ptr<Edit::Object> object = makeSelected(1, L"テキスト", L"").front();
            auto* shown = showLongText(object, lineEnd);
            ASSERT_NE(shown, nullptr);
            std::wstring lines;
            for (int i = 0; i < 30; ++i) lines += std::wstring(L"line") + lineEnd;
            EXPECT_EQ(shown->edit.text, Control::EditControl::normalizedLineEnds(lines));
            ASSERT_EQ(shown->edit.scrollY, 0);
            // Two notches down over the field's bar.
            int x = centreX(shown->scrollBar), y = centreY(shown->scrollBar);
            Ui::clientToScreen(mainWindow, x, y);
            Ui::sendMessage(mainWindow, Message::MouseWheel, Ui::wheelParam(-240, 0), Ui::packPoint(x, y));
            const std::int32_t scrolled = shown->edit.scrollY;
            EXPECT_GT(scrolled, 0) << "the bar knows the text's height";
            int width = 0, height = 0;
            ASSERT_FALSE(grab(width, height).empty());
            ASSERT_EQ(row<Component::EffectItemTextControl>(), shown);
            EXPECT_EQ(shown->edit.scrollY, scrolled) << "the paint took the field back to its caret";
            EXPECT_EQ(itemOf<Effect::EffectItemText>(*object, L"テキスト").text, lines);
        });
    }
}

// While the multi-line field has the keyboard focus, the wheel over its text scrolls the field's lines.
TEST_F(SettingTextAndColourRowsTest, AFocusedMultiLineTextTakesTheWheelOverItsText) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> object = makeSelected(1, L"テキスト", L"").front();
        auto* shown = showLongText(object, L"\n");
        ASSERT_NE(shown, nullptr);
        const auto wheelOverText = [this, &shown] {
            int x = centreX(shown->edit), y = centreY(shown->edit);
            Ui::clientToScreen(mainWindow, x, y);
            Ui::sendMessage(mainWindow, Message::MouseWheel, Ui::wheelParam(-240, 0), Ui::packPoint(x, y));
            Ui::processPendingMessages();
        };
        // Focused: the field's own lines scroll, the window stays.
        clickAt(centreX(shown->edit), centreY(shown->edit));
        shown = row<Component::EffectItemTextControl>();
        ASSERT_NE(shown, nullptr);
        const std::int32_t windowAt = window->scrollPosition();
        wheelOverText();
        EXPECT_GT(shown->edit.scrollY, 0);
        EXPECT_EQ(window->scrollPosition(), windowAt);
    });
}

// With three texts selected, each character typed into the multi-line field is one step on the focused
// object only.
TEST_F(SettingTextAndColourRowsTest, TypingIntoAMultiLineTextChangesOnlyTheFocusedObject) {
    runWithWindow([this] {
        const auto objects = makeSelected(3, L"テキスト", L"");
        ASSERT_EQ(objects.size(), 3u);
        const auto textOf = [](const Edit::Object& object) {
            return itemOf<Effect::EffectItemText>(object, L"テキスト").text;
        };
        const std::wstring first = textOf(*objects[0]), other = textOf(*objects[1]);
        auto* shown = row<Component::EffectItemTextControl>();
        ASSERT_NE(shown, nullptr);
        scrollIntoView(*shown);
        shown = row<Component::EffectItemTextControl>();
        ASSERT_NE(shown, nullptr);
        focusField(shown->edit);
        const std::size_t before = steps();
        chars(u"xy");
        EXPECT_EQ(steps(), before + 2);
        EXPECT_NE(textOf(*objects[0]), first);
        EXPECT_NE(textOf(*objects[0]).find(L"xy"), std::wstring::npos);
        EXPECT_EQ(textOf(*objects[1]), other);
        EXPECT_EQ(textOf(*objects[2]), other);
        undo->undo();
        EXPECT_EQ(textOf(*objects[0]).find(L"xy"), std::wstring::npos);
        EXPECT_NE(textOf(*objects[0]).find(L'x'), std::wstring::npos);
    });
}

TEST_F(SettingTextAndColourRowsTest, TypingIntoATextThatFitsItsLengthLengthensTheObject) {
    runWithWindow([this] {
        const auto objects = makeSelected(1, L"テキスト", L"");
        ASSERT_EQ(objects.size(), 1u);
        Edit::Object& object = *objects[0];
        itemOf<Effect::EffectItemNumber>(object, L"表示速度").setValue(5, 0);
        itemOf<Effect::EffectItemCheck>(object, L"オブジェクトの長さを自動調節").value = 1;
        itemOf<Effect::EffectItemText>(object, L"テキスト").text.clear();
        const std::int32_t start = object.start;
        auto* shown = row<Component::EffectItemTextControl>();
        ASSERT_NE(shown, nullptr);
        scrollIntoView(*shown);
        shown = row<Component::EffectItemTextControl>();
        ASSERT_NE(shown, nullptr);
        focusField(shown->edit);
        chars(u"abcde");
        ASSERT_EQ(itemOf<Effect::EffectItemText>(object, L"テキスト").text, L"abcde");
        // The fifth character appears after 0.8 s.
        const Edit::Scene& scene = *edit->currentScene;
        EXPECT_EQ(object.start, start);
        EXPECT_EQ(object.end - object.start + 1, scene.videoRate * 4 / (5 * scene.videoScale));
        // The timeline's name follows the text, also when an undo takes the last character back.
        EXPECT_EQ(object.effects.front()->getDisplayName(), L"abcde");
        undo->undo();
        EXPECT_EQ(itemOf<Effect::EffectItemText>(object, L"テキスト").text, L"abcd");
        EXPECT_EQ(object.effects.front()->getDisplayName(), L"abcd");
    });
}

TEST_F(SettingTextAndColourRowsTest, TheMultiLineScrollBarSitsOnTheRowBackground) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> text = Edit::EditCommand::createObject(L"テキスト", 0, 0);
        ASSERT_TRUE(text);
        edit->setFocusObject(text);
        auto* shown = row<Component::EffectItemTextControl>();
        ASSERT_NE(shown, nullptr);
        scrollIntoView(*shown);
        shown = row<Component::EffectItemTextControl>();
        const Window::ControlRect& bar = shown->scrollBar.controlRect;
        const Window::ControlRect& field = shown->edit.controlRect;
        ASSERT_GT(bar.width, 0);
        // The field's empty lower right corner shows the row colour; the bar's edge beside the thumb too.
        const std::uint32_t rowColour = pixel(field.left + field.width - 3, field.top + field.height - 3);
        EXPECT_EQ(pixel(bar.left, bar.top + bar.height / 2), rowColour);
    });
}

TEST_F(SettingTextAndColourRowsTest, HoveringAMultiLineTextShowsItsWholeNameWithNoTimeLimit) {
    writeScript();
    runWithWindow([this] {
        makeSelected(1, L"図形", L"色と群");
        auto* shown = row<Component::EffectItemTextControl>(L"組::本文");
        ASSERT_NE(shown, nullptr);
        scrollIntoView(*shown);
        shown = row<Component::EffectItemTextControl>(L"組::本文");
        Window::ToolTips::hide();
        hoverAt(centreX(shown->edit), centreY(shown->edit));
        ASSERT_TRUE(Window::ToolTips::isVisible());
        EXPECT_EQ(Window::ToolTips::text(), L"組::本文");
        EXPECT_LT(Window::ToolTips::time(), 0) << "no automatic hiding";
    });
}

TEST_F(SettingTextAndColourRowsTest, APressAnywhereOnAGroupLabelFoldsItWithoutAStep) {
    writeScript();
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"色と群").front();
        const auto label = [this]() -> Component::EffectItemGroupLabelControl* {
            for (const auto& control : window->blocks.at(1)->itemControls)
                if (auto* found = dynamic_cast<Component::EffectItemGroupLabelControl*>(control.get()))
                    if (found->labelItem && found->labelItem->name == L"G") return found;
            return nullptr;
        };
        ASSERT_NE(label(), nullptr);
        ASSERT_TRUE(label()->labelItem->folded);
        EXPECT_EQ(label()->foldButton.icon, &Control::IconShape::ChevronRight);
        EXPECT_EQ(row<Component::EffectItemBaseControl>(L"B"), nullptr);
        const std::size_t before = steps();
        scrollIntoView(*label());
        // On the label's text, away from the fold button.
        clickAt(label()->label.controlRect.left + 20, centreY(*label()), true);
        ASSERT_NE(label(), nullptr);
        EXPECT_FALSE(label()->labelItem->folded);
        EXPECT_EQ(label()->foldButton.icon, &Control::IconShape::ChevronDown);
        EXPECT_NE(row<Component::EffectItemBaseControl>(L"B"), nullptr);
        EXPECT_EQ(steps(), before);
        clickAt(centreX(label()->foldButton), centreY(label()->foldButton), true);
        ASSERT_NE(label(), nullptr);
        EXPECT_TRUE(label()->labelItem->folded);
        EXPECT_EQ(row<Component::EffectItemBaseControl>(L"B"), nullptr);
        EXPECT_EQ(steps(), before);

        // A label that heads a whole effect (not a label item of its own) shows the effect's name and
        // folds by the effect's first item.
        Component::EffectSetting& block = *window->blocks.at(0);
        const auto heading = [&block]() -> Component::EffectItemGroupLabelControl* {
            for (const auto& control : block.itemControls)
                if (auto* found = dynamic_cast<Component::EffectItemGroupLabelControl*>(control.get()))
                    if (found->labelItem && found->labelItem->type != 203) return found;
            return nullptr;
        };
        ASSERT_NE(heading(), nullptr);
        Effect::EffectItem* first = heading()->labelItem;
        EXPECT_EQ(first, block.effect->items.front());
        EXPECT_EQ(heading()->label.text, std::wstring(block.effect->name));
        ASSERT_NE(block.findItemControl(first), nullptr);
        scrollIntoView(*heading());
        clickAt(heading()->label.controlRect.left + 20, centreY(*heading()), true);
        EXPECT_TRUE(first->folded);
        EXPECT_EQ(block.findItemControl(first), nullptr);
        EXPECT_EQ(steps(), before);

        // The flags are kept in the project file and read back from it.
        Edit::ProjectCommands* projects = System::Singleton<Edit::ProjectCommands>::instance();
        ASSERT_NE(projects, nullptr);
        const std::wstring path = (dir.path() / "folded.mbp2").wstring();
        ASSERT_TRUE(projects->saveProject(path, false));
        {
            std::ifstream file(dir.path() / "folded.mbp2", std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            EXPECT_NE(text.find("G.hide=1"), std::string::npos);
        }
        ASSERT_TRUE(projects->loadProject(path, false, true, false));
        const Edit::LayerLane* lane = edit->currentScene->findLayerLane(0);
        ASSERT_TRUE(lane && lane->findObject(0));
        bool loadedFolded = false;
        for (const auto& effect : lane->findObject(0)->effects)
            if (const Effect::EffectItem* g = effect->findItem(L"G")) loadedFolded = g->folded != 0;
        EXPECT_TRUE(loadedFolded);
    });
}

TEST_F(SettingTextAndColourRowsTest, AnAcceptedHexTextStopsPlaybackEvenWhenItHoldsNoColour) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"").front();
        Render::MoviePlayer& player = System::Singleton<Render::RenderService>::instance()->player();
        const struct {
            const char16_t* typed;
            std::uint32_t colour;
        } cases[] = {
            {u"\bzzzzzz", 0xffffffu},  // six letters, no pair with a hexadecimal digit
            {u"\b", 0xffffffu},        // emptied: no colour for a type 10 item
            {u"\b00ff00", 0x00ff00u},
        };
        typeHex(L"色", u"\bffffff");
        for (const auto& c : cases) {
            SCOPED_TRACE(
                System::wideToUtf8(std::wstring(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed))));
            auto* shown = row<Component::EffectItemColorControl>(L"色");
            ASSERT_NE(shown, nullptr);
            scrollIntoView(*shown);
            shown = row<Component::EffectItemColorControl>(L"色");
            clickAt(centreX(shown->hexInput), centreY(shown->hexInput));
            player.play(Render::kTaskPlayerEdit, false);
            ASSERT_TRUE(player.isPlaying());
            chars(c.typed);
            EXPECT_FALSE(player.isPlaying());
            key(Vk::Return);
            player.stop(false);
            EXPECT_EQ(itemOf<Effect::EffectItemColor>(*object, L"色").rgb(), c.colour);
            EXPECT_EQ(itemOf<Effect::EffectItemColor>(*object, L"色").noColor, 0);
        }
    });
}

TEST_F(SettingTextAndColourRowsTest, TabFromANumberCellOpensTheHexInputOfTheSameBlock) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"").front();
        auto* width = row<Component::EffectItemNumberControl>(L"ライン幅");
        ASSERT_NE(width, nullptr);
        scrollIntoView(*width);
        width = row<Component::EffectItemNumberControl>(L"ライン幅");
        clickAt(centreX(width->startCell.face), centreY(width->startCell.face));
        ASSERT_TRUE(width->startCell.edit.visible);
        Ui::sendMessage(mainWindow, Message::KeyDown, Vk::Tab, 0);
        Ui::sendMessage(mainWindow, Message::Char, u'\t', 0);
        auto* shown = row<Component::EffectItemColorControl>(L"色");
        ASSERT_NE(shown, nullptr);
        Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance();
        EXPECT_EQ(dispatcher->focus(), &shown->hexInput.edit);
        EXPECT_TRUE(shown->hexInput.edit.visible);
        chars(u"\b00ff00");
        key(Vk::Return);
        send(Message::MouseMove, 1, 1);
        EXPECT_EQ(itemOf<Effect::EffectItemColor>(*object, L"色").rgb(), 0x00ff00u);
    });
}

}  // namespace

namespace {

// A picture dropped on a mask that showed a scene while a screen colour pick of the figure's colour runs:
// the window rebuilds its rows, the pick ends as cancelled with the row that started it and the pointer
// shows the arrow again; the next click does what it does with no pick (it opens the hexadecimal input),
// setting no colour and making no step.
TEST_F(SettingTextAndColourRowsTest, ARebuildThatTakesThePickingRowAwayEndsThePick) {
    const std::wstring picture = writePicture("tile.png");
    runWithWindow([&] {
        const std::shared_ptr<Edit::Scene> scene = edit->project.findOrCreateScene(1);
        ASSERT_TRUE(scene);
        scene->name = L"場面";
        std::shared_ptr<Edit::Object> figure = Edit::EditCommand::createObject(L"図形", 0, 0);
        ASSERT_TRUE(figure);
        Edit::EditCommand::setEffect(figure, L"マスク", nullptr, false);
        edit->setFocusObject(figure);
        ASSERT_EQ(window->blocks.size(), 2u);
        ASSERT_NE(row<Component::EffectItemMaskSelectControl>(), nullptr);
        row<Component::EffectItemMaskSelectControl>()->setScene(1);
        const auto colourRow = [this] { return row<Component::EffectItemColorControl>(L"色"); };
        Component::EffectItemColorControl* picking = colourRow();
        ASSERT_NE(picking, nullptr);
        scrollIntoView(*picking);
        picking = colourRow();
        ASSERT_NE(picking, nullptr);
        ASSERT_NE(picking->getItem(), nullptr);
        const std::wstring name = picking->getItem()->name;
        const auto& colour = itemOf<Effect::EffectItemColor>(*figure, name.c_str());
        const std::uint32_t before = colour.rgb();
        Window::WindowMouseService* mice = Window::WindowMouseService::instance();
        ASSERT_NE(mice, nullptr);
        clickAt(centreX(picking->pickButton), centreY(picking->pickButton));
        ASSERT_EQ(mice->colorPickObject(), picking);
        ASSERT_EQ(mice->cursor.appliedCursor, &Window::CursorResource::colorPick);
        const std::size_t steps0 = steps();
        // On to the mask's block, where a dropped picture takes the scene's place.
        scrollIntoView(*window->blocks.at(1)->header);

        const Component::EffectSettingHeader& header = *window->blocks.at(1)->header;
        const std::vector<std::wstring> urls{L"file://" + picture};
        const int x = centreX(header.nameText), y = centreY(header.nameText);
        Ui::Testing::dragEnter(mainWindow, urls, x, y);
        ASSERT_TRUE(Ui::Testing::dragMove(mainWindow, urls, x, y).accepted);
        ASSERT_TRUE(Ui::Testing::dragDrop(mainWindow, urls, x, y).accepted);
        Ui::processPendingMessages();
        Component::EffectItemColorControl* shown = colourRow();
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(shown, picking) << "the drop did not rebuild the rows";

        EXPECT_EQ(mice->colorPickObject(), nullptr);
        EXPECT_EQ(mice->cursor.requestedCursor, &Window::CursorResource::arrow);
        EXPECT_EQ(mice->cursor.appliedCursor, &Window::CursorResource::arrow);
        EXPECT_FALSE(shown->picking);
        const std::size_t steps1 = steps();
        EXPECT_EQ(colour.rgb(), before);

        scrollIntoView(*shown);
        shown = colourRow();
        ASSERT_NE(shown, nullptr);
        clickAt(centreX(shown->hexInput), centreY(shown->hexInput));
        shown = colourRow();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->hexInput.edit.visible) << "the click after the rebuild was taken as a pick";
        EXPECT_EQ(colour.rgb(), before);
        EXPECT_EQ(steps(), steps1);
        EXPECT_GE(steps1, steps0);
        key(Vk::Escape);
    });
}

}  // namespace
