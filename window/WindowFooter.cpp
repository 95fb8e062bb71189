#include "window/WindowFooter.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "media/resource/ResourceService.h"
#include "platform/ui/Taskbar.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"

namespace Window {

namespace {

constexpr std::size_t kFooterFont = 7;

std::shared_ptr<Platform::Text::TextLayout> layoutOf(const std::wstring& text) {
    Resource::ResourceService* resources = Resource::ResourceService::instance();
    if (!resources || text.empty()) return nullptr;
    return Resource::TextLayout::create(resources->textFormats[kFooterFont].get(), text.c_str(), text.size());
}

std::int32_t ceiled(float v) { return static_cast<std::int32_t>(std::ceil(v)); }

}  // namespace

WindowFooter::WindowFooter(WindowService& owner)
    : Media::RenderTarget(static_cast<Platform::Draw2d::RenderTarget*>(nullptr)), owner_(owner) {
    bindHost();
}

WindowFooter::~WindowFooter() {
    // A status still running when the window goes must not leave its progress on the button.
    if (lastTaskbar_ >= 0)
        Platform::Ui::setTaskbarProgress(owner_.mainWindow, Platform::Ui::TaskbarProgressState::None, 0, 100);
}

void WindowFooter::bindHost() {
    // The main window's target is made anew when it fails; the footer follows it at every draw.
    target = owner_.target;
    root = &owner_;
}

Media::RenderTarget::Rect WindowFooter::stripRect() const {
    const Rect client = owner_.rect;
    const std::int32_t height = std::min(Setting::FooterHeight, client.height);
    return Rect{0, client.height - height, client.width, height};
}

void WindowFooter::setStatus(const wchar_t* text, const wchar_t* detail, float progress) {
    std::wstring s = text ? text : L"";
    if (!s.empty() && Translate::translationActive)
        if (const Translate::TranslateService* translate = System::Singleton<Translate::TranslateService>::instance())
            s = translate->translateMessage(s.c_str());
    // A blank detail is no detail: appended to an empty text it would leave a status of spaces that never
    // ends, and the information text would not come back.
    if (detail && std::wcsspn(detail, L" \t\r\n\u3000") != std::wcslen(detail)) s += std::wstring(L" ") + detail;
    if (s == status_ && progress == progress_) return;
    if (s != status_) {
        status_ = s;
        if (WindowMouseService* dispatcher = WindowMouseService::instance()) {
            CursorResource* wanted = status_.empty() ? &CursorResource::arrow : &CursorResource::wait;
            if (dispatcher->cursor.requestedCursor != wanted) dispatcher->setCursor(wanted);
        }
    }
    progress_ = progress;
    draw();
    setTaskbarProgress();
}

void WindowFooter::setInfoTexts(const wchar_t* left, const wchar_t* right) {
    bool changed = false;
    if (left && left_ != left) {
        left_ = left;
        changed = true;
    }
    if (right && right_ != right) {
        right_ = right;
        changed = true;
    }
    if (changed) draw();
}

void WindowFooter::setTaskbarProgress() {
    // A progress outside 0..1 (or not a number) shows as its nearest end while the status runs.
    const float progress = progress_ > 0.0f ? std::min(progress_, 1.0f) : 0.0f;
    const std::int32_t value = status_.empty() ? -1 : static_cast<std::int32_t>(progress * 100.0f);
    if (value == lastTaskbar_) return;
    lastTaskbar_ = value;
    // The button follows whole percents only, so a busy export does not flood the desktop with updates.
    const std::int32_t hr =
        value < 0
            ? Platform::Ui::setTaskbarProgress(owner_.mainWindow, Platform::Ui::TaskbarProgressState::None, 0, 100)
            : Platform::Ui::setTaskbarProgress(owner_.mainWindow, Platform::Ui::TaskbarProgressState::Normal,
                                               static_cast<std::uint32_t>(value), 100);
    // A button that cannot show the progress is no reason to stop: the failure is logged and the footer
    // carries on.
    if (hr < 0)
        static_cast<void>(System::Exception::fromHResult("taskbarList->SetProgressState",
                                                         "Window::WindowFooter::setTaskbarProgress", hr));
}

void WindowFooter::draw() {
    bindHost();
    if (!target) return;
    const Rect strip = stripRect();
    if (strip.width <= 0 || strip.height <= 0) return;
    ++draws_;
    Media::RenderTargetWindow::BrushSet& brushes = owner_.brushSet;
    DrawScope scope(*this, strip.x, strip.y, strip.x + strip.width, strip.y + strip.height, true);
    const std::int32_t w = strip.width, h = strip.height;
    if (!status_.empty()) {
        fillRect(*brushes.FooterProgress0.createResource());
        if (progress_ > 0.0f) {
            const float filled = std::trunc(static_cast<float>(w) * std::min(progress_, 1.0f));
            fillRectangle(0.0f, 0.0f, filled, static_cast<float>(h), *brushes.FooterProgress1.createResource());
        }
    } else {
        fillRect(*brushes.Footer.createResource());
    }
    const std::int32_t margin = h / 3;
    const Platform::Draw2d::Brush& text = *brushes.Text.createResource();
    std::int32_t rightX = w - margin;
    if (const auto layout = layoutOf(right_)) {
        const auto& m = layout->metrics();
        rightX = w - ceiled(m.width) - margin;
        drawTextLayout(*layout, static_cast<float>(rightX), static_cast<float>((h - ceiled(m.height)) / 2), text);
    }
    const std::wstring& leftText = status_.empty() ? left_ : status_;
    if (const auto layout = layoutOf(leftText)) {
        const auto& m = layout->metrics();
        // The left text never runs into the right one.
        const std::int32_t clipRight = std::min(w, rightX - margin);
        if (clipRight > margin) {
            DrawScope clip(*this, 0, 0, clipRight, h, false);
            drawTextLayout(*layout, static_cast<float>(margin), static_cast<float>((h - ceiled(m.height)) / 2), text);
        }
    }
}

}  // namespace Window
