/*
 * Builds a font file in memory by taking an existing one apart and writing it out again. madeFont
 * walks the source's table directory, swaps or patches the tables that carry identity and style,
 * then lays out a new directory and body. The names come from family or a hand-made list, and
 * nameTable turns them into bytes. Numbers go through the small big-endian helpers, which do no
 * bounds checks, so callers must pass offsets that lie inside the string.
 */
#pragma once
// Font files made from an installed font with their name and style tables replaced, for the tests that
// need a family of a given name: a font folder of the test's own holds them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"

namespace Test::MadeFont {

constexpr const char* kSource = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Name {
    std::uint16_t nameId;
    std::uint16_t language;  // Windows language id
    std::u16string text;
};

// The casts to unsigned char matter where char is signed: a byte of 0x80 or more would otherwise
// sign-extend and overwrite the high byte.
inline std::uint16_t read16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>((static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]));
}
inline std::uint32_t read32(const std::string& b, std::size_t at) {
    return (std::uint32_t{read16(b, at)} << 16) | read16(b, at + 2);
}
inline void put16(std::string& b, std::uint16_t v) {
    b += static_cast<char>(v >> 8);
    b += static_cast<char>(v & 0xFF);
}
inline void put32(std::string& b, std::uint32_t v) {
    put16(b, static_cast<std::uint16_t>(v >> 16));
    put16(b, static_cast<std::uint16_t>(v & 0xFFFF));
}
inline void set16(std::string& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<char>(v >> 8);
    b[at + 1] = static_cast<char>(v & 0xFF);
}

// A name table of Windows Unicode names.
inline std::string nameTable(const std::vector<Name>& names) {
    std::string records, strings;
    for (const Name& n : names) {
        // Platform 3 with encoding 1 is Windows Unicode. Records keep the order of the input, and
        // the format wants them sorted by language and then name id, so callers pass them that
        // way.
        put16(records, 3);
        put16(records, 1);
        put16(records, n.language);
        put16(records, n.nameId);
        put16(records, static_cast<std::uint16_t>(n.text.size() * 2));
        // The offset is taken before the text is appended: after a first name of two characters,
        // the second starts at 4.
        put16(records, static_cast<std::uint16_t>(strings.size()));
        for (char16_t c : n.text) put16(strings, static_cast<std::uint16_t>(c));
    }
    std::string table;
    put16(table, 0);
    put16(table, static_cast<std::uint16_t>(names.size()));
    // Strings start after the 6-byte header and 12 bytes per record, so at 42 for three names.
    put16(table, static_cast<std::uint16_t>(6 + records.size()));
    return table + records + strings;
}

// The installed font with its name table replaced, and its weight class and italic flag set.
inline std::string madeFont(const std::vector<Name>& names, std::uint16_t weight, bool italic) {
    const std::string source = Test::TempDir::read(kSource);
    if (source.size() < 12) return {};
    const std::uint16_t count = read16(source, 4);
    std::vector<std::pair<std::uint32_t, std::string>> tables;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::size_t record = 12 + 16 * std::size_t{i};
        const std::uint32_t tag = read32(source, record);
        std::string data = source.substr(read32(source, record + 8), read32(source, record + 12));
        if (tag == 0x6E616D65) data = nameTable(names);  // 'name'
        if (tag == 0x4F532F32) {                         // 'OS/2'
            set16(data, 4, weight);
            std::uint16_t selection = read16(data, 62) & ~std::uint16_t{0x0061};  // italic, bold, regular
            selection |= italic ? 0x0001 : weight >= 700 ? 0x0020 : 0x0040;
            set16(data, 62, selection);
        }
        if (tag == 0x68656164) set16(data, 44, italic ? 2 : 0);  // 'head' macStyle
        tables.emplace_back(tag, std::move(data));
    }
    // The header can be copied unchanged because every table is kept, so the table count stays the
    // same.
    std::string out = source.substr(0, 12);
    std::size_t offset = 12 + 16 * tables.size();
    std::string body;
    for (const auto& [tag, data] : tables) {
        put32(out, tag);
        put32(out, 0);
        put32(out, static_cast<std::uint32_t>(offset + body.size()));
        put32(out, static_cast<std::uint32_t>(data.size()));
        body += data;
        // Pads each table to a multiple of four, 10 bytes becoming 12; the directory already holds
        // the unpadded length.
        body.resize((body.size() + 3) & ~std::size_t{3}, '\0');
    }
    return out + body;
}

inline std::vector<Name> family(const std::u16string& legacy, const std::u16string& style,
                                const std::u16string& typographic = {}) {
    std::vector<Name> names{{1, 0x0409, legacy}, {2, 0x0409, style}, {4, 0x0409, legacy + u" " + style}};
    if (!typographic.empty()) names.push_back({16, 0x0409, typographic});
    return names;
}

}  // namespace Test::MadeFont
