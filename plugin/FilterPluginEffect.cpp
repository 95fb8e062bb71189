#include "plugin/FilterPluginEffect.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectDefine.h"
#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemData.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemText.h"
#include "effect/EffectService.h"
#include "effects/InputMovieEffect.h"
#include "media/AudioBuffer.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/PixelShader.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/ResourceConvert.h"
#include "plugin/CommonPluginService.h"
#include "plugin/FilterPluginService.h"
#include "plugin/PluginText.h"
#include "render/RenderSection.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/ModalHost.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace Plugin {

namespace {

using Type = FilterItemCopy::Type;

constexpr std::uint32_t kRgba8 = 28;  // R8G8B8A8_UNORM
constexpr std::int32_t kMaxSide = 16384;
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 27;

// The state of a call. Each thread hands every call the same tables and summaries (those of callState),
// so that a plug-in may keep the pointers between calls; gVideo and gAudio name the call running on this
// thread and are null outside one, so that a table function called late, or from another thread, finds
// nothing to act on.
struct VideoCall {
    FILTER_PROC_VIDEO table{};
    SCENE_INFO scene{};
    OBJECT_INFO object{};
    Render::RenderSection* section = nullptr;
    std::unique_ptr<Media::ResourceBuffer> image;
    // One record per texture function: a plug-in that draws the image into the frame buffer holds both.
    TEXTURE_INFO imageTexture{};
    TEXTURE_INFO framebufferTexture{};
    bool textureUsed = false;
    void finish() {
        image.reset();
        section = nullptr;
    }
};
struct AudioCall {
    FILTER_PROC_AUDIO table{};
    SCENE_INFO scene{};
    OBJECT_INFO object{};
    Render::RenderSection* section = nullptr;
    std::unique_ptr<Media::AudioBuffer> block;
    std::uint32_t sampleCount = 0;
    void finish() {
        block.reset();
        section = nullptr;
    }
};
thread_local VideoCall* gVideo = nullptr;
thread_local AudioCall* gAudio = nullptr;

// The thread's own state, started afresh for each call; a call made while another one runs on the thread
// gets the spare, so that the outer call's state is left as it was.
template <typename Call>
Call& callState(Call* running, Call& spare) {
    thread_local Call own;
    Call& call = running ? spare : own;
    call = Call{};
    return call;
}

// What a call took over or made goes when the call ends, also when it fails; the tables and summaries stay.
template <typename Call>
struct CallEnd {
    Call& call;
    ~CallEnd() { call.finish(); }
};

// Host scratch that the table functions copy through, so that plug-in memory is touched only by a
// final plain copy: a fault there leaves by the guard's jump with nothing of the host half-changed.
thread_local std::vector<std::uint8_t> tImageScratch;
thread_local std::vector<float> tSampleScratch;

template <typename Call>
struct CallScope {
    Call*& slot;
    Call* previous;
    CallScope(Call*& slot, Call* call) : slot(slot), previous(slot) { slot = call; }
    ~CallScope() { slot = previous; }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
};

void fillScene(SCENE_INFO& scene, const Render::RenderSection& section) {
    if (!section.scene) return;
    scene.width = section.scene->width;
    scene.height = section.scene->height;
    scene.rate = section.scene->videoRate;
    scene.scale = section.scene->videoScale;
    scene.sample_rate = section.scene->audioRate;
}

void fillObject(OBJECT_INFO& object, const Render::RenderSection& section, std::uint64_t effectId) {
    const Edit::Object* processed = section.currentObject.get();
    if (section.filterObjects && !section.filterObjects->empty() && section.filterObjects->front())
        processed = section.filterObjects->front().get();
    object.id = processed ? static_cast<std::int64_t>(processed->id) : 0;
    const std::int32_t start = section.currentObject ? section.currentObject->start : section.object.firstFrame;
    const std::int32_t end = section.currentObject ? section.currentObject->end : section.object.lastFrame;
    const double rate = section.scene && section.scene->videoRate > 0 ? section.scene->videoRate : 30.0;
    const double scale = section.scene && section.scene->videoScale > 0 ? section.scene->videoScale : 1.0;
    const std::int64_t offset = section.frameOffset;
    object.frame = static_cast<std::int32_t>(std::int64_t(section.frame) - start - offset);
    object.frame_num = static_cast<std::int32_t>(std::int64_t(end) - start - offset + 1);
    object.time = (section.time - start - static_cast<double>(offset)) * scale / rate;
    object.time_total = object.frame_num * scale / rate;
    object.effect_id = static_cast<std::int64_t>(effectId);
    object.flag = section.filterObjectMode != 0 ? 1 : 0;
}

void fillAudioFields(OBJECT_INFO& object, const Render::RenderSection& section) {
    const double sampleRate = section.scene ? section.scene->audioRate : 0;
    const double rate = section.scene && section.scene->videoRate > 0 ? section.scene->videoRate : 30.0;
    const double scale = section.scene && section.scene->videoScale > 0 ? section.scene->videoScale : 1.0;
    const std::int32_t start = section.currentObject ? section.currentObject->start : section.object.firstFrame;
    const std::int32_t end = section.currentObject ? section.currentObject->end : section.object.lastFrame;
    object.sample_index = section.sampleRange.objectOffset;
    object.sample_num = std::llround(sampleRate * (double(end) + 1) * scale / rate) -
                        std::llround(sampleRate * double(start) * scale / rate);
}

// A track's value as the plug-in's single precision holds it. A movement (a track-bar script) may give any
// number: one that is no number reaches the plug-in as 0, and one beyond single precision (an infinite
// one included) as the nearer end of the item's range, as built-in effects take them; the plug-in never
// gets a value it could not have set itself. Finite values are passed as they are.
double pluginTrackValue(const Effect::EffectItemNumber& item, const Render::RenderSection& section) {
    const double value = item.getValue(section);
    if (std::isnan(value)) return 0.0;
    if (std::fabs(value) > double(std::numeric_limits<float>::max())) {
        const double end = (value > 0 ? item.maximum() : item.minimum()) / static_cast<double>(item.scale());
        return static_cast<float>(end);
    }
    return static_cast<float>(value);
}

// ---- FILTER_PROC_VIDEO ----

// Once the plug-in has had the GL context, the host's own drawing inside the call (a read, a write, the copy
// of a shared texture) sets the whole state again first: the plug-in may have left anything behind.
void reclaimContext() {
    if (gVideo->textureUsed) Media::Direct3DService::Get().forgetForeignDrawing();
}

// The current image as tight 8-bit RGBA rows in the scratch; null without an image or on failure.
const std::uint8_t* readImage(std::size_t& bytes) noexcept {
    try {
        if (!gVideo || !gVideo->image || gVideo->image->width == 0 || gVideo->image->height == 0) return nullptr;
        reclaimContext();
        Media::ResourceBuffer& image = *gVideo->image;
        Media::Direct3DService& service = Media::Direct3DService::Get();
        Media::RenderBuffer converted(kRgba8);
        converted.createTexture2D(image.width, image.height, true);
        // Straight (not premultiplied) alpha, as the plug-in reads it.
        service.builtinPixelShader(13).drawViewToRender(converted, image.createShaderResourceView(), nullptr);
        bytes = std::size_t(image.width) * image.height * 4;
        tImageScratch.resize(bytes);
        converted.copyToRGBA(tImageScratch.data());
        return tImageScratch.data();
    } catch (const std::exception& error) {
        System::Log::error("Plugin::FilterPluginEffect::getImageData", "%s", error.what());
    } catch (...) {
    }
    return nullptr;
}

void getImageData(void* buffer) noexcept {
    std::size_t bytes = 0;
    const std::uint8_t* pixels = buffer ? readImage(bytes) : nullptr;
    if (pixels) std::memcpy(buffer, pixels, bytes);
}

// Sizes the current image and draws the scratch into it (when it holds the plug-in's pixels).
void writeImage(bool upload, std::int32_t width, std::int32_t height) noexcept {
    try {
        if (!gVideo) return;
        reclaimContext();
        const auto w = static_cast<std::uint32_t>(width);
        const auto h = static_cast<std::uint32_t>(height);
        if (!gVideo->image || gVideo->image->width != w || gVideo->image->height != h) {
            gVideo->image = std::make_unique<Media::ResourceBuffer>(w, h);
            gVideo->object.width = width;
            gVideo->object.height = height;
        }
        if (!upload) return;
        Media::ImageBuffer source(kRgba8);
        source.allocate(w, h);
        for (std::uint32_t y = 0; y < h; ++y)
            std::memcpy(source.row(y), tImageScratch.data() + std::size_t(y) * w * 4, std::size_t(w) * 4);
        Media::ResourceConvert().convert(source, *gVideo->image, Media::ConvertOptions{});
    } catch (const std::exception& error) {
        System::Log::error("Plugin::FilterPluginEffect::setImageData", "%s", error.what());
    } catch (...) {
    }
}

bool prepareScratch(std::size_t bytes) noexcept {
    try {
        tImageScratch.resize(bytes);
        return true;
    } catch (...) {
        return false;
    }
}

void setImageData(const void* buffer, std::int32_t width, std::int32_t height) noexcept {
    if (!gVideo) return;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        std::int64_t(width) * height > kMaxPixels) {
        System::Log::warn("Plugin::FilterPluginEffect::setImageData", "invalid image size (%d x %d)", width, height);
        return;
    }
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    if (buffer) {
        if (!prepareScratch(bytes)) return;
        // The plug-in's pixels first, before anything of the host changes.
        std::memcpy(tImageScratch.data(), buffer, bytes);
    }
    writeImage(buffer != nullptr, width, height);
}

// Asking for a texture hands the GL context to the plug-in, also when there is no texture to give (the
// context is current on the thread either way): the host forgets its record of the GL state (the plug-in
// may change any of it) first, again before each of its own draws in the call and when the call ends, so
// that its next draw binds everything again.
void lendContext() noexcept {
    gVideo->textureUsed = true;
    try {
        Media::Direct3DService::Get().forgetForeignDrawing();
    } catch (const std::exception& error) {
        System::Log::error("Plugin::FilterPluginEffect::getTexture", "%s", error.what());
    } catch (...) {
    }
}

// The record of the host's texture, or null. It lives in the call and is valid until the call returns.
const TEXTURE_INFO* textureRecord(const std::shared_ptr<Platform::Gpu::Texture2D>& texture, TEXTURE_INFO& record) {
    Media::Direct3DService::ForeignTexture native;
    if (!Media::Direct3DService::Get().foreignTexture(texture, native)) return nullptr;
    record = {native.name, native.target, native.internalFormat, native.width, native.height, native.samples};
    return &record;
}

const TEXTURE_INFO* getImageTexture() noexcept {
    if (!gVideo) return nullptr;
    lendContext();
    const TEXTURE_INFO* record = nullptr;
    if (gVideo->image) {
        try {
            // The plug-in may draw into the image.
            gVideo->image->ownTexture();
            record = textureRecord(gVideo->image->texture, gVideo->imageTexture);
        } catch (const std::exception& error) {
            System::Log::error("Plugin::FilterPluginEffect::getImageTexture", "%s", error.what());
        } catch (...) {
        }
    }
    return record;
}

// Null without a current image, as the frame buffer is only offered beside it.
const TEXTURE_INFO* getFramebufferTexture() noexcept {
    if (!gVideo) return nullptr;
    lendContext();
    const TEXTURE_INFO* record = nullptr;
    if (gVideo->image && gVideo->section && gVideo->section->view.target) {
        try {
            record = textureRecord(gVideo->section->view.target->texture, gVideo->framebufferTexture);
        } catch (const std::exception& error) {
            System::Log::error("Plugin::FilterPluginEffect::getFramebufferTexture", "%s", error.what());
        } catch (...) {
        }
    }
    return record;
}

// ---- FILTER_PROC_AUDIO ----

bool ensureBlock() noexcept {
    try {
        if (!gAudio) return false;
        if (!gAudio->block) {
            gAudio->block = std::make_unique<Media::AudioBuffer>();
            gAudio->block->allocate(gAudio->sampleCount, 2);
            gAudio->block->clear();
        }
        tSampleScratch.resize(gAudio->block->samples);
        return true;
    } catch (const std::exception& error) {
        System::Log::error("Plugin::FilterPluginEffect::sampleData", "%s", error.what());
    } catch (...) {
    }
    return false;
}

std::uint32_t channelIndex(std::int32_t channel) { return channel == 0 ? 0u : 1u; }

void getSampleData(float* buffer, std::int32_t channel) noexcept {
    if (!buffer || !ensureBlock()) return;
    const std::uint32_t count = gAudio->block->samples;
    std::memcpy(tSampleScratch.data(), gAudio->block->getChannel(channelIndex(channel)), count * sizeof(float));
    std::memcpy(buffer, tSampleScratch.data(), count * sizeof(float));
}

void setSampleData(const float* buffer, std::int32_t channel) noexcept {
    if (!buffer || !ensureBlock()) return;
    const std::uint32_t count = gAudio->block->samples;
    std::memcpy(tSampleScratch.data(), buffer, count * sizeof(float));
    std::memcpy(gAudio->block->getChannel(channelIndex(channel)), tSampleScratch.data(), count * sizeof(float));
}

}  // namespace

FilterPluginEffect::FilterPluginEffect(std::shared_ptr<FilterPlugin> owner) : owner_(std::move(owner)) {
    constexpr const char* kPlace = "Plugin::FilterPluginEffect::FilterPluginEffect";
    // Every instance names the owner's text: the registry and the item copies tell effects apart by the
    // name's address, and the owner outlives its effects.
    name = owner_->name.c_str();
    kind = owner_->kind;
    media = owner_->media;
    subMedia = owner_->media;
    menuGroup = kind == kInput ? L"カスタムオブジェクト" : L"加工";
    filterObjectUsable = owner_->filterObject ? 1 : 0;
    for (std::size_t index = 0; index < owner_->items.size(); ++index) {
        const FilterItemCopy& source = owner_->items[index];
        std::unique_ptr<Effect::EffectItem> item;
        switch (source.type) {
            case Type::Track:
                item = std::make_unique<Effect::EffectItemNumber>(items, source.name, source.value, source.minimum,
                                                                  source.maximum, source.step);
                break;
            case Type::Check:
                item = std::make_unique<Effect::EffectItemCheck>(items, source.name, source.check);
                break;
            case Type::Color:
                item = std::make_unique<Effect::EffectItemColor>(items, source.name, source.color);
                break;
            case Type::Select: {
                auto list = Effect::EffectItemSelect::SharedList::create();
                for (const auto& [entryName, value] : source.list) list->add(value, entryName.c_str());
                selectLists_[source.name] = list;
                item = std::make_unique<Effect::EffectItemSelect>(items, source.name, source.select, list);
                break;
            }
            case Type::Text:
                item = std::make_unique<Effect::EffectItemText>(items, source.name, source.text);
                break;
            case Type::String:
                item = std::make_unique<Effect::EffectItemString>(items, source.name, source.text);
                break;
            case Type::File:
                fileFilters_[source.name] = source.filter;
                item = std::make_unique<Effect::EffectItemFile>(items, source.name, source.text);
                item->to<Effect::EffectItemFile>().fileFilter = source.filter;
                break;
            case Type::Folder:
                item = std::make_unique<Effect::EffectItemFolder>(items, source.name, source.text);
                break;
            case Type::Data:
                item = std::make_unique<Effect::EffectItemData>(items, source.name, source.dataSize,
                                                                source.data.empty() ? nullptr : source.data.data());
                break;
            case Type::Group: {
                auto label = std::make_unique<Effect::EffectItemGroupLabel>(items, source.name);
                label->notSaved = 1;
                label->folded = source.check ? 0 : 1;
                item = std::move(label);
                break;
            }
            case Type::Button:
                item = std::make_unique<Effect::EffectItemButton>(items, source.name,
                                                                  [this, index] { pressButton(index); });
                break;
            case Type::Unknown:
                throw System::Exception::fromMessage(kPlace, "invalid item type", System::wideToUtf8(source.typeText));
        }
        ownItems_.push_back(std::move(item));
    }
    texts_.resize(ownItems_.size());
}

FilterPluginEffect::~FilterPluginEffect() = default;

std::shared_ptr<Effect::EffectBase> FilterPluginEffect::newInstance() const {
    return std::make_shared<FilterPluginEffect>(owner_);
}

void FilterPluginEffect::updateTableItems(Render::RenderSection& section) {
    // The host values first (this may throw); the plug-in's items are written afterwards in one pass.
    using Write = FilterItemWrite;
    std::vector<Write>& writes = owner_->writes;
    writes.clear();
    for (std::size_t index = 0; index < ownItems_.size() && index < owner_->items.size(); ++index) {
        const FilterItemCopy& target = owner_->items[index];
        Effect::EffectItem& item = *ownItems_[index];
        Write write{target.type, target.item, 0.0, 0, 0, false, nullptr};
        switch (target.type) {
            case Type::Track:
                write.number = pluginTrackValue(item.to<Effect::EffectItemNumber>(), section);
                break;
            case Type::Check:
                write.check = item.to<Effect::EffectItemCheck>().value != 0;
                break;
            case Type::Color:
                write.color = item.to<Effect::EffectItemColor>().rgb();
                break;
            case Type::Select:
                write.integer = item.to<Effect::EffectItemSelect>().value;
                break;
            case Type::Text:
                toUtf16(item.to<Effect::EffectItemText>().text, texts_[index]);
                write.pointer = texts_[index].c_str();
                break;
            case Type::String:
                toUtf16(item.to<Effect::EffectItemString>().text(), texts_[index]);
                write.pointer = texts_[index].c_str();
                break;
            case Type::File:
                toUtf16(item.to<Effect::EffectItemFile>().path(), texts_[index]);
                write.pointer = texts_[index].c_str();
                break;
            case Type::Folder:
                toUtf16(item.to<Effect::EffectItemFolder>().path(), texts_[index]);
                write.pointer = texts_[index].c_str();
                break;
            case Type::Data:
                write.pointer = item.to<Effect::EffectItemData>().data();
                break;
            case Type::Group:
            case Type::Button:
                continue;
            case Type::Unknown:
                throw System::Exception::fromMessage("Plugin::FilterPluginEffect::updateTableItems",
                                                     "invalid item type", nullptr);
        }
        writes.push_back(write);
    }
    CommonPluginService::callPluginProc(
        [&writes] {
            for (const Write& write : writes) {
                switch (write.type) {
                    case Type::Track:
                        static_cast<FILTER_ITEM_TRACK*>(write.item)->value = write.number;
                        break;
                    case Type::Check:
                        static_cast<FILTER_ITEM_CHECK*>(write.item)->value = write.check;
                        break;
                    case Type::Color:
                        static_cast<FILTER_ITEM_COLOR*>(write.item)->value = write.color;
                        break;
                    case Type::Select:
                        static_cast<FILTER_ITEM_SELECT*>(write.item)->value = write.integer;
                        break;
                    case Type::Data:
                        static_cast<FILTER_ITEM_DATA*>(write.item)->value = const_cast<void*>(write.pointer);
                        break;
                    case Type::Text:
                    case Type::String:
                    case Type::File:
                    case Type::Folder:
                        static_cast<FILTER_ITEM_TEXT*>(write.item)->value = static_cast<const char16_t*>(write.pointer);
                        break;
                    case Type::Group:
                    case Type::Button:
                    case Type::Unknown:
                        break;
                }
            }
        },
        "updateTableItems", "Plugin::FilterPluginEffect::updateTableItems", owner_->information);
}

void FilterPluginEffect::callVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                   std::unique_ptr<Media::ResourceBuffer> in, bool filter, const char* place) {
    out.reset();
    std::lock_guard lock(owner_->mutex);
    updateTableItems(section);
    VideoCall spare;
    VideoCall& call = callState(gVideo, spare);
    const CallEnd<VideoCall> end{call};
    call.section = &section;
    call.table = {&call.scene, &call.object, &getImageData, &setImageData, &getImageTexture, &getFramebufferTexture};
    fillScene(call.scene, section);
    fillObject(call.object, section, instanceNumber);
    if (filter && in) {
        call.object.width = static_cast<std::int32_t>(in->width);
        call.object.height = static_cast<std::int32_t>(in->height);
        call.image = std::move(in);
    }
    if (!owner_->table.func_proc_video) {
        // Nothing to run: a filter passes its image on, an input makes none.
        if (filter) out = std::move(call.image);
        return;
    }
    const CallScope scope(gVideo, &call);
    // The plug-in may have drawn with OpenGL after it took a texture: the host sets everything again, also
    // when the call fails.
    struct ForeignDrawingScope {
        const bool& used;
        ~ForeignDrawingScope() {
            if (used) Media::Direct3DService::Get().forgetForeignDrawing();
        }
    } foreign{call.textureUsed};
    const bool keep = CommonPluginService::callPluginProc([&] { return owner_->table.func_proc_video(&call.table); },
                                                          "table.func_proc_video", place, owner_->information);
    if (keep) out = std::move(call.image);
}

void FilterPluginEffect::inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) {
    callVideo(out, section, nullptr, false, "Plugin::FilterPluginEffect::inputVideo");
}

void FilterPluginEffect::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                     std::unique_ptr<Media::ResourceBuffer>&& in) {
    callVideo(out, section, std::move(in), true, "Plugin::FilterPluginEffect::filterVideo");
}

void FilterPluginEffect::callAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section,
                                   std::unique_ptr<Media::AudioBuffer> in, const char* place) {
    out.reset();
    std::lock_guard lock(owner_->mutex);
    updateTableItems(section);
    AudioCall spare;
    AudioCall& call = callState(gAudio, spare);
    const CallEnd<AudioCall> end{call};
    call.section = &section;
    call.table = {&call.scene, &call.object, &getSampleData, &setSampleData};
    call.sampleCount = section.sampleRange.sampleCount;
    fillScene(call.scene, section);
    fillObject(call.object, section, instanceNumber);
    fillAudioFields(call.object, section);
    if (in) {
        call.object.channel_num = static_cast<std::int32_t>(in->channels);
        call.object.sample_count = static_cast<std::int32_t>(in->samples);
        call.sampleCount = in->samples;
        call.block = std::move(in);
    } else {
        call.object.channel_num = 2;
        call.object.sample_count = static_cast<std::int32_t>(call.sampleCount);
    }
    if (!owner_->table.func_proc_audio) {
        out = std::move(call.block);
        return;
    }
    const CallScope scope(gAudio, &call);
    const bool keep = CommonPluginService::callPluginProc([&] { return owner_->table.func_proc_audio(&call.table); },
                                                          "table.func_proc_audio", place, owner_->information);
    if (keep) out = std::move(call.block);
}

void FilterPluginEffect::inputAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section) {
    callAudio(out, section, nullptr, "Plugin::FilterPluginEffect::inputAudio");
}

void FilterPluginEffect::filterAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section,
                                     std::unique_ptr<Media::AudioBuffer>&& in) {
    callAudio(out, section, std::move(in), "Plugin::FilterPluginEffect::filterAudio");
}

std::uint32_t FilterPluginEffect::getTrackInfo(std::int32_t kind) const {
    return kind == 0 && media == kVideoAudio ? 1u : 0u;
}

bool FilterPluginEffect::itemCommand(Effect::ItemCommandRequest& request) {
    if (request.kind == Effect::ItemCommandRequest::ItemInformation) {
        // Hovering the first file row or the first folder row shows the whole path, which the row itself
        // cuts to the last name; further file and folder rows of the plug-in show nothing.
        const Effect::EffectItem* firstFile = nullptr;
        const Effect::EffectItem* firstFolder = nullptr;
        for (const auto& item : ownItems_) {
            if (!firstFile && dynamic_cast<const Effect::EffectItemFile*>(item.get())) firstFile = item.get();
            if (!firstFolder && dynamic_cast<const Effect::EffectItemFolder*>(item.get())) firstFolder = item.get();
        }
        if (request.item && request.item == firstFile) {
            Effect::InputMovieEffect::showTooltip(static_cast<const Effect::EffectItemFile*>(firstFile)->path());
            return true;
        }
        if (request.item && request.item == firstFolder) {
            Effect::InputMovieEffect::showTooltip(static_cast<const Effect::EffectItemFolder*>(firstFolder)->path());
            return true;
        }
        return false;
    }
    if (request.kind != Effect::ItemCommandRequest::FileDropped) return false;
    for (const auto& item : ownItems_) {
        if (auto* file = dynamic_cast<Effect::EffectItemFile*>(item.get())) {
            file->setPath(request.path);
            return true;
        }
    }
    return false;
}

bool FilterPluginEffect::canDropFile(const std::vector<std::wstring>& paths) const {
    // A drop sets its first file, so that is the one the first file item's filter must take.
    if (paths.empty()) return false;
    for (const FilterItemCopy& item : owner_->items)
        if (item.type == Type::File) return System::FileName::filterTakesFile(item.filter, paths.front());
    return false;
}

void FilterPluginEffect::pressButton(std::size_t index) {
    CommonPluginService* service = CommonPluginService::instance();
    if (!service || index >= owner_->items.size() || !owner_->items[index].callback) return;
    // The callback may open a dialog of the plug-in's own, whose event loop runs inside the click: the
    // editor's windows stay disabled until it returns.
    Dialog::runModal([&] { runButtonCallback(*service, index); });
}

void FilterPluginEffect::runButtonCallback(CommonPluginService& service, std::size_t index) {
    service.runHostInEditSection([this, index](EDIT_SECTION* edit) {
        Edit::EditService* editService = System::Singleton<Edit::EditService>::instance();
        Edit::Scene* scene = editService ? editService->getCurrentScene().get() : nullptr;
        std::shared_ptr<Edit::Object> focus = scene ? scene->getFocusObject() : nullptr;
        if (!focus) return;
        Render::RenderSection section;
        section.scene = scene;
        section.frame = scene->getCursorFrame();
        section.time = section.frame;
        section.setLayer(focus->layer);
        section.setCurrentObject(focus);
        std::lock_guard lock(owner_->mutex);
        updateTableItems(section);
        void (*callback)(EDIT_SECTION*) = owner_->items[index].callback;
        CommonPluginService::callPluginProc(
            [&] { callback(edit); }, "callback", "Plugin::CommonPluginService::callEditSection",
            CommonPluginService::resolveModuleName(reinterpret_cast<const void*>(callback)));
    });
}

}  // namespace Plugin

namespace Plugin {

void registerFilterPluginEffects(Effect::EffectService& registry) {
    FilterPluginService* service = FilterPluginService::instance();
    if (!service) return;
    for (const std::shared_ptr<FilterPlugin>& plugin : service->plugins()) {
        std::shared_ptr<Effect::EffectBase> effect = registry.registerEffect(
            [&plugin] { return std::shared_ptr<Effect::EffectBase>(std::make_shared<FilterPluginEffect>(plugin)); },
            "class Plugin::FilterPluginEffect");
        if (!effect) continue;
        Effect::EffectDefine* define = registry.tryFindEffect(effect->name);
        if (!define) {
            Effect::EffectService::reportError(
                System::format("%s\n\n%s", "not found script effect.", System::wideToUtf8(plugin->name)));
            continue;
        }
        // The default label is the effect's group. A table that gives a label text, an empty one included
        // (the entry then sits in no group), replaces it; once the settings file holds a label for the entry,
        // that label stays.
        if (plugin->hasLabel && !define->storedLabel) define->label.set(plugin->label);
    }
}

}  // namespace Plugin
