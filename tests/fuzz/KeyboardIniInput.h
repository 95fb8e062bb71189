#pragma once
// The body shared by the keyboard.ini fuzz target and its corpus replay: the bytes are keyboard.ini. The
// assignments it holds are applied as the program applies them, to two commands with default keys and to
// every command it names in plain text (in name order). Whatever the file says, no two commands end up on one key,
// every key has a printable name or none, and saving the table and starting again gives every command the key it had.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "FuzzCheck.h"
#include "ScratchFolder.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/Utf8.h"
#include "window/Shortcut.h"

namespace KeyboardIniFuzzInput {

using FuzzCheck::check;

// The two commands with default keys; the others are the file's names.
inline const std::wstring kNewProject = L"新規プロジェクトを作成", kUndo = L"元に戻す";

inline std::vector<std::uint32_t> codesAfterRegistering(Window::ShortcutTable& table,
                                                        const std::vector<std::wstring>& names) {
    table.registerCommand(
        kNewProject, 'N' | Window::Shortcut::kCtrl, [] {}, nullptr, 0);
    table.registerCommand(
        kUndo, 'Z' | Window::Shortcut::kCtrl, [] {}, nullptr, 0);
    for (const std::wstring& name : names)
        table.registerCommand(
            name, 0, [] {}, nullptr, 0);
    std::vector<std::uint32_t> codes;
    for (const Window::Shortcut& shortcut : table.shortcuts) codes.push_back(shortcut.code);
    return codes;
}

inline void run(const std::uint8_t* data, std::size_t size) {
    static const FuzzScratch::Folder scratch("keyboard");
    static const bool setUp = [] {
        const std::wstring folder = System::utf8ToWide(scratch.path.string());
        System::FileName::initializeVariableList(folder, folder);
        FuzzCheck::silenceLog();
        return true;
    }();
    (void)setUp;
    {
        std::ofstream out(scratch.path / "keyboard.ini", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<std::wstring> names;
    std::vector<std::uint32_t> codes;
    {
        Window::ShortcutTable table;
        // Each command is registered once (the file maps a name to one key), and the program's commands are
        // named in plain text: a name with a control character in it (a value the file ended with a lone
        // carriage return, or DEL) names none, and the table does not write such a name back.
        for (const auto& [name, code] : table.assignments)
            if (System::IniFile::isPlainValue(name) && name != kNewProject && name != kUndo) names.push_back(name);
        std::sort(names.begin(), names.end());
        codes = codesAfterRegistering(table, names);
        std::unordered_set<std::uint32_t> used;
        for (const std::uint32_t code : codes) {
            check(code == 0 || used.insert(code).second, "no two commands share a key");
            (void)Window::Shortcut::getCodeName(code);
        }
        check(table.saveKeyboardIni(), "the table saves");
    }
    Window::ShortcutTable again;
    check(codesAfterRegistering(again, names) == codes, "a saved table starts again with the same keys");
}

}  // namespace KeyboardIniFuzzInput
