#include "component/WindowTitleControl.h"

#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/IconShape.h"
#include "window/WindowClient.h"
#include "window/WindowFloating.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace Ui = Platform::Ui;

namespace {

// Pixels between the end of the title and the first button at the right edge.
constexpr std::int32_t kTitleGap = 2;

Window::WindowClient* clientOf(Window::WindowControlParent* container) {
    return dynamic_cast<Window::WindowClient*>(container->owner);
}

std::wstring translatedMenuText(const std::wstring& text) {
    if (!Translate::translationActive) return text;
    const auto* translate = System::Singleton<Translate::TranslateService>::instance();
    return translate ? translate->translateMenu(text) : text;
}

}  // namespace

WindowTitleControl::WindowTitleControl(Window::WindowControlParent* container, std::int32_t height,
                                       const std::wstring& title, Control::Bitmap* icon, bool keepWhenFloating)
    : WindowControlRenderTarget(container, 0, 0, 0, height),
      title(title),
      icon(icon),
      client(clientOf(container)),
      children(container->owner, &controlRect, &fullRect, order() + 1),
      iconButton(&children, 2, 2, height - 4, height - 4, icon),
      titleText(&children, height + 2, 0, 0, 0, L"", 0),
      buttonArea(&children, -1, 2, 0, -2) {
    children.procMove();
    // A height below one pixel would stretch the bar to the panel's bottom: such a bar is not shown at all.
    if (height < 1 || (floating() && !keepWhenFloating)) {
        visible = false;
        iconButton.visible = false;
        titleText.visible = false;
        return;
    }
    iconButton.clickCallback = [this, alive = std::weak_ptr<const bool>(alive_)](Control::ButtonControl&) {
        // A chosen command (floating or docking the panel) may rebuild the panel, and with it this bar, its
        // button and this very function: the handle is copied out first and asked before the bar is used.
        const std::weak_ptr<const bool> bar = alive;
        openMenu();
        if (!bar.expired()) updateTitle();
    };
    if (brushSet) showTitle(translatedMenuText(title), brushSet->TextDisable);
}

WindowTitleControl::~WindowTitleControl() = default;

bool WindowTitleControl::floating() const { return client && client->isFloating(); }

void WindowTitleControl::openMenu() {
    Window::PopupMenu menu;
    Window::WindowFloating* floatingWindow = floating() ? client->floatingWindow() : nullptr;
    if (floatingWindow) {
        // The floating window's own commands, as its caption's menu offers them.
        for (const Window::WindowFloating::SystemMenuItem& item : floatingWindow->systemMenuItems()) {
            const std::uint32_t id = item.id;
            if (id == 0) {
                menu.insertSeparator();
                continue;
            }
            menu.insertItem(item.text, [floatingWindow, id] { floatingWindow->runSystemCommand(id); });
        }
        // The window's menu drops from the bar's bottom-left corner, as from a caption's icon.
        int x = controlRect.left;
        int y = controlRect.top + controlRect.height;
        Ui::clientToScreen(window(), x, y);
        menu.showAt({x, y});
        return;
    }
    if (client) client->fillGroupItems(menu);
    menu.show();
}

void WindowTitleControl::showTitle(const std::wstring& text, Control::Brush& brush) {
    titleText.text = text;
    titleText.textBrush = &brush;
    if (floating() && client->floatingWindow()) Ui::setWindowText(client->floatingWindow()->window(), text);
}

void WindowTitleControl::updateTitle() {
    if (!brushSet) return;
    showTitle(translatedMenuText(title), brushSet->TextDisable);
    procPaint();
}

void WindowTitleControl::setTitle(const std::wstring& text) {
    if (!brushSet) return;
    showTitle(translatedMenuText(text), brushSet->Text);
    procPaint();
}

void WindowTitleControl::setLiteralTitle(const std::wstring& text) {
    if (!brushSet) return;
    showTitle(text, brushSet->Text);
    procPaint();
}

std::int32_t WindowTitleControl::nextButtonSlot() {
    const auto n = static_cast<std::int32_t>(++buttonCount_);
    const std::int32_t h = fullRect.height;
    buttonArea.place(-n * h, 2, 0, -2);
    // The title ends a small gap before the leftmost button instead of running on under the buttons.
    titleText.w = -(n * h + kTitleGap);
    titleText.updateLayout();
    return (n - 1) * h;
}

Control::BitmapButtonControl* WindowTitleControl::addBitmapButton(Control::Bitmap* bitmap) {
    const std::int32_t h = fullRect.height;
    const std::int32_t slot = nextButtonSlot();
    bitmapButtons.push_back(
        std::make_unique<Control::BitmapButtonControl>(&buttonArea.inner, slot, 0, h - 4, 0, bitmap));
    // A hidden bar keeps its buttons out of reach too.
    bitmapButtons.back()->visible = visible;
    return bitmapButtons.back().get();
}

Control::IconButtonControl* WindowTitleControl::addIconButton(const Media::IconShape* shape) {
    const std::int32_t h = fullRect.height;
    const std::int32_t slot = nextButtonSlot();
    iconButtons.push_back(std::make_unique<Control::IconButtonControl>(&buttonArea.inner, slot, 0, h - 4, 0, shape));
    Control::IconButtonControl* button = iconButtons.back().get();
    button->visible = visible;
    if (brushSet) button->iconBrush = &brushSet->Text;
    return button;
}

Control::IconButtonControl* WindowTitleControl::addCloseButton(Window::WindowClient* panel) {
    Control::IconButtonControl* button = addIconButton(&Control::IconShape::Cross);
    button->clickCallback = [panel](Control::ButtonControl&) {
        if (panel && !panel->isHidden() && panel->service()) panel->service()->toggleClient(panel);
    };
    return button;
}

Control::CheckBitmapButtonControl* WindowTitleControl::addCheckBitmapButton(Control::Bitmap* checked,
                                                                            Control::Bitmap* unchecked) {
    const std::int32_t h = fullRect.height;
    const std::int32_t slot = nextButtonSlot();
    auto button = std::make_unique<Control::CheckBitmapButtonControl>(&buttonArea.inner, slot, 0, h - 4, 0, false);
    button->checkedBitmap = checked;
    button->uncheckedBitmap = unchecked;
    button->visible = visible;
    Control::CheckBitmapButtonControl* made = button.get();
    checkButtons.push_back(std::move(button));
    return made;
}

void WindowTitleControl::procLeftDown(int x, int y) {
    if (!floating()) {
        if (titleClick) titleClick(*this);
        return;
    }
    // The floating window follows the pointer while the button is held; the click waits for the release.
    Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance();
    if (dispatcher && dispatcher->pressed() == this) {
        captured = true;
        dispatcher->holdPress();
    }
    dragging_ = true;
    moved_ = false;
    pressWindow_ = Ui::windowRect(window());
    pressX_ = x + controlRect.left;
    pressY_ = y + controlRect.top;
}

void WindowTitleControl::procMouseMove(int x, int y) {
    if (!dragging_) return;
    const std::int32_t dx = x + controlRect.left - pressX_;
    const std::int32_t dy = y + controlRect.top - pressY_;
    if (dx == 0 && dy == 0) return;
    // The desktop moves the window where it can (its snapping and limits apply); the press ends here.
    if (!moved_ && Ui::startSystemMove(window())) {
        dragging_ = false;
        moved_ = true;
        Ui::releaseCapture();
        return;
    }
    moved_ = true;
    // Otherwise the pressed point stays under the pointer: the window moves by the pointer's offset from it.
    const Ui::Rect now = Ui::windowRect(window());
    Ui::moveWindow(window(), now.x + dx, now.y + dy);
}

void WindowTitleControl::procLeftUp(int, int) {
    if (!dragging_) return;
    dragging_ = false;
    const Ui::Rect now = Ui::windowRect(window());
    moved_ = now.x != pressWindow_.x || now.y != pressWindow_.y;
    if (!moved_ && titleClick) titleClick(*this);
}

void WindowTitleControl::procCaptureEnd() {
    captured = false;
    dragging_ = false;
}

void WindowTitleControl::procMouseEnter() {
    if (titleClick) procPaint();
}

void WindowTitleControl::procMouseLeave() {
    if (titleClick) procPaint();
}

void WindowTitleControl::procColorPick(const std::uint8_t* rgb) {
    // A cancelled pick (no colour) leaves the receiver alone.
    if (rgb && colorReceiver) colorReceiver(rgb);
    if (pickEnded) pickEnded();
}

void WindowTitleControl::procPaint() {
    if (!visible || !brushSet || !target || controlRect.width < 1 || controlRect.height < 1) return;
    Control::Brush& background = hovered && titleClick ? brushSet->GroupingSelect : brushSet->Grouping;
    {
        Media::RenderTarget::DrawScope scope(*this, controlRect.left, controlRect.top,
                                             controlRect.left + controlRect.width, controlRect.top + controlRect.height,
                                             true);
        origin = {fullRect.left, fullRect.top};
        fillRectangle(0, 0, static_cast<float>(fullRect.width), static_cast<float>(fullRect.height),
                      Control::brushOf(background));
    }
    for (const auto& button : bitmapButtons) button->backgroundBrush = &background;
    for (const auto& button : iconButtons) button->backgroundBrush = &background;
    iconButton.backgroundBrush = &background;
    for (Window::WindowControl* child : children.children) child->procPaint();
}

void WindowTitleControl::procMove() { children.procMove(); }

}  // namespace Component
