#pragma once
// The program's own services (its service table, a program folder of the test's with the shipped settings
// and style) with the timeline panel docked in the main window, for the lane's drop and context-menu
// tests. run() starts the program, calls the body where the message loop would run, and ends it; the
// body sets the scene's view and drives the input through the main window as the desktop does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Lifecycle.h"
#include "app/ServiceTable.h"
#include "component/EditComponent.h"
#include "component/EditLayerObjectControl.h"
#include "component/TimelineOnly.h"
#include "edit/EditService.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "support/AppFolder.h"
#include "support/TempDir.h"
#include "support/ThrowingBody.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/WindowService.h"

namespace LaneTest {

namespace fs = std::filesystem;

// The item at the path of texts through the menu and its sub-menus, null when there is none.
inline const Platform::Ui::MenuItem* findItem(const Platform::Ui::MenuItems& items,
                                              const std::vector<std::wstring>& path, std::size_t depth = 0) {
    for (const Platform::Ui::MenuItem& item : items) {
        if (item.text != path[depth]) continue;
        if (depth + 1 == path.size()) return &item;
        return findItem(item.children, path, depth + 1);
    }
    return nullptr;
}

using ::Test::appFolder;

class LaneProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        Platform::Ui::Testing::reset();
        Platform::Ui::Testing::clearKeyState();
        fs::create_directories(dir.path() / "data");
        for (const char* name : {"system.conf", "style.conf", "effect.conf"})
            if (fs::exists(appFolder() / name)) fs::copy_file(appFolder() / name, dir.path() / name);
        System::FileName::initializeVariableList(System::utf8ToWide(dir.path().string()));
    }
    void TearDown() override {
        if (Platform::Ui::isWindow(mainWindow)) Platform::Ui::destroyWindow(mainWindow);
        // The main window's destruction posted a quit; take it, so that the next loop waits again.
        Platform::Ui::processPendingMessages();
        Platform::Ui::postQuitMessage(0);
        Platform::Ui::runMessageLoop();
        System::FileName::clearVariableList();
        Platform::Ui::Testing::clearKeyState();
        Platform::Ui::Testing::reset();
    }

    // The body runs with every service up and the timeline laid out: one pixel per frame, frame 0 and
    // layer 0 at the lane's top-left corner, snapping off so that frames are exact.
    void run(const std::function<void()>& body) {
        App::Lifecycle lifecycle(App::serviceTable());
        lifecycle.messageLoop = [&] {
            ::Test::runFailingOnThrow([&] {
                mainWindow = Window::WindowService::mainWindowHandle();
                edit = System::Singleton<Edit::EditService>::instance();
                ASSERT_NE(edit, nullptr);
                edit->options().layerObjectMoveSnap = 0;
                // The program's own timeline, made by its row of the service table.
                timeline = System::Singleton<Component::EditComponent>::instance();
                ASSERT_NE(timeline, nullptr);
                TimelineTest::showOnlyTimeline();
                lane = timeline->getLane();
                Edit::Scene& s = scene();
                s.frameZoom.zoom = 10000;
                s.displayFrame = 0;
                s.displayLayer = 0;
                // What start-up showed (a warning of the GPU service) is not the body's.
                Platform::Ui::processPendingMessages();
                Platform::Ui::Testing::takeMessageBoxes();
                body();
                Platform::Ui::processPendingMessages();
                lane = nullptr;
                timeline = nullptr;
            });
        };
        EXPECT_EQ(lifecycle.run(), 0);
    }

    Edit::Scene& scene() const { return *edit->currentScene; }
    std::int32_t rowHeight() const { return timeline->getLayerHeight(); }
    // A point of the main window's client area at lane x and the middle of a layer's row.
    int windowX(int laneX) const { return lane->controlRect.left + laneX; }
    int windowY(std::int32_t layer) const {
        return lane->controlRect.top + (layer - scene().displayLayer) * rowHeight() + rowHeight() / 2;
    }

    const std::vector<std::shared_ptr<Edit::Object>>& objectsOn(std::int32_t layer) const {
        return scene().getLayerLane(layer).objects;
    }
    std::size_t objectCount() const {
        std::size_t count = 0;
        for (const auto& lanePtr : scene().lanes) count += lanePtr->objects.size();
        return count;
    }
    std::size_t undoSteps() const { return scene().undoHistory.steps.size(); }
    static std::wstring firstEffect(const Edit::Object& object) {
        return object.effects.empty() ? std::wstring() : std::wstring(object.effects.front()->name);
    }

    // The texts of the error boxes shown since the last call, once the posted ones have been shown.
    static std::vector<std::wstring> errorBoxes() {
        Platform::Ui::processPendingMessages();
        std::vector<std::wstring> texts;
        for (const auto& record : Platform::Ui::Testing::takeMessageBoxes()) texts.push_back(record.request.text);
        return texts;
    }

    std::wstring writeFile(const std::string& name, const std::string& bytes) const {
        return System::utf8ToWide(dir.write(name, bytes).string());
    }
    static std::wstring fileUrl(const std::wstring& path) { return L"file://" + path; }

    ::Test::TempDir dir;
    Platform::Ui::WindowHandle mainWindow = 0;
    Edit::EditService* edit = nullptr;
    Component::EditComponent* timeline = nullptr;
    Component::EditLayerObjectControl* lane = nullptr;
};

}  // namespace LaneTest
