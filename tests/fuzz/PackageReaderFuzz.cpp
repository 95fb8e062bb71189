// libFuzzer target of the package reader (built with clang only). Run it with the corpus:
//     fuzz_PackageReaderFuzz -max_total_time=300 tests/fuzz/package-corpus
#include <cstddef>
#include <cstdint>

#include "PackageReaderInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PackageFuzzInput::run(data, size);
    return 0;
}
