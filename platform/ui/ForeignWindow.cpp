#include "platform/ui/ForeignWindow.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/ui/DialogRegistry.h"
#include "platform/ui/QtSupport.h"

namespace Platform::Ui {

struct ForeignWindow::State {
    QPointer<QWindow> window;
    QPointer<QWidget> container;
    WindowHandle host = 0;
    Rect geometry;
    bool visible = false;
};

namespace {

bool gEmbedWithoutWindowSystem = false;
bool gNativeIdsWithoutWindowSystem = false;

bool hasNativeIds() { return ForeignWindow::supported() || gNativeIdsWithoutWindowSystem; }

}  // namespace

ForeignWindow::ForeignWindow() : state_(std::make_unique<State>()) {}

ForeignWindow::~ForeignWindow() { detach(); }

bool ForeignWindow::supported() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

std::uintptr_t ForeignWindow::nativeId(WindowHandle window) {
    QWidget* widget = Detail::widgetOf(window);
    if (!hasNativeIds() || !widget) return 0;
    return static_cast<std::uintptr_t>(widget->winId());
}

std::uintptr_t ForeignWindow::nativeIdOfControl(ControlHandle control) {
    const DialogDetail::Record* record = DialogDetail::recordOf(control);
    if (!hasNativeIds() || !record || !record->widget) return 0;
    // The top level is native already; asking a child for its id would make it a native window of its own.
    return static_cast<std::uintptr_t>(record->widget->window()->winId());
}

bool ForeignWindow::attach(WindowHandle host, std::uintptr_t nativeId) {
    detach();
    QWidget* parent = Detail::widgetOf(host);
    if (nativeId == 0 || !parent) return false;
    QWidget* container = nullptr;
    if (supported()) {
        QWindow* window = QWindow::fromWinId(static_cast<WId>(nativeId));
        if (!window) return false;
        // The container reparents the foreign window into itself (what the desktop calls embedding).
        container = QWidget::createWindowContainer(window, parent);
        container->setAttribute(Qt::WA_NativeWindow);
        state_->window = window;
    } else if (gEmbedWithoutWindowSystem) {
        container = new QWidget(parent);
    } else {
        return false;
    }
    container->hide();
    state_->container = container;
    state_->host = host;
    state_->geometry = {};
    state_->visible = false;
    return true;
}

void ForeignWindow::detach() {
    if (state_->window) {
        // Back to the root, hidden first: reparenting a shown window would map it on the desktop, where
        // it would flash up as a stray window of its own. The window is the plug-in's, so it is not
        // destroyed here.
        state_->window->hide();
        state_->window->setParent(nullptr);
    }
    if (state_->container) {
        state_->container->hide();
        state_->container->deleteLater();
    }
    state_->window = nullptr;
    state_->container = nullptr;
    state_->visible = false;
}

bool ForeignWindow::attached() const { return state_->container != nullptr; }

void ForeignWindow::setGeometry(int x, int y, int width, int height) {
    // Client coordinates start below the host's menu bar; the container's start at the widget's top.
    state_->geometry = {x, y, std::max(width, 0), std::max(height, 0)};
    if (state_->container)
        state_->container->setGeometry(x, y + Detail::clientTop(state_->host), state_->geometry.width,
                                       state_->geometry.height);
}

Rect ForeignWindow::geometry() const { return state_->geometry; }

void ForeignWindow::setVisible(bool visible) {
    state_->visible = visible;
    if (state_->container) state_->container->setVisible(visible);
}

bool ForeignWindow::isVisible() const { return state_->visible; }

}  // namespace Platform::Ui

namespace Platform::Ui::Testing {

void embedWithoutWindowSystem(bool on) { Platform::Ui::gEmbedWithoutWindowSystem = on; }
void nativeIdsWithoutWindowSystem(bool on) { Platform::Ui::gNativeIdsWithoutWindowSystem = on; }

}  // namespace Platform::Ui::Testing
