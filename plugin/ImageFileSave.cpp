#include "plugin/ImageFileSave.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "media/ImageBuffer.h"
#include "media/ImageService.h"
#include "platform/os/ThreadName.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/MessageBox.h"
#include "system/Singleton.h"

namespace Plugin {

namespace {

Media::ImageService& images() {
    static Media::ImageService fallback;
    Media::ImageService* service = System::Singleton<Media::ImageService>::instance();
    return service ? *service : fallback;
}

void savePng(const Media::ImageBuffer& image, const std::wstring& path, bool transparent) {
    images().saveToFile(
        path, image.data(), image.width, image.height, image.pitch,
        transparent ? Media::ImageService::SourceFormat::PBGRA32 : Media::ImageService::SourceFormat::BGR32,
        Media::ImageService::Container::Png);
}

std::uint32_t pngFormat(bool transparent) {
    return transparent ? Media::ImageFormat::kBGRA : Media::ImageFormat::kBGRX;
}

std::int32_t clampQuality(std::int32_t quality) { return std::clamp(quality, 1, 100); }

// A few threads that run a sequence's jobs beside the render (encoding frames, or with one thread writing
// their files in order), taking the jobs in the order given. The pool ends once the jobs given have run.
class EncodePool {
public:
    using Bytes = std::vector<std::uint8_t>;
    // name: the threads' name, as profilers and top show it.
    EncodePool(std::size_t threads, const char* name) {
        for (std::size_t i = 0; i < threads; ++i)
            workers_.emplace_back([this, name] {
                Platform::Os::setCurrentThreadName(name);
                work();
            });
    }
    ~EncodePool() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }
    EncodePool(const EncodePool&) = delete;
    EncodePool& operator=(const EncodePool&) = delete;

    std::future<Bytes> submit(std::function<Bytes()> job) {
        std::packaged_task<Bytes()> task(std::move(job));
        std::future<Bytes> result = task.get_future();
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(std::move(task));
        }
        wake_.notify_one();
        return result;
    }

private:
    void work() {
        for (;;) {
            std::packaged_task<Bytes()> task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                task = std::move(jobs_.front());
                jobs_.pop_front();
            }
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<Bytes()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace

std::size_t SequentialFileSave::encodeThreads(unsigned cores, std::size_t frameBytes) {
    // A software rasterizer takes about half the cores at full rate and the encoders keep up only with the
    // rest. A frame in flight holds its image and then its encoded bytes (about half as much again); those
    // of all threads and the two more that wait stay within a fixed budget.
    constexpr std::size_t kBudget = std::size_t(512) << 20;
    const std::size_t perFrame = std::max<std::size_t>(frameBytes + frameBytes / 2, 1);
    const std::size_t byMemory = kBudget / perFrame > 2 ? kBudget / perFrame - 2 : 0;
    return std::clamp<std::size_t>(std::min<std::size_t>(cores / 2, byMemory), 2, 8);
}

std::function<bool(const std::wstring&)> SequentialFileSave::confirmOverwrite = [](const std::wstring& text) {
    return Dialog::confirm(text.c_str(), false);
};
// A refused name is the user's to correct, not a failure: a warning with OK only (the text is translated).
std::function<void(const std::wstring&)> SequentialFileSave::refuseExtension = [](const std::wstring& text) {
    Dialog::showMessageBox(
        {text, L"Mobrix Tavlek2", Dialog::MessageBoxButtons::Ok, Dialog::MessageBoxIcon::Warning, 0, false});
};

// PNG

PngFileSave::PngFileSave()
    : OutputPlugin(L"PNGファイル出力", fileFilterOf(L"PNG File (*.png)", L"*.png"),
                   kVideo | kSetting | kCurrentFrameOnly) {}

PngFileSave::~PngFileSave() = default;

std::shared_ptr<OutputFile> PngFileSave::createOutputFile() {
    std::wstring path = getDefaultFileName();
    if (!askPath(path, true, true)) return nullptr;
    return std::make_shared<PngFileSaveFile>(path, *this);
}

void PngFileSave::showSetting() {
    if (!settingDialogs.choice) return;
    // The menu translates its items itself.
    const std::vector<std::wstring> items{L"PNGファイル(透過付き)", L"PNGファイル(透過無し)"};
    // A negative value read from the settings file is neither of the two: no item is marked.
    const std::int32_t value = transparent.value();
    const std::int32_t chosen = settingDialogs.choice(items, value > 0 ? 0 : value == 0 ? 1 : -1);
    if (chosen == 0) transparent.set(1);
    if (chosen == 1) transparent.set(0);
}

std::wstring PngFileSave::getSettingText() const {
    return translateMenuText(transparent.value() ? L"PNGファイル(透過付き)" : L"PNGファイル(透過無し)");
}

void PngFileSave::loadSetting(const std::string& section) {
    settings.setName(section);
    settingsBinding_.reset();
    settingsBinding_.emplace(settings, System::Config::document);
}

PngFileSaveFile::PngFileSaveFile(std::wstring path, const PngFileSave& writer)
    : OutputFile(std::move(path), writer), transparent(writer.transparent.value() > 0) {}

PngFileSaveFile::PngFileSaveFile(std::wstring path, const Edit::Scene& scene, OutputService* service, bool transparent)
    : OutputFile(std::move(path), scene, OutputPlugin::kVideo | OutputPlugin::kCurrentFrameOnly, service),
      transparent(transparent) {}

bool PngFileSaveFile::save() {
    setProgress(0, 1);
    std::shared_ptr<Media::ImageBuffer> image = getVideoImage(startFrame, pngFormat(transparent), false);
    if (!image)
        throw System::Exception::fromMessage("Plugin::PngFileSaveFile::save", "no frame was rendered.", nullptr);
    savePng(*image, path, transparent);
    setProgress(1, 1);
    return true;
}

// JPEG

JpgFileSave::JpgFileSave()
    : OutputPlugin(L"JPEGファイル出力", fileFilterOf(L"JPEG File (*.jpg;*.jpeg)", L"*.jpg;*.jpeg"),
                   kVideo | kSetting | kCurrentFrameOnly) {}

JpgFileSave::~JpgFileSave() = default;

std::shared_ptr<OutputFile> JpgFileSave::createOutputFile() {
    std::wstring path = getDefaultFileName();
    if (!askPath(path, true, true)) return nullptr;
    return std::make_shared<JpgFileSaveFile>(path, *this);
}

void JpgFileSave::showSetting() {
    std::int32_t value = quality.value();
    if (settingDialogs.integer && settingDialogs.integer(name, fileDialog, L"JPEG品質", value, 1, 100))
        quality.set(value);
}

std::wstring JpgFileSave::getSettingText() const {
    return std::wstring(translateDialogText(L"JPEG品質")) + L":" + std::to_wstring(quality.value());
}

void JpgFileSave::loadSetting(const std::string& section) {
    settings.setName(section);
    settingsBinding_.reset();
    settingsBinding_.emplace(settings, System::Config::document);
}

JpgFileSaveFile::JpgFileSaveFile(std::wstring path, const JpgFileSave& writer)
    : OutputFile(std::move(path), writer), quality(clampQuality(writer.quality.value())) {}

JpgFileSaveFile::JpgFileSaveFile(std::wstring path, const Edit::Scene& scene, OutputService* service,
                                 std::int32_t quality)
    : OutputFile(std::move(path), scene, OutputPlugin::kVideo | OutputPlugin::kCurrentFrameOnly, service),
      quality(clampQuality(quality)) {}

bool JpgFileSaveFile::save() {
    setProgress(0, 1);
    std::shared_ptr<Media::ImageBuffer> image = getVideoImage(startFrame, Media::ImageFormat::kBGRX, false);
    if (!image)
        throw System::Exception::fromMessage("Plugin::JpgFileSaveFile::save", "no frame was rendered.", nullptr);
    images().saveJpegFile(*image, path, quality);
    setProgress(1, 1);
    return true;
}

// Sequence

SequentialFileSave::SequentialFileSave()
    : OutputPlugin(L"連番ファイル出力", fileFilterOf(L"Imaeg File (*.png;*.jpg)", L"*.png;*.jpg"), kVideo | kSetting) {}

SequentialFileSave::~SequentialFileSave() = default;

std::shared_ptr<OutputFile> SequentialFileSave::createOutputFile() {
    std::wstring path;
    for (;;) {
        if (!askPath(path, false, false)) return nullptr;
        auto run = std::make_shared<SequentialFileSaveFile>(path, *this);
        if (run->prepareFileNames()) return run;
    }
}

void SequentialFileSave::showSetting() {
    std::int32_t transparentIndex = transparent.value() != 0 ? 1 : 0, value = quality.value();
    if (!settingDialogs.imageSequence || !settingDialogs.imageSequence(name, fileDialog, transparentIndex, value))
        return;
    transparent.set(transparentIndex);
    quality.set(value);
}

std::wstring SequentialFileSave::getSettingText() const {
    return std::wstring(translateDialogText(L"PNG透明色")) +
           translateDialogText(transparent.value() ? L"あり" : L"なし") + L" / " + translateDialogText(L"JPEG品質") +
           L":" + std::to_wstring(quality.value());
}

void SequentialFileSave::loadSetting(const std::string& section) {
    settings.setName(section);
    settingsBinding_.reset();
    settingsBinding_.emplace(settings, System::Config::document);
}

SequentialFileSaveFile::SequentialFileSaveFile(std::wstring path, const SequentialFileSave& writer)
    : OutputFile(std::move(path), writer),
      transparent(writer.transparent.value() != 0),
      quality(clampQuality(writer.quality.value())) {}

SequentialFileSaveFile::SequentialFileSaveFile(std::wstring path, const Edit::Scene& scene, OutputService* service,
                                               bool transparent, std::int32_t quality)
    : OutputFile(std::move(path), scene, OutputPlugin::kVideo, service),
      transparent(transparent),
      quality(clampQuality(quality)) {}

bool SequentialFileSaveFile::prepareFileNames() {
    const std::wstring ext = System::FileName::getExtension(path);
    if (ext == L"png") {
        fileKind = 1;
    } else if (ext == L"jpg") {
        fileKind = 2;
    } else {
        System::Log::warn("Plugin::SequentialFileSaveFile::prepareFileNames", L"unsupported file extension [%s]", path);
        if (SequentialFileSave::refuseExtension)
            SequentialFileSave::refuseExtension(translateMessageText(L"対応していないファイル拡張子です"));
        return false;
    }
    digits = static_cast<std::int32_t>(std::floor(std::log10(std::max(frameCount, 1)))) + 1;
    const std::wstring expanded = System::FileName::expanded(path);
    const std::size_t separator = expanded.find_last_of(L"\\/");
    std::wstring stem = expanded.substr(separator == std::wstring::npos ? 0 : separator + 1);
    const std::size_t dot = stem.find_last_of(L'.');
    if (dot != std::wstring::npos) {
        extension = stem.substr(dot + 1);
        stem.resize(dot);
    } else {
        extension.clear();
    }
    // The folder is kept even when it is the top one ("/seq.png": its folder's text is empty).
    prefix = separator == std::wstring::npos ? stem : System::FileName::getDirectory(expanded) + L"/" + stem;
    for (std::int32_t i = 0; i < frameCount; ++i) {
        if (System::File::exists(fileName(i))) {
            const std::wstring question = translateMessageText(L"同名のファイルが存在しています\n上書きしますか？");
            return SequentialFileSave::confirmOverwrite && SequentialFileSave::confirmOverwrite(question);
        }
    }
    return true;
}

std::wstring SequentialFileSaveFile::fileName(std::int32_t i) const {
    return prefix + System::format(std::wstring_view(L"%0*d."), digits, i) + extension;
}

bool SequentialFileSaveFile::save() {
    // Encoding is the slow part: frames are encoded on a pool of threads while the next ones render, and
    // the files are written by one thread of their own in frame order, so the files on disk are always the
    // first frames of the range (after a failure too: once a write fails, no later frame is written). Each
    // file is replaced safely (synced to disk before its name), which takes milliseconds a frame; on this
    // loop that would hold back the requests of the next frames. The frames in flight are bounded: each
    // holds its image (the pre-load cache may evict it meanwhile) and then its encoded bytes until its file
    // is written. The pool is sized at the first frame, whose size bounds the memory they take. Two frames
    // render ahead, as for the AVI writer.
    setVideoPreloadCount(4);
    using Bytes = std::vector<std::uint8_t>;
    std::deque<std::future<Bytes>> written;  // a frame's file written (its result empty), in frame order
    std::size_t inFlight = 0;
    auto writeFailed = std::make_shared<std::atomic<bool>>(false);
    // After written: their ends wait for the jobs whose results written holds.
    std::optional<EncodePool> pool, writer;
    const auto waitFront = [&written] {
        std::future<Bytes> front = std::move(written.front());
        written.pop_front();
        front.get();  // a failed encode or write ends the run with its error
    };
    const auto waitAll = [&] {
        while (!written.empty()) waitFront();
    };
    const bool png = fileKind == 1;
    for (std::int32_t i = 0; i < frameCount; ++i) {
        if (cancelled()) break;
        setProgress(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(frameCount));
        currentFileName = fileName(i);
        std::shared_ptr<Media::ImageBuffer> image =
            getVideoImage(startFrame + i, png ? pngFormat(transparent) : Media::ImageFormat::kBGRX, false);
        if (!image) {
            waitAll();
            throw System::Exception::fromMessage("Plugin::SequentialFileSaveFile::save", "a frame was not rendered.",
                                                 nullptr);
        }
        if (!pool) {
            const std::size_t threads =
                SequentialFileSave::encodeThreads(std::thread::hardware_concurrency(), image->pitch * image->height);
            inFlight = threads + 2;
            pool.emplace(threads, "SequenceEncode");
            writer.emplace(1, "SequenceWrite");
        }
        while (written.size() >= inFlight) waitFront();
        auto encoded = std::make_shared<std::future<Bytes>>(
            pool->submit([image, name = currentFileName, png, transparent = transparent, quality = quality] {
                if (!png) return images().encodeJpeg(*image, name, quality);
                return images().encode(
                    name, image->data(), image->width, image->height, image->pitch,
                    transparent ? Media::ImageService::SourceFormat::PBGRA32 : Media::ImageService::SourceFormat::BGR32,
                    Media::ImageService::Container::Png);
            }));
        written.push_back(writer->submit([encoded, name = currentFileName, writeFailed] {
            if (*writeFailed) return Bytes();
            try {
                Media::ImageService::writeEncoded(name, encoded->get());
            } catch (...) {
                *writeFailed = true;
                throw;
            }
            return Bytes();
        }));
    }
    // The frames rendered before a cancel are written.
    waitAll();
    setProgress(static_cast<std::uint32_t>(frameCount), static_cast<std::uint32_t>(frameCount));
    return true;
}

}  // namespace Plugin
