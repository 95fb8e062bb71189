/*
 * Matches Lua patterns against a byte string by recursive backtracking, and finds plain text,
 * calling the caller's check at intervals so that it can end a long run by throwing. matchAt
 * clears the captures and enters match, which bounds the nesting around matchItems. That loop
 * takes simple items itself and hands repeats and captures to helpers, which call match again for
 * the rest of the pattern. So a result of 0 or more means that the whole remainder matched, and -1
 * sends the caller to its next choice. The nested calls share one capture array, so a failed
 * branch must undo its change.
 */
#include "script/LuaPattern.h"

#include <string.h>  // memmem

#include <cstring>

namespace Plugin::LuaPattern {

namespace {

// Steps between two calls of the step check.
constexpr std::uint32_t kCheckPeriod = 1u << 15;
// Plain search: the text is searched in windows of this size, with a check between two.
constexpr std::size_t kPlainWindow = 1u << 20;

// The closing ")" and "]" are not listed, so a pattern such as "a]" counts as plain text.
constexpr const char* kSpecials = "^$*+?.([%-";

// The classes of the C locale (both engines classify bytes as ASCII).
bool isUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool isAlpha(unsigned char c) { return isUpper(c) || isLower(c); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }
bool isGraph(unsigned char c) { return c > 0x20 && c < 0x7f; }
bool isPunct(unsigned char c) { return isGraph(c) && !isAlpha(c) && !isDigit(c); }
bool isHexDigit(unsigned char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool hasSpecials(std::string_view pattern, const Dialect& dialect) {
    for (const char c : pattern) {
        // NUL is handled before strchr, which would find the terminator of kSpecials and report it
        // as a special character.
        if (c == '\0') {
            if (!dialect.specialsInWholePattern) return false;
            continue;
        }
        if (std::strchr(kSpecials, c)) return true;
    }
    return false;
}

std::ptrdiff_t findPlain(std::string_view text, std::string_view needle, std::size_t start, StepCheck check,
                         void* context) {
    if (needle.empty()) return static_cast<std::ptrdiff_t>(start);
    // start must not be greater than text.size(), because the subtraction is unsigned and would
    // wrap.
    if (needle.size() > text.size() - start) return -1;
    // memmem takes linear time; the windows overlap by the needle's length less one.
    for (std::size_t from = start; from + needle.size() <= text.size(); from += kPlainWindow) {
        // With a needle of 3 bytes and start 0, the first window ends before byte 1048578, so a
        // match that begins at 1048575 is still seen whole; the next window begins at 1048576.
        const std::size_t end = std::min(text.size(), from + kPlainWindow + needle.size() - 1);
        if (const void* found = memmem(text.data() + from, end - from, needle.data(), needle.size()))
            return static_cast<const char*>(found) - text.data();
        check(context);
    }
    return -1;
}

// Both texts are kept as views, so their bytes must outlive the matcher. The step count is set
// only here and runs on across calls of matchAt.
Matcher::Matcher(std::string_view subject, std::string_view pattern, const Dialect& dialect, StepCheck check,
                 void* context)
    : subject_(subject),
      pattern_(pattern.substr(0, pattern.find('\0'))),
      dialect_(dialect),
      check_(check),
      context_(context),
      untilCheck_(kCheckPeriod) {}

std::ptrdiff_t Matcher::matchAt(std::size_t start) {
    level_ = 0;
    // An exception leaves match without lowering depth_, so a matcher used again after one needs
    // this reset.
    depth_ = 0;
    return match(static_cast<std::ptrdiff_t>(start), 0);
}

void Matcher::step() {
    if (--untilCheck_ == 0) {
        // Refilled before the call: if the check throws with the counter at 0, the next decrement
        // would wrap and put off the following check by about four billion steps.
        untilCheck_ = kCheckPeriod;
        check_(context_);
    }
}

// The index just after the single-character item at p (a character, a %-class or a [set]).
std::size_t Matcher::classEnd(std::size_t p) const {
    const char c = patternAt(p++);
    if (c == '%') {
        // The stored pattern holds no NUL, so a NUL from patternAt always means its end.
        if (patternAt(p) == '\0') throw PatternError("malformed pattern (ends with '%')");
        return p + 1;
    }
    if (c == '[') {
        if (patternAt(p) == '^') ++p;
        // The first character of the set is never its end, so "[]]" is the set of "]".
        do {
            if (patternAt(p) == '\0') throw PatternError("malformed pattern (missing ']')");
            const char d = patternAt(p++);
            // An escaped character cannot end the set: in "[%]]" the first "]" is skipped with its
            // "%", and the result is 4.
            if (d == '%' && patternAt(p) != '\0') ++p;
        } while (patternAt(p) != ']');
        return p + 1;
    }
    return p;
}

bool Matcher::classMatches(unsigned char c, unsigned char cl) const {
    bool result = false;
    // Setting bit 0x20 folds upper-case letters to lower case for the choice only; the literal
    // comparisons below still use cl unchanged.
    switch (cl | 0x20) {
        case 'a':
            result = isAlpha(c);
            break;
        case 'c':
            result = isControl(c);
            break;
        case 'd':
            result = isDigit(c);
            break;
        case 'l':
            result = isLower(c);
            break;
        case 'p':
            result = isPunct(c);
            break;
        case 's':
            result = isSpace(c);
            break;
        case 'u':
            result = isUpper(c);
            break;
        case 'w':
            result = isAlpha(c) || isDigit(c);
            break;
        case 'x':
            result = isHexDigit(c);
            break;
        case 'z':
            result = c == 0;
            break;
        case 'g':
            // Returns before the negation at the end, so without this class "%G" matches just the
            // letter G.
            if (!dialect_.graphClass) return cl == c;
            result = isGraph(c);
            break;
        default:
            return cl == c;
    }
    // An upper-case class letter gives the complement: "%D" matches whatever is not a digit.
    return isUpper(cl) ? !result : result;
}

// p: the set's "["; last: its "]".
bool Matcher::setMatches(unsigned char c, std::size_t p, std::size_t last) const {
    bool inside = true;
    if (patternAt(p + 1) == '^') {
        inside = false;
        ++p;
    }
    while (++p < last) {
        const auto at = static_cast<unsigned char>(pattern_[p]);
        if (at == '%') {
            ++p;
            if (classMatches(c, static_cast<unsigned char>(patternAt(p)))) return inside;
        } else if (patternAt(p + 1) == '-' && p + 2 < last) {
            // In "[a-z]" last is 4, so the range is taken and p moves to the "z". In "[a-]" last
            // is 3 and the "-" stands for itself, since no upper end comes before the bracket.
            p += 2;
            if (at <= c && c <= static_cast<unsigned char>(pattern_[p])) return inside;
        } else if (at == c) {
            return inside;
        }
    }
    return !inside;
}

bool Matcher::singleMatch(std::ptrdiff_t s, std::size_t p, std::size_t ep) {
    // Counted here as well as in matchItems, so that the long runs of greedy and lazy also reach
    // the check.
    step();
    const auto c = static_cast<unsigned char>(subjectAt(s));
    switch (patternAt(p)) {
        case '.':
            return true;
        case '%':
            return classMatches(c, static_cast<unsigned char>(patternAt(p + 1)));
        case '[':
            return setMatches(c, p, ep - 1);
        default:
            return static_cast<unsigned char>(patternAt(p)) == c;
    }
}

std::ptrdiff_t Matcher::match(std::ptrdiff_t s, std::size_t p) {
    // The recursion of the helpers passes through here, so depth_ follows the native stack; the
    // 5001st nested call throws.
    if (++depth_ > kMaxDepth) throw PatternError("pattern too complex");
    const std::ptrdiff_t result = matchItems(s, p);
    --depth_;
    return result;
}

// The pattern from p on at s; items that need no backtracking are taken in the loop.
std::ptrdiff_t Matcher::matchItems(std::ptrdiff_t s, std::size_t p) {
    const auto size = static_cast<std::ptrdiff_t>(subject_.size());
    for (;;) {
        step();
        switch (patternAt(p)) {
            case '\0':
                return s;
            case '(':
                if (patternAt(p + 1) == ')') return openCapture(s, p + 2, Capture::kPosition);
                return openCapture(s, p + 1, Capture::kUnfinished);
            case ')':
                return closeCapture(s, p + 1);
            case '$':
                // "$" is an anchor only as the last character; elsewhere it falls through and
                // matches itself.
                if (patternAt(p + 1) == '\0') return s == size ? s : -1;
                break;
            case '%': {
                const char next = patternAt(p + 1);
                if (next == 'b') {
                    s = balance(s, p + 2);
                    if (s < 0) return -1;
                    p += 4;
                    continue;
                }
                if (next == 'f') {
                    p += 2;
                    if (patternAt(p) != '[') throw PatternError("missing '[' after '%f' in pattern");
                    const std::size_t ep = classEnd(p);
                    // Both ends of the subject count as NUL, so "%f[%a]" matches before the first
                    // letter of "ab". The item consumes nothing: s stays as it is.
                    const auto previous = static_cast<unsigned char>(s == 0 ? '\0' : subject_[s - 1]);
                    if (setMatches(previous, p, ep - 1) ||
                        !setMatches(static_cast<unsigned char>(subjectAt(s)), p, ep - 1))
                        return -1;
                    p = ep;
                    continue;
                }
                if (isDigit(static_cast<unsigned char>(next))) {
                    s = backReference(s, next);
                    if (s < 0) return -1;
                    p += 2;
                    continue;
                }
                break;
            }
            default:
                break;
        }
        const std::size_t ep = classEnd(p);
        // The bound is tested first, so no item matches past the end. A false result is not yet a
        // failure, since "?", "*" and "-" accept zero occurrences.
        const bool matched = s < size && singleMatch(s, p, ep);
        switch (patternAt(ep)) {
            case '?':
                if (matched) {
                    const std::ptrdiff_t result = match(s + 1, ep + 1);
                    if (result >= 0) return result;
                }
                // Skipping the item is the last choice left, so the loop goes on without nesting
                // deeper.
                p = ep + 1;
                continue;
            case '*':
                return greedy(s, p, ep);
            case '+':
                return matched ? greedy(s + 1, p, ep) : -1;
            case '-':
                return lazy(s, p, ep);
            default:
                if (!matched) return -1;
                ++s;
                p = ep;
                continue;
        }
    }
}

std::ptrdiff_t Matcher::greedy(std::ptrdiff_t s, std::size_t p, std::size_t ep) {
    const auto size = static_cast<std::ptrdiff_t>(subject_.size());
    std::ptrdiff_t count = 0;
    while (s + count < size && singleMatch(s + count, p, ep)) ++count;
    // Gives back one character at a time, down to none. For "a*ab" on "aaab" the run is 3, the
    // rest fails there, and with 2 it matches and ends at 4.
    for (; count >= 0; --count) {
        const std::ptrdiff_t result = match(s + count, ep + 1);
        if (result >= 0) return result;
    }
    return -1;
}

std::ptrdiff_t Matcher::lazy(std::ptrdiff_t s, std::size_t p, std::size_t ep) {
    const auto size = static_cast<std::ptrdiff_t>(subject_.size());
    for (;;) {
        // The rest is tried before another character is taken: ".-b" on "aab" fails at 0 and 1,
        // then matches at 2 and returns 3.
        const std::ptrdiff_t result = match(s, ep + 1);
        if (result >= 0) return result;
        if (s < size && singleMatch(s, p, ep))
            ++s;
        else
            return -1;
    }
}

std::ptrdiff_t Matcher::openCapture(std::ptrdiff_t s, std::size_t p, std::ptrdiff_t what) {
    if (level_ >= kMaxCaptures) throw PatternError("too many captures");
    captures_[level_] = {s, what};
    ++level_;
    const std::ptrdiff_t result = match(s, p);
    // Drops the capture when the rest fails, so the next choice reuses its slot. After success
    // level_ stays raised for captureCount.
    if (result < 0) --level_;
    return result;
}

std::ptrdiff_t Matcher::closeCapture(std::ptrdiff_t s, std::size_t p) {
    // Searches backwards for the innermost open capture: in "((a)b)" the first ")" closes index 1
    // and the second index 0. Position captures are passed over.
    int open = level_ - 1;
    while (open >= 0 && captures_[open].length != Capture::kUnfinished) --open;
    if (open < 0) throw PatternError("invalid pattern capture");
    captures_[open].length = s - captures_[open].start;
    const std::ptrdiff_t result = match(s, p);
    // Reopened, so that another choice can close it at a different place.
    if (result < 0) captures_[open].length = Capture::kUnfinished;
    return result;
}

// %bxy at s (p: the x); the end of the balanced text, or -1.
std::ptrdiff_t Matcher::balance(std::ptrdiff_t s, std::size_t p) {
    if (patternAt(p) == '\0' || patternAt(p + 1) == '\0') throw PatternError("unbalanced pattern");
    const char open = pattern_[p];
    const char close = pattern_[p + 1];
    // At the end of the subject this reads NUL, which never equals open, so the match fails there.
    if (subjectAt(s) != open) return -1;
    const auto size = static_cast<std::ptrdiff_t>(subject_.size());
    int depth = 1;
    while (++s < size) {
        step();
        const char c = subject_[s];
        // close is tested first, so when both characters are the same the next occurrence ends the
        // item. For "%b()" on "(a(b)c)" the depth goes 1, 2, 1, 0 and the result is 7.
        if (c == close) {
            if (--depth == 0) return s + 1;
        } else if (c == open) {
            ++depth;
        }
    }
    return -1;
}

std::ptrdiff_t Matcher::backReference(std::ptrdiff_t s, char digit) {
    const int index = digit - '1';
    // "%0" gives index -1 and throws, as does a reference to a capture that is still open.
    if (index < 0 || index >= level_ || captures_[index].length == Capture::kUnfinished)
        throw PatternError("invalid capture index");
    const std::ptrdiff_t length = captures_[index].length;
    if (length < 0) return -1;  // a position capture matches no text
    const auto size = static_cast<std::ptrdiff_t>(subject_.size());
    if (size - s < length) return -1;
    // memcmp cannot be interrupted, so its work is counted beforehand: a length of 10000 costs 3
    // steps.
    for (std::ptrdiff_t i = 0; i < length; i += 4096) step();
    if (std::memcmp(subject_.data() + captures_[index].start, subject_.data() + s, static_cast<std::size_t>(length)))
        return -1;
    return s + length;
}

}  // namespace Plugin::LuaPattern
