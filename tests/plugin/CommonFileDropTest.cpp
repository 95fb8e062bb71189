// A common plug-in's file-drop handlers through the installed program: the fixture registers them while it
// loads, the input service offers them for their extensions, and files dropped on the timeline's lane and
// on the edit preview reach them with the drop position, which ends with the handler, also when it faults.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "component/EditComponent.h"
#include "component/EditLayerObjectControl.h"
#include "component/preview/PreviewEditComponent.h"
#include "edit/EditService.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/undo/UndoService.h"
#include "platform/ui/FileDrop.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "plugin/CommonFileDropHandle.h"
#include "plugin/CommonPlugin.h"
#include "plugin/CommonPluginService.h"
#include "plugin/InputService.h"
#include "plugin/InstalledProgramFixture.h"
#include "support/LogCapture.h"
#include "support/Sanitizers.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/DropTarget.h"
#include "window/ToolTips.h"
#include "window/WindowService.h"

namespace {

using testing::HasSubstr;

class CommonFileDropTest : public PluginTesting::InstalledProgramTest {
protected:
    void SetUp() override {
        InstalledProgramTest::SetUp();
        if (HasFatalFailure()) return;
        install("fixture_drop.mbx2");
        startServices();
        service = Plugin::CommonPluginService::instance();
        input = Plugin::InputService::instance();
        ASSERT_TRUE(service && input);
        ASSERT_EQ(service->plugins().size(), 1u);
        drops = library(service->plugins().front()->library.filePath()).function<int (*)(int)>("fixture_drops");
        ASSERT_NE(drops, nullptr);
    }
    void TearDown() override {
        libraries.clear();  // the service's release is the last one
        InstalledProgramTest::TearDown();
    }
    std::wstring file(const std::string& name) {
        dir.write(name, "dropped");
        return System::utf8ToWide((dir.path() / name).string());
    }
    Edit::Scene& scene() { return *System::Singleton<Edit::EditService>::instance()->getCurrentScene(); }
    // The object the fixture made and named after the file, or null.
    std::shared_ptr<Edit::Object> madeAt(std::int32_t layer, std::int32_t frame) {
        if (layer >= scene().getLaneCount()) return nullptr;
        return scene().getLayerLane(layer).findObject(frame);
    }

    Plugin::CommonPluginService* service = nullptr;
    Plugin::InputService* input = nullptr;
    int (*drops)(int) = nullptr;
};

TEST_F(CommonFileDropTest, TheHandlersAreReadersOfTheirExtensionsAndRefuseNullEntries) {
    const auto logged = [](const std::string& text) { return testing::Contains(HasSubstr(text)); };
    EXPECT_THAT(::Test::loggedLines(), logged("register file drop handler [Fixture drop]"));
    EXPECT_THAT(::Test::loggedLines(), logged("register file drop param handler [Fixture param drop]"));
    std::size_t refused = 0;
    for (const std::string& line : ::Test::loggedLines())
        if (line.find("invalid entry (name or callback is null)") != std::string::npos) ++refused;
    EXPECT_EQ(refused, 2u);

    struct Case {
        const wchar_t* extension;
        const wchar_t* reader;  // null: no drop reader
    };
    const Case cases[] = {
        {L"fxd", L"Fixture drop"},
        {L"fxp", L"Fixture param drop"},
        {L"fxq", L"Fixture param drop"},  // the second pattern of the filter
        {L"fxn", nullptr},                // the nameless entry was refused
        {L"fxz", nullptr},                // and the one without a handler
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.extension));
        const auto found = input->fileDropExtensions.find(c.extension);
        if (!c.reader) {
            EXPECT_EQ(found, input->fileDropExtensions.end());
            continue;
        }
        ASSERT_NE(found, input->fileDropExtensions.end());
        ASSERT_FALSE(found->second.empty());
        EXPECT_EQ(found->second.front()->name, c.reader);
        EXPECT_NE(dynamic_cast<Plugin::CommonFileDropHandle*>(found->second.front().get()), nullptr);
        // A reader that opens nothing, and no media file for the effects.
        EXPECT_EQ(input->getInputFile(file("x." + System::wideToUtf8(c.extension)), Plugin::InputService::kVideo),
                  nullptr);
    }
}

// Dragged from the desktop: the drag is offered a copy under the handler's name, with no frame marker, and
// the drop reaches the handler at the layer and frame under the pointer.
TEST_F(CommonFileDropTest, AFileDroppedOnTheLaneReachesTheHandlerAtTheDropPositionInOneUndoStep) {
    Component::EditComponent* timeline = System::Singleton<Component::EditComponent>::instance();
    ASSERT_NE(timeline, nullptr);
    Component::EditLayerObjectControl* lane = timeline->getLane();
    ASSERT_NE(lane, nullptr);
    const Platform::Ui::WindowHandle mainWindow = Window::WindowService::mainWindowHandle();
    ASSERT_NE(mainWindow, 0u);
    const std::wstring path = file("clip.fxd");
    // A point inside the lane: the drop's own layer and frame are what the handler must see.
    const int x = lane->xOfFrame(40) + 1;
    int y = 0;
    while (y < 4000 && lane->layerAtY(y) < 2) ++y;
    y += 2;
    const std::int32_t layer = lane->layerAtY(y);
    ASSERT_EQ(layer, 2);
    const std::int32_t frame = lane->snapFrame(lane->frameAtX(x));
    const std::vector<std::wstring> urls = {L"file://" + path};
    const int windowX = lane->controlRect.left + x, windowY = lane->controlRect.top + y;
    EXPECT_TRUE(Platform::Ui::Testing::dragEnter(mainWindow, urls, windowX, windowY).copy);
    EXPECT_TRUE(Window::ToolTips::isVisible());
    EXPECT_EQ(Window::ToolTips::text(), L"Fixture drop");
    EXPECT_FALSE(lane->overlayActive) << "a handled type draws no frame marker";
    EXPECT_TRUE(Platform::Ui::Testing::dragDrop(mainWindow, urls, windowX, windowY).accepted);
    EXPECT_EQ(drops(0), 1);
    const auto made = madeAt(layer, frame);
    ASSERT_NE(made, nullptr) << "layer " << layer << " frame " << frame;
    EXPECT_EQ(made->start, frame);
    EXPECT_EQ(made->name, path);
    // The handler's section is one undo step.
    System::Singleton<Undo::UndoService>::instance()->undo();
    EXPECT_EQ(madeAt(layer, frame), nullptr);
}

// A handler that asks for several sections makes several steps; dropped on the lane they are the one step of
// the dropped file, so one Ctrl+Z takes back all the handler made.
TEST_F(CommonFileDropTest, EverythingAHandlerMakesForOneDroppedFileIsOneUndoStep) {
    Component::EditLayerObjectControl* lane = System::Singleton<Component::EditComponent>::instance()->getLane();
    ASSERT_NE(lane, nullptr);
    const std::wstring path = file("twice.fxp");
    const int x = lane->xOfFrame(40) + 1;
    int y = 0;
    while (y < 4000 && lane->layerAtY(y) < 2) ++y;
    const std::int32_t layer = lane->layerAtY(y);
    const std::int32_t frame = lane->snapFrame(lane->frameAtX(x));
    Undo::UndoService& undo = *System::Singleton<Undo::UndoService>::instance();
    const std::size_t steps = undo.history->steps.size();
    Window::DropTarget::DropData data;
    data.files = {path};
    ASSERT_TRUE(lane->procDrop(x, y, &data));
    ASSERT_NE(madeAt(layer, frame), nullptr);
    ASSERT_NE(madeAt(layer + 1, frame), nullptr);
    EXPECT_EQ(undo.history->steps.size(), steps + 1);
    const Platform::Ui::WindowHandle window = Window::WindowService::mainWindowHandle();
    Platform::Ui::Testing::sendKeyEvent(window, true, 'Z', Platform::Ui::Testing::ControlModifier, L"", false);
    Platform::Ui::processPendingMessages();
    Platform::Ui::Testing::sendKeyEvent(window, false, 'Z', Platform::Ui::Testing::ControlModifier, L"", false);
    Platform::Ui::processPendingMessages();
    Platform::Ui::Testing::clearKeyState();
    EXPECT_EQ(madeAt(layer, frame), nullptr);
    EXPECT_EQ(madeAt(layer + 1, frame), nullptr);
}

TEST_F(CommonFileDropTest, AUserPointerHandlerRunsWithoutASectionAndMayAskForOneAtTheDropPosition) {
    Component::PreviewEditComponent* preview = System::Singleton<Component::PreviewEditComponent>::instance();
    ASSERT_NE(preview, nullptr);
    scene().cursorFrame = 25;
    const std::wstring path = file("take.fxq");
    Window::DropTarget::DropData data;
    data.files = {path};
    ASSERT_TRUE(preview->procDrop(0, 0, &data));
    // Called once with its pointer; the section it asked for through its edit handle ran at once and saw
    // the preview's drop place: the cursor frame on the first free layer.
    EXPECT_EQ(drops(1), 1001);
    const auto made = madeAt(0, 25);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->start, 25);
    EXPECT_EQ(made->name, path);
}

// A handler may open a dialog of the plug-in's own for the dropped file, whose event loop runs inside the
// drop: dropped from the desktop onto the lane, each handler runs with the editor's windows disabled, and
// they are enabled again afterwards.
std::vector<bool> mainWindowEnabledInDrop;
void recordMainWindowInDrop() {
    mainWindowEnabledInDrop.push_back(Platform::Ui::isWindowEnabled(Window::WindowService::mainWindowHandle()));
}

TEST_F(CommonFileDropTest, ADroppedFilesHandlerRunsWithTheEditorsWindowsDisabled) {
    Component::EditLayerObjectControl* lane = System::Singleton<Component::EditComponent>::instance()->getLane();
    ASSERT_NE(lane, nullptr);
    const Platform::Ui::WindowHandle mainWindow = Window::WindowService::mainWindowHandle();
    ASSERT_NE(mainWindow, 0u);
    mainWindowEnabledInDrop.clear();
    const auto probe = library(service->plugins().front()->library.filePath())
                           .function<void (*)(void (*)())>("fixture_set_dialog_probe");
    ASSERT_NE(probe, nullptr);
    probe(&recordMainWindowInDrop);
    const int x = lane->controlRect.left + lane->xOfFrame(40) + 1;
    int y = 0;
    while (y < 4000 && lane->layerAtY(y) < 1) ++y;
    y += lane->controlRect.top + 2;
    for (const char* name : {"clip.fxd", "take.fxp"}) {
        SCOPED_TRACE(name);
        const std::vector<std::wstring> urls = {L"file://" + file(name)};
        Platform::Ui::Testing::dragEnter(mainWindow, urls, x, y);
        EXPECT_TRUE(Platform::Ui::Testing::dragDrop(mainWindow, urls, x, y).accepted);
        EXPECT_TRUE(Platform::Ui::isWindowEnabled(mainWindow));
    }
    probe(nullptr);
    EXPECT_EQ(drops(0), 1);
    EXPECT_EQ(drops(1), 1001);
    EXPECT_EQ(mainWindowEnabledInDrop, (std::vector<bool>{false, false}));
}

TEST_F(CommonFileDropTest, AFaultingHandlerIsShownOnceAndLeavesNoDropPositionBehind) {
    MOBRIX_SKIP_FAULT_TEST_WHEN_SANITIZED();
    Component::EditLayerObjectControl* lane = System::Singleton<Component::EditComponent>::instance()->getLane();
    Component::PreviewEditComponent* preview = System::Singleton<Component::PreviewEditComponent>::instance();
    ASSERT_TRUE(lane && preview);
    (void)Platform::Ui::Testing::takeMessageBoxes();
    scene().cursorFrame = 30;  // the preview drops at the cursor
    const auto objects = [this] {
        std::size_t count = 0;
        for (const auto& lane : scene().lanes) count += lane->objects.size();
        return count;
    };
    const std::size_t before = objects();
    struct Case {
        const char* where;
        std::function<bool(Window::DropTarget::DropData&)> drop;
    };
    const Case cases[] = {
        {"lane",
         [lane](Window::DropTarget::DropData& data) { return lane->procDrop(lane->xOfFrame(30) + 1, 0, &data); }},
        {"preview", [preview](Window::DropTarget::DropData& data) { return preview->procDrop(0, 0, &data); }},
    };
    int calls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Window::DropTarget::DropData data;
        data.files = {file("fault.fxd")};
        bool taken = false;
        EXPECT_NO_THROW(taken = c.drop(data));
        EXPECT_TRUE(taken);
        EXPECT_EQ(drops(0), ++calls);
        const auto boxes = Platform::Ui::Testing::takeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_THAT(System::wideToUtf8(boxes.front().request.text), HasSubstr("Code: 0xC0000005"));
        // Outside a drop the plug-in reads the timeline's pointer again, not the drop place.
        static std::int32_t layer, frame;
        static bool inside;
        layer = frame = -7;
        ASSERT_TRUE(
            service->callEditSection(+[](EDIT_SECTION* e) { inside = e->get_mouse_layer_frame(&layer, &frame); }));
        EXPECT_FALSE(inside && frame == 30);
    }
    // What the handler made before each fault stays.
    EXPECT_EQ(objects(), before + 2);
}

TEST_F(CommonFileDropTest, TheFilterListIsCopiedWithItsEndAndAnUnendedListIsEndedAtTheLimit) {
    struct Case {
        const char* why;
        std::u16string list;
        std::size_t limit;
        std::wstring copied;
    };
    const Case cases[] = {
        {"one pair", std::u16string(u"A (*.a)\0*.a\0\0", 14), 100, std::wstring(L"A (*.a)\0*.a\0\0", 13)},
        {"empty", std::u16string(u"\0", 1), 100, std::wstring(L"\0", 1)},
        {"cut at the limit", u"abcdef", 3, std::wstring(L"abc\0\0", 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Plugin::fromUtf16List(c.list.c_str(), c.limit), c.copied);
    }
    EXPECT_EQ(Plugin::fromUtf16List(nullptr), std::wstring(1, L'\0'));
}

}  // namespace
