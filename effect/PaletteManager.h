#pragma once
// Palettes and preset colours. A palette is a named set of 64 colours, one file "%Default%/<name>.palette"
// each, that the colour setting window shows as a grid; a palette name is "<label>.<name>" or "<name>". A
// palette entry may carry a name; every named entry becomes a preset colour, a menu definition that the
// colour pop-up menus list. A preset colour name is unique over all palettes.
//
// Palette file: UTF-8 text, one "<index>=<rrggbb>[|<name>]" line per entry (CR LF when written), empty
// lines and lines beginning with ";" ignored. A leading byte-order mark is skipped. Lines that give no entry
// (they do not read, or a later line sets the same entry) are said in a warning naming the file and written
// back as they stood before the entries, so saving a hand-damaged palette loses none of its text and reads
// back the same.
//
// The manager reads the palettes when the registry is built and carries out the window's changes, saving
// the affected files each time (a whole file is replaced only when complete). Dialogs are shown through
// the Ui functions the caller installs; an edit section around the reloads through runEdit.
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "effect/MenuDefineBase.h"

namespace Effect {

struct PaletteColor {
    std::array<float, 4> color{0.0f, 0.0f, 0.0f, 1.0f};  // red, green, blue, alpha (0..1; alpha is not stored)
    std::wstring name;                                   // empty, or the entry's preset colour name
};

struct Palette {
    static constexpr std::size_t kColorCount = 64;

    // The base colours of the default palette: white, red, yellow, green, aqua, blue, magenta, black.
    static const std::array<PaletteColor, 8>& baseColors();

    // 64 entries: base colour b darkened by (8 - k) / 8 at 8b + k; entries 8b carry the base colour's name.
    void setDefaultColors();

    std::wstring name;
    std::vector<PaletteColor> colors;
    // The file's lines that gave no entry, in file order, as they stood (without line ends).
    std::vector<std::string> unusedLines;
    // The file the palette was read from (expanded); empty for one made in this run. Its extension may be
    // written in any case, and the palette is saved back there rather than beside it.
    std::wstring filePath;
};

struct PaletteDefine {
    // The 64 entries of a palette file; empty when the file cannot be opened. unused, when given, receives
    // the lines, other than empty and comment lines, that give no entry (unreadable, or followed by another
    // line for the same entry), with their line numbers (from 1), in file order.
    static std::vector<PaletteColor> loadPaletteFile(
        const std::wstring& path, std::vector<std::pair<std::size_t, std::string>>* unused = nullptr);
    // Writes the unused lines, then all entries, to a new file at path (a leading path variable is
    // expanded). Failures throw.
    static void savePaletteFile(const std::wstring& path, const std::vector<PaletteColor>& colors,
                                const std::vector<std::string>& unusedLines = {});

    std::shared_ptr<Palette> palette;
};

// The menu entry of one preset colour; its settings live in the section "Color.<name>" of mobrix2.ini.
class PresetColorDefine : public Menu::MenuDefineBase {
public:
    PresetColorDefine(const std::array<float, 4>& color, const std::wstring& name, std::uint32_t order);

    const wchar_t* getName() const override { return name.c_str(); }

    std::array<float, 4> color;
    std::wstring sourceName;
    std::wstring name;
};

class PaletteManager {
public:
    struct PaletteLabel {
        std::wstring name;
        std::wstring label;
        const PaletteDefine* define = nullptr;
    };

    // What the operations show. Missing functions: errors go to the log at ERROR, a question counts as
    // answered with no, and runEdit runs the body alone.
    struct Ui {
        // The error dialog (a text for the user and the failure's message, which may be empty).
        std::function<void(const std::wstring& text, const std::string& detail)> errorDialog;
        // The exception dialog of a failure the manager goes on after.
        std::function<void(const std::string& message)> exceptionDialog;
        // A yes / no question (a palette file is about to be replaced); true for yes.
        std::function<bool(const std::wstring& text)> confirm;
        // Runs body inside an edit section with the refresh flags of a parameter change.
        std::function<void(const std::function<void()>& body)> runEdit;
    };

    explicit PaletteManager(Ui ui = {});
    // Replaces what the operations show (the application installs its dialogs once they exist).
    void setUi(Ui ui) { ui_ = std::move(ui); }

    // (name, label) of a palette name "<label>.<name>"; (the whole text, "") for any other.
    static std::pair<std::wstring, std::wstring> splitFileName(const std::wstring& paletteName);
    // "%Default%/<name>.palette", expanded.
    static std::wstring getPaletteFilePath(const std::wstring& paletteName);

    // (Re)reads every palette of %Default% (making and saving "default" when there is none) and the preset
    // colours.
    void loadPalettes();
    void registerPalette(const std::wstring& path);
    void reloadPresetColor();

    std::vector<PaletteLabel> getSortedPalettes() const;
    std::vector<std::wstring> getPaletteLabelList() const;
    std::vector<const PresetColorDefine*> getPresetColorList() const;
    std::vector<std::wstring> getPresetColorLabelList() const;
    // The palette of that name, or null.
    std::shared_ptr<Palette> findPalette(const std::wstring& paletteName) const;
    // The palette read first (the folder's listing order), which stands in for a name that is gone; null
    // when there is none.
    std::shared_ptr<Palette> firstPalette() const;

    // A new palette with the source's colours and no entry names. A name that is not usable as a file name
    // is refused; an existing palette of that name is replaced only when the user confirms. accepted runs
    // once the name is accepted, before anything is written. True when made.
    bool createPalette(const std::wstring& paletteName, const Palette& source,
                       const std::function<void()>& accepted = {});
    // Renames a palette's file; the same rules for the new name. True when renamed.
    bool renamePalette(const std::wstring& oldName, const std::wstring& newName,
                       const std::function<void()>& accepted = {});
    // Sets an entry's colour (alpha is not kept in the file) and saves the palette.
    void setColor(Palette& palette, std::size_t index, const std::array<float, 4>& color);
    // Gives an entry a preset colour name (taking it from whichever entry had it, whose palette is saved), or
    // clears it with none (or an empty name). A name with "|" or a control character cannot be stored and
    // is refused (error dialog, false). True when done.
    bool setColorName(Palette& palette, std::size_t index, const std::optional<std::wstring>& colorName);
    // Writes the palette's file (the one it was read from, else "%Default%/<name>.palette"); a failure shows
    // "パレットの保存に失敗しました" and gives false.
    bool savePalette(const Palette& palette);

    std::unordered_map<std::wstring, PaletteDefine> palettes;
    // The names of palettes in the order they were read.
    std::vector<std::wstring> loadOrder;
    std::unordered_map<std::wstring, PresetColorDefine> presetColors;
    std::uint32_t nextColorOrder = 0;

private:
    void showError(const std::wstring& text, const std::string& detail) const;
    void runEdit(const std::function<void()>& body) const;
    // Whether a palette name may be (re)placed: usable as a file name, and confirmed when it is taken.
    bool acceptTargetName(const std::wstring& paletteName, const wchar_t* failure) const;

    Ui ui_;
};

}  // namespace Effect
