/*
 * Implements a panel that is either docked in an area of the main window, possibly sharing its
 * place with a group, or floating in a window of its own. The layout record holds the lasting
 * state: area, fractions, group, hide and floating. Commands change that record and, for docked
 * panels, ask the window service to lay out again; updateRect() turns the record into the pixel
 * rectangle and calls the move and paint handlers when it changed. Switching between docked and
 * floating rebuilds the panel instead, so the object must not be used after setFloating() has done
 * its work.
 */
#include "window/WindowClient.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "system/EventCommandType.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/WindowFloating.h"
#include "window/WindowService.h"
#include "window/model/BaseMenu.h"
#include "window/model/PopupMenu.h"

namespace Window {

namespace {

constexpr const char* kPlace = "Window::WindowClient::WindowClient";

// A docked extent as the floating window's: at least the smallest window, at most the screen (when known).
std::int32_t floatingExtent(std::int32_t docked, std::int32_t screen) {
    // std::clamp needs a lower bound that is not above the upper one, so the limit is raised to
    // the minimum size even on a tiny screen. With an unknown screen (0) the docked extent is its
    // own limit and only the minimum applies.
    const std::int32_t limit = std::max(screen > 0 ? screen : docked, WindowFloating::kMinimumSize);
    return std::clamp(docked, WindowFloating::kMinimumSize, limit);
}

// The part of a stored box that lies inside the docked area: a hand-edited edge beyond 0…1 is taken at the
// area's edge. Empty when nothing of the box is inside, or when an edge is not a finite number.
std::optional<DockLayout::Fractions> dockedBox(const DockLayout::Fractions& f) {
    const auto finite = [](float v) { return std::isfinite(v); };
    // Checked before the clamping, which would turn an infinite right edge into 1 and make a
    // damaged box look valid.
    if (!finite(f.left) || !finite(f.top) || !finite(f.right) || !finite(f.bottom)) return std::nullopt;
    const auto inside = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    const DockLayout::Fractions box{inside(f.left), inside(f.top), inside(f.right), inside(f.bottom)};
    // Edges -0.2 and 0.3 become 0 and 0.3 and are kept; 1.2 and 1.5 both become 1, which leaves no
    // extent and rejects the box.
    if (!(box.left < box.right) || !(box.top < box.bottom)) return std::nullopt;
    return box;
}

}  // namespace

DockLayout::Fractions WindowClient::LayoutConfig::fractions() const {
    return DockLayout::Fractions{left, top, right, bottom};
}

void WindowClient::LayoutConfig::setFractions(const DockLayout::Fractions& fractions) {
    left = fractions.left;
    top = fractions.top;
    right = fractions.right;
    bottom = fractions.bottom;
}

// Builds the panel from its settings section: names the section and sets the defaults, binds it,
// repairs values that cannot be used, then creates the floating window if one is wanted. The title
// is kept as a pointer, so the string must outlive the panel. Without a window service the panel
// still gets a valid layout, but no main window and no registration.
WindowClient::WindowClient(const wchar_t* title, const char* configId, const WindowPlacement& placement,
                           std::uint32_t flags)
    : WindowMouse(0, rect, kInputOrder),
      service_(System::Singleton<WindowService>::instance()),
      title_(title ? title : L""),
      flags_(flags) {
    // The section name and the defaults must be in place before binding_ is made from the
    // configuration, because the checks that follow already work on the bound values.
    layout.config.setName(configId ? configId : "");
    layout.left.defaultValue = placement.left;
    layout.top.defaultValue = placement.top;
    layout.right.defaultValue = placement.right;
    layout.bottom.defaultValue = placement.bottom;
    layout.area.defaultValue = placement.area;
    layout.hide.defaultValue = placement.visible ? 0 : 1;
    binding_.emplace(layout.config);

    // A damaged section must not put the panel where nothing lays it out or float a panel that cannot.
    if (layout.area < DockArea::kLeft || layout.area > DockArea::kCenter) {
        System::Log::warn(kPlace, "invalid area %d in [%s]; the default area %d is used.", layout.area.value(),
                          layout.config.name, placement.area);
        layout.area = placement.area;
    }
    // Fractions that leave no box inside the docked area would give the panel no room at all, where no
    // separator can reach it: the default place is used instead. A box that reaches beyond the area keeps
    // what lies inside it.
    if (const std::optional<DockLayout::Fractions> box = dockedBox(layout.fractions())) {
        // Written back even when nothing was cut, so from here on the layout holds finite edges
        // between 0 and 1.
        layout.setFractions(*box);
    } else {
        System::Log::warn(kPlace, "invalid place %g, %g, %g, %g in [%s]; the default place is used.",
                          static_cast<double>(layout.left.value()), static_cast<double>(layout.top.value()),
                          static_cast<double>(layout.right.value()), static_cast<double>(layout.bottom.value()),
                          layout.config.name);
        layout.setFractions({placement.left, placement.top, placement.right, placement.bottom});
    }
    // The flags are compared as a whole, not tested as a bit: only a value equal to kDockOnly
    // forbids floating.
    if (layout.floating != 0 && flags_ == kDockOnly) {
        System::Log::warn(kPlace, "[%s] cannot float; it is docked.", layout.config.name);
        layout.floating = 0;
    }

    if (layout.floating != 0) {
        floating_ = std::make_unique<WindowFloating>(*this);
        floating_->createWindow();
    }
    // Must follow the creation of the floating window, whose handle it takes; a docked panel uses
    // the main window, or 0 without a service.
    setWindow(floating_ ? floating_->window() : service_ ? service_->mainWindow : 0);
    visible = !isHidden();
    if (isHidden()) setRect(kHiddenPosition, kHiddenPosition, 0, 0);
    // Registered last, so that the service receives a panel whose layout has been checked and
    // whose window is set.
    if (service_) service_->registerClient(this);
}

// Leaves the service first, so that it no longer lists a panel whose parts are being taken down.
// The resets then fix the order of destruction, whatever the order in which the members are
// declared.
WindowClient::~WindowClient() {
    if (service_) service_->unregisterClient(this);
    groupTab_.reset();
    binding_.reset();
    floating_.reset();
}

void WindowClient::procContextMenu(int /*x*/, int /*y*/) {
    PopupMenu menu;
    fillWindowMenu(menu);
    menu.show();
}

const wchar_t* WindowClient::getTitle() {
    if (!Translate::translationActive) return title_;
    const Translate::TranslateService* translate = System::Singleton<Translate::TranslateService>::instance();
    return translate ? translate->translateMenu(title_) : title_;
}

// Changes this panel alone: the neighbours keep their places until a caller asks the service for a
// new layout. Because the update is not forced, repeating the present state triggers neither a
// move nor a paint.
void WindowClient::setVisible(bool show) {
    layout.hide = show ? 0 : 1;
    updateRect(false);
}

void WindowClient::setRect(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    rect[0] = left;
    rect[1] = top;
    rect[2] = width;
    rect[3] = height;
}

// Recomputes the rectangle for one of three states: hidden, floating or docked. The move and paint
// handlers run only on a change, unless force is set for a case where the rectangle is the same
// but the contents must be laid out again. The group's tab strip exists only while the panel is
// docked, grouped and not hidden; the other paths drop it and set its height to 0.
void WindowClient::updateRect(bool force) {
    visible = !isHidden();
    if (isHidden()) {
        tabHeight_ = 0;
        groupTab_.reset();
        // The panel already stands at the hidden place, so there is nothing to announce unless the
        // caller insists.
        if (rect[0] == kHiddenPosition && rect[1] == kHiddenPosition && rect[2] == 0 && rect[3] == 0) {
            if (force) procMove();
            return;
        }
        setRect(kHiddenPosition, kHiddenPosition, 0, 0);
        procMove();
        return;
    }

    // The origin stays 0, 0 for a floating panel, since its coordinates are relative to its own
    // window's client area.
    std::int32_t next[4] = {0, 0, 0, 0};
    if (isFloating()) {
        tabHeight_ = 0;
        groupTab_.reset();
        if (floating_) {
            // The client area as it is now: a maximised window lays its controls out at the full size.
            const Platform::Ui::Rect client = Platform::Ui::clientRect(floating_->window());
            next[2] = client.width;
            next[3] = client.height;
        } else {
            // Without a window to measure, the stored floating size stands in.
            next[2] = layout.w;
            next[3] = layout.h;
        }
    } else {
        const DockLayout::Metrics metrics = service_ ? service_->dockedMetrics() : DockLayout::Metrics{};
        const DockLayout::PixelRect r = DockLayout::panelRect(layout.fractions(), metrics);
        next[0] = r.left;
        next[1] = r.top;
        next[2] = r.width;
        next[3] = r.height;
        tabHeight_ = 0;
        if (isGrouped()) {
            if (!groupTab_) groupTab_ = std::make_unique<WindowGroupTab::Strip>(*this);
            // The tab strip takes the top of the rectangle, at most half of it.
            tabHeight_ = std::max(0, std::min(next[3] / 2, Setting::GroupTabHeight));
            next[1] += tabHeight_;
            next[3] -= tabHeight_;
        } else {
            groupTab_.reset();
        }
    }
    // Compared before setRect() overwrites the old values; the handlers run after it and so find
    // the new rectangle.
    const bool changed = !std::equal(std::begin(next), std::end(next), std::begin(rect));
    setRect(next[0], next[1], next[2], next[3]);
    if (changed || force) {
        procMove();
        procPaint();
    }
}

Platform::Ui::WindowHandle WindowClient::controlWindow() const {
    if (floating_) return floating_->window();
    return service_ ? service_->mainWindow : 0;
}

Media::RenderTargetWindow* WindowClient::controlRenderTarget() const {
    if (floating_) return &floating_->renderTarget;
    return service_;
}

// Offers only what fits the present state: a floating panel can be docked, while areas, moves and
// grouping are for docked ones. The items capture this, so the menu must not be used once the
// panel is gone.
void WindowClient::fillWindowMenu(BaseMenu& menu) {
    BaseMenu placement(menu, L"ウィンドウ配置");
    if (isFloating()) {
        placement.insertItem(L"ウィンドウを統合", [this] { setFloating(false); });
    } else {
        fillAreaItems(placement);
        placement.insertSeparator();
        fillMoveMenu(placement);
        fillGroupItems(placement);
    }
    placement.insertSeparator();
    placement.insertItem(L"ウィンドウを閉じる", [this] {
        if (service_) service_->toggleClient(this);
    });
}

void WindowClient::fillAreaItems(BaseMenu& menu) {
    // The order is that of the area numbers, as the index is also the value handed to setArea()
    // and compared with layout.area.
    static const wchar_t* const kAreaNames[DockLayout::kAreaCount] = {L"左側エリア", L"右側エリア", L"上側エリア",
                                                                      L"下側エリア", L"中央エリア"};
    for (std::int32_t area = 0; area < DockLayout::kAreaCount; ++area) {
        const BaseMenu::Item item =
            menu.setRadioCheck(menu.insertItem(kAreaNames[area], [this, area] { setArea(area); }));
        BaseMenu::checkItem(item, layout.area == area);
    }
}

void WindowClient::fillMoveMenu(BaseMenu& menu) {
    BaseMenu move(menu, L"ウィンドウの移動");
    if (!service_) return;
    const std::vector<WindowClient*> sorted = service_->getSortedAreaClients(layout.area);
    const auto found = std::find(sorted.begin(), sorted.end(), this);
    // A panel that is not shown has nothing to move among.
    if (found == sorted.end()) return;
    // Of three panels, the first can only go down, the last only up and the middle one both ways;
    // a single panel is first and last at once, so all four items are disabled.
    const bool several = sorted.size() >= 2;
    const bool first = found == sorted.begin();
    const bool last = found + 1 == sorted.end();
    BaseMenu::enableItem(move.insertItem(L"先頭に移動", [this] { moveToFirst(); }), several && !first);
    BaseMenu::enableItem(move.insertItem(L"上に移動", [this] { moveUp(); }), several && !first);
    BaseMenu::enableItem(move.insertItem(L"下に移動", [this] { moveDown(); }), several && !last);
    BaseMenu::enableItem(move.insertItem(L"最後に移動", [this] { moveToLast(); }), several && !last);
}

void WindowClient::fillGroupItems(BaseMenu& menu) {
    if (flags_ != kDockOnly) menu.insertItem(L"ウィンドウを分離", [this] { setFloating(true); });
    const BaseMenu::Item group = menu.insertItem(L"ウィンドウのグループ化", [this] {
        if (service_) service_->setClientGroup(this, !isGrouped());
    });
    BaseMenu::checkItem(group, isGrouped());
}

// Moves the panel to another area. An ungrouped or floating panel just changes its number, and a
// floating one needs no new layout because it takes up no docked room. A grouped panel must leave
// its old group with a visible member and then take the visible place in the new one.
void WindowClient::setArea(std::int32_t area) {
    if (area < DockArea::kLeft || area > DockArea::kCenter || !service_) return;
    if (!isGrouped() || isFloating()) {
        layout.area = area;
        if (!isFloating()) service_->relayout();
        return;
    }
    // A grouped panel hands its old place to another member and joins the group of the new area.
    if (!isHidden()) {
        // Runs while layout.area is still the old area, because the successor is looked up there.
        // One successor is enough, hence the break.
        for (WindowClient* member : service_->getGroupMembers(layout.area)) {
            if (member == this) continue;
            service_->showInGroup(member);
            member->setVisible(true);
            break;
        }
    }
    layout.area = area;
    layout.group = kNewGroupMember;
    bool joined = false;
    // The panel takes over the box of the member now shown and hides that member, so the group
    // still fills one place. Hidden members are passed over, as their stored boxes need not match
    // the group's place.
    for (WindowClient* member : service_->getGroupMembers(area)) {
        if (member == this || member->isHidden()) continue;
        layout.setFractions(member->layout.fractions());
        member->setVisible(false);
        joined = true;
    }
    // With no visible member to replace, the service has to find room for the panel in the area.
    if (!joined) service_->insertClient(this);
    setVisible(true);
    service_->relayout();
}

// Switches between docked and floating, in a fixed order: leave the group, change the flag, work
// out the new place, post the layout event, rebuild. A call that asks for the present state, or
// for floating a dock-only panel, returns without changes.
void WindowClient::setFloating(bool floating) {
    if (isFloating() == floating || !service_) return;
    if (floating && flags_ == kDockOnly) return;
    if (isGrouped()) {
        // Cleared before the members are fetched, so that the question is whether the group still
        // shows something without this panel. If not, its first member becomes visible, or the
        // place would stay empty.
        layout.group = 0;
        if (isHidden()) setVisible(true);
        const std::vector<WindowClient*> members = service_->getGroupMembers(layout.area);
        const bool anyVisible =
            std::any_of(members.begin(), members.end(), [](const WindowClient* m) { return !m->isHidden(); });
        if (!members.empty() && !anyVisible) members.front()->setVisible(true);
        service_->relayout();
    }
    // Changed only after the group step: when a hidden panel is undocked, setVisible() above must
    // still compute the docked rectangle from which the floating place is taken below.
    layout.floating = floating ? 1 : 0;
    if (floating) {
        // A rectangle that is not on screen keeps the window's last place and size.
        if (rect[2] > 0 && rect[3] > 0 && rect[0] != kHiddenPosition) {
            // The window opens where the panel was: its client area starts below the main window's bar.
            int x = rect[0];
            int y = rect[1];
            // A panel at 0, 100 in a main window whose client area starts at screen point 200, 50
            // gets the floating position 200, 150.
            Platform::Ui::clientToScreen(service_->mainWindow, x, y);
            layout.x = x;
            layout.y = y;
            // A docked size is no stored floating size to warn about: one smaller than any floating window
            // opens the window at its smallest, one larger than the screen at the screen's size.
            const Platform::Ui::Rect screen = Platform::Ui::virtualScreenRect();
            layout.w = floatingExtent(rect[2], screen.width);
            layout.h = floatingExtent(rect[3], screen.height);
        }
    } else {
        // Its former neighbours may have filled the docked room meanwhile, so the service places
        // it anew.
        service_->insertClient(this);
    }
    Event::postEventCommand(Event::EventCommandType::UpdateLayout);
    // The panel is rebuilt: nothing of this object may be touched afterwards.
    recreateClient();
}

// Trades whole boxes, so sizes change hands too: a panel at 0 to 0.3 that swaps with one at 0.3 to
// 1 takes over the larger room as well as the later position.
void WindowClient::swapFractionsWith(WindowClient& other) {
    const DockLayout::Fractions mine = layout.fractions();
    layout.setFractions(other.layout.fractions());
    other.layout.setFractions(mine);
}

void WindowClient::moveUp() {
    if (!service_) return;
    const std::vector<WindowClient*> sorted = service_->getSortedAreaClients(layout.area);
    const auto found = std::find(sorted.begin(), sorted.end(), this);
    // Repeats the conditions under which the menu item is enabled, because the function can also
    // be called directly; found - 1 is valid only past this line.
    if (sorted.size() < 2 || found == sorted.end() || found == sorted.begin()) return;
    swapFractionsWith(**(found - 1));
    // The fractions are put in order first, since relayout() derives the pixel places from them.
    service_->normalizeLayout();
    service_->relayout();
}

void WindowClient::moveDown() {
    if (!service_) return;
    const std::vector<WindowClient*> sorted = service_->getSortedAreaClients(layout.area);
    const auto found = std::find(sorted.begin(), sorted.end(), this);
    if (sorted.size() < 2 || found == sorted.end() || found + 1 == sorted.end()) return;
    swapFractionsWith(**(found + 1));
    service_->normalizeLayout();
    service_->relayout();
}

// Moves the panel to the start or the end of its area while keeping its size; the panels it passes
// shift by its width or height. With A at 0 to 0.3, B at 0.3 to 0.6 and C at 0.6 to 1, one above
// the other, moving C to the front shifts A to 0.4 to 0.7 and B to 0.7 to 1, and C lands at 0 to
// 0.4.
void WindowClient::moveToEnd(bool last) {
    if (!service_) return;
    const std::vector<WindowClient*> members = service_->getAreaClients(layout.area);
    if (members.size() < 2 || std::find(members.begin(), members.end(), this) == members.end()) return;
    const std::int32_t area = layout.area;
    // Taken before a box is shifted; in the example above, the bounds after the shift would start
    // at 0.4 instead of 0.
    const DockLayout::Fractions bounds =
        service_->getAreaBounds([area](const WindowClient& c) { return c.layout.area == area; });
    const DockLayout::Fractions mine = layout.fractions();
    const float width = mine.right - mine.left;
    const float height = mine.bottom - mine.top;
    for (WindowClient* other : members) {
        if (other == this) continue;
        DockLayout::Fractions f = other->layout.fractions();
        // Each axis is judged separately against the panel's old place, so panels in one column
        // share their left and right edges and shift only vertically. Moving to the end mirrors
        // this with the right and bottom edges and a negative shift.
        const float dx = !last ? (f.left < mine.left ? width : 0.0f) : (f.right > mine.right ? -width : 0.0f);
        const float dy = !last ? (f.top < mine.top ? height : 0.0f) : (f.bottom > mine.bottom ? -height : 0.0f);
        f.left += dx;
        f.right += dx;
        f.top += dy;
        f.bottom += dy;
        other->layout.setFractions(f);
    }
    if (!last)
        layout.setFractions({bounds.left, bounds.top, bounds.left + width, bounds.top + height});
    else
        layout.setFractions({bounds.right - width, bounds.bottom - height, bounds.right, bounds.bottom});
    service_->normalizeLayout();
    service_->relayout();
}

void WindowClient::moveToFirst() { moveToEnd(false); }

void WindowClient::moveToLast() { moveToEnd(true); }

}  // namespace Window
