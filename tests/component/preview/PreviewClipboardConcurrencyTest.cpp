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
#include "edit/Object.h"
#include "edit/UpdateSection.h"
#include "edit/commands/EditCommand.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "platform/ui/Clipboard.h"

namespace {

using PreviewTest::PreviewProgram;

class PreviewClipboardTest : public PreviewProgram {
protected:
    // A small main window: every present copies the window's pixels, which an instrumented run checks
    // byte by byte.
    void SetUp() override {
        PreviewProgram::SetUp();
        dir.write("data/mobrix2.ini", "[Window]\r\nw=400\r\nh=300\r\n");
    }
};

TEST_F(PreviewClipboardTest, CopyCompletesWhileTheMainThreadHoldsAnEditSection) {
    runWithPreview([this] {
        // A small frame: the copies stay cheap in an instrumented run. The size is changed in an edit
        // section, as the program changes it: a preview render that the settling started may be reading it.
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            scene().width = 64;
            scene().height = 36;
            section.close();
        }
        {
            // A figure smaller than the frame, so that the frame has two colours.
            const std::shared_ptr<Edit::Object> figure = Edit::EditCommand::createObject(L"図形", 0, 0);
            ASSERT_TRUE(figure);
            Edit::UpdateSection section = edit->beginUpdateSection();
            figure->effects.front()->findItem(L"サイズ")->to<Effect::EffectItemNumber>().setValue(16, 0);
            section.close();
        }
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
        ASSERT_EQ(bitmap.size(), 40u + std::size_t(width) * height * 4);
        // The frame itself: the figure at the centre stands out from the scene's background in the corner.
        const auto pixel = [&](int x, int y) {
            std::uint32_t value = 0;
            std::memcpy(&value, bitmap.data() + 40 + (std::size_t(y) * width + x) * 4, 4);
            return value & 0xffffffu;
        };
        EXPECT_NE(pixel(width / 2, height / 2), pixel(0, 0));
        EXPECT_NE(pixel(width / 2, height / 2), 0u);
    });
}

}  // namespace
