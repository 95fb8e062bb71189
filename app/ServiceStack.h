#pragma once
// App::ServiceStack: the guards of the program's services, held in the order of acquisition and released in
// exactly the reverse order. A singleton service is held by its System::Singleton guard; services that are
// not singletons (the explorer panels) are held by an owning guard of their own.
// Main thread only.

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "system/Singleton.h"

namespace App {

class ServiceStack {
public:
    struct Guard {
        virtual ~Guard() = default;
    };

    ServiceStack() = default;
    ~ServiceStack() { releaseAll(); }
    ServiceStack(const ServiceStack&) = delete;
    ServiceStack& operator=(const ServiceStack&) = delete;

    // Acquires the singleton T; when its constructor throws, nothing is held and the exception passes on.
    template <typename T>
    void acquire() {
        guards_.reserve(guards_.size() + 1);
        guards_.push_back(std::make_unique<SingletonGuard<T>>());
    }
    // Holds an object that is not a singleton.
    void hold(std::unique_ptr<Guard> guard) {
        guards_.reserve(guards_.size() + 1);
        guards_.push_back(std::move(guard));
    }

    // Releases every guard, the last acquired first.
    void releaseAll() noexcept { releaseDownTo(0); }
    // Releases the guards acquired after the first count, the last acquired first.
    void releaseDownTo(std::size_t count) noexcept {
        while (guards_.size() > count) guards_.pop_back();
    }
    std::size_t size() const noexcept { return guards_.size(); }

private:
    template <typename T>
    struct SingletonGuard : Guard {
        System::Singleton<T> singleton;
    };

    std::vector<std::unique_ptr<Guard>> guards_;
};

}  // namespace App
