#pragma once
// Media::FontManager: the program's list of usable fonts. It walks the installed font collection once and
// registers every family name under which fonts can be chosen (the Win32 family name of each upright
// font), each as a Media::FontDefine menu entry that the user may sort, file into sub-menus and hide.
// Text drawing asks it for the font of a family name with bold and italic; the font menu lists the
// entries in menu order, the font pick lists of the effects in name order.
//
// Entries are made once, when the registry is made, and are never added or removed afterwards, so any
// thread may look fonts up without a lock (text drawing runs on the render worker). The entries' menu
// settings change only on the main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/text/FontCollection.h"
#include "system/Config.h"

namespace Media {

// One font entry with the three menu settings of the section "Font.<name>" ("label", "order", "hide").
// Neither copied nor moved: its group lists its parameters by address.
class FontDefine {
public:
    FontDefine(const std::wstring& name, const Platform::Text::Font& font, std::uint32_t orderDefault,
               bool visibleByDefault);
    FontDefine(const FontDefine&) = delete;
    FontDefine& operator=(const FontDefine&) = delete;

    const wchar_t* getName() const { return name.c_str(); }
    std::wstring getDisplayName() const { return name; }
    bool isHidden() const { return hide != 0; }

    const std::wstring name;
    // The first upright font that was met under the name; owned by the collection the registry keeps.
    const Platform::Text::Font* const font;

    std::string section;
    System::Config::Group group;
    System::Config::String label;
    System::Config::Int order;
    System::Config::Int hide;

private:
    System::Config::GroupBinding registration_;
};

class FontManager {
public:
    // Registers the installed fonts in the user's locale; throws when the font collection cannot be read.
    FontManager();
    // Registers the fonts of a collection; `locale` is a lower-case locale name, empty for none.
    FontManager(std::shared_ptr<const Platform::Text::FontCollection> collection, std::string locale);
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    // The font of the registered name (exact comparison), made heavier by 200 for bold and italic when
    // asked. A name that is not registered gives the default family: the settings' "DefaultFamily" when
    // it is installed, else the family the system matches for a Japanese sans-serif, at weight 600 for
    // bold and 400 otherwise. Never null; throws only when no font is installed at all.
    const Platform::Text::Font& getFont(const wchar_t* familyName, bool bold, bool italic) const;

    // The registered name under which text in an unknown family is drawn (the family getFont falls back
    // to); empty when no registered name leads to it. New text objects start in it.
    std::wstring defaultFamilyName() const;

    // Entries by their current "order" value, ascending.
    std::vector<FontDefine*> getFontDefineList() const;
    // Entries by name in the natural order of System::compareNaturalString.
    std::vector<FontDefine*> getSortedFontDefines() const;
    // The names of getSortedFontDefines (the font pick lists of the effects).
    std::vector<std::wstring> sortedFamilyNames() const;

    const FontDefine* find(const std::wstring& name) const;
    std::size_t size() const { return fonts_.size(); }
    // A number no other registry of the run has: a user that keeps what it drew with this registry's
    // fonts knows by it whether the registry was made again since (a new one may take the old address).
    std::uint64_t serial() const { return serial_; }
    const Platform::Text::FontCollection& collection() const { return *collection_; }

private:
    void registerFont(const std::string& locale);
    std::shared_ptr<const Platform::Text::FontCollection> collection_;
    std::unordered_map<std::wstring, std::unique_ptr<FontDefine>> fonts_;
    std::uint32_t nextOrder_ = 0;
    const std::uint64_t serial_;
};

}  // namespace Media
