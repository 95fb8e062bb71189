/*
 * Fills the effect registry with the built-in movement modes and effect classes, as one fixed
 * sequence of calls. Control passes in two steps: install() only leaves two function pointers with
 * EffectService, and the registry later calls them with itself as the argument. Nothing is
 * registered until that second step, so install() has to come before the registry is made. No
 * state is kept here: an entry's number follows from its place in the sequence alone. The template
 * call for each class reads the class's own constants, which is why every registered class needs
 * its header included above.
 */
#include "effects/EffectCatalogue.h"

#include "effect/EffectService.h"
#include "effects/AnchorEffects.h"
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

namespace Effect {

namespace {

// The class gives its own registry name (through its constructor) and type name.
template <class T>
void add(EffectService& service) {
    // T must be named at the call, since no argument lets the compiler deduce it. typeName is a
    // string constant written out in the class, for example "class Effect::EdgeFilter", so
    // renaming the C++ class does not change what is passed here. It has static storage, so the
    // pointer stays valid for the whole run.
    service.registerEffect<T>(T::typeName);
}

}  // namespace

// Both functions take an EffectService& and return nothing, so swapping them here would still
// compile: the movements' function goes first, the effects' second.
void EffectCatalogue::install() { EffectService::setCatalogue({&registerMovements, &registerEffects}); }

// The registry builds the modes itself. There are nine, numbered 0 to 8, so a tenth would push
// every effect's number up by one.
void EffectCatalogue::registerMovements(EffectService& service) { service.registerBuiltinMovements(); }

// One call per class, in the order of their registration numbers (the comments): moving a line changes the
// default menu order.
void EffectCatalogue::registerEffects(EffectService& service) {
    // Takes no registration number: the class after it is still 9.
    AnchorEffects::installAnchorHooks();  // the anchor bodies of the anchor effects
    // The first effect gets 9 because the modes hold 0 to 8. A class's number is 9 plus the count
    // of add calls before it: EdgeFilter has 51 before it, so 9 + 51 = 60. A class inserted in the
    // middle shifts all later ones, and the numbers in their comments must follow.
    add<MovieLoad>(service);              // 9 動画ファイル
    add<ImageLoad>(service);              // 10 画像ファイル
    add<AudioLoad>(service);              // 11 音声ファイル
    add<ModelLoad>(service);              // 12 モデルファイル
    add<TextInput>(service);              // 13 テキスト
    add<FigureLoad>(service);             // 14 図形
    add<SceneLoad>(service);              // 15 シーン
    add<FrameLoad>(service);              // 16 フレームバッファ
    add<AudioBufferLoad>(service);        // 17 オーディオバッファ
    add<BeforeObjectLoad>(service);       // 18 直前オブジェクト
    add<VideoOutput>(service);            // 19 標準描画
    add<AudioOutput>(service);            // 20 音声再生
    add<MovieOutput>(service);            // 21 映像再生
    add<SimpleOutput>(service);           // 22 基本出力
    add<ParticleOutput>(service);         // 23 パーティクル出力
    add<TempBufferOutput>(service);       // 24 仮想バッファ出力
    add<GroupControl>(service);           // 25 グループ制御
    add<GroupAudioControl>(service);      // 26 グループ制御(音声)
    add<CameraControl>(service);          // 27 カメラ制御
    add<TimeControl>(service);            // 28 時間制御(オブジェクト)
    add<ObjectComposite>(service);        // 29 画像合成(オブジェクト)
    add<PartEffect>(service);             // 30 部分フィルタ
    add<WaveImageInput>(service);         // 31 音声波形表示
    add<ColorFilter>(service);            // 32 色調補正
    add<GradationFilter>(service);        // 33 グラデーション
    add<MonochromeFilter>(service);       // 34 単色化
    add<ColorChangeFilter>(service);      // 35 特定色域変換
    // Its filterVideo hands the image on untouched. Other effects ask it for their colours through
    // lookupColor, which finds it by its position in the object's effect list and by its registry
    // name, not by this number. An effect's second colour item, for instance, is driven by the
    // second of two such entries directly behind that effect.
    add<ExpandedColorFilter>(service);    // 36 拡張色設定
    add<ClipFilter>(service);             // 37 クリッピング
    add<LineClipFilter>(service);         // 38 斜めクリッピング
    add<AngleClipFilter>(service);        // 39 扇クリッピング
    add<MaskFilter>(service);             // 40 マスク
    // DropShadowFilter also fetches this class from the registry to blur its shadow, whenever the
    // rounded 拡散 is above 0. Without this line, objects with such a shadow fail to draw. The fetch
    // happens while filtering, so the order of the two lines does not matter for it.
    add<BokashiFilter>(service);          // 41 ぼかし
    add<BokehFilter>(service);            // 42 レンズブラー
    add<BlurFilter>(service);             // 43 放射ブラー
    add<BlurDirectionFilter>(service);    // 44 方向ブラー
    add<MotionBlurFilter>(service);       // 45 モーションブラー
    add<BorderBlurFilter>(service);       // 46 境界ぼかし
    add<GlowFilter>(service);             // 47 グロー
    add<BloomFilter>(service);            // 48 発光
    add<FlashFilter>(service);            // 49 閃光
    add<DiffusionFilter>(service);        // 50 拡散光
    add<LightFilter>(service);            // 51 ライト
    add<ColorShiftFilter>(service);       // 52 色ずれ
    add<BorderFilter>(service);           // 53 縁取り
    add<FrameLineFilter>(service);        // 54 枠線
    add<DropShadowFilter>(service);       // 55 ドロップシャドウ
    add<BevelFilter>(service);            // 56 凸エッジ
    add<ChromaKeyFilter>(service);        // 57 クロマキー
    add<LuminanceKeyFilter>(service);     // 58 ルミナンスキー
    add<ColorKeyFilter>(service);         // 59 カラーキー
    // With both of its checks off it draws colour edges; the luminance check is on by default.
    add<EdgeFilter>(service);             // 60 エッジ抽出
    add<RippleFilter>(service);           // 61 波紋
    add<RasterFilter>(service);           // 62 ラスター
    add<PolarFilter>(service);            // 63 極座標変換
    // Derives from MoveXYAnchorEffect and gives its X and Y items as the anchor's position.
    add<DisplacementFilter>(service);     // 64 ディスプレイスメントマップ
    add<ResizeFilter>(service);           // 65 リサイズ
    add<ImageComposite>(service);         // 66 画像合成
    add<ShapeFilter>(service);            // 67 シャープ
    add<NoiseReductionFilter>(service);   // 68 ノイズ除去
    add<DeinterlaceFilter>(service);      // 69 インターレース解除
    add<NoiseFilter>(service);            // 70 ノイズ
    add<MosaicFilter>(service);           // 71 モザイク
    add<TempDraw>(service);               // 72 オフスクリーン描画
    add<ImageLoop>(service);              // 73 画像ループ
    add<ObjectDivide>(service);           // 74 オブジェクト分割
    add<FadeFilter>(service);             // 75 フェード
    add<WipeFilter>(service);             // 76 ワイプ
    add<SceneChange>(service);            // 77 シーンチェンジ
    add<QuakeFilter>(service);            // 78 振動
    add<ScriptEdit>(service);             // 79 スクリプト制御
    add<CameraLight>(service);            // 80 並行光源(カメラ制御)
    add<CameraLightAmbient>(service);     // 81 環境光(カメラ制御)
    add<CameraLightBloom>(service);       // 82 ライトブルーム(カメラ制御)
    add<MaterialSetting>(service);        // 83 材質設定(カメラ制御)
    add<CameraOption>(service);           // 84 カメラ制御オプション
    add<BasicMove>(service);              // 85 座標
    add<BasicScale>(service);             // 86 拡大率
    add<BasicAlpha>(service);             // 87 透明度
    add<BasicAngle>(service);             // 88 回転
    add<BasicExpand>(service);            // 89 領域拡張
    add<BasicRotate>(service);            // 90 ローテーション
    add<BasicInvert>(service);            // 91 反転
    add<AudioFadeFilter>(service);        // 92 音量フェード
    add<AudioMonoFilter>(service);        // 93 モノラル化
    add<AudioVolume>(service);            // 94 音量調整
    // Ends the range at 95, which is 9 + 86. A class added after this line gets 96 and leaves all
    // existing numbers and the menu order before it as they are; the ranges given in
    // EffectCatalogue.h then need the new end.
    add<FilterObject>(service);           // 95 フィルタオブジェクト
}

}  // namespace Effect
