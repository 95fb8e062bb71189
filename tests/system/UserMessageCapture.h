#pragma once
// A hidden main window for tests that records the user messages (event commands) posted to it. The
// exception and text payloads that travel with the codes 7, 8 and 9 are taken over and freed; their texts
// are recorded. Without a receiver hook every message is recorded; with one, the hook handles it.
// Main test thread only.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "system/Exception.h"
#include "system/Utf8.h"

namespace Test {

struct UserMessage {
    std::uintptr_t code = 0;
    std::intptr_t payload = 0;
    std::string text;  // codes 7 and 8: the exception's text; 9: the error text (UTF-8)
};

class UserMessageCapture {
public:
    using Receiver = std::function<void(std::uintptr_t code, std::intptr_t payload)>;

    explicit UserMessageCapture(Receiver receiver = {}) : receiver_(std::move(receiver)) {
        if (!Platform::Ui::ensureApplication()) {
            ADD_FAILURE() << "no window system";
            return;
        }
        window_ =
            Platform::Ui::createWindow(Platform::Ui::WindowOptions{},
                                       [this](Platform::Ui::WindowHandle window, Platform::Ui::Message message,
                                              std::uintptr_t wParam, std::intptr_t lParam) -> std::intptr_t {
                                           if (message != Platform::Ui::Message::User)
                                               return Platform::Ui::defaultWindowProc(window, message, wParam, lParam);
                                           receive(wParam, lParam);
                                           return 0;
                                       });
        Platform::Ui::setMainWindow(window_);
    }
    ~UserMessageCapture() {
        // Handle what is still queued, so that no owned payload is left behind.
        try {
            Platform::Ui::processPendingMessages();
        } catch (...) {
        }
        Platform::Ui::setMainWindow(0);
        if (window_) Platform::Ui::destroyWindow(window_);
    }
    UserMessageCapture(const UserMessageCapture&) = delete;
    UserMessageCapture& operator=(const UserMessageCapture&) = delete;

    // Handles queued messages until pred holds or the time is up; returns pred().
    bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            Platform::Ui::processPendingMessages();
            if (pred()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Handles queued messages for a while (to show that nothing more arrives).
    void pumpFor(std::chrono::milliseconds time) {
        pumpUntil([] { return false; }, time);
    }

    const std::vector<UserMessage>& messages() const { return messages_; }
    std::size_t count(std::uintptr_t code) const {
        std::size_t n = 0;
        for (const auto& m : messages_) n += m.code == code;
        return n;
    }

private:
    void receive(std::uintptr_t code, std::intptr_t payload) {
        if (receiver_) {
            receiver_(code, payload);
            return;
        }
        UserMessage message{code, payload, {}};
        if (code == 7 || code == 8) {
            std::unique_ptr<System::Exception::Error> owned(reinterpret_cast<System::Exception::Error*>(payload));
            if (owned) message.text = owned->what();
        } else if (code == 9) {
            std::unique_ptr<std::wstring> owned(reinterpret_cast<std::wstring*>(payload));
            if (owned) message.text = System::wideToUtf8(*owned);
        }
        messages_.push_back(std::move(message));
    }

    Receiver receiver_;
    Platform::Ui::WindowHandle window_ = 0;
    std::vector<UserMessage> messages_;
};

}  // namespace Test
