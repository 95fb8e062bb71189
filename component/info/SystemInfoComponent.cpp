/*
 * Samples the memory use of the program and of the graphics device once a second and draws it as a
 * block of text in a panel. The control fetches its figures through three replaceable functions,
 * builds the string in the timer's handler and paints it from there, so painting itself never
 * samples. The timer depends on both the panel's visibility and the control's size, which is why
 * moves and visibility changes lead to updateActive. The panel supplies the header, the menu and
 * the text's start position.
 */
#include "component/info/SystemInfoComponent.h"

#include <cmath>
#include <exception>

#include "media/Direct3DService.h"
#include "system/Exception.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/Process.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/WindowService.h"
#include "window/control/ControlText.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

constexpr const char* kTimerPlace = "Component::SystemInfoControl::updateTimerEvent";
constexpr std::uint32_t kIntervalMs = 1000;
// The sources count in bytes, so 1572864 prints as 1.5. gigabytes() below expects megabytes and
// must not be given these figures.
constexpr double kMiB = 1048576.0;

// Megabytes as whole gigabytes, halves away from zero.
int gigabytes(double megabytes) { return static_cast<int>(std::round(megabytes / 1024.0)); }

}  // namespace

SystemInfoControl::Sources SystemInfoControl::programSources() {
    Sources sources;
    // The device is looked up on each call, so the stored function holds no pointer to it. Without
    // a device both figures are zeroed and the failing code leads the handler to its error branch.
    sources.videoMemory = [](std::uint64_t& budget, std::uint64_t& usage) {
        const Media::Direct3DService* gpu = Media::Direct3DService::instance();
        if (!gpu) {
            budget = usage = 0;
            return Platform::Gpu::E_FAIL;
        }
        return gpu->queryVideoMemory(budget, usage);
    };
    sources.workingSet = [] { return System::Process::workingSetBytes(); };
    sources.availableMemory = [] { return System::Process::availablePhysicalBytes(); };
    return sources;
}

SystemInfoControl::SystemInfoControl(SystemInfoComponent& owner, Window::WindowControlParent* container, std::int32_t x,
                                     std::int32_t y, std::int32_t w, std::int32_t h)
    : WindowControlRenderTarget(container, x, y, w, h), owner(owner) {}

SystemInfoControl::~SystemInfoControl() = default;

// A new size can cross the one-pixel limit in either direction, so the timer has to be decided
// again after each move.
void SystemInfoControl::procMove() { updateActive(); }

void SystemInfoControl::updateActive() {
    const bool shown = !owner.isHidden() && fullRect.width >= 1 && fullRect.height >= 1;
    timer.setRunning(shown, kIntervalMs, [this] { updateTimerEvent(); });
}

void SystemInfoControl::updateTimerEvent() {
    std::uint64_t budget = 0, usage = 0;
    std::optional<std::uint64_t> workingSet, available;
    const std::int32_t videoResult = sources.videoMemory ? sources.videoMemory(budget, usage) : Platform::Gpu::E_FAIL;
    // Building the platform-call error writes its ERROR line; the tick only empties the text and goes on.
    bool failed = true;
    // Each source is asked only when the one before it succeeded, and its error is built straight
    // after the failing call, before another call can overwrite the thread's last error. A source
    // that is not set counts as failed. Reaching the last branch means that both optionals hold a
    // value, which the formatting below relies on.
    if (Platform::Gpu::failed(videoResult))
        (void)System::Exception::fromHResult("Direct3D.adapter->QueryVideoMemoryInfo", kTimerPlace, videoResult);
    else if (!(workingSet = sources.workingSet ? sources.workingSet() : std::nullopt))
        (void)System::Exception::fromLastError("GetProcessMemoryInfo", kTimerPlace);
    else if (!(available = sources.availableMemory ? sources.availableMemory() : std::nullopt))
        (void)System::Exception::fromLastError("GlobalMemoryStatusEx", kTimerPlace);
    else
        failed = false;
    // Painting at once removes the figures of the previous tick, which would otherwise stay on
    // screen as if they were current.
    if (failed) {
        text.clear();
        procPaint();
        return;
    }
    const Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    const Media::Direct3DService* gpu = Media::Direct3DService::instance();
    const std::wstring cpu = settings ? settings->system.cpuName : std::wstring();
    const double installed = settings ? settings->system.memorySize : 0;
    const std::wstring gpuName = gpu ? gpu->gpuName : std::wstring();
    const double gpuMemory = gpu ? gpu->gpuMemory : 0;
    // Both values are unsigned, so usage above budget would wrap to a huge number: a budget of 100
    // with a usage of 120 has to show 0.0.
    const double left = budget > usage ? static_cast<double>(budget - usage) : 0.0;
    // The totals are rounded to whole gigabytes, so an installed size of 16310 MB, about 15.9 GB,
    // prints as 16GB.
    text = System::format(L"CPU: %s\nMEM: %1.1lfMB / %1.1fMB / %dGB\n\nGPU: %s\nMEM: %1.1lfMB / %1.1fMB / %dGB", cpu,
                          static_cast<double>(*workingSet) / kMiB, static_cast<double>(*available) / kMiB,
                          gigabytes(installed), gpuName, static_cast<double>(usage) / kMiB, left / kMiB,
                          gigabytes(gpuMemory));
    procPaint();
}

void SystemInfoControl::procPaint() {
    if (!visible || !brushSet || !target || controlRect.width < 1 || controlRect.height < 1 || owner.isHidden()) return;
    DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                    controlRect.top + controlRect.height, true);
    origin = {fullRect.left, fullRect.top};
    fillRectangle(0, 0, static_cast<float>(fullRect.width), static_cast<float>(fullRect.height),
                  Control::brushOf(brushSet->Background));
    // The background is filled before this return, so an emptied text also wipes the old one.
    if (text.empty()) return;
    const auto layout = Control::makeTextLayout(Control::styleTextFormat(Control::StyleFont::Control), text);
    drawTextLayout(*layout, 4.0f, 2.0f, Control::brushOf(brushSet->Text));
}

SystemInfoComponent::SystemInfoComponent()
    : ControlPanel(kTitle, kConfigId, Window::DefaultPlacement::hiddenCenter, Window::kCanFloat),
      header(&container, kTitle),
      info(*this, &container, 0, Control::TitleHeaderControl::barHeight(), 0, 0) {
    acceptContextMenu = true;
    header.menuFiller = [this](Window::BaseMenu& menu) { fillWindowMenu(menu); };
    // Floating, the header is not shown (the caption carries the title): the text starts at the top.
    if (isFloating()) info.y = 0;
    // Runs last so that the layout uses the y chosen just above.
    procMove();
}

SystemInfoComponent::~SystemInfoComponent() = default;

void SystemInfoComponent::setVisible(bool visible) {
    // updateActive asks the panel whether it is hidden, so the base class has to take the new
    // state first; in the reverse order the timer would follow the old one.
    ControlPanel::setVisible(visible);
    info.updateActive();
}

void SystemInfoComponent::procContextMenu(int, int) {
    Window::PopupMenu menu;
    fillWindowMenu(menu);
    menu.show();
}

void SystemInfoComponent::recreateClient() {
    System::Singleton<SystemInfoComponent>::recreateInstance("Component::SystemInfoComponent");
}

}  // namespace Component
