#pragma once
// The object setting window as the program installs it (PanelProgram), with the objects and the row
// lookups its tests share.

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "PanelProgramFixture.h"
#include "component/setting/EffectItemControl.h"
#include "component/setting/EffectSetting.h"
#include "component/setting/SettingComponent.h"
#include "edit/Object.h"
#include "edit/commands/EditCommand.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "platform/imaging/ImageCodec.h"
#include "system/Utf8.h"

namespace SettingWindowFixtures {

class SettingWindowProgram : public PanelTest::PanelProgram<Component::SettingComponent> {
protected:
    void runWithWindow(const std::function<void()>& steps) {
        runWithPanel([&] {
            window = panel;
            steps();
        });
        window = nullptr;
    }

    // An object of the effect on each of the first count layers, each with the filter (none when empty),
    // the first focused and all selected.
    std::vector<std::shared_ptr<Edit::Object>> makeSelected(int count, const wchar_t* effect = L"図形",
                                                            const wchar_t* filter = L"反転") {
        std::vector<std::shared_ptr<Edit::Object>> objects;
        for (int layer = 0; layer < count; ++layer) {
            std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(effect, layer, 0);
            EXPECT_TRUE(object);
            if (!object) continue;
            if (filter && *filter) Edit::EditCommand::setEffect(object, filter, nullptr, false);
            objects.push_back(object);
        }
        for (const auto& object : objects) edit->selectObject(object, true);
        if (!objects.empty()) edit->setFocusObject(objects.front());
        return objects;
    }
    std::vector<std::shared_ptr<Edit::Object>> makeSelectedFigures(int count) { return makeSelected(count); }

    // The first row of the class the window shows now (for the item of that name when one is given); an
    // edit may rebuild the blocks, so callers look again after one.
    template <typename Row>
    Row* row(const std::wstring& itemName = {}) const {
        for (const auto& block : window->blocks)
            for (const auto& control : block->itemControls) {
                if (!itemName.empty() && (!control->getItem() || control->getItem()->name != itemName)) continue;
                if (auto* found = dynamic_cast<Row*>(control.get())) return found;
            }
        return nullptr;
    }

    // Scrolls the window so that the control's top lies at the top of the block area.
    void scrollIntoView(const Window::WindowControl& control) {
        window->scrollTo(control.fullRect.top - window->blockArea.top + window->scrollPosition());
    }

    // A 2 x 2 PNG written into the test's folder under the name; its path.
    std::wstring writePicture(const std::string& name) {
        const std::uint32_t pixels[4] = {0xff0000ffu, 0xff00ff00u, 0xffff0000u, 0xffffffffu};
        const std::vector<std::uint8_t> png = Platform::Imaging::encodePng(
            reinterpret_cast<const std::uint8_t*>(pixels), 2, 2, 8, Platform::Imaging::PixelLayout::Bgrx);
        const std::string path = dir.path().string() + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return System::utf8ToWide(path);
    }

    // The object's item of that name (in whichever effect holds it).
    template <typename T>
    static T& itemOf(const Edit::Object& object, const wchar_t* name) {
        for (const auto& effect : object.effects)
            if (Effect::EffectItem* item = effect->findItem(name)) return item->to<T>();
        throw std::runtime_error("no such item");
    }

    Component::SettingComponent* window = nullptr;
};

}  // namespace SettingWindowFixtures
