#pragma once
// The built-in movement modes and effect classes, in their registration order. The order gives each entry
// its registration number (modes 0 to 8, effects 9 to 95), which is the default order of the movement
// and effect menus; the keys are what project, scene, alias and preset files store.
//
// The registry lives in the effect library, below this one: the entry function calls install() before the
// registry is made, and the registry calls back into registerMovements and registerEffects.

namespace Effect {

class EffectService;

class EffectCatalogue {
public:
    // Hands the two registration functions to the registry.
    static void install();
    // 移動無し, 再生範囲, 直線移動, 直線移動(時間制御), 補間移動, 補間移動(時間制御), ランダム移動, 瞬間移動,
    // 移動量指定.
    static void registerMovements(EffectService& service);
    // 動画ファイル (9) ... フィルタオブジェクト (95).
    static void registerEffects(EffectService& service);
};

}  // namespace Effect
