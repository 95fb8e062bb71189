#pragma once
// One platform handle (a file descriptor here), owned: closed when the owner is destroyed, also during
// exception unwinding. Movable, not copyable. Not thread-safe: one owner uses it.

namespace System {

class Handle {
public:
    static constexpr int null = -1;

    Handle() = default;
    explicit Handle(int handle) : handle_(handle < 0 ? null : handle) {}
    ~Handle() { close(); }
    Handle(Handle&& other) noexcept : handle_(other.release()) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    int get() const { return handle_; }
    bool isNull() const { return handle_ == null; }
    explicit operator bool() const { return !isNull(); }

    // Closes the handle when it is not null and makes it null.
    void close();
    // Gives the handle up without closing it.
    int release() {
        const int handle = handle_;
        handle_ = null;
        return handle;
    }
    // Closes the current handle and takes another.
    void reset(int handle) {
        close();
        handle_ = handle < 0 ? null : handle;
    }

private:
    int handle_ = null;
};

}  // namespace System
