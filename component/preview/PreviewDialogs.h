#pragma once
// The two dialogs of the edit preview's option menu: the level meter's thresholds and the camera-control
// grid. Each is built on the stack by the menu item that opens it and copies its values back only on OK.
// Main thread only.

#include "window/dialog/DialogTemplate.h"

namespace Dialog {

// "音量レベルメーターの設定": the red and yellow thresholds of the player's level meters, -60 .. 0 dB each
// (not checked against each other). True after OK.
class LevelMeterDialog : public DialogTemplate {
public:
    static bool open();
};

// "グリッド(カメラ制御)の設定": the current scene's camera grid step (1 .. 10000) and range (10 .. 100000),
// stored into the scene and as the defaults of new scenes in one edit section; no undo step (the grid is a
// view of the scene). True after OK.
class GridCameraDialog : public DialogTemplate {
public:
    static bool open();
};

}  // namespace Dialog
