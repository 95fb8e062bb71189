#pragma once
// The program's own services with the edit preview docked beside the timeline: the body runs where the
// message loop would, with the preview shown and laid out, and reaches it as the program made it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "component/LaneProgramFixture.h"
#include "component/preview/PreviewEditComponent.h"
#include "edit/UpdateSection.h"
#include "edit/commands/EditCommand.h"
#include "effect/EffectItemNumber.h"
#include "effect/Movements.h"
#include "render/RenderService.h"

namespace PreviewTest {

class PreviewProgram : public LaneTest::LaneProgram {
protected:
    // No media explorer: its file browser reads folders on threads of Qt's own, which the preview's tests
    // (and the concurrency test under ThreadSanitizer) have nothing to do with.
    void SetUp() override {
        LaneProgram::SetUp();
        const std::filesystem::path style = dir.path() / "style.conf";
        std::string text = ::Test::TempDir::read(style);
        const std::size_t layout = text.find("[Layout]");
        if (layout != std::string::npos) text.insert(layout + 8, "\nExplorerWindowNum=0");
        dir.write("style.conf", text);
    }
    // The preview windows' player bar 0 high and their level meter 0 wide in the style the program reads
    // (call from SetUp, before the program starts).
    void writeZeroPlayerBarAndMeter() {
        std::string text = ::Test::TempDir::read(dir.path() / "style.conf");
        for (const char* key : {"PlayerControlHeight=", "LevelMeterWidth="}) {
            const std::size_t at = text.find(key);
            ASSERT_NE(at, std::string::npos) << key;
            const std::size_t value = at + std::string(key).size();
            text.replace(value, text.find_first_of("\r\n", value) - value, "0");
        }
        dir.write("style.conf", text);
    }
    void runWithPreview(const std::function<void()>& body) {
        run([this, &body] {
            preview = System::Singleton<Component::PreviewEditComponent>::instance();
            render = System::Singleton<Render::RenderService>::instance();
            ASSERT_NE(preview, nullptr);
            ASSERT_NE(render, nullptr);
            preview->setVisible(true);
            System::Singleton<Window::WindowService>::instance()->updateLayout();
            settle();
            body();
            settle();
            preview = nullptr;
        });
    }
    // The render workers idle and every message they posted handled.
    void settle() {
        render->video().flush();
        render->audio().flush();
        Platform::Ui::processPendingMessages();
    }
    // A figure at the start of the layer whose X moves straight from one value to the other over its one
    // section.
    std::shared_ptr<Edit::Object> movingFigure(std::int32_t layer, double from, double to) {
        auto object = Edit::EditCommand::createObject(L"図形", layer, 0);
        EXPECT_TRUE(object);
        if (!object) return object;
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.notifyObjectUpdated = 1;
        for (const auto& effect : object->effects)
            if (auto* x = dynamic_cast<Effect::EffectItemNumber*>(effect->findItem(L"X"))) {
                x->assignMovement(Effect::Movements::find(L"直線移動"));
                x->setPointCount(2);
                x->setValue(from, 0);
                x->setValue(to, 1);
            }
        return object;
    }
    // A point of the main window's client area inside the preview pane.
    int previewX() const { return preview->preview.controlRect.left + preview->preview.controlRect.width / 2; }
    int previewY() const { return preview->preview.controlRect.top + preview->preview.controlRect.height / 2; }

    Component::PreviewEditComponent* preview = nullptr;
    Render::RenderService* render = nullptr;
};

}  // namespace PreviewTest
