// Loading SVG documents on two threads while a third draws on a shared 2-D context under the drawing
// lock: loading takes no lock and shares no parser state, so every load reads its own colours and every
// draw gives its own pixels. Runs under ThreadSanitizer too.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "media/SvgDocument.h"
#include "platform/draw2d/DrawingLock.h"
#include "platform/draw2d/RenderTarget.h"
#include "system/Utf8.h"

namespace {

using namespace Platform::Draw2d;

TEST(SvgDocumentConcurrency, LoadsWhileAnotherThreadDraws) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mobrix-svg-concurrency-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto write = [&](const char* name, const char* fills) {
        std::ofstream(folder / name) << "<svg xmlns='http://www.w3.org/2000/svg'>" << fills << "</svg>";
        return System::utf8ToWide((folder / name).string());
    };
    const std::wstring mono = write("mono.svg", "<rect fill='red'/><g><rect fill='#f00'/></g>");
    const std::wstring two = write("two.svg", "<rect fill='red'/><g><rect fill='blue'/></g>");

    std::atomic<bool> stop{false};
    std::atomic<int> draws{0}, wrongDraws{0}, wrongLoads{0};
    std::thread drawer([&] {
        auto context = RenderTarget::create();
        std::shared_ptr<Bitmap> bitmap;
        ASSERT_EQ(Bitmap::create(16, 16, SurfaceFormat::Bgra32Premultiplied, &bitmap), S_OK);
        auto brush = SolidColorBrush::create({1, 1, 1, 1});
        while (!stop || draws < 20) {
            DrawingLockScope lock;
            context->setTarget(bitmap);
            context->beginDraw();
            context->clear();
            context->fillRectangle({0, 0, 16, 16}, *brush);
            if (failed(context->endDraw()) || bitmap->pixels()[3] != 255) ++wrongDraws;
            context->setTarget(nullptr);
            ++draws;
        }
    });
    const auto load = [&] {
        for (int i = 0; i < 100; ++i) {
            Media::SvgDocument a(mono), b(two);
            if (!a.monochrome || b.monochrome) ++wrongLoads;
        }
    };
    std::thread loader(load);
    load();
    loader.join();
    stop = true;
    drawer.join();
    std::filesystem::remove_all(folder);
    EXPECT_EQ(wrongLoads, 0);
    EXPECT_EQ(wrongDraws, 0);
}

}  // namespace
