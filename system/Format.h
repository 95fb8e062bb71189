#pragma once
// The one printf-style formatter of the program.
//
// Log lines, error texts and file lines use printf formats ("%s", "%d", "%08X", "%p", "%f" ...). Each
// argument is taken by its own type, so a narrow or wide string may stand behind "%s" in a narrow or a
// wide format alike (converted through UTF-8), a mismatched conversion prints the argument as it is, and a
// missing argument prints nothing. Never hand these formats to the C library's wide functions, where "%s"
// means a narrow string.
//
// Supported: flags "-+ #0", width and precision (also "*"), the length modifiers h hh l ll z j t L I64
// (read and ignored: the argument's own type decides), and the conversions d i u o x X c s S f F e E g G
// p and "%%". "%p" prints 16 upper-case hexadecimal digits without a prefix.
// Thread-safe: pure functions.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace System {

struct FormatArg {
    enum class Kind { Signed, Unsigned, Double, Pointer, Narrow, Wide, Char };
    Kind kind;
    union {
        std::int64_t i;
        std::uint64_t u;
        double d;
        const void* p;
        char32_t c;
    };
    std::string_view narrow;
    std::wstring_view wide;
    int bits = 32;  // width of an integer argument, for %x of negative values

    FormatArg(bool v) : kind(Kind::Signed), i(v ? 1 : 0) {}
    FormatArg(char v) : kind(Kind::Char), c(static_cast<unsigned char>(v)) {}
    FormatArg(wchar_t v) : kind(Kind::Char), c(static_cast<char32_t>(v)) {}
    FormatArg(char16_t v) : kind(Kind::Char), c(v) {}
    FormatArg(char32_t v) : kind(Kind::Char), c(v) {}
    template <typename T>
    requires(std::is_integral_v<T>&& std::is_signed_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, wchar_t> &&
             !std::is_same_v<T, bool>) FormatArg(T v)
        : kind(Kind::Signed), i(v), bits(sizeof(T) * 8) {}
    template <typename T>
    requires(std::is_integral_v<T>&& std::is_unsigned_v<T> && !std::is_same_v<T, bool> &&
             !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>) FormatArg(T v)
        : kind(Kind::Unsigned), u(v), bits(sizeof(T) * 8) {}
    template <typename T>
    requires std::is_enum_v<T> FormatArg(T v) : FormatArg(static_cast<std::underlying_type_t<T>>(v)) {}
    FormatArg(float v) : kind(Kind::Double), d(v) {}
    FormatArg(double v) : kind(Kind::Double), d(v) {}
    FormatArg(long double v) : kind(Kind::Double), d(static_cast<double>(v)) {}
    FormatArg(const char* v) : kind(Kind::Narrow), p(nullptr), narrow(v ? v : "(null)") {}
    FormatArg(char* v) : FormatArg(static_cast<const char*>(v)) {}
    FormatArg(const std::string& v) : kind(Kind::Narrow), p(nullptr), narrow(v) {}
    FormatArg(std::string_view v) : kind(Kind::Narrow), p(nullptr), narrow(v) {}
    FormatArg(const wchar_t* v) : kind(Kind::Wide), p(nullptr), wide(v ? v : L"(null)") {}
    FormatArg(wchar_t* v) : FormatArg(static_cast<const wchar_t*>(v)) {}
    FormatArg(const std::wstring& v) : kind(Kind::Wide), p(nullptr), wide(v) {}
    FormatArg(std::wstring_view v) : kind(Kind::Wide), p(nullptr), wide(v) {}
    FormatArg(std::nullptr_t) : kind(Kind::Pointer), p(nullptr) {}
    template <typename T>
    requires(!std::is_same_v<std::remove_cv_t<T>, char> && !std::is_same_v<std::remove_cv_t<T>, wchar_t>)
        FormatArg(T* v)
        : kind(Kind::Pointer), p(v) {}
};

// Formats into a string of at most maxLength characters (bytes for narrow, characters for wide); a longer
// result is cut. A narrow result is never cut inside a UTF-8 sequence.
std::string formatArgs(std::string_view format, std::span<const FormatArg> args, std::size_t maxLength = SIZE_MAX);
std::wstring formatArgs(std::wstring_view format, std::span<const FormatArg> args, std::size_t maxLength = SIZE_MAX);

template <typename... A>
std::string format(std::string_view fmt, const A&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return formatArgs(fmt, std::span<const FormatArg>(list, sizeof...(A)));
}

template <typename... A>
std::wstring format(std::wstring_view fmt, const A&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return formatArgs(fmt, std::span<const FormatArg>(list, sizeof...(A)));
}

// As format, cut to at most maxLength characters (UTF-8 bytes, never inside a character; UTF-16 units for
// wide text), for the texts that have a length limit, such as log lines and error texts.
template <typename... A>
std::string formatLimited(std::size_t maxLength, std::string_view fmt, const A&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return formatArgs(fmt, std::span<const FormatArg>(list, sizeof...(A)), maxLength);
}

template <typename... A>
std::wstring formatLimited(std::size_t maxLength, std::wstring_view fmt, const A&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return formatArgs(fmt, std::span<const FormatArg>(list, sizeof...(A)), maxLength);
}

// Cuts a UTF-8 string to at most maxBytes bytes without splitting a character.
void cutUtf8(std::string& text, std::size_t maxBytes);

}  // namespace System
