// The built-in inputs, outputs, off-screen drawing and basic filters as declarations: registry fields,
// every item in order with kind, default, range, step, row and notify flag (the project-file format),
// every item through the parameter text and back, and the rows that depend on other items.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemText.h"
#include "effect/EffectItemYUV.h"
#include "effect/EffectService.h"
#include "effect/Movements.h"
#include "effects/AudioBufferLoad.h"
#include "effects/AudioLoad.h"
#include "effects/AudioOutput.h"
#include "effects/BasicAlpha.h"
#include "effects/BasicAngle.h"
#include "effects/BasicExpand.h"
#include "effects/BasicInvert.h"
#include "effects/BasicMove.h"
#include "effects/BasicRotate.h"
#include "effects/BasicScale.h"
#include "effects/BeforeObjectLoad.h"
#include "effects/BlendModes.h"
#include "effects/DeclarationTable.h"
#include "effects/FigureLoad.h"
#include "effects/FrameLoad.h"
#include "effects/ImageLoad.h"
#include "effects/InputMovieEffect.h"
#include "effects/ModelLoad.h"
#include "effects/MovieLoad.h"
#include "effects/MovieOutput.h"
#include "effects/ObjectComposite.h"
#include "effects/ParticleOutput.h"
#include "effects/SceneLoad.h"
#include "effects/SimpleOutput.h"
#include "effects/TempBufferOutput.h"
#include "effects/TempDraw.h"
#include "effects/TextInput.h"
#include "effects/VideoOutput.h"
#include "effects/WaveImageInput.h"
#include "system/Utf8.h"

namespace {

using Effect::EffectBase;
using namespace DeclarationTest;

// Fonts, figures and YUV formats as the media services would offer them.
const ::testing::Environment* const sourcesEnvironment =
    installSourcesForAllTests(std::make_shared<FakeSources>(FakeSources::Lists{.fonts = {L"Noto Sans", L"Yu Gothic UI"},
                                                                               .figures = builtinFigureNames(),
                                                                               .yuvFormats = {L"BT.601", L"BT.709"}}));

// Expected declaration of one effect class. The fields are filled by position in the table below,
// so reordering them or adding one in the middle shifts the entries that follow. Two tests walk
// the same table: one compares the fields and rows, the other needs just the label and the maker.
struct Case {
    const char* label;
    // Builds a fresh effect on each call, so a test that changes items cannot affect the next one.
    Maker make;
    // The Japanese name is the effect's identity, not just its caption: the registry tests further
    // down create effects by this same text.
    const wchar_t* key;
    // In the table the inputs carry 1, the outputs 2, and the off-screen drawing and basic filters
    // 3.
    std::uint8_t kind;
    // The values combine like bits: 1 for a picture, 2 for sound, 3 for both, as MovieLoad,
    // SceneLoad and MovieOutput have. This is what the effect yields, not what it reads:
    // WaveImageInput has 1 here although it plays a sound source.
    std::uint8_t media;
    std::uint8_t subMedia;
    const wchar_t* category;
    // Set just for BasicRotate and BasicInvert among these classes; the test compares it with
    // filterObjectUsable as a yes or no.
    bool filterObject;
    // The order counts as much as the content, since the items are matched against these rows one
    // after the other.
    std::vector<Row> rows;
};

// The placement rows of 標準描画 and 映像再生.
std::vector<Row> placementRows() {
    // A row reads name, kind, default text, minimum, maximum and step. The decimals of the default
    // text go with the step: "0.00" with 0.01, "100.000" with 0.001. The Group row directly
    // follows the X, Y and Z it links; the 中心 and rotation rows have no such row of their own.
    return {
        {L"描画", kLabel, ""},
        {L"X", kNumber, "0.00", -100000, 100000, 0.01},
        {L"Y", kNumber, "0.00", -100000, 100000, 0.01},
        {L"Z", kNumber, "0.00", -100000, 100000, 0.01},
        {L"Group", kGroup, "1"},
        {L"中心X", kNumber, "0.00", -5000, 5000, 0.01},
        {L"中心Y", kNumber, "0.00", -5000, 5000, 0.01},
        {L"中心Z", kNumber, "0.00", -5000, 5000, 0.01},
        {L"X軸回転", kNumber, "0.00", -3600, 3600, 0.01},
        {L"Y軸回転", kNumber, "0.00", -3600, 3600, 0.01},
        {L"Z軸回転", kNumber, "0.00", -3600, 3600, 0.01},
        {L"拡大率", kNumber, "100.000", 0, 10000, 0.001},
        {L"縦横比", kNumber, "0.000", -100, 100, 0.001},
        {L"透明度", kNumber, "0.00", 0, 100, 0.01},
        {L"合成モード", kSelect, "通常"},
    };
}

// Shared by 音声再生, which has these three rows alone, and 映像再生, which has them after the placement
// rows. A change here changes what is expected of both.
std::vector<Row> soundRows() {
    return {
        {L"音声", kLabel, ""},
        {L"音量", kNumber, "100.00", 0, 1000, 0.01},
        {L"左右", kNumber, "0.00", -100, 100, 0.01},
    };
}

// The first list is taken by value so it can be extended in place and handed back; the second is
// only read. For 映像再生 the 15 placement rows and 3 sound rows give 18, with the placement rows
// first.
std::vector<Row> concat(std::vector<Row> a, const std::vector<Row>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Builds the whole table anew on each call, so a test gets its own copy. A new built-in effect
// needs an entry here to be covered by both the declaration test and the round trip through the
// parameter text.
std::vector<Case> cases() {
    // The text holds the start value, the end value, the movement's name and its parameter. Its
    // three decimals fit a step of 0.001; ImageLoad spells out its own text because its step is 1
    // and its numbers are written without decimals.
    const char* range3 = "0.000,0.000,再生範囲,0";  // a playback position: 再生範囲 from 0 to 0
    return {
        {"MovieLoad",
         maker<Effect::MovieLoad>(),
         L"動画ファイル",
         1,
         3,
         3,
         L"",
         false,
         {
             {L"再生位置", kPosition, range3, 0, 100000, 0.001},
             {L"再生速度", kSpeed, "100.00", -2000, 2000, 0.01, kNotify},
             {L"ファイル", kFile, "", 0, 0, 0, kNotify},
             {L"トラック", kInteger, "0", 0, 0, 0, kNotify},
             {L"ループ再生", kCheck, "0"},
             {L"音声付き", kHiddenInteger, "0", 0, 1, 0, kNoRow},
             {L"YUV", kYuv, "", 0, 0, 0, kNoRow},
         }},
        {"ImageLoad",
         maker<Effect::ImageLoad>(),
         L"画像ファイル",
         1,
         1,
         1,
         L"",
         false,
         {
             {L"ファイル", kFile, "", 0, 0, 0, kNotify},
             {L"表示番号", kDisplayNumber, "0,0,再生範囲,0", 0, 100000, 1},
             {L"再生速度", kSpeed, "100.00", -2000, 2000, 0.01, kNotify},
             {L"ループ再生", kCheck, "0"},
             {L"連番ファイル", kCheck, "0", 0, 0, 0, kNotify},
         }},
        {"AudioLoad",
         maker<Effect::AudioLoad>(),
         L"音声ファイル",
         1,
         2,
         2,
         L"",
         false,
         {
             {L"再生位置", kNumber, range3, 0, 100000, 0.001},
             {L"再生速度", kSpeed, "100.00", -2000, 2000, 0.01, kNotify},
             {L"ファイル", kFile, "", 0, 0, 0, kNotify},
             {L"トラック", kInteger, "0", 0, 0, 0, kNotify},
             {L"ループ再生", kCheck, "0"},
         }},
        {"ModelLoad",
         maker<Effect::ModelLoad>(),
         L"モデルファイル",
         1,
         1,
         1,
         L"",
         false,
         {
             {L"ファイル", kFile, ""},
             {L"座標系を調整", kCheck, "0"},
         }},
        {"TextInput",
         maker<Effect::TextInput>(),
         L"テキスト",
         1,
         1,
         1,
         L"",
         false,
         {
             {L"サイズ", kNumber, "40.00", 1, 1000, 0.01},
             {L"字間", kNumber, "0.00", -500, 500, 0.01},
             {L"行間", kNumber, "0.00", -500, 500, 0.01},
             {L"表示速度", kNumber, "0.00", 0, 100, 0.01, kNotify},
             {L"フォント", kFont, "Yu Gothic UI"},
             {L"文字色", kColor, "ffffff"},
             {L"影・縁色", kColor, "000000"},
             {L"文字装飾", kSelectButton, "標準文字"},
             {L"文字揃え", kSelectButton, "左寄せ[上]"},
             {L"B", kCheckButton, "0"},
             {L"I", kCheckButton, "0"},
             {L"テキスト", kText, "", 0, 0, 0, kNotify},
             {L"文字毎に個別オブジェクト", kCheck, "0", 0, 0, 0, kNotify},
             {L"自動スクロール", kCheck, "0"},
             {L"移動座標上に表示", kCheck, "0"},
             {L"オブジェクトの長さを自動調節", kCheck, "0", 0, 0, 0, kNotify},
         }},
        {"FigureLoad",
         maker<Effect::FigureLoad>(),
         L"図形",
         1,
         1,
         1,
         L"",
         false,
         {
             {L"図形の種類", kFigure, "円", 0, 0, 0, kNotify},
             {L"サイズ", kNumber, "100", 0, 4000, 1},
             {L"縦横比", kNumber, "0.00", -100, 100, 0.01},
             {L"ライン幅", kNumber, "4000", 0, 4000, 1},
             {L"色", kColor, "ffffff"},
             {L"角を丸くする", kCheck, "0"},
         }},
        {"SceneLoad",
         maker<Effect::SceneLoad>(),
         L"シーン",
         1,
         3,
         3,
         L"",
         false,
         {
             {L"再生位置", kPosition, range3, 0, 100000, 0.001},
             {L"再生速度", kSpeed, "100.00", -2000, 2000, 0.01, kNotify},
             {L"シーン", kScene, "0", 0, 1000000, 0, kNotify},
             {L"ループ再生", kCheck, "0"},
         }},
        {"FrameLoad",
         maker<Effect::FrameLoad>(),
         L"フレームバッファ",
         1,
         1,
         1,
         L"",
         false,
         {
             {L"アルファチャンネルを維持", kCheck, "1"},
             {L"フレームバッファをクリア", kCheck, "0"},
         }},
        {"AudioBufferLoad",
         maker<Effect::AudioBufferLoad>(),
         L"オーディオバッファ",
         1,
         2,
         2,
         L"",
         false,
         {
             {L"オーディオバッファをクリア", kCheck, "1"},
         }},
        {"BeforeObjectLoad", maker<Effect::BeforeObjectLoad>(), L"直前オブジェクト", 1, 1, 1, L"", false, {}},
        {"VideoOutput", maker<Effect::VideoOutput>(), L"標準描画", 2, 1, 1, L"", false, placementRows()},
        {"AudioOutput", maker<Effect::AudioOutput>(), L"音声再生", 2, 2, 2, L"", false, soundRows()},
        {"MovieOutput", maker<Effect::MovieOutput>(), L"映像再生", 2, 3, 3, L"", false,
         concat(placementRows(), soundRows())},
        {"SimpleOutput",
         maker<Effect::SimpleOutput>(),
         L"基本出力",
         2,
         1,
         1,
         L"",
         false,
         {
             {L"描画", kLabel, ""},
             {L"X", kNumber, "0", -10000, 10000, 1},
             {L"Y", kNumber, "0", -10000, 10000, 1},
             {L"Group", kGroup, "1"},
             {L"拡大率", kNumber, "100.000", 0, 10000, 0.001},
             {L"透明度", kNumber, "0.00", 0, 100, 0.01},
             {L"合成モード", kSelect, "通常"},
         }},
        {"ParticleOutput",
         maker<Effect::ParticleOutput>(),
         L"パーティクル出力",
         2,
         1,
         1,
         L"",
         false,
         {
             {L"パーティクル", kLabel, ""},
             {L"X", kNumber, "0.00", -100000, 100000, 0.01},
             {L"Y", kNumber, "0.00", -100000, 100000, 0.01},
             {L"Z", kNumber, "0.00", -100000, 100000, 0.01},
             {L"Group", kGroup, "1"},
             {L"出力頻度", kNumber, "20.0", 0, 500, 0.1},
             {L"出力速度", kNumber, "400.0", 0, 20000, 0.1},
             {L"加速度", kNumber, "0.0", -20000, 20000, 0.1},
             {L"出力方向", kNumber, "0.00", -3600, 3600, 0.01},
             {L"拡散角度", kNumber, "30.00", 0, 360, 0.01},
             {L"透過率", kNumber, "0.00", 0, 100, 0.01},
             {L"透過速度", kNumber, "0.00", -200, 200, 0.01},
             {L"拡大率", kNumber, "100.000", 0, 10000, 0.001},
             {L"拡大速度", kNumber, "0.000", -1000, 1000, 0.001},
             {L"回転角", kNumber, "0.00", -3600, 3600, 0.01},
             {L"回転速度", kNumber, "0.00", -10, 10, 0.01},
             {L"重力", kNumber, "0.00", -2000, 2000, 0.01},
             {L"生存時間", kNumber, "0.0", 0, 600, 0.1},
             {L"出力終了調整", kNumber, "0.0", 0, 600, 0.1},
             {L"合成モード", kSelect, "通常"},
             {L"移動範囲の座標からランダムに出力", kCheck, "0"},
             {L"出力方向の基準を移動方向にする", kCheck, "0"},
             {L"回転角の基準を移動方向にする", kCheck, "0"},
             {L"3Dランダム回転", kCheck, "0"},
         }},
        {"TempBufferOutput", maker<Effect::TempBufferOutput>(), L"仮想バッファ出力", 2, 1, 1, L"", false, {}},
        {"ObjectComposite",
         maker<Effect::ObjectComposite>(),
         L"画像合成(オブジェクト)",
         1,
         1,
         1,
         L"オブジェクト制御",
         false,
         {
             {L"対象レイヤー数", kLayerRange, "0", 0, 1000},
         }},
        {"WaveImageInput",
         maker<Effect::WaveImageInput>(),
         L"音声波形表示",
         1,
         1,
         1,
         L"カスタムオブジェクト",
         false,
         {
             {L"横幅", kNumber, "800", 10, 4000, 1},
             {L"高さ", kNumber, "400", 10, 4000, 1},
             {L"再生位置", kNumber, "0.000,0.000,再生範囲,0", 0, 20000, 0.001},
             {L"再生速度", kSpeed, "100.00", -2000, 2000, 0.01, kNotify},
             {L"音量", kNumber, "100.00", 0, 1000, 0.01},
             {L"ファイル", kFile, "", 0, 0, 0, kNotify},
             {L"波形の色", kColor, "ffffff"},
             {L"波形のプリセット", kButton, ""},
             {L"スペクトラム表示", kCheckButton, "0"},
             {L"ミラー表示", kCheckButton, "0"},
             {L"横解像度", kInteger, "0", 0, 4000},
             {L"縦解像度", kInteger, "0", 0, 4000},
             {L"横スペース", kInteger, "0", 0, 100},
             {L"縦スペース", kInteger, "0", 0, 100},
         }},
        {"TempDraw", maker<Effect::TempDraw>(), L"オフスクリーン描画", 3, 1, 1, L"", false, {}},
        {"BasicMove",
         maker<Effect::BasicMove>(),
         L"座標",
         3,
         1,
         1,
         L"基本効果",
         false,
         {
             {L"X", kNumber, "0.00", -100000, 100000, 0.01},
             {L"Y", kNumber, "0.00", -100000, 100000, 0.01},
             {L"Z", kNumber, "0.00", -100000, 100000, 0.01},
             {L"Group", kGroup, "1"},
         }},
        {"BasicScale",
         maker<Effect::BasicScale>(),
         L"拡大率",
         3,
         1,
         1,
         L"基本効果",
         false,
         {
             {L"拡大率", kNumber, "100.000", 0, 10000, 0.001},
             {L"X", kNumber, "100.000", 0, 10000, 0.001},
             {L"Y", kNumber, "100.000", 0, 10000, 0.001},
             {L"Z", kNumber, "100.000", 0, 10000, 0.001},
         }},
        {"BasicAlpha",
         maker<Effect::BasicAlpha>(),
         L"透明度",
         3,
         1,
         1,
         L"基本効果",
         false,
         {
             {L"透明度", kNumber, "0.00", 0, 100, 0.01},
         }},
        {"BasicAngle",
         maker<Effect::BasicAngle>(),
         L"回転",
         3,
         1,
         1,
         L"基本効果",
         false,
         {
             {L"X", kNumber, "0.00", -3600, 3600, 0.01},
             {L"Y", kNumber, "0.00", -3600, 3600, 0.01},
             {L"Z", kNumber, "0.00", -3600, 3600, 0.01},
         }},
        {"BasicExpand",
         maker<Effect::BasicExpand>(),
         L"領域拡張",
         3,
         1,
         1,
         L"基本効果",
         false,
         {
             {L"上", kNumber, "0", 0, 4000, 1},
             {L"下", kNumber, "0", 0, 4000, 1},
             {L"左", kNumber, "0", 0, 4000, 1},
             {L"右", kNumber, "0", 0, 4000, 1},
             {L"塗りつぶし", kCheck, "0"},
         }},
        {"BasicRotate",
         maker<Effect::BasicRotate>(),
         L"ローテーション",
         3,
         1,
         1,
         L"基本効果",
         true,
         {
             {L"90度回転", kNumber, "0", -4, 4, 1},
         }},
        {"BasicInvert",
         maker<Effect::BasicInvert>(),
         L"反転",
         3,
         1,
         1,
         L"基本効果",
         true,
         {
             {L"上下反転", kCheck, "0"},
             {L"左右反転", kCheck, "0"},
             {L"輝度反転", kCheck, "0"},
             {L"色相反転", kCheck, "0"},
             {L"透明度反転", kCheck, "0"},
         }},
    };
}

// Compares each class with its table entry: first the fields of the class itself, then its items
// row by row. A failing line points to a changed default, range or order, which would also change
// how saved projects are read.
TEST(InputOutputDeclaration, EveryEffectDeclaresItsFieldsAndItemsInOrder) {
    for (const Case& c : cases()) {
        // Adds the label to any failure inside this pass, since the checks below have the same
        // source lines for all effects.
        SCOPED_TRACE(c.label);
        const std::shared_ptr<EffectBase> effect = c.make();
        EXPECT_EQ(std::wstring(effect->name), c.key);
        EXPECT_EQ(effect->kind, c.kind);
        EXPECT_EQ(effect->media, c.media);
        EXPECT_EQ(effect->subMedia, c.subMedia);
        // Wrapped in a string so that the characters are compared and not the addresses of two
        // literals.
        EXPECT_EQ(std::wstring(effect->menuGroup), c.category);
        EXPECT_EQ(effect->filterObjectUsable != 0, c.filterObject);
        // Three flags in one check: the sum is 0 when none of them is set.
        EXPECT_EQ(effect->displayHide + effect->displayLock + effect->disable, 0);

        // A new instance is of the same class: the registry recognises it by the very same name.
        EXPECT_EQ(effect->newInstance()->name, effect->name);

        expectItemsMatchRows(*effect, c.rows);
    }
}

// Items that share one row split its width into fractions from 0 to 1. For the text input these
// are 0 to 0.4, 0.4 to 0.8, 0.8 to 0.9 and 0.9 to 1, so each start must equal the end of its
// neighbour, or the controls would overlap or leave a gap.
TEST(InputOutputDeclaration, RowLayoutAndGroupsOfSharedRows) {
    Effect::TextInput text;
    EXPECT_EQ(text.decoration.start, 0.0f);
    EXPECT_EQ(text.decoration.end, 0.4f);
    EXPECT_EQ(text.alignment.start, 0.4f);
    EXPECT_EQ(text.alignment.end, 0.8f);
    EXPECT_EQ(text.bold.start, 0.8f);
    EXPECT_EQ(text.bold.end, 0.9f);
    EXPECT_EQ(text.italic.start, 0.9f);
    EXPECT_EQ(text.italic.end, 1.0f);

    // The thirds are the rounded 0.333 and 0.666, compared exactly, so a declaration written as
    // 1.0f / 3 would fail here.
    Effect::WaveImageInput wave;
    EXPECT_EQ(wave.preset.start, 0.0f);
    EXPECT_EQ(wave.preset.end, 0.333f);
    EXPECT_EQ(wave.spectrum.start, 0.333f);
    EXPECT_EQ(wave.spectrum.end, 0.666f);
    EXPECT_EQ(wave.mirror.start, 0.666f);
    EXPECT_EQ(wave.mirror.end, 1.0f);

    // Position groups link their members, so a movement chosen for one moves all of them.
    Effect::VideoOutput video;
    // The group holds the addresses of the effect's own items, in the order X, Y, Z; pointers to
    // items of another instance would fail.
    EXPECT_THAT(video.position.members, ::testing::ElementsAre(&video.x, &video.y, &video.z));
    // The link goes both ways: the item also points back to its group.
    EXPECT_EQ(video.x.group, &video.position);
    Effect::SimpleOutput simple;
    // The simple output is flat, so its group has two members and no Z.
    EXPECT_THAT(simple.position.members, ::testing::ElementsAre(&simple.x, &simple.y));
    Effect::ParticleOutput particle;
    EXPECT_THAT(particle.position.members, ::testing::ElementsAre(&particle.x, &particle.y, &particle.z));
    Effect::BasicMove move;
    EXPECT_THAT(move.position.members, ::testing::ElementsAre(&move.x, &move.y, &move.z));
}

TEST(InputOutputDeclaration, OptionTables) {
    const auto& blend = *Effect::BlendModes::optionList();
    // The index in this list is the value stored for the option, so 通常 is 0 and 差分 is 12.
    // Inserting a name in the middle would renumber the modes after it.
    const std::vector<std::wstring> blendTexts = {L"通常",         L"加算",     L"減算",     L"乗算", L"スクリーン",
                                                  L"オーバーレイ", L"比較(明)", L"比較(暗)", L"輝度", L"色差",
                                                  L"陰影",         L"明暗",     L"差分"};
    ASSERT_EQ(blend.byValue.size(), blendTexts.size()) << "the script-only modes 20 to 30 are not offered";
    // With the size already checked, finding a name for each value from 0 to 12 shows that the
    // numbering has no gaps.
    for (std::size_t v = 0; v < blendTexts.size(); ++v) EXPECT_EQ(blend.nameOf(static_cast<int>(v)), blendTexts[v]);
    // Script names map to the same numbers as the list: 11 is 明暗 above. They also reach modes the
    // list leaves out, such as 23 and 30, and a name that is not known gives -1 instead of falling
    // back to 0, which is a real mode.
    EXPECT_EQ(Effect::BlendModes::fromScriptName("light_dark"), 11);
    EXPECT_EQ(Effect::BlendModes::fromScriptName("alpha_sub"), 23);
    EXPECT_EQ(Effect::BlendModes::fromScriptName("rgba_add"), 30);
    EXPECT_EQ(Effect::BlendModes::fromScriptName("unknown"), -1);

    // The decoration and alignment options with what the text drawing reads from them.
    const auto decorations = Effect::TextInput::decorations();
    // The size is asserted before the indexing below, which goes up to 6. The table and the option
    // list share their index, so entry 6 here is the option named 縁取り文字(角) there.
    ASSERT_EQ(decorations.size(), 7u);
    EXPECT_EQ(Effect::TextInput::decorationList()->nameOf(6), std::wstring(L"縁取り文字(角)"));
    EXPECT_EQ(decorations[2].shadow, 0.5f);
    EXPECT_EQ(decorations[5].outline, 0.225f);
    // The corner style is what sets the (角) option apart: entry 6 has square outline corners,
    // entry 4 rounded ones.
    EXPECT_FALSE(decorations[6].rounded);
    EXPECT_TRUE(decorations[4].rounded);

    const auto alignments = Effect::TextInput::alignments();
    // Options 0 to 17, again with the same index in the table and the list; a new alignment has to
    // be added to both at the same place.
    ASSERT_EQ(alignments.size(), 18u);
    EXPECT_EQ(Effect::TextInput::alignmentList()->nameOf(17), std::wstring(L"縦書 下寄[左]"));
    // 中央揃え[中]: the origin at the centre of the text image, lines centred, horizontal.
    EXPECT_EQ(alignments[4].x, 0.0f);
    // The origin is given relative to the image centre, in halves of its size, with y growing
    // downwards. The centre is therefore 0, 0 and the top right corner, checked below for entry 9,
    // is 0.5, -0.5.
    EXPECT_EQ(alignments[4].y, 0.0f);
    EXPECT_EQ(alignments[4].lines, 0.5f);
    EXPECT_FALSE(alignments[4].vertical);
    // 縦書 上寄[右]: vertical writing from the top right corner.
    EXPECT_EQ(alignments[9].x, 0.5f);
    EXPECT_EQ(alignments[9].y, -0.5f);
    EXPECT_TRUE(alignments[9].vertical);
}

// A value different from the declared one for every item kind the effects use.
void changeValue(Effect::EffectItem& item) {
    using namespace Effect;
    // The first cast that succeeds decides, so a class derived from another one handled here has
    // to be tried before its base. Items that match no branch, such as labels and plain buttons,
    // keep what they have.
    if (auto* number = dynamic_cast<EffectItemNumber*>(&item)) {
        // The limits are divided by the scale to get the units setValue takes. The cast keeps the
        // division from dropping the decimals.
        const double lo = number->minimum() / static_cast<double>(number->scale());
        const double hi = number->maximum() / static_cast<double>(number->scale());
        // Values are spread inside the range and differ from one another, so a swapped start and
        // end would show. For 再生位置, 0 to 100000, the two values become 30000 and 40000; a single X
        // from -100000 to 100000 becomes -40000.
        for (std::size_t i = 0; i < number->values().size(); ++i) {
            number->setValue(lo + (hi - lo) * (0.3 + 0.1 * static_cast<double>(i)), static_cast<std::int32_t>(i));
        }
    } else if (auto* group = dynamic_cast<EffectItemNumberGroup*>(&item)) {
        // The groups are declared as linked, so 0 is the value that differs.
        group->linked = 0;
    } else if (auto* check = dynamic_cast<EffectItemCheck*>(&item)) {
        // Flipped instead of set to 1, because some checks, such as アルファチャンネルを維持, are declared on.
        check->value = check->value ? 0 : 1;
    } else if (auto* integer = dynamic_cast<EffectItemInteger*>(&item)) {
        // Files may hold values outside the range (a track chosen for another file).
        integer->value = integer->maximum > integer->minimum ? integer->maximum : integer->value + 7;
    } else if (auto* figure = dynamic_cast<EffectItemComboFile*>(&item)) {
        // The declared figure is the built-in name 円; a file path exercises the other form of
        // value this item can hold.
        figure->setFilePath(L"/figures/star.svg");
    } else if (auto* select = dynamic_cast<EffectItemSelect*>(&item)) {
        // Takes the first option that is not the current one: 合成モード starts at 0, 通常, so that entry
        // is passed over. With a single option in the list nothing changes.
        for (const auto& [value, name] : select->list->byValue) {
            if (value != select->value) {
                select->value = value;
                // Without the break the comparison would go on against the value just written, and
                // the search could end on the option it started from.
                break;
            }
        }
    } else if (auto* color = dynamic_cast<EffectItemColor*>(&item)) {
        // Three different bytes, so colour channels written or read in the wrong order would not
        // come back the same.
        color->setRgb(0x123456);
    } else if (auto* text = dynamic_cast<EffectItemText*>(&item)) {
        // A line break, a backslash and spaces are the characters most easily lost when a value is
        // written as one line of text.
        text->text = L"一行目\n二行目 \\ end";
    } else if (auto* file = dynamic_cast<EffectItemFile*>(&item)) {
        file->setPath(L"/media/clip 1.avi");
    } else if (auto* yuv = dynamic_cast<EffectItemYUV*>(&item)) {
        // Both fields are set, so a text form that carried just the format would fail.
        yuv->format = 2;
        yuv->extra = 1;
    }
}

TEST(InputOutputDeclaration, EveryItemSurvivesTheParameterText) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.label);
        // The helper gets the maker and not an instance, so it can build the effects it needs
        // itself; changeValue moves the items off their defaults, since a value that was never
        // written would otherwise come back right by chance.
        expectItemsSurviveParameterText(c.make, changeValue);
    }
}

// The shared playback code reaches an input's items through pointers in InputMovieEffect. This
// checks that they point at the effect's own items, and are null where the effect has none to
// offer.
TEST(InputOutputDeclaration, PlaybackItemsOfTheMediaInputs) {
    // What one media input is expected to bind; the flags say whether a pointer is set, not
    // whether a row of that name exists.
    struct Binding {
        const char* label;
        // Keeps the effect alive while the loop uses raw pointers to its items.
        std::shared_ptr<EffectBase> effect;
        const wchar_t* position;
        bool converter;  // the position shows source frames
        // False for ImageLoad although it declares a ファイル row: that file is not bound as a
        // playback source here.
        bool file;
        bool loop;
        // The kind of source asked for when a file is looked up: 1 for the picture, 2 for the
        // sound. The waveform display asks for sound although it draws an image.
        std::uint32_t mediaKind;
    };
    const std::vector<Binding> bindings = {
        {"MovieLoad", std::make_shared<Effect::MovieLoad>(), L"再生位置", true, true, true, 1},
        {"AudioLoad", std::make_shared<Effect::AudioLoad>(), L"再生位置", false, true, true, 2},
        {"ImageLoad", std::make_shared<Effect::ImageLoad>(), L"表示番号", false, false, true, 1},
        {"SceneLoad", std::make_shared<Effect::SceneLoad>(), L"再生位置", true, false, true, 1},
        {"WaveImageInput", std::make_shared<Effect::WaveImageInput>(), L"再生位置", false, true, false, 2},
    };
    for (const Binding& b : bindings) {
        SCOPED_TRACE(b.label);
        // Null for an effect that plays no timed source, so the asserts below must come before the
        // pointers are used.
        Effect::InputMovieEffect* input = b.effect->asInputMovieEffect();
        ASSERT_NE(input, nullptr);
        ASSERT_NE(input->positionItem, nullptr);
        // Compares addresses: looking the item up by name must lead to the very object the pointer
        // names, not to one with equal values.
        EXPECT_EQ(input->positionItem, b.effect->findItem(b.position));
        EXPECT_EQ(input->speedItem, b.effect->findItem(L"再生速度"));
        EXPECT_EQ(input->fileItem != nullptr, b.file);
        if (b.file) {
            EXPECT_EQ(static_cast<Effect::EffectItem*>(input->fileItem), b.effect->findItem(L"ファイル"));
        }
        EXPECT_EQ(input->loopItem != nullptr, b.loop);
        EXPECT_EQ(input->mediaKind, b.mediaKind);
        // The movement is compared by address too, so the item must refer to the shared 再生範囲
        // object.
        EXPECT_EQ(input->positionItem->movement(), &Effect::Movements::movieRange());
        EXPECT_TRUE(input->positionItem->movementListFilter) << "the menu must offer the unlisted 再生範囲";
        // AudioLoad's position is a plain number, for which the cast gives null and the flag is
        // false. Where a converter is expected it must be the input itself, since that knows the
        // frame rate of its source.
        auto* timeRange = dynamic_cast<Effect::EffectItemTimeRangeNumber*>(input->positionItem);
        EXPECT_EQ(timeRange != nullptr && timeRange->converter == input, b.converter);
    }
    // The other inputs play nothing with a length in time.
    EXPECT_EQ(Effect::FrameLoad().asInputMovieEffect(), nullptr);
    EXPECT_EQ(Effect::TextInput().asInputMovieEffect(), nullptr);

    Effect::SceneLoad scene;
    // The value of the シーン item is passed on as the number of the scene it refers to.
    scene.scene.value = 4;
    EXPECT_EQ(scene.getReferenceScene(), 4);
    Effect::ObjectComposite composite;
    EXPECT_EQ(composite.getLayerRange(), &composite.layers);
}

// Rows appear and disappear with the value of another item, and setting the value alone is not
// enough: updateItemVisibility has to run after it.
TEST(InputOutputDeclaration, RowsThatFollowOtherItems) {
    Effect::ImageLoad image;
    // One object goes off, on and off again, which shows that rows are hidden again and not just
    // revealed once.
    for (bool numbered : {false, true, false}) {
        image.sequence.value = numbered ? 1 : 0;
        image.updateItemVisibility();
        EXPECT_EQ(hasRow(image.number), numbered);
        EXPECT_EQ(hasRow(image.speed), numbered);
        EXPECT_EQ(hasRow(image.loop), numbered);
        // These two stay whatever the mode is; without the 連番ファイル row there would be no way back.
        EXPECT_TRUE(hasRow(image.file));
        EXPECT_TRUE(hasRow(image.sequence));
    }

    Effect::TextInput text;
    for (bool perCharacter : {true, false}) {
        text.perCharacter.value = perCharacter ? 1 : 0;
        text.updateItemVisibility();
        // The two rows exclude each other: 移動座標上に表示 needs separate characters, 自動スクロール needs the
        // text as a whole.
        EXPECT_EQ(hasRow(text.onPath), perCharacter);
        EXPECT_EQ(hasRow(text.autoScroll), !perCharacter);
    }
}

TEST(InputOutputDeclaration, WaveformPresetsSetTheLayoutItems) {
    const auto presets = Effect::WaveImageInput::presets();
    ASSERT_EQ(presets.size(), 5u);
    Effect::WaveImageInput wave;
    // The last preset is applied first and another one after it on the same object. The six values
    // checked all differ between the two, for example 40 and 200 columns, so a preset that left
    // out an item would keep the old value and fail.
    wave.applyPreset(presets[4]);
    EXPECT_EQ(std::wstring(presets[4].name), L"Type5");
    EXPECT_EQ(wave.columns.value, 40);
    EXPECT_EQ(wave.rows.value, 40);
    EXPECT_EQ(wave.columnSpace.value, 80);
    EXPECT_EQ(wave.rowSpace.value, 0);
    EXPECT_EQ(wave.spectrum.value, 1);
    EXPECT_EQ(wave.mirror.value, 1);
    wave.applyPreset(presets[1]);
    EXPECT_EQ(std::wstring(presets[1].name), L"Type2");
    EXPECT_EQ(wave.columns.value, 200);
    EXPECT_EQ(wave.rows.value, 100);
    EXPECT_EQ(wave.columnSpace.value, 50);
    EXPECT_EQ(wave.rowSpace.value, 50);
    // Back from 1 to 0: a preset also has to switch off what an earlier one switched on.
    EXPECT_EQ(wave.spectrum.value, 0);
    EXPECT_EQ(wave.mirror.value, 0);
}

// The shown text and the saved text part ways here: 0 is displayed as "---" but still written as
// "0", and an empty path is displayed as the sound of the current scene but still written as
// empty.
TEST(InputOutputDeclaration, WaveformRowsShowWhatZeroAndNoFileMean) {
    Effect::WaveImageInput wave;
    EXPECT_EQ(wave.file.getDisplayText(wave.name), L"現在のシーンの音声");
    for (Effect::EffectItemInteger* row : {&wave.columns, &wave.rows, &wave.columnSpace, &wave.rowSpace}) {
        EXPECT_EQ(row->getDisplayText(wave.name), L"---") << System::wideToUtf8(row->name);
        EXPECT_EQ(row->toString(), "0") << "files keep the number";
    }
    wave.columns.value = 40;
    EXPECT_EQ(wave.columns.getDisplayText(wave.name), L"40");
    EXPECT_EQ(wave.file.toString(), "");
    wave.file.setFilePath(L"/sound/beat.wav");
    // The display drops the folders and keeps the file name.
    EXPECT_EQ(wave.file.getDisplayText(wave.name), L"beat.wav");
    const auto copy = wave.rows.clone();
    // The replacement text must travel with a copy, or a cloned item would show a bare 0. The item
    // copied here still holds 0, as only the columns were changed.
    EXPECT_EQ(copy->to<Effect::EffectItemInteger>().zeroText, L"---");
}

// Media files as a reader would report them, counting the opens.
class FakeFiles : public Effect::InputFileLookup {
public:
    // Stands in for opening a file. Paths are matched exactly, and on an unknown path it returns
    // false and leaves the output as it was.
    bool findInputFile(const std::wstring& path, std::uint32_t mediaKind, Effect::InputFileFacts& out) const override {
        // Counted before the lookup, so a failed open counts as well; the test for remembered
        // failures relies on that.
        ++opens;
        lastKind = mediaKind;
        const auto found = files.find(path);
        if (found == files.end()) return false;
        out = found->second;
        return true;
    }
    std::map<std::wstring, Effect::InputFileFacts> files;
    // Mutable because the interface's lookup is const while the fake still has to record the call.
    mutable int opens = 0;
    mutable std::uint32_t lastKind = 0;
};

// Installs a fake lookup for each test and removes it afterwards. The fixture is built anew for
// each test, so the files and the open counter start fresh too.
class MediaInputFacts : public ::testing::Test {
protected:
    void SetUp() override {
        Effect::InputFileFacts threeTracks;
        threeTracks.video = true;
        threeTracks.audio = true;
        threeTracks.pixelFormat = Effect::InputMovieEffect::kFormatYUY2;
        threeTracks.multiTrack = true;
        threeTracks.videoTrackCount = 1;
        threeTracks.audioTrackCount = 3;
        // The picture lasts 300 * 1001 / 30000 = 10.01 s and the sound 480000 / 48000 = 10 s. The
        // two lengths differ on purpose of the checks below, which can tell which one an input
        // used.
        threeTracks.frameCount = 300;
        threeTracks.rate = 30000;
        threeTracks.scale = 1001;
        threeTracks.sampleCount = 480000;
        threeTracks.sampleRate = 48000;
        files->files[L"/m/three.avi"] = threeTracks;

        Effect::InputFileFacts single;
        single.video = true;
        single.pixelFormat = 87;
        single.frameCount = 90;
        single.rate = 30;
        single.scale = 1;
        files->files[L"/m/single.avi"] = single;
        // The lookup shares the fake with the fixture, so files added later in a test are found
        // and the counters can be read at any time.
        Effect::InputFileLookup::install(files);
    }
    // The installed lookup is global state; left in place it would answer the tests that run after
    // this one.
    void TearDown() override { Effect::InputFileLookup::install(nullptr); }

    std::shared_ptr<FakeFiles> files = std::make_shared<FakeFiles>();
};

TEST_F(MediaInputFacts, TrackRowFollowsTheFileTracks) {
    Effect::MovieLoad movie;
    // Updating the rows also reads the source facts, which is why no separate updateSourceInfo
    // call is needed in this test.
    movie.updateItemVisibility();
    EXPECT_FALSE(hasRow(movie.track)) << "no file: no track to choose";
    EXPECT_EQ(movie.track.maximum, 0);

    movie.file.setPath(L"/m/three.avi");
    // The facts are cached, and setPath is followed by an explicit invalidation so that the next
    // update looks at the new file and not at what it knew before.
    movie.invalidateSourceInfo();
    movie.updateItemVisibility();
    EXPECT_TRUE(hasRow(movie.track));
    // Tracks are numbered from 0, so three of them give a maximum of 2.
    EXPECT_EQ(movie.track.maximum, 2) << "the larger of one video and three audio tracks";
    EXPECT_EQ(files->lastKind, 1u);
    EXPECT_TRUE(movie.sourceFacts().isYUY2);
    EXPECT_FALSE(movie.sourceFacts().isYC48);
    // The rate is a fraction, 30000 / 1001, so the expected values are computed from it and not
    // from a rounded 29.97.
    EXPECT_NEAR(movie.sourceFacts().duration, 300 * 1001 / 30000.0, 1e-12);
    EXPECT_NEAR(movie.sourceFacts().frameRate, 30000 / 1001.0, 1e-12);
    movie.track.value = 5;
    // The saved value is limited when it is used: 5 becomes 2 and the -1 below becomes 0.
    EXPECT_EQ(movie.chosenTrack(), 2u) << "a saved track beyond the file plays its last track";
    movie.track.value = -1;
    EXPECT_EQ(movie.chosenTrack(), 0u);

    movie.file.setPath(L"/m/single.avi");
    movie.invalidateSourceInfo();
    movie.track.value = 5;
    movie.updateItemVisibility();
    EXPECT_FALSE(hasRow(movie.track));
    EXPECT_EQ(movie.track.maximum, 0);
    EXPECT_EQ(movie.chosenTrack(), 0u) << "a single-track file plays track 0 whatever was saved";

    Effect::AudioLoad audio;
    audio.file.setPath(L"/m/three.avi");
    audio.updateItemVisibility();
    EXPECT_EQ(files->lastKind, 2u) << "an audio input opens the file for its sound";
    EXPECT_EQ(audio.track.maximum, 2);
    // 480000 samples at 48000 per second, not the 10.01 s the frames of the same file would give.
    EXPECT_NEAR(audio.sourceFacts().duration, 10.0, 1e-12) << "an audio source's length comes from its samples";
    EXPECT_EQ(audio.sourceFacts().frameRate, 0.0);
}

TEST_F(MediaInputFacts, FactsAreReadOnceUntilStaleAndTrackChangesRereadThem) {
    Effect::MovieLoad movie;
    movie.file.setPath(L"/m/missing.avi");
    EXPECT_FALSE(movie.updateSourceInfo(nullptr));
    // The second call must answer from the cache, or each redraw would try the unreadable file
    // again.
    EXPECT_FALSE(movie.updateSourceInfo(nullptr));
    EXPECT_EQ(files->opens, 1) << "a failed open is remembered";

    // The file appears (a reader was installed); only a new generation makes the input look again.
    files->files[L"/m/missing.avi"] = files->files[L"/m/single.avi"];
    EXPECT_FALSE(movie.updateSourceInfo(nullptr));
    // A static call: it touches no input, but raises a shared counter that each input compares
    // with its own at the next update. Here that leads to the second open.
    Effect::InputMovieEffect::advanceInformationGeneration();
    EXPECT_TRUE(movie.updateSourceInfo(nullptr));
    EXPECT_EQ(files->opens, 2);
    EXPECT_NE(movie.sourceInfoStamp(), 0u);

    // A change of トラック in the setting window reads the facts again.
    Effect::ItemCommandRequest request;
    request.kind = Effect::ItemCommandRequest::ItemChanged;
    request.item = &movie.track;
    // Handling the change rereads at once, so the counter goes from 2 to 3 inside this call.
    EXPECT_TRUE(movie.itemCommand(request));
    EXPECT_EQ(files->opens, 3);
    request.item = &movie.loop;
    EXPECT_FALSE(movie.itemCommand(request)) << "other items are not this request's business";
    EXPECT_EQ(files->opens, 3);

    // Without a file the track change only makes the facts stale.
    Effect::AudioLoad audio;
    request.item = &audio.track;
    EXPECT_TRUE(audio.itemCommand(request));
    EXPECT_EQ(files->opens, 3);
    // The request counts as handled, but with no path there is nothing to open; a stamp of 0 marks
    // facts still to be read.
    EXPECT_EQ(audio.sourceInfoStamp(), 0u);

    // The sound of a video object separated into one object per track: each copy is told its track.
    request.kind = Effect::ItemCommandRequest::AudioTrack;
    // This request is about the whole effect, so it names no item and carries the track number
    // itself.
    request.item = nullptr;
    request.track = 2;
    EXPECT_TRUE(movie.itemCommand(request));
    EXPECT_EQ(movie.track.value, 2);
    EXPECT_FALSE(audio.itemCommand(request)) << "only the video input separates its sound";
    // A refused request must leave the item alone as well.
    EXPECT_EQ(audio.track.value, 0);
}

TEST_F(MediaInputFacts, PlaybackPositionsShowSourceFrames) {
    Effect::MovieLoad movie;
    // The converter is the movie input itself, so the reference follows later changes of its file.
    const Effect::EffectItemTimeRangeConverter& converter = *movie.position.converter;
    // Without a playable file the value is shown as seconds.
    EXPECT_EQ(converter.toDisplayValue(1.5), 1.5);
    EXPECT_EQ(converter.fromDisplayValue(1.5), 1.5);

    movie.file.setPath(L"/m/single.avi");  // 30 fps
    movie.invalidateSourceInfo();
    // The shown number is the whole frames passed plus 1: 1.0 s at 30 fps gives 30 + 1 = 31. Just
    // before that second 29.99999997 frames have passed, which is cut to 29 and shown as 30, so a
    // time is not rounded up to a frame it has not reached.
    EXPECT_EQ(converter.toDisplayValue(0.0), 1.0) << "the first frame is number 1";
    EXPECT_EQ(converter.toDisplayValue(1.0), 31.0);
    EXPECT_EQ(converter.toDisplayValue(1.0 - 1e-9), 30.0);
    // The way back takes the 1 off again: (31 - 1) / 30 = 1.0 s, the start of that frame.
    EXPECT_NEAR(converter.fromDisplayValue(31.0), 1.0, 1e-12);
    EXPECT_NEAR(converter.fromDisplayValue(1.0), 0.0, 1e-12);
}

// The registry as the program builds it, for what the effects look up in it.
class MediaInputRegistry : public ::testing::Test {
protected:
    // Built once for the tests of this suite, which only look things up in it; a test that changed
    // the registry would affect the others.
    static void SetUpTestSuite() {
        // Classes of other families that are not built yet are reported, not shown.
        program = new TestRegistry();
        registry = &program->service();
    }
    static void TearDownTestSuite() {
        // The service belongs to the program object, so the borrowed pointer is cleared before its
        // owner is deleted.
        registry = nullptr;
        delete program;
    }

    static inline TestRegistry* program = nullptr;
    static inline Effect::EffectService* registry = nullptr;
};

// 再生範囲 is kept out of the general movement list and added by a filter on the playback position
// item. The test checks both sides: absent without the filter, present exactly once with it.
TEST_F(MediaInputRegistry, PlaybackPositionMenuOffersThePlaybackRange) {
    const auto ranges = [](const std::vector<Effect::MovementDefine*>& list) {
        return std::count(list.begin(), list.end(), registry->movieRange);
    };
    ASSERT_NE(registry->movieRange, nullptr);
    EXPECT_EQ(ranges(registry->getMovementList()), 0) << "再生範囲 is not listed for other items";

    for (const std::shared_ptr<EffectBase>& effect :
         {registry->createEffect(L"動画ファイル"), registry->createEffect(L"音声ファイル"),
          registry->createEffect(L"画像ファイル"), registry->createEffect(L"シーン"),
          registry->createEffect(L"音声波形表示")}) {
        // The name is read on the next line, so an effect that could not be created has to stop
        // the test here.
        ASSERT_NE(effect, nullptr);
        SCOPED_TRACE(System::wideToUtf8(effect->name));
        const Effect::EffectItemNumber& position = *effect->asInputMovieEffect()->positionItem;
        EXPECT_EQ(ranges(registry->getMovementList(position.movementListFilter)), 1);
        // A list that has it already does not get it twice.
        std::vector<Effect::MovementDefine*> list{registry->movieRange};
        // The filter edits the list in place; one that appended without looking would give 2 here.
        position.movementListFilter(list);
        EXPECT_EQ(ranges(list), 1);
    }
}

TEST_F(MediaInputRegistry, ParticlesStartAsFigures) {
    const std::shared_ptr<EffectBase> particles = registry->createEffect(L"パーティクル出力");
    ASSERT_NE(particles, nullptr);
    // The input an output starts with when it is placed on its own. Particles need an image to
    // emit and get 図形, while 標準描画 names none and returns null.
    const Effect::EffectDefine* input = particles->getDefaultInputEffect();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(std::wstring(input->getName()), L"図形");
    EXPECT_EQ(registry->createEffect(L"標準描画")->getDefaultInputEffect(), nullptr);
}

}  // namespace
