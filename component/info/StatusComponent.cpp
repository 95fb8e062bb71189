/*
 * Turns the current scene and project into the texts of the window title and footer. Event
 * handlers refresh cached strings, the two footer templates are expanded from those strings, and
 * the results go to the window service. The scene and time strings therefore have to be refreshed
 * before the footer is expanded, or it shows the previous values. Construction only stores the
 * templates and registers the handlers; the events drive the updates.
 */
#include "component/info/StatusComponent.h"

#include <utility>

#include "edit/EditService.h"
#include "edit/FrameRate.h"
#include "edit/Scene.h"
#include "system/EventService.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/NumberText.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TextUtil.h"
#include "system/Utf8.h"
#include "window/WindowFooter.h"
#include "window/WindowService.h"

namespace Component {

namespace {

constexpr std::size_t kFixedLimit = 15;

// Cuts to the first 15 characters without an ellipsis; "1920x1080" has 9 and passes unchanged.
std::wstring fixed(std::wstring text) {
    if (text.size() > kFixedLimit) text.resize(kFixedLimit);
    return text;
}

// Without a setting service the template is empty, and so is its half of the footer.
std::wstring readTemplate(const char* key) {
    Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    if (!settings) return {};
    return System::utf8ToWide(settings->format.findOrAddValue(key).text.view());
}

// The rate is a fraction, videoRate / videoScale frames a second: 300 frames at 30000/1001 give
// 300 * 1001 / 30000 = 10.01 seconds. The cast comes first so that the whole calculation runs in
// floating point. A rate of zero or less gives 0 instead of a division by zero.
double secondsOf(std::int64_t frames, const Edit::Scene& scene) {
    if (scene.videoRate <= 0) return 0.0;
    return static_cast<double>(frames) * scene.videoScale / scene.videoRate;
}

}  // namespace

StatusComponent::StatusComponent() : StatusComponent(readTemplate("FooterLeft"), readTemplate("FooterRight")) {}

StatusComponent::StatusComponent(std::wstring footerLeft, std::wstring footerRight)
    : footerLeft_(std::move(footerLeft)), footerRight_(std::move(footerRight)) {
    addListeners();
}

void StatusComponent::addListeners() {
    Event::EventService* events = eventService();
    if (!events) return;
    events->addListener(events->changeSceneHandlers, this, [this](int) {
        // The times shown now are the new scene's: the caches follow, or a cursor move in the new scene to
        // the frame the old one stood at (with an equal length) would be taken for no change.
        const Edit::EditService* edit = editService();
        const auto& scene = edit ? edit->getCurrentScene() : nullptr;
        cachedFrame_ = scene ? scene->getCursorFrame() : 0;
        cachedLength_ = scene ? scene->length : 0;
        updateSceneInfo();
        updateTimeInfo();
        updateFooter();
        updateTitle();
    });
    events->addListener(events->changeFrameHandlers, this, [this](int frame) { followFrame(frame); });
    // An edit to an object can change the scene's length while the cursor stays put, so this goes
    // through the same comparison as a cursor move.
    events->addListener(events->updateObjectHandlers, this, [this](std::shared_ptr<Edit::Object>&) {
        const Edit::EditService* edit = editService();
        const auto& scene = edit ? edit->getCurrentScene() : nullptr;
        followFrame(scene ? scene->getCursorFrame() : 0);
    });
    events->addListener(events->changeModifiedHandlers, this, [this](bool modified) {
        modified_ = modified;
        updateTitle();
    });
    // Saving an unchanged project under a new name changes no modified state, yet the name shown in the
    // title and the footer's project name must follow the file.
    const auto followFile = [this] {
        updateSceneInfo();
        updateFooter();
        updateTitle();
    };
    events->addListener(events->saveProjectHandlers, this, followFile);
    events->addListener(events->loadProjectHandlers, this, followFile);
}

// Skips the work only when both frame and length are unchanged, since the total texts depend on
// the length alone. The argument just decides whether something changed: updateTimeInfo reads the
// cursor from the scene again.
void StatusComponent::followFrame(std::int32_t frame) {
    const Edit::EditService* edit = editService();
    const auto& scene = edit ? edit->getCurrentScene() : nullptr;
    const std::int32_t length = scene ? scene->length : 0;
    if (frame == cachedFrame_ && length == cachedLength_) return;
    cachedFrame_ = frame;
    cachedLength_ = length;
    updateTimeInfo();
    updateFooter();
}

// The table points at the cached strings, so a new variable needs a member, a row here and an
// update that fills it. Names must match exactly, case included. An unknown name yields an empty
// text and logs its warning again at each footer update.
std::wstring StatusComponent::expandStatusVariable(std::wstring_view name) const {
    const std::pair<std::wstring_view, const std::wstring*> table[] = {
        {L"CurrentTime", &currentTime_}, {L"TotalTime", &totalTime_},     {L"CurrentFrame", &currentFrame_},
        {L"TotalFrame", &totalFrame_},   {L"ProjectName", &projectName_}, {L"SceneName", &sceneName_},
        {L"Resolution", &resolution_},   {L"FrameRate", &frameRate_},     {L"SamplingRate", &samplingRate_},
    };
    for (const auto& [variable, value] : table)
        if (variable == name) return *value;
    System::Log::warn("Component::StatusComponent::expandStatusVariable", "invalid footer text variable. {%s}",
                      std::wstring(name));
    return {};
}

std::wstring StatusComponent::expandFooterText(std::wstring_view footerTemplate) const {
    // Expanded in a copy, because the template with its placeholders is needed again at the next
    // update.
    std::wstring text(footerTemplate);
    System::expandPlaceholders(text, [this](const std::wstring& name) { return expandStatusVariable(name); });
    return text;
}

void StatusComponent::updateSceneInfo() {
    const Edit::EditService* edit = editService();
    // Set ahead of the scene check, so the project name stays right even when there is no current
    // scene.
    projectName_.clear();
    if (edit && edit->project.hasFilePath())
        projectName_ = System::FileName::getStem(System::FileName::expanded(edit->project.path));
    const auto& scene = edit ? edit->getCurrentScene() : nullptr;
    if (!scene) {
        sceneName_.clear();
        resolution_.clear();
        frameRate_.clear();
        samplingRate_.clear();
        return;
    }
    sceneName_ = scene->name;
    resolution_ = fixed(System::format(L"%dx%d", scene->width, scene->height));
    frameRate_ = fixed(
        System::format(L"%sfps", System::formatNumber(Edit::FrameRate::toFps(scene->videoRate, scene->videoScale))));
    // Dividing by 1000.0 keeps the fraction: 44100 becomes 44.1.
    samplingRate_ = fixed(System::format(L"%skhz", System::formatNumber(scene->audioRate / 1000.0)));
}

void StatusComponent::updateTimeInfo() {
    const Edit::EditService* edit = editService();
    const auto& scene = edit ? edit->getCurrentScene() : nullptr;
    if (!scene) {
        currentTime_ = totalTime_ = currentFrame_ = totalFrame_ = L"";
        return;
    }
    const std::int64_t cursor = scene->getCursorFrame();
    // Frames count from 0 and length is treated as the last index, hence the + 1 here and on the
    // cursor's text. With length 299 and the cursor at 299, the frames read 300 of 300. The times
    // differ by one frame: at 30 fps the cursor stands at 299 / 30 = 9.97 seconds of 10.
    const std::int64_t total = static_cast<std::int64_t>(scene->length) + 1;
    currentTime_ = System::formatTimeCentiseconds(secondsOf(cursor, *scene));
    totalTime_ = System::formatTimeCentiseconds(secondsOf(total, *scene));
    currentFrame_ = fixed(std::to_wstring(cursor + 1));
    totalFrame_ = fixed(std::to_wstring(total));
}

// A windowService set on this object takes precedence over the singleton.
Window::WindowService* StatusComponent::targetWindowService() const {
    return windowService ? windowService : System::Singleton<Window::WindowService>::instance();
}

// The expanded texts are stored in members even when there is no window or footer to receive them.
void StatusComponent::updateFooter() {
    leftText_ = expandFooterText(footerLeft_);
    rightText_ = expandFooterText(footerRight_);
    Window::WindowService* window = targetWindowService();
    if (Window::WindowFooter* footer = window ? window->footer() : nullptr)
        footer->setInfoTexts(leftText_.c_str(), rightText_.c_str());
}

// Shows the file name with its extension, cut after the last slash or backslash, whereas the
// footer's project name is the stem. A modified project adds an asterisk, but one without a path
// keeps an empty title. The modified state is the one last reported by its event.
void StatusComponent::updateTitle() {
    const Edit::EditService* edit = editService();
    std::wstring title;
    if (edit) {
        const std::wstring& path = edit->project.path;
        const std::size_t slash = path.find_last_of(L"/\\");
        title = slash == std::wstring::npos ? path : path.substr(slash + 1);
    }
    if (!title.empty() && modified_) title += L"*";
    titleText_ = title;
    if (Window::WindowService* window = targetWindowService()) window->setTitle(title.c_str());
}

}  // namespace Component
