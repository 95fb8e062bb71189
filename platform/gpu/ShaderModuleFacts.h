#pragma once
// What the layer reads straight from a SPIR-V module's words: the entry point's stage and interface in
// declaration order (which the reflection of a signature needs and the cross-compiler does not keep),
// builtins, semantics and the types they point at; the signature built from them; and the container in
// which the layer stores a module with the signature its source declared.
// Internal to platform/gpu. Thread-safe: pure functions (the table of varying locations is guarded).

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gpu/ShaderTranslator.h"

namespace Platform::Gpu::Detail {

inline constexpr std::uint32_t kStorageInput = 1, kStorageOutput = 3;

struct TypeInfo {
    std::uint32_t op = 0;
    std::uint32_t a = 0, b = 0, c = 0;
};

struct InterfaceVariable {
    std::uint32_t id = 0;
    std::uint32_t storage = 0;
    std::uint32_t type = 0;  // pointee type
    std::int32_t builtIn = -1;
    std::int32_t location = -1;
    std::string semantic;
};

// The facts of one module.
struct ModuleFacts {
    std::uint32_t executionModel = ~0u;
    std::uint32_t entryId = 0;
    std::vector<InterfaceVariable> interface;
    std::uint32_t localSize[3] = {1, 1, 1};
};

// Reads the module's facts and its types; false with the error for words that are not a module the layer
// reads.
bool parseModule(const std::uint32_t* words, std::size_t count, ModuleFacts* facts,
                 std::unordered_map<std::uint32_t, TypeInfo>* types, std::string* error);
// The stage of an execution model; false for a stage the layer does not support.
bool stageOf(std::uint32_t executionModel, ShaderStage* stage);
// The inputs and outputs of the entry point, from its interface; false with the error when one cannot be
// described.
bool signatureOf(const ModuleFacts& facts, const std::unordered_map<std::uint32_t, TypeInfo>& types,
                 std::vector<SignatureParameter>* inputs, std::vector<SignatureParameter>* outputs, std::string* error);
// Locations of stage inputs and outputs by semantic, the same in every program of the process.
std::uint32_t varyingLocation(const std::string& name, std::uint32_t index);

}  // namespace Platform::Gpu::Detail
