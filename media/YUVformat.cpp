/*
 * Parses lines of colour coefficients into shader constant blocks and finds the line that suits a
 * height or a name. InitializeColorTable passes each section through readTable, where ColorValues
 * splits a line, one of the two make functions scales it into three blocks, and the record joins a
 * static table with its name in a map. The lookups work on positions in those tables, so they must
 * follow initialization; on an empty table or map they answer 0.
 */
#include "media/YUVformat.h"

#include <string>

#include "system/Exception.h"
#include "system/Log.h"

namespace Media {

namespace {

constexpr const char* kPlace = "Media::YUVformat::InitializeColorTable";

// The fourth column is 0 so that the pixel's alpha adds nothing to a colour result.
void setRow(YUVformat::Block& block, int row, double a, double b, double c) {
    block.transform[row][0] = static_cast<float>(a);
    block.transform[row][1] = static_cast<float>(b);
    block.transform[row][2] = static_cast<float>(c);
    block.transform[row][3] = 0;
}

void setOffset(YUVformat::Block& block, double a, double b, double c) {
    block.offset[0] = static_cast<float>(a);
    block.offset[1] = static_cast<float>(b);
    block.offset[2] = static_cast<float>(c);
    block.offset[3] = 0;
}

// Row 3 becomes (0, 0, 0, 1), which together with the zero fourth offset carries alpha through
// unchanged. Each record's blocks need this after their three colour rows are set.
void finishBlock(YUVformat::Block& block) {
    block.transform[3][0] = block.transform[3][1] = block.transform[3][2] = 0;
    block.transform[3][3] = 1;
}

// Reads keys "0" to "99" of one section until the first that is missing.
void readTable(System::IniFile& document, const char* section, const wchar_t* logFormat, YUVformat::Table& table,
               std::unordered_map<std::wstring, std::uint32_t>& names,
               YUVformat::ColorRecord (*make)(const YUVformat::ColorValues&)) {
    table.clear();
    names.clear();
    const System::IniFile::SectionRef ref = document.getSection(section);
    for (int i = 0; i < 100; ++i) {
        const System::IniFile::VALUE* value = ref.section->find(std::to_string(i));
        // Stopping at the first gap keeps table position and key number equal, which the name map
        // relies on: with keys 0, 1 and 3, only 0 and 1 are read.
        if (!value) break;
        const YUVformat::ColorValues values(*value);
        table.push_back(make(values));
        // emplace leaves an existing key alone, so a repeated name still gets its own table record
        // but the map keeps pointing at the first one.
        names.emplace(values.name, static_cast<std::uint32_t>(i));
        System::Log::info(kPlace, logFormat, i, values.name);
    }
}

}  // namespace

YUVformat::ColorValues::ColorValues(const System::IniFile::VALUE& value) {
    const std::vector<System::IniFile::VALUE> fields = value.split(",");
    if (fields.size() != 11) {
        throw System::Exception::fromMessageFormat("Media::YUVformat::ColorValues::ColorValues",
                                                   "yuv color setting invalid", L"%s", value.describe());
    }
    name = fields[0].toString();
    threshold = fields[1].toInt();
    // The nine coefficients follow name and threshold row by row: i = 5 reads field 7 into
    // m[1][2].
    for (int i = 0; i < 9; ++i) m[i / 3][i % 3] = fields[2 + i].toDouble();
}

YUVformat::ColorRecord YUVformat::makeYuvToRgbRecord(const ColorValues& v) {
    // The GPU shows 8-bit YUY2 pixels as R = U, G = Y, B = V and 16-bit ones as R = Y, G = Cb, B = Cr.
    ColorRecord r;
    r.name = v.name;
    r.threshold = v.threshold;
    for (int i = 0; i < 3; ++i) {
        // Columns 0 and 1 are swapped against the setting because the pixel arrives as U, Y, V.
        // The factors stretch limited range to full: luma 235 becomes (235 − 16) / 255 × 255 / 219
        // = 1. Multiplying the double first keeps 255 / 224 from being an integer division.
        setRow(r.limited8, i, v.m[i][1] * 255 / 224, v.m[i][0] * 255 / 219, v.m[i][2] * 255 / 224);
        setRow(r.full8, i, v.m[i][1], v.m[i][0], v.m[i][2]);
        // Undoes the signed 16-bit normalization: a stored 4096 is read as 4096 / 32767, and this
        // factor brings it back to 1. Chroma is already centred on 0, hence the zero offset below.
        setRow(r.bit16, i, v.m[i][0] * 32767 / 4096, v.m[i][1] * 32767 / 4096, v.m[i][2] * 32767 / 4096);
    }
    setOffset(r.limited8, -128.0 / 255, -16.0 / 255, -128.0 / 255);
    setOffset(r.full8, -128.0 / 255, 0, -128.0 / 255);
    setOffset(r.bit16, 0, 0, 0);
    finishBlock(r.limited8);
    finishBlock(r.full8);
    finishBlock(r.bit16);
    return r;
}

YUVformat::ColorRecord YUVformat::makeRgbToYuvRecord(const ColorValues& v) {
    // Outputs R = Y, G = Cb, B = Cr.
    ColorRecord r;
    r.name = v.name;
    r.threshold = v.threshold;
    for (int i = 0; i < 3; ++i) {
        // Row 0 is luma with 219 steps, the other two are chroma with 224. With luma coefficients
        // that sum to 1, white gives 219 / 255 plus the offset 16 / 255, which is 235 / 255.
        const double limited = i == 0 ? 219.0 / 255 : 224.0 / 255;
        setRow(r.limited8, i, v.m[i][0] * limited, v.m[i][1] * limited, v.m[i][2] * limited);
        setRow(r.full8, i, v.m[i][0], v.m[i][1], v.m[i][2]);
        setRow(r.bit16, i, v.m[i][0] * 4096 / 32767, v.m[i][1] * 4096 / 32767, v.m[i][2] * 4096 / 32767);
    }
    setOffset(r.limited8, 16.0 / 255, 128.0 / 255, 128.0 / 255);
    setOffset(r.full8, 0, 128.0 / 255, 128.0 / 255);
    setOffset(r.bit16, 0, 0, 0);
    finishBlock(r.limited8);
    finishBlock(r.full8);
    finishBlock(r.bit16);
    return r;
}

void YUVformat::InitializeColorTable(System::IniFile& systemConf) {
    readTable(systemConf, "YUV2RGB", L"[YUV2RGB] %d: %s", yuvToRgb_, yuvToRgbNames_, &makeYuvToRgbRecord);
    readTable(systemConf, "RGB2YUV", L"[RGB2YUV] %d: %s", rgbToYuv_, rgbToYuvNames_, &makeRgbToYuvRecord);
    // Tested after both sections are read, since a conversion in either direction needs at least
    // one record.
    if (yuvToRgb_.empty() || rgbToYuv_.empty()) {
        throw System::Exception::fromMessage(kPlace, "no yuv color setting", nullptr);
    }
}

std::uint32_t YUVformat::findColorTableIndex(const Table& table, std::uint32_t height) {
    if (table.size() < 2) return 0;
    std::uint32_t choice = 0;
    for (std::uint32_t i = 1; i < table.size(); ++i) {
        // Widened to 64 bits so that a negative threshold is not turned into a huge unsigned
        // number when compared with the height. With thresholds 0 and 720, height 1080 chooses
        // record 1 and height 480 stays at record 0.
        const std::int64_t threshold = table[i].threshold;
        if (threshold <= std::int64_t(height) && threshold >= table[choice].threshold) choice = i;
    }
    return choice;
}

std::uint32_t YUVformat::getColorSpaceIndex(const std::wstring& name) {
    if (name.empty()) return 0;
    const auto found = rgbToYuvNames_.find(name);
    // The shift by one keeps 0 free for "no such setting", so a caller must subtract 1 before
    // indexing the table: the name of record 0 gives 1.
    return found == rgbToYuvNames_.end() ? 0 : found->second + 1;
}

}  // namespace Media
