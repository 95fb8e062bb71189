// An edit never waits for a script: with a script control looping for ever on the frame (the run time
// limit raised to 60 seconds), an expression typed into a number row of the object setting window through
// the window system's own mouse and key events is evaluated and committed at once, character by
// character; the frame the edits cut short is drawn again afterwards. A termination signal then ends the
// loop from its handler.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "SettingWindowFixture.h"
#include "component/setting/EffectItemNumberControl.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effects/ScriptEdit.h"
#include "effects/ScriptLock.h"
#include "media/RenderBuffer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "render/RenderService.h"
#include "script/ScriptLimits.h"
#include "script/ScriptService.h"

namespace {

namespace Ui = Platform::Ui;
using namespace std::chrono_literals;

class EditWhileScriptLoopsTest : public SettingWindowFixtures::SettingWindowProgram {
protected:
    // True once a thread other than this one holds the script lock (the loop runs), within the wait.
    static bool waitForRunningScript(std::chrono::seconds wait) {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < until) {
            if (!Plugin::ScriptLock::tryLockFor(0ms)) return true;
            Plugin::ScriptLock::unlock();
            Ui::processPendingMessages();
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // A key typed through the window system: its press (with the text it types) and its release; the
    // seconds the press and the character it typed took to be handled.
    double typeKey(int qtKey, const std::wstring& text) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(Ui::Testing::sendKeyEvent(mainWindow, true, qtKey, 0, text, false));
        // The window posts the character it types: handled with the messages that are waiting.
        Ui::processPendingMessages();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Ui::Testing::sendKeyEvent(mainWindow, false, qtKey, 0, text, false);
        Ui::processPendingMessages();
        return seconds;
    }
};

TEST_F(EditWhileScriptLoopsTest, AnExpressionTypedIntoARowCommitsEachCharacterWhileAScriptLoops) {
    runWithWindow([this] {
        System::Singleton<Plugin::ScriptService>::instance()->runTimeLimit = 60;
        std::vector<std::shared_ptr<Edit::Object>> objects = makeSelected(1, L"図形", L"");
        ASSERT_EQ(objects.size(), 1u);
        std::shared_ptr<Edit::Object> figure = objects.front();
        {
            // The looping object on the layer below, made under the write lock.
            Edit::UpdateSection section = edit->beginUpdateSection();
            std::shared_ptr<Edit::Object> looping = edit->currentScene->createObject(L"図形", 1, 0, 99);
            ASSERT_TRUE(looping);
            auto* control = dynamic_cast<Effect::ScriptEdit*>(
                looping->setFilterEffect(Effect::EffectService::instance()->findEffect(L"スクリプト制御")).get());
            ASSERT_NE(control, nullptr);
            control->script.text = L"while true do end";
            section.refreshLanes = 1;
        }
        // A frame of our own besides the preview's: it is handed out only once drawn whole.
        std::atomic<int> delivered{0};
        System::Singleton<Render::RenderService>::instance()->video().requestRenderingFrame(
            Render::kTaskOther, edit->currentScene->id, 0,
            [&delivered](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) { ++delivered; });
        ASSERT_TRUE(waitForRunningScript(30s)) << "the script control never ran";

        auto* row = this->row<Component::EffectItemNumberControl>(L"X");
        ASSERT_NE(row, nullptr);
        scrollIntoView(*row);
        Control::SliderInputControl& cell = row->startCell;
        const int x = centreX(cell.face), y = centreY(cell.face);
        ASSERT_TRUE(Ui::Testing::sendMouseEvent(mainWindow, Ui::Testing::MouseEventKind::Move, x, y, 0, 0));
        ASSERT_TRUE(Ui::Testing::sendMouseEvent(mainWindow, Ui::Testing::MouseEventKind::Press, x, y,
                                                Ui::Testing::LeftButton, 0));
        ASSERT_TRUE(Ui::Testing::sendMouseEvent(mainWindow, Ui::Testing::MouseEventKind::Release, x, y,
                                                Ui::Testing::LeftButton, 0));
        ASSERT_TRUE(cell.edit.visible);

        // "6" commits 6 (an edit), "6*" is no value, "6*7" is computed by the engine the loop held.
        struct Step {
            int key;
            const wchar_t* text;
            double value;
        };
        const Step steps[] = {{'6', L"6", 6}, {'*', L"*", 6}, {'7', L"7", 42}};
        for (const Step& step : steps) {
            const double seconds = typeKey(step.key, step.text);
            std::printf("typed %ls: %.3f s\n", step.text, seconds);
            // The limit is 60 s: a key that waited for the script would take that long.
            EXPECT_LT(seconds, 10.0) << "the key waited for the script";
            EXPECT_DOUBLE_EQ(itemOf<Effect::EffectItemNumber>(*figure, L"X").pointValue(0), step.value);
        }
        typeKey(0x01000004 /* Return */, L"\r");
        EXPECT_DOUBLE_EQ(itemOf<Effect::EffectItemNumber>(*figure, L"X").pointValue(0), 42);
        EXPECT_FALSE(Plugin::ScriptLimits::aborted());
        // The frame cut short by the edits is never handed out: it is drawn again, and loops again.
        EXPECT_EQ(delivered.load(), 0);
        EXPECT_TRUE(waitForRunningScript(30s)) << "the frame was not drawn again";

        // A termination signal ends the loop from its handler, before the main thread reads the signal.
        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_TRUE(Plugin::ScriptLimits::aborted());
        const auto start = std::chrono::steady_clock::now();
        const auto until = start + 20s;
        bool ended = false;
        while (!ended && std::chrono::steady_clock::now() < until) {
            ended = Plugin::ScriptLock::tryLockFor(0ms);
            if (ended) Plugin::ScriptLock::unlock();
            std::this_thread::sleep_for(1ms);
        }
        std::printf("the loop ended %.3f s after the signal\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        EXPECT_TRUE(ended) << "the signal did not end the running script";
    });
    Plugin::ScriptLimits::clearAbort();
}

}  // namespace
