// The 波形のプリセット menu as the program installs it: the five preset names at the pointer; a choice
// sets the layout rows of the focus object's waveform input in one edit that undo takes back.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/WavePresetMenu.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/undo/UndoService.h"
#include "effects/WaveImageInput.h"
#include "system/EventService.h"
#include "system/Singleton.h"
#include "window/model/PopupMenu.h"

namespace {

TEST(WavePresetMenuTest, TheButtonOffersThePresetsAndAChoiceIsOneUndoableEdit) {
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    Edit::EditService& service = *System::Singleton<Edit::EditService>::instance();
    auto object = service.currentScene->createEmptyObject(0, 0, 9);
    auto wave = std::make_shared<Effect::WaveImageInput>();
    object->effects.push_back(wave);
    service.setFocusObject(object);

    std::vector<std::wstring> shown;
    Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
        std::uint32_t chosen = 0;
        for (const Window::MenuEntry& entry : menu.model().entries) {
            shown.push_back(entry.text);
            if (entry.text == L"Type5") chosen = entry.id;
        }
        return chosen;
    });
    int playerStops = 0;
    service.setPlayerStop([&] { ++playerStops; });
    const std::uint64_t edits = Edit::EditService::editCounter;
    App::installWavePresetMenu();
    ASSERT_TRUE(wave->preset.action);
    wave->preset.action();  // the click
    // An edit like any other: playback stops, and the automatic backup sees a change.
    EXPECT_EQ(playerStops, 1);
    EXPECT_EQ(Edit::EditService::editCounter, edits + 1);

    EXPECT_EQ(shown, (std::vector<std::wstring>{L"Type1", L"Type2", L"Type3", L"Type4", L"Type5"}));
    EXPECT_EQ(wave->columns.value, 40);
    EXPECT_EQ(wave->columnSpace.value, 80);
    EXPECT_EQ(wave->mirror.value, 1);
    ASSERT_TRUE(System::Singleton<Undo::UndoService>::instance()->canUndo());
    System::Singleton<Undo::UndoService>::instance()->undo();
    EXPECT_EQ(wave->columns.value, 0);
    EXPECT_EQ(wave->mirror.value, 0);

    App::removeWavePresetMenu();
    Window::PopupMenu::setTracker({});
    service.setPlayerStop({});
    shown.clear();
    wave->preset.action();
    EXPECT_TRUE(shown.empty()) << "without the menu the button does nothing";
}

}  // namespace
