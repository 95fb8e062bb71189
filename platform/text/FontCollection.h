#pragma once
// The installed fonts as the text code expects to see them: a collection of families (fonts that differ
// only in weight, width and slant), each family with its names in the languages its fonts give, and each
// font with its weight, stretch, style and Win32 family names (the legacy family name of the font's name
// table, under which fonts of one typographic family with unusual weights or widths are told apart:
// "DejaVu Sans Light", "DejaVu Sans Condensed").
//
// fontconfig lists the font files; each file's name table and OS/2 table are read once. Families are in
// the order of their English names (ignoring case); a family's fonts are upright first, then nearest to
// normal width, then nearest to regular weight. The same file reached under two paths counts once.
// Thread-safe: the system collection is built once, on first use, and is immutable afterwards.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/text/TextTypes.h"

struct _FcPattern;

namespace Platform::Text {

class FontFace;
class FontFamily;

class Font {
public:
    FontWeight weight() const { return weight_; }
    FontStretch stretch() const { return stretch_; }
    FontStyle style() const { return style_; }
    // Name ID 1 of the name table; empty when the font has none.
    const LocalizedStrings& win32FamilyNames() const { return win32Names_; }
    const LocalizedStrings& faceNames() const { return faceNames_; }
    const FontFamily& family() const { return *family_; }
    const std::string& filePath() const { return path_; }
    int faceIndex() const { return index_; }
    bool hasCharacter(char32_t c) const;

    // The face of this font, opened on first use and shared by every later call; with simulations, a face
    // of its own per set of them, likewise shared.
    HResult createFontFace(std::shared_ptr<FontFace>* face, FontSimulations simulations = kSimulateNone) const;
    // What must be simulated for text asked in bold and/or italic in this font: slanting when the font is
    // upright, emboldening when it is lighter than semi-bold. A font with the real style needs none.
    FontSimulations simulationsFor(bool bold, bool italic) const;

private:
    friend class FontCollection;
    FontWeight weight_ = kWeightRegular;
    FontStretch stretch_ = kStretchNormal;
    FontStyle style_ = FontStyle::Normal;
    LocalizedStrings win32Names_, faceNames_;
    const FontFamily* family_ = nullptr;
    std::string path_;
    int index_ = 0;
    std::vector<std::pair<char32_t, char32_t>> ranges_;  // the characters the font maps, as sorted ranges
    mutable std::mutex faceMutex_;
    mutable std::shared_ptr<FontFace> faces_[4];  // by simulations
};

class FontFamily {
public:
    const LocalizedStrings& familyNames() const { return names_; }
    std::uint32_t fontCount() const { return static_cast<std::uint32_t>(fonts_.size()); }
    const Font& font(std::uint32_t index) const { return *fonts_[index]; }
    // The font nearest to the request: nearest stretch first, then the style (italic falls back to
    // oblique and then upright, oblique to italic, upright to oblique), then the weight by the usual
    // rules (400 tries 500 first, 500 tries 400; lighter requests look lighter first, heavier heavier).
    const Font& firstMatchingFont(FontWeight weight, FontStretch stretch, FontStyle style) const;

private:
    friend class FontCollection;
    LocalizedStrings names_;
    std::vector<std::unique_ptr<Font>> fonts_;
};

class FontCollection {
public:
    // The installed fonts. Fails with E_FAIL when fontconfig cannot be initialised.
    static HResult system(std::shared_ptr<const FontCollection>* collection);

    std::uint32_t familyCount() const { return static_cast<std::uint32_t>(families_.size()); }
    const FontFamily& family(std::uint32_t index) const { return *families_[index]; }
    // A family one of whose names, in any language, equals the name (without regard to case).
    bool findFamilyName(const std::wstring& name, std::uint32_t* index) const;

    // The family that fontconfig picks for a Japanese sans-serif text; null only when no font is
    // installed at all.
    const FontFamily* japaneseSansSerif() const;
    // The family of the name, or the Japanese sans-serif when none has that name: text in a family that
    // is not installed is never drawn as empty boxes.
    const FontFamily* familyOrDefault(const std::wstring& name) const;
    // The font for a character that `base` lacks: the first font in fontconfig's fallback order for the
    // base font's family and style that has it. `base` itself when it has the character; null when no
    // installed font has it.
    const Font* fallbackFont(char32_t character, const Font& base) const;

    // The collection's font of a file and face index; null when it is not in the collection.
    const Font* fontOfFile(const std::string& path, int index) const;

private:
    FontCollection() = default;
    void build();
    // The font of a file's face with its names and style, and the names of its family; null when the face
    // cannot be opened.
    static std::unique_ptr<Font> readFont(const std::string& path, int index, LocalizedStrings& familyNames);
    // The characters the listed font maps, as sorted ranges.
    static void readCoverage(_FcPattern* pattern, Font& font);
    // Regular, upright and normal-width faces first in each family; the families by English name.
    void sortFamilies();
    // The first font of fontconfig's sorted order for the pattern (which it takes and destroys) that is in
    // the collection and has the character; trim: the sort leaves out fonts that add no coverage.
    const Font* firstSortedFont(_FcPattern* pattern, bool trim, char32_t character) const;
    std::vector<std::unique_ptr<FontFamily>> families_;
};

}  // namespace Platform::Text
