#include "script/LuaInstance.h"

#include <chrono>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "effects/ScriptLock.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "script/LuaBase.h"
#include "script/LuaBoundary.h"
#include "script/ScriptVariables.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Plugin {

namespace {

// The engine's message split into its line number and text: "[string \"...\"]:10: text". False when the
// message has another form.
bool parseMessage(std::string_view message, int& line, std::string_view& text) {
    const std::size_t open = message.find('[');
    if (open == std::string_view::npos) return false;
    int nesting = 0;
    std::size_t i = open;
    for (; i < message.size(); ++i) {
        if (message[i] == '[') ++nesting;
        if (message[i] == ']' && --nesting == 0) break;
    }
    if (i >= message.size() || i + 1 >= message.size() || message[i + 1] != ':') return false;
    std::size_t start = i + 2;
    std::size_t end = start;
    while (end < message.size() && message[end] != ':' && static_cast<unsigned char>(message[end]) >= 0x20) ++end;
    if (end >= message.size() || message[end] != ':') return false;
    std::string_view number = message.substr(start, end - start);
    while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
    while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
    if (number.empty()) return false;
    line = 0;
    for (const char c : number) {
        if (c < '0' || c > '9') return false;
        // A number beyond any chunk's lines (a script may raise any text) stays the largest one: it names
        // no line, instead of wrapping onto one near the start.
        constexpr int kLargest = std::numeric_limits<int>::max();
        line = line > (kLargest - 9) / 10 ? kLargest : line * 10 + (c - '0');
    }
    std::size_t rest = end + 1;
    if (rest < message.size() && message[rest] == ' ') ++rest;
    text = message.substr(rest);
    return true;
}

// Up to three lines of the chunk from the line before the failing one, each after "\r\n> ". Lines are
// counted as the engine counts them: a CR, an LF, or the two in either order end one.
std::string contextLines(const std::string& chunk, int line) {
    const long long first = line <= 2 ? 1 : static_cast<long long>(line) - 1;
    std::string out;
    long long current = 1;
    std::size_t position = 0;
    while (current < first + 3) {
        std::size_t end = chunk.find_first_of("\r\n", position);
        if (end == std::string::npos) end = chunk.size();
        if (current >= first) {
            out += "\r\n> ";
            out.append(chunk, position, end - position);
        }
        if (end == chunk.size()) break;
        position = end + 1;
        if (position < chunk.size() && (chunk[position] == '\r' || chunk[position] == '\n') &&
            chunk[position] != chunk[end])
            ++position;
        ++current;
    }
    return out;
}

// t[k] = v with the engine's own assignment (a script may have given the table a metatable): called
// protected, so that an error of a metamethod fails the run instead of escaping every protected call.
int setFieldBody(Lua::lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    m.lua_settable(L, 1);
    return 0;
}

// t[k] with the engine's own read (a script may have given obj an __index), protected for the same reason.
int getFieldBody(Lua::lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    m.lua_gettable(L, 1);
    return 1;
}

// Runs the field body pushed with its arguments as the script's own code runs (refusable over the memory
// cap); the script's error is thrown with its text.
void callFieldBody(const LuaModule& m, Lua::lua_State* L, int arguments, int results) {
    int result = 0;
    {
        ScriptLimits::ProtectedCall refusable(m, L);
        result = m.lua_pcall(L, arguments, results, 0);
    }
    if (result == 0) return;
    const char* message = m.lua_tolstring(L, -1, nullptr);
    std::string text = message ? message : "obj field error";
    m.pop(L, 1);
    throw std::runtime_error(text);
}

// Pushes t[name] for the table at the top without metamethods.
void rawField(const LuaModule& m, Lua::lua_State* L, int table, const char* name) {
    m.lua_pushstring(L, name);
    m.lua_rawget(L, table < 0 && table > Lua::LUA_REGISTRYINDEX ? table - 1 : table);
}

}  // namespace

void LuaInstance::setField(const char* name, void (*push)(const LuaModule&, Lua::lua_State*, double), double value) {
    const LuaModule& m = module();
    if (!m.lua_checkstack(state_, 4)) throw std::runtime_error("stack overflow");
    m.pushcfunction(state_, &setFieldBody);
    m.lua_pushvalue(state_, -2);
    m.lua_pushstring(state_, name);
    push(m, state_, value);
    // The script's __newindex runs here as its own code does: it may be refused memory over the cap.
    callFieldBody(m, state_, 3, 0);
}

LuaInstance::LuaInstance(LuaBase& plugin, const ScriptSourceRecord& source, bool restricted) : plugin_(plugin) {
    scriptSource = &source;
    ScriptLock::lock();
    locked_ = true;
    try {
        // Once the program is ending no run starts, nor while the main thread waits for a walk.
        ScriptLimits::throwIfAborted();
        ScriptLimits::throwIfYieldRequested();
        // The time limit counts the run, not the wait for the lock behind another run.
        clock_.emplace();
        if (restricted) {
            state_ = plugin_.createLuaStateRestricted();
            ownsState_ = true;
        } else {
            state_ = plugin_.createLuaState(poolIndex_);
        }
    } catch (...) {
        clock_.reset();
        ScriptLock::unlock();
        locked_ = false;
        throw;
    }
    ScriptRunGlobals& globals = ScriptLock::globals();
    previousInstance_ = globals.currentInstance;
    previousModule_ = globals.currentModule;
    globals.currentInstance = this;
    globals.currentModule = &plugin_.module();
}

LuaInstance::~LuaInstance() {
    // A run that ended otherwise than through its protected call (a host call on the state) ends here.
    if (fault_) ScriptLimits::endFaultedRun();
    if (dropAfterRun_ && state_) dropFaultedState();
    // A script that replaced the global obj would make every later run on this pooled state fail: the
    // state is not pooled again, and the next run gets a fresh one.
    if (state_ && !ownsState_ && !objIsTable()) dropFaultedState();
    if (ownsState_) {
        if (state_) ScriptLimits::close(plugin_.module(), state_);
    } else {
        plugin_.releaseLuaState(poolIndex_);
    }
    ScriptRunGlobals& globals = ScriptLock::globals();
    globals.currentInstance = previousInstance_;
    globals.currentModule = previousModule_;
    if (locked_) ScriptLock::unlock();
}

const LuaModule& LuaInstance::module() const { return plugin_.module(); }

bool LuaInstance::objIsTable() const {
    const LuaModule& m = module();
    rawField(m, state_, Lua::LUA_GLOBALSINDEX, "obj");
    const bool table = m.lua_type(state_, -1) == Lua::LUA_TTABLE;
    m.pop(state_, 1);
    return table;
}

void LuaInstance::setPackagePath() {
    if (ownsState_) return;  // no package table in a restricted state
    const LuaModule& m = module();
    const std::string folder = scriptSource ? System::toAnsiString(scriptSource->folder) : std::string();
    // The engine splits a search path at ';' and puts the module name for every '?': a folder whose name
    // holds either cannot be written as a template and would send require to other folders. Such a folder
    // gets no search path, so require finds no file rather than one from outside.
    const bool expressible = folder.find_first_of(";?") == std::string::npos;
    const std::string path = expressible ? folder + "/?.lua" : std::string();
    const std::string cpath = expressible ? folder + "/?.so" : std::string();
    rawField(m, state_, Lua::LUA_GLOBALSINDEX, "package");
    if (m.lua_type(state_, -1) == Lua::LUA_TTABLE) {
        setText("path", path);
        setText("cpath", cpath);
    }
    m.pop(state_, 1);
}

void LuaInstance::load(const std::string& chunk) {
    const LuaModule& m = module();
    if (!chunk.empty() && chunk.front() == Lua::kBytecodeSignature) {
        m.lua_pushstring(state_, "precompiled chunks are not loaded");
        reportScriptError(chunk);
    }
    // A NUL would end the chunk early: the host writes none (values are escaped), the script text may.
    if (chunk.find('\0') != std::string::npos) {
        m.lua_pushstring(state_, "script text holds a NUL byte");
        reportScriptError(chunk);
    }
    if (m.luaL_loadstring(state_, chunk.c_str()) != 0) reportScriptError(chunk);
}

int LuaInstance::protectedCall(int results, const char* place) {
    const LuaModule& m = module();
    LuaBoundary::clearHostError();
    ScriptLimits::rearm(m, state_);
    runStartCounter = std::chrono::steady_clock::now().time_since_epoch().count();
    int result = 0;
    Lua::lua_State* L = state_;
    auto body = [&] {
        ScriptLimits::ProtectedCall refusable(m, L);
        result = m.lua_pcall(L, 0, results, 0);
    };
    System::Exception::FaultInfo fault;
    if (System::Exception::runGuarded(&System::Exception::Detail::callBody<decltype(body)>,
                                      System::Exception::Detail::bodyAddress(body), fault)) {
        dropFaultedState();
        throw System::Exception::fromStructuredException("lua.pcall", place, fault);
    }
    // A fault inside a call the script made fails the run as a fault of the engine does, also when the
    // script caught the error it raised.
    if (fault_) {
        ScriptLimits::endFaultedRun();
        throw System::Exception::fromStructuredException("lua.pcall", place, *fault_);
    }
    if (result != 0) ScriptLimits::collectGarbage(m, L);
    return result;
}

void LuaInstance::failAfterFault(Lua::lua_State* L, const System::Exception::FaultInfo& fault) {
    if (!fault_) fault_ = fault;
    dropAfterRun_ = true;
    ScriptLimits::faultRun(module(), L);
    // A call from a coroutine: the run's own thread stops as well.
    if (state_ && L != state_) ScriptLimits::faultRun(module(), state_);
}

void LuaInstance::dropFaultedState() {
    // The engine was left in the middle of its work: the state is never run again.
    plugin_.closeFaulted(state_);
    state_ = nullptr;
    if (!ownsState_ && poolIndex_ >= 0) plugin_.pool_[static_cast<std::size_t>(poolIndex_)].state = nullptr;
}

void LuaInstance::reportScriptError(const std::string& chunk) {
    const LuaModule& m = module();
    std::size_t length = 0;
    const char* raw = m.lua_tolstring(state_, -1, &length);
    const std::string message = raw ? std::string(raw, length) : std::string("unknown error");
    m.pop(state_, 1);
    int line = 0;
    std::string_view text;
    std::string logText;
    if (parseMessage(message, line, text) && !text.empty())
        logText = std::string(text) + contextLines(chunk, line);
    else
        logText = message;
    // A run ended for an edit is no fault of the script's: its frame is drawn again.
    if (!ScriptLimits::isYield(message))
        System::Log::script(scriptSource ? scriptSource->name : std::wstring(), L"%s", System::utf8ToWide(logText));
    // A host error that became this Lua error leaves as itself, with its own text and place.
    if (std::exception_ptr host = LuaBoundary::hostErrorFor(message)) {
        LuaBoundary::clearHostError();
        std::rethrow_exception(host);
    }
    throw std::runtime_error(message);
}

void LuaInstance::executeEffect(const std::string& text) {
    const LuaModule& m = module();
    m.lua_settop(state_, 0);
    ScriptRunGlobals& globals = ScriptLock::globals();
    globals.textState = ScriptTextState();
    setPackagePath();
    // A bare run of the engine, with neither an effect nor a target, has no object to describe; a run
    // with only one of them fails in the variable access.
    const bool bare = !effect && !videoTarget;
    if (bare)
        globals.variablePrefix.clear();
    else
        ScriptVariables::writeBeforeRun(*this);
    // No line break between the prefix and the text: line numbers stay those of the script.
    const std::string chunk = globals.variablePrefix.empty() ? text : globals.variablePrefix + text;
    load(chunk);
    if (protectedCall(0, "Plugin::LuaInstance::executeEffect") != 0) reportScriptError(chunk);
    if (!bare) ScriptVariables::readAfterRun(*this);
    // The script drew the object itself: the output's anchors are collected for the image as it stands,
    // and the image is dropped so that the object is not drawn a second time.
    if (section && !section->filterObjectMode && drawState && objectImage) {
        getRenderVideoTarget().collectOutputAnchors(objectImage->width, objectImage->height);
        objectImage.reset();
    }
}

double LuaInstance::executeMovement(const std::string& text) {
    const LuaModule& m = module();
    m.lua_settop(state_, 0);
    setPackagePath();
    load(text);
    if (protectedCall(1, "Plugin::LuaInstance::executeMovement") != 0) reportScriptError(text);
    const double value = m.lua_tonumber(state_, 1);
    m.lua_settop(state_, 0);
    return value;
}

LuaInstance::VariableAccessSection::VariableAccessSection(LuaInstance& instance) : instance_(instance) {
    const LuaModule& m = instance_.module();
    rawField(m, instance_.state_, Lua::LUA_GLOBALSINDEX, "obj");
    if (m.lua_type(instance_.state_, -1) != Lua::LUA_TTABLE) {
        m.pop(instance_.state_, 1);
        throw System::Exception::fromMessage("Plugin::LuaInstance::VariableAccessSection::VariableAccessSection",
                                             "obj table not defined", nullptr);
    }
}

LuaInstance::VariableAccessSection::~VariableAccessSection() { instance_.module().pop(instance_.state_, 1); }

double LuaInstance::getFieldNumber(const char* name) {
    const LuaModule& m = module();
    if (!m.lua_checkstack(state_, 3)) throw std::runtime_error("stack overflow");
    m.pushcfunction(state_, &getFieldBody);
    m.lua_pushvalue(state_, -2);
    m.lua_pushstring(state_, name);
    // The script's __index runs here as its own code does, held to the run's memory.
    callFieldBody(m, state_, 2, 1);
    const double value = m.lua_tonumber(state_, -1);
    m.pop(state_, 1);
    return value;
}

void LuaInstance::setFieldNumber(const char* name, double value) {
    setField(
        name, [](const LuaModule& m, Lua::lua_State* L, double v) { m.lua_pushnumber(L, v); }, value);
}

void LuaInstance::setFieldBoolean(const char* name, bool value) {
    setField(
        name, [](const LuaModule& m, Lua::lua_State* L, double v) { m.lua_pushboolean(L, v != 0 ? 1 : 0); },
        value ? 1 : 0);
}

void LuaInstance::setText(const char* name, const std::string& text) {
    static thread_local const std::string* pending = nullptr;
    pending = &text;
    setField(
        name, [](const LuaModule& m, Lua::lua_State* L, double) { m.lua_pushstring(L, pending->c_str()); }, 0);
}

}  // namespace Plugin
