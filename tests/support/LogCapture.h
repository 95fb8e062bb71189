#pragma once
// Collects every log line while it exists (installs itself as the log handler, puts the dropping handler
// back at destruction). Use on the main test thread only.

#include <mutex>
#include <string>
#include <vector>

namespace Test {

struct LogEntry {
    std::string type;
    std::string place;
    std::string message;
};

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> entries() const;
    // Entries of one type ("ERROR", "WARN", ...).
    std::vector<LogEntry> ofType(const std::string& type) const;
    std::size_t count(const std::string& type) const { return ofType(type).size(); }
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

}  // namespace Test
