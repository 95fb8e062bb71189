/*
 * Log lines go into one list under mutex_, and the readers take the same lock and return copies,
 * so a result stays unchanged by later lines or clear().
 */
#include "support/LogCapture.h"

#include "system/Log.h"

namespace Test {

LogCapture::LogCapture() {
    // The handler keeps this, so the destructor has to replace it before the members go.
    System::Log::setHandler([this](const System::Log::Type& type, const char* place, const char* message) {
        std::lock_guard lock(mutex_);
        entries_.push_back({type.name, place, message});
    });
}

LogCapture::~LogCapture() { System::Log::setHandler(System::Log::defaultHandler); }

std::vector<LogEntry> LogCapture::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<LogEntry> LogCapture::ofType(const std::string& type) const {
    std::lock_guard lock(mutex_);
    std::vector<LogEntry> out;
    for (const auto& e : entries_)
        if (e.type == type) out.push_back(e);
    return out;
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace Test
