/*
 * Reads a SPIR-V module's instructions to recover its stage, entry point, compute group size and
 * input and output signatures, and packs or unpacks the container that carries those signatures
 * with the code. A raw module goes through parseModule, which gathers types and interface
 * variables, then stageOf and signatureOf, which turn them into signature parameters.
 * encodeShaderCode writes a container from finished signatures, and decodeShaderCode accepts
 * either form, walking the instructions just for a raw module. Apart from the mutex-guarded table
 * behind varyingLocation, state lives in the caller's objects.
 */
#include "platform/gpu/ShaderModuleFacts.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

namespace Platform::Gpu::Detail {

namespace {

// SPIR-V opcode numbers, compared with the low 16 bits of an instruction's first word.
constexpr std::uint32_t kOpTypeBool = 20, kOpTypeInt = 21, kOpTypeFloat = 22, kOpTypeVector = 23, kOpTypeMatrix = 24,
                        kOpTypeArray = 28, kOpTypePointer = 32, kOpConstant = 43, kOpEntryPoint = 15,
                        kOpExecutionMode = 16, kOpVariable = 59, kOpDecorate = 71, kOpDecorateString = 5632;
constexpr std::uint32_t kDecorationBuiltIn = 11, kDecorationLocation = 30, kDecorationUserSemantic = 5635;
constexpr std::uint32_t kExecutionModeLocalSize = 17;

// SPIR-V packs a string four characters to a word, lowest byte first, and ends it with a NUL. The
// count in used includes the word holding the NUL, so "main" takes two words: its four letters
// fill the first and the NUL needs a second. Without a NUL the reading stops at count.
std::string readLiteralString(const std::uint32_t* words, std::size_t count, std::size_t* used) {
    std::string text;
    std::size_t i = 0;
    for (; i < count; ++i) {
        const std::uint32_t w = words[i];
        bool end = false;
        for (int k = 0; k < 4; ++k) {
            const char c = static_cast<char>((w >> (8 * k)) & 0xff);
            if (c == '\0') {
                end = true;
                break;
            }
            text.push_back(c);
        }
        if (end) {
            ++i;
            break;
        }
    }
    *used = i;
    return text;
}

// What a walk over a module's instructions collects; each instruction goes to the part it concerns.
struct ModuleScan {
    // The facts and types belong to the caller of parseModule; the two members after them are
    // scratch that lives as long as the walk.
    ModuleFacts* facts;
    std::unordered_map<std::uint32_t, TypeInfo>* types;
    // Keyed by result id. SPIR-V places decorations ahead of the variables they name, so an entry
    // may be created by a decoration and completed later by its OpVariable. Decorations on other
    // ids leave entries whose storage stays 0, which parseModule skips.
    std::unordered_map<std::uint32_t, InterfaceVariable> variables;
    std::vector<std::uint32_t> interfaceIds;

    // The first entry point, its interface and a compute shader's group size.
    void entryFacts(std::uint32_t op, const std::uint32_t* operand, std::size_t operands) {
        // An execution model of ~0u means that no entry point has been seen yet, so later entry
        // points are ignored.
        if (op == kOpEntryPoint && facts->executionModel == ~0u && operands >= 2) {
            facts->executionModel = operand[0];
            facts->entryId = operand[1];
            std::size_t used = 0;
            // The name is read just for its length: the interface ids start at the first word
            // after it.
            readLiteralString(operand + 2, operands - 2, &used);
            for (std::size_t i = 2 + used; i < operands; ++i) interfaceIds.push_back(operand[i]);
        } else if (op == kOpExecutionMode && operands >= 5 && operand[1] == kExecutionModeLocalSize) {
            facts->localSize[0] = operand[2];
            facts->localSize[1] = operand[3];
            facts->localSize[2] = operand[4];
        }
    }

    // The types, pointers and constants that the interface variables' types are made of.
    void typeFacts(std::uint32_t op, const std::uint32_t* operand, std::size_t operands) {
        switch (op) {
            case kOpTypeBool:
            case kOpTypeInt:
            case kOpTypeFloat:
            case kOpTypeVector:
            case kOpTypeMatrix:
            case kOpTypeArray:
                if (operands >= 1) {
                    // The meaning of a and b depends on the opcode: a vector has its component
                    // type and count, an integer its width and signedness, an array its element
                    // type and the id of its length. operand[0] is the result id and serves as the
                    // key.
                    TypeInfo info;
                    info.op = op;
                    if (operands >= 2) info.a = operand[1];
                    if (operands >= 3) info.b = operand[2];
                    (*types)[operand[0]] = info;
                }
                break;
            case kOpTypePointer:
                // Here a is the storage class and b the type pointed to, which interfaceFacts
                // follows.
                if (operands >= 3) (*types)[operand[0]] = TypeInfo{op, operand[1], operand[2], 0};
                break;
            case kOpConstant:
                // OpConstant names its type before its result id, unlike the type instructions, so
                // the key is operand[1]. The first word of the value goes into b.
                if (operands >= 3) (*types)[operand[1]] = TypeInfo{op, operand[0], operand[2], 0};
                break;
            default:
                break;
        }
    }

    // The input and output variables with their built-ins, locations and semantics.
    void interfaceFacts(std::uint32_t op, const std::uint32_t* operand, std::size_t operands) {
        if (op == kOpVariable && operands >= 3 && (operand[2] == kStorageInput || operand[2] == kStorageOutput)) {
            InterfaceVariable& v = variables[operand[1]];
            v.id = operand[1];
            v.storage = operand[2];
            // A variable's declared type is a pointer, so the pointed-to type is stored instead.
            // The lookup can succeed during the same walk because SPIR-V declares a type before
            // the variables that use it.
            auto pointer = types->find(operand[0]);
            if (pointer != types->end() && pointer->second.op == kOpTypePointer) v.type = pointer->second.b;
        } else if (op == kOpDecorate && operands >= 3 && operand[1] == kDecorationBuiltIn) {
            variables[operand[0]].builtIn = static_cast<std::int32_t>(operand[2]);
        } else if (op == kOpDecorate && operands >= 3 && operand[1] == kDecorationLocation) {
            variables[operand[0]].location = static_cast<std::int32_t>(operand[2]);
        } else if (op == kOpDecorateString && operands >= 3 && operand[1] == kDecorationUserSemantic) {
            std::size_t used = 0;
            variables[operand[0]].semantic = readLiteralString(operand + 2, operands - 2, &used);
        }
    }
};

}  // namespace

// Walks the module once and fills facts and types. On false, error holds the reason and both may
// be partly filled.
bool parseModule(const std::uint32_t* words, std::size_t count, ModuleFacts* facts,
                 std::unordered_map<std::uint32_t, TypeInfo>* types, std::string* error) {
    // A SPIR-V header is five words and starts with the magic number. It is compared in the host's
    // byte order, so a byte-swapped module is refused.
    if (count < 5 || words[0] != 0x07230203u) {
        *error = "the code is not SPIR-V";
        return false;
    }
    ModuleScan scan{facts, types, {}, {}};
    std::size_t at = 5;
    while (at < count) {
        // The high half of the first word is the instruction's length including that word, the low
        // half its opcode: 0x0004003B is four words of opcode 59, an OpVariable with three
        // operands.
        const std::uint32_t length = words[at] >> 16;
        const std::uint32_t op = words[at] & 0xffff;
        // A length of 0 would keep the loop on the same word for ever, and one past the end would
        // let the operands be read outside the module.
        if (length == 0 || at + length > count) {
            *error = "the SPIR-V code is truncated";
            return false;
        }
        const std::uint32_t* operand = words + at + 1;
        const std::size_t operands = length - 1;
        scan.entryFacts(op, operand, operands);
        scan.typeFacts(op, operand, operands);
        scan.interfaceFacts(op, operand, operands);
        at += length;
    }
    if (facts->executionModel == ~0u) {
        *error = "the SPIR-V code has no entry point";
        return false;
    }
    // Resolved after the walk, since the entry point lists its ids before the variables are
    // declared. The entry point's order is kept and becomes the signature's order.
    for (std::uint32_t id : scan.interfaceIds) {
        auto it = scan.variables.find(id);
        if (it == scan.variables.end() || it->second.storage == 0) continue;
        it->second.id = id;
        facts->interface.push_back(it->second);
    }
    return true;
}

// The usual spellings of the system values (the front end upper-cases every semantic).
namespace {

// Maps an upper-cased name without its index to the usual spelling, "SV_TARGET" to "SV_Target", or
// returns null for a name outside the table. The result points to a string literal, so it needs no
// owner.
const char* systemValueName(const std::string& upper) {
    static const char* const names[] = {"SV_Position",   "SV_Target",           "SV_IsFrontFace", "SV_VertexID",
                                        "SV_InstanceID", "SV_PrimitiveID",      "SV_SampleIndex", "SV_Depth",
                                        "SV_Coverage",   "SV_DispatchThreadID", "SV_GroupID",     "SV_GroupThreadID",
                                        "SV_GroupIndex", "SV_ClipDistance",     "SV_CullDistance"};
    for (const char* name : names) {
        std::string u = name;
        for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (u == upper) return name;
    }
    return nullptr;
}

// Stands in for a missing semantic, by SPIR-V BuiltIn number. The names are upper case because
// splitSemantic restores the usual spelling afterwards.
const char* builtInSemantic(std::int32_t builtIn) {
    switch (builtIn) {
        // A vertex shader's Position and a pixel shader's FragCoord are separate built-ins in
        // SPIR-V but one semantic in HLSL.
        case 0:
        case 15:
            return "SV_POSITION";
        case 17:
            return "SV_ISFRONTFACE";
        case 42:
            return "SV_VERTEXID";
        case 43:
            return "SV_INSTANCEID";
        case 7:
            return "SV_PRIMITIVEID";
        case 18:
            return "SV_SAMPLEINDEX";
        case 22:
            return "SV_DEPTH";
        case 20:
            return "SV_COVERAGE";
        case 28:
            return "SV_DISPATCHTHREADID";
        case 26:
            return "SV_GROUPID";
        case 27:
            return "SV_GROUPTHREADID";
        case 29:
            return "SV_GROUPINDEX";
        default:
            return "SV_UNKNOWN";
    }
}

// Splits the trailing digits off as the index: "texcoord12" gives "TEXCOORD" and 12, "SV_Target1"
// gives "SV_Target" and 1, and a name without digits gets index 0.
void splitSemantic(const std::string& raw, SignatureParameter* p) {
    std::string upper = raw;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::size_t digits = upper.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(upper[digits - 1]))) --digits;
    std::string name = upper.substr(0, digits);
    const std::string number = upper.substr(digits);
    p->semanticIndex = number.empty() ? 0 : static_cast<std::uint32_t>(std::stoul(number));
    if (const char* sv = systemValueName(name)) {
        p->semanticName = sv;
        p->systemValue = true;
    } else {
        p->semanticName = name;
        // A name outside the table keeps its upper-case spelling, yet still counts as a system
        // value if it starts with "SV_", as "SV_UNKNOWN" does.
        p->systemValue = name.rfind("SV_", 0) == 0;
    }
}

void describeType(const std::unordered_map<std::uint32_t, TypeInfo>& types, std::uint32_t typeId,
                  SignatureParameter* p) {
    auto find = [&](std::uint32_t id) -> const TypeInfo* {
        auto it = types.find(id);
        return it == types.end() ? nullptr : &it->second;
    };
    const TypeInfo* t = find(typeId);
    std::uint32_t components = 1;
    // An array is described by its element type; its length is not recorded in the parameter.
    if (t && t->op == kOpTypeArray) t = find(t->a);
    if (t && t->op == kOpTypeVector) {
        components = t->b;
        t = find(t->a);
    }
    // An unknown type id leaves the parameter's component type and mask at their defaults.
    if (!t) return;
    if (t->op == kOpTypeFloat) {
        p->componentType = ComponentType::Float32;
    } else if (t->op == kOpTypeInt) {
        // For an integer type b is the signedness, 1 for signed.
        p->componentType = t->b ? ComponentType::SInt32 : ComponentType::UInt32;
    } else if (t->op == kOpTypeBool) {
        p->componentType = ComponentType::UInt32;
    }
    // One bit per component from the lowest: three components give (1 << 3) - 1 = 7, a scalar
    // gives 1. The cap at 4 keeps the mask within four bits.
    p->mask = static_cast<std::uint8_t>((1u << std::min<std::uint32_t>(components, 4)) - 1);
}

}  // namespace

// Gives each pair of name and index one location for the life of the process, so shaders handled
// separately agree on it. Names are compared exactly, so callers must pass the same spelling.
std::uint32_t varyingLocation(const std::string& name, std::uint32_t index) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::uint32_t>, std::uint32_t> table;
    std::lock_guard<std::mutex> lock(mutex);
    // The table's size before the insertion is the next free number: the first pair gets 0, the
    // second 1. For a known pair emplace changes nothing and returns the existing entry.
    auto [it, added] = table.emplace(std::make_pair(name, index), static_cast<std::uint32_t>(table.size()));
    return it->second;
}

// Takes SPIR-V execution model numbers; for an unsupported one the stage is left untouched.
bool stageOf(std::uint32_t executionModel, ShaderStage* stage) {
    switch (executionModel) {
        case 0:
            *stage = ShaderStage::Vertex;
            return true;
        case 4:
            *stage = ShaderStage::Pixel;
            return true;
        case 5:
            *stage = ShaderStage::Compute;
            return true;
        default:
            return false;
    }
}

// Appends to the two lists, so they should arrive empty: registerIndex is the position in the
// list. On false they may already hold the parameters before the failing one.
bool signatureOf(const ModuleFacts& facts, const std::unordered_map<std::uint32_t, TypeInfo>& types,
                 std::vector<SignatureParameter>* inputs, std::vector<SignatureParameter>* outputs,
                 std::string* error) {
    for (const InterfaceVariable& v : facts.interface) {
        SignatureParameter p;
        std::string semantic = v.semantic;
        // A semantic recorded in the module wins over the built-in; a negative built-in means that
        // there was no such decoration either.
        if (semantic.empty()) {
            if (v.builtIn < 0) {
                *error = "the shader code carries no semantic names";
                return false;
            }
            semantic = builtInSemantic(v.builtIn);
        }
        splitSemantic(semantic, &p);
        describeType(types, v.type, &p);
        std::vector<SignatureParameter>* list = v.storage == kStorageInput ? inputs : outputs;
        p.registerIndex = static_cast<std::uint32_t>(list->size());
        list->push_back(p);
    }
    return true;
}

namespace {

constexpr std::uint32_t kContainerMagic = 0x3158424du;  // "MBX1"

// Writes the length in bytes, then the characters four to a word, lowest byte first, with zeros
// filling the last word. There is no terminator: "COLOR" is the length 5 and two words.
void putString(std::vector<std::uint32_t>* out, const std::string& text) {
    out->push_back(static_cast<std::uint32_t>(text.size()));
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t w = 0;
        for (std::size_t k = 0; k < 4 && i + k < text.size(); ++k) {
            w |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[i + k])) << (8 * k);
        }
        out->push_back(w);
    }
}

// Reads what putString wrote and moves at past it. On false at may have moved already, so the
// caller has to give up on the whole container.
bool getString(const std::uint32_t* words, std::size_t count, std::size_t* at, std::string* text) {
    if (*at >= count) return false;
    const std::uint32_t length = words[(*at)++];
    const std::size_t needed = (length + 3) / 4;
    // Checked before any character is read. The limit on the length also catches values so large
    // that rounding up to words would wrap around.
    if (length > 4096 || *at + needed > count) return false;
    text->clear();
    for (std::uint32_t i = 0; i < length; ++i) {
        text->push_back(static_cast<char>((words[*at + i / 4] >> (8 * (i % 4))) & 0xff));
    }
    *at += needed;
    return true;
}

// registerIndex is not written, because it equals the position in the list and getSignature sets
// it again from there.
void putSignature(std::vector<std::uint32_t>* out, const std::vector<SignatureParameter>& list) {
    out->push_back(static_cast<std::uint32_t>(list.size()));
    for (const SignatureParameter& p : list) {
        putString(out, p.semanticName);
        out->push_back(p.semanticIndex);
        out->push_back(static_cast<std::uint32_t>(p.componentType));
        // The mask takes the low eight bits and the system value flag bit 8, so a full
        // four-component system value is 0x10f.
        out->push_back(p.mask | (p.systemValue ? 0x100u : 0u));
    }
}

bool getSignature(const std::uint32_t* words, std::size_t count, std::size_t* at,
                  std::vector<SignatureParameter>* list) {
    if (*at >= count) return false;
    const std::uint32_t n = words[(*at)++];
    // Bounds the work that a damaged count could cause.
    if (n > 64) return false;
    for (std::uint32_t i = 0; i < n; ++i) {
        SignatureParameter p;
        if (!getString(words, count, at, &p.semanticName) || *at + 3 > count) return false;
        p.semanticIndex = words[(*at)++];
        p.componentType = static_cast<ComponentType>(words[(*at)++]);
        const std::uint32_t flags = words[(*at)++];
        p.mask = static_cast<std::uint8_t>(flags & 0xff);
        p.systemValue = (flags & 0x100u) != 0;
        p.registerIndex = i;
        list->push_back(p);
    }
    return true;
}

}  // namespace

HResult readModuleSignature(const std::uint32_t* words, std::size_t wordCount, ShaderStage* stage,
                            std::vector<SignatureParameter>* inputs, std::vector<SignatureParameter>* outputs,
                            std::string* error) {
    ModuleFacts facts;
    std::unordered_map<std::uint32_t, TypeInfo> types;
    if (!words || !parseModule(words, wordCount, &facts, &types, error)) return Platform::Os::E_INVALIDARG;
    if (!stageOf(facts.executionModel, stage)) {
        *error = "the shader stage is not supported";
        return Platform::Os::E_INVALIDARG;
    }
    if (!signatureOf(facts, types, inputs, outputs, error)) return Platform::Os::E_INVALIDARG;
    return Platform::Os::S_OK;
}

// The layout is magic, stage, input signature, output signature, number of SPIR-V words, then the
// SPIR-V itself. The signatures are passed separately from the code, so they can list inputs that
// the optimised module no longer has. decodeShaderCode must read the same order.
std::vector<std::uint32_t> encodeShaderCode(ShaderStage stage, const std::vector<SignatureParameter>& inputs,
                                            const std::vector<SignatureParameter>& outputs,
                                            const std::vector<std::uint32_t>& spirv) {
    std::vector<std::uint32_t> out;
    out.push_back(kContainerMagic);
    out.push_back(static_cast<std::uint32_t>(stage));
    putSignature(&out, inputs);
    putSignature(&out, outputs);
    out.push_back(static_cast<std::uint32_t>(spirv.size()));
    out.insert(out.end(), spirv.begin(), spirv.end());
    return out;
}

// On success code->words points into bytecode rather than to a copy, so the caller's buffer must
// outlive it. After a failure code may be partly overwritten.
HResult decodeShaderCode(const void* bytecode, std::size_t size, ShaderCode* code, std::string* error) {
    // Twenty bytes are five words, the size of a SPIR-V header and also of the smallest container:
    // magic, stage, two empty signatures and the word count. Alignment matters because the data is
    // read in place as 32-bit words.
    if (!bytecode || size < 20 || size % 4 != 0 || reinterpret_cast<std::uintptr_t>(bytecode) % 4 != 0) {
        *error = "the shader code is empty or misaligned";
        return Platform::Os::E_INVALIDARG;
    }
    const auto* words = static_cast<const std::uint32_t*>(bytecode);
    const std::size_t count = size / 4;
    // A raw module has no container, so its signature is derived from its own interface and marked
    // as not declared.
    if (words[0] == 0x07230203u) {
        code->words = words;
        code->wordCount = count;
        code->declaredSignature = false;
        code->inputs.clear();
        code->outputs.clear();
        return readModuleSignature(words, count, &code->stage, &code->inputs, &code->outputs, error);
    }
    std::size_t at = 0;
    if (words[at++] != kContainerMagic) {
        *error = "the code is not shader code";
        return Platform::Os::E_INVALIDARG;
    }
    const std::uint32_t stage = words[at++];
    // Checked before the cast, so that the enum receives just the three stage numbers accepted
    // here.
    if (stage > 2) {
        *error = "the shader stage is not supported";
        return Platform::Os::E_INVALIDARG;
    }
    code->stage = static_cast<ShaderStage>(stage);
    code->inputs.clear();
    code->outputs.clear();
    // The inputs must be read first, since at carries the position from one signature to the next.
    // A word must still remain for the SPIR-V count.
    if (!getSignature(words, count, &at, &code->inputs) || !getSignature(words, count, &at, &code->outputs) ||
        at >= count) {
        *error = "the shader code is damaged";
        return Platform::Os::E_INVALIDARG;
    }
    const std::uint32_t spirvWords = words[at++];
    // The count must match the rest exactly, so both a cut-off container and one with extra words
    // at the end are refused.
    if (at + spirvWords != count) {
        *error = "the shader code is damaged";
        return Platform::Os::E_INVALIDARG;
    }
    code->words = words + at;
    code->wordCount = spirvWords;
    code->declaredSignature = true;
    return Platform::Os::S_OK;
}

}  // namespace Platform::Gpu::Detail
