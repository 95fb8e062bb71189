#pragma once
// The menu of 音声波形表示's 波形のプリセット button: the preset names at the pointer; choosing one sets the
// six layout items of the effect in one edit with its undo record.

namespace Effect {
class WaveImageInput;
}

namespace App {

// Shows the menu for the effect (main thread); the effect belongs to the focus object of the current
// scene, the object of the setting window.
void showWavePresetMenu(Effect::WaveImageInput& effect);
// Installs and removes the button's menu.
void installWavePresetMenu();
void removeWavePresetMenu();

}  // namespace App
