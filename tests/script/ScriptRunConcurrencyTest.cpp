// Script work from several threads at once, as the program does it: effect runs from object threads,
// movement runs from an audio thread, expressions from the main thread and a refresh of the script text;
// the script lock serialises them and every run sees a whole text. An expression that finds the engine taken
// ends the running script for it (the walk draws such a frame again): only a run that no such wait ended
// must give its result.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "app/ScriptHooks.h"
#include "edit/ReaderYield.h"
#include "effect/EffectItemNumber.h"
#include "effects/ScriptEffectKinds.h"
#include "effects/ScriptMovement.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "script/ScriptService.h"
#include "system/Singleton.h"

namespace {

TEST(ScriptRunConcurrencyTest, RunsMovementsExpressionsAndARefreshAtOnce) {
    std::optional<System::Singleton<Plugin::ScriptService>> scripts;
    scripts.emplace();
    App::installScriptHooks();
    auto prototype = std::make_shared<Effect::ScriptFilter>();
    prototype->createCommonResource();
    prototype->setScriptSource({L"Shared", "--track0:A,0,100,1\nobj.ox = obj.track0\n"}, L"/s", nullptr, nullptr);
    Effect::ScriptMovement movement(L"Mode");
    movement.source.text = "return 4";
    movement.makeScriptParams(nullptr, "lua");

    std::atomic<int> failures{0};
    std::atomic<int> whole{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            auto effect = std::static_pointer_cast<Effect::ScriptFilter>(prototype->newInstance());
            effect->shareResource(*prototype);
            Render::RenderSection section;
            for (int i = 0; i < 200; ++i) {
                std::unique_ptr<Media::ResourceBuffer> out;
                section.view.values[Effect::OutputView::kPositionX] = 0;
                const std::uint64_t yields = Edit::ReaderYield::yieldCount();
                effect->filterVideo(out, section, nullptr);
                const float ox = section.view.values[Effect::OutputView::kPositionX];
                // One of the two texts, never a mix.
                if (ox == 1 || ox == 2)
                    ++whole;
                else if (Edit::ReaderYield::yieldCount() == yields)
                    ++failures;
            }
        });
    threads.emplace_back([&] {
        std::vector<Effect::EffectItem*> items;
        Effect::EffectItemNumber item(items, L"x", 0, 0, 10, 1);
        Render::SectionTime time;
        Render::RenderSection section;
        for (int i = 0; i < 200; ++i) {
            const std::uint64_t yields = Edit::ReaderYield::yieldCount();
            if (movement.getValue(item, time, section) != 4 && Edit::ReaderYield::yieldCount() == yields) ++failures;
        }
    });
    threads.emplace_back([&] {
        // Expressions come as typing does, between runs, so that most runs meet none.
        for (int i = 0; i < 200; ++i) {
            if (System::Singleton<Plugin::ScriptService>::instance()->executeCalc(L"2*(3+4)") != 14) ++failures;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    threads.emplace_back([&] {
        for (int i = 0; !stop; ++i) {
            prototype->setScriptText(i % 2 ? "obj.ox = 2\n" : "obj.ox = obj.track0\n");
            movement.setScriptText("return 4");
        }
    });
    for (std::size_t i = 0; i + 1 < threads.size(); ++i) threads[i].join();
    stop = true;
    threads.back().join();
    EXPECT_EQ(failures.load(), 0);
    // On a busy machine every run may meet a waiting expression; how many gave their result is printed.
    std::printf("%d of 400 filter runs gave their result\n", whole.load());
    App::removeScriptHooks();
}

}  // namespace
