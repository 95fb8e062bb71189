/*
 * Reads palette files into shared colour tables, writes them back, and derives from them the set
 * of named preset colours. A file becomes a palette through loadPaletteFile and registerPalette,
 * and reloadPresetColor then walks the palettes to collect the names. Creating and renaming change
 * the files first and then read the folder again, while a changed colour or name is edited in
 * memory, saved, and followed by a rebuild of the preset colours alone. savePalette turns a
 * failure into a message and a false result, so the reload after it still runs. The sorted lists
 * of palettes and preset colours point into the maps and hold only until the next reload.
 */
#include "effect/PaletteManager.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "effect/UserFileName.h"
#include "platform/os/HResult.h"
#include "system/Color.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/TextUtil.h"
#include "system/Utf8.h"

namespace Effect {

namespace {

constexpr const wchar_t* kExtension = L"palette";
constexpr const wchar_t* kSaveFailed = L"パレットの保存に失敗しました";
constexpr const wchar_t* kCreateFailed = L"パレットの作成に失敗しました";
constexpr const wchar_t* kRenameFailed = L"パレット名の変更に失敗しました";
constexpr const wchar_t* kReplaceQuestion = L"同名のパレットが存在しています\n上書きしますか？";

// The UTF-16 code units of a text, for the order the lists are sorted in.
std::u16string utf16Units(const std::wstring& text) {
    std::u16string units;
    units.reserve(text.size());
    for (const wchar_t c : text) {
        const auto code = static_cast<std::uint32_t>(c);
        // Where wchar_t has 32 bits, a character above U+FFFF is split into its surrogate pair:
        // U+1F600 leaves 0xF600, which gives 0xD83D and 0xDE00. It therefore sorts before U+E000
        // to U+FFFF, which a comparison of whole code points would reverse.
        if (code >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
    }
    return units;
}

// The file's bytes; false when it cannot be opened or read.
bool readBytes(const std::wstring& path, std::string& bytes) {
    if (!System::File::exists(path) || System::File::isDirectory(path)) return false;
    try {
        System::File file(path, System::File::kRead);
        const std::uint64_t size = file.getSize();
        bytes.assign(static_cast<std::size_t>(size), '\0');
        // An empty file skips the read and still counts as read, with no bytes.
        if (size) file.readBlock(bytes.data(), static_cast<std::uint32_t>(size));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// One "<index>=<rrggbb>[|<name>]" line into the entries: the entry's index, or -1 for a line that does not
// read, which is left out.
std::int32_t readLine(const std::string& line, std::vector<PaletteColor>& colors) {
    const std::vector<std::string> parts = System::split(line, '=');
    if (parts.size() != 2) return -1;
    std::int32_t index = 0;
    if (!System::IniFile::parseInt(parts[0], index)) return -1;
    // The index goes straight into the vector below, which the caller must have sized to
    // kColorCount.
    if (index < 0 || index >= static_cast<std::int32_t>(Palette::kColorCount)) return -1;
    const std::vector<std::string> pieces = System::split(parts[1], '|');
    System::Color::Bytes bytes;
    try {
        // The conversion can refuse a text by returning false or by throwing; both make the line
        // unreadable.
        if (!System::Color::fromHexToBytes(bytes, pieces[0])) return -1;
    } catch (const std::exception&) {
        return -1;
    }
    // A name in another encoding (or with a NUL) could only be read garbled and would be saved so.
    if (pieces.size() >= 2 && (!System::isValidUtf8(pieces[1]) || pieces[1].find('\0') != std::string::npos)) return -1;
    // The entry is touched only after every check has passed, so a line that is refused leaves
    // what an earlier line set.
    PaletteColor& entry = colors[static_cast<std::size_t>(index)];
    // Each byte is scaled to the range 0 to 1: ff8000 gives 1, about 0.502 and 0. The file holds
    // no alpha, so it is set to 1.
    entry.color = {bytes.red / 255.0f, bytes.green / 255.0f, bytes.blue / 255.0f, 1.0f};
    // A line without a name also clears the name an earlier line gave the same entry.
    entry.name = pieces.size() >= 2 ? System::utf8ToWide(pieces[1]) : std::wstring();
    return index;
}

}  // namespace

const std::array<PaletteColor, 8>& Palette::baseColors() {
    static const std::array<PaletteColor, 8> colors{{
        {{1, 1, 1, 1}, L"white"},
        {{1, 0, 0, 1}, L"red"},
        {{1, 1, 0, 1}, L"yellow"},
        {{0, 1, 0, 1}, L"green"},
        {{0, 1, 1, 1}, L"aqua"},
        {{0, 0, 1, 1}, L"blue"},
        {{1, 0, 1, 1}, L"magenta"},
        {{0, 0, 0, 1}, L"black"},
    }};
    return colors;
}

void Palette::setDefaultColors() {
    colors.resize(kColorCount);
    const auto& base = baseColors();
    for (std::size_t b = 0; b < base.size(); ++b) {
        for (std::size_t k = 0; k < 8; ++k) {
            // Each base colour fills a row of eight, from full strength down to one eighth. Entry
            // 12 is red (row 1) at k = 4, so its scale is 0.5 and its colour 0.5, 0, 0. The white
            // row gives greys, and the black row stays black throughout.
            const float scale = static_cast<float>(8 - k) / 8.0f;
            PaletteColor& entry = colors[8 * b + k];
            entry.color = {base[b].color[0] * scale, base[b].color[1] * scale, base[b].color[2] * scale, 1.0f};
            // Only the full-strength entry of a row is named, because a preset name may stand for
            // one colour only. The other names are left as they are, so the palette should start
            // out without any.
            if (k == 0) entry.name = base[b].name;
        }
    }
}

std::vector<PaletteColor> PaletteDefine::loadPaletteFile(const std::wstring& path,
                                                         std::vector<std::pair<std::size_t, std::string>>* unused) {
    std::string bytes;
    // An empty result means the file could not be read. A file that was read gives kColorCount
    // entries, even if none of its lines set one, and registerPalette relies on this difference.
    if (!readBytes(System::FileName::expanded(path), bytes)) return {};
    // A byte-order mark would otherwise make the first line's index unreadable and lose that entry.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);

    std::vector<PaletteColor> colors(Palette::kColorCount);
    // The line that set each entry so far (number 0: none); one that a later line replaces gives nothing.
    std::vector<std::pair<std::size_t, std::string>> setBy(Palette::kColorCount);
    std::vector<std::pair<std::size_t, std::string>> dropped;
    std::size_t start = 0;
    std::size_t lineNumber = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        // Blank and comment lines are not collected as unused, so a later save does not write them
        // back.
        if (line.empty() || line[0] == ';') continue;
        const std::int32_t index = readLine(line, colors);
        if (index < 0) {
            dropped.emplace_back(lineNumber, std::move(line));
            continue;
        }
        auto& previous = setBy[static_cast<std::size_t>(index)];
        if (previous.first) dropped.push_back(std::move(previous));
        previous = {lineNumber, std::move(line)};
    }
    if (unused) {
        std::sort(dropped.begin(), dropped.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        *unused = std::move(dropped);
    }
    return colors;
}

void PaletteDefine::savePaletteFile(const std::wstring& path, const std::vector<PaletteColor>& colors,
                                    const std::vector<std::string>& unusedLines) {
    const std::wstring expanded = System::FileName::expanded(path);
    System::Log::info("Effect::PaletteDefine::savePaletteFile", L"save palette file : %s", expanded);
    std::string text;
    // First, so that the entries after them still win when the file is read again.
    for (const std::string& line : unusedLines) text += line + "\r\n";
    // Every entry is written, unnamed ones included, so the file states the whole table and not
    // just what was changed.
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const PaletteColor& entry = colors[i];
        text += System::format("%d=", static_cast<std::int32_t>(i));
        // Only three channels are stored, each as a byte; an alpha other than 1 does not survive
        // saving and loading.
        text += System::Color::toHexString(System::Color::toBytes(entry.color[0], entry.color[1], entry.color[2]));
        if (!entry.name.empty()) text += "|" + System::wideToUtf8(entry.name);
        text += "\r\n";
    }
    System::File file(expanded, System::File::kReplace);
    file.write(text);
    file.commit();
}

PresetColorDefine::PresetColorDefine(const std::array<float, 4>& color, const std::wstring& name, std::uint32_t order)
    : MenuDefineBase("Color", name, order, L"", true), color(color), sourceName(name), name(name) {}

PaletteManager::PaletteManager(Ui ui) : ui_(std::move(ui)) {}

void PaletteManager::showError(const std::wstring& text, const std::string& detail) const {
    if (ui_.errorDialog) {
        ui_.errorDialog(text, detail);
    } else {
        System::Log::error("Effect::PaletteManager", L"%s %s", text, System::utf8ToWide(detail));
    }
}

void PaletteManager::runEdit(const std::function<void()>& body) const {
    // The hook lets the host wrap a reload in its own edit handling; without one the body runs at
    // once.
    if (ui_.runEdit) {
        ui_.runEdit(body);
    } else {
        body();
    }
}

std::pair<std::wstring, std::wstring> PaletteManager::splitFileName(const std::wstring& paletteName) {
    // The label stands before the point: "warm.sky" gives the name "sky" and the label "warm".
    // Names such as ".sky", "sky." and "a.b.c" have no single inner point and stay whole, with an
    // empty label.
    const std::size_t point = paletteName.find(L'.');
    if (point != std::wstring::npos && point > 0 && point + 1 < paletteName.size() &&
        paletteName.find(L'.', point + 1) == std::wstring::npos) {
        return {paletteName.substr(point + 1), paletteName.substr(0, point)};
    }
    return {paletteName, L""};
}

std::wstring PaletteManager::getPaletteFilePath(const std::wstring& paletteName) {
    return System::FileName::expanded(L"%Default%\\" + paletteName + L"." + kExtension);
}

void PaletteManager::loadPalettes() {
    // Palettes that others still hold through a shared pointer live on, but they are no longer the
    // ones in the map. After a reload a palette has to be looked up again by name.
    palettes.clear();
    loadOrder.clear();
    const std::vector<System::File::FileInfo> files =
        System::File::findFiles(std::wstring(L"%Default%/*.") + kExtension, L"%Default%");
    for (const System::File::FileInfo& file : files) registerPalette(file.path);
    // With no palette read there would be nothing to choose from, so a default one is made and
    // saved for the next load to find. If saving fails, the palette still serves in memory.
    if (palettes.empty()) {
        auto palette = std::make_shared<Palette>();
        palette->name = L"default";
        palette->setDefaultColors();
        palettes[palette->name].palette = palette;
        loadOrder.push_back(palette->name);
        savePalette(*palette);
    }
    // This comes last because it draws on both the palettes and the load order filled above.
    reloadPresetColor();
}

void PaletteManager::registerPalette(const std::wstring& path) {
    const std::wstring expanded = System::FileName::expanded(path);
    const std::wstring name = System::FileName::getStem(expanded);

    std::vector<std::pair<std::size_t, std::string>> unused;
    std::vector<PaletteColor> colors = PaletteDefine::loadPaletteFile(expanded, &unused);
    if (colors.empty()) return;
    // The name is the file name without its extension, so two files can claim the same one; the
    // file listed first keeps it.
    if (palettes.count(name)) {
        showError(System::format(L"Failed to register palette. [%s]\n\n%s", name,
                                 L"Duplicate params with the same key exist."),
                  "");
        return;
    }
    auto palette = std::make_shared<Palette>();
    palette->name = name;
    palette->colors = std::move(colors);
    if (!unused.empty()) {
        // A hand-edited file: the user has to learn which lines were not taken, and a later save of the
        // palette writes them back rather than dropping them.
        constexpr std::size_t kNumbersShown = 10;
        std::string numbers;
        for (std::size_t i = 0; i < unused.size(); ++i) {
            // With 12 unused lines the message names the first ten and ends in " and 2 more",
            // while the text of all 12 is kept.
            if (i < kNumbersShown) {
                if (i) numbers += ", ";
                numbers += System::format("%d", static_cast<std::int32_t>(unused[i].first));
            }
            palette->unusedLines.push_back(unused[i].second);
        }
        if (unused.size() > kNumbersShown)
            numbers += System::format(" and %d more", static_cast<std::int32_t>(unused.size() - kNumbersShown));
        System::Log::warn("Effect::PaletteManager::registerPalette",
                          L"palette file has lines that give no colour (line %s): they cannot be read, or a later "
                          L"line sets the same entry; they are kept in the file: %s",
                          System::utf8ToWide(numbers), expanded);
    }
    // Later saves go back to this very file. A path rebuilt from the name could spell the
    // extension differently and leave two files for one palette.
    palette->filePath = expanded;
    palettes[name].palette = std::move(palette);
    loadOrder.push_back(name);
    System::Log::info("Effect::PaletteManager::registerPalette", L"register palette [%s]", name);
}

void PaletteManager::reloadPresetColor() {
    // The old entries write their settings back before the new ones read them.
    presetColors.clear();
    // The folder's listing order, not the hash map's: which palette's colour a duplicated name takes, and the
    // default menu order, must not change from run to run.
    std::vector<const Palette*> ordered;
    for (const std::wstring& name : loadOrder)
        if (const auto found = palettes.find(name); found != palettes.end() && found->second.palette)
            if (std::find(ordered.begin(), ordered.end(), found->second.palette.get()) == ordered.end())
                ordered.push_back(found->second.palette.get());
    // The second pass picks up palettes that are in the map but not in the load order, in menu
    // order. The search by address keeps a palette from being walked twice.
    for (const PaletteLabel& entry : getSortedPalettes())
        if (entry.define && entry.define->palette &&
            std::find(ordered.begin(), ordered.end(), entry.define->palette.get()) == ordered.end())
            ordered.push_back(entry.define->palette.get());
    for (const Palette* palette : ordered) {
        for (const PaletteColor& entry : palette->colors) {
            if (entry.name.empty()) continue;
            // A number is spent on a duplicate name too, and the counter is not reset here, so the
            // numbers rise in walking order across reloads.
            const std::uint32_t order = nextColorOrder++;
            // The first palette walked keeps the name, and the same name in a later palette gives
            // no preset colour.
            if (presetColors.count(entry.name)) continue;
            presetColors.try_emplace(entry.name, entry.color, entry.name, order);
            System::Log::info("Effect::PaletteManager::reloadPresetColor", L"register preset color [%s]", entry.name);
        }
    }
}

std::vector<PaletteManager::PaletteLabel> PaletteManager::getSortedPalettes() const {
    std::vector<const std::pair<const std::wstring, PaletteDefine>*> entries;
    for (const auto& entry : palettes) entries.push_back(&entry);
    // The sort uses the full name, in which the label comes first, so labelled palettes are
    // ordered by label and then by name.
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return utf16Units(a->first) < utf16Units(b->first); });
    std::vector<PaletteLabel> list;
    for (const auto* entry : entries) {
        auto [name, label] = splitFileName(entry->first);
        list.push_back({std::move(name), std::move(label), &entry->second});
    }
    return list;
}

std::vector<std::wstring> PaletteManager::getPaletteLabelList() const {
    std::vector<std::wstring> labels;
    for (const PaletteLabel& entry : getSortedPalettes()) {
        if (!entry.label.empty() && std::find(labels.begin(), labels.end(), entry.label) == labels.end())
            labels.push_back(entry.label);
    }
    return labels;
}

std::vector<const PresetColorDefine*> PaletteManager::getPresetColorList() const {
    std::vector<const PresetColorDefine*> list;
    for (const auto& [key, define] : presetColors) list.push_back(&define);
    // Equal order values (a hand-edited settings file) keep the sequence in which the colours were made,
    // not the hash map's.
    std::sort(list.begin(), list.end(), [](const PresetColorDefine* a, const PresetColorDefine* b) {
        if (a->order != b->order) return a->order < b->order;
        return a->order.defaultValue < b->order.defaultValue;
    });
    return list;
}

std::vector<std::wstring> PaletteManager::getPresetColorLabelList() const {
    std::vector<std::wstring> labels;
    for (const PresetColorDefine* define : getPresetColorList()) {
        if (!define->label.value().empty() && std::find(labels.begin(), labels.end(), define->label) == labels.end())
            labels.push_back(define->label);
    }
    return labels;
}

std::shared_ptr<Palette> PaletteManager::findPalette(const std::wstring& paletteName) const {
    const auto found = palettes.find(paletteName);
    return found == palettes.end() ? nullptr : found->second.palette;
}

std::shared_ptr<Palette> PaletteManager::firstPalette() const {
    // Load order decides before menu order, and a name that is no longer in the map is passed
    // over.
    for (const std::wstring& name : loadOrder)
        if (std::shared_ptr<Palette> palette = findPalette(name)) return palette;
    // Palettes put in by hand rather than read: the first in menu order.
    const std::vector<PaletteLabel> sorted = getSortedPalettes();
    return !sorted.empty() && sorted.front().define ? sorted.front().define->palette : nullptr;
}

bool PaletteManager::acceptTargetName(const std::wstring& paletteName, const wchar_t* failure) const {
    if (const std::wstring problem = UserFileName::problem(paletteName, true); !problem.empty()) {
        showError(failure, System::wideToUtf8(UserFileName::message(L"palette name", paletteName, problem)));
        return false;
    }
    // The file is checked as well as the map, since a file that could not be read is not
    // registered and would otherwise be replaced without asking.
    if (palettes.count(paletteName) || System::File::exists(getPaletteFilePath(paletteName))) {
        // Without a confirm hook the answer is no, so nothing is replaced unasked.
        return ui_.confirm && ui_.confirm(kReplaceQuestion);
    }
    return true;
}

bool PaletteManager::createPalette(const std::wstring& paletteName, const Palette& source,
                                   const std::function<void()>& accepted) {
    if (!acceptTargetName(paletteName, kCreateFailed)) return false;
    // The callback runs once the name is settled and before any file changes; a refused name or a
    // declined question never reaches it.
    if (accepted) accepted();
    Palette palette;
    palette.name = paletteName;
    // A palette it replaces is written over in its own file, so no second file of the name is left.
    if (const std::shared_ptr<Palette> replaced = findPalette(paletteName)) palette.filePath = replaced->filePath;
    palette.colors = source.colors;
    // Brings a source of another length to the full table: a short one is filled with default
    // entries, a long one is cut.
    palette.colors.resize(Palette::kColorCount);
    // Preset colour names stay unique over all palettes.
    for (PaletteColor& entry : palette.colors) entry.name.clear();
    const bool saved = savePalette(palette);
    // The new palette is a local object that never enters the map itself; it gets there by being
    // read from its file. The reload runs after a failed save too, so memory matches the folder
    // either way.
    runEdit([this] { loadPalettes(); });
    return saved;
}

bool PaletteManager::renamePalette(const std::wstring& oldName, const std::wstring& newName,
                                   const std::function<void()>& accepted) {
    // An unchanged name returns false without a message, before the question about replacing could
    // come up for the palette itself.
    if (oldName == newName) return false;
    // The old name is checked as well because it may be built into a path below.
    if (const std::wstring problem = UserFileName::problem(oldName, true); !problem.empty()) {
        showError(kRenameFailed, System::wideToUtf8(UserFileName::message(L"palette name", oldName, problem)));
        return false;
    }
    if (!acceptTargetName(newName, kRenameFailed)) return false;
    if (accepted) accepted();

    const std::shared_ptr<Palette> renamed = findPalette(oldName);
    // A loaded palette is moved from the file it was read from; the path built from the name
    // serves only when no such file is known.
    const std::wstring fromPath =
        renamed && !renamed->filePath.empty() ? renamed->filePath : getPaletteFilePath(oldName);
    const std::filesystem::path from(System::wideToUtf8(fromPath));
    const std::filesystem::path to(System::wideToUtf8(getPaletteFilePath(newName)));
    std::error_code error;
    // An existing file at the target is replaced by the rename, which acceptTargetName has already
    // asked about.
    std::filesystem::rename(from, to, error);
    if (error) {
        const std::int32_t code = Platform::Os::errorFromErrno(error.value());
        const auto exception = System::Exception::fromHResult("MoveFileEx", "Effect::PaletteManager::renamePalette",
                                                              System::Exception::hresultFromError(code));
        if (ui_.exceptionDialog) ui_.exceptionDialog(exception.what());
    } else if (const std::shared_ptr<Palette> replaced = findPalette(newName);
               replaced && !replaced->filePath.empty() &&
               std::filesystem::path(System::wideToUtf8(replaced->filePath)) != to) {
        // The palette replaced had its file under another spelling of the extension: left, it would come
        // back as a second palette of the name.
        std::error_code ignored;
        std::filesystem::remove(System::wideToUtf8(replaced->filePath), ignored);
    }
    // The reload has to follow the search for the replaced palette above, which needs the map as
    // it was before the rename. It also runs after a failure, to show what the folder holds.
    runEdit([this] { loadPalettes(); });
    return !error;
}

void PaletteManager::setColor(Palette& palette, std::size_t index, const std::array<float, 4>& color) {
    if (index >= palette.colors.size()) {
        throw System::Exception::fromMessage("Effect::PaletteManager::setColor", "invalid palette index.",
                                             System::format("%d", static_cast<std::int32_t>(index)));
    }
    palette.colors[index].color = color;
    // If saving fails, the user sees the message but the new colour stays in the palette in
    // memory.
    savePalette(palette);
    // The preset entries hold the colour they were made with, so a named entry shows the new one
    // only after a rebuild. The rebuild walks the registered palettes, so this one has to be among
    // them.
    runEdit([this] { reloadPresetColor(); });
}

bool PaletteManager::setColorName(Palette& palette, std::size_t index, const std::optional<std::wstring>& colorName) {
    if (index >= palette.colors.size()) {
        throw System::Exception::fromMessage("Effect::PaletteManager::setColorName", "invalid palette index.",
                                             System::format("%d", static_cast<std::int32_t>(index)));
    }
    // A missing name and an empty one both mean that the entry loses its name.
    const bool named = colorName && !colorName->empty();
    if (named) {
        // The file separates the name by "|" and ends it at the line end: such a name would come back cut.
        // A line with a second "=" is not read at all, so an "=" in the name would lose the whole entry.
        for (const wchar_t c : *colorName) {
            if (c == L'|' || c == L'=' || c < 0x20 || c == 0x7F) {
                showError(L"プリセット名を設定できません",
                          System::wideToUtf8(System::format(L"Invalid preset color name. [%s]\n\nThe name may not "
                                                            L"contain \"|\", \"=\" or control characters.",
                                                            *colorName)));
                return false;
            }
        }
        // A name belongs to one entry over all palettes, so the old holder gives it up. If entry 2
        // of palette a is "sky" and entry 5 of palette b is to get that name, entry 2 is cleared,
        // a is saved, and then b is changed and saved.
        for (auto& [key, define] : palettes) {
            bool lost = false;
            for (PaletteColor& entry : define.palette->colors) {
                if (entry.name == *colorName) {
                    entry.name.clear();
                    lost = true;
                }
            }
            // The palette being edited is left out here because it is saved once below, after its
            // new name is set. Saving the others first means the files do not hold the name twice
            // between the two writes.
            if (lost && define.palette.get() != &palette) savePalette(*define.palette);
        }
        palette.colors[index].name = *colorName;
    } else {
        palette.colors[index].name.clear();
    }
    savePalette(palette);
    runEdit([this] { reloadPresetColor(); });
    return true;
}

bool PaletteManager::savePalette(const Palette& palette) {
    try {
        // A palette that was read is written to its own file; one made here has no path yet and
        // gets the one built from its name.
        PaletteDefine::savePaletteFile(palette.filePath.empty() ? getPaletteFilePath(palette.name) : palette.filePath,
                                       palette.colors, palette.unusedLines);
    } catch (const std::exception& e) {
        showError(kSaveFailed, e.what());
        return false;
    }
    return true;
}

}  // namespace Effect
