#include "media/FontManager.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "system/Exception.h"
#include "system/Log.h"
#include "system/NaturalString.h"
#include "system/SettingService.h"
#include "system/Utf8.h"

namespace Media {

namespace {

std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

using Platform::Text::Font;
using Platform::Text::FontCollection;
using Platform::Text::FontFamily;
using Platform::Text::FontStyle;
using Platform::Text::LocalizedStrings;

// The text of the user's locale when there is one and the strings hold it, else the English text.
const std::wstring* localized(const LocalizedStrings& names, const std::string& locale, bool* isLocal) {
    if (!locale.empty()) {
        if (const std::wstring* text = names.find(locale)) {
            if (isLocal) *isLocal = true;
            return text;
        }
    }
    if (isLocal) *isLocal = false;
    return names.find("en-us");
}

std::shared_ptr<const FontCollection> systemCollection() {
    std::shared_ptr<const FontCollection> collection;
    const Platform::Text::HResult hr = FontCollection::system(&collection);
    if (Platform::Text::failed(hr) || !collection)
        throw System::Exception::fromHResult("writeFactory->GetSystemFontCollection",
                                             "Media::FontManager::registerFont", hr);
    return collection;
}

}  // namespace

FontDefine::FontDefine(const std::wstring& name, const Font& font, std::uint32_t orderDefault, bool visibleByDefault)
    : name(name),
      font(&font),
      label(group, "label", L""),
      order(group, "order", static_cast<std::int32_t>(orderDefault)),
      hide(group, "hide", visibleByDefault ? 0 : 1),
      registration_(group) {
    // The group was bound without a name (nothing loaded); now it gets the entry's section and reads it.
    section = "Font." + System::wideToUtf8(name);
    group.setName(section);
    System::Config::load(group, registration_.document);
}

FontManager::FontManager() : FontManager(systemCollection(), Platform::Text::userLocaleName()) {}

FontManager::FontManager(std::shared_ptr<const FontCollection> collection, std::string locale)
    : collection_(std::move(collection)), serial_(nextSerial()) {
    if (!collection_)
        throw System::Exception::fromMessage("Media::FontManager::registerFont", "no font collection.", nullptr);
    registerFont(locale);
}

void FontManager::registerFont(const std::string& locale) {
    constexpr const char* kPlace = "Media::FontManager::registerFont";
    fonts_.reserve(collection_->familyCount());
    for (std::uint32_t f = 0; f < collection_->familyCount(); ++f) {
        // A family that cannot be read is given up whole; the entries it made before that stay, and the
        // next family is registered all the same. Building the error logs what went wrong.
        const std::wstring* familyName = nullptr;
        try {
            const FontFamily& family = collection_->family(f);
            bool isLocal = false;
            familyName = localized(family.familyNames(), locale, &isLocal);
            // Neither in the user's language nor in English: there is no name to offer it under.
            if (!familyName)
                throw System::Exception::fromHResult("familyNames->GetStringLength", kPlace,
                                                     Platform::Text::E_INVALIDARG);
            for (std::uint32_t i = 0; i < family.fontCount(); ++i) {
                const Font& font = family.font(i);
                if (font.style() != FontStyle::Normal) continue;
                const std::wstring* name =
                    font.win32FamilyNames().empty() ? familyName : localized(font.win32FamilyNames(), locale, nullptr);
                // Its own names are in other languages only: under the family's name it would take the
                // place of the face that rightly has that name (a light face standing for the regular one).
                if (!name)
                    throw System::Exception::fromHResult("fontNames->GetStringLength", kPlace,
                                                         Platform::Text::E_INVALIDARG);
                // Every upright font takes an order number, so default orders may have gaps.
                const std::uint32_t orderNumber = nextOrder_++;
                if (name->empty() || fonts_.count(*name)) continue;
                fonts_.emplace(*name, std::make_unique<FontDefine>(*name, font, orderNumber, isLocal));
                System::Log::info(kPlace, L"register font [%s]%c", *name, isLocal ? L'*' : L' ');
            }
        } catch (const System::Exception::Error&) {
            if (familyName) System::Log::warn(kPlace, L"register font failed family=%s", *familyName);
        }
    }
}

const Font& FontManager::getFont(const wchar_t* familyName, bool bold, bool italic) const {
    constexpr const char* kPlace = "Media::FontManager::getFont";
    if (familyName) {
        if (const auto it = fonts_.find(familyName); it != fonts_.end()) {
            const Font& font = *it->second->font;
            if (!bold && !italic) return font;
            const int weight = bold ? std::clamp(font.weight() + 200, 1, 999) : font.weight();
            return font.family().firstMatchingFont(weight, font.stretch(), italic ? FontStyle::Italic : font.style());
        }
    }
    // Text in a family that is not installed is never drawn as empty boxes.
    const FontFamily* family = nullptr;
    std::uint32_t index = 0;
    if (!Setting::DefaultFamily.empty() && collection_->findFamilyName(Setting::DefaultFamily, &index))
        family = &collection_->family(index);
    if (!family) family = collection_->japaneseSansSerif();
    if (!family && collection_->familyCount() > 0) family = &collection_->family(0);
    if (!family || family->fontCount() == 0)
        throw System::Exception::fromMessage(kPlace, "no font installed.", nullptr);
    return family->firstMatchingFont(bold ? 600 : 400, Platform::Text::kStretchNormal,
                                     italic ? FontStyle::Italic : FontStyle::Normal);
}

std::wstring FontManager::defaultFamilyName() const {
    if (fonts_.empty()) return {};
    const Platform::Text::FontFamily* family = &getFont(nullptr, false, false).family();
    // The first name in name order whose font is of that family (a family can have several names: its
    // condensed or light faces are families of their own to the user).
    for (const FontDefine* define : getSortedFontDefines()) {
        if (&define->font->family() == family) return define->name;
    }
    return {};
}

std::vector<FontDefine*> FontManager::getFontDefineList() const {
    std::vector<FontDefine*> list;
    list.reserve(fonts_.size());
    for (const auto& [name, define] : fonts_) list.push_back(define.get());
    // Equal orders fall back to the name, so the menu does not change from run to run.
    std::sort(list.begin(), list.end(), [](const FontDefine* a, const FontDefine* b) {
        if (a->order.value() != b->order.value()) return a->order.value() < b->order.value();
        return a->name < b->name;
    });
    return list;
}

std::vector<FontDefine*> FontManager::getSortedFontDefines() const {
    std::vector<FontDefine*> list;
    list.reserve(fonts_.size());
    for (const auto& [name, define] : fonts_) list.push_back(define.get());
    std::sort(list.begin(), list.end(), [](const FontDefine* a, const FontDefine* b) {
        const int c = System::compareNaturalString(a->name, b->name);
        return c != 0 ? c < 0 : a->name < b->name;
    });
    return list;
}

std::vector<std::wstring> FontManager::sortedFamilyNames() const {
    std::vector<std::wstring> names;
    for (const FontDefine* define : getSortedFontDefines()) names.push_back(define->name);
    return names;
}

const FontDefine* FontManager::find(const std::wstring& name) const {
    const auto it = fonts_.find(name);
    return it == fonts_.end() ? nullptr : it->second.get();
}

}  // namespace Media
