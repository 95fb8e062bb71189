#pragma once
// Lua's pattern matching (the patterns of string.find, match, gmatch and gsub) done by the host, so that
// its work is counted: the engines' own matchers backtrack in C, where no hook reaches them, and a
// pattern such as ".-.-.-.-b" on a long text runs for hours. Every step calls the step check now and
// then; the check throws to end the match (the run's limit). Results are the engine's for every pattern
// that ends; the dialect holds the few points where the two engines differ.
//
//     LuaPattern::Matcher matcher(subject, pattern, dialect, check);
//     const std::ptrdiff_t end = matcher.matchAt(start);  // -1: no match here

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace Plugin::LuaPattern {

// Where the engines differ.
struct Dialect {
    // %g (printable characters but space) is a class; otherwise "%g" is the letter g.
    bool graphClass = false;
    // A pattern counts as plain text when it has no special character before its end (true) or before
    // its first NUL (false). The matcher itself always stops at the first NUL.
    bool specialsInWholePattern = false;
    // Numeric arguments are taken as 32-bit integers (out of range: the lowest one).
    bool int32Arguments = false;
};

// A malformed pattern, with the engine's message.
struct PatternError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr int kMaxCaptures = 32;
// Nested pattern items deeper than this fail with "pattern too complex" (the native stack is finite).
inline constexpr int kMaxDepth = 5000;

// Called every few thousand steps; throws to end the match.
using StepCheck = void (*)(void* context);

struct Capture {
    static constexpr std::ptrdiff_t kUnfinished = -1;
    static constexpr std::ptrdiff_t kPosition = -2;
    std::ptrdiff_t start = 0;
    std::ptrdiff_t length = kUnfinished;
};

// The pattern has a character that makes it a pattern (else find searches it as plain text).
bool hasSpecials(std::string_view pattern, const Dialect& dialect);

// The first place at or after start where needle occurs in text, or -1; counted like matching.
std::ptrdiff_t findPlain(std::string_view text, std::string_view needle, std::size_t start, StepCheck check,
                         void* context);

class Matcher {
public:
    // pattern: without the anchor; it ends at its first NUL.
    Matcher(std::string_view subject, std::string_view pattern, const Dialect& dialect, StepCheck check, void* context);

    // Matches the whole pattern at the subject offset; the end offset, or -1. Resets the captures.
    std::ptrdiff_t matchAt(std::size_t start);

    int captureCount() const { return level_; }
    const Capture& capture(int i) const { return captures_[i]; }

private:
    char subjectAt(std::ptrdiff_t s) const {
        return s < static_cast<std::ptrdiff_t>(subject_.size()) ? subject_[static_cast<std::size_t>(s)] : '\0';
    }
    char patternAt(std::size_t p) const { return p < pattern_.size() ? pattern_[p] : '\0'; }
    void step();
    std::size_t classEnd(std::size_t p) const;
    bool classMatches(unsigned char c, unsigned char cl) const;
    bool setMatches(unsigned char c, std::size_t p, std::size_t last) const;
    bool singleMatch(std::ptrdiff_t s, std::size_t p, std::size_t ep);
    std::ptrdiff_t match(std::ptrdiff_t s, std::size_t p);
    std::ptrdiff_t matchItems(std::ptrdiff_t s, std::size_t p);
    std::ptrdiff_t greedy(std::ptrdiff_t s, std::size_t p, std::size_t ep);
    std::ptrdiff_t lazy(std::ptrdiff_t s, std::size_t p, std::size_t ep);
    std::ptrdiff_t openCapture(std::ptrdiff_t s, std::size_t p, std::ptrdiff_t what);
    std::ptrdiff_t closeCapture(std::ptrdiff_t s, std::size_t p);
    std::ptrdiff_t balance(std::ptrdiff_t s, std::size_t p);
    std::ptrdiff_t backReference(std::ptrdiff_t s, char digit);

    std::string_view subject_;
    std::string_view pattern_;
    Dialect dialect_;
    StepCheck check_;
    void* context_;
    std::uint32_t untilCheck_;
    int depth_ = 0;
    int level_ = 0;
    Capture captures_[kMaxCaptures];
};

}  // namespace Plugin::LuaPattern
