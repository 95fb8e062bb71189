// Device-independent bitmap files: core (OS/2 1.x) and info headers up to version 5, 1 to 32 bits a pixel,
// uncompressed, bit fields and RLE8/RLE4. Every read is bounds-checked against the data.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/imaging/Codecs.h"

namespace Platform::Imaging::Detail {

namespace {

// Puts the format name in front of the error texts raised here, as in "BMP: the file ends inside
// its header".
constexpr const char* kBmp = "BMP";

// The underlying type matches the raw 32-bit header field, which is kept as read. Values outside
// this list stay in Header::compression until checkFormat refuses them.
enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// The bytes are put together by hand, low byte first, so neither the host's byte order nor the
// alignment of p matters.
std::uint16_t u16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
// Each byte is widened before its shift: a byte of 0x80 or more, promoted to int and shifted by
// 24, would run into the sign bit. The bytes 28 00 00 00 give 40.
std::uint32_t u32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Zero-initialised, so entries past count are black. Both decoders map an index at or above count
// to entry 0.
struct Palette {
    std::array<std::uint8_t, 4> entry[256]{};  // B, G, R, unused
    std::uint32_t count = 0;
};

// One channel of a bit-field pixel, scaled to 8 bits.
struct Field {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // A zero mask returns at once, because the search for its lowest set bit would not end. The
    // mask 0x07E0 gives shift 5 and bits 6. The limit of 32 in the second loop keeps a mask that
    // reaches the top bit from being shifted by its full width.
    explicit Field(std::uint32_t m = 0) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
    }
    // A channel without a mask yields `missing`, which lets the caller choose 0 for a colour and
    // 255 for alpha.
    std::uint8_t get(std::uint32_t pixel, std::uint8_t missing) const {
        if (!mask) return missing;
        const std::uint32_t v = (pixel & mask) >> shift;
        // Shifting a 32-bit 1 by 32 is undefined, so a mask of all 32 bits gets its maximum
        // separately.
        const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        // Rounds to nearest by adding half the divisor. A 5-bit value of 16 gives (16 * 255 + 15)
        // / 31 = 132, and 31 gives 255. The product is formed in 64 bits because a wide mask would
        // overflow 32.
        return static_cast<std::uint8_t>((std::uint64_t(v) * 255 + max / 2) / max);
    }
};

// Filled by readHeader and read-only afterwards. pixelOffset counts from the start of the file,
// and the palette stays empty above 8 bits a pixel.
struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool topDown = false;
    std::uint32_t bitCount = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t pixelOffset = 0;
    std::uint32_t masks[4] = {};  // red, green, blue, alpha
    bool hasMasks = false;
    Palette palette;
};

// What the header's size-dependent part gives besides the header itself.
struct InfoFields {
    // Wider than the 32-bit field it comes from, so that readHeader can negate even -2147483648.
    std::int64_t height = 0;  // negative: stored top-down
    std::uint32_t paletteEntrySize = 4;
    std::uint32_t colorsUsed = 0;
};

// The colour masks of a bit-field bitmap: in a header of 52 bytes or more, else right after the plain info
// header.
void readMasks(const Input& in, const std::uint8_t* info, std::uint32_t headerSize, Header& h) {
    h.hasMasks = true;
    const std::uint32_t maskCount = h.compression == kAlphaBitFields ? 4 : 3;
    // These masks lie inside the header, whose full length readHeader has already checked against
    // the data. A header of 52 to 55 bytes has no room for an alpha mask, so that one stays 0 and
    // the pixels come out opaque.
    if (headerSize >= 52) {
        for (std::uint32_t i = 0; i < 3; ++i) h.masks[i] = u32(info + 40 + 4 * i);
        if (headerSize >= 56) h.masks[3] = u32(info + 52);
        return;
    }
    // Here the masks lie beyond the header, so they need a bounds check of their own: three end at
    // byte 66 of the file, four at byte 70.
    if (14 + 40 + 4 * std::uint64_t(maskCount) > in.size)
        fail(ImagingError::Kind::Truncated, kBmp, "the file ends inside its colour masks");
    for (std::uint32_t i = 0; i < maskCount; ++i) h.masks[i] = u32(info + 40 + 4 * i);
}

// The size, bit count and compression from the core header (12 bytes) or an info header (40 and more).
InfoFields readInfo(const Input& in, std::uint32_t headerSize, Header& h) {
    // The bitmap header follows the 14-byte file header; the offsets below count from it.
    const std::uint8_t* info = in.data + 14;
    InfoFields fields;
    if (headerSize == 12) {
        // Size, width, height, planes and bit count, 16 bits each after the size.
        h.width = u16(info + 4);
        fields.height = u16(info + 6);
        h.bitCount = u16(info + 10);
        // Core colour tables have no fourth, unused byte in their entries.
        fields.paletteEntrySize = 3;
    } else if (headerSize >= 40) {
        // Read as signed, so a width with the top bit set is refused as negative rather than taken
        // as a huge size. A negative height is legal and is passed on for readHeader to interpret.
        const auto width = static_cast<std::int32_t>(u32(info + 4));
        fields.height = static_cast<std::int32_t>(u32(info + 8));
        if (width <= 0) fail(ImagingError::Kind::Corrupt, kBmp, "invalid width " + std::to_string(width));
        h.width = std::uint32_t(width);
        h.bitCount = u16(info + 14);
        h.compression = u32(info + 16);
        fields.colorsUsed = u32(info + 32);
        // The masks must be read before checkFormat runs, since it accepts bit-field bitmaps by
        // hasMasks.
        if (h.compression == kBitFields || h.compression == kAlphaBitFields) readMasks(in, info, headerSize, h);
    } else {
        fail(ImagingError::Kind::Unsupported, kBmp, "unsupported bitmap header size " + std::to_string(headerSize));
    }
    return fields;
}

// Refuses bit counts and compressions the decoder does not read.
void checkFormat(const Header& h) {
    switch (h.bitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            fail(ImagingError::Kind::Unsupported, kBmp, "unsupported bit count " + std::to_string(h.bitCount));
    }
    // RLE is tied to its own index width, while bit fields need whole 16-bit or 32-bit pixels. A
    // core header never sets the compression, so it passes as kRgb.
    const bool validCompression = h.compression == kRgb || (h.compression == kRle8 && h.bitCount == 8) ||
                                  (h.compression == kRle4 && h.bitCount == 4) ||
                                  (h.hasMasks && (h.bitCount == 16 || h.bitCount == 32));
    if (!validCompression) {
        fail(ImagingError::Kind::Unsupported, kBmp,
             "unsupported compression " + std::to_string(h.compression) + " at " + std::to_string(h.bitCount) +
                 " bits a pixel");
    }
    if (h.compression == kRle8 || h.compression == kRle4) {
        // decodeRle fills its rows from the bottom and does not look at topDown.
        if (h.topDown) fail(ImagingError::Kind::Corrupt, kBmp, "a compressed bitmap cannot be stored top-down");
    }
}

// The colour table of a bitmap of up to 8 bits a pixel, after the header and any masks that follow it.
void readPalette(const Input& in, std::uint32_t headerSize, const InfoFields& fields, Header& h) {
    // Needs a bit count that checkFormat has accepted and that is at most 8, so the table cannot
    // outgrow the 256 entries.
    const std::uint32_t maxColors = 1u << h.bitCount;
    // A count of 0 stands for the full table, and a count too large for the bit depth is cut to
    // it. At 4 bits, both 0 and 300 give 16 entries, while 10 stays 10.
    h.palette.count = fields.colorsUsed == 0 || fields.colorsUsed > maxColors ? maxColors : fields.colorsUsed;
    std::uint64_t at = 14 + std::uint64_t(headerSize) + (h.hasMasks && headerSize < 52 ? 12 : 0);
    // With a 40-byte header and 256 entries of 4 bytes, the table runs from byte 54 to 1078.
    const std::uint64_t end = at + std::uint64_t(h.palette.count) * fields.paletteEntrySize;
    if (end > in.size) fail(ImagingError::Kind::Truncated, kBmp, "the file ends inside its colour table");
    for (std::uint32_t i = 0; i < h.palette.count; ++i, at += fields.paletteEntrySize) {
        std::memcpy(h.palette.entry[i].data(), in.data + at, 3);
    }
}

// Shared by bmpInfo and bmpDecode, so both refuse the same headers. The order of the checks
// matters: the size is limited before the decoders multiply or allocate with it, and the format is
// checked before the palette shifts by the bit count.
Header readHeader(const Input& in) {
    // 26 bytes are the file header and the smallest bitmap header, 14 + 12, which covers the fixed
    // reads below.
    if (in.size < 26) fail(ImagingError::Kind::Truncated, kBmp, "the file ends inside its header");
    Header h;
    h.pixelOffset = u32(in.data + 10);
    const std::uint32_t headerSize = u32(in.data + 14);
    // Added in 64 bits, as a header size near the 32-bit limit would otherwise wrap around and
    // pass.
    if (headerSize < 12 || 14 + std::uint64_t(headerSize) > in.size) {
        fail(headerSize < 12 ? ImagingError::Kind::Corrupt : ImagingError::Kind::Truncated, kBmp,
             "invalid bitmap header size " + std::to_string(headerSize));
    }
    const InfoFields fields = readInfo(in, headerSize, h);
    std::int64_t height = fields.height;
    if (height < 0) {
        h.topDown = true;
        height = -height;
    }
    h.height = std::uint32_t(height);
    checkSize(kBmp, h.width, h.height);
    checkFormat(h);
    if (h.bitCount <= 8) readPalette(in, headerSize, fields, h);
    if (h.pixelOffset >= in.size) fail(ImagingError::Kind::Truncated, kBmp, "the file ends before its pixels");
    return h;
}

// Uncompressed rows of 1 to 32 bits a pixel.
void decodeRows(const Input& in, const Header& h, const Output& out) {
    // Rows are padded to a multiple of 4 bytes. Three pixels at 24 bits are 72 bits: (72 + 31) /
    // 32 * 4 = 12 bytes, of which 9 hold pixels.
    const std::uint64_t stride = (std::uint64_t(h.width) * h.bitCount + 31) / 32 * 4;
    // This one check covers all the row reads below, which have none of their own.
    if (h.pixelOffset + stride * h.height > in.size) {
        fail(ImagingError::Kind::Truncated, kBmp, "the file ends inside its pixels");
    }
    // Fields left at the default have mask 0, so alpha reads as 255 unless the file gives an alpha
    // mask.
    Field fields[4];
    if (h.hasMasks) {
        for (int i = 0; i < 4; ++i) fields[i] = Field(h.masks[i]);
    } else if (h.bitCount == 16) {
        // Without masks a 16-bit pixel holds 5 bits for each colour, and its top bit is ignored.
        fields[0] = Field(0x7C00), fields[1] = Field(0x03E0), fields[2] = Field(0x001F);
    } else if (h.bitCount == 32) {
        // Without masks the fourth byte is unused: such files are opaque.
        fields[0] = Field(0x00FF0000), fields[1] = Field(0x0000FF00), fields[2] = Field(0x000000FF);
    }
    for (std::uint32_t y = 0; y < h.height; ++y) {
        // The output is top row first, so a bottom-up file is read from its last stored row
        // backwards.
        const std::uint8_t* src = in.data + h.pixelOffset + stride * (h.topDown ? y : h.height - 1 - y);
        std::uint8_t* dst = out.pixels + y * out.pitch;
        for (std::uint32_t x = 0; x < h.width; ++x, dst += 4) {
            switch (h.bitCount) {
                case 1:
                case 4:
                case 8: {
                    // The leftmost pixel sits in the highest bits of a byte. At 1 bit a pixel, x =
                    // 10 gives bitPos 10: byte 1, shifted right by 8 - 1 - 2 = 5.
                    const std::uint32_t bitPos = x * h.bitCount;
                    const std::uint32_t index =
                        (src[bitPos / 8] >> (8 - h.bitCount - bitPos % 8)) & ((1u << h.bitCount) - 1);
                    const auto& c = h.palette.entry[index < h.palette.count ? index : 0];
                    storePixel(dst, c[2], c[1], c[0], 255, out.layout);
                    break;
                }
                case 24: {
                    const std::uint8_t* p = src + 3 * x;
                    storePixel(dst, p[2], p[1], p[0], 255, out.layout);
                    break;
                }
                default: {
                    const std::uint32_t pixel = h.bitCount == 16 ? u16(src + 2 * x) : u32(src + 4 * x);
                    storePixel(dst, fields[0].get(pixel, 0), fields[1].get(pixel, 0), fields[2].get(pixel, 0),
                               fields[3].get(pixel, 255), out.layout);
                    break;
                }
            }
        }
    }
}

// RLE8 and RLE4: runs and literal groups of palette indices, bottom row first.
void decodeRle(const Input& in, const Header& h, const Output& out) {
    // Starts at index 0, which is what pixels keep when a delta or an early end of line skips
    // them.
    std::vector<std::uint8_t> indices(std::size_t(h.width) * h.height, 0);
    const bool four = h.compression == kRle4;
    std::size_t at = h.pixelOffset;
    std::uint32_t x = 0, row = 0;  // row counts from the bottom
    auto need = [&](std::size_t n) {
        if (at + n > in.size) fail(ImagingError::Kind::Truncated, kBmp, "the file ends inside its compressed pixels");
    };
    // Pixels outside the bitmap are dropped but still advance x, so an overlong run does not spill
    // into the next row.
    auto put = [&](std::uint8_t index) {
        if (x < h.width && row < h.height) indices[std::size_t(h.height - 1 - row) * h.width + x] = index;
        ++x;
    };
    bool done = false;
    // Ends at the end-of-bitmap code or once the row passes the top. If the data runs out before
    // either, need throws Truncated.
    while (!done && row < h.height) {
        need(2);
        const std::uint8_t count = in.data[at], value = in.data[at + 1];
        at += 2;
        if (count > 0) {
            // An RLE4 run alternates between the two halves of its byte, high half first: count 5
            // with value 0x12 gives 1, 2, 1, 2, 1.
            for (std::uint32_t i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        switch (value) {
            case 0:
                x = 0, ++row;
                break;  // end of line
            case 1:
                done = true;
                break;  // end of bitmap
            case 2:     // delta
                need(2);
                // The move is relative to the current position, and x is not reset.
                x += in.data[at], row += in.data[at + 1];
                at += 2;
                break;
            default: {  // a literal group of `value` indices, padded to 16 bits
                // Two indices share a byte in RLE4, so 5 indices take 3 bytes and, with the
                // padding, 4. The codes 0 to 2 are taken above, so a literal group has at least 3
                // indices.
                const std::size_t bytes = four ? (value + 1) / 2 : value;
                need(bytes + (bytes & 1));
                for (std::uint32_t i = 0; i < value; ++i) {
                    const std::uint8_t b = in.data[at + (four ? i / 2 : i)];
                    put(four ? ((i & 1) ? b & 0x0F : b >> 4) : b);
                }
                at += bytes + (bytes & 1);
                break;
            }
        }
    }
    for (std::uint32_t y = 0; y < h.height; ++y) {
        std::uint8_t* dst = out.pixels + y * out.pitch;
        for (std::uint32_t px = 0; px < h.width; ++px, dst += 4) {
            const std::uint8_t index = indices[std::size_t(y) * h.width + px];
            const auto& c = h.palette.entry[index < h.palette.count ? index : 0];
            storePixel(dst, c[2], c[1], c[0], 255, out.layout);
        }
    }
}

}  // namespace

ImageInfo bmpInfo(const Input& in) {
    const Header h = readHeader(in);
    return {ContainerFormat::Bmp, h.width, h.height};
}

// Parses the header again rather than relying on the ImageInfo passed in; the same data gives the
// same size.
void bmpDecode(const Input& in, const ImageInfo&, const Output& out) {
    const Header h = readHeader(in);
    if (h.compression == kRle8 || h.compression == kRle4) {
        decodeRle(in, h, out);
    } else {
        decodeRows(in, h, out);
    }
}

}  // namespace Platform::Imaging::Detail
