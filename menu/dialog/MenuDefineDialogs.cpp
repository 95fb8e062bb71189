/*
 * Supplies the shared menu dialog with its rows. The base class's show builds the list, calls the
 * fillItems override and, on OK, writes order, label and hide value through the entry pointers
 * given to addDefine. Those entries therefore have to outlive the dialog. When the service or font
 * manager is absent, fillItems adds no rows and the dialog still opens, with an empty list.
 */
#include "menu/dialog/MenuDefineDialogs.h"

#include "effect/EffectService.h"
#include "system/Singleton.h"

namespace Dialog {

void EffectMenuDialog::fillItems() {
    // Every effect and alias but the filter objects' entries, in menu order.
    if (Effect::EffectService* registry = Effect::EffectService::instance())
        for (Effect::EffectMenuDefine* entry : registry->getEffectMenuList(0, 0)) addDefine(entry);
}

void MovementMenuDialog::fillItems() {
    if (Effect::EffectService* registry = Effect::EffectService::instance())
        for (Effect::MovementDefine* entry : registry->getMovementList()) addDefine(entry);
}

void MovementParamsMenuDialog::fillItems() {
    // The manager lists its entries read-only; their three menu settings are this dialog's to change.
    if (Effect::EffectService* registry = Effect::EffectService::instance())
        for (const Effect::MovementParamsDefine* entry : registry->movementParams.getParamsList())
            addDefine(const_cast<Effect::MovementParamsDefine*>(entry));
}

void PresetColorMenuDialog::fillItems() {
    if (Effect::EffectService* registry = Effect::EffectService::instance())
        for (const Effect::PresetColorDefine* entry : registry->palettes.getPresetColorList())
            addDefine(const_cast<Effect::PresetColorDefine*>(entry));
}

void FontMenuDialog::fillItems() {
    // A font manager given to the constructor takes precedence; the program's shared one is only
    // the fallback.
    Media::FontManager* fonts = fonts_ ? fonts_ : System::Singleton<Media::FontManager>::instance();
    if (fonts)
        for (Media::FontDefine* entry : fonts->getFontDefineList()) addDefine(entry);
}

namespace {

// D must be the concrete class: kTitle is a static of each dialog, and the inherited show reaches
// the right fillItems through D's virtual table.
template <typename D>
bool showWithTitle() {
    D dialog;
    dialog.title = D::kTitle;
    return dialog.show();
}

}  // namespace

bool showEffectMenuDialog() { return showWithTitle<EffectMenuDialog>(); }
bool showMovementMenuDialog() { return showWithTitle<MovementMenuDialog>(); }
bool showMovementParamsMenuDialog() { return showWithTitle<MovementParamsMenuDialog>(); }
bool showPresetColorMenuDialog() { return showWithTitle<PresetColorMenuDialog>(); }
bool showFontMenuDialog() { return showWithTitle<FontMenuDialog>(); }

}  // namespace Dialog
