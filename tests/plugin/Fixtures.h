#pragma once
// Small media files built by the tests: WAV and BMP/TGA images, little-endian as the formats want.

#include <cstdint>
#include <string>

namespace Fixture {

inline void put16(std::string& s, std::uint32_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8 & 0xFF);
}
inline void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

inline std::string chunk(const char* id, const std::string& data, std::uint32_t declared = 0xFFFFFFFF) {
    std::string s(id, 4);
    put32(s, declared == 0xFFFFFFFF ? std::uint32_t(data.size()) : declared);
    s += data;
    if (data.size() & 1) s += '\0';
    return s;
}

inline std::string riff(const char* form, const std::string& body) {
    std::string s = "RIFF";
    put32(s, std::uint32_t(body.size() + 4));
    return s + form + body;
}

inline std::string waveFormat(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits,
                              std::uint32_t average = 0, std::uint32_t align = 0) {
    std::string f;
    put16(f, tag);
    put16(f, channels);
    put32(f, rate);
    put32(f, average ? average : rate * channels * bits / 8);
    put16(f, align ? align : channels * bits / 8);
    put16(f, bits);
    return f;
}

// A WAV with that fmt body and data bytes; dataDeclared overrides the data chunk's size field.
inline std::string wave(const std::string& format, const std::string& data, std::uint32_t dataDeclared = 0xFFFFFFFF) {
    return riff("WAVE", chunk("fmt ", format) + chunk("data", data, dataDeclared));
}

// An uncompressed BMP whose pixel (x, y) in display order (top row first) has blue x, green y, red 7.
inline std::string bmp(std::int32_t width, std::int32_t height, std::uint32_t bits, std::uint32_t compression = 0) {
    const std::uint32_t w = std::uint32_t(width), h = std::uint32_t(height < 0 ? -height : height);
    const std::uint32_t stride = (w * bits / 8 + 3) / 4 * 4;
    std::string pixels;
    for (std::uint32_t stored = 0; stored < h; ++stored) {
        const std::uint32_t y = height < 0 ? stored : h - 1 - stored;
        std::string row;
        for (std::uint32_t x = 0; x < w; ++x) {
            row += char(x);
            row += char(y);
            row += char(7);
            if (bits == 32) row += char(0x80);
        }
        row.resize(stride, '\0');
        pixels += row;
    }
    std::string s = "BM";
    put32(s, 54 + std::uint32_t(pixels.size()));
    put32(s, 0);
    put32(s, 54);
    put32(s, 40);
    put32(s, std::uint32_t(width));
    put32(s, std::uint32_t(height));
    put16(s, 1);
    put16(s, bits);
    put32(s, compression);
    for (int i = 0; i < 5; ++i) put32(s, 0);
    return s + pixels;
}

// A TGA of type 2; stored rows hold blue = x, green = stored row index, red 9.
inline std::string tga(std::uint32_t width, std::uint32_t height, std::uint32_t bits, std::uint8_t descriptor,
                       std::uint32_t idLength = 0, std::uint8_t type = 2) {
    std::string s;
    s += char(idLength);
    s += char(0);
    s += char(type);
    s += std::string(9, '\0');
    put16(s, width);
    put16(s, height);
    s += char(bits);
    s += char(descriptor);
    s += std::string(idLength, 'i');
    for (std::uint32_t r = 0; r < height; ++r)
        for (std::uint32_t x = 0; x < width; ++x) {
            s += char(x);
            s += char(r);
            s += char(9);
            if (bits == 32) s += char(0x40);
        }
    return s;
}

}  // namespace Fixture
