#pragma once
// The program's own services (its service table and a program folder of the test's) with a text object on
// layer 0, for the tool window tests. run() starts the program, calls the body where the message loop
// would run, and ends it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/Lifecycle.h"
#include "app/ServiceTable.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/MovementDefine.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TestHooks.h"
#include "support/AppFolder.h"
#include "support/TempDir.h"
#include "support/ThrowingBody.h"
#include "system/FileName.h"
#include "system/Singleton.h"

namespace SettingTest {

class SettingProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        Platform::Ui::Testing::reset();
        ::Test::makeProgramFolder(dir.path());
    }
    void TearDown() override {
        System::FileName::clearVariableList();
        Platform::Ui::Testing::reset();
    }

    void run(const std::function<void()>& body) {
        App::Lifecycle lifecycle(App::serviceTable());
        lifecycle.restartProgram = [] {};
        lifecycle.messageLoop = [&] {
            ::Test::runFailingOnThrow([&] {
                edit = System::Singleton<Edit::EditService>::instance();
                ASSERT_NE(edit, nullptr);
                Platform::Ui::processPendingMessages();
                Platform::Ui::Testing::takeMessageBoxes();
                body();
                Platform::Ui::processPendingMessages();
            });
        };
        EXPECT_EQ(lifecycle.run(), 0);
    }

    std::shared_ptr<Edit::Object> createObject(const wchar_t* effect, std::int32_t layer, std::int32_t start = 0,
                                               std::int32_t end = 99) {
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.refreshLanes = 1;
        return section.scene->createObject(effect, layer, start, end);
    }
    Edit::Scene& scene() const { return *edit->currentScene; }
    std::size_t undoSteps() const { return scene().undoHistory.steps.size(); }

    // The object's item of that name in its effect of that name.
    template <typename T>
    static T& item(const Edit::Object& object, const wchar_t* effect, const wchar_t* name) {
        for (const auto& e : object.effects)
            if (std::wstring(e->name) == effect)
                if (Effect::EffectItem* found = e->findItem(name)) return found->to<T>();
        throw std::runtime_error("no such item");
    }
    // Gives the item a time-controlled movement (for its whole linked group).
    static void timeControl(Edit::Object& object, Effect::EffectItemNumber& number) {
        Effect::EffectService& registry = *Effect::EffectService::instance();
        number.chooseMovement(*registry.linearSpeed->movement, object.getObjectFrames());
    }

    ::Test::TempDir dir;
    Edit::EditService* edit = nullptr;
};

}  // namespace SettingTest
