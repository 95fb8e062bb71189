/*
 * Holds the one installed host as a borrowed pointer that is never deleted here; the owner query
 * and modal runs go through it.
 */
#include "system/ModalHost.h"

namespace Dialog {

namespace {

ModalHost* installedHost = nullptr;

}  // namespace

void setModalHost(ModalHost* host) { installedHost = host; }

ModalHost* modalHost() { return installedHost; }

Platform::Ui::WindowHandle modalOwner() { return installedHost ? installedHost->owner() : 0; }

void runModal(const std::function<void()>& show) {
    if (installedHost)
        installedHost->runModal(show);
    else
        show();
}

}  // namespace Dialog
