#include "app/PresetColors.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "effect/EffectService.h"
#include "media/TextDraw.h"

namespace App {

namespace {

using ColorMap = std::map<std::wstring, Media::TextDraw::Color>;

std::mutex mutex;
std::shared_ptr<const ColorMap> current;

void renew() {
    auto colors = std::make_shared<ColorMap>();
    if (const Effect::EffectService* effects = Effect::EffectService::instance()) {
        for (const Effect::PresetColorDefine* define : effects->palettes.getPresetColorList())
            (*colors)[define->name] = define->color;
    }
    const std::lock_guard<std::mutex> lock(mutex);
    current = std::move(colors);
}

}  // namespace

Effect::PaletteManager::Ui PresetColors::renewingAfterEdits(Effect::PaletteManager::Ui ui) {
    auto inner = std::move(ui.runEdit);
    ui.runEdit = [inner](const std::function<void()>& body) {
        // Renewed inside the edit: closing it tells the preview to draw again, and the render thread may
        // start drawing at once, so the copy has to hold the new colours by then.
        const auto bodyThenRenew = [&body] {
            body();
            renew();
        };
        if (inner) {
            inner(bodyThenRenew);
        } else {
            bodyThenRenew();
        }
    };
    return ui;
}

void PresetColors::install() {
    renew();
    Media::TextDraw::setPresetColorLookup([](const std::wstring& name, Media::TextDraw::Color* color) {
        std::shared_ptr<const ColorMap> colors;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            colors = current;
        }
        if (!colors) return false;
        const auto it = colors->find(name);
        if (it == colors->end()) return false;
        if (color) *color = it->second;
        return true;
    });
}

void PresetColors::remove() {
    Media::TextDraw::setPresetColorLookup({});
    const std::lock_guard<std::mutex> lock(mutex);
    current.reset();
}

}  // namespace App
