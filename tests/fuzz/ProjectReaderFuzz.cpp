// libFuzzer target of the project and scene readers (built with clang only). Run it with the corpus:
//     fuzz_ProjectReaderFuzz -max_total_time=300 tests/fuzz/corpus
#include <cstddef>
#include <cstdint>

#include "ProjectReaderInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput::run(data, size);
    return 0;
}
