#pragma once
// The reference composition that the export and playback benchmarks render, and that the comparison
// script gives the other renderer, built as a project in code from the program's own inputs: background
// #203040; a 1280 × 720 picture (the script's test.png; without it one made here) through 画像ファイル at
// 拡大率 75 (960 × 540), 透明度 30, Z軸回転 0 → 359 over the frames; the title through テキスト (DejaVu Sans
// 96, white, 縁取り文字 in black), centred in the band y = 800 … 1000; a ぼかし of 範囲 1 on a
// フィルタオブジェクト below both, so that it blurs the whole frame. At another frame height the sizes and
// positions scale with it (the blur stays 1 pixel).

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/Movements.h"
#include "effects/ImageLoad.h"
#include "effects/TextInput.h"
#include "media/ImageBuffer.h"
#include "media/ImageService.h"
#include "system/Utf8.h"

namespace Bench {

inline constexpr std::uint32_t kPictureWidth = 1280, kPictureHeight = 720;

inline Effect::EffectItemNumber& number(Effect::EffectBase& effect, const wchar_t* name) {
    for (Effect::EffectItem* item : effect.items)
        if (item->name == name)
            if (auto* n = dynamic_cast<Effect::EffectItemNumber*>(item)) return *n;
    throw std::runtime_error("no item " + System::wideToUtf8(name));
}

// A 1280 × 720 picture with gradients and a grid, when the comparison's picture is not there.
inline void writePicture(const std::wstring& path) {
    auto image = Media::ImageBuffer::makeShared(Media::ImageFormat::kRGBA, kPictureWidth, kPictureHeight);
    for (std::uint32_t y = 0; y < kPictureHeight; ++y) {
        std::uint8_t* row = image->row(y);
        for (std::uint32_t x = 0; x < kPictureWidth; ++x) {
            const bool grid = x % 64 < 4 || y % 64 < 4;
            row[x * 4 + 0] = grid ? 255 : static_cast<std::uint8_t>(x * 255 / kPictureWidth);
            row[x * 4 + 1] = grid ? 255 : static_cast<std::uint8_t>(y * 255 / kPictureHeight);
            row[x * 4 + 2] = static_cast<std::uint8_t>((x + y) % 256);
            row[x * 4 + 3] = 255;
        }
    }
    Media::ImageService().saveToFile(path, image->data(), kPictureWidth, kPictureHeight, image->pitch,
                                     Media::ImageService::SourceFormat::RGBA32, Media::ImageService::Container::Png);
}

// The comparison script's picture: MOBRIX_BENCH_PICTURE when set, else beside the script in the shared
// folder next to the source tree, or next to the folder of worktrees that holds it.
inline std::filesystem::path defaultPicture() {
    if (const char* set = std::getenv("MOBRIX_BENCH_PICTURE"); set && *set) return set;
    const std::filesystem::path source(MOBRIX_SOURCE_DIR);
    const std::filesystem::path beside = source / ".." / "shared" / "bench" / "test.png";
    const std::filesystem::path above = source / ".." / ".." / "shared" / "bench" / "test.png";
    std::error_code error;
    return std::filesystem::exists(beside, error) || !std::filesystem::exists(above, error) ? beside : above;
}

// The composition, frames long at 30 fps, into the edit service's current scene (which it sizes).
inline void buildReferenceComposition(Effect::EffectService& effects, Edit::EditService& edit, std::int32_t frames,
                                      const std::wstring& picture, std::uint32_t width, std::uint32_t height) {
    Edit::Scene& s = *edit.currentScene;
    const double scale = height / 1080.0;
    s.width = static_cast<std::int32_t>(width);
    s.height = static_cast<std::int32_t>(height);
    s.videoRate = 30;
    s.videoScale = 1;
    s.outputAudio = 0;
    s.background = {0x20 / 255.0f, 0x30 / 255.0f, 0x40 / 255.0f, 1};
    const std::int32_t last = frames - 1;

    auto image = s.createEmptyObject(0, 0, last);
    auto load = std::dynamic_pointer_cast<Effect::ImageLoad>(effects.createEffect(L"画像ファイル"));
    load->file.setPath(picture);
    image->effects.push_back(load);
    std::shared_ptr<Effect::EffectBase> draw = effects.createEffect(L"標準描画");
    number(*draw, L"拡大率").setValue(75 * scale, 0);
    number(*draw, L"透明度").setValue(30, 0);
    Effect::EffectItemNumber& turn = number(*draw, L"Z軸回転");
    turn.setMovement(Effect::Movements::linearSpeed(), image->getObjectFrames());
    turn.setValue(0, 0);
    turn.setValue(359, 1);
    image->effects.push_back(draw);

    auto title = s.createEmptyObject(1, 0, last);
    auto text = std::dynamic_pointer_cast<Effect::TextInput>(effects.createEffect(L"テキスト"));
    text->text.text = L"Anchor 1080p30";
    text->size.setValue(96 * scale, 0);
    if (!text->font.list || !text->font.list->containsName(L"DejaVu Sans"))
        throw std::runtime_error("the font DejaVu Sans is not installed.");
    text->font.value = text->font.list->valueOf(L"DejaVu Sans");
    text->textColor.setRgb(0xffffff);
    text->decorationColor.setRgb(0x000000);
    text->decoration.value = 3;  // 縁取り文字
    text->alignment.value = 4;   // 中央揃え[中]
    title->effects.push_back(text);
    std::shared_ptr<Effect::EffectBase> titleDraw = effects.createEffect(L"標準描画");
    number(*titleDraw, L"Y").setValue((900.0 - 1080 / 2.0) * scale, 0);
    title->effects.push_back(titleDraw);

    auto filter = s.createEmptyObject(2, 0, last);
    filter->effects.push_back(effects.createEffect(L"フィルタオブジェクト"));
    std::shared_ptr<Effect::EffectBase> blur = effects.createEffect(L"ぼかし");
    number(*blur, L"範囲").setValue(1, 0);
    filter->effects.push_back(blur);
    {
        Edit::UpdateSection section = edit.beginUpdateSection();
        section.refreshLanes = 1;
    }
    s.length = last;
}

}  // namespace Bench
