/*
 * Expands a printf-style format against typed arguments. run copies literal text, parses each
 * directive into a Spec and passes it with the next argument to formatArgument, which looks at the
 * argument's kind first and the conversion letter second. The formatter it picks builds one
 * field's text, and Writer::pad adds the fill and appends it to the output. The narrow overload
 * cuts the result by bytes, the wide one by UTF-16 units; both cut after the whole text is built,
 * so the limit bounds the result and not the work.
 */
#include "system/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "system/Utf8.h"

namespace System {
namespace {

// One parsed directive. A width or precision of -1 means not given, which differs from 0: "%.0d"
// of 0 prints nothing, "%d" prints 0. formatArgument fills some Specs by position, so the order of
// the fields matters.
struct Spec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = -1;
    int precision = -1;
    char conv = 0;
};

// Everything is produced as UTF-8 first and widened at the end for wide formats.
class Writer {
public:
    std::string out;

    // visible is the body's length in characters, which for UTF-8 text can be less than its bytes.
    // Left alignment takes precedence over zero fill.
    void pad(std::string_view body, const Spec& s, std::size_t visible, bool numeric) {
        const std::size_t width = s.width < 0 ? 0 : static_cast<std::size_t>(s.width);
        if (visible >= width) {
            out += body;
            return;
        }
        const std::size_t fill = width - visible;
        if (s.left) {
            out += body;
            out.append(fill, ' ');
        } else if (s.zero && numeric) {
            // Zeros go between the sign or "0x" prefix and the digits.
            std::size_t prefix = 0;
            // For "%08d", "-42" has prefix 1 and fill 5 and becomes "-0000042"; for "%#08x",
            // "0x2a" becomes "0x00002a".
            if (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) prefix = 1;
            if (body.size() >= prefix + 2 && body[prefix] == '0' &&
                (body[prefix + 1] == 'x' || body[prefix + 1] == 'X'))
                prefix += 2;
            out += body.substr(0, prefix);
            out.append(fill, '0');
            out += body.substr(prefix);
        } else {
            out.append(fill, ' ');
            out += body;
        }
    }
};

std::size_t utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void formatString(Writer& w, const Spec& s, std::string_view text) {
    if (s.precision >= 0) {
        // Precision counts characters, never cutting inside one.
        std::size_t chars = 0, i = 0;
        while (i < text.size() && chars < static_cast<std::size_t>(s.precision)) {
            // Takes a lead byte and then its continuation bytes, so i stays on a character
            // boundary: "aé" with precision 2 moves i to 1, then 3.
            ++i;
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
            ++chars;
        }
        text = text.substr(0, i);
    }
    Spec noZero = s;
    noZero.zero = false;
    w.pad(text, noZero, utf8Length(text), false);
}

// Reduces the argument to a sign and an unsigned magnitude, then joins sign, prefix and digits and
// leaves the fill to pad.
void formatInteger(Writer& w, const Spec& s, const FormatArg& a) {
    bool negative = false;
    std::uint64_t magnitude = 0;
    const bool isSigned = s.conv == 'd' || s.conv == 'i';
    if (a.kind == FormatArg::Kind::Signed) {
        if (isSigned) {
            negative = a.i < 0;
            // Negating as unsigned keeps the lowest int64 value in range: its magnitude 2^63 has
            // no signed counterpart.
            magnitude = negative ? 0 - static_cast<std::uint64_t>(a.i) : static_cast<std::uint64_t>(a.i);
        } else {
            magnitude = static_cast<std::uint64_t>(a.i);
            // The argument was sign-extended to 64 bits; the mask restores its own width, so an
            // int of -1 prints as ffffffff under "%x". At 64 bits the shift would be undefined,
            // hence the test.
            if (a.bits < 64) magnitude &= (std::uint64_t{1} << a.bits) - 1;
        }
    } else if (a.kind == FormatArg::Kind::Unsigned) {
        magnitude = a.u;
    } else if (a.kind == FormatArg::Kind::Char) {
        magnitude = a.c;
    } else if (a.kind == FormatArg::Kind::Pointer) {
        magnitude = reinterpret_cast<std::uintptr_t>(a.p);
    } else if (a.kind == FormatArg::Kind::Double) {
        const double t = std::trunc(a.d);
        negative = isSigned && t < 0;
        const double m = std::fabs(t);
        magnitude = m >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(m);
    }

    int base = 10;
    if (s.conv == 'x' || s.conv == 'X') base = 16;
    if (s.conv == 'o') base = 8;
    // The longest result is 22 octal digits, so to_chars cannot run out of room and r.ec needs no
    // check.
    char digits[72];
    auto r = std::to_chars(digits, digits + sizeof digits, magnitude, base);
    std::string body;
    std::string num(digits, r.ptr);
    if (s.conv == 'X')
        std::transform(num.begin(), num.end(), num.begin(), [](char c) { return (char)std::toupper(c); });
    if (s.precision >= 0) {
        // Precision is a minimum digit count: "%.5d" of 42 gives 00042, and an explicit 0 prints
        // no digits for the value 0.
        if (s.precision == 0 && magnitude == 0) num.clear();
        if (num.size() < static_cast<std::size_t>(s.precision)) num.insert(0, s.precision - num.size(), '0');
    }
    if (negative)
        body = "-";
    else if (isSigned && s.plus)
        body = "+";
    else if (isSigned && s.space)
        body = " ";
    if (s.alt && magnitude != 0) {
        if (base == 16) body += s.conv == 'X' ? "0X" : "0x";
        // Octal gets its leading 0 only where precision zeros have not supplied one: 8 gives 010
        // under "%#o" and stays 0010 under "%#.4o".
        if (base == 8 && (num.empty() || num[0] != '0')) body += "0";
    }
    body += num;
    Spec sp = s;
    // A precision switches zero fill off: "%08.3d" of 5 gives five spaces and 005.
    if (s.precision >= 0) sp.zero = false;
    w.pad(body, sp, body.size(), true);
}

void formatDouble(Writer& w, const Spec& s, double v) {
    char conv = s.conv;
    const bool upper = conv == 'F' || conv == 'E' || conv == 'G';
    const int precision = s.precision < 0 ? 6 : s.precision;
    std::string body;
    // signbit rather than v < 0 keeps the minus of -0.0; the digits are made from the magnitude,
    // so the sign is added once, below.
    const bool negative = std::signbit(v);
    const double m = std::fabs(v);
    std::string num;
    if (std::isnan(v)) {
        num = "nan";
    } else if (std::isinf(v)) {
        num = "inf";
    } else {
        char buffer[512];
        std::to_chars_result r{};
        switch (conv) {
            case 'e':
            case 'E':
                r = std::to_chars(buffer, buffer + sizeof buffer, m, std::chars_format::scientific, precision);
                break;
            case 'g':
            case 'G':
                r = std::to_chars(buffer, buffer + sizeof buffer, m, std::chars_format::general,
                                  precision == 0 ? 1 : precision);
                break;
            default:
                r = std::to_chars(buffer, buffer + sizeof buffer, m, std::chars_format::fixed, precision);
                break;
        }
        if (r.ec != std::errc()) {
            num = "inf";
        } else {
            num.assign(buffer, r.ptr);
            if (s.alt && precision == 0 && num.find('.') == std::string::npos && (conv == 'f' || conv == 'F'))
                num += '.';
        }
    }
    if (upper) std::transform(num.begin(), num.end(), num.begin(), [](char c) { return (char)std::toupper(c); });
    if (negative)
        body = "-";
    else if (s.plus)
        body = "+";
    else if (s.space)
        body = " ";
    body += num;
    // inf and nan are not numeric for pad, so "%06f" of infinity is filled with spaces, not zeros.
    w.pad(body, s, body.size(), std::isfinite(v));
}

void formatPointer(Writer& w, const Spec& s, const FormatArg& a) {
    std::uint64_t value = 0;
    if (a.kind == FormatArg::Kind::Pointer)
        value = reinterpret_cast<std::uintptr_t>(a.p);
    else if (a.kind == FormatArg::Kind::Signed || a.kind == FormatArg::Kind::Unsigned)
        value = a.u;
    char digits[17];
    // Takes four bits at a time from the low end, filling right to left; 0x1F gives fourteen zeros
    // and 1F.
    for (int i = 15; i >= 0; --i) {
        digits[i] = "0123456789ABCDEF"[value & 15];
        value >>= 4;
    }
    digits[16] = 0;
    Spec sp = s;
    sp.zero = false;
    w.pad(std::string_view(digits, 16), sp, 16, false);
}

void formatArgument(Writer& w, const Spec& s, const FormatArg& a) {
    using K = FormatArg::Kind;
    // The argument's type decides where it and the conversion disagree.
    switch (a.kind) {
        case K::Narrow:
            formatString(w, s, a.narrow);
            return;
        case K::Wide:
            formatString(w, s, wideToUtf8(a.wide));
            return;
        default:
            break;
    }
    switch (s.conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            // A double behind an integer conversion is printed as "%.0f", which rounds: 2.7 gives
            // 3. The precision in the format is dropped.
            if (a.kind == K::Double)
                formatDouble(w, Spec{s.left, s.plus, s.space, s.alt, s.zero, s.width, 0, 'f'}, a.d);
            else
                formatInteger(w, s, a);
            return;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            // Integers are converted, so "%.1f" of 3 gives 3.0; characters and pointers print as
            // plain integers without the precision.
            if (a.kind == K::Double)
                formatDouble(w, s, a.d);
            else if (a.kind == K::Signed)
                formatDouble(w, s, static_cast<double>(a.i));
            else if (a.kind == K::Unsigned)
                formatDouble(w, s, static_cast<double>(a.u));
            else
                formatInteger(w, Spec{s.left, s.plus, s.space, s.alt, s.zero, s.width, -1, 'd'}, a);
            return;
        case 'p':
            formatPointer(w, s, a);
            return;
        case 'c': {
            char32_t c = a.kind == K::Char ? a.c : static_cast<char32_t>(a.u);
            std::wstring one(1, static_cast<wchar_t>(c));
            formatString(w, Spec{s.left, false, false, false, false, s.width, -1, 's'}, wideToUtf8(one));
            return;
        }
        default: {
            // %s with a number prints the number as %d / %g would.
            Spec sp = s;
            // Precision meant for text must not reach the number: "%.2s" of 3.14159 prints
            // 3.14159, where "%.2g" would give 3.1. Unknown conversion letters land here too.
            sp.precision = -1;
            if (a.kind == K::Double) {
                sp.conv = 'g';
                formatDouble(w, sp, a.d);
            } else if (a.kind == K::Pointer) {
                formatPointer(w, sp, a);
            } else if (a.kind == K::Char) {
                std::wstring one(1, static_cast<wchar_t>(a.c));
                formatString(w, s, wideToUtf8(one));
            } else {
                sp.conv = a.kind == K::Unsigned ? 'u' : 'd';
                formatInteger(w, sp, a);
            }
            return;
        }
    }
}

// Value for a "*" width or precision. Strings and pointers count as 0, and 64-bit integers keep
// only their low 32 bits.
int argumentAsInt(const FormatArg& a) {
    switch (a.kind) {
        case FormatArg::Kind::Signed:
            return static_cast<int>(a.i);
        case FormatArg::Kind::Unsigned:
            return static_cast<int>(a.u);
        case FormatArg::Kind::Double:
            return static_cast<int>(a.d);
        case FormatArg::Kind::Char:
            return static_cast<int>(a.c);
        default:
            return 0;
    }
}

// Runs over a UTF-8 format (a wide format is converted first: the conversions are ASCII).
std::string run(std::string_view f, std::span<const FormatArg> args) {
    Writer w;
    w.out.reserve(f.size() + 16 * args.size());
    // next moves forward only, in the order the directive reads its values: "%*.*f" takes width,
    // precision and then the number.
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < f.size()) {
        const std::size_t percent = f.find('%', i);
        if (percent == std::string_view::npos) {
            w.out += f.substr(i);
            break;
        }
        w.out += f.substr(i, percent - i);
        i = percent + 1;
        if (i >= f.size()) {
            w.out += '%';
            break;
        }
        if (f[i] == '%') {
            w.out += '%';
            ++i;
            continue;
        }
        Spec s;
        // Flags may come in any order or repeat. A 0 is a flag only before the width: "%08X" sets
        // zero and width 8, while the 0 in "%10d" belongs to the width.
        for (; i < f.size(); ++i) {
            const char c = f[i];
            if (c == '-')
                s.left = true;
            else if (c == '+')
                s.plus = true;
            else if (c == ' ')
                s.space = true;
            else if (c == '#')
                s.alt = true;
            else if (c == '0')
                s.zero = true;
            else
                break;
        }
        if (i < f.size() && f[i] == '*') {
            s.width = next < args.size() ? argumentAsInt(args[next++]) : 0;
            if (s.width < 0) {
                // A negative "*" width asks for left alignment: -8 becomes left with width 8.
                s.left = true;
                s.width = -s.width;
            }
            ++i;
        } else {
            while (i < f.size() && f[i] >= '0' && f[i] <= '9') s.width = std::max(s.width, 0) * 10 + (f[i++] - '0');
        }
        if (i < f.size() && f[i] == '.') {
            ++i;
            s.precision = 0;
            if (i < f.size() && f[i] == '*') {
                s.precision = next < args.size() ? argumentAsInt(args[next++]) : 0;
                // A negative "*" precision counts as not given, so "%.*f" falls back to 6
                // decimals.
                if (s.precision < 0) s.precision = -1;
                ++i;
            } else {
                while (i < f.size() && f[i] >= '0' && f[i] <= '9') s.precision = s.precision * 10 + (f[i++] - '0');
            }
        }
        // Length modifiers carry no meaning here: the argument's own type decides.
        while (i < f.size()) {
            const char c = f[i];
            if (c == 'h' || c == 'l' || c == 'z' || c == 'j' || c == 't' || c == 'L' || c == 'q' || c == 'w') {
                ++i;
            } else if (c == 'I') {
                ++i;
                // Both digits must go with the I: in "%I64d" the 6 would otherwise be taken as the
                // conversion letter.
                if (f.substr(i, 2) == "64" || f.substr(i, 2) == "32") i += 2;
            } else {
                break;
            }
        }
        if (i >= f.size()) break;
        s.conv = f[i++];
        if (s.conv == 'S' || s.conv == 'Z') s.conv = 's';
        if (s.conv == 'C') s.conv = 'c';
        if (s.conv == 'n') {
            // Nothing is written through the argument; it is only skipped, so that later
            // directives keep their own arguments.
            ++next;
            continue;
        }
        if (next >= args.size()) continue;  // a missing argument prints nothing
        formatArgument(w, s, args[next++]);
    }
    // A member is not moved implicitly on return; without std::move the whole text would be
    // copied.
    return std::move(w.out);
}

}  // namespace

void cutUtf8(std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return;
    // Back to the start of the character the limit falls into (at most three bytes). Bytes that are no
    // UTF-8 (a run of stray continuation bytes) are cut at the limit itself, not back to nothing.
    const auto continues = [&text](std::size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
    // text[end] is the first byte to drop and exists because size exceeds maxBytes. Limit 3 on
    // "a€" (61 E2 82 AC) steps back from AC over 82 to E2, leaving "a".
    std::size_t end = maxBytes;
    for (int back = 0; back < 3 && end > 0 && continues(end); ++back) --end;
    if (continues(end)) end = maxBytes;
    text.resize(end);
}

std::string formatArgs(std::string_view format, std::span<const FormatArg> args, std::size_t maxLength) {
    std::string out = run(format, args);
    cutUtf8(out, maxLength);
    return out;
}

std::wstring formatArgs(std::wstring_view format, std::span<const FormatArg> args, std::size_t maxLength) {
    std::wstring out = utf8ToWide(run(wideToUtf8(format), args));
    // The limit counts UTF-16 units, as the texts' buffers elsewhere do: a character beyond the BMP takes
    // two, and one that no longer fits whole is left out.
    std::size_t units = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // With a limit of 3, two letters and an emoji held in one wchar_t count 1, 2, 4, so the
        // text is cut to the letters.
        units += static_cast<std::uint32_t>(out[i]) > 0xFFFF ? 2 : 1;
        if (units > maxLength) {
            out.resize(i);
            break;
        }
    }
    return out;
}

}  // namespace System
