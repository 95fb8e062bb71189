/*
 * Rewrites a SPIR-V module in two passes over its words. The first checks instruction lengths and
 * gathers the integer types, the id of the GLSL extended set and the start of the first function.
 * The second copies everything from there on, expanding each matching division into unsigned
 * arithmetic. Both the added types and the new instructions draw ids from one counter, which must
 * end up in the output header. The result is the old words before the first function, then the
 * added types, then the new body.
 */
#include "platform/gpu/SignedDivision.h"

#include <map>
#include <utility>

namespace Platform::Gpu::Detail {

namespace {

constexpr std::uint32_t kOpExtInstImport = 11, kOpExtInst = 12, kOpTypeInt = 21, kOpTypeVector = 23, kOpFunction = 54,
                        kOpIMul = 132, kOpUDiv = 134, kOpSDiv = 135, kOpUMod = 137, kOpSRem = 138, kOpBitcast = 124;
constexpr std::uint32_t kGlslSAbs = 5, kGlslSSign = 7;

std::uint32_t header(std::uint32_t count, std::uint32_t opcode) { return (count << 16) | opcode; }

// SPIR-V packs a string into words lowest byte first and ends it with a zero byte. A match needs
// that zero within count words, so a name that merely starts the same way fails.
bool sameName(const std::uint32_t* words, std::uint32_t count, const char* name) {
    std::size_t i = 0;
    for (std::uint32_t w = 0; w < count; ++w) {
        for (int b = 0; b < 4; ++b) {
            const char c = static_cast<char>((words[w] >> (8 * b)) & 0xffu);
            if (c != name[i]) return false;
            if (c == '\0') return true;
            ++i;
        }
    }
    return false;
}

}  // namespace

bool rewriteSignedDivision(const std::uint32_t* words, std::size_t count, std::vector<std::uint32_t>* out) {
    if (!words || !out || count < 5) return false;
    // Word 3 of the header is the id bound, which is above every id in use, so each bound++ yields
    // a fresh id.
    std::uint32_t bound = words[3];
    std::uint32_t glsl = 0, uintType = 0;
    std::map<std::uint32_t, std::uint32_t> signedComponents;                   // int type id -> components
    std::map<std::uint32_t, std::uint32_t> uintVector;                         // components -> uint vector id
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> vectors;  // id -> (component, count)
    std::size_t firstFunctionAt = 0;
    bool any = false;
    for (std::size_t at = 5; at < count;) {
        const std::uint32_t length = words[at] >> 16, op = words[at] & 0xffffu;
        // The second pass steps by the same lengths without checking them again, so it relies on
        // this test to stay in range and to advance.
        if (length == 0 || at + length > count) return false;
        const std::uint32_t* w = words + at;
        if (op == kOpExtInstImport && length >= 3 && sameName(w + 2, length - 2, "GLSL.std.450")) glsl = w[1];
        if (op == kOpFunction && firstFunctionAt == 0) firstFunctionAt = at;
        if (op == kOpTypeInt && length == 4 && w[2] == 32) {
            if (w[3] == 1) signedComponents[w[1]] = 1;
            if (w[3] == 0) uintType = w[1];
        }
        if (op == kOpTypeVector && length == 4) vectors[w[1]] = {w[2], w[3]};
        if ((op == kOpSDiv || op == kOpSRem) && length == 5) any = true;
        at += length;
    }
    // The front end always imports the extended set; a module without it is left as it is.
    if (!any || firstFunctionAt == 0 || glsl == 0) return false;
    // Vectors are resolved after the scan, once the scalar types are known. An int3 type, for
    // example, is entered in signedComponents with 3.
    for (const auto& [id, shape] : vectors) {
        if (signedComponents.count(shape.first) && shape.second > 1) signedComponents[id] = shape.second;
        if (uintType != 0 && shape.first == uintType) uintVector[shape.second] = id;
    }

    // The unsigned types the rewrite needs and the module lacks.
    std::vector<std::uint32_t> types;
    // Existing types are reused because SPIR-V forbids declaring the same scalar or vector type
    // twice. A new uint is appended before any vector built on it, since a type must be declared
    // before its use.
    auto unsignedOf = [&](std::uint32_t components) {
        if (uintType == 0) {
            uintType = bound++;
            types.insert(types.end(), {header(4, kOpTypeInt), uintType, 32, 0});
        }
        if (components == 1) return uintType;
        auto found = uintVector.find(components);
        if (found != uintVector.end()) return found->second;
        const std::uint32_t id = bound++;
        types.insert(types.end(), {header(4, kOpTypeVector), id, uintType, components});
        uintVector[components] = id;
        return id;
    };

    std::vector<std::uint32_t> body;
    bool rewritten = false;
    for (std::size_t at = firstFunctionAt; at < count;) {
        const std::uint32_t length = words[at] >> 16, op = words[at] & 0xffffu;
        const std::uint32_t* w = words + at;
        // In a five-word division w[1] is the result type, so the lookup picks 32-bit signed
        // scalars and vectors; other widths are copied unchanged.
        auto shape = length == 5 ? signedComponents.find(w[1]) : signedComponents.end();
        if ((op != kOpSDiv && op != kOpSRem) || shape == signedComponents.end()) {
            body.insert(body.end(), w, w + length);
            at += length;
            continue;
        }
        const std::uint32_t type = w[1], result = w[2], a = w[3], b = w[4];
        const std::uint32_t utype = unsignedOf(shape->second);
        // For -7 and 2 the magnitudes are 7 and 2. Division gives 3, times signs -1 and 1, so -3;
        // the remainder gives 1, times -1, so -1.
        const std::uint32_t absA = bound++, absB = bound++, magA = bound++, magB = bound++, magQ = bound++, q = bound++,
                            signA = bound++;
        body.insert(body.end(), {header(6, kOpExtInst), type, absA, glsl, kGlslSAbs, a});
        body.insert(body.end(), {header(6, kOpExtInst), type, absB, glsl, kGlslSAbs, b});
        body.insert(body.end(), {header(4, kOpBitcast), utype, magA, absA});
        body.insert(body.end(), {header(4, kOpBitcast), utype, magB, absB});
        body.insert(body.end(), {header(5, op == kOpSDiv ? kOpUDiv : kOpUMod), utype, magQ, magA, magB});
        body.insert(body.end(), {header(4, kOpBitcast), type, q, magQ});
        body.insert(body.end(), {header(6, kOpExtInst), type, signA, glsl, kGlslSSign, a});
        if (op == kOpSDiv) {
            const std::uint32_t signB = bound++, sign = bound++;
            body.insert(body.end(), {header(6, kOpExtInst), type, signB, glsl, kGlslSSign, b});
            body.insert(body.end(), {header(5, kOpIMul), type, sign, signA, signB});
            // The last multiply takes the original result id, so later instructions that use the
            // quotient need no change.
            body.insert(body.end(), {header(5, kOpIMul), type, result, q, sign});
        } else {
            body.insert(body.end(), {header(5, kOpIMul), type, result, q, signA});
        }
        rewritten = true;
        at += length;
    }
    // A module may hold only divisions of other widths; out is still untouched here.
    if (!rewritten) return false;

    // The input is copied after this clear, so words must not point into *out.
    out->clear();
    out->reserve(firstFunctionAt + types.size() + body.size());
    out->insert(out->end(), words, words + firstFunctionAt);
    out->insert(out->end(), types.begin(), types.end());
    out->insert(out->end(), body.begin(), body.end());
    (*out)[3] = bound;
    return true;
}

}  // namespace Platform::Gpu::Detail
