// The host's string.find, match, gmatch and gsub, as the engines run them, against each engine's own
// library on a state of its own: a table of calls whose results (or error messages) must be the same,
// on a restricted and a pooled state; and a backtracking pattern that stops at the time limit, however
// the script calls it. Both engines.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "effects/ScriptLock.h"
#include "script/LuaBase.h"
#include "script/LuaInstance.h"
#include "script/LuaModule.h"
#include "script/ScriptLimits.h"
#include "system/Config.h"

namespace {

using Plugin::LuaBase;
using Plugin::LuaInstance;

// Values as text: strings quoted byte for byte, numbers exactly, other values by their type.
constexpr const char* kSerializer =
    "local function ser(...)"
    " local out = {}"
    " for i = 1, select('#', ...) do"
    "  local v = select(i, ...)"
    "  local t = type(v)"
    "  if t == 'string' then out[i] = string.format('%q', v)"
    "  elseif t == 'number' then out[i] = string.format('%.17g', v)"
    "  elseif t == 'boolean' or t == 'nil' then out[i] = tostring(v)"
    "  else out[i] = t end"
    " end"
    " return table.concat(out, ', ')"
    " end ";

// Every call whose results are compared; each runs inside pcall, so errors compare by their message.
constexpr const char* kCalls[] = {
    // find: plain text, init, negative and out-of-range init, empty patterns
    "('hello world'):find('o w')",
    "('hello world'):find('o', 6)",
    "('hello world'):find('o', -3)",
    "('hello world'):find('l', -100)",
    "('hello'):find('', 10)",
    "('hello'):find('', 6)",
    "('hello'):find('', -1)",
    "('hello'):find('l', 0)",
    "('hello'):find('l', 2.7)",
    "('hello'):find('l', '3')",
    "('hello'):find('l', 1e10)",
    "('hello'):find('l', -1e10)",
    "('a.b'):find('.', 1, true)",
    "('a+b'):find('+', 1, true)",
    "('a+b'):find('a+b')",
    "('[x]'):find('[', 1, true)",
    "('1+1=2'):find('1+1', 1, 1)",
    "string.find(12345, 34)",
    "('a\\0b'):find('\\0', 1, true)",
    "('a\\0.b'):find('a\\0.')",
    "('a.b'):find('a\\0.')",
    "('xyz'):find('y', 1, false)",
    // captures, position captures, back references
    "('hello'):find('(l)(l)')",
    "('hello'):find('()ll()')",
    "('abc'):match('((a)(b))')",
    "('abc'):match('()b()')",
    "('2024-01-05'):match('(%d+)-(%d+)-(%d+)')",
    "('  key = val  '):match('^%s*(%S+)%s*=%s*(%S+)%s*$')",
    "('abcabc'):match('(abc)%1')",
    "('abab'):match('^(ab)%1$')",
    "('x'):match('(x)%1')",
    "('aXa'):match('(a)X%1')",
    "('a'):match('()%1')",
    // quantifiers
    "('hello'):match('.-l')",
    "('hello'):match('.*l')",
    "('hello'):match('l-o')",
    "('aaa'):match('a-b')",
    "('aaab'):match('a+b')",
    "('b'):match('a+b')",
    "('ab'):match('a?b')",
    "('b'):match('a?b')",
    "('color colour'):gsub('colou?r', 'C')",
    "('aaa'):find(string.rep('a?', 300))",
    "(string.rep('a', 3000) .. 'b'):find('.-b')",
    "(string.rep('ab', 5000)):find('b', 9000)",
    // sets and classes
    "('ab-'):match('[%a-]+')",
    "('a-z'):match('[a%-z]+')",
    "(']x'):match('[]]')",
    "('a]'):match('[]a]+')",
    "('x]'):find('[%]]')",
    "('^x'):match('[x^]+')",
    "('abc'):match('[^a]+')",
    "('A1_b!'):match('[%w_]+')",
    "('a-c'):match('[a-]+')",
    "('b'):match('[a-c]')",
    "('-'):match('[a-c]')",
    "('  x'):match('%s*()')",
    "('\\0a'):match('%z')",
    "('a\\0b'):find('%z')",
    "('ag'):find('%g')",
    "('a.b*c'):gsub('%.', '%%')",
    "(function() local s = '' for i = 0, 255 do s = s .. string.char(i) end local r = {}"
    " for _, c in ipairs({'a','c','d','l','p','s','u','w','x','z','g','A','C','D','L','P','S','U','W','X','Z','G',"
    "'.','%','[%a%d]','[^%s]','[%]-]'}) do"
    " r[#r+1] = select(2, s:gsub(#c == 1 and '%' .. c or c, '')) end return table.concat(r, ' ') end)()",
    // %b, %f, anchors
    "('f(a,b)'):find('%b()')",
    "('f(a(b)c)d'):find('%b()')",
    "('(('):find('%b()')",
    "('\"a\" \"b\"'):match('%b\"\"')",
    "('THE (quick) fox'):find('%f[%a]%a+', 5)",
    "('THE (quick) fox'):gsub('%f[%w]%w+', 'W')",
    "('abc'):find('%f[%z]')",
    "('abc'):find('%f[^%z]')",
    "('hello'):find('^h')",
    "('hello'):find('^e')",
    "('hello'):find('^e', 2)",
    "('hello'):find('o$')",
    "('hello'):find('l$')",
    "('a$b'):find('a$b')",
    "('x^y'):find('x^y')",
    "('x^y'):match('x^y')",
    // gsub: string, table and function replacements, counts
    "('hello world'):gsub('o', '0')",
    "('hello world'):gsub('o', '0', 1)",
    "('hello world'):gsub('o', '0', 0)",
    "('hello world'):gsub('o', '0', -1)",
    "('hello world'):gsub('o', '0', 1.9)",
    "('hello world'):gsub('(%w+)', '<%1>')",
    "('hello world'):gsub('%w+', '%0 %0')",
    "('hello world'):gsub('(l)(l)', '%2%1')",
    "('hello'):gsub('', '-')",
    "('hello'):gsub('^', '>')",
    "('hello'):gsub('$', '<')",
    "('hello'):gsub('x*', '-')",
    "('hello'):gsub('l', '%%')",
    "('abc'):gsub('b', 'x%')",
    "('abc'):gsub('b', '%y')",
    "('hello'):gsub('()l', '%1')",
    "('abc'):gsub('b', 5)",
    "string.gsub(123, 2, 5)",
    "('hello world'):gsub('%w+', {hello = 'HI', world = false})",
    "('hello world'):gsub('(%w)(%w*)', {h = 1.5})",
    "('hello world'):gsub('%w+', setmetatable({}, {__index = function(_, k) return k:upper() end}))",
    "('hello world'):gsub('(%w+) (%w+)', function(a, b) return b .. ' ' .. a end)",
    "('hello world'):gsub('%w+', function() end)",
    "('hello world'):gsub('%w+', function(w) return #w end)",
    "('abc'):gsub('()', function(p) return p end)",
    "('abc'):gsub('^a', 'A')",
    "('aaa'):gsub('^a', 'A')",
    // gmatch
    "(function() local r = {} for w in ('one two  three'):gmatch('%a+') do r[#r+1] = w end"
    " return table.concat(r, ',') end)()",
    "(function() local r = {} for k, v in ('k=v, a=b'):gmatch('(%w+)=(%w+)') do r[#r+1] = k .. v end"
    " return table.concat(r, ',') end)()",
    "(function() local r = {} for w in ('abc'):gmatch('a*') do r[#r+1] = '[' .. w .. ']' end"
    " return table.concat(r) end)()",
    "(function() local r = {} for w in ('^a^a'):gmatch('^a') do r[#r+1] = w end return table.concat(r, ',') end)()",
    "(function() local r = {} for p in ('abc'):gmatch('()') do r[#r+1] = p end return table.concat(r, ',') end)()",
    "(function() local r = {} for a, p in ('a1b2'):gmatch('(%a)()') do r[#r+1] = a .. p end"
    " return table.concat(r, ',') end)()",
    "(function() local it = ('ab'):gmatch('.') return it(), it(), it(), it() end)()",
    "(function() local r = {} for w in string.gmatch(1020, '0') do r[#r+1] = w end return #r end)()",
    // errors: malformed patterns, captures, arguments
    "('abc'):find('%')",
    "('abc'):find('[a')",
    "('abc'):find('[a%')",
    "('abc'):find('(a')",
    "('abc'):match('a)')",
    "('abc'):find('%b')",
    "('abc'):find('%ba')",
    "('abc'):find('%fa')",
    "('abc'):find('%1')",
    "('abc'):find('(a)%2')",
    "('abc'):find('(a%1)')",
    "('abc'):find(string.rep('()', 33))",
    "('abc'):find(string.rep('()', 32))",
    "('abc'):gsub('b', '%2')",
    "('abc'):gsub('(b)', '%2')",
    "('abc'):gsub('b', {b = true})",
    "('abc'):gsub('b', function() return {} end)",
    "('abc'):gsub('b', function() error('from the replacement') end)",
    "('abc'):gsub('b', function() error({}) end)",
    "('abc'):find(nil)",
    "string.find(nil, 'a')",
    "('abc'):find('b', 'x')",
    "string.gsub('abc', 'b')",
    "string.gsub('abc', 'b', true)",
    "('abc'):gsub('b', 'x', 'y')",
    "string.match('abc')",
    "string.gmatch('abc')",
    "string.gmatch({}, 'a')",
    // not tail calls: the messages name the function and the caller's line
    "(('abc'):find('[a'))",
    "(('abc'):gsub('b', {b = true}))",
    "(string.gsub('abc', 'b', true))",
    "(('abc'):gsub('b', 'x', 'y'))",
    "(('abc'):find(nil))",
    "(string.match(nil, 'a'))",
    "(('abc'):match('%1'))",
};

// Runs each test once per engine name. A call is wrapped by chunkOf() into a script that leaves
// its outcome as one text in the global "result". engineResult() and hostResult() run that same
// script on a bare state and on a host instance, and resultOf() reads the text back from either,
// so a comparison is a plain string compare.
class LuaPatternTest : public ::testing::TestWithParam<std::string> {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with an engine of its
    // own and no state left by another.
    void SetUp() override {
        // Only "lua" is compared; any other parameter value selects LuaJIT, so a third engine
        // needs a branch here as well as an entry in the instantiation.
        if (GetParam() == "lua")
            engine = std::make_unique<Plugin::LuaScript>();
        else
            engine = std::make_unique<Plugin::LuaJitScript>();
        source.name = L"pattern test";
    }

    // True asks for the restricted state, false for the pooled one. The caller owns the instance,
    // and must keep it alive for as long as it reads from its Lua state.
    std::unique_ptr<LuaInstance> instance(bool restricted) {
        auto run = engine->createEffectInstance(source, nullptr, nullptr, restricted);
        // Ownership moves from the returned pointer to the new one through release(). The
        // static_cast is unchecked and relies on both engines of this fixture making LuaInstance
        // objects.
        return std::unique_ptr<LuaInstance>(static_cast<LuaInstance*>(run.release()));
    }

    // The inner pcall turns an error of the call into ordinary values, so failing calls are
    // compared like succeeding ones. For example ('hello world'):find('o w') leaves "true, 5, 7",
    // while a malformed pattern leaves "false, " and the quoted message.
    static std::string chunkOf(const std::string& call) {
        // The call is placed directly after "return", which makes a plain call a tail call; an
        // entry in its own parentheses is not one. Everything stays on one line, so a position
        // within an error message has the same line number on both sides.
        return std::string(kSerializer) + "result = ser(pcall(function() return " + call + " end))";
    }

    // Works on the state of either side and leaves its stack as it was: one push by getglobal, one
    // pop at the end.
    static std::string resultOf(const Plugin::LuaModule& m, Lua::lua_State* L) {
        m.getglobal(L, "result");
        std::size_t length = 0;
        // A null pointer comes back when the global is neither a string nor a number, for instance
        // when the script never set it; that becomes "<no result>" instead of a crash. A number is
        // converted to its text.
        const char* text = m.lua_tolstring(L, -1, &length);
        // The text is copied before the pop, because Lua may collect the string once nothing
        // refers to it. The length is passed along so that a zero byte would not cut the copy
        // short.
        std::string value = text ? std::string(text, length) : "<no result>";
        m.pop(L, 1);
        return value;
    }

    // What the engine's own library gives: a state of the engine with nothing of the host.
    std::string engineResult(const std::string& call) {
        // The functions come from the library the engine has loaded, so an instance must have been
        // created before this is called.
        const Plugin::LuaModule& m = engine->module();
        // A new state for each call keeps globals, and anything else a script changes, from
        // reaching the next comparison.
        Lua::lua_State* L = m.luaL_newstate();
        m.luaL_openlibs(L);
        const std::string chunk = chunkOf(call);
        std::string value;
        // Loading must succeed before the chunk is run, which the short circuit ensures. Either
        // failure leaves its message on top of the stack, where the next line reads it.
        if (m.luaL_loadstring(L, chunk.c_str()) != 0 || m.lua_pcall(L, 0, 0, 0) != 0)
            value = std::string("<failed> ") + m.lua_tolstring(L, -1, nullptr);
        else
            value = resultOf(m, L);
        // Closing the state frees all its strings; value is already a copy of its own by then.
        m.lua_close(L);
        return value;
    }

    std::string hostResult(const std::string& call, bool restricted) {
        auto run = instance(restricted);
        // A failure outside the script's own pcall is thrown from here as a C++ exception and
        // fails the test, so there is no "<failed>" text on this side.
        run->executeEffect(chunkOf(call));
        // The returned string is built before run is destroyed, so the state is still there while
        // it is read.
        return resultOf(run->module(), run->luaState());
    }

    std::unique_ptr<LuaBase> engine;
    Plugin::ScriptSourceRecord source;
};

TEST_P(LuaPatternTest, ResultsAreTheEnginesOwn) {
    instance(true);  // loads the library
    for (const char* call : kCalls) {
        // The expected text is not written down but taken from the library at run time, once per
        // call, and serves both kinds of state. A new entry in kCalls therefore needs no result
        // beside it.
        const std::string expected = engineResult(call);
        EXPECT_EQ(hostResult(call, true), expected) << call;
        EXPECT_EQ(hostResult(call, false), expected) << call;
    }
}

// The limits are set first, then each script must be ended by an exception within a bounded time,
// and finally the engine must still run an ordinary script.
TEST_P(LuaPatternTest, ABacktrackingPatternStopsAtTheTimeLimit) {
    System::Config::Group group;
    System::Config::Int seconds{group, "RunTimeLimit", 1};
    System::Config::Int megabytes{group, "MemoryLimit", 64};
    // The limits are given the addresses of two locals, which is why the last line of the test
    // passes null before they go out of scope.
    Plugin::ScriptLimits::follow(&seconds, &megabytes);
    // The text has no "b", so a pattern ending in b has to try every split before it can fail:
    // five lazy items over 20000 characters allow about 2.7e19 from the first position alone. The
    // scripts reach the matcher through different functions, including a pcall in an endless loop,
    // which must not swallow the time error, and a find inside a gsub replacement. The last one
    // would build 1000 times 1 MiB against a cap of 64.
    const char* const kLoops[] = {
        "local s = string.rep('a', 20000) local x = s:find('.-.-.-.-.-b')",
        "local s = string.rep('a', 20000) local x = string.match(s, '(.-)(.-)(.-)(.-)b')",
        "local s = string.rep('a', 20000) for w in s:gmatch('.-.-.-.-.-b') do end",
        "local s = string.rep('a', 20000) local x = s:gsub('.-.-.-.-.-b', '')",
        "local s = string.rep('a', 20000) while true do pcall(string.find, s, '.-.-.-.-.-b') end",
        "local s = string.rep('a', 20000) local x = s:gsub('a', function() return s:find('.-.-.-.-b') end)",
        // A text that would outgrow the memory cap.
        "local s = string.rep('a', 1000) local x = s:gsub('a', string.rep('b', 1048576))",
    };
    for (bool restricted : {true, false}) {
        for (const char* loop : kLoops) {
            // The clock restarts for each script, so the time of creating its instance counts but
            // that of earlier scripts does not.
            const auto start = std::chrono::steady_clock::now();
            try {
                // The temporary instance is destroyed at the end of this statement, also when the
                // script throws, so each script gets an instance of its own. The failure on the
                // next line is reached only when the script ends without an error.
                instance(restricted)->executeEffect(loop);
                ADD_FAILURE() << loop;
            } catch (const std::exception& e) {
                const std::string text = e.what();
                // Either message is accepted for any of the scripts, since the time limit and the
                // memory cap can both end a run.
                EXPECT_TRUE(text.find(Plugin::ScriptLimits::kTimeMessage) != std::string::npos ||
                            text.find("not enough memory") != std::string::npos)
                    << loop << ": " << text;
            }
            const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // The 1 repeats the value given to RunTimeLimit above, so the two have to be changed
            // together; as it stands a run must end in under 6 seconds.
            EXPECT_LT(taken, 1 + 5.0) << loop;  // the limit, and a margin for a slow build
        }
    }
    // After all the stopped runs the same engine must still match correctly, with the limits still
    // in force. The gsub gives "Ok" and the count 1, select keeps the count, and resultOf()
    // returns that number as the text "1".
    auto run = instance(true);
    run->executeEffect("result = select(2, ('ok'):gsub('o', 'O'))");
    EXPECT_EQ(resultOf(run->module(), run->luaState()), "1");
    Plugin::ScriptLimits::follow(nullptr, nullptr);
}

// The names reach SetUp() through GetParam(), so the two tests above become four.
INSTANTIATE_TEST_SUITE_P(Engines, LuaPatternTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
