// File drops from the desktop: the toolkit's drag events reach the window procedure as over, drop and
// leave with the dragged paths, and only an accepting receiver gets the copy effect.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/FileDrop.h"
#include "platform/ui/Window.h"
#include "system/Exception.h"
#include "window/DropTarget.h"

namespace {

using Platform::Ui::Message;
using Platform::Ui::Testing::DragAnswer;

struct Seen {
    Message message;
    std::vector<std::wstring> files;
    int x = 0;
    int y = 0;
};

class FileDrops : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        Platform::Ui::WindowOptions options;
        options.rect = {100, 50, 400, 300};
        window = Platform::Ui::createWindow(options, [this](Platform::Ui::WindowHandle handle, Message message,
                                                            std::uintptr_t wParam, std::intptr_t lParam) {
            if (message == Message::FileDragOver || message == Message::FileDrop) {
                auto* data = reinterpret_cast<Window::DropTarget::DropData*>(lParam);
                EXPECT_FALSE(data->accepted) << "cleared before each message";
                seen.push_back({message, data->files, data->x, data->y});
                data->accepted = accept;
                if (revokeOn == message) Window::DropTarget::Revoke(handle);
                return std::intptr_t{0};
            }
            if (message == Message::FileDragLeave) {
                EXPECT_EQ(lParam, 0);
                seen.push_back({message, {}, 0, 0});
                return std::intptr_t{0};
            }
            return Platform::Ui::defaultWindowProc(handle, message, wParam, lParam);
        });
        ASSERT_NE(window, 0u);
        Window::DropTarget::Register(window);
        origin = Platform::Ui::windowRect(window);
    }
    void TearDown() override {
        if (Platform::Ui::isWindow(window)) {
            Window::DropTarget::Revoke(window);
            Platform::Ui::destroyWindow(window);
        }
    }

    Platform::Ui::WindowHandle window = 0;
    Platform::Ui::Rect origin;
    bool accept = true;
    // The procedure ends the window's drop target while it answers this message.
    std::optional<Message> revokeOn;
    std::vector<Seen> seen;
};

TEST_F(FileDrops, ThreeFilesReachTheProcedureInOrderAtEveryMove) {
    const std::wstring longPath = L"/tmp/" + std::wstring(300, L'd') + L"/clip.mp4";
    const std::vector<std::wstring> urls = {L"file:///tmp/b.wav", L"file:///tmp/a%20b.png", L"file://" + longPath};
    const std::vector<std::wstring> paths = {L"/tmp/b.wav", L"/tmp/a b.png", longPath};

    DragAnswer answer = Platform::Ui::Testing::dragEnter(window, urls, 10, 20);
    EXPECT_TRUE(answer.copy);
    answer = Platform::Ui::Testing::dragMove(window, urls, 30, 40);
    EXPECT_TRUE(answer.copy);
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.message, Message::FileDragOver);
        EXPECT_EQ(s.files, paths);
    }
    EXPECT_EQ(seen[1].x, origin.x + 30) << "screen coordinates";
    EXPECT_EQ(seen[1].y, origin.y + 40);

    answer = Platform::Ui::Testing::dragDrop(window, urls, 31, 41);
    EXPECT_TRUE(answer.copy);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].message, Message::FileDrop);
    EXPECT_EQ(seen[2].files, paths);
    EXPECT_EQ(seen[3].message, Message::FileDragLeave) << "the drop ends the hover";
}

TEST_F(FileDrops, RefusingReceiverGetsNoEffectAndLeaveEndsTheDrag) {
    accept = false;
    const std::vector<std::wstring> urls = {L"file:///tmp/x.txt"};
    DragAnswer answer = Platform::Ui::Testing::dragEnter(window, urls, 5, 5);
    EXPECT_TRUE(answer.accepted) << "the moves keep coming";
    EXPECT_FALSE(answer.copy);
    answer = Platform::Ui::Testing::dragMove(window, urls, 6, 6);
    EXPECT_FALSE(answer.copy);
    accept = true;
    EXPECT_TRUE(Platform::Ui::Testing::dragMove(window, urls, 7, 7).copy) << "taken further on";
    Platform::Ui::Testing::dragLeave(window);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3].message, Message::FileDragLeave);
}

// Only a copy is ever offered. A source that allows no copy (a file manager while Shift forces a move) is
// offered nothing, even where the receiver takes the files, and its drop ends the hover without reaching
// the receiver: offered a move, the source would delete the files the receiver goes on to load. A copy
// among the allowed effects is offered as before.
TEST_F(FileDrops, ASourceThatAllowsNoCopyIsOfferedNothingAndItsDropReachesNobody) {
    using namespace Platform::Ui::Testing;
    const std::vector<std::wstring> urls = {L"file:///tmp/a.avi"};
    const std::vector<std::wstring> paths = {L"/tmp/a.avi"};
    for (const unsigned allowed : {unsigned{SourceMove}, unsigned{SourceLink}, unsigned{SourceMove | SourceLink}}) {
        SCOPED_TRACE(allowed);
        seen.clear();
        DragAnswer answer = dragEnter(window, urls, 5, 5, allowed);
        EXPECT_TRUE(answer.accepted) << "the moves keep coming: the source may allow a copy further on";
        EXPECT_FALSE(answer.copy);
        EXPECT_FALSE(answer.other);
        answer = dragMove(window, urls, 6, 6, allowed);
        EXPECT_FALSE(answer.copy);
        EXPECT_FALSE(answer.other);
        answer = dragDrop(window, urls, 7, 7, allowed);
        EXPECT_FALSE(answer.accepted);
        EXPECT_FALSE(answer.other);
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].message, Message::FileDragOver);
        EXPECT_EQ(seen[0].files, paths);
        EXPECT_EQ(seen[1].message, Message::FileDragOver);
        EXPECT_EQ(seen[2].message, Message::FileDragLeave) << "no drop, the hover ends";
    }

    seen.clear();
    EXPECT_FALSE(dragEnter(window, urls, 5, 5, SourceMove).copy);
    EXPECT_TRUE(dragMove(window, urls, 6, 6, SourceCopy | SourceMove).copy) << "a copy allowed further on";
    const DragAnswer dropped = dragDrop(window, urls, 7, 7, SourceCopy | SourceMove);
    EXPECT_TRUE(dropped.copy);
    EXPECT_FALSE(dropped.other);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].message, Message::FileDrop);
    EXPECT_EQ(seen[3].message, Message::FileDragLeave);
}

TEST_F(FileDrops, DragsWithoutLocalFilesReachNobody) {
    for (const std::vector<std::wstring>& urls :
         {std::vector<std::wstring>{}, std::vector<std::wstring>{L"https://example.org/a.png"},
          // A file of another host, or a path without its root, is no file here: read as local it would be
          // some other file.
          std::vector<std::wstring>{L"file://otherhost/tmp/a.png"}, std::vector<std::wstring>{L"file:a.png"}}) {
        const DragAnswer answer = Platform::Ui::Testing::dragEnter(window, urls, 5, 5);
        EXPECT_FALSE(answer.accepted);
        EXPECT_FALSE(answer.copy);
        EXPECT_FALSE(Platform::Ui::Testing::dragDrop(window, urls, 5, 5).copy);
        Platform::Ui::Testing::dragLeave(window);
    }
    EXPECT_TRUE(seen.empty());
}

TEST_F(FileDrops, OnlyTheLocalFilesOfAMixedDragArriveAndLocalhostIsThisMachine) {
    const std::vector<std::wstring> urls = {L"https://example.org/a.png",          L"file://localhost/tmp/one.avi",
                                            L"file://otherhost/tmp/two.avi",       L"file:two.avi",
                                            L"FILE://LocalHost/tmp/three%20x.avi", L"file:///tmp/four.wav"};
    EXPECT_TRUE(Platform::Ui::Testing::dragEnter(window, urls, 5, 5).copy);
    EXPECT_TRUE(Platform::Ui::Testing::dragDrop(window, urls, 5, 5).copy);
    ASSERT_EQ(seen.size(), 3u);
    const std::vector<std::wstring> paths = {L"/tmp/one.avi", L"/tmp/three x.avi", L"/tmp/four.wav"};
    EXPECT_EQ(seen[0].files, paths);
    EXPECT_EQ(seen[1].files, paths);
}

// The failure names the call, its code and its place, whatever the C library's last error happens to be.
TEST_F(FileDrops, RevokedWindowTakesNoDropsAndUnknownWindowsThrow) {
    Window::DropTarget::Revoke(window);
    EXPECT_FALSE(Platform::Ui::Testing::dragEnter(window, {L"file:///tmp/a"}, 1, 1).copy);
    EXPECT_TRUE(seen.empty());
    const auto failure = [](const std::function<void()>& call) {
        errno = 0;
        try {
            call();
        } catch (const System::Exception::Error& error) {
            return std::string(error.what());
        }
        return std::string("no exception");
    };
    const std::string revoke = failure([this] { Window::DropTarget::Revoke(window); });
    EXPECT_NE(revoke.find("RevokeDragDrop() failed."), std::string::npos) << revoke;
    EXPECT_NE(revoke.find("HRESULT: 0x80040100\nTrying to revoke a drop target that has not been registered"),
              std::string::npos)
        << revoke;
    EXPECT_NE(revoke.find("[Place]\nWindow::DropTarget::Revoke()"), std::string::npos) << revoke;
    const std::string registered = failure([] { Window::DropTarget::Register(987654); });
    EXPECT_NE(registered.find("RegisterDragDrop() failed."), std::string::npos) << registered;
    EXPECT_NE(registered.find("HRESULT: 0x80040102\nInvalid window handle"), std::string::npos) << registered;
    EXPECT_NE(registered.find("[Place]\nWindow::DropTarget::Register()"), std::string::npos) << registered;
    Window::DropTarget::Register(window);  // the fixture revokes it again
}

// What a receiver does with the files may end the window's drop target (a panel whose window goes away):
// the drag then reaches the window no more, and nothing that was released is touched.
TEST_F(FileDrops, AReceiverMayEndTheDropTargetWhileItAnswers) {
    const std::vector<std::wstring> urls = {L"file:///tmp/a.wav"};
    for (const Message message : {Message::FileDragOver, Message::FileDrop}) {
        SCOPED_TRACE(static_cast<int>(message));
        seen.clear();
        revokeOn = message;
        Platform::Ui::Testing::dragEnter(window, urls, 5, 5);
        if (message == Message::FileDrop) Platform::Ui::Testing::dragDrop(window, urls, 6, 6);
        Platform::Ui::Testing::dragMove(window, urls, 7, 7);
        Platform::Ui::Testing::dragLeave(window);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().message, message) << "nothing after the target ended";
        EXPECT_THROW(Window::DropTarget::Revoke(window), System::Exception::Error);
        revokeOn.reset();
        Window::DropTarget::Register(window);
    }
}

}  // namespace

// A drag that passes from one program window into another: the first one's hover ends at its leave, and
// the second starts afresh with its own target, reading the files again at its own entry.
TEST_F(FileDrops, ADragMovingIntoAnotherWindowEndsInTheFirstAndStartsInTheSecond) {
    std::vector<Seen> other;
    Platform::Ui::WindowOptions options;
    options.rect = {600, 50, 200, 200};
    const Platform::Ui::WindowHandle floating = Platform::Ui::createWindow(
        options,
        [&other](Platform::Ui::WindowHandle handle, Message message, std::uintptr_t wParam, std::intptr_t lParam) {
            if (message == Message::FileDragOver || message == Message::FileDrop) {
                auto* data = reinterpret_cast<Window::DropTarget::DropData*>(lParam);
                other.push_back({message, data->files, data->x, data->y});
                data->accepted = true;
                return std::intptr_t{0};
            }
            if (message == Message::FileDragLeave) {
                other.push_back({message, {}, 0, 0});
                return std::intptr_t{0};
            }
            return Platform::Ui::defaultWindowProc(handle, message, wParam, lParam);
        });
    ASSERT_NE(floating, 0u);
    Window::DropTarget::Register(floating);

    const std::vector<std::wstring> urls = {L"file:///tmp/one.avi", L"file:///tmp/two.wav"};
    const std::vector<std::wstring> paths = {L"/tmp/one.avi", L"/tmp/two.wav"};
    EXPECT_TRUE(Platform::Ui::Testing::dragEnter(window, urls, 5, 5).copy);
    Platform::Ui::Testing::dragLeave(window);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].message, Message::FileDragLeave);
    EXPECT_TRUE(other.empty()) << "the other window heard nothing of the first one's drag";

    EXPECT_TRUE(Platform::Ui::Testing::dragEnter(floating, urls, 10, 10).copy);
    EXPECT_TRUE(Platform::Ui::Testing::dragDrop(floating, urls, 12, 12).copy);
    ASSERT_EQ(other.size(), 3u);
    EXPECT_EQ(other[0].message, Message::FileDragOver);
    EXPECT_EQ(other[0].files, paths);
    EXPECT_EQ(other[1].message, Message::FileDrop);
    EXPECT_EQ(other[2].message, Message::FileDragLeave);
    EXPECT_EQ(seen.size(), 2u) << "the first window is out of the drag";

    Window::DropTarget::Revoke(floating);
    Platform::Ui::destroyWindow(floating);
}
