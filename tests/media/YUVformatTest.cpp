/*
 * Feeds colour-table settings as INI text into YUVformat and checks the parsed records, the
 * lookups by name and by height, and the shader blocks built from the records. The block tests
 * redo the shader arithmetic on the CPU with toRgb and toYuv, so expected values follow from video
 * levels by hand. The tables are static state that a successful initialize call replaces, so a
 * test loads its settings before reading them.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "media/YUVformat.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/Utf8.h"

namespace {

using Media::YUVformat;

// BT.601 and BT.709 in both directions.
const char* kTables =
    "[YUV2RGB]\n"
    "0=BT.601,0,1.0,0.0,1.402,1.0,-0.344136,-0.714136,1.0,1.772,0.0\n"
    "1=BT.709,720,1.0,0.0,1.5748,1.0,-0.187324,-0.468124,1.0,1.8556,0.0\n"
    "[RGB2YUV]\n"
    "0=BT.601,0,0.299,0.587,0.114,-0.168736,-0.331264,0.5,0.5,-0.418688,-0.081312\n"
    "1=BT.709,720,0.2126,0.7152,0.0722,-0.114572,-0.385428,0.5,0.5,-0.454153,-0.045847\n";

void initialize(const std::string& text) {
    System::IniFile ini;
    ini.loadMemory(text);
    YUVformat::InitializeColorTable(ini);
}

// Returns an empty string when nothing is thrown. A search in that finds nothing, so the checks on
// message text also fail if the exception is missing.
std::string errorText(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

using Vec = std::array<double, 4>;

// What the YUV-to-RGB shader does: (c.rgb, 1) + offset, then row by row.
Vec toRgb(const YUVformat::Block& b, Vec c) {
    // c[3] is not read: the fourth input is the constant 1 plus its offset, so callers pass 0
    // there and still expect alpha 1.
    const Vec v = {c[0] + b.offset[0], c[1] + b.offset[1], c[2] + b.offset[2], 1 + b.offset[3]};
    Vec r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[i] += b.transform[i][j] * v[j];
    return r;
}

// What the RGB-to-YUV shader does: row by row, then + offset.
Vec toYuv(const YUVformat::Block& b, Vec c) {
    // Unlike toRgb, c[3] takes part in the product here, which lets alpha reach the result.
    Vec r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) r[i] += b.transform[i][j] * c[j];
        r[i] += b.offset[i];
    }
    return r;
}

TEST(YUVformatTest, TablesAreReadInOrderAndLogged) {
    ::Test::LogCapture log;
    initialize(kTables);
    ASSERT_EQ(YUVformat::yuvToRgbTable().size(), 2u);
    ASSERT_EQ(YUVformat::rgbToYuvTable().size(), 2u);
    EXPECT_EQ(YUVformat::yuvToRgbTable()[1].name, L"BT.709");
    EXPECT_EQ(YUVformat::yuvToRgbTable()[1].threshold, 720);
    const auto info = log.ofType("INFO");
    // One line per record, two sections of two; [YUV2RGB] is logged first, so info[3] is the last
    // [RGB2YUV] record.
    ASSERT_EQ(info.size(), 4u);
    EXPECT_EQ(info[0].message, "[YUV2RGB] 0: BT.601");
    EXPECT_EQ(info[3].message, "[RGB2YUV] 1: BT.709");
    EXPECT_EQ(info[0].place, "Media::YUVformat::InitializeColorTable");

    // The index is the table position plus one, because 0 is the answer for an empty or unknown
    // name: BT.709 at position 1 gives 2.
    EXPECT_EQ(YUVformat::getColorSpaceIndex(L"BT.709"), 2u);
    EXPECT_EQ(YUVformat::getColorSpaceIndex(L"BT.601"), 1u);
    EXPECT_EQ(YUVformat::getColorSpaceIndex(L""), 0u);
    EXPECT_EQ(YUVformat::getColorSpaceIndex(L"BT.2020"), 0u);

    // A name given twice keeps its first setting; both records stay in the table.
    initialize(std::string(kTables) + "2=BT.601,1080,1,0,0,0,1,0,0,0,1\n");
    // The extra line lands in [RGB2YUV], the last section of kTables, so that table grows to
    // three.
    ASSERT_EQ(YUVformat::rgbToYuvTable().size(), 3u);
    EXPECT_EQ(YUVformat::getColorSpaceIndex(L"BT.601"), 1u);
    EXPECT_EQ(YUVformat::rgbToYuvNames().at(L"BT.601"), 0u);
}

TEST(YUVformatTest, AutomaticChoiceTakesTheLargestThresholdNotAboveTheHeight) {
    initialize(kTables);
    const auto& table = YUVformat::yuvToRgbTable();
    EXPECT_EQ(YUVformat::findColorTableIndex(table, 720), 1u);
    // One line below 720 leaves only BT.601 with its threshold 0.
    EXPECT_EQ(YUVformat::findColorTableIndex(table, 719), 0u);
    EXPECT_EQ(YUVformat::findColorTableIndex(table, 2160), 1u);

    YUVformat::Table single(1);
    single[0].threshold = 5000;
    // No threshold is low enough for height 10, so the choice falls back to the first record.
    EXPECT_EQ(YUVformat::findColorTableIndex(single, 10), 0u);

    YUVformat::Table equal(3);
    equal[0].threshold = 0, equal[1].threshold = 480, equal[2].threshold = 480;
    EXPECT_EQ(YUVformat::findColorTableIndex(equal, 480), 2u);  // the later of equal thresholds
    EXPECT_EQ(YUVformat::findColorTableIndex(equal, 479), 0u);
}

TEST(YUVformatTest, BlocksMapVideoLevelsOntoZeroToOne) {
    initialize(kTables);
    const YUVformat::ColorRecord& in = YUVformat::yuvToRgbTable()[0];
    const YUVformat::ColorRecord& out = YUVformat::rgbToYuvTable()[0];
    auto expectNear = [](const Vec& a, const Vec& b, const char* what) {
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 1e-4) << what << " channel " << i;
    };
    // 8-bit limited: black is Y 16, white Y 235, chroma 128 (as the GPU shows YUY2: R = U, G = Y, B = V).
    expectNear(toRgb(in.limited8, {128 / 255.0, 16 / 255.0, 128 / 255.0, 0}), {0, 0, 0, 1}, "limited black");
    expectNear(toRgb(in.limited8, {128 / 255.0, 235 / 255.0, 128 / 255.0, 0}), {1, 1, 1, 1}, "limited white");
    expectNear(toRgb(in.full8, {128 / 255.0, 1, 128 / 255.0, 0}), {1, 1, 1, 1}, "full white");
    // 16-bit YC48: Y 4096 is 1.0, read by the shader as 4096 / 32767.
    expectNear(toRgb(in.bit16, {4096 / 32767.0, 0, 0, 0}), {1, 1, 1, 1}, "16-bit white");
    // Chroma at its ends: Cr 240 (limited), 255 (full) and 2048 (16-bit) at mid grey.
    const double cr = 0.5 * 1.402, crFull = 127 / 255.0 * 1.402;
    // Y 125.5 is midway: (125.5 - 16) / 219 = 0.5. Cr gives (240 - 128) / 224 = 0.5, so red is 0.5
    // + 0.701 = 1.201; nothing clamps it.
    expectNear(toRgb(in.limited8, {128 / 255.0, 125.5 / 255.0, 240 / 255.0, 0}),
               {0.5 + cr, 0.5 - 0.714136 * 0.5, 0.5, 1}, "limited Cr");
    // Full range is centred on 128 too, so its top reaches only 127 / 255, about 0.498, not 0.5.
    expectNear(toRgb(in.full8, {128 / 255.0, 127.5 / 255.0, 1, 0}),
               {0.5 + crFull, 0.5 - 0.714136 * 127 / 255.0, 0.5, 1}, "full Cr");
    // The 16-bit input order is Y, Cb, Cr, while the 8-bit blocks take Cb, Y, Cr.
    expectNear(toRgb(in.bit16, {2048 / 32767.0, 0, 2048 / 32767.0, 0}), {0.5 + cr, 0.5 - 0.714136 * 0.5, 0.5, 1},
               "16-bit Cr");
    // Pure blue out: Cb at its top (240 limited, 255 full, 2048 in 16 bits).
    EXPECT_NEAR(toYuv(out.limited8, {0, 0, 1, 1})[1] * 255, 240, 1e-3);
    // 128 + 0.5 * 255 = 255.5, half a step above the 8-bit maximum, as the block neither rounds
    // nor clamps.
    EXPECT_NEAR(toYuv(out.full8, {0, 0, 1, 1})[1] * 255, 255.5, 1e-3);
    EXPECT_NEAR(toYuv(out.bit16, {0, 0, 1, 1})[1] * 32767, 2048, 1e-2);
    EXPECT_NEAR(toYuv(out.limited8, {0, 0, 0, 1})[0] * 255, 16, 1e-3);

    // Out and back again gives the colour (alpha passes through the output blocks).
    const Vec orange = {0.9, 0.5, 0.1, 0.75};
    const Vec yuvLimited = toYuv(out.limited8, orange);
    // The weighted sum is 0.2691 + 0.2935 + 0.0114 = 0.574, so Y is 16 + 219 * 0.574 = 141.706.
    EXPECT_NEAR(yuvLimited[0] * 255, 16 + 219 * (0.299 * 0.9 + 0.587 * 0.5 + 0.114 * 0.1), 1e-3);
    EXPECT_NEAR(yuvLimited[3], 0.75, 1e-6);
    // toYuv returns Y, Cb, Cr, so the first two are swapped into the order the 8-bit input block
    // expects. Alpha comes back as 1, not 0.75.
    const Vec back = toRgb(in.limited8, {yuvLimited[1], yuvLimited[0], yuvLimited[2], 0});
    expectNear(back, {0.9, 0.5, 0.1, 1}, "limited round trip");
    const Vec yuvFull = toYuv(out.full8, orange);
    expectNear(toRgb(in.full8, {yuvFull[1], yuvFull[0], yuvFull[2], 0}), {0.9, 0.5, 0.1, 1}, "full round trip");
    const Vec yuv16 = toYuv(out.bit16, orange);
    EXPECT_NEAR(yuv16[0] * 32767, 4096 * (0.299 * 0.9 + 0.587 * 0.5 + 0.114 * 0.1), 1e-2);
    expectNear(toRgb(in.bit16, {yuv16[0], yuv16[1], yuv16[2], 0}), {0.9, 0.5, 0.1, 1}, "16-bit round trip");
}

TEST(YUVformatTest, MalformedSettingsStopWithTheirPlace) {
    ::Test::TempDir dir;
    // The [YUV2RGB] record has eight coefficients instead of nine, while the [RGB2YUV] one is
    // complete. A real file is needed because the message must name the file and line.
    const auto path = dir.write("system.conf",
                                "[YUV2RGB]\n0=BT.601,0,1,0,1.402,1,-0.344,-0.714,1,1.772\n[RGB2YUV]\n"
                                "0=BT.601,0,0.299,0.587,0.114,-0.169,-0.331,0.5,0.5,-0.419,-0.081\n");
    System::IniFile ini;
    ini.loadFile(System::utf8ToWide(path.string()));
    const std::string text = errorText([&] { YUVformat::InitializeColorTable(ini); });
    EXPECT_NE(text.find("yuv color setting invalid"), std::string::npos) << text;
    EXPECT_NE(text.find("system.conf(line 2)"), std::string::npos) << text;
    EXPECT_NE(text.find("section=YUV2RGB"), std::string::npos) << text;
    EXPECT_NE(text.find("key=0"), std::string::npos) << text;

    // A missing [RGB2YUV] section is an error even when the other is sound.
    EXPECT_NE(errorText([] { initialize("[YUV2RGB]\n0=a,0,1,0,0,0,1,0,0,0,1\n"); }).find("no yuv color setting"),
              std::string::npos);
    // The threshold x is no number; only the fact of an exception is checked, not its text.
    EXPECT_NE(errorText([] { initialize("[YUV2RGB]\n0=a,x,1,0,0,0,1,0,0,0,1\n[RGB2YUV]\n0=a,0,1,0,0,0,1,0,0,0,1\n"); }),
              "");
    // Keys are read up to the first gap.
    initialize("[YUV2RGB]\n0=a,0,1,0,0,0,1,0,0,0,1\n2=c,0,1,0,0,0,1,0,0,0,1\n[RGB2YUV]\n0=a,0,1,0,0,0,1,0,0,0,1\n");
    // Key 1 is missing, so the record at key 2 is not read.
    EXPECT_EQ(YUVformat::yuvToRgbTable().size(), 1u);
    // ... and no further than key 99.
    std::string hundredAndOne = "[YUV2RGB]\n";
    // Writes keys 0 to 100, one more than is read, so s99 must be the last record.
    for (int i = 0; i <= 100; ++i)
        hundredAndOne += std::to_string(i) + "=s" + std::to_string(i) + ",0,1,0,0,0,1,0,0,0,1\n";
    initialize(hundredAndOne + "[RGB2YUV]\n0=a,0,1,0,0,0,1,0,0,0,1\n");
    ASSERT_EQ(YUVformat::yuvToRgbTable().size(), 100u);
    EXPECT_EQ(YUVformat::yuvToRgbTable()[99].name, L"s99");
}

}  // namespace
