#pragma once
// Component::StatusComponent: the main window's footer texts and title. The footer's two texts come from
// the user's templates ([Format] FooterLeft and FooterRight of style.conf), whose {Name} placeholders are
// replaced by the project, scene and cursor values below; the title is the project file's name with "*"
// while it has unsaved changes. One instance (System::Singleton), created at start-up after the timeline;
// follows the model only through the event service. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "edit/EditInstance.h"
#include "system/EventInstance.h"

namespace Window {
class WindowService;
}

namespace Component {

class StatusComponent : public Edit::EditInstance, public Event::EventInstance {
public:
    static constexpr const char* kPlace = "Component::StatusComponent";

    StatusComponent();
    // Templates given directly (tests, or a caller that read them itself).
    StatusComponent(std::wstring footerLeft, std::wstring footerRight);
    ~StatusComponent() = default;
    StatusComponent(const StatusComponent&) = delete;
    StatusComponent& operator=(const StatusComponent&) = delete;

    // The value text of one of the nine variables (exact, case-sensitive name); any other name logs a WARN
    // and gives "".
    std::wstring expandStatusVariable(std::wstring_view name) const;
    // Every "{name}" of the template (shortest match, so "{A}{B}" is two) replaced by its value; "{}" stays.
    std::wstring expandFooterText(std::wstring_view footerTemplate) const;

    // The four refresh steps, each from the current project and scene.
    void updateSceneInfo();
    void updateTimeInfo();
    void updateFooter();
    void updateTitle();

    const std::wstring& footerLeftText() const { return leftText_; }
    const std::wstring& footerRightText() const { return rightText_; }
    const std::wstring& titleText() const { return titleText_; }

    // Where the texts go; the window service's own when null. A test points it at a window service of its own.
    Window::WindowService* windowService = nullptr;

private:
    void addListeners();
    // The cursor or the scene length moved: the time values and the footer, when either differs.
    void followFrame(std::int32_t frame);
    Window::WindowService* targetWindowService() const;

    std::int32_t cachedFrame_ = -1;
    std::int32_t cachedLength_ = -1;
    bool modified_ = false;
    std::wstring footerLeft_;
    std::wstring footerRight_;
    std::wstring leftText_;
    std::wstring rightText_;
    std::wstring titleText_;

    // Values, in the order of the variable table. The fixed ones keep at most 15 characters.
    std::wstring currentTime_, totalTime_, currentFrame_, totalFrame_;
    std::wstring projectName_, sceneName_;
    std::wstring resolution_, frameRate_, samplingRate_;
};

}  // namespace Component
