#include "effects/ImageLoad.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>
#include <string_view>

#include "edit/EditSection.h"
#include "edit/Scene.h"
#include "effects/SettingRefresh.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/ResourceConvert.h"
#include "render/RenderSection.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Format.h"

namespace Effect {

namespace {

// A numbered file name as the expression "^(.*?)([0-9]+)(\.[^.]+)$" splits it: the prefix (folder and name up to
// the number), the number as the longest run of digits before the extension, and the extension with its
// dot. Split by hand: the library's matcher recurses once a character, and a path read from a project or
// preset may be long enough to exhaust a thread's stack.
struct NumberedName {
    std::wstring prefix;
    std::wstring digits;
    std::wstring suffix;
};

bool splitNumberedName(const std::wstring& path, NumberedName& out) {
    const std::size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || dot + 1 == path.size()) return false;
    std::size_t begin = dot;
    while (begin > 0 && path[begin - 1] >= L'0' && path[begin - 1] <= L'9') --begin;
    if (begin == dot) return false;
    // The prefix is what "." matches, which stops at a line end.
    if (std::wstring_view(path).substr(0, begin).find_first_of(L"\n\r\u2028\u2029") != std::wstring_view::npos)
        return false;
    out.prefix = path.substr(0, begin);
    out.digits = path.substr(begin, dot - begin);
    out.suffix = path.substr(dot);
    return true;
}

// The decimal value of the digits; false outside the signed 32-bit range.
bool toNumber(const std::wstring& digits, std::int32_t& out) {
    errno = 0;
    const long long value = std::wcstoll(digits.c_str(), nullptr, 10);
    if (errno == ERANGE || value > INT32_MAX || value < INT32_MIN) return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

}  // namespace

ImageLoad::ImageLoad() {
    declare(kInput, kVideo, kVideo, L"", false);
    file.notifyOnChange = 1;
    sequence.notifyOnChange = 1;
    // The machinery gets no file item: the numbered files, not the chosen file, are the source.
    initialize(kMediaVideo, number, speed, nullptr, &loop);
}

void ImageLoad::updateItemVisibility() {
    const std::uint8_t shown = sequence.value ? 1 : 0;
    number.hasControl = shown;
    speed.hasControl = shown;
    loop.hasControl = shown;
}

void ImageLoad::scanNumberedFiles() const {
    scanned_ = 1;
    first_ = last_ = 0;
    files_.clear();
    prefix_.clear();
    suffix_.clear();
    if (!sequence.value) return;
    NumberedName chosen;
    if (!splitNumberedName(file.path(), chosen)) return;
    std::int32_t first = 0;
    if (!toNumber(chosen.digits, first)) return;
    std::wstring prefix = std::move(chosen.prefix), suffix = std::move(chosen.suffix);
    std::int32_t last = first;
    std::map<std::int32_t, std::wstring> found;
    for (const System::File::FileInfo& listed : System::File::findFilesOfPattern(prefix + L"*" + suffix)) {
        NumberedName m;
        if (!splitNumberedName(listed.path, m)) continue;
        // The listing ignores case and lets anything stand for "*": only the sequence's own names count,
        // or the name made back from prefix, digits and suffix would be a file that is not there.
        if (m.prefix != prefix || m.suffix != suffix) continue;
        std::int32_t value = 0;
        if (!toNumber(m.digits, value)) return;
        if (value < first) continue;
        last = std::max(last, value);
        found.emplace(value, std::move(m.digits));
    }
    first_ = first;
    last_ = last;
    prefix_ = std::move(prefix);
    suffix_ = std::move(suffix);
    files_ = std::move(found);
}

void ImageLoad::refreshNumberedFiles() const {
    if (changed) {
        // An undo or redo wrote the items back: the chosen file may be another one.
        const_cast<ImageLoad*>(this)->changed = 0;
        const auto firstFile = files_.find(first_);
        if (files_.empty() || firstFile == files_.end() || prefix_ + firstFile->second + suffix_ != file.path()) {
            scanned_ = 0;
            infoStamp = 0;
        }
    }
    if (!scanned_) scanNumberedFiles();
}

std::map<std::int32_t, std::wstring> ImageLoad::numberedFiles() const {
    std::lock_guard guard(infoLock);
    refreshNumberedFiles();
    return files_;
}

bool ImageLoad::updateSourceInfo(const Edit::Scene* scene) const {
    std::lock_guard guard(infoLock);
    if (!sequence.value) return false;
    refreshNumberedFiles();
    if (files_.empty()) return false;
    // Without a scene the facts of the last scene stay (the setting window shows numbers between frames).
    SourceFacts& f = facts_;
    if (scene && scene->videoRate > 0 && scene->videoScale > 0) {
        f.frameRate = static_cast<double>(scene->videoRate) / scene->videoScale;
    } else if (f.frameRate == 0.0) {
        f.frameRate = 30.0;
    }
    f.hasVideo = 1;
    f.duration = (static_cast<double>(last_) - first_ + 1) / f.frameRate;
    f.firstNumber = first_;
    f.lastNumber = last_;
    infoStamp = informationGeneration();
    return true;
}

std::wstring ImageLoad::currentFile(const Render::RenderSection& section) const {
    {
        std::lock_guard guard(infoLock);
        refreshNumberedFiles();
        if (files_.empty()) return file.path();
    }
    const SourceFacts facts = sourceFacts(section.scene);
    if (!facts.playable) return file.path();
    const double t = getVideoTime(facts, section);
    auto n = static_cast<std::int64_t>(std::floor(t * facts.frameRate + 1e-9));
    // A playback range ends where the frame of its last file ends: the time held there past the range's
    // end is that file's, not the next one's (a walk that runs on beyond the object goes on into the files).
    if (const PlaybackRange range = getPlaybackRange(facts);
        range.end > range.start && t >= range.end && !(section.timeOverrun > 0.0 && positionFreeRunning()))
        n = std::min<std::int64_t>(n, static_cast<std::int64_t>(std::ceil(range.end * facts.frameRate - 1e-9)) - 1);
    std::lock_guard guard(infoLock);
    n += first_;
    const auto wanted = static_cast<std::int32_t>(std::clamp<std::int64_t>(n, first_, last_));
    // A gap in the numbers shows the nearest lower file.
    auto at = files_.upper_bound(wanted);
    if (at == files_.begin()) return file.path();
    --at;
    return prefix_ + at->second + suffix_;
}

bool ImageLoad::refuseTooLarge(const std::wstring& path, const InputFileFacts& facts) const {
    if (!cacheService) return false;
    std::wstring text = cacheService->image.refusalText(path, facts.width, facts.height);
    if (text.empty()) return false;
    postRefusal(text);
    return true;
}

bool ImageLoad::refuseTooLarge(const std::wstring& path) const {
    InputFileFacts facts;
    const std::shared_ptr<const InputFileLookup> lookup = InputFileLookup::current();
    return lookup && lookup->findInputFile(path, kMediaVideo, facts) && refuseTooLarge(path, facts);
}

void ImageLoad::dropCachedImages(const std::wstring& previous) const {
    if (!cacheService || previous.empty() || previous == file.path()) return;
    // A picture of many megapixels must not wait in the caches for eviction once its object shows another
    // file; another object showing the same file decodes it again.
    cacheService->vram.remove({previous, 0});
    cacheService->image.removeIf([&previous](const Cache::ImageCacheKey& key) { return key.name == previous; });
}

void ImageLoad::inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) {
    out.reset();
    if (file.path().empty() || !cacheService) return;
    if (!sequence.value) {
        out = cacheService->vram.createImageResource(file.path());
        return;
    }
    if (!updateSourceInfo(section.scene)) return;
    const std::shared_ptr<Media::ImageBuffer> image = cacheService->image.getImageFile(currentFile(section));
    if (image) out = Cache::VramCache::makeResourceBuffer(*image, Media::ConvertOptions{});
}

void ImageLoad::preInputVideo(Render::RenderSection& section) {
    if (file.path().empty() || !cacheService) return;
    if (!sequence.value) {
        cacheService->vram.requestImageFile(file.path());
    } else if (updateSourceInfo(section.scene)) {
        cacheService->image.requestImageFile(currentFile(section));
    }
}

std::uint32_t ImageLoad::getSourceSize() const {
    if (sequence.value || file.path().empty() || !cacheService) return 0;
    const std::shared_ptr<Media::ImageBuffer> image = cacheService->image.getImageFile(file.path());
    if (!image) return 0;
    // The size as drawn, which fitting to the screen goes by: a picture past the texture limit shows its
    // top-left part. The cut also keeps each side within its 16 bits whatever size a reader gives.
    const std::uint32_t width = std::min(image->width, Media::ResourceBuffer::kMaxSize);
    const std::uint32_t height = std::min(image->height, Media::ResourceBuffer::kMaxSize);
    return height * 65536u + width;
}

std::wstring ImageLoad::getDisplayName() const { return fileNameOf(file.path(), EffectBase::getDisplayName()); }

bool ImageLoad::canDropFile(const std::vector<std::wstring>& paths) const {
    if (paths.empty()) return false;
    const std::shared_ptr<const InputFileLookup> lookup = InputFileLookup::current();
    const std::wstring filter = lookup ? lookup->fileFilter(file.filterId) : std::wstring();
    return !filter.empty() && System::FileName::findFilterIndex(filter, paths.front()) > 0;
}

bool ImageLoad::informationText(std::wstring& out) const {
    const std::wstring& path = file.path();
    if (path.empty()) return false;
    InputFileFacts facts;
    const std::shared_ptr<const InputFileLookup> lookup = InputFileLookup::current();
    if (!lookup || !lookup->findInputFile(path, kMediaVideo, facts)) {
        out = path;
        return true;
    }
    out = System::format(L"%s\nImage: %d x %d ", path, facts.width, facts.height);
    if (sequence.value) out += System::format(L"(%d file) ", static_cast<int>(numberedFiles().size()));
    // The reader's own name: image readers have no menu translation.
    out += L"\nPlugin: " + facts.readerName;
    return true;
}

bool ImageLoad::itemCommand(ItemCommandRequest& request) {
    const Edit::Scene* scene = request.section && request.section->scene ? request.section->scene.get() : nullptr;
    const auto rescan = [this] {
        std::lock_guard guard(infoLock);
        scanned_ = 0;
        infoStamp = 0;
    };
    switch (request.kind) {
        case ItemCommandRequest::ItemChanged:
            if (request.item == &sequence) {
                raiseSettingRefresh(request.section);
                rescan();
                if (!sequence.value) return true;
                if (!updateSourceInfo(scene)) return false;
                fitObjectLength(request);
                return true;
            }
            if (request.item == &speed) return sequence.value && onSpeedChanged(request);
            if (request.item == &file) {
                rescan();
                if (file.path().empty()) return false;
                InputFileFacts facts;
                const std::shared_ptr<const InputFileLookup> lookup = InputFileLookup::current();
                if (!lookup || !lookup->findInputFile(file.path(), kMediaVideo, facts)) {
                    // The choice is refused; the file chosen before it stays.
                    const std::wstring refused = file.path();
                    file.setPath(request.previousPath);
                    rescan();
                    postUnsupportedFile(refused);
                    return false;
                }
                if (refuseTooLarge(file.path(), facts)) {
                    file.setPath(request.previousPath);
                    rescan();
                    return false;
                }
                dropCachedImages(request.previousPath);
                if (sequence.value && updateSourceInfo(scene)) fitObjectLength(request);
                return true;
            }
            return false;
        case ItemCommandRequest::FileDropped: {
            if (refuseTooLarge(request.path)) return false;
            const std::wstring previous = file.path();
            rescan();
            file.setPath(request.path);
            dropCachedImages(previous);
            if (sequence.value && updateSourceInfo(scene)) fitObjectLength(request);
            return true;
        }
        case ItemCommandRequest::ObjectSplit:
        case ItemCommandRequest::StartMoved:
        case ItemCommandRequest::EndMoved:
            return sequence.value && onObjectEdited(request);
        case ItemCommandRequest::ItemInformation: {
            std::wstring text;
            if (!informationText(text)) return false;
            showTooltip(text);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace Effect
