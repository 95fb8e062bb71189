// モデルファイル through the render service and the model cache with the program's OBJ reader: a model drawn
// into the frame in its material's colour at the object's placement, the filters run on a 1 × 1 stand-in
// without stopping the drawing, the cache key with the coordinate adjustment, and no file or a rejected
// file drawing nothing.

#include "InputDrawing.h"
#include "app/CacheServiceHooks.h"
#include "effects/ModelLoad.h"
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

}  // namespace
