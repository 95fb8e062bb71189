#pragma once
// The logging functions. Every call names a place (as a rule the calling method qualified by its class)
// and a printf-style message (see system/Format.h). The message is cut to 1023 characters, wide texts are
// converted to the system's code page, and (type, place, message) goes to one process-wide handler. The
// logger service installs its handler while it exists; before and after, lines are dropped.
// Any thread may log, and any thread may replace the handler while others log: setHandler returns once the
// lines that were going through the old handler are done (not when called from inside a handler, which
// must not count on that).

#include <cstdint>
#include <functional>
#include <string>

#include "system/Format.h"

namespace System::Log {

struct Type {
    const char* name;
    std::int32_t level;
    std::uint32_t color;  // 0xRRGGBB, set by the logger from style.conf
};

extern Type VERBOSE;
extern Type INFO;
extern Type PLUGIN;
extern Type SCRIPT;
extern Type WARN;
extern Type ERROR;

// Level names of the threshold scale, index 0 ("NONE") to 4 ("ERROR").
extern const char* const levelNames[5];

using Handler = std::function<void(const Type& type, const char* place, const char* message)>;

// The process-wide handler every line goes to: defaultHandler (which drops the line) from program start,
// the logger's while it exists. Replaced only through setHandler, which takes the function over.
void defaultHandler(const Type& type, const char* place, const char* message);
void setHandler(Handler function);

// Passes a finished line to the handler.
void emit(const Type& type, const char* place, const std::string& message);

// "[%02d/%02d %02d:%02d:%02d] [%s] [%s] %s\n" with the local time, cut to 1023 bytes.
std::string formatLine(const char* typeName, const char* place, const char* message);

inline constexpr std::size_t kMessageLimit = 1023;

// Helpers of the templates below: wide texts to the system's code page.
std::string wideMessage(const std::wstring& message);
std::string placeText(const std::wstring& place);

template <typename... A>
void verbose(const char* place, const char* fmt, const A&... args) {
    emit(VERBOSE, place, formatLimited(kMessageLimit, fmt, args...));
}
template <typename... A>
void verbose(const char* place, const wchar_t* fmt, const A&... args) {
    emit(VERBOSE, place, wideMessage(formatLimited(kMessageLimit, std::wstring_view(fmt), args...)));
}
template <typename... A>
void info(const char* place, const char* fmt, const A&... args) {
    emit(INFO, place, formatLimited(kMessageLimit, fmt, args...));
}
template <typename... A>
void info(const char* place, const wchar_t* fmt, const A&... args) {
    emit(INFO, place, wideMessage(formatLimited(kMessageLimit, std::wstring_view(fmt), args...)));
}
template <typename... A>
void warn(const char* place, const char* fmt, const A&... args) {
    emit(WARN, place, formatLimited(kMessageLimit, fmt, args...));
}
template <typename... A>
void warn(const char* place, const wchar_t* fmt, const A&... args) {
    emit(WARN, place, wideMessage(formatLimited(kMessageLimit, std::wstring_view(fmt), args...)));
}
template <typename... A>
void error(const char* place, const char* fmt, const A&... args) {
    emit(ERROR, place, formatLimited(kMessageLimit, fmt, args...));
}
template <typename... A>
void error(const char* place, const wchar_t* fmt, const A&... args) {
    emit(ERROR, place, wideMessage(formatLimited(kMessageLimit, std::wstring_view(fmt), args...)));
}
template <typename... A>
void script(const std::wstring& name, const char* fmt, const A&... args) {
    emit(SCRIPT, placeText(name).c_str(), formatLimited(kMessageLimit, fmt, args...));
}
template <typename... A>
void script(const std::wstring& name, const wchar_t* fmt, const A&... args) {
    emit(SCRIPT, placeText(name).c_str(), wideMessage(formatLimited(kMessageLimit, std::wstring_view(fmt), args...)));
}

// Plain text, not a format (the plug-in host's log handles use it).
void write(const Type& type, const std::wstring& place, const std::wstring& text);

}  // namespace System::Log
