#include "platform/ui/Menu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <deque>
#include <string>
#include <unordered_map>

#include "platform/ui/Application.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/Input.h"
#include "platform/ui/QtSupport.h"

namespace Platform::Ui {

namespace {

constexpr std::size_t kKeptMenus = 64;

std::deque<std::function<std::uint32_t(const MenuItems&)>> scriptedChoices;
std::deque<std::function<void()>> scriptedInputs;
std::deque<MenuItems> shownMenus;

// Fills a toolkit menu from items. Every action carries its command id; radio items of one menu share an
// exclusive group so that the style draws them as radio buttons (their state is ours, set at every fill).
void fillMenu(QMenu& menu, const MenuItems& items, const std::function<void(QAction*, std::uint32_t)>& onAction) {
    QActionGroup* radios = nullptr;
    for (const MenuItem& item : items) {
        switch (item.kind) {
            case MenuItem::Kind::Separator:
                menu.addSeparator();
                break;
            case MenuItem::Kind::SubMenu: {
                QMenu* sub = menu.addMenu(Detail::toQString(item.text));
                sub->setEnabled(item.enabled);
                // The entry itself can show a mark (the group that holds the current choice).
                if (item.checked || item.radioCheck) {
                    sub->menuAction()->setCheckable(true);
                    sub->menuAction()->setChecked(item.checked);
                }
                if (item.radioCheck) {
                    if (!radios) radios = new QActionGroup(&menu);
                    radios->addAction(sub->menuAction());
                }
                fillMenu(*sub, item.children, onAction);
                break;
            }
            case MenuItem::Kind::Command: {
                QAction* action = menu.addAction(Detail::toQString(item.text));
                action->setData(QVariant::fromValue<quint32>(item.id));
                action->setEnabled(item.enabled);
                if (item.checked || item.radioCheck) {
                    action->setCheckable(true);
                    action->setChecked(item.checked);
                }
                if (item.radioCheck) {
                    if (!radios) radios = new QActionGroup(&menu);
                    radios->addAction(action);
                }
                if (onAction) onAction(action, item.id);
                break;
            }
        }
    }
}

MenuItems readMenu(const QMenu& menu) {
    MenuItems items;
    for (QAction* action : menu.actions()) {
        MenuItem item;
        item.text = Detail::fromQString(action->text());
        item.enabled = action->isEnabled();
        if (action->isSeparator()) {
            item.kind = MenuItem::Kind::Separator;
            item.text.clear();
        } else if (QMenu* sub = action->menu()) {
            item.kind = MenuItem::Kind::SubMenu;
            item.enabled = sub->isEnabled() && action->isEnabled();
            item.checked = action->isChecked();
            item.radioCheck = action->actionGroup() != nullptr;
            item.children = readMenu(*sub);
        } else {
            item.kind = MenuItem::Kind::Command;
            item.id = action->data().toUInt();
            item.checked = action->isChecked();
            item.radioCheck = action->actionGroup() != nullptr;
        }
        items.push_back(std::move(item));
    }
    return items;
}

QAction* findAction(const QMenu& menu, std::uint32_t id) {
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) continue;
        if (QMenu* sub = action->menu()) {
            if (QAction* found = findAction(*sub, id)) return found;
        } else if (action->data().toUInt() == id) {
            return action;
        }
    }
    return nullptr;
}

// An action that can be chosen: enabled, and every menu above it enabled.
bool choosable(const QAction* action) {
    if (!action || !action->isEnabled()) return false;
    for (QObject* up = action->parent(); up; up = up->parent()) {
        if (auto* menu = qobject_cast<QMenu*>(up); menu && !menu->isEnabled()) return false;
    }
    return true;
}

// Where a popup menu opened at the point lies: its top-left corner at the point where it fits; where it
// would cross the right or bottom edge of the screen it opens to the left of or above the point instead
// (as a desktop menu does, so the pointer stays outside it), and never past the left or top edge.
QPoint popupPosition(QMenu& menu, int x, int y) {
    const QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return QPoint(x, y);
    menu.ensurePolished();
    const QSize size = menu.sizeHint();
    const QRect area = screen->availableGeometry();
    int left = x;
    int top = y;
    if (left + size.width() > area.x() + area.width()) left = std::max(area.x(), x - size.width());
    if (top + size.height() > area.y() + area.height()) top = std::max(area.y(), y - size.height());
    return QPoint(left, top);
}

// An open menu takes the keyboard, so the program's windows never see the keys pressed or released
// meanwhile; the key state the program reads (isKeyDown) follows them here, so that a key let go while a
// menu was open reads as up once it has closed.
class MenuKeyState : public QObject {
public:
    static void watch() {
        static QPointer<MenuKeyState> installed;
        if (installed || !QCoreApplication::instance()) return;
        installed = new MenuKeyState(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(installed);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && qobject_cast<QMenu*>(watched)) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            Detail::noteModifiers(key->modifiers());
            // A modifier's own event carries the state before it; the key itself says what it is now.
            const std::uint32_t code = virtualKeyFromQtKey(key->key(), key->modifiers().testFlag(Qt::KeypadModifier));
            if (code != 0) Detail::noteKey(code, type == QEvent::KeyPress);
        }
        return false;
    }

private:
    using QObject::QObject;
};

void logMenu(const MenuItems& items, const std::string& indent) {
    for (const MenuItem& item : items) {
        if (item.kind == MenuItem::Kind::Separator) continue;
        Detail::logLine(indent + Detail::toQString(item.text).toStdString());
        if (item.kind == MenuItem::Kind::SubMenu) logMenu(item.children, indent + "  ");
    }
}

// The bar of one window: the toolkit's bar (a child of the window's widget, so it goes with it), kept across
// the window's width.
class MenuBarRecord : public QObject {
public:
    MenuBarRecord(WindowHandle window, QWidget* host, MenuBarSource source)
        : window_(window), host_(host), source_(std::move(source)) {
        MenuKeyState::watch();
        bar_ = new QMenuBar(host);
        host->installEventFilter(this);
        place();
        bar_->show();
    }
    ~MenuBarRecord() override {
        if (host_) host_->removeEventFilter(this);
        delete bar_.data();
        Detail::setClientTop(window_, 0);
    }
    MenuBarRecord(const MenuBarRecord&) = delete;
    MenuBarRecord& operator=(const MenuBarRecord&) = delete;

    void rebuild() {
        if (!bar_) return;
        bar_->clear();
        for (const QPointer<QMenu>& old : menus_) delete old.data();
        menus_.clear();
        const MenuItems items = source_.items ? source_.items() : MenuItems{};
        for (std::size_t i = 0; i < items.size(); ++i) {
            auto* menu = new QMenu(Detail::toQString(items[i].text), bar_);
            menu->setEnabled(items[i].enabled);
            bar_->addMenu(menu);
            menus_.push_back(menu);
            QObject::connect(menu, &QMenu::aboutToShow, this, [this, i] { refill(i); });
            fill(*menu, items[i].children, {i});
        }
        place();
    }

    // The menu at the index as it is about to open: the owner refreshes, then it is filled anew.
    void refill(std::size_t index) {
        Detail::runGuarded([&] {
            if (source_.beforeOpen) source_.beforeOpen();
            const MenuItems items = source_.items ? source_.items() : MenuItems{};
            if (index >= menus_.size() || !menus_[index] || index >= items.size()) return;
            QMenu& menu = *menus_[index];
            menu.setTitle(Detail::toQString(items[index].text));
            menu.setEnabled(items[index].enabled);
            fill(menu, items[index].children, {index});
        });
    }

    // A sub-menu (path: the bar index, then the positions of its entries down to it) as it is about to
    // open: the owner refreshes as for a menu of the bar, the menus already open show the new states, and
    // the sub-menu is filled anew, so that what changed while its parent was open (a list grown by a
    // backup) shows in it.
    void refillSubMenu(const std::vector<std::size_t>& path) {
        Detail::runGuarded([&] {
            if (source_.beforeOpen) source_.beforeOpen();
            const MenuItems items = source_.items ? source_.items() : MenuItems{};
            if (path.empty() || path[0] >= menus_.size() || !menus_[path[0]] || path[0] >= items.size()) return;
            QMenu* menu = menus_[path[0]].data();
            const MenuItem* entry = &items[path[0]];
            for (std::size_t depth = 1; depth < path.size(); ++depth) {
                updateInPlace(*menu, entry->children);
                const std::size_t position = path[depth];
                const QList<QAction*> actions = menu->actions();
                if (position >= entry->children.size() || position >= static_cast<std::size_t>(actions.size())) return;
                const MenuItem& child = entry->children[position];
                QMenu* sub = actions[static_cast<qsizetype>(position)]->menu();
                if (child.kind != MenuItem::Kind::SubMenu || !sub) return;
                menu = sub;
                entry = &child;
            }
            menu->setEnabled(entry->enabled);
            fill(*menu, entry->children, path);
        });
    }

    int height() const { return bar_ ? bar_->height() : 0; }
    bool altEnabled = true;
    bool active() const { return bar_ && (bar_->activeAction() || bar_->hasFocus()); }
    QMenu* menuAt(std::size_t index) const { return index < menus_.size() ? menus_[index].data() : nullptr; }
    std::size_t menuCount() const { return menus_.size(); }
    QMenuBar* bar() const { return bar_.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == host_ && event->type() == QEvent::Resize) place();
        return false;
    }

private:
    // Across the top of the window, as high as its titles need.
    void place() {
        if (!bar_ || !host_) return;
        const int height = bar_->sizeHint().height();
        bar_->setGeometry(0, 0, host_->width(), height);
        Detail::setClientTop(window_, height);
    }

    void fill(QMenu& menu, const MenuItems& items, const std::vector<std::size_t>& path) {
        for (QMenu* sub : menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete sub;
        menu.clear();
        const WindowHandle window = window_;
        fillMenu(menu, items, [window](QAction* action, std::uint32_t id) {
            // As a desktop menu does: the command arrives as a message once the menu has closed.
            QObject::connect(action, &QAction::triggered, action,
                             [window, id] { postMessage(window, Message::Command, id, 0); });
        });
        watchSubMenus(menu, items, path);
    }

    // Every sub-menu refreshes as it opens, as the menus of the bar do.
    void watchSubMenus(QMenu& menu, const MenuItems& items, const std::vector<std::size_t>& path) {
        const QList<QAction*> actions = menu.actions();
        for (std::size_t k = 0; k < items.size() && k < static_cast<std::size_t>(actions.size()); ++k) {
            QMenu* sub = actions[static_cast<qsizetype>(k)]->menu();
            if (items[k].kind != MenuItem::Kind::SubMenu || !sub) continue;
            std::vector<std::size_t> subPath = path;
            subPath.push_back(k);
            QObject::connect(sub, &QMenu::aboutToShow, this, [this, subPath] { refillSubMenu(subPath); });
            watchSubMenus(*sub, items[k].children, subPath);
        }
    }

    // An open menu takes the refreshed texts and states of its entries where they still line up with it.
    static void updateInPlace(QMenu& menu, const MenuItems& items) {
        const QList<QAction*> actions = menu.actions();
        for (std::size_t k = 0; k < items.size() && k < static_cast<std::size_t>(actions.size()); ++k) {
            QAction* action = actions[static_cast<qsizetype>(k)];
            const MenuItem& item = items[k];
            if (action->isSeparator() || item.kind == MenuItem::Kind::Separator) continue;
            if ((item.kind == MenuItem::Kind::SubMenu) != (action->menu() != nullptr)) continue;
            if (item.kind == MenuItem::Kind::Command && action->data().toUInt() != item.id) continue;
            action->setText(Detail::toQString(item.text));
            if (QMenu* sub = action->menu()) {
                sub->setEnabled(item.enabled);
            } else {
                action->setEnabled(item.enabled);
            }
            if (action->isCheckable()) action->setChecked(item.checked);
        }
    }

    WindowHandle window_;
    QPointer<QWidget> host_;
    QPointer<QMenuBar> bar_;
    std::vector<QPointer<QMenu>> menus_;
    MenuBarSource source_;
};

std::unordered_map<WindowHandle, std::unique_ptr<MenuBarRecord>>& menuBars() {
    static std::unordered_map<WindowHandle, std::unique_ptr<MenuBarRecord>> bars;
    return bars;
}

MenuBarRecord* barOf(WindowHandle window) {
    auto& bars = menuBars();
    const auto found = bars.find(window);
    if (found == bars.end()) return nullptr;
    // A window destroyed meanwhile took its widget and the bar with it.
    if (!Detail::widgetOf(window)) {
        bars.erase(found);
        return nullptr;
    }
    return found->second.get();
}

}  // namespace

std::uint32_t trackPopupMenu(const MenuItems& items, int x, int y, WindowHandle owner) {
    if (!isMainThread() || !ensureApplication()) return 0;
    // The menu takes the mouse: the press that opened it never sees its release, and a dialog control
    // that held the mouse (a list view dragging a row) loses it as a window does.
    releaseCapture();
    releaseAnyControlCapture();
    MenuKeyState::watch();
    QMenu menu(Detail::widgetOf(owner));
    fillMenu(menu, items, {});
    if (isUnattended() && !scriptedInputs.empty()) {
        // The menu runs its own loop as on a desktop; the scripted user acts once it is on screen.
        const std::function<void()> input = std::move(scriptedInputs.front());
        scriptedInputs.pop_front();
        shownMenus.push_back(readMenu(menu));
        while (shownMenus.size() > kKeptMenus) shownMenus.pop_front();
        // Nothing to choose: no menu opens (the toolkit would hold the input with an invisible one).
        if (items.empty()) return 0;
        QTimer::singleShot(0, &menu, [&menu, input] {
            // What the desktop reports of the menu's showing (its taking of the keys) arrives first, as it
            // does before any user can act on a menu.
            QCoreApplication::processEvents();
            Detail::runGuarded([&] {
                if (input) input();
            });
            // Dismissed a turn later, so that what the loop had waiting is handled while the menu is open.
            QTimer::singleShot(0, &menu, [&menu] {
                if (menu.isVisible()) menu.close();
            });
        });
        Detail::ModalScope modal([&menu] { menu.close(); });
        QAction* chosen = menu.exec(popupPosition(menu, x, y));
        return chosen ? chosen->data().toUInt() : 0;
    }
    if (isUnattended()) {
        MenuItems shown = readMenu(menu);
        std::uint32_t chosen = 0;
        if (!scriptedChoices.empty()) {
            const auto choose = std::move(scriptedChoices.front());
            scriptedChoices.pop_front();
            if (choose) chosen = choose(shown);
        } else {
            Detail::logLine("popup menu (dismissed, unattended):");
            logMenu(shown, "  ");
        }
        shownMenus.push_back(std::move(shown));
        while (shownMenus.size() > kKeptMenus) shownMenus.pop_front();
        if (chosen == 0) return 0;
        return choosable(findAction(menu, chosen)) ? chosen : 0;
    }
    if (items.empty()) return 0;
    Detail::ModalScope modal([&menu] { menu.close(); });
    QAction* chosen = menu.exec(popupPosition(menu, x, y));
    return chosen ? chosen->data().toUInt() : 0;
}

bool setMenuBar(WindowHandle window, MenuBarSource source) {
    QWidget* host = Detail::widgetOf(window);
    if (!host) {
        errno = EBADF;
        return false;
    }
    auto& bars = menuBars();
    bars.erase(window);
    auto record = std::make_unique<MenuBarRecord>(window, host, std::move(source));
    record->rebuild();
    bars.emplace(window, std::move(record));
    return true;
}

bool updateMenuBar(WindowHandle window) {
    MenuBarRecord* record = barOf(window);
    if (!record) return false;
    record->rebuild();
    return true;
}

bool removeMenuBar(WindowHandle window) {
    if (!barOf(window)) return false;
    menuBars().erase(window);
    return true;
}

bool hasMenuBar(WindowHandle window) { return barOf(window) != nullptr; }

bool setMenuBarAltEnabled(WindowHandle window, bool enabled) {
    MenuBarRecord* record = barOf(window);
    if (!record) return false;
    record->altEnabled = enabled;
    return true;
}

int menuBarHeight(WindowHandle window) {
    const MenuBarRecord* record = barOf(window);
    return record ? record->height() : 0;
}

namespace Detail {

void endMenuBarAlt() {
    // The toolkit's bar takes a release of Alt as a lone Alt unless something else happened while it was
    // held; it watches the application's events for a change of activation among them, so one such event
    // to an object of no concern ends the gesture.
    QObject nobody;
    QEvent event(QEvent::ActivationChange);
    QCoreApplication::sendEvent(&nobody, &event);
}

bool menuBarTakesAlt(WindowHandle window) {
    const MenuBarRecord* record = barOf(window);
    return !record || record->altEnabled;
}

}  // namespace Detail

}  // namespace Platform::Ui

namespace Platform::Ui::Testing {

void scriptPopupMenuChoice(std::function<std::uint32_t(const MenuItems& shown)> choose) {
    scriptedChoices.push_back(std::move(choose));
}

void scriptPopupMenuInput(std::function<void()> input) { scriptedInputs.push_back(std::move(input)); }

namespace {

QMenu* openPopupMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

}  // namespace

bool sendPopupMenuKey(int qtKey, const std::wstring& text) {
    QMenu* menu = openPopupMenu();
    if (!menu) return false;
    const QString typed = Detail::toQString(text);
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, typed);
    QCoreApplication::sendEvent(menu, &press);
    // The press may have ended the menu, or opened a sub-menu that takes the release.
    if (QMenu* now = openPopupMenu()) {
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(now, &release);
    }
    return true;
}

bool sendPopupMenuKeyRelease(int qtKey) {
    QMenu* menu = openPopupMenu();
    if (!menu) return false;
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &release);
    return true;
}

bool sendPopupMenuClick(int x, int y, bool rightButton) {
    QMenu* menu = openPopupMenu();
    if (!menu) return false;
    const QPointF global(x, y);
    const QPointF local = menu->mapFromGlobal(global);
    // The pointer comes over the item first, as a hand moves it there.
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &move);
    QPointer<QMenu> target(menu);
    const Qt::MouseButton button = rightButton ? Qt::RightButton : Qt::LeftButton;
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &press);
    if (!target) return true;
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target.data(), &release);
    return true;
}

std::optional<Rect> openPopupMenuRect() {
    const QMenu* menu = openPopupMenu();
    if (!menu) return std::nullopt;
    const QRect frame = menu->frameGeometry();
    return Rect{frame.x(), frame.y(), frame.width(), frame.height()};
}

std::optional<Rect> openPopupMenuItemRect(const std::wstring& text) {
    const QMenu* menu = openPopupMenu();
    if (!menu) return std::nullopt;
    for (QAction* action : menu->actions()) {
        if (Detail::fromQString(action->text().section(QLatin1Char('\t'), 0, 0)) != text) continue;
        const QRect local = menu->actionGeometry(action);
        const QPoint topLeft = menu->mapToGlobal(local.topLeft());
        return Rect{topLeft.x(), topLeft.y(), local.width(), local.height()};
    }
    return std::nullopt;
}

Rect popupMenuScreenRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect area = screen->availableGeometry();
    return Rect{area.x(), area.y(), area.width(), area.height()};
}

std::vector<MenuItems> takePopupMenus() {
    std::vector<MenuItems> result(std::make_move_iterator(shownMenus.begin()),
                                  std::make_move_iterator(shownMenus.end()));
    shownMenus.clear();
    return result;
}

std::optional<MenuItems> openMenuBarMenu(WindowHandle window, int index) {
    MenuBarRecord* record = barOf(window);
    if (!record || index < 0 || static_cast<std::size_t>(index) >= record->menuCount()) return std::nullopt;
    QMenu* menu = record->menuAt(static_cast<std::size_t>(index));
    if (!menu) return std::nullopt;
    // What a click on the title starts: the menu announces that it is about to show.
    emit menu->aboutToShow();
    MenuItems items = readMenu(*menu);
    emit menu->aboutToHide();
    return items;
}

std::optional<MenuItems> openMenuBarSubMenu(WindowHandle window, int index, const std::vector<std::wstring>& path) {
    MenuBarRecord* record = barOf(window);
    if (!record || index < 0 || static_cast<std::size_t>(index) >= record->menuCount()) return std::nullopt;
    QMenu* menu = record->menuAt(static_cast<std::size_t>(index));
    for (const std::wstring& text : path) {
        if (!menu) return std::nullopt;
        QMenu* found = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->menu() && Detail::fromQString(action->text()) == text) found = action->menu();
        }
        menu = found;
    }
    if (!menu || path.empty()) return std::nullopt;
    // What hovering its entry starts: the sub-menu announces that it is about to show.
    emit menu->aboutToShow();
    MenuItems items = readMenu(*menu);
    emit menu->aboutToHide();
    return items;
}

bool clickMenuBarTitle(WindowHandle window, int index) {
    MenuBarRecord* record = barOf(window);
    if (!record || index < 0 || static_cast<std::size_t>(index) >= record->menuCount()) return false;
    QMenu* menu = record->menuAt(static_cast<std::size_t>(index));
    QMenuBar* bar = record->bar();
    if (!menu || !bar) return false;
    const QRect title = bar->actionGeometry(menu->menuAction());
    if (title.isEmpty()) return false;
    const QPointF local = title.center();
    const QPointF global = bar->mapToGlobal(local);
    QPointer<QMenuBar> target(bar);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    if (!target) return true;
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target.data(), &release);
    return true;
}

bool chooseMenuBarItem(WindowHandle window, std::uint32_t id) {
    MenuBarRecord* record = barOf(window);
    if (!record) return false;
    for (std::size_t i = 0; i < record->menuCount(); ++i) {
        QMenu* menu = record->menuAt(i);
        if (!menu || !menu->isEnabled()) continue;
        QAction* action = findAction(*menu, id);
        if (!choosable(action)) continue;
        action->trigger();
        return true;
    }
    return false;
}

bool isMenuBarActive(WindowHandle window) {
    const MenuBarRecord* record = barOf(window);
    return record && record->active();
}

void resetMenus() {
    scriptedChoices.clear();
    scriptedInputs.clear();
    shownMenus.clear();
}

}  // namespace Platform::Ui::Testing
