// The log handler replaced on the main thread while the real render worker logs a line for every frame it
// draws: a line in flight through the old handler is done before the replacement returns, so a handler
// that goes away with its owner is never called after it and never half replaced.

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "PreviewEditProgramFixture.h"
#include "render/RenderVideoWorker.h"
#include "support/LogCapture.h"

namespace {

using PreviewTest::PreviewProgram;

class RenderLogTest : public PreviewProgram {
protected:
    void SetUp() override {
        PreviewProgram::SetUp();
        dir.write("data/mobrix2.ini", "[Window]\r\nw=400\r\nh=300\r\n");
    }
};

TEST_F(RenderLogTest, HandlersComeAndGoWhileTheWorkerLogsEachFrame) {
    runWithPreview([this] {
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            scene().width = 32;
            scene().height = 18;
            section.close();
        }
        Render::RenderVideoWorker& video = render->video();
        const std::uint32_t sceneId = scene().id;

        // A capture that lives across a whole frame gets the worker's line of it.
        {
            ::Test::LogCapture log;
            video.requestRenderingFrame(Render::kTaskOther, sceneId, 0,
                                        [](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {});
            video.flush();
            bool seen = false;
            for (const ::Test::LogEntry& entry : log.ofType("VERBOSE"))
                seen = seen || entry.message.find("rendered video frame [0]") != std::string::npos;
            EXPECT_TRUE(seen);
        }

        // Captures made and dropped one after the other while the worker draws and logs frame after frame.
        constexpr int kFrames = 200;
        std::atomic<int> drawn{0};
        for (int frame = 0; frame < kFrames; ++frame)
            video.requestRenderingFrame(Render::kTaskOther, sceneId, frame % 4,
                                        [&drawn](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {
                                            drawn.fetch_add(1, std::memory_order_relaxed);
                                        });
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        video.walkThread().postUntagged([done] { done->set_value(); });
        int captures = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (finished.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < deadline) {
            ::Test::LogCapture log;
            ++captures;
        }
        ASSERT_EQ(finished.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "the worker hangs";
        EXPECT_EQ(drawn.load(), kFrames);
        EXPECT_GT(captures, 0);
    });
}

}  // namespace
