/*
 * Keeps one process-wide recursive mutex, built on first use, which enter locks and leave unlocks
 * once.
 */
#include "platform/draw2d/DrawingLock.h"

#include <mutex>

namespace Platform::Draw2d {

namespace {
std::recursive_mutex& drawingMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}
}  // namespace

void DrawingLock::enter() { drawingMutex().lock(); }
void DrawingLock::leave() { drawingMutex().unlock(); }

}  // namespace Platform::Draw2d
