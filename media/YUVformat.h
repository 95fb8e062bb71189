#pragma once
// Media::YUVformat holds the colour matrices of the YUV conversions: two tables of named colour settings
// (YUV to RGB for decoding, RGB to YUV for output) read from the sections "YUV2RGB" and "RGB2YUV" of
// system.conf, each setting chosen by name or automatically by picture height. Every setting is kept as
// the constant blocks that the conversion pixel shaders read (8-bit limited range, 8-bit full range,
// 16-bit YC48).
// Thread-safety: the tables are filled once on the main thread while the Direct3D service starts and are
// only read afterwards.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "system/IniFile.h"

namespace Media {

class YUVformat {
public:
    // One line of a colour table: "name,threshold,m00,m01,m02,m10,m11,m12,m20,m21,m22".
    struct ColorValues {
        std::wstring name;
        double m[3][3] = {};
        std::int32_t threshold = 0;

        // Parses the 11 fields; another count throws "yuv color setting invalid" naming the value's place,
        // and bad numbers throw the ini value errors.
        explicit ColorValues(const System::IniFile::VALUE& value);
        ColorValues() = default;
    };

    // The constant buffer of the conversion shaders: result i = row i · v (v the pixel, the offset added
    // before the product for YUV to RGB, after it for RGB to YUV). Row 3 is always (0, 0, 0, 1).
    struct Block {
        float transform[4][4] = {};
        float offset[4] = {};
    };
    static_assert(sizeof(Block) == 80);

    struct ColorRecord {
        std::wstring name;
        Block limited8;
        Block full8;
        Block bit16;
        std::int32_t threshold = 0;
    };

    using Table = std::vector<ColorRecord>;

    // Builds both tables and name maps from the document that holds system.conf. Throws when a line is
    // malformed or when either table stays empty ("no yuv color setting").
    static void InitializeColorTable(System::IniFile& systemConf);

    // The record for a picture height: the one with the largest threshold not above the height (the later
    // one among equal thresholds); 0 when the table has fewer than two records.
    static std::uint32_t findColorTableIndex(const Table& table, std::uint32_t height);

    // 1-based index of an RGB-to-YUV setting by name; 0 for an empty or unknown name.
    static std::uint32_t getColorSpaceIndex(const std::wstring& name);

    static ColorRecord makeYuvToRgbRecord(const ColorValues& values);
    static ColorRecord makeRgbToYuvRecord(const ColorValues& values);

    static const Table& yuvToRgbTable() { return yuvToRgb_; }
    static const Table& rgbToYuvTable() { return rgbToYuv_; }
    // Name → index (0-based) of each table; the first record of a name wins.
    static const std::unordered_map<std::wstring, std::uint32_t>& yuvToRgbNames() { return yuvToRgbNames_; }
    static const std::unordered_map<std::wstring, std::uint32_t>& rgbToYuvNames() { return rgbToYuvNames_; }

private:
    static inline Table yuvToRgb_;
    static inline Table rgbToYuv_;
    static inline std::unordered_map<std::wstring, std::uint32_t> yuvToRgbNames_;
    static inline std::unordered_map<std::wstring, std::uint32_t> rgbToYuvNames_;
};

}  // namespace Media
