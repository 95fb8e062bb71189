#pragma once
// The five menu definition dialogs: the object-creation (effect and alias) menu, the movement menu, the
// time-control menu, the preset colour menu and the font menu, each over its registry's entries in their
// stored order. Main thread only.

#include "effect/EffectMenuDefine.h"
#include "effect/MovementDefine.h"
#include "effect/MovementParamsManager.h"
#include "effect/PaletteManager.h"
#include "media/FontManager.h"
#include "menu/dialog/MenuDefineDialog.h"

namespace Dialog {

class EffectMenuDialog : public MenuDefineDialog<Effect::EffectMenuDefine> {
public:
    static constexpr const wchar_t* kTitle = L"オブジェクト追加メニューの設定";
    void fillItems() override;
};

class MovementMenuDialog : public MenuDefineDialog<Effect::MovementDefine> {
public:
    static constexpr const wchar_t* kTitle = L"トラックバー移動メニューの設定";
    void fillItems() override;
};

class MovementParamsMenuDialog : public MenuDefineDialog<Effect::MovementParamsDefine> {
public:
    static constexpr const wchar_t* kTitle = L"時間制御メニューの設定";
    void fillItems() override;
};

class PresetColorMenuDialog : public MenuDefineDialog<Effect::PresetColorDefine> {
public:
    static constexpr const wchar_t* kTitle = L"プリセット色メニューの設定";
    void fillItems() override;
};

class FontMenuDialog : public MenuDefineDialog<Media::FontDefine> {
public:
    static constexpr const wchar_t* kTitle = L"フォントメニューの設定";
    explicit FontMenuDialog(Media::FontManager* fonts = nullptr) : fonts_(fonts) {}
    void fillItems() override;

private:
    Media::FontManager* fonts_;
};

// The menus' entries: each dialog with its title; true on OK.
bool showEffectMenuDialog();
bool showMovementMenuDialog();
bool showMovementParamsMenuDialog();
bool showPresetColorMenuDialog();
bool showFontMenuDialog();

}  // namespace Dialog
