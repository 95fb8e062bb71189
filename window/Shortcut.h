#pragma once
// Shortcut keys: every command the user can bind to a key (the menu-bar items, entries of some dynamic
// menu lists, and a few commands that exist only as functions) is a Window::Shortcut in the program-wide
// Window::ShortcutTable. The table applies the user's assignments from "%AppData%/keyboard.ini", turns a
// key press with its Ctrl, Shift and Alt state into a command, writes the key name behind the menu item's
// text and saves the assignments that differ from the defaults.
//
// Key code: bits 0 to 11 the Windows virtual key, 0x1000 Alt, 0x2000 Shift, 0x4000 Ctrl; 0 no key. The
// file stores it in decimal, so the numbers keep their meaning across platforms.
//
// keyboard.ini: sections "shortcut.0", "shortcut.1", ... without gaps, each with "name" (the command
// name, UTF-8) and "code" (decimal); only the shortcuts whose code differs from their default are written.
//
// Start-up: the table is created (and keyboard.ini read) before the menus register their items, so the
// assignments apply at registration. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "window/model/BaseMenu.h"

namespace Window {

struct Shortcut {
    static constexpr std::uint32_t kKeyMask = 0x0FFF;
    static constexpr std::uint32_t kAlt = 0x1000;
    static constexpr std::uint32_t kShift = 0x2000;
    static constexpr std::uint32_t kCtrl = 0x4000;

    std::wstring name;
    std::uint32_t code = 0;
    std::uint32_t defaultCode = 0;  // also the command's identity for code that handles keys itself
    std::function<void()> command;  // empty for a menu item
    MenuHandle menu = nullptr;
    std::uint32_t menuCommandId = 0;

    // The operations of the program-wide table; without a table they do nothing (false, 0).
    static void registerCommand(const std::wstring& name, std::uint32_t defaultCode, std::function<void()> command,
                                MenuHandle menu, std::uint32_t menuCommandId);
    static bool processKeyDown(std::uint32_t virtualKey);
    static std::uint32_t getCommandId(std::uint32_t virtualKey);
    static void loadKeyboardIni();
    static bool saveKeyboardIni();
    // "Ctrl+", "Shift+", "Alt+" as the bits say, then the key's name; empty (with a WARN line) for a key
    // without a name, empty without one for 0.
    static std::wstring getCodeName(std::uint32_t code);
    // The Ctrl, Shift and Alt bits of the keys held now.
    static std::uint32_t currentModifiers();
};

// Removes every WM_CHAR-like character message waiting in the queue, so that a key that ran a command does
// not also type into a control that gets the focus afterwards.
void discardCharMessages();
// Removes every key press and character message waiting in the queue (releases stay), so that neither a
// command's shortcut nor the keys pressed behind it reach a control that starts editing afterwards.
void discardKeyMessages();

// The display names of the virtual keys: the built-in names, extended and overridden by section "KeyCode"
// of system.conf when the table is created.
const std::unordered_map<std::uint32_t, std::wstring>& keyNames();

class ShortcutTable {
public:
    // Applies the key-name overrides of system.conf (when the settings service exists), then reads
    // keyboard.ini.
    ShortcutTable();
    ~ShortcutTable();
    ShortcutTable(const ShortcutTable&) = delete;
    ShortcutTable& operator=(const ShortcutTable&) = delete;

    // The program's table, or null.
    static ShortcutTable* instance();

    // A user assignment wins over a default: a command named in keyboard.ini takes its assigned code from
    // whoever had it, whose item then shows no key; otherwise it gets its default code unless that is taken
    // already (then no key). With a menu the item's text shows the key name.
    void registerCommand(const std::wstring& name, std::uint32_t defaultCode, std::function<void()> command,
                         MenuHandle menu, std::uint32_t menuCommandId);
    // The key with the modifiers held; without a shortcut for it, the key with Alt only (Shift+key and
    // Ctrl+key fall back to the key's own command). A running capture is cancelled first; nothing runs
    // when an undo group was open as the key came (a gesture was being recorded, even one that the
    // cancel has just committed). True when a command ran.
    bool processKeyDown(std::uint32_t virtualKey);
    // The default code of the first shortcut with the key and the modifiers held, or 0 (no fallback).
    std::uint32_t getCommandId(std::uint32_t virtualKey) const;
    // The first shortcut with the code, or null.
    Shortcut* findByCode(std::uint32_t code);

    // Clears the assignments and reads keyboard.ini; reading stops at the first missing or bad section,
    // and any failure leaves the assignments read so far.
    void loadKeyboardIni();
    // Writes the shortcuts whose code differs from their default (a command left without a key because
    // another one takes its default at every start is not written, nor one whose name holds a control
    // character such as a line break, which cannot stand on the name's line): a new file is written beside
    // the old one and replaces it. False (with an ERROR line) when that fails; the old file then stays as it
    // was. The assignments take the written keys first, so commands registered again later (a menu
    // rebuild) keep them even when the file could not be written. The reason of a failure goes to reason when
    // one is given.
    bool saveKeyboardIni(std::string* reason = nullptr);

    // Erases the shortcuts that satisfy the condition; the others keep their order (a language switch
    // removes the menu items' shortcuts before the menus are rebuilt).
    void removeIf(const std::function<bool(const Shortcut&)>& condition);

    std::vector<Shortcut> shortcuts;
    std::unordered_map<std::wstring, std::int32_t> assignments;
    std::wstring path = L"%AppData%/keyboard.ini";
    // The menu bar whose command table runs the menu items' shortcuts (set when the menu bar is built).
    const RootMenu* menuBar = nullptr;

private:
    bool heldByAnother(const Shortcut& shortcut) const;
};

}  // namespace Window
