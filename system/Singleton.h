#pragma once
// One global instance and one reference count per service or panel class.
//
// A System::Singleton<T> object is a guard: constructing it creates T (value-initialised) when there is
// none and counts a reference; destroying it drops the reference and destroys T at zero. Only the entry
// function holds guards; code everywhere else reads System::Singleton<T>::instance().
// Main thread only: guards are created and destroyed there, and no worker creates or releases services.

#include <memory>
#include <string>
#include <typeinfo>

#include "system/Exception.h"

namespace System {

template <typename T>
class Singleton {
public:
    Singleton() {
        if (!instance_) {
            // The pointer is set only once the constructor has returned.
            T* created = new T();
            instance_ = created;
        }
        ++count_;
    }
    ~Singleton() {
        if (--count_ == 0 && instance_) {
            T* old = instance_;
            delete old;
            instance_ = nullptr;
        }
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static T* instance() { return instance_; }
    static int count() { return count_; }

    // Rebuilds a panel in place (the count stays); panelName names the class in the error text, e.g.
    // "Component::EditComponent". A panel with setVisible(bool) is shown again.
    static void recreateInstance(const char* panelName) {
        if (!instance_) {
            const std::string place = std::string("System::Singleton<class ") + panelName + ">::recreateInstance";
            throw Exception::fromMessage(place.c_str(), "singleton instance not created.", nullptr);
        }
        T* old = instance_;
        instance_ = nullptr;
        delete old;
        instance_ = new T();
        if constexpr (requires(T & t) { t.setVisible(true); }) instance_->setVisible(true);
    }

private:
    static inline T* instance_ = nullptr;
    static inline int count_ = 0;
};

}  // namespace System
