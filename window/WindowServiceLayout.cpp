// The window service's panels: the registry, showing, hiding and grouping, the docked layout and the
// separator drag.
#include <algorithm>
#include <optional>

#include "platform/ui/Window.h"
#include "system/SettingService.h"
#include "window/WindowClient.h"
#include "window/WindowFloating.h"
#include "window/WindowFooter.h"
#include "window/WindowGroupTab.h"
#include "window/WindowService.h"

namespace Window {

namespace {

using DockLayout::Panel;

bool isLaidOut(const WindowClient& client) { return !client.isHidden() && !client.isFloating(); }

std::vector<Panel> snapshotOf(const std::vector<WindowClient*>& clients) {
    std::vector<Panel> panels;
    panels.reserve(clients.size());
    for (const WindowClient* client : clients) {
        panels.push_back(Panel{client->layout.fractions(), client->layout.area, isLaidOut(*client), client->movingEdge,
                               client->fixedEdge});
    }
    return panels;
}

void applySnapshot(const std::vector<WindowClient*>& clients, const std::vector<Panel>& panels) {
    for (std::size_t i = 0; i < clients.size() && i < panels.size(); ++i) {
        WindowClient& client = *clients[i];
        if (client.layout.fractions() != panels[i].fractions) client.layout.setFractions(panels[i].fractions);
        client.movingEdge = panels[i].movingEdge;
        client.fixedEdge = panels[i].fixedEdge;
    }
}

std::vector<WindowClient*> clientsAt(const std::vector<WindowClient*>& clients, const std::vector<std::size_t>& at) {
    std::vector<WindowClient*> result;
    result.reserve(at.size());
    for (std::size_t index : at) result.push_back(clients[index]);
    return result;
}

}  // namespace

// ---- registry -----------------------------------------------------------------------------------------

void WindowService::registerClient(WindowClient* client) {
    if (!client) return;
    const std::wstring title = client->title();
    auto found = clientRegistry.find(title);
    if (found != clientRegistry.end()) {
        found->second.client = client;
    } else {
        const auto order = static_cast<std::uint32_t>(clientRegistry.size());
        clientRegistry.emplace(title, WindowClientReference{client, order, title});
    }
    if (!client->isFloating() && std::find(dockedClients.begin(), dockedClients.end(), client) == dockedClients.end())
        dockedClients.push_back(client);
}

void WindowService::unregisterClient(WindowClient* client) {
    if (!client) return;
    auto found = clientRegistry.find(client->title());
    // A second panel of the same title may hold the record now; it stays.
    if (found != clientRegistry.end() && found->second.client == client) found->second.client = nullptr;
    dockedClients.erase(std::remove(dockedClients.begin(), dockedClients.end(), client), dockedClients.end());
    if (hoveredTabOwner_ == client) hoveredTabOwner_ = nullptr;
    if (tabDragOwner_ == client) tabDragOwner_ = nullptr;
    if (std::find(separatorClients.begin(), separatorClients.end(), client) != separatorClients.end()) {
        separatorClients.clear();
        separatorDragging_ = false;
    }
}

std::vector<const WindowService::WindowClientReference*> WindowService::clientReferences() const {
    std::vector<const WindowClientReference*> result;
    result.reserve(clientRegistry.size());
    for (const auto& [title, reference] : clientRegistry) result.push_back(&reference);
    std::sort(result.begin(), result.end(), [](const auto* a, const auto* b) { return a->order < b->order; });
    return result;
}

WindowClient* WindowService::findClient(const std::wstring& title) const {
    const auto found = clientRegistry.find(title);
    return found == clientRegistry.end() ? nullptr : found->second.client;
}

// ---- showing, hiding, grouping ------------------------------------------------------------------------

std::vector<WindowClient*> WindowService::getGroupMembers(std::int32_t area) const {
    std::vector<WindowClient*> members;
    for (WindowClient* client : dockedClients)
        if (client->isGrouped() && client->layout.area == area && !client->isFloating()) members.push_back(client);
    return members;
}

void WindowService::toggleClient(WindowClient* client) {
    if (!client) return;
    if (!client->isFloating()) {
        if (client->isHidden()) {
            if (client->isGrouped())
                showInGroup(client);
            else
                insertClient(client);
        } else if (client->isGrouped()) {
            // The hidden members keep the group's place.
            for (WindowClient* member : getGroupMembers(client->layout.area))
                if (member != client && member->isHidden()) member->layout.setFractions(client->layout.fractions());
        }
    }
    client->setVisible(client->isHidden());
    updateLayout();
}

void WindowService::showInGroup(WindowClient* client) {
    if (!client) return;
    bool replaced = false;
    for (WindowClient* member : getGroupMembers(client->layout.area)) {
        if (member == client || member->isHidden()) continue;
        client->layout.setFractions(member->layout.fractions());
        member->setVisible(false);
        replaced = true;
    }
    if (!replaced) insertClient(client);
}

void WindowService::setClientGroup(WindowClient* client, bool grouped) {
    if (!client) return;
    if (!grouped) {
        client->layout.group = 0;
        if (client->isHidden()) client->setVisible(true);
    } else {
        client->layout.group = client->layout.group + WindowClient::kNewGroupMember;
    }
    const std::vector<WindowClient*> members = getGroupMembers(client->layout.area);
    if (grouped) {
        if (client->isHidden()) client->setVisible(true);
        for (WindowClient* member : members)
            if (member != client && !member->isHidden()) member->setVisible(false);
    }
    const bool anyVisible =
        std::any_of(members.begin(), members.end(), [](const WindowClient* m) { return !m->isHidden(); });
    if (!members.empty() && !anyVisible) members.front()->setVisible(true);
    relayout();
}

// ---- docked layout ------------------------------------------------------------------------------------

DockLayout::Metrics WindowService::dockedMetrics() const {
    return DockLayout::Metrics{dockedWidth, dockedHeight, DockLayout::usableSeparator(Setting::WindowSeparatorSize)};
}

void WindowService::onResize(std::int32_t width, std::int32_t height) {
    const DockLayout::Metrics metrics =
        DockLayout::dockedArea(width, height, Setting::WindowSeparatorSize, Setting::FooterHeight);
    dockedWidth = metrics.width;
    dockedHeight = metrics.height;
    layoutDockedClients();
}

void WindowService::relayout() {
    // The client area: below the menu bar, which the window's geometry includes.
    const Platform::Ui::Rect client = Platform::Ui::clientRect(mainWindow);
    onResize(client.width, client.height);
}

void WindowService::updateLayout() {
    relayout();
    std::vector<WindowClient*> floating;
    for (const WindowClientReference* reference : clientReferences())
        if (reference->client && reference->client->isFloating()) floating.push_back(reference->client);
    for (WindowClient* client : floating) {
        const WindowFloating* window = client->floatingWindow();
        const WindowHandle handle = window ? window->window() : 0;
        if (!client->isHidden()) {
            if (handle && !Platform::Ui::isWindowVisible(handle))
                Platform::Ui::showWindow(handle, Platform::Ui::ShowCommand::Show);
            client->updateRect(true);
        } else if (handle && Platform::Ui::isWindowVisible(handle)) {
            Platform::Ui::showWindow(handle, Platform::Ui::ShowCommand::Hide);
        }
    }
}

void WindowService::layoutDockedClients() {
    normalizeLayout();
    // One draw over the whole window: every docked panel with its tab strip, the footer and the layout's
    // strips and frames, so that the window shows the new layout complete at the one end of the draw.
    std::optional<DrawScope> scope;
    if (windowTarget()) scope.emplace(*this, 0, 0, inputRect_[2], inputRect_[3], true);
    // A copy: a panel's move or paint must not change the list under the walk.
    const std::vector<WindowClient*> clients = dockedClients;
    for (WindowClient* client : clients) {
        if (!isLaidOut(*client)) continue;
        client->updateRect(true);
        if (std::find(dockedClients.begin(), dockedClients.end(), client) == dockedClients.end()) continue;
        if (WindowGroupTab::Strip* strip = client->groupTab(); strip && !client->isHidden())
            paintGroupTab(*client, *strip);
    }
    paintLayoutAndFooter();
}

void WindowService::normalizeLayout() {
    std::vector<Panel> panels = snapshotOf(dockedClients);
    DockLayout::normalize(panels);
    applySnapshot(dockedClients, panels);
}

void WindowService::insertClient(WindowClient* client) {
    if (!client) return;
    std::vector<WindowClient*> clients = dockedClients;
    auto found = std::find(clients.begin(), clients.end(), client);
    // A floating panel that docks is not in the docked list yet.
    if (found == clients.end()) found = clients.insert(clients.end(), client);
    std::vector<Panel> panels = snapshotOf(clients);
    DockLayout::insert(panels, static_cast<std::size_t>(found - clients.begin()));
    applySnapshot(clients, panels);
}

std::vector<WindowClient*> WindowService::getAreaClients(std::int32_t area) const {
    return clientsAt(dockedClients, DockLayout::areaPanels(snapshotOf(dockedClients), area));
}

std::vector<WindowClient*> WindowService::getSortedAreaClients(std::int32_t area) const {
    return clientsAt(dockedClients, DockLayout::sortedAreaPanels(snapshotOf(dockedClients), area));
}

DockLayout::Fractions WindowService::getAreaBounds(const std::function<bool(const WindowClient&)>& predicate) const {
    std::vector<WindowClient*> matching;
    for (WindowClient* client : dockedClients)
        if (predicate(*client)) matching.push_back(client);
    return DockLayout::areaBounds(snapshotOf(matching), [](const Panel&) { return true; });
}

std::vector<DockLayout::DrawOp> WindowService::drawBackground() const {
    const bool anyVisible =
        std::any_of(dockedClients.begin(), dockedClients.end(), [](const WindowClient* c) { return isLaidOut(*c); });
    return DockLayout::backgroundOps(dockedMetrics(), anyVisible);
}

std::vector<DockLayout::DrawOp> WindowService::drawSeparators() const {
    std::vector<DockLayout::DrawnPanel> drawn;
    for (const WindowClient* client : dockedClients) {
        if (!isLaidOut(*client)) continue;
        const bool focused = separatorDragging_ && std::find(separatorClients.begin(), separatorClients.end(),
                                                             client) != separatorClients.end();
        drawn.push_back(DockLayout::DrawnPanel{
            DockLayout::PixelRect{client->rect[0], client->rect[1], client->rect[2], client->rect[3]},
            client->groupTabHeight(), focused});
    }
    return DockLayout::separatorOps(drawn, dockedMetrics());
}

void WindowService::drawFooter() {
    if (footer_) footer_->draw();
}

void WindowService::paintLayout() {
    if (!layoutPainter) return;
    std::vector<DockLayout::DrawOp> ops = drawBackground();
    const std::vector<DockLayout::DrawOp> separators = drawSeparators();
    ops.insert(ops.end(), separators.begin(), separators.end());
    layoutPainter(ops);
}

void WindowService::paintLayoutAndFooter() {
    // The footer strip begins on the bottom line of the empty window's frame and covers it; the separators
    // and the panels' frames go over the footer.
    const std::vector<DockLayout::DrawOp> background = drawBackground();
    if (layoutPainter && !background.empty()) layoutPainter(background);
    drawFooter();
    const std::vector<DockLayout::DrawOp> separators = drawSeparators();
    if (layoutPainter && !separators.empty()) layoutPainter(separators);
}

// ---- separators ---------------------------------------------------------------------------------------

SeparatorDrag::State WindowService::separatorState() const {
    SeparatorDrag::State state;
    state.horizontal = separatorHorizontal;
    state.position = separatorPosition;
    for (const WindowClient* client : separatorClients) {
        const auto found = std::find(dockedClients.begin(), dockedClients.end(), client);
        // A panel that left the docked list ends the drag.
        if (found == dockedClients.end()) return SeparatorDrag::State{};
        state.list.push_back(static_cast<std::size_t>(found - dockedClients.begin()));
    }
    return state;
}

void WindowService::takeSeparatorState(const SeparatorDrag::State& state) {
    separatorHorizontal = state.horizontal;
    separatorPosition = state.position;
    separatorClients = clientsAt(dockedClients, state.list);
}

bool WindowService::hitTestSeparator(std::int32_t x, std::int32_t y) {
    std::vector<Panel> panels = snapshotOf(dockedClients);
    SeparatorDrag::State state;
    const bool hit = SeparatorDrag::hitTestSeparator(panels, dockedMetrics(), x, y, state);
    takeSeparatorState(state);
    return hit;
}

bool WindowService::collectSeparatorClients() {
    std::vector<Panel> panels = snapshotOf(dockedClients);
    SeparatorDrag::State state = separatorState();
    const bool ok = SeparatorDrag::collectSeparatorClients(panels, state);
    applySnapshot(dockedClients, panels);
    takeSeparatorState(state);
    return ok;
}

WindowService::SeparatorInput WindowService::separatorMouseMove(std::int32_t x, std::int32_t y) {
    SeparatorInput input;
    // Hovering only asks for the cursor: it never arms a drag.
    std::vector<Panel> panels = snapshotOf(dockedClients);
    SeparatorDrag::State state;
    if (SeparatorDrag::hitTestSeparator(panels, dockedMetrics(), x, y, state)) {
        input.handled = true;
        input.cursor = SeparatorDrag::sizeCursor(state);
        input.cursorChanged = true;
    }
    return input;
}

WindowService::SeparatorInput WindowService::separatorLeftDown(std::int32_t x, std::int32_t y) {
    SeparatorInput input;
    separatorDragging_ = false;
    if (!hitTestSeparator(x, y) || !collectSeparatorClients()) {
        separatorClients.clear();
        return input;
    }
    separatorDragging_ = true;
    input.handled = true;
    input.cursor = separatorHorizontal ? SeparatorDrag::Cursor::kSizeNorthSouth : SeparatorDrag::Cursor::kSizeWestEast;
    input.cursorChanged = true;
    paintLayout();
    return input;
}

WindowService::SeparatorInput WindowService::separatorMouseDrag(std::int32_t dx, std::int32_t dy) {
    SeparatorInput input;
    if (separatorClients.empty()) return input;
    SeparatorDrag::State state = separatorState();
    if (state.list.empty()) {
        separatorClients.clear();
        separatorDragging_ = false;
        input.dragEnded = true;
        input.cursorChanged = true;
        return input;
    }
    std::vector<Panel> panels = snapshotOf(dockedClients);
    const SeparatorDrag::DragResult result = SeparatorDrag::dragSeparator(panels, dockedMetrics(), state, dx, dy);
    applySnapshot(dockedClients, panels);
    takeSeparatorState(state);
    input.handled = true;
    input.cursor = result.cursor;
    input.cursorChanged = result.cursorChanged;
    if (result.ended) {
        separatorDragging_ = false;
        input.dragEnded = true;
    } else if (result.swapped) {
        input.originMoved = true;
        input.originX = result.grabX;
        input.originY = result.grabY;
    }
    if (result.moved) layoutDockedClients();
    return input;
}

void WindowService::separatorCaptureEnd() {
    if (separatorClients.empty()) return;
    separatorClients.clear();
    separatorDragging_ = false;
    paintLayout();
}

}  // namespace Window
