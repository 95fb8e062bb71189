/*
 * Builds a panel's title bar from a menu button, a title and buttons at the right end, and paints
 * it. Whether the buttons are shown is settled once, in the constructor, and addIconButton applies
 * the same outcome to buttons added later. Clicks go through callbacks to openMenu and closePanel,
 * which act on the panel found from the container's owner. Painting draws the band and the clipped
 * title first and the buttons last.
 */
#include "window/control/TitleHeaderControl.h"

#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/IconShape.h"
#include "window/WindowClient.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/model/PopupMenu.h"

namespace Control {

namespace {

// Pixels between the end of the title and the first button at the right end of the bar.
constexpr std::int32_t kTitleGap = 2;

// Gives null when the owner is not a WindowClient, so client has to be tested before each use.
Window::WindowClient* clientOf(Window::WindowControlParent* container) {
    return dynamic_cast<Window::WindowClient*>(container->owner);
}

std::wstring translatedMenuText(const std::wstring& text) {
    if (!Translate::translationActive) return text;
    const auto* translate = System::Singleton<Translate::TranslateService>::instance();
    return translate ? translate->translateMenu(text) : text;
}

}  // namespace

std::int32_t TitleHeaderControl::barHeight() { return Setting::TitleHeaderHeight + 2; }

TitleHeaderControl::TitleHeaderControl(Window::WindowControlParent* container, const std::wstring& title)
    : WindowControlRenderTarget(container, 0, 0, 0, barHeight()),
      title(title),
      textFormat(styleTextFormat(StyleFont::Control)),
      client(clientOf(container)),
      menuButton(container, 2, 2, barHeight() - 4, barHeight() - 4, &IconShape::Tiles),
      closeButton(container, -barHeight(), 2, barHeight() - 4, barHeight() - 4, &IconShape::Cross),
      buttonArea(container, -1, 2, 0, barHeight() - 4) {
    if (Window::WindowMouseService* service = Window::WindowMouseService::instance()) service->detach(this);
    if (client && client->isFloating()) {
        visible = false;
        menuButton.visible = false;
        closeButton.visible = false;
        buttonArea.visible = false;
        return;
    }
    // A band too low for a button (an odd style.conf) shows none: a size below one pixel would stretch the
    // buttons over the whole panel below the bar instead.
    if (barHeight() - 4 < 1) {
        // The bar itself stays visible here and still paints its title, so visible cannot tell
        // addIconButton to hide new buttons; this flag does.
        buttonsShown_ = false;
        menuButton.visible = false;
        closeButton.visible = false;
        buttonArea.visible = false;
        return;
    }
    styleButton(menuButton);
    styleButton(closeButton);
    menuButton.clickCallback = [this](ButtonControl&) { openMenu(); };
    closeButton.clickCallback = [this](ButtonControl&) { closePanel(); };
}

// Members are destroyed in reverse order of declaration, so extraButtons go before buttonArea,
// whose inner container is their parent.
TitleHeaderControl::~TitleHeaderControl() = default;

void TitleHeaderControl::styleButton(IconButtonControl& button) {
    if (!brushSet) return;
    button.iconBrush = &brushSet->Text;
    button.backgroundBrush = &brushSet->TitleHeader;
}

void TitleHeaderControl::openMenu() {
    Window::PopupMenu menu;
    if (client) client->fillGroupItems(menu);
    if (menuFiller) menuFiller(menu);
    menu.show();
}

// The service call is a toggle, so a panel that is already hidden must be left out or it would be
// shown again.
void TitleHeaderControl::closePanel() {
    if (client && !client->isHidden() && client->service()) client->service()->toggleClient(client);
}

IconButtonControl* TitleHeaderControl::addIconButton(const Media::IconShape* icon) {
    // n counts the new button too. With a bar height of 24 and n = 2 the area starts 72 pixels
    // before the right end and stops 24 before it, and the buttons sit at 0 and 24 inside it.
    // Earlier buttons keep their offsets while the area grows to the left.
    const std::int32_t n = static_cast<std::int32_t>(extraButtons.size()) + 1;
    const std::int32_t height = barHeight();
    // The bar's container is the whole panel: the area's height is the bar's, not the panel's.
    buttonArea.place(-(n + 1) * height, 2, -height, height - 4);
    extraButtons.push_back(
        std::make_unique<IconButtonControl>(&buttonArea.inner, (n - 1) * height, 0, height - 4, 0, icon));
    IconButtonControl* button = extraButtons.back().get();
    if (!visible || !buttonsShown_) button->visible = false;
    styleButton(*button);
    return button;
}

void TitleHeaderControl::procPaint() {
    if (!visible || !brushSet || !target || controlRect.width < 1 || controlRect.height < 1) return;
    {
        Media::RenderTarget::DrawScope scope(*this, controlRect.left, controlRect.top,
                                             controlRect.left + controlRect.width, controlRect.top + controlRect.height,
                                             true);
        origin = {fullRect.left, fullRect.top};
        const auto width = static_cast<float>(fullRect.width);
        const std::int32_t band = Setting::TitleHeaderHeight;
        fillRectangle(0, 0, width, static_cast<float>(band), brushOf(brushSet->TitleHeader));
        fillRectangle(0, static_cast<float>(band), width, static_cast<float>(fullRect.height),
                      brushOf(brushSet->Background));
        const auto layout = makeTextLayout(textFormat, translatedMenuText(title));
        const TextSize size = textSize(*layout);
        const std::int32_t x = fullRect.height + 2;
        const std::int32_t y = (band - size.height) / 2 + 1;
        // The title ends a small gap before the first button at the right instead of running under them.
        const std::int32_t firstButton = extraButtons.empty() ? closeButton.fullRect.left : buttonArea.fullRect.left;
        // Measured from controlRect.left, as the clip below is. With the bar at 100 and the first
        // button at 376 the title may run to 376 - 2 - 100 = 274. If that leaves no room after the
        // menu button, no title is drawn.
        const std::int32_t titleEnd = firstButton - kTitleGap - controlRect.left;
        if (titleEnd > x + fullRect.left - controlRect.left) {
            Media::RenderTarget::DrawScope clip(*this, 0, 0, titleEnd, controlRect.height, false);
            drawTextLayout(*layout, static_cast<float>(x), static_cast<float>(y), brushOf(brushSet->Text));
        }
    }
    // Painted after the band, which would otherwise cover them, and after the bar's own scope has
    // closed.
    menuButton.procPaint();
    buttonArea.procPaint();
    closeButton.procPaint();
}

}  // namespace Control
