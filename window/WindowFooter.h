#pragma once
// Window::WindowFooter: the status strip across the bottom of the main window (FooterHeight pixels, the
// full width). It shows the information texts of the panels on the left and right, or, while a long
// operation runs, the status text over a progress bar; the wait cursor is asked for while a status runs.
// It draws into the main window's target, sharing its nesting count like a control.
//
// While a status runs, the taskbar button shows its progress in whole percents (the value last given is
// kept, -1: none); ending the status, or the footer going, removes it.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "media/RenderTarget.h"
#include "media/RenderTargetWindow.h"

namespace Window {

class WindowService;

class WindowFooter : public Media::RenderTarget {
public:
    explicit WindowFooter(WindowService& owner);
    ~WindowFooter() override;

    // An empty text ends the status; the text goes through the Message table, the detail is appended after
    // a blank as it is. The same text and progress again draw nothing.
    void setStatus(const wchar_t* text, const wchar_t* detail, float progress);
    // Each text that is given (not null) and differs replaces the stored one; a change draws.
    void setInfoTexts(const wchar_t* left, const wchar_t* right);

    void setTaskbarProgress();
    void draw();

    // The strip in client pixels of the main window.
    Rect stripRect() const;

    const std::wstring& leftText() const { return left_; }
    const std::wstring& rightText() const { return right_; }
    const std::wstring& statusText() const { return status_; }
    float progress() const { return progress_; }
    std::int32_t lastTaskbarValue() const { return lastTaskbar_; }
    std::uint32_t drawCount() const { return draws_; }

private:
    void bindHost();

    WindowService& owner_;
    std::wstring left_;
    std::wstring right_;
    std::wstring status_;
    float progress_ = 0.0f;
    std::int32_t lastTaskbar_ = -1;
    std::uint32_t draws_ = 0;
};

}  // namespace Window
