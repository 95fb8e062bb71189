/*
 * Writes byte strings and doubles as Lua source text. The string writers build their result in one
 * left-to-right pass between two quotes and share one escaper for control characters. They differ
 * in what happens first: raw bytes are escaped as they are, line breaks can be folded before that,
 * or backslash pairs already in the text pass through. Numbers share one helper that takes out the
 * non-finite values before formatting.
 */
#include "script/LuaLiteral.h"

#include <cmath>

#include "system/Format.h"

namespace Plugin::LuaLiteral {

namespace {

// Bytes without a short form become a backslash and three digits, padded with zeros: 7 gives \007
// and 127 gives \127. Lua reads at most three digits, so byte 7 before the text "5" stays apart as
// \0075.
void appendControl(std::string& out, unsigned char c) {
    switch (c) {
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    const char digits[] = {'\\', static_cast<char>('0' + c / 100), static_cast<char>('0' + c / 10 % 10),
                           static_cast<char>('0' + c % 10)};
    out.append(digits, sizeof(digits));
}

}  // namespace

std::string quoted(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 2);
    out += '"';
    for (const char ch : bytes) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass the test for
        // below 0x20; unsigned, it is copied unchanged.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            appendControl(out, c);
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

std::string quotedLines(std::string_view text) {
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            lines += text[i];
            continue;
        }
        lines += '\n';
        // The LF of a CR LF pair is skipped because the CR already produced the break, so CR LF CR
        // LF gives two breaks, not four.
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return quoted(lines);
}

std::string quotedKeepingEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            // An escape of the author: the backslash and what it escapes stay, unless it is the last byte
            // (it would escape the closing quote) or escapes a line break or control character.
            if (i + 1 >= text.size()) {
                out += "\\\\";
            } else if (static_cast<unsigned char>(text[i + 1]) < 0x20) {
                // Only the backslash is consumed here. The control character takes the next turn
                // of the loop: a backslash before an LF ends up as \\\n, four characters.
                out += "\\\\";
            } else {
                out += '\\';
                // Taking both bytes together keeps the pairing right: in \\" the two backslashes
                // are one pair, so the quote after them still gets its own escape.
                out += text[++i];
            }
        } else if (c == '"') {
            out += "\\\"";
        } else if (c < 0x20 || c == 0x7F) {
            appendControl(out, c);
        } else {
            out += text[i];
        }
    }
    out += '"';
    return out;
}

namespace {

std::string numberIn(const char* format, double value) {
    if (std::isnan(value)) return "(0/0)";
    if (std::isinf(value)) return value > 0 ? "(1/0)" : "(-1/0)";
    return System::format(format, value);
}

}  // namespace

std::string number(double value) { return numberIn("%f", value); }

// 0.1 becomes 0.10000000000000001, which reads back as the same double; with "%f" a value like
// 1e-7 would become 0.000000.
std::string exactNumber(double value) { return numberIn("%.17g", value); }

}  // namespace Plugin::LuaLiteral
