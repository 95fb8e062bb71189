#pragma once
// The media-file inputs over the program's own services: the input service with its readers and hooks,
// and the cache service whose caches open files through it. Files are written by the tests.

#include <optional>
#include <string>

#include "InputDrawing.h"
#include "app/CacheServiceHooks.h"
#include "app/InputHooks.h"
#include "app/ServiceStack.h"
#include "effect/EffectItemString.h"
#include "effects/InputMovieEffect.h"
#include "effects/StillImageExtensions.h"
#include "render/CacheHooks.h"
#include "render/CacheService.h"

namespace DrawTest {

class MediaFileDrawing : public InputDrawing {
protected:
    void SetUp() override {
        InputDrawing::SetUp();
        App::acquireInputService(services);
        cache.emplace();
        App::installCacheFileHook();
        Effect::InputMovieEffect::setInformationShower([this](const std::wstring& text) { tooltips.push_back(text); });
    }
    void TearDown() override {
        Effect::InputMovieEffect::setInformationShower({});
        Effect::InputFileLookup::install(nullptr);
        Effect::StillImageExtensions::install({});
        Cache::CacheHooks::instance().setOpenFile({});
        cache.reset();
        services.releaseAll();
        InputDrawing::TearDown();
    }

    // Sends the request of that kind to the input inside an edit section, as the setting window or the
    // timeline does.
    bool command(const std::shared_ptr<Effect::EffectBase>& effect, std::uint32_t kind,
                 const std::shared_ptr<Edit::Object>& object, Effect::EffectItem* item = nullptr,
                 const std::wstring& path = {}) {
        Effect::ItemCommandRequest request;
        request.kind = kind;
        request.object = object;
        request.effect = effect;
        request.item = item;
        request.path = path;
        Edit::UpdateSection section = edit().beginUpdateSection();
        request.section = &section;
        return effect->itemCommand(request);
    }

    // The file row's choice of `path`, as the setting window makes it: one undo step for the effect, the new
    // path, then the change notice naming the path before it. What the input answers.
    bool chooseFile(const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItemFile& item,
                    const std::shared_ptr<Edit::Object>& object, const std::wstring& path) {
        Edit::UpdateSection section = edit().beginUpdateSection();
        section.openUndoGroup().pushEffectUpdate(effect);
        const std::wstring previous = item.path();
        item.setPath(path);
        Effect::ItemCommandRequest request;
        request.kind = Effect::ItemCommandRequest::ItemChanged;
        request.section = &section;
        request.object = object;
        request.effect = effect;
        request.item = &item;
        request.previousPath = previous;
        const bool answer = effect->itemCommand(request);
        section.close();
        return answer;
    }

    App::ServiceStack services;
    std::optional<System::Singleton<Cache::CacheService>> cache;
    std::vector<std::wstring> tooltips;
};

}  // namespace DrawTest
