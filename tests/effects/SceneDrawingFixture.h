#pragma once
// Drawing with the program's scene hook and caches: an object that shows a scene (a scene input, a
// pattern or a composite taken from a scene) draws it through the render service as the program does.

#include <cstdint>
#include <memory>
#include <optional>

#include "DrawingFixture.h"
#include "app/CacheServiceHooks.h"
#include "render/CacheHooks.h"
#include "render/CacheService.h"
#include "system/Singleton.h"

namespace DrawTest {

class SceneDrawing : public Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        // Before the effects are made: they hold the cache service of the time.
        caches.emplace();
        App::installSceneImageHook(render.get());
    }
    void TearDown() override {
        Cache::CacheHooks::instance().reset();
        render.reset();
        caches.reset();
        Drawing::TearDown();
    }

    // Scene `id`: 8 × 4, red, blue from its frame `from` to its frame `last`.
    Edit::Scene& redSceneTurningBlue(std::uint32_t id, std::int32_t from, std::int32_t last) {
        Edit::Scene& inner = *edit().project.findOrCreateScene(id);
        inner.width = 8;
        inner.height = 4;
        inner.background = {1, 0, 0, 1};
        auto blue = inner.createEmptyObject(0, from, last);
        auto input = std::make_shared<PictureInput>(uniform(8, 4, {0, 0, 1, 1}));
        inputs.push_back(input);
        blue->effects.push_back(input);
        blue->effects.push_back(make(L"標準描画"));
        inner.updateLayerLanes();
        return inner;
    }

    std::optional<System::Singleton<Cache::CacheService>> caches;
};

}  // namespace DrawTest
