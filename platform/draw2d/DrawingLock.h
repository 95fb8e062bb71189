#pragma once
// The one drawing lock of the process. Every draw on a shared render target (the one that draws text,
// figures, SVG documents and masks into GPU textures) happens between enter and leave, on whatever
// thread; window targets, which only the main thread draws, need not take it. The lock is recursive, so a
// drawing routine may take it again inside a caller's scope.
// Thread-safe.

namespace Platform::Draw2d {

class DrawingLock {
public:
    static void enter();
    static void leave();
};

// Holds the drawing lock for its lifetime.
class DrawingLockScope {
public:
    DrawingLockScope() { DrawingLock::enter(); }
    ~DrawingLockScope() { DrawingLock::leave(); }
    DrawingLockScope(const DrawingLockScope&) = delete;
    DrawingLockScope& operator=(const DrawingLockScope&) = delete;
};

}  // namespace Platform::Draw2d
