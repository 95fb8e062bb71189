#pragma once
// Component::LogComponent: the docked panel "ログ表示" ("Window.log") that shows the lines the logger keeps
// for viewing, newest at the bottom, each in its type's colour, and follows new lines while it is shown.
// Component::LogViewControl is its text view. The view copies only the visible rows, under the logger's
// mutex, at each paint; a 200 ms timer runs while the view is shown with a size and does nothing unless
// the logger's line counter moved (nor while the scene plays). The right button drags the view, the wheel
// scrolls three lines a notch; the menu copies (newest first) or clears the log. One instance
// (System::Singleton), created at start-up. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "component/info/ShownTimer.h"
#include "window/WindowClientRenderTarget.h"
#include "window/control/ScrollBarControl.h"
#include "window/control/TitleHeaderControl.h"

namespace Platform::Text {
class TextFormat;
}

namespace Component {

class LogComponent;

// The line's text for people: each compiler-made lambda name with its call operator
// ("<lambda_1a2b…>::operator ()") becomes "<lambda>"; then the text as wide characters.
std::wstring cleanLambdaName(std::string_view text);

class LogViewControl : public Window::WindowControlRenderTarget {
public:
    struct Line {
        std::uint32_t color = 0;  // 0xRRGGBB
        std::string text;
    };

    LogViewControl(LogComponent& owner, Window::WindowControlParent* container, std::int32_t x, std::int32_t y,
                   std::int32_t w, std::int32_t h);
    ~LogViewControl() override;

    void procPaint() override;
    void procMove() override;

    // One timer tick: when the scene is not playing and the logger has new lines, jumps to the newest.
    // True when it refreshed.
    bool refresh();
    // Starts or stops the timer as the view is shown with a size or not.
    void updateActive();
    // Takes the style's log text format and its line height, once: false while there is none.
    bool ensureFormat();
    // The logger's lines that the view shows now, newest first: entry k is drawn k rows above the bottom.
    std::vector<Line> visibleLines() const;

    LogComponent& owner;
    std::int32_t horizontalOffset = 0;
    std::int32_t topLine = 0;
    std::int32_t visibleRows = 1;
    std::int32_t totalLines = 0;
    std::int32_t lineHeight = 1;
    std::uint32_t lastLineCount = 0;
    std::shared_ptr<const Platform::Text::TextFormat> textFormat;  // empty until the view is first shown
    ShownTimer timer{"Component::LogViewControl::~LogViewControl"};
};

class LogComponent : public Window::ControlPanel {
public:
    static constexpr const wchar_t* kTitle = L"ログ表示";
    static constexpr const char* kConfigId = "Window.log";
    static constexpr std::int32_t kWheelLines = 3;
    static constexpr std::int32_t kExtraWidth = 4096;

    LogComponent();
    ~LogComponent() override;

    void procRightDown(int x, int y) override;
    void procMouseDrag(int dx, int dy) override;
    void procMouseWheel(int x, int y, std::int32_t delta) override;
    void procContextMenu(int x, int y) override;
    void procMove() override;
    void setVisible(bool visible) override;
    void recreateClient() override;

    // The menu's items, also for callers that have no menu.
    static void copyLog();
    void clearLog();
    // Clamps the top line and shows the visible ranges on both bars.
    void updateScrollBars();

    // Opens the log settings; the item is greyed while nobody installed it (app/ does).
    static inline std::function<void()> showLogSettingDialog;

    Control::TitleHeaderControl header;
    Control::ScrollBarControl verticalBar;
    Control::ScrollBarControl horizontalBar;
    LogViewControl view;

private:
    std::int32_t dragTopLine_ = 0;
    std::int32_t dragOffset_ = 0;
};

}  // namespace Component
