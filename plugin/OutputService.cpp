#include "plugin/OutputService.h"

#include <chrono>
#include <exception>
#include <new>
#include <stdexcept>

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "plugin/AviFileSave.h"
#include "plugin/CommonPluginService.h"
#include "plugin/ExternalOutputPlugin.h"
#include "plugin/ImageFileSave.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"
#include "render/RenderService.h"
#include "system/EventCommandType.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/MessageBox.h"
#include "system/Singleton.h"
#include "system/TextUtil.h"
#include "system/Utf8.h"

namespace Plugin {

namespace {

constexpr const char* kRegisterPlace = "Plugin::OutputService::registerPlugin";
constexpr const char* kOutputPlace = "Plugin::OutputService::outputFile";
constexpr const char* kEndPlace = "Plugin::OutputService::outputFileEnd";

std::uint64_t nowMs() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

}  // namespace

OutputService::AudioRenderer OutputService::renderAudioWith(Render::RenderAudioWorker& audio) {
    return [&audio](std::uint32_t sceneId, std::int32_t frame) -> std::unique_ptr<Media::AudioBuffer> {
        std::unique_ptr<Media::AudioBuffer> result;
        // The copy is made on the audio worker, where an exception would end the program: a block that
        // cannot be copied (memory) is logged and the frame has no audio.
        audio.requestRenderingAudio(
            Render::kTaskOther, sceneId, frame, [&result](std::int32_t k, Media::AudioBuffer& block) {
                try {
                    result = block.clone();
                } catch (const std::bad_alloc&) {
                    try {
                        System::Log::error("Plugin::OutputFile::getAudioBuffer", "frame %d: out of memory", k);
                    } catch (const std::exception&) {
                        // Nothing more can be said; the frame has no audio.
                    }
                }
            });
        // The callback runs on the walk thread inside the request's task, so the flush has seen it.
        audio.flush();
        return result;
    };
}

OutputService::OutputService() : OutputService(nullptr) {
    findRender_ = true;
    registerPluginFiles();
}

Render::RenderService* OutputService::render() const {
    return render_ || !findRender_ ? render_ : System::Singleton<Render::RenderService>::instance();
}

OutputService::OutputService(Render::RenderService* render) : render_(render) {
    ui.postEnd = [] { Event::postEventCommand(Event::EventCommandType::OutputFileEnd); };
    ui.showError = [](const std::exception& error) {
        Event::postExceptionCommand(Event::EventCommandType::ShowException, error);
    };
    // The box translates its text through the Message table itself.
    ui.confirmCancel = [] { return Dialog::confirm(L"ファイル出力を中断しますか？", true); };
    registerBuiltins();
}

OutputService::~OutputService() {
    worker_.stop();
    frameCache_.stop();
    audioCache_.stop();
}

void OutputService::registerBuiltins() {
    const auto add = [this](auto make, const char* className) {
        try {
            registerPlugin(make());
        } catch (const std::exception& error) {
            Dialog::showError("failed to register output plugin. [%s]\n\n%s", className, error.what());
        }
    };
    add([] { return std::make_shared<AviFileSave>(); }, "class Plugin::AviFileSave");
    add([] { return std::make_shared<PngFileSave>(); }, "class Plugin::PngFileSave");
    add([] { return std::make_shared<JpgFileSave>(); }, "class Plugin::JpgFileSave");
    add([] { return std::make_shared<SequentialFileSave>(); }, "class Plugin::SequentialFileSave");
}

void OutputService::registerPlugin(std::shared_ptr<OutputPlugin> writer) {
    if (!writer) return;
    System::Log::info(kRegisterPlace, L"register output plugin [%s]", writer->name);
    writer->service = this;
    writers_.push_back(writer);
    const std::uint32_t index = registered_++;
    writer->loadConfig(index);
}

void OutputService::registerPlugin(const std::wstring& path) {
    try {
        registerPlugin(std::make_shared<ExternalOutputPlugin>(path));
    } catch (const std::exception& error) {
        Dialog::showError("failed to register output plugin. [%s]\n\n%s", "class Plugin::ExternalOutputPlugin",
                          error.what());
    }
}

void OutputService::registerPlugin(const OUTPUT_PLUGIN_TABLE* table, std::shared_ptr<void> holder) {
    try {
        registerPlugin(std::make_shared<ExternalOutputPlugin>(table, std::move(holder)));
    } catch (const std::exception& error) {
        Dialog::showError("failed to register output plugin. [%s]\n\n%s", "class Plugin::ExternalOutputPlugin",
                          error.what());
    }
}

void OutputService::registerPluginFiles() {
    CommonPluginService::forEachTrustedPluginFile(L".mbo2", [this](const std::wstring& path) { registerPlugin(path); });
}

std::vector<ModuleListEntry> OutputService::getModuleInfoList() const {
    const wchar_t* kindText = translateDialogText(L"出力プラグイン");
    std::vector<ModuleListEntry> list;
    for (const std::shared_ptr<OutputPlugin>& writer : writers_) {
        if (writer->information.empty()) continue;
        list.push_back({writer->name.c_str(), writer->information.c_str(), kindText, L"", 7});
    }
    return list;
}

std::string OutputService::exportFailureText(const std::wstring& path, const std::string& what) {
    const std::string file = System::wideToUtf8(path);
    const std::string readable = System::Exception::readableText(what, file);
    const std::size_t firstEnd = readable.find('\n');
    std::string text = readable.substr(0, firstEnd) + "\n\n" + file;
    if (firstEnd != std::string::npos) text += "\n\n" + readable.substr(firstEnd + 1);
    return text;
}

void OutputService::outputFile(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= writers_.size())
        throw System::Exception::fromMessage(kOutputPlace, "not found output plugin.", nullptr);
    if (current_) return;
    std::shared_ptr<OutputFile> run = writers_[static_cast<std::size_t>(index)]->createOutputFile();
    if (!run) return;
    startRun(std::move(run));
}

bool OutputService::startRun(std::shared_ptr<OutputFile> run) {
    if (current_ || !run) return false;
    // The scene's output-file field is part of the model: it changes inside an edit section.
    if (auto* edit = System::Singleton<Edit::EditService>::instance(); edit && edit->currentScene) {
        Edit::UpdateSection section = edit->beginUpdateSection();
        edit->currentScene->outputFile = run->path;
        System::FileName::expand(edit->currentScene->outputFile);
    }
    System::Log::info(kOutputPlace, L"export file start : %s", run->path);
    {
        std::lock_guard lock(resultMutex_);
        pending_ = Result{};
    }
    saveEnded_.store(false, std::memory_order_release);
    // Running before the save can ask: the writer's thread and the render threads may read the flag.
    running_.store(true, std::memory_order_release);
    worker_.postUntagged([this, run] {
        Result result;
        try {
            run->save();
            result.finished = !run->cancelled();
            result.cancelled = run->cancelled();
        } catch (const std::exception& error) {
            result.error = error.what();
            // The box names the file and a readable reason after the failure's own first line; the call
            // and its code are in the log.
            if (ui.showError) ui.showError(std::runtime_error(exportFailureText(run->path, error.what())));
        } catch (...) {
            // A writer's own failure of no known kind is a failure all the same: the same box says so.
            const std::runtime_error unknown("unknown error.");
            result.error = unknown.what();
            if (ui.showError) ui.showError(std::runtime_error(exportFailureText(run->path, unknown.what())));
        }
        {
            std::lock_guard lock(resultMutex_);
            pending_ = result;
        }
        saveEnded_.store(true, std::memory_order_release);
        if (ui.postEnd) ui.postEnd();
    });
    current_ = std::move(run);
    current_->startTime = nowMs();
    if (ui.setInputEnabled) ui.setInputEnabled(false);
    updateProgress();
    if (ui.startProgressTimer) ui.startProgressTimer([this] { updateProgress(); });
    return true;
}

void OutputService::outputFileEnd() {
    if (!current_) return;
    worker_.flush();
    if (Render::RenderService* render = this->render()) {
        render->video().flush();
        render->audio().flush();
    }
    frameReadBack_.flush();
    frameCache_.flush();
    frameCache_.clear();
    audioCache_.flush();
    audioCache_.clear();
    if (ui.stopProgressTimer) ui.stopProgressTimer();
    if (ui.showFooterProgress) ui.showFooterProgress(std::wstring(), std::wstring(), 0);
    if (ui.setInputEnabled) ui.setInputEnabled(true);
    {
        std::lock_guard lock(resultMutex_);
        lastResult_ = pending_;
    }
    if (!lastResult_.error.empty()) {
        // A failed run is never reported as complete: no balloon, no sound.
        System::Log::error(kEndPlace, "export file failed : %s", lastResult_.error);
    } else if (lastResult_.cancelled) {
        System::Log::info(kEndPlace, "export file cancel");
    } else {
        if (current_->notify) {
            // Each notice on its own: a balloon that fails still lets the sound play, and the other way round.
            const auto notice = [](const std::function<void()>& show) {
                try {
                    show();
                } catch (const std::exception& error) {
                    System::Log::error(kEndPlace, "%s", error.what());
                }
            };
            notice([this] {
                if (ui.showBalloon) ui.showBalloon(translateMessageText(L"ファイル出力が完了しました"));
            });
            notice([this] {
                const std::wstring sound = ui.completeSoundFile ? ui.completeSoundFile() : std::wstring();
                if (!sound.empty() && ui.playSound) ui.playSound(sound);
            });
        }
        System::Log::info(kEndPlace, "export file complete");
    }
    current_.reset();
    running_.store(false, std::memory_order_release);
}

void OutputService::requestCancel() {
    // The run is held for the question: the box's loop may end it (event command 12) before the answer.
    const std::shared_ptr<OutputFile> run = current_;
    if (!run || run->cancelled() || !ui.confirmCancel) return;
    if (!ui.confirmCancel()) return;
    if (current_ != run) return;
    run->cancel.store(true, std::memory_order_release);
}

void OutputService::cancelAndEnd(const std::function<void()>& pump) {
    const std::shared_ptr<OutputFile> run = current_;
    if (!run) return;
    run->cancel.store(true, std::memory_order_release);
    while (current_ == run && !saveEnded_.load(std::memory_order_acquire)) {
        if (pump) {
            pump();
        } else {
            worker_.flush();
        }
    }
    // The end of the run comes here unless the pump has handled its event command already; the command
    // that is still queued then finds no run.
    if (current_ == run) outputFileEnd();
}

std::wstring OutputService::progressText(std::uint32_t done, std::uint32_t total, std::uint64_t elapsed) {
    const float fraction = total ? static_cast<float>(done) / static_cast<float>(total) : 0.0f;
    const double percent = fraction * 100.0;
    if (elapsed >= 15000 && done >= 15) {
        // Signed: a plug-in may report more done than its total, which reads as time past the estimate.
        const std::int64_t left = static_cast<std::int64_t>(total) - static_cast<std::int64_t>(done);
        const std::int64_t remaining = left * static_cast<std::int64_t>(elapsed) / (std::int64_t{done} * 1000);
        const double fps = done * 1000.0 / static_cast<double>(elapsed);
        return System::format(std::wstring_view(L"%3.2f%% (%d/%d) | RemainingTime %s (%1.2ffps)"), percent, done, total,
                              System::formatTime(static_cast<double>(remaining)), fps);
    }
    return System::format(std::wstring_view(L"%3.2f%% (%d/%d)"), percent, done, total);
}

void OutputService::updateProgress() {
    if (!current_ || !ui.showFooterProgress) return;
    const std::uint32_t done = current_->progressDone.load(std::memory_order_acquire);
    const std::uint32_t total = current_->progressTotal.load(std::memory_order_relaxed);
    const float fraction = total ? static_cast<float>(done) / static_cast<float>(total) : 0.0f;
    // The footer translates its label through the Message table.
    ui.showFooterProgress(L"ファイル出力中", progressText(done, total, nowMs() - current_->startTime), fraction);
}

}  // namespace Plugin
