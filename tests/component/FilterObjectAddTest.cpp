// A filter effect added from the lane's "フィルタオブジェクトを追加" menu: the right click goes through the
// main window's procedure and the program's popup-menu display, and the chosen filter becomes a filter
// object that carries it, in one undo step, without an error.

#include <string>
#include <vector>

#include "LaneProgramFixture.h"
#include "edit/undo/UndoService.h"

namespace {

using LaneTest::findItem;
using LaneTest::LaneProgram;
using Platform::Ui::MenuItem;
using Platform::Ui::MenuItems;
namespace Testing = Platform::Ui::Testing;

using FilterObjectAddTest = LaneProgram;

TEST_F(FilterObjectAddTest, AFilterChosenThereBecomesAFilterObjectThatCarriesItInOneStep) {
    run([this] {
        const std::size_t steps = undoSteps();
        Testing::takeMessageBoxes();
        const std::vector<std::wstring> path = {L"フィルタオブジェクトを追加", L"ぼかし", L"ぼかし"};
        bool offered = false;
        Testing::scriptPopupMenuChoice([&](const MenuItems& items) -> std::uint32_t {
            const MenuItem* item = findItem(items, path);
            offered = item != nullptr;
            return item ? item->id : 0;
        });
        int x = windowX(120), y = windowY(3);
        Platform::Ui::clientToScreen(mainWindow, x, y);
        Platform::Ui::sendMessage(mainWindow, Platform::Ui::Message::ContextMenu, 0, Platform::Ui::packPoint(x, y));
        Platform::Ui::processPendingMessages();
        ASSERT_TRUE(offered);

        std::vector<std::wstring> boxes;
        for (const auto& box : Testing::takeMessageBoxes()) boxes.push_back(box.request.text);
        EXPECT_TRUE(boxes.empty()) << System::wideToUtf8(boxes.empty() ? L"" : boxes.front());
        ASSERT_EQ(objectsOn(3).size(), 1u);
        const Edit::Object& object = *objectsOn(3)[0];
        std::vector<std::wstring> effects;
        for (const auto& effect : object.effects) effects.push_back(effect->name);
        EXPECT_EQ(effects, (std::vector<std::wstring>{L"フィルタオブジェクト", L"ぼかし"}));
        EXPECT_EQ(object.start, 120);
        EXPECT_EQ(undoSteps(), steps + 1);

        // The one step takes the whole object away again.
        System::Singleton<Undo::UndoService>::instance()->undo();
        scene().updateLayerLanes();
        EXPECT_TRUE(objectsOn(3).empty());
    });
}

}  // namespace
