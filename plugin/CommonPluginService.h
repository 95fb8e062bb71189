#pragma once
// The guarded call of foreign code supplied by plug-ins: every call from the host into a plug-in's entry
// point, table function or registered callback goes through callPluginProc, so that a fault inside the
// plug-in becomes an ordinary error of the host (one ERROR line and a thrown exception naming the call,
// the place, the code, the address, the module and the plug-in) instead of ending the program.
//
//     bool ok = Plugin::CommonPluginService::callPluginProc([&] { return table.func_proc(&info); },
//                                                           "table.func_proc", "Plugin::X::run", name);
//
// A C++ exception that leaves the callable (the plug-in's own, or one the host threw into a plug-in
// that did not catch it) is reported the same way with the code 0xE06D7363, under which such exceptions
// travel as structured exceptions; its own text is not kept. Host callbacks handed to foreign code must
// catch their exceptions themselves: unwinding through frames of C code is not defined.
// Re-entrant and thread-safe: the guard keeps its state on the calling thread's stack.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "system/Exception.h"

namespace Plugin {

class CommonPluginService {
public:
    // The code a C++ exception carries when it travels as a structured exception.
    static constexpr std::uint32_t kCppExceptionCode = 0xE06D7363;

    // Runs call() inside the guard and returns its result unchanged. An empty callable counts as a fault
    // inside the guard.
    template <typename F>
    static auto callPluginProc(F&& call, const char* description, const char* place, const std::wstring& pluginName)
        -> std::invoke_result_t<F&> {
        // The callable and the result stay where they are: the guard only takes their address, so a call
        // that does not fault allocates nothing.
        using R = std::invoke_result_t<F&>;
        std::exception_ptr escaped;
        if constexpr (std::is_void_v<R>) {
            auto body = [&call, &escaped] {
                try {
                    call();
                } catch (...) {
                    escaped = std::current_exception();
                }
            };
            System::Exception::guardedPluginCall(description, place, pluginName, body);
            if (escaped) throw escapedException(escaped, description, place, pluginName);
        } else {
            std::optional<R> result;
            auto body = [&call, &escaped, &result] {
                try {
                    result.emplace(call());
                } catch (...) {
                    escaped = std::current_exception();
                }
            };
            System::Exception::guardedPluginCall(description, place, pluginName, body);
            if (escaped) throw escapedException(escaped, description, place, pluginName);
            return std::move(*result);
        }
    }

    // The file name (without folder) of the module holding the address, or "unknown". Keeps no state and
    // does not change the module's reference count.
    static std::wstring resolveModuleName(const void* address);

private:
    // Reports the exception that escaped the callable.
    static System::Exception::Error escapedException(std::exception_ptr escaped, const char* description,
                                                     const char* place, const std::wstring& pluginName);
};

}  // namespace Plugin
