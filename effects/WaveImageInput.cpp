#include "effects/WaveImageInput.h"

#include <array>

namespace Effect {

namespace {

constexpr std::array<WaveImageInput::Preset, 5> kPresets{{
    {L"Type1", 0, 0, 0, 0, false, false},
    {L"Type2", 200, 100, 50, 50, false, false},
    {L"Type3", 32, 40, 25, 25, true, false},
    {L"Type4", 0, 0, 0, 0, true, false},
    {L"Type5", 40, 40, 80, 0, true, true},
}};

}  // namespace

std::span<const WaveImageInput::Preset> WaveImageInput::presets() { return kPresets; }

WaveImageInput::WaveImageInput() {
    declare(kInput, kVideo, kVideo, L"カスタムオブジェクト", false);
    initialize(kMediaAudio, position, speed, &file, nullptr);
    // Without a file the scene's own sound is drawn; a 0 in the layout rows means automatic.
    file.emptyText = L"現在のシーンの音声";
    for (EffectItemInteger* row : {&columns, &rows, &columnSpace, &rowSpace}) row->zeroText = L"---";
}

void WaveImageInput::applyPreset(const Preset& row) {
    columns.value = row.columns;
    rows.value = row.rows;
    columnSpace.value = row.columnSpace;
    rowSpace.value = row.rowSpace;
    spectrum.value = row.spectrum ? 1 : 0;
    mirror.value = row.mirror ? 1 : 0;
}

}  // namespace Effect
