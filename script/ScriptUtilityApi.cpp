/*
 * Writes script values to the log and computes repeatable random numbers, point rotation, 32-bit
 * bit operations and colour codes for scripts. The Lua functions read their arguments by stack
 * position, push their results and return how many they pushed. The number of arguments often
 * selects the form, such as packing or unpacking a colour. The log, the random numbers and the
 * two-colour forms also depend on the running instance that ScriptLock's globals hold, and fall
 * back to an empty name or to zeros when there is none. Random numbers keep no state between
 * calls: they are a hash of a seed and a frame, so the same inputs give the same number.
 */
#include "script/ScriptUtilityApi.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "edit/Object.h"
#include "effect/EffectItemNumber.h"
#include "effects/ScriptLock.h"
#include "effects/ScriptPlugin.h"
#include "render/RenderSection.h"
#include "script/LuaBoundary.h"
#include "script/LuaModule.h"
#include "system/Color.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Plugin::ScriptUtilityApi {

namespace {

using Lua::lua_State;

// Serialised tables stop at this line length and at this nesting, which only keeps the walk off the end of
// the stack: the log cuts its lines to 1023 characters, so every nesting a logged line can show is written
// in full. A table already open on the path is a cycle and is written "{...}" instead of being entered
// again.
constexpr std::size_t kMaxLineLength = 4096;
constexpr int kMaxTableDepth = 1024;

ScriptPluginInstance* currentInstance() { return ScriptLock::globals().currentInstance; }

using LuaBoundary::checkInteger;

// Keeps the low 32 bits and reads them as signed: 4294967295 becomes -1 and 2147483648 becomes
// -2147483648.
std::int32_t low32(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

// Lua receives a double here, so integers beyond 2^53 in magnitude are rounded to the nearest one
// it can hold.
void pushInteger(const LuaModule& m, lua_State* L, std::int64_t value) {
    m.lua_pushnumber(L, static_cast<double>(value));
}

// Turns one Lua value into text, calling itself through value() and table() for nested tables. The
// Lua stack is left as it was found, and an instance serves for one text because take() moves it
// out.
class TableWriter {
public:
    TableWriter(const LuaModule& m, lua_State* L) : m_(m), L_(L) {}

    // The index has to be absolute, since table() pushes keys and values before it uses the index
    // again. Functions, userdata and other kinds add nothing, so an array of 1 and a function
    // gives "{1,}".
    void value(int index, bool quoteStrings) {
        if (full()) return;
        switch (m_.lua_type(L_, index)) {
            case Lua::LUA_TNIL:
                add("nil");
                break;
            case Lua::LUA_TBOOLEAN:
                add(m_.lua_toboolean(L_, index) ? "true" : "false");
                break;
            case Lua::LUA_TNUMBER:
                numberText(index);
                break;
            case Lua::LUA_TSTRING: {
                std::size_t length = 0;
                const char* text = m_.lua_tolstring(L_, index, &length);
                if (quoteStrings) add("\"");
                add(std::string(text, length));
                if (quoteStrings) add("\"");
                break;
            }
            case Lua::LUA_TTABLE:
                table(index);
                break;
            default:
                break;
        }
    }

    // The dots come on top of the limit, so a cut text is kMaxLineLength + 3 bytes long.
    std::string take() {
        if (truncated_) text_ += "...";
        return std::move(text_);
    }

private:
    bool full() const { return truncated_; }

    void add(const std::string& part) {
        if (truncated_) return;
        // Text that fills the limit exactly is not cut. With 4090 bytes written, a part of 10 adds
        // its first 6 and sets truncated_, after which further parts are dropped and the table
        // loops stop early.
        if (text_.size() + part.size() > kMaxLineLength) {
            text_.append(part, 0, kMaxLineLength - text_.size());
            truncated_ = true;
            return;
        }
        text_ += part;
    }

    // The text of a copy, so that a key keeps its type for lua_next.
    void numberText(int index) {
        m_.lua_pushvalue(L_, index);
        std::size_t length = 0;
        const char* text = m_.lua_tolstring(L_, -1, &length);
        add(std::string(text, length));
        m_.pop(L_, 1);
    }

    void table(int index) {
        const void* identity = m_.lua_topointer(L_, index);
        // open_ holds just the tables on the current path, so a table that appears twice side by
        // side is written out both times. The four stack slots cover the key, the value and the
        // copy that numberText() pushes.
        if (std::find(open_.begin(), open_.end(), identity) != open_.end() ||
            static_cast<int>(open_.size()) >= kMaxTableDepth || !m_.lua_checkstack(L_, 4)) {
            add("{...}");
            return;
        }
        open_.push_back(identity);
        add("{");
        // A table with a nonzero length is written as an array and its other keys are left out:
        // {1, 2, x = 3} gives "{1,2}". Named keys show when the length is 0, and an empty table
        // gives "{}".
        const std::size_t length = m_.lua_objlen(L_, index);
        if (length >= 1) {
            for (std::size_t i = 1; i <= length && !full(); ++i) {
                if (i > 1) add(",");
                // Raw access runs no metamethods, so printing a table calls no script code. A hole
                // inside the length is written as nil.
                m_.lua_rawgeti(L_, index, static_cast<int>(i));
                value(m_.lua_gettop(L_), true);
                m_.pop(L_, 1);
            }
        } else {
            bool first = true;
            m_.lua_pushnil(L_);
            while (m_.lua_next(L_, index) != 0) {
                if (full()) {
                    // Leaving the loop early has to remove both the key and the value, because
                    // there is no further lua_next call to consume the key.
                    m_.pop(L_, 2);
                    break;
                }
                if (!first) add(",");
                first = false;
                const int top = m_.lua_gettop(L_);
                value(top - 1, false);
                add("=");
                value(top, true);
                // Just the value goes: lua_next needs the key on top to find the entry after it.
                m_.pop(L_, 1);
            }
        }
        add("}");
        // Runs after a cut as well, which keeps open_ in step with the nesting while the recursion
        // unwinds.
        open_.pop_back();
    }

    const LuaModule& m_;
    lua_State* L_;
    std::string text_;
    bool truncated_ = false;
    std::vector<const void*> open_;
};

// The match is exact and case-sensitive. Null tells print() that the word is no level, so it is
// logged as ordinary text.
const System::Log::Type* levelOf(const std::string& name) {
    if (name == "info") return &System::Log::INFO;
    if (name == "warn") return &System::Log::WARN;
    if (name == "error") return &System::Log::ERROR;
    if (name == "verbose") return &System::Log::VERBOSE;
    return nullptr;
}

// All steps are unsigned, so overflow wraps modulo 2^64 and the result is well defined. Both
// inputs are sign-extended first: a seed of -1 enters as 64 set bits. A change to a constant, a
// shift or the order of the steps changes the random numbers scripts get.
std::uint64_t hashOf(std::int32_t seed, std::int32_t frame) {
    const std::uint64_t S = static_cast<std::uint64_t>(static_cast<std::int64_t>(seed));
    const std::uint64_t F = static_cast<std::uint64_t>(static_cast<std::int64_t>(frame));
    std::uint64_t x = S * 135829u + F * 97553u;
    x = ((x << 17) ^ x ^ 0x137bd137bd137bd1ull) + S;
    x = ((x >> 19) ^ x ^ 0x37bd137bd137bd13ull) + F;
    x = ((x << 41) ^ x ^ 0x7bd137bd137bd137ull) + S;
    x = ((x >> 47) ^ x ^ 0xbd137bd137bd137bull) + F;
    std::uint64_t y = x * 97555u - (x / 135829u) * 135829u;
    y = (y << 17) ^ y ^ 0x137bd137bd137bd1ull;
    y = (y >> 19) ^ y ^ 0x37bd137bd137bd13ull;
    y = (y << 41) ^ y ^ 0x7bd137bd137bd137ull;
    return y ^ (y >> 47) ^ 0xbd137bd137bd137bull;
}

// The hash of the run's object with the seed and frame arguments at seedIndex and seedIndex + 1.
std::uint64_t runHash(lua_State* L, int seedIndex) {
    const LuaModule& m = LuaBoundary::module();
    const ScriptPluginInstance* instance = currentInstance();
    const Render::RenderSection* section = instance ? instance->section : nullptr;
    std::uint32_t s = 0;
    std::int32_t f = 0;
    // The default seed sets layers apart and the default frame counts from the section's
    // frameOffset. Without a section both start at 0.
    if (section) {
        const std::uint32_t layer =
            section->currentObject ? static_cast<std::uint32_t>(section->currentObject->layer) : section->layerIndex;
        s = layer * 1913u;
        f = section->frame - section->frameOffset;
    }
    // Individual objects on one layer get different seeds this way. Layer 2 with index 3 gives
    // 3826 ^ 2271 = 1581, before any movement item is mixed in.
    if (instance && instance->videoTarget)
        s ^= static_cast<std::uint32_t>(instance->videoTarget->individualIndex) * 757u;
    if (instance && instance->movementItem) s ^= instance->movementItem->getRandomSeed();
    const int top = m.lua_gettop(L);
    // Presence is judged by the argument count, so a script that passes a frame must pass a seed
    // before it.
    if (top >= seedIndex) {
        const std::int32_t v = low32(checkInteger(L, seedIndex));
        // A negative seed replaces the object's own seed by its magnitude, so different objects
        // share one sequence; any other seed is added. With an object seed of 1581, 5 gives 1586
        // and -5 gives 5. Negating in unsigned arithmetic also holds for the lowest 32-bit value.
        s = v < 0 ? 0u - static_cast<std::uint32_t>(v) : s + static_cast<std::uint32_t>(v);
    }
    if (top >= seedIndex + 1) f = low32(checkInteger(L, seedIndex + 1));
    return hashOf(static_cast<std::int32_t>(s), f);
}

// The object's progress for the two-colour forms: 0 at its first frame.
double objectProgress() {
    const ScriptPluginInstance* instance = currentInstance();
    const Render::RenderSection* section = instance ? instance->section : nullptr;
    if (!section || !section->currentObject) return 0.0;
    const Edit::Object& object = *section->currentObject;
    // The added 1 counts the end frame as part of the object, which also keeps a one-frame object
    // from dividing by zero. From start 10 to end 19, time 15 gives 0.5 and time 19 gives 0.9, so
    // the second colour is approached but not reached on the last frame.
    return (section->time - object.start) / (static_cast<double>(object.end) - object.start + 1.0);
}

double blend(double a, double b, double t) { return a * (1.0 - t) + b * t; }

// A NaN colour value (0/0 in a script) is 0.
std::int64_t clampByte(double value) {
    // Saturating comes before the clamp because converting an out-of-range double straight to an
    // integer is undefined. Halves round away from zero: 127.5 becomes 128.
    return std::clamp<std::int64_t>(LuaBoundary::saturatingInteger(std::round(value)), 0, 255);
}

// Clamping keeps a component from spilling into its neighbour's bits: 300, -5 and 16 give
// 0xFF0010.
std::int64_t pack(std::int64_t r, std::int64_t g, std::int64_t b) {
    r = std::clamp<std::int64_t>(r, 0, 255);
    g = std::clamp<std::int64_t>(g, 0, 255);
    b = std::clamp<std::int64_t>(b, 0, 255);
    return (r << 16) | (g << 8) | b;
}

}  // namespace

// Gives callers outside this namespace the plain hash, without the object's layer, index or
// movement item mixed in.
std::uint64_t randomHash(std::int32_t seed, std::int32_t frame) { return hashOf(seed, frame); }

// The length limit starts afresh for each call, so print() applies it again to the joined line. A
// string at the top level is not quoted, while string values inside tables are.
std::string valueText(lua_State* L, int index) {
    TableWriter writer(LuaBoundary::module(), L);
    writer.value(index, false);
    return writer.take();
}

int print(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    const int count = m.lua_gettop(L);
    if (count == 0) return 0;
    const System::Log::Type* type = &System::Log::SCRIPT;
    int first = 1;
    // A level word counts only when something follows it: a lone "@warn" is logged as text.
    if (count >= 2 && m.lua_type(L, 1) == Lua::LUA_TSTRING) {
        std::size_t length = 0;
        const char* text = m.lua_tolstring(L, 1, &length);
        if (length > 0 && text[0] == '@') {
            if (const System::Log::Type* level = levelOf(std::string(text + 1, length - 1))) {
                type = level;
                first = 2;
            }
        }
    }
    std::string line;
    for (int i = first; i <= count; ++i) {
        const int kind = m.lua_type(L, i);
        // Skipped kinds add no separating space either.
        if (kind != Lua::LUA_TNIL && kind != Lua::LUA_TBOOLEAN && kind != Lua::LUA_TNUMBER &&
            kind != Lua::LUA_TSTRING && kind != Lua::LUA_TTABLE)
            continue;
        // The space goes only between texts: an empty first text leaves the line empty.
        if (!line.empty()) line += ' ';
        line += valueText(L, i);
        // A value that was already cut arrives with its own dots and is over the limit, so the
        // resize removes them and the line ends in one set.
        if (line.size() > kMaxLineLength) {
            line.resize(kMaxLineLength);
            line += "...";
            break;
        }
    }
    const ScriptPluginInstance* instance = currentInstance();
    const std::wstring place = instance && instance->scriptSource ? instance->scriptSource->name : std::wstring();
    System::Log::write(*type, place, System::utf8ToWide(line));
    return 0;
}

int rand(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    std::int64_t low = checkInteger(L, 1);
    std::int64_t high = checkInteger(L, 2);
    // The bounds may come in either order, and both can be drawn: 1 and 6 give a range of 6, an
    // offset of 0 to 5 and a result of 1 to 6.
    if (low > high) std::swap(low, high);
    const std::uint64_t h = runHash(L, 3);
    // A range of the whole 64 bits wraps to 0: every value is in range.
    const std::uint64_t range = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low) + 1u;
    const std::uint64_t offset = range == 0 ? h : h % range;
    // The unsigned sum wraps back correctly for a negative low: -3 with offset 2 gives -1.
    pushInteger(m, L, static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + offset));
    return 1;
}

int rand1(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    const std::uint64_t h = runHash(L, 1);
    // The low 32 bits divided by 2^32 give 0 up to just below 1, and a double holds each of these
    // values exactly.
    m.lua_pushnumber(L, static_cast<double>(h & 0xffffffffu) * (1.0 / 4294967296.0));
    return 1;
}

int rotation(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    // Expects four x, y pairs, then the zoom and the angle in degrees. Any other count returns no
    // values instead of raising an error.
    if (m.lua_gettop(L) != 10) return 0;
    float values[10];
    for (int i = 0; i < 10; ++i) values[i] = static_cast<float>(LuaBoundary::checkNumber(L, i + 1));
    const float zoom = values[8];
    const float angle = values[9] * 0.017453292f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (int i = 0; i < 4; ++i) {
        // Scales about the origin before turning: point (1, 0) with zoom 2 and angle 90 gives
        // about (0, 2).
        const float x = values[i * 2] * zoom;
        const float y = values[i * 2 + 1] * zoom;
        m.lua_pushnumber(L, x * c - y * s);
        m.lua_pushnumber(L, x * s + y * c);
    }
    return 8;
}

namespace {
// Operands are cut to 32 bits and the result is pushed as unsigned, so -1 OR 0 gives 4294967295.
// shift() differs, as its results are signed.
template <typename Op>
int bitOperation(lua_State* L, Op op) {
    const std::uint32_t a = static_cast<std::uint32_t>(checkInteger(L, 1));
    const std::uint32_t b = static_cast<std::uint32_t>(checkInteger(L, 2));
    pushInteger(LuaBoundary::module(), L, op(a, b));
    return 1;
}
}  // namespace

int bitOr(lua_State* L) {
    return bitOperation(L, [](std::uint32_t a, std::uint32_t b) { return a | b; });
}
int bitAnd(lua_State* L) {
    return bitOperation(L, [](std::uint32_t a, std::uint32_t b) { return a & b; });
}
int bitXor(lua_State* L) {
    return bitOperation(L, [](std::uint32_t a, std::uint32_t b) { return a ^ b; });
}

int shift(lua_State* L) {
    const std::int64_t value = checkInteger(L, 1);
    const std::int64_t n = checkInteger(L, 2);
    std::int64_t result = 0;
    if (n >= 0) {
        // The modulo is needed because shifting a 32-bit value by 32 or more is undefined: 1
        // shifted by 33 gives 2, and 1 shifted by 31 gives -2147483648.
        const std::uint32_t bits = static_cast<std::uint32_t>(value) << (static_cast<std::uint64_t>(n) % 32u);
        result = static_cast<std::int32_t>(bits);
    } else {
        const std::int64_t wide = low32(value);
        // A negative n shifts right and keeps the sign: -8 with n = -1 gives -4. The amount wraps
        // at 64 here, not 32, so n = -40 leaves 0 or -1. Negating as unsigned avoids overflow for
        // the lowest n.
        const std::uint64_t amount = (0u - static_cast<std::uint64_t>(n)) % 64u;
        result = wide >> amount;
    }
    pushInteger(LuaBoundary::module(), L, result);
    return 1;
}

int rgb(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    const int count = m.lua_gettop(L);
    // Fewer than three arguments split a colour code: 0x102030 gives 16, 32 and 48. Three to five
    // pack the first three, and six or more blend two colours by the object's progress.
    if (count < 3) {
        const std::int64_t colour = checkInteger(L, 1);
        pushInteger(m, L, (colour >> 16) & 255);
        pushInteger(m, L, (colour >> 8) & 255);
        pushInteger(m, L, colour & 255);
        return 3;
    }
    if (count < 6) {
        pushInteger(m, L, pack(checkInteger(L, 1), checkInteger(L, 2), checkInteger(L, 3)));
        return 1;
    }
    double c[6];
    for (int i = 0; i < 6; ++i) c[i] = LuaBoundary::checkNumber(L, i + 1);
    const double t = objectProgress();
    // Components are blended as doubles and rounded once at the end: black to white at progress
    // 0.5 gives 127.5, so 128 for each.
    pushInteger(
        m, L, pack(clampByte(blend(c[0], c[3], t)), clampByte(blend(c[1], c[4], t)), clampByte(blend(c[2], c[5], t))));
    return 1;
}

int hsv(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    const int count = m.lua_gettop(L);
    if (count < 3) {
        const std::int64_t colour = checkInteger(L, 1);
        const System::Color::HSV result = System::Color::rgbToHsv(static_cast<float>((colour >> 16) & 255) / 255.0f,
                                                                  static_cast<float>((colour >> 8) & 255) / 255.0f,
                                                                  static_cast<float>(colour & 255) / 255.0f);
        // Scaled in the conversion's own single precision: a hue of a third is 120 degrees, not the
        // 120.0000036 that the float third gives when widened first.
        m.lua_pushnumber(L, result.hue * 360.0f);
        m.lua_pushnumber(L, result.saturation * 100.0f);
        m.lua_pushnumber(L, result.value * 100.0f);
        return 3;
    }
    double h = LuaBoundary::checkNumber(L, 1);
    double s = LuaBoundary::checkNumber(L, 2);
    double v = LuaBoundary::checkNumber(L, 3);
    if (count >= 6) {
        const double t = objectProgress();
        // Hue is blended as a plain number, not along the shorter way round the circle: 350 to 10
        // at progress 0.5 gives 180.
        h = blend(h, LuaBoundary::checkNumber(L, 4), t);
        s = blend(s, LuaBoundary::checkNumber(L, 5), t);
        v = blend(v, LuaBoundary::checkNumber(L, 6), t);
    }
    // Scripts use 0 to 360 for hue and 0 to 100 for the other two, while the conversion works in
    // fractions of 1, the reverse of the scaling in the splitting form above.
    const System::Color::RGBA colour = System::Color::hsvToRgb(
        static_cast<float>(h / 360.0), static_cast<float>(s / 100.0), static_cast<float>(v / 100.0));
    pushInteger(m, L, System::Color::toColorCode(colour));
    return 1;
}

}  // namespace Plugin::ScriptUtilityApi
