// The edit preview's copy of the frame to the clipboard with the real render workers: the render thread
// hands the image over without waiting for the main thread, so the copy completes while the main thread
// takes the model exclusively (which waits for the render's shared hold), and the frame's packed bitmap
// reaches the clipboard once the main thread gets to the message.

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <vector>

#include "PreviewEditProgramFixture.h"
#include "edit/UpdateSection.h"
#include "edit/commands/EditCommand.h"
#include "platform/ui/Clipboard.h"

namespace {

using PreviewTest::PreviewProgram;

class PreviewClipboardTest : public PreviewProgram {};

TEST_F(PreviewClipboardTest, CopyCompletesWhileTheMainThreadHoldsAnEditSection) {
#if defined(__SANITIZE_THREAD__)
    // Not a hang: under ThreadSanitizer the main window's first layout alone runs for minutes. Each present
    // copies the window's pixels into an image whose memory Qt (not instrumented) handed over, and the
    // sanitizer works through a suppressed report for every copied range. The normal run keeps the check.
    GTEST_SKIP() << "the whole window's presents are too slow under ThreadSanitizer";
#endif
    runWithPreview([this] {
        // A small frame: the copies stay cheap in an instrumented run. The size is changed in an edit
        // section, as the program changes it: a preview render that the settling started may be reading it.
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            scene().width = 64;
            scene().height = 36;
            section.close();
        }
        Edit::EditCommand::createObject(L"図形", 0, 0);
        settle();
        const std::int32_t width = scene().width, height = scene().height;
        for (int round = 0; round < 3; ++round) {
            preview->copyFrameToClipboard(round % 2 == 1);
            {
                // Waits for the render's shared hold, if it has one; a render that waited for this thread
                // here would never let it go.
                Edit::UpdateSection section = edit->beginUpdateSection();
                section.close();
            }
            // Done once a task queued behind the copy on the walk thread, and then one on the object thread
            // (where the copy's callback runs), have run; this thread takes no message meanwhile. A promise,
            // not std::async: a failed wait fails the test instead of blocking in the future's destructor.
            auto done = std::make_shared<std::promise<void>>();
            std::future<void> completed = done->get_future();
            Render::RenderVideoWorker& video = render->video();
            video.walkThread().postUntagged(
                [&video, done] { video.objectThread().postUntagged([done] { done->set_value(); }); });
            ASSERT_EQ(completed.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "round " << round;
        }
        Platform::Ui::processPendingMessages();
        ASSERT_TRUE(Platform::Ui::Clipboard::open(mainWindow));
        const std::vector<std::uint8_t> bitmap = Platform::Ui::Clipboard::bitmap();
        Platform::Ui::Clipboard::close();
        ASSERT_GE(bitmap.size(), 40u);
        std::int32_t w = 0, h = 0;
        std::memcpy(&w, bitmap.data() + 4, 4);
        std::memcpy(&h, bitmap.data() + 8, 4);
        EXPECT_EQ(w, width);
        EXPECT_EQ(std::abs(h), height);
        EXPECT_EQ(bitmap.size(), 40u + std::size_t(width) * height * 4);
    });
}

}  // namespace
