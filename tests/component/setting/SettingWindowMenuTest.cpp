// The three tool windows in the program's Display menu: each has its item (with a shortcut slot), which
// shows and hides it.
#include <gtest/gtest.h>

#include "SettingProgramFixture.h"
#include "component/setting/EffectColorSettingComponent.h"
#include "component/setting/EffectTextSettingComponent.h"
#include "component/setting/EffectTimeSettingComponent.h"
#include "window/Shortcut.h"
#include "window/WindowService.h"
#include "window/model/BaseMenu.h"

namespace {

using SettingTest::SettingProgram;
using SettingWindowMenuTest = SettingProgram;

// Searches the menu tree depth first and returns the id of the entry whose labels, joined with
// "/", equal the path. For "表示/色設定" the entry "表示" doesn't match, so its submenu is searched with
// the prefix "表示/". The result 0 means no entry matched.
std::uint32_t findItem(const Window::MenuModel& model, const std::wstring& path, const std::wstring& prefix = L"") {
    for (const Window::MenuEntry& entry : model.entries) {
        // The label ends at the first tab; without a tab, find gives npos and substr keeps the
        // whole text.
        const std::wstring text = prefix + entry.text.substr(0, entry.text.find(L'\t'));
        if (text == path) return entry.id;
        // A 0 from a submenu doesn't end the search: the loop goes on to the next sibling.
        if (entry.subMenu)
            if (const std::uint32_t id = findItem(*entry.subMenu, path, text + L"/")) return id;
    }
    return 0;
}

TEST_F(SettingWindowMenuTest, TheDisplayMenuShowsAndHidesEachToolWindow) {
    run([&] {
        Window::WindowService& windows = *System::Singleton<Window::WindowService>::instance();
        const struct {
            const wchar_t* title;
            Window::WindowClient* client;
        } cases[] = {
            {L"色設定", System::Singleton<Component::EffectColorSettingComponent>::instance()},
            {L"テキスト編集", System::Singleton<Component::EffectTextSettingComponent>::instance()},
            {L"時間制御編集", System::Singleton<Component::EffectTimeSettingComponent>::instance()},
        };
        for (const auto& c : cases) {
            ASSERT_NE(c.client, nullptr);
            EXPECT_TRUE(c.client->isHidden()) << System::wideToUtf8(c.title);
            // The id is looked up again for each window, after a refresh, so none is carried over
            // from an earlier pass.
            windows.refresh();
            const std::uint32_t id = findItem(windows.model(), std::wstring(L"表示/") + c.title);
            ASSERT_NE(id, 0u) << System::wideToUtf8(c.title);
            ASSERT_TRUE(windows.runCommand(id));
            EXPECT_FALSE(c.client->isHidden()) << System::wideToUtf8(c.title);
            // The same id runs a second time, so the command has to toggle, and the window ends
            // hidden as it began.
            ASSERT_TRUE(windows.runCommand(id));
            EXPECT_TRUE(c.client->isHidden()) << System::wideToUtf8(c.title);
            // Shortcut names join menu and title with ":", not the "/" of findItem's paths.
            bool bindable = false;
            for (const Window::Shortcut& shortcut : Window::ShortcutTable::instance()->shortcuts)
                bindable = bindable || shortcut.name == std::wstring(L"表示:") + c.title;
            EXPECT_TRUE(bindable) << System::wideToUtf8(c.title);
        }
    });
}

}  // namespace
