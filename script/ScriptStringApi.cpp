#include "script/ScriptStringApi.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "script/LuaBoundary.h"
#include "script/LuaModule.h"
#include "script/LuaPattern.h"
#include "script/ScriptLimits.h"

namespace Plugin::ScriptStringApi {

namespace {

using Lua::lua_State;
using LuaBoundary::ScriptError;
using LuaPattern::Capture;
using LuaPattern::Matcher;

// How far a replacement text may grow between two checks of the memory cap and the clock.
constexpr std::size_t kOutputCheckBytes = 1u << 20;

LuaPattern::Dialect dialectOf(const LuaModule& m) {
    LuaPattern::Dialect dialect;
    const bool luaJit = m.luaJIT_setmode != nullptr;
    dialect.graphClass = luaJit;
    dialect.specialsInWholePattern = luaJit;
    dialect.int32Arguments = luaJit;
    return dialect;
}

void checkLimit(void*) {
    if (const char* limit = ScriptLimits::limitReached()) throw ScriptError(limit);
}

// A string argument as it stands on the stack (a number is turned into its text there, as the engine
// does); valid while the argument is.
std::string_view stringArgument(const LuaModule& m, lua_State* L, int index) {
    if (!m.lua_isstring(L, index)) throw LuaBoundary::ArgumentError{index, Lua::LUA_TSTRING};
    std::size_t length = 0;
    const char* text = m.lua_tolstring(L, index, &length);
    return {text, length};
}

// An optional integer argument, converted as the engine converts it.
std::int64_t integerArgument(const LuaModule& m, lua_State* L, int index, std::int64_t fallback,
                             const LuaPattern::Dialect& dialect) {
    if (m.lua_type(L, index) <= Lua::LUA_TNIL) return fallback;
    if (!m.lua_isnumber(L, index)) throw LuaBoundary::ArgumentError{index, Lua::LUA_TNUMBER};
    if (!dialect.int32Arguments) return m.lua_tointeger(L, index);
    const double value = m.lua_tonumber(L, index);
    // Out of range (and NaN) gives the lowest value, as the processor's conversion does.
    if (value >= -2147483648.0 && value < 2147483648.0) return static_cast<std::int32_t>(value);
    return INT32_MIN;
}

const char* typeName(int type) {
    static const char* const kNames[] = {"nil",   "boolean",  "userdata", "number", "string",
                                         "table", "function", "userdata", "thread"};
    if (type >= 0 && type < static_cast<int>(std::size(kNames))) return kNames[type];
    return type == 10 ? "cdata" : "no value";
}

// Capture i of the match [from, to) (the whole match when the pattern has none and i is 0).
void pushCapture(const LuaModule& m, lua_State* L, const Matcher& matcher, std::string_view subject, int i,
                 std::ptrdiff_t from, std::ptrdiff_t to) {
    if (i >= matcher.captureCount()) {
        if (i != 0) throw ScriptError("invalid capture index");
        m.lua_pushlstring(L, subject.data() + from, static_cast<std::size_t>(to - from));
        return;
    }
    const Capture& capture = matcher.capture(i);
    if (capture.length == Capture::kUnfinished) throw ScriptError("unfinished capture");
    if (capture.length == Capture::kPosition)
        m.lua_pushinteger(L, capture.start + 1);
    else
        m.lua_pushlstring(L, subject.data() + capture.start, static_cast<std::size_t>(capture.length));
}

// Every capture (or the whole match when whole is set and there is none); their count.
int pushCaptures(const LuaModule& m, lua_State* L, const Matcher& matcher, std::string_view subject,
                 std::ptrdiff_t from, std::ptrdiff_t to, bool whole) {
    const int count = matcher.captureCount() == 0 && whole ? 1 : matcher.captureCount();
    if (!m.lua_checkstack(L, count + 1)) throw ScriptError("too many captures");
    for (int i = 0; i < count; ++i) pushCapture(m, L, matcher, subject, i, from, to);
    return count;
}

int findOrMatch(lua_State* L, bool find) {
    const LuaModule& m = LuaBoundary::module();
    const LuaPattern::Dialect dialect = dialectOf(m);
    const std::string_view subject = stringArgument(m, L, 1);
    const std::string_view pattern = stringArgument(m, L, 2);
    const auto length = static_cast<std::int64_t>(subject.size());
    const std::int64_t init = integerArgument(m, L, 3, 1, dialect);
    std::int64_t start = init < 0 ? init + length : init - 1;
    if (start < 0) start = 0;
    if (start > length) start = length;
    if (!m.lua_checkstack(L, 3)) throw ScriptError("stack overflow");
    if (find && (m.lua_toboolean(L, 4) || !LuaPattern::hasSpecials(pattern, dialect))) {
        const std::ptrdiff_t at =
            LuaPattern::findPlain(subject, pattern, static_cast<std::size_t>(start), &checkLimit, nullptr);
        if (at >= 0) {
            m.lua_pushinteger(L, at + 1);
            m.lua_pushinteger(L, at + static_cast<std::ptrdiff_t>(pattern.size()));
            return 2;
        }
    } else {
        const bool anchor = !pattern.empty() && pattern.front() == '^';
        Matcher matcher(subject, anchor ? pattern.substr(1) : pattern, dialect, &checkLimit, nullptr);
        std::ptrdiff_t from = start;
        do {
            const std::ptrdiff_t end = matcher.matchAt(static_cast<std::size_t>(from));
            if (end >= 0) {
                if (!find) return pushCaptures(m, L, matcher, subject, from, end, true);
                m.lua_pushinteger(L, from + 1);
                m.lua_pushinteger(L, end);
                return pushCaptures(m, L, matcher, subject, from, end, false) + 2;
            }
        } while (from++ < length && !anchor);
    }
    m.lua_pushnil(L);
    return 1;
}

int find(lua_State* L) { return findOrMatch(L, true); }

int match(lua_State* L) { return findOrMatch(L, false); }

// The iterator of gmatch; upvalues: the text, the pattern and where the next search starts.
int gmatchStep(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    std::size_t length = 0;
    const char* text = m.lua_tolstring(L, Lua::lua_upvalueindex(1), &length);
    const std::string_view subject(text, length);
    const char* patternText = m.lua_tolstring(L, Lua::lua_upvalueindex(2), &length);
    const std::string_view pattern(patternText, length);
    auto* next = static_cast<std::size_t*>(m.lua_touserdata(L, Lua::lua_upvalueindex(3)));
    if (!text || !patternText || !next) return 0;
    // The pattern is not anchored here: a leading "^" is a character of it.
    Matcher matcher(subject, pattern, dialectOf(m), &checkLimit, nullptr);
    for (std::size_t from = *next; from <= subject.size(); ++from) {
        const std::ptrdiff_t end = matcher.matchAt(from);
        if (end < 0) continue;
        // An empty match moves on by one, so the iteration ends.
        *next = static_cast<std::size_t>(end) == from ? from + 1 : static_cast<std::size_t>(end);
        return pushCaptures(m, L, matcher, subject, static_cast<std::ptrdiff_t>(from), end, true);
    }
    return 0;
}

template <int (*Body)(lua_State*)>
int patternBody(lua_State* L);

int gmatch(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    stringArgument(m, L, 1);
    stringArgument(m, L, 2);
    m.lua_settop(L, 2);
    auto* next = static_cast<std::size_t*>(m.lua_newuserdata(L, sizeof(std::size_t)));
    *next = 0;
    m.lua_pushcclosure(L, &LuaBoundary::entry<&patternBody<&gmatchStep>>, 3);
    return 1;
}

// Stack: table, key; leaves table[key] with the engine's own indexing.
int indexBody(lua_State* L) {
    LuaBoundary::module().lua_gettable(L, 1);
    return 1;
}

// The replacement text as it grows: within the state's memory cap and the run's time.
class Output {
public:
    Output(const LuaModule& m, lua_State* L) : m_(m), L_(L) {}

    void append(std::string_view text) {
        text_.append(text);
        if (text_.size() >= nextCheck_) check();
    }
    void append(char c) {
        text_.push_back(c);
        if (text_.size() >= nextCheck_) check();
    }
    const std::string& text() const { return text_; }

private:
    void check() {
        checkLimit(nullptr);
        if (text_.size() + ScriptLimits::usedBytes(m_, L_) > ScriptLimits::memoryBytes())
            throw ScriptError("not enough memory");
        nextCheck_ = text_.size() + kOutputCheckBytes;
    }

    const LuaModule& m_;
    lua_State* L_;
    std::string text_;
    std::size_t nextCheck_ = kOutputCheckBytes;
};

// Calls the function below the arguments protected, as a run calls its script: an error (the callback's
// own, or a limit's) stays on the stack and is raised as it is once the body is gone.
void callReplacement(const LuaModule& m, lua_State* L, int arguments) {
    int result = 0;
    {
        ScriptLimits::ProtectedCall refusable(m, L);
        result = m.lua_pcall(L, arguments, 1, 0);
    }
    if (result != 0) throw LuaBoundary::PendingError{};
}

void addReplacement(const LuaModule& m, lua_State* L, const Matcher& matcher, std::string_view subject,
                    std::string_view replacement, std::ptrdiff_t from, std::ptrdiff_t to, Output& out) {
    const std::string_view whole = subject.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    switch (m.lua_type(L, 3)) {
        case Lua::LUA_TFUNCTION: {
            m.lua_pushvalue(L, 3);
            const int count = pushCaptures(m, L, matcher, subject, from, to, true);
            callReplacement(m, L, count);
            break;
        }
        case Lua::LUA_TTABLE:
            if (!m.lua_checkstack(L, 3)) throw ScriptError("stack overflow");
            m.pushcfunction(L, &indexBody);
            m.lua_pushvalue(L, 3);
            pushCapture(m, L, matcher, subject, 0, from, to);
            callReplacement(m, L, 2);
            break;
        default:
            // A text: "%0" to "%9" name the captures, "%" before anything else stands for that character
            // (a "%" at the very end for a NUL, which ends the engine's text).
            for (std::size_t i = 0; i < replacement.size(); ++i) {
                if (replacement[i] != '%') {
                    out.append(replacement[i]);
                    continue;
                }
                ++i;
                const char c = i < replacement.size() ? replacement[i] : '\0';
                if (c < '0' || c > '9') {
                    out.append(c);
                } else if (c == '0') {
                    out.append(whole);
                } else {
                    if (!m.lua_checkstack(L, 1)) throw ScriptError("stack overflow");
                    pushCapture(m, L, matcher, subject, c - '1', from, to);
                    std::size_t length = 0;
                    const char* text = m.lua_tolstring(L, -1, &length);
                    out.append(std::string_view(text, length));
                    m.pop(L, 1);
                }
            }
            return;
    }
    // nil or false keeps the matched text.
    if (!m.lua_toboolean(L, -1)) {
        m.pop(L, 1);
        out.append(whole);
        return;
    }
    if (!m.lua_isstring(L, -1))
        throw ScriptError(std::string("invalid replacement value (a ") + typeName(m.lua_type(L, -1)) + ")");
    std::size_t length = 0;
    const char* text = m.lua_tolstring(L, -1, &length);
    out.append(std::string_view(text, length));
    m.pop(L, 1);
}

int gsub(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    const LuaPattern::Dialect dialect = dialectOf(m);
    const std::string_view subject = stringArgument(m, L, 1);
    const std::string_view pattern = stringArgument(m, L, 2);
    const auto length = static_cast<std::ptrdiff_t>(subject.size());
    // The engines take the count as a C int.
    const auto most = static_cast<int>(integerArgument(m, L, 4, static_cast<std::int64_t>(length) + 1, dialect));
    const int kind = m.lua_type(L, 3);
    if (kind != Lua::LUA_TNUMBER && kind != Lua::LUA_TSTRING && kind != Lua::LUA_TFUNCTION && kind != Lua::LUA_TTABLE)
        throw LuaBoundary::ArgumentMessage{3, "string/function/table expected"};
    std::string_view replacement;
    if (kind == Lua::LUA_TNUMBER || kind == Lua::LUA_TSTRING) replacement = stringArgument(m, L, 3);
    const bool anchor = !pattern.empty() && pattern.front() == '^';
    Matcher matcher(subject, anchor ? pattern.substr(1) : pattern, dialect, &checkLimit, nullptr);
    Output out(m, L);
    std::ptrdiff_t from = 0;
    int count = 0;
    while (count < most) {
        const std::ptrdiff_t end = matcher.matchAt(static_cast<std::size_t>(from));
        if (end >= 0) {
            ++count;
            addReplacement(m, L, matcher, subject, replacement, from, end, out);
        }
        if (end >= 0 && end > from)
            from = end;
        else if (from < length)
            out.append(subject[static_cast<std::size_t>(from++)]);
        else
            break;
        if (anchor) break;
    }
    out.append(subject.substr(static_cast<std::size_t>(from)));
    if (!m.lua_checkstack(L, 2)) throw ScriptError("stack overflow");
    m.lua_pushlstring(L, out.text().data(), out.text().size());
    m.lua_pushinteger(L, count);
    return 2;
}

// A malformed pattern is an error of the script, in the engine's words.
template <int (*Body)(lua_State*)>
int patternBody(lua_State* L) {
    try {
        return Body(L);
    } catch (const LuaPattern::PatternError& e) {
        throw ScriptError(e.what());
    }
}

}  // namespace

void install(const LuaModule& m, lua_State* L) {
    static const Lua::luaL_Reg kFunctions[] = {
        {"find", &LuaBoundary::entry<&patternBody<&find>>},
        {"match", &LuaBoundary::entry<&patternBody<&match>>},
        {"gmatch", &LuaBoundary::entry<&patternBody<&gmatch>>},
        {"gsub", &LuaBoundary::entry<&patternBody<&gsub>>},
    };
    m.lua_pushstring(L, "string");
    m.lua_rawget(L, Lua::LUA_GLOBALSINDEX);
    if (m.lua_type(L, -1) == Lua::LUA_TTABLE) {
        for (const Lua::luaL_Reg& function : kFunctions) {
            m.pushcfunction(L, function.func);
            m.lua_setfield(L, -2, function.name);
        }
    }
    m.pop(L, 1);
}

}  // namespace Plugin::ScriptStringApi
