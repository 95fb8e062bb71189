#include "component/info/LogComponent.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "media/resource/ResourceService.h"
#include "platform/text/TextLayout.h"
#include "system/Clipboard.h"
#include "system/Log.h"
#include "system/Logger.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/control/ControlText.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

constexpr std::size_t kLogTextFormat = 9;
constexpr std::uint32_t kRefreshMs = 200;

System::Log::Logger* logger() { return System::Singleton<System::Log::Logger>::instance(); }

bool scenePlaying() {
    const Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    const auto& scene = edit ? edit->getCurrentScene() : nullptr;
    return scene && scene->playing.load() != 0;
}

std::shared_ptr<const Platform::Text::TextFormat> logTextFormat() {
    Resource::ResourceService* resources = Resource::ResourceService::instance();
    return resources ? resources->textFormats[kLogTextFormat].get() : nullptr;
}

}  // namespace

std::wstring cleanLambdaName(std::string_view text) {
    // A name runs from "<lambda" through the first ">::operator ()" with at least one character
    // between, all on one line; each becomes "<lambda>". Scanned by hand: a backtracking pattern match
    // recurses once a character, and a long line (a script's message) would run the main thread out of stack.
    constexpr std::string_view kOpen = "<lambda";
    constexpr std::string_view kClose = ">::operator ()";
    std::string cleaned;
    std::size_t copied = 0;
    std::size_t close = 0, lineEnd = 0;
    bool closeKnown = false, lineEndKnown = false;
    for (std::size_t open = text.find(kOpen); open != std::string_view::npos; open = text.find(kOpen, open + 1)) {
        const std::size_t body = open + kOpen.size();
        // Both are searched again only once the name's start passes them, so the scan stays linear.
        if (!closeKnown || (close != std::string_view::npos && close < body + 1)) {
            close = text.find(kClose, body + 1);
            closeKnown = true;
        }
        if (close == std::string_view::npos) break;
        if (!lineEndKnown || (lineEnd != std::string_view::npos && lineEnd < body)) {
            lineEnd = text.find_first_of("\r\n", body);
            lineEndKnown = true;
        }
        if (lineEnd != std::string_view::npos && lineEnd < close) continue;
        cleaned.append(text.substr(copied, open - copied));
        cleaned.append("<lambda>");
        copied = close + kClose.size();
        open = copied - 1;
    }
    cleaned.append(text.substr(copied));
    return System::ansiToWide(cleaned);
}

// ---- the view --------------------------------------------------------------------------------------------

LogViewControl::LogViewControl(LogComponent& owner, Window::WindowControlParent* container, std::int32_t x,
                               std::int32_t y, std::int32_t w, std::int32_t h)
    : WindowControlRenderTarget(container, x, y, w, h), owner(owner) {}

LogViewControl::~LogViewControl() = default;

void LogViewControl::procMove() {
    visibleRows = fullRect.height / lineHeight + 1;
    updateActive();
}

bool LogViewControl::ensureFormat() {
    if (textFormat) return true;
    textFormat = logTextFormat();
    if (!textFormat) return false;
    lineHeight = std::max(1, static_cast<std::int32_t>(std::ceil(textFormat->lineHeight())));
    visibleRows = fullRect.height / lineHeight + 1;
    return true;
}

void LogViewControl::updateActive() {
    const bool active = !owner.isHidden() && fullRect.width > 0 && fullRect.height > 0;
    // The text format (and with it the line height the rows and the scrolling count in) is made when the
    // view is first shown: a log window that stays hidden never makes it.
    if (active) ensureFormat();
    // Lines logged while the view was hidden move the counter, so the first tick brings them in; with
    // nothing new the view keeps the place the user scrolled to.
    timer.setRunning(active, kRefreshMs, [this] {
        if (refresh()) {
            owner.updateScrollBars();
            owner.procPaint();
        }
    });
}

bool LogViewControl::refresh() {
    if (scenePlaying()) return false;
    System::Log::Logger* log = logger();
    if (!log) return false;
    const std::uint32_t count = log->lineCount.load();
    if (count == lastLineCount) return false;
    lastLineCount = count;
    std::lock_guard lock(log->mutex);
    totalLines = static_cast<std::int32_t>(log->viewLines.size());
    // The clamp in the scroll bar update then shows the newest line.
    topLine = totalLines;
    return true;
}

std::vector<LogViewControl::Line> LogViewControl::visibleLines() const {
    std::vector<Line> lines;
    System::Log::Logger* log = logger();
    if (!log) return lines;
    std::lock_guard lock(log->mutex);
    // Entry 0 is the newest; the top row is topLine lines after the oldest.
    const std::int64_t total = static_cast<std::int64_t>(log->viewLines.size());
    const std::int64_t start = std::max<std::int64_t>(total - topLine - visibleRows, 0);
    for (std::int64_t i = start; i < total && static_cast<std::int64_t>(lines.size()) < visibleRows; ++i) {
        const System::Log::LogLine& line = log->viewLines[static_cast<std::size_t>(i)];
        lines.push_back({line.type ? line.type->color : 0u, line.text});
    }
    return lines;
}

void LogViewControl::procPaint() {
    if (!visible || !brushSet || !target || controlRect.width < 1 || controlRect.height < 1 || owner.isHidden()) return;
    DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                    controlRect.top + controlRect.height, true);
    origin = {fullRect.left, fullRect.top};
    fillRectangle(0, 0, static_cast<float>(fullRect.width), static_cast<float>(fullRect.height),
                  Control::brushOf(brushSet->Background));
    if (!ensureFormat()) return;
    const std::vector<Line> lines = visibleLines();
    // Copied newest first: the k-th copied line sits k rows above the bottom edge.
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const auto layout = Control::makeTextLayout(textFormat, cleanLambdaName(lines[k].text));
        const float color[4] = {((lines[k].color >> 16) & 0xFF) / 255.0f, ((lines[k].color >> 8) & 0xFF) / 255.0f,
                                (lines[k].color & 0xFF) / 255.0f, 1.0f};
        const auto brush = Resource::ColorBrush::create(color);
        const float bottom = static_cast<float>(fullRect.height - static_cast<std::int32_t>(k) * lineHeight);
        drawTextLayout(*layout, static_cast<float>(-horizontalOffset), bottom - layout->metrics().height, *brush);
    }
}

// ---- the panel -------------------------------------------------------------------------------------------

LogComponent::LogComponent()
    : ControlPanel(kTitle, kConfigId, Window::DefaultPlacement::log, Window::kCanFloat),
      header(&container, L"ログ"),
      verticalBar(&container, -Setting::ScrollBarSize, Control::TitleHeaderControl::barHeight(), 0, 0),
      horizontalBar(&container, 0, -(Setting::ScrollBarSize / 2 + 1), -Setting::ScrollBarSize, 0),
      view(*this, &container, 0, Control::TitleHeaderControl::barHeight(), -Setting::ScrollBarSize,
           -(Setting::ScrollBarSize / 2 + 1)) {
    // The wheel and the right-button drag scroll the text wherever they happen in the window.
    acceptWheel = true;
    acceptRightButton = true;
    acceptContextMenu = true;
    header.menuFiller = [this](Window::BaseMenu& menu) { fillWindowMenu(menu); };
    // A floating window's caption carries the title and its header is not shown: the text and the
    // vertical bar take the window from its top instead of leaving the header's band unpainted.
    if (isFloating()) {
        verticalBar.y = 0;
        view.y = 0;
    }
    verticalBar.initialize(Setting::ScrollBarSize, 0);
    horizontalBar.initialize(0, Setting::ScrollBarSize / 2 + 1);
    // A wheel over the horizontal bar scrolls the lines too: the panel passes it to the vertical bar.
    horizontalBar.acceptWheel = false;
    verticalBar.step = kWheelLines;
    verticalBar.scrollCallback = [this](Control::ScrollBarControl&, int position) {
        view.topLine = position;
        updateScrollBars();
        procPaint();
    };
    horizontalBar.scrollCallback = [this](Control::ScrollBarControl&, int position) {
        view.horizontalOffset = position;
        updateScrollBars();
        procPaint();
    };
    procMove();
}

LogComponent::~LogComponent() = default;

void LogComponent::procMove() {
    ControlPanel::procMove();
    updateScrollBars();
}

void LogComponent::setVisible(bool visible) {
    ControlPanel::setVisible(visible);
    view.updateActive();
}

void LogComponent::updateScrollBars() {
    view.topLine = std::min(view.topLine, view.totalLines - view.visibleRows);
    verticalBar.minimum = std::min(0, view.totalLines - 1);
    verticalBar.maximum = std::max(0, view.totalLines - 1);
    verticalBar.setRange(view.topLine, view.topLine + view.visibleRows - 1);
    verticalBar.updateThumb();
    const std::int32_t width = rect[2];
    horizontalBar.minimum = 0;
    horizontalBar.maximum = std::max(0, width + kExtraWidth);
    horizontalBar.setRange(view.horizontalOffset, view.horizontalOffset + width);
    horizontalBar.updateThumb();
}

void LogComponent::procRightDown(int x, int y) {
    dragTopLine_ = view.topLine;
    dragOffset_ = view.horizontalOffset;
    // Drags then report their distance from the press; a release without a drag still opens the menu.
    if (Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance()) {
        if (dispatcher->pressed() == this) dispatcher->beginCapture(x, y, &Window::CursorResource::sizeAll);
    }
}

void LogComponent::procMouseDrag(int dx, int dy) {
    view.topLine = dragTopLine_ - dy / view.lineHeight;
    view.horizontalOffset = std::clamp(dragOffset_ - dx, 0, std::max(0, rect[2] + kExtraWidth));
    updateScrollBars();
    procPaint();
}

void LogComponent::procMouseWheel(int x, int y, std::int32_t delta) { verticalBar.procMouseWheel(x, y, delta); }

void LogComponent::copyLog() {
    std::wstring text;
    if (System::Log::Logger* log = logger()) {
        std::lock_guard lock(log->mutex);
        for (const System::Log::LogLine& line : log->viewLines) text += cleanLambdaName(line.text) + L"\r\n";
    }
    System::Clipboard::setText(text);
}

void LogComponent::clearLog() {
    if (System::Log::Logger* log = logger()) {
        std::lock_guard lock(log->mutex);
        log->viewLines.clear();
    }
    view.totalLines = 0;
    updateScrollBars();
    procPaint();
}

void LogComponent::procContextMenu(int, int) {
    Window::PopupMenu menu;
    menu.insertItem(L"ログをコピー", [] { copyLog(); });
    menu.insertItem(L"ログをクリア", [this] { clearLog(); });
    menu.insertSeparator();
    {
        Window::BaseMenu options(menu, L"オプション");
        const Window::BaseMenu::Item settings = options.insertItem(L"ログの設定", [] {
            if (showLogSettingDialog) showLogSettingDialog();
        });
        Window::BaseMenu::enableItem(settings, static_cast<bool>(showLogSettingDialog));
    }
    fillWindowMenu(menu);
    menu.show();
}

void LogComponent::recreateClient() { System::Singleton<LogComponent>::recreateInstance("Component::LogComponent"); }

}  // namespace Component
