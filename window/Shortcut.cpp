#include "window/Shortcut.h"

#include <algorithm>
#include <exception>

#include "edit/undo/UndoService.h"
#include "platform/ui/Input.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/WindowMouseService.h"

namespace Window {

namespace {

namespace Vk = Platform::Ui::VirtualKey;

std::unordered_map<std::uint32_t, std::wstring> builtInKeyNames() {
    std::unordered_map<std::uint32_t, std::wstring> names;
    names[0] = L"";
    for (wchar_t c = L'A'; c <= L'Z'; ++c) names[static_cast<std::uint32_t>(c)] = std::wstring(1, c);
    for (wchar_t c = L'0'; c <= L'9'; ++c) names[static_cast<std::uint32_t>(c)] = std::wstring(1, c);
    names[Vk::Back] = L"BackSpace";
    names[Vk::Tab] = L"Tab";
    names[Vk::Return] = L"Enter";
    names[Vk::Space] = L"Space";
    names[Vk::Insert] = L"Insert";
    names[Vk::Delete] = L"Delete";
    names[Vk::Home] = L"Home";
    names[Vk::End] = L"End";
    names[Vk::Prior] = L"PageUp";
    names[Vk::Next] = L"PageDown";
    names[Vk::Up] = L"↑";
    names[Vk::Down] = L"↓";
    names[Vk::Left] = L"←";
    names[Vk::Right] = L"→";
    for (std::uint32_t i = 0; i < 10; ++i) names[Vk::Numpad0 + i] = std::to_wstring(i) + L" (NumPad)";
    names[Vk::Divide] = L"/ (NumPad)";
    names[Vk::Multiply] = L"* (NumPad)";
    names[Vk::Subtract] = L"- (NumPad)";
    names[Vk::Add] = L"+ (NumPad)";
    names[Vk::Decimal] = L". (NumPad)";
    for (std::uint32_t i = 0; i < 12; ++i) names[Vk::F1 + i] = L"F" + std::to_wstring(i + 1);
    // The punctuation keys by the character of their unshifted key on a US keyboard; the input layer gives
    // each the code of its character whatever the layout ("KeyCode" in system.conf renames them).
    names[Vk::Oem1] = L";";
    names[Vk::OemPlus] = L"=";
    names[Vk::OemComma] = L",";
    names[Vk::OemMinus] = L"-";
    names[Vk::OemPeriod] = L".";
    names[Vk::Oem2] = L"/";
    names[Vk::Oem3] = L"`";
    names[Vk::Oem4] = L"[";
    names[Vk::Oem5] = L"\\";
    names[Vk::Oem6] = L"]";
    names[Vk::Oem7] = L"'";
    return names;
}

std::unordered_map<std::uint32_t, std::wstring>& keyNameTable() {
    static std::unordered_map<std::uint32_t, std::wstring> table = builtInKeyNames();
    return table;
}

// A decimal integer and nothing else (an optional sign, then digits). Blanks around it, as a hand edit of a
// configuration file easily leaves them, are no part of the number.
bool parseDecimal(std::string_view text, std::int32_t& out) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (i == text.size()) return false;
    for (std::size_t j = i; j < text.size(); ++j) {
        if (text[j] < '0' || text[j] > '9') return false;
    }
    return System::IniFile::parseInt(text, out);
}

// The overrides of section "KeyCode": the low 12 bits of a decimal key name the virtual key. A key that is
// no number ("0x41", "65a") is skipped rather than read as its leading digits, which would rename another key.
void applyKeyNameOverrides() {
    Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    if (!settings) return;
    const System::IniFile::SectionRef section = settings->system.system.getSection(settings->system.keyCode.name);
    for (const System::IniFile::Entry& entry : section) {
        std::int32_t key = 0;
        if (!parseDecimal(entry.key, key)) continue;
        if (entry.value.text.empty()) continue;
        keyNameTable()[static_cast<std::uint32_t>(key) & Shortcut::kKeyMask] =
            System::utf8ToWide(entry.value.text.view());
    }
}

constexpr const char* kSavePlace = "Window::Shortcut::saveKeyboardIni";

}  // namespace

// Whether the next start leaves the shortcut without its default key even when keyboard.ini does not name
// it: a command registered before it holds that key, or one after it takes the key by its own saved entry.
// A later command that holds the key only as its default would lose it to this one at the next start.
bool ShortcutTable::heldByAnother(const Shortcut& shortcut) const {
    const std::ptrdiff_t position = &shortcut - shortcuts.data();
    for (std::size_t i = 0; i < shortcuts.size(); ++i) {
        const Shortcut& other = shortcuts[i];
        if (&other == &shortcut || other.code != shortcut.defaultCode) continue;
        if (static_cast<std::ptrdiff_t>(i) < position || other.code != other.defaultCode) return true;
    }
    return false;
}

const std::unordered_map<std::uint32_t, std::wstring>& keyNames() { return keyNameTable(); }

void discardCharMessages() { Platform::Ui::discardQueuedChars(); }

void discardKeyMessages() { Platform::Ui::discardQueuedKeys(); }

// --- the program-wide operations ---

void Shortcut::registerCommand(const std::wstring& name, std::uint32_t defaultCode, std::function<void()> command,
                               MenuHandle menu, std::uint32_t menuCommandId) {
    if (ShortcutTable* table = ShortcutTable::instance())
        table->registerCommand(name, defaultCode, std::move(command), menu, menuCommandId);
}

bool Shortcut::processKeyDown(std::uint32_t virtualKey) {
    ShortcutTable* table = ShortcutTable::instance();
    return table && table->processKeyDown(virtualKey);
}

std::uint32_t Shortcut::getCommandId(std::uint32_t virtualKey) {
    const ShortcutTable* table = ShortcutTable::instance();
    return table ? table->getCommandId(virtualKey) : 0;
}

void Shortcut::loadKeyboardIni() {
    if (ShortcutTable* table = ShortcutTable::instance()) table->loadKeyboardIni();
}

bool Shortcut::saveKeyboardIni() {
    ShortcutTable* table = ShortcutTable::instance();
    return table && table->saveKeyboardIni();
}

std::wstring Shortcut::getCodeName(std::uint32_t code) {
    if (code == 0) return {};
    const auto found = keyNameTable().find(code & kKeyMask);
    if (found == keyNameTable().end()) {
        System::Log::warn("Window::Shortcut::getCodeName", "invalid shortcut key code. %08x", code);
        return {};
    }
    std::wstring text;
    if (code & kCtrl) text += L"Ctrl+";
    if (code & kShift) text += L"Shift+";
    if (code & kAlt) text += L"Alt+";
    return text + found->second;
}

std::uint32_t Shortcut::currentModifiers() {
    std::uint32_t bits = 0;
    if (Platform::Ui::isKeyDown(Vk::Control)) bits |= kCtrl;
    if (Platform::Ui::isKeyDown(Vk::Shift)) bits |= kShift;
    if (Platform::Ui::isKeyDown(Vk::Menu)) bits |= kAlt;
    return bits;
}

// --- the table ---

ShortcutTable::ShortcutTable() {
    applyKeyNameOverrides();
    loadKeyboardIni();
}

ShortcutTable::~ShortcutTable() = default;

ShortcutTable* ShortcutTable::instance() { return System::Singleton<ShortcutTable>::instance(); }

Shortcut* ShortcutTable::findByCode(std::uint32_t code) {
    const auto found =
        std::find_if(shortcuts.begin(), shortcuts.end(), [code](const Shortcut& s) { return s.code == code; });
    return found == shortcuts.end() ? nullptr : &*found;
}

void ShortcutTable::registerCommand(const std::wstring& name, std::uint32_t defaultCode, std::function<void()> command,
                                    MenuHandle menu, std::uint32_t menuCommandId) {
    std::uint32_t code = defaultCode;
    const auto assigned = assignments.find(name);
    if (assigned == assignments.end()) {
        // The earlier registration keeps its key.
        if (defaultCode != 0 && findByCode(defaultCode)) code = 0;
    } else {
        code = static_cast<std::uint32_t>(assigned->second);
        if (code != 0) {
            // The earlier holder's item stops showing the key, which now runs another command.
            if (Shortcut* holder = findByCode(code)) {
                holder->code = 0;
                if (holder->menu)
                    BaseMenu::setItemShortcutText(BaseMenu::Item{holder->menu, holder->menuCommandId}, {});
            }
        }
    }
    shortcuts.push_back(Shortcut{name, code, defaultCode, std::move(command), menu, menuCommandId});
    if (menu) BaseMenu::setItemShortcutText(BaseMenu::Item{menu, menuCommandId}, Shortcut::getCodeName(code));
}

bool ShortcutTable::processKeyDown(std::uint32_t virtualKey) {
    std::uint32_t code = virtualKey | Shortcut::currentModifiers();
    Shortcut* shortcut = findByCode(code);
    if (!shortcut) {
        // Shift+key and Ctrl+key fall back to the key's own command, Ctrl+Alt+key to Alt+key.
        shortcut = findByCode(code & (Shortcut::kKeyMask | Shortcut::kAlt));
        if (!shortcut) return false;
    }
    // No command runs while a gesture is being recorded. Asked before the capture is cancelled: a drag
    // commits its undo group when its press is cancelled, and the key must not then run into the
    // gesture it interrupted.
    const Undo::UndoService* undo = System::Singleton<Undo::UndoService>::instance();
    const bool gestureRecorded = undo && undo->isGroupOpen();
    if (WindowMouseService* dispatcher = WindowMouseService::instance()) {
        if (dispatcher->pressed()) dispatcher->cancelCapture();
    }
    if (gestureRecorded) return false;
    if (shortcut->menu) {
        if (menuBar) menuBar->runCommand(shortcut->menuCommandId);
        return true;
    }
    if (!shortcut->command) {
        throw System::Exception::fromMessage("Window::Shortcut::processKeyDown", "the shortcut has no command.",
                                             System::wideToUtf8(shortcut->name));
    }
    // A copy: the command may change the table.
    const std::function<void()> command = shortcut->command;
    command();
    return true;
}

std::uint32_t ShortcutTable::getCommandId(std::uint32_t virtualKey) const {
    const std::uint32_t code = virtualKey | Shortcut::currentModifiers();
    for (const Shortcut& shortcut : shortcuts) {
        if (shortcut.code == code) return shortcut.defaultCode;
    }
    return 0;
}

void ShortcutTable::loadKeyboardIni() {
    assignments.clear();
    try {
        System::IniFile ini;
        ini.loadFile(path);
        for (std::int32_t n = 0;; ++n) {
            const System::IniFile::SectionRef section = ini.getIndexedSection("shortcut", n);
            if (section.empty()) break;
            const System::IniFile::VALUE& name = section.findValue("name");
            const System::IniFile::VALUE& code = section.findValue("code");
            if (&name == &System::IniFile::emptyValue() || &code == &System::IniFile::emptyValue()) break;
            const std::wstring wideName = System::utf8ToWide(name.text.view());
            std::int32_t value = 0;
            if (wideName.empty() || !parseDecimal(code.text.view(), value)) break;
            assignments.emplace(wideName, value);
        }
    } catch (const std::exception&) {
        // An unreadable file leaves the assignments read so far; the table works without them.
    }
}

bool ShortcutTable::saveKeyboardIni(std::string* reason) {
    // A command that keeps its default, or has no key only because another one holds its default, is
    // not the user's choice: the next registration gives it the same result without an entry.
    const auto isDefault = [this](const Shortcut& shortcut) {
        return shortcut.code == shortcut.defaultCode || (shortcut.code == 0 && heldByAnother(shortcut));
    };
    for (const Shortcut& shortcut : shortcuts) {
        if (isDefault(shortcut))
            assignments.erase(shortcut.name);
        else
            assignments[shortcut.name] = static_cast<std::int32_t>(shortcut.code);
    }
    try {
        System::IniFile ini;
        std::int32_t n = 0;
        for (const Shortcut& shortcut : shortcuts) {
            // A name with a line break (a plug-in's menu name may hold one) would split its section and
            // end the reading of every key written after it; such a command keeps its key until the end.
            if (isDefault(shortcut) || !System::IniFile::isPlainValue(shortcut.name)) continue;
            const std::string section = System::format("%s.%d", "shortcut", n++);
            ini.findOrAddValue(section, "name").text = System::wideToUtf8(shortcut.name);
            // As the signed number the reading takes, so that any code read from the file reads back.
            ini.findOrAddValue(section, "code").text = std::to_string(static_cast<std::int32_t>(shortcut.code));
        }
        // By the path it has on disk, so that the log names the file the user can find.
        System::IniFile::Save save(ini, System::FileName::expanded(path));
        return true;
    } catch (const std::exception& error) {
        System::Log::error(kSavePlace, "keyboard.ini could not be saved. %s", error.what());
        if (reason) *reason = error.what();
        return false;
    }
}

void ShortcutTable::removeIf(const std::function<bool(const Shortcut&)>& condition) {
    shortcuts.erase(std::remove_if(shortcuts.begin(), shortcuts.end(), condition), shortcuts.end());
}

}  // namespace Window
