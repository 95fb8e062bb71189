#pragma once
// The five menus of the main window's bar, each filling its slot: ファイル, 編集, 表示, 設定, その他.
// The Edit menu's rules and moves that are more than one call live in menu/EditMenuRules.h, the
// Display menu's in menu/DisplayMenuRules.h. Main thread only.

#include "menu/MenuBase.h"

namespace Menu {

// Projects, the two histories, saving, the output writers, import and export, quitting.
class FileMenu : public MenuBase {
public:
    using MenuBase::MenuBase;
    void build() override;
};

// Moves, object commands, ranges, selection, alignment and focus; media, layers, scenes, plug-ins, undo
// and redo, cache and restart.
class EditMenu : public MenuBase {
public:
    using MenuBase::MenuBase;
    void build() override;

private:
    void buildMoves();
    void buildObjectCommands();
    void buildSelection();
    void buildMedia();
    void buildLayersAndScenes();
    void buildPluginMenus();
    void buildHistory();
};

// Windows, zoom, view options and playback.
class DisplayMenu : public MenuBase {
public:
    using MenuBase::MenuBase;
    void build() override;

private:
    // The panels by their order, the media explorers in a sub-menu of their own.
    void buildWindowItems(Window::WindowMenu& menu);
    // The preview's and the timeline's zoom sub-menus.
    void buildZoomMenus(Window::WindowMenu& menu);
    // The grids, waveform, edit view, clipping display and level meter switches.
    void buildViewSwitches(Window::WindowMenu& menu);
    void buildPlaybackMenu(Window::WindowMenu& menu);
};

// One item per settings dialog and the plug-ins' settings.
class SettingMenu : public MenuBase {
public:
    using MenuBase::MenuBase;
    void build() override;
};

// Information lists, the program's folders, the web site and the version box; no shortcut commands.
class EtcMenu : public MenuBase {
public:
    using MenuBase::MenuBase;
    void build() override;
};

}  // namespace Menu
