// One frame of a project rendered by the program's own render service, shown in a probe panel of the main
// window for a screenshot on a real display (until the edit preview shows it).
// Usage: mobrix_colour_filters_probe <program folder> <work folder> <project file> <frame>
// The program opens the project as it opens one from its command line. Once the frame has come back from
// the render service and the panel has drawn it, "samples.txt" in the work folder lists screen points with
// the colour the frame has there, one "x y rrggbb name" a line; the program then runs until a termination
// signal closes it.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/file/ApplicationStart.h"
#include "media/ImageBuffer.h"
#include "media/RenderBuffer.h"
#include "platform/draw2d/Bitmap.h"
#include "platform/ui/Input.h"
#include "platform/ui/ThreadTimer.h"
#include "platform/ui/Window.h"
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
std::int32_t frameNumber = 0;

// The frame read back as premultiplied B, G, R, A bytes.
struct Frame {
    std::mutex mutex;
    std::uint32_t width = 0, height = 0, pitch = 0;
    std::vector<std::uint8_t> bytes;
};

class FramePanel : public Window::WindowClientRenderTarget {
public:
    explicit FramePanel(Frame& frame)
        : WindowClientRenderTarget(L"フレーム", "Window.probe.frame",
                                   Window::WindowPlacement{0.0f, 0.0f, 1.0f, 1.0f, Window::DockArea::kLeft}, 0),
          frame_(frame) {}
    void procPaint() override {
        PaintScope scope(*this);
        if (!scope.active()) return;
        fillRect(*brushSet->Grouping.createResource());
        std::lock_guard lock(frame_.mutex);
        if (frame_.bytes.empty()) return;
        if (!bitmap_) {
            Platform::Draw2d::Bitmap::create(
                frame_.width, frame_.height, Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied, frame_.bytes.data(),
                frame_.pitch, Platform::Draw2d::PixelOrder::Bgra, Platform::Draw2d::AlphaMode::Premultiplied, &bitmap_);
        }
        if (bitmap_)
            drawBitmap(*bitmap_, 0, 0, static_cast<std::int32_t>(frame_.width),
                       static_cast<std::int32_t>(frame_.height), 1.0f,
                       Platform::Draw2d::Interpolation::NearestNeighbor);
        drawn = bitmap_ != nullptr;
    }
    void recreateClient() override { bitmap_.reset(); }
    bool drawn = false;

private:
    Frame& frame_;
    std::shared_ptr<Platform::Draw2d::Bitmap> bitmap_;
};

// Points on a grid over the frame, each with the frame's colour there (the panel draws it from its top left).
void writeSamples(const Window::WindowService& windows, const FramePanel& panel, Frame& frame) {
    std::lock_guard lock(frame.mutex);
    const std::int32_t* r = panel.rect;
    const fs::path temporary = workFolder / "samples.tmp";
    {
        std::ofstream out(temporary);
        for (std::uint32_t gy = 1; gy < 8; ++gy) {
            for (std::uint32_t gx = 1; gx < 12; ++gx) {
                const std::uint32_t x = frame.width * gx / 12, y = frame.height * gy / 8;
                if (int(x) >= r[2] || int(y) >= r[3]) continue;
                const std::uint8_t* p = &frame.bytes[std::size_t(y) * frame.pitch + std::size_t(x) * 4];
                char colour[8];
                // Over the panel's opaque grouping colour only opaque pixels have a known colour.
                if (p[3] != 255) continue;
                std::snprintf(colour, sizeof colour, "%02x%02x%02x", p[2], p[1], p[0]);
                int sx = r[0] + int(x), sy = r[1] + int(y);
                Platform::Ui::clientToScreen(windows.mainWindow, sx, sy);
                out << sx << ' ' << sy << ' ' << colour << " frame (" << x << ", " << y << ")\n";
            }
        }
    }
    fs::rename(temporary, workFolder / "samples.txt");
}

struct Probe : Event::EventInstance {
    Probe() {
        Event::EventService* events = eventService();
        events->addListener(events->applicationBeginHandlers, this, [this] {
            panel = std::make_unique<FramePanel>(frame);
            Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
            if (Window::WindowClient* timeline = windows->findClient(L"レイヤー編集")) timeline->setVisible(false);
            windows->updateLayout();
            Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
            Render::RenderService* render = System::Singleton<Render::RenderService>::instance();
            if (edit && render && edit->getCurrentScene()) {
                render->video().requestRenderingFrame(
                    Render::kTaskOther, edit->getCurrentScene()->id, frameNumber,
                    [this](std::int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
                        std::shared_ptr<Media::ImageBuffer> image = buffer.copyToImageFormat(87, false);
                        if (!image) return;
                        std::lock_guard lock(frame.mutex);
                        frame.width = image->width;
                        frame.height = image->height;
                        frame.pitch = image->pitch;
                        const auto* data = static_cast<const std::uint8_t*>(image->data());
                        frame.bytes.assign(data, data + std::size_t(image->pitch) * image->height);
                    });
            }
            // Poll until the frame is back and drawn.
            timer = Platform::Ui::setThreadTimer(0, 500, [this](std::uintptr_t) {
                Window::WindowService* service = System::Singleton<Window::WindowService>::instance();
                service->redraw();
                if (!panel->drawn) return;
                Platform::Ui::killThreadTimer(timer);
                timer = 0;
                writeSamples(*service, *panel, frame);
            });
        });
        events->addListener(events->applicationEndHandlers, this, [this] {
            if (timer) Platform::Ui::killThreadTimer(timer);
            panel.reset();
        });
    }
    Frame frame;
    std::unique_ptr<FramePanel> panel;
    std::uintptr_t timer = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <program folder> <work folder> <project file> <frame>\n", argv[0]);
        return 2;
    }
    frameNumber = std::stoi(argv[4]);
    // The project is opened as the program opens one named on its command line.
    char* command[] = {argv[0], argv[3], nullptr};
    Edit::ApplicationStart::setCommandLine(2, command);
    return ProbeMain::run<Probe>(3, argv, workFolder);
}
