#include "effects/EffectCatalogue.h"

#include "effect/EffectService.h"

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
#include "effects/CameraControl.h"
#include "effects/FigureLoad.h"
#include "effects/FrameLoad.h"
#include "effects/GroupAudioControl.h"
#include "effects/GroupControl.h"
#include "effects/ImageLoad.h"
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
#include "effects/TimeControl.h"
#include "effects/VideoOutput.h"
#include "effects/WaveImageInput.h"

#include "system/Format.h"

namespace Effect {

namespace {

// A class of the table that this build does not contain yet: its number is used up, as for a failed
// registration, so the classes after it keep their numbers.
void unavailable(EffectService& service, const char* typeName) {
    ++service.sequence;
    EffectService::reportError(System::format("Failed to register effect. [%s]\n\n%s", typeName, "not built."));
}

}  // namespace

void EffectCatalogue::install() { EffectService::setCatalogue({&registerMovements, &registerEffects}); }

void EffectCatalogue::registerMovements(EffectService& service) { service.registerBuiltinMovements(); }

void EffectCatalogue::registerEffects(EffectService& service) {
    service.registerEffect<MovieLoad>("class Effect::MovieLoad");  // 9 動画ファイル
    service.registerEffect<ImageLoad>("class Effect::ImageLoad");  // 10 画像ファイル
    service.registerEffect<AudioLoad>("class Effect::AudioLoad");  // 11 音声ファイル
    service.registerEffect<ModelLoad>("class Effect::ModelLoad");  // 12 モデルファイル
    service.registerEffect<TextInput>("class Effect::TextInput");  // 13 テキスト
    service.registerEffect<FigureLoad>("class Effect::FigureLoad");  // 14 図形
    service.registerEffect<SceneLoad>("class Effect::SceneLoad");  // 15 シーン
    service.registerEffect<FrameLoad>("class Effect::FrameLoad");  // 16 フレームバッファ
    service.registerEffect<AudioBufferLoad>("class Effect::AudioBufferLoad");  // 17 オーディオバッファ
    service.registerEffect<BeforeObjectLoad>("class Effect::BeforeObjectLoad");  // 18 直前オブジェクト
    service.registerEffect<VideoOutput>("class Effect::VideoOutput");  // 19 標準描画
    service.registerEffect<AudioOutput>("class Effect::AudioOutput");  // 20 音声再生
    service.registerEffect<MovieOutput>("class Effect::MovieOutput");  // 21 映像再生
    service.registerEffect<SimpleOutput>("class Effect::SimpleOutput");  // 22 基本出力
    service.registerEffect<ParticleOutput>("class Effect::ParticleOutput");  // 23 パーティクル出力
    service.registerEffect<TempBufferOutput>("class Effect::TempBufferOutput");  // 24 仮想バッファ出力
    service.registerEffect<GroupControl>("class Effect::GroupControl");  // 25 グループ制御
    service.registerEffect<GroupAudioControl>("class Effect::GroupAudioControl");  // 26 グループ制御(音声)
    service.registerEffect<CameraControl>("class Effect::CameraControl");  // 27 カメラ制御
    service.registerEffect<TimeControl>("class Effect::TimeControl");  // 28 時間制御(オブジェクト)
    service.registerEffect<ObjectComposite>("class Effect::ObjectComposite");  // 29 画像合成(オブジェクト)
    unavailable(service, "class Effect::PartEffect");  // 30 部分フィルタ
    service.registerEffect<WaveImageInput>("class Effect::WaveImageInput");  // 31 音声波形表示
    unavailable(service, "class Effect::ColorFilter");  // 32 色調補正
    unavailable(service, "class Effect::GradationFilter");  // 33 グラデーション
    unavailable(service, "class Effect::MonochromeFilter");  // 34 単色化
    unavailable(service, "class Effect::ColorChangeFilter");  // 35 特定色域変換
    unavailable(service, "class Effect::ExpandedColorFilter");  // 36 拡張色設定
    unavailable(service, "class Effect::ClipFilter");  // 37 クリッピング
    unavailable(service, "class Effect::LineClipFilter");  // 38 斜めクリッピング
    unavailable(service, "class Effect::AngleClipFilter");  // 39 扇クリッピング
    unavailable(service, "class Effect::MaskFilter");  // 40 マスク
    unavailable(service, "class Effect::BokashiFilter");  // 41 ぼかし
    unavailable(service, "class Effect::BokehFilter");  // 42 レンズブラー
    unavailable(service, "class Effect::BlurFilter");  // 43 放射ブラー
    unavailable(service, "class Effect::BlurDirectionFilter");  // 44 方向ブラー
    unavailable(service, "class Effect::MotionBlurFilter");  // 45 モーションブラー
    unavailable(service, "class Effect::BorderBlurFilter");  // 46 境界ぼかし
    unavailable(service, "class Effect::GlowFilter");  // 47 グロー
    unavailable(service, "class Effect::BloomFilter");  // 48 発光
    unavailable(service, "class Effect::FlashFilter");  // 49 閃光
    unavailable(service, "class Effect::DiffusionFilter");  // 50 拡散光
    unavailable(service, "class Effect::LightFilter");  // 51 ライト
    unavailable(service, "class Effect::ColorShiftFilter");  // 52 色ずれ
    unavailable(service, "class Effect::BorderFilter");  // 53 縁取り
    unavailable(service, "class Effect::FrameLineFilter");  // 54 枠線
    unavailable(service, "class Effect::DropShadowFilter");  // 55 ドロップシャドウ
    unavailable(service, "class Effect::BevelFilter");  // 56 凸エッジ
    unavailable(service, "class Effect::ChromaKeyFilter");  // 57 クロマキー
    unavailable(service, "class Effect::LuminanceKeyFilter");  // 58 ルミナンスキー
    unavailable(service, "class Effect::ColorKeyFilter");  // 59 カラーキー
    unavailable(service, "class Effect::EdgeFilter");  // 60 エッジ抽出
    unavailable(service, "class Effect::RippleFilter");  // 61 波紋
    unavailable(service, "class Effect::RasterFilter");  // 62 ラスター
    unavailable(service, "class Effect::PolarFilter");  // 63 極座標変換
    unavailable(service, "class Effect::DisplacementFilter");  // 64 ディスプレイスメントマップ
    unavailable(service, "class Effect::ResizeFilter");  // 65 リサイズ
    unavailable(service, "class Effect::ImageComposite");  // 66 画像合成
    unavailable(service, "class Effect::ShapeFilter");  // 67 シャープ
    unavailable(service, "class Effect::NoiseReductionFilter");  // 68 ノイズ除去
    unavailable(service, "class Effect::DeinterlaceFilter");  // 69 インターレース解除
    unavailable(service, "class Effect::NoiseFilter");  // 70 ノイズ
    unavailable(service, "class Effect::MosaicFilter");  // 71 モザイク
    service.registerEffect<TempDraw>("class Effect::TempDraw");  // 72 オフスクリーン描画
    unavailable(service, "class Effect::ImageLoop");  // 73 画像ループ
    unavailable(service, "class Effect::ObjectDivide");  // 74 オブジェクト分割
    unavailable(service, "class Effect::FadeFilter");  // 75 フェード
    unavailable(service, "class Effect::WipeFilter");  // 76 ワイプ
    unavailable(service, "class Effect::SceneChange");  // 77 シーンチェンジ
    unavailable(service, "class Effect::QuakeFilter");  // 78 振動
    unavailable(service, "class Effect::ScriptEdit");  // 79 スクリプト制御
    unavailable(service, "class Effect::CameraLight");  // 80 並行光源(カメラ制御)
    unavailable(service, "class Effect::CameraLightAmbient");  // 81 環境光(カメラ制御)
    unavailable(service, "class Effect::CameraLightBloom");  // 82 ライトブルーム(カメラ制御)
    unavailable(service, "class Effect::MaterialSetting");  // 83 材質設定(カメラ制御)
    unavailable(service, "class Effect::CameraOption");  // 84 カメラ制御オプション
    service.registerEffect<BasicMove>("class Effect::BasicMove");  // 85 座標
    service.registerEffect<BasicScale>("class Effect::BasicScale");  // 86 拡大率
    service.registerEffect<BasicAlpha>("class Effect::BasicAlpha");  // 87 透明度
    service.registerEffect<BasicAngle>("class Effect::BasicAngle");  // 88 回転
    service.registerEffect<BasicExpand>("class Effect::BasicExpand");  // 89 領域拡張
    service.registerEffect<BasicRotate>("class Effect::BasicRotate");  // 90 ローテーション
    service.registerEffect<BasicInvert>("class Effect::BasicInvert");  // 91 反転
    unavailable(service, "class Effect::AudioFadeFilter");  // 92 音量フェード
    unavailable(service, "class Effect::AudioMonoFilter");  // 93 モノラル化
    unavailable(service, "class Effect::AudioVolume");  // 94 音量調整
    unavailable(service, "class Effect::FilterObject");  // 95 フィルタオブジェクト
}

}  // namespace Effect
