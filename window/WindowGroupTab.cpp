/*
 * Turns the grouped panels of one area into equal tabs and maps pointer positions back to panels.
 * The order lives in the panels' own group values, not in the strip: each operation collects the
 * members afresh from the window service. The strip itself remembers just the hovered member and
 * whether a drag is running; presses, drags and the context menu act on that hovered member and
 * drop it once it has left the group. Painting and dragging write the group values back as a
 * gapless sequence.
 */
#include "window/WindowGroupTab.h"

#include <algorithm>
#include <cmath>

#include "window/WindowClient.h"
#include "window/WindowService.h"
#include "window/model/BaseMenu.h"

namespace Window::WindowGroupTab {

std::vector<WindowClient*> collectMembers(const WindowService& service, std::int32_t area) {
    std::vector<WindowClient*> members = service.getGroupMembers(area);
    // A stable sort keeps members with equal group values in the service's order, so their tabs do
    // not change places between calls.
    std::stable_sort(members.begin(), members.end(),
                     [](const WindowClient* a, const WindowClient* b) { return a->layout.group < b->layout.group; });
    return members;
}

// Values 1, 2 and 10001 become 1, 2 and 3. The distinct numbers also matter to drag, where
// swapping two equal values would change nothing.
void renumberMembers(const std::vector<WindowClient*>& members) {
    std::int32_t number = 1;
    for (WindowClient* member : members) member->layout.group = number++;
}

DockLayout::PixelRect stripRect(const WindowClient& owner) {
    const std::int32_t height = owner.groupTabHeight();
    return DockLayout::PixelRect{owner.rect[0], owner.rect[1] - height, owner.rect[2], height};
}

// The width is the difference of two rounded-down edges, so neighbouring tabs meet without gaps
// and the last ends at the strip's edge: 100 pixels for 3 tabs give widths 33, 33 and 34.
Span tabSpan(std::size_t index, std::size_t count, std::int32_t stripWidth) {
    if (count == 0) return {};
    const auto w = static_cast<std::int64_t>(stripWidth);
    const auto n = static_cast<std::int64_t>(count);
    const auto i = static_cast<std::int64_t>(index);
    const std::int64_t left = w * i / n;
    return Span{static_cast<std::int32_t>(left), static_cast<std::int32_t>(w * (i + 1) / n - left)};
}

std::int64_t memberAt(std::int32_t x, std::size_t count, std::int32_t stripWidth) {
    if (count == 0 || stripWidth <= 0) return -1;
    const std::int64_t at = static_cast<std::int64_t>(x) * static_cast<std::int64_t>(count) / stripWidth;
    // A pointer beyond either end counts as the nearest end tab, which also keeps the result a
    // valid index: with 3 tabs in 100 pixels, x = 50 gives 1 and x = 250 gives 7, held at 2.
    return std::clamp<std::int64_t>(at, 0, static_cast<std::int64_t>(count) - 1);
}

Point labelOrigin(std::int32_t tabWidth, std::int32_t tabHeight, float labelWidth, float labelHeight) {
    const auto width = static_cast<std::int32_t>(std::ceil(labelWidth));
    const auto height = static_cast<std::int32_t>(std::ceil(labelHeight));
    // A label too wide for its tab starts at 2 and runs over on the right; one that is too tall
    // gets a negative y.
    return Point{std::max((tabWidth - width) / 2, 2), (tabHeight - height) / 2};
}

std::vector<WindowClient*> Strip::refreshMembers() {
    WindowService* service = owner_.service();
    if (!service) return {};
    std::vector<WindowClient*> members = collectMembers(*service, owner_.layout.area);
    renumberMembers(members);
    return members;
}

WindowClient* Strip::memberUnder(std::int32_t x) {
    WindowService* service = owner_.service();
    if (!service) return nullptr;
    const std::vector<WindowClient*> members = collectMembers(*service, owner_.layout.area);
    const std::int64_t at = memberAt(x, members.size(), stripRect(owner_).width);
    return at < 0 ? nullptr : members[static_cast<std::size_t>(at)];
}

WindowClient* Strip::hoveredMember() {
    if (!hovered_) return nullptr;
    // The member under the pointer may have left the group since (ungrouped, floated and rebuilt, gone
    // with its plug-in): it is no hovered member any more, and only its address is looked at here.
    WindowService* service = owner_.service();
    // Without a service the list is empty, so the hovered member is forgotten as well.
    const std::vector<WindowClient*> members =
        service ? collectMembers(*service, owner_.layout.area) : std::vector<WindowClient*>{};
    if (std::find(members.begin(), members.end(), hovered_) == members.end()) hovered_ = nullptr;
    return hovered_;
}

// While a tab is dragged, call drag instead: this would move the hover to the member under x, and
// drag would then find nothing to swap.
bool Strip::mouseMove(std::int32_t x) {
    WindowClient* under = memberUnder(x);
    const bool changed = under != hovered_;
    hovered_ = under;
    return changed;
}

Strip::Press Strip::leftDown(std::int32_t x) {
    // A press with no earlier move over the strip has no hovered member yet, so x decides.
    if (!hoveredMember()) hovered_ = memberUnder(x);
    if (!hovered_) return Press::kNothing;
    if (hovered_ == &owner_) {
        dragging_ = true;
        return Press::kDragStarted;
    }
    WindowService* service = owner_.service();
    if (!service || !hovered_->isHidden()) return Press::kNothing;
    // The member takes the owner's place; the owner (and this strip with it) is hidden.
    WindowClient* member = hovered_;
    // Cleared before the toggle, so that the strip holds no hover while the panels change.
    hovered_ = nullptr;
    service->toggleClient(member);
    return Press::kShown;
}

// The two tabs trade places and those between stay: dragging the first of A, B, C onto the third
// gives C, B, A. The dragged tab then lies under the pointer, so further moves within it return
// false.
bool Strip::drag(std::int32_t x) {
    if (!dragging_ || !hoveredMember()) return false;
    WindowClient* under = memberUnder(x);
    if (!under || under == hovered_) return false;
    const std::int32_t group = under->layout.group;
    under->layout.group = hovered_->layout.group.value();
    hovered_->layout.group = group;
    refreshMembers();
    return true;
}

bool Strip::fillContextMenu(BaseMenu& menu, std::int32_t x) {
    if (!hoveredMember()) hovered_ = memberUnder(x);
    if (!hovered_) return false;
    hovered_->fillAreaItems(menu);
    menu.insertSeparator();
    // The move items come from the owner, whichever tab was hit; the other items belong to the
    // hovered member.
    owner_.fillMoveMenu(menu);
    hovered_->fillGroupItems(menu);
    return true;
}

const char* Strip::labelColor(const WindowClient* member) const { return member == &owner_ ? "Text" : "TextDisable"; }

std::vector<DockLayout::DrawOp> Strip::paintOps() {
    using DockLayout::DrawOp;
    const DockLayout::PixelRect strip = stripRect(owner_);
    if (strip.width < 1 || strip.height < 1) return {};
    const auto f = [](std::int32_t v) { return static_cast<float>(v); };
    std::vector<DrawOp> ops;
    ops.push_back(DrawOp{DrawOp::Kind::kFill, f(strip.left), f(strip.top), f(strip.left + strip.width),
                         f(strip.top + strip.height), "Grouping", 1.0f});
    // Painting renumbers the group values, so it changes the panels' layout; a strip without area
    // returns before this.
    const std::vector<WindowClient*> members = refreshMembers();
    for (std::size_t i = 0; i < members.size(); ++i) {
        const Span span = tabSpan(i, members.size(), strip.width);
        const float left = f(strip.left + span.left);
        const float right = f(strip.left + span.left + span.width);
        const float top = f(strip.top);
        const float bottom = f(strip.top + strip.height);
        const WindowClient* member = members[i];
        // The hovered member is only compared by address with the current members, so one that has
        // left the group matches no tab.
        if (member == &owner_)
            ops.push_back(DrawOp{DrawOp::Kind::kFill, left, top, right, bottom, "GroupingSelect", 1.0f});
        else if (member == hovered_ && member->isHidden())
            ops.push_back(DrawOp{DrawOp::Kind::kFill, left, top, right, bottom, "GroupingHover", 1.0f});
        const bool dragged = dragging_ && member == hovered_;
        // Pushed after the tab's fill, so that the frame is drawn over it.
        ops.push_back(DrawOp{DrawOp::Kind::kFrame, left, top, right, bottom, dragged ? "BorderFocus" : "WindowBorder",
                             dragged ? 2.0f : 1.0f});
    }
    return ops;
}

}  // namespace Window::WindowGroupTab
