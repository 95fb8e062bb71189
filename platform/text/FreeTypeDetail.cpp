/*
 * Turns a face that FreeType has opened into plain values for the text code: localized names,
 * weight, width and slant, and vertical metrics in design units. The three readers do not depend
 * on one another and keep no state; they read straight from the caller's FT_Face and take no lock.
 * Style and metrics prefer the OS/2 table and fall back to what FreeType reports for the face
 * itself. The shared state is one library object for the process and its mutex, which the handle
 * destructor takes to close a face.
 */
#include "platform/text/FreeTypeDetail.h"

#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>

namespace Platform::Text::Detail {

namespace {

// Windows language ids of the name table and their locale names; languages outside the table are read
// under their primary language's name where it is listed.
struct Language {
    unsigned id;
    const char* locale;
};
constexpr Language kLanguages[] = {
    {0x0409, "en-us"}, {0x0809, "en-gb"}, {0x0411, "ja-jp"}, {0x0804, "zh-cn"}, {0x0404, "zh-tw"}, {0x0c04, "zh-hk"},
    {0x1004, "zh-sg"}, {0x1404, "zh-mo"}, {0x0412, "ko-kr"}, {0x0407, "de-de"}, {0x040c, "fr-fr"}, {0x0410, "it-it"},
    {0x0c0a, "es-es"}, {0x040a, "es-es"}, {0x0419, "ru-ru"}, {0x0416, "pt-br"}, {0x0816, "pt-pt"}, {0x0413, "nl-nl"},
    {0x041d, "sv-se"}, {0x0406, "da-dk"}, {0x0414, "nb-no"}, {0x040b, "fi-fi"}, {0x0415, "pl-pl"}, {0x0405, "cs-cz"},
    {0x040e, "hu-hu"}, {0x0408, "el-gr"}, {0x041f, "tr-tr"}, {0x0422, "uk-ua"}, {0x040d, "he-il"}, {0x0401, "ar-sa"},
    {0x041e, "th-th"}, {0x042a, "vi-vn"}, {0x0421, "id-id"}, {0x041b, "sk-sk"}, {0x0424, "sl-si"}, {0x041a, "hr-hr"},
    {0x0418, "ro-ro"}, {0x0402, "bg-bg"}, {0x0403, "ca-es"}, {0x042d, "eu-es"},
};

// The match is exact: an id missing from the table gives nullptr, and readNames then drops that
// name.
const char* localeOf(unsigned id) {
    for (const auto& l : kLanguages) {
        if (l.id == id) return l.locale;
    }
    return nullptr;
}

// Joins big-endian byte pairs into characters and ignores an odd last byte. A high surrogate
// merges only with a low one right after it: D8 35 DC 00 gives 0x10000 + (0x35 << 10) + 0 =
// 0x1D400. An unpaired surrogate passes through unchanged.
std::wstring utf16be(const FT_Byte* s, FT_UInt length) {
    std::wstring out;
    for (FT_UInt i = 0; i + 1 < length; i += 2) {
        char32_t u = static_cast<char32_t>((s[i] << 8) | s[i + 1]);
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < length) {
            const char32_t lo = static_cast<char32_t>((s[i + 2] << 8) | s[i + 3]);
            if (lo >= 0xDC00 && lo < 0xE000) {
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            }
        }
        out.push_back(static_cast<wchar_t>(u));
    }
    return out;
}

}  // namespace

FT_Library library() {
    // The initialiser runs once even when threads race to the first call. If FreeType fails to
    // start, the null is kept and not retried, so callers can receive nullptr.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
        return l;
    }();
    return lib;
}

std::mutex& libraryMutex() {
    static std::mutex m;
    return m;
}

FaceHandles::~FaceHandles() {
    // The HarfBuzz reference is dropped first, because a HarfBuzz face may read its tables through
    // the FreeType face.
    if (hbFace) hb_face_destroy(hbFace);
    if (face) {
        std::lock_guard lock(libraryMutex());
        FT_Done_Face(face);
    }
}

LocalizedStrings readNames(FT_Face face, unsigned nameId) {
    LocalizedStrings out;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    // English first, so that a family's English name is found even when a table lists it late.
    for (int pass = 0; pass < 2; ++pass) {
        for (FT_UInt i = 0; i < count; ++i) {
            FT_SfntName name;
            if (FT_Get_Sfnt_Name(face, i, &name) != 0) continue;
            // Records of other platforms use their own language and encoding numbers, which the
            // locale table and the UTF-16 decoding below would misread.
            if (name.platform_id != TT_PLATFORM_MICROSOFT || name.name_id != nameId) continue;
            if (name.encoding_id != TT_MS_ID_UNICODE_CS && name.encoding_id != TT_MS_ID_UCS_4 &&
                name.encoding_id != TT_MS_ID_SYMBOL_CS)
                continue;
            const bool english = name.language_id == 0x0409;
            // Pass 0 takes only 0x0409 and pass 1 only the rest, so no record is added twice.
            if ((pass == 0) != english) continue;
            const char* locale = localeOf(name.language_id);
            if (!locale) continue;
            // A name ends at its first zero: some font tools pad names with zeros, and every user of a
            // name takes it as a C string (a text object keeps its font by name), so a padded name would
            // never be found again. A name that is nothing but zeros counts as missing.
            std::wstring text = utf16be(name.string, name.string_len);
            // Without a zero, find gives npos; min turns that into the size, so erase removes
            // nothing instead of throwing.
            text.erase(std::min(text.find(L'\0'), text.size()));
            if (text.empty()) continue;
            out.add(locale, std::move(text));
        }
    }
    return out;
}

StyleInfo readStyle(FT_Face face) {
    StyleInfo s;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const std::string styleName = face->style_name ? face->style_name : "";
    // FreeType marks a missing OS/2 table with version 0xFFFF, so a non-null pointer alone does
    // not mean the fields are usable.
    if (os2 && os2->version != 0xFFFF) {
        // The clamp turns 0 into 1. The step after it tests the raw field, not the clamped weight,
        // so a raw 4 ends as 400.
        s.weight = std::clamp<int>(os2->usWeightClass, 1, 999);
        // Some old fonts give weights as 1 to 9.
        if (os2->usWeightClass >= 1 && os2->usWeightClass <= 9) s.weight = os2->usWeightClass * 100;
        s.stretch = std::clamp<int>(os2->usWidthClass, 1, 9);
        // Bit 9 is the oblique flag and goes before bit 0, italic, since a font may set both. With
        // only the italic bit, the style name decides, by a case-sensitive search.
        if (os2->fsSelection & (1u << 9)) {
            s.style = FontStyle::Oblique;
        } else if (os2->fsSelection & 1u) {
            s.style = styleName.find("Oblique") != std::string::npos ? FontStyle::Oblique : FontStyle::Italic;
        }
    } else {
        // Without OS/2 only bold and regular can be told apart, and stretch keeps its default.
        s.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? kWeightBold : kWeightRegular;
        if (face->style_flags & FT_STYLE_FLAG_ITALIC)
            s.style = styleName.find("Oblique") != std::string::npos ? FontStyle::Oblique : FontStyle::Italic;
    }
    return s;
}

FontMetrics readMetrics(FT_Face face) {
    FontMetrics m;
    // A face that is not scalable may report 0 here; the substitute keeps later divisions by this
    // value valid.
    m.designUnitsPerEm = face->units_per_EM ? face->units_per_EM : 2048;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (os2 && os2->version != 0xFFFF) {
        if (os2->fsSelection & (1u << 7)) {
            // The font asks for its typographic metrics.
            m.ascent = static_cast<std::uint16_t>(std::max<int>(0, os2->sTypoAscender));
            // Fonts store descenders below the baseline as negative numbers, while descent is a
            // positive distance: -500 becomes 500.
            m.descent = static_cast<std::uint16_t>(std::max<int>(0, -os2->sTypoDescender));
            m.lineGap = os2->sTypoLineGap;
        } else {
            m.ascent = os2->usWinAscent;
            m.descent = os2->usWinDescent;
            int gap = 0;
            // The gap is what the hhea line height adds beyond the Windows ascent and descent.
            // With hhea 1900, -500 and 100 against Windows 1900 and 550, it is 2500 - 2450 = 50; a
            // negative result becomes 0.
            if (hhea) gap = hhea->Ascender - hhea->Descender + hhea->Line_Gap - (m.ascent + m.descent);
            m.lineGap = static_cast<std::int16_t>(std::max(0, gap));
        }
        m.strikethroughPosition = os2->yStrikeoutPosition;
        m.strikethroughThickness = static_cast<std::uint16_t>(std::max<int>(0, os2->yStrikeoutSize));
        // These two fields exist only from version 2 of the table on; an older table leaves the
        // defaults.
        if (os2->version >= 2) {
            m.capHeight = static_cast<std::uint16_t>(std::max<int>(0, os2->sCapHeight));
            m.xHeight = static_cast<std::uint16_t>(std::max<int>(0, os2->sxHeight));
        }
    } else {
        m.ascent = static_cast<std::uint16_t>(std::max<int>(0, face->ascender));
        m.descent = static_cast<std::uint16_t>(std::max<int>(0, -face->descender));
        // FreeType's height is the distance between baselines, so the gap is what remains after
        // ascent and descent.
        m.lineGap = static_cast<std::int16_t>(std::max<int>(0, face->height - m.ascent - m.descent));
    }
    m.underlinePosition = face->underline_position;
    m.underlineThickness = static_cast<std::uint16_t>(std::max<int>(0, face->underline_thickness));
    return m;
}

}  // namespace Platform::Text::Detail
