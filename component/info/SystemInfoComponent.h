#pragma once
// Component::SystemInfoComponent: the docked panel "システム情報" ("Window.system.info"): once a second while
// it is shown, the processor and graphics device with the memory the program uses and the machine has
// left. Component::SystemInfoControl is its text, refreshed by a timer that runs only while the control is
// shown with a size; a failing source logs an ERROR and empties the text, and the timer goes on. One
// instance (System::Singleton), created at start-up. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "component/info/ShownTimer.h"
#include "window/WindowClientRenderTarget.h"
#include "window/control/TitleHeaderControl.h"

namespace Component {

class SystemInfoComponent;

class SystemInfoControl : public Window::WindowControlRenderTarget {
public:
    // Where the figures come from: the running program's own by default; a test puts its own. The video
    // memory answers with the device's result code (negative: failed); the other two are empty when the
    // system could not tell, with the reason left in the thread's last error.
    struct Sources {
        std::function<std::int32_t(std::uint64_t& budget, std::uint64_t& usage)> videoMemory;
        std::function<std::optional<std::uint64_t>()> workingSet;
        std::function<std::optional<std::uint64_t>()> availableMemory;
    };
    static Sources programSources();

    SystemInfoControl(SystemInfoComponent& owner, Window::WindowControlParent* container, std::int32_t x,
                      std::int32_t y, std::int32_t w, std::int32_t h);
    ~SystemInfoControl() override;

    void procPaint() override;
    void procMove() override;

    // The timer's handler: the text from the sources, or empty when one fails; the failing call is logged
    // as the platform-call error of this handler.
    void updateTimerEvent();
    // Starts or stops the timer as the control is shown with a size or not.
    void updateActive();

    SystemInfoComponent& owner;
    Sources sources = programSources();
    std::wstring text;
    ShownTimer timer{"Component::SystemInfoControl::~SystemInfoControl"};
};

class SystemInfoComponent : public Window::ControlPanel {
public:
    static constexpr const wchar_t* kTitle = L"システム情報";
    static constexpr const char* kConfigId = "Window.system.info";

    SystemInfoComponent();
    ~SystemInfoComponent() override;

    void procContextMenu(int x, int y) override;
    void setVisible(bool visible) override;
    void recreateClient() override;

    Control::TitleHeaderControl header;
    SystemInfoControl info;
};

}  // namespace Component
