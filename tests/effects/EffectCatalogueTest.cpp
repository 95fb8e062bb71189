// The whole registry as the program builds it: the nine movement modes and every built-in effect with
// its number, key, class, kind, media, category and filter-object flag; every entry makes an instance whose
// items round-trip through the parameter text; defaults lie inside their ranges; the default menu orders.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/Movements.h"
#include "effects/AngleClipFilter.h"
#include "effects/AudioBufferLoad.h"
#include "effects/AudioFadeFilter.h"
#include "effects/AudioLoad.h"
#include "effects/AudioMonoFilter.h"
#include "effects/AudioOutput.h"
#include "effects/AudioVolume.h"
#include "effects/BasicAlpha.h"
#include "effects/BasicAngle.h"
#include "effects/BasicExpand.h"
#include "effects/BasicInvert.h"
#include "effects/BasicMove.h"
#include "effects/BasicRotate.h"
#include "effects/BasicScale.h"
#include "effects/BeforeObjectLoad.h"
#include "effects/BevelFilter.h"
#include "effects/BloomFilter.h"
#include "effects/BlurDirectionFilter.h"
#include "effects/BlurFilter.h"
#include "effects/BokashiFilter.h"
#include "effects/BokehFilter.h"
#include "effects/BorderBlurFilter.h"
#include "effects/BorderFilter.h"
#include "effects/CameraControl.h"
#include "effects/CameraLight.h"
#include "effects/CameraLightAmbient.h"
#include "effects/CameraLightBloom.h"
#include "effects/CameraOption.h"
#include "effects/ChromaKeyFilter.h"
#include "effects/ClipFilter.h"
#include "effects/ColorChangeFilter.h"
#include "effects/ColorFilter.h"
#include "effects/ColorKeyFilter.h"
#include "effects/ColorShiftFilter.h"
#include "effects/DeclarationTable.h"
#include "effects/DeinterlaceFilter.h"
#include "effects/DiffusionFilter.h"
#include "effects/DisplacementFilter.h"
#include "effects/DropShadowFilter.h"
#include "effects/EdgeFilter.h"
#include "effects/ExpandedColorFilter.h"
#include "effects/FadeFilter.h"
#include "effects/FigureLoad.h"
#include "effects/FilterObject.h"
#include "effects/FlashFilter.h"
#include "effects/FrameLineFilter.h"
#include "effects/FrameLoad.h"
#include "effects/GlowFilter.h"
#include "effects/GradationFilter.h"
#include "effects/GroupAudioControl.h"
#include "effects/GroupControl.h"
#include "effects/ImageComposite.h"
#include "effects/ImageLoad.h"
#include "effects/ImageLoop.h"
#include "effects/LightFilter.h"
#include "effects/LineClipFilter.h"
#include "effects/LuminanceKeyFilter.h"
#include "effects/MaskFilter.h"
#include "effects/MaterialSetting.h"
#include "effects/ModelLoad.h"
#include "effects/MonochromeFilter.h"
#include "effects/MosaicFilter.h"
#include "effects/MotionBlurFilter.h"
#include "effects/MovieLoad.h"
#include "effects/MovieOutput.h"
#include "effects/NoiseFilter.h"
#include "effects/NoiseReductionFilter.h"
#include "effects/ObjectComposite.h"
#include "effects/ObjectDivide.h"
#include "effects/PartEffect.h"
#include "effects/ParticleOutput.h"
#include "effects/PolarFilter.h"
#include "effects/QuakeFilter.h"
#include "effects/RasterFilter.h"
#include "effects/ResizeFilter.h"
#include "effects/RippleFilter.h"
#include "effects/SceneChange.h"
#include "effects/SceneLoad.h"
#include "effects/ScriptEdit.h"
#include "effects/ShapeFilter.h"
#include "effects/SimpleOutput.h"
#include "effects/TempBufferOutput.h"
#include "effects/TempDraw.h"
#include "effects/TextInput.h"
#include "effects/TimeControl.h"
#include "effects/VideoOutput.h"
#include "effects/WaveImageInput.h"
#include "effects/WipeFilter.h"
#include "system/IniFile.h"
#include "system/Utf8.h"

namespace {

using Effect::EffectBase;
using Effect::EffectService;

// One expected registry entry. The tests look an effect up by key and compare the other fields
// with what the registry holds, so a row states what the program must register and nothing is
// derived from the registry itself.
struct Row {
    // Compared with the define's order, the position at which the effect was registered. The
    // movement modes take 0 to 8 first, so effects begin at 9.
    int number;
    const wchar_t* key;
    // Spelled with the "Effect::" prefix. The pixel test check cuts that prefix off, so a row
    // without it would yield a wrong name there.
    const char* className;
    // A pointer, because std::type_info can't be copied; the object behind typeid lives until the
    // program ends. Comparisons dereference it, since the language doesn't promise one address per
    // type.
    const std::type_info* type;
    // kind is compared with constants such as EffectBase::kFilter, and media is a bit mask, so 3
    // holds both bit 1 and bit 2. subMedia equals media except in rows 27, 28 and 77.
    int kind, media, subMedia;
    // Expected both as the prototype's menuGroup and as the define's label. Empty for effects
    // without a category.
    const wchar_t* category;
    bool filterObjectUsable;
};

// Row order matters as much as the content: the menu test collects the filter rows from top to
// bottom and expects the menu in that very order. Numbers run from 9 to 95 without a gap, 87 rows.
// An effect registered in the middle shifts the number of each later row, and any added effect
// raises the expected sequence in the first test.
const Row kEffects[] = {
    {9, L"動画ファイル", "Effect::MovieLoad", &typeid(Effect::MovieLoad), 1, 3, 3, L"", false},
    {10, L"画像ファイル", "Effect::ImageLoad", &typeid(Effect::ImageLoad), 1, 1, 1, L"", false},
    {11, L"音声ファイル", "Effect::AudioLoad", &typeid(Effect::AudioLoad), 1, 2, 2, L"", false},
    {12, L"モデルファイル", "Effect::ModelLoad", &typeid(Effect::ModelLoad), 1, 1, 1, L"", false},
    {13, L"テキスト", "Effect::TextInput", &typeid(Effect::TextInput), 1, 1, 1, L"", false},
    {14, L"図形", "Effect::FigureLoad", &typeid(Effect::FigureLoad), 1, 1, 1, L"", false},
    {15, L"シーン", "Effect::SceneLoad", &typeid(Effect::SceneLoad), 1, 3, 3, L"", false},
    {16, L"フレームバッファ", "Effect::FrameLoad", &typeid(Effect::FrameLoad), 1, 1, 1, L"", false},
    {17, L"オーディオバッファ", "Effect::AudioBufferLoad", &typeid(Effect::AudioBufferLoad), 1, 2, 2, L"", false},
    {18, L"直前オブジェクト", "Effect::BeforeObjectLoad", &typeid(Effect::BeforeObjectLoad), 1, 1, 1, L"", false},
    {19, L"標準描画", "Effect::VideoOutput", &typeid(Effect::VideoOutput), 2, 1, 1, L"", false},
    {20, L"音声再生", "Effect::AudioOutput", &typeid(Effect::AudioOutput), 2, 2, 2, L"", false},
    {21, L"映像再生", "Effect::MovieOutput", &typeid(Effect::MovieOutput), 2, 3, 3, L"", false},
    {22, L"基本出力", "Effect::SimpleOutput", &typeid(Effect::SimpleOutput), 2, 1, 1, L"", false},
    {23, L"パーティクル出力", "Effect::ParticleOutput", &typeid(Effect::ParticleOutput), 2, 1, 1, L"", false},
    {24, L"仮想バッファ出力", "Effect::TempBufferOutput", &typeid(Effect::TempBufferOutput), 2, 1, 1, L"", false},
    {25, L"グループ制御", "Effect::GroupControl", &typeid(Effect::GroupControl), 4, 1, 1, L"オブジェクト制御", false},
    {26, L"グループ制御(音声)", "Effect::GroupAudioControl", &typeid(Effect::GroupAudioControl), 4, 2, 2,
     L"オブジェクト制御", false},
    {27, L"カメラ制御", "Effect::CameraControl", &typeid(Effect::CameraControl), 4, 1, 4, L"オブジェクト制御", false},
    {28, L"時間制御(オブジェクト)", "Effect::TimeControl", &typeid(Effect::TimeControl), 4, 3, 5, L"オブジェクト制御",
     false},
    {29, L"画像合成(オブジェクト)", "Effect::ObjectComposite", &typeid(Effect::ObjectComposite), 1, 1, 1,
     L"オブジェクト制御", false},
    {30, L"部分フィルタ", "Effect::PartEffect", &typeid(Effect::PartEffect), 4, 1, 1, L"画面効果", false},
    {31, L"音声波形表示", "Effect::WaveImageInput", &typeid(Effect::WaveImageInput), 1, 1, 1, L"カスタムオブジェクト",
     false},
    {32, L"色調補正", "Effect::ColorFilter", &typeid(Effect::ColorFilter), 3, 1, 1, L"色調整", true},
    {33, L"グラデーション", "Effect::GradationFilter", &typeid(Effect::GradationFilter), 3, 1, 1, L"色調整", true},
    {34, L"単色化", "Effect::MonochromeFilter", &typeid(Effect::MonochromeFilter), 3, 1, 1, L"色調整", true},
    {35, L"特定色域変換", "Effect::ColorChangeFilter", &typeid(Effect::ColorChangeFilter), 3, 1, 1, L"色調整", true},
    {36, L"拡張色設定", "Effect::ExpandedColorFilter", &typeid(Effect::ExpandedColorFilter), 3, 1, 1, L"色調整", true},
    {37, L"クリッピング", "Effect::ClipFilter", &typeid(Effect::ClipFilter), 3, 1, 1, L"クリッピング", true},
    {38, L"斜めクリッピング", "Effect::LineClipFilter", &typeid(Effect::LineClipFilter), 3, 1, 1, L"クリッピング",
     true},
    {39, L"扇クリッピング", "Effect::AngleClipFilter", &typeid(Effect::AngleClipFilter), 3, 1, 1, L"クリッピング",
     true},
    {40, L"マスク", "Effect::MaskFilter", &typeid(Effect::MaskFilter), 3, 1, 1, L"クリッピング", true},
    {41, L"ぼかし", "Effect::BokashiFilter", &typeid(Effect::BokashiFilter), 3, 1, 1, L"ぼかし", true},
    {42, L"レンズブラー", "Effect::BokehFilter", &typeid(Effect::BokehFilter), 3, 1, 1, L"ぼかし", true},
    {43, L"放射ブラー", "Effect::BlurFilter", &typeid(Effect::BlurFilter), 3, 1, 1, L"ぼかし", true},
    {44, L"方向ブラー", "Effect::BlurDirectionFilter", &typeid(Effect::BlurDirectionFilter), 3, 1, 1, L"ぼかし", true},
    {45, L"モーションブラー", "Effect::MotionBlurFilter", &typeid(Effect::MotionBlurFilter), 3, 1, 1, L"ぼかし", true},
    {46, L"境界ぼかし", "Effect::BorderBlurFilter", &typeid(Effect::BorderBlurFilter), 3, 1, 1, L"ぼかし", false},
    {47, L"グロー", "Effect::GlowFilter", &typeid(Effect::GlowFilter), 3, 1, 1, L"光効果", true},
    {48, L"発光", "Effect::BloomFilter", &typeid(Effect::BloomFilter), 3, 1, 1, L"光効果", true},
    {49, L"閃光", "Effect::FlashFilter", &typeid(Effect::FlashFilter), 3, 1, 1, L"光効果", true},
    {50, L"拡散光", "Effect::DiffusionFilter", &typeid(Effect::DiffusionFilter), 3, 1, 1, L"光効果", true},
    {51, L"ライト", "Effect::LightFilter", &typeid(Effect::LightFilter), 3, 1, 1, L"光効果", false},
    {52, L"色ずれ", "Effect::ColorShiftFilter", &typeid(Effect::ColorShiftFilter), 3, 1, 1, L"光効果", true},
    {53, L"縁取り", "Effect::BorderFilter", &typeid(Effect::BorderFilter), 3, 1, 1, L"装飾", false},
    {54, L"枠線", "Effect::FrameLineFilter", &typeid(Effect::FrameLineFilter), 3, 1, 1, L"装飾", false},
    {55, L"ドロップシャドウ", "Effect::DropShadowFilter", &typeid(Effect::DropShadowFilter), 3, 1, 1, L"装飾", false},
    {56, L"凸エッジ", "Effect::BevelFilter", &typeid(Effect::BevelFilter), 3, 1, 1, L"装飾", false},
    {57, L"クロマキー", "Effect::ChromaKeyFilter", &typeid(Effect::ChromaKeyFilter), 3, 1, 1, L"抽出", false},
    {58, L"ルミナンスキー", "Effect::LuminanceKeyFilter", &typeid(Effect::LuminanceKeyFilter), 3, 1, 1, L"抽出", false},
    {59, L"カラーキー", "Effect::ColorKeyFilter", &typeid(Effect::ColorKeyFilter), 3, 1, 1, L"抽出", false},
    {60, L"エッジ抽出", "Effect::EdgeFilter", &typeid(Effect::EdgeFilter), 3, 1, 1, L"抽出", true},
    {61, L"波紋", "Effect::RippleFilter", &typeid(Effect::RippleFilter), 3, 1, 1, L"変形", true},
    {62, L"ラスター", "Effect::RasterFilter", &typeid(Effect::RasterFilter), 3, 1, 1, L"変形", true},
    {63, L"極座標変換", "Effect::PolarFilter", &typeid(Effect::PolarFilter), 3, 1, 1, L"変形", false},
    {64, L"ディスプレイスメントマップ", "Effect::DisplacementFilter", &typeid(Effect::DisplacementFilter), 3, 1, 1,
     L"変形", true},
    {65, L"リサイズ", "Effect::ResizeFilter", &typeid(Effect::ResizeFilter), 3, 1, 1, L"変形", false},
    {66, L"画像合成", "Effect::ImageComposite", &typeid(Effect::ImageComposite), 3, 1, 1, L"加工", true},
    {67, L"シャープ", "Effect::ShapeFilter", &typeid(Effect::ShapeFilter), 3, 1, 1, L"加工", true},
    {68, L"ノイズ除去", "Effect::NoiseReductionFilter", &typeid(Effect::NoiseReductionFilter), 3, 1, 1, L"加工", true},
    {69, L"インターレース解除", "Effect::DeinterlaceFilter", &typeid(Effect::DeinterlaceFilter), 3, 1, 1, L"加工",
     true},
    {70, L"ノイズ", "Effect::NoiseFilter", &typeid(Effect::NoiseFilter), 3, 1, 1, L"加工", true},
    {71, L"モザイク", "Effect::MosaicFilter", &typeid(Effect::MosaicFilter), 3, 1, 1, L"加工", true},
    {72, L"オフスクリーン描画", "Effect::TempDraw", &typeid(Effect::TempDraw), 3, 1, 1, L"", false},
    {73, L"画像ループ", "Effect::ImageLoop", &typeid(Effect::ImageLoop), 3, 1, 1, L"配置", false},
    {74, L"オブジェクト分割", "Effect::ObjectDivide", &typeid(Effect::ObjectDivide), 3, 1, 1, L"配置", false},
    {75, L"フェード", "Effect::FadeFilter", &typeid(Effect::FadeFilter), 3, 1, 1, L"切り替え効果", false},
    {76, L"ワイプ", "Effect::WipeFilter", &typeid(Effect::WipeFilter), 3, 1, 1, L"切り替え効果", false},
    {77, L"シーンチェンジ", "Effect::SceneChange", &typeid(Effect::SceneChange), 4, 1, 5, L"シーンチェンジ", true},
    {78, L"振動", "Effect::QuakeFilter", &typeid(Effect::QuakeFilter), 3, 1, 1, L"アニメーション効果", false},
    {79, L"スクリプト制御", "Effect::ScriptEdit", &typeid(Effect::ScriptEdit), 3, 1, 1, L"アニメーション効果", false},
    {80, L"並行光源(カメラ制御)", "Effect::CameraLight", &typeid(Effect::CameraLight), 3, 4, 4, L"カメラ制御", false},
    {81, L"環境光(カメラ制御)", "Effect::CameraLightAmbient", &typeid(Effect::CameraLightAmbient), 3, 4, 4,
     L"カメラ制御", false},
    {82, L"ライトブルーム(カメラ制御)", "Effect::CameraLightBloom", &typeid(Effect::CameraLightBloom), 3, 4, 4,
     L"カメラ制御", false},
    {83, L"材質設定(カメラ制御)", "Effect::MaterialSetting", &typeid(Effect::MaterialSetting), 3, 1, 1, L"カメラ制御",
     false},
    {84, L"カメラ制御オプション", "Effect::CameraOption", &typeid(Effect::CameraOption), 3, 1, 1, L"カメラ制御", false},
    {85, L"座標", "Effect::BasicMove", &typeid(Effect::BasicMove), 3, 1, 1, L"基本効果", false},
    {86, L"拡大率", "Effect::BasicScale", &typeid(Effect::BasicScale), 3, 1, 1, L"基本効果", false},
    {87, L"透明度", "Effect::BasicAlpha", &typeid(Effect::BasicAlpha), 3, 1, 1, L"基本効果", false},
    {88, L"回転", "Effect::BasicAngle", &typeid(Effect::BasicAngle), 3, 1, 1, L"基本効果", false},
    {89, L"領域拡張", "Effect::BasicExpand", &typeid(Effect::BasicExpand), 3, 1, 1, L"基本効果", false},
    {90, L"ローテーション", "Effect::BasicRotate", &typeid(Effect::BasicRotate), 3, 1, 1, L"基本効果", true},
    {91, L"反転", "Effect::BasicInvert", &typeid(Effect::BasicInvert), 3, 1, 1, L"基本効果", true},
    {92, L"音量フェード", "Effect::AudioFadeFilter", &typeid(Effect::AudioFadeFilter), 3, 2, 2, L"音声効果", true},
    {93, L"モノラル化", "Effect::AudioMonoFilter", &typeid(Effect::AudioMonoFilter), 3, 2, 2, L"音声効果", true},
    {94, L"音量調整", "Effect::AudioVolume", &typeid(Effect::AudioVolume), 3, 2, 2, L"音声効果", true},
    // The filter object marks itself usable in a filter object; it never reaches a menu (isFilterObject).
    {95, L"フィルタオブジェクト", "Effect::FilterObject", &typeid(Effect::FilterObject), 4, 3, 3, L"", true},
};

// One expected movement mode. The integers are compared one to one with the fields of the same
// name in the registered MovementBase, pointCount to timeControl, so -1 is an expected value here
// and not a mark for "don't check".
struct ModeRow {
    int number;
    const wchar_t* key;
    int pointCount, accelerate, decelerate, twoPoint, followsMidpoints, listed, timeControl;
    // Compared element by element as exact doubles. Only ランダム移動 has an entry, the single value 15;
    // for the others the list must be empty.
    std::vector<double> defaultParams;
};

// The number doubles as the index into Movements::builtin(), so it has to follow the order of that
// list as well as the order of registration. 再生範囲 is the only row with listed 0, which is why the
// menu shows eight of the nine modes.
const ModeRow kModes[] = {
    {0, L"移動無し", 1, -1, -1, 0, 1, 1, 0, {}},        {1, L"再生範囲", 2, -1, -1, 0, 1, 0, 0, {}},
    {2, L"直線移動", -1, 0, 0, 0, 1, 1, 0, {}},         {3, L"直線移動(時間制御)", -1, 0, 0, 0, 0, 1, 1, {}},
    {4, L"補間移動", -1, 1, 1, -1, 1, 1, 0, {}},        {5, L"補間移動(時間制御)", -1, -1, -1, -1, 0, 1, 1, {}},
    {6, L"ランダム移動", -1, -1, -1, 2, 1, 1, 0, {15}}, {7, L"瞬間移動", -1, -1, -1, -1, 1, 1, 0, {}},
    {8, L"移動量指定", -1, -1, -1, 2, 1, 1, 0, {}},
};

// Failure messages and traces are narrow strings, while keys and item names are wide; this
// converts them so that a failing row can be recognised in the output.
std::string utf8(const std::wstring& text) { return System::wideToUtf8(text); }

// Builds the registry once and shares it among all tests of the suite. Tests may therefore read
// prototypes but must not change them: a value altered in one test would show up in the next, for
// example in the check of the defaults. Tests that need to change items work on instances from
// createEffect.
class Catalogue : public ::testing::Test {
protected:
    // The item sources are installed before the registry is built, so whatever the effects ask of
    // them during construction is already answered. Swapping the two steps would build the
    // prototypes without these lists.
    static void SetUpTestSuite() {
        // What the font registry and the shared render resources offer the choice items in the program.
        Effect::EffectItemSources::install(
            std::make_shared<DeclarationTest::FakeSources>(DeclarationTest::FakeSources::Lists{
                .fonts = {L"Arial", L"Yu Gothic UI"}, .figures = {L"背景", L"円", L"四角形"}}));
        program = new DeclarationTest::TestRegistry();
        // Refers to the service inside program, which keeps ownership; the pointer is valid only
        // as long as program lives.
        registry = &program->service();
    }
    // Undoes the set-up in reverse: the borrowed pointer is cleared first, then the registry goes
    // while the sources are still installed, and the sources are removed last so that the fakes
    // don't leak into other suites of the same executable.
    static void TearDownTestSuite() {
        registry = nullptr;
        delete program;
        Effect::EffectItemSources::install(nullptr);
    }
    // Failures gathered by the test registry. They are kept as text instead of stopping the
    // set-up, so the first test can report each one separately.
    static const std::vector<std::string>& errors() { return program->errors; }

    // Lines of an effect section as text, for comparing two effects' saved forms.
    static std::string sectionText(const EffectBase& effect) { return DeclarationTest::parameterLines(effect, "\n"); }

    // Owned here, created in SetUpTestSuite and deleted in TearDownTestSuite. Static, because
    // gtest makes a new fixture object for each test.
    static inline DeclarationTest::TestRegistry* program = nullptr;
    static inline EffectService* registry = nullptr;
};

// Reports the collected registration errors first, since they usually explain a wrong count below.
// The counts catch what the lookups by key can't: an effect or mode that is registered but has no
// row in the tables.
TEST_F(Catalogue, RegistersEverythingWithoutAFailure) {
    for (const std::string& error : errors()) ADD_FAILURE() << error;
    EXPECT_EQ(registry->movements.size(), std::size(kModes));
    EXPECT_EQ(registry->effects.size(), std::size(kEffects));
    // Modes and effects draw their numbers from one counter: 9 modes take 0 to 8, 87 effects take
    // 9 to 95, which leaves 96 as the next number.
    EXPECT_EQ(registry->sequence, 96u);  // no aliases in the empty alias folder
}

// Splits a comma-separated list. "A,B" gives A from 0 to 1, then start is 2, no further comma is
// found and B runs to the end. Empty text gives no names and a trailing comma adds none, but a
// doubled comma yields an empty name, which the caller then reports as not in the catalogue.
std::vector<std::string> splitNames(const std::string& text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < text.size()) {
        // When no comma is left, find returns npos and min turns it into the text's length.
        // Without that, end + 1 would wrap round to 0 and the loop would start over for ever.
        const std::size_t end = std::min(text.find(',', start), text.size());
        names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// tests/effects/CMakeLists.txt lists every effect either with or without pixel tests; an effect added to
// the catalogue must be put in one of the two.
TEST_F(Catalogue, EveryEffectIsListedOnceWithOrWithoutPixelTests) {
    // Both macros are string literals handed in by the build, so a change to the lists takes
    // effect only once this file is compiled again.
    const std::vector<std::string> with = splitNames(MOBRIX_EFFECTS_WITH_PIXEL_TESTS);
    const std::vector<std::string> without = splitNames(MOBRIX_EFFECTS_WITHOUT_PIXEL_TESTS);
    std::set<std::string> catalogue;
    for (const Row& row : kEffects) {
        // "Effect::BlurFilter" becomes "BlurFilter", the form the lists use.
        const std::string name = std::string(row.className).substr(std::strlen("Effect::"));
        catalogue.insert(name);
        // Summed over both lists, so one comparison covers three mistakes: 0 means the effect is
        // in neither list, 2 means it is in both or twice in the same one.
        const auto count =
            std::count(with.begin(), with.end(), name) + std::count(without.begin(), without.end(), name);
        EXPECT_EQ(count, 1) << name << " must be in exactly one of the two lists";
    }
    // The opposite direction: a name in the lists that matches no row, such as a misspelt or
    // removed class, would pass the loop above unnoticed.
    for (const std::vector<std::string>* list : {&with, &without}) {
        for (const std::string& name : *list) EXPECT_TRUE(catalogue.count(name)) << name << " is not in the catalogue";
    }
}

TEST_F(Catalogue, MovementModesHaveTheirNumbersAndFields) {
    for (const ModeRow& row : kModes) {
        SCOPED_TRACE(utf8(row.key));
        const Effect::MovementDefine* define = registry->tryFindMovement(row.key);
        // Ends the whole test, not just this mode, because define is dereferenced next; the modes
        // after it stay unchecked until this one is found.
        ASSERT_NE(define, nullptr);
        EXPECT_EQ(define->order, row.number);
        const Effect::MovementBase& mode = *define->movement;
        EXPECT_EQ(mode.pointCount, row.pointCount);
        EXPECT_EQ(mode.accelerate, row.accelerate);
        EXPECT_EQ(mode.decelerate, row.decelerate);
        EXPECT_EQ(mode.twoPoint, row.twoPoint);
        EXPECT_EQ(mode.followsMidpoints, row.followsMidpoints);
        EXPECT_EQ(mode.listed, row.listed);
        EXPECT_EQ(mode.timeControl, row.timeControl);
        EXPECT_EQ(mode.defaultParams, row.defaultParams);
        EXPECT_TRUE(mode.defaultTimeCurve.empty());
        EXPECT_TRUE(mode.paramNames.empty());
        // The registered mode is the one new items start with.
        EXPECT_EQ(&mode, Effect::Movements::builtin()[row.number].get());
    }
}

TEST_F(Catalogue, EffectsHaveTheirNumbersClassesAndDeclarations) {
    std::set<std::wstring> keys;
    for (const Row& row : kEffects) {
        SCOPED_TRACE(std::to_string(row.number) + " " + utf8(row.key) + " " + row.className);
        // Guards the table itself. With a key entered twice, both rows would look up the same
        // define, and the number of rows would no longer tell how many effects are covered.
        EXPECT_TRUE(keys.insert(row.key).second) << "key twice in the table";
        ASSERT_NE(row.type, nullptr) << "class not built";
        Effect::EffectDefine* define = registry->tryFindEffect(row.key);
        ASSERT_NE(define, nullptr);
        // Bound to a reference so that typeid sees a plain name of polymorphic type. It then gives
        // the dynamic class of the object, not EffectBase.
        const EffectBase& prototype = *define->prototype;
        EXPECT_EQ(typeid(prototype), *row.type);
        EXPECT_EQ(define->order, row.number);
        EXPECT_EQ(prototype.kind, row.kind);
        EXPECT_EQ(prototype.media, row.media);
        EXPECT_EQ(prototype.subMedia, row.subMedia);
        EXPECT_EQ(std::wstring(prototype.menuGroup), row.category);
        EXPECT_EQ(define->label, row.category);  // the category is the default label
        EXPECT_EQ(define->isFilterObjectUsable(), row.filterObjectUsable);
        // A freshly registered prototype has none of the three flags set; the round trip test
        // relies on this when it sets displayHide to 1.
        EXPECT_EQ(prototype.displayHide + prototype.displayLock + prototype.disable, 0);
    }
}

// An instance made here, in another translation unit than the catalogue's, carries the very key pointer of
// the registered prototype: the class's registryName is the one object both see.
template <class... Effects>
void expectClassKeys(EffectService& service) {
    // A lambda with a template parameter, called once per class by the fold at the end. A failing
    // ASSERT returns from the lambda only, so the remaining classes are still checked.
    const auto check = [&service]<class T>() {
        SCOPED_TRACE(T::typeName);
        T made;
        Effect::EffectDefine* define = service.tryFindEffect(T::registryName);
        ASSERT_NE(define, nullptr);
        // The cast turns registryName into a plain pointer, so addresses are compared and not the
        // text. An equal literal stored elsewhere would fail here, which is the point of the
        // check.
        EXPECT_EQ(made.name, static_cast<const wchar_t*>(T::registryName));
        EXPECT_EQ(define->prototype->name, made.name);
        EXPECT_TRUE(define->isDefineOf(made));
    };
    (check.template operator()<Effects>(), ...);
}

TEST_F(Catalogue, InstancesCarryTheirClassRegistryKey) {
    // A sample that covers each of the four kinds: an input, an output, a filter and three of kind
    // 4.
    expectClassKeys<Effect::ColorFilter, Effect::MovieLoad, Effect::VideoOutput, Effect::CameraControl,
                    Effect::SceneChange, Effect::FilterObject>(*registry);
}

// For each effect: make an instance, move its items off their defaults, write it as parameter
// text, load that text into a second instance and compare the two. Kinds of items other than
// number and integer keep their defaults and so are only checked with those.
TEST_F(Catalogue, EveryEffectMakesInstancesWhoseItemsRoundTrip) {
    for (const Row& row : kEffects) {
        SCOPED_TRACE(utf8(row.key));
        Effect::EffectDefine* define = registry->tryFindEffect(row.key);
        if (!define) continue;  // reported above
        const std::shared_ptr<EffectBase> effect = registry->createEffect(row.key);
        ASSERT_NE(effect, nullptr);
        // The instance must be an object of its own. If createEffect handed out the prototype, the
        // changes below would spoil the shared registry for the other tests.
        EXPECT_NE(effect, define->prototype);
        EXPECT_TRUE(define->isDefineOf(*effect));
        const EffectBase &made = *effect, &prototype = *define->prototype;
        EXPECT_EQ(typeid(made), typeid(prototype));
        // Has to hold before the items are compared in pairs by index further down.
        ASSERT_EQ(effect->items.size(), define->prototype->items.size());

        // Move every number item to its maximum and every integer item to its minimum, so that the round
        // trip carries values other than the defaults.
        for (Effect::EffectItem* item : effect->items) {
            if (auto* number = dynamic_cast<Effect::EffectItemNumber*>(item)) {
                // maximum() counts in steps of 1/scale() while setValue takes the value itself, so
                // a maximum() of 1000 with a scale() of 10 is passed as 100.0. The cast keeps the
                // division in floating point.
                number->setValue(number->maximum() / static_cast<double>(number->scale()), 0);
            } else if (auto* integer = dynamic_cast<Effect::EffectItemInteger*>(item)) {
                integer->value = integer->minimum;
            }
        }
        // Belongs to the effect and not to an item, so it shows that the effect's own state is
        // saved and loaded too.
        effect->displayHide = 1;

        // An exception from parsing or loading is reported for this effect only, and the loop goes
        // on with the next; uncaught, it would end the test at the first bad effect.
        try {
            System::IniFile ini;
            // sectionText gives only the parameter lines, so the header is put in front to make a
            // section that getIndexedSection can find under the name Effect and index 0.
            ini.loadMemory("[Effect.0]\n" + sectionText(*effect));
            // Starts from the defaults, so values that match the changed instance can only have
            // come from the text.
            const std::shared_ptr<EffectBase> copy = registry->createEffect(row.key);
            copy->loadIniSectionParameter(ini.getIndexedSection("Effect", 0));
            EXPECT_EQ(sectionText(*copy), sectionText(*effect));
            // The text comparison alone would miss an item that is never written, because both
            // texts would lack it alike. Comparing the items themselves finds it.
            for (std::size_t i = 0; i < effect->items.size(); ++i) {
                // Such an item isn't in the text, so the copy keeps its default while the original
                // may have been moved to a limit above.
                if (effect->items[i]->notSaved) continue;
                EXPECT_TRUE(copy->items[i]->equals(*effect->items[i])) << utf8(effect->items[i]->name);
            }
            EXPECT_EQ(copy->displayHide, 1);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "exception: " << error.what();
        }
    }
}

// Reads the prototypes directly, because their values are what a new effect starts with.
// minimum(), maximum() and defaultValue() share one unit, so no scaling is needed here, unlike
// with setValue.
TEST_F(Catalogue, NumberDefaultsLieInsideTheirRanges) {
    for (const Row& row : kEffects) {
        Effect::EffectDefine* define = registry->tryFindEffect(row.key);
        if (!define) continue;
        for (const Effect::EffectItem* item : define->prototype->items) {
            SCOPED_TRACE(utf8(row.key) + " / " + utf8(item->name));
            if (const auto* number = dynamic_cast<const Effect::EffectItemNumber*>(item)) {
                EXPECT_LE(number->minimum(), number->maximum());
                EXPECT_LE(number->minimum(), number->defaultValue());
                EXPECT_GE(number->maximum(), number->defaultValue());
                // Protects the access to the first element on the next line. The first value must
                // be the declared default, so a new effect starts from it.
                ASSERT_FALSE(number->values().empty());
                EXPECT_EQ(number->values()[0], number->defaultValue());
            }
        }
    }
}

// Expects every row of kind filter, whatever its media or category: the sound filters, the camera
// lights and オフスクリーン描画, which has an empty category, are all part of the list.
TEST_F(Catalogue, DefaultMenuOrderIsTheTableOrder) {
    std::vector<std::wstring> filters;
    for (const Row& row : kEffects) {
        if (row.kind == EffectBase::kFilter) filters.push_back(row.key);
    }
    std::vector<std::wstring> listed;
    for (const Effect::EffectMenuDefine* entry : registry->getEffectMenuList(EffectBase::kFilter, 0)) {
        listed.push_back(entry->getName());
    }
    // Compares names, length and order at once, so a missing, extra or moved entry fails.
    EXPECT_EQ(listed, filters);
    // front() and back() are undefined on an empty vector, so the test stops here if nothing is
    // listed. The two names after it are written out, so the ends of the menu are fixed
    // independently of the table.
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.front(), L"色調補正");
    EXPECT_EQ(listed.back(), L"音量調整");

    // Eight modes in the menu; 再生範囲 only when the caller adds it.
    std::vector<std::wstring> modes;
    for (const Effect::MovementDefine* entry : registry->getMovementList()) modes.push_back(entry->getName());
    EXPECT_EQ(modes, (std::vector<std::wstring>{L"移動無し", L"直線移動", L"直線移動(時間制御)", L"補間移動",
                                                L"補間移動(時間制御)", L"ランダム移動", L"瞬間移動", L"移動量指定"}));
}

// The object menu offers inputs and controls, and of the outputs only one that brings its own input.
TEST_F(Catalogue, TheObjectMenuOffersOnlyTheOutputThatNamesADefaultInput) {
    // The list mixes kinds, so outputs are picked out by getKind. The table has six outputs,
    // numbers 19 to 24, and five of them must not appear.
    std::vector<std::wstring> outputs;
    bool image = false;
    for (Effect::EffectMenuDefine* entry : registry->getEffectMenuList(200, 0)) {
        if (entry->getKind() == EffectBase::kOutput) outputs.push_back(entry->getName());
        // Remembers whether one known input was seen, so a menu reduced to the single output would
        // not pass. The wide string on the right makes this a comparison of text.
        image = image || entry->getName() == std::wstring(L"画像ファイル");
    }
    EXPECT_EQ(outputs, std::vector<std::wstring>{L"パーティクル出力"});
    EXPECT_TRUE(image);
}

TEST_F(Catalogue, InputEffectsAreFollowedByTheirOutputEffect) {
    // Six inputs that between them lead to four different outputs; 動画ファイル and シーン share 映像再生, and
    // 画像ファイル and テキスト share 標準描画.
    const struct {
        const wchar_t* input;
        const wchar_t* output;
    } cases[] = {
        {L"動画ファイル", L"映像再生"},     {L"画像ファイル", L"標準描画"}, {L"音声ファイル", L"音声再生"},
        {L"フレームバッファ", L"基本出力"}, {L"シーン", L"映像再生"},       {L"テキスト", L"標準描画"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.input));
        Effect::EffectDefine* input = registry->tryFindEffect(c.input);
        Effect::EffectDefine* output = registry->tryFindEffect(c.output);
        // Both are looked up before either is used. A missing one is reported and skipped with
        // continue, so the other pairs are still checked, which an ASSERT would prevent.
        if (!input || !output) {
            ADD_FAILURE() << "not registered";
            continue;
        }
        // Compares pointers: the result must be the very define the registry holds under the
        // output's key, not merely one with the same name.
        EXPECT_EQ(input->getOutputEffect(), output);
    }
}

}  // namespace
