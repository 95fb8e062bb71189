#pragma once
// Component::ObjectListComponent: the docked panel "オブジェクトリスト" ("Window.object.list"). For the
// current scene it lists the objects under the cursor frame, one Component::ObjectButtonControl a row for
// each layer that has one, in layer order without gaps. A row shows the object's type icon and name and
// two toggles: the preview-edit lock of its effects' anchors (not for audio objects) and whether the object
// (a filter object: its filter effects) is enabled. Clicking a row focuses and selects the object (with
// Ctrl it adds to or removes from the selection); the selection made by a click ends with the click, as on
// the timeline. The panel menu offers the clipboard, group and layer-range commands and the options that
// filter the list by kind (media, filter, control objects) and by medium (video, audio).
//
// The options are the 0/1 keys of the section "Window.object.list" of mobrix2.ini. The rows are rebuilt
// from the model on every object, cursor-frame and scene change and when the panel is shown (also while it
// is hidden; only painting is skipped). A reference-counted singleton created by the service table after
// the edit service, released before it. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/TextLayout.h"
#include "system/Config.h"
#include "system/EventInstance.h"
#include "window/WindowClientRenderTarget.h"
#include "window/control/AreaControl.h"
#include "window/control/ButtonControl.h"
#include "window/control/ListItemControl.h"
#include "window/control/TitleHeaderControl.h"

namespace Edit {
class EditService;
class Object;
}  // namespace Edit

namespace Component {

class ObjectListComponent;

class ObjectButtonControl : public Control::ButtonControl, public Control::ListItemBase {
public:
    ObjectButtonControl(ObjectListComponent& panel, const std::shared_ptr<Edit::Object>& object);

    // Hands the row another object: its icon and tooltips follow; the toggles show the object's flags.
    void setObject(const std::shared_ptr<Edit::Object>& object);

    void procKeyRelease() override;
    void procCaptureEnd() override;
    void procMouseEnter() override;
    void procMouseLeave() override;
    void procContextMenu(int x, int y) override;
    void procMouseHover() override;
    void procPaint() override;
    void procMove() override;

    // The row's height: ListItemHeight and 2.
    static std::int32_t rowHeight();
    // The icon of the object's kind in the window's set, or null.
    static Control::Bitmap* typeIcon(const Edit::Object& object, Media::RenderTargetWindow::BitmapSet* icons);
    // The object's name, or the name of its input effect (of its filter for a filter object).
    static std::wstring displayText(const Edit::Object& object);

    std::shared_ptr<Edit::Object> object;
    Control::Bitmap* icon = nullptr;
    std::shared_ptr<const Platform::Text::TextFormat> textFormat;
    // The holder of the area at the right end, against the row's own rectangle.
    Window::WindowControlParent inner;
    Control::AreaControl buttonArea;
    Control::CheckBitmapButtonControl lockButton;
    Control::CheckButtonControl enableButton;

private:
    void click();
    // Selects the object; when that changed the selection, the row waits for the release of Ctrl.
    void selectWatchingCtrl(const std::shared_ptr<Edit::Object>& target);
    Control::Brush& bandBrush();

    ObjectListComponent& panel_;
};

class ObjectListComponent : public Window::ControlPanel, public Event::EventInstance {
public:
    static constexpr const wchar_t* kTitle = L"オブジェクトリスト";

    ObjectListComponent();
    ~ObjectListComponent() override;

    void procContextMenu(int x, int y) override;
    // The end of a selection that a row made and handed over when the rows were made anew.
    void procKeyRelease() override;
    void fillWindowMenu(Window::BaseMenu& menu) override;
    void setVisible(bool visible) override;
    void recreateClient() override;

    // The panel menu (also opened from a row).
    void showPanelMenu();
    // The objects under the cursor frame that the options let through, in layer order.
    std::vector<std::shared_ptr<Edit::Object>> collectObjects() const;
    // Collects the objects and gives the rows their objects (made anew when their number changed).
    void rebuild();
    void repaintList();

    Edit::EditService& edit() { return *edit_; }

    // The options; loaded from and written back to the panel's own section.
    System::Config::Group options{"Window.object.list"};
    System::Config::Int displayVideoObject{options, "DisplayVideoObject", 1};
    System::Config::Int displayAudioObject{options, "DisplayAudioObject", 1};
    System::Config::Int displayControlObject{options, "DisplayControlObject", 1};
    System::Config::Int displayFilterObject{options, "DisplayFilterObject", 1};
    System::Config::Int displayMediaObject{options, "DisplayMediaObject", 1};
    System::Config::GroupBinding binding{options};

    std::vector<std::shared_ptr<Edit::Object>> objects;
    Control::TitleHeaderControl header;
    Control::ListItemControl list;

private:
    Edit::EditService* edit_;
};

}  // namespace Component
