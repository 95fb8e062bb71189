// The anchors of an edit-preview frame drawn by the anchor control in a panel of the program's own
// services, for screenshots on a real display: a figure object with an X/Y filter, focused, under a group
// control; its outline, cross marker, the filter's point and the group's centre, beside a selected figure
// cut in pieces; then the same after a synthetic drag of the filter's point.
// Usage: mobrix_anchor_probe <program folder> <work folder>
// "first.txt" in the work folder says the first state is drawn; the probe then drags the filter's point
// 40 pixels right and writes "second.txt"; it runs until a termination signal closes it.
#include <filesystem>
#include <fstream>
#include <memory>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/EditCommand.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "platform/ui/ThreadTimer.h"
#include "render/AnchorControl.h"
#include "render/RenderService.h"
#include "system/EventInstance.h"
#include "system/EventService.h"
#include "system/Singleton.h"
#include "tests/app/screenshot/ProbeMain.h"
#include "window/WindowClientRenderTarget.h"
#include "window/WindowService.h"

namespace {

namespace fs = std::filesystem;

fs::path workFolder;

class AnchorPanel : public Window::WindowClientRenderTarget {
public:
    AnchorPanel()
        : WindowClientRenderTarget(L"アンカーの検査", "Window.probe.anchor",
                                   Window::WindowPlacement{0.0f, 0.0f, 1.0f, 1.0f, Window::DockArea::kLeft},
                                   Window::kCanFloat) {}
    void procPaint() override {
        PaintScope scope(*this);
        if (!scope.active()) return;
        fillRect(*brushSet->Background.createResource());
        control.brushes = brushSet;
        control.icons = bitmapSet;
        control.display = {0, 0, static_cast<float>(rect[2]), static_cast<float>(rect[3])};
        control.updateScreenShapes();
        control.drawAnchors(*this);
    }
    void recreateClient() override {}
    Anchor::AnchorControl control;
};

void mark(const char* name) {
    const fs::path temporary = workFolder / "mark.tmp";
    std::ofstream(temporary) << name << '\n';
    fs::rename(temporary, workFolder / name);
}

struct Probe : Event::EventInstance {
    Probe() {
        Event::EventService* events = eventService();
        events->addListener(events->applicationBeginHandlers, this, [this] {
            panel = std::make_unique<AnchorPanel>();
            Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
            if (Window::WindowClient* timeline = windows->findClient(L"レイヤー編集")) timeline->setVisible(false);
            windows->updateLayout();
            buildScene();
            timer = Platform::Ui::setThreadTimer(0, 1500, [this](std::uintptr_t) { step(); });
        });
        events->addListener(events->applicationEndHandlers, this, [this] {
            if (timer) Platform::Ui::killThreadTimer(timer);
            panel.reset();
        });
    }

    static void setNumber(Edit::Object& object, const wchar_t* name, double value) {
        for (const auto& effect : object.effects)
            if (auto* number = dynamic_cast<Effect::EffectItemNumber*>(effect->findItem(name))) {
                number->setValue(value, 0);
                return;
            }
    }

    // A group control moved right holds the focused figure with its X/Y filter (the group's centre marked)
    // and a selected figure cut in pieces, turned, whose outline keeps the screen's axes.
    void buildScene() {
        Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
        const auto group = Edit::EditCommand::createObject(L"グループ制御", 0, 0);
        const auto pieces = Edit::EditCommand::createObject(L"図形", 2, 0);
        object = Edit::EditCommand::createObject(L"図形", 1, 0);
        if (!object) return;
        Edit::UpdateSection section = edit->beginUpdateSection();
        Effect::EffectService* effects = System::Singleton<Effect::EffectService>::instance();
        if (auto filter = effects ? effects->createEffect(L"斜めクリッピング") : nullptr) {
            object->effects.push_back(filter);
            this->filter = filter;
        }
        if (group) setNumber(*group, L"X", 120);
        setNumber(*object, L"X", -150);
        if (pieces) {
            if (auto divide = effects ? effects->createEffect(L"オブジェクト分割") : nullptr) {
                pieces->effects.push_back(divide);
                setNumber(*pieces, L"横分割数", 3);
                setNumber(*pieces, L"縦分割数", 3);
            }
            setNumber(*pieces, L"X", -360);
            setNumber(*pieces, L"Z軸回転", 30);
            edit->selectObject(pieces, false);
        }
        section.refreshLanes = 1;
        edit->setFocusObject(object);
    }

    void render() {
        Render::RenderService* service = System::Singleton<Render::RenderService>::instance();
        Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
        if (!service || !edit || !edit->getCurrentScene()) return;
        Anchor::AnchorList got;
        service->video().requestRenderingFrame(
            Render::kTaskEditPreview, edit->getCurrentScene()->id, 0,
            [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList& list) { std::swap(got.items, list.items); });
        service->video().flush();
        panel->control.takeAnchors(got);
        System::Singleton<Window::WindowService>::instance()->redraw();
    }

    void step() {
        ++steps;
        if (steps == 1) {
            render();
            mark("first.txt");
            return;
        }
        if (steps == 3) {
            // The filter's point dragged 40 pixels right, inside an edit section as the preview does.
            for (Anchor::AnchorItem* item : panel->control.hitList) {
                if (item->kind != Anchor::AnchorKind::kEffectPoint || item->effect != filter) continue;
                Anchor::AnchorEvent event =
                    Anchor::AnchorEvent::fromItem(&panel->control, *item, Anchor::AnchorEvent::kDrag);
                event.totalX = 40;
                Edit::UpdateSection section = System::Singleton<Edit::EditService>::instance()->beginUpdateSection();
                item->effect->anchorEvent(event);
                break;
            }
            render();
            mark("second.txt");
            Platform::Ui::killThreadTimer(timer);
            timer = 0;
        }
    }

    std::unique_ptr<AnchorPanel> panel;
    std::shared_ptr<Edit::Object> object;
    std::shared_ptr<Effect::EffectBase> filter;
    std::uintptr_t timer = 0;
    int steps = 0;
};

}  // namespace

int main(int argc, char** argv) { return ProbeMain::run<Probe>(argc, argv, workFolder); }
