// The anchors' style colours are read on the render workers while the UI thread reads its own style keys:
// frames of a focused object under a group control, moved by a filter, with a user style.conf whose
// "Anchor" is broken and which lacks "CenterGroup", render one after another as the main thread reads
// colours and sizes and reloads the settings once (under ThreadSanitizer in the concurrency build). Each
// broken key is reported once after each reading of the settings, not on every frame.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "DrawingFixture.h"
#include "effect/EffectTestSupport.h"
#include "effect/MoveEffect.h"
#include "effects/AnchorEffects.h"
#include "effects/BasicMove.h"
#include "media/resource/ResourceService.h"
#include "render/AnchorList.h"
#include "render/RenderService.h"
#include "support/AppFolder.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/FileName.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace {

namespace Kind = Anchor::AnchorKind;

// The settings exist before the render service starts its threads and go after it, as in the program: the
// shipped style with "CenterGroup" taken out and "Anchor" orange, under a user style whose "Anchor" is broken.
class StyleColourConcurrencyTest : public DrawTest::Drawing {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.path() / "data");
        std::filesystem::copy_file(::Test::appFolder() / "system.conf", folder.path() / "system.conf");
        std::ifstream shipped(::Test::appFolder() / "style.conf", std::ios::binary);
        std::string style, line;
        while (std::getline(shipped, line)) {
            if (line.rfind("Anchor=", 0) == 0 || line.rfind("CenterGroup=", 0) == 0) continue;
            style += line + "\n";
            if (line.rfind("[Color]", 0) == 0) style += "Anchor=ff8000\n";
        }
        folder.write("style.conf", style);
        folder.write("data/style.conf", "[Color]\nAnchor=zz\n");
        System::FileName::initializeVariableList(System::utf8ToWide(folder.path().string()));
        settings.emplace();
        Drawing::SetUp();
        // The registry's program folder is the installation from here on; a reload reads its style.conf.
        registry->dir.write("style.conf", style);
    }
    void TearDown() override {
        Effect::AnchorEffects::settingWindowTarget = [] { return Effect::AnchorEffects::SettingWindowTarget{}; };
        Drawing::TearDown();
        settings.reset();
    }
    ::Test::TempDir folder;
    std::optional<System::Singleton<Setting::SettingService>> settings;
};

std::size_t countOf(const std::vector<::Test::LogEntry>& entries, const std::string& text) {
    std::size_t n = 0;
    for (const ::Test::LogEntry& entry : entries)
        if (entry.message.find(text) != std::string::npos) ++n;
    return n;
}

TEST_F(StyleColourConcurrencyTest, BrokenAnchorColoursAreReportedOnceWhileFramesRender) {
    auto group = scene().createEmptyObject(2, 0, 99);
    group->effects.push_back(make(L"グループ制御"));
    // A moving 座標 filter marks where it stands in the colour "Anchor".
    auto held = addObject(3, DrawTest::uniform(8, 8, {0, 0, 1, 1}), L"標準描画", {make(L"座標")});
    auto* move = dynamic_cast<Effect::BasicMove*>(held->effects[2].get());
    ASSERT_NE(move, nullptr);
    EffectTest::setPoints(move->x, EffectTest::mode(L"直線移動"), {0, 50});
    edit().setFocusObject(held);
    Effect::AnchorEffects::settingWindowTarget = [this] {
        Effect::AnchorEffects::SettingWindowTarget shown;
        shown.object = scene().getFocusObject();
        return shown;
    };

    ::Test::LogCapture log;
    constexpr int kFrames = 12;
    std::atomic<int> frames{0}, anchorsOk{0}, centresOk{0};
    const auto near = [](const float* c, float r, float g, float b) {
        return std::abs(c[0] - r) < 1e-3f && std::abs(c[1] - g) < 1e-3f && std::abs(c[2] - b) < 1e-3f;
    };
    for (int k = 0; k < kFrames; ++k) {
        render->video().requestRenderingFrame(
            Render::kTaskEditPreview, scene().id, k % 3,
            [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList& list) {
                bool anchor = false, centre = false;
                for (const auto& item : list.items) {
                    if (item.kind == Kind::kColorMarker && near(item.color, 1, 0x80 / 255.0f, 0)) anchor = true;
                    if (item.kind == Kind::kColorMarker && near(item.color, 0.5f, 0.5f, 0.5f)) centre = true;
                }
                anchorsOk += anchor;
                centresOk += centre;
                ++frames;
            });
        // The UI paints meanwhile: style colours and sizes, some of them missing from both files.
        float colour[4];
        Resource::StyleColor::read("Anchor", Resource::StyleColor::kWhole, colour);
        EXPECT_TRUE(near(colour, 1, 0x80 / 255.0f, 0));
        Setting::SettingService& service = *System::Singleton<Setting::SettingService>::instance();
        (void)service.layout.findOrAddValue(("PanelSize" + std::to_string(k)).c_str()).toInt(0);
        // Halfway the settings are reloaded as a frame renders: the installed file is read again and the
        // broken keys are reported afresh, once.
        if (k == kFrames / 2) service.reload();
        render->video().flush();
    }

    EXPECT_EQ(frames.load(), kFrames);
    EXPECT_EQ(anchorsOk.load(), kFrames) << "the filter's point takes the installed colour";
    EXPECT_EQ(centresOk.load(), kFrames) << "the group's centre takes the fixed grey";
    const std::vector<::Test::LogEntry> warnings = log.ofType("WARN");
    EXPECT_EQ(countOf(warnings, "style.conf [Color] Anchor: \"zz\" is not a colour; the installed colour is used"), 2u);
    EXPECT_EQ(countOf(warnings, "style.conf [Color] CenterGroup: not set, installed file "), 2u);
    EXPECT_EQ(warnings.size(), 4u);
    EXPECT_EQ(log.count("ERROR"), 4u) << "each broken key's conversion error, once before and once after the reload";
}

}  // namespace
