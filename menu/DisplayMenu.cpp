/*
 * Fills the Display menu with show/hide items for the program's windows, zoom sub-menus, view
 * switches and playback items. An item joins an action with optional enable and check tests; these
 * ask for the live state when they run, so the menu itself holds no copy of a setting. Timeline
 * options are flipped on the edit component directly, while the render aids are set through
 * ViewCommands. Preview zoom and playback are passed on to DisplayRules, which does the arithmetic
 * and picks the preview. The order of the build calls is the order of the sections in the menu.
 */
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "component/EditComponent.h"
#include "component/TimelineZoom.h"
#include "component/preview/PreviewControl.h"
#include "edit/ViewOptions.h"
#include "edit/commands/ViewCommands.h"
#include "menu/DisplayMenuRules.h"
#include "menu/MainMenus.h"
#include "render/RenderService.h"
#include "system/Log.h"
#include "system/Singleton.h"
#include "window/WindowClient.h"
#include "window/WindowService.h"

namespace Menu {

namespace {

Render::RenderService* render() { return System::Singleton<Render::RenderService>::instance(); }
Component::EditComponent* timeline() { return System::Singleton<Component::EditComponent>::instance(); }

// The live view aids, which the render worker loads from and stores to "Render.video".
bool renderOption(std::atomic<std::uint8_t> Edit::ViewOptions::*option) {
    return (Edit::ViewOptions::instance().*option).load() != 0;
}

// The member pointer selects the option, so one function serves several switches. A stored 0
// becomes 1 and a non-zero value becomes 0: a stored 2 goes to 0, not to 1. The text is a log
// format that must hold one place for the integer.
void flipTimelineOption(System::Config::Int Component::EditComponent::*option, const char* place, const char* text) {
    Component::EditComponent* panel = timeline();
    if (!panel) return;
    const std::int32_t value = (panel->*option).value() == 0 ? 1 : 0;
    System::Log::info(place, text, value);
    panel->*option = value;
    // The repaint comes after the store so that it draws with the new value.
    panel->procPaint();
}

// Without a timeline the answer is false, so the item shows no check mark.
bool timelineOption(System::Config::Int Component::EditComponent::*option) {
    const Component::EditComponent* panel = timeline();
    return panel && (panel->*option).value() != 0;
}

// Both previews' meters follow the edit preview's setting.
void flipLevelMeter() {
    Render::RenderService* service = render();
    if (!service) return;
    Render::MoviePlayer& player = service->player();
    // The edit preview's value alone decides. If it is 1 while the scene's is 0, both end at 0, so
    // one use brings differing settings together.
    const std::int32_t value = player.visibleLevelMeter.value() == 0 ? 1 : 0;
    System::Log::info("Edit::EditCommand::setVisibleLevelMeter", "set visible level meter enable=%d", value);
    player.visibleLevelMeter = value;
    player.visibleLevelMeterScene = value;
    for (Window::WindowClient* window : {DisplayRules::editPreviewWindow(), DisplayRules::scenePreviewWindow()}) {
        // Either window may be missing. The settings are stored by then, so a missing window loses
        // only its redraw.
        if (!window) continue;
        window->updateRect(true);
    }
}

// This is a prefix match, so sections that carry a suffix after the prefix count too. The null
// test has to come first, because a string_view cannot be built from a null pointer.
bool isExplorer(const Window::WindowClient& client) {
    const char* section = client.layout.config.name;
    return section && std::string_view(section).starts_with("Window.explorer");
}

}  // namespace

void DisplayMenu::build() {
    Window::WindowMenu& menu = slot();
    buildWindowItems(menu);
    menu.insertSeparator();
    buildZoomMenus(menu);
    menu.insertSeparator();
    buildViewSwitches(menu);
    menu.insertSeparator();
    buildPlaybackMenu(menu);
}

void DisplayMenu::buildWindowItems(Window::WindowMenu& menu) {
    Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
    std::vector<const Window::WindowService::WindowClientReference*> references;
    if (windows) references = windows->clientReferences();
    // The stable sort keeps windows of equal order in the sequence the service listed them: orders
    // 2, 1, 2 give the 1, then the two 2s as listed.
    std::stable_sort(references.begin(), references.end(),
                     [](const auto* a, const auto* b) { return a->order < b->order; });
    std::vector<const Window::WindowService::WindowClientReference*> explorers;
    // A panel is looked up by its title at every use: a rebuilt panel is a new object under the same title.
    // Every window item, an explorer's too, has its shortcut command (named by the title it was built with).
    auto windowItem = [this, windows](Window::WindowMenu& parent, const std::wstring& title) {
        // The title is captured by value, since the tests and the action run long after the
        // referenced string has gone.
        auto find = [windows, title] { return windows ? windows->findClient(title) : nullptr; };
        auto action = [windows, find] {
            if (Window::WindowClient* client = find()) windows->toggleClient(client);
        };
        auto check = [find] {
            const Window::WindowClient* client = find();
            return client && !client->isHidden();
        };
        return item(parent, title, 0, action, {}, check);
    };
    for (const auto* reference : references) {
        // A reference without a client cannot be classified, so it stays among the plain windows
        // under its title.
        if (reference->client && isExplorer(*reference->client)) {
            explorers.push_back(reference);
            continue;
        }
        windowItem(menu, reference->title);
    }
    {
        // Built after the loop, so it stands below the plain window items, and it is made even
        // when no explorer was found.
        Window::WindowMenu explorerMenu(menu, L"メディアエクスプローラー");
        for (const auto* reference : explorers) {
            const std::wstring title = reference->title;
            const Window::WindowMenu::Item entry = windowItem(explorerMenu, title);
            // The shown text follows the window's current title, while the lookup keeps using the
            // title from build time. That older title is also the text shown while the window is
            // missing.
            manager().setTextProvider(entry, [windows, title] {
                Window::WindowClient* client = windows ? windows->findClient(title) : nullptr;
                return client ? std::wstring(client->getTitle()) : title;
            });
        }
    }
}

void DisplayMenu::buildZoomMenus(Window::WindowMenu& menu) {
    {
        namespace Rules = DisplayRules;
        Window::WindowMenu zoom(menu, L"プレビュー編集の拡大表示");
        const auto hasPane = [] { return Rules::editPreviewPane() != nullptr; };
        for (const std::int32_t value : Rules::previewZoomList()) {
            // Zero means fit to the window and gets a word for a label; 150 becomes "150%".
            const std::wstring label = value == 0 ? L"WindowSize" : std::to_wstring(value) + L"%";
            const Window::WindowMenu::Item entry = item(
                zoom, label, 0, [value] { Rules::setPreviewZoom(value); }, hasPane,
                [value] {
                    const Component::PreviewControl* pane = Rules::editPreviewPane();
                    // The mark needs an exact match. Stepping in from 100 stores 110, which marks
                    // an item only if the list contains 110.
                    return pane && pane->zoom.value() == value;
                });
            zoom.setRadioCheck(entry);
        }
        zoom.insertSeparator();
        // Their default keys are the media zoom's, registered first: they start without a key.
        item(
            zoom, L"ズームイン", 0x6B, [] { Rules::stepPreviewZoom(true); }, hasPane);
        item(
            zoom, L"ズームアウト", 0x6D, [] { Rules::stepPreviewZoom(false); }, hasPane);
    }
    {
        Window::WindowMenu layers(menu, L"レイヤー編集の拡大表示");
        item(layers, L"ズームイン(レイヤー)", 0xDE, &Component::zoomTimelineIn);
        item(layers, L"ズームアウト(レイヤー)", 0xDC, &Component::zoomTimelineOut);
        layers.insertSeparator();
        item(layers, L"レイヤーの縦幅を大きく", 0x40DE, [] { Component::stepTimelineLayerHeight(1); });
        item(layers, L"レイヤーの縦幅を小さく", 0x40DC, [] { Component::stepTimelineLayerHeight(-1); });
    }
}

// The switches' actions negate the same value that their check tests read, so the mark and the
// effect of the next click agree. ViewCommands setters take the wanted state, hence the negation
// at the call; flipTimelineOption works out the new value itself.
void DisplayMenu::buildViewSwitches(Window::WindowMenu& menu) {
    using Panel = Component::EditComponent;
    using Video = Edit::ViewOptions;
    item(
        menu, L"グリッド(BPM)の表示", 0,
        [] { flipTimelineOption(&Panel::tempoGrid, "Edit::EditCommand::setTempoGrid", "set tempo grid enable=%d"); },
        {}, [] { return timelineOption(&Panel::tempoGrid); });
    item(
        menu, L"グリッド(XY軸)の表示", 0, [] { Edit::ViewCommands::setGridXY(!renderOption(&Video::gridXY)); }, {},
        [] { return renderOption(&Video::gridXY); });
    item(
        menu, L"グリッド(カメラ制御)の表示", 0,
        [] { Edit::ViewCommands::setCameraGrid(!renderOption(&Video::cameraGrid)); }, {},
        [] { return renderOption(&Video::cameraGrid); });
    item(
        menu, L"音声波形の表示", 0,
        [] { flipTimelineOption(&Panel::displayWaveform, "Edit::EditCommand::setWaveform", "set waveform enable=%d"); },
        {}, [] { return timelineOption(&Panel::displayWaveform); });
    item(
        menu, L"編集視点(カメラ制御)表示", 0,
        [] { Edit::ViewCommands::setCameraFreeView(!renderOption(&Video::cameraFreeView)); }, {},
        [] { return renderOption(&Video::cameraFreeView); });
    item(
        menu, L"クリッピングオブジェクトの視覚化", 0,
        [] { Edit::ViewCommands::setVisibleClippingObjectView(!renderOption(&Video::visibleClippingObject)); }, {},
        [] { return renderOption(&Video::visibleClippingObject); });
    // Only the edit preview's value is checked, the one from which flipLevelMeter derives both.
    item(menu, L"音量レベルメーターの表示", 0, &flipLevelMeter, {}, [] {
        Render::RenderService* service = render();
        return service && service->player().visibleLevelMeter.value() != 0;
    });
}

// The first three items leave the choice of preview to the rules, the last three name the scene
// preview with a leading true. Each item both starts and stops: backToStart matters when something
// is playing, fillBuffer when nothing is.
void DisplayMenu::buildPlaybackMenu(Window::WindowMenu& menu) {
    namespace Rules = DisplayRules;
    Window::WindowMenu playback(menu, L"プレビュー再生");
    item(playback, L"プレビュー再生・停止", 0x20, [] { Rules::togglePreferredPlayback(true, false); });
    item(playback, L"プレビュー再生・一時停止", 0x4020, [] { Rules::togglePreferredPlayback(false, false); });
    item(playback, L"再生バッファの最大まで取得して再生", 0x6020, [] { Rules::togglePreferredPlayback(true, true); });
    playback.insertSeparator();
    item(playback, L"シーン再生・停止", 0, [] { Rules::togglePlayback(true, true, false); });
    item(playback, L"シーン再生・一時停止", 0, [] { Rules::togglePlayback(true, false, false); });
    item(playback, L"再生バッファの最大まで取得してシーン再生", 0, [] { Rules::togglePlayback(true, true, true); });
}

}  // namespace Menu
