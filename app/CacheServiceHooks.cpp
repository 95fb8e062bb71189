#include "app/CacheServiceHooks.h"

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "media/ModelBuffer.h"
#include "plugin/InputService.h"
#include "render/CacheHooks.h"
#include "render/CacheService.h"
#include "render/RenderService.h"
#include "system/Singleton.h"

namespace App {
namespace {

// An input file seen through the caches' reading interface.
class InputMediaFile final : public Cache::MediaFile {
public:
    explicit InputMediaFile(std::shared_ptr<Plugin::InputFile> file) : file_(std::move(file)) {
        sampleRate = file_->sampleRate;
        audioSampleCount = file_->audioSampleCount;
        width = file_->width;
        height = file_->height;
    }
    std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t frame) override { return file_->readVideo(frame); }
    std::shared_ptr<Media::AudioBlockBuffer> readAudio(std::uint32_t block) override { return file_->readAudio(block); }
    std::int32_t timeToFrame(double seconds) override { return file_->timeToFrame(seconds); }

private:
    std::shared_ptr<Plugin::InputFile> file_;
};

struct FileHookGuard : ServiceStack::Guard {
    ~FileHookGuard() override {
        Cache::CacheHooks::instance().setOpenFile({});
        Cache::CacheHooks::instance().setLoadModel({});
    }
};

}  // namespace

void installCacheFileHook() {
    Cache::CacheHooks::instance().setOpenFile([](const std::wstring& name, std::uint32_t kind) {
        Plugin::InputService* service = Plugin::InputService::instance();
        if (!service) return std::shared_ptr<Cache::MediaFile>();
        std::shared_ptr<Plugin::InputFile> file = service->getInputFile(name, kind);
        if (!file) return std::shared_ptr<Cache::MediaFile>();
        return std::shared_ptr<Cache::MediaFile>(std::make_shared<InputMediaFile>(std::move(file)));
    });
}

void installCacheModelHook() {
    Cache::CacheHooks::instance().setLoadModel([](const std::wstring& path, bool adjust, std::uint64_t& bytes) {
        // Textures are read as a file's first frame through the input service, so any file type it reads
        // may be one (a video too); one that gives no image draws its mesh in the material's colour.
        Media::ModelBuffer::ExtensionFilter textures;
        if (const Plugin::InputService* service = Plugin::InputService::instance()) {
            textures = [service](const std::wstring& extension) {
                return service->videoExtensions.contains(extension) || service->audioExtensions.contains(extension) ||
                       service->imageExtensions.contains(extension);
            };
        }
        std::shared_ptr<Media::ModelBuffer> model = Media::ModelBuffer::loadFromFile(path, adjust, textures);
        bytes = model ? model->byteSize() : 0;
        return model;
    });
}

void acquireCacheService(ServiceStack& services) {
    services.acquire<Cache::CacheService>();
    installCacheFileHook();
    installCacheModelHook();
    services.hold(std::make_unique<FileHookGuard>());
}

void installCacheSceneSwitch(Lifecycle&) {
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    if (!edit) return;
    edit->setSceneSwitchHook([] {
        if (Cache::CacheService* caches = Cache::CacheService::instance()) caches->sceneSwitch();
    });
}

void installRenderCacheHooks(Lifecycle&) {
    Render::RenderService* render = System::Singleton<Render::RenderService>::instance();
    if (!render) return;
    render->video().removeSceneImages = [] {
        Cache::CacheService* caches = Cache::CacheService::instance();
        if (!caches) return;
        // Scene images are the entries named "*scene".
        caches->image.removeIf([](const Cache::ImageCacheKey& key) { return key.name.starts_with(L"*"); });
    };
    render->video().rollVramUploadCounters = [] {
        if (Cache::CacheService* caches = Cache::CacheService::instance()) caches->vram.beginFrame();
    };
    render->audio().clearSceneAudio = [] {
        if (Cache::CacheService* caches = Cache::CacheService::instance()) caches->audio.clearSceneAudio();
    };
    installSceneAudioHook(nullptr);
    installSceneImageHook(nullptr);
}

void installSceneAudioHook(Render::RenderService* fixed) {
    // Scenes used as media: the audio cache asks for their one-second blocks on the audio walk thread, in
    // the pre-input step of the object that plays the scene, so the block is mixed before that object's
    // task reads it.
    Cache::CacheHooks::instance().setCreateSceneAudioBlock(
        [fixed](const std::shared_ptr<Edit::Scene>& scene, std::int32_t block, Cache::CacheHooks::AudioDone done) {
            Render::RenderService* service = fixed ? fixed : System::Singleton<Render::RenderService>::instance();
            if (service && scene) service->audio().createSceneAudioBlock(*scene, block, std::move(done));
        });
}

void installSceneImageHook(Render::RenderService* fixed) {
    // A scene used as media is rendered where the cache asks for it: on the walk thread of the frame that
    // shows it, under that frame's edit lock, so the image is done before the showing object's task runs.
    // The program's service is looked up on every call: the hook may outlive it.
    Cache::CacheHooks::instance().setRenderSceneImage(
        [fixed](const std::shared_ptr<Edit::Scene>& scene, std::int32_t frame, Cache::CacheHooks::ImageDone done) {
            Render::RenderService* service = fixed ? fixed : System::Singleton<Render::RenderService>::instance();
            if (!service || !scene) return;
            service->video().renderSceneImage(*scene, frame, std::move(done));
        });
}

void stopCacheThreads() {
    if (Cache::CacheService* caches = Cache::CacheService::instance()) caches->stopWaveforms();
}

}  // namespace App
