// モデルファイル through the render service and the model cache with the program's OBJ reader: a model drawn
// into the frame in its material's colour at the object's placement, the filters run on a 1 × 1 stand-in
// without stopping the drawing, the cache key with the coordinate adjustment, and no file or a rejected
// file drawing nothing; texture indices that name no coordinate; a textured model read with its TGA
// texture through the input service, repeating the texture and at its material's opacity, a video file as
// a texture, and a texture that gives no image drawing its mesh in the material's colour; numbers past
// their range in the files (colours, opacities, positions, texture coordinates) leaving the frame finite.

#include <tuple>
#include <vector>

#include "InputDrawing.h"
#include "MediaFileFixture.h"
#include "app/CacheServiceHooks.h"
#include "effects/ModelLoad.h"
#include "plugin/AviFixture.h"
#include "render/CacheHooks.h"
#include "render/CacheService.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

// A square of 0.1 model units (10 pixels at the reader's scale) from the origin up and to the right.
constexpr const char* kSquare =
    "mtllib square.mtl\n"
    "v 0 0 0\nv 0.1 0 0\nv 0.1 0.1 0\nv 0 0.1 0\nvn 0 0 1\n"
    "usemtl orange\nf 1//1 2//1 3//1 4//1\n";
constexpr const char* kMaterial = "newmtl orange\nKd 1 0.5 0\n";

class ModelLoadTest : public InputDrawing {
protected:
    void SetUp() override {
        InputDrawing::SetUp();
        cache.emplace();
        App::installCacheModelHook();
        writeFile("square.mtl", kMaterial);
        squarePath = writeFile("square.obj", kSquare);
    }
    void TearDown() override {
        Cache::CacheHooks::instance().setLoadModel({});
        cache.reset();
        InputDrawing::TearDown();
    }

    std::shared_ptr<Effect::ModelLoad> addModel(const std::wstring& path,
                                                std::vector<std::shared_ptr<Effect::EffectBase>> filters = {}) {
        auto model = addInput<Effect::ModelLoad>(L"モデルファイル", std::move(filters));
        Effect::ItemCommandRequest drop;
        drop.kind = Effect::ItemCommandRequest::FileDropped;
        drop.path = path;
        EXPECT_TRUE(model->itemCommand(drop));
        return model;
    }

    // The square seen from the front: y grows downwards in the frame, so it lies above the centre.
    Image squareAt(int x, int y) { return placedOver(backgroundImage(), uniform(10, 10, {1, 0.5f, 0, 1}), x, y); }

    std::optional<System::Singleton<Cache::CacheService>> cache;
    std::wstring squarePath;
};

TEST_F(ModelLoadTest, TheModelIsDrawnIntoTheFrameAtTheObjectsPlacement) {
    auto model = addModel(squarePath);
    EXPECT_EQ(model->getDisplayName(), L"square.obj");
    EXPECT_TRUE(imagesMatch(renderFrame(), squareAt(32, 8), kHalfRelative));
    setNumber(*object, L"X", -20);
    setNumber(*object, L"Y", 10);
    EXPECT_TRUE(imagesMatch(renderFrame(), squareAt(12, 18), kHalfRelative));
}

TEST_F(ModelLoadTest, TheCentreIsInModelUnitsScaledWithTheModel) {
    // The model's 100 scene units a model unit are the object's scale, so the centre moves with them: 0.05
    // model units are 5 pixels, at 200 % ten.
    addModel(squarePath);
    setNumber(*object, L"中心X", 0.05);
    EXPECT_TRUE(imagesMatch(renderFrame(), squareAt(27, 8), kHalfRelative));
    setNumber(*object, L"拡大率", 200);
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), uniform(20, 20, {1, 0.5f, 0, 1}), 22, -2),
                            kHalfRelative));
}

TEST_F(ModelLoadTest, AnImageCompositeGathersTheWholeModel) {
    // The composite grows to hold the square, 10 pixels wide and high however small it is in model units,
    // and shows it where the model alone would be.
    addModel(squarePath);
    scene().setObjectLayer(object, 1);
    addComposite(0, 1);
    EXPECT_TRUE(imagesMatch(renderFrame(), squareAt(32, 8), kHalfRelative));
}

TEST_F(ModelLoadTest, FiltersRunOnceOnAStandInAndTheModelStillDraws) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;
    auto watch = std::make_shared<WatchFilter>(
        [&](Media::ResourceBuffer& image, Render::RenderSection&) { seen.emplace_back(image.width, image.height); });
    addModel(squarePath, {watch});
    EXPECT_TRUE(imagesMatch(renderFrame(), squareAt(32, 8), kHalfRelative));
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 1}}));

    // Without an enabled filter nothing runs.
    watch->disable = 1;
    seen.clear();
    EXPECT_TRUE(imagesMatch(renderFrame(), squareAt(32, 8), kHalfRelative));
    EXPECT_TRUE(seen.empty());
}

// The object has no image, yet the output's handles are taken, at no size. オフスクリーン描画 on the 1 × 1
// stand-in marks the handles done while the anchor list is away; the model must keep its handles.
TEST_F(ModelLoadTest, TheOutputsHandlesAreTakenWhateverFilterRunsOnTheStandIn) {
    using Handle = std::tuple<std::uint32_t, float, float>;
    const auto outputHandles = [this](std::vector<std::shared_ptr<Effect::EffectBase>> filters) {
        addModel(squarePath, std::move(filters));
        setNumber(*object, L"X", -20);
        edit().setFocusObject(object);
        Anchor::AnchorControl control;
        editPreviewAnchors(control);
        std::vector<Handle> handles;
        for (const Anchor::AnchorItem& item : control.anchors.items)
            if (item.effectKey == object->effects[1].get())
                handles.emplace_back(item.kind, item.origin.x, item.origin.y);
        scene().detachObject(*object);
        refreshLanes();
        return handles;
    };
    const std::vector<Handle> plain = outputHandles({});
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(outputHandles({make(L"オフスクリーン描画")}), plain);
}

TEST_F(ModelLoadTest, ATextureIndexThatNamesNoCoordinateStillDraws) {
    // Written with texture index 0 and with a relative one: both read as (0, 0), the model loads.
    addModel(writeFile("zero.obj",
                       "mtllib square.mtl\n"
                       "v 0 0 0\nv 0.1 0 0\nv 0.1 0.1 0\nv 0 0.1 0\nvn 0 0 1\n"
                       "usemtl orange\nf 1/0/1 2/0/1 3/-1/1 4/0/1\n"));
    EXPECT_TRUE(imagesMatch(renderFrame(), squareAt(32, 8), kHalfRelative));
}

TEST_F(ModelLoadTest, TheCoordinateAdjustmentIsAnotherCacheEntry) {
    auto model = addModel(squarePath);
    EXPECT_EQ(model->modelKey(), squarePath);
    renderFrame();
    model->adjustCoordinates.value = 1;
    EXPECT_EQ(model->modelKey(), L"*" + squarePath);
    // The square lies in z = 0: turned to the other hand it looks the same.
    EXPECT_TRUE(imagesMatch(renderFrame(), squareAt(32, 8), kHalfRelative));
    EXPECT_TRUE(cache->instance()->model.store.find({squarePath, 0}));
    EXPECT_TRUE(cache->instance()->model.store.find({L"*" + squarePath, 0}));
}

TEST_F(ModelLoadTest, NoFileOrARejectedFileDrawsNothing) {
    auto model = addInput<Effect::ModelLoad>(L"モデルファイル");
    EXPECT_EQ(model->getDisplayName(), L"モデルファイル");
    EXPECT_TRUE(imagesMatch(renderFrame(), backgroundImage(), kHalfRelative));
    scene().detachObject(*object);
    refreshLanes();

    addModel(writeFile("broken.obj", "v 0 0 0\nf 1//1 2//1 3//1\n"));
    EXPECT_TRUE(imagesMatch(renderFrame(), backgroundImage(), kHalfRelative));

    EXPECT_TRUE(model->canDropFile({L"/a/b/Model.OBJ"}));
    EXPECT_FALSE(model->canDropFile({L"/a/b/model.mtl"}));
}

// Through the input service as the program installs it: the texture is a TGA, which the image readers take.
class TexturedModelTest : public MediaFileDrawing {
protected:
    void SetUp() override {
        MediaFileDrawing::SetUp();
        App::installCacheModelHook();
    }
    void TearDown() override {
        Cache::CacheHooks::instance().setLoadModel({});
        MediaFileDrawing::TearDown();
    }

    // An uncompressed 24-bit TGA of one row: red, then blue.
    static std::string redBlueTga() {
        std::string s(18, '\0');
        s[2] = 2;   // true colour
        s[12] = 2;  // width
        s[14] = 1;  // height
        s[16] = 24;
        return s + std::string("\x00\x00\xff\xff\x00\x00", 6);  // blue, green, red per pixel
    }

    // A 20-pixel square about the centre in material "tex" whose u runs from 0 to 2, and a plain square
    // in material "green" left of it.
    static std::string quadObj(const std::string& materials) {
        return "mtllib " + materials +
               "\n"
               "v -0.1 -0.1 0\nv 0.1 -0.1 0\nv 0.1 0.1 0\nv -0.1 0.1 0\n"
               "v -0.3 -0.05 0\nv -0.15 -0.05 0\nv -0.15 0.05 0\nv -0.3 0.05 0\n"
               "vt 0 0\nvt 2 0\nvt 2 1\nvt 0 1\nvn 0 0 1\n"
               "usemtl tex\nf 1/1/1 2/2/1 3/3/1 4/4/1\n"
               "usemtl green\nf 5//1 6//1 7//1 8//1\n";
    }

    // The frame with a model input that the file was dropped on (empty when the drop was refused).
    Image renderModel(const std::wstring& path) {
        auto model = addInput<Effect::ModelLoad>(L"モデルファイル");
        if (!command(model, Effect::ItemCommandRequest::FileDropped, object, nullptr, path)) return {};
        return renderFrame();
    }
};

TEST_F(TexturedModelTest, TheTextureRepeatsAtTheMaterialsOpacity) {
    writeFile("tex.tga", redBlueTga());
    writeFile("quad.mtl",
              "newmtl tex\nKd 1 1 1\nd 0.5\nmap_Kd tex.tga\n"
              "newmtl green\nKd 0 1 0\nd 0.5\n");
    const Image frame = renderModel(writeFile("quad.obj", quadObj("quad.mtl")));
    ASSERT_EQ(frame.width, kWidth);
    auto over = [&](const Px& colour) {
        Px mixed;
        for (int c = 0; c < 4; ++c) mixed[c] = 0.5f * colour[c] + 0.5f * background[c];
        return mixed;
    };
    const Px red = over({1, 0, 0, 1}), blue = over({0, 0, 1, 1});
    struct Probe {
        std::uint32_t x, y;
        Px expected;
    };
    // The square spans x 22 to 42: four bands of 5 pixels, the texture twice (u 0.25, 0.75, 1.25, 1.75).
    const Probe probes[] = {
        {24, 18, red},
        {29, 18, blue},
        {34, 18, red},
        {39, 18, blue},
        {34, 10, red},
        {39, 26, blue},
        {10, 18, over({0, 1, 0, 1})},  // the plain mesh at its opacity, once
        {45, 18, background},
        {32, 4, background},
    };
    for (const Probe& p : probes) {
        const float* got = frame.at(p.x, p.y);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], p.expected[c], 0.03f) << p.x << "," << p.y << " channel " << c;
    }
}

TEST_F(TexturedModelTest, ATextureThatGivesNoImageDrawsTheMeshInItsColour) {
    // A file that is no image passes the reader's checks but the image cache gives nothing for it; a
    // missing file and an extension no reader takes are refused when the model is read.
    writeFile("bad.tga", "not an image at all");
    for (const char* name : {"bad.tga", "missing.tga", "bad.xyz"}) {
        writeFile("quad.mtl", std::string("newmtl tex\nKd 1 0 0\nmap_Kd ") + name + "\nnewmtl green\nKd 0 1 0\n");
        const Image frame = renderModel(writeFile(std::string("quad-") + name + ".obj", quadObj("quad.mtl")));
        ASSERT_EQ(frame.width, kWidth) << name;
        EXPECT_TRUE(imagesMatch(frame,
                                placedOver(placedOver(backgroundImage(), uniform(20, 20, {1, 0, 0, 1}), 22, 8),
                                           uniform(15, 10, {0, 1, 0, 1}), 2, 13),
                                kHalfRelative))
            << name;
        scene().detachObject(*object);
        refreshLanes();
    }
}

TEST_F(TexturedModelTest, AVideoFileIsATextureToo) {
    // One frame of 2 × 2 blue pixels in an AVI, which only the video reader takes.
    Fixture::AviStreams avi;
    avi.videoFormat = Fixture::bitmapHeader(2, 2, 32, 0);
    avi.rate = 30;
    std::string pixels;
    for (int i = 0; i < 4; ++i) pixels += {char(0xFF), char(0), char(0), char(0xFF)};
    avi.frames.push_back(pixels);
    writeFile("tex.avi", Fixture::avi(avi, Fixture::AviIndex::RelativeIdx1));
    writeFile("video.mtl", "newmtl tex\nKd 1 1 1\nmap_Kd tex.avi\nnewmtl green\nKd 0 1 0\n");
    const Image frame = renderModel(writeFile("video.obj", quadObj("video.mtl")));
    ASSERT_EQ(frame.width, kWidth);
    const float* got = frame.at(32, 18);
    const Px blue = {0, 0, 1, 1};
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], blue[c], 0.03f) << "channel " << c << ": drawn from the video";
}

}  // namespace

// Under a camera the model is one depth-tested, lit draw: the nearer of two faces shows wherever it is in
// the file, lit by the camera's ambient light, and a face without a normal takes the ambient light only.
class CameraModelTest : public ModelLoadTest {
protected:
    void SetUp() override {
        ModelLoadTest::SetUp();
        writeFile("two.mtl", "newmtl orange\nKd 1 0.5 0\nnewmtl blue\nKd 0 0 1\n");
    }
    // A model on layer 1 below a camera on layer 0 with an ambient light of 50.
    std::shared_ptr<Effect::ModelLoad> addModelBelow(const std::wstring& path) {
        auto model = addModel(path);
        scene().setObjectLayer(object, 1);
        camera = scene().createEmptyObject(0, 0, 99);
        camera->effects.push_back(make(L"カメラ制御"));
        camera->effects.push_back(make(L"環境光(カメラ制御)"));
        setNumber(*camera, L"明るさ", 50, 1);
        refreshLanes();
        return model;
    }
    std::shared_ptr<Edit::Object> camera;
};

TEST_F(CameraModelTest, TheNearerFaceShowsWhereverItIsInTheFileAndIsLit) {
    // A small orange square 0.2 units nearer the viewer than a large blue one (the reader's Z points
    // away from the viewer or towards it: either way the two files differ only in the order of the faces).
    const std::string small = "v -0.05 -0.05 0.2\nv 0.05 -0.05 0.2\nv 0.05 0.05 0.2\nv -0.05 0.05 0.2\n";
    const std::string large = "v -0.1 -0.1 -0.2\nv 0.1 -0.1 -0.2\nv 0.1 0.1 -0.2\nv -0.1 0.1 -0.2\nvn 0 0 1\n";
    const std::string faces[2] = {"usemtl orange\nf 1//1 2//1 3//1 4//1\n", "usemtl blue\nf 5//1 6//1 7//1 8//1\n"};
    auto model = addModelBelow(writeFile("a.obj", "mtllib two.mtl\n" + small + large + faces[0] + faces[1]));
    const Image smallFirst = renderFrame();
    Effect::ItemCommandRequest drop;
    drop.kind = Effect::ItemCommandRequest::FileDropped;
    drop.path = writeFile("b.obj", "mtllib two.mtl\n" + small + large + faces[1] + faces[0]);
    ASSERT_TRUE(model->itemCommand(drop));
    const Image smallLast = renderFrame();
    EXPECT_TRUE(imagesMatch(smallFirst, smallLast, kHalfRelative));
    // The centre shows one face at half its colour (the ambient light 50), the frame's edge the background.
    const float* centre = smallFirst.at(32, 18);
    const bool orange = std::abs(centre[0] - 0.5f) < 4e-3 && std::abs(centre[1] - 0.25f) < 4e-3;
    const bool blue = std::abs(centre[2] - 0.5f) < 4e-3 && centre[0] < 4e-3;
    EXPECT_TRUE(orange || blue) << centre[0] << " " << centre[1] << " " << centre[2];
    EXPECT_NEAR(smallFirst.at(1, 1)[0], background[0], 2e-3);
}

TEST_F(CameraModelTest, AZeroNormalTakesTheAmbientLightWithoutNaN) {
    addModelBelow(writeFile("flat.obj",
                            "mtllib square.mtl\n"
                            "v 0 0 0\nv 0.1 0 0\nv 0.1 0.1 0\nv 0 0.1 0\nvn 0 0 0\n"
                            "usemtl orange\nf 1//1 2//1 3//1 4//1\n"));
    // A light from the viewer's side as well: its terms would carry a NaN normal into the frame.
    camera->effects.push_back(make(L"並行光源(カメラ制御)"));
    setNumber(*camera, L"明るさ", 100, 2);
    const Image frame = renderFrame();
    for (float v : frame.pixels) ASSERT_TRUE(std::isfinite(v));
    EXPECT_TRUE(
        imagesMatch(frame, placedOver(backgroundImage(), uniform(10, 10, {0.5f, 0.25f, 0, 1}), 32, 8), kHalfRelative));
}

namespace {

// Numbers a model file may hold anywhere it gives one: a colour, an opacity or a position that is no
// number or past any float reaches no frame as a NaN or an infinity.
TEST_F(ModelLoadTest, NumbersBeyondTheirRangeInTheFilesLeaveTheFrameFinite) {
    struct Case {
        const char* what;
        std::string material;
        std::string positions;
    };
    const std::string square = "v 0 0 0\nv 0.1 0 0\nv 0.1 0.1 0\nv 0 0.1 0\n";
    const Case cases[] = {
        {"colour nan", "newmtl orange\nKd nan 0.5 inf\n", square},
        {"opacity nan", "newmtl orange\nKd 1 0.5 0\nd nan\n", square},
        {"opacity inf", "newmtl orange\nKd 1 0.5 0\nd inf\n", square},
        {"transparency -inf", "newmtl orange\nKd 1 0.5 0\nTr -inf\n", square},
        {"huge colour", "newmtl orange\nKd 3e38 -3e38 1\nd 3e38\n", square},
        {"position nan", kMaterial, "v nan 0 0\nv 0.1 0 0\nv 0.1 0.1 0\nv 0 0.1 0\n"},
        {"position inf", kMaterial, "v inf 0 0\nv 0.1 -inf 0\nv 0.1 0.1 inf\nv 0 0.1 0\n"},
        {"huge position", kMaterial, "v 3e38 0 0\nv 0.1 3e38 0\nv 0.1 0.1 3e38\nv 0 0.1 0\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "hostile" + std::to_string(n++);
        writeFile(name + ".mtl", c.material);
        addModel(writeFile(name + ".obj", "mtllib " + name + ".mtl\n" + c.positions +
                                              "vn 0 0 1\nusemtl orange\nf 1//1 2//1 3//1 4//1\n"));
        const Image frame = renderFrame();
        ASSERT_FALSE(frame.pixels.empty()) << c.what;
        std::size_t bad = 0;
        for (float v : frame.pixels) bad += !std::isfinite(v);
        EXPECT_EQ(bad, 0u) << c.what;
        scene().detachObject(*object);
        refreshLanes();
    }
}

TEST_F(TexturedModelTest, TextureCoordinatesBeyondTheirRangeLeaveTheFrameFinite) {
    writeFile("tex.tga", redBlueTga());
    writeFile("quad.mtl", "newmtl tex\nKd 1 1 1\nmap_Kd tex.tga\nnewmtl green\nKd 0 1 0\n");
    std::string obj = quadObj("quad.mtl");
    obj.replace(obj.find("vt 2 0"), 6, "vt nan inf");
    obj.replace(obj.find("vt 2 1"), 6, "vt 3e38 -inf");
    const Image frame = renderModel(writeFile("quad.obj", obj));
    ASSERT_EQ(frame.width, kWidth);
    std::size_t bad = 0;
    for (float v : frame.pixels) bad += !std::isfinite(v);
    EXPECT_EQ(bad, 0u);
    const float* plain = frame.at(10, 18);
    EXPECT_NEAR(plain[1], 1.0f, 0.03f) << "the plain mesh beside it";
    EXPECT_NEAR(plain[0], 0.0f, 0.03f);
}

}  // namespace
