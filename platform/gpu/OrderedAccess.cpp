/*
 * Rewrites the SPIR-V of a fragment shader so that overlapping invocations of one pixel take turns
 * at their image accesses, in primitive order. The HLSL macros mark ordered views before
 * compilation; afterwards orderImageAccess cuts the module into instructions, checks that a marked
 * image is there and accessed, and copies the module with one interlock begin near the start of
 * the entry function and an end after the last access. All passes work on instruction indexes of
 * the input, and only the final copy produces output.
 */
#include "platform/gpu/OrderedAccess.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace Platform::Gpu::Detail {

bool orderedViewsAvailable(const std::vector<std::string>& extensions) {
    return std::any_of(extensions.begin(), extensions.end(), [](const std::string& name) {
        return name == "GL_ARB_fragment_shader_interlock" || name == "GL_INTEL_fragment_shader_ordering";
    });
}

// The macros leave only globallycoherent as a trace of the ordering. It reaches the module as the
// Coherent decoration that hasOrderedImage looks for, so a texture that the shader itself declares
// globallycoherent is treated the same way.
const char* orderedTypesPreamble() {
    return "#define RasterizerOrderedBuffer globallycoherent RWBuffer\n"
           "#define RasterizerOrderedByteAddressBuffer globallycoherent RWByteAddressBuffer\n"
           "#define RasterizerOrderedStructuredBuffer globallycoherent RWStructuredBuffer\n"
           "#define RasterizerOrderedTexture1D globallycoherent RWTexture1D\n"
           "#define RasterizerOrderedTexture1DArray globallycoherent RWTexture1DArray\n"
           "#define RasterizerOrderedTexture2D globallycoherent RWTexture2D\n"
           "#define RasterizerOrderedTexture2DArray globallycoherent RWTexture2DArray\n"
           "#define RasterizerOrderedTexture3D globallycoherent RWTexture3D\n";
}

namespace {

constexpr std::uint32_t kOpLine = 8, kOpExtension = 10, kOpEntryPoint = 15, kOpExecutionMode = 16, kOpCapability = 17,
                        kOpTypeImage = 25, kOpTypeArray = 28, kOpTypePointer = 32, kOpFunction = 54,
                        kOpFunctionEnd = 56, kOpFunctionCall = 57, kOpVariable = 59, kOpImageTexelPointer = 60,
                        kOpDecorate = 71, kOpImageRead = 98, kOpImageWrite = 99, kOpPhi = 245, kOpLoopMerge = 246,
                        kOpSelectionMerge = 247, kOpLabel = 248, kOpBranch = 249, kOpBranchConditional = 250,
                        kOpSwitch = 251, kOpKill = 252, kOpReturn = 253, kOpReturnValue = 254, kOpUnreachable = 255,
                        kOpNoLine = 317, kOpImageSparseRead = 320, kOpExecutionModeId = 331,
                        kOpTerminateInvocation = 4416, kOpBeginInterlock = 5364, kOpEndInterlock = 5365;
constexpr std::uint32_t kDecorationCoherent = 23;
constexpr std::uint32_t kExecutionModelFragment = 4;
// The interlock modes are numbered consecutively, which lets findEntry test a range; the first of
// them is the one that write adds.
constexpr std::uint32_t kModePixelInterlockOrdered = 5366, kFirstInterlockMode = 5366, kLastInterlockMode = 5371;
constexpr std::uint32_t kCapabilityPixelInterlock = 5378;
constexpr std::uint32_t kStorageUniformConstant = 0;
constexpr char kExtensionName[] = "SPV_EXT_fragment_shader_interlock";

struct Instruction {
    std::size_t at = 0;  // word offset of the instruction
    std::uint32_t op = 0;
    std::uint32_t length = 0;
};

bool isImageAccess(std::uint32_t op) {
    return op == kOpImageRead || op == kOpImageWrite || op == kOpImageTexelPointer || op == kOpImageSparseRead;
}

bool isTerminator(std::uint32_t op) {
    return (op >= kOpBranch && op <= kOpUnreachable) || op == kOpTerminateInvocation;
}

// OpUnreachable is a terminator but no way out, since no invocation executes it. placeEnd depends
// on this to notice a merge block that no path reaches.
bool leavesFunction(std::uint32_t op) {
    return op == kOpKill || op == kOpReturn || op == kOpReturnValue || op == kOpTerminateInvocation;
}

struct Block {
    std::uint32_t label = 0;
    std::size_t first = 0;  // instruction index of the OpLabel
    std::size_t last = 0;   // instruction index of the terminator
    std::uint32_t mergeOp = 0;
    std::uint32_t merge = 0;
    std::vector<std::uint32_t> successors;
    bool access = false;         // accesses an image itself or through a call
    std::size_t lastAccess = 0;  // instruction index of its last access
};

// Borrows the words: they must outlive the object and must not lie in the vector that write fills.
// parse and order run once each, in that order, because they append to fields that are never
// cleared.
class Module {
public:
    Module(const std::uint32_t* words, std::size_t count) : words_(words), count_(count) {}

    bool parse() {
        if (count_ < 5 || words_[0] != 0x07230203u) return false;
        for (std::size_t at = 5; at < count_;) {
            // The high half is the length in words, this one included, the low half the opcode:
            // 0x00020011 is opcode 17 over two words. A zero length would keep the loop from
            // advancing, and one past the end would let later reads leave the array.
            const std::uint32_t length = words_[at] >> 16;
            if (length == 0 || at + length > count_) return false;
            instructions_.push_back({at, words_[at] & 0xffff, length});
            at += length;
        }
        return true;
    }

    // n counts from the word after the opcode. Past the end the answer is 0, which SPIR-V never
    // uses as an id.
    std::uint32_t operand(const Instruction& i, std::size_t n) const {
        return n + 1 < i.length ? words_[i.at + 1 + n] : 0;
    }

    // The rewritten module, or false when there is nothing to order.
    bool order(std::vector<std::uint32_t>* out) {
        // readEntryBlocks needs to know which called functions access images, placeEnd needs the
        // blocks, and write needs the chosen places. Every refusal comes before write, so *out is
        // then untouched.
        if (!findEntry() || !hasOrderedImage()) return false;
        markAccessingFunctions();
        if (!readEntryBlocks()) return false;
        if (std::none_of(blocks_.begin(), blocks_.end(), [](const Block& b) { return b.access; })) return false;
        placeEnd();
        write(out);
        return true;
    }

private:
    bool findEntry() {
        for (const Instruction& i : instructions_) {
            if (i.op == kOpEntryPoint) {
                if (operand(i, 0) != kExecutionModelFragment) return false;
                entry_ = operand(i, 1);
                break;
            }
        }
        if (entry_ == 0) return false;
        // A module that already has interlock instructions or an interlock mode is left alone,
        // since a second begin or mode would make it invalid.
        for (const Instruction& i : instructions_) {
            if (i.op == kOpBeginInterlock || i.op == kOpEndInterlock) return false;
            if (i.op == kOpExecutionMode && operand(i, 1) >= kFirstInterlockMode && operand(i, 1) <= kLastInterlockMode)
                return false;
        }
        return true;
    }

    // A storage image (or an array of them) in a Coherent-decorated variable.
    bool hasOrderedImage() const {
        std::unordered_map<std::uint32_t, const Instruction*> byResult;
        std::unordered_set<std::uint32_t> coherent;
        for (const Instruction& i : instructions_) {
            if (i.op == kOpTypeImage || i.op == kOpTypeArray || i.op == kOpTypePointer) byResult[operand(i, 0)] = &i;
            if (i.op == kOpDecorate && operand(i, 1) == kDecorationCoherent) coherent.insert(operand(i, 0));
        }
        for (const Instruction& i : instructions_) {
            // The operands of a variable are its pointer type, its own id and its storage class.
            // The decoration names the id, while the search for the image starts from the pointer
            // type.
            if (i.op != kOpVariable || operand(i, 2) != kStorageUniformConstant || !coherent.count(operand(i, 1)))
                continue;
            auto pointer = byResult.find(operand(i, 0));
            if (pointer == byResult.end() || pointer->second->op != kOpTypePointer) continue;
            auto type = byResult.find(operand(*pointer->second, 2));
            if (type != byResult.end() && type->second->op == kOpTypeArray)
                type = byResult.find(operand(*type->second, 1));
            // Operand 6 of an image type is Sampled: 2 means an image read and written without a
            // sampler, 1 a sampled texture.
            if (type != byResult.end() && type->second->op == kOpTypeImage && operand(*type->second, 6) == 2)
                return true;
        }
        return false;
    }

    // Functions that access an image themselves or through the functions they call.
    void markAccessingFunctions() {
        std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> calls;
        std::uint32_t current = 0;
        for (const Instruction& i : instructions_) {
            if (i.op == kOpFunction) current = operand(i, 1);
            if (i.op == kOpFunctionEnd) current = 0;
            if (current == 0) continue;
            if (isImageAccess(i.op)) accessing_.insert(current);
            if (i.op == kOpFunctionCall) calls[current].push_back(operand(i, 2));
        }
        // A caller may be looked at before its callee is marked, so passes repeat until one adds
        // nothing. If A calls B and B calls C, which writes an image, A may have to wait for the
        // pass after B is marked. The set only grows, so this ends even with recursion.
        for (bool changed = true; changed;) {
            changed = false;
            for (const auto& [caller, callees] : calls) {
                if (accessing_.count(caller)) continue;
                if (std::any_of(callees.begin(), callees.end(), [&](std::uint32_t f) { return accessing_.count(f); })) {
                    accessing_.insert(caller);
                    changed = true;
                }
            }
        }
    }

    bool readEntryBlocks() {
        bool inEntry = false;
        for (std::size_t n = 0; n < instructions_.size(); ++n) {
            const Instruction& i = instructions_[n];
            if (i.op == kOpFunction) inEntry = operand(i, 1) == entry_;
            if (!inEntry) continue;
            if (i.op == kOpFunctionEnd) break;
            if (i.op == kOpLabel) {
                blocks_.push_back({});
                blocks_.back().label = operand(i, 0);
                blocks_.back().first = n;
                labels_[operand(i, 0)] = blocks_.size() - 1;
                continue;
            }
            if (blocks_.empty()) continue;
            Block& b = blocks_.back();
            // A call counts as an access where it stands, so the end lands behind the call and the
            // called function needs no change.
            if (isImageAccess(i.op) || (i.op == kOpFunctionCall && accessing_.count(operand(i, 2)))) {
                b.access = true;
                b.lastAccess = n;
            }
            if (i.op == kOpSelectionMerge || i.op == kOpLoopMerge) {
                b.mergeOp = i.op;
                b.merge = operand(i, 0);
            }
            if (isTerminator(i.op)) {
                b.last = n;
                if (i.op == kOpBranch) b.successors = {operand(i, 0)};
                if (i.op == kOpBranchConditional) b.successors = {operand(i, 1), operand(i, 2)};
                if (i.op == kOpSwitch) {
                    // The operands are the selector, the default label, then pairs of literal and
                    // label. With one-word literals the labels are the odd operands: two cases
                    // make a length of 7, and k takes 1, 3 and 5.
                    for (std::size_t k = 1; k + 1 < i.length; k += 2) b.successors.push_back(operand(i, k));
                }
            }
        }
        return !blocks_.empty();
    }

    // The blocks of the construct that a header opens, up to its merge block.
    std::vector<std::size_t> constructOf(std::size_t header) const {
        std::vector<std::size_t> found;
        std::unordered_set<std::size_t> seen{header};
        std::vector<std::size_t> todo{header};
        // The merge block is never entered, which keeps the walk from running on into the rest of
        // the function; seen stops it at back edges and where branches meet again.
        const std::uint32_t merge = blocks_[header].merge;
        while (!todo.empty()) {
            const std::size_t b = todo.back();
            todo.pop_back();
            found.push_back(b);
            for (std::uint32_t label : blocks_[b].successors) {
                auto it = labels_.find(label);
                if (label == merge || it == labels_.end() || !seen.insert(it->second).second) continue;
                todo.push_back(it->second);
            }
        }
        return found;
    }

    // The end goes on the entry function's own level: the chain of blocks that every invocation runs
    // once (the entry block, then each construct's merge block), after the last part of it that accesses
    // an image. A construct that never reaches its merge leaves no such place: then the end goes before
    // every way out of the function.
    void placeEnd() {
        // Example: the entry block opens an if whose arm writes an image, and the merge block has
        // its label at instruction 40 and a phi at 41. The first round sets pending and then
        // places the end before 42. If the merge block itself reads an image at 45, the second
        // round moves the end to 46.
        std::size_t current = 0;
        std::unordered_set<std::size_t> visited;
        std::size_t endBefore = 0;  // 0: not placed yet
        bool pending = false;       // an access was found whose end is not placed yet
        while (visited.insert(current).second) {
            const Block& b = blocks_[current];
            bool constructAccess = false;
            if (b.mergeOp != 0) {
                for (std::size_t inner : constructOf(current)) {
                    // A selection header runs its own instructions once, ahead of the branch, so
                    // its access is judged separately below. A loop header can run again on every
                    // iteration, so its access belongs to the construct.
                    if (inner != current || b.mergeOp == kOpLoopMerge) constructAccess |= blocks_[inner].access;
                }
            }
            const bool ownAccess = b.access && b.mergeOp != kOpLoopMerge;
            if (constructAccess) {
                pending = true;
            } else if (ownAccess) {
                // Later blocks of the chain overwrite this, so the last one with an access wins.
                // The access stands before any merge instruction of its block, so the end cannot
                // separate that instruction from its branch, which SPIR-V wants adjacent.
                endBefore = b.lastAccess + 1;
                pending = false;
            }
            std::uint32_t next = 0;
            if (b.mergeOp != 0) {
                next = b.merge;
            } else if (instructions_[b.last].op == kOpBranch) {
                next = b.successors.front();
            }
            auto it = labels_.find(next);
            if (next == 0 || it == labels_.end()) break;
            current = it->second;
            if (pending) {
                endBefore = firstBodyInstruction(current);
                pending = false;
            }
        }
        // When both arms of an if return, the merge block usually ends in OpUnreachable. No block
        // of the chain then leaves the function, and an end placed in that merge block would never
        // run.
        const bool reachedEnd = std::any_of(visited.begin(), visited.end(), [&](std::size_t b) {
            return leavesFunction(instructions_[blocks_[b].last].op);
        });
        if (!pending && endBefore != 0 && reachedEnd) {
            ends_.push_back(endBefore);
            return;
        }
        for (const Block& b : blocks_) {
            if (leavesFunction(instructions_[b.last].op)) ends_.push_back(b.last);
        }
    }

    // After the label, the phis and line markers that open a block.
    std::size_t firstBodyInstruction(std::size_t block) const {
        // SPIR-V allows nothing but line markers ahead of the phis of a block, so the end cannot
        // go straight behind the label.
        std::size_t n = blocks_[block].first + 1;
        while (n < instructions_.size() &&
               (instructions_[n].op == kOpPhi || instructions_[n].op == kOpLine || instructions_[n].op == kOpNoLine))
            ++n;
        return n;
    }

    std::size_t beginPlace() const {
        // Function variables must open the first block, so the begin goes behind them. No branch
        // may target the entry block, so the begin runs once and ahead of the accesses.
        std::size_t n = blocks_.front().first + 1;
        while (n < instructions_.size() && (instructions_[n].op == kOpVariable || instructions_[n].op == kOpLine ||
                                            instructions_[n].op == kOpNoLine))
            ++n;
        return n;
    }

    void write(std::vector<std::uint32_t>* out) const {
        // before[n] holds the words that go in front of instruction n, so the indexes found
        // earlier stay valid; the extra slot stands for the end of the module.
        std::vector<std::vector<std::uint32_t>> before(instructions_.size() + 1);
        std::size_t afterCapabilities = 0, afterModes = 0;
        bool hasCapability = false, hasExtension = false;
        for (std::size_t n = 0; n < instructions_.size(); ++n) {
            const Instruction& i = instructions_[n];
            if (i.op == kOpCapability) {
                afterCapabilities = n + 1;
                hasCapability |= operand(i, 0) == kCapabilityPixelInterlock;
            }
            if (i.op == kOpExtension &&
                std::strncmp(reinterpret_cast<const char*>(words_ + i.at + 1), kExtensionName, (i.length - 1) * 4) == 0)
                hasExtension = true;
            if (i.op == kOpEntryPoint || i.op == kOpExecutionMode || i.op == kOpExecutionModeId) afterModes = n + 1;
        }
        if (!hasCapability) before[afterCapabilities] = {(2u << 16) | kOpCapability, kCapabilityPixelInterlock};
        if (!hasExtension) {
            // The name has 33 characters, 34 bytes with the NUL: 9 words, so the whole instruction
            // takes 10.
            const std::size_t nameWords = (sizeof(kExtensionName) + 3) / 4;  // the name with its NUL, padded
            std::vector<std::uint32_t> extension(1 + nameWords, 0);
            extension[0] = static_cast<std::uint32_t>((1 + nameWords) << 16) | kOpExtension;
            std::memcpy(extension.data() + 1, kExtensionName, sizeof(kExtensionName));
            before[afterCapabilities].insert(before[afterCapabilities].end(), extension.begin(), extension.end());
        }
        // Assigning drops nothing: in a valid module the entry points lie behind the capabilities,
        // so this is a different slot, and the begin and end are added only afterwards.
        before[afterModes] = {(3u << 16) | kOpExecutionMode, entry_, kModePixelInterlockOrdered};
        before[beginPlace()].push_back((1u << 16) | kOpBeginInterlock);
        for (std::size_t n : ends_) before[n].push_back((1u << 16) | kOpEndInterlock);

        // The header is copied unchanged, its id bound included, because no inserted instruction
        // defines a new id.
        out->assign(words_, words_ + 5);
        for (std::size_t n = 0; n <= instructions_.size(); ++n) {
            out->insert(out->end(), before[n].begin(), before[n].end());
            if (n < instructions_.size()) {
                const Instruction& i = instructions_[n];
                out->insert(out->end(), words_ + i.at, words_ + i.at + i.length);
            }
        }
    }

    const std::uint32_t* words_;
    std::size_t count_;
    std::vector<Instruction> instructions_;
    std::uint32_t entry_ = 0;
    std::unordered_set<std::uint32_t> accessing_;
    std::vector<Block> blocks_;
    std::unordered_map<std::uint32_t, std::size_t> labels_;
    std::vector<std::size_t> ends_;
};

}  // namespace

// On false the caller's original words still stand. Malformed input and a shader with nothing to
// order give the same answer.
bool orderImageAccess(const std::uint32_t* words, std::size_t count, std::vector<std::uint32_t>* out) {
    if (!words || !out) return false;
    Module module(words, count);
    return module.parse() && module.order(out);
}

}  // namespace Platform::Gpu::Detail
