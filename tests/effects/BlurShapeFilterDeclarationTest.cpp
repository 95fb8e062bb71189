// The blur, light, decoration, clipping, mask, distortion, layout and script-control filters as
// declarations: registry fields, every item in order with kind, default text, range, step, row and notify
// flag (the project-file format), every item through the parameter text and back, the option lists, the
// rows that follow 変形方法 and the items that other items point at.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "edit/EditSection.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemLayerObject.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemMediaFile.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemText.h"
#include "effects/AngleClipFilter.h"
#include "effects/BevelFilter.h"
#include "effects/BloomFilter.h"
#include "effects/BlurDirectionFilter.h"
#include "effects/BlurFilter.h"
#include "effects/BokashiFilter.h"
#include "effects/BokehFilter.h"
#include "effects/BorderBlurFilter.h"
#include "effects/BorderFilter.h"
#include "effects/ClipFilter.h"
#include "effects/ColorShiftFilter.h"
#include "effects/DeclarationTable.h"
#include "effects/DiffusionFilter.h"
#include "effects/DisplacementFilter.h"
#include "effects/DropShadowFilter.h"
#include "effects/FlashFilter.h"
#include "effects/FrameLineFilter.h"
#include "effects/GlowFilter.h"
#include "effects/ImageLoop.h"
#include "effects/LightFilter.h"
#include "effects/LineClipFilter.h"
#include "effects/MaskFilter.h"
#include "effects/MotionBlurFilter.h"
#include "effects/ObjectDivide.h"
#include "effects/PolarFilter.h"
#include "effects/QuakeFilter.h"
#include "effects/RasterFilter.h"
#include "effects/ResizeFilter.h"
#include "effects/RippleFilter.h"
#include "effects/ScriptEdit.h"
#include "effects/WipeFilter.h"
#include "render/CacheService.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace {

using Effect::EffectBase;
using namespace DeclarationTest;

// The figures and media types as the render resources and the media readers would offer them.
const ::testing::Environment* const sourcesEnvironment = installSourcesForAllTests(std::make_shared<FakeSources>([] {
    // The lambda runs while this namespace-scope constant is initialised, so the lists are in
    // place before the first test body. Filters that take their figures or file types from these
    // sources depend on that.
    FakeSources::Lists lists;
    lists.figures = builtinFigureNames();
    // Appended after the built-in names, so it takes the last index. The lens shape test relies on
    // this order: nine names in all, with 雲 at index 8.
    lists.figures.push_back(L"雲");  // an SVG figure of %Figure%
    // Description and pattern are separated by a NUL, and two NULs end the list. It has to stay an
    // array, because the next line takes its length from sizeof, which a pointer would not give.
    static const wchar_t filter[] = L"ImageFile (*.png;*.bmp)\0*.png;*.bmp\0\0";
    // The length is passed because a string built from the bare pointer would stop at the first
    // embedded NUL, after the 23 characters of the description. The array holds 38 characters: 23
    // + 1, 11 for the patterns, the two written NULs and the literal's own terminator. Taking off
    // 1 drops that terminator and keeps the two written NULs, which leaves 37.
    lists.mediaFilter = std::wstring(filter, sizeof filter / sizeof filter[0] - 1);
    return lists;
}()));

// One filter's expected declaration. The tests build a fresh effect from it for each check, so
// nothing one test does to an effect carries over to the next.
struct Case {
    const char* label;
    // Called whenever an instance is needed. The table itself holds no effects, only the means to
    // make them.
    Maker make;
    // Compared with the effect's name and must differ from every other key in the table.
    const wchar_t* key;
    const wchar_t* category;
    // Compared with filterObjectUsable != 0, so any nonzero flag in the effect counts as true.
    bool filterObject;
    // In declaration order, which is part of the check: name, kind, default text, minimum,
    // maximum, step, then a row or notify flag. Kinds without a range stop after the default text.
    // To reach the flag, a row without a range has to fill the three numbers with 0, as 変形方法 does.
    std::vector<Row> rows;
};

// Every class is a video filter (kind 3, media 1, sub-media 1).
std::vector<Case> cases() {
    // In number rows the default text carries as many decimals as the step: 1 goes with "5", 0.1
    // with "0.0", 0.001 with "0.000". A changed step therefore needs a changed text as well. The
    // group row stands directly after the two coordinates it links, and integer rows give a range
    // but no step.
    return {
        {"BokashiFilter",
         maker<Effect::BokashiFilter>(),
         L"ぼかし",
         L"ぼかし",
         true,
         {
             {L"範囲", kNumber, "5", 0, 1000, 1},
             {L"縦横比", kNumber, "0.00", -100, 100, 0.01},
             {L"光の強さ", kNumber, "0.0", 0, 60, 0.1},
             {L"サイズ固定", kCheck, "0"},
         }},
        {"BorderBlurFilter",
         maker<Effect::BorderBlurFilter>(),
         L"境界ぼかし",
         L"ぼかし",
         false,
         {
             {L"範囲", kNumber, "5", 0, 1000, 1},
             {L"縦横比", kNumber, "0.00", -100, 100, 0.01},
             {L"透明度の境界をぼかす", kCheck, "0"},
         }},
        {"BlurFilter",
         maker<Effect::BlurFilter>(),
         L"放射ブラー",
         L"ぼかし",
         true,
         {
             {L"範囲", kNumber, "20.00", 0, 80, 0.01},
             {L"X", kNumber, "0.0", -2000, 2000, 0.1},
             {L"Y", kNumber, "0.0", -2000, 2000, 0.1},
             {L"サイズ固定", kCheck, "0"},
         }},
        {"BlurDirectionFilter",
         maker<Effect::BlurDirectionFilter>(),
         L"方向ブラー",
         L"ぼかし",
         true,
         {
             {L"範囲", kNumber, "20", 0, 1000, 1},
             {L"角度", kNumber, "50.00", -3600, 3600, 0.01},
             {L"サイズ固定", kCheck, "0"},
         }},
        {"BokehFilter",
         maker<Effect::BokehFilter>(),
         L"レンズブラー",
         L"ぼかし",
         true,
         {
             {L"範囲", kNumber, "5", 0, 1000, 1},
             {L"光の強さ", kNumber, "32.0", 0, 60, 0.1},
             {L"形状", kSelect, "円"},
             {L"サイズ固定", kCheck, "0"},
         }},
        {"MotionBlurFilter",
         maker<Effect::MotionBlurFilter>(),
         L"モーションブラー",
         L"ぼかし",
         true,
         {
             {L"間隔", kNumber, "1.00", 0, 100, 0.01},
             {L"分解能", kNumber, "10", 1, 100, 1},
             {L"残像", kCheck, "0"},
         }},
        {"GlowFilter",
         maker<Effect::GlowFilter>(),
         L"グロー",
         L"光効果",
         true,
         {
             {L"強さ", kNumber, "40.00", 0, 500, 0.01},
             {L"拡散", kNumber, "50", 0, 500, 1},
             {L"角度", kNumber, "25.00", -3600, 3600, 0.01},
             {L"しきい値", kNumber, "80.0", 0, 200, 0.1},
             {L"比率", kNumber, "100.0", 0, 100, 0.1},
             {L"ぼかし", kNumber, "1", 0, 50, 1},
             {L"形状", kSelect, "クロス(4本)"},
             {L"光色", kColorOrNone, ""},
             {L"光成分のみ", kCheck, "0"},
             {L"サイズ固定", kCheck, "0"},
         }},
        {"BloomFilter",
         maker<Effect::BloomFilter>(),
         L"発光",
         L"光効果",
         true,
         {
             {L"強さ", kNumber, "100.0", 0, 500, 0.1},
             {L"拡散", kNumber, "250", 10, 1000, 1},
             {L"しきい値", kNumber, "80.0", 0, 200, 0.1},
             {L"拡散速度", kNumber, "0", 0, 60, 1},
             {L"光色", kColorOrNone, ""},
             {L"サイズ固定", kCheck, "0"},
         }},
        {"FlashFilter",
         maker<Effect::FlashFilter>(),
         L"閃光",
         L"光効果",
         true,
         {
             {L"強さ", kNumber, "100.0", 0, 100, 0.1},
             {L"X", kNumber, "0.0", -2000, 2000, 0.1},
             {L"Y", kNumber, "0.0", -2000, 2000, 0.1},
             {L"合成モード", kSelect, "前方に合成"},
             {L"光色", kColorOrNone, ""},
             {L"サイズ固定", kCheck, "0"},
         }},
        {"DiffusionFilter",
         maker<Effect::DiffusionFilter>(),
         L"拡散光",
         L"光効果",
         true,
         {
             {L"強さ", kNumber, "50.0", 0, 100, 0.1},
             {L"拡散", kNumber, "12", 0, 500, 1},
             {L"サイズ固定", kCheck, "0"},
         }},
        {"LightFilter",
         maker<Effect::LightFilter>(),
         L"ライト",
         L"光効果",
         false,
         {
             {L"強さ", kNumber, "100.0", 0, 300, 0.1},
             {L"拡散", kNumber, "25", 0, 500, 1},
             {L"比率", kNumber, "0.0", -100, 100, 0.1},
             {L"逆光", kCheck, "0"},
             {L"色", kColor, "ffffff"},
         }},
        {"ColorShiftFilter",
         maker<Effect::ColorShiftFilter>(),
         L"色ずれ",
         L"光効果",
         true,
         {
             {L"ずれ幅", kNumber, "5.0", 0, 2000, 0.1},
             {L"角度", kNumber, "90.00", -3600, 3600, 0.01},
             {L"強さ", kNumber, "100", 0, 100, 1},
             {L"色ずれの種類", kSelect, "赤緑A"},
         }},
        {"ClipFilter",
         maker<Effect::ClipFilter>(),
         L"クリッピング",
         L"クリッピング",
         true,
         {
             {L"上", kNumber, "0", 0, 4000, 1},
             {L"下", kNumber, "0", 0, 4000, 1},
             {L"左", kNumber, "0", 0, 4000, 1},
             {L"右", kNumber, "0", 0, 4000, 1},
             {L"中心の位置を変更", kCheck, "0"},
         }},
        {"LineClipFilter",
         maker<Effect::LineClipFilter>(),
         L"斜めクリッピング",
         L"クリッピング",
         true,
         {
             {L"中心X", kNumber, "0.0", -5000, 5000, 0.1},
             {L"中心Y", kNumber, "0.0", -5000, 5000, 0.1},
             {L"Group", kGroup, "1"},
             {L"角度", kNumber, "0.00", -3600, 3600, 0.01},
             {L"ぼかし", kNumber, "1", 0, 2000, 1},
             {L"幅", kNumber, "0", -2000, 2000, 1},
         }},
        {"AngleClipFilter",
         maker<Effect::AngleClipFilter>(),
         L"扇クリッピング",
         L"クリッピング",
         true,
         {
             {L"中心X", kNumber, "0.0", -5000, 5000, 0.1},
             {L"中心Y", kNumber, "0.0", -5000, 5000, 0.1},
             {L"Group", kGroup, "1"},
             {L"基準角", kNumber, "0.00", -3600, 3600, 0.01},
             {L"範囲角", kNumber, "90.00", -360, 360, 0.01},
             {L"ぼかし", kNumber, "1", 0, 2000, 1},
             {L"基準角を中央にする", kCheck, "0"},
         }},
        {"MaskFilter",
         maker<Effect::MaskFilter>(),
         L"マスク",
         L"クリッピング",
         true,
         {
             {L"X", kNumber, "0.0", -5000, 5000, 0.1},
             {L"Y", kNumber, "0.0", -5000, 5000, 0.1},
             {L"Group", kGroup, "1"},
             {L"回転", kNumber, "0.00", -3600, 3600, 0.01},
             {L"サイズ", kNumber, "100", 0, 4000, 1},
             {L"縦横比", kNumber, "0.00", -100, 100, 0.01},
             {L"ぼかし", kNumber, "0", 0, 1000, 1},
             {L"マスクの種類", kMaskSelect, "円"},
             {L"シーンの長さを合わせる", kCheck, "0"},
             {L"マスクの反転", kCheck, "0"},
             {L"元のサイズに合わせる", kCheck, "0"},
         }},
        {"WipeFilter",
         maker<Effect::WipeFilter>(),
         L"ワイプ",
         L"切り替え効果",
         false,
         {
             {L"イン", kNumber, "0.50", 0, 10, 0.01},
             {L"アウト", kNumber, "0.50", 0, 10, 0.01},
             {L"ぼかし", kNumber, "2", 0, 100, 1},
             {L"ワイプの種類", kSelect, "ワイプ(円)"},
             {L"縦横比固定", kCheck, "1"},
             {L"反転(イン)", kCheck, "0"},
             {L"反転(アウト)", kCheck, "0"},
         }},
        {"RippleFilter",
         maker<Effect::RippleFilter>(),
         L"波紋",
         L"変形",
         true,
         {
             {L"中心X", kNumber, "0.0", -5000, 5000, 0.1},
             {L"中心Y", kNumber, "0.0", -5000, 5000, 0.1},
             {L"Group", kGroup, "1"},
             {L"幅", kNumber, "30.0", 1, 400, 0.1},
             {L"高さ", kNumber, "15.0", -400, 400, 0.1},
             {L"速度", kNumber, "150.0", -2000, 2000, 0.1},
             {L"波紋数", kInteger, "0", 0, 100},
             {L"波紋間隔", kInteger, "0", 0, 100},
             {L"増幅減衰回数", kInteger, "0", -100, 100},
         }},
        {"RasterFilter",
         maker<Effect::RasterFilter>(),
         L"ラスター",
         L"変形",
         true,
         {
             {L"横幅", kNumber, "100", 0, 2000, 1},
             {L"高さ", kNumber, "100", 0, 2000, 1},
             {L"周期", kNumber, "1.00", -40, 40, 0.01},
             {L"縦ラスター", kCheck, "0"},
             {L"ランダム振幅", kCheck, "0"},
         }},
        {"PolarFilter",
         maker<Effect::PolarFilter>(),
         L"極座標変換",
         L"変形",
         false,
         {
             {L"中心幅", kNumber, "0", 0, 2000, 1},
             {L"拡大率", kNumber, "100.00", 100, 800, 0.01},
             {L"回転", kNumber, "0.00", -3600, 3600, 0.01},
             {L"渦巻", kNumber, "0.000", -8, 8, 0.001},
         }},
        {"DisplacementFilter",
         maker<Effect::DisplacementFilter>(),
         L"ディスプレイスメントマップ",
         L"変形",
         true,
         {
             {L"X", kNumber, "0.0", -5000, 5000, 0.1},
             {L"Y", kNumber, "0.0", -5000, 5000, 0.1},
             {L"Group", kGroup, "1"},
             {L"回転", kNumber, "0.00", -3600, 3600, 0.01},
             {L"サイズ", kNumber, "200", 0, 4000, 1},
             {L"縦横比", kNumber, "0.000", -100, 100, 0.001},
             {L"ぼかし", kNumber, "5", 0, 1000, 1},
             {L"変形X", kNumber, "0.00", -5000, 5000, 0.01},
             {L"変形Y", kNumber, "0.00", -5000, 5000, 0.01},
             // A new instance shows only the amounts of its method, 移動変形.
             {L"拡大変形", kNumber, "0.00", -5000, 5000, 0.01, kNoRow},
             {L"拡大縦横", kNumber, "0.000", -100, 100, 0.001, kNoRow},
             {L"回転変形", kNumber, "0.00", -5000, 5000, 0.01, kNoRow},
             {L"変形方法", kSelect, "移動変形", 0, 0, 0, kNotify},
             {L"マップの種類", kMaskSelect, "円"},
             {L"シーンの長さを合わせる", kCheck, "0"},
             {L"元のサイズに合わせる", kCheck, "0"},
         }},
        {"QuakeFilter",
         maker<Effect::QuakeFilter>(),
         L"振動",
         L"アニメーション効果",
         false,
         {
             {L"X", kNumber, "10", -500, 500, 1},
             {L"Y", kNumber, "10", -500, 500, 1},
             {L"Z", kNumber, "0", -500, 500, 1},
             {L"周期", kNumber, "1", 1, 100, 1},
             {L"ランダムに強さを変える", kCheck, "1"},
             {L"複雑に振動", kCheck, "0"},
         }},
        {"ResizeFilter",
         maker<Effect::ResizeFilter>(),
         L"リサイズ",
         L"変形",
         false,
         {
             {L"拡大率", kNumber, "100.000", 0, 10000, 0.001},
             {L"X", kNumber, "100.000", 0, 10000, 0.001},
             {L"Y", kNumber, "100.000", 0, 10000, 0.001},
             {L"補間なし", kCheck, "0"},
             {L"ピクセル数でサイズ指定", kCheck, "0"},
         }},
        {"ImageLoop",
         maker<Effect::ImageLoop>(),
         L"画像ループ",
         L"配置",
         false,
         {
             {L"横回数", kNumber, "1", 1, 100, 1},
             {L"縦回数", kNumber, "1", 1, 100, 1},
             {L"オフセットX", kNumber, "0.000", -10000, 10000, 0.001},
             {L"オフセットY", kNumber, "0.000", -10000, 10000, 0.001},
             {L"個別オブジェクト", kCheck, "0"},
         }},
        {"ObjectDivide",
         maker<Effect::ObjectDivide>(),
         L"オブジェクト分割",
         L"配置",
         false,
         {
             {L"横分割数", kNumber, "10", 1, 100, 1},
             {L"縦分割数", kNumber, "10", 1, 100, 1},
         }},
        {"BorderFilter",
         maker<Effect::BorderFilter>(),
         L"縁取り",
         L"装飾",
         false,
         {
             {L"サイズ", kNumber, "5", 0, 500, 1},
             {L"ぼかし", kNumber, "5", 0, 100, 1},
             {L"縁色", kColor, "ffffff"},
             {L"パターン画像", kMediaFile, ""},
         }},
        {"FrameLineFilter",
         maker<Effect::FrameLineFilter>(),
         L"枠線",
         L"装飾",
         false,
         {
             {L"X", kNumber, "0", -1000, 1000, 1},
             {L"Y", kNumber, "0", -1000, 1000, 1},
             {L"サイズ", kNumber, "10", 0, 1000, 1},
             {L"丸み", kNumber, "0", 0, 1000, 1},
             {L"枠色", kColor, "ffffff"},
             {L"パターン画像", kMediaFile, ""},
         }},
        {"DropShadowFilter",
         maker<Effect::DropShadowFilter>(),
         L"ドロップシャドウ",
         L"装飾",
         false,
         {
             {L"X", kNumber, "-40", -1000, 1000, 1},
             {L"Y", kNumber, "24", -1000, 1000, 1},
             {L"濃さ", kNumber, "40.0", 0, 100, 0.1},
             {L"拡散", kNumber, "10", 0, 500, 1},
             {L"影色", kColor, "000000"},
             {L"影を別オブジェクトで描画", kCheck, "0"},
         }},
        {"BevelFilter",
         maker<Effect::BevelFilter>(),
         L"凸エッジ",
         L"装飾",
         false,
         {
             {L"幅", kNumber, "4", 0, 100, 1},
             {L"高さ", kNumber, "1.00", 0, 3, 0.01},
             {L"角度", kNumber, "45.00", -3600, 3600, 0.01},
         }},
        {"ScriptEdit",
         maker<Effect::ScriptEdit>(),
         L"スクリプト制御",
         L"アニメーション効果",
         false,
         {
             {L"スクリプト", kText, ""},
         }},
    };
}

TEST(BlurShapeFilterDeclaration, EveryEffectDeclaresItsFieldsAndItemsInOrder) {
    // Lives outside the loop so that a key is compared with those of all the cases before it, not
    // only within its own case.
    std::set<std::wstring> keys;
    // The loop keeps the returned vector alive until it ends, so the reference c stays valid
    // although cases() returns a temporary.
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.label);
        // Held as the base class: the fields checked below belong to every effect, whatever its
        // concrete class.
        const std::shared_ptr<EffectBase> effect = c.make();
        // Building a std::wstring makes this a comparison of characters. The check on newInstance
        // below compares the two name fields directly instead, since there the identity of the
        // name matters.
        EXPECT_EQ(std::wstring(effect->name), c.key);
        // insert reports false in second when the key is already in the set, so the second of two
        // equal keys fails under its own label.
        EXPECT_TRUE(keys.insert(c.key).second) << "registry keys are unique";
        EXPECT_EQ(effect->kind, EffectBase::kFilter);
        EXPECT_EQ(effect->media, EffectBase::kVideo);
        EXPECT_EQ(effect->subMedia, 1);
        EXPECT_EQ(std::wstring(effect->menuGroup), c.category);
        EXPECT_EQ(effect->filterObjectUsable != 0, c.filterObject);
        // Six flags in one check: with flags of 0 or 1 the sum is 0 exactly when all are clear. On
        // a failure the printed sum tells how many are set, not which ones.
        EXPECT_EQ(effect->displayHide + effect->displayLock + effect->disable + effect->readsFrame +
                      effect->objectOption + effect->changed,
                  0);
        // The registry recognises instances of one class by the very same name.
        EXPECT_EQ(effect->newInstance()->name, effect->name);

        // Takes the rows as a whole, so an item added to a filter needs its row at the same place
        // in the table above.
        expectItemsMatchRows(*effect, c.rows);
        // Filters move each number along one point list only.
        for (const Effect::EffectItem* item : effect->items) {
            // The cast gives null for checks, selects, colours and the other kinds, which have no
            // point list to look at.
            if (const auto* number = dynamic_cast<const Effect::EffectItemNumber*>(item)) {
                EXPECT_EQ(number->values().size(), 1u) << System::wideToUtf8(item->name);
            }
        }
    }
}

// A value other than the declared one for every item kind these effects use.
void changeValue(Effect::EffectItem& item) {
    using namespace Effect;
    // The casts are tried in turn and only the first that fits is acted on. An item of a kind not
    // named here would keep its declared value, so a new item kind in the table needs a branch of
    // its own.
    if (auto* number = dynamic_cast<EffectItemNumber*>(&item)) {
        // The limits are kept multiplied by the item's scale, while setValue takes the number as
        // shown. Dividing brings them back to shown units, and the cast to double keeps the
        // fraction of a limit that is not a whole number.
        const double lo = number->minimum() / static_cast<double>(number->scale());
        const double hi = number->maximum() / static_cast<double>(number->scale());
        // An uneven fraction, so that the result misses the declared default. The middle would
        // give 0 for every range of the form -n to n, which is the default of many of them. With
        // 0.37 a range of 0 to 80 gives 29.6 against a default of 20, and -100 to 100 gives -26
        // against 0. The last argument picks the first and only point of a filter's number.
        number->setValue(lo + (hi - lo) * 0.37, 0);
    } else if (auto* group = dynamic_cast<EffectItemNumberGroup*>(&item)) {
        // Group rows are declared with the text 1, so 0 is the value that differs.
        group->linked = 0;
    } else if (auto* check = dynamic_cast<EffectItemCheck*>(&item)) {
        // Flipped rather than set, because the declared value is not the same everywhere: 縦横比固定
        // starts at 1 and most checks at 0.
        check->value = check->value ? 0 : 1;
    } else if (auto* integer = dynamic_cast<EffectItemInteger*>(&item)) {
        // The integer items of the table start at 0 and end at 100, so the maximum is both a
        // change and the edge of the range.
        integer->value = integer->maximum;
    } else if (auto* select = dynamic_cast<EffectItemSelect*>(&item)) {
        // byValue is ordered by value, so its last entry is the highest option. No select in the
        // table starts on its last option: the glow shape, for one, goes from 1 to 6. The list
        // must not be empty, since an empty one has no last entry to read.
        select->value = select->list->byValue.rbegin()->first;
    } else if (auto* color = dynamic_cast<EffectItemColor*>(&item)) {
        // Three different bytes, so that exchanged colour channels would show. It also differs
        // from the declared ffffff, 000000 and the empty text of the items that may have no
        // colour.
        color->setRgb(0x123456);
    } else if (auto* mask = dynamic_cast<EffectItemMaskSelect*>(&item)) {
        // Moves the item from its declared figure 円 to a file. The space in the name has to come
        // through the parameter text too.
        mask->setFilePath(L"/masks/star shape.png");
    } else if (auto* media = dynamic_cast<EffectItemMediaFile*>(&item)) {
        // The declared text is empty, so any path is a change.
        media->setFilePath(L"/patterns/tile.png");
    } else if (auto* text = dynamic_cast<EffectItemText*>(&item)) {
        // Holds what a text format can most easily lose: a line break, characters outside ASCII,
        // an equals sign and a single backslash, which the literal writes as two.
        text->text = L"obj.ox = obj.ox + 1\n-- 二行目 \\ end";
    }
}

TEST(BlurShapeFilterDeclaration, EveryItemSurvivesTheParameterText) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.label);
        // Hands over the maker rather than an effect, so the helper can build the instances it
        // needs, and changeValue as the step that moves each item off its default.
        expectItemsSurviveParameterText(c.make, changeValue);
    }
}

// Returns the names in ascending order of value. As the values are checked to run from 0, a name's
// position in the result is also its option value, which lets the callers check both with one
// list.
std::vector<std::wstring> optionTexts(const Effect::EffectItemSelect& item) {
    std::vector<std::wstring> texts;
    // Counts along with the entries. With values 0, 1, 3 the third entry fails, since 2 is
    // expected there.
    std::int32_t expected = 0;
    for (const auto& [value, name] : item.list->byValue) {
        EXPECT_EQ(value, expected++) << "option values run from 0 without gaps";
        // Copies the name into a string of its own. The callers pass items of temporary effects,
        // which are gone once the statement ends.
        texts.emplace_back(name);
    }
    return texts;
}

TEST(BlurShapeFilterDeclaration, OptionLists) {
    using ::testing::ElementsAre;
    // The second name has value 1 and is the default in the table above. The last has value 6,
    // which kShapeLine has to match further down.
    EXPECT_THAT(optionTexts(Effect::GlowFilter().shape),
                ElementsAre(L"通常", L"クロス(4本)", L"クロス(6本)", L"クロス(8本)", L"クロス(10本)", L"クロス(12本)",
                            L"ライン"));
    EXPECT_THAT(optionTexts(Effect::FlashFilter().composite), ElementsAre(L"前方に合成", L"後方に合成", L"光成分のみ"));
    // The three channel pairs come first as A and then in the same order as B, so the B form of a
    // pair is its A value plus 3.
    EXPECT_THAT(optionTexts(Effect::ColorShiftFilter().type),
                ElementsAre(L"赤緑A", L"赤青A", L"緑青A", L"赤緑B", L"赤青B", L"緑青B"));
    // The positions are the numbers that the row visibility test sets: 0 moves, 1 scales, 2 turns.
    EXPECT_THAT(optionTexts(Effect::DisplacementFilter().method), ElementsAre(L"移動変形", L"拡大変形", L"回転変形"));

    // The lens shape offers the whole figure list, SVG figures included, by index.
    Effect::BokehFilter bokeh;
    // The eight built-in figures and the one added by the sources at the top of the tests. A new
    // built-in figure changes this count and the index below.
    EXPECT_EQ(optionTexts(bokeh.shape).size(), 9u);
    bokeh.shape.fromString("雲");
    EXPECT_EQ(bokeh.shape.value, 8);

    // Files store option names, so a list with the same names reads the same choice back.
    Effect::GlowFilter glow;
    glow.shape.fromString("ライン");
    EXPECT_EQ(glow.shape.value, Effect::GlowFilter::kShapeLine);
    // An unknown name must leave the value as it was. ライン is set beforehand because it is not the
    // default, クロス(4本), so falling back to the default would be noticed.
    glow.shape.fromString("no such shape");
    EXPECT_EQ(glow.shape.value, Effect::GlowFilter::kShapeLine);
}

TEST(BlurShapeFilterDeclaration, WipeTypesFollowTheTransitionList) {
    using ::testing::ElementsAre;
    // Before the render resources give their list, the built-in transitions are offered.
    EXPECT_THAT(optionTexts(Effect::WipeFilter().type),
                ElementsAre(L"ワイプ(円)", L"ワイプ(四角)", L"ワイプ(時計)", L"ワイプ(横)", L"ワイプ(縦)",
                            L"ワイプ(星型)", L"ワイプ(ハート)"));

    // Starts from the built-in names so that they keep the values 0 to 6 and the added name takes
    // 7.
    std::vector<std::wstring> names = Effect::WipeFilter::builtinTransitionNames();
    names.push_back(L"blinds");  // a PNG of %Transition%
    // The list belongs to the class, not to one filter. It is set before wipe is made, because the
    // filter is meant to offer the names known when it is constructed.
    Effect::WipeFilter::setTransitionNames(names);
    Effect::WipeFilter wipe;
    EXPECT_EQ(optionTexts(wipe.type).size(), 8u);
    wipe.type.fromString("blinds");
    EXPECT_EQ(wipe.type.value, 7);
    // The way back matters as much as reading: the text has to be the option's name, not its
    // number 7.
    EXPECT_EQ(wipe.type.toString(), "blinds");

    // An empty list would leave the default value without a name that a file could hold.
    Effect::WipeFilter::setTransitionNames({});
    // A filter made after the empty list was given still has a name for its value 0.
    EXPECT_EQ(Effect::WipeFilter().type.toString(), "ワイプ(円)");
    // Puts the shared list back for the tests that run later in the same process. The checks above
    // are all EXPECTs, so a failed one does not skip this line.
    Effect::WipeFilter::setTransitionNames(Effect::WipeFilter::builtinTransitionNames());
}

// The edit section as an effect's item command sees it.
class TestSection : public Edit::EditSection {
public:
    // The tests only read back the request fields of the section, so it is made with null for both
    // arguments.
    TestSection() : EditSection(nullptr, nullptr) {}
};

TEST(BlurShapeFilterDeclaration, DisplacementShowsTheAmountsOfItsMethod) {
    struct Expected {
        std::int32_t method;
        bool move, scale, turn;
    };
    // One instance goes through all the methods, so that rows hidden by one step have to come back
    // in a later one.
    Effect::DisplacementFilter effect;
    // The order starts away from the default method 0 and reaches 1 twice, once from 2 and once
    // from 0. That shows the rows depend on the method alone and not on the one before it.
    for (const Expected& e : {Expected{2, false, false, true}, Expected{1, false, true, false},
                              Expected{0, true, false, false}, Expected{1, false, true, false}}) {
        SCOPED_TRACE(e.method);
        // The value is written directly, without an item command, so the rows have to be brought
        // up to date by the call that follows.
        effect.method.value = e.method;
        effect.updateItemVisibility();
        EXPECT_EQ(hasRow(effect.moveX), e.move);
        EXPECT_EQ(hasRow(effect.moveY), e.move);
        EXPECT_EQ(hasRow(effect.scale), e.scale);
        EXPECT_EQ(hasRow(effect.scaleAspect), e.scale);
        EXPECT_EQ(hasRow(effect.turn), e.turn);
        // The placement of the map always has its rows.
        for (const Effect::EffectItem* item : {static_cast<const Effect::EffectItem*>(&effect.size),
                                               static_cast<const Effect::EffectItem*>(&effect.method),
                                               static_cast<const Effect::EffectItem*>(&effect.map)}) {
            EXPECT_TRUE(hasRow(*item));
        }
    }

    // A changed method asks the closing section to rebuild the rows and redraw; the request itself is
    // left unhandled.
    TestSection section;
    // The same request is used for the three calls below. Each call changes only what it is about,
    // so the fields set here carry over.
    Effect::ItemCommandRequest request;
    request.kind = Effect::ItemCommandRequest::ItemChanged;
    request.section = &section;
    request.item = &effect.method;
    // False means the request was not taken as handled. The effect still has to leave its marks on
    // the section, which the next four lines check.
    EXPECT_FALSE(effect.itemCommand(request));
    EXPECT_EQ(section.rebuildSetting, 1);
    EXPECT_EQ(section.refreshSettingValues, 1);
    EXPECT_EQ(section.refreshLanes, 1);
    EXPECT_EQ(section.notifyObjectUpdated, 1);

    // A fresh section, because the first one already carries the four requests and could not show
    // that nothing was added.
    TestSection untouched;
    request.section = &untouched;
    // The item is still the method, so only the kind of the request differs from the call above. A
    // dropped file must not ask for a rebuild.
    request.kind = Effect::ItemCommandRequest::FileDropped;
    EXPECT_FALSE(effect.itemCommand(request));
    EXPECT_EQ(untouched.rebuildSetting + untouched.refreshSettingValues + untouched.refreshLanes +
                  untouched.notifyObjectUpdated,
              0);
    // The information request comes without a section.
    request.kind = Effect::ItemCommandRequest::ItemChanged;
    // With the kind back at ItemChanged and the item unchanged, this takes the same path as the
    // first call but with no section to write to. The effect has to test the pointer before using
    // it.
    request.section = nullptr;
    EXPECT_FALSE(effect.itemCommand(request));
}

TEST(BlurShapeFilterDeclaration, ItemsThatPointAtOtherItems) {
    using ::testing::ElementsAre;
    // Centre groups link X and Y, so a movement chosen for one moves both.
    Effect::LineClipFilter line;
    // Members are compared by address and in order, X before Y.
    EXPECT_THAT(line.center.members, ElementsAre(&line.centerX, &line.centerY));
    // The link runs both ways: the group lists its members, and a member points back at its group.
    EXPECT_EQ(line.centerY.group, &line.center);
    Effect::AngleClipFilter fan;
    EXPECT_THAT(fan.center.members, ElementsAre(&fan.centerX, &fan.centerY));
    Effect::RippleFilter ripple;
    EXPECT_THAT(ripple.center.members, ElementsAre(&ripple.centerX, &ripple.centerY));

    // The mask and map items stretch a scene over the object through their companion check.
    Effect::MaskFilter mask;
    EXPECT_THAT(mask.position.members, ElementsAre(&mask.x, &mask.y));
    // Compared by address with the check of the same effect, so a pointer to another instance's
    // check would fail.
    EXPECT_EQ(mask.mask.fitSceneLength, &mask.fitSceneLength);
    Effect::DisplacementFilter displacement;
    EXPECT_THAT(displacement.position.members, ElementsAre(&displacement.x, &displacement.y));
    EXPECT_EQ(displacement.map.fitSceneLength, &displacement.fitSceneLength);

    // A copy made by the registry keeps its own pointers, not the prototype's.
    const std::shared_ptr<EffectBase> copy = mask.newInstance();
    // A cast to a reference throws if the copy is of another class, which ends the test before the
    // members are looked at.
    auto& copied = dynamic_cast<Effect::MaskFilter&>(*copy);
    // Copying the pointer member by member would leave it on the prototype's check. The copy would
    // then follow the wrong setting, and the pointer would dangle once the prototype is gone.
    EXPECT_EQ(copied.mask.fitSceneLength, &copied.fitSceneLength);
}

TEST(BlurShapeFilterDeclaration, ReferencedScenesAndDroppedFiles) {
    Effect::MaskFilter mask;
    Effect::DisplacementFilter displacement;
    Effect::BorderFilter border;
    Effect::FrameLineFilter frame;
    // A figure or no pattern refers to no scene.
    EXPECT_EQ(mask.getReferenceScene(), -1);
    EXPECT_EQ(displacement.getReferenceScene(), -1);
    EXPECT_EQ(border.getReferenceScene(), -1);
    EXPECT_EQ(frame.getReferenceScene(), -1);
    // Four different numbers, so that a filter answering with another item's scene would be
    // caught.
    mask.mask.scene = 3;
    displacement.map.scene = 4;
    border.pattern.scene = 5;
    frame.pattern.scene = 6;
    EXPECT_EQ(mask.getReferenceScene(), 3);
    EXPECT_EQ(displacement.getReferenceScene(), 4);
    EXPECT_EQ(border.getReferenceScene(), 5);
    EXPECT_EQ(frame.getReferenceScene(), 6);
    // A chosen file replaces the scene.
    border.pattern.setFilePath(L"/patterns/tile.png");
    EXPECT_EQ(border.getReferenceScene(), -1);

    // A pattern scene is the one the pattern shows, and it plays at its own speed: its frame n at
    // n × scale / rate seconds.
    Edit::Scene shown(6, 0), bordered(5, 0);
    // 60000 / 1001 is about 59.94 frames a second. A rate that is not whole keeps the expected
    // time apart from one worked out at an even 60.
    shown.videoRate = 60000;
    shown.videoScale = 1001;
    // The frame line pattern was set to scene 6 above, which is the number of this scene.
    EXPECT_TRUE(frame.isReferenceScene(shown));
    EXPECT_FALSE(frame.isReferenceScene(bordered));
    // Scene 5 was this filter's pattern until the file replaced it, so it must no longer count as
    // referenced.
    EXPECT_FALSE(border.isReferenceScene(bordered));
    // The border shows a file by now and is asked all the same: the time follows from the rate of
    // the scene passed in, not from the current pattern.
    for (const EffectBase* effect : std::vector<const EffectBase*>{&border, &frame}) {
        SCOPED_TRACE(System::wideToUtf8(effect->name));
        // Starts at a value no frame gives, so a call that returns true without writing the time
        // fails the comparison.
        double seconds = -1;
        ASSERT_TRUE(effect->getReferenceSceneTime(shown, 60, seconds));
        // Frame 60 lies at 60 × 1001 / 60000 = 1.001 seconds. The .0 makes the division a
        // floating-point one, as whole numbers would give 1.
        EXPECT_DOUBLE_EQ(seconds, 60 * 1001 / 60000.0);
    }

    // One still image may be dropped; several files, or files of other types, may not.
    const std::vector<std::wstring> image = {L"/home/u/mask.png"};
    // Each of the two would be accepted alone, so the refusal can only come from their number.
    const std::vector<std::wstring> two = {L"/home/u/a.png", L"/home/u/b.png"};
    // A single file, so here the refusal comes from the type.
    const std::vector<std::wstring> text = {L"/home/u/notes.txt"};
    for (const EffectBase* effect : std::vector<const EffectBase*>{&mask, &displacement, &border, &frame}) {
        SCOPED_TRACE(System::wideToUtf8(effect->name));
        EXPECT_TRUE(effect->canDropFile(image));
        EXPECT_FALSE(effect->canDropFile(two));
        EXPECT_FALSE(effect->canDropFile(text));
        // An empty drop has no first file to look at, so the count has to be tested before the
        // name.
        EXPECT_FALSE(effect->canDropFile({}));
    }
}

// 縁取り and 枠線 take their pattern through the caches of the time they were made, and a copy made by the
// registry keeps the same caches.
TEST(BlurShapeFilterDeclaration, PatternFiltersHoldTheCachesTheyWereMadeWith) {
    // Checked when the test is compiled: the cacheService member read below comes from this base.
    static_assert(std::is_base_of_v<Cache::CacheInstance, Effect::BorderFilter>);
    static_assert(std::is_base_of_v<Cache::CacheInstance, Effect::FrameLineFilter>);
    // Made before the singleton below exists, so there is no service to take. The order of these
    // declarations is what the test is about.
    Effect::BorderFilter without;
    EXPECT_EQ(without.cacheService, nullptr);
    // Makes the service available from here to the end of the test. Declared before border and
    // frame, it is destroyed after them, so the pointers they hold stay valid for as long as they
    // live.
    System::Singleton<Cache::CacheService> caches;
    Effect::BorderFilter border;
    Effect::FrameLineFilter frame;
    // Without this, a missing service would let the next two checks pass by comparing null with
    // null.
    ASSERT_NE(Cache::CacheService::instance(), nullptr);
    EXPECT_EQ(border.cacheService, Cache::CacheService::instance());
    EXPECT_EQ(frame.cacheService, Cache::CacheService::instance());
    // Compares the copy with the effect it was made from. The cast to a reference also fails the
    // test if the copy is not of the same class.
    EXPECT_EQ(dynamic_cast<Effect::BorderFilter&>(*border.newInstance()).cacheService, border.cacheService);
    EXPECT_EQ(dynamic_cast<Effect::FrameLineFilter&>(*frame.newInstance()).cacheService, frame.cacheService);
}

TEST(BlurShapeFilterDeclaration, LayerObjectItemKeepsItsCoordinatesOutOfTheRows) {
    // The list an owning effect would pass. Items add themselves to it when constructed, so its
    // size shows how many rows this one item takes.
    std::vector<Effect::EffectItem*> rows;
    Effect::EffectItemLayerObject target(rows, L"目標レイヤー", 3, 0, 1000, 1);
    // An ASSERT, because the next line reads the first entry and must not do so on an empty list.
    ASSERT_EQ(rows.size(), 1u) << "X, Y and Z are no rows of the owning effect";
    EXPECT_EQ(rows[0], &target);
    // The item reports the type of a plain number although its class is another, so code that goes
    // by type treats it as a number.
    EXPECT_EQ(target.type, Effect::EffectItemNumber::kType);
    // Only the layer number is in the text; the coordinates leave no trace there either.
    EXPECT_EQ(target.toString(), "3");
}

}  // namespace
