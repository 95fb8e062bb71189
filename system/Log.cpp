#include "system/Log.h"

#include <ctime>
#include <mutex>

#include "system/Utf8.h"

namespace System::Log {

Type VERBOSE{"VERBOSE", 1, 0xCCCCCC};
Type INFO{"INFO", 2, 0xFFFFFF};
Type PLUGIN{"PLUGIN", 2, 0x7FFF7F};
Type SCRIPT{"SCRIPT", 2, 0x7FFF7F};
Type WARN{"WARN", 3, 0xFFFF7F};
Type ERROR{"ERROR", 4, 0xFF7F7F};

const char* const levelNames[5] = {"NONE", "VERBOSE", "INFO", "WARN", "ERROR"};

namespace {
// Built on first use, so that a line logged from another static initialiser finds it.
Handler& handlerStorage() {
    static Handler stored = defaultHandler;
    return stored;
}
}  // namespace

const Handler& handler() { return handlerStorage(); }

void defaultHandler(const Type&, const char*, const char*) {}

void setHandler(Handler function) { handlerStorage() = function ? std::move(function) : Handler(defaultHandler); }

void emit(const Type& type, const char* place, const std::string& message) {
    const Handler& current = handler();
    if (current) current(type, place ? place : "", message.c_str());
}

std::string formatLine(const char* typeName, const char* place, const char* message) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return formatLimited(1023, "[%02d/%02d %02d:%02d:%02d] [%s] [%s] %s\n", local.tm_mon + 1, local.tm_mday,
                         local.tm_hour, local.tm_min, local.tm_sec, typeName, place, message);
}

void write(const Type& type, const std::wstring& place, const std::wstring& text) {
    emit(type, toAnsiString(place).c_str(), toAnsiString(text));
}

std::string wideMessage(const std::wstring& message) { return toAnsiString(message); }

std::string placeText(const std::wstring& place) { return toAnsiString(place); }

}  // namespace System::Log
