// The video worker's settings as the render service reads them when the program starts: the temporary
// image budget and the clipping-mask colour from the settings files, and the preview's view aids of
// mobrix2.ini, which are stored back when the service goes.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "RenderTestEffects.h"
#include "edit/EditService.h"
#include "edit/ViewOptions.h"
#include "edit/undo/UndoService.h"
#include "render/RenderService.h"
#include "support/AppFolder.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/SettingService.h"
#include "system/Singleton.h"

namespace {

// A program folder of the test's own, with these settings files, and the settings service built on it.
class ProgramFolder {
public:
    // The three files are written before the settings service is made, since it is built on this
    // folder's contents. The caller's style text is appended after a fixed [Layout] section, so a
    // caller that wants other settings opens its own section, as "[Color]\n..." does.
    ProgramFolder(const std::string& systemConf, const std::string& style, const std::string& userIni) {
        Test::makeProgramFolder(dir.path(), false);
        dir.write("system.conf", systemConf);
        dir.write("style.conf", "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\n" + style);
        dir.write("data/mobrix2.ini", userIni);
        settings.emplace();
    }
    // The settings service ends first, while its folder is still on disk. The variable list is
    // static and would otherwise outlast this folder and reach the next ProgramFolder.
    ~ProgramFolder() {
        settings.reset();
        System::FileName::clearVariableList();
    }
    // Declared before the service, because members are destroyed in reverse order and the folder
    // has to outlive it.
    Test::TempDir dir;
    std::optional<System::Singleton<Setting::SettingService>> settings;
};

class RenderVideoSettingsTest : public ::testing::Test {
protected:
    RenderVideoSettingsTest() { RenderTest::gpu(); }
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    // Made last and destroyed first of the three services.
    System::Singleton<Edit::EditService> edit;
};

TEST_F(RenderVideoSettingsTest, BudgetAndMaskColourComeFromTheSettingsFiles) {
    ProgramFolder folder("[Config]\nTemporaryImageCacheSize=4096\n", "[Color]\nClippingObjectMask=ff00ff40\n", "");
    Render::RenderService render;
    const auto& settings = render.video().settings();
    EXPECT_EQ(settings.temporaryImageBudget, 4096);
    // ff00ff40 is read as red, green, blue, alpha. Alpha is 64 / 255, about 0.251; premultiplied,
    // the full red and blue become 0.251 as well and green stays 0.
    const float a = 0x40 / 255.0f;
    EXPECT_FLOAT_EQ(settings.clippingMaskColor[0], a) << "stored premultiplied";
    EXPECT_FLOAT_EQ(settings.clippingMaskColor[1], 0.0f);
    EXPECT_FLOAT_EQ(settings.clippingMaskColor[2], a);
    EXPECT_FLOAT_EQ(settings.clippingMaskColor[3], a);
}

TEST_F(RenderVideoSettingsTest, AMissingOrBadBudgetStopsTheServiceBeingMade) {
    // The key is absent, then empty, then not a number. All three have to end in the same format
    // error, so no default budget is put in silently.
    for (const char* conf :
         {"[Config]\n", "[Config]\nTemporaryImageCacheSize=\n", "[Config]\nTemporaryImageCacheSize=lots\n"}) {
        ProgramFolder folder(conf, "", "");
        // The optional is declared outside the try block, so that only the construction in
        // emplace() is under test.
        std::optional<Render::RenderService> render;
        try {
            render.emplace();
            ADD_FAILURE() << conf;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("ini file parameter invalid format(int)"), std::string::npos)
                << conf << e.what();
        }
    }
}

TEST_F(RenderVideoSettingsTest, ViewAidsStartAsStoredAndAreWrittenBack) {
    // One instance serves the whole process, so the values set here outlast each render service
    // and each folder.
    Edit::ViewOptions& view = Edit::ViewOptions::instance();
    {
        ProgramFolder folder("[Config]\nTemporaryImageCacheSize=4096\n", "", "");
        {
            // With an empty mobrix2.ini the service starts from its defaults. The inner block ends
            // it before the ini is read below, because the values are stored when it goes; the
            // folder has to live on until then.
            Render::RenderService render;
            EXPECT_FALSE(view.gridXY.load());
            EXPECT_TRUE(view.cameraGrid.load());
            EXPECT_TRUE(view.visibleClippingObject.load());
            EXPECT_FALSE(view.cameraFreeView.load());
        }
        System::IniFile& ini = *System::Config::document;
        EXPECT_EQ(ini.findOrAddValue("Render.video", "GridXY").toInt(), 0);
        EXPECT_EQ(ini.findOrAddValue("Render.video", "CameraGrid").toInt(), 1);
        EXPECT_EQ(ini.findOrAddValue("Render.video", "VisibleClippingObject").toInt(), 1);
        EXPECT_EQ(ini.findOrAddValue("Render.video", "CameraFreeView").toInt(), 0);
    }
    // Each stored value is the opposite of its default, so a value left over from the first half
    // cannot pass for one that was read.
    ProgramFolder folder("[Config]\nTemporaryImageCacheSize=4096\n", "",
                         "[Render.video]\nGridXY=1\nCameraGrid=0\nVisibleClippingObject=0\nCameraFreeView=1\n");
    {
        Render::RenderService render;
        EXPECT_TRUE(view.gridXY.load());
        EXPECT_FALSE(view.cameraGrid.load());
        EXPECT_FALSE(view.visibleClippingObject.load());
        EXPECT_TRUE(view.cameraFreeView.load());
        // The file says 0, so the 1 found after the block can only come from the live value being
        // stored back.
        view.cameraGrid = true;  // as the view command switches it
    }
    EXPECT_EQ(System::Config::document->findOrAddValue("Render.video", "CameraGrid").toInt(), 1);
    // Puts the shared view options back to their defaults for later tests; cameraGrid is already
    // true from the switch above.
    view.gridXY = false;
    view.cameraFreeView = false;
    view.visibleClippingObject = true;
}

}  // namespace
