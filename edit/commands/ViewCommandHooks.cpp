/*
 * Keeps one shared hook table, created on first use and emptied by assigning a fresh one.
 */
#include "edit/commands/ViewCommandHooks.h"

namespace Edit {

ViewCommandHooks& ViewCommandHooks::instance() {
    static ViewCommandHooks hooks;
    return hooks;
}

void ViewCommandHooks::reset() { *this = ViewCommandHooks(); }

}  // namespace Edit
