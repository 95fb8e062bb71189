// libFuzzer target of the OBJ/MTL reader (built with clang only). Run it with the corpus:
//     fuzz_ModelReaderFuzz -max_total_time=300 tests/fuzz/model-corpus
#include <cstddef>
#include <cstdint>

#include "ModelReaderInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ModelFuzzInput::run(data, size);
    return 0;
}
