/*
 * Answers the edit and effect layers' questions about media files from the input service: whether
 * a file opens, what streams it has, which extensions are read and what a file dialog offers. The
 * answers go out as callbacks and one adapter object, which look the service up when they are
 * called instead of keeping a pointer to it. Start-up has two steps, so that other readers can be
 * registered between them: the first makes the service and installs the callbacks, the second adds
 * the drop readers and brings the extension maps up to date.
 */
#include "app/InputHooks.h"

#include <set>

#include "edit/EffectItemSourceService.h"
#include "edit/commands/ViewCommandHooks.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectService.h"
#include "effects/InputFileFilters.h"
#include "effects/InputMovieEffect.h"
#include "effects/StillImageExtensions.h"
#include "plugin/InputService.h"
#include "plugin/LayerDropFile.h"
#include "system/Singleton.h"

namespace App {
namespace {

// Copies the extensions alone, in the map's own order, so the list does not follow later changes
// to the map.
std::vector<std::wstring> keysOf(const Plugin::InputService::ExtensionMap& map) {
    std::vector<std::wstring> keys;
    keys.reserve(map.size());
    for (const auto& [extension, readers] : map) keys.push_back(extension);
    return keys;
}

// One adapter answers both the effect registry's probe and the media effects' lookup.
class InputFileAdapter final : public Effect::InputFileLookup {
public:
    // Writes to out only when a file is found; after a false return it still holds whatever the
    // caller had in it. The shared pointer keeps the file alive while its facts are copied.
    bool findInputFile(const std::wstring& path, std::uint32_t mediaKind, Effect::InputFileFacts& out) const override {
        Plugin::InputService* service = Plugin::InputService::instance();
        if (!service) return false;
        const std::shared_ptr<Plugin::InputFile> file = service->getInputFile(path, mediaKind);
        if (!file) return false;
        // Reset first, so that a file without a plug-in does not keep the reader name of an
        // earlier lookup.
        out = {};
        out.video = file->hasVideo();
        out.audio = file->hasAudio();
        out.pixelFormat = file->imageFormat;
        out.multiTrack = (file->flags & Plugin::InputFile::kTracks) != 0;
        out.videoTrackCount = file->videoTrackCount;
        out.audioTrackCount = file->audioTrackCount;
        out.frameCount = file->frameCount;
        out.rate = file->rate;
        out.scale = file->scale;
        out.sampleCount = file->audioSampleCount;
        out.sampleRate = static_cast<std::int32_t>(file->sampleRate);
        out.width = file->width;
        out.height = file->height;
        out.channels = file->channels;
        out.audioFormatTag = file->audioFormatTag;
        out.bitsPerSample = file->bitsPerSample;
        if (file->plugin) out.readerName = file->plugin->name;
        return true;
    }

    // Asks for a plain yes or no and fetches no file object; having no service counts as no.
    bool claimsFile(const std::wstring& path) const override {
        const Plugin::InputService* service = Plugin::InputService::instance();
        return service && service->claimsFile(path);
    }

    // An unknown id and a missing service both give an empty string, so the caller cannot tell
    // them apart.
    std::wstring fileFilter(std::uint64_t filterId) const override {
        // The figure's SVG files and the model's OBJ files have fixed filters; the media filters come from
        // the readers the input service has now.
        if (filterId == Effect::EffectItemFigureSelect::kFigureFilter)
            return std::wstring(Effect::InputFileFilters::kSvgFilter);
        if (filterId == Effect::InputFileFilters::kModelFile)
            return std::wstring(Effect::InputFileFilters::kModelFilter);
        // Looked up only after the fixed filters, which therefore work without an input service.
        Plugin::InputService* service = Plugin::InputService::instance();
        if (!service) return {};
        switch (filterId) {
            case Effect::InputFileFilters::kVideoFile:
                return service->videoFileFilter;
            case Effect::InputFileFilters::kAudioFile:
                return service->audioFileFilter;
            case Effect::InputFileFilters::kImageFile:
                return service->imageFileFilter;
            default:
                return {};
        }
    }

    // Asks the service for one kind, chosen by asVideo, but reports both streams of the file it
    // gets back. Opened becomes true only once a file is found.
    static Effect::EffectService::MediaFileInfo probe(const std::wstring& path, bool asVideo) {
        Effect::EffectService::MediaFileInfo info;
        Plugin::InputService* service = Plugin::InputService::instance();
        if (!service) return info;
        const std::shared_ptr<Plugin::InputFile> file =
            service->getInputFile(path, asVideo ? Plugin::InputService::kVideo : Plugin::InputService::kAudio);
        if (!file) return info;
        info.opened = true;
        info.hasVideo = file->hasVideo();
        // Copied whether or not the file has video, so it should be read together with hasVideo.
        info.videoFrames = file->frameCount;
        info.hasAudio = file->hasAudio();
        return info;
    }
};

}  // namespace

void installInputHooks() {
    Edit::ViewCommandHooks& hooks = Edit::ViewCommandHooks::instance();
    // Returns false and leaves info untouched when there is no service or no file.
    hooks.getMediaFile = [](const std::wstring& path, Edit::MediaInformation& info) {
        Plugin::InputService* service = Plugin::InputService::instance();
        const std::shared_ptr<Plugin::InputFile> file = service ? service->getMediaFile(path) : nullptr;
        if (!file) return false;
        // Cleared before the parts are filled in: a file with sound alone gets the audio flag and
        // rate, and its video fields keep their defaults.
        info = {};
        if (file->hasVideo()) {
            info.flags |= Edit::MediaInformation::kVideo;
            info.videoWidth = static_cast<std::int32_t>(file->width);
            info.videoHeight = static_cast<std::int32_t>(file->height);
            info.videoRate = static_cast<std::int32_t>(file->rate);
            info.videoScale = static_cast<std::int32_t>(file->scale);
        }
        if (file->hasAudio()) {
            info.flags |= Edit::MediaInformation::kAudio;
            info.audioRate = static_cast<std::int32_t>(file->sampleRate);
        }
        return true;
    };
    hooks.clearFileCache = [] {
        if (Plugin::InputService* service = Plugin::InputService::instance()) service->clearFileCache();
    };

    // The order of the entries matters: video extensions, audio extensions, then the probe. The
    // first two return the same type, so swapping them would go unnoticed by the compiler.
    Effect::EffectService::setInputFileProbe({
        [] {
            Plugin::InputService* service = Plugin::InputService::instance();
            return service ? keysOf(service->videoExtensions) : std::vector<std::wstring>();
        },
        [] {
            Plugin::InputService* service = Plugin::InputService::instance();
            return service ? keysOf(service->audioExtensions) : std::vector<std::wstring>();
        },
        &InputFileAdapter::probe,
    });
    Effect::InputFileLookup::install(std::make_shared<InputFileAdapter>());
    // A file is a still image when a reader takes its type as one, so that a plug-in's image types hide
    // the rows of moving sources too, and a type no reader opens as an image does not.
    Effect::StillImageExtensions::install([] {
        const Plugin::InputService* service = Plugin::InputService::instance();
        return service ? keysOf(service->imageExtensions) : std::vector<std::wstring>();
    });

    // This service is looked up once, at installation, unlike the input service inside the
    // callback. If it does not exist yet, this call sets no media filter.
    if (Edit::EffectItemSourceService* sources = System::Singleton<Edit::EffectItemSourceService>::instance()) {
        // The image extensions, then the video ones, as one entry of a file-dialog filter: the media rows
        // look a dropped file's extension up in it, which reads only the description and pattern pairs.
        sources->setMediaFileFilter([] {
            std::wstring patterns;
            Plugin::InputService* service = Plugin::InputService::instance();
            if (!service) return patterns;
            std::set<std::wstring> seen;
            // Images come first, and the order of these two pointers is the order of the patterns.
            for (const auto* map : {&service->imageExtensions, &service->videoExtensions}) {
                for (const auto& [extension, readers] : *map) {
                    // An extension found in both maps is listed once, at its place among the
                    // images.
                    if (!seen.insert(extension).second) continue;
                    if (!patterns.empty()) patterns += L';';
                    // The dot is added here, so the map's keys are expected without one.
                    patterns += L"*." + extension;
                }
            }
            // With no extensions the result is an empty string, not an entry with empty brackets.
            if (patterns.empty()) return patterns;
            // With png as the only image type and mp4 as the only video type, patterns is
            // "*.png;*.mp4". The result is then "MediaFile (*.png;*.mp4)", a null, "*.png;*.mp4"
            // and a final null.
            std::wstring filter = L"MediaFile (" + patterns + L")";
            // The null is appended as a character and counts in the string's length. Code that
            // reads the result as a C string would see only the description.
            filter += L'\0';
            filter += patterns;
            filter += L'\0';
            return filter;
        });
    }
}

// Runs both steps back to back, which leaves no point between them for plug-ins to register
// readers.
void acquireInputService(ServiceStack& services) {
    acquireInputReaders(services);
    registerLayerDropReaders(services);
}

void acquireInputReaders(ServiceStack& services) {
    services.acquire<Plugin::InputService>();
    installInputHooks();
}

// Acquires nothing, so the stack is unused. The effect registry must have made its resources
// before this runs, or there are no recorded drop handlers to register.
void registerLayerDropReaders(ServiceStack&) {
    Plugin::InputService* service = Plugin::InputService::instance();
    if (!service) return;
    // The built-in inputs recorded their drop handlers when the effect registry made their resources.
    Effect::LayerDropFile::registerAll(*service);
    // Must follow the registration, so that the extension maps take in the drop readers just
    // added.
    service->updateExtTypeList();
}

}  // namespace App
