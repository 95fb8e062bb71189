/*
 * Lists the installed fonts through fontconfig, reads their names and style with FreeType, and
 * answers lookups by name, style, file and character. system() runs build() once, which filters
 * with fontFileOf, loads with readFont, copies the characters with readCoverage, groups fonts
 * under their lower-cased English family name and sorts. Later lookups read this fixed data
 * without a lock, while createFontFace guards its lazily opened faces with a mutex per font.
 * Fallback asks fontconfig for an order of preference and maps the answers back to the
 * collection's own fonts by canonical path and face index.
 */
#include "platform/text/FontCollection.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cwctype>
#include <map>
#include <set>
#include <tuple>

#include "platform/text/FontFace.h"
#include "platform/text/FreeTypeDetail.h"

namespace Platform::Text {

namespace {

// Folds one wchar_t at a time, so the length stays the same; which letters fold depends on the C
// locale in force.
std::wstring lowerWide(const std::wstring& s) {
    std::wstring out = s;
    for (auto& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

// Treats a wchar_t as a whole code point and does not join surrogate pairs. U+3042, for example,
// becomes E3 81 82.
std::string utf8(const std::wstring& s) {
    std::string out;
    for (wchar_t wc : s) {
        const auto c = static_cast<char32_t>(wc);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6)), out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12)), out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18)), out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F)), out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring fromUtf8(const char* s) {
    std::wstring out;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        char32_t c = *p;
        // The lead byte tells how many continuation bytes follow, and the mask on the next line
        // strips its length bits: 0x1F for one, 0x0F for two, 0x07 for three.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) c &= (0x3F >> extra);
        ++p;
        // Stops early at a byte that is not a continuation, the terminating zero included, so a
        // cut-off sequence never reads past the end of the string.
        for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p) c = (c << 6) | (*p & 0x3F);
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

// The English text of the names, or the first one.
const std::wstring* englishOrFirst(const LocalizedStrings& names) {
    if (const auto* en = names.find("en-us")) return en;
    return names.empty() ? nullptr : &names.text(0);
}

std::string canonicalPath(const char* path) {
    char* real = realpath(path, nullptr);
    // A path that cannot be resolved is kept as given, so the result is still usable as a key.
    if (!real) return path;
    std::string s = real;
    std::free(real);
    return s;
}

// The position of s in the row of the request, 0 being the best. The rows are indexed by the
// numeric value of FontStyle, so their order must follow the enumerators.
int styleRank(FontStyle requested, FontStyle s) {
    static const FontStyle order[3][3] = {{FontStyle::Normal, FontStyle::Oblique, FontStyle::Italic},   // normal
                                          {FontStyle::Oblique, FontStyle::Italic, FontStyle::Normal},   // oblique
                                          {FontStyle::Italic, FontStyle::Oblique, FontStyle::Normal}};  // italic
    const auto& o = order[static_cast<int>(requested)];
    return static_cast<int>(std::find(o, o + 3, s) - o);
}

// How far a weight is from the request by the usual matching rules; smaller is nearer.
int weightRank(FontWeight requested, FontWeight w) {
    if (w == requested) return 0;
    // The offsets of 1000 and 2000 keep the groups apart as long as weights differ by less than
    // 1000. For a request of 400, weight 500 ranks 100, 300 ranks 1100 and 700 ranks 2300.
    if (requested >= 400 && requested <= 500) {
        if (w > requested && w <= 500) return w - requested;  // 400 tries up to 500 first
        if (w < requested) return 1000 + (requested - w);
        return 2000 + (w - requested);
    }
    // Lighter weights come first here: for 300, weight 200 ranks 100 and 400 ranks 1100. The line
    // below mirrors this for requests above 500.
    if (requested < 400) return w < requested ? requested - w : 1000 + (w - requested);
    return w > requested ? w - requested : 1000 + (requested - w);
}

}  // namespace

bool Font::hasCharacter(char32_t c) const {
    // Finds the first range that starts after c; the one before it is then the single range that
    // could hold c. This relies on ranges_ being sorted and free of overlaps.
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), c,
                               [](char32_t v, const std::pair<char32_t, char32_t>& r) { return v < r.first; });
    if (it == ranges_.begin()) return false;
    --it;
    return c <= it->second;
}

HResult Font::createFontFace(std::shared_ptr<FontFace>* face, FontSimulations simulations) const {
    // Drops unknown bits, since the value becomes the index into faces_.
    simulations &= kSimulateBold | kSimulateOblique;
    // Held while the file is opened, so two threads asking for the same face share one. A failed
    // open leaves the slot empty, and the next call tries again.
    std::lock_guard lock(faceMutex_);
    std::shared_ptr<FontFace>& slot = faces_[simulations];
    if (!slot) {
        HResult hr = FontFace::open(path_, index_, &slot, simulations);
        if (failed(hr)) return hr;
    }
    *face = slot;
    return S_OK;
}

FontSimulations Font::simulationsFor(bool bold, bool italic) const {
    FontSimulations s = kSimulateNone;
    // A weight of 500 is emboldened for a bold request, one of 600 is not. An oblique font counts
    // as slanted enough for italic.
    if (bold && weight_ < 600) s |= kSimulateBold;
    if (italic && style_ == FontStyle::Normal) s |= kSimulateOblique;
    return s;
}

const Font& FontFamily::firstMatchingFont(FontWeight weight, FontStretch stretch, FontStyle style) const {
    // The family must hold at least one font; build() creates a family just before adding its
    // first.
    const Font* best = fonts_.front().get();
    auto key = [&](const Font& f) {
        const int ds = std::abs(f.stretch() - stretch);
        // Narrower first for normal and condensed requests, wider first for expanded ones.
        const int side = (stretch <= kStretchNormal) == (f.stretch() <= stretch) ? 0 : 1;
        // Tuples compare from left to right, so side matters only between equally distant
        // stretches, and weight only when stretch and style tie.
        return std::make_tuple(ds, side, styleRank(style, f.style()), weightRank(weight, f.weight()));
    };
    for (const auto& f : fonts_) {
        // The strict comparison keeps the earlier font on a tie, so the order set by sortFamilies
        // decides.
        if (key(*f) < key(*best)) best = f.get();
    }
    return *best;
}

HResult FontCollection::system(std::shared_ptr<const FontCollection>* collection) {
    static std::once_flag once;
    static std::shared_ptr<const FontCollection> instance;
    // Runs a single time even when it fails: instance then stays null and later calls return
    // E_FAIL without another attempt.
    std::call_once(once, [] {
        if (!FcInit() || !Detail::library()) return;
        std::shared_ptr<FontCollection> c(new FontCollection());
        // Built completely before it is published as a pointer to const, so no caller sees a
        // half-filled collection.
        c->build();
        instance = std::move(c);
    });
    if (!instance) return E_FAIL;
    *collection = instance;
    return S_OK;
}

namespace {

// The font file and face index of a listed font; false for one the collection leaves out: a named instance
// of a variable font, or a format other than TrueType and CFF.
bool fontFileOf(FcPattern* p, std::string& path, int& index) {
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    FcBool variable = FcFalse;
    // The getters leave their output alone when a property is absent, so these starting values act
    // as the defaults.
    index = 0;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) return false;
    FcPatternGetInteger(p, FC_INDEX, 0, &index);
    FcPatternGetBool(p, FC_VARIABLE, 0, &variable);
    // fontconfig keeps a named instance's number in the upper 16 bits of the index: 0x10000 is the
    // first instance of face 0. The variable flag catches the entry that stands for the whole
    // variable font.
    if (variable || index > 0xFFFF) return false;
    // A font whose pattern carries no format is let through.
    if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) == FcResultMatch) {
        const std::string f = reinterpret_cast<const char*>(format);
        if (f != "TrueType" && f != "CFF") return false;
    }
    // The resolved path is what build() checks for duplicates and what fontOfFile compares with.
    path = canonicalPath(reinterpret_cast<const char*>(file));
    return true;
}

}  // namespace

std::unique_ptr<Font> FontCollection::readFont(const std::string& path, int index, LocalizedStrings& familyNames) {
    FT_Face face = nullptr;
    {
        // The mutex guards the shared FT_Library while faces are created and destroyed; reading
        // this face needs no lock, as no other thread knows of it.
        std::lock_guard lock(Detail::libraryMutex());
        if (FT_New_Face(Detail::library(), path.c_str(), index, &face) != 0) return nullptr;
    }
    auto font = std::make_unique<Font>();
    font->path_ = path;
    font->index_ = index;
    font->win32Names_ = Detail::readNames(face, 1);
    font->faceNames_ = Detail::readNames(face, 2);
    const auto style = Detail::readStyle(face);
    font->weight_ = style.weight, font->stretch_ = style.stretch, font->style_ = style.style;
    // The family: the weight-width-slant family name, else the typographic one, else the legacy one.
    familyNames = Detail::readNames(face, 21);
    if (familyNames.empty()) familyNames = Detail::readNames(face, 16);
    if (familyNames.empty()) familyNames = font->win32Names_;
    if (familyNames.empty() && face->family_name) familyNames.add("en-us", fromUtf8(face->family_name));
    {
        // Must come after the last use of face->family_name, which is freed together with the
        // face.
        std::lock_guard lock(Detail::libraryMutex());
        FT_Done_Face(face);
    }
    return font;
}

void FontCollection::readCoverage(_FcPattern* p, Font& font) {
    FcCharSet* chars = nullptr;
    // Without a character set the ranges stay empty, and hasCharacter is false for everything.
    if (FcPatternGetCharSet(p, FC_CHARSET, 0, &chars) != FcResultMatch) return;
    FcChar32 map[FC_CHARSET_MAP_SIZE];
    FcChar32 next = 0;
    for (FcChar32 base = FcCharSetFirstPage(chars, map, &next); base != FC_CHARSET_DONE;
         base = FcCharSetNextPage(chars, map, &next)) {
        for (int w = 0; w < FC_CHARSET_MAP_SIZE; ++w) {
            for (int b = 0; b < 32; ++b) {
                if (!(map[w] & (1u << b))) continue;
                // A page is a bitmap of 32-bit words that starts at base. With base 0x3000, bit 2
                // of word 2 is 0x3000 + 64 + 2 = 0x3042.
                const char32_t c = base + static_cast<char32_t>(w * 32 + b);
                // Extends the last range when c follows it directly, even across a page boundary.
                // Pages, words and bits are visited in ascending order, which gives hasCharacter
                // its sorted ranges.
                if (!font.ranges_.empty() && font.ranges_.back().second + 1 == c) {
                    font.ranges_.back().second = c;
                } else {
                    font.ranges_.push_back({c, c});
                }
            }
        }
    }
}

void FontCollection::build() {
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_CHARSET, FC_VARIABLE, nullptr);
    // An empty pattern matches all fonts of the current configuration; the object set names the
    // properties that the returned patterns carry.
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!set) return;

    std::set<std::pair<std::string, int>> seen;
    std::map<std::wstring, FontFamily*> byKey;  // lower-case English family name
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        std::string path;
        int index = 0;
        // The pair is recorded before the file is read, so a file that fails to open is not tried
        // again under another path.
        if (!fontFileOf(p, path, index) || !seen.insert({path, index}).second) continue;
        LocalizedStrings familyNames;
        std::unique_ptr<Font> font = readFont(path, index, familyNames);
        if (!font) continue;
        const std::wstring* key = englishOrFirst(familyNames);
        // A font without any family name is left out. sortFamilies depends on this when it
        // dereferences englishOrFirst.
        if (!key) continue;
        readCoverage(p, *font);
        // A reference into the map: it is null for a new name, and assigning it below records the
        // family for the fonts that follow.
        FontFamily*& family = byKey[lowerWide(*key)];
        if (!family) {
            families_.push_back(std::make_unique<FontFamily>());
            // The raw pointer stays valid while families_ grows and is sorted, because the vector
            // moves owning pointers and not the families themselves.
            family = families_.back().get();
            family->names_ = familyNames;
        } else {
            for (std::size_t n = 0; n < familyNames.size(); ++n)
                family->names_.add(familyNames.locale(n), familyNames.text(n));
        }
        font->family_ = family;
        family->fonts_.push_back(std::move(font));
    }
    // The character sets belong to this set, so it may go only after readCoverage has copied the
    // ranges.
    FcFontSetDestroy(set);
    sortFamilies();
}

void FontCollection::sortFamilies() {
    for (auto& f : families_) {
        std::stable_sort(f->fonts_.begin(), f->fonts_.end(), [](const auto& a, const auto& b) {
            auto key = [](const Font& x) {
                // False sorts before true, which puts upright fonts first. The plain stretch and
                // weight after each distance settle ties towards the narrower and the lighter
                // font, and the path makes the order repeatable.
                return std::make_tuple(x.style() != FontStyle::Normal, static_cast<int>(x.style()),
                                       std::abs(x.stretch() - kStretchNormal), x.stretch(),
                                       std::abs(x.weight() - kWeightRegular), x.weight(), x.filePath());
            };
            return key(*a) < key(*b);
        });
    }
    std::stable_sort(families_.begin(), families_.end(), [](const auto& a, const auto& b) {
        return lowerWide(*englishOrFirst(a->names_)) < lowerWide(*englishOrFirst(b->names_));
    });
}

// With a name shared by several families the first in sorted order wins. When nothing matches,
// index is left untouched.
bool FontCollection::findFamilyName(const std::wstring& name, std::uint32_t* index) const {
    const std::wstring key = lowerWide(name);
    for (std::uint32_t i = 0; i < families_.size(); ++i) {
        const auto& names = families_[i]->familyNames();
        for (std::size_t n = 0; n < names.size(); ++n) {
            if (lowerWide(names.text(n)) == key) {
                *index = i;
                return true;
            }
        }
    }
    return false;
}

const Font* FontCollection::fontOfFile(const std::string& path, int index) const {
    // fontconfig may report a symbolic link, while the fonts were stored under their resolved
    // path.
    const std::string canonical = canonicalPath(path.c_str());
    for (const auto& f : families_) {
        for (const auto& font : f->fonts_) {
            if (font->filePath() == canonical && font->faceIndex() == index) return font.get();
        }
    }
    return nullptr;
}

const FontFamily* FontCollection::japaneseSansSerif() const {
    // The first font of fontconfig's order that is in the collection and covers Japanese.
    const Font* font =
        firstSortedFont(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja")), true, U'あ');
    const FontFamily* found = font ? &font->family() : nullptr;
    // With no suitable Japanese font the first family serves, even though it may lack the
    // characters.
    if (!found && !families_.empty()) found = families_.front().get();
    return found;
}

const FontFamily* FontCollection::familyOrDefault(const std::wstring& name) const {
    std::uint32_t index = 0;
    if (findFamilyName(name, &index)) return families_[index].get();
    return japaneseSansSerif();
}

const Font* FontCollection::fallbackFont(char32_t character, const Font& base) const {
    if (base.hasCharacter(character)) return &base;
    FcPattern* p = FcPatternCreate();
    // The temporary string lives until the call ends, and fontconfig keeps its own copy.
    if (const auto* name = englishOrFirst(base.family().familyNames()))
        FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8(*name).c_str()));
    // fontconfig has its own weight scale, on which OpenType 400 is 80 and 700 is 200.
    FcPatternAddInteger(p, FC_WEIGHT, FcWeightFromOpenType(base.weight()));
    FcPatternAddInteger(p, FC_SLANT,
                        base.style() == FontStyle::Normal   ? FC_SLANT_ROMAN
                        : base.style() == FontStyle::Italic ? FC_SLANT_ITALIC
                                                            : FC_SLANT_OBLIQUE);
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, character);
    FcPatternAddCharSet(p, FC_CHARSET, chars);
    // The pattern holds its own reference to the set, so this drops just the local one.
    FcCharSetDestroy(chars);
    // Untrimmed on purpose: trimming could drop a font because its characters are covered by an
    // earlier one that this collection leaves out.
    return firstSortedFont(p, false, character);
}

const Font* FontCollection::firstSortedFont(FcPattern* pattern, bool trim, char32_t character) const {
    // Both substitutions must run before the sort: the first applies the configured aliases and
    // rules, the second fills in properties still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(nullptr, pattern, trim ? FcTrue : FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    const Font* found = nullptr;
    if (sorted) {
        for (int i = 0; i < sorted->nfont && !found; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
            const Font* font = fontOfFile(reinterpret_cast<const char*>(file), index);
            // The sort ranks by overall likeness and does not promise the character, so coverage
            // is checked here. Listed fonts that the collection left out come back as null and are
            // passed over.
            if (font && font->hasCharacter(character)) found = font;
        }
        // The file strings belong to the set, so it is freed after the loop; found points into the
        // collection and outlives it.
        FcFontSetDestroy(sorted);
    }
    return found;
}

}  // namespace Platform::Text
