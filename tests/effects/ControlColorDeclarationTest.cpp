// The declarations of the control, camera, colour, key, processing, scene-change and audio effects: each
// class's registry fields and item table (the project-file format), a round trip of every item through the
// effect's section text, the registry hooks, and the rules that show and hide rows.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemLayerObject.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemMediaFile.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemSources.h"
#include "effect/EffectService.h"
#include "effect/FrameContext.h"
#include "effect/Movements.h"
#include "effects/AudioFadeFilter.h"
#include "effects/AudioMonoFilter.h"
#include "effects/AudioVolume.h"
#include "effects/CameraControl.h"
#include "effects/CameraLight.h"
#include "effects/CameraLightAmbient.h"
#include "effects/CameraLightBloom.h"
#include "effects/CameraOption.h"
#include "effects/ChromaKeyFilter.h"
#include "effects/ColorChangeFilter.h"
#include "effects/ColorFilter.h"
#include "effects/ColorKeyFilter.h"
#include "effects/DeclarationTable.h"
#include "effects/DeinterlaceFilter.h"
#include "effects/EdgeFilter.h"
#include "effects/ExpandedColorFilter.h"
#include "effects/FadeFilter.h"
#include "effects/FilterObject.h"
#include "effects/GradationFilter.h"
#include "effects/GroupAudioControl.h"
#include "effects/GroupControl.h"
#include "effects/ImageComposite.h"
#include "effects/LuminanceKeyFilter.h"
#include "effects/MaterialSetting.h"
#include "effects/MonochromeFilter.h"
#include "effects/MosaicFilter.h"
#include "effects/NoiseFilter.h"
#include "effects/NoiseReductionFilter.h"
#include "effects/PartEffect.h"
#include "effects/SceneChange.h"
#include "effects/ShapeFilter.h"
#include "effects/StillImageExtensions.h"
#include "effects/TimeControl.h"
#include "media/ImageService.h"
#include "system/Utf8.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace DeclarationTest;

// Base fixture for the tests below. Item lists and still-image types come from process-wide hooks,
// so each test starts with a known figure list installed and ends with both hooks put back.
// Without that, one test's replacement would reach the next test run in the same process.
class ControlColorDeclaration : public ::testing::Test {
protected:
    // The figure list of the render resources, as the mask item offers it; one list for every test.
    void SetUp() override {
        // The static keeps its own reference, so the list outlives the install(nullptr) of each
        // TearDown and is handed out again by the next SetUp without being rebuilt.
        static const auto sources = std::make_shared<FakeSources>(FakeSources::Lists{.figures = builtinFigureNames()});
        Effect::EffectItemSources::install(sources);
    }
    void TearDown() override {
        Effect::EffectItemSources::install(nullptr);
        // ImageCompositeShowsLoopPlaybackForMovingSources installs a list of its own. The empty
        // provider brings back the default one, on which the comparison with the image service
        // depends.
        Effect::StillImageExtensions::install({});
    }
};

// %g drops trailing zeros, so 0.01 stays "0.01" where std::to_string would give "0.010000". It
// keeps six significant digits: 100000 prints in full, but 1000000 would print as "1e+06", so a
// larger range needs another format here.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// An item keeps its numbers multiplied by its scale, and this divides them back to what the user
// sees. The fourth number is the smallest step, one divided by the scale. For 位置 of the time
// control the scale is 1000 and the stored maximum 100000, which gives "0 0 100 0.001".
std::string numberText(const Effect::EffectItemNumber& item) {
    const double scale = item.scale();
    std::string text = number(item.defaultValue() / scale) + " " + number(item.minimum() / scale) + " " +
                       number(item.maximum() / scale) + " " + number(1.0 / scale);
    // The two suffixes appear when the declaration departs from the usual, so a plain row in the
    // table also asserts that the item has no zero text and does have a control.
    if (!item.zeroText.empty()) text += " zero=" + System::wideToUtf8(item.zeroText);
    if (!item.hasControl) text += " hidden";
    return text;
}

// Writes value=name pairs joined by a bar. The values are printed as well as the names because a
// list may have gaps: オブジェクトの向き is "0=標準|3=カメラの方を向く", and renumbering the 3 must fail the
// comparison.
std::string optionsText(const Effect::EffectItemSelect::SharedList& list) {
    std::string text;
    for (const auto& [value, name] : list.byValue) {
        text += (text.empty() ? "" : "|") + std::to_string(value) + "=" + System::wideToUtf8(name);
    }
    return text;
}

// One line per item: name, type code and what the declaration fixes for that kind.
std::string describe(const Effect::EffectItem& item) {
    std::string text = System::wideToUtf8(item.name) + " #" + std::to_string(item.type) + " ";
    // The order of the casts matters. A layer item is also a number item, so it has to be tried
    // first or it would lose its "layer" mark. The layer range has no branch of its own: it is
    // described as an integer, and its type code 14 tells it from a plain integer with code 0.
    if (auto* layer = dynamic_cast<const Effect::EffectItemLayerObject*>(&item)) {
        text += "layer " + numberText(*layer);
    } else if (auto* value = dynamic_cast<const Effect::EffectItemNumber*>(&item)) {
        text += numberText(*value);
    } else if (auto* integer = dynamic_cast<const Effect::EffectItemInteger*>(&item)) {
        text += std::to_string(integer->value) + " " + std::to_string(integer->minimum) + " " +
                std::to_string(integer->maximum);
        // The default is printed when it differs from the current value. The table has no such
        // row, so this also checks that each integer starts at its default.
        if (integer->defaultValue != integer->value) text += " default=" + std::to_string(integer->defaultValue);
        if (!integer->hasControl) text += " hidden";
    } else if (auto* check = dynamic_cast<const Effect::EffectItemCheck*>(&item)) {
        text += check->value ? "on" : "off";
        if (!check->hasControl) text += " hidden";
    } else if (auto* select = dynamic_cast<const Effect::EffectItemSelect*>(&item)) {
        text += "=" + std::to_string(select->value) + " " + optionsText(*select->list);
    } else if (auto* color = dynamic_cast<const Effect::EffectItemColor*>(&item)) {
        // An unset colour is described by its flag alone; whatever RGB value it may still hold is
        // not shown.
        text += color->noColor ? "unset" : color->toString();
    } else if (auto* group = dynamic_cast<const Effect::EffectItemNumberGroup*>(&item)) {
        std::string members;
        for (const Effect::EffectItemNumber* member : group->members) {
            members += (members.empty() ? "" : ",") + System::wideToUtf8(member->name);
            // Membership has to hold both ways: the group lists the number, and the number points
            // back at the group. A missing back pointer adds text that no expected row contains,
            // so the comparison fails.
            if (member->group != group) members += "(not bound)";
        }
        text += members + (group->linked ? " linked" : " unlinked");
    } else if (auto* mask = dynamic_cast<const Effect::EffectItemMaskSelect*>(&item)) {
        text += "figure " + std::to_string(mask->figure) + " scene " + std::to_string(mask->scene) +
                (mask->path().empty() ? "" : " path");
    } else if (auto* media = dynamic_cast<const Effect::EffectItemMediaFile*>(&item)) {
        // A media item can name a file or a scene, and a negative scene number means no scene.
        // Both have to be absent for "none".
        text += media->path().empty() && media->scene < 0 ? "none" : "chosen";
    } else {
        // An item of a kind unknown here gets a question mark, which matches no row of the table.
        // A new item class therefore needs a branch above before it can be declared there.
        text += "?";
    }
    if (item.notifyOnChange) text += " notify";
    if (item.notSaved) text += " not-saved";
    return text;
}

// Gives the text compared with Declaration::catalogue: name, kind, media, sub-media, menu group in
// brackets, then one word for each flag that is set. An empty group stays visible as "[]", as with
// the filter object, and a flag that is not set leaves no word, so a row also asserts the flags it
// omits.
std::string catalogueText(const Effect::EffectBase& effect) {
    return System::wideToUtf8(effect.name) + " " + std::to_string(effect.kind) + " " + std::to_string(effect.media) +
           " " + std::to_string(effect.subMedia) + " [" + System::wideToUtf8(effect.menuGroup) + "]" +
           (effect.filterObjectUsable ? " filter-object" : "") + (effect.readsFrame ? " reads-frame" : "") +
           (effect.objectOption ? " object-option" : "");
}

// One expected class. The maker builds a fresh effect; the catalogue text and the item texts must
// equal, character for character, what catalogueText and describe produce for it.
struct Declaration {
    Maker make;
    std::string catalogue;
    std::vector<std::string> items;
};

// Kept as a std::string so that it can be appended to the literal of a row. The last entry is
// split across two literals, which the compiler joins into "12=差分".
const std::string kBlendModes =
    "0=通常|1=加算|2=減算|3=乗算|4=スクリーン|5=オーバーレイ|6=比較(明)|7=比較(暗)|8=輝度|9=色差|10=陰影|11=明暗|12="
    "差分";

// The expected declarations, built on the first call and shared by the declaration test and the
// round-trip test. A row such as "Z #1 -1024 -100000 100000 0.01" reads as name, type code,
// default, minimum, maximum and step. Items stand in the order in which the effect lists them, so
// a new item goes in at its place and not simply at the end.
const std::vector<Declaration>& declarations() {
    static const std::vector<Declaration> table = {
        {maker<Effect::GroupControl>(),
         "グループ制御 4 1 1 [オブジェクト制御]",
         {"X #1 0 -100000 100000 0.01", "Y #1 0 -100000 100000 0.01", "Z #1 0 -100000 100000 0.01",
          "Group #201 X,Y,Z linked", "X軸回転 #1 0 -3600 3600 0.01", "Y軸回転 #1 0 -3600 3600 0.01",
          "Z軸回転 #1 0 -3600 3600 0.01", "拡大率 #1 100 0 10000 0.001", "対象レイヤー数 #14 0 0 1000"}},
        {maker<Effect::GroupAudioControl>(),
         "グループ制御(音声) 4 2 2 [オブジェクト制御]",
         {"音量 #1 100 0 1000 0.01", "左右 #1 0 -100 100 0.01", "対象レイヤー数 #14 0 0 1000"}},
        {maker<Effect::CameraControl>(),
         "カメラ制御 4 1 4 [オブジェクト制御]",
         {"X #1 0 -100000 100000 0.01", "Y #1 0 -100000 100000 0.01", "Z #1 -1024 -100000 100000 0.01",
          "Group #201 X,Y,Z linked", "目標X #1 0 -100000 100000 0.01", "目標Y #1 0 -100000 100000 0.01",
          "目標Z #1 0 -100000 100000 0.01", "Group2 #201 目標X,目標Y,目標Z linked",
          "目標レイヤー #1 layer 0 0 1000 1 zero=---", "焦点レイヤー #1 layer 0 0 1000 1 zero=---",
          "傾き #1 0 -3600 3600 0.01", "深度ぼけ #1 0 0 20 0.01", "視野角 #1 0 0 120 0.01 zero=既定値",
          "対象レイヤー数 #14 0 0 1000"}},
        {maker<Effect::TimeControl>(),
         "時間制御(オブジェクト) 4 3 5 [オブジェクト制御]",
         {"位置 #1 0 0 100 0.001", "繰り返し #0 1 1 100", "コマ落ち #0 1 1 100", "対象レイヤー数 #14 0 0 1000"}},
        {maker<Effect::PartEffect>(),
         "部分フィルタ 4 1 1 [画面効果] reads-frame",
         {"X #1 0 -5000 5000 1", "Y #1 0 -5000 5000 1", "Group #201 X,Y linked", "回転 #1 0 -3600 3600 0.01",
          "サイズ #1 100 0 4000 1", "縦横比 #1 0 -100 100 0.01", "ぼかし #1 0 0 1000 1",
          "マスクの種類 #17 figure 1 scene -1", "シーンの長さを合わせる #5 off", "マスクの反転 #5 off"}},
        {maker<Effect::ColorFilter>(),
         "色調補正 3 1 1 [色調整] filter-object",
         {"明るさ #1 100 0 200 0.01", "コントラスト #1 100 0 200 0.01", "色相 #1 0 -3600 3600 0.01",
          "輝度 #1 100 0 200 0.01", "彩度 #1 100 0 200 0.01", "飽和する #5 on"}},
        {maker<Effect::GradationFilter>(),
         "グラデーション 3 1 1 [色調整] filter-object",
         {"強さ #1 100 0 100 0.1", "中心X #1 0 -5000 5000 0.1", "中心Y #1 0 -5000 5000 0.1",
          "Group #201 中心X,中心Y linked", "角度 #1 0 -3600 3600 0.01", "幅 #1 100 0 2000 1",
          "合成モード #11 =0 " + kBlendModes, "形状 #11 =0 0=線形|1=円形|2=矩形|3=凸形", "開始色 #16 ffffff",
          "終了色 #16 unset"}},
        {maker<Effect::MonochromeFilter>(),
         "単色化 3 1 1 [色調整] filter-object",
         {"強さ #1 100 0 100 0.1", "色 #10 ffffff", "輝度を保持する #5 on"}},
        {maker<Effect::ColorChangeFilter>(),
         "特定色域変換 3 1 1 [色調整] filter-object",
         {"色相範囲 #1 16 0 256 1", "彩度範囲 #1 96 0 256 1", "境界補正 #1 1 0 8 1", "変換前の色 #16 unset",
          "変換後の色 #16 ffffff", "色彩補正 #5 off"}},
        {maker<Effect::ExpandedColorFilter>(),
         "拡張色設定 3 1 1 [色調整] filter-object object-option",
         {"R #1 255 0 255 1", "G #1 255 0 255 1", "B #1 255 0 255 1", "Group #201 R,G,B linked"}},
        {maker<Effect::ChromaKeyFilter>(),
         "クロマキー 3 1 1 [抽出]",
         {"色相範囲 #1 16 0 256 1", "彩度範囲 #1 96 0 256 1", "境界補正 #1 1 0 8 1", "基準色 #16 unset",
          "色彩補正 #5 off", "透過補正 #5 off"}},
        {maker<Effect::LuminanceKeyFilter>(),
         "ルミナンスキー 3 1 1 [抽出]",
         {"基準輝度 #1 2048 -4096 8192 1", "輝度範囲 #1 512 0 4096 1",
          "モード #11 =0 0=暗い部分を透過|1=明るい部分を透過|2=明暗部分を透過|3=明暗部分を透過(補間無し)|"
          "4=基準部分を透過|5=基準部分を透過(補間無し)"}},
        {maker<Effect::ColorKeyFilter>(),
         "カラーキー 3 1 1 [抽出]",
         {"輝度範囲 #1 400 0 4096 1", "色差範囲 #1 400 0 4096 1", "境界補正 #1 1 0 80 1", "基準色 #16 unset"}},
        {maker<Effect::EdgeFilter>(),
         "エッジ抽出 3 1 1 [抽出] filter-object",
         {"強さ #1 100 0 1000 0.1", "しきい値 #1 0 -100 100 0.01", "色 #10 ffffff", "輝度エッジを抽出 #5 on notify",
          "透明度エッジを抽出 #5 off notify"}},
        {maker<Effect::ImageComposite>(),
         "画像合成 3 1 1 [加工] filter-object",
         {"X #1 0 -5000 5000 0.1", "Y #1 0 -5000 5000 0.1", "Group #201 X,Y linked", "拡大率 #1 100 0 800 0.01",
          "合成モード #11 =2 0=前方から合成|1=後方から合成|2=色情報を上書き|3=輝度をアルファ値として上書き|"
          "4=輝度をアルファ値として乗算",
          "画像 #22 none notify", "ループ画像 #5 on", "ループ再生 #5 on"}},
        {maker<Effect::ShapeFilter>(),
         "シャープ 3 1 1 [加工] filter-object",
         {"強さ #1 50 0 800 0.1", "範囲 #1 5 0 100 1"}},
        {maker<Effect::NoiseReductionFilter>(),
         "ノイズ除去 3 1 1 [加工] filter-object",
         {"強さ #1 100 0 100 0.1", "範囲 #1 2 1 8 1", "しきい値 #1 20 0 200 1"}},
        {maker<Effect::DeinterlaceFilter>(),
         "インターレース解除 3 1 1 [加工] filter-object",
         {"解除方法 #11 =0 0=奇数|1=偶数|2=二重化"}},
        {maker<Effect::NoiseFilter>(),
         "ノイズ 3 1 1 [加工] filter-object",
         {"強さ #1 100 0 200 0.1", "速度X #1 0 -800 800 0.1", "速度Y #1 0 -800 800 0.1", "変化速度 #1 0 0 800 0.1",
          "周期X #1 1 0 100 0.01", "周期Y #1 1 0 100 0.01", "しきい値 #1 0 0 100 0.1", "シード #0 0 0 100",
          "合成モード #11 =0 0=アルファ値と乗算|1=明るさと乗算",
          "ノイズの種類 #11 =0 0=Type1|1=Type2|2=Type3|3=Type4|4=Type5|5=Type6"}},
        {maker<Effect::MosaicFilter>(),
         "モザイク 3 1 1 [加工] filter-object",
         {"サイズ #1 12 1 2000 1", "タイル風 #5 off"}},
        {maker<Effect::FadeFilter>(),
         "フェード 3 1 1 [切り替え効果]",
         {"イン #1 0.5 0 10 0.01", "アウト #1 0.5 0 10 0.01"}},
        {maker<Effect::SceneChange>(),
         "シーンチェンジ 4 1 5 [シーンチェンジ] filter-object reads-frame",
         {"種類 #11 =0 0=クロスフェード|1=暗転|2=ホワイトアウト|3=スライス|4=ランダムライン|5=スライド|6=押し出し|"
          "7=スワップ|8=縮小回転|9=回転|10=キューブ回転|11=放射ブラー|12=ぼかし notify",
          "角度 #1 0 0 360 1", "分割数 #1 5 2 1000 1", "ぼかし #1 2 0 100 1", "縦方向 #5 off", "反転 #5 off",
          "縦横比固定 #5 on"}},
        {maker<Effect::CameraLight>(),
         "並行光源(カメラ制御) 3 4 4 [カメラ制御]",
         {"緯度 #1 0 -3600 3600 0.01", "経度 #1 0 -3600 3600 0.01", "傾き #1 0 -3600 3600 0.01",
          "明るさ #1 50 0 200 0.01", "色 #10 ffffff", "影を付ける #5 on notify", "影の範囲 #0 20000 1000 100000"}},
        {maker<Effect::CameraLightAmbient>(),
         "環境光(カメラ制御) 3 4 4 [カメラ制御]",
         {"明るさ #1 50 0 200 0.01", "色 #10 ffffff"}},
        {maker<Effect::CameraLightBloom>(),
         "ライトブルーム(カメラ制御) 3 4 4 [カメラ制御]",
         {"強さ #1 100 0 500 0.1", "拡散 #1 400 0 2000 1"}},
        {maker<Effect::MaterialSetting>(), "材質設定(カメラ制御) 3 1 1 [カメラ制御]", {"光沢度 #1 70 0 100 1"}},
        {maker<Effect::CameraOption>(),
         "カメラ制御オプション 3 1 1 [カメラ制御]",
         {"オブジェクトの向き #11 =0 0=標準|3=カメラの方を向く", "裏面を表示しない #5 off"}},
        {maker<Effect::AudioFadeFilter>(),
         "音量フェード 3 2 2 [音声効果] filter-object",
         {"イン #1 0.5 0 10 0.01", "アウト #1 0.5 0 10 0.01"}},
        {maker<Effect::AudioMonoFilter>(), "モノラル化 3 2 2 [音声効果] filter-object", {"比率 #1 0 -100 100 0.01"}},
        {maker<Effect::AudioVolume>(),
         "音量調整 3 2 2 [音声効果] filter-object",
         {"音量 #1 100 0 1000 0.01", "左右 #1 0 -100 100 0.01"}},
        {maker<Effect::FilterObject>(), "フィルタオブジェクト 4 3 3 [] filter-object", {}},
    };
    return table;
}

TEST_F(ControlColorDeclaration, EveryClassDeclaresItsRegistryFieldsAndItemsInOrder) {
    for (const Declaration& declaration : declarations()) {
        const std::shared_ptr<Effect::EffectBase> effect = declaration.make();
        SCOPED_TRACE(catalogueText(*effect));
        EXPECT_EQ(catalogueText(*effect), declaration.catalogue);
        std::vector<std::string> items;
        // Collects the descriptions first and compares them in one go, so a failure shows the
        // whole item list and an inserted or missing item can be told from a changed one.
        for (const Effect::EffectItem* item : effect->items) items.push_back(describe(*item));
        EXPECT_THAT(items, ElementsAreArray(declaration.items));

        // A new instance is another object of the same effect with the same declaration.
        const std::shared_ptr<Effect::EffectBase> copy = effect->newInstance();
        ASSERT_NE(copy, effect);
        EXPECT_EQ(copy->name, effect->name) << "instances of one effect share the very name pointer";
        EXPECT_NE(copy->instanceNumber, effect->instanceNumber);
        // This has to be an ASSERT: the loop below indexes the copy with the original's count and
        // would run past the end of a shorter list.
        ASSERT_EQ(copy->items.size(), effect->items.size());
        for (std::size_t i = 0; i < effect->items.size(); ++i) {
            // The items must be separate objects with equal contents. If the two instances shared
            // an item, editing one effect would change the other.
            EXPECT_NE(copy->items[i], effect->items[i]);
            EXPECT_TRUE(copy->items[i]->equals(*effect->items[i])) << i;
        }
    }
}

// Gives an item a value other than its declared one (for a colour that may be unset: the other state).
void changeValue(Effect::EffectItem& item) {
    // As in describe, derived items are caught by their base: layer items take this number branch
    // and layer ranges the integer branch. Whatever the kind, the new value has to be one the item
    // may hold, or reading it back could give something else for a good reason.
    if (auto* value = dynamic_cast<Effect::EffectItemNumber*>(&item)) {
        const double scale = value->scale();
        // Picks the maximum, or the minimum where the default already is the maximum. 音量 goes from
        // 100 to 1000, while R of the extended colour, at 255 of 255, goes to 0. The limits are
        // scaled numbers and setValue takes unscaled ones, hence the division.
        const double target = value->defaultValue() != value->maximum() ? value->maximum() : value->minimum();
        value->setValue(target / scale, 0);
    } else if (auto* integer = dynamic_cast<Effect::EffectItemInteger*>(&item)) {
        // Compares with the current value, not the default: 繰り返し goes from 1 to 100, and an
        // integer already at its maximum goes to its minimum.
        integer->value = integer->value != integer->maximum ? integer->maximum : integer->minimum;
    } else if (auto* check = dynamic_cast<Effect::EffectItemCheck*>(&item)) {
        check->value = check->value ? 0 : 1;
    } else if (auto* select = dynamic_cast<Effect::EffectItemSelect*>(&item)) {
        // The highest value of the list, or the smallest if that one is already chosen: 合成モード of
        // the image composition goes from 2 to 4. The list must not be empty, since its last entry
        // is read without a check.
        const std::int32_t last = select->list->byValue.rbegin()->first;
        select->value = select->value != last ? last : select->list->smallestValue();
    } else if (auto* color = dynamic_cast<Effect::EffectItemColor*>(&item)) {
        // This branch exists for optional colours that start out set, such as 開始色. An optional
        // colour that starts unset and a plain colour both receive a definite RGB value instead.
        if (color->type == Effect::EffectItemColor::kTypeOptional && !color->noColor) {
            color->fromString("");
        } else {
            color->setRgb(0x12ab5c);
        }
    } else if (auto* group = dynamic_cast<Effect::EffectItemNumberGroup*>(&item)) {
        // Clearing the link is a change because each group in the table is declared linked.
        group->linked = 0;
    } else if (auto* mask = dynamic_cast<Effect::EffectItemMaskSelect*>(&item)) {
        mask->setFilePath(L"masks\\star.png");
    } else if (auto* media = dynamic_cast<Effect::EffectItemMediaFile*>(&item)) {
        media->setFilePath(L"clips\\intro.avi");
    } else {
        // An item kind without a branch fails the test at once. Left unchanged, it would go
        // through the round trip at its declared value and prove nothing.
        ADD_FAILURE() << "no value change for " << describe(item);
    }
}

TEST_F(ControlColorDeclaration, EveryItemReadsBackFromTheSectionText) {
    for (const Declaration& declaration : declarations()) {
        SCOPED_TRACE(declaration.catalogue);
        // The values are changed first because a newly made effect already holds the declared
        // ones: an item that was not written or not read would otherwise look as if it had
        // survived.
        expectItemsSurviveParameterText(declaration.make, changeValue);
    }
}

// A registry of these classes only, in a temporary program folder.
class ControlColorRegistry : public ControlColorDeclaration {
protected:
    // The registry tests see just these six classes. A class added here also becomes a candidate
    // for the menu list that EntriesAnswerTheDeclaredFields compares in full. Both registration
    // functions are static because the catalogue takes their addresses.
    static void registerEffects(Effect::EffectService& service) {
        service.registerEffect<Effect::GroupControl>(Effect::GroupControl::typeName);
        service.registerEffect<Effect::TimeControl>(Effect::TimeControl::typeName);
        service.registerEffect<Effect::SceneChange>(Effect::SceneChange::typeName);
        service.registerEffect<Effect::CameraLight>(Effect::CameraLight::typeName);
        service.registerEffect<Effect::ColorFilter>(Effect::ColorFilter::typeName);
        service.registerEffect<Effect::FilterObject>(Effect::FilterObject::typeName);
    }
    static void registerMovements(Effect::EffectService& service) { service.registerBuiltinMovements(); }

    void SetUp() override {
        // The base goes first so that the figure list is installed before the registry and its
        // effects come into being.
        ControlColorDeclaration::SetUp();
        program.emplace(Effect::EffectService::Catalogue{&registerMovements, &registerEffects});
        // A borrowed pointer into the program, valid until TearDown resets it.
        registry = &program->service();
    }
    void TearDown() override {
        // The reverse of SetUp: drop the borrowed pointer, destroy the registry with its
        // prototypes, and let the base remove the item sources last, so that they are still
        // installed while effects are being destroyed.
        registry = nullptr;
        program.reset();
        ControlColorDeclaration::TearDown();
    }

    // Optional, so that the registry is built in SetUp after the base has run; as a plain member
    // it would be constructed together with the fixture, before the sources are installed.
    std::optional<TestRegistry> program;
    Effect::EffectService* registry = nullptr;
};

TEST_F(ControlColorRegistry, EntriesAnswerTheDeclaredFields) {
    // Checked before the rows because an error during registration would explain every later
    // mismatch.
    EXPECT_THAT(program->errors, ElementsAre());
    struct Row {
        const wchar_t* key;
        std::uint8_t kind, media, subMedia;
        bool filterObjectUsable, filterObject;
    };
    const Row rows[] = {
        {L"グループ制御", 4, 1, 1, false, false},  {L"時間制御(オブジェクト)", 4, 3, 5, false, false},
        {L"シーンチェンジ", 4, 1, 5, true, false}, {L"並行光源(カメラ制御)", 3, 4, 4, false, false},
        {L"色調補正", 3, 1, 1, true, false},       {L"フィルタオブジェクト", 4, 3, 3, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(System::wideToUtf8(row.key));
        Effect::EffectDefine* define = registry->tryFindEffect(row.key);
        // Stops here for a missing entry, since the checks below dereference the pointer.
        ASSERT_NE(define, nullptr);
        EXPECT_EQ(define->getKind(), row.kind);
        EXPECT_EQ(define->getMedia(), row.media);
        EXPECT_EQ(define->getSubMedia(), row.subMedia);
        EXPECT_EQ(define->isFilterObjectUsable(), row.filterObjectUsable);
        EXPECT_EQ(define->isFilterObject(), row.filterObject) << "only the filter object marks its entry";
    }
    // The menus for scene changes (kind 4) list only the scene change of these; the filter object is never
    // offered as an effect.
    std::vector<std::wstring> sceneChanges;
    for (Effect::EffectMenuDefine* entry : registry->getEffectMenuList(4, 0)) sceneChanges.push_back(entry->getName());
    // ElementsAre demands exactly this one entry. The group control, the time control and the
    // filter object also answer kind 4 above, so an entry's kind alone does not put it into this
    // list.
    EXPECT_THAT(sceneChanges, ElementsAre(L"シーンチェンジ"));
}

// Checks the values the registry gives its prototype, which differ from the bare class: the
// declaration table has 位置 with a default of 0, while the prototype moves from 0 to 100.
TEST_F(ControlColorRegistry, TimeControlPrototypeRunsThroughItsObjectOnce) {
    Effect::EffectDefine& define = registry->findEffect(L"時間制御(オブジェクト)");
    auto& prototype = dynamic_cast<Effect::TimeControl&>(*define.prototype);
    // Movements are compared by address, so the prototype must refer to the shared built-in
    // movement and not to an equal one.
    EXPECT_EQ(prototype.position.movement(), &Effect::Movements::linearSpeed());
    EXPECT_THAT(prototype.position.values(), ElementsAre(0, 100000)) << "0 and 100 at scale 1000";
    EXPECT_EQ(prototype.position.toString(), "0.000,100.000,直線移動(時間制御),0");

    // Halfway through an object of frames 100 to 200 the position is 50.
    const std::vector<std::int32_t> noMidpoints;
    const Effect::ObjectFrames object{100, 200, noMidpoints};
    // Frame 150 is 50 of 100 frames into the object, so a linear run from 0 to 100 gives 50.
    EXPECT_DOUBLE_EQ(prototype.position.getValue(Effect::FrameContext::at(object, 150)), 50.0);

    // New instances take the prototype's values through setItemData, as the edit model applies them.
    const std::shared_ptr<Effect::EffectBase> instance = define.createEffect();
    // The values are passed on in a separate step after creation. Comparing the texts then covers
    // the movement and both of its end values together.
    instance->setItemData(prototype);
    EXPECT_EQ(dynamic_cast<Effect::TimeControl&>(*instance).position.toString(), prototype.position.toString());
}

// Compares addresses, because callers must reach the effect's own item: a copy would have the same
// name and type but would not follow later edits.
TEST_F(ControlColorDeclaration, ControlsNameTheirLayerRangeItem) {
    Effect::GroupControl group;
    Effect::GroupAudioControl audioGroup;
    Effect::CameraControl camera;
    Effect::TimeControl time;
    EXPECT_EQ(group.getLayerRange(), &group.layerRange);
    EXPECT_EQ(audioGroup.getLayerRange(), &audioGroup.layerRange);
    EXPECT_EQ(camera.getLayerRange(), &camera.layerRange);
    EXPECT_EQ(time.getLayerRange(), &time.layerRange);
    EXPECT_EQ(group.getLayerRange()->name, L"対象レイヤー数");
    EXPECT_EQ(group.getLayerRange()->type, Effect::EffectItemLayerRange::kType);
}

// Builds the notice sent after an item's value has been changed. The request points at the item
// without owning it, so the item has to outlive the request, and the caller writes the new value
// before sending it.
Effect::ItemCommandRequest itemChanged(Effect::EffectItem& item) {
    Effect::ItemCommandRequest request;
    request.kind = Effect::ItemCommandRequest::ItemChanged;
    request.item = &item;
    return request;
}

TEST_F(ControlColorDeclaration, CameraLightShowsShadowRangeOnlyWithShadows) {
    Effect::CameraLight light;
    // Row visibility is worked out on request from the current values, so it is asked for once
    // before the first check. The light starts with its shadow on, hence the visible row.
    light.updateItemVisibility();
    EXPECT_EQ(light.shadowRange.controlKind(), Effect::ControlKind::Integer);
    light.shadow.value = 0;
    auto request = itemChanged(light.shadow);
    // The result says whether the effect answers this kind of request. The rows are checked after
    // a separate call of updateItemVisibility, which reads the new shadow value.
    EXPECT_TRUE(light.itemCommand(request));
    light.updateItemVisibility();
    EXPECT_EQ(light.shadowRange.controlKind(), Effect::ControlKind::None);
    EXPECT_EQ(light.shadowRange.toString(), "20000") << "a hidden row is still saved";

    // The same request with just its kind altered. It still names the shadow item, so the refusal
    // depends on the kind and not on a missing item.
    request.kind = Effect::ItemCommandRequest::FileDropped;
    EXPECT_FALSE(light.itemCommand(request));
}

TEST_F(ControlColorDeclaration, EdgeChecksExcludeEachOther) {
    Effect::EdgeFilter edge;
    // Turning alpha edges on while luminance edges are on turns luminance edges off, and the reverse.
    edge.alphaEdges.value = 1;
    // Luminance edges are on by default, so at this point both checks are on. The command has to
    // tell from request.item which of the two was just turned on and clear the other.
    auto request = itemChanged(edge.alphaEdges);
    EXPECT_TRUE(edge.itemCommand(request));
    EXPECT_EQ(edge.luminanceEdges.value, 0);
    EXPECT_EQ(edge.alphaEdges.value, 1);

    edge.luminanceEdges.value = 1;
    request = itemChanged(edge.luminanceEdges);
    EXPECT_TRUE(edge.itemCommand(request));
    EXPECT_EQ(edge.luminanceEdges.value, 1);
    EXPECT_EQ(edge.alphaEdges.value, 0);

    // Turning one off leaves both off (colour edges).
    edge.luminanceEdges.value = 0;
    // The request still names the luminance check, which has just been turned off. Clearing a
    // check must not switch its partner on, because both off is a valid state of its own.
    EXPECT_TRUE(edge.itemCommand(request));
    EXPECT_EQ(edge.luminanceEdges.value, 0);
    EXPECT_EQ(edge.alphaEdges.value, 0);

    Effect::ItemCommandRequest other;
    other.kind = Effect::ItemCommandRequest::ObjectSplit;
    EXPECT_FALSE(edge.itemCommand(other));
}

// Puts the scene change's type list back to the built-in transitions when a test ends.
struct TransitionNames {
    // A destructor also runs when a failed ASSERT leaves the test early. If the names stayed
    // installed, scene changes made later in the same process would list types 13 and 14, and the
    // declaration table, which ends at 12, would no longer match.
    ~TransitionNames() { Effect::SceneChange::setTransitionNames({}); }
};

// Sets the type directly, recomputes the visibility and returns the names of the visible rows in
// declaration order. The type row itself is left out, so a transition without settings gives an
// empty list. Calls on one object build on each other, which lets a test see rows being hidden
// again.
std::vector<std::string> shownRows(Effect::SceneChange& change, std::int32_t type) {
    change.type.value = type;
    change.updateItemVisibility();
    std::vector<std::string> shown;
    for (Effect::EffectItem* item : change.items) {
        if (item != &change.type && item->controlKind() != Effect::ControlKind::None) {
            shown.push_back(System::wideToUtf8(item->name));
        }
    }
    return shown;
}

TEST_F(ControlColorDeclaration, SceneChangeShowsTheRowsOfItsTransition) {
    TransitionNames restore;
    // The names are installed before the scene change is made, because an instance keeps the list
    // it was made with. The built-in types are 0 to 12, so these two become 13 and 14.
    Effect::SceneChange::setTransitionNames({L"円ワイプ", L"時計回り"});
    Effect::SceneChange change;
    EXPECT_THAT(shownRows(change, 0), ElementsAre()) << "クロスフェード uses no row";
    EXPECT_THAT(shownRows(change, 3), ElementsAre("分割数", "縦方向", "反転")) << "スライス";
    EXPECT_THAT(shownRows(change, 4), ElementsAre("分割数", "縦方向")) << "ランダムライン";
    EXPECT_THAT(shownRows(change, 5), ElementsAre("角度", "反転")) << "スライド";
    EXPECT_THAT(shownRows(change, 8), ElementsAre("反転")) << "縮小回転";
    EXPECT_THAT(shownRows(change, 10), ElementsAre("縦方向", "反転")) << "キューブ回転";
    EXPECT_THAT(shownRows(change, 12), ElementsAre()) << "ぼかし";
    EXPECT_THAT(shownRows(change, 14), ElementsAre("反転", "縦横比固定")) << "a wipe";
    EXPECT_THAT(shownRows(change, 0), ElementsAre()) << "rows hidden again when the type changes back";

    auto request = itemChanged(change.type);
    EXPECT_TRUE(change.itemCommand(request));
}

TEST_F(ControlColorDeclaration, SceneChangeTypesContinueWithTheTransitionList) {
    TransitionNames restore;
    Effect::SceneChange before;  // made with the list as it was
    Effect::SceneChange::setTransitionNames({L"円ワイプ", L"時計回り"});
    Effect::SceneChange change;
    EXPECT_EQ(change.type.list->nameOf(12), std::wstring(L"ぼかし"));
    EXPECT_EQ(change.type.list->nameOf(13), std::wstring(L"円ワイプ"));
    // An added transition's value is 13 plus its index in the installed list, so the second name,
    // at index 1, is 14.
    EXPECT_EQ(change.type.list->nameOf(14), std::wstring(L"時計回り"));

    // A wipe is saved by its name and read back to its value.
    change.type.fromString("時計回り");
    // The name is what gets saved, not the number, since the number depends on the order of the
    // installed list.
    EXPECT_EQ(change.type.value, 14);
    EXPECT_EQ(change.type.toString(), "時計回り");

    // An instance made before keeps a list that still names everything it can hold.
    EXPECT_FALSE(before.type.list->containsValue(13));
    before.type.fromString("円ワイプ");
    EXPECT_EQ(before.type.value, 0) << "unknown there: the value stays";
    EXPECT_EQ(before.type.toString(), "クロスフェード");
}

TEST_F(ControlColorDeclaration, ImageCompositeShowsLoopPlaybackForMovingSources) {
    Effect::ImageComposite composite;
    struct Case {
        const char* label;
        std::function<void(Effect::EffectItemMediaFile&)> choose;
        bool shown;
    };
    const Case cases[] = {
        {"nothing chosen", [](Effect::EffectItemMediaFile&) {}, false},
        {"a still image", [](Effect::EffectItemMediaFile& m) { m.setFilePath(L"photos\\Sky.PNG"); }, false},
        {"a video file", [](Effect::EffectItemMediaFile& m) { m.setFilePath(L"clips\\intro.avi"); }, true},
        {"a temporary image", [](Effect::EffectItemMediaFile& m) { m.fromString("*buffer"); }, false},
        {"a scene", [](Effect::EffectItemMediaFile& m) { m.scene = 2; }, true},
    };
    // Each case gets a new effect, so a path or scene chosen by one case cannot decide the next.
    // The upper-case extension of the still image also shows that case is ignored when types are
    // compared.
    for (const Case& c : cases) {
        Effect::ImageComposite fresh;
        c.choose(fresh.image);
        fresh.updateItemVisibility();
        EXPECT_EQ(fresh.loopPlayback.controlKind() != Effect::ControlKind::None, c.shown) << c.label;
    }

    // The input service's image types decide which files are still.
    Effect::StillImageExtensions::install([] { return std::vector<std::wstring>{L"avi"}; });
    composite.image.setFilePath(L"clips\\intro.avi");
    composite.updateItemVisibility();
    EXPECT_EQ(composite.loopPlayback.controlKind(), Effect::ControlKind::None);

    auto request = itemChanged(composite.image);
    EXPECT_TRUE(composite.itemCommand(request));
}

TEST_F(ControlColorDeclaration, UntilTheInputServiceSpeaksTheStillImagesAreWhatTheImageServiceDecodes) {
    std::vector<std::wstring> still = Effect::StillImageExtensions::current();
    std::vector<std::wstring> decoded = Media::ImageService::fileExtensions();
    // Both lists are sorted because the two sides need to agree on the set of extensions, not on
    // their order.
    std::sort(still.begin(), still.end());
    std::sort(decoded.begin(), decoded.end());
    EXPECT_EQ(still, decoded);
    EXPECT_TRUE(Effect::StillImageExtensions::isStillImage(L"photos\\Sky.JPEG"));
    EXPECT_FALSE(Effect::StillImageExtensions::isStillImage(L"photos\\Sky.tga")) << "nothing here decodes it";
}

TEST_F(ControlColorDeclaration, ReferencedScenesAndDroppedFiles) {
    Effect::ImageComposite composite;
    EXPECT_EQ(composite.getReferenceScene(), -1);
    composite.image.scene = 3;
    EXPECT_EQ(composite.getReferenceScene(), 3);
    // Choosing a file has to reset the scene number set above. Otherwise the effect would go on
    // reporting a dependency on scene 3, which it no longer uses.
    composite.image.setFilePath(L"clips\\intro.avi");
    EXPECT_EQ(composite.getReferenceScene(), -1) << "a file replaces the scene";

    // The filter text holds a label and a pattern, each ended by a null character, so its length
    // is given: 19 for the label, 11 for the pattern and 2 nulls make 32. Without the length the
    // string would stop at the first null and hold just the label.
    composite.image.fileFilter = std::wstring(L"Image (*.png;*.avi)\0*.png;*.avi\0", 32);
    EXPECT_TRUE(composite.canDropFile({L"a\\b.png"}));
    EXPECT_FALSE(composite.canDropFile({L"a\\b.txt"}));
    EXPECT_FALSE(composite.canDropFile({L"a\\b.png", L"a\\c.png"})) << "one source only";
    EXPECT_FALSE(composite.canDropFile({}));

    Effect::PartEffect part;
    // The mask must point at the check of its own effect instance, so the address is compared and
    // not the value.
    EXPECT_EQ(part.mask.fitSceneLength, &part.fitSceneLength) << "the mask's companion check";
    EXPECT_EQ(part.mask.toString(), "円");
    EXPECT_EQ(part.getReferenceScene(), -1);
    // The mask accepts an image whatever the case of its extension, and refuses a video and a name
    // without an extension.
    EXPECT_TRUE(part.canDropFile({L"masks\\star.PNG"}));
    EXPECT_FALSE(part.canDropFile({L"clips\\intro.avi"}));
    EXPECT_FALSE(part.canDropFile({L"masks\\star"}));
}

TEST_F(ControlColorDeclaration, ExpandedColourBytesAreRoundedAtTheTime) {
    Effect::ExpandedColorFilter filter;
    filter.red.assignMovement(Effect::Movements::find(L"直線移動"));
    // The second point has to exist before the value at index 1 can be set, so the count comes
    // before the values.
    filter.red.setPointCount(2);
    filter.red.setValue(0, 0);
    filter.red.setValue(255, 1);
    filter.green.setValue(7, 0);
    const std::vector<std::int32_t> noMidpoints;
    const Effect::ObjectFrames object{0, 10, noMidpoints};
    // Red runs from 0 to 255 over frames 0 to 10, so frame 5 gives 127.5. Green has a single fixed
    // value, and blue is left untouched to show its default of 255.
    EXPECT_THAT(filter.getColorBytes(Effect::FrameContext::at(object, 5)), ElementsAre(128, 7, 255))
        << "127.5 rounds half away from zero";
    // The last frame gives exactly the end value: progress is measured against the 10 frames
    // between start and end, not against the 11 frames counted with both ends.
    EXPECT_THAT(filter.getColorBytes(Effect::FrameContext::at(object, 10)), ElementsAre(255, 7, 255));
}

}  // namespace
