#pragma once
// The frame layouts readers and writers of plug-ins speak, by their compression code, mapped to the
// image buffer formats the host converts between. Both sides accept the same list, so a layout a reader may
// deliver is one a writer may ask for.

#include <cstdint>

namespace Plugin {

constexpr std::uint32_t fourCc(char a, char b, char c, char d) {
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 | std::uint32_t(std::uint8_t(c)) << 16 |
           std::uint32_t(std::uint8_t(d)) << 24;
}

// The image format of a frame layout, 0 for one the host does not take. An uncompressed layout (code 0) is
// 24-bit BGR or 32-bit BGRA by its bit count.
constexpr std::uint32_t imageFormatOfLayout(std::uint32_t code, std::uint32_t bitCount) {
    switch (code) {
        case 0:
            return bitCount == 24 ? 88 : bitCount == 32 ? 87 : 0;
        case fourCc('Y', 'U', 'Y', '2'):
            return 107;
        case fourCc('P', 'A', '6', '4'):
            return 11;
        case fourCc('H', 'F', '6', '4'):
            return 10;
        case fourCc('Y', 'C', '4', '8'):
            return 13;
        default:
            return 0;
    }
}

}  // namespace Plugin
