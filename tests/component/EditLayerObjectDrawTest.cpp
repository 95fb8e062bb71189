// The timeline's object lane as it draws itself into the main window's target, with the style colours
// the program ships: bars by object type, selection, overlays, names, waveforms, section marks, the
// hover and focus highlights, the rubber band, control-object layer ranges, the tempo grid, the cursor
// and the two overlay lines that are saved and put back. The services are the program's own (settings,
// resources, window, edit model and the built-in effects); pixels are read back from the window's
// buffer and compared with the colours of the shipped style.conf.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../system/InstallFolder.h"
#include "component/BeatGrid.h"
#include "component/EditComponent.h"
#include "component/EditLayerObjectControl.h"
#include "edit/EditService.h"
#include "edit/Layer.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectService.h"
#include "effects/EffectCatalogue.h"
#include "media/Direct2DService.h"
#include "media/Direct3DService.h"
#include "media/resource/ResourceService.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestHooks.h"
#include "render/RenderSection.h"
#include "support/AppFolder.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"

namespace {

namespace fs = std::filesystem;
using Component::EditLayerObjectControl;
using Effect::EffectBase;

using ::Test::appFolder;

// A colour as 0..255 channels with its alpha.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

Rgba styleColor(const char* key, std::int32_t index = 0) {
    float c[4];
    Resource::StyleColor::read(key, index, c);
    return {c[0] * 255.0, c[1] * 255.0, c[2] * 255.0, c[3]};
}
Rgba lastColor(const char* key) { return styleColor(key, Resource::StyleColor::kLast); }

Rgba fromPixel(std::uint32_t p) {
    return {static_cast<double>((p >> 16) & 0xff), static_cast<double>((p >> 8) & 0xff), static_cast<double>(p & 0xff),
            1};
}

// The colour over an opaque one.
Rgba over(const Rgba& top, const Rgba& bottom) {
    const double a = top.a;
    return {top.r * a + bottom.r * (1 - a), top.g * a + bottom.g * (1 - a), top.b * a + bottom.b * (1 - a), 1};
}
Rgba mix(const Rgba& from, const Rgba& to, double t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t, 1};
}

::testing::AssertionResult near(std::uint32_t pixel, const Rgba& expected, double tolerance = 3.0) {
    const Rgba got = fromPixel(pixel);
    const double d =
        std::max({std::abs(got.r - expected.r), std::abs(got.g - expected.g), std::abs(got.b - expected.b)});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    char text[160];
    std::snprintf(text, sizeof text, "pixel %06x, expected about %02x%02x%02x", pixel,
                  static_cast<unsigned>(std::lround(expected.r)), static_cast<unsigned>(std::lround(expected.g)),
                  static_cast<unsigned>(std::lround(expected.b)));
    return ::testing::AssertionFailure() << text;
}

// An input of the given media with a track count and, when samples are set, a waveform of four samples
// per frame that starts at frame 100 (no sound before it).
class TestInput : public EffectBase {
public:
    TestInput(std::uint8_t kindOfMedia, std::uint32_t tracks) : tracks_(tracks) {
        name = L"検査用入力";
        kind = kInput;
        media = subMedia = kindOfMedia;
    }
    std::shared_ptr<EffectBase> newInstance() const override { return std::make_shared<TestInput>(media, tracks_); }
    std::uint32_t getTrackInfo(std::int32_t) const override { return tracks_; }
    void getWaveformBuffer(std::shared_ptr<const std::vector<std::uint16_t>>& out) const override { out = samples; }
    float getWaveformPosition(const Render::RenderSection& section) const override {
        ++positionCalls;
        return static_cast<float>((section.time - 100.0) * 4.0);
    }
    std::shared_ptr<const std::vector<std::uint16_t>> samples;
    mutable int positionCalls = 0;

private:
    std::uint32_t tracks_;
};

class TestOutput : public EffectBase {
public:
    explicit TestOutput(std::uint8_t kindOfMedia) {
        name = L"検査用出力";
        kind = kOutput;
        media = subMedia = kindOfMedia;
    }
    std::shared_ptr<EffectBase> newInstance() const override { return std::make_shared<TestOutput>(media); }
};

class EditLayerObjectDrawTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The GPU services once for the program (the resource container makes its quads on them).
        static Media::Direct2DService direct2d;
        static Media::Direct3DService direct3d{[] {
            Media::Direct3DSettings s;
            s.shadowBufferSize = 8;
            return s;
        }()};
    }

    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        Platform::Ui::Testing::clearKeyState();
        folder.writeInstall("style.conf", ::Test::TempDir::read(appFolder() / "style.conf"));
        settings.emplace();
        resources.emplace();
        document.emplace();
        events.emplace();
        dispatcher.emplace();
        window.emplace();
        Effect::EffectCatalogue::install();
        effects.emplace();
        undo.emplace();
        edit.emplace();
        timeline = std::make_unique<Component::EditComponent>();
        System::Singleton<Window::WindowService>::instance()->updateLayout();
        lane = timeline->getLane();
        ASSERT_NE(lane, nullptr);
        ASSERT_GE(lane->controlRect.width, 240);
        ASSERT_GE(lane->controlRect.height, 3 * 30);
        H = lane->layerHeight;
        S = lane->sectionStripHeight;
        ASSERT_EQ(H, 30);
        ASSERT_EQ(S, 4);
        scene().frameZoom.zoom = 10000;  // one pixel per frame
        scene().displayFrame = 0;
        scene().displayLayer = 0;
        scene().cursorFrame.store(100000);  // off the view unless a test puts it there
        // The scene end far to the right, so that rows keep their own backgrounds.
        addObject(L"図形", 7, 5000, 5100);
    }
    void TearDown() override {
        lane = nullptr;
        timeline.reset();
        edit.reset();
        undo.reset();
        effects.reset();
        Effect::EffectService::setCatalogue({});
        window.reset();
        dispatcher.reset();
        events.reset();
        document.reset();
        resources.reset();
        settings.reset();
        Platform::Ui::processPendingMessages();
        Platform::Ui::Testing::reset();
    }

    Edit::EditService& editService() { return *System::Singleton<Edit::EditService>::instance(); }
    Edit::Scene& scene() { return *editService().getCurrentScene(); }

    // A new object of the built-in effect (a filter object when `filter` names a filter to put in it).
    std::shared_ptr<Edit::Object> addObject(const wchar_t* effect, std::int32_t layer, std::int32_t start,
                                            std::int32_t end, const wchar_t* filter = nullptr) {
        Edit::UpdateSection section = editService().beginUpdateSection();
        section.refreshLanes = 1;
        auto object = section.scene->createObject(effect, layer, start, end);
        if (filter) object->setEffectByName(filter);
        object->name = L"i";  // one narrow glyph: the bar's colours stay readable beside it
        return object;
    }
    // An object of the test input and output; with a stretch (maximum << 8 | minimum) a waveform of it.
    std::shared_ptr<Edit::Object> addTestObject(std::int32_t layer, std::int32_t start, std::int32_t end,
                                                std::uint8_t media, std::uint8_t outputMedia, std::uint32_t tracks,
                                                std::uint16_t stretch = 0) {
        Edit::UpdateSection section = editService().beginUpdateSection();
        section.refreshLanes = 1;
        auto object = section.scene->createEmptyObject(layer, start, end);
        auto input = std::make_shared<TestInput>(media, tracks);
        if (stretch) input->samples = std::make_shared<std::vector<std::uint16_t>>(4 * (end + 2), stretch);
        object->effects = {input, std::make_shared<TestOutput>(outputMedia)};
        object->name = L"HHHHHHHH";
        return object;
    }
    void select(const std::shared_ptr<Edit::Object>& object) { editService().selectObject(object, false); }

    void paint() { lane->procPaint(); }
    // A pixel of the lane, from its top-left corner.
    std::uint32_t pixel(int x, int y) const {
        const auto& bitmap = System::Singleton<Window::WindowService>::instance()->windowTarget()->target();
        const int wx = lane->controlRect.left + x, wy = lane->controlRect.top + y;
        const std::uint8_t* p = bitmap->pixels() + static_cast<std::size_t>(wy) * bitmap->stride() + wx * 4;
        return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
    // A pixel of row r (0 the top visible row) at y inside the row.
    std::uint32_t rowPixel(int r, int x, int y) const { return pixel(x, r * H + y); }
    std::vector<std::uint32_t> column(int x) const {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < lane->controlRect.height; ++y) pixels.push_back(pixel(x, y));
        return pixels;
    }
    // Whether any pixel of the rectangle (lane coordinates) is near the colour.
    bool anyNear(int x0, int y0, int x1, int y1, const Rgba& color, double tolerance = 3.0) const {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (near(pixel(x, y), color, tolerance)) return true;
        return false;
    }
    int maxRed(int x0, int y0, int x1, int y1) const {
        int best = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) best = std::max(best, static_cast<int>((pixel(x, y) >> 16) & 0xff));
        return best;
    }

    ::Test::InstallFolder folder;
    std::optional<System::Singleton<Setting::SettingService>> settings;
    std::optional<Resource::ResourceService> resources;
    std::optional<System::Config::DocumentReference> document;
    std::optional<System::Singleton<Event::EventService>> events;
    std::optional<Window::WindowMouseService> dispatcher;
    std::optional<System::Singleton<Window::WindowService>> window;
    std::optional<System::Singleton<Effect::EffectService>> effects;
    std::optional<System::Singleton<Undo::UndoService>> undo;
    std::optional<System::Singleton<Edit::EditService>> edit;
    std::unique_ptr<Component::EditComponent> timeline;
    EditLayerObjectControl* lane = nullptr;
    int H = 0, S = 0;
};

// Row 0 is the current layer (LayerSelect); the bar of frames 10 to 109 spans x 10 to 110.
TEST_F(EditLayerObjectDrawTest, BarsTakeTheGradientOfTheirTypeAndSelectedBarsTheSolidSelectColour) {
    struct Case {
        const wchar_t* effect;
        const wchar_t* filter;
        const char* key;
        const char* selectKey;
    };
    const Case cases[] = {
        {L"図形", nullptr, "ObjectVideo", "ObjectVideoSelect"},
        {L"音声ファイル", nullptr, "ObjectAudio", "ObjectAudioSelect"},
        {L"画像合成(オブジェクト)", nullptr, "ObjectControl", "ObjectControlSelect"},  // controls the layers below
        {L"フィルタオブジェクト", L"ぼかし", "ObjectVideoFilter", "ObjectVideoFilterSelect"},
        {L"フィルタオブジェクト", L"音量調整", "ObjectAudioFilter", "ObjectAudioFilterSelect"},
        {L"ぼかし", nullptr, "ObjectVideoEffect", "ObjectVideoEffectSelect"},
        {L"音量調整", nullptr, "ObjectAudioEffect", "ObjectAudioEffectSelect"},
        {L"グループ制御", nullptr, "ObjectControl", "ObjectControlSelect"},
    };
    timeline->displayLayerRange = 0;
    const Rgba background = styleColor("LayerSelect");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key);
        auto object = addObject(c.effect, 0, 10, 109, c.filter);
        paint();
        EXPECT_TRUE(near(rowPixel(0, 5, 15), background));
        EXPECT_TRUE(near(rowPixel(0, 11, S + 3), mix(styleColor(c.key), lastColor(c.key), 1.5 / 100), 4));
        EXPECT_TRUE(near(rowPixel(0, 60, S + 3), mix(styleColor(c.key), lastColor(c.key), 50.5 / 100), 4));
        EXPECT_TRUE(near(rowPixel(0, 109, S + 3), mix(styleColor(c.key), lastColor(c.key), 99.5 / 100), 4));
        EXPECT_TRUE(near(rowPixel(0, 111, S + 3), background));
        EXPECT_TRUE(near(rowPixel(0, 60, 0), styleColor("Border")));  // the row's top line

        select(object);
        paint();
        EXPECT_TRUE(near(rowPixel(0, 11, S + 1), styleColor(c.selectKey), 1));
        EXPECT_TRUE(near(rowPixel(0, 108, H - 1), styleColor(c.selectKey), 1));
        EXPECT_TRUE(near(rowPixel(0, 60, S), background)) << "the bar starts below the section strip";
        editService().clearSelection(false);
        Edit::UpdateSection section = editService().beginUpdateSection();
        section.refreshLanes = 1;
        section.scene->detachObject(*object);
    }
}

TEST_F(EditLayerObjectDrawTest, OverlaysMarkSoundOfVideoObjectsClippingAndTempBuffers) {
    using E = EffectBase;
    auto plain = addObject(L"図形", 0, 10, 109);
    auto clipped = addObject(L"図形", 1, 10, 109);
    auto buffered = addObject(L"図形", 2, 10, 109);
    auto movie = addTestObject(3, 10, 109, E::kVideoAudio, E::kVideoAudio, 1);
    auto silentMovie = addTestObject(4, 10, 109, E::kVideoAudio, E::kVideoAudio, 0);
    {
        Edit::UpdateSection section = editService().beginUpdateSection();
        section.refreshLanes = 1;
        clipped->clipping = 1;
        buffered->setEffectByName(L"仮想バッファ出力");
    }
    ASSERT_EQ(buffered->effects.size(), 2u);
    ASSERT_EQ(movie->getObjectType(), 3);
    paint();
    const Rgba bar = mix(styleColor("ObjectVideo"), lastColor("ObjectVideo"), 50.5 / 100);
    EXPECT_TRUE(near(rowPixel(0, 60, H - 1), bar, 4)) << "a plain video object has no overlay";
    // The bottom quarter from (S + 1 + H) * 3 / 4 + 1 = 27, fading in from its top to its centre.
    EXPECT_TRUE(near(rowPixel(1, 60, H - 1), over(lastColor("ClippingObject"), bar), 4));
    EXPECT_TRUE(near(rowPixel(1, 60, 25), bar, 4)) << "above the quarter";
    EXPECT_TRUE(near(rowPixel(2, 60, H - 1), over(lastColor("ObjectTempBuffer"), bar), 4));
    // The lower half from (S + 1 + H) / 2 + 1 = 18 of a movie with sound.
    EXPECT_TRUE(near(rowPixel(3, 60, 27), over(lastColor("ObjectAudio"), bar), 4));
    EXPECT_TRUE(near(rowPixel(3, 60, 16), bar, 4));
    EXPECT_TRUE(near(rowPixel(4, 60, 27), bar, 4)) << "no track: no sound overlay";

    // A video input that controls the layers below shows the video colour in its lower half.
    timeline->displayLayerRange = 0;
    auto composite = addObject(L"画像合成(オブジェクト)", 5, 10, 109);
    ASSERT_TRUE(composite->controlsLayers);
    scene().displayLayer = 5;
    paint();
    const Rgba control = mix(styleColor("ObjectControl"), lastColor("ObjectControl"), 50.5 / 100);
    EXPECT_TRUE(near(rowPixel(0, 60, 27), over(lastColor("ObjectVideo"), control), 4));
    EXPECT_TRUE(near(rowPixel(0, 60, 16), control, 4));
}

TEST_F(EditLayerObjectDrawTest, RowBackgroundsFollowHoverCurrentAndHiddenLayersAndTheSceneEnd) {
    {
        Edit::UpdateSection section = editService().beginUpdateSection();
        section.refreshLanes = 1;
        section.scene->ensureLayer(3);
        section.scene->findLayerLane(2)->layer->hide = 1;
    }
    scene().cursorLayer = 1;
    lane->headerHoverLayer = 3;
    paint();
    EXPECT_TRUE(near(rowPixel(0, 50, 15), styleColor("Layer")));
    EXPECT_TRUE(near(rowPixel(1, 50, 15), styleColor("LayerSelect")));
    EXPECT_TRUE(near(rowPixel(2, 50, 15), styleColor("LayerDisable")));
    EXPECT_TRUE(near(rowPixel(3, 50, 15), styleColor("LayerHover")));
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(near(rowPixel(r, 50, 0), styleColor("Border")));

    // The scene ends with frame 149 here: from x 150 the rows show the area past the end.
    {
        Edit::UpdateSection section = editService().beginUpdateSection();
        section.refreshLanes = 1;
        section.scene->detachObject(*section.scene->getLayerLane(7).objects.front());
    }
    addObject(L"図形", 0, 100, 149);
    paint();
    EXPECT_TRUE(near(rowPixel(1, 160, 15), styleColor("LayerSelect")));
    EXPECT_TRUE(near(rowPixel(2, 160, 15), styleColor("LayerDisable")));
    EXPECT_TRUE(near(rowPixel(3, 160, 15), styleColor("LayerDisable")));
    EXPECT_TRUE(near(rowPixel(3, 149, 15), styleColor("LayerHover")));
    EXPECT_TRUE(near(rowPixel(3, 150, 15), over(styleColor("GuideLine"), styleColor("LayerDisable"))));
    EXPECT_TRUE(near(rowPixel(1, 150, 15), over(styleColor("GuideLine"), styleColor("LayerSelect"))));
}

TEST_F(EditLayerObjectDrawTest, ObjectsNarrowerThanAPixelCollapseToOnePixelEach) {
    // 500 frames per pixel: frame f lies at x (f * 20 + 5000) / 10000.
    scene().frameZoom.zoom = 20;
    auto first = addObject(L"音声ファイル", 0, 0, 0);       // x 0 .. 0: drawn one pixel wide at 0
    auto hidden = addObject(L"図形", 0, 1, 10);             // ends in the pixel already used: skipped
    auto alsoHidden = addObject(L"ぼかし", 0, 11, 600);     // x 0 .. 1: ends where the first ends
    auto pushed = addObject(L"グループ制御", 0, 601, 800);  // x 1 .. 2
    for (const auto& object : {first, hidden, alsoHidden, pushed}) select(object);
    paint();
    EXPECT_TRUE(near(rowPixel(0, 0, 15), styleColor("ObjectAudioSelect"), 1));
    EXPECT_TRUE(near(rowPixel(0, 1, 15), styleColor("ObjectControlSelect"), 1));
    EXPECT_TRUE(near(rowPixel(0, 2, 15), styleColor("LayerSelect"), 1));
}

TEST_F(EditLayerObjectDrawTest, SectionMarksAndNamesNeedABarWiderThanFivePixels) {
    auto narrow = addObject(L"図形", 0, 10, 14);  // 5 pixels
    auto wide = addObject(L"図形", 0, 30, 35);    // 6 pixels
    auto named = addObject(L"図形", 1, 10, 109);
    {
        Edit::UpdateSection section = editService().beginUpdateSection();
        section.refreshLanes = 1;
        narrow->insertSection(12, nullptr);
        wide->insertSection(32, nullptr);
        named->name = L"HHHHHHHH";
    }
    ASSERT_EQ(wide->getPointFrame(1), 32);
    timeline->displayFrameCursorWide = 1;
    paint();
    const Rgba strip = styleColor("LayerSelect");
    EXPECT_TRUE(near(rowPixel(0, 12, 2), strip)) << "no mark on a 5-pixel bar";
    EXPECT_TRUE(near(rowPixel(0, 32, 2), over(styleColor("ObjectSection"), strip)));
    EXPECT_TRUE(near(rowPixel(0, 32, 1), strip)) << "the marker starts at y 2";
    // The name in the text colour from x 14 (the bar's red stays below 0x60); a hidden layer greys it.
    EXPECT_GT(maxRed(14, H, 110, 2 * H), 0xa8);
    EXPECT_LT(maxRed(0, H, 13, 2 * H), 0x60);
    {
        Edit::UpdateSection section = editService().beginUpdateSection();
        section.refreshLanes = 1;
        section.scene->findLayerLane(1)->layer->hide = 1;
    }
    paint();
    const int greyed = maxRed(14, H, 110, 2 * H);
    EXPECT_GT(greyed, 0x68);
    EXPECT_LE(greyed, 0x82);
}

// An object without a name shows its effect's display name: a filter object's that of its filter. The name
// of an object led by a filter effect greys only once every effect in it is disabled; any other object's
// greys with its first effect.
TEST_F(EditLayerObjectDrawTest, UnnamedObjectsShowTheirEffectsNameAndFilterEffectsGreyWhenAllAreOff) {
    auto figure = addObject(L"図形", 1, 10, 109);
    auto figureNamed = addObject(L"図形", 2, 10, 109);
    auto filter = addObject(L"フィルタオブジェクト", 3, 10, 109, L"ぼかし");
    auto filterNamed = addObject(L"フィルタオブジェクト", 4, 10, 109, L"ぼかし");
    auto filters = addObject(L"ぼかし", 5, 10, 109, L"色調補正");
    ASSERT_EQ(filter->effects.size(), 2u);
    ASSERT_EQ(filters->effects.size(), 2u);
    ASSERT_EQ(filters->effects[0]->kind, EffectBase::kFilter);
    {
        Edit::UpdateSection section = editService().beginUpdateSection();
        section.refreshLanes = 1;
        figure->name.clear();
        figureNamed->name = figure->effects[0]->getDisplayName();
        filter->name.clear();
        filterNamed->name = filter->effects[1]->getDisplayName();
    }
    ASSERT_NE(figureNamed->name, filterNamed->name);
    const auto layerOf = [&](std::int32_t layer) -> Edit::Layer& { return *scene().findLayerLane(layer)->layer; };
    const auto bar = [&](int r) {
        std::vector<std::uint32_t> pixels;
        for (int y = S + 1; y < H; ++y)
            for (int x = 10; x < 110; ++x) pixels.push_back(rowPixel(r, x, y));
        return pixels;
    };
    const auto setFlag = [&](std::uint8_t& flag, std::uint8_t value) {
        Edit::UpdateSection section = editService().beginUpdateSection();
        section.refreshLanes = 1;
        flag = value;
    };
    paint();
    EXPECT_EQ(bar(1), bar(2)) << "the effect's display name";
    EXPECT_EQ(bar(3), bar(4)) << "the filter's display name";
    // The two looks of each name: in the text colour, and greyed as on a hidden layer.
    const std::vector<std::uint32_t> litControl = bar(4), litFilter = bar(5);
    setFlag(layerOf(4).hide, 1);
    setFlag(layerOf(5).hide, 1);
    paint();
    const std::vector<std::uint32_t> greyControl = bar(4), greyFilter = bar(5);
    ASSERT_NE(greyControl, litControl);
    ASSERT_NE(greyFilter, litFilter);
    setFlag(layerOf(4).hide, 0);
    setFlag(layerOf(5).hide, 0);

    setFlag(filterNamed->effects[0]->disable, 1);
    setFlag(filters->effects[0]->disable, 1);
    paint();
    EXPECT_EQ(bar(4), greyControl) << "a filter object led by its own (control) effect";
    EXPECT_EQ(bar(5), litFilter) << "the second filter still works";
    setFlag(filters->effects[1]->disable, 1);
    paint();
    EXPECT_EQ(bar(5), greyFilter);
}

TEST_F(EditLayerObjectDrawTest, NamesStartAtTheHeadOrStayInViewWithDisplayObjectNameFromHead) {
    auto object = addObject(L"図形", 0, 0, 199);
    {
        Edit::UpdateSection section = editService().beginUpdateSection();
        section.refreshLanes = 1;
        object->name = L"H";
    }
    scene().displayFrame = 20;  // the head 20 pixels left of the lane: the name would start at x -16
    timeline->displayObjectNameFromHead = 0;
    paint();
    EXPECT_LT(maxRed(0, S + 1, 30, H), 0x60);
    timeline->displayObjectNameFromHead = 1;
    paint();
    EXPECT_GT(maxRed(1, S + 1, 12, H), 0xa8) << "the name starts at x 1";
}

TEST_F(EditLayerObjectDrawTest, WaveformsReplaceOrAccompanyTheNameAndRiseFromTheBottomWhenAbsolute) {
    // Maximum 228, minimum 28 from frame 100 on: with k = (30 - 5 - 1) / 256 the columns run from y 8.6 to
    // 27.4. The name stands left of frame 100, where there is no sound; the bar's blue stays below 0x60.
    auto sound = addTestObject(0, 0, 199, EffectBase::kAudio, EffectBase::kAudio, 1, (228 << 8) | 28);
    const auto nameBlue = [&] {
        int best = 0;
        for (int y = S + 1; y < H; ++y)
            for (int x = 4; x < 96; ++x) best = std::max(best, static_cast<int>(rowPixel(0, x, y) & 0xff));
        return best;
    };
    const auto nameShown = [&] { return nameBlue() > 0xa8; };
    const auto red = [&](int x, int y) { return static_cast<int>((rowPixel(0, x, y) >> 16) & 0xff); };
    timeline->displayWaveform = 0;
    paint();
    const std::uint32_t plainTop = rowPixel(0, 150, 9), plainBottom = rowPixel(0, 150, 28);
    const int plainRed = red(150, 12);
    EXPECT_TRUE(nameShown());

    timeline->displayWaveform = 1;
    paint();
    EXPECT_NE(rowPixel(0, 150, 9), plainTop);
    EXPECT_EQ(rowPixel(0, 150, 28), plainBottom);
    EXPECT_EQ(rowPixel(0, 50, 12), [&] {
        timeline->displayWaveform = 0;
        paint();
        const std::uint32_t p = rowPixel(0, 50, 12);
        timeline->displayWaveform = 1;
        paint();
        return p;
    }()) << "no columns where the sound has no samples";
    const int normalRed = red(150, 12);
    EXPECT_GT(normalRed, plainRed);
    EXPECT_TRUE(nameShown()) << "a normal waveform keeps the name";

    // The hovered object's waveform is highlighted (the brighter colour) and hides the name; so does
    // every waveform with HideObjectNameWaveform.
    lane->hoverMark.object = sound;
    paint();
    EXPECT_GT(red(150, 12), normalRed);
    EXPECT_FALSE(nameShown());
    lane->hoverMark.object.reset();
    timeline->hideObjectNameWaveform = 1;
    paint();
    EXPECT_GT(red(150, 12), normalRed);
    EXPECT_FALSE(nameShown());

    // Absolute: 2 * 100 high from the bottom, y 11.25 to 30.
    timeline->displayAbsoluteWaveform = 1;
    paint();
    EXPECT_EQ(rowPixel(0, 150, 9), plainTop);
    EXPECT_NE(rowPixel(0, 150, 28), plainBottom);

    // A disabled input shows no waveform, and its name greyed.
    {
        Edit::UpdateSection section = editService().beginUpdateSection();
        section.refreshLanes = 1;
        sound->effects[0]->disable = 1;
    }
    paint();
    EXPECT_EQ(rowPixel(0, 150, 28), plainBottom);
    EXPECT_GT(nameBlue(), 0x68);
    EXPECT_LE(nameBlue(), 0x82);
}

// A column's levels come from the samples under it: zoomed out, the loudest of the four samples it spans;
// zoomed in (less than a sample per column), a level interpolated between the two samples around it.
TEST_F(EditLayerObjectDrawTest, WaveformColumnsTakeThePeakOfTheirSamplesOrInterpolateBetweenTwo) {
    auto sound = addTestObject(0, 0, 399, EffectBase::kAudio, EffectBase::kAudio, 1, 0x8080);
    auto* input = dynamic_cast<TestInput*>(sound->effects[0].get());
    ASSERT_NE(input, nullptr);
    scene().displayFrame = 100;  // the sound's sample 0 at x 0; the name far left of the lane
    const auto changedPixels = [&](const std::vector<std::uint16_t>& samples) {
        input->samples = std::make_shared<std::vector<std::uint16_t>>(samples);
        timeline->displayWaveform = 0;
        paint();
        std::vector<std::vector<std::uint32_t>> plain(24, std::vector<std::uint32_t>(H));
        for (int x = 0; x < 24; ++x)
            for (int y = 0; y < H; ++y) plain[x][y] = rowPixel(0, x, y);
        timeline->displayWaveform = 1;
        paint();
        std::vector<std::vector<bool>> changed(24, std::vector<bool>(H));
        for (int x = 0; x < 24; ++x)
            for (int y = 0; y < H; ++y) changed[x][y] = rowPixel(0, x, y) != plain[x][y];
        return changed;
    };
    constexpr std::uint16_t kSilent = 0x8080, kLoud = (228 << 8) | 28;  // loud: y 8.6 to 27.4

    // One pixel per frame, four samples a column: only every fourth sample is loud, and every column
    // shows it at full height.
    std::vector<std::uint16_t> sparse(2000, kSilent);
    for (std::size_t i = 2; i < sparse.size(); i += 4) sparse[i] = kLoud;
    const auto peaks = changedPixels(sparse);
    for (int x = 2; x < 22; ++x) {
        EXPECT_TRUE(peaks[x][9]) << x;
        EXPECT_TRUE(peaks[x][26]) << x;
    }

    // Sixteen pixels per frame, a quarter sample a column (column x at sample x / 4): samples 0 to 3
    // silent, the rest loud. Column 13 stands a quarter of the way to the loud sample 4 (y 15.7 to 20.3),
    // column 14 half way (13.3 to 22.7), column 15 three quarters (11.0 to 25.0), column 16 on it. A
    // column covers x + 0.5 to x + 1.5, so pixel x shows columns x - 1 and x.
    scene().frameZoom.zoom = 160000;
    std::vector<std::uint16_t> step(2000, kLoud);
    std::fill(step.begin(), step.begin() + 4, kSilent);
    const auto levels = changedPixels(step);
    for (int y = 1; y < H; ++y) EXPECT_FALSE(levels[12][y]) << "silent columns 11 and 12, y " << y;
    EXPECT_FALSE(levels[14][12]) << "columns 13 and 14 stay below y 13";
    EXPECT_TRUE(levels[14][18]);
    EXPECT_TRUE(levels[15][12]) << "column 15 reaches y 11";
    EXPECT_FALSE(levels[15][9]);
    EXPECT_TRUE(levels[17][9]) << "full height from column 16";
}

// A row's waveform asks the input for one position per pixel column (and one for the right edge of the
// last), however many columns the bar spans.
TEST_F(EditLayerObjectDrawTest, TheWaveformEvaluatesTheObjectTimeOncePerColumn) {
    auto sound = addTestObject(0, 0, 199, EffectBase::kAudio, EffectBase::kAudio, 1, (228 << 8) | 28);
    auto* input = dynamic_cast<TestInput*>(sound->effects[0].get());
    ASSERT_NE(input, nullptr);
    timeline->displayWaveform = 1;
    // Columns 0 to 198: the bar ends at x 200, the last column one pixel before it.
    for (const std::int32_t zoom : {10000, 40000}) {
        scene().frameZoom.zoom = zoom;
        const int columns = std::min(zoom * 200 / 10000, lane->controlRect.width) - 1;
        input->positionCalls = 0;
        lane->drawLayer(0);
        EXPECT_EQ(input->positionCalls, columns + 1) << "zoom " << zoom;
    }
}

TEST_F(EditLayerObjectDrawTest, HoverAndFocusHighlightsAndTrimAndSectionDragLines) {
    auto object = addObject(L"図形", 0, 20, 119);  // x 20 .. 120
    {
        Edit::UpdateSection section = editService().beginUpdateSection();
        section.refreshLanes = 1;
        object->insertSection(70, nullptr);
    }
    timeline->displayFrameCursorWide = 0;
    paint();
    const std::uint32_t plain = rowPixel(0, 20, 15), plainStrip = rowPixel(0, 40, 3);
    std::vector<std::uint32_t> plainTopRow;
    for (int x = 20; x < 120; ++x) plainTopRow.push_back(rowPixel(0, x, S + 2));

    lane->hoverMark.object = object;
    paint();
    EXPECT_TRUE(near(rowPixel(0, 20, 15), over(styleColor("ObjectHover"), fromPixel(plain))));
    EXPECT_TRUE(near(rowPixel(0, 70, 2), over(styleColor("ObjectSection"), styleColor("LayerSelect"))));

    // The hovered section point is marked in the selection colour.
    lane->hoverMark.zone = EditLayerObjectControl::SectionPoint;
    lane->hoverMark.point = 1;
    paint();
    EXPECT_TRUE(near(rowPixel(0, 70, 2), styleColor("BorderSelect")));

    // Selected: no outline; a trim drag shows the grabbed edge, a section drag the point's line.
    select(object);
    lane->hoverMark.zone = EditLayerObjectControl::StartEdge;
    lane->drag.mode = EditLayerObjectControl::LaneDragMode::TrimStart;
    paint();
    EXPECT_TRUE(near(rowPixel(0, 20, 15), styleColor("BorderSelect")));
    EXPECT_TRUE(near(rowPixel(0, 119, 15), styleColor("ObjectVideoSelect")));
    lane->drag.mode = EditLayerObjectControl::LaneDragMode::TrimEnd;
    paint();
    EXPECT_TRUE(near(rowPixel(0, 20, 15), styleColor("ObjectVideoSelect")));
    EXPECT_TRUE(near(rowPixel(0, 119, 15), styleColor("BorderSelect")));
    lane->hoverMark.zone = EditLayerObjectControl::SectionPoint;
    lane->drag.mode = EditLayerObjectControl::LaneDragMode::SectionPoint;
    paint();
    EXPECT_TRUE(near(rowPixel(0, 70, 15), styleColor("BorderSelect")));
    lane->drag.mode = EditLayerObjectControl::LaneDragMode::None;
    lane->hoverMark.object.reset();
    editService().clearSelection(false);

    // Focus: a dotted outline inside the bar, and the focused section 0 as a bar in the strip from the
    // start to S pixels before the point.
    lane->focusMark.object = object;
    lane->focusMark.zone = 0;
    paint();
    int outlined = 0;
    for (int x = 20; x < 120; ++x) outlined += rowPixel(0, x, S + 2) != plainTopRow[x - 20];
    EXPECT_GT(outlined, 20);
    EXPECT_LT(outlined, 100) << "dotted";
    const Rgba select = styleColor("ObjectVideoSelect");
    EXPECT_TRUE(near(rowPixel(0, 40, 3), select, 1));
    EXPECT_TRUE(near(rowPixel(0, 60, 3), select, 1));
    EXPECT_FALSE(near(rowPixel(0, 68, 3), select, 8));
    EXPECT_NE(rowPixel(0, 40, 3), plainStrip);
    // Section 1 runs from S + 1 pixels after the point to the end.
    lane->focusMark.zone = 1;
    paint();
    EXPECT_FALSE(near(rowPixel(0, 40, 3), select, 8));
    EXPECT_TRUE(near(rowPixel(0, 90, 3), select, 1));
}

TEST_F(EditLayerObjectDrawTest, RubberBandIsOutlinedOnlyWhileItHasAnArea) {
    lane->rubberBand = {20, 40, 120, 80, 20, 40, 100, 40};
    paint();
    bool outlined = false;
    for (int x = 20; x < 120; ++x) outlined = outlined || near(pixel(x, 40), styleColor("BorderSelect"));
    EXPECT_TRUE(outlined);
    lane->rubberBand.height = 0;
    paint();
    for (int x = 20; x < 120; ++x) ASSERT_FALSE(near(pixel(x, 40), styleColor("BorderSelect"), 8)) << x;
}

TEST_F(EditLayerObjectDrawTest, ControlObjectsShowTheirLayerRangeOnTheLayersBelowThem) {
    auto group = addObject(L"グループ制御", 0, 100, 199);  // x 100 .. 200
    {
        Edit::UpdateSection section = editService().beginUpdateSection();
        section.refreshLanes = 1;
        group->effects[0]->getLayerRange()->value = 2;  // layers 1 and 2
        section.scene->markObjectChanged(*group);
    }
    timeline->displayLayerRange = 1;
    paint();
    const Rgba background = styleColor("Layer");
    const Rgba range = over(styleColor("LayerRange"), background);
    EXPECT_TRUE(near(rowPixel(1, 150, 15), range));
    EXPECT_TRUE(near(rowPixel(2, 150, 15), range));
    EXPECT_TRUE(near(rowPixel(3, 150, 15), background));
    EXPECT_TRUE(near(rowPixel(1, 99, 15), background));
    EXPECT_TRUE(near(rowPixel(1, 101, 15), over(styleColor("LayerRangeFrame"), range)));
    EXPECT_TRUE(near(rowPixel(1, 199, 15), over(styleColor("LayerRangeFrame"), range)));
    // Closed at the bottom of the last layer it covers only.
    EXPECT_TRUE(near(rowPixel(1, 150, H - 1), range));
    EXPECT_TRUE(near(rowPixel(2, 150, H - 1), over(styleColor("LayerRangeFrame"), range)));

    timeline->displayLayerRange = 0;
    paint();
    EXPECT_TRUE(near(rowPixel(1, 150, 15), background));
}

TEST_F(EditLayerObjectDrawTest, TempoGridShowsBeatsBarsOrNothingBySpacing) {
    // 30 fps at 120 bpm: a beat every 15 frames, a bar of 4 beats every 60.
    timeline->tempoGrid = 1;
    const auto lineColours = [&](int x) {
        std::vector<std::uint32_t> found;
        for (int y = 1; y < H; ++y) found.push_back(rowPixel(1, x, y));
        return found;
    };
    const Rgba background = styleColor("Layer");
    const auto has = [&](int x, const char* key) {
        const Rgba colour = over(styleColor(key), background);
        for (std::uint32_t p : lineColours(x))
            if (near(p, colour)) return true;
        return false;
    };
    paint();
    EXPECT_TRUE(has(15, "GuideLine"));
    EXPECT_TRUE(has(30, "GuideLine"));
    EXPECT_TRUE(has(60, "Border"));
    EXPECT_FALSE(has(60, "GuideLine"));
    EXPECT_FALSE(has(20, "GuideLine"));

    // A quarter pixel per frame: beats 4 pixels apart are hidden, bars every 15 pixels drawn in "Border".
    scene().frameZoom.zoom = 2500;
    paint();
    EXPECT_TRUE(has(15, "Border"));
    EXPECT_TRUE(has(30, "Border"));
    EXPECT_FALSE(has(4, "GuideLine"));
    // With one beat per bar there are no bar lines to fall back on.
    scene().tempoBeat = 1;
    paint();
    EXPECT_FALSE(has(15, "Border"));
    // Bars 3 pixels apart: nothing at all.
    scene().tempoBeat = 4;
    scene().frameZoom.zoom = 500;
    paint();
    for (int x = 0; x < 200; ++x) ASSERT_TRUE(near(rowPixel(1, x, 15), background)) << x;
    // Off: nothing even where lines would be.
    scene().frameZoom.zoom = 10000;
    timeline->tempoGrid = 0;
    paint();
    EXPECT_FALSE(has(15, "GuideLine"));

    Component::BeatGrid beats = Component::BeatGrid::beats(scene());
    EXPECT_EQ(beats.lineFrame(2), 30);
    scene().tempoOffset = 0.25f;  // 7.5 frames later: line i at ceil(15 i + 7.5)
    beats = Component::BeatGrid::beats(scene());
    EXPECT_EQ(beats.lineFrame(1), 23);
    EXPECT_EQ(beats.lineFrame(-1), -7);
    EXPECT_EQ(beats.lineIndexAt(22), 0);
    EXPECT_EQ(beats.nearestLineIndex(19), 1);
    scene().tempoBpm = 0.0f;
    EXPECT_FALSE(Component::BeatGrid::beats(scene()).isVisible());
}

TEST_F(EditLayerObjectDrawTest, CursorIsALineOrWithTheWideOptionAFilledCell) {
    scene().cursorFrame.store(50);
    timeline->displayFrameCursorWide = 1;
    paint();  // one pixel per frame: a line even with the wide option
    EXPECT_TRUE(near(rowPixel(1, 50, 15), styleColor("FrameCursor")));
    EXPECT_TRUE(near(rowPixel(1, 51, 15), styleColor("Layer")));
    EXPECT_TRUE(near(rowPixel(1, 50, 0), styleColor("Border"))) << "from y 1";

    scene().frameZoom.zoom = 40000;  // four pixels per frame: the cell 200 .. 204
    paint();
    const Rgba wide = over(styleColor("FrameCursorWide"), styleColor("Layer"));
    EXPECT_TRUE(near(rowPixel(1, 200, 15), wide));
    EXPECT_TRUE(near(rowPixel(1, 203, 15), wide));
    EXPECT_TRUE(near(rowPixel(1, 204, 15), styleColor("Layer")));
    timeline->displayFrameCursorWide = 0;
    paint();
    EXPECT_TRUE(near(rowPixel(1, 200, 15), styleColor("FrameCursor")));
    EXPECT_TRUE(near(rowPixel(1, 202, 15), styleColor("Layer")));
}

TEST_F(EditLayerObjectDrawTest, PlayAndDropCursorsPutBackWhatTheyCovered) {
    addObject(L"図形", 1, 10, 109);
    paint();
    const std::vector<std::uint32_t> before = column(30), beforeNext = column(31);
    EXPECT_FALSE(lane->restorePlayerCursor()) << "nothing saved yet";

    scene().playPosition.store(30);
    lane->drawPlayerCursor();
    EXPECT_TRUE(near(pixel(30, 45), styleColor("PlayerCursor")));
    EXPECT_TRUE(near(pixel(30, 2), styleColor("PlayerCursor")));
    EXPECT_TRUE(near(pixel(30, 0), fromPixel(before[0]))) << "from y 1";
    EXPECT_EQ(column(31), beforeNext);
    // Drawing the next position puts the old one back first.
    scene().playPosition.store(31);
    lane->drawPlayerCursor();
    EXPECT_EQ(column(30), before);
    EXPECT_TRUE(near(pixel(31, 45), styleColor("PlayerCursor")));
    EXPECT_TRUE(lane->restorePlayerCursor());
    EXPECT_EQ(column(31), beforeNext);
    EXPECT_FALSE(lane->restorePlayerCursor());

    // Wide cells at four pixels per frame; outside the view nothing is drawn or saved.
    scene().frameZoom.zoom = 40000;
    timeline->displayFrameCursorWide = 1;
    paint();
    const std::vector<std::uint32_t> cell = column(122);
    lane->drawPlayerCursor();  // frame 31: x 124 .. 128
    EXPECT_TRUE(near(pixel(124, 45), styleColor("PlayerCursor")));
    EXPECT_TRUE(near(pixel(127, 45), styleColor("PlayerCursor")));
    EXPECT_TRUE(lane->restorePlayerCursor());
    scene().playPosition.store(100000);
    lane->drawPlayerCursor();
    EXPECT_FALSE(lane->restorePlayerCursor());

    // The drop cursor in the middle of its frame's cell, taken away by the next one.
    lane->drawDropCursor(30);  // x 120 + 2
    EXPECT_TRUE(near(pixel(122, 15), over(styleColor("GuideLine"), styleColor("LayerSelect"))));
    lane->drawDropCursor(-1);
    EXPECT_EQ(column(122), cell);

    // A full paint draws over a saved picture, which then must not come back over the new one.
    scene().playPosition.store(30);
    lane->drawPlayerCursor();
    scene().displayFrame = 10;
    paint();
    const std::vector<std::uint32_t> scrolled = column(120);
    EXPECT_FALSE(lane->restorePlayerCursor());
    EXPECT_EQ(column(120), scrolled);
}

TEST_F(EditLayerObjectDrawTest, MarksOfAPointFarAlongTheAxisStayOffTheLane) {
    // Ten pixels per frame: the point at frame 300000000 lies beyond the 32-bit x range, the object starts
    // in view and reaches past it.
    scene().frameZoom.zoom = 100000;
    auto object = addObject(L"図形", 0, 0, 400000000);
    {
        Edit::UpdateSection section = editService().beginUpdateSection();
        section.refreshLanes = 1;
        object->insertSection(300000000, nullptr);
    }
    ASSERT_EQ(object->getPointFrame(1), 300000000);
    timeline->displayFrameCursorWide = 0;
    const Rgba strip = styleColor("LayerSelect");
    const auto stripPixelsChanged = [&](int y) {
        int changed = 0;
        for (int x = 0; x < 200; ++x) changed += !near(rowPixel(0, x, y), strip);
        return changed;
    };
    paint();
    EXPECT_EQ(stripPixelsChanged(2), 0) << "section mark";

    lane->hoverMark.object = object;
    lane->hoverMark.zone = EditLayerObjectControl::SectionPoint;
    lane->hoverMark.point = 1;
    paint();
    EXPECT_EQ(stripPixelsChanged(2), 0) << "hovered section point";
    lane->hoverMark.object.reset();

    // Section 1 starts off the lane; section 0 covers all of it.
    lane->focusMark.object = object;
    lane->focusMark.zone = 1;
    paint();
    EXPECT_EQ(stripPixelsChanged(3), 0) << "focused section 1";
    lane->focusMark.zone = 0;
    paint();
    EXPECT_TRUE(near(rowPixel(0, 100, 3), styleColor("ObjectVideoSelect"), 1)) << "focused section 0";
}

}  // namespace
