#include "effects/EffectCatalogue.h"

#include "effect/EffectService.h"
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

void EffectCatalogue::install() { EffectService::setCatalogue({&registerMovements, &registerEffects}); }

void EffectCatalogue::registerMovements(EffectService& service) { service.registerBuiltinMovements(); }

// One call per class, in the order of their registration numbers (the comments): moving a line changes the
// default menu order.
void EffectCatalogue::registerEffects(EffectService& service) {
    service.registerEffect<MovieLoad>("class Effect::MovieLoad");                  // 9 動画ファイル
    service.registerEffect<ImageLoad>("class Effect::ImageLoad");                  // 10 画像ファイル
    service.registerEffect<AudioLoad>("class Effect::AudioLoad");                  // 11 音声ファイル
    service.registerEffect<ModelLoad>("class Effect::ModelLoad");                  // 12 モデルファイル
    service.registerEffect<TextInput>("class Effect::TextInput");                  // 13 テキスト
    service.registerEffect<FigureLoad>("class Effect::FigureLoad");                // 14 図形
    service.registerEffect<SceneLoad>("class Effect::SceneLoad");                  // 15 シーン
    service.registerEffect<FrameLoad>("class Effect::FrameLoad");                  // 16 フレームバッファ
    service.registerEffect<AudioBufferLoad>("class Effect::AudioBufferLoad");      // 17 オーディオバッファ
    service.registerEffect<BeforeObjectLoad>("class Effect::BeforeObjectLoad");    // 18 直前オブジェクト
    service.registerEffect<VideoOutput>("class Effect::VideoOutput");              // 19 標準描画
    service.registerEffect<AudioOutput>("class Effect::AudioOutput");              // 20 音声再生
    service.registerEffect<MovieOutput>("class Effect::MovieOutput");              // 21 映像再生
    service.registerEffect<SimpleOutput>("class Effect::SimpleOutput");            // 22 基本出力
    service.registerEffect<ParticleOutput>("class Effect::ParticleOutput");        // 23 パーティクル出力
    service.registerEffect<TempBufferOutput>("class Effect::TempBufferOutput");    // 24 仮想バッファ出力
    service.registerEffect<GroupControl>("class Effect::GroupControl");            // 25 グループ制御
    service.registerEffect<GroupAudioControl>("class Effect::GroupAudioControl");  // 26 グループ制御(音声)
    service.registerEffect<CameraControl>("class Effect::CameraControl");          // 27 カメラ制御
    service.registerEffect<TimeControl>("class Effect::TimeControl");            // 28 時間制御(オブジェクト)
    service.registerEffect<ObjectComposite>("class Effect::ObjectComposite");    // 29 画像合成(オブジェクト)
    service.registerEffect<PartEffect>("class Effect::PartEffect");              // 30 部分フィルタ
    service.registerEffect<WaveImageInput>("class Effect::WaveImageInput");      // 31 音声波形表示
    service.registerEffect<ColorFilter>("class Effect::ColorFilter");            // 32 色調補正
    service.registerEffect<GradationFilter>("class Effect::GradationFilter");    // 33 グラデーション
    service.registerEffect<MonochromeFilter>("class Effect::MonochromeFilter");  // 34 単色化
    service.registerEffect<ColorChangeFilter>("class Effect::ColorChangeFilter");      // 35 特定色域変換
    service.registerEffect<ExpandedColorFilter>("class Effect::ExpandedColorFilter");  // 36 拡張色設定
    service.registerEffect<ClipFilter>("class Effect::ClipFilter");                    // 37 クリッピング
    service.registerEffect<LineClipFilter>("class Effect::LineClipFilter");            // 38 斜めクリッピング
    service.registerEffect<AngleClipFilter>("class Effect::AngleClipFilter");          // 39 扇クリッピング
    service.registerEffect<MaskFilter>("class Effect::MaskFilter");                    // 40 マスク
    service.registerEffect<BokashiFilter>("class Effect::BokashiFilter");              // 41 ぼかし
    service.registerEffect<BokehFilter>("class Effect::BokehFilter");                  // 42 レンズブラー
    service.registerEffect<BlurFilter>("class Effect::BlurFilter");                    // 43 放射ブラー
    service.registerEffect<BlurDirectionFilter>("class Effect::BlurDirectionFilter");  // 44 方向ブラー
    service.registerEffect<MotionBlurFilter>("class Effect::MotionBlurFilter");        // 45 モーションブラー
    service.registerEffect<BorderBlurFilter>("class Effect::BorderBlurFilter");        // 46 境界ぼかし
    service.registerEffect<GlowFilter>("class Effect::GlowFilter");                    // 47 グロー
    service.registerEffect<BloomFilter>("class Effect::BloomFilter");                  // 48 発光
    service.registerEffect<FlashFilter>("class Effect::FlashFilter");                  // 49 閃光
    service.registerEffect<DiffusionFilter>("class Effect::DiffusionFilter");          // 50 拡散光
    service.registerEffect<LightFilter>("class Effect::LightFilter");                  // 51 ライト
    service.registerEffect<ColorShiftFilter>("class Effect::ColorShiftFilter");        // 52 色ずれ
    service.registerEffect<BorderFilter>("class Effect::BorderFilter");                // 53 縁取り
    service.registerEffect<FrameLineFilter>("class Effect::FrameLineFilter");          // 54 枠線
    service.registerEffect<DropShadowFilter>("class Effect::DropShadowFilter");        // 55 ドロップシャドウ
    service.registerEffect<BevelFilter>("class Effect::BevelFilter");                  // 56 凸エッジ
    service.registerEffect<ChromaKeyFilter>("class Effect::ChromaKeyFilter");          // 57 クロマキー
    service.registerEffect<LuminanceKeyFilter>("class Effect::LuminanceKeyFilter");    // 58 ルミナンスキー
    service.registerEffect<ColorKeyFilter>("class Effect::ColorKeyFilter");            // 59 カラーキー
    service.registerEffect<EdgeFilter>("class Effect::EdgeFilter");                    // 60 エッジ抽出
    service.registerEffect<RippleFilter>("class Effect::RippleFilter");                // 61 波紋
    service.registerEffect<RasterFilter>("class Effect::RasterFilter");                // 62 ラスター
    service.registerEffect<PolarFilter>("class Effect::PolarFilter");                  // 63 極座標変換
    service.registerEffect<DisplacementFilter>("class Effect::DisplacementFilter");  // 64 ディスプレイスメントマップ
    service.registerEffect<ResizeFilter>("class Effect::ResizeFilter");              // 65 リサイズ
    service.registerEffect<ImageComposite>("class Effect::ImageComposite");              // 66 画像合成
    service.registerEffect<ShapeFilter>("class Effect::ShapeFilter");                    // 67 シャープ
    service.registerEffect<NoiseReductionFilter>("class Effect::NoiseReductionFilter");  // 68 ノイズ除去
    service.registerEffect<DeinterlaceFilter>("class Effect::DeinterlaceFilter");    // 69 インターレース解除
    service.registerEffect<NoiseFilter>("class Effect::NoiseFilter");                // 70 ノイズ
    service.registerEffect<MosaicFilter>("class Effect::MosaicFilter");              // 71 モザイク
    service.registerEffect<TempDraw>("class Effect::TempDraw");                      // 72 オフスクリーン描画
    service.registerEffect<ImageLoop>("class Effect::ImageLoop");                    // 73 画像ループ
    service.registerEffect<ObjectDivide>("class Effect::ObjectDivide");              // 74 オブジェクト分割
    service.registerEffect<FadeFilter>("class Effect::FadeFilter");                  // 75 フェード
    service.registerEffect<WipeFilter>("class Effect::WipeFilter");                  // 76 ワイプ
    service.registerEffect<SceneChange>("class Effect::SceneChange");                // 77 シーンチェンジ
    service.registerEffect<QuakeFilter>("class Effect::QuakeFilter");                // 78 振動
    service.registerEffect<ScriptEdit>("class Effect::ScriptEdit");                  // 79 スクリプト制御
    service.registerEffect<CameraLight>("class Effect::CameraLight");                // 80 並行光源(カメラ制御)
    service.registerEffect<CameraLightAmbient>("class Effect::CameraLightAmbient");  // 81 環境光(カメラ制御)
    service.registerEffect<CameraLightBloom>("class Effect::CameraLightBloom");  // 82 ライトブルーム(カメラ制御)
    service.registerEffect<MaterialSetting>("class Effect::MaterialSetting");  // 83 材質設定(カメラ制御)
    service.registerEffect<CameraOption>("class Effect::CameraOption");        // 84 カメラ制御オプション
    service.registerEffect<BasicMove>("class Effect::BasicMove");              // 85 座標
    service.registerEffect<BasicScale>("class Effect::BasicScale");            // 86 拡大率
    service.registerEffect<BasicAlpha>("class Effect::BasicAlpha");            // 87 透明度
    service.registerEffect<BasicAngle>("class Effect::BasicAngle");            // 88 回転
    service.registerEffect<BasicExpand>("class Effect::BasicExpand");          // 89 領域拡張
    service.registerEffect<BasicRotate>("class Effect::BasicRotate");          // 90 ローテーション
    service.registerEffect<BasicInvert>("class Effect::BasicInvert");          // 91 反転
    service.registerEffect<AudioFadeFilter>("class Effect::AudioFadeFilter");  // 92 音量フェード
    service.registerEffect<AudioMonoFilter>("class Effect::AudioMonoFilter");  // 93 モノラル化
    service.registerEffect<AudioVolume>("class Effect::AudioVolume");          // 94 音量調整
    service.registerEffect<FilterObject>("class Effect::FilterObject");        // 95 フィルタオブジェクト
}

}  // namespace Effect
