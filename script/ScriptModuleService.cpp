#include "script/ScriptModuleService.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <stdexcept>

#include "effects/ScriptLock.h"
#include "plugin/CommonPluginService.h"
#include "plugin/LibraryError.h"
#include "plugin/ModuleService.h"
#include "script/LuaBoundary.h"
#include "script/LuaInstance.h"
#include "script/LuaModule.h"
#include "script/ScriptApi.h"
#include "script/ScriptLimits.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/MessageBox.h"
#include "system/Utf8.h"

namespace Plugin {

namespace {

constexpr const char* kModulePlace = "Plugin::ScriptModule::ScriptModule";
constexpr const char* kRegisterPlace = "Plugin::ScriptModuleService::registerPlugin";
constexpr const char* kCallPlace = "Plugin::ScriptModuleService::callModuleFunction";

struct HostHooks {
    ScriptModuleService::TrustCheck trust;
    ScriptModuleService::Initialize initialize;
    ScriptModuleService::Uninitialize uninitialize;
};

HostHooks& hostHooks() {
    static HostHooks hooks;
    return hooks;
}

ScriptModuleService* gService = nullptr;

std::u16string toUtf16(const std::wstring& text) {
    std::u16string out;
    for (const wchar_t c : text) {
        const auto code = static_cast<char32_t>(c);
        if (code >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

std::wstring fromUtf16(const std::u16string& text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        out += static_cast<wchar_t>(code);
    }
    return out;
}

std::u16string copyText(const char16_t* text) {
    std::u16string out;
    if (text)
        for (; *text; ++text) out += *text;
    return out;
}

std::wstring stemOf(const std::wstring& path) {
    std::wstring name =
        path.substr(path.find_last_of(L"/\\") == std::wstring::npos ? 0 : path.find_last_of(L"/\\") + 1);
    const std::size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

void initializeScriptModule(ScriptModule& module, const SCRIPT_MODULE_TABLE* table, const std::wstring& path) {
    module.key = toUtf16(stemOf(System::FileName::expanded(path)));
    module.path = path;
    // A table without its information or its functions is no module (an empty one would be registered).
    if (!table || !table->information || !table->functions)
        throw System::Exception::fromMessage(kModulePlace, "invalid script module table.", nullptr);
    module.information = copyText(table->information);
    for (const SCRIPT_MODULE_FUNCTION* f = table->functions; f->name; ++f) module.functions.push_back(*f);
}

// The call of one module function: what the callbacks work on. Under the script lock.
struct CallState {
    Lua::lua_State* L = nullptr;
    const LuaModule* lua = nullptr;
    int argumentCount = 0;
    int resultCount = 0;
    std::string error;
};
CallState gCall;
// The calls of module functions under way on this thread (a metamethod may call one inside another). A
// callback is answered only inside such a call: one from a thread of the module's own, or after the call
// returned through a table the module kept, finds no call, reads nothing and pushes nothing, so that it
// never touches a script's state that another thread runs or that is gone.
thread_local int tCallDepth = 0;

bool live() { return tCallDepth > 0 && gCall.L; }
bool validIndex(std::int32_t index) { return live() && index >= 0 && index < gCall.argumentCount; }
int luaIndex(std::int32_t index) { return index + 1; }
bool isTable(std::int32_t index) {
    return validIndex(index) && gCall.lua->lua_type(gCall.L, luaIndex(index)) == Lua::LUA_TTABLE;
}

// Makes room for n more values; false (and the call's error) when the stack cannot grow.
bool room(int n) {
    if (!live()) return false;
    if (gCall.lua->lua_checkstack(gCall.L, n)) return true;
    gCall.error = "stack overflow";
    return false;
}

// t[k] with the engine's own indexing (metatables included), protected: an error is kept and raised once
// the module function has returned.
int getFieldBody(Lua::lua_State* L) {
    gCall.lua->lua_gettable(L, 1);
    return 1;
}
bool pushField(std::int32_t index, const char* key) {
    if (!validIndex(index) || !key || !room(4)) return false;
    const LuaModule& m = *gCall.lua;
    m.pushcfunction(gCall.L, &getFieldBody);
    m.lua_pushvalue(gCall.L, luaIndex(index));
    m.lua_pushstring(gCall.L, key);
    if (m.lua_pcall(gCall.L, 2, 1, 0) != 0) {
        const char* message = m.lua_tolstring(gCall.L, -1, nullptr);
        if (gCall.error.empty()) gCall.error = message ? message : "index error";
        m.pop(gCall.L, 1);
        return false;
    }
    return true;
}
// Element e is the raw entry e + 1, whatever its sign: element -1 is t[0]. The largest element has no
// entry after it in the engine's integer range.
bool pushElement(std::int32_t index, std::int32_t element) {
    if (!isTable(index) || !room(1) || element == std::numeric_limits<std::int32_t>::max()) return false;
    gCall.lua->lua_rawgeti(gCall.L, luaIndex(index), element + 1);
    return true;
}

// The value at the top as each type; popped.
std::int32_t popInt() {
    const auto value = static_cast<std::int32_t>(gCall.lua->lua_tointeger(gCall.L, -1));
    gCall.lua->pop(gCall.L, 1);
    return value;
}
double popDouble() {
    const double value = gCall.lua->lua_tonumber(gCall.L, -1);
    gCall.lua->pop(gCall.L, 1);
    return value;
}
bool popBoolean() {
    const bool value = gCall.lua->lua_toboolean(gCall.L, -1) != 0;
    gCall.lua->pop(gCall.L, 1);
    return value;
}
// Texts read from fields and elements were popped again; the call keeps copies, valid while it runs (a
// deque: a copy never moves when more are kept, so an earlier text stays where it was handed out).
std::deque<std::string> gTexts;
const char* popText() {
    std::size_t length = 0;
    const char* text = gCall.lua->lua_tolstring(gCall.L, -1, &length);
    const char* kept = nullptr;
    if (text) {
        gTexts.emplace_back(text, length);
        kept = gTexts.back().c_str();
    }
    gCall.lua->pop(gCall.L, 1);
    return kept;
}

void pushed() { ++gCall.resultCount; }

std::int32_t cbParamNum() { return live() ? gCall.argumentCount : 0; }
std::int32_t cbParamInt(std::int32_t i) {
    return validIndex(i) ? static_cast<std::int32_t>(gCall.lua->lua_tointeger(gCall.L, luaIndex(i))) : 0;
}
double cbParamDouble(std::int32_t i) { return validIndex(i) ? gCall.lua->lua_tonumber(gCall.L, luaIndex(i)) : 0.0; }
const char* cbParamString(std::int32_t i) {
    return validIndex(i) ? gCall.lua->lua_tolstring(gCall.L, luaIndex(i), nullptr) : nullptr;
}
void* cbParamData(std::int32_t i) { return validIndex(i) ? gCall.lua->lua_touserdata(gCall.L, luaIndex(i)) : nullptr; }
std::int32_t cbTableInt(std::int32_t i, const char* key) { return pushField(i, key) ? popInt() : 0; }
double cbTableDouble(std::int32_t i, const char* key) { return pushField(i, key) ? popDouble() : 0.0; }
const char* cbTableString(std::int32_t i, const char* key) { return pushField(i, key) ? popText() : nullptr; }
// The engine's length of any value: a table's border, a text's bytes (a number is made a text first, as
// the engine does), 0 for values without one.
std::int32_t cbArrayNum(std::int32_t i) {
    return validIndex(i) ? static_cast<std::int32_t>(gCall.lua->lua_objlen(gCall.L, luaIndex(i))) : 0;
}
std::int32_t cbArrayInt(std::int32_t i, std::int32_t e) { return pushElement(i, e) ? popInt() : 0; }
double cbArrayDouble(std::int32_t i, std::int32_t e) { return pushElement(i, e) ? popDouble() : 0.0; }
const char* cbArrayString(std::int32_t i, std::int32_t e) { return pushElement(i, e) ? popText() : nullptr; }
void cbPushInt(std::int32_t v) {
    if (room(1)) gCall.lua->lua_pushinteger(gCall.L, v), pushed();
}
void cbPushDouble(double v) {
    if (room(1)) gCall.lua->lua_pushnumber(gCall.L, v), pushed();
}
void cbPushString(const char* v) {
    if (!room(1)) return;
    if (v)
        gCall.lua->lua_pushstring(gCall.L, v);
    else
        gCall.lua->lua_pushnil(gCall.L);
    pushed();
}
void cbPushData(void* v) {
    if (room(1)) gCall.lua->lua_pushlightuserdata(gCall.L, v), pushed();
}
// The size a new table is made with: the count when there are values to fill it, at most kSizeHint (a
// table as large as a wrong count would fail in the engine before a single value is read).
constexpr std::int32_t kSizeHint = 1 << 16;
int sizeHint(bool filled, std::int32_t count) { return filled ? std::clamp(count, 0, kSizeHint) : 0; }

template <typename T, typename Push>
void pushTable(const char** keys, const T* values, std::int32_t count, Push push) {
    if (!room(3)) return;
    const LuaModule& m = *gCall.lua;
    m.lua_createtable(gCall.L, 0, sizeHint(keys && values, count));
    if (keys && values)
        for (std::int32_t i = 0; i < count; ++i) {
            if (!keys[i]) continue;
            push(values[i]);
            m.lua_setfield(gCall.L, -2, keys[i]);
        }
    pushed();
}
template <typename T, typename Push>
void pushArray(const T* values, std::int32_t count, Push push) {
    if (!room(3)) return;
    const LuaModule& m = *gCall.lua;
    m.lua_createtable(gCall.L, sizeHint(values != nullptr, count), 0);
    if (values)
        for (std::int32_t i = 0; i < count; ++i) {
            push(values[i]);
            m.lua_rawseti(gCall.L, -2, i + 1);
        }
    pushed();
}
auto pushIntValue = [](std::int32_t v) { gCall.lua->lua_pushinteger(gCall.L, v); };
auto pushDoubleValue = [](double v) { gCall.lua->lua_pushnumber(gCall.L, v); };
auto pushTextValue = [](const char* v) {
    if (v)
        gCall.lua->lua_pushstring(gCall.L, v);
    else
        gCall.lua->lua_pushnil(gCall.L);
};
void cbTableIntPush(const char** k, const std::int32_t* v, std::int32_t n) { pushTable(k, v, n, pushIntValue); }
void cbTableDoublePush(const char** k, const double* v, std::int32_t n) { pushTable(k, v, n, pushDoubleValue); }
void cbTableStringPush(const char** k, const char** v, std::int32_t n) { pushTable(k, v, n, pushTextValue); }
void cbArrayIntPush(const std::int32_t* v, std::int32_t n) { pushArray(v, n, pushIntValue); }
void cbArrayDoublePush(const double* v, std::int32_t n) { pushArray(v, n, pushDoubleValue); }
void cbArrayStringPush(const char** v, std::int32_t n) { pushArray(v, n, pushTextValue); }
void cbSetError(const char* message) {
    if (live()) gCall.error = message ? message : "";
}
bool cbParamBoolean(std::int32_t i) { return validIndex(i) && gCall.lua->lua_toboolean(gCall.L, luaIndex(i)) != 0; }
void cbPushBoolean(bool v) {
    if (room(1)) gCall.lua->lua_pushboolean(gCall.L, v ? 1 : 0), pushed();
}
bool cbTableBoolean(std::int32_t i, const char* key) { return pushField(i, key) ? popBoolean() : false; }

SCRIPT_MODULE_PARAM gParam = {
    &cbParamNum,        &cbParamInt,     &cbParamDouble,     &cbParamString,     &cbParamData,    &cbTableInt,
    &cbTableDouble,     &cbTableString,  &cbArrayNum,        &cbArrayInt,        &cbArrayDouble,  &cbArrayString,
    &cbPushInt,         &cbPushDouble,   &cbPushString,      &cbPushData,        &cbTableIntPush, &cbTableDoublePush,
    &cbTableStringPush, &cbArrayIntPush, &cbArrayDoublePush, &cbArrayStringPush, &cbSetError,     &cbParamBoolean,
    &cbPushBoolean,     &cbTableBoolean,
};

// The closure of one module function (upvalue 1: the host's copy of its record).
int callModuleFunction(Lua::lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    const auto* function = static_cast<const SCRIPT_MODULE_FUNCTION*>(m.lua_touserdata(L, Lua::lua_upvalueindex(1)));
    if (!function || !function->func) throw LuaBoundary::ScriptError("undefine function");
    int results = 0;
    std::string error;
    System::Exception::FaultInfo fault;
    bool faulted = false;
    {
        // The call state of an outer call (a metamethod that a field read ran may call a module function
        // too) is put back however this call ends.
        struct Restore {
            CallState call = std::move(gCall);
            std::deque<std::string> texts = std::move(gTexts);
            Restore() { ++tCallDepth; }
            ~Restore() {
                --tCallDepth;
                gCall = std::move(call);
                gTexts = std::move(texts);
            }
            Restore(const Restore&) = delete;
            Restore& operator=(const Restore&) = delete;
        } restore;
        gCall = CallState{L, &m, m.lua_gettop(L), 0, {}};
        gTexts.clear();
        bool escaped = false;
        auto body = [&] {
            try {
                function->func(&gParam);
            } catch (...) {
                escaped = true;  // a C++ exception of the module's own: a fault of the module as well
            }
        };
        faulted = System::Exception::runGuarded(&System::Exception::Detail::callBody<decltype(body)>,
                                                System::Exception::Detail::bodyAddress(body), fault);
        if (escaped) {
            System::Exception::findFaultModule(CommonPluginService::kCppExceptionCode,
                                               reinterpret_cast<const void*>(function->func), fault);
            faulted = true;
        }
        results = gCall.resultCount;
        error = std::move(gCall.error);
    }
    if (faulted) {
        // The module may have faulted inside one of its calls into the engine: the run fails with the
        // fault, no more of the script runs, and the state is not run again.
        auto* run = dynamic_cast<LuaInstance*>(ScriptLock::globals().currentInstance);
        if (!run) throw System::Exception::fromStructuredException("func", kCallPlace, fault);
        run->failAfterFault(L, fault);
        throw LuaBoundary::ScriptError(ScriptLimits::kFaultMessage);
    }
    if (!error.empty()) {
        // The module's text whole, however long (a ScriptError's text is cut to a fixed length).
        if (!m.lua_checkstack(L, 1)) throw LuaBoundary::ScriptError("stack overflow");
        m.lua_pushstring(L, error.c_str());
        throw LuaBoundary::PendingMessage{};
    }
    return results;
}

int moduleTable(Lua::lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    const std::string key = LuaBoundary::checkString(L, 1);
    const ScriptModule* module = gService ? gService->find(toUtf16(System::utf8ToWide(key))) : nullptr;
    if (!module) throw LuaBoundary::ScriptError("module not found");
    if (!m.lua_checkstack(L, 3)) throw LuaBoundary::ScriptError("stack overflow");
    m.lua_createtable(L, 0, static_cast<int>(module->functions.size()));
    for (const SCRIPT_MODULE_FUNCTION& function : module->functions) {
        m.lua_pushlightuserdata(L, const_cast<SCRIPT_MODULE_FUNCTION*>(&function));
        m.lua_pushcclosure(L, &LuaBoundary::entry<&callModuleFunction>, 1);
        m.lua_setfield(L, -2, System::wideToUtf8(fromUtf16(copyText(function.name))).c_str());
    }
    return 1;
}

}  // namespace

ScriptModule::~ScriptModule() {
    if (!library) return;
    try {
        if (hostHooks().uninitialize) hostHooks().uninitialize(*library);
    } catch (const std::exception&) {
        // Ignored: the library is unloaded in every case.
    }
    library.reset();
}

void ScriptModuleService::setHostHooks(TrustCheck trust, Initialize initialize, Uninitialize uninitialize) {
    hostHooks() = {std::move(trust), std::move(initialize), std::move(uninitialize)};
}

int ScriptModuleService::luaModule(Lua::lua_State* L) { return moduleTable(L); }

ScriptModuleService::ScriptModuleService() {
    gService = this;
    ScriptApi::setModuleFunction(&ScriptModuleService::luaModule);
    const TrustCheck trust = hostHooks().trust;
    if (!trust) return;  // no trust list yet: no module file loads
    // The folder is expanded once: a sub-folder's own name is taken as it stands, also one that reads like
    // a path variable.
    const std::wstring root = System::FileName::expanded(L"%Script%");
    for (const auto& file : System::File::findFilesOfPattern(root + L"/*.mod2"))
        if (trust(file.path, L"")) registerPlugin(file.path);
    for (const auto& sub : System::File::findDirectories(root + L"/*")) {
        const std::wstring folder = root + L"/" + sub.path;
        for (const auto& file : System::File::findFilesOfPattern(folder + L"/*.mod2"))
            if (trust(file.path, sub.path)) registerPlugin(file.path);
    }
}

ScriptModuleService::~ScriptModuleService() {
    ScriptApi::setModuleFunction(nullptr);
    ScriptLockHold hold;
    modules_.clear();
    if (gService == this) gService = nullptr;
}

const ScriptModule* ScriptModuleService::find(const std::u16string& key) const {
    const auto found = modules_.find(key);
    return found == modules_.end() ? nullptr : found->second.get();
}

bool ScriptModuleService::refuseDuplicate(const std::u16string& key) const {
    if (!modules_.count(key)) return false;
    Dialog::showError(L"Failed to register script module. [%s]\n\n%s", fromUtf16(key),
                      L"Duplicate effects with the same key exist.");
    return true;
}

void ScriptModuleService::insert(std::shared_ptr<ScriptModule> module) {
    const std::wstring key = fromUtf16(module->key);
    if (refuseDuplicate(module->key)) return;  // the new module is released (unloaded)
    modules_.emplace(module->key, std::move(module));
    System::Log::info(kRegisterPlace, L"register script module [%s]", key);
}

void ScriptModuleService::registerPlugin(const std::wstring& path) {
    try {
        // A second file of a registered key is refused before it is loaded: a link to the first file would
        // open the same library, and initialising it again and uninitialising it on the refusal would tear
        // down the state the registered module still uses.
        if (refuseDuplicate(toUtf16(stemOf(System::FileName::expanded(path))))) return;
        auto module = std::make_shared<ScriptModule>();
        System::Log::info(kModulePlace, L"LoadLibrary: %s", path);
        module->library = std::make_unique<Platform::Os::SharedLibrary>();
        if (!module->library->open(System::wideToUtf8(path)))
            throw LibraryError::loadFailed(kModulePlace, module->library->error());
        if (hostHooks().initialize) hostHooks().initialize(*module->library, path);
        using TableFunction = SCRIPT_MODULE_TABLE* (*)();
        auto proc = module->library->function<TableFunction>("GetScriptModuleTable");
        if (!proc) throw LibraryError::exportMissing(kModulePlace, "GetScriptModuleTable");
        SCRIPT_MODULE_TABLE* table = CommonPluginService::callPluginProc(
            [&] { return proc(); }, "(SCRIPT_MODULE_TABLE * (*)())proc", kModulePlace, path);
        CommonPluginService::callPluginProc([&] { initializeScriptModule(*module, table, path); },
                                            "initializeScriptModule", kModulePlace, path);
        insert(std::move(module));
    } catch (const std::exception& e) {
        Dialog::showError("Failed to register script module.\n\n%s", e.what());
    }
}

void ScriptModuleService::registerPlugin(const SCRIPT_MODULE_TABLE* table, const std::wstring& path) {
    // The plug-in hands the table over while it registers: a table without its information or its functions
    // fails that registration (the caller's box), as a table that cannot be read does.
    if (!table || !table->information || !table->functions)
        throw System::Exception::fromMessage(kRegisterPlace, "invalid script module table.", nullptr);
    try {
        auto module = std::make_shared<ScriptModule>();
        initializeScriptModule(*module, table, path);
        insert(std::move(module));
    } catch (const std::exception& e) {
        Dialog::showError("Failed to register script module.\n\n%s", e.what());
    }
}

std::vector<ScriptModuleService::ModuleListEntry> ScriptModuleService::getModuleInfo() const {
    std::vector<ModuleListEntry> list;
    for (const auto& [key, module] : modules_)
        if (!module->information.empty())
            list.push_back({fromUtf16(key), fromUtf16(module->information), moduleKindName(5), L"", 5});
    return list;
}

}  // namespace Plugin
